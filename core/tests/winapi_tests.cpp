/*
 * Google Test cases for the routines of core/winapi.h, most of them driven by a table of inputs
 * and expected results. The INI test runs its steps in order on one file, so later reads see what
 * earlier writes left, and then it checks the file's raw bytes. The machine tests cover the
 * computer-name rule, the process list, wildcard file checks and the developer-mode marker file.
 * The desktop tests share one QApplication made by ensureApp. They swap in a launch hook or
 * scripted modal boxes to see what would open, and they put the previous hook back before
 * checking.
 */
#include "core/winapi.h"
#include "sys/system.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace core;

namespace {

// Creates or empties the file and writes bytes to it. A fatal gtest assertion returns only from
// the function it is in, so a failed open stops this helper while the calling test carries on.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void ensureApp()
{
    if (!QCoreApplication::instance()) {
        // argc and argv are static because QApplication keeps references to them for its whole
        // life. The application is created once and never deleted, so later suites reuse it.
        static int argc = 1;
        static char name[] = "winapi_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Every rule of the INI routines, run in order against one company INI file.
TEST(WinApiIni, ReadAndWriteRules)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath("corvane.ini");
    // The CRLF line endings and the 300-character value let the steps check that lines keep their
    // endings and that a read stops at 254 characters.
    touch(ini, "[Locations]\r\n"
               "Data=/srv/corvane/data\r\n"
               "Map=\r\n"
               "Word=failed\r\n"
               "Loud=FAILED to load\r\n"
               "Mixed=FaIlEdX\r\n"
               "Short=FAILE\r\n"
               "Later=xFAILED\r\n"
               "Long=" +
                   QByteArray(300, 'z') + "\r\n");
    const QString missing = tmp.filePath("none.ini");
    const QString fresh = tmp.filePath("new.ini");

    enum Op { Read,
              Write };
    struct Step {
        Op op;
        const char* section;
        const char* key;
        const char* value;
        QString file;
        QString expected;
    };
    const QString sectionError = "Error: Invalid Section Found";
    const QString keyError = "Error: Invalid Key Name Found";
    const QString fileError = "Error: Invalid Filename Found";
    // Each row is one call. The rows after a write read what that write left, so the order of the
    // rows must be kept. The second row reaches the same file through a backslash and an
    // upper-case name. Every write that succeeds expects the empty text.
    const Step steps[] = {
        {Read, "Locations", "Data", nullptr, ini, "/srv/corvane/data"},
        {Read, "LOCATIONS", "data", nullptr, tmp.path() + "\\CORVANE.INI", "/srv/corvane/data"},
        {Read, "Locations", "Absent", nullptr, ini, ""},
        {Read, "Absent", "Data", nullptr, ini, ""},
        {Read, "Locations", "Data", nullptr, missing, ""},
        {Read, "Locations", "Map", nullptr, ini, ""},
        {Read, "Locations", "Word", nullptr, ini, ""}, // the six letters of "failed" ...
        {Read, "Locations", "Loud", nullptr, ini, ""}, // ... in any case, whatever follows
        {Read, "Locations", "Mixed", nullptr, ini, ""},
        {Read, "Locations", "Short", nullptr, ini, "FAILE"},
        {Read, "Locations", "Later", nullptr, ini, "xFAILED"},
        {Read, "Locations", "Long", nullptr, ini, QString(254, 'z')},
        {Read, "", "Data", nullptr, ini, sectionError},
        {Read, "", "", nullptr, "", sectionError},
        {Read, "Locations", "", nullptr, "", keyError}, // the first failing check wins
        {Read, "Locations", "Data", nullptr, "", fileError},
        {Write, "", "Data", "x", ini, sectionError},
        {Write, "Locations", "", "x", ini, keyError},
        {Write, "Locations", "Data", "x", "", fileError},
        {Write, "Locations", "Map", "", ini, ""}, // an empty value is allowed
        {Read, "Locations", "Map", nullptr, ini, ""},
        {Write, "locations", "DATA", "/srv/other", ini, ""},
        {Read, "Locations", "Data", nullptr, ini, "/srv/other"},
        {Write, "Companies", "Company1", "Skips Ltd", ini, ""},
        {Read, "Companies", "Company1", nullptr, ini, "Skips Ltd"},
        {Write, "General", "Title", "Corvane", fresh, ""}, // the file is created
        {Read, "General", "Title", nullptr, fresh, "Corvane"},
        {Write, "General", "Title", "x", tmp.filePath("no/dir/x.ini"), ""}, // a failed write is silent
    };
    for (const auto& s : steps) {
        const QString got = s.op == Read ? IniRead(s.section, s.key, s.file)
                                         : IniWrite(s.section, s.key, QString::fromUtf8(s.value), s.file);
        // The streamed text names the failing row, because the rows carry no other label.
        EXPECT_EQ(got.toStdString(), s.expected.toStdString())
            << (s.op == Read ? "read " : "write ") << s.section << "/" << s.key << " in " << s.file.toStdString();
    }
    // Checks the raw bytes after every step has run. The rewritten key takes the spelling it was
    // written with (DATA) but stays in its place. Untouched lines keep their CRLF endings, and the
    // new section goes at the end of the file.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Locations]\r\nDATA=/srv/other\r\nMap=\r\nWord=failed\r\n"));
    EXPECT_TRUE(text.endsWith("[Companies]\r\nCompany1=Skips Ltd\r\n"));
}

TEST(WinApiMachine, ComputerNameRule)
{
    struct Case {
        QString host;
        QString name;
    };
    // A hyphen or a NUL is dropped from the host name. A 49-character name still fits, and a
    // 50-character one gives the empty name.
    const Case cases[] = {
        {"PC-01", "PC01"},
        {"PC01", "PC01"},
        {QString("PC") + QChar(0) + "-9", "PC9"},
        {QString(49, 'a'), QString(49, 'a')},
        {QString(50, 'a'), ""}, // does not fit the buffer
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputerNameFrom(c.host).toStdString(), c.name.toStdString());
    // The real machine's name must follow the same rule, so it holds no hyphen.
    EXPECT_FALSE(ComputerName().contains('-'));
}

TEST(WinApiMachine, ProcessListFindsThisProgram)
{
    // The running test binary's own file name, read through /proc/self/exe. It needs at least four
    // characters so that left(4) is a proper leading part of it.
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    ASSERT_GE(self.size(), 4);
    // Matching ignores case and accepts a leading part of the name: both the upper-case form and
    // the four-letter lower-case form find this program.
    EXPECT_TRUE(IsProcessRunning(self.toUpper()));
    EXPECT_TRUE(IsProcessRunning(self.left(4).toLower()));
    EXPECT_FALSE(IsProcessRunning("no-such-program-here"));
}

TEST(WinApiMachine, FileSystemTests)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QDir(d).mkdir("Data"));
    touch(d + "/Data/cv.mdb");
    touch(d + "/Data/.lock");
    struct Case {
        QString path;
        bool found;
        bool dir;
    };
    // FileExistsApi matches * and ? wildcards without regard to case, takes backslash separators
    // and counts hidden files. IsDirectory is true only for a real folder path: D* matches Data
    // but is not itself a directory. The empty path is false for both.
    const Case cases[] = {
        {d + "/Data", true, true},
        {d + "\\DATA", true, true},
        {d + "/Data/cv.mdb", true, false},
        {d + "/Data/*.MDB", true, false},
        {d + "/Data/c?.mdb", true, false},
        {d + "/Data/*.ldb", false, false},
        {d + "/Data/.lock", true, false}, // hidden entries count for this search
        {d + "/D*", true, false},
        {d + "/Data/none", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExistsApi(c.path), c.found) << c.path.toStdString();
        EXPECT_EQ(IsDirectory(c.path), c.dir) << c.path.toStdString();
    }
}

TEST(WinApiMachine, DeveloperModeFollowsTheMarker)
{
    // The default marker path is checked both as text and by its 16-character length.
    EXPECT_EQ(DeveloperModeMarker(), "/etc/corvane.dev");
    EXPECT_EQ(DeveloperModeMarker().size(), 16);
    QTemporaryDir tmp;
    SetDeveloperModeMarker(tmp.filePath("marker"));
    // IsDeveloperMode looks at the file on each call, so its answer flips as the marker file is
    // created and removed.
    EXPECT_FALSE(IsDeveloperMode());
    touch(tmp.filePath("marker"));
    EXPECT_TRUE(IsDeveloperMode());
    QFile::remove(tmp.filePath("marker"));
    EXPECT_FALSE(IsDeveloperMode());
    // Called with an empty path after the checks, before tmp and its marker folder are removed at
    // the end of the test.
    SetDeveloperModeMarker(QString());
}

class WinApiDesktop : public ::testing::Test {
protected:
    // Runs once before this suite's tests, so every dialog and window call has an application
    // object to work with.
    static void SetUpTestSuite() { ensureApp(); }
};

TEST_F(WinApiDesktop, OpenMailOrUrlUsesTheDefaultHandlers)
{
    QTemporaryDir tmp;
    touch(tmp.filePath("index.php"));
    QStringList opened;
    // The hook records each launch instead of starting a program and returns true, which counts as
    // a successful launch. Any kind other than Url is recorded as "?", so it fails the final
    // comparison.
    auto previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        opened << (l.kind == sys::Launch::Url ? l.target : QStringLiteral("?"));
        return true;
    });
    // Created before the calls, so any box they raise is caught and shows up in ok() and report().
    ui::ScriptedModals modals; // no box may appear
    OpenMailOrUrl("sales@example.co.uk", true);
    OpenMailOrUrl("https://example.co.uk/index.php?pg=main", false, "");
    OpenMailOrUrl("https://example.co.uk/diary.htm", false, "Schedule Diary - Browser");
    OpenMailOrUrl(tmp.path() + "\\INDEX.PHP?pg=frmbilling", false);
    // The previous hook goes back before the checks, so later tests launch through it again.
    sys::SetLaunchHook(previous);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    // An address gets mailto:, and a window title does not change a URL. A local path with
    // backslashes, upper case and a query becomes a file URL of the real file name, with the query
    // kept.
    EXPECT_EQ(opened, (QStringList{"mailto:sales@example.co.uk", "https://example.co.uk/index.php?pg=main",
                                   "https://example.co.uk/diary.htm",
                                   "file://" + tmp.filePath("index.php") + "?pg=frmbilling"}));
}

TEST_F(WinApiDesktop, BrowseFolderDlgTitleAndCancel)
{
    ui::ScriptedModals modals;
    // Three folder boxes are expected in this order, each with its title and answer. An empty
    // title gives "Select Folder", the trailing slash of the first answer is cut, and the empty
    // answer stands for Cancel.
    modals.expectFolder("Select Folder", "/srv/backup/")
        .expectFolder("Backup Folder", "/srv/b")
        .expectFolder("Select Folder", "");
    EXPECT_EQ(BrowseFolderDlg(nullptr, ""), "/srv/backup");
    EXPECT_EQ(BrowseFolderDlg(nullptr, "Backup Folder"), "/srv/b");
    EXPECT_EQ(BrowseFolderDlg(nullptr), "");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    // Fails if any scripted box was never shown.
    EXPECT_TRUE(modals.allConsumed());
}

TEST_F(WinApiDesktop, CloseWindowAndWaitFindsNothingToClose)
{
    ui::ScriptedModals modals;
    // No such window exists, so the call must return without raising any box.
    CloseWindowAndWait("Microsoft Excel - waste.xls");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(WinApiDesktop, WaitKeepsEventsRunningAndNests)
{
    QElapsedTimer clock;
    clock.start();
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; }); // a menu chosen during the wait
    Wait(100);
    EXPECT_TRUE(fired);
    // The lower bound is a little under the 100 ms that was asked for.
    EXPECT_GE(clock.elapsed(), 95);
    EXPECT_LT(clock.elapsed(), 60000); // it ends: only a hang takes a minute

    // A wait started by an event during another: both run their full time, the inner first.
    QStringList order;
    clock.restart();
    // Starts an inner 200 ms Wait about 10 ms into the outer 50 ms one. The outer Wait returns
    // only after the inner one has finished, so about 210 ms pass, which is checked as at least
    // 205.
    QTimer::singleShot(10, [&] {
        Wait(200);
        order << "inner";
    });
    Wait(50);
    order << "outer";
    EXPECT_EQ(order, (QStringList{"inner", "outer"}));
    EXPECT_GE(clock.elapsed(), 205);

    // No wait at all: not even an event due at once runs.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    // A zero or negative wait returns at once without processing events, so the pending zero-delay
    // timer runs only at the explicit processEvents call.
    Wait(0);
    Wait(-5);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

} // namespace
