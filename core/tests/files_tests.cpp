/*
 * Pins the file and path helpers: text functions that cut and join paths, checks for files and
 * folders on disk, folder creation, copying, the version text, opening a file with the launcher,
 * and the file-type filters and pickers. Disk tests work in a QTemporaryDir. Launches and pickers
 * are caught through sys::SetLaunchHook and ui::SetModalResponder, and each previous hook or
 * responder is put back afterwards. Tests that set gAppPath clear it themselves.
 */
#include "core/files.h"
#include "core/globals.h"
#include "sys/system.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

namespace {

// Creates or truncates the file. A failed open stops only this helper, not the calling test.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that cannot be read gives empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FilesPathText, CutsAndJoinsAsTheSystemDid)
{
    using Fn = QString (*)(const QString&);
    struct Case {
        const char* fn;
        Fn f;
        const char* in;
        const char* out;
    };
    // AddBackslash appends "/" unless the text already ends in "/" or "\", and it trims nothing.
    // EnsureTrailingSep trims first, leaves a bare drive such as "C:" alone and turns blank text
    // into "". PathPart keeps everything up to the last separator or drive colon. FileNamePart
    // keeps "C:cv.mdb" whole. BaseName trims and cuts at the first dot.
    const Case cases[] = {
        {"AddBackslash", AddBackslash, "C:\\Data", "C:\\Data/"},
        {"AddBackslash", AddBackslash, "C:\\Data\\", "C:\\Data\\"},
        {"AddBackslash", AddBackslash, "/srv/data/", "/srv/data/"},
        {"AddBackslash", AddBackslash, "", "/"},
        {"AddBackslash", AddBackslash, " x ", " x /"}, // nothing trimmed
        {"EnsureTrailingSep", EnsureTrailingSep, "  /srv/data  ", "/srv/data/"},
        {"EnsureTrailingSep", EnsureTrailingSep, "C:", "C:"},
        {"EnsureTrailingSep", EnsureTrailingSep, "C:\\Data\\", "C:\\Data\\"},
        {"EnsureTrailingSep", EnsureTrailingSep, "   ", ""},
        {"FolderWithSep", FolderWithSep, " /a ", "/a/"},
        {"PathPart", PathPart, "C:\\Data\\cv.mdb", "C:\\Data\\"},
        {"PathPart", PathPart, "C:cv.mdb", "C:"},
        {"PathPart", PathPart, "cv.mdb", ""},
        {"PathPart", PathPart, "/srv/data/cv.mdb", "/srv/data/"},
        {"FileNamePart", FileNamePart, "C:\\Data\\cv.mdb", "cv.mdb"},
        {"FileNamePart", FileNamePart, "C:cv.mdb", "C:cv.mdb"},
        {"FileNamePart", FileNamePart, "cv.mdb", "cv.mdb"},
        {"FileNamePart", FileNamePart, "/srv/data/", ""},
        {"BaseName", BaseName, "cv.mdb", "cv"},
        {"BaseName", BaseName, "a.b.c", "a"},
        {"BaseName", BaseName, ".ini", ""},
        {"BaseName", BaseName, " readme ", "readme"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.f(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.fn << "(" << c.in << ")";
}

TEST(FilesDisk, FileAndFolderTests)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QDir(d).mkdir("Data"));
    touch(d + "/Data/cv.mdb");
    touch(d + "/Data/.hidden");

    struct Case {
        QString path;
        bool file;
        bool dir;
    };
    // FileExists accepts "\", other letter case and wildcards, but not folders or dot-named files.
    // DirExists and FolderExists always agree, and they are true for the folder and for the file
    // paths that FileExists also accepts.
    const Case cases[] = {
        {d + "/Data/cv.mdb", true, true},
        {d + "\\data\\CV.MDB", true, true}, // "\" and another letter case
        {d + "/Data/*.mdb", true, true},
        {d + "/Data/*.ldb", false, false},
        {d + "/Data", false, true},
        {d + "/Data/", false, true},
        {d + "/Data/.hidden", false, false},
        {d + "/Data/missing.mdb", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirExists(c.path), c.dir) << c.path.toStdString();
        EXPECT_EQ(FolderExists(c.path), c.dir) << c.path.toStdString();
    }
}

TEST(FilesDisk, MakePathCreatesEachMissingFolder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    // Backslashes are accepted, and each missing level is created.
    MakePath(d + "\\A\\B");
    EXPECT_TRUE(QFileInfo(d + "/A/B").isDir());
    MakePath(d + "/A/B/"); // all there: nothing to do
    // Existing folders are matched without regard to letter case, so C is made inside A/B and no
    // "a" folder appears.
    MakePath(d + "/a/b/C"); // existing folders found without case
    EXPECT_TRUE(QFileInfo(d + "/A/B/C").isDir());
    EXPECT_FALSE(QFileInfo::exists(d + "/a"));

    touch(d + "/file");
    // A plain file in the way makes the call throw.
    EXPECT_THROW(MakePath(d + "/file/sub"), std::runtime_error);
}

TEST(FilesDisk, CopyOverReplacesOnlyWhenTheSourceExists)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src.txt"), dst = tmp.filePath("dst.txt");
    touch(dst, "old");
    // With no source, CopyOver returns false and the destination keeps its old contents.
    EXPECT_FALSE(CopyOver(src, dst));
    EXPECT_EQ(contents(dst), "old");

    touch(src, "new");
    // The destination is made read-only to show that it is still replaced.
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    EXPECT_TRUE(CopyOver(src, dst));
    EXPECT_EQ(contents(dst), "new");
    EXPECT_TRUE(CopyOver(src, tmp.filePath("fresh.txt")));
    EXPECT_EQ(contents(tmp.filePath("fresh.txt")), "new");
}

TEST(FilesDisk, TempFolderAndVersion)
{
    EXPECT_FALSE(TempFolder().endsWith('/'));
    EXPECT_TRUE(QFileInfo(TempFolder()).isDir());
    // With no application version set, AppVersion gives "0.1.0". Leading zeros are dropped from
    // each part, so "2.07.010" becomes "2.7.10".
    EXPECT_EQ(AppVersion(), "0.1.0");
    QCoreApplication::setApplicationVersion("2.07.010");
    EXPECT_EQ(AppVersion(), "2.7.10");
    QCoreApplication::setApplicationVersion(QString());
}

TEST(FilesDisk, OpenInNotepadPassesThePathAsOneArgument)
{
    QTemporaryDir tmp;
    touch(tmp.filePath("Pa Report.txt"));
    QList<sys::Launch> seen;
    auto previous = sys::SetLaunchHook([&](const sys::Launch& l) { seen << l; return true; });
    // The path uses "\" and another letter case, and the launch must get the real file name as one
    // Document target.
    OpenInNotepad(tmp.path() + "\\pa report.txt");
    sys::SetLaunchHook([](const sys::Launch&) { return false; });
    // A launcher that refuses makes OpenInNotepad throw. This hook records nothing, so seen keeps
    // only the first launch.
    EXPECT_THROW(OpenInNotepad(tmp.filePath("x.txt")), std::runtime_error);
    sys::SetLaunchHook(previous);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].kind, sys::Launch::Document);
    EXPECT_EQ(seen[0].target, tmp.filePath("Pa Report.txt"));
}

TEST(FilesFilters, BuildFilterDescribesEachType)
{
    struct Case {
        const char* list;
        const char* filter;
    };
    // Each item is upper-cased and becomes "|Desc, *.EXT|*.EXT". XLS and MDB get their own
    // descriptions, others get "<EXT> Files", and an empty trailing item adds nothing.
    const Case cases[] = {
        {"", ""},
        {"RPT;LYT", "|RPT Files, *.RPT|*.RPT|LYT Files, *.LYT|*.LYT"},
        {"XLS", "|Excel Files, *.XLS|*.XLS"},
        {"xls;", "|Excel Files, *.XLS|*.XLS"},
        {"mdb;Txt", "|Access, *.MDB|*.MDB|Text Files, *.TXT|*.TXT"},
        {" mdb", "| MDB Files, *. MDB|*. MDB"}, // items are not trimmed
        {"a,b", "|A,B Files, *.A,B|*.A,B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFilter(c.list).toStdString(), std::string(c.filter)) << c.list;
}

class FilesDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            // QApplication keeps references to argc and argv for its whole life, so they are
            // static.
            static int argc = 1;
            static char name[] = "files_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(FilesDialogs, FileDialogFiltersStartAndTxtRule)
{
    gAppPath = "/opt/corvane/";
    QList<ui::ModalRequest> seen;
    struct Case {
        const char* exts;
        const char* folder;
        const char* file;
        const char* chosen;
        const char* result;
        const char* filter;
        const char* start;
    };
    // With extensions, the filter starts "All Files (*.*)|*.*"; without them it is only "All
    // Files|*.*". The start folder is the folder joined with the file, or gAppPath when the folder
    // is empty. With no extensions, a chosen name without a dot gets ".TXT", and a cancelled pick
    // gives "".
    const Case cases[] = {
        {"MDB", "", "", "/data/cv.mdb", "/data/cv.mdb", "All Files (*.*)|*.*|Access, *.MDB|*.MDB", "/opt/corvane/"},
        {"", "/srv", "out", "/srv/out", "/srv/out.TXT", "All Files|*.*", "/srv/out"},
        {"", "", "", "/srv/a.b/out", "/srv/a.b/out", "All Files|*.*", "/opt/corvane/"},
        {"XLS", "/srv/", "", "", "", "All Files (*.*)|*.*|Excel Files, *.XLS|*.XLS", "/srv/"}, // cancelled
    };
    for (const auto& c : cases) {
        const QString chosen = QString::fromUtf8(c.chosen);
        // Every request is recorded and answered with the row's chosen path, and an empty path
        // counts as a cancel.
        auto previous = ui::SetModalResponder([&](const ui::ModalRequest& r) {
            seen << r;
            ui::ModalAnswer a;
            a.text = chosen;
            a.cancelled = chosen.isEmpty();
            return a;
        });
        const QString got = FileDialog(c.exts, "Pick Report", true, c.folder, c.file);
        // The responder is restored before any assertion, since a failed ASSERT would leave the
        // test at once.
        ui::SetModalResponder(previous);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(got.toStdString(), std::string(c.result)) << c.chosen;
        EXPECT_EQ(seen.last().kind, ui::ModalKind::OpenFile);
        EXPECT_EQ(seen.last().title, "Pick Report");
        EXPECT_EQ(seen.last().filter.toStdString(), std::string(c.filter));
        EXPECT_EQ(seen.last().directory.toStdString(), std::string(c.start));
    }
    gAppPath.clear();
}

TEST_F(FilesDialogs, BrowseFolderEndsWithASeparator)
{
    ui::ScriptedModals modals;
    // The three answers are queued in call order, and the last one, an empty folder, counts as a
    // cancel.
    modals.expectFolder("Backup To", "/srv/backup").expectFolder("Backup To", "/").expectFolder("Backup To", "");
    EXPECT_EQ(BrowseFolder(nullptr, "Backup To"), "/srv/backup/");
    // A path already ending in a separator is returned unchanged.
    EXPECT_EQ(BrowseFolder(nullptr, "Backup To"), "/");
    EXPECT_EQ(BrowseFolder(nullptr, "Backup To"), "");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

} // namespace
