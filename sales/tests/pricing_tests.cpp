/*
 * Checks the order form's pricing rules on OrderScreen values alone, on both database backends. A
 * code typed on a price line fills that line from a product slot. CalcOrderTotals sums the lines
 * into the net, VAT and grand totals and the skip info line. AddProductLine, RemoveProductLine and
 * txtPNet_LostFocus each leave the grand total brought up to date. Typed money is read strictly
 * into pence, the paid amount sets the payment status, the payment type and the paid tick move
 * each other, and a trace line is written only while order logging is on.
 */
#include "sales/pricing.h"

#include "rules_fixture.h"
#include "sales/indicators.h"
#include "testsupport/backends.h"
#include "vb/vb.h"

#include <QFile>

using namespace sales;
using refdata::kDocChargeSlot;
using refdata::kSkipHireSlot;

namespace {

// Sets slot 0 (the one the code "1" prices by), the document charge slot and the skip hire slot on
// top of the fixture's loaded products. Slot 0 gets VAT code T5 and the skip hire slot T1, both
// rated by the VAT table the fixture loads.
class PricingTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        setSlot(0, "Grab Hire", 50, 10);
        setSlot(kDocChargeSlot, "Document Charge", 5, 1);
        setSlot(kSkipHireSlot, "8 Yard Skip", 100, 20);
        refdata::gProdVATCd[0] = "T5";
        refdata::gProdVATCd[kSkipHireSlot] = "T1";
    }
};

using PricingTestBoth = testsupport::OnBothBackends<PricingTest>;
CV_BOTH_BACKENDS(PricingTestBoth);

// Each case starts from a line holding "old" and 9.00. The empty expectations therefore show that
// a code with no product clears the line rather than leaving stale values. A known code is
// upper-cased and gets its net, its VAT and their sum.
TEST_P(PricingTestBoth, LinePricedFromItsCode)
{
    struct Case {
        const char* typed;
        const char *code, *desc, *net, *vat, *tot;
    };
    const Case cases[] = {
        {"s", "S", "8 Yard Skip", "100.00", "20.00", "120.00"},
        {"D", "D", "Document Charge", "5.00", "1.00", "6.00"},
        {"12", "12", "", "", "", ""}, // no product code: not priced as product 1, which its save would not store
        {"X", "X", "", "", "", ""},
        {"SD", "SD", "", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.priceLines[1].desc = "old";
        s.priceLines[1].net = 9.00;
        s.priceLines[1].code = c.typed;
        cboPCd_Change(LoadedOrderSettings(), s, 1);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(s.priceLines[1].code, c.code);
        EXPECT_EQ(s.priceLines[1].desc, c.desc);
        EXPECT_EQ(s.priceLines[1].net, sales::AmountOf(c.net));
        EXPECT_EQ(s.priceLines[1].vat, sales::AmountOf(c.vat));
        EXPECT_EQ(s.priceLines[1].total, sales::AmountOf(c.tot));
        // With nothing priced, the grand total still reads 0.00 rather than staying empty.
        EXPECT_EQ(s.txtGTotal, sales::AmountOf(QString(c.tot).isEmpty() ? "0.00" : c.tot));
    }
}

TEST_P(PricingTestBoth, SurchargeAddsToTheNetNotTheVat)
{
    // The fifth value is the slot's surcharge: 15 on the skip gives a net of 115 while the VAT
    // stays 20, so the grand total is 135.
    setSlot(kSkipHireSlot, "8 Yard Skip", 100, 20, 15);
    OrderScreen s;
    AddProductLine(LoadedOrderSettings(), s, "S");
    EXPECT_EQ(s.priceLines[0].net, 115.00);
    EXPECT_EQ(s.priceLines[0].vat, 20.00);
    EXPECT_EQ(s.txtGTotal, 135.00);
}

// The info line shows the skip hire slot's net plus VAT, 100 + 20 = 120. It adds the grand total
// in brackets only when that total differs, as 126.00 does; a grand total of 0.00 with no lines
// differs too and is shown.
TEST_P(PricingTestBoth, TotalsAndSkipInfoLine)
{
    struct Case {
        std::vector<std::array<const char*, 2>> lines; // net, VAT
        const char *netTot, *vatTot, *grand, *info;
    };
    const Case cases[] = {
        {{{"100.00", "20.00"}, {"5.00", "1.00"}}, "105.00", "21.00", "126.00", "8 Yard Skip Cost: \u00A3120.00 [\u00A3126.00]"},
        {{{"100.00", "20.00"}}, "100.00", "20.00", "120.00", "8 Yard Skip Cost: \u00A3120.00"},
        // A line below 0 shows no total and counts nowhere.
        {{{"100.00", "20.00"}, {"-10.00", "0.00"}}, "100.00", "20.00", "120.00", "8 Yard Skip Cost: \u00A3120.00"},
        // Pence add up exactly.
        {{{"0.10", "0.00"}, {"0.20", "0.00"}, {"0.70", "0.00"}, {"1,200.00", "240.00"}}, "1201.00", "240.00", "1441.00", "8 Yard Skip Cost: \u00A3120.00 [\u00A31,441.00]"},
        {{}, "0.00", "0.00", "0.00", "8 Yard Skip Cost: \u00A3120.00 [\u00A30.00]"},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            s.priceLines[i].net = sales::AmountOf(c.lines[i][0]);
            s.priceLines[i].vat = sales::AmountOf(c.lines[i][1]);
        }
        CalcOrderTotals(LoadedOrderSettings(), s);
        SCOPED_TRACE(c.grand);
        EXPECT_EQ(s.txtPNTot, sales::AmountOf(c.netTot));
        EXPECT_EQ(s.txtPVTot, sales::AmountOf(c.vatTot));
        EXPECT_EQ(s.txtGTotal, sales::AmountOf(c.grand));
        EXPECT_EQ(s.lblSSkipInfo, c.info);
    }
    // A line total of -10 left from before is cleared to an empty box by the recalculation.
    OrderScreen s;
    s.priceLines[1].net = -10.00;
    s.priceLines[1].vat = 0.00;
    s.priceLines[1].total = -10.00;
    CalcOrderTotals(LoadedOrderSettings(), s);
    EXPECT_EQ(s.priceLines[1].total, core::NumberBox());
}

TEST_P(PricingTestBoth, SkipInfoBeforeAnySkipType)
{
    // Reloading from the company's product table replaces the slots this fixture set. The info
    // line then falls back to "Skip Hire" at 0.00, while the 6.00 line still makes the bracketed
    // total.
    refdata::LoadProducts(db());
    OrderScreen s;
    s.priceLines[0].net = 6.00;
    CalcOrderTotals(LoadedOrderSettings(), s);
    EXPECT_EQ(s.lblSSkipInfo, "Skip Hire Cost: \u00A30.00 [\u00A36.00]");
}

TEST_P(PricingTestBoth, AddingAndRemovingProductLines)
{
    struct Case {
        std::array<const char*, 4> before;
        bool add;
        const char* code;
        std::array<const char*, 4> after;
    };
    const Case cases[] = {
        {{"1", "D", "S", "2"}, true, "O", {"1", "D", "S", "2"}},
        {{"", "O", "", ""}, true, "O", {"O", "O", "", ""}},
        {{"S", "", "O", ""}, true, "O", {"S", "O", "O", ""}},
        {{"S", "O", "", ""}, true, "S", {"S", "O", "", ""}},
        {{"S", "O", "O", ""}, false, "O", {"S", "", "O", ""}},
        {{"S", "", "", ""}, false, "O", {"S", "", "", ""}},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        for (int i = 0; i < kPriceLines; ++i)
            s.priceLines[i].code = c.before[i];
        if (c.add)
            AddProductLine(LoadedOrderSettings(), s, c.code);
        else
            RemoveProductLine(LoadedOrderSettings(), s, c.code);
        for (int i = 0; i < kPriceLines; ++i)
            EXPECT_EQ(s.priceLines[i].code, c.after[i]) << "line " << i << " of case adding " << c.add << " " << c.code;
    }
    // A line that already holds the code is priced again; a removed line is emptied.
    OrderScreen s;
    s.priceLines[0].code = "S";
    s.priceLines[0].net = 1.00;
    AddProductLine(LoadedOrderSettings(), s, "S");
    EXPECT_EQ(s.priceLines[0].net, 100.00);
    RemoveProductLine(LoadedOrderSettings(), s, "S");
    EXPECT_EQ(s.priceLines[0].desc, "");
    EXPECT_EQ(s.priceLines[0].net, core::NumberBox());
    EXPECT_EQ(s.txtGTotal, 0.00);
}

TEST_P(PricingTestBoth, NetEditedSetsTheLinesVat)
{
    struct Case {
        const char *code, *net, *shownNet, *vat, *tot;
    };
    // VAT is the net times the line's rate, rounded to the penny: 33.33 × 20 % = 6.666 gives 6.67,
    // and 0.1 × 20 % gives 0.02. The net is shown again with two decimals and no thousands
    // separator.
    const Case cases[] = {
        {"S", "33.33", "33.33", "6.67", "40.00"}, // 20 % of T1, to the penny
        {"S", "1,200", "1200.00", "240.00", "1440.00"},
        {"1", "10", "10.00", "0.50", "10.50"}, // T5 is 5 %
        {"", "10", "10.00", "0.00", "10.00"}, // no product: no VAT
        {"S", "0.1", "0.10", "0.02", "0.12"},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.priceLines[2].code = c.code;
        s.priceLines[2].net = sales::AmountOf(c.net);
        txtPNet_LostFocus(LoadedOrderSettings(), s, 2);
        SCOPED_TRACE(c.net);
        EXPECT_EQ(s.priceLines[2].net, sales::AmountOf(c.shownNet));
        EXPECT_EQ(s.priceLines[2].vat, sales::AmountOf(c.vat));
        EXPECT_EQ(s.priceLines[2].total, sales::AmountOf(c.tot));
        EXPECT_EQ(s.txtGTotal, sales::AmountOf(c.tot));
    }
}

TEST_P(PricingTestBoth, TypedAmountsReadStrictly)
{
    struct Case {
        const char* text;
        bool ok;
        Pence pence;
    };
    // A pound sign, commas only in full groups of three before the point, surrounding blanks, a
    // leading point, at most two decimals and a leading minus are accepted; the empty text reads
    // as 0 pence.
    const Case cases[] = {
        {"1,200.00", true, 120000},
        {"\u00A31,200.5", true, 120050},
        {" 12 ", true, 1200},
        {".5", true, 50},
        {"", true, 0},
        {"-10", true, -1000},
        {"0.07", true, 7},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"1,20.00", false, 0},
        {"12.345", false, 0},
        {"1.2.3", false, 0},
        {"-", false, 0},
        {"12,00", false, 0},
    };
    for (const Case& c : cases) {
        const auto p = ParseMoney(c.text);
        EXPECT_EQ(p.has_value(), c.ok) << c.text;
        if (c.ok && p) {
            EXPECT_EQ(*p, c.pence) << c.text;
        }
    }
    EXPECT_EQ(PriceLineInputProblem("1,200.00"), "");
    EXPECT_EQ(PriceLineInputProblem("12abc"), "'12abc' is not an amount, please enter pounds and pence such as 1200.00 !");
    // A negative amount parses, but a price line refuses it with a message of its own.
    EXPECT_EQ(PriceLineInputProblem("-10.00"), "A price line cannot be below 0.00 !");
    EXPECT_EQ(PaidAmountInputProblem("ten"), "'ten' is not an amount, please enter pounds and pence such as 1200.00 !");
    // A 500-digit number is refused with the same message as text that is no number.
    EXPECT_EQ(PaidAmountInputProblem(QString(500, QChar('9'))), "'" + QString(500, QChar('9')) + "' is not an amount, please enter pounds and pence such as 1200.00 !");
}

TEST_P(PricingTestBoth, PaymentStatusFromThePaidAmount)
{
    struct Case {
        const char *paid, *total;
        int status;
        const char* message; // "" none
        const char* paidAfter;
    };
    // An overpaid amount is cut to the order value, set Paid and raises a message showing both
    // numbers without trailing zeros. An exact amount, or an empty paid amount against a zero
    // total, is Paid with no message. A part payment gives 15, and a negative or missing amount
    // against a non-zero total gives 5.
    const Case cases[] = {
        {"150", "120.00", 25, "Paid amount (150) is greater than Order Value (120) !", "120.00"},
        {"120.5", "100.00", 25, "Paid amount (120.5) is greater than Order Value (100) !", "100.00"},
        {"120", "120.00", 25, "", "120"},
        {"0", "0.00", 25, "", "0"},
        {"", "0.00", 25, "", ""},
        {"50", "120.00", 15, "", "50"},
        {"1,000.00", "1200.00", 15, "", "1,000.00"},
        {"-5", "120.00", 5, "", "-5"},
        {"", "120.00", 5, "", ""},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.txtPPaidAmount = sales::AmountOf(c.paid);
        s.txtGTotal = sales::AmountOf(c.total);
        const PaidAmountCheck r = CheckPaidAmount(s);
        SCOPED_TRACE(std::string(c.paid) + " of " + c.total);
        EXPECT_EQ(r.overpaid, QString(c.message) != "");
        EXPECT_EQ(r.message, c.message);
        // Statuses step by 5 from 5, so status / 5 - 1 is the list position; for example 15 gives
        // 2.
        EXPECT_EQ(s.cboPmtStatus, c.status / 5 - 1);
        EXPECT_EQ(s.chkPPaid, c.status == 25); // the tick says what the status says
        EXPECT_EQ(s.txtPPaidAmount, sales::AmountOf(c.paidAfter));
    }
}

TEST_P(PricingTestBoth, PaidTickAndPaymentType)
{
    const QDate today(2026, 3, 10);
    struct Case {
        const char* type;
        bool markAsPaid;
        bool paidBefore;
        bool paidAfter;
        const char *amount, *date;
        bool ran;
    };
    // The cases fit a tick that follows markAsPaid for Cash and goes the opposite way for an
    // account type in any letter case. Ticking fills in the grand total and today's date,
    // unticking clears both, and the result has a value only when the tick changed.
    const Case cases[] = {
        {"On Account", true, true, false, "", "", true},
        {"ON ACCOUNT", false, false, true, "126.00", "10/03/2026", true},
        {"Cash", true, false, true, "126.00", "10/03/2026", true},
        {"Cash", true, true, true, "40", "01/03/2026", false}, // no change of the tick: nothing else
    };
    for (const Case& c : cases) {
        core::gMarkAsPaid = !c.markAsPaid; // the settings given count
        OrderSettings settings = LoadedOrderSettings();
        settings.markAsPaid = c.markAsPaid;
        OrderScreen s;
        s.txtGTotal = 126.00;
        s.chkPPaid = c.paidBefore;
        if (c.paidBefore) {
            s.txtPPaidAmount = 40.0;
            s.txtPPaidDt = sales::DateOf("01/03/2026");
        }
        s.cboPType = c.type;
        const auto r = cboPType_Click(settings, s, today);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s.chkPPaid, c.paidAfter);
        EXPECT_EQ(s.txtPPaidAmount, sales::AmountOf(c.amount));
        EXPECT_EQ(s.txtPPaidDt, sales::DateOf(c.date));
        EXPECT_EQ(r.has_value(), c.ran);
    }
    // Ticking is paid in full: an amount short of the order value becomes the value, and the
    // status and the tick say Paid.
    OrderScreen s;
    s.txtGTotal = 126.00;
    s.txtPPaidAmount = 40.00;
    s.chkPPaid = true;
    const PaidTickResult r = chkPPaid_Click(s, today);
    EXPECT_FALSE(r.differs);
    EXPECT_EQ(s.txtPPaidAmount, 126.00);
    EXPECT_EQ(s.cboPmtStatus, 4); // Paid
    EXPECT_TRUE(s.chkPPaid);
}

TEST_P(PricingTestBoth, TraceOfAPricedLineOnlyWhenLogging)
{
    // The log path comes from the settings and today's date, so a call that logs writes to this
    // day's file.
    const QString path = OrderLogPath(LoadedOrderSettings(), QDate::currentDate());
    OrderScreen s;
    s.priceLines[3].code = "d";
    core::gSOLogging = false;
    cboPCd_Change(LoadedOrderSettings(), s, 3);
    EXPECT_FALSE(QFile::exists(path));
    core::gSOLogging = true;
    cboPCd_Change(LoadedOrderSettings(), s, 3);
    const auto text = vb::ReadTextFile(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->endsWith(": cboPCd_Change(): Index - 3, changed to: D\n")) << text->toStdString();
    // A single line shows that the first call, made with logging off, wrote nothing, and that the
    // code is logged upper-cased.
    EXPECT_EQ(text->count('\n'), 1);
}

} // namespace
