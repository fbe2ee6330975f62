// Commands: data statements kept prepared and run many times with new values.
#include "db_fixture.h"

namespace {

using vb::Variant;

class CommandTest : public DbFixture {};
using CommandTestBoth = OnBothBackends<CommandTest>;
CV_BOTH_BACKENDS(CommandTestBoth);

TEST_P(CommandTestBoth, RunsWithNewValuesEachTime)
{
    auto insert = cv->Prepare("INSERT INTO Comp (Name, Town) VALUES (?, ?)");
    auto update = cv->Prepare("UPDATE So SET Active = ?, [Desc] = [Desc] & ? WHERE CuRef = ? AND Nz(Active, 0) = 0");
    {
        db::Transaction tx(*cv);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(insert->Execute({Variant(QStringLiteral("Firm %1").arg(i)), i == 1 ? Variant::null() : Variant("York")}), 1);
        EXPECT_EQ(update->Execute({Variant(7), Variant("!"), Variant("a1")}), 1); // text compares without case
        EXPECT_EQ(update->Execute({Variant(8), Variant("?"), Variant("A1")}), 0); // taken by the first run
        EXPECT_EQ(update->Execute({Variant(9), Variant("#"), Variant("B2")}), 1);
        tx.Commit();
    }
    QStringList firms;
    for (auto rs = cv->OpenRecordset("SELECT Name, Town FROM Comp ORDER BY ID"); !rs->Eof(); rs->MoveNext())
        firms << (*rs)[0].toString() + '/' + ((*rs)[1].isNull() ? QStringLiteral("<null>") : (*rs)[1].toString());
    EXPECT_EQ(firms, QStringList({"Corvane Skips/Leeds", "Firm 0/York", "Firm 1/<null>", "Firm 2/York"}));
    QStringList orders;
    for (auto rs = cv->OpenRecordset("SELECT SoNo, Active, [Desc] FROM So ORDER BY SoNo"); !rs->Eof(); rs->MoveNext())
        orders << QStringLiteral("%1:%2:%3").arg((*rs)[0].toLong()).arg((*rs)[1].toLong()).arg((*rs)[2].toString());
    EXPECT_EQ(orders, QStringList({"1:7:skip 8yd!", "2:1:12 wood", "3:9:3 skip#", "4:1:20 mixed"}));

    // Rolled back with its transaction like any write.
    {
        db::Transaction tx(*cv);
        insert->Execute({Variant("Gone"), Variant("Hull")});
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM Comp WHERE Name = 'Gone'"), 0);
}

TEST_P(CommandTestBoth, RefusesWhatCannotBeKept)
{
    for (const char* sql : {"SELECT * FROM So", "CREATE TABLE T2 (A LONG)", "SELECT * INTO So2 FROM So",
                            "UPDATE Nowhere SET A = 1", "UPDATE So SET", "INSERT INTO Nowhere SELECT * FROM So"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(cv->Prepare(QString::fromUtf8(sql)), db::DbError);
    }
    auto insert = cv->Prepare("INSERT INTO Comp (Name) VALUES (?)");
    EXPECT_THROW(insert->Execute({}), db::DbError); // a value missing
    EXPECT_THROW(insert->Execute({Variant("a"), Variant("b")}), db::DbError); // one too many
    EXPECT_EQ(Count(*cv, "Comp"), 1);
}

// An INSERT ... SELECT kept prepared copies the rows its values pick each run, its columns matched
// to the target's by name as Jet does, and follows a change of the target's columns.
TEST_P(CommandTestBoth, KeepsAnInsertOfSelectedRows)
{
    auto copy = cv->Prepare("INSERT INTO DM_PC01 SELECT *, ? AS Printed FROM So WHERE CuRef = ?");
    {
        db::Transaction tx(*cv);
        EXPECT_EQ(copy->Execute({Variant("A"), Variant("b2")}), 1); // text compares without case
        EXPECT_EQ(copy->Execute({Variant("B"), Variant("Z9")}), 0);
        tx.Commit();
    }
    cv->Execute("ALTER TABLE DM_PC01 ADD COLUMN Extra LONG");
    EXPECT_EQ(copy->Execute({Variant("C"), Variant("C3")}), 1);
    QStringList copied;
    for (auto rs = cv->OpenRecordset("SELECT SoNo, CuRef, Printed FROM DM_PC01 ORDER BY Printed"); !rs->Eof(); rs->MoveNext())
        copied << QStringLiteral("%1:%2:%3").arg((*rs)[0].toLong()).arg((*rs)[1].toString(), (*rs)[2].toString());
    EXPECT_EQ(copied, QStringList({"3:B2:A", "4:C3:C"}));
    EXPECT_THROW(copy->Execute({Variant("D")}), db::DbError); // a value missing
}

// A refused value fails the run with the file's own message and leaves nothing half-done: no row,
// no lock held, and the next run with fitting values goes through.
TEST_P(CommandTestBoth, AFailedRunLeavesTheStatementReady)
{
    auto insert = cv->Prepare("INSERT INTO Comp (Name, Town) VALUES (?, ?)");
    try {
        insert->Execute({Variant("Long"), Variant(QString(51, 'x'))});
        FAIL() << "a text longer than its column was stored";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("Town")) << e.message().toStdString();
    }
    // Another connection can write at once: the failed statement holds no lock.
    auto other = db::Database::Open(cvPath);
    EXPECT_EQ(other->Execute("UPDATE Comp SET Town = 'Bradford'"), 1);
    other->Close();
    EXPECT_EQ(insert->Execute({Variant("Short"), Variant("Ripon")}), 1);
    EXPECT_EQ(Count(*cv, "Comp"), 2);
}

// A kept command follows changes of the table made here or by another station, and fails
// cleanly when its table is gone or its connection closed.
TEST_P(CommandTestBoth, FollowsSchemaChanges)
{
    auto insert = cv->Prepare("INSERT INTO WasteList (WRef, [Desc]) VALUES (?, ?)");
    EXPECT_EQ(insert->Execute({Variant("1"), Variant("one")}), 1);
    cv->Execute("ALTER TABLE WasteList ADD COLUMN Hazard YESNO");
    EXPECT_EQ(insert->Execute({Variant("2"), Variant("two")}), 1);
    {
        auto other = db::Database::Open(cvPath);
        other->Execute("ALTER TABLE WasteList DROP COLUMN Hazard");
        other->Execute("CREATE INDEX WasteListWRef ON WasteList (WRef)");
        other->Close();
    }
    EXPECT_EQ(insert->Execute({Variant("3"), Variant("three")}), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM WasteList WHERE WRef IN ('1', '2', '3')"), 3);
    EXPECT_EQ(Count(*cv, "SELECT * FROM WasteList WHERE [Desc] Is Null"), 0);

    cv->Execute("DROP TABLE WasteList");
    EXPECT_THROW(insert->Execute({Variant("4"), Variant("four")}), db::DbError);
    cv->Execute("CREATE TABLE WasteList (WRef TEXT(10), [Desc] TEXT(100), Extra LONG)");
    EXPECT_EQ(insert->Execute({Variant("5"), Variant("five")}), 1);
    EXPECT_EQ(Count(*cv, "WasteList"), 1);

    cv->Close();
    EXPECT_THROW(insert->Execute({Variant("6"), Variant("six")}), db::DbError);
}

} // namespace
