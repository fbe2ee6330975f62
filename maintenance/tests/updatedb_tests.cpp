#include "maintenance/updatedb.h"
#include "maintenance/tests/filemode.h"

#include "core/globals.h"
#include "db/db.h"
#include "schema/schema.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace core;

namespace {

class UpdateDatabaseTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gDataDir = co->folder();
        gDBFile = co->cvPath();
    }
    // The update itself runs with the program's connection closed, as the menu runs it.
    void update(ui::ScriptedModals& script)
    {
        gDB.reset();
        co->closeDb();
        maintenance::UpdateDatabase();
        co->reopenDb();
        gDB = co->dbPtr();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    QStringList fields(db::Database& d, const QString& table)
    {
        QStringList out;
        d.TableDefs().Refresh();
        for (db::Field& f : d.TableDefs()[table].Fields())
            out << f.Name();
        return out;
    }
    QString log() { return vb::ReadTextFile(co->folder() + "db_update.log").value_or("<missing>"); }
    QStringList copies() { return QDir(co->folder()).entryList({"cv_before_update_*.mdb"}, QDir::Files); }
};

// File only: the copy is of cv.mdb (a server company's dump is the server company tests').
// Tables and fields the update database has are made; fields it lacks are deleted, and when one
// of them holds data a copy of the database comes first and the user is told where it is.
TEST_F(UpdateDatabaseTest, CreatesMissingDeletesSurplusAndCopiesBeforeDeletingData)
{
    {
        auto src = db::Database::Open(co->updatePath());
        src->Execute("CREATE TABLE NewTable (Code TEXT(12), Qty LONG, Notes MEMO)");
        src->Execute("CREATE TABLE MSysConf (X LONG)");
        src->Execute("ALTER TABLE Lorries ADD COLUMN Colour TEXT(20)");
        src->Execute("ALTER TABLE Customers ADD COLUMN custref2 TEXT(10)");
        src->Close();
    }
    db().Execute("ALTER TABLE Customers ADD COLUMN CUSTREF2 TEXT(10)"); // the same field, other case
    db().Execute("ALTER TABLE Lorries ADD COLUMN Unused TEXT(5)");
    db().Execute("ALTER TABLE PmtTypes ADD COLUMN OldNote TEXT(30)");
    db().Execute("UPDATE PmtTypes SET OldNote = 'keep me'");
    db().Execute("CREATE TABLE LocalOnly (Y LONG)");
    const long types = count("PmtTypes");
    ASSERT_GT(types, 0);
    // A company file made before files were kept from other users: its copy must not inherit that.
    ::chmod(QFile::encodeName(co->cvPath()).constData(), 0644);

    ui::ScriptedModals script;
    script.expectMsg("Fields that held data have been deleted from " + co->cvPath(), ui::vbOK, "Update Database");
    update(script);

    EXPECT_EQ(fields(db(), "NewTable"), QStringList({"Code", "Qty", "Notes"}));
    EXPECT_EQ(db().TableDefs()["NewTable"].Fields()["Code"].Size(), 12);
    EXPECT_TRUE(fields(db(), "Lorries").contains("Colour"));
    EXPECT_FALSE(fields(db(), "Lorries").contains("Unused"));
    EXPECT_FALSE(fields(db(), "PmtTypes").contains("OldNote"));
    EXPECT_TRUE(fields(db(), "Customers").contains("CUSTREF2")) << "kept as cv.mdb spells it";
    EXPECT_FALSE(fields(db(), "Customers").contains("custref2"));
    EXPECT_TRUE(db().TableDefs().Contains("LocalOnly")) << "a table only cv.mdb has stays";
    EXPECT_FALSE(db().TableDefs().Contains("MSysConf"));

    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(FileMode(co->folder() + copies().first()), 0640) << "the copy is kept from other users";
    auto copy = db::Database::Open(co->folder() + copies().first());
    EXPECT_EQ(copy->Value("SELECT Count(*) FROM PmtTypes WHERE OldNote = 'keep me'").toLong(), types)
        << "the copy holds the data as it was";
    copy->Close();

    const QString text = log();
    EXPECT_TRUE(text.startsWith(QString(72, '-') + "\n")) << text.left(100).toStdString();
    for (const QString& l : QStringList{" Discovered Table Name: NewTable\n", " Checking for table in " + co->cvPath() + "\n",
                             " Table, NewTable created in " + co->cvPath() + "\n",
                             " Table, Lorries found in " + co->cvPath() + "\n", " Now checking fields in table, Lorries\n",
                             QString(" Field, Reg found in Lorries\n"), QString(" Field, Colour created in Lorries\n"),
                             QString(" Field, Unused deleted from Lorries\n"), QString(" Field, custref2 found in Customers\n"),
                             QString(" Field, OldNote deleted from PmtTypes\n"),
                             " Fields holding data were deleted; the database as it was is in " + co->folder() +
                                 copies().first() + "\n"})
        EXPECT_TRUE(text.contains(l)) << l.toStdString();
    EXPECT_FALSE(text.contains("MSysConf"));
}

using UpdateDatabaseTestBoth = testsupport::OnBothBackends<UpdateDatabaseTest>;
CV_BOTH_BACKENDS(UpdateDatabaseTestBoth);

TEST_P(UpdateDatabaseTestBoth, NoCopyWhenNothingHoldingDataGoesAndFatalWhenAFileIsMissing)
{
    db().Execute("ALTER TABLE Lorries ADD COLUMN Unused TEXT(5)");
    ui::ScriptedModals quiet;
    update(quiet);
    EXPECT_FALSE(fields(db(), "Lorries").contains("Unused"));
    EXPECT_TRUE(copies().isEmpty());

    QFile::remove(co->updatePath());
    const QString m = "Fatal Error: Update Source, " + co->folder() + "cv_update.mdb NOT Found.";
    ui::ScriptedModals script;
    script.expectMsg(m, ui::vbOK, "Update Database", ui::vbExclamation);
    update(script);
    EXPECT_TRUE(log().endsWith(" " + m + "\n")) << log().toStdString();
}

} // namespace

namespace {

// An update that cannot go on logs why, after the steps it logged, and says that it changed
// nothing: its steps are one transaction, rolled back whole. The log said nothing of a refusal
// (an update source that cannot be read), nor of a step the database refused.
TEST_P(UpdateDatabaseTestBoth, AnUpdateThatStopsSaysWhyInItsLog)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* stepLogged; // a step the log names before it stopped, "" for none
    };
    const Case cases[] = {
        {"the update source cannot be read",
         [&] {
             QFile f(co->updatePath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(4096, 'x'));
         },
         ""},
        // An index stands on the field the update deletes: a file refuses the drop (a server drops
        // the index with it).
        {"a step the database refuses",
         [&] {
             {
                 auto src = db::Database::Open(co->updatePath());
                 src->Execute("CREATE TABLE AANewTable (Code TEXT(12))");
                 src->Close();
             }
             db().Execute("ALTER TABLE Lorries ADD COLUMN Unused TEXT(5)");
             db().Execute("CREATE INDEX UnusedIdx ON Lorries (Unused)");
         },
         " Discovered Table Name: "},
    };
    const QString source = co->updatePath() + ".as-made";
    ASSERT_TRUE(QFile::copy(co->updatePath(), source));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.stepLogged && GetParam() == testsupport::Backend::Server)
            continue;
        QFile::remove(co->updatePath());
        ASSERT_TRUE(QFile::copy(source, co->updatePath()));
        c.arrange();
        gDB.reset();
        co->closeDb();
        EXPECT_THROW(maintenance::UpdateCompanyDatabase(), std::exception);
        co->reopenDb();
        gDB = co->dbPtr();
        const QString text = log();
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << text.toStdString();
        EXPECT_TRUE(lines[lines.size() - 2].contains(" Fatal Error: ")) << text.toStdString();
        EXPECT_TRUE(lines.last().endsWith(" The update stopped here and has changed nothing in " + co->cvPath())) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.stepLogged))) << text.toStdString();
        EXPECT_FALSE(db().TableDefs().Contains("AANewTable")) << "nothing the run did stays";
        if (*c.stepLogged) {
            EXPECT_TRUE(fields(db(), "Lorries").contains("Unused"));
        }
    }
}

// A table the update makes, or finds without a row, starts with the rows a new company has in it:
// the Template Editor's printer drivers among them. A table holding rows is left as it is.
TEST_P(UpdateDatabaseTestBoth, AMadeOrEmptyTableGetsTheRowsANewCompanyStartsWith)
{
    const struct {
        const char* name;
        const char* before; // SQL run on cv.mdb first
        long rows;
    } cases[] = {
        {"missing table", "DROP TABLE DOS_Prn", 3},
        {"table left empty", "DELETE FROM DOS_Prn", 3},
        {"table with rows of its own", "DELETE FROM DOS_Prn WHERE ID > 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(c.before);
        db().Execute("DELETE FROM VAT WHERE VATNo = 10");
        ui::ScriptedModals script;
        update(script);
        EXPECT_EQ(count("DOS_Prn"), c.rows);
        EXPECT_EQ(count("VAT"), 9) << "a table with rows gets none";
        if (c.rows == 3) {
            EXPECT_EQ(scalar("SELECT S_Name FROM DOS_Prn WHERE ID = 1").toString(), "EPSON");
            EXPECT_TRUE(log().contains("3 delivered rows added to")) << log().toStdString();
        }
    }
}

} // namespace

namespace {

// Every index of a file as SQLite stores it: name, table and definition, a line each.
std::string StoredIndexes(const QString& file)
{
    sqlite3* h = nullptr;
    QStringList out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QStringLiteral("%1 on %2: %3")
                       .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out.join('\n').toStdString();
}

// File only: it reads the indexes as SQLite stores them in the file.
// A company made by an earlier build: without the date indexes of the deliveries, collections and
// invoices, the order date's index keyed with the program's own function, a table the update
// makes. After Update Database its indexes are a new company's, to the letter, and any SQLite
// tool can check and change the file.
TEST_F(UpdateDatabaseTest, AnOlderCompanyGetsTheIndexesOfANewOne)
{
    QTemporaryDir fresh;
    ASSERT_TRUE(fresh.isValid());
    schema::CreateCompanyDatabases(fresh.path());
    const std::string want = StoredIndexes(QDir(fresh.path()).filePath(schema::CvFileName));
    ASSERT_NE(want.find("SO__SoDDate on SO"), std::string::npos) << want;

    const struct {
        const char* sql; // run on cv.mdb first; "raw:" through SQLite itself
        const char* made; // the log's name of the index the update makes, "" for none
    } older[] = {
        {"DROP INDEX SoDDate ON So", "So.SoDDate"},
        {"DROP INDEX SoCDate ON So", "So.SoCDate"},
        {"DROP INDEX Inv_HdrInvoiceDate ON Inv_Hdr", "Inv_Hdr.Inv_HdrInvoiceDate"},
        {"DROP INDEX SoCuRef ON So", "So.SoCuRef"},
        {"raw:DROP INDEX SO__SoDate", ""},
        {"raw:CREATE INDEX \"SO__SoDate\" ON \"SO\" (jet_textdate(\"Date\"))", ""}, // as an earlier build made it
        {"DROP TABLE PrevAddr", "PrevAddr.PrevAddrCuRef"},
    };
    for (const auto& o : older) {
        const QString sql = QString::fromLatin1(o.sql);
        if (sql.startsWith("raw:"))
            ASSERT_EQ(sqlite3_exec(db().handle(), sql.mid(4).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << o.sql;
        else
            db().Execute(sql);
    }
    ASSERT_NE(StoredIndexes(co->cvPath()), want);

    ui::ScriptedModals script;
    update(script);
    EXPECT_EQ(StoredIndexes(co->cvPath()), want);
    const QString text = log();
    for (const auto& o : older) {
        if (*o.made) {
            EXPECT_TRUE(text.contains(QStringLiteral(" Index, %1 created in %2\n").arg(QLatin1String(o.made), co->cvPath())))
                << o.made << "\n" << text.toStdString();
        }
    }

    // A second update finds nothing to make.
    ui::ScriptedModals again;
    update(again);
    EXPECT_FALSE(log().contains(" Index, ")) << log().toStdString();
    EXPECT_EQ(StoredIndexes(co->cvPath()), want);

    // The sqlite3 shell, which has none of the program's functions, checks the file and changes a
    // dated column.
    gDB.reset();
    co->closeDb();
    QProcess shell;
    shell.start("sqlite3", {co->cvPath(), "PRAGMA integrity_check", "UPDATE So SET DDate = '02/01/2026', [CDate] = '03/01/2026'",
                            "SELECT count(*) FROM So WHERE DDate = '02/01/2026'"});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("ok\n")) << out.toStdString();
    co->reopenDb();
    gDB = co->dbPtr();
}

} // namespace
