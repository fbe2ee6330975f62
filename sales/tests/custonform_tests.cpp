// The customer on the order form: a Customers row put into the customer area (addresses,
// account panel, payment type, skips still out on the notice line), and savecust writing it
// back with the typed address texts kept in AddrHist.
#include "orders_fixture.h"

#include "sales/addresses.h"
#include "sales/custonform.h"
#include "sales/loadorder.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "testsupport/coverage.h"

#include <functional>

using namespace sales;

namespace {

// Tests, on both backends, how a Customers row is put onto an OrderScreen by LoadCustomer and how
// savecust writes the screen back to Customers and AddrHist. The fixture's addCustomer inserts a
// row from a reference and a list of column values, and load reads that row back by reference,
// hands the recordset to LoadCustomer with the fixture's settings and returns the notice it gives.
// Each test fills a screen, either empty or from newOrder for a reference, runs load or savecust,
// then checks screen fields or stored columns. The cases of one loop share the database, so a
// later case sees the rows an earlier one left. The last two tests pass another company's database
// or a copy of the settings, to show that the look-ups read what they are given and not the
// program's own.
class CustOnFormTest : public OrdersTest {
protected:
    // Loads the customer of the reference onto the screen; the notice it gives.
    QString load(OrderScreen& s, const QString& cuRef)
    {
        // The reference is bound as a parameter, so a quote in it needs no escaping.
        auto rs = db().OpenRecordset("SELECT * FROM Customers WHERE CuRef = ?", {cuRef});
        // A missing row fails here and then returns an empty notice without calling LoadCustomer,
        // so the later checks see an untouched screen instead of crashing on an empty recordset.
        EXPECT_FALSE(rs->Eof()) << cuRef.toStdString();
        return rs->Eof() ? QString() : LoadCustomer(db(), settings, s, *rs);
    }
    void addCustomer(const QString& cuRef, const QString& columns, const std::vector<vb::Variant>& values)
    {
        // One ", ?" per value; with the leading "?" for CuRef there are values.size() + 1 marks,
        // so nine values give ten. columns must name exactly as many columns as there are values.
        QString marks;
        for (size_t i = 0; i < values.size(); ++i)
            marks += ", ?";
        // CuRef goes first so that it meets the first placeholder and the first column of the
        // INSERT.
        std::vector<vb::Variant> all{cuRef};
        all.insert(all.end(), values.begin(), values.end());
        db().Execute(QStringLiteral("INSERT INTO Customers (CuRef, %1) VALUES (?%2)").arg(columns, marks), all);
    }
};

using CustOnFormTestBoth = testsupport::OnBothBackends<CustOnFormTest>;
CV_BOTH_BACKENDS(CustOnFormTestBoth);

TEST_P(CustOnFormTestBoth, AddressesSplitAndTheDeliveryBoxesFollowTheBilling)
{
    struct Case {
        const char* name;
        vb::Variant bAdr;
        vb::Variant dAdr;
        std::array<QString, 3> billing; // the lines shown
        std::array<QString, 3> delivery;
    };
    const Case cases[] = {
        {"one piece", "1 High St", "Yard Lane", {"1 High St", "", ""}, {"Yard Lane", "", ""}},
        {"four pieces: the rest on line 3", "a, b, c, d", "x, y", {"a", "b", "c, d"}, {"x", "y", ""}},
        {"empty text clears", "", "", {"", "", ""}, {"", "", ""}}, // delivery copies the emptied billing
        {"no value keeps the screen", vb::Variant::null(), vb::Variant::null(), {"old1", "old2", "old3"}, {"dold1", "dold2", "dold3"}},
        {"empty delivery takes billing", "1 Lane, Town", "", {"1 Lane", "Town", ""}, {"1 Lane", "Town", ""}},
    };
    // n gives each case its own reference, C1 to C5, so every case inserts a new Customers row.
    int n = 0;
    for (const Case& c : cases) {
        const QString ref = QStringLiteral("C%1").arg(++n);
        // Only the two address columns vary between cases; the billing contact, postcode,
        // telephone and map reference are the texts expected in the delivery boxes when they are
        // copied.
        addCustomer(ref, "BAdr, DAdr, BContact, BPc, BTel, DName, DEmail, DDist, BA2Z",
                    {c.bAdr, c.dAdr, "Bill", "NB1 1AA", "01632 1", "Del Co", "d@x", 2.5, "NB 1 A1"});
        OrderScreen s;
        s.txtBAddress1 = "old1", s.cboBAddress2 = "old2", s.cboBAddress3 = "old3";
        s.txtDAddress1 = "dold1", s.txtDAddress2 = "dold2", s.txtDAddress3 = "dold3";
        load(s, ref);
        EXPECT_EQ((std::array<QString, 3>{s.txtBAddress1, s.cboBAddress2, s.cboBAddress3}), c.billing) << c.name;
        EXPECT_EQ((std::array<QString, 3>{s.txtDAddress1, s.txtDAddress2, s.txtDAddress3}), c.delivery) << c.name;
        // The condition holds only for the emptied case and the empty-delivery case, where both
        // first lines match. The null case is excluded by name because its screen keeps its old
        // lines.
        if (c.delivery[0] == c.billing[0] && !QString(c.name).startsWith("no value")) {
            // Copied from the billing: contact, postcode, telephone and map reference; the
            // company, e-mail and distance stay the row's own delivery ones.
            EXPECT_EQ(s.txtDContactName, "Bill") << c.name;
            EXPECT_EQ(s.txtDPostCode, "NB1 1AA") << c.name;
            EXPECT_EQ(s.lblDPostCodeDisp, "NB1 1AA") << c.name;
            EXPECT_EQ(s.txtDTelephone, "01632 1") << c.name;
            EXPECT_EQ(s.txtDAtoZ, "NB 1 A1") << c.name;
            EXPECT_EQ(s.txtDCompany, "Del Co") << c.name;
            EXPECT_EQ(s.txtDEmail, "d@x") << c.name;
            EXPECT_DOUBLE_EQ(s.dDist, 2.5) << c.name;
        }
    }
}

TEST_P(CustOnFormTestBoth, AccountPanelPaymentTypeAndHold)
{
    struct Case {
        const char* ref;
        bool account, onHold;
        vb::Variant creditLimit;
        int pymType;
        const char* acType;
        const char* limit;
        bool holdShown;
        const char* pType; // cboPType afterwards (it held "Card" before)
    };
    // The credit limit shows "N/A" for a null or empty value and a currency figure otherwise, so
    // "0" gives "£0.00", while a cash account shows " - ". PymType 0 leaves the earlier "Card" in
    // place and the unknown 99 empties the box. The hold label shows only for an account customer,
    // so CA1 is held but not shown as held.
    const Case cases[] = {
        {"CR1", true, false, vb::Variant::null(), 2, "CREDIT ACCOUNT", "N/A", false, "Cheque"},
        {"CR2", true, true, "", 0, "CREDIT ACCOUNT", "N/A", true, "Card"},
        {"CR3", true, false, "0", 99, "CREDIT ACCOUNT", "£0.00", false, ""},
        {"CR4", true, false, "1500", 4, "CREDIT ACCOUNT", "£1,500.00", false, "Account"},
        {"CA1", false, true, "500", vb::Variant::null().toInt(), "CASH ACCOUNT", " - ", false, "Card"},
    };
    // Every case inserts its own reference, with the same balance and nominal code, so those two
    // labels must come out the same for all five.
    for (const Case& c : cases) {
        addCustomer(c.ref, "Account, OnHold, CreditLimit, PymType, Bal, AcNomCode",
                    {c.account, c.onHold, c.creditLimit, c.pymType, 1234.5, "4000"});
        OrderScreen s;
        s.cboPType = "Card";
        load(s, c.ref);
        EXPECT_EQ(s.txtBCustRef, c.ref);
        EXPECT_EQ(s.lblACType, c.acType) << c.ref;
        EXPECT_EQ(s.lblPCredLimit, c.limit) << c.ref;
        EXPECT_EQ(s.lblOnHold, c.holdShown) << c.ref;
        EXPECT_EQ(s.custOnHold, c.onHold) << c.ref;
        EXPECT_EQ(s.cboPType, c.pType) << c.ref;
        EXPECT_EQ(s.lblPBalance, "£1,234.50") << c.ref;
        EXPECT_EQ(s.lblPNomCode, "4000") << c.ref;
    }
}

TEST_P(CustOnFormTestBoth, NoticeCarriesTheMessageAndTheSkipsStillOut)
{
    // The message's line break becomes a single space on the notice, as M1's case shows.
    addCustomer("M1", "Msg", {"Ring first\r\nGate locked"});
    addCustomer("M2", "Msg", {""});
    addCustomer("M3", "Msg", {"Pays cash"});
    addCustomer("M4", "Msg", {vb::Variant::null()});
    // Inserts a sales order with only the columns that the skip count reads: customer, status and
    // type.
    auto order = [this](int soNo, const QString& cu, int status, int typesNo) {
        db().Execute("INSERT INTO So (SoNo, CuRef, Status, TypesNo) VALUES (?, ?, ?, ?)", {soNo, cu, status, typesNo});
    };
    order(31, "M2", 15, 1);
    // With no Types row the skip is still counted, and " - " stands in the notice where the type's
    // description would be.
    order(32, "M2", 15, 77); // a type that has no row
    order(33, "M2", 20, 1); // Collection Assigned is not counted
    order(34, "M3", 15, 3);
    struct Case {
        const char* ref;
        const char* notice;
    };
    // A message and the skip list are joined by "; " only when both exist: M2 has an empty message
    // and starts with its count. Each skip adds its type description and order number, and the
    // skips are separated by "| ". M2 counts 2, because order 33's status 20 is left out.
    const Case cases[] = {
        {"M1", "Ring first Gate locked"},
        {"M2", "2 Skip(s) out: 2yd, 31 |  - , 32 "},
        {"M3", "Pays cash; 1 Skip(s) out: 6yd, 34 "},
        {"M4", ""},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        EXPECT_EQ(load(s, c.ref), c.notice) << c.ref;
    }
}

TEST_P(CustOnFormTestBoth, SavecustAddsAndEditsTheRow)
{
    // A new reference: added with its account reference, payment type and account flag.
    struct Case {
        const char* ref;
        const char* pType;
        int pymType;
        bool account;
    };
    // The payment type goes into PymType: an empty or unknown choice gives 1, "Card" gives 3 and
    // "Account" gives 4 with the account flag set. N'4 shows that a quote in the reference is
    // stored as typed.
    const Case added[] = {{"N1", "", 1, false}, {"N2", "Account", 4, true}, {"N3", "Card", 3, false}, {"N'4", "Nonsense", 1, false}};
    for (const Case& c : added) {
        OrderScreen s = newOrder(c.ref);
        s.cboPType = c.pType;
        s.bDist = 3.25;
        savecust(db(), LoadedOrderSettings(), s, false);
        const auto row = db().Row("SELECT * FROM Customers WHERE CuRef = ?", {c.ref});
        ASSERT_TRUE(row) << c.ref;
        EXPECT_EQ(row->Text("AcCustRef"), c.ref);
        EXPECT_EQ((*row)["PymType"].toLong(), c.pymType) << c.ref;
        EXPECT_EQ((*row)["Account"].toBool(), c.account) << c.ref;
        // The other texts come from what newOrder put on the screen. The Find columns keep only
        // the letters and digits of the texts stored in BPc, BTel and BMob, so "(01632) 960-555"
        // becomes "01632960555".
        EXPECT_EQ(row->Text("BAdr"), "4 Mill Row, Eastside, Northbridge");
        EXPECT_EQ(row->Text("BPcFind"), "NB38RJ");
        EXPECT_EQ(row->Text("BTelFind"), "01632960555");
        EXPECT_EQ(row->Text("BMobFind"), "07700900555");
        EXPECT_EQ(row->Text("BNotes"), "Gate code 1234");
        EXPECT_DOUBLE_EQ((*row)["BDist"].toDouble(), 3.25);
        // A new row gets the same stamp as Created and Upd, 16 characters long like "08/01/2024
        // 09:15".
        EXPECT_EQ(row->Text("Created"), row->Text("Upd"));
        EXPECT_EQ(row->Text("Created").size(), 16);
    }

    // An existing reference typed in other letter case: the stored row is edited, its
    // spelling comes back, Account never changes and the payment type follows the choice.
    OrderScreen s = newOrder("acme01");
    // Cash is chosen, yet the account flag checked below stays set; only PymType follows the
    // choice, as 1.
    s.cboPType = "Cash";
    s.txtBContactName = "New Contact";
    savecust(db(), LoadedOrderSettings(), s, true);
    // savecust matches the existing row whatever the letter case of the reference and writes the
    // row's own spelling back to the screen, so no second row is added.
    EXPECT_EQ(s.txtBCustRef, "ACME01");
    EXPECT_EQ(count("Customers", "CuRef = 'ACME01'"), 1);
    const auto acme = db().Row("SELECT * FROM Customers WHERE CuRef = 'ACME01'");
    EXPECT_EQ(acme->Text("BContact"), "New Contact");
    EXPECT_TRUE((*acme)["Account"].toBool());
    EXPECT_EQ((*acme)["PymType"].toLong(), 1);
    // Editing keeps Created and moves Upd.
    EXPECT_EQ(acme->Text("Created"), "08/01/2024 09:15");
    EXPECT_NE(acme->Text("Upd"), "08/01/2024 09:15");
}

// What the order's save writes of its customer is declared: each column of Customers is
// written from its field, or listed with why not; each declared field reaches its column.
TEST_P(CustOnFormTestBoth, TheCustomerSaveWritesTheColumnsItDeclares)
{
    // Billing and delivery declarations are joined, and any Customers column that is neither
    // declared nor listed as unbound comes back as a problem; an empty list passes.
    const QStringList declared =
        core::DeclaredColumns(OrderCustomerBillingColumns()) + core::DeclaredColumns(OrderCustomerDeliveryColumns());
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "Customers", declared, OrderCustomerUnboundColumns()), QStringList());

    OrderScreen s = newOrder("ALL1");
    s.txtBFax = "01632 1";
    s.txtBEmail = "b@x.example";
    s.txtBAtoZ = "NB 1 A1";
    s.bDist = 2.5;
    s.chkBIsDelAdr = true;
    s.txtDContactName = "Site";
    s.txtDCompany = "Site Co";
    s.txtDPostCode = "NB9 9ZZ";
    s.txtDAtoZ = "NB 9 Z9";
    s.dDist = 4.75;
    s.txtDTelephone = "01632 2";
    s.txtDMobile = "07700 2";
    s.txtDFax = "01632 3";
    s.txtDEmail = "d@x.example";
    savecust(db(), LoadedOrderSettings(), s, false);
    const auto row = db().Row("SELECT * FROM Customers WHERE CuRef = 'ALL1'");
    ASSERT_TRUE(row);
    const std::pair<const char*, QString> stored[] = {
        {"BContact", "Ann Other"}, {"BName", "Other Builders"}, {"BPc", "NB3 8RJ"}, {"BA2Z", "NB 1 A1"},
        {"BDist", "2.5"}, {"BNotes", "Gate code 1234"}, {"BTel", "(01632) 960-555"}, {"BMob", "07700 900 555"},
        {"BFax", "01632 1"}, {"BEmail", "b@x.example"}, {"DContact", "Site"}, {"DName", "Site Co"},
        {"DPc", "NB9 9ZZ"}, {"DA2Z", "NB 9 Z9"}, {"DDist", "4.75"}, {"DTel", "01632 2"}, {"DMob", "07700 2"},
        {"DFax", "01632 3"}, {"DEmail", "d@x.example"},
    };
    // Every pair is checked by the column's text, so numbers appear as the database gives them
    // back, such as "2.5" for BDist. BTel keeps its punctuation, unlike BTelFind above.
    for (const auto& [column, value] : stored)
        EXPECT_EQ(row->Text(QString::fromLatin1(column)), value) << column;
    // The screen's chkBIsDelAdr is stored in the DDAdr flag.
    EXPECT_TRUE((*row)["DDAdr"].toBool());
}

TEST_P(CustOnFormTestBoth, DefaultDeliveryAddressChangesOnlyWhenAsked)
{
    const QString before = text("SELECT DAdr FROM Customers WHERE CuRef = 'HILLF01'");
    // The false pass runs first, so the true pass still finds the original DAdr in place. Asked,
    // the empty second line is left out and DAdr becomes "Field 9, Far Lane". BAdr keeps its text
    // in both passes.
    for (bool asked : {false, true}) {
        OrderScreen s = newOrder("HILLF01");
        s.chkBIsDelAdr = true;
        s.txtDAddress1 = "Field 9";
        s.txtDAddress2 = "";
        s.txtDAddress3 = "Far Lane";
        s.txtDPostCode = "NB7 7GG";
        s.chkDDefault = asked;
        savecust(db(), LoadedOrderSettings(), s, false);
        EXPECT_EQ(text("SELECT DAdr FROM Customers WHERE CuRef = 'HILLF01'"), asked ? QString("Field 9, Far Lane") : before) << asked;
        EXPECT_EQ(text("SELECT BAdr FROM Customers WHERE CuRef = 'HILLF01'"), "4 Mill Row, Eastside, Northbridge");
    }
    // A new customer takes the delivery address on the form as its default.
    OrderScreen s = newOrder("FRESH");
    s.txtDAddress1 = "Site A";
    // chkDDefault is left unset, yet the new row takes "Site A" as its DAdr.
    savecust(db(), LoadedOrderSettings(), s, false);
    EXPECT_EQ(text("SELECT DAdr FROM Customers WHERE CuRef = 'FRESH'"), "Site A");
}

TEST_P(CustOnFormTestBoth, HouseCustomerKeepsItsOwnDetails)
{
    OrderScreen s = newOrder("house");
    savecust(db(), LoadedOrderSettings(), s, false);
    // The lower-case reference is stored and shown as "HOUSE". The existing row keeps its BName
    // and empty BAdr against the screen's details.
    EXPECT_EQ(s.txtBCustRef, "HOUSE");
    EXPECT_EQ(text("SELECT BName FROM Customers WHERE CuRef = 'HOUSE'"), "Cash Sales");
    EXPECT_EQ(text("SELECT BAdr FROM Customers WHERE CuRef = 'HOUSE'"), "");
    // Missing, it is added like any customer.
    db().Execute("DELETE FROM Customers WHERE CuRef = 'HOUSE'");
    // Once the row is gone, the same screen adds a row, which takes the screen's billing name.
    savecust(db(), LoadedOrderSettings(), s, false);
    EXPECT_EQ(text("SELECT BName FROM Customers WHERE CuRef = 'HOUSE'"), "Other Builders");
}

TEST_P(CustOnFormTestBoth, AddressHistoryKeepsOneRowPerText)
{
    struct Case {
        const char* line2;
        const char* town;
        long rows2, rows3; // rows after the save
    };
    const Case cases[] = {
        {"Eastside", "Northbridge", 1, 1},
        {"EASTSIDE", "northbridge", 1, 1}, // another letter case adds nothing
        {"   ", "  ", 1, 1}, // blanks add nothing
        {"O'Neill Park", " Westfield ", 2, 2}, // kept as typed
    };
    // Every case saves the same customer, so the row counts add up: a text differing only in
    // letter case, or made only of blanks, adds no row, while a new text adds one.
    for (const Case& c : cases) {
        OrderScreen s = newOrder("AH1");
        s.cboBAddress2 = c.line2;
        s.cboBAddress3 = c.town;
        savecust(db(), LoadedOrderSettings(), s, false);
        EXPECT_EQ(count("AddrHist", "Ln = 2"), c.rows2) << c.line2;
        EXPECT_EQ(count("AddrHist", "Ln = 3"), c.rows3) << c.town;
    }
    // The town is kept with its surrounding blanks, exactly as typed.
    EXPECT_EQ(count("AddrHist", "[Text] = ' Westfield '"), 1);
    // The row found by the lower-case query still holds the first spelling, so a later save in
    // another case never rewrites it.
    EXPECT_EQ(text("SELECT [Text] FROM AddrHist WHERE Ln = 2 AND [Text] = 'eastside'"), "Eastside");
}

TEST_P(CustOnFormTestBoth, LookUpsReadTheDatabaseTheyAreGiven)
{
    // Another company where the customer has a skip out and an order to exchange: the notice
    // and the copied address are that company's; the program's has neither.
    testsupport::TempCompany other;
    db::Database& d = other.db();
    d.Execute("INSERT INTO Types (TypesNo, [Desc]) VALUES (1, '6 yard')");
    d.Execute("UPDATE PmtTypes SET [Desc] = 'Other Pay' WHERE PmtTypesNo = 1");
    d.Execute("INSERT INTO Customers (CuRef, BName, PymType) VALUES ('M5', 'Other Co', 1)");
    d.Execute("INSERT INTO So (SoNo, CuRef, Status, TypesNo, DName, DPc, DA2Z, DAdr) "
              "VALUES (41, 'M5', 15, 1, 'Site Co', 'LS1 1AA', 'P12', '1 Road, Leeds')");
    // The program's database gets a row with the same reference but no orders, so loading it there
    // gives an empty notice.
    addCustomer("M5", "BName", {"Program Co"});

    auto rs = d.OpenRecordset("SELECT * FROM Customers WHERE CuRef = 'M5'");
    OrderScreen s;
    // The notice and the payment type's description both come from the other company's So, Types
    // and PmtTypes rows.
    EXPECT_EQ(LoadCustomer(d, settings, s, *rs), "1 Skip(s) out: 6 yard, 41 ");
    EXPECT_EQ(s.cboPType, "Other Pay");
    EXPECT_EQ(load(s, "M5"), "");

    OrderScreen there;
    there.txtBExchSO = "41";
    // The delivery company, map reference and first address piece are copied from order 41 of the
    // database passed in. The program's database has no such order, so the copy there returns
    // false.
    ASSERT_TRUE(CopyExchangeAddress(d, settings, there));
    EXPECT_EQ(there.txtDCompany, "Site Co");
    EXPECT_EQ(there.txtDAtoZ, "P12");
    EXPECT_EQ(there.txtDAddress1, "1 Road");
    OrderScreen here;
    here.txtBExchSO = "41";
    EXPECT_FALSE(CopyExchangeAddress(db(), settings, here));
}

// The distances beside the postcodes are shown in the unit of the settings given; the
// program's own unit is the other one and must not be read.
TEST_P(CustOnFormTestBoth, DistancesAreShownInTheUnitOfTheSettingsGiven)
{
    addCustomer("D1", "BName, BDist, DDist", {"Far Co", 10.0, 16.09344});
    db().Execute("INSERT INTO So (SoNo, CuRef, Status, BA2Z, BDist, DA2Z, DDist) VALUES (51, 'D1', 5, 'P1', 10, 'P2', 16.09344)");
    // Both lambdas return the billing and delivery distance labels joined by " | ", so each case
    // checks them in one comparison.
    const auto customer = [&](const OrderSettings& at) {
        auto rs = db().OpenRecordset("SELECT * FROM Customers WHERE CuRef = 'D1'");
        OrderScreen s;
        LoadCustomer(db(), at, s, *rs);
        return s.lblBSlDist + " | " + s.lblDSlDist;
    };
    const auto order = [&](const OrderSettings& at) {
        // LoadOrder is given a copy, so whatever it does to its settings never reaches the case's
        // settings.
        OrderSettings loading = at;
        OrderScreen s;
        s.txtBTicket = 51;
        OrderState st;
        EXPECT_TRUE(LoadOrder(db(), loading, s, st, 51).found);
        return s.lblBSlDist + " | " + s.lblDSlDist;
    };
    struct Case {
        const char* routine;
        const char* programUnit;
        core::DistanceUnit given;
        std::function<QString(const OrderSettings&)> run;
        const char* expected;
    };
    // The stored distances are kilometres. In miles, 10 / 1.609344 gives 6.21, and with factor 1.5
    // it gives 9.32; 16.09344 gives 10.00, or 15.00 with the factor. Kilometres are shown
    // unconverted even with factor 1.5, and an empty unit gives kilometres.
    const Case cases[] = {
        {"LoadCustomer in miles", "K", {"M", 1.0}, customer, "6.21 Miles | 10.00 Miles"},
        {"LoadCustomer in kilometres", "M", {"K", 1.0}, customer, "10.00 Km | 16.09 Km"},
        {"LoadOrder in miles, with the factor given", "K", {"M", 1.5}, order, "9.32 Miles | 15.00 Miles"},
        {"LoadOrder in kilometres", "M", {"", 1.5}, order, "10.00 Km | 16.09 Km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        OrderSettings given = settings;
        given.distance = c.given;
        // The program's unit is set to the opposite of the case's and its factor to 2, so any read
        // of them would change the expected text, for example by doubling every figure.
        core::gDistUnit = QString::fromLatin1(c.programUnit);
        core::gDistFactor = 2;
        EXPECT_EQ(c.run(given), c.expected);
    }
}

} // namespace
