#include "sys/ini.h"
#include "sys/paths.h"
#include "sys/settings.h"
#include "sys/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- paths ----------------------------------------------------------------------------------

TEST(Paths, WildcardMatchFollowsTheSystemRules)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"cv.mdb", "*.mdb", true},
        {"CV.MDB", "cv.mdb", true},
        {"cv.mdb", "*.*", true},
        {"README", "*.*", true}, // "*.*" also matches a name without a dot
        {"README", "READ*.*", true},
        {"cv.mdb", "cv.md?", true},
        {"cv.md", "cv.md?", false},
        {"cv.mdb", "*.ldb", false},
        {"a.b.c", "*.c", true},
        {"noext", "*.", true},
        {"has.ext", "*.", false},
        {"x[1].txt", "x[1].txt", true}, // brackets are no wildcard here
        {"x1.txt", "x[1].txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::WildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.match)
            << c.name << " ~ " << c.pattern;
}

TEST(Paths, ResolvePathCaseFindsTheStoredSpelling)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Data/Company1")));
    writeBytes(tmp.filePath(QStringLiteral("Data/Company1/cv.mdb")), "x");
    // Two spellings of one name: the first in name order is the one taken, every time.
    writeBytes(tmp.filePath(QStringLiteral("Data/Company1/notes.TXT")), "x");
    writeBytes(tmp.filePath(QStringLiteral("Data/Company1/NOTES.txt")), "x");
    const QString root = tmp.path();

    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {root + "/Data/Company1/cv.mdb", root + "/Data/Company1/cv.mdb"},
        {root + "/DATA/company1/CV.MDB", root + "/Data/Company1/cv.mdb"},
        {root + "\\data\\COMPANY1\\Cv.Mdb", root + "/Data/Company1/cv.mdb"}, // via NativePath
        {root + "/data/company1/new.txt", root + "/Data/Company1/new.txt"}, // only the folders exist
        {root + "/nowhere/Data", root + "/nowhere/Data"},
        {root + "/data/", root + "/Data/"},
        {root + "/data/company1/Notes.txt", root + "/Data/Company1/NOTES.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::NativePath(c.in), c.out) << c.in.toStdString();
}

TEST(Paths, SearchFindsKindsAndWildcards)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("Sub")));
    writeBytes(d + "/Report.RPT", "x");
    writeBytes(d + "/.hidden", "x");

    const sys::SearchOptions files; // files only, no hidden
    const sys::SearchOptions all{true, true, true};
    struct Case {
        QString path;
        sys::SearchOptions opt;
        bool found;
    };
    const Case cases[] = {
        {d + "/report.rpt", files, true},
        {d + "/*.rpt", files, true},
        {d + "/*.mdb", files, false},
        {d + "/Sub", files, false}, // a folder is no file
        {d + "/Sub", all, true},
        {d + "/Sub/", all, true},
        {d + "/S?b", all, true},
        {d + "/.hidden", files, false},
        {d + "/.hidden", all, true},
        {d + "/*/x", all, false}, // no wildcards in folders
        {QString(), all, false},
        {QStringLiteral("   "), all, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::SearchFinds(c.path, c.opt), c.found) << c.path.toStdString();
}

// ---- INI ------------------------------------------------------------------------------------

TEST(Ini, ReadsAsTheProfileFunctionsDo)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("t.ini"));
    writeBytes(ini, "top=ignored\r\n"
                    "[Locations]\r\n"
                    "  Data  =   /srv/data   \r\n"
                    "Quoted=\"  spaced  \"\r\n"
                    "Single='x'\r\n"
                    "Half=\"x\r\n"
                    "Pound=\xa3\x35\r\n"
                    "Data=second\r\n"
                    "; Note=comment\r\n"
                    "[ General ]\n"
                    "Long=" +
                        QByteArray(300, 'a') + "\n");
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"Locations", "Data", "/srv/data"},
        {"LOCATIONS", "data", "/srv/data"}, // names without case; first key wins
        {"Locations", "Quoted", "  spaced  "}, // quotes stripped, inside kept
        {"Locations", "Single", "x"},
        {"Locations", "Half", "\"x"},
        {"Locations", "Pound", QString::fromUtf8("£5")},
        {"Locations", "top", "dflt"},
        {"Locations", "; Note", "dflt"},
        {"general", "Long", QString(254, QLatin1Char('a'))}, // 255-character buffer
        {"Missing", "Data", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::ReadProfileString(c.section, c.key, QStringLiteral("dflt  "), ini), c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(sys::ReadProfileString("a", "b", "dflt", tmp.filePath("none.ini")), "dflt");
}

TEST(Ini, WritesInPlaceAppendsAndCreates)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(QStringLiteral("sub.ini"));
    ASSERT_TRUE(sys::WriteProfileString("Locations", "Data", QStringLiteral("/a"), ini));
    EXPECT_EQ(readBytes(ini), QByteArray("[Locations]\r\nData=/a\r\n"));

    writeBytes(ini, "; head\n[Locations]\nData=/a\nMap=m.mdb\n\n[General]\nTitle=T\n");
    ASSERT_TRUE(sys::WriteProfileString("locations", "DATA", QStringLiteral("/b"), ini));
    ASSERT_TRUE(sys::WriteProfileString("Locations", "New", QString::fromUtf8("£"), ini));
    ASSERT_TRUE(sys::WriteProfileString("Companies", "Co1", QString(), ini));
    ASSERT_TRUE(sys::WriteProfileString("General", "Title", std::nullopt, ini));
    ASSERT_TRUE(sys::WriteProfileString("General", "Evil", QStringLiteral("x\r\n[Locations]\r\nData=/evil"), ini));
    EXPECT_EQ(readBytes(ini).toStdString(), std::string("; head\r\n[Locations]\r\nDATA=/b\r\nMap=m.mdb\r\nNew=\xa3\r\n\r\n"
                                                        "[General]\r\nEvil=x [Locations] Data=/evil\r\n"
                                                        "[Companies]\r\nCo1=\r\n"));
    EXPECT_EQ(sys::ReadProfileString("Locations", "Data", "", ini), "/b");
    EXPECT_FALSE(sys::WriteProfileString("S", "K", QStringLiteral("v"), tmp.filePath("no/such/dir.ini")));
}

// ---- settings store -------------------------------------------------------------------------

TEST(Settings, RoundTripWithoutCaseInATestFolder)
{
    QTemporaryDir tmp;
    sys::SetSettingsFolder(tmp.path());
    sys::SaveSetting("CV", "Config", "LastBackupNumber", "7");
    EXPECT_EQ(sys::GetSetting("cv", "CONFIG", "lastbackupnumber"), "7");
    sys::SaveSetting("cv", "config", "LASTBACKUPNUMBER", "8"); // same entry, not a second one
    EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber"), "8");
    EXPECT_EQ(sys::GetSetting("CV", "Config", "Missing", "0"), "0");
    {
        QSettings s(sys::SettingsFile("settings"), QSettings::IniFormat);
        EXPECT_EQ(s.allKeys(), QStringList{"CV/Config/LastBackupNumber"});
    }
    sys::SaveSetting("CV", "Other", "K", "v");
    sys::DeleteSetting("CV", "Config", "LastBackupNumber");
    EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber", "gone"), "gone");
    EXPECT_EQ(sys::GetSetting("CV", "Other", "K"), "v");
    sys::DeleteSetting("CV");
    EXPECT_EQ(sys::GetSetting("CV", "Other", "K", "gone"), "gone");
    sys::SetSettingsFolder(QString());
    EXPECT_TRUE(sys::SettingsFolder().endsWith("/corvane"));
}

// ---- programs -------------------------------------------------------------------------------

TEST(System, ProcessListHoldsThisProgram)
{
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    ASSERT_FALSE(self.isEmpty());
    EXPECT_TRUE(sys::RunningExecutableNames().contains(self));
}

TEST(System, SubstitutedFileNamesStayOneArgument)
{
    QTemporaryDir tmp;
    const QString odd = tmp.filePath("it's $(touch pwned) a;b.txt");
    const QString cmd = sys::SubstituteQuoted("printf '%s|' {file} {port}",
                                              {{"{file}", odd}, {"{port}", "LPT1:"}});
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start("/bin/sh", {"-c", cmd});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), odd + "|LPT1:|");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("pwned")));
}

TEST(System, LaunchesGoThroughTheHook)
{
    QList<sys::Launch> seen;
    auto previous = sys::SetLaunchHook([&](const sys::Launch& l) { seen << l; return true; });
    EXPECT_TRUE(sys::StartProgram("prog", {"a b", "c"}));
    EXPECT_TRUE(sys::RunShellCommand("copy x LPT1:"));
    EXPECT_TRUE(sys::OpenUrl("mailto:a@b.c"));
    sys::SetLaunchHook(previous);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].arguments, (QStringList{"a b", "c"}));
    EXPECT_EQ(seen[1].arguments, (QStringList{"-c", "copy x LPT1:"}));
    EXPECT_EQ(seen[2].target, "mailto:a@b.c");
    EXPECT_FALSE(sys::FindTopLevelWindow("Anything"));
}

// A program run to its end: its arguments reach it as given (no shell reads them), its output and
// exit status come back, and one that cannot start or overruns its time says so.
TEST(System, RunProgramWaitsAndReportsHowItEnded)
{
    QTemporaryDir tmp;
    const QString odd = "$(touch " + tmp.filePath("pwned") + ") 'a;b'";
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        int timeoutMs;
        int exitCode;
        QString output;
        const char* error;
    };
    const Case cases[] = {
        {"echoes", "/bin/echo", {odd}, 5000, 0, odd + "\n", ""},
        {"fails", "/bin/sh", {"-c", "echo said >&2; exit 3"}, 5000, 3, "said\n", ""},
        {"missing", tmp.filePath("no-such-program"), {}, 5000, -1, "", "could not be started"},
        {"overruns", "/bin/sleep", {"5"}, 200, -1, "", "did not finish in time"},
    };
    for (const Case& c : cases) {
        const sys::ProgramRun run = sys::RunProgram(c.program, c.arguments, c.timeoutMs);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_TRUE(*c.error ? run.error.contains(c.error) : run.error.isEmpty()) << c.name << run.error.toStdString();
        EXPECT_EQ(run.ok(), c.exitCode == 0 && !*c.error) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("pwned")));
}

// A program given files the caller holds open reads its input from one and writes its output into
// the other through the descriptors, whatever now bears their names; what it says on stderr comes
// back as its output.
TEST(System, RunProgramReadsAndWritesTheCallersOpenFiles)
{
    QTemporaryDir tmp;
    writeBytes(tmp.filePath("in"), "read through the descriptor\n");
    const int in = ::open(QFile::encodeName(tmp.filePath("in")).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(tmp.filePath("out")).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_TRUE(QDir().rename(tmp.filePath("in"), tmp.filePath("in.moved")));
    ASSERT_TRUE(QDir().rename(tmp.filePath("out"), tmp.filePath("out.moved")));
    writeBytes(tmp.filePath("in"), "another file under the name\n");
    writeBytes(tmp.filePath("out"), "");
    const sys::ProgramRun run = sys::RunProgram("/bin/sh", {"-c", "cat; echo said >&2"}, sys::ProgramFiles{in, out});
    ::close(in);
    ::close(out);
    EXPECT_TRUE(run.ok()) << run.error.toStdString();
    EXPECT_EQ(run.output, "said\n");
    EXPECT_EQ(readBytes(tmp.filePath("out.moved")), "read through the descriptor\n");
    EXPECT_EQ(readBytes(tmp.filePath("out")), "");
}

// The mode a file or folder made now would get, as `stat` shows it.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Files made after KeepNewFilesFromOthers are the owner's and the group's only, whatever the umask
// was (a default Debian's 022 let everyone read them), and the group may write them as the other
// stations must. Copies of company data are 0640; a copy that carried its original's mode loses
// others' access.
TEST(System, FilesMadeAreKeptFromOthers)
{
    QTemporaryDir dir;
    const mode_t before = ::umask(022);
    struct Case {
        mode_t umask;
        int file, folder;
    };
    for (const Case& c : {Case{022, 0660, 0770}, Case{000, 0660, 0770}, Case{077, 0660, 0770}}) {
        ::umask(c.umask);
        sys::KeepNewFilesFromOthers();
        const QString file = dir.filePath(QString("made%1").arg(c.umask, 0, 8));
        writeBytes(file, "customers");
        EXPECT_EQ(modeOf(file), c.file) << std::oct << c.umask;
        ASSERT_TRUE(QDir().mkdir(file + ".d"));
        EXPECT_EQ(modeOf(file + ".d"), c.folder) << std::oct << c.umask;
    }
    ::umask(022);
    const QString open = dir.filePath("open");
    writeBytes(open, "customers");
    ::chmod(QFile::encodeName(open).constData(), 0666);
    EXPECT_TRUE(sys::MakeReadOnlyForGroup(open));
    EXPECT_EQ(modeOf(open), 0640);
    ::chmod(QFile::encodeName(open).constData(), 0775);
    EXPECT_TRUE(sys::TakeFromOthers(open));
    EXPECT_EQ(modeOf(open), 0770);
    EXPECT_FALSE(sys::TakeFromOthers(dir.filePath("not there")));
    ::umask(before);
}

// A program started to run on, watched for its first moments: one that cannot start or ends at
// once with an error says so with what it wrote; one still at work is left to run on.
TEST(System, AStartedProgramIsWatchedForItsFirstMoments)
{
    QTemporaryDir tmp;
    const QString mark = tmp.filePath("ran-on");
    const QString go = tmp.filePath("go");
    // Those that end are watched until they do (a minute only a hang reaches); the one that runs
    // on waits for the test's word (two minutes at most: a watch waiting for its end fails, not
    // hangs), so it is still at work however long the watch takes.
    constexpr int untilItEnds = 60000;
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        int watchMs;
        bool failed, running;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {"succeeds", "/bin/sh", {"-c", "echo fine"}, untilItEnds, false, false, 0, ""},
        {"fails", "/bin/sh", {"-c", "echo cannot stat >&2; exit 1"}, untilItEnds, true, false, 1, "exit status 1.\r\ncannot stat"},
        {"killed", "/bin/sh", {"-c", "kill -9 $$"}, untilItEnds, true, false, -1, "signal"},
        {"missing", tmp.filePath("no-such-program"), {}, untilItEnds, true, false, -1, "could not be started"},
        {"runs on",
         "/bin/sh",
         {"-c", "i=0; while [ ! -e '" + go + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done; touch '" + mark + "'"},
         300,
         false,
         true,
         -1,
         ""},
    };
    for (const Case& c : cases) {
        const sys::StartWatch w = sys::StartProgramWatched(c.program, c.arguments, c.watchMs);
        EXPECT_EQ(w.failed(), c.failed) << c.name;
        EXPECT_EQ(w.running, c.running) << c.name;
        EXPECT_EQ(w.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(w.failure().contains(QLatin1String(c.said))) << c.name << ": " << w.failure().toStdString();
        EXPECT_EQ(w.failure().isEmpty(), !c.failed) << c.name;
    }
    // The watch was not waited out to the program's end: it has not ended yet. Told to, it goes on
    // to its end, and is reaped.
    EXPECT_FALSE(QFileInfo::exists(mark));
    QFile word(go);
    ASSERT_TRUE(word.open(QIODevice::WriteOnly));
    word.close();
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(mark) && t.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_TRUE(QFileInfo::exists(mark));
}

TEST(System, ComputerNameIsTheShortHostName)
{
    EXPECT_FALSE(sys::HostComputerName().contains('.'));
    sys::IsOnline(); // answers without contacting anything; the value depends on the host
}

} // namespace
