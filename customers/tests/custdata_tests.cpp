// Customer and supplier rows on a fresh company: addresses in one column, the search copies after
// every write path, the searches, saving, deleting, new numbers, the account flag, the map link.
#include "customers/custdata.h"
#include "core/storedstamp.h"

#include "cust_fixture.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "testsupport/coverage.h"
#include "testsupport/lookalikes.h"

#include <gtest/gtest.h>
#include <functional>

using namespace core;
using namespace refdata;

using namespace customers;

namespace {

// Adds two helpers to the shared customer fixture. The demo flag is passed through to the company
// set-up, so one body of tests can run on an empty company or on one with demonstration data.
class CustDataTest : public CustomersTest {
protected:
    explicit CustDataTest(bool demo = false) : CustomersTest(demo) {}
    // Reads the single value a query returns as a long. The params are bound to the query's ?
    // marks in order. Every caller here passes a Count(*) query.
    long count(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        return long(scalar(sql, params).toLong());
    }
    // Builds a customer whose billing fields are all filled and within their limits, so that a
    // save of it passes the field checks. The postcode, telephone and mobile carry blanks and
    // punctuation so the search copies have something to strip. The reference is kept as typed,
    // and the save is what upper-cases it: "hill1" is loaded back as "HILL1".
    CustomerDetails customer(const QString& ref)
    {
        CustomerDetails c;
        c.cuRef = ref;
        c.bContact = QStringLiteral("Ann Hill");
        c.bName = QStringLiteral("Hill Farm");
        c.bAdr = {QStringLiteral("1 High St"), QString(), QStringLiteral("Kent")};
        c.bPc = QStringLiteral("AB1 2CD");
        // The BTelFind copy of this number is expected to be its digits alone, "01234567890",
        // while BTel keeps the text as typed.
        c.bTel = QStringLiteral("(01234) 567-890");
        c.bMob = QStringLiteral("07700 900 123");
        c.bEmail = QStringLiteral("ann@hill.example");
        c.prBand = QStringLiteral("A");
        return c;
    }
};

// Runs the same tests on a company created with its demonstration rows.
class CustDataDemoTest : public CustDataTest {
protected:
    CustDataDemoTest() : CustDataTest(true) {}
};

// Joining drops empty lines and puts ", " between the rest. Splitting fills lines from the front,
// so an empty middle line does not survive the round trip: "1 High St", "", "Kent" comes back as
// "1 High St", "Kent", "".
TEST(CustAddress, JoinAndSplit)
{
    struct Case {
        const char* l1;
        const char* l2;
        const char* l3;
        const char* stored;
        const char* r1;
        const char* r2;
        const char* r3;
    };
    const Case cases[] = {
        {"1 High St", "Anytown", "Kent", "1 High St, Anytown, Kent", "1 High St", "Anytown", "Kent"},
        {"1 High St", "", "Kent", "1 High St, Kent", "1 High St", "Kent", ""},
        {"1 High St", "Anytown", "", "1 High St, Anytown", "1 High St", "Anytown", ""},
        {"", "", "", "", "", "", ""},
        {"Station Road", "", "Leeds", "Station Road, Leeds", "Station Road", "Leeds", ""},
    };
    // Each case is joined first, and then its stored text is split again.
    for (const Case& c : cases) {
        const QString stored = JoinAddressLines(c.l1, c.l2, c.l3);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        const auto lines = SplitAddress(stored);
        EXPECT_EQ(lines[0], QString::fromUtf8(c.r1)) << c.stored;
        EXPECT_EQ(lines[1], QString::fromUtf8(c.r2)) << c.stored;
        EXPECT_EQ(lines[2], QString::fromUtf8(c.r3)) << c.stored;
    }
    // A text without the separator is line 1; pieces past the second stay on line 3.
    EXPECT_EQ(SplitAddress("Farm").at(0), "Farm");
    const auto four = SplitAddress("A, B, C, D");
    EXPECT_EQ(four[2], "C, D");
}

// These stored texts come from older data and are not all what JoinAddressLines would write.
// Splitting one and joining it again must give back the exact text, blanks and line breaks
// included.
TEST(CustAddress, EveryStoredAddressComesBackAsStored)
{
    // 8 + 247 = 255 characters. Only the one ", " splits it, giving "Unit 7" and the 247 x's.
    const QString long255 = QString("Unit 7, ") + QString(247, QChar('x'));
    const struct {
        QString stored;
        std::array<QString, 3> lines;
    } cases[] = {
        {"Flat 2, 10 High St, Anytown, Kent", {"Flat 2", "10 High St", "Anytown, Kent"}},
        {"Flat 2,10 High St,Anytown", {"Flat 2,10 High St,Anytown", "", ""}}, // "," alone is no separator
        {"1 High St, Anytown, ", {"1 High St", "Anytown, ", ""}}, // as the customer form once stored it
        {", Anytown", {", Anytown", "", ""}},
        {"A, , C", {"A", ", C", ""}},
        {"A, B, , D, ", {"A", "B", ", D, "}},
        {" 1 High St ,  Anytown ", {" 1 High St ", " Anytown ", ""}},
        {"1 High St\nAnytown, Kent\r\n", {"1 High St\nAnytown", "Kent\r\n", ""}},
        {", ", {", ", "", ""}},
        {"", {"", "", ""}},
        {long255, {"Unit 7", QString(247, QChar('x')), ""}},
    };
    // The second check is the rule the whole table exists for: Join(Split(s)) == s, even where
    // pieces are empty or blanks stand beside the comma.
    for (const auto& c : cases) {
        const auto lines = SplitAddress(c.stored);
        EXPECT_EQ(lines, c.lines) << c.stored.toStdString();
        EXPECT_EQ(JoinAddressLines(lines[0], lines[1], lines[2]), c.stored) << c.stored.toStdString();
    }
}

// The one rule on any number of lines: every stored address comes back whole from its lines,
// the pieces past the last line but one kept on the last line, never dropped.
TEST(CustAddress, SplitIntoAnyNumberOfLinesJoinsBackAsStored)
{
    // Five pieces separated by ", ", with letters outside ASCII, split into a varying number of
    // lines.
    const QString issue = QStringLiteral("Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere");
    const struct {
        QString stored;
        int count;
        QStringList lines;
    } cases[] = {
        {issue, 3, {"Flat 3", QStringLiteral("Wiśniowa Court"), QStringLiteral("17 Długa Street, Old Market Quarter, Eastmere")}},
        {issue, 4, {"Flat 3", QStringLiteral("Wiśniowa Court"), QStringLiteral("17 Długa Street"), "Old Market Quarter, Eastmere"}},
        {issue, 5, {"Flat 3", QStringLiteral("Wiśniowa Court"), QStringLiteral("17 Długa Street"), "Old Market Quarter", "Eastmere"}},
        {issue, 6, {"Flat 3", QStringLiteral("Wiśniowa Court"), QStringLiteral("17 Długa Street"), "Old Market Quarter", "Eastmere", ""}},
        {issue, 1, {issue}},
        {issue, 0, {issue}}, // no boxes at all still shows it whole
        {"A, B, C, ", 2, {"A", "B, C, "}}, // a trailing separator stays with the last line
        {"A, B,", 3, {"A", "B,", ""}},
        {"A, , , D", 3, {"A", ", ", "D"}}, // empty parts ride with their neighbour
        {", , ", 3, {", , ", "", ""}},
        {QStringLiteral("Zürich, Straße 1, Ærø, Ōsaka"), 2, {QStringLiteral("Zürich"), QStringLiteral("Straße 1, Ærø, Ōsaka")}},
        {"", 4, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " on " + std::to_string(c.count));
        const QStringList lines = SplitAddress(c.stored, c.count);
        EXPECT_EQ(lines, c.lines);
        // The QStringList overload of JoinAddressLines must undo SplitAddress for every line
        // count, 0 and 1 included.
        EXPECT_EQ(JoinAddressLines(lines), c.stored);
    }
}

using CustDataDemoTestBoth = testsupport::OnBothBackends<CustDataDemoTest>;
// Registers the parameterized suite for the backends OnBothBackends supplies, so each TEST_P below
// runs once per backend.
CV_BOTH_BACKENDS(CustDataDemoTestBoth);

// The demonstration rows must already keep the copy rule before any write by the program.
TEST_P(CustDataDemoTestBoth, DemonstrationRowsHaveAgreeingCopies)
{
    expectCopiesAgree("demonstration data");
}

using CustDataTestBoth = testsupport::OnBothBackends<CustDataTest>;
CV_BOTH_BACKENDS(CustDataTestBoth);

// Every writer of Customers or Suppliers rows is followed by expectCopiesAgree, labelled with that
// writer, so a failure names the write that left a copy stale.
TEST_P(CustDataTestBoth, EveryWritePathKeepsTheSearchCopies)
{
    // The customer form's save, new and edited.
    CustomerDetails c = customer(QStringLiteral("hill1"));
    // true means a new customer. The edit at 227 passes false.
    ASSERT_EQ(SaveCustomer(db(), gStationID, c, true).outcome, SaveOutcome::Saved);
    expectCopiesAgree("new customer");
    // The postcode copy drops only blanks ("AB1 2CD" to "AB12CD"). The telephone copy keeps digits
    // only, and the column keeps the typed text.
    EXPECT_EQ(scalar("SELECT BPcFind FROM Customers WHERE CuRef = 'HILL1'").toString(), "AB12CD");
    EXPECT_EQ(scalar("SELECT BTelFind FROM Customers WHERE CuRef = 'HILL1'").toString(), "01234567890");
    EXPECT_EQ(scalar("SELECT BTel FROM Customers WHERE CuRef = 'HILL1'").toString(), "(01234) 567-890");
    // Reloading picks up the stored row's stamp. The edit is then not refused as another station's
    // change (see ASaveOverAnotherStationsChangeIsRefused).
    c = *LoadCustomer(db(), QStringLiteral("HILL1"));
    c.bPc = QStringLiteral("zz9 9zz");
    c.bTel.clear();
    // Its copy must become "447700900": the plus sign, the blank and the dash are all dropped.
    c.bMob = QStringLiteral("+44 7700-900");
    ASSERT_EQ(SaveCustomer(db(), gStationID, c, false).outcome, SaveOutcome::Saved);
    expectCopiesAgree("edited customer");
    // A cleared telephone empties its copy as well, and does not leave the old digits behind.
    EXPECT_EQ(scalar("SELECT BTelFind FROM Customers WHERE CuRef = 'HILL1'").toString(), "");

    // The other writers of customer rows.
    const int32_t no = NewCustomerNo(db());
    // NewCustomerNo inserts a row without a reference, and that row's copies must agree too.
    expectCopiesAgree("new customer number");
    // The account flag and the balance are other columns of the same row, and writing them must
    // not leave a copy behind.
    ASSERT_TRUE(SetCustomerAccount(db(), no, true));
    AdjustCustomerBalance(db(), QStringLiteral("HILL1"), 12.5);
    expectCopiesAgree("account flag and balance");

    // The supplier form's save, new and edited.
    SupplierDetails s;
    // Typed in small letters. Loading it by "TIP1" at 245 shows the save upper-cases it.
    s.supplierRef = QStringLiteral("tip1");
    s.pc = QStringLiteral("LS1 4AB");
    s.tel = QStringLiteral("0113-496 0000");
    s.mob = QStringLiteral("07700 900999");
    ASSERT_EQ(SaveSupplier(db(), gStationID, s, true).outcome, SaveOutcome::Saved);
    s = *LoadSupplier(db(), QStringLiteral("TIP1"));
    s.tel = QStringLiteral("0113 496 0001");
    ASSERT_EQ(SaveSupplier(db(), gStationID, s, false).outcome, SaveOutcome::Saved);
    expectCopiesAgree("supplier saves");
    // "0113 496 0001" gives the copy "01134960001".
    EXPECT_EQ(scalar("SELECT TelFind FROM Suppliers WHERE SupplierRef = 'TIP1'").toString(), "01134960001");
    // The edit updated the one supplier row and added none.
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers"), 1);
}

// A recordset opened without the copy columns may not be written through. KeepSearchCopies throws
// std::logic_error for it.
TEST_P(CustDataTestBoth, AWriterWithoutTheCopyIsRefused)
{
    ASSERT_EQ(SaveCustomer(db(), gStationID, customer("A1"), true).outcome, SaveOutcome::Saved);
    auto rs = co->db().OpenRecordset("SELECT CustomersNo, BPc FROM Customers");
    // Edit puts the recordset in edit mode, and CancelUpdate at 260 abandons the change, so the
    // test writes nothing.
    rs->Edit();
    (*rs)["BPc"] = vb::Variant("XX1 1XX");
    EXPECT_THROW(KeepSearchCopies(*rs), std::logic_error);
    rs->CancelUpdate();
}

TEST_P(CustDataTestBoth, SaveStoresWhatTheFormHolds)
{
    // The refusal message must name the Reference field.
    CustomerDetails c = customer(QStringLiteral("O'Brien & S")); // 11 characters: too long
    SaveResult r = SaveCustomer(db(), gStationID, c, true);
    EXPECT_EQ(r.outcome, SaveOutcome::Refused);
    EXPECT_TRUE(r.message.contains("Reference")) << r.message.toStdString();

    // Ten characters are accepted, where the eleven at 265 were refused. The apostrophe, the
    // ampersand and the quoted, accented name check that such characters are stored and read back
    // unchanged.
    c.cuRef = QStringLiteral("o'brien&so");
    c.bName = QStringLiteral("Crêpes \"Señor\" Ltd");
    c.dAdr = {QStringLiteral("Yard"), QStringLiteral("Lane"), QString()};
    c.account = true;
    c.pymType = 4;
    c.creditLimit = QStringLiteral("500");
    ASSERT_EQ(SaveCustomer(db(), gStationID, c, true).outcome, SaveOutcome::Saved);
    auto back = LoadCustomer(db(), QStringLiteral("O'BRIEN&SO"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cuRef, "O'BRIEN&SO");
    EXPECT_EQ(back->bName, QStringLiteral("Crêpes \"Señor\" Ltd"));
    EXPECT_EQ(back->bAdr[0], "1 High St");
    EXPECT_EQ(back->bAdr[1], "Kent");
    EXPECT_EQ(back->dAdr[1], "Lane");
    EXPECT_TRUE(back->account);
    EXPECT_EQ(back->pymType, 4);
    // The delivery lines are stored joined in one column as "Yard, Lane". The empty third line
    // adds no trailing separator.
    EXPECT_EQ(scalar("SELECT DAdr FROM Customers WHERE CuRef = ?", {"O'BRIEN&SO"}).toString(), "Yard, Lane");
    EXPECT_FALSE(back->created.isEmpty());
    // The creation stamp is text of 16 characters in the form shown.
    EXPECT_EQ(back->created.size(), 16); // dd/MM/yyyy hh:mm

    // A second new customer under the same reference is refused as another's, and the first is
    // untouched.
    CustomerDetails dup = customer(QStringLiteral("O'BRIEN&SO"));
    // The reference matches the stored one exactly, so the outcome is Taken rather than Saved, and
    // the row count stays at 1.
    r = SaveCustomer(db(), gStationID, dup, true);
    EXPECT_EQ(r.outcome, SaveOutcome::Taken);
    EXPECT_EQ(count("SELECT Count(*) FROM Customers"), 1);

    // Edits leave the balance and the last order alone.
    co->db().Execute("UPDATE Customers SET Bal = 7.25, LastSO = 42");
    back->bContact = QStringLiteral("New Contact");
    ASSERT_EQ(SaveCustomer(db(), gStationID, *back, false).outcome, SaveOutcome::Saved);
    EXPECT_EQ(scalar("SELECT Bal FROM Customers").toDouble(), 7.25);
    EXPECT_EQ(scalar("SELECT LastSO FROM Customers").toLong(), 42);
    EXPECT_EQ(scalar("SELECT BContact FROM Customers").toString(), "New Contact");
}

// A typed reference finds the customer, is refused or is stored as a new customer alike on both
// backends: found without its letter case, refused when it holds a character a server's compare
// passes over or takes for a plainer one (one of each kind there is), where a file company found
// nothing and stored a second customer under it and a server found the stored one.
TEST_P(CustDataTestBoth, ATypedReferenceFindsIsRefusedOrIsStoredAlikeOnBothBackends)
{
    // The reference contains a blank, so the cases test more than plain letters.
    const QString plain = QStringLiteral("ACME 01");
    ASSERT_EQ(SaveCustomer(db(), gStationID, customer(plain), true).outcome, SaveOutcome::Saved);
    struct Case {
        std::string name;
        QString typed;
        const char* answer;
    };
    // A reference differing only in letter case finds the stored customer. One with an accented
    // first letter is a different customer on both backends.
    std::vector<Case> cases = {
        {"in small letters", QStringLiteral("acme 01"), "found"},
        {"another reference", QStringLiteral("ACME 02"), "stored as new"},
        {"an accented letter", QStringLiteral("\u00C4CME 01"), "stored as new"},
    };
    // Each look-alike kind the test support provides adds one case, built from the plain
    // reference, and every one of them must be refused.
    for (const auto& t : testsupport::ServerLookAlikes())
        cases.push_back({t.name, t.make(plain), "refused"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are counted before and after each save, so any row a case stores shows up in added.
        const long before = count("SELECT Count(*) FROM Customers");
        const std::optional<CustomerDetails> found = LoadCustomer(db(), c.typed);
        const SaveResult saved = SaveCustomer(db(), gStationID, customer(c.typed), true);
        const long added = count("SELECT Count(*) FROM Customers") - before;
        // Each answer needs the load, the save and the row count to agree. For example, "acme 01"
        // loads ACME 01, its save gives Taken and adds 0 rows, so the answer is "found". Any other
        // mix gives "mixed", which no case expects.
        const char* answer = found && found->cuRef == plain && saved.outcome == SaveOutcome::Taken && added == 0 ? "found"
                             : !found && saved.outcome == SaveOutcome::Refused && added == 0             ? "refused"
                             : !found && saved.outcome == SaveOutcome::Saved && added == 1               ? "stored as new"
                                                                                                         : "mixed";
        EXPECT_STREQ(answer, c.answer) << (found ? "found " + found->cuRef.toStdString() : "nothing found") << ", save "
                                       << int(saved.outcome) << ", " << added << " added";
        // A refusal must carry exactly the shared look-alike message naming the Reference field.
        if (QByteArray(c.answer) == "refused") {
            EXPECT_EQ(saved.message, core::LookAlikeRefusal(QStringLiteral("Reference")));
        }
    }
}

// Each case spoils one field of a good customer with a value longer or emptier than it may be. The
// save must be refused with that field named.
TEST_P(CustDataTestBoth, BadInputIsRefusedWithTheFieldNamedAndNothingWritten)
{
    struct Case {
        const char* what;
        void (*spoil)(CustomerDetails&);
        const char* named;
    };
    const Case cases[] = {
        {"empty reference", [](CustomerDetails& c) { c.cuRef = "   "; }, "No Customer Reference"},
        {"long contact", [](CustomerDetails& c) { c.bContact = QString(51, 'x'); }, "Billing Contact"},
        {"long address line", [](CustomerDetails& c) { c.dAdr[2] = QString(256, QChar(0x00e9)); }, "Delivery Address line 3"},
        {"long postcode", [](CustomerDetails& c) { c.bPc = "AB12 3CDEFGH"; }, "Billing Post Code"},
        {"long message", [](CustomerDetails& c) { c.msg = QString(101, '\''); }, "Message"},
        {"long nominal code", [](CustomerDetails& c) { c.acNomCode = "1234567"; }, "Nominal Code"},
    };
    for (const Case& k : cases) {
        CustomerDetails c = customer("BAD1");
        k.spoil(c);
        const SaveResult r = SaveCustomer(db(), gStationID, c, true);
        EXPECT_EQ(r.outcome, SaveOutcome::Refused) << k.what;
        EXPECT_TRUE(r.message.contains(QLatin1String(k.named))) << k.what << ": " << r.message.toStdString();
    }
    // No refused save wrote a row, so none exist after all the cases.
    EXPECT_EQ(count("SELECT Count(*) FROM Customers"), 0);
}

// Three customers share some prefixes: "ABC", and the postcode start "AB1". Each case types into
// one search box, and the hits must be exactly the customers whose field starts with it.
TEST_P(CustDataTestBoth, SearchesFindByEveryFieldFromItsStart)
{
    CustomerDetails a = customer("ABC1");
    CustomerDetails b = customer("ABC2");
    b.bContact = "Bob O'Neil";
    b.bName = "Quarry & Sons";
    b.bAdr = {"2 Low Rd", "", ""};
    b.bPc = "AB1 9XY";
    b.bTel = "01234 111222";
    b.bMob = "07700-111-222";
    b.bEmail = "bob@quarry.example";
    CustomerDetails c = customer("XYZ9");
    c.bPc = "CD3 4EF";
    // All three saves must succeed first, or the search results below mean nothing.
    for (const auto* x : {&a, &b, &c})
        ASSERT_EQ(SaveCustomer(db(), gStationID, *x, true).outcome, SaveOutcome::Saved);

    struct Case {
        int field;
        const char* typed;
        const char* column;
        const char* header;
        std::vector<const char*> refs;
    };
    // Traces: "ab1 2" becomes "AB12", which matches ABC1's "AB12CD" but not ABC2's "AB19XY".
    // "01234-111 2" becomes the digits "012341112", a prefix of ABC2's "01234111222" only.
    // Matching ignores letter case.
    const Case cases[] = {
        {0, "abc", "CuRef", "CuRef", {"ABC1", "ABC2"}},
        {1, "bob o'", "BContact", "BContact", {"ABC2"}},
        {2, "quarry &", "BName", "BName", {"ABC2"}},
        {3, "ab1 2", "BPcFind", "BPcFind", {"ABC1"}},
        {3, "ab1", "BPcFind", "BPcFind", {"ABC1", "ABC2"}},
        {4, "2 Low", "BAdr", "BAdr", {"ABC2"}},
        {5, "01234-111 2", "BTelFind", "BTELFind", {"ABC2"}},
        {6, "07700 111", "BMobFind", "BMobFind", {"ABC2"}},
        {7, "BOB@", "BEmail", "BEmail", {"ABC2"}},
        {0, "nobody", "CuRef", "CuRef", {}},
    };
    for (const Case& k : cases) {
        // One text per search box, eight in all, with only the box of the case filled.
        QStringList texts(8);
        texts[k.field] = QString::fromUtf8(k.typed);
        const auto s = CustomerSearch(texts);
        ASSERT_TRUE(s) << k.typed;
        EXPECT_EQ(s->column, k.column);
        // The header is checked apart from the column because the two may differ, as in "BTELFind"
        // against "BTelFind".
        EXPECT_EQ(s->header, k.header);
        auto rs = OpenSearch(db(), *s);
        QStringList found;
        for (; !rs->Eof(); rs->MoveNext())
            found << (*rs)["CuRef"].toString();
        QStringList want;
        for (const char* r : k.refs)
            want << r;
        // Order matters here: ABC1 is expected before ABC2.
        EXPECT_EQ(found, want) << k.typed;
    }
    // The first non-empty field decides; all empty means no search.
    QStringList both(8);
    both[1] = "Bob";
    both[3] = "CD3";
    EXPECT_EQ(CustomerSearch(both)->column, "BContact");
    // Eight empty boxes give no search at all.
    EXPECT_FALSE(CustomerSearch(QStringList(8)));
}

TEST_P(CustDataTestBoth, SupplierTelephoneSearchComparesTheDigitsItStores)
{
    SupplierDetails s;
    s.supplierRef = "TIP1";
    s.tel = "0113-496 0000";
    s.limit = "nothing";
    // "nothing" is not an amount, so the save is refused with Limit named and no supplier stored.
    const SaveResult refused = SaveSupplier(db(), gStationID, s, true);
    EXPECT_EQ(refused.outcome, SaveOutcome::Refused);
    EXPECT_TRUE(refused.message.contains("Limit")) << refused.message.toStdString();
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers"), 0);
    // The pound sign and the thousands comma are accepted, and the value is stored as 1250.5.
    s.limit = QStringLiteral("£1,250.50");
    ASSERT_EQ(SaveSupplier(db(), gStationID, s, true).outcome, SaveOutcome::Saved);
    EXPECT_EQ(scalar("SELECT CreditLimit FROM Suppliers").toDouble(), 1250.5);
    QStringList texts(7);
    // Box 5 of 7 is the telephone. "(0113) 496" becomes "0113496", a prefix of the stored copy
    // "01134960000".
    texts[5] = "(0113) 496";
    const auto search = SupplierSearch(texts);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->header, "TELFind");
    auto rs = OpenSearch(db(), *search);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ((*rs)["SupplierRef"].toString(), "TIP1");
}

// Rows made by NewCustomerNo have distinct positive numbers and an empty reference. Deleting goes
// by number, so it takes only the row given even where references are alike.
TEST_P(CustDataTestBoth, DeleteTakesOnlyTheCustomerShownAndNeverOneWithOrders)
{
    // Two customers without a reference (made by the repair routine) and one with.
    const int32_t blank1 = NewCustomerNo(db());
    const int32_t blank2 = NewCustomerNo(db());
    EXPECT_NE(blank1, blank2);
    EXPECT_GT(blank1, 0);
    EXPECT_EQ(scalar("SELECT CuRef FROM Customers WHERE CustomersNo = ?", {blank2}).toString(), "");
    ASSERT_EQ(SaveCustomer(db(), gStationID, customer("ORD1"), true).outcome, SaveOutcome::Saved);
    const int32_t ord1 = GetCustomerNo(db(), "ORD1");

    // Only blank1 goes; blank2 and ORD1 remain.
    EXPECT_TRUE(DeleteCustomer(db(), blank1));
    EXPECT_EQ(count("SELECT Count(*) FROM Customers"), 2);
    EXPECT_EQ(count("SELECT Count(*) FROM Customers WHERE CustomersNo = ?", {blank2}), 1);

    // An order by reference, then one by number alone.
    co->db().Execute("INSERT INTO So (CuRef) VALUES ('ORD1')");
    EXPECT_TRUE(CustomerHasOrders(db(), ord1));
    EXPECT_FALSE(DeleteCustomer(db(), ord1));
    // An order with an empty reference still blocks the delete through CustomersNo alone.
    co->db().Execute("INSERT INTO So (CuRef, CustomersNo) VALUES ('', ?)", {blank2});
    EXPECT_TRUE(CustomerHasOrders(db(), blank2));
    EXPECT_FALSE(DeleteCustomer(db(), blank2));
    EXPECT_EQ(count("SELECT Count(*) FROM Customers"), 2);
    // Number 0 names no customer, so nothing is deleted.
    EXPECT_FALSE(DeleteCustomer(db(), 0));
}

// The account views filter on the flag, list by reference, and leave out rows without a reference.
TEST_P(CustDataTestBoth, AccountViewsAndTicks)
{
    CustomerDetails a = customer("B2");
    a.account = true;
    CustomerDetails b = customer("A1");
    b.bName.clear();
    b.bContact.clear();
    b.bAdr = {};
    b.bPc.clear();
    ASSERT_EQ(SaveCustomer(db(), gStationID, a, true).outcome, SaveOutcome::Saved);
    ASSERT_EQ(SaveCustomer(db(), gStationID, b, true).outcome, SaveOutcome::Saved);
    // Its row exists but must appear in none of the three lists.
    NewCustomerNo(db()); // no reference: never listed

    auto refs = [](const std::vector<AccountLine>& lines) {
        QStringList r;
        for (const auto& l : lines)
            r << l.cuRef;
        return r;
    };
    EXPECT_EQ(refs(ListAccountCustomers(db(), AccountView::OnAccount)), QStringList{"B2"});
    EXPECT_EQ(refs(ListAccountCustomers(db(), AccountView::NonAccount)), QStringList{"A1"});
    const auto both = ListAccountCustomers(db(), AccountView::Both);
    EXPECT_EQ(refs(both), (QStringList{"A1", "B2"}));
    // A customer with no company or contact shows "-" for each. With no address lines or postcode,
    // the address text is ", ".
    EXPECT_EQ(both[0].company, "-");
    EXPECT_EQ(both[0].contact, "-");
    EXPECT_EQ(both[0].address, ", ");
    // The billing lines without the empty one, followed by the postcode, all joined by ", ".
    EXPECT_EQ(both[1].address, "1 High St, Kent, AB1 2CD");

    // Ticking A1's account moves it into the OnAccount view.
    EXPECT_TRUE(SetCustomerAccount(db(), both[0].customersNo, true));
    EXPECT_EQ(refs(ListAccountCustomers(db(), AccountView::OnAccount)), (QStringList{"A1", "B2"}));
    // An unknown customer number returns false.
    EXPECT_FALSE(SetCustomerAccount(db(), 99999, true));
}

// A positive balance shows a pound sign, a blank, two decimals and thousands commas. Zero and
// negative balances show nothing.
TEST(CustText, SupplierBalanceShowsPence)
{
    struct Case {
        double bal;
        const char* shown;
    };
    const Case cases[] = {{0.4, "£ 0.40"}, {2.5, "£ 2.50"}, {12.75, "£ 12.75"}, {1234.05, "£ 1,234.05"}, {0, ""}, {-3.5, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(SupplierBalanceText(c.bal), QString::fromUtf8(c.shown)) << c.bal;
}

TEST(CustText, MapAddressAndLink)
{
    struct Case {
        const char* pc;
        std::array<QString, 3> lines;
        const char* address;
    };
    // "AB1" gives the non-empty lines plus UK. " AB1 2CD " gives the trimmed postcode plus UK,
    // with the lines unused. With no postcode, the lines are given without UK.
    const Case cases[] = {
        {"AB1", {"1 High St", "", "Town"}, "1 High St,Town,UK"},
        {" AB1 2CD ", {"x", "y", "z"}, "AB1 2CD,UK"},
        {"", {"Farm", "Uk Lane", ""}, "Farm,Uk Lane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapAddress(c.pc, c.lines), c.address);

    // Clears the program's globals before the map settings are set, and again at 553, so that
    // neither this test nor others see leftovers.
    ResetProgramState();
    gIniMapURL = "https://maps.example/maps?hl=en";
    gMapZoom = "14";
    gBasePC = "LS1 1AA";
    // When gMapRoute is not "Y", the address goes in q=: blanks become "+", commas "%2c" and "&"
    // "%26", and the zoom follows as z=.
    EXPECT_EQ(MapRouteUrl("1 High St,Town & Co,UK"), "https://maps.example/maps?hl=en&q=1+High+St%2cTown+%26+Co%2cUK&z=14");
    gMapRoute = "Y";
    // "Y" turns it into a route from gBasePC (saddr) to the address (daddr).
    EXPECT_EQ(MapRouteUrl("AB1 2CD,UK"), "https://maps.example/maps?hl=en&saddr=LS1+1AA&daddr=AB1+2CD%2cUK&z=14");
    // The route starts at the yard's postcode without its outer blanks; every blank is a "+",
    // every comma "%2c", and anything else that could end or bend the address is encoded.
    gBasePC = "  LS1 1AA ";
    gMapZoom = "";
    // The outer blanks of the postcode are trimmed, while the double blank inside the address
    // gives "++". "/", "#", "?", "=" and the non-ASCII letter are percent-encoded. An empty zoom
    // leaves "z=" bare.
    EXPECT_EQ(MapRouteUrl("Unit 3/4,  Yard #2, Sōmewhere?x=1"),
              "https://maps.example/maps?hl=en&saddr=LS1+1AA&daddr=Unit+3%2F4%2c++Yard+%232%2c+S%C5%8Dmewhere%3Fx%3D1&z=");
    // Only "Y" exactly makes a route, so the lower-case "y" does not.
    for (const char* route : {"N", "", "y"}) {
        gMapRoute = route;
        EXPECT_EQ(MapRouteUrl("AB1 2CD,UK"), "https://maps.example/maps?hl=en&q=AB1+2CD%2cUK&z=") << route;
    }
    ResetProgramState();
}

// Two stations show one customer: the first save stands, the second is refused with nothing
// written. Orders saved for the customer meanwhile (its balance, its last order) are no change.
TEST_P(CustDataTestBoth, ASaveOverAnotherStationsChangeIsRefused)
{
    // here and there are two loads of one customer, standing for two stations, each holding the
    // same stamp.
    ASSERT_EQ(SaveCustomer(db(), gStationID, customer("HILL1"), true).outcome, SaveOutcome::Saved);
    CustomerDetails here = *LoadCustomer(db(), "HILL1");
    CustomerDetails there = *LoadCustomer(db(), "HILL1");
    // A balance and last-order change made between the loads and the saves must not count as a
    // change.
    co->db().Execute("UPDATE Customers SET Bal = 99, LastSO = 7 WHERE CuRef = 'HILL1'");
    there.bName = "Changed There";
    ASSERT_EQ(SaveCustomer(db(), gStationID, there, false).outcome, SaveOutcome::Saved);

    here.bContact = "Changed Here";
    const SaveResult r = SaveCustomer(db(), gStationID, here, false);
    // there saved first, so here's stamp no longer matches. The save is refused as Changed, with
    // the shared message naming the customer.
    EXPECT_EQ(r.outcome, SaveOutcome::Changed);
    EXPECT_EQ(r.message, core::ChangedElsewhereMessage("Customer HILL1"));
    EXPECT_EQ(scalar("SELECT BName FROM Customers WHERE CuRef = 'HILL1'").toString(), "Changed There");
    EXPECT_NE(scalar("SELECT BContact FROM Customers WHERE CuRef = 'HILL1'").toString(), "Changed Here");
    // The refused save leaves the company lock released.
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");

    // Loaded again, it saves.
    here = *LoadCustomer(db(), "HILL1");
    here.bContact = "Changed Here";
    EXPECT_EQ(SaveCustomer(db(), gStationID, here, false).outcome, SaveOutcome::Saved);
    EXPECT_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'HILL1'").toDouble(), 99);
}

// Duplicate references are inserted directly, since a save would refuse them. The row changed must
// be the one identified by number or as read, never the other twin.
TEST_P(CustDataTestBoth, EditsGoToTheRowShownWhenReferencesRepeat)
{
    // Two rows under one reference (older data): the one shown is the one changed.
    co->db().Execute("INSERT INTO Customers (CuRef, BName) VALUES ('TWIN', 'First')");
    co->db().Execute("INSERT INTO Customers (CuRef, BName) VALUES ('TWIN', 'Second')");
    co->db().Execute("INSERT INTO Suppliers (SupplierRef, Name) VALUES ('TWIN', 'First')");
    co->db().Execute("INSERT INTO Suppliers (SupplierRef, Name) VALUES ('TWIN', 'Second')");
    const int32_t second = int32_t(scalar("SELECT CustomersNo FROM Customers WHERE BName = 'Second'").toLong());
    CustomerDetails c = customer("TWIN");
    // The customer number picks the row, not the reference both twins share.
    c.customersNo = second;
    {
        auto shown = co->db().OpenRecordset("SELECT * FROM Customers WHERE CustomersNo = ?", {second});
        // ReadCustomer takes the stamp from the open row, as the form does when it shows one. The
        // save then matches that row's stamp.
        c.stamp = ReadCustomer(*shown).stamp; // as showing the row leaves it
    }
    c.bName = "Second, changed";
    ASSERT_EQ(SaveCustomer(db(), gStationID, c, false).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT Count(*) FROM Customers WHERE BName = 'First'"), 1);
    EXPECT_EQ(scalar("SELECT BName FROM Customers WHERE CustomersNo = ?", {second}).toString(), "Second, changed");

    SupplierDetails s;
    {
        auto shown = co->db().OpenRecordset("SELECT * FROM Suppliers WHERE Name = 'Second'");
        s = ReadSupplier(*shown); // as showing the row leaves it
    }
    // Typed in small letters over the shown supplier. The save still updates the row shown.
    s.supplierRef = "twin";
    s.name = "Second, changed";
    ASSERT_EQ(SaveSupplier(db(), gStationID, s, false).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers WHERE Name = 'First'"), 1);
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers WHERE Name = 'Second, changed'"), 1);

    // A reference typed over a shown supplier names no row loaded: nothing is stored unless it is
    // saved as a new supplier.
    s = *LoadSupplier(db(), "TWIN");
    s.supplierRef = "OTHER";
    // Saving an edit under a reference no loaded row has gives Gone, and nothing is written.
    EXPECT_EQ(SaveSupplier(db(), gStationID, s, false).outcome, SaveOutcome::Gone);
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers"), 2);
    // Saving the same details as new adds a third row and leaves the twin untouched.
    ASSERT_EQ(SaveSupplier(db(), gStationID, s, true).outcome, SaveOutcome::Saved);
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers"), 3);
    EXPECT_EQ(count("SELECT Count(*) FROM Suppliers WHERE SupplierRef = 'TWIN' AND Name = 'Second, changed'"), 1);
}

// Each routine reads and writes the company database it is given, in turn on a second company.
// The program's company stays locked by another station, so a save that took the program's lock
// would wait and ask.
TEST_P(CustDataTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    // A second company on the same backend. Every routine below gets d, never the program's own
    // database.
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    // Order 5 for 'BUSY' waits for the step at 684, which moves the blank row to that reference.
    d.Execute("INSERT INTO So (SoNo, CuRef) VALUES (5, 'BUSY')");
    // The program's company is left locked by another station. figures() before and after shows
    // that no routine touched it, and that the lock still names that station.
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM Customers", "SELECT Count(*) FROM Suppliers",
                                "SELECT Count(*) FROM Customers WHERE Account", "SELECT iD FROM [LOCK]"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());
    const auto there = [&d](const char* sql) { return d.Value(QString::fromLatin1(sql)).toString(); };
    // Shared by the steps: NewCustomerNo sets it, and the order and delete steps use it. The steps
    // run in the listed order and each builds on the rows the earlier ones left.
    int32_t blank = 0;

    struct Step {
        const char* routine;
        std::function<bool()> works;
    };
    const Step steps[] = {
        {"SaveCustomer new",
         [&] {
             return SaveCustomer(d, "STN2", customer("HILL1"), true).outcome == SaveOutcome::Saved &&
                    there("SELECT BName FROM Customers WHERE CuRef = 'HILL1'") == "Hill Farm";
         }},
        {"SaveCustomer, as loaded",
         [&] {
             CustomerDetails c = *LoadCustomer(d, "HILL1");
             c.bName = "Hill Farm Ltd";
             // After an edit save, the lock in d must be released again (iD blank).
             return SaveCustomer(d, "STN2", c, false).outcome == SaveOutcome::Saved &&
                    there("SELECT BName FROM Customers WHERE CuRef = 'HILL1'") == "Hill Farm Ltd" &&
                    there("SELECT iD FROM [LOCK]").trimmed().isEmpty();
         }},
        {"SaveCustomer, another station's change",
         [&] {
             CustomerDetails c = *LoadCustomer(d, "HILL1");
             d.Execute("UPDATE Customers SET BContact = 'Elsewhere' WHERE CuRef = 'HILL1'");
             // The changed contact in d makes the stale stamp fail, just as it does in the
             // program's own database.
             return SaveCustomer(d, "STN2", c, false).outcome == SaveOutcome::Changed;
         }},
        {"SetCustomerAccount",
         [&] {
             const int32_t no = int32_t(d.Value("SELECT CustomersNo FROM Customers WHERE CuRef = 'HILL1'").toLong());
             // The stored flag must read as anything but "0".
             return SetCustomerAccount(d, no, true) && there("SELECT Account FROM Customers WHERE CuRef = 'HILL1'") != "0";
         }},
        {"ListAccountCustomers",
         [&] {
             const auto lines = ListAccountCustomers(d, AccountView::OnAccount);
             return lines.size() == 1 && lines[0].cuRef == "HILL1";
         }},
        {"NewCustomerNo",
         [&] {
             blank = NewCustomerNo(d);
             return blank > 0 && d.Value("SELECT Count(*) FROM Customers WHERE CustomersNo = ?", {blank}).toLong() == 1;
         }},
        {"CustomerHasOrders",
         [&] {
             d.Execute("UPDATE Customers SET CuRef = 'BUSY' WHERE CustomersNo = ?", {blank});
             // The row now shares its reference with order 5, so it has orders and cannot be
             // deleted.
             return CustomerHasOrders(d, blank) && !DeleteCustomer(d, blank);
         }},
        {"DeleteCustomer",
         [&] {
             // With the order gone, the delete succeeds, leaving only HILL1 in d.
             d.Execute("DELETE FROM So WHERE SoNo = 5");
             return DeleteCustomer(d, blank) && there("SELECT Count(*) FROM Customers") == "1";
         }},
        {"SaveSupplier and LoadSupplier",
         [&] {
             SupplierDetails s;
             s.supplierRef = "tip1";
             s.name = "Tip One";
             if (SaveSupplier(d, "STN2", s, true).outcome != SaveOutcome::Saved)
                 return false;
             s = *LoadSupplier(d, "TIP1");
             s.name = "Tip One Ltd";
             return SaveSupplier(d, "STN2", s, false).outcome == SaveOutcome::Saved &&
                    there("SELECT Name FROM Suppliers WHERE SupplierRef = 'TIP1'") == "Tip One Ltd";
         }},
        {"ListSupplierRefs", [&] { return ListSupplierRefs(d, true) == QStringList{"TIP1"}; }},
    };
    // No dialog answers are scripted, so none.ok() with its report checks that the steps asked
    // nothing. A save that took the locked program company's lock would have waited and asked.
    ui::ScriptedModals none;
    for (const Step& step : steps)
        EXPECT_TRUE(step.works()) << step.routine;
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    // The program's counts, account flags and lock are just as before the steps.
    EXPECT_EQ(figures(db()), programBefore);
}

} // namespace

namespace {

// The customer's declaration against Customers in the company's own schema: every column is
// declared or left out with a reason, and none is both.
TEST_P(CustDataTestBoth, EveryColumnOfCustomersIsDeclaredOrLeftOutWithAReason)
{
    // An empty list means every Customers column appears in exactly one of the two declarations.
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "Customers", CustomerDetailsColumns(), CustomerUnboundColumns()),
              QStringList());
}

// The supplier's declaration against Suppliers, as the customer's against Customers.
TEST_P(CustDataTestBoth, EveryColumnOfSuppliersIsDeclaredOrLeftOutWithAReason)
{
    // An empty list: each Suppliers column is in SupplierColumns or in SupplierUnboundColumns, and
    // in only one.
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "Suppliers", SupplierColumns(), SupplierUnboundColumns()),
              QStringList());
}

// A column the order forms' cache holds too is named by the cache's declaration alone: the
// customer's declaration takes that very name, so the two cannot spell it apart.
TEST_F(CustDataTest, AColumnTheCacheHoldsTooIsNamedOnce)
{
    // Counts declared columns that the order forms' cache declares too.
    int shared = 0;
    for (const auto& c : CustomerDetailsColumns()) {
        // Entries without a column name are not compared.
        if (!c.column)
            continue;
        for (const auto& cached : refdata::CustomerColumns())
            if (qstricmp(c.column, cached.column) == 0) {
                // Names equal regardless of letter case must be the very same pointer, so the
                // customer's declaration uses the cache's string and never its own copy.
                EXPECT_EQ(static_cast<const void*>(c.column), static_cast<const void*>(cached.column)) << c.column;
                ++shared;
            }
    }
    // The floor on shared names keeps the test from passing when no names match at all.
    EXPECT_GT(shared, 20);
}

} // namespace
