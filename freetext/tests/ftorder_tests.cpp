// The free-text order and its customer on a fresh demonstration company: the customer loaded
// (credit and cash) and saved, the status pictures, the order saved into its own, a retired or a
// new row with its one "F" line, the balance, the refusals, the load, the totals, the clearing of
// sections and the retiring of an order.
#include "core/formhelpers.h"
#include "freetext/ftlookups.h"
#include "freetext/tests/freetext_fixture.h"

#include "core/globals.h"
#include "core/orderrow.h"
#include "core/savelock.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "vb/vb.h"
#include "testsupport/backends.h"
#include "testsupport/coverage.h"

#include <QDate>
#include <functional>

using namespace freetext;

namespace {

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

std::unique_ptr<db::Recordset> customerRow(const QString& cuRef)
{
    return core::gDB->OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
}

std::unique_ptr<db::Recordset> orderRow(int32_t ticket)
{
    return core::gDB->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
}

} // namespace

// ---- The customer ------------------------------------------------------------------------------

using FreeTextTestBoth = testsupport::OnBothBackends<FreeTextTest>;
CV_BOTH_BACKENDS(FreeTextTestBoth);

// Loading a credit customer fills every billing field, the account labels and the notice of skips
// still out; loading a cash customer onto a typed form keeps what was typed and replaces only the
// account figures.
TEST_P(FreeTextTestBoth, ACreditCustomerBringsItsDetailsACashCustomerOnlyItsAccount)
{
    // The next line sets this order's TypesNo to 0, so its skip type shows as " - " in the notice;
    // the order added below with 25 is the one marked back in the yard, and the notice leaves it
    // out.
    const int32_t mini = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    db().Execute("UPDATE So SET TypesNo = 0 WHERE SoNo = ?", {vb::Variant(mini)});
    const int32_t six = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 25, QStringLiteral(" ")); // back in the yard
    // A balance of 321.5 and delivery notes are put in so the labels can be checked: the balance
    // appears as "£321.50" and BNotes lands in txtCNotes.
    db().Execute("UPDATE Customers SET Bal = 321.5, BNotes = 'Side gate' WHERE CuRef = 'ACME01'");

    // An empty reference gives a form with no customer, so every field checked next comes from the
    // load.
    FreeTextScreen s = newFreeText(QString());
    auto acme = customerRow(QStringLiteral("ACME01"));
    // The returned text is the notice of skips still out: the count, then each order as its skip
    // type and ticket, separated by " | ".
    const QString notice = LoadFreeTextCustomer(db(), s, *acme, LoadedFreeTextSettings().distance);
    EXPECT_EQ(s.txtBCustRef, "ACME01");
    EXPECT_EQ(s.txtBUpd, "08/01/2024 09:15");
    EXPECT_EQ(s.txtBContactName, "Peter Shaw");
    EXPECT_EQ(s.txtBCompany, "Acme Building Services Ltd");
    EXPECT_EQ(s.txtBPostCode, "NB1 2AB");
    EXPECT_EQ(s.lblBPostCodeDisp, "NB1 2AB");
    EXPECT_EQ(s.txtBAddress1, "12 Station Road");
    EXPECT_EQ(s.cboBAddress2, "Northbridge");
    EXPECT_EQ(s.cboBAddress3, "Westshire");
    EXPECT_EQ(s.txtBTelephone, "01632 960234");
    EXPECT_EQ(s.txtCNotes, "Side gate");
    EXPECT_EQ(s.lblACType, "CREDIT ACCOUNT");
    // The credit limit and balance are written with the pound sign and thousands separators;
    // ShowFreeTextAccountStatus later reads these labels back.
    EXPECT_EQ(s.lblPCredLimit, "\u00A32,500.00");
    EXPECT_EQ(s.lblPBalance, "\u00A3321.50");
    EXPECT_EQ(s.lblPNomCode, "4000");
    EXPECT_EQ(s.cboPType, "Account");
    EXPECT_FALSE(s.lblOnHold);
    // Two skips are listed, the one with no type first as " - ", then the 6yd one; the order added
    // with 25 is not counted.
    EXPECT_EQ(notice, QStringLiteral("2 Skip(s) out:  - , %1 | 6yd, %2 ").arg(mini).arg(six));

    // A cash customer: the typed contact and address stay; the account figures are its own.
    FreeTextScreen typed = newFreeText(QString());
    // The cash form starts as a copy, so the fields it should keep can be compared with the
    // untouched original afterwards.
    FreeTextScreen cash = typed;
    auto jones = customerRow(QStringLiteral("JONESR"));
    // A cash customer brings no skip notice.
    EXPECT_EQ(LoadFreeTextCustomer(db(), cash, *jones, LoadedFreeTextSettings().distance), "");
    EXPECT_EQ(cash.txtBCustRef, "JONESR");
    EXPECT_EQ(cash.txtBUpd, "02/02/2024 14:05");
    EXPECT_EQ(cash.lblACType, "CASH ACCOUNT");
    // A cash account shows " - " as its limit, and its payment type becomes "Cash".
    EXPECT_EQ(cash.lblPCredLimit, " - ");
    EXPECT_EQ(cash.cboPType, "Cash");
    EXPECT_EQ(cash.lblPBalance, "\u00A30.00");
    // Pointers to members let one loop check that each typed field came through the cash
    // customer's load unchanged.
    for (auto field : {&FreeTextScreen::txtBContactName, &FreeTextScreen::txtBCompany, &FreeTextScreen::txtBPostCode,
                       &FreeTextScreen::txtBAddress1, &FreeTextScreen::txtBTelephone, &FreeTextScreen::txtCNotes})
        EXPECT_EQ(cash.*field, typed.*field);
}

// Each case sets, on a bare screen, only the figures the picture reads, so the expected picture
// follows from the limit, balance, total, paid tick and hold flag given here.
TEST_P(FreeTextTestBoth, AccountPictureFromTheFiguresOnScreen)
{
    // `orange` is the expected overLimit flag; `picture` and `tip` are the expected image name and
    // tooltip.
    struct Case {
        const char* name;
        const char* cuRef;
        bool onHold;
        const char* limit;
        const char* balance;
        const char* total;
        bool paid;
        const char* picture;
        const char* tip;
        bool orange;
    } cases[] = {
        {"within limit", "ACME01", false, "\u00A3500.00", "\u00A3400.00", "60.00", false, "gry", " Account Status ", false},
        {"over limit", "ACME01", false, "\u00A3500.00", "\u00A3450.00", "60.00", false, "org",
         " Account Balance (\u00A3 510) Exceeds Credit Limit (\u00A3 500) ", true},
        {"over limit but paid", "ACME01", false, "\u00A3500.00", "\u00A3450.00", "60.00", true, "grn", " Order Paid ", false},
        {"on hold", "ACME01", true, "\u00A3500.00", "\u00A3450.00", "60.00", false, "red", " Account on Hold ", false},
        {"no limit", "ACME01", false, "N/A", "\u00A39,000.00", "60.00", false, "gry", " Account Status ", false},
        {"cash customer", "JONESR", false, " - ", "\u00A39,000.00", "60.00", false, "gry", " Account Status ", false},
        {"cash customer on hold", "JONESR", true, " - ", "\u00A30.00", "60.00", false, "gry", " Account Status ", false},
    };
    // Traced: 400 + 60 = 460 stays within 500 and is grey; 450 + 60 = 510 exceeds 500 and is
    // orange, with both figures rounded in the tip; paid turns the same figures green; a hold
    // shows red ahead of the limit; a limit of "N/A", or a cash customer's " - ", gives grey
    // whatever the balance, and a cash customer's hold is not shown.
    for (const Case& c : cases) {
        FreeTextScreen s;
        s.txtBCustRef = QString::fromUtf8(c.cuRef);
        s.custOnHold = c.onHold;
        s.lblPCredLimit = QString::fromUtf8(c.limit);
        s.lblPBalance = QString::fromUtf8(c.balance);
        s.txtGTotal = QString::fromUtf8(c.total);
        s.chkPPaid = c.paid;
        // The JONESR cases differ from the ACME01 ones in the reference and the limit text, and
        // both come out grey even when on hold.
        const AccountPicture p = ShowFreeTextAccountStatus(db(), s);
        EXPECT_EQ(p.picture.name, c.picture) << c.name;
        EXPECT_EQ(p.picture.tip, QString::fromUtf8(c.tip)) << c.name;
        EXPECT_EQ(p.overLimit, c.orange) << c.name;
    }
    // The delivery and collection pictures take no arguments and are grey, each with its own fixed
    // tip.
    EXPECT_EQ(DeliveryPicture(), (StatusPicture{"gry", " On Order "}));
    EXPECT_EQ(CollectionPicture(), (StatusPicture{"gry", " Collection Status "}));
}

// Each load must rewrite the hold flag, balance and nominal code, so the second customer's picture
// cannot inherit anything from the first.
TEST_P(FreeTextTestBoth, TheAccountPictureIsTheLoadedCustomersNeverThePreviousOnes)
{
    // An over-limit customer on hold, then a credit customer well within its limit.
    db().Execute("UPDATE Customers SET Bal = 9000 WHERE CuRef = 'OAKWOOD'");
    FreeTextScreen s = newFreeText(QString());
    auto oak = customerRow(QStringLiteral("OAKWOOD"));
    LoadFreeTextCustomer(db(), s, *oak, LoadedFreeTextSettings().distance);
    EXPECT_EQ(ShowFreeTextAccountStatus(db(), s).picture.name, "red");
    auto acme = customerRow(QStringLiteral("ACME01"));
    LoadFreeTextCustomer(db(), s, *acme, LoadedFreeTextSettings().distance);
    // ACME01's stored balance is 0, so after OAKWOOD its label reads "£0.00" and its picture is
    // grey.
    EXPECT_EQ(ShowFreeTextAccountStatus(db(), s).picture.name, "gry");
    EXPECT_EQ(s.lblPBalance, "\u00A30.00");

    // A cash customer after an over-limit credit one shows neither its hold nor its balance.
    db().Execute("UPDATE Customers SET Bal = 2400, OnHold = False WHERE CuRef = 'OAKWOOD'");
    auto oakAgain = customerRow(QStringLiteral("OAKWOOD"));
    LoadFreeTextCustomer(db(), s, *oakAgain, LoadedFreeTextSettings().distance);
    EXPECT_EQ(ShowFreeTextAccountStatus(db(), s).picture.name, "org");
    auto jones = customerRow(QStringLiteral("JONESR"));
    // The cash customer's load clears the hold flag, balance and nominal code that OAKWOOD left,
    // so its picture is grey.
    LoadFreeTextCustomer(db(), s, *jones, LoadedFreeTextSettings().distance);
    EXPECT_FALSE(s.custOnHold);
    EXPECT_EQ(s.lblPBalance, "\u00A30.00");
    EXPECT_EQ(s.lblPNomCode, "");
    EXPECT_EQ(ShowFreeTextAccountStatus(db(), s).picture.name, "gry");
}

// Saving a new customer copies the billing details into the delivery columns, writes search forms
// of the postcode and phone numbers, and records the town lines in the address history.
TEST_P(FreeTextTestBoth, CustomerSavedWithTheBillingDetailsAsDeliveryAndTheAddressHistory)
{
    FreeTextScreen s = newFreeText(QStringLiteral("NEWCU"));
    // bDist is written to both BDist and DDist, as the expected columns show.
    s.bDist = 12.5;
    {
        // SaveFreeTextCustomer runs inside a transaction, and the row is read only after Commit;
        // true marks the customer as new.
        db::Transaction tx(db());
        const QString stamp = SaveFreeTextCustomer(db(), s, true);
        // The returned stamp has the form dd/MM/yyyy hh:mm, which is 10 + 1 + 5 = 16 characters.
        EXPECT_EQ(stamp.size(), 16); // dd/MM/yyyy hh:mm
        tx.Commit();
    }
    auto c = customerRow(QStringLiteral("NEWCU"));
    ASSERT_FALSE(c->Eof());
    // The *Find columns hold the text with spaces and dashes removed: "NB4 1FT" becomes "NB41FT"
    // and "01632 960-777" becomes "01632960777". BAdr joins the three address lines with ", ", and
    // the form's default payment type is stored as PymType 0.
    const std::pair<const char*, QString> expected[] = {
        {"BContact", "Fay Turner"},   {"BName", "Turner Joinery"},  {"BPc", "NB4 1FT"},
        {"BPcFind", "NB41FT"},        {"BAdr", "9 Kiln Lane, Westgate, Northbridge"},
        {"BTel", "01632 960-777"},    {"BTelFind", "01632960777"},  {"BMob", "07700 900 777"},
        {"BMobFind", "07700900777"},  {"BNotes", "Pays on the day"}, {"DContact", "Fay Turner"},
        {"DName", "Turner Joinery"},  {"DPc", "NB4 1FT"},            {"DAdr", "9 Kiln Lane, Westgate, Northbridge"},
        {"DTel", "01632 960-777"},    {"DMob", "07700 900 777"},     {"PymType", "0"},
        {"BDist", "12.5"},            {"DDist", "12.5"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ((*c)[QLatin1String(column)].toString(), value) << column;
    // A new customer's Created and Upd hold the same stamp.
    EXPECT_EQ((*c)["Created"].toString(), (*c)["Upd"].toString());

    // Saved again with the same town: one history row per text.
    s.cboPType = QStringLiteral("Card");
    s.txtBAddress1 = QStringLiteral("10 Kiln Lane");
    {
        db::Transaction tx(db());
        // With false the existing row is updated; the count of one row below shows no second
        // customer was added.
        SaveFreeTextCustomer(db(), s, false);
        tx.Commit();
    }
    EXPECT_EQ(count("Customers", "CuRef = 'NEWCU'"), 1);
    // "Card" is stored as payment type 3.
    EXPECT_EQ(number("SELECT PymType FROM Customers WHERE CuRef = 'NEWCU'"), 3);
    EXPECT_EQ(count("AddrHist", "Ln = 2 AND [Text] = 'Westgate'"), 1);
    EXPECT_EQ(count("AddrHist", "Ln = 3 AND [Text] = 'Northbridge'"), 1);
}

// ---- Saving ------------------------------------------------------------------------------------

TEST_P(FreeTextTestBoth, ANewOrderForANewCustomerWritesItsRowLineBalanceAndCustomer)
{
    // The default form is for customer FT01, with the description, net and VAT code that the
    // stored line shows below.
    FreeTextScreen s = newFreeText();
    s.cboPType = QStringLiteral("Cheque");
    s.txtBExchSO = QStringLiteral("7");
    s.txtBSkip = QStringLiteral("6yd");
    FreeTextState st;
    // Nothing is scripted, so none.ok() later proves that the save raised no message box.
    ui::ScriptedModals none;
    const FreeTextSaveResult r = SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, false, core::Tell);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.notice, "Saved!");
    // The status panel and the ticket box both take the ticket number the save chose.
    EXPECT_EQ(r.statusPanel, QStringLiteral("SO: %1").arg(r.ticket));
    EXPECT_EQ(s.txtBTicket, QString::number(r.ticket));

    auto so = orderRow(r.ticket);
    ASSERT_FALSE(so->Eof());
    // Ty "F" marks the free-text kind, and Active holds the order's own ticket. "Cheque" is stored
    // as PmtTypesNo 2, and an unpaid order stores Paid False, PaidAmt 0 and PmtStatus 5.
    const std::pair<const char*, QString> expected[] = {
        {"Date", today()},
        {"Active", QString::number(r.ticket)},
        {"Ty", "F"},
        {"DDate", today()},
        {"Status", "0"},
        {"CuRef", "FT01"},
        {"Exch", "7"},
        {"ExcSkipType", "6yd"},
        {"BContact", "Fay Turner"},
        {"BName", "Turner Joinery"},
        {"BPc", "NB4 1FT"},
        {"BPcFind", "NB41FT"},
        {"BAdr", "9 Kiln Lane, Westgate, Northbridge"},
        {"BTelFind", "01632960777"},
        {"BMobFind", "07700900777"},
        {"DNotes", "Leave by the gate"},
        {"CNotes", "Pays on the day"},
        {"DContact", "Fay Turner"},
        {"DPc", "NB4 1FT"},
        {"DAdr", "9 Kiln Lane, Westgate, Northbridge"},
        {"DTel", "01632 960-777"},
        {"PmtTypesNo", "2"},
        {"Paid", "False"},
        {"PaidAmt", "0"},
        {"PmtStatus", "5"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ((*so)[QLatin1String(column)].toString(), value) << column;

    // Exactly one line is written, item 1 of type "F": Qty 1 and net 100 at T1 20%, so VATAmt is
    // 100 × 20 / 100 = 20.
    EXPECT_EQ(count("SOItems", "SoNo = ?", {vb::Variant(r.ticket)}), 1);
    auto line = core::gDB->Row("SELECT * FROM SOItems WHERE SoNo = ?", {vb::Variant(r.ticket)});
    EXPECT_EQ((*line)["ItemNo"].toLong(), 1);
    EXPECT_EQ((*line)["Type"].toString(), "F");
    EXPECT_EQ((*line)["Description"].toString(), "Sand, 2 bulk bags");
    EXPECT_EQ((*line)["Qty"].toLong(), 1);
    EXPECT_EQ((*line)["Net"].toDouble(), 100.0);
    EXPECT_EQ((*line)["VATCd"].toString(), "T1");
    EXPECT_EQ((*line)["VATRate"].toDouble(), 20.0);
    EXPECT_EQ((*line)["VATAmt"].toDouble(), 20.0);

    // The customer's balance rises by the gross total, 100 + 20 = 120, and LastSO points at the
    // new order.
    EXPECT_EQ(balance("FT01"), 120.0);
    EXPECT_EQ(number("SELECT LastSO FROM Customers WHERE CuRef = 'FT01'"), r.ticket);
    EXPECT_EQ(count("AddrHist", "Ln = 2 AND [Text] = 'Westgate'"), 1);
    // The lock row's iD is empty again once the save has finished.
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    // Saved again as it stands: not refused (the customer is on file now) and nothing booked
    // twice. Then paid: the balance comes down by what was paid.
    EXPECT_FALSE(st.newCustomer);
    // The unchanged second save leaves the balance at 120; only the difference from what was
    // stored is booked.
    EXPECT_EQ(save(s, st), r.ticket);
    EXPECT_EQ(balance("FT01"), 120.0);
    // Ticking paid fills the paid amount with the gross total and the paid date with today; the
    // next save takes the 120 off the balance and stores status 25.
    SetFreeTextPaid(s, true);
    EXPECT_EQ(s.lblPPaidAmount, "120.00");
    EXPECT_EQ(s.txtPPaidDt, today());
    EXPECT_EQ(save(s, st), r.ticket);
    EXPECT_EQ(balance("FT01"), 0.0);
    EXPECT_EQ(number("SELECT PmtStatus FROM So WHERE SoNo = ?", {vb::Variant(r.ticket)}), 25);
    // All three saves share the one order row and its one line.
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(count("SOItems"), 1);
}

// The exchange box is read as the sales order form reads it, by the check and by the save alike:
// thousands separators belong to the number, so "1,234" is ticket 1234, never ticket 1; text
// that names no ticket ("none", "1,2", "1 OR 1=1") finds nothing and the save refuses it,
// storing nothing, where "1,2" was stored as ticket 12.
TEST_P(FreeTextTestBoth, TheExchangedTicketIsTheWholeNumberTyped)
{
    // Tickets 1 and 12 exist alongside 1234, so reading "1,234" as 1, or "1,2" as 12, would land
    // on a real row and show in the skip box. In the cases below, TypesNo 3 shows as 6yd and 5 as
    // 12yd.
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (1, 'ACME01', 3, 'NB1 1AA', 1)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (12, 'ACME01', 3, 'NB1 1AA', 1)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (1234, 'ACME01', 5, 'NB4 1FT', 1234)");
    struct Case {
        const char* typed;
        int32_t ticket; // the exchanged ticket read and stored; -1 for a save refused
        const char* skip; // its skip type, put in the skip box by the check ("" when none is found)
    };
    // Traced: "1,234", " 1,234 " and "1234" all read as 1234, with spaces trimmed and the comma
    // kept as a thousands separator. "" means no exchange: nothing is found and 0 is stored.
    // "none", "1,2" and "1 OR 1=1" find nothing, and the save is refused.
    const Case cases[] = {
        {"1,234", 1234, "12yd"}, {" 1,234 ", 1234, "12yd"}, {"1234", 1234, "12yd"}, {"1", 1, "6yd"},
        {"", 0, ""},             {"none", -1, ""},          {"1,2", -1, ""},        {"1 OR 1=1", -1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets its own new customer reference, FT1, FT2 and so on, so one case's saved
        // customer cannot make the next case's reference a taken one.
        FreeTextScreen s = newFreeText(QStringLiteral("FT%1").arg(++n));
        s.txtBExchSO = QString::fromLatin1(c.typed);
        // found is expected only for a positive ticket; the check also writes the exchanged
        // order's skip type into txtBSkip, or leaves it empty.
        EXPECT_EQ(CheckExchangeTicket(db(), s).found, c.ticket > 0);
        EXPECT_EQ(s.txtBSkip, c.skip);
        FreeTextState st;
        if (c.ticket < 0) {
            // The whole So table is captured as text, so the comparison proves that the refused
            // save changed no row at all.
            const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
            const auto r = SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, false, core::Tell);
            EXPECT_FALSE(r.saved);
            // The refusal text comes from the sales order form, so the two forms refuse with the
            // same words.
            EXPECT_EQ(r.refusal.text, sales::NotAWholeExchangeTicket());
            EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
            continue;
        }
        const int32_t ticket = save(s, st);
        // Exch stores the ticket as a whole number, and an empty box stores 0.
        EXPECT_EQ(scalar("SELECT Exch FROM So WHERE SoNo = ?", {ticket}).toLong(), c.ticket);
    }
}

// Empty address lines are skipped when joining, so there is no leading or doubled ", "; commas
// inside a line and non-ASCII letters are kept as typed, and both addresses are joined the same
// way.
TEST_P(FreeTextTestBoth, AddressLinesJoinedForTheBillingAndTheDeliveryAddress)
{
    struct Case {
        const char* l1;
        const char* l2;
        const char* l3;
        const char* bAdr;
        const char* dAdr;
    } cases[] = {
        {"1 High St", "Newtown", "Kent", "1 High St, Newtown, Kent", "1 High St, Newtown, Kent"},
        {"1 High St", "", "Kent", "1 High St, Kent", "1 High St, Kent"},
        {"1 High St", "Newtown", "", "1 High St, Newtown", "1 High St, Newtown"}, // one rule with the order form
        {"", "Newtown", "Kent", "Newtown, Kent", "Newtown, Kent"}, // one address, one join
        {"Flat 3, Wiśniowa Court", "17 Długa Street", "Old Market Quarter, Eastmere",
         "Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere",
         "Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere"},
    };
    for (const Case& c : cases) {
        // HOUSE is saved as an existing customer, with newCustomer false and its stored Upd, so
        // the save neither refuses the reference nor asks about a change by another user.
        FreeTextScreen s = newFreeText(QStringLiteral("HOUSE"));
        s.txtBAddress1 = QString::fromUtf8(c.l1);
        s.cboBAddress2 = QString::fromUtf8(c.l2);
        s.cboBAddress3 = QString::fromUtf8(c.l3);
        FreeTextState st;
        st.newCustomer = false;
        s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'HOUSE'");
        const int32_t ticket = save(s, st);
        auto so = orderRow(ticket);
        EXPECT_EQ((*so)["BAdr"].toString(), QString::fromUtf8(c.bAdr)) << c.l1 << "|" << c.l2 << "|" << c.l3;
        EXPECT_EQ((*so)["DAdr"].toString(), QString::fromUtf8(c.dAdr)) << c.l1 << "|" << c.l2 << "|" << c.l3;
    }
}

// Reused rows are chosen lowest ticket first among retired rows, and every former order detail on
// a reused row is reset.
TEST_P(FreeTextTestBoth, ARetiredRowIsTakenLowestFirstAndForgetsItsFormerOrder)
{
    // A skip order retired by the sales order form (Active 0) and a later retired free-text row.
    const int32_t skip = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 25, QStringLiteral("Y"), 0);
    db().Execute("UPDATE So SET InvNo = 41, InvDate = '03/03/2026', Updated = 46000, PaidAmt = 9, Paid = True, "
                 "OnRoad = True WHERE SoNo = ?",
                 {vb::Variant(skip)});
    // An empty kind and Cleared "Y" make a second retired row; it is added after the skip row, so
    // its ticket is higher.
    const int32_t retired = addOrder(QString(), QStringLiteral("HOUSE"), 0, QStringLiteral("Y"));
    // This live order has the highest ticket so far, so a fresh row must come after it.
    const int32_t live = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));

    FreeTextScreen s = newFreeText();
    // A ticket with no matching row is treated as a new order, and the lowest retired row is
    // taken.
    s.txtBTicket = QStringLiteral("999"); // no such row: a new order all the same
    FreeTextState st;
    EXPECT_EQ(save(s, st), skip);
    EXPECT_EQ(s.txtBTicket, QString::number(skip));
    auto so = orderRow(skip);
    // On reuse the row takes the free-text kind, status 0, Cleared " ", its own ticket as Active
    // and today's dates. It loses its collection date, invoice, update time, on-road flag, skip
    // type and payment.
    const std::pair<const char*, QString> expected[] = {
        {"Ty", "F"},       {"Status", "0"},       {"Cleared", " "},   {"Active", QString::number(skip)},
        {"Date", today()}, {"DDate", today()},     {"CDate", ""},      {"InvNo", "0"},
        {"InvDate", ""},   {"Updated", ""},        {"OnRoad", "False"}, {"TypesNo", "0"},
        {"CuRef", "FT01"}, {"Paid", "False"},      {"PaidAmt", "0"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ((*so)[QLatin1String(column)].toString(), value) << column;
    // A single "F" line replaces whatever lines the row had.
    EXPECT_EQ(text("SELECT [Type] FROM SOItems WHERE SoNo = ?", {vb::Variant(skip)}), "F");
    EXPECT_EQ(count("SOItems", "SoNo = ?", {vb::Variant(skip)}), 1);

    // The next takes the retired free-text row, whatever its Active; a live row never.
    FreeTextScreen next = newFreeText();
    FreeTextState nextState;
    // FT01 now exists, so the next form treats it as an existing customer with the stored Upd.
    nextState.newCustomer = false;
    next.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'FT01'");
    // The second retired row is taken next, whatever its Active value.
    EXPECT_EQ(save(next, nextState), retired);
    FreeTextScreen third = next;
    // Clearing the ticket box makes the third save a new order; with no retired rows left, it gets
    // a ticket above the live one.
    third.txtBTicket.clear();
    FreeTextState thirdState = nextState;
    const int32_t fresh = save(third, thirdState);
    EXPECT_GT(fresh, live);
    // FT01 now has three orders of 120 each: 3 × 120 = 360.
    EXPECT_EQ(balance("FT01"), 360.0);
}

TEST_P(FreeTextTestBoth, RefusedSavesWriteNothing)
{
    // A live skip-hire order, whose ticket two of the cases put in the ticket box.
    const int32_t skipOrder = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    struct Case {
        const char* name;
        std::function<void(FreeTextScreen&, FreeTextState&)> set;
        const char* message;
        int answer;
        // Most cases expect this box title; only the last case gives its own.
        const char* title = "Corvane";
    } cases[] = {
        {"a new customer under a taken reference",
         [](FreeTextScreen& s, FreeTextState& st) {
             // ACME01 is on file, so a new customer under that reference is refused with an OK
             // box.
             s.txtBCustRef = "ACME01";
             st.newCustomer = true;
         },
         "Customer reference already exists, please select a different reference !", ui::vbOK},
        {"a customer saved elsewhere since the load, not confirmed",
         [](FreeTextScreen& s, FreeTextState& st) {
             s.txtBCustRef = "ACME01";
             // This stamp differs from the stored Upd, which marks the customer as changed since
             // the load; answering No refuses the save.
             s.txtBUpd = "07/01/2024 10:00";
             st.newCustomer = false;
         },
         "Customer has been modified by another user, Continue and save ?", ui::vbNo},
        {"a customer never loaded, not confirmed",
         [](FreeTextScreen& s, FreeTextState& st) {
             s.txtBCustRef = "ACME01";
             // An empty stamp is treated the same way as a changed one.
             s.txtBUpd.clear();
             st.newCustomer = false;
         },
         "Customer has been modified by another user, Continue and save ?", ui::vbNo},
        {"a ticket that holds a skip-hire order, on a form holding an order",
         [skipOrder](FreeTextScreen& s, FreeTextState& st) {
             s.txtBTicket = QString::number(skipOrder);
             st.newCustomer = true;
             // A non-empty storedStamp stands for an order already on the form. With it, a
             // skip-hire ticket brings the message pointing to the Sales Order option; without it,
             // the case below gets the other message under its own title.
             st.storedStamp = QStringLiteral("the order loaded");
         },
         "is Sales Order, please use the Sales Order option from the 'Windows' Menu.", ui::vbOK},
        {"a ticket that holds a skip-hire order, on a form holding none",
         [skipOrder](FreeTextScreen& s, FreeTextState& st) {
             s.txtBTicket = QString::number(skipOrder);
             st.newCustomer = true;
         },
         "holds another order, so the order on screen was not saved.", ui::vbOK, "Free-Text Orders"},
    };
    // The counts are taken once before the cases, so every refusal is checked against the same
    // numbers.
    const long orders = count("So"), lines = count("SOItems"), customers = count("Customers");
    for (const Case& c : cases) {
        FreeTextScreen s = newFreeText();
        FreeTextState st;
        c.set(s, st);
        // A copy taken after set-up; a refused save must leave every field of the screen as it
        // was.
        const FreeTextScreen before = s;
        ui::ScriptedModals modals;
        // Each case expects one box with its message, answer and title, and allConsumed shows that
        // the box was raised.
        modals.expectMsg(QString::fromLatin1(c.message), c.answer, QString::fromLatin1(c.title));
        // The save returns its refusal instead of showing it; the next line shows it through
        // core::Tell as the form does, and that is part of what the scripted boxes cover.
        const FreeTextSaveResult r = SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, true, core::Tell);
        core::Tell(r.refusal); // as the form does
        EXPECT_FALSE(r.saved) << c.name;
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << c.name << modals.report().toStdString();
        EXPECT_EQ(s, before) << c.name;
        EXPECT_EQ(count("So"), orders) << c.name;
        EXPECT_EQ(count("SOItems"), lines) << c.name;
        EXPECT_EQ(count("Customers"), customers) << c.name;
        // ACME01's balance stays 0 in every case, so no order amount was booked.
        EXPECT_EQ(balance("ACME01"), 0.0) << c.name;
        EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "") << c.name;
    }

    // Confirmed, the changed customer's order is saved, the customer left as it is.
    FreeTextScreen s = newFreeText(QStringLiteral("ACME01"));
    s.txtBUpd = QStringLiteral("07/01/2024 10:00");
    FreeTextState st;
    st.newCustomer = false;
    ui::ScriptedModals yes;
    yes.expectMsg(QStringLiteral("Customer has been modified by another user"), ui::vbYes);
    EXPECT_TRUE(SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, false, core::Tell).saved);
    EXPECT_EQ(text("SELECT BContact FROM Customers WHERE CuRef = 'ACME01'"), "Peter Shaw");
    EXPECT_EQ(balance("ACME01"), 120.0);
}

TEST_P(FreeTextTestBoth, TheSaveWaitsForTheLockAnotherStationHolds)
{
    // The delay before the lock question is shortened for the test and set back to 0 at the end.
    core::SetSystemLockQuestionDelay(50);
    // With this asker, the lock's questions come as message boxes that the scripted modals can
    // answer.
    db().SetAsker(ui::MsgBox); // as the program's connection: the lock asks in boxes
    // The lock row names another station, STN9, as its holder.
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    FreeTextScreen s = newFreeText();
    FreeTextState st;
    {
        ui::ScriptedModals modals;
        // Another station is saving: nothing is written while it holds the lock; taken over, the
        // order is saved.
        modals.expectMsg(QStringLiteral("Waiting for a Lock Release from Station 'STN9'"), ui::vbNo);
        modals.expectMsg(QStringLiteral("Clear Lock Anyway ?"), ui::vbYes);
        EXPECT_TRUE(SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, false, core::Tell).saved);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    core::SetSystemLockQuestionDelay(0);
    // One order is written and the lock is left empty afterwards.
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

// A save that clears leaves the ticket box empty, puts the house account back as the customer,
// empties the description and marks the state as a new order.
TEST_P(FreeTextTestBoth, ASaveThatClearsLeavesANewOrderOnScreen)
{
    FreeTextScreen s = newFreeText();
    FreeTextState st;
    const int32_t ticket = save(s, st, true);
    EXPECT_GT(ticket, 0);
    EXPECT_EQ(s.txtBTicket, "");
    EXPECT_EQ(s.txtBCustRef, "HOUSE");
    EXPECT_EQ(s.txtPDesc, "");
    EXPECT_TRUE(st.newOrder);
}

// ---- Loading, totals, clearing -----------------------------------------------------------------

TEST_P(FreeTextTestBoth, AnOrderLoadsAsItWasSaved)
{
    // The saved form sets paid, a card payment, an exchange and a skip type, so that each can be
    // checked on the load.
    FreeTextScreen saved = newFreeText();
    saved.cboPType = QStringLiteral("Card");
    SetFreeTextPaid(saved, true);
    saved.txtBExchSO = QStringLiteral("12");
    saved.txtBSkip = QStringLiteral("8yd");
    FreeTextState st;
    const int32_t ticket = save(saved, st);
    // The invoice number and date are set directly in the row to show that the load fills the
    // invoice labels.
    db().Execute("UPDATE So SET InvNo = 77, InvDate = '31/05/2026' WHERE SoNo = ?", {vb::Variant(ticket)});

    FreeTextScreen s;
    FreeTextState loaded;
    auto so = orderRow(ticket);
    // true keeps the ticket number on the form; the load with false further down gives a copy
    // without it.
    LoadFreeTextOrder(db(), s, loaded, *so, true, LoadedFreeTextSettings().distance);
    EXPECT_EQ(s.txtBTicket, QString::number(ticket));
    // Each listed field must read back exactly the text it was saved with.
    for (auto field : {&FreeTextScreen::txtBCustRef, &FreeTextScreen::txtBUpd, &FreeTextScreen::txtBContactName,
                       &FreeTextScreen::txtBCompany, &FreeTextScreen::txtBPostCode, &FreeTextScreen::txtBAddress1,
                       &FreeTextScreen::cboBAddress2, &FreeTextScreen::cboBAddress3, &FreeTextScreen::txtBTelephone,
                       &FreeTextScreen::txtBMobile, &FreeTextScreen::txtBNotes, &FreeTextScreen::txtCNotes,
                       &FreeTextScreen::txtBExchSO, &FreeTextScreen::txtBSkip, &FreeTextScreen::txtPDesc,
                       &FreeTextScreen::txtPNTot, &FreeTextScreen::cboVATCd, &FreeTextScreen::txtPVTot,
                       &FreeTextScreen::txtGTotal, &FreeTextScreen::cboPType, &FreeTextScreen::txtPPaidDt})
        EXPECT_EQ(s.*field, saved.*field);
    EXPECT_TRUE(s.chkPPaid);
    // The price-line code box reads "F", the kind of the single line.
    EXPECT_EQ(s.cboPCd, "F");
    // Paid in full, so the paid amount shows £120.00 and the balance £0.00.
    EXPECT_EQ(s.lblPPaidAmount, "\u00A3120.00");
    EXPECT_EQ(s.lblPBalance, "\u00A30.00");
    EXPECT_EQ(s.lblPInvNo, "77");
    EXPECT_EQ(s.lblPInvDate, "31/05/2026");

    // Without its ticket number the load is a copy for a new order; an empty VAT code reads T0.
    db().Execute("UPDATE SOItems SET VATCd = '' WHERE SoNo = ?", {vb::Variant(ticket)});
    db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo = ?", {vb::Variant(ticket)});
    FreeTextScreen copy;
    auto again = orderRow(ticket);
    LoadFreeTextOrder(db(), copy, loaded, *again, false, LoadedFreeTextSettings().distance);
    EXPECT_EQ(copy.txtBTicket, "");
    EXPECT_EQ(copy.cboVATCd, "T0");
    EXPECT_EQ(copy.txtPVTot, "0.00");
    EXPECT_EQ(copy.txtGTotal, "100.00");
    EXPECT_EQ(copy.lblPInvNo, "");
}

// The distance beside the billing postcode is shown in the unit given; the program's own unit is
// the other one and must not be read.
TEST_P(FreeTextTestBoth, DistancesAreShownInTheUnitGiven)
{
    // The customer's distance is set to 10, and the order's to 16.09344, which is 10 miles in
    // kilometres.
    db().Execute("UPDATE Customers SET BDist = 10 WHERE CuRef = 'ACME01'");
    const int32_t ticket = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    db().Execute("UPDATE So SET BDist = 16.09344 WHERE SoNo = ?", {vb::Variant(ticket)});
    // Each lambda loads its row with the unit given and returns only the distance label.
    const auto customer = [&](const core::DistanceUnit& unit) {
        FreeTextScreen s = newFreeText(QString());
        auto rs = customerRow(QStringLiteral("ACME01"));
        LoadFreeTextCustomer(db(), s, *rs, unit);
        return s.lblBSlDist;
    };
    const auto order = [&](const core::DistanceUnit& unit) {
        FreeTextScreen s;
        FreeTextState st;
        auto so = orderRow(ticket);
        LoadFreeTextOrder(db(), s, st, *so, true, unit);
        return s.lblBSlDist;
    };
    struct Case {
        const char* routine;
        const char* programUnit;
        core::DistanceUnit given;
        std::function<QString(const core::DistanceUnit&)> run;
        const char* expected;
    };
    // Traced: 10 km in miles is 10 / 1.609344 = 6.21; in kilometres it shows 10.00. 16.09344 in
    // miles is 10, and the factor 1.5 makes it 15.00. An empty unit shows kilometres without the
    // factor: 16.09.
    const Case cases[] = {
        {"LoadFreeTextCustomer in miles", "K", {"M", 1.0}, customer, "6.21 Miles"},
        {"LoadFreeTextCustomer in kilometres", "M", {"K", 1.0}, customer, "10.00 Km"},
        {"LoadFreeTextOrder in miles, with the factor given", "K", {"M", 1.5}, order, "15.00 Miles"},
        {"LoadFreeTextOrder in kilometres", "M", {"", 1.5}, order, "16.09 Km"},
    };
    // The program's unit and factor are saved and put back after the loop, because every case
    // overwrites them.
    const QString unitBefore = core::gDistUnit;
    const double factorBefore = core::gDistFactor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // The program's unit is set to the opposite of the one given and its factor to 2, so a
        // routine that read either would show a different figure.
        core::gDistUnit = QString::fromLatin1(c.programUnit);
        core::gDistFactor = 2;
        EXPECT_EQ(c.run(c.given), c.expected);
    }
    core::gDistUnit = unitBefore;
    core::gDistFactor = factorBefore;
}

// The order's and its price line's declarations against So and SOItems in the company's own
// schema: every column is declared or left out with a reason, and none is both.
TEST_P(FreeTextTestBoth, EveryColumnOfSoAndItsLineIsDeclaredOrLeftOutWithAReason)
{
    // An empty list is the pass; each entry names a column that is neither declared nor left out,
    // or is both.
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SO", FreeTextColumns(), FreeTextUnboundColumns()), QStringList());
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SOItems", core::StoredPriceLineColumns(),
                                                  core::StoredPriceLineUnboundColumns()),
              QStringList());
}

TEST_P(FreeTextTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    // A second company whose VAT rate and payment type differ from the program's, and a house
    // account and station of the settings given: each routine reads and writes there only. The
    // program's company stays locked by another station, so a save taking the program's lock
    // would wait and ask.
    testsupport::TempCompany other(true, backend());
    db::Database& d = other.db();
    d.Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATCode = 'T1'");
    d.Execute("UPDATE PmtTypes SET [Desc] = 'Cash Sale' WHERE PmtTypesNo = 1");
    // STN9 holds the program's lock, so a save that took that lock would raise questions, and the
    // empty scripted modals would report them.
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    // TILL and STN2 are the settings' house account and station; ClearFreeTextOrder later puts
    // TILL in the customer box.
    const FreeTextSettings settings{QStringLiteral("TILL"), QStringLiteral("STN2")};
    // Row counts, the sum of balances and the lock holder of a database, compared before and after
    // to prove that nothing in the program's company changed.
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT Count(*) FROM SOItems", "SELECT Count(*) FROM AddrHist",
                                "SELECT Count(*) FROM Customers", "SELECT Sum(Bal) FROM Customers", "SELECT iD FROM [LOCK]"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());
    auto otherBal = [&] { return d.Value("SELECT Bal FROM Customers WHERE CuRef = 'FT01'").toDouble(); };

    FreeTextScreen s = newFreeText();
    s.cboPType = QStringLiteral("Cash Sale");
    // With T1 at 17.5 in the second company, a net of 100 gives 17.50 VAT.
    CalcFreeTextTotals(d, s);
    EXPECT_EQ(s.txtPVTot, "17.50");
    FreeTextState st;
    FreeTextSaveResult saved;
    {
        ui::ScriptedModals none;
        saved = SaveFreeTextOrder(d, settings, s, st, false, core::Tell);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_TRUE(saved.saved);
    // "Cash Sale" is the second company's name for payment type 1, so 1 is stored; the line
    // carries the 17.5 rate, and FT01's balance there becomes 100 + 17.5 = 117.50.
    EXPECT_EQ(d.Value("SELECT PmtTypesNo FROM So WHERE SoNo = ?", {vb::Variant(saved.ticket)}).toLong(), 1);
    EXPECT_EQ(d.Value("SELECT VATRate FROM SOItems WHERE SoNo = ?", {vb::Variant(saved.ticket)}).toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(otherBal(), 117.5);
    EXPECT_EQ(d.Value("SELECT iD FROM [LOCK]").toString(), "");
    EXPECT_EQ(ShowFreeTextAccountStatus(d, s).picture.name, "gry");

    FreeTextScreen loaded;
    FreeTextState loadedState;
    auto so = d.OpenRecordset("SELECT * FROM So WHERE SoNo = ?", {vb::Variant(saved.ticket)});
    // The order is read from the second company and its recordset is closed before the customer
    // row is opened; the stored stamp read back equals the one the save left in the state.
    LoadFreeTextOrder(d, loaded, loadedState, *so, true, LoadedFreeTextSettings().distance);
    so->Close();
    EXPECT_EQ(loaded.txtBCompany, "Turner Joinery");
    EXPECT_EQ(loaded.cboPType, "Cash Sale");
    EXPECT_EQ(loaded.txtGTotal, "117.50");
    EXPECT_EQ(loaded.lblPBalance, "\u00A3117.50");
    EXPECT_EQ(loadedState.storedStamp, st.storedStamp);

    FreeTextScreen again = newFreeText(QString());
    auto customer = d.OpenRecordset("SELECT * FROM Customers WHERE CuRef = 'FT01'");
    // Loading the customer from the second company shows that company's payment type name and
    // balance.
    LoadFreeTextCustomer(d, again, *customer, LoadedFreeTextSettings().distance);
    EXPECT_EQ(again.cboPType, "Cash Sale");
    EXPECT_EQ(again.lblPBalance, "\u00A3117.50");
    customer->Close();

    // Clearing retires the order in the second company: TILL comes back as the customer, FT01's
    // balance returns to 0, the row is marked "Y" and the lock is freed.
    EXPECT_EQ(ClearFreeTextOrder(d, settings, loaded, loadedState), ClearOutcome::Cleared);
    EXPECT_EQ(loaded.txtBCustRef, "TILL");
    EXPECT_DOUBLE_EQ(otherBal(), 0);
    EXPECT_EQ(d.Value("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(saved.ticket)}).toString(), "Y");
    EXPECT_EQ(d.Value("SELECT iD FROM [LOCK]").toString(), "");

    // The program's company still shows the figures it had before.
    EXPECT_EQ(figures(db()), programBefore);
}

TEST_P(FreeTextTestBoth, APaidAmountWithThousandsIsReadInFull)
{
    FreeTextScreen s = newFreeText(QStringLiteral("ACME01"));
    // A net of 1500 at T1 20% gives 1800 gross, which the paid label shows with a thousands
    // separator.
    s.txtPNTot = QStringLiteral("1500");
    CalcFreeTextTotals(db(), s);
    SetFreeTextPaid(s, true);
    FreeTextState st;
    st.newCustomer = false;
    s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'");
    const int32_t ticket = save(s, st);
    EXPECT_EQ(number("SELECT PaidAmt FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), 1800.0);

    FreeTextScreen loaded;
    FreeTextState ls;
    ls.newCustomer = false; // as the ticket entry leaves it
    auto so = orderRow(ticket);
    LoadFreeTextOrder(db(), loaded, ls, *so, true, LoadedFreeTextSettings().distance);
    // The label reads "£1,800.00", and the resave must read all of it as 1800 rather than stopping
    // at the comma, so PaidAmt stays 1800 and the balance stays 0.
    EXPECT_EQ(loaded.lblPPaidAmount, "\u00A31,800.00");
    EXPECT_EQ(save(loaded, ls), ticket);
    EXPECT_EQ(number("SELECT PaidAmt FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), 1800.0);
    EXPECT_EQ(balance("ACME01"), 0.0);
}

TEST_P(FreeTextTestBoth, TotalsFromTheNetAmountAndTheCodesRate)
{
    // T8 is given a rate of 17.5 so that its result can be worked out.
    db().Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATCode = 'T8'");
    struct Case {
        const char* net;
        const char* code;
        const char* vat;
        const char* total;
    } cases[] = {
        {"100", "T8", "17.50", "117.50"}, {"100", "T1", "20.00", "120.00"}, {"100", "ZZ", "0.00", "100.00"},
        {"", "T1", "0.00", "0.00"},       {"12.34abc", "T5", "0.62", "12.96"},
    };
    // Traced: 100 at 17.5% gives 17.50 and 117.50; at T1, 20.00 and 120.00; the unknown code ZZ
    // gives 0.00 VAT; an empty net gives 0.00 for both; "12.34abc" is read as 12.34, and with T5's
    // VAT of 0.62 the total is 12.96.
    for (const Case& c : cases) {
        FreeTextScreen s;
        s.txtPNTot = QString::fromLatin1(c.net);
        s.cboVATCd = QString::fromLatin1(c.code);
        CalcFreeTextTotals(db(), s);
        EXPECT_EQ(s.txtPVTot, c.vat) << c.net << " " << c.code;
        EXPECT_EQ(s.txtGTotal, c.total) << c.net << " " << c.code;
    }
    // The description allows 150 characters: an empty one leaves 150, and 150 typed leaves 0.
    EXPECT_EQ(CharactersLeft(QString()), 150);
    EXPECT_EQ(CharactersLeft(QString(150, QLatin1Char('x'))), 0);
}

TEST_P(FreeTextTestBoth, ClearingASectionOrTheWholeForm)
{
    // The non-account customer reference is set to CASHSALE, which the cleared forms below show as
    // their customer.
    core::gDefNonAcCuRef = QStringLiteral("CASHSALE");
    FreeTextScreen filled = newFreeText();
    filled.txtBTicket = QStringLiteral("42");
    filled.txtBExchSO = QStringLiteral("7");
    SetFreeTextPaid(filled, true);
    filled.chkUpdCust = true;

    FreeTextScreen all = filled;
    FreeTextState st;
    st.newOrder = false;
    st.updCust = true;
    // "ALL" empties every listed field but keeps the ticket number, and the VAT drop-down keeps
    // T1. The paid and update-customer ticks are cleared, and the state becomes a new order with
    // updCust off.
    ClearFreeTextSection(LoadedFreeTextSettings(), all, st, QStringLiteral("ALL"), true);
    EXPECT_EQ(all.txtBTicket, "42");
    EXPECT_EQ(all.txtBCustRef, "CASHSALE");
    for (auto field : {&FreeTextScreen::txtBContactName, &FreeTextScreen::txtBCompany, &FreeTextScreen::txtBPostCode,
                       &FreeTextScreen::txtBAddress1, &FreeTextScreen::cboBAddress2, &FreeTextScreen::cboBAddress3,
                       &FreeTextScreen::txtBTelephone, &FreeTextScreen::txtBMobile, &FreeTextScreen::txtBExchSO,
                       &FreeTextScreen::txtCNotes, &FreeTextScreen::txtBNotes, &FreeTextScreen::txtPDesc,
                       &FreeTextScreen::txtPNTot, &FreeTextScreen::txtPVTot, &FreeTextScreen::txtGTotal,
                       &FreeTextScreen::txtPPaidDt, &FreeTextScreen::lblPPaidAmount})
        EXPECT_EQ(all.*field, "");
    EXPECT_EQ(all.cboVATCd, "T1"); // a drop-down list keeps its choice
    EXPECT_FALSE(all.chkPPaid);
    EXPECT_FALSE(all.chkUpdCust);
    EXPECT_FALSE(st.updCust);
    EXPECT_TRUE(st.newOrder);

    FreeTextScreen pay = filled;
    FreeTextState payState;
    payState.newOrder = false;
    // "PAY" clears the payment and the price line only; the contact, ticket, exchange and
    // update-customer tick stay, yet the state is still marked as a new order.
    ClearFreeTextSection(LoadedFreeTextSettings(), pay, payState, QStringLiteral("PAY"), false);
    EXPECT_FALSE(pay.chkPPaid);
    EXPECT_EQ(pay.txtPNTot, "");
    EXPECT_EQ(pay.txtPDesc, "");
    EXPECT_EQ(pay.txtPPaidDt, "");
    EXPECT_EQ(pay.txtBContactName, "Fay Turner");
    EXPECT_EQ(pay.txtBTicket, "42");
    EXPECT_EQ(pay.txtBExchSO, "7");
    EXPECT_EQ(pay.txtBCustRef, "CASHSALE");
    EXPECT_TRUE(pay.chkUpdCust);
    EXPECT_TRUE(payState.newOrder);
}

// ---- Retiring an order and the two forms' shared retired rows ----------------------------------

TEST_P(FreeTextTestBoth, ClearRetiresTheOrderTakesBackItsBalanceAndOnlyTheFreeTextSaveReusesIt)
{
    FreeTextScreen s = newFreeText(QStringLiteral("ACME01"));
    s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'");
    FreeTextState st;
    st.newCustomer = false;
    // An order of 120 for the existing ACME01, with its stored Upd so that no question is asked.
    const int32_t ticket = save(s, st);
    EXPECT_EQ(balance("ACME01"), 120.0);
    const QString date = text("SELECT [Date] FROM So WHERE SoNo = ?", {vb::Variant(ticket)});

    // Clearing keeps the ticket on the form but empties the price line and puts the house account
    // back. ACME01 loses the 120, the line is deleted, and the row is marked "Y"; it keeps its
    // Active and Date but loses its billing contact.
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), s, st), ClearOutcome::Cleared);
    EXPECT_EQ(s.txtBTicket, QString::number(ticket));
    EXPECT_EQ(s.txtPDesc, "");
    EXPECT_EQ(s.txtBCustRef, "HOUSE");
    EXPECT_EQ(balance("ACME01"), 0.0);
    EXPECT_EQ(count("SOItems", "SoNo = ?", {vb::Variant(ticket)}), 0);
    auto so = orderRow(ticket);
    EXPECT_EQ((*so)["Cleared"].toString(), "Y");
    EXPECT_EQ((*so)["Active"].toLong(), ticket);
    EXPECT_EQ((*so)["Date"].toString(), date);
    EXPECT_EQ((*so)["BContact"].toString(), "");
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
    // Cleared twice takes nothing back twice.
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), s, st), ClearOutcome::NoTicket);
    EXPECT_EQ(balance("ACME01"), 0.0);

    // The sales order save passes over a row the free-text form retired ...
    sales::OrderScreen order = newOrder();
    sales::OrderState orderState;
    // The sales order save gets a ticket other than the row the free-text form retired.
    sales::SaveSO(db(), sales::LoadedOrderSettings(), order, orderState);
    EXPECT_NE(order.txtBTicket, ticket);
    // ... which the next free-text order takes.
    FreeTextScreen next = newFreeText(QStringLiteral("NEW02"));
    FreeTextState nextState;
    // The next free-text save reuses the retired row and sets its Cleared back to " ".
    EXPECT_EQ(save(next, nextState), ticket);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), " ");

    // An invoiced order is not cleared: its line belongs to the invoice.
    db().Execute("UPDATE So SET InvNo = 5 WHERE SoNo = ?", {vb::Variant(ticket)});
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), next, nextState), ClearOutcome::Invoiced);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), " ");
    EXPECT_EQ(balance("NEW02"), 120.0);
    EXPECT_EQ(next.txtPDesc, "Sand, 2 bulk bags");

    // A skip-hire order is the sales order form's to retire.
    FreeTextScreen skip = newFreeText();
    // The ticket of the skip-hire order just saved; clearing it from this form reports OtherKind
    // and leaves both the row and the form as they were.
    skip.txtBTicket = QString::number(order.txtBTicket);
    FreeTextState skipState;
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), skip, skipState), ClearOutcome::OtherKind);
    EXPECT_NE(text("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(order.txtBTicket)}), "Y");
    EXPECT_EQ(skip.txtPDesc, "Sand, 2 bulk bags");
}

// ---- A cash sale, the balance of a customer changed, a skip out -------------------------------

// The form opens on the house account: a cash sale saved under it is neither refused as a taken
// reference nor written over the house account, and is stored as a free-text order of its day,
// paid in full.
TEST_P(FreeTextTestBoth, ACashSaleOnTheHouseAccountIsStoredAsAPaidOrderOfItsDay)
{
    // HOUSE is the house account; st is left at its defaults, which mark a new customer, as the
    // comment on its line says.
    FreeTextScreen s = newFreeText(QStringLiteral("HOUSE"));
    s.txtPNTot = QStringLiteral("60.00");
    CalcFreeTextTotals(db(), s);
    SetFreeTextPaid(s, true);
    FreeTextState st; // as the emptied form leaves it: a new customer
    const int32_t ticket = save(s, st);
    ASSERT_GT(ticket, 0);
    auto so = orderRow(ticket);
    // 60 net plus 20% VAT is 72, stored as paid in full with status 25 and dated today.
    const std::pair<const char*, QString> expected[] = {
        {"Ty", "F"}, {"Date", today()}, {"DDate", today()}, {"CuRef", "HOUSE"}, {"BContact", "Fay Turner"},
        {"Paid", "True"}, {"PaidAmt", "72"}, {"PmtStatus", "25"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ((*so)[QLatin1String(column)].toString(), value) << column;
    // The house account's own row keeps its name and empty contact; it is not overwritten by the
    // form's details.
    EXPECT_EQ(text("SELECT BName FROM Customers WHERE CuRef = 'HOUSE'"), "Cash Sales");
    EXPECT_EQ(text("SELECT BContact FROM Customers WHERE CuRef = 'HOUSE'"), "");
    EXPECT_EQ(balance("HOUSE"), 0.0);
    EXPECT_EQ(count("Customers", "CuRef = 'HOUSE'"), 1);

    // Saved again unpaid: now it is owed on the house account, and outstanding.
    SetFreeTextPaid(s, false);
    EXPECT_EQ(save(s, st), ticket);
    EXPECT_EQ(balance("HOUSE"), 72.0);
    EXPECT_EQ(number("SELECT PmtStatus FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), 5);
}

// An order moved to another customer gives the first its amount back; a payment status written
// off stays written off; a skip still out with a retired order comes back into the yard once.
TEST_P(FreeTextTestBoth, BalancesAndTheSkipFollowWhatIsStored)
{
    FreeTextScreen s = newFreeText(QStringLiteral("ACME01"));
    s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'");
    FreeTextState st;
    st.newCustomer = false;
    const int32_t ticket = save(s, st);
    EXPECT_EQ(balance("ACME01"), 120.0);

    const double jones = balance("JONESR");
    // Moving the order to JONESR gives ACME01 its 120 back and raises JONESR's balance by 120 from
    // what it was.
    s.txtBCustRef = QStringLiteral("JONESR");
    s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'JONESR'");
    EXPECT_EQ(save(s, st), ticket);
    EXPECT_EQ(balance("ACME01"), 0.0);
    EXPECT_EQ(balance("JONESR"), jones + 120.0);
    // A payment status of 10 is set directly; after a load and a resave it stays 10 instead of
    // becoming the unpaid status.
    db().Execute("UPDATE So SET PmtStatus = 10 WHERE SoNo = ?", {vb::Variant(ticket)});
    auto rs = orderRow(ticket);
    LoadFreeTextOrder(db(), s, st, *rs, true, LoadedFreeTextSettings().distance);
    // The recordset is released before the save, since the load no longer needs it.
    rs.reset();
    EXPECT_EQ(save(s, st), ticket);
    EXPECT_EQ(number("SELECT PmtStatus FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), 10);

    // A row of another form with its 6yd skip out, taken up by the free-text form and retired.
    const int32_t out = addOrder(QStringLiteral(""), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    const long inYard = number("SELECT InYard FROM Types WHERE TypesNo = 3");
    FreeTextScreen o = newFreeText(QStringLiteral("ACME01"));
    o.txtBTicket = QString::number(out);
    FreeTextState os;
    rs = orderRow(out);
    LoadFreeTextOrder(db(), o, os, *rs, true, LoadedFreeTextSettings().distance);
    rs.reset();
    os.newCustomer = false;
    // Saved as a free-text order, it keeps its status, so the yard count does not move.
    EXPECT_EQ(save(o, os), out);
    EXPECT_EQ(number("SELECT InYard FROM Types WHERE TypesNo = 3"), inYard) << "a save that keeps the status moves nothing";
    // Clearing retires the order and brings its skip back: InYard rises by one, and the order's
    // status becomes 5.
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), o, os), ClearOutcome::Cleared);
    EXPECT_EQ(number("SELECT InYard FROM Types WHERE TypesNo = 3"), inYard + 1);
    EXPECT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {vb::Variant(out)}), 5);
    // A second clear finds no ticket and moves no skip.
    EXPECT_EQ(ClearFreeTextOrder(db(), LoadedFreeTextSettings(), o, os), ClearOutcome::NoTicket);
    FreeTextScreen next = newFreeText(QStringLiteral("NEW03"));
    FreeTextState nextState;
    // The next new order takes over the retired row, and the yard count is not moved a second
    // time.
    EXPECT_EQ(save(next, nextState), out) << "the retired row taken over";
    EXPECT_EQ(number("SELECT InYard FROM Types WHERE TypesNo = 3"), inYard + 1) << "the skip moved once";
}
