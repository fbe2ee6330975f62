// Moving a company's database to another backend, file to file here: every table and row arrives,
// the program's keys and indexes with them, counters go on, and a target that is not new is refused.
#include "maintenance/movecompany.h"

#include "db/db.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "testsupport/company_fixture.h"
#include "testsupport/owncluster.h"
#include "testsupport/scratch_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace maintenance;

namespace {

// The demonstration company, made a little older and a little richer than a new one: a table the
// program does not define, a field it does not define, a table it defines that this company lacks,
// awkward texts and Nulls, and a counter whose last rows were deleted.
class MoveCompanyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& d = co.db();
        d.Execute("CREATE TABLE Extra (ID COUNTER PRIMARY KEY, Note TEXT(30), Amount DOUBLE, Seen YESNO)");
        d.Execute("INSERT INTO Extra (Note, Amount, Seen) VALUES ('O''Brien; £5', 12.5, True)");
        d.Execute("INSERT INTO Extra (Note, Amount, Seen) VALUES (Null, Null, False)");
        d.Execute("ALTER TABLE Lorries ADD COLUMN Depot TEXT(20)");
        d.Execute("UPDATE Lorries SET Depot = 'North' WHERE LorriesNo = 1");
        d.Execute("DROP TABLE Lorries2");
        d.Execute("INSERT INTO So (SoNo, CuRef, BName) VALUES (9001, 'X1', 'two\nlines')");
        d.Execute("INSERT INTO So (SoNo, CuRef) VALUES (9002, 'X2')");
        d.Execute("DELETE FROM So WHERE SoNo = 9002");
    }
    QString target(const QString& name = QStringLiteral("copy.mdb")) const { return dir.filePath(name); }

    testsupport::TempCompany co{true};
    QTemporaryDir dir;
    QStringList said;
    MoveSay say = [this](const QString& line) { said << line; };
};

TEST_F(MoveCompanyTest, FileToFileCopiesEveryTableAndRowAndChecksThem)
{
    ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), target(), say).toStdString(), "") << said.join('\n').toStdString();
    EXPECT_TRUE(said.contains("Extra: made from its fields (the program does not define it)")) << said.join('\n').toStdString();
    EXPECT_TRUE(said.contains("Extra: 2 rows, the same")) << said.join('\n').toStdString();

    auto copy = db::Database::Open(target());
    EXPECT_FALSE(copy->TableDefs().Contains("Lorries2")) << "a table the company lacks is not made";
    EXPECT_EQ(copy->Value("SELECT Depot FROM Lorries WHERE LorriesNo = 1").toString(), "North");
    EXPECT_EQ(copy->Value("SELECT BName FROM So WHERE SoNo = 9001").toString(), "two\nlines");
    EXPECT_EQ(copy->Value("SELECT Count(*) FROM Extra WHERE Note Is Null AND Amount Is Null").toLong(), 1);
    // Compared again from the outside: both databases the same, table for table.
    QStringList lines;
    EXPECT_EQ(CompareDatabases(co.db(), *copy, [&](const QString& l) { lines << l; }), QString()) << lines.join('\n').toStdString();

    // The program's keys came with the definitions: a second order of the same number is refused,
    // and the counters go on where they were, past the deleted order 9002, in both databases alike.
    EXPECT_THROW(copy->Execute("INSERT INTO So (SoNo) VALUES (9001)"), db::DbError);
    co.db().Execute("INSERT INTO Extra (Note) VALUES ('next')");
    copy->Execute("INSERT INTO Extra (Note) VALUES ('next')");
    EXPECT_EQ(copy->Value("SELECT ID FROM Extra WHERE Note = 'next'").toLong(),
              co.db().Value("SELECT ID FROM Extra WHERE Note = 'next'").toLong());
    for (db::Database* d : {&co.db(), copy.get()}) {
        d->Execute("INSERT INTO So (CuRef) VALUES ('NEW')");
        EXPECT_EQ(d->Value("SELECT SoNo FROM So WHERE CuRef = 'NEW'").toLong(), 9003) << d->Name().toStdString();
    }
}

// The comparison finds a difference of any kind, naming the table.
TEST_F(MoveCompanyTest, ComparisonNamesWhatDiffers)
{
    ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), target(), say).toStdString(), "") << said.join('\n').toStdString();
    struct Case {
        const char* change;
        const char* found;
    };
    const Case cases[] = {
        {"UPDATE Extra SET Amount = 12.25 WHERE Amount = 12.5", "Extra: the row ("},
        {"UPDATE Extra SET Note = '' WHERE Note Is Null", "Extra: the row ("},
        {"DELETE FROM So WHERE SoNo = 9001", "SO: 1 rows, 0 in the copy"},
        {"ALTER TABLE Extra ADD COLUMN More LONG", "Extra: the fields differ"},
        {"CREATE TABLE Later (X LONG)", "Later: in the copy only"},
        {"DROP TABLE Extra", "Extra: missing from the copy"},
    };
    for (const Case& c : cases) {
        const QString file = target(QStringLiteral("changed.mdb"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(target(), file));
        auto changed = db::Database::Open(file);
        changed->Execute(c.change);
        QStringList lines;
        const QString problem = CompareDatabases(co.db(), *changed, [&](const QString& l) { lines << l; });
        EXPECT_TRUE(problem.startsWith(c.found)) << c.change << ": " << problem.toStdString();
        changed->Close();
    }
}

// A target that is not new is refused and left as it was; a copy that fails part way leaves no file.
TEST_F(MoveCompanyTest, RefusesATargetThatIsNotNewAndLeavesNothingOfAFailedCopy)
{
    QFile existing(target("there.mdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone's file");
    existing.close();
    struct Case {
        QString from, to;
        const char* problem;
    };
    const Case cases[] = {
        {co.cvPath(), target("there.mdb"), "is there already: the copy goes only into a new file."},
        {co.cvPath(), co.cvPath(), "The source and the target are the same."},
        {target("missing.mdb"), target("new.mdb"), ""},
    };
    for (const Case& c : cases) {
        const QString problem = MoveCompanyDatabase(c.from, c.to, say);
        EXPECT_FALSE(problem.isEmpty()) << c.to.toStdString();
        EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
    }
    QFile f(target("there.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "someone's file");
    EXPECT_FALSE(QFileInfo::exists(target("new.mdb")));

    // An older company whose table lost its key holds two rows the program's key refuses.
    co.db().Execute("DROP TABLE TareWeights");
    co.db().Execute("CREATE TABLE TareWeights (ID LONG, Ref TEXT(20), [Desc] TEXT(50), Lorry TEXT(20), Weight LONG)");
    co.db().Execute("INSERT INTO TareWeights (ID, Ref) VALUES (1, 'A')");
    co.db().Execute("INSERT INTO TareWeights (ID, Ref) VALUES (1, 'B')");
    const QString problem = MoveCompanyDatabase(co.cvPath(), target(), say);
    EXPECT_TRUE(problem.startsWith("The copy failed, and nothing of it is kept: ")) << problem.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"there.mdb"}));
}

// A server that cannot be reached, as target or source, is said as it stands: the rule on the
// target's emptiness is not what failed, and nothing is made anywhere. The server is named by
// host and port, a port nothing ever listened on as a cluster stopped at once; going to the
// target, what was asked of the server's maintenance database is said, since the user never
// named it.
TEST_F(MoveCompanyTest, AServerThatCannotBeReachedIsSaidAsItStands)
{
    testsupport::OwnCluster cluster;
    ASSERT_FALSE(cluster.uri().isEmpty());
    cluster.run("down");
    struct Server {
        const char* what;
        QString uri;
        QString place;
    };
    const Server servers[] = {
        {"nothing listens on port 1", "postgresql://office@127.0.0.1:1/skips", "127.0.0.1, port 1"},
        {"a cluster stopped at once", schema::WithServerDatabase(cluster.uri(), "skips"),
         QString("127.0.0.1, port %1").arg(QUrl(cluster.uri()).port())},
    };
    for (const Server& server : servers) {
        SCOPED_TRACE(server.what);
        struct Case {
            QString from, to, says;
        };
        const Case cases[] = {
            {co.cvPath(), server.uri,
             "Cannot connect to the server at " + server.place +
                 ", to see whether the database skips is there (through the server's maintenance database postgres): "},
            {server.uri, target("back.mdb"), "Cannot connect to the server database skips on the server at " + server.place + ": "},
        };
        for (const Case& c : cases) {
            const QString problem = MoveCompanyDatabase(c.from, c.to, say);
            EXPECT_TRUE(problem.startsWith(c.says)) << problem.toStdString();
            EXPECT_TRUE(problem.contains("Is the server running")) << problem.toStdString();
            EXPECT_FALSE(problem.contains("empty database")) << problem.toStdString();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A copy into a server database stopped part way leaves it marked unfinished, holding at most
// part of the company: nothing is ever copied from it, to a file or to another server database.
// The refusal says the copy into it did not finish and names the first cvmove to run again, and
// nothing is made; run again, that cvmove finishes the database, which then copies.
TEST_F(MoveCompanyTest, ACopyThatDidNotFinishIsNeverCopiedFrom)
{
    testsupport::ScratchServerDatabase half, empty;
    struct State {
        const char* stopped;
        std::function<void()> make; // on half, as the copy into it leaves it
    };
    const State states[] = {
        // Marked, then the layer's catalogue made: the copy itself is one transaction not yet
        // committed (where the 3 tables of 43 come from).
        {"before it wrote the company", [&] {
             schema::MarkCopyUnfinished(half.uri(), co.cvPath());
             db::Database::Create(half.uri())->Close();
         }},
        {"before the layer's catalogue", [&] { schema::MarkCopyUnfinished(half.uri(), co.cvPath()); }},
        // Every row committed, but the copy not yet checked.
        {"while it checked the copy", [&] {
             ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), half.uri(), say).toStdString(), "");
             schema::MarkCopyUnfinished(half.uri(), co.cvPath());
         }},
    };
    const QString elsewhere = schema::WithServerDatabase(half.uri(), half.name() + "_copy");
    const QString says = "Nothing is copied from " + half.uri() + ". The copy of a company into the server database " +
                         half.name() + " did not finish: ";
    const QString runAgain = "Run that cvmove again, from the file " + co.cvPath() + " to this database (cvmove " +
                             co.cvPath() + " " + half.uri() + ")";
    for (const State& state : states) {
        SCOPED_TRACE(state.stopped);
        schema::ClearServerDatabase(half.uri());
        state.make();
        const auto before = [&] {
            schema::ServerSession s(half.uri());
            return schema::ServerTableCounts(s);
        }();
        for (const QString& to : {target("back.mdb"), elsewhere, empty.uri()}) {
            SCOPED_TRACE(to.toStdString());
            const QString problem = MoveCompanyDatabase(half.uri(), to, say);
            EXPECT_TRUE(problem.startsWith(says)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(runAgain)) << problem.toStdString();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no file made";
        EXPECT_FALSE(schema::ServerDatabaseExists(elsewhere)) << "no database made";
        {
            schema::ServerSession s(empty.uri());
            EXPECT_TRUE(schema::ServerTableCounts(s).empty()) << "the empty database given stays empty";
            EXPECT_EQ(schema::UnfinishedCopy(empty.uri()), "");
            schema::ServerSession h(half.uri());
            EXPECT_EQ(schema::ServerTableCounts(h), before) << "the half-made database is only read";
        }
    }

    // The cvmove named, run again, finishes the database; then it copies.
    ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), half.uri(), say).toStdString(), "") << said.join('\n').toStdString();
    EXPECT_EQ(schema::UnfinishedCopy(half.uri()), "");
    ASSERT_EQ(MoveCompanyDatabase(half.uri(), target("back.mdb"), say).toStdString(), "") << said.join('\n').toStdString();
    auto back = db::Database::Open(target("back.mdb"));
    QStringList lines;
    EXPECT_EQ(CompareDatabases(co.db(), *back, [&](const QString& l) { lines << l; }), QString()) << lines.join('\n').toStdString();
}

// A server database no copy went into (made empty, or left so by a cvmove killed before it marked
// it) holds no company: nothing is copied from it, the refusal says so and names the cvmove that
// puts one there, and nothing is made.
TEST_F(MoveCompanyTest, AnEmptyServerDatabaseIsNoSource)
{
    testsupport::ScratchServerDatabase empty;
    for (const QString& to : {target("back.mdb"), schema::WithServerDatabase(empty.uri(), empty.name() + "_copy")}) {
        SCOPED_TRACE(to.toStdString());
        const QString problem = MoveCompanyDatabase(empty.uri(), to, say);
        EXPECT_EQ(problem, "Nothing is copied from " + empty.uri() + ". The server database " + empty.name() +
                               " holds no company. cvmove puts one there, copying it from the company's file (cvmove "
                               "<the company's file> " + empty.uri() + ").");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no file made";
    EXPECT_FALSE(schema::ServerDatabaseExists(schema::WithServerDatabase(empty.uri(), empty.name() + "_copy")));
    ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), empty.uri(), say).toStdString(), "") << said.join('\n').toStdString();
    EXPECT_EQ(schema::NoCompanyIn(empty.uri()), "");
}

// A copy into a file is made under its unfinished name until it is checked: what a copy stopped
// part way leaves under that name is no source either.
TEST_F(MoveCompanyTest, AFileCopyThatDidNotFinishIsNeverCopiedFrom)
{
    const QString left = target("back.mdb.cvmove-unfinished");
    ASSERT_TRUE(QFile::copy(co.cvPath(), left));
    const QString problem = MoveCompanyDatabase(left, target("again.mdb"), say);
    EXPECT_TRUE(problem.startsWith("Nothing is copied from " + left + ". It is what is left of a copy into " + target("back.mdb") +
                                   " that did not finish: "))
        << problem.toStdString();
    EXPECT_TRUE(problem.endsWith("Run that cvmove again, with " + target("back.mdb") + " as its target.")) << problem.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"back.mdb.cvmove-unfinished"}));
}

// The misc database goes by the misc definitions.
TEST_F(MoveCompanyTest, MiscDatabaseCopiesByItsOwnDefinitions)
{
    ASSERT_EQ(MoveCompanyDatabase(co.miscPath(), target("misc.mdb"), say).toStdString(), "") << said.join('\n').toStdString();
    auto copy = db::Database::Open(target("misc.mdb"));
    EXPECT_TRUE(copy->TableDefs().Contains("dn_template"));
    EXPECT_FALSE(copy->TableDefs().Contains("So"));
}

// The move a firm makes when it outgrows one machine, and back again: file to server to file
// loses nothing, counters included; a server database that holds tables is refused, and a copy
// that fails part way leaves the empty database it was given empty.
TEST_F(MoveCompanyTest, FileToServerAndBackLosesNothing)
{
    testsupport::ScratchServerDatabase sdb;
    ASSERT_EQ(MoveCompanyDatabase(co.cvPath(), sdb.uri(), say).toStdString(), "") << said.join('\n').toStdString();
    ASSERT_EQ(MoveCompanyDatabase(sdb.uri(), target("back.mdb"), say).toStdString(), "") << said.join('\n').toStdString();
    auto back = db::Database::Open(target("back.mdb"));
    QStringList lines;
    EXPECT_EQ(CompareDatabases(co.db(), *back, [&](const QString& l) { lines << l; }), QString())
        << lines.join('\n').toStdString();
    auto server = db::Database::Open(sdb.uri());
    // The indexes came too, on either side, date keys and all.
    auto indexes = [](db::Database& d) {
        QStringList out;
        for (auto& td : d.TableDefs())
            if (!td->Name().startsWith("MSys"))
                for (const db::IndexDef& ix : td->Indexes())
                    out << QStringLiteral("%1.%2%3(%4; dated %5)")
                               .arg(td->Name().toLower(), ix.name, ix.unique ? " unique" : "", ix.columns.join(','), ix.dateKeys.join(','));
        return out;
    };
    const QStringList made = indexes(co.db());
    EXPECT_TRUE(made.contains("so.SoDate(Date; dated Date)")) << made.join('\n').toStdString();
    EXPECT_EQ(indexes(*server), made);
    EXPECT_EQ(indexes(*back), made);
    for (db::Database* d : {&co.db(), server.get(), back.get()}) {
        d->Execute("INSERT INTO So (CuRef) VALUES ('NEW')");
        EXPECT_EQ(d->Value("SELECT SoNo FROM So WHERE CuRef = 'NEW'").toLong(), 9003) << d->Name().toStdString();
    }
    server->Close();
    EXPECT_TRUE(MoveCompanyDatabase(co.cvPath(), sdb.uri(), say).endsWith(": the copy goes only into an empty database."))
        << "holds the company now";

    testsupport::ScratchServerDatabase empty;
    co.db().Execute("DROP TABLE TareWeights");
    co.db().Execute("CREATE TABLE TareWeights (ID LONG, Ref TEXT(20), [Desc] TEXT(50), Lorry TEXT(20), Weight LONG)");
    co.db().Execute("INSERT INTO TareWeights (ID, Ref) VALUES (1, 'A')");
    co.db().Execute("INSERT INTO TareWeights (ID, Ref) VALUES (1, 'B')");
    const QString problem = MoveCompanyDatabase(co.cvPath(), empty.uri(), say);
    EXPECT_TRUE(problem.startsWith("The copy failed, and nothing of it is kept: ")) << problem.toStdString();
    schema::ServerSession s(empty.uri());
    EXPECT_TRUE(schema::ServerTableCounts(s).empty());
}

} // namespace
