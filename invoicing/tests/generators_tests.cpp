// The four invoice runs over one small company: headers, lines, totals, order marks and the run
// log of each, dummy runs and their numbers, and what a run that cannot go on leaves.
#include "core/settings.h"
#include <QRegularExpression>
#include "core/text.h"
#include "inv_fixture.h"
#include "invoicing/generator.h"
#include "testsupport/backends.h"
#include "testsupport/coverage.h"

#include <tuple>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

// The period is the whole of March 2026; runs that are given no other invoice date date their
// headers 31/03/2026.
const QString kFrom = QStringLiteral("01/03/2026");
const QString kTo = QStringLiteral("31/03/2026");
// Column heading of the logs written by the by-customer and both per-order runs; its trailing
// spaces are part of the expected line, so a log heading compares equal only with them.
const QString kCols111 = QStringLiteral("  Ref       InvNo Itm   Ticket    Date    Details                   Amount Delivery Address")
    + QString(20, QLatin1Char(' '));
// Column heading of the house-for-period log, whose rule lines are 104 wide; it has no InvNo
// column, a Del Date column, and Details last.
const QString kCols104 = QStringLiteral(" Ref       Itm   Ticket  Del Date  Skip                      Amount Details") + QString(29, QLatin1Char(' '));

// One small company of six customers and eleven orders; the orders are numbered 1 to 11 in the
// order they are made here.
class Runs : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        // The label goes in front of custom values only where a run writes it: headers show "PO:
        // PO77" and the house-for-period lines "PO: C9", while the by-customer and per-order lines
        // keep the bare value.
        core::SetOpt(QStringLiteral("#Global"), QStringLiteral("CustomLabel"), QStringLiteral("PO: "));
        // Reference, on account, name, billing address, postcode, Sage reference. ACME's five
        // parts show the split: Address2 to Address4 take "12 Station Road", "Northbridge" and
        // "Westshire", and Address5 takes "England, Uk".
        customer("ACME", true, "Acme Ltd", "12 station road, northbridge, westshire, england, uk", "NB1 2AB", Variant("ACME-S"));
        // BETA's empty Sage reference and GAMMA's null one: the by-customer run puts the customer
        // reference in SageACRef for both, and the per-order run leaves it empty.
        customer("BETA", true, "Beta Builders", "Unit 2, Mill Lane", "NB2 3CD", Variant(""));
        customer("GAMMA", true, "Gamma", "Gamma House", "NB4", Variant::null());
        // CASH, CASH2 and HOUSE are not on account, so only the house runs take their orders;
        // HOUSE is the customer the house-for-period run bills.
        customer("CASH", false, "Cash Customer", "5 low road, eastmere", "EM1 1AA", Variant(""));
        // CASH2 has no name, a one-part address and no postcode; order 8's own billing details
        // stand in for them in the house per-order run.
        customer("CASH2", false, "", "Flat 1", "", Variant(""));
        customer("HOUSE", false, "Cash Sales", "Yard Office, Depot Road, Northbridge", "NB9 9ZZ", Variant(""));
        // 1-3 ACME (2 delivered before its order date's month, 3 paid), 4 and 10 BETA, 5 delivered
        // after the period, 6 without price lines, 7, 8 and 11 not on account, 9 invoiced already.
        order({"ACME", "02/03/2026", "05/03/2026", {{"Skip hire 8yd", 150.0, 30.0}, {"Tonnage", 40.0, 8.0}}, "12 oak lane, northbridge", "PO77"});
        // Fields: customer, order date, delivery date, price lines (description, amount, VAT),
        // delivery address, custom value, paid, invoice number. Order 2 is ordered in February but
        // delivered 03/03, so the by-customer run takes it with that date, and the per-order run
        // dates it 27/02.
        order({"ACME", "27/02/2026", "03/03/2026", {{"Skip hire 6yd", 120.0, 24.0}}});
        // Order 3 is paid and has no delivery date; its line carries the order date, and Excl Paid
        // drops it.
        order({"ACME", "10/03/2026", "", {{"Wait time", 15.0, 3.0}}, "", "", true});
        order({"BETA", "15/03/2026", "", {{"Skip hire 4yd", 90.0, 18.0}}, "3 mill lane"});
        order({"BETA", "25/03/2026", "02/04/2026", {{"Late", 10.0, 2.0}}});
        // Order 6 has no price lines, yet the account runs still make GAMMA an invoice for it and
        // mark it; the by-customer log does not show that invoice.
        order({"GAMMA", "20/03/2026", "", {}});
        // Order 7 mixes a zero VAT and a null VAT; both come out as 0.
        order({"CASH", "04/03/2026", "05/03/2026", {{"Skip hire 8yd", 150.0, 30.0}, {"Permit", 25.0, 0.0}, {"Tonnage", 60.0, Variant::null()}},
               "9 elm row", "C9"});
        NewOrder o8{"CASH2", "06/03/2026", "", {{"Skip hire 6yd", 120.0, 24.0}, {"Extra day", 10.0, 2.0}}};
        o8.bName = "Sam Smith";
        o8.bAdr = "flat 1, tower block, eastmere";
        o8.bPc = "EM2 2BB";
        order(o8);
        // Order 9 already carries invoice 3, so no run takes it, and its InvDate stays null.
        order({"ACME", "11/03/2026", "", {{"Old", 1.0, 1.0}}, "", "", false, Variant(3)});
        // A null invoice number counts as not invoiced, so order 10 becomes BETA's second line.
        order({"BETA", "12/03/2026", "", {{"Grab hire", 70.0, 14.0}}, "", "", false, Variant::null()});
        // Order 11 has no price lines. The house-for-period run marks it with its one invoice, but
        // the house per-order run skips it.
        order({"CASH", "08/03/2026", "", {}});
    }

    // rows() gives each row as its columns joined by '|', with a null shown as "<null>"; ordering
    // by number makes the list order fixed on both backends.
    QStringList headers()
    {
        return rows(QStringLiteral("SELECT InvoiceNumber, InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, "
                                   "ACRef, SageACRef, CompLink, Custom, SoNo FROM Inv_Hdr ORDER BY InvoiceNumber"));
    }
    QStringList lines()
    {
        return rows(QStringLiteral("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, Custom FROM Inv_Items "
                                   "ORDER BY InvoiceNumber, ItemNo"));
    }
    // Each order's invoice number and invoice date; 0 and "<null>" mean the order was left
    // untouched.
    QStringList marks() { return rows(QStringLiteral("SELECT SoNo, InvNo, InvDate FROM So ORDER BY SoNo")); }
};

using RunsBoth = testsupport::OnBothBackends<Runs>;
// RunsBoth is Runs on the two backends; DummyRunsFollowTheCounter reads backend() to expect each
// backend's numbers.
CV_BOTH_BACKENDS(RunsBoth);

TEST_P(RunsBoth, AccountByCustomerMakesOneInvoicePerCustomer)
{
    // run() takes the kind and the period, then dummy, customer, Excl Paid and invoice date; it
    // returns whether it ran, the invoice numbers made and the log lines.
    const auto r = run(GeneratorKind::AccountByCustomer, kFrom, kTo);
    EXPECT_TRUE(r.ran);
    // Invoices are numbered in customer order, ACME 1, BETA 2 and GAMMA 3, and the empty company
    // starts at 1.
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(headers(), QStringList({
                             "1|31/03/2026|Acme Ltd|12 Station Road|Northbridge|Westshire|England, Uk|NB1 2AB|ACME|ACME-S|1|PO: PO77|0",
                             "2|31/03/2026|Beta Builders|Unit 2|Mill Lane|||NB2 3CD|BETA|BETA|1|<null>|0",
                             "3|31/03/2026|Gamma|Gamma House||||NB4|GAMMA|GAMMA|1|<null>|0",
                         }));
    // An order's first line holds the skip description and delivery address. Its later lines leave
    // Skip empty and put the description in Address. Every line is dated by the delivery date, or
    // by the order date when there is none.
    EXPECT_EQ(lines(), QStringList({
                           "1|1|05/03/2026|Skip hire 8yd|1|12 Oak Lane, Northbridge|150|30|PO77",
                           "1|2|05/03/2026||1|Tonnage|40|8|PO77",
                           "1|3|03/03/2026|Skip hire 6yd|2||120|24|",
                           "1|4|10/03/2026|Wait time|3||15|3|",
                           "2|1|15/03/2026|Skip hire 4yd|4|3 Mill Lane|90|18|",
                           "2|2|12/03/2026|Grab hire|10||70|14|",
                       }));
    // Marked with the day of the run; the order delivered after the period, the orders not on
    // account and the one invoiced before are left alone.
    EXPECT_EQ(marks(), QStringList({"1|1|07/04/2026", "2|1|07/04/2026", "3|1|07/04/2026", "4|2|07/04/2026", "5|0|<null>",
                                    "6|3|07/04/2026", "7|0|<null>", "8|0|<null>", "9|3|<null>", "10|2|07/04/2026", "11|0|<null>"}));
    // Log amounts include VAT: 150+30 gives 180.00, and ACME's total 180+48+144+18 is 390.00. The
    // grand total 390+192 is 582.00, and "3 Invoices" counts GAMMA's empty invoice without listing
    // it.
    EXPECT_EQ(r.log, QStringList({
                         "",
                         QString(111, '='),
                         "Tue 07/04/2026 10:15:30",
                         "Credit Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026",
                         kCols111,
                         QString(111, '-'),
                         " ACME            1   1        1 05/03/2026 Skip hire 8yd             180.00 12 Oak Lane, Northbridge",
                         "                    2                     Tonnage                    48.00",
                         "                    3        2 03/03/2026 Skip hire 6yd             144.00 ",
                         "                    4        3 10/03/2026 Wait time                  18.00 ",
                         "                                   ACME Invoice 1 31/03/2026 Total: 390.00",
                         "",
                         " BETA            2   1        4 15/03/2026 Skip hire 4yd             108.00 3 Mill Lane",
                         "                    2       10 12/03/2026 Grab hire                  84.00 ",
                         "                                   BETA Invoice 2 31/03/2026 Total: 192.00",
                         "",
                         "",
                         "                                 Generated 3 Invoices, Grand Total: 582.00",
                     }));
}

TEST_P(RunsBoth, AccountByCustomerHonoursCustomerAndPaid)
{
    // ACME only, excluding paid: order 3 drops out, leaving one invoice of three lines totalling
    // 180+48+144, which is 372.00; the heading gains "Ref: ACME".
    const auto r = run(GeneratorKind::AccountByCustomer, kFrom, kTo, false, "ACME", true);
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1}));
    EXPECT_EQ(rows("SELECT SoNo FROM Inv_Items ORDER BY ItemNo"), QStringList({"1", "1", "2"}));
    EXPECT_EQ(r.log.value(3), "Credit Accounts, From: 01/03/2026, To: 31/03/2026, Ref: ACME, Inv Date: 31/03/2026");
    // The summary line is right-aligned to 74 characters and says "Invoice" in the singular.
    EXPECT_EQ(r.log.last(), core::PadLeft("Generated 1 Invoice, Grand Total: 372.00", 74));
}

TEST_P(RunsBoth, HouseForPeriodPutsEveryNonAccountOrderOnOneInvoice)
{
    // Every non-account order goes on one invoice billed to HOUSE, whose three-part address fills
    // Address2 to Address4 and leaves Address5 empty.
    const auto r = run(GeneratorKind::HouseForPeriod, kFrom, kTo);
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1}));
    EXPECT_EQ(headers(), QStringList({"1|31/03/2026|Cash Sales|Yard Office|Depot Road|Northbridge||NB9 9ZZ|HOUSE|HOUSE|1|<null>|0"}));
    // A Null VAT is nothing; the label goes in front of the order's custom value.
    EXPECT_EQ(lines(), QStringList({
                           "1|1|05/03/2026|Skip hire 8yd|7|9 Elm Row|150|30|PO: C9",
                           "1|2|05/03/2026||7|Permit|25|0|PO: C9",
                           "1|3|05/03/2026||7|Tonnage|60|0|PO: C9",
                           "1|4|06/03/2026|Skip hire 6yd|8||120|24|<null>",
                           "1|5|06/03/2026||8|Extra day|10|2|<null>",
                       }));
    // Order 11 is marked with the same invoice although it gives no line.
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So WHERE InvNo = 1 ORDER BY SoNo"),
              QStringList({"7|1|07/04/2026", "8|1|07/04/2026", "11|1|07/04/2026"}));
    // Here every line of an order repeats its ticket and date, each order's first line names its
    // customer, and the heading adds the invoice number; 180+25+60+144+12 gives the total 421.00.
    EXPECT_EQ(r.log, QStringList({
                         "",
                         QString(104, '='),
                         "Tue 07/04/2026 10:15:30",
                         "",
                         "Non Trade Accounts, From: 01/03/2026, To: 31/03/2026, Ref: HOUSE, Inv Date: 31/03/2026, Invoice No: 1",
                         kCols104,
                         QString(104, '-'),
                         " CASH        1        7 05/03/2026 Skip hire 8yd             180.00 9 Elm Row",
                         "             2        7 05/03/2026                            25.00 Permit",
                         "             3        7 05/03/2026                            60.00 Tonnage",
                         " CASH2       4        8 06/03/2026 Skip hire 6yd             144.00 ",
                         "             5        8 06/03/2026                            12.00 Extra day",
                         "",
                         core::PadLeft("HOUSE: Invoice 1 31/03/2026 Total: 421.00", 67),
                     }));
}

TEST_P(RunsBoth, HouseForPeriodStopsWithoutTheHouseCustomer)
{
    // Without HOUSE the run must stop before writing anything, in real and dummy mode alike; the
    // snapshot taken after the delete is the state each attempt must leave.
    db().Execute("DELETE FROM Customers WHERE CuRef = 'HOUSE'");
    const QStringList before = snapshot();
    for (bool dummy : {false, true}) {
        try {
            run(GeneratorKind::HouseForPeriod, kFrom, kTo, dummy);
            // Reached only when run() returns instead of throwing RunRefused.
            ADD_FAILURE() << "the run went on";
        } catch (const invoicing::RunRefused& e) {
            EXPECT_EQ(e.text(), "The house account customer, HOUSE, does not exist: nothing was invoiced !");
        }
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(RunsBoth, AccountPerOrderMakesAnInvoiceForEachOrder)
{
    // One invoice per order: orders 1, 2, 3, 4, 6 and 10 get invoices 1 to 6 in order-number
    // order, and each header's SoNo names its order.
    const auto r = run(GeneratorKind::AccountPerOrder, kFrom, kTo);
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // The customer's own address reference only; an address of one part stays when the order has
    // no better one.
    EXPECT_EQ(headers(), QStringList({
                             "1|31/03/2026|Acme Ltd|12 Station Road|Northbridge|Westshire|England, Uk|NB1 2AB|ACME|ACME-S|1|PO: PO77|1",
                             "2|31/03/2026|Acme Ltd|12 Station Road|Northbridge|Westshire|England, Uk|NB1 2AB|ACME|ACME-S|1|<null>|2",
                             "3|31/03/2026|Acme Ltd|12 Station Road|Northbridge|Westshire|England, Uk|NB1 2AB|ACME|ACME-S|1|<null>|3",
                             "4|31/03/2026|Beta Builders|Unit 2|Mill Lane|||NB2 3CD|BETA||1|<null>|4",
                             "5|31/03/2026|Gamma|Gamma House||||NB4|GAMMA||1|<null>|6",
                             "6|31/03/2026|Beta Builders|Unit 2|Mill Lane|||NB2 3CD|BETA||1|<null>|10",
                         }));
    // Every line of an order here repeats the description, delivery address and date, and is dated
    // by the order date: order 1 shows 02/03, not its delivery date 05/03. The lines keep the bare
    // custom value, and invoice 5, for order 6, has no line.
    EXPECT_EQ(lines(), QStringList({
                           "1|1|02/03/2026|Skip hire 8yd|1|12 Oak Lane, Northbridge|150|30|PO77",
                           "1|2|02/03/2026|Tonnage|1|12 Oak Lane, Northbridge|40|8|PO77",
                           "2|1|27/02/2026|Skip hire 6yd|2||120|24|",
                           "3|1|10/03/2026|Wait time|3||15|3|",
                           "4|1|15/03/2026|Skip hire 4yd|4|3 Mill Lane|90|18|",
                           "6|1|12/03/2026|Grab hire|10||70|14|",
                       }));
    // Marked with the invoice date.
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So WHERE InvDate = '31/03/2026' ORDER BY SoNo"),
              QStringList({"1|1|31/03/2026", "2|2|31/03/2026", "3|3|31/03/2026", "4|4|31/03/2026", "6|5|31/03/2026", "10|6|31/03/2026"}));
    // The per-order heading is framed by 90 asterisks and stamped without weekday or seconds; no
    // dashed rule follows the column heading.
    EXPECT_EQ(r.log.mid(0, 7), QStringList({"", QString(90, '*'), "07/04/2026 10:15",
                                            "Credit Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026",
                                            QString(90, '*'), "", kCols111}));
    // Each invoice ends with a right-aligned total line that carries no customer reference; 180+48
    // gives 228.00.
    EXPECT_EQ(r.log.mid(7, 3), QStringList({
                                   " ACME            1   1        1 02/03/2026 Skip hire 8yd             180.00 12 Oak Lane, Northbridge",
                                   "                    2        1 02/03/2026 Tonnage                    48.00 12 Oak Lane, Northbridge",
                                   core::PadLeft(" Invoice 1 31/03/2026 Total: 228.00", 74),
                               }));
    EXPECT_EQ(r.log.size(), 7 + 7);
}

// Per order, the chosen customer and Excl Paid narrow the run as they do by customer.
TEST_P(RunsBoth, AccountPerOrderHonoursCustomerAndPaid)
{
    // The customer chosen (empty for all), Excl Paid, and the orders expected to be invoiced, in
    // invoice order.
    struct Case {
        const char* customer;
        bool excludePaid;
        QStringList invoiced;
    };
    const Case cases[] = {
        {"", false, {"1", "2", "3", "4", "6", "10"}},
        {"", true, {"1", "2", "4", "6", "10"}},
        {"ACME", false, {"1", "2", "3"}},
        {"BETA", true, {"4", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + (c.excludePaid ? " excluding paid" : ""));
        // Each case starts with no invoices and every order but 9 uninvoiced, so no case sees what
        // an earlier one made; order 9 stays invoiced and is left out of every run.
        db().Execute("DELETE FROM Inv_Hdr");
        db().Execute("DELETE FROM Inv_Items");
        db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo <> 9");
        run(GeneratorKind::AccountPerOrder, kFrom, kTo, false, c.customer, c.excludePaid);
        // The headers' orders and the marked orders must both match the case, so an order is
        // invoiced exactly when it is marked.
        EXPECT_EQ(rows("SELECT SoNo FROM Inv_Hdr ORDER BY InvoiceNumber"), c.invoiced);
        EXPECT_EQ(rows("SELECT SoNo FROM So WHERE InvNo > 0 AND SoNo <> 9 ORDER BY SoNo"), c.invoiced);
    }
}

TEST_P(RunsBoth, HousePerOrderBillsEachOrderToItsCustomer)
{
    // Each non-account order becomes an invoice to its own customer: order 7 to CASH and order 8
    // to CASH2.
    const auto r = run(GeneratorKind::HousePerOrder, kFrom, kTo);
    // The order without price lines is not taken.
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1, 2}));
    // CASH2's own address has one part, so order 8's billing name, address and postcode make the
    // header.
    EXPECT_EQ(headers(), QStringList({
                             "1|31/03/2026|Cash Customer|5 Low Road|Eastmere|||EM1 1AA|CASH|CASH|1|PO: C9|7",
                             "2|31/03/2026|Sam Smith|Flat 1|Tower Block|Eastmere||EM2 2BB|CASH2|CASH2|1|<null>|8",
                         }));
    EXPECT_EQ(lines(), QStringList({
                           "1|1|04/03/2026|Skip hire 8yd|7|9 Elm Row|150|30|C9",
                           "1|2|04/03/2026|Permit|7|9 Elm Row|25|0|C9",
                           "1|3|04/03/2026|Tonnage|7|9 Elm Row|60|0|C9",
                           "2|1|06/03/2026|Skip hire 6yd|8||120|24|",
                           "2|2|06/03/2026|Extra day|8||10|2|",
                       }));
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So WHERE InvNo > 0 AND SoNo <> 9 ORDER BY SoNo"),
              QStringList({"7|1|31/03/2026", "8|2|31/03/2026"}));
    // The heading reads "Non-Trade Accounts", where the house-for-period run writes "Non Trade
    // Accounts". Order 8's log lines show its billing address although their Address column is
    // empty. Totals: 180+25+60 is 265.00 and 144+12 is 156.00.
    EXPECT_EQ(r.log, QStringList({
                         "",
                         QString(90, '*'),
                         "07/04/2026 10:15",
                         "Non-Trade Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026",
                         QString(90, '*'),
                         "",
                         kCols111,
                         " CASH            1   1        7 04/03/2026 Skip hire 8yd             180.00 9 Elm Row",
                         "                    2        7 04/03/2026 Permit                     25.00 9 Elm Row",
                         "                    3        7 04/03/2026 Tonnage                    60.00 9 Elm Row",
                         core::PadLeft(" Invoice 1 31/03/2026 Total: 265.00", 74),
                         " CASH2           2   1        8 06/03/2026 Skip hire 6yd             144.00 Flat 1, Tower Block, Eastmere",
                         "                    2        8 06/03/2026 Extra day                  12.00 Flat 1, Tower Block, Eastmere",
                         core::PadLeft(" Invoice 2 31/03/2026 Total: 156.00", 74),
                     }));
}

// A dummy run writes nothing and numbers its invoices as the real run then does.
struct DummyCase {
    // The run kind, and the invoice numbers its dummy and real runs must both give.
    GeneratorKind kind;
    std::vector<int32_t> numbers; // after invoices 1 .. 57
};

// Parameterised by case and backend together, so backend() reads the backend half of the tuple.
class DummyRuns : public Runs, public ::testing::WithParamInterface<std::tuple<DummyCase, testsupport::Backend>> {
protected:
    testsupport::Backend backend() const override { return std::get<1>(GetParam()); }
};

TEST_P(DummyRuns, ForeseeTheNumbers)
{
    const DummyCase& c = std::get<0>(GetParam());
    // With invoices 1 to 57 on file, the first new number is 58.
    invoicesOnFile(57);
    const QStringList before = snapshot();
    const auto dummy = run(c.kind, kFrom, kTo, true);
    // The dummy run must leave every table as it found it.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(dummy.invoices, c.numbers);
    // The real run after the dummy one gets the same numbers, so the dummy run used none of them
    // up.
    const auto real = run(c.kind, kFrom, kTo, false);
    EXPECT_EQ(real.invoices, c.numbers);
    // The dummy log is the real one with the dummy marks.
    QStringList shown = dummy.log;
    // Strips a trailing dummy mark in either of its two forms, with the spaces before it, from
    // every log line.
    shown.replaceInStrings(QRegularExpression("(\\s+DUMMY RUN|\\s+\\*\\*\\*\\* D U M M Y   R U N \\*\\*\\*\\*)$"), QString());
    if (c.kind == GeneratorKind::AccountByCustomer)
        shown.removeAt(3); // the empty line after the dummy mark
    EXPECT_EQ(shown, real.log);
}

// Four kinds on two backends make eight instances. From 58, numbering gives one invoice per
// customer for AccountByCustomer and one per order for AccountPerOrder, one invoice for
// HouseForPeriod and two for HousePerOrder.
INSTANTIATE_TEST_SUITE_P(Generators, DummyRuns,
                         ::testing::Combine(::testing::Values(DummyCase{GeneratorKind::AccountByCustomer, {58, 59, 60}},
                                                              DummyCase{GeneratorKind::AccountPerOrder, {58, 59, 60, 61, 62, 63}},
                                                              DummyCase{GeneratorKind::HouseForPeriod, {58}},
                                                              DummyCase{GeneratorKind::HousePerOrder, {58, 59}}),
                                            ::testing::Values(testsupport::Backend::File, testsupport::Backend::Server)));

// The newest invoices deleted: on a file the counter stands above the highest number on file, on
// a server the numbers run on from the highest; either way the dummy run shows the numbers the
// real run gives, and an empty file starts at 1.
TEST_P(RunsBoth, DummyRunsFollowTheCounter)
{
    // A dummy run on an empty company foresees invoice 1.
    EXPECT_EQ(run(GeneratorKind::HouseForPeriod, kFrom, kTo, true).invoices, (std::vector<int32_t>{1}));
    invoicesOnFile(57);
    // Invoices 51 to 57 are deleted, leaving 50 as the highest number on file.
    db().Execute("DELETE FROM Inv_Hdr WHERE InvoiceNumber > 50");
    // On a file the numbers go on from the counter, 57+1 and 57+2; on a server they go on from the
    // highest number left, 50+1 and 50+2.
    const std::vector<int32_t> numbers = backend() == testsupport::Backend::File ? std::vector<int32_t>{58, 59}
                                                                                  : std::vector<int32_t>{51, 52};
    EXPECT_EQ(run(GeneratorKind::HousePerOrder, kFrom, kTo, true).invoices, numbers);
    // The real run must give what the dummy run foresaw.
    EXPECT_EQ(run(GeneratorKind::HousePerOrder, kFrom, kTo, false).invoices, numbers);
}

// Nothing to invoice: each run says so in its own words and writes nothing.
TEST_P(RunsBoth, NothingToInvoice)
{
    struct Case {
        GeneratorKind kind;
        bool dummy;
        QStringList log;
    };
    // January 2025 holds no order, so every run finds nothing; the invoice date is still
    // 31/03/2026.
    const QString heading1 = "Credit Accounts, From: 01/01/2025, To: 31/01/2025, Inv Date: 31/03/2026";
    const QString stamp = "07/04/2026 10:15";
    // Each run reports nothing in its own layout. The by-customer dummy run says so above its
    // dashed rule. The house-for-period run names its type and ends with "***  No Data  ***". The
    // per-order runs end on "Nothing to Invoice!", and the dummy one stamps DUMMY RUN after 65
    // spaces.
    const Case cases[] = {
        {GeneratorKind::AccountByCustomer, true,
         {"", QString(111, '='), "Tue 07/04/2026 10:15:30", heading1, "Dummy Run: Nothing to Invoice !", QString(111, '-')}},
        {GeneratorKind::AccountPerOrder, false, {"", QString(90, '*'), stamp, heading1, QString(90, '*'), "Nothing to Invoice!"}},
        {GeneratorKind::HouseForPeriod, false,
         {"", QString(104, '='), "Tue 07/04/2026 10:15:30",
          "Non Trade Accounts, From: 01/01/2025, To: 31/01/2025, Ref: HOUSE, Inv Date: 31/03/2026",
          "Type: HOUSE, Nothing to Invoice !", QString(104, '-'), "", "***  No Data  ***"}},
        {GeneratorKind::HousePerOrder, true,
         {"", QString(90, '*'), stamp + QString(65, ' ') + "DUMMY RUN",
          "Non-Trade Accounts, From: 01/01/2025, To: 31/01/2025, Inv Date: 31/03/2026", QString(90, '*'), "Nothing to Invoice!"}},
    };
    // One snapshot is taken before all four cases, so no run, dummy or real, may change anything.
    const QStringList before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto r = run(c.kind, "01/01/2025", "31/01/2025", c.dummy);
        // Finding nothing still counts as having run.
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.log, c.log);
        EXPECT_TRUE(r.invoices.empty());
        EXPECT_EQ(snapshot(), before);
    }
}

// A period that is not two dates: no run; the per-order runs still count as having run.
TEST_P(RunsBoth, PeriodNotDates)
{
    const QStringList before = snapshot();
    // An empty From or a To of "soon" is not a date; the flag says whether run() still reports a
    // run for that kind.
    for (auto [kind, counts] : {std::pair{GeneratorKind::AccountByCustomer, false}, {GeneratorKind::AccountPerOrder, true},
                                {GeneratorKind::HouseForPeriod, false}, {GeneratorKind::HousePerOrder, true}})
        for (auto [from, to] : {std::pair{"", "31/03/2026"}, {"01/03/2026", "soon"}}) {
            const auto r = run(kind, from, to);
            EXPECT_EQ(r.ran, counts) << int(kind) << " " << from << " " << to;
            // A refused period writes no log line, whatever ran says.
            EXPECT_TRUE(r.log.isEmpty());
        }
    EXPECT_EQ(snapshot(), before);
}

// An empty invoice date box means today.
TEST_P(RunsBoth, InvoiceDateDefaultsToToday)
{
    // BETA only, per order, with an empty invoice date: the run day, 07/04/2026, takes its place
    // on the headers and on orders 4 and 10.
    run(GeneratorKind::AccountPerOrder, kFrom, kTo, false, "BETA", false, "");
    EXPECT_EQ(rows("SELECT DISTINCT InvoiceDate FROM Inv_Hdr"), QStringList({"07/04/2026"}));
    EXPECT_EQ(rows("SELECT DISTINCT InvDate FROM So WHERE CuRef = 'BETA' AND InvNo > 0"), QStringList({"07/04/2026"}));
}

// Address lines: each run keeps every part of the billing address, a one-part address on the
// first line and the parts beyond the fourth on the last, and writes a header's lines from its
// own address alone (ACME's five parts come first in each run, nothing of them carries over).
TEST_P(RunsBoth, AddressLinesKeepEveryPart)
{
    struct Case {
        const char* address;
        QString lines; // Address2 .. Address5
    };
    // One part stays on Address2. Parts from the fourth on are joined with ", " on Address5, so
    // "a,b,c,d,e,f" gives "D, E, F". Every part is title-cased, even without spaces after the
    // commas.
    const Case cases[] = {
        {"", "|||"},
        {"one street", "One Street|||"},
        {"a, b", "A|B||"},
        {"a, b, c", "A|B|C|"},
        {"a, b, c, d", "A|B|C|D"},
        {"a,b,c,d,e,f", "A|B|C|D, E, F"},
    };
    // The runs that make a header from a customer's billing address (the per-order ones take the
    // order's instead only where the customer's has one part and the order's more).
    const GeneratorKind kinds[] = {GeneratorKind::AccountByCustomer, GeneratorKind::AccountByDelivery, GeneratorKind::AccountPerOrder,
                                   GeneratorKind::HouseForPeriod, GeneratorKind::HousePerOrder};
    // Every case runs every kind, each run starting with no headers and every order but 9
    // uninvoiced.
    for (const Case& c : cases)
        for (GeneratorKind kind : kinds) {
            SCOPED_TRACE(std::string(c.address) + " " + std::to_string(int(kind)));
            db().Execute("DELETE FROM Inv_Hdr");
            db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo <> 9");
            // Only the customers whose headers are checked get the case's address; ACME keeps its
            // five parts, so its headers come first with different lines.
            db().Execute("UPDATE Customers SET BAdr = ? WHERE CuRef IN ('BETA', 'HOUSE', 'CASH')", {Variant(c.address)});
            // Each kind must make some invoice, or the check below would pass on no rows; ASSERT
            // ends the test at the first kind that makes none.
            ASSERT_FALSE(run(kind, kFrom, kTo).invoices.empty());
            // DISTINCT must give exactly one row, so every header of these customers carries the
            // case's lines and none keeps an earlier header's parts.
            EXPECT_EQ(rows("SELECT DISTINCT Address2, Address3, Address4, Address5 FROM Inv_Hdr WHERE ACRef IN ('BETA', 'HOUSE', "
                           "'CASH')"),
                      QStringList({c.lines}));
        }
}

// What a run reads of So, Customers and SOItems is declared once: each name is a column of its
// table in the company's own schema, named with that table and once only.
TEST_P(RunsBoth, TheRunReadsColumnsOfItsTables)
{
    using namespace invoicing::detail;
    // The declared column list of each table the runs read, set against that table's name.
    const struct {
        const char* table;
        QStringList declared;
    } cases[] = {{"So", core::DeclaredColumns(RunOrderColumns())},
                 {"Customers", core::DeclaredColumns(RunCustomerColumns())},
                 {"SOItems", core::DeclaredColumns(RunLineColumns())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QStringList bare;
        for (const QString& name : c.declared) {
            // Each declared name must be qualified with its own table.
            EXPECT_TRUE(name.startsWith(QString(c.table) + ".")) << name.toStdString();
            // The bare name drops the table and any brackets, so "[Date]" and "Date" count as the
            // same column.
            bare << name.section('.', 1).remove('[').remove(']');
        }
        // removeDuplicates() returns how many entries it dropped, so 0 means each column is named
        // once.
        EXPECT_EQ(bare.removeDuplicates(), 0) << bare.join(", ").toStdString();
        // Only the names the table lacks: the columns the run leaves unread are none of this test's.
        QStringList problems = testsupport::ColumnCoverageProblems(db(), c.table, bare, {});
        for (const QString& column : core::UncoveredColumns(db(), c.table, {}, {}))
            problems.removeAll(column);
        EXPECT_EQ(problems, QStringList());
    }
}

} // namespace

namespace {

// Ticket numbers in the log read as the BASIC "#,###" gives them.
TEST(LogFields, TicketNumbersAreGrouped)
{
    // The values run from one digit to the largest int32_t across each grouping boundary, so
    // Ticket must group as vb::Format does at every length.
    for (int32_t n : {1, 12, 999, 1000, 12345, 999999, 1234567, 2147483647})
        EXPECT_EQ(invoicing::detail::Ticket(n), vb::Format(double(n), "#,###")) << n;
    // Amounts follow "#,###.00" for zero, a fraction below one, a negative value and a million.
    for (double v : {0.0, 0.5, 12.345, 1234.5, -7.25, 1e6})
        EXPECT_EQ(invoicing::detail::Amount(v), vb::Format(v, "#,###.00")) << v;
}

} // namespace

namespace {

// A reference held by two customer rows: the first row is the customer, and no order or line is
// taken twice.
TEST_P(RunsBoth, SecondCustomerRowOfAReference)
{
    // A second ACME row, with another name, address and Sage reference, is added after the first.
    customer("ACME", true, "Acme Again", "x, y", "ZZ1", Variant("OTHER"));
    // All price lines now share item number 1, so only the rows themselves tell lines apart.
    db().Execute("UPDATE SOItems SET ItemNo = 1");
    for (GeneratorKind kind : {GeneratorKind::AccountByCustomer, GeneratorKind::AccountPerOrder}) {
        SCOPED_TRACE(int(kind));
        db().Execute("DELETE FROM Inv_Hdr");
        db().Execute("DELETE FROM Inv_Items");
        db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo <> 9");
        run(kind, kFrom, kTo, false, "ACME");
        // Every header takes its name and Sage reference from the first ACME row.
        EXPECT_EQ(rows("SELECT DISTINCT Address1, SageACRef FROM Inv_Hdr"), QStringList({"Acme Ltd|ACME-S"}));
        // Each of ACME's four price lines appears once: 40 and 150 of order 1, 120 of order 2 and
        // 15 of order 3.
        EXPECT_EQ(rows("SELECT SoNo, Amount FROM Inv_Items ORDER BY SoNo, Amount"), QStringList({"1|40", "1|150", "2|120", "3|15"}));
    }
}

} // namespace

namespace {

// An order's price lines come in the run's line order whatever order they were entered in: by
// line number (an unnumbered line first, equal numbers in the order entered), or as entered.
TEST_P(RunsBoth, PriceLinesInTheRunsLineOrder)
{
    const std::vector<Line> entered{{"A", 1.0, 0.0}, {"B", 2.0, 0.0}, {"C", 3.0, 0.0}, {"D", 4.0, 0.0}};
    // order() returns the new order's number, which picks out its lines below.
    const int account = order({"BETA", "16/03/2026", "", entered});
    const int house = order({"CASH", "16/03/2026", "", entered});
    for (const int soNo : {account, house}) {
        // A and D share number 3, B has none and C has 1.
        const std::pair<const char*, Variant> numbers[] = {{"A", Variant(3)}, {"B", Variant::null()}, {"C", Variant(1)}, {"D", Variant(3)}};
        for (const auto& [desc, itemNo] : numbers)
            db().Execute("UPDATE SOItems SET ItemNo = ? WHERE SoNo = ? AND Description = ?", {itemNo, Variant(soNo), Variant(desc)});
    }
    struct Case {
        GeneratorKind kind;
        int soNo;
        QStringList amounts; // of the order's lines in invoice order
    };
    // By number, the unnumbered B (amount 2) comes first, then C (3), then A (1) and D (4) in the
    // order entered. The per-order runs keep the entry order 1, 2, 3, 4.
    const QStringList byNumber{"2", "3", "1", "4"}, asEntered{"1", "2", "3", "4"};
    const Case cases[] = {
        {GeneratorKind::AccountByCustomer, account, byNumber},
        {GeneratorKind::AccountPerOrder, account, asEntered},
        {GeneratorKind::HouseForPeriod, house, byNumber},
        {GeneratorKind::HousePerOrder, house, asEntered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        db().Execute("DELETE FROM Inv_Hdr");
        db().Execute("DELETE FROM Inv_Items");
        db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo <> 9");
        // Each kind runs over the whole company, but only the test order's lines are compared.
        run(c.kind, kFrom, kTo);
        EXPECT_EQ(rows("SELECT Amount FROM Inv_Items WHERE SoNo = ? ORDER BY InvoiceNumber, ItemNo", {Variant(c.soNo)}), c.amounts);
    }
}

} // namespace
