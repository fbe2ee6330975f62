// Recordsets: counters at AddNew, LastModified, Find with Jet criteria, edits through joins,
// the Jet types of values, links, table definitions and compaction.
#include "db_fixture.h"

#include "vb/vb.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlite3.h>

class RecordsetTest : public DbFixture {};
using RecordsetTestBoth = OnBothBackends<RecordsetTest>;
CV_BOTH_BACKENDS(RecordsetTestBoth);

TEST_P(RecordsetTestBoth, AddNewKnowsTheCounterAndLastModifiedFindsARowTheWhereExcludes)
{
    auto rs = cv->OpenRecordset("SELECT * FROM So WHERE CuRef = 'ZZ'");
    EXPECT_TRUE(rs->Eof() && rs->Bof());
    rs->AddNew();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 5); // known before Update
    // Another station's AddNew meanwhile gets the next number.
    auto other = db::Database::Open(cvPath);
    auto rs2 = other->OpenRecordset("So");
    rs2->AddNew();
    EXPECT_EQ((*rs2)["SoNo"].toLong(), 6);
    (*rs2)["CuRef"] = "Q9";
    rs2->Update();
    (*rs)["CuRef"] = "A1";
    (*rs)["Date"] = "04/03/2024";
    rs->Update();
    EXPECT_EQ(rs->EditMode(), db::dbEditNone);
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ((*rs)["SoNo"].toLong(), 5);
    EXPECT_EQ((*rs)["CuRef"].toString(), "A1");
    EXPECT_EQ((*rs)["Active"].toLong(), 0); // the column default, read back
    EXPECT_FALSE((*rs)["OffRoad"].toBool());
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM So WHERE SoNo = 5 AND CuRef = 'A1'"), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM So WHERE SoNo = 6 AND CuRef = 'Q9'"), 1);
    // A cancelled AddNew writes nothing; its number is not given again.
    rs->AddNew();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 7);
    rs->CancelUpdate();
    EXPECT_EQ(Count(*cv, "So"), 6);
    rs->AddNew();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 8);
}

// Two stations adding rows to one table, in several orders: the one that reads its number
// after AddNew keeps it, the one that never looks is given another, and each row holds what its
// station set.
TEST_P(RecordsetTestBoth, ANumberReadAfterAddNewIsKeptAndAnotherStationsRowGetsAnother)
{
    // a / b: AddNew on this station / the other; r: this station reads its number;
    // A / B: Update on this station / the other.
    const char* orders[] = {"abrBA", "abrAB", "arbAB", "arbBA", "barBA", "baBrA", "bBarA", "abBrA"};
    auto other = db::Database::Open(cvPath);
    int n = 0;
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        const QString mine = QStringLiteral("M%1").arg(++n), theirs = QStringLiteral("T%1").arg(n);
        auto rs = cv->OpenRecordset("SELECT * FROM So WHERE CuRef = 'ZZ'");
        auto rs2 = other->OpenRecordset("So");
        int64_t read = 0;
        for (const char* e = order; *e; ++e) {
            switch (*e) {
            case 'a':
                rs->AddNew();
                (*rs)["CuRef"] = mine;
                break;
            case 'b':
                rs2->AddNew();
                (*rs2)["CuRef"] = theirs;
                break;
            case 'r':
                read = (*rs)["SoNo"].toLong();
                break;
            case 'A':
                rs->Update();
                break;
            case 'B':
                rs2->Update();
                break;
            }
        }
        ASSERT_GT(read, 0);
        EXPECT_EQ(cv->Value("SELECT SoNo FROM So WHERE CuRef = ?", {vb::Variant(mine)}).toLong(), read);
        const int64_t theirNo = cv->Value("SELECT SoNo FROM So WHERE CuRef = ?", {vb::Variant(theirs)}).toLong();
        EXPECT_GT(theirNo, 0);
        EXPECT_NE(theirNo, read);
        rs2->SetBookmark(rs2->LastModified());
        EXPECT_EQ((*rs2)["SoNo"].toLong(), theirNo);
    }
    EXPECT_EQ(Count(*cv, "So"), 4 + 2 * n);
}

// The number a new row shows, read at once, after its fields are set, or only after Update,
// is the one stored with it; the rows numbered one after another.
TEST_P(RecordsetTestBoth, TheNumberANewRowShowsIsTheOneStored)
{
    enum When { AtAddNew, AfterFields, AfterUpdate, Never };
    const When cases[] = {AtAddNew, AfterFields, AfterUpdate, Never, AfterUpdate, AtAddNew};
    auto rs = cv->OpenRecordset("SELECT * FROM So WHERE CuRef = 'ZZ'");
    int64_t expected = 5; // after the company's four orders
    for (When when : cases) {
        SCOPED_TRACE(int(when));
        const QString ref = QStringLiteral("N%1").arg(expected);
        rs->AddNew();
        int64_t shown = when == AtAddNew ? (*rs)["SoNo"].toLong() : 0;
        (*rs)["CuRef"] = ref;
        if (when == AfterFields)
            shown = (*rs)["SoNo"].toLong();
        rs->Update();
        rs->SetBookmark(rs->LastModified());
        if (when == AfterUpdate)
            shown = (*rs)["SoNo"].toLong();
        const int64_t stored = cv->Value("SELECT SoNo FROM So WHERE CuRef = ?", {vb::Variant(ref)}).toLong();
        EXPECT_EQ(stored, expected);
        if (when != Never) {
            EXPECT_EQ(shown, stored);
        }
        EXPECT_EQ((*rs)["CuRef"].toString(), ref);
        ++expected;
    }
}

// Opens of one text share what they learnt, the INSERT of a set of fields included: rows added
// setting other fields each time (and the same set again) hold what each set, Null elsewhere.
TEST_P(RecordsetTestBoth, RowsAddedThroughOneTextHoldTheFieldsEachSet)
{
    const struct {
        const char* cuRef;
        const char* desc;
        double amount; // 0: not set
    } rows[] = {
        {"R1", nullptr, 0}, {"R2", "Second", 0}, {"R3", nullptr, 12.5}, {"R4", "Fourth", 40}, {"R5", nullptr, 0}, {"R6", nullptr, 7.25},
    };
    for (const auto& r : rows) {
        auto rs = cv->OpenRecordset("SELECT * FROM So WHERE CuRef = 'ZZ'");
        rs->AddNew();
        (*rs)["CuRef"] = r.cuRef;
        if (r.desc)
            (*rs)["Desc"] = r.desc;
        if (r.amount)
            (*rs)["Amount"] = r.amount;
        rs->Update();
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cuRef);
        auto rs = cv->OpenRecordset("SELECT [Desc], Amount FROM So WHERE CuRef = ?", {vb::Variant(QString::fromLatin1(r.cuRef))});
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ((*rs)["Desc"].isNull(), !r.desc);
        EXPECT_EQ((*rs)["Desc"].toString(), QString::fromLatin1(r.desc));
        EXPECT_EQ((*rs)["Amount"].isNull(), !r.amount);
        EXPECT_EQ((*rs)["Amount"].toDouble(), r.amount);
    }
}

// A computed field takes its type from the values of each open: an open that gives it no value
// leaves it as a first open without values does, whatever the opens before it gave, and an open
// recordset keeps its own.
TEST_F(RecordsetTest, AComputedFieldIsTypedByEachOpensValues)
{
    const QString sql = QStringLiteral("SELECT IIf(? = 1, 5, IIf(? = 2, 'five', Null)) AS V, CuRef FROM So");
    auto open = [&](int choice) { return cv->OpenRecordset(sql, {vb::Variant(choice), vb::Variant(choice)}); };
    const int untyped = open(3)->Fields()["V"].Type();
    auto number = open(1);
    ASSERT_FALSE(number->Eof());
    EXPECT_EQ(number->Fields()["V"].Type(), db::dbLong);
    const struct {
        int choice;
        int type;
        const char* value;
    } opens[] = {{2, db::dbText, "five"}, {3, untyped, ""}, {1, db::dbLong, "5"}, {3, untyped, ""}, {2, db::dbText, "five"}};
    for (const auto& o : opens) {
        SCOPED_TRACE(o.choice);
        auto rs = open(o.choice);
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields()["V"].Type(), o.type);
        EXPECT_EQ((*rs)["V"].toString(), o.value);
    }
    EXPECT_EQ(number->Fields()["V"].Type(), db::dbLong);
    EXPECT_EQ((*number)["V"].toLong(), 5);
}

TEST_P(RecordsetTestBoth, EditsNeedEditAndCountersAndComputedFieldsAreReadOnly)
{
    auto rs = cv->OpenRecordset("SELECT So.*, Amount * 2 AS Twice FROM So WHERE SoNo = 1");
    EXPECT_THROW((*rs)["CuRef"] = "X", db::DbError); // Update or CancelUpdate without AddNew or Edit
    rs->Edit();
    EXPECT_THROW((*rs)["SoNo"] = 99, db::DbError);
    EXPECT_THROW((*rs)["Twice"] = 1, db::DbError);
    EXPECT_THROW((*rs)["CuRef"] = "ABCDEFGHIJK", db::DbError); // wider than TEXT(10)
    EXPECT_THROW((*rs)["Created"] = "not a date", db::DbError);
    (*rs)["CuRef"] = "Z9";
    EXPECT_EQ((*rs)["CuRef"].toString(), "Z9"); // the edit buffer reads back
    rs->CancelUpdate();
    EXPECT_EQ((*rs)["CuRef"].toString(), "A1");
    auto grouped = cv->OpenRecordset("SELECT CuRef, Count(*) AS N FROM So GROUP BY CuRef");
    EXPECT_THROW(grouped->Edit(), db::DbError);
}

TEST_P(RecordsetTestBoth, ValuesKeepTheirJetTypes)
{
    auto rs = cv->OpenRecordset("So");
    rs->AddNew();
    (*rs)["Created"] = "05/03/2024 14:30:00"; // text into a date column reads day-first
    (*rs)["Amount"] = "12.5";
    (*rs)["OffRoad"] = true;
    (*rs)["Active"] = 2.5; // whole numbers round half to even
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    const vb::Variant created = (*rs)["Created"].Value();
    EXPECT_EQ(created.type(), vb::VarType::Date);
    EXPECT_EQ(created.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    EXPECT_EQ((*rs)["Amount"].Value().type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ((*rs)["Amount"].toDouble(), 12.5);
    EXPECT_EQ((*rs)["OffRoad"].Value(), vb::Variant(true));
    EXPECT_EQ((*rs)["Active"].Value(), vb::Variant(int64_t(2)));
    EXPECT_EQ((*rs)["SoNo"].Value().type(), vb::VarType::Long);
    EXPECT_TRUE((*rs)["DDate"].isNull());
    // The date is a REAL serial inside the file, so SQL compares it as a date.
    EXPECT_EQ(Count(*cv, "SELECT * FROM So WHERE Created > #03/05/2024# AND Created < #03/06/2024#"), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM So WHERE OffRoad"), 2);
    // Fields by index and name, without case, and their shapes.
    EXPECT_EQ(rs->Fields()["cureF"].Name(), "CuRef");
    EXPECT_EQ(rs->Fields()[0].Name(), "SoNo");
    EXPECT_EQ(rs->Fields()["SoNo"].Attributes() & db::dbAutoIncrField, db::dbAutoIncrField);
    EXPECT_EQ(rs->Fields()["Amount"].Type(), db::dbDouble);
    EXPECT_EQ(rs->Fields()["Created"].Type(), db::dbDate);
    EXPECT_EQ(rs->Fields().Count(), 11); // the rowid is not a field
    EXPECT_THROW(rs->Fields()["Nope"], db::DbError);
}

// A field named by a char text is found by what the text says now: one buffer refilled with
// other names (as a loop over a list of names does) finds each in turn, never the field an
// earlier name at that address found.
namespace {

// A name asked for and the field it names (nullptr: no such field).
struct NameCase {
    const char* text;
    const char* field;
};

} // namespace

TEST_P(RecordsetTestBoth, ANameBufferRefilledFindsTheFieldItNamesNow)
{
    auto rs = cv->OpenRecordset("SELECT SoNo, CuRef, Amount FROM So ORDER BY SoNo");
    ASSERT_FALSE(rs->Eof());
    const NameCase cases[] = {
        {"CuRef", "CuRef"}, {"cuREF", "CuRef"}, {"SoNo", "SoNo"}, {"CuRe", nullptr}, {"So.Amount", "Amount"},
        {"AMOUNT", "Amount"}, {"CuRefs", nullptr}, {"CuRef", "CuRef"}, {"soNO", "SoNo"},
    };
    char name[32];
    for (int pass = 0; pass < 2; ++pass) // the second pass finds them again, as remembered
        for (const auto& c : cases) {
            std::strcpy(name, c.text);
            if (!c.field) {
                EXPECT_THROW((*rs)[name], db::DbError) << c.text;
                continue;
            }
            EXPECT_EQ((*rs)[name].Name(), c.field) << c.text;
            EXPECT_EQ((*rs)[name].Value(), (*rs)[QString::fromUtf8(c.field)].Value()) << c.text;
        }
}

// The same for a QString name: one whose own text is changed in place, and one over a buffer
// of the caller's (raw data) refilled, each finds the field it names now.
TEST_P(RecordsetTestBoth, AQStringNameChangedInPlaceFindsTheFieldItNamesNow)
{
    auto rs = cv->OpenRecordset("SELECT SoNo, CuRef, Amount FROM So ORDER BY SoNo");
    ASSERT_FALSE(rs->Eof());
    const NameCase cases[] = {{"CuRef", "CuRef"}, {"SoNo", "SoNo"}, {"curef", "CuRef"}, {"CuRex", nullptr}, {"AMOUNT", "Amount"}, {"CuRef", "CuRef"}};
    QString owned = QStringLiteral("xxxxxx");
    owned.detach();
    char16_t raw[8] = {};
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = QString::fromLatin1(c.text);
            owned.resize(text.size());
            std::copy(text.begin(), text.end(), owned.begin()); // the same buffer, new text
            std::fill(std::begin(raw), std::end(raw), u'\0');
            std::copy(text.utf16(), text.utf16() + text.size(), raw);
            const QString over = QString::fromRawData(reinterpret_cast<const QChar*>(raw), text.size());
            for (const QString* name : {static_cast<const QString*>(&owned), &over}) {
                if (!c.field) {
                    EXPECT_THROW((*rs)[*name], db::DbError);
                    continue;
                }
                EXPECT_EQ((*rs)[*name].Name(), c.field);
            }
        }
}

// Texts bound as parameters reach the file as given: empty, ASCII short and past any short
// buffer, NUL inside, and beyond ASCII.
TEST_F(RecordsetTest, BoundTextsAreStoredAsGiven)
{
    const QString texts[] = {QString(), QStringLiteral("T1"), QString(255, QLatin1Char('a')), QString(256, QLatin1Char('b')),
                             QString(257, QLatin1Char('c')), QStringLiteral("£ «mixed» é"), QString(300, QChar(0x00E9)),
                             QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    cv->Execute("CREATE TABLE Texts (ID COUNTER PRIMARY KEY, Body MEMO)");
    for (const QString& t : texts) {
        cv->Execute("DELETE FROM Texts");
        cv->Execute("INSERT INTO Texts (Body) VALUES (?)", {vb::Variant(t)});
        auto rs = cv->OpenRecordset("SELECT Body FROM Texts WHERE Body = ?", {vb::Variant(t)});
        ASSERT_EQ(rs->RecordCount(), 1) << t.size();
        EXPECT_EQ((*rs)["Body"].toString(), t) << t.size();
    }
}

// A walk's moves and reads take the row at hand the short way; a recordset that was closed, or
// whose database was, refuses them all the same, a dynaset or a snapshot. A field of a table
// definition has no value to read.
TEST_P(RecordsetTestBoth, AClosedRecordsetOrDatabaseRefusesMovesAndReads)
{
    struct Case {
        const char* sql;
        bool closeDatabase; // else the recordset
        const char* says;
    };
    const Case cases[] = {
        {"SELECT SoNo, CuRef FROM So", false, "the recordset is closed"},
        {"SELECT SoNo, CuRef FROM So", true, "database is closed"},
        {"SELECT CuRef, Count(*) AS N FROM So GROUP BY CuRef ORDER BY CuRef", false, "the recordset is closed"},
        {"SELECT CuRef, Count(*) AS N FROM So GROUP BY CuRef ORDER BY CuRef", true, "database is closed"},
    };
    auto refusal = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QStringLiteral("(done)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + (c.closeDatabase ? ", database closed" : ", recordset closed"));
        auto d = db::Database::Open(cvPath);
        auto rs = d->OpenRecordset(QString::fromUtf8(c.sql));
        db::Field& ref = (*rs)["CuRef"];
        EXPECT_EQ(ref.toString(), "A1"); // read once, so the next read would be the short way
        std::vector<QString> said;
        if (c.closeDatabase) {
            d->Close();
            said.push_back(refusal([&] { ref.Value(); }));
        } else {
            rs->Close();
        }
        said.push_back(refusal([&] { rs->MoveNext(); }));
        said.push_back(refusal([&] { rs->Eof(); }));
        for (const QString& text : said)
            EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
    }
    db::Field& body = misc->TableDefs()["Notes"].Fields()["Body"];
    EXPECT_TRUE(refusal([&] { body.Value(); }).contains("has no value"));
}

TEST_P(RecordsetTestBoth, NavigationAndDelete)
{
    auto rs = cv->OpenRecordset("SELECT * FROM So ORDER BY SoNo");
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->MoveLast();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 4);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_THROW(rs->MoveNext(), db::DbError);
    EXPECT_THROW((*rs)["SoNo"].Value(), db::DbError); // no current record
    rs->MoveFirst();
    rs->Move(2);
    EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
    const db::Bookmark third = rs->GetBookmark();
    rs->MovePrevious();
    rs->Delete();
    EXPECT_THROW((*rs)["SoNo"].Value(), db::DbError); // record is deleted
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveNext();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
    rs->MovePrevious();
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
    rs->SetBookmark(third);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(Count(*cv, "So"), 3);
    cv->Execute("DELETE FROM So WHERE SoNo = 4");
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 2);
    auto empty = cv->OpenRecordset("SELECT * FROM So WHERE SoNo = 0");
    EXPECT_THROW(empty->MoveFirst(), db::DbError);
    EXPECT_EQ(empty->AbsolutePosition(), -1);
}

TEST_P(RecordsetTestBoth, FindWithJetCriteria)
{
    auto rs = cv->OpenRecordset("SELECT * FROM So ORDER BY SoNo");
    rs->FindFirst("CuRef = 'b2'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
    rs->FindFirst("[Desc] Like 'sk*'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
    rs->FindNext("[Desc] Like 'sk*'");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1); // stays where it was
    rs->FindLast("Active = 0");
    EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
    rs->FindPrevious("Active = 0");
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
    rs->FindFirst("CDate([Date]) > #28/02/2024# AND Not OffRoad");
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
    rs->FindNext("CDate([Date]) > #28/02/2024# AND Not OffRoad");
    EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
    // A row changed through the recordset is searched with its new values.
    rs->MoveFirst();
    rs->Edit();
    (*rs)["CuRef"] = "O'Brien";
    rs->Update();
    rs->MoveLast();
    rs->FindFirst("CuRef = " + db::SqlText("o'brien"));
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
    rs->FindFirst("So.Active = 1");
    EXPECT_EQ((*rs)["SoNo"].toLong(), 2);
    EXPECT_THROW(rs->FindFirst("CuRef = = 'x'"), db::DbError);
}

TEST_P(RecordsetTestBoth, EditThroughAJoinGoesToEachFieldsTable)
{
    auto rs = cv->OpenRecordset(
        "SELECT Types.Desc, DayBook.* FROM (DayBook INNER JOIN Types ON DayBook.TypesNo = Types.TypesNo) ORDER BY DBNo");
    rs->FindFirst("Note = 'third'");
    ASSERT_FALSE(rs->NoMatch());
    rs->Edit();
    (*rs)["Amount"] = 30;
    (*rs)["Note"] = "third, changed";
    rs->Update();
    EXPECT_EQ((*rs)["Note"].toString(), "third, changed");
    EXPECT_EQ(Count(*cv, "SELECT * FROM DayBook WHERE DBNo = 3 AND Amount = 30 AND Note = 'third, changed'"), 1);
    rs->MoveFirst();
    rs->Edit();
    (*rs)["Desc"] = "Skip hire (8yd)"; // a field of the joined table
    rs->Update();
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE TypesNo = 1 AND [Desc] = 'Skip hire (8yd)'"), 1);
    EXPECT_EQ(Count(*cv, "DayBook"), 3);
    EXPECT_EQ(rs->Fields()["Types.Desc"].Name(), "Desc");
}

// File only: a server database links no files.
TEST_F(RecordsetTest, LinkedTableIsReadableAndWritable)
{
    auto td = misc->CreateTableDef("Comp");
    td->SetConnect(";DATABASE=" + cvPath);
    td->SetSourceTableName("Comp");
    misc->TableDefs().Append(std::move(td));

    auto& link = misc->TableDefs()["comp"];
    EXPECT_EQ(link.Connect(), ";DATABASE=" + cvPath);
    EXPECT_EQ(link.SourceTableName(), "Comp");
    EXPECT_EQ(link.Fields()["Name"].Size(), 50);

    auto rs = misc->OpenRecordset("Comp");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)["Name"].toString(), "Corvane Skips");
    rs->Edit();
    (*rs)["Town"] = "York";
    rs->Update();
    rs->AddNew();
    EXPECT_EQ((*rs)["ID"].toLong(), 2);
    (*rs)["Name"] = "Second";
    rs->Update();
    EXPECT_EQ(misc->Execute("UPDATE Comp SET Name = 'First' WHERE ID = 1"), 1);
    auto seen = cv->OpenRecordset("SELECT * FROM Comp ORDER BY ID");
    EXPECT_EQ((*seen)["Name"].toString(), "First");
    EXPECT_EQ((*seen)["Town"].toString(), "York");
    seen->MoveNext();
    EXPECT_EQ((*seen)["Name"].toString(), "Second");
    EXPECT_EQ(Count(*misc, "SELECT Comp.Name, Notes.Body FROM Comp LEFT JOIN Notes ON Comp.ID = Notes.ID"), 2);

    // The link lasts in the file; dropping it leaves the linked table alone.
    misc->Close();
    misc = db::Database::Open(miscPath);
    EXPECT_EQ(Count(*misc, "SELECT * FROM Comp WHERE Name = 'first'"), 1);
    misc->Execute("DROP TABLE Comp");
    EXPECT_FALSE(misc->TableDefs().Contains("Comp"));
    EXPECT_EQ(Count(*cv, "Comp"), 2);
}

// File only: a server database links no files.
TEST_F(RecordsetTest, LinkToAMissingFileIsAnErrorAndMakesNoFile)
{
    const QString missing = dir.filePath("gone.mdb");
    auto td = misc->CreateTableDef("Comp");
    td->SetConnect(";DATABASE=" + missing);
    td->SetSourceTableName("Comp");
    EXPECT_THROW(misc->TableDefs().Append(std::move(td)), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(misc->TableDefs().Contains("Comp"));

    // A stored link whose file went away: opening it fails and creates nothing either.
    const QString moved = dir.filePath("moved.mdb");
    ASSERT_TRUE(QFile::copy(cvPath, moved));
    auto td2 = misc->CreateTableDef("Comp");
    td2->SetConnect(";DATABASE=" + moved);
    misc->TableDefs().Append(std::move(td2));
    misc->Close();
    ASSERT_TRUE(QFile::remove(moved));
    misc = db::Database::Open(miscPath);
    EXPECT_THROW(misc->OpenRecordset("Comp"), db::DbError);
    EXPECT_THROW(misc->OpenRecordset("SELECT * FROM Comp"), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_TRUE(misc->TableDefs().Contains("Comp")); // listing links opens nothing
    EXPECT_THROW(db::Database::Open(missing), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_THROW(cv->Execute("SELECT * INTO X IN '" + missing + "' FROM Comp"), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Links made together in one transaction (no file can be attached inside one): a missing file
// or table is refused as outside one, nothing is written until the commit, and a rollback
// leaves the links as they were.
// File only: a server database links no files.
TEST_F(RecordsetTest, LinksMadeInsideATransactionAreCheckedAndWrittenTogether)
{
    auto link = [&](const QString& name, const QString& file, const QString& source) {
        auto td = misc->CreateTableDef(name);
        td->SetConnect(";DATABASE=" + file);
        td->SetSourceTableName(source);
        misc->TableDefs().Append(std::move(td));
    };
    {
        db::Transaction tx(misc);
        link("Comp", cvPath, "Comp");
        link("Types", cvPath, "types"); // the source's letter case need not match
        EXPECT_THROW(link("Nowhere", cvPath, "NoSuchTable"), db::DbError);
        EXPECT_THROW(link("Gone", dir.filePath("gone.mdb"), "Comp"), db::DbError);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.mdb")));
        // Another station sees none of it yet.
        auto other = db::Database::Open(miscPath);
        EXPECT_FALSE(other->TableDefs().Contains("Comp"));
        other->Close();
        tx.Commit();
    }
    EXPECT_EQ(Count(*misc, "SELECT * FROM Comp"), 1);
    EXPECT_EQ(Count(*misc, "SELECT * FROM Types WHERE TypesNo = 1"), 1);
    EXPECT_FALSE(misc->TableDefs().Contains("Nowhere"));
    {
        db::Transaction tx(misc);
        misc->TableDefs().Delete("Comp");
        link("Comp", cvPath, "DayBook");
        // Rolled back: the first link stands.
    }
    EXPECT_EQ(misc->TableDefs()["Comp"].SourceTableName(), "Comp");
    EXPECT_EQ(Count(*misc, "SELECT * FROM Comp"), 1);
}

TEST_P(RecordsetTestBoth, TableDefsCreateEnumerateAndDelete)
{
    auto td = cv->CreateTableDef("tmp_ticketdata");
    db::Field id = td->CreateField("ID", db::dbLong);
    id.SetAttributes(db::dbAutoIncrField);
    td->Fields().Append(id);
    db::Field name = td->CreateField("Name", db::dbText, 40);
    name.SetDescription("Customer name");
    td->Fields().Append(name);
    td->Fields().Append(td->CreateField("Paid", db::dbBoolean));
    td->Fields().Append(td->CreateField("When", db::dbDate));
    EXPECT_THROW(td->Fields().Append(td->CreateField("name", db::dbText)), db::DbError);
    cv->TableDefs().Append(std::move(td));

    auto& defs = cv->TableDefs();
    ASSERT_NE(defs.Find("TMP_TICKETDATA"), nullptr);
    QStringList names;
    for (auto& t : defs)
        names << t->Name();
    EXPECT_TRUE(names.contains("MSysFields")); // nothing is skipped: callers skip MSys names
    EXPECT_TRUE(names.contains("tmp_ticketdata"));
    auto& made = defs["tmp_ticketdata"];
    EXPECT_EQ(made.Fields().Count(), 4);
    EXPECT_EQ(made.Fields()["name"].Size(), 40);
    EXPECT_EQ(made.Fields()["Name"].Description(), "Customer name");
    EXPECT_EQ(made.Fields()["ID"].Attributes() & db::dbAutoIncrField, db::dbAutoIncrField);
    EXPECT_EQ(made.Fields()["Paid"].Type(), db::dbBoolean);
    made.Fields()["When"].SetDescription("Paid on");
    EXPECT_EQ(cv->TableDefs()["tmp_ticketdata"].Fields()["When"].Description(), "Paid on");
    EXPECT_THROW(cv->TableDefs().Append(db::TableDef("TMP_TicketData")), db::DbError); // exists

    auto rs = cv->OpenRecordset("tmp_ticketdata");
    rs->AddNew();
    EXPECT_EQ((*rs)["ID"].toLong(), 1);
    (*rs)["Name"] = "x";
    rs->Update();
    cv->TableDefs().Delete("TMP_TICKETDATA");
    EXPECT_FALSE(cv->TableDefs().Contains("tmp_ticketdata"));
    EXPECT_THROW(cv->TableDefs().Delete("tmp_ticketdata"), db::DbError);
}

// A table made by DDL reads back through its definition with the same shapes on either backend,
// and its indexes as they were made (names per table, a date key on a text column).
TEST_P(RecordsetTestBoth, TableDefsGiveFieldsAndIndexesAsMade)
{
    struct FieldCase {
        const char* name;
        int type, size, attributes;
        bool required, primaryKey;
        const char* defaultText;
    };
    const FieldCase fields[] = {
        {"SoNo", db::dbLong, 4, db::dbAutoIncrField, false, true, ""},
        {"CuRef", db::dbText, 10, 0, false, false, ""},
        {"Active", db::dbLong, 4, 0, false, false, "0"},
        {"Amount", db::dbDouble, 8, 0, false, false, ""},
        {"OffRoad", db::dbBoolean, 1, 0, false, false, ""},
        {"Created", db::dbDate, 8, 0, false, false, ""},
    };
    db::TableDef& so = cv->TableDefs()["so"];
    EXPECT_EQ(so.Name(), "So");
    EXPECT_EQ(so.Fields().Count(), 11);
    for (const FieldCase& c : fields) {
        db::Field& f = so.Fields()[c.name];
        EXPECT_EQ(f.Type(), c.type) << c.name;
        EXPECT_EQ(f.Size(), c.size) << c.name;
        EXPECT_EQ(f.Attributes(), c.attributes) << c.name;
        EXPECT_EQ(f.Required(), c.required) << c.name;
        EXPECT_EQ(f.def().primaryKey, c.primaryKey) << c.name;
        EXPECT_EQ(f.DefaultValue().toString(), c.defaultText) << c.name;
    }
    EXPECT_EQ(cv->TableDefs()["DayBook"].Fields()["Amount"].Type(), db::dbCurrency);

    EXPECT_TRUE(so.Indexes().empty());
    cv->Execute("CREATE INDEX SoCuRef ON So (cuRef)");
    cv->Execute("CREATE UNIQUE INDEX ByRefAndDate ON So (CuRef, CDate([Date]))");
    cv->Execute("CREATE INDEX SoCuRef ON DM_PC01 (CuRef)"); // the same name on another table
    struct IndexCase {
        const char* name;
        bool unique;
        QStringList columns, dateKeys;
    };
    const IndexCase indexes[] = {
        {"ByRefAndDate", true, {"CuRef", "Date"}, {"Date"}},
        {"SoCuRef", false, {"CuRef"}, {}},
    };
    const std::vector<db::IndexDef> made = cv->TableDefs()["So"].Indexes();
    ASSERT_EQ(made.size(), std::size(indexes));
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].name, indexes[i].name);
        EXPECT_EQ(made[i].table, "So");
        EXPECT_EQ(made[i].unique, indexes[i].unique) << indexes[i].name;
        EXPECT_EQ(made[i].columns, indexes[i].columns) << indexes[i].name;
        EXPECT_EQ(made[i].dateKeys, indexes[i].dateKeys) << indexes[i].name;
    }
    ASSERT_EQ(cv->TableDefs()["DM_PC01"].Indexes().size(), 1u);
    cv->Execute("DROP INDEX SoCuRef ON So");
    ASSERT_EQ(cv->TableDefs()["So"].Indexes().size(), 1u);
    EXPECT_EQ(cv->TableDefs()["DM_PC01"].Indexes().size(), 1u);
    EXPECT_THROW(cv->TableDefs()["Gone"], db::DbError);
}

// File only: compaction copies and rewrites the file.
TEST_F(RecordsetTest, CompactionKeepsRowsAndEveryConnection)
{
    cv->Execute("DELETE FROM Tipping WHERE Weight < 2");
    const QString safety = dir.filePath("safety.mdb");
    // In place, with this connection open all the while: it reads the compacted file and writes on.
    db::CompactDatabase(cvPath, safety);
    EXPECT_EQ(Count(*cv, "So"), 4);
    EXPECT_EQ(Count(*cv, "Tipping"), 3);
    cv->Execute("INSERT INTO Tipping ([Date], Weight) VALUES ('02/02/2024', 9)");
    auto c = db::Database::Open(safety);
    EXPECT_EQ(Count(*c, "Tipping"), 3); // the copy is the file before
    c->Close();
    EXPECT_THROW(db::CompactDatabase(dir.filePath("none.mdb"), dir.filePath("out.mdb")), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.mdb")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.mdb")));
}

// File only: it is about files and SQLite's journal mode.
TEST_F(RecordsetTest, OpenAndCreateNeverMistakeAFile)
{
    EXPECT_THROW(db::Database::Create(cvPath), db::DbError); // exists
    const QString notDb = dir.filePath("notes.txt");
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just some text that is long enough to have a header");
    f.close();
    EXPECT_THROW(db::Database::Open(notDb), db::DbError);
    EXPECT_EQ(cv->Name(), cvPath);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(cv->handle(), "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete"); // no WAL on shares
    sqlite3_finalize(st);
    cv->Close();
    EXPECT_THROW(cv->OpenRecordset("So"), db::DbError);
}

// File only: the settings every connection of the layer runs with, opened or made, and what the
// wiping of deleted content means: a deleted row's text is gone from a page still in use.
TEST_F(RecordsetTest, ConnectionsSyncFullyAndWipeDeletedContentWhereItCostsNoWrite)
{
    auto made = db::Database::Create(dir.filePath(QStringLiteral("made.mdb")));
    for (db::Database* d : {cv.get(), made.get()}) {
        // The temporary tables' cache too: a session table of a month's rows is not written out.
        for (const auto& [pragma, expected] : {std::pair{"main.journal_mode", "delete"}, std::pair{"main.synchronous", "2"},
                                               std::pair{"main.secure_delete", "2"}, std::pair{"main.cache_size", "-16384"},
                                               std::pair{"temp.cache_size", "-16384"}}) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(d->handle(), (QByteArray("PRAGMA ") + pragma).constData(), -1, &st, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), expected) << pragma << " of " << d->Name().toStdString();
            sqlite3_finalize(st);
        }
    }
    made->Close();

    cv->Execute("INSERT INTO Comp (Name, Town) VALUES ('Kept Ltd', 'Leeds')");
    cv->Execute("INSERT INTO Comp (Name, Town) VALUES ('Qzxv Wipedout Ltd', 'Hull')");
    auto fileHolds = [&](const QByteArray& text) {
        QFile f(cvPath);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
    };
    ASSERT_TRUE(fileHolds("Qzxv Wipedout Ltd"));
    cv->Execute("DELETE FROM Comp WHERE Name = 'Qzxv Wipedout Ltd'");
    EXPECT_FALSE(fileHolds("Qzxv Wipedout Ltd"));
    EXPECT_TRUE(fileHolds("Kept Ltd"));
    EXPECT_EQ(Count(*cv, "SELECT * FROM Comp WHERE Name = 'Kept Ltd'"), 1);
}

TEST(Quoting, HelpersGiveSafeText)
{
    EXPECT_EQ(db::SqlText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(db::SqlText(""), "''");
    EXPECT_EQ(db::SqlLong(42), "42");
    EXPECT_EQ(db::SqlLong(QString(" -17 ")), "-17");
    EXPECT_THROW(db::SqlLong(QString("12.5")), db::DbError);
    EXPECT_THROW(db::SqlLong(QString("1 OR 1=1")), db::DbError);
    EXPECT_THROW(db::SqlLong(QString("")), db::DbError);
    EXPECT_EQ(db::SqlDateLiteral(QDate(2024, 3, 2)), "#03/02/2024#"); // month first: Jet reads it so
    EXPECT_EQ(db::SqlDateLiteral(QDate(2024, 2, 13)), "#13/02/2024#"); // day 13: Jet reads day first
    EXPECT_EQ(db::SqlNamePart("PC01"), "PC01");
    EXPECT_THROW(db::SqlNamePart("PC-01"), db::DbError);
    EXPECT_THROW(db::SqlNamePart("x; DROP TABLE So"), db::DbError);
    EXPECT_THROW(db::SqlNamePart(""), db::DbError);
}

TEST_P(RecordsetTestBoth, DateLiteralsFindTheDayTheyName)
{
    cv->Execute("INSERT INTO So (CuRef, Created) VALUES ('D1', ?)", {vb::Variant::fromDate(vb::DateToSerial(QDate(2024, 3, 2)))});
    cv->Execute("INSERT INTO So (CuRef, Created) VALUES ('D2', ?)", {vb::Variant::fromDate(vb::DateToSerial(QDate(2024, 2, 13)))});
    for (const QDate& d : {QDate(2024, 3, 2), QDate(2024, 2, 13)}) {
        auto rs = cv->OpenRecordset("SELECT * FROM So WHERE Created = " + db::SqlDateLiteral(d));
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ((*rs)["Created"].Value().toDateTime().date(), d);
    }
}

// A wide, sorted recordset opened again in the same run reads its fields by pages of the columns
// read before: one read of the table per page, as on the first open, not one more per field.
// File only: it reads SQLite's own statement trace.
TEST_F(RecordsetTest, ReopenedWideSortedRecordsetReadsEachPageOnce)
{
    {
        db::Transaction t(*cv);
        auto add = cv->Prepare(QStringLiteral("INSERT INTO So (CuRef, [Date], [Desc], Amount) VALUES (?, '01/03/2024', ?, ?)"));
        for (int i = 0; i < 3000; ++i)
            add->Execute({vb::Variant(QStringLiteral("C%1").arg(i % 97)), vb::Variant(QStringLiteral("row %1").arg(i)),
                          vb::Variant(double(i))});
        t.Commit();
    }
    long pageReads = 0;
    sqlite3_trace_v2(
        cv->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void* sql) {
            if (QByteArray(static_cast<const char*>(sql)).startsWith("SELECT rowid") ||
                QByteArray(static_cast<const char*>(sql)).startsWith("SELECT t.rowid"))
                ++*static_cast<long*>(count);
            return 0;
        },
        &pageReads);
    auto walk = [&] {
        pageReads = 0;
        double sum = 0;
        auto rs = cv->OpenRecordset(QStringLiteral("SELECT * FROM So ORDER BY CuRef DESC, SoNo"));
        for (; !rs->Eof(); rs->MoveNext())
            sum += (*rs)["Amount"].toDouble() + (*rs)["SoNo"].toLong() + (*rs)["Desc"].toString().size() +
                   (*rs)["CuRef"].toString().size();
        return sum;
    };
    const double first = walk();
    const long firstReads = pageReads;
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(walk(), first);
        EXPECT_LE(pageReads, firstReads + 1) << "open " << again + 2;
    }
    EXPECT_LE(firstReads, 8);
    sqlite3_trace_v2(cv->handle(), 0, nullptr, nullptr);
}

// A narrow statement without ORDER BY is answered from an index that holds every column it reads,
// as SQLite answers the same text, and its rows still come in the order they are stored: on a
// short result with the values read at the open, and on one longer than the open keeps.
// File only: it reads SQLite's own query plan.
TEST_F(RecordsetTest, NarrowUnorderedReadUsesACoveringIndexAndKeepsStoredOrder)
{
    cv->Execute("CREATE TABLE Refs (ID COUNTER PRIMARY KEY, CuRef TEXT(10), Grp LONG, N LONG, Notes TEXT(255))");
    cv->Execute("CREATE INDEX RefsByCuRef ON Refs (CuRef, Grp, N)");
    const int rows = 30000; // more than the open keeps values for at four columns
    // References in another order than the rows: an index walk gives them out of stored order.
    auto refOf = [&](long id) { return QStringLiteral("R%1").arg((id * 7919) % rows, 5, 10, QLatin1Char('0')); };
    {
        db::Transaction t(*cv);
        auto add = cv->Prepare(QStringLiteral("INSERT INTO Refs (CuRef, Grp, N, Notes) VALUES (?, ?, ?, ?)"));
        for (long id = 1; id <= rows; ++id)
            add->Execute({vb::Variant(refOf(id)), vb::Variant(int(id % 7)), vb::Variant(int(id)),
                          vb::Variant(QString(200, QLatin1Char('x')))});
        t.Commit();
    }
    auto plan = [&](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(cv->handle(), "EXPLAIN QUERY PLAN " + sql, -1, &st, nullptr), SQLITE_OK) << sql.constData();
        QString out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + QLatin1Char(';');
        sqlite3_finalize(st);
        return out;
    };
    ASSERT_TRUE(plan("SELECT CuRef FROM Refs").contains("COVERING INDEX")) << "SQLite itself answers from the index";

    const QString cut = QStringLiteral("R01000");
    struct Case {
        const char* sql;
        bool all; // every row, or those whose reference sorts before the cut
    };
    const Case cases[] = {
        {"SELECT ID, CuRef FROM Refs WHERE CuRef < 'R01000'", false}, // short: values kept at the open
        {"SELECT ID, CuRef FROM Refs", true},
        {"SELECT ID, CuRef, Grp, N FROM Refs", true}, // longer than the open keeps values for
    };
    std::vector<QByteArray> ran;
    sqlite3_trace_v2(
        cv->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* list, void*, void* sql) {
            static_cast<std::vector<QByteArray>*>(list)->emplace_back(static_cast<const char*>(sql));
            return 0;
        },
        &ran);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<long> want;
        for (long id = 1; id <= rows; ++id)
            if (c.all || refOf(id) < cut)
                want.push_back(id);
        for (int open = 0; open < 2; ++open) { // the first open learns the plan, the second keeps it
            ran.clear();
            auto rs = cv->OpenRecordset(QString::fromLatin1(c.sql));
            // The open's statement: the first to read the table.
            auto read = std::find_if(ran.begin(), ran.end(), [](const QByteArray& sql) { return sql.contains("Refs"); });
            ASSERT_NE(read, ran.end());
            const QString how = plan(*read);
            EXPECT_TRUE(how.contains("COVERING INDEX")) << read->constData() << ": " << how.toStdString();
            std::vector<long> got;
            long wrong = 0;
            const bool wide = rs->Fields().Contains("N");
            for (; !rs->Eof(); rs->MoveNext()) {
                const long id = long((*rs)["ID"].toLong());
                got.push_back(id);
                if ((*rs)["CuRef"].toString() != refOf(id) ||
                    (wide && ((*rs)["N"].toLong() != id || (*rs)["Grp"].toLong() != id % 7)))
                    ++wrong;
            }
            EXPECT_EQ(got, want);
            EXPECT_EQ(wrong, 0);
        }
    }
    sqlite3_trace_v2(cv->handle(), 0, nullptr, nullptr);
}

// A recordset's fields take their table's shape whatever order and letter case the statement
// names them in, names outside ASCII included; an expression is named as Jet names it; and a
// column another station adds is known to the next statement.
TEST_F(RecordsetTest, FieldsTakeTheirTablesShapeHoweverTheyAreNamed)
{
    cv->Execute("CREATE TABLE Mixed (ID COUNTER PRIMARY KEY, [Größe] DOUBLE, Paid YESNO, [When] DATETIME, Amt CURRENCY, Note TEXT(20))");
    cv->Execute("INSERT INTO Mixed ([Größe], Paid, [When], Amt, Note) VALUES (1.5, True, #03/02/2024#, 12.5, 'n')");
    struct Case {
        const char* sql;
        const char* field;
        int type;
        int size;
    };
    const Case cases[] = {
        {"SELECT * FROM Mixed", "Größe", db::dbDouble, 8},
        {"SELECT * FROM Mixed", "When", db::dbDate, 8},
        {"SELECT * FROM Mixed", "Note", db::dbText, 20},
        {"SELECT amt, paid, [GRÖßE] AS G, note FROM Mixed", "paid", db::dbBoolean, 1},
        {"SELECT amt, paid, [GRÖßE] AS G, note FROM Mixed", "G", db::dbDouble, 8},
        {"SELECT amt, paid, [größe], note FROM Mixed", "größe", db::dbDouble, 8},
        {"SELECT amt, paid, [größe], note FROM Mixed", "NOTE", db::dbText, 20},
        {"SELECT Note, ID, Amt FROM Mixed", "Amt", db::dbCurrency, 8},
        {"SELECT Note AS Amt, Amt AS Note FROM Mixed", "Note", db::dbCurrency, 8},
        {"SELECT Amt * 2, Note FROM Mixed", "Expr1000", db::dbDouble, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.field);
        auto rs = cv->OpenRecordset(QString::fromUtf8(c.sql));
        db::Field* f = rs->Fields().Find(QString::fromUtf8(c.field));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Type(), c.type);
        EXPECT_EQ(f->Size(), c.size);
        EXPECT_FALSE(f->Value().isNull());
    }
    db::Database::Open(cvPath)->Execute("ALTER TABLE Mixed ADD COLUMN Extra LONG");
    auto rs = cv->OpenRecordset("SELECT Extra, Note FROM Mixed");
    EXPECT_EQ((*rs)["Extra"].Type(), db::dbLong);
}
