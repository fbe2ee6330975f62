/*
 * Tests table copying between database files, filling the target with SELECT INTO, and linking a
 * table from one file into another. The tests work on a temporary company's files. The fixture
 * adds two Types rows, the second with an empty Desc, and opens the misc file as a second
 * database. Tests close misc while CopyTable writes that file and reopen it to read the result.
 * ScriptedModals checks each call's message boxes against the ones the test expects.
 */
#include "core/tablecopy.h"

#include "core/formhelpers.h"
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "ui/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace core;

namespace {

// Counts rows through a recordset, and source may be a table name or a whole SELECT, as the tests
// pass both.
long Count(db::Database& d, const QString& source)
{
    return d.OpenRecordset(source)->RecordCount();
}

// Asks SQLite's sqlite_master for the number of indexes on the table, binding the name as a
// parameter; SQLITE_TRANSIENT makes SQLite take its own copy of the bytes before t goes out of
// scope.
int IndexCount(db::Database& d, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d.handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", -1, &st, nullptr);
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

// Gathers one field from every row as text in the query's own order, so comparisons between two
// calls rely on their ORDER BY.
QStringList Column(db::Database& d, const QString& sql, const QString& field)
{
    QStringList out;
    for (auto rs = d.OpenRecordset(sql); !rs->Eof(); rs->MoveNext())
        out << (*rs)[field].toString();
    return out;
}

// File only: the copies and links go between database files (a server refuses IN and links).
class TableCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        co.db().Execute("INSERT INTO Types ([Desc], Description, Cost) VALUES ('8yd', 'Eight yard', 117.5)");
        co.db().Execute("INSERT INTO Types ([Desc], Description, Cost) VALUES ('', 'No name', 0)");
        misc = db::Database::Open(co.miscPath());
    }
    // Closes misc only if it is still held, since a test may have closed and reopened it around a
    // copy into its file.
    void TearDown() override
    {
        if (misc)
            misc->Close();
    }

    testsupport::TempCompany co;
    std::shared_ptr<db::Database> misc;
};

TEST_F(TableCopy, StructureOnlyAndWithRows)
{
    ui::ScriptedModals modals; // no box expected
    // Given only the file, table and new name, CopyTable copies the structure within the same file
    // with no rows: the same field names, types and sizes, the counter as a plain Long,
    // zero-length text allowed and no indexes. The lower-case "types" shows the source lookup
    // ignores case.
    CopyTable(co.cvPath(), "types", "TypesCopy");
    auto& td = co.db().TableDefs()["TypesCopy"];
    auto& src = co.db().TableDefs()["Types"];
    ASSERT_EQ(td.Fields().Count(), src.Fields().Count());
    for (int i = 0; i < td.Fields().Count(); ++i) {
        EXPECT_EQ(td.Fields()[i].Name(), src.Fields()[i].Name());
        EXPECT_EQ(td.Fields()[i].Type(), src.Fields()[i].Type());
        EXPECT_EQ(td.Fields()[i].Size(), src.Fields()[i].Size());
    }
    EXPECT_EQ(td.Fields()["TypesNo"].Type(), db::dbLong);
    EXPECT_EQ(td.Fields()["TypesNo"].Attributes() & db::dbAutoIncrField, 0) << "the counter becomes a plain Long";
    EXPECT_TRUE(td.Fields()["Desc"].AllowZeroLength());
    EXPECT_EQ(IndexCount(co.db(), "TypesCopy"), 0);
    EXPECT_EQ(Count(co.db(), "TypesCopy"), 0);

    // Into another file with rows, replacing a table of that name in any letter case.
    misc->Execute("CREATE TABLE TYPESCOPY (Other TEXT(5))");
    misc->Execute("INSERT INTO TYPESCOPY (Other) VALUES ('old')");
    misc->Close();
    // The final true asks for the rows too; the copied TypesNo values stay as they were, so the
    // empty-Desc row keeps 2.
    CopyTable(co.cvPath(), "Types", "TypesCopy", co.miscPath(), "", "", true);
    misc = db::Database::Open(co.miscPath());
    EXPECT_FALSE(misc->TableDefs()["typescopy"].Fields().Contains("Other"));
    EXPECT_EQ(Column(*misc, "SELECT * FROM TypesCopy ORDER BY TypesNo", "Description"),
              QStringList({"Eight yard", "No name"}));
    EXPECT_EQ(Column(*misc, "SELECT * FROM TypesCopy ORDER BY TypesNo", "Cost"), QStringList({"117.5", "0"}));
    EXPECT_EQ(Column(*misc, "SELECT * FROM TypesCopy WHERE [Desc] = ''", "TypesNo"), QStringList({"2"}));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(TableCopy, MissingSourceTableOrFiles)
{
    {
        ui::ScriptedModals modals;
        // A missing source table raises no box and creates nothing in the destination.
        CopyTable(co.cvPath(), "NoSuchTable", "Copy", co.miscPath());
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_FALSE(misc->TableDefs().Contains("Copy"));
    }
    const QString missing = co.folder() + "gone.mdb";
    {
        ui::ScriptedModals modals;
        // When the destination file is missing and Tell is passed, CopyTable asks whether to use
        // the source file; answering No abandons the copy and creates no file.
        modals.expectMsg("Destination database NOT found, Use Source?", ui::vbNo, "CopyTable", ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        CopyTable(co.cvPath(), "Types", "Copy1", missing, "", "", false, core::Tell);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_FALSE(co.db().TableDefs().Contains("Copy1"));
        EXPECT_FALSE(QFile::exists(missing));
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Destination database NOT found, Use Source?", ui::vbYes, "CopyTable");
        // Answering Yes copies into the source file itself, with its two rows, and still creates
        // no file at the missing path.
        CopyTable(co.cvPath(), "Types", "Copy1", missing, "", "", true, core::Tell);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(Count(co.db(), "Copy1"), 2);
        EXPECT_FALSE(QFile::exists(missing));
    }
    const QString junk = co.folder() + "junk.mdb";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just a line of text");
    f.close();
    {
        ui::ScriptedModals modals;
        // The three calls below fail in turn: a text file and then a missing file as the source,
        // then the text file as the destination. Each must show one box in this order, and
        // TellRefusal returning false marks each call as refused.
        modals.expectMsg("Error: Cannot open source database", ui::vbOK, "CopyTable", ui::vbExclamation);
        modals.expectMsg("Error: Cannot open source database", ui::vbOK, "CopyTable");
        modals.expectMsg("Error: Cannot open destination database", ui::vbOK, "CopyTable", ui::vbExclamation);
        // Refused: the edge tells it.
        EXPECT_FALSE(core::TellRefusal([&] { CopyTable(junk, "Types", "Copy2"); }));
        EXPECT_FALSE(core::TellRefusal([&] { CopyTable(co.folder() + "nofile.mdb", "Types", "Copy2"); }));
        EXPECT_FALSE(core::TellRefusal([&] { CopyTable(co.cvPath(), "Types", "Copy2", junk); }));
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_FALSE(co.db().TableDefs().Contains("Copy2"));
    }
}

TEST_F(TableCopy, OntoItselfLeavesTheSourceAlone)
{
    ui::ScriptedModals modals;
    // Copying Types onto its own name in another case, in the same file given as empty or by path,
    // with or without rows, must leave Types untouched: two rows and its counter intact.
    CopyTable(co.cvPath(), "Types", "TYPES", "", "", "", true);
    CopyTable(co.cvPath(), "Types", "types", co.cvPath(), "", "", false);
    // Through a link: the link's table is the source, in the file being written.
    AttachTable(*misc, co.cvPath(), "Types", false);
    CopyTable(co.miscPath(), "Types", "Types", co.cvPath(), "", "", false);
    EXPECT_EQ(Count(co.db(), "Types"), 2);
    EXPECT_EQ(co.db().TableDefs()["Types"].Fields()["TypesNo"].Attributes() & db::dbAutoIncrField, db::dbAutoIncrField);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();

    // A copy of the linked table under another name is an ordinary copy.
    CopyTable(co.miscPath(), "Types", "TypesHere", "", "", "", true);
    EXPECT_EQ(Count(*misc, "TypesHere"), 2);
}

TEST_F(TableCopy, SelectIntoSameFileAndAnother)
{
    db::Database& d = co.db();
    d.Execute("INSERT INTO Lorries (Reg, [Name]) VALUES ('AB12 CDE', 'Big one')");
    d.Execute("INSERT INTO Lorries2 (LorriesNo, Reg) VALUES (99, 'stale')");

    // Without the replace flag an existing target throws; with it the target is dropped and
    // refilled, so the stale row is gone.
    EXPECT_THROW(SelectInto(&d, "Lorries", "", "Lorries2", false), db::DbError) << "the table is there";
    SelectInto(&d, "Lorries", "", "Lorries2", true);
    EXPECT_EQ(Column(d, "SELECT * FROM Lorries2 ORDER BY LorriesNo", "Reg"), Column(d, "SELECT * FROM Lorries ORDER BY LorriesNo", "Reg"));
    EXPECT_EQ(Count(d, "SELECT * FROM Lorries2 WHERE Reg = 'stale'"), 0);

    // With only a source, the target is named source plus "2" in the same database; PmtTypes holds
    // 10 rows in the fixture company.
    SelectInto(&d, "PmtTypes"); // only a source: "<source>2"
    EXPECT_EQ(Count(d, "PmtTypes2"), 10);
    const long tables = d.TableDefs().Count();
    // An empty source or a null database does nothing and throws nothing, leaving the table count
    // as it was.
    SelectInto(&d, "");
    SelectInto(nullptr, "PmtTypes");
    EXPECT_EQ(d.TableDefs().Count(), tables);

    // Onto itself: refused before anything is dropped.
    EXPECT_THROW(SelectInto(&d, "PmtTypes", "", "pmttypes", true), db::DbError);
    EXPECT_THROW(SelectInto(&d, "PmtTypes", co.cvPath(), "", true), db::DbError);
    EXPECT_EQ(Count(d, "PmtTypes"), 10);

    // Another file, its path holding a quote; an empty new name keeps the source's name.
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("O'Brien's"));
    const QString other = tmp.path() + "/O'Brien's/cv_misc.mdb";
    ASSERT_TRUE(QFile::copy(co.miscPath(), other));
    SelectInto(&d, "PmtTypes", other, "", false);
    EXPECT_THROW(SelectInto(&d, "PmtTypes", other, "", false), db::DbError);
    d.Execute("DELETE FROM PmtTypes WHERE PmtTypesNo > 5");
    SelectInto(&d, "PmtTypes", other, "", true);
    auto o = db::Database::Open(other);
    EXPECT_EQ(Count(*o, "PmtTypes"), 5);
    o->Close();
}

TEST_F(TableCopy, AttachTableLinksAndReplaces)
{
    co.db().Execute("INSERT INTO Comp (Company) VALUES ('Corvane Skips')");
    AttachTable(*misc, co.cvPath(), "Comp", false);
    auto& link = misc->TableDefs()["comp"];
    // The link's Connect is ";DATABASE=" followed by the source path. SourceTableName keeps the
    // source's own case even though the link was looked up as "comp".
    EXPECT_EQ(link.Connect(), ";DATABASE=" + co.cvPath());
    EXPECT_EQ(link.SourceTableName(), "Comp");
    EXPECT_EQ(Column(*misc, "SELECT * FROM Comp", "Company"), QStringList{"Corvane Skips"});

    // Another file with its own Comp row.
    auto upd = db::Database::Open(co.updatePath());
    upd->Execute("INSERT INTO Comp (Company) VALUES ('Update copy')");
    upd->Close();
    // Without replace, an existing link of that name stays on its old file; with replace it is
    // relinked to the update file and reads that file's row.
    AttachTable(*misc, co.updatePath(), "COMP", false);
    EXPECT_EQ(misc->TableDefs()["Comp"].Connect(), ";DATABASE=" + co.cvPath()) << "left as it was";
    AttachTable(*misc, co.updatePath(), "COMP", true);
    EXPECT_EQ(misc->TableDefs()["Comp"].Connect(), ";DATABASE=" + co.updatePath());
    EXPECT_EQ(Column(*misc, "SELECT * FROM Comp", "Company"), QStringList{"Update copy"});

    // Replacing a table of the file's own by a link.
    misc->Execute("CREATE TABLE Types (X TEXT(5))");
    // Replace also drops a table that belongs to misc itself and puts a link in its place.
    AttachTable(*misc, co.cvPath(), "Types", true);
    EXPECT_TRUE(misc->TableDefs()["Types"].IsLink());
    EXPECT_EQ(Count(*misc, "Types"), 2);

    // A missing file or table is the caller's failure.
    EXPECT_THROW(AttachTable(*misc, co.folder() + "gone.mdb", "Lorries", false), db::DbError);
    EXPECT_THROW(AttachTable(*misc, co.cvPath(), "NoSuchTable", false), db::DbError);
}

} // namespace
