// Texts as long as the forms let them be stored: an invoice run carries a long address over the
// header's address lines without losing any of it, and refuses, naming the customer and the
// column, a text no line of the invoice can hold, before anything is written.
#include "core/settings.h"
#include "inv_fixture.h"
#include "invoicing/invoice.h"
#include "testsupport/backends.h"

#include <functional>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

// FitLines is asked for lines of at most 10 characters, with ", " between parts that share a line;
// no value means the parts cannot be fitted. For example, "abcdefghijkl" has no blank, so it is
// cut after its tenth character, and 41 x's need more than the 40 characters that four lines hold.
TEST(FitLines, OnePartToALineUnlessALineWouldOverflow)
{
    struct Case {
        const char* what;
        QStringList parts;
        int count;
        QStringList lines; // empty with fits false: does not fit
        bool fits = true;
    } cases[] = {
        {"none", {}, 4, {}},
        {"one to a line", {"1 Road", "Town"}, 4, {"1 Road", "Town"}},
        {"the rest on the last line", {"a", "b", "c", "d", "e", "f"}, 4, {"a", "b", "c", "d, e, f"}},
        {"a part too long broken at a blank", {"aaaa bbbb cc", "Town"}, 4, {"aaaa bbbb", "cc, Town"}},
        {"no blank: cut", {"abcdefghijkl"}, 4, {"abcdefghij", "kl"}},
        {"parts run on", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12abcdefg"}, 3,
         {}, false},
        {"blanks take too many lines: cut instead", {"a bbbbbbbbbb c"}, 2, {"a bbbbbbbb", "bb c"}},
        {"too long for every line", {QString(41, 'x')}, 4, {}, false},
    };
    // Worked case: split at its blanks, "a bbbbbbbbbb c" would take three lines of the two
    // allowed. So it is cut after ten characters, giving "a bbbbbbbb" and "bb c".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = invoicing::FitLines(c.parts, c.count, 10, ", ");
        // A case whose fit differs ends the test, since the checks below need a value.
        ASSERT_EQ(lines.has_value(), c.fits);
        if (!lines)
            continue;
        EXPECT_EQ(*lines, c.lines);
        for (const QString& l : *lines)
            EXPECT_LE(l.size(), 10);
        // Nothing is lost: every letter of the parts is on the lines, in order.
        EXPECT_EQ(lines->join("").remove(' ').remove(','), c.parts.join("").remove(' ').remove(','));
    }
}

// Per the expected list, parts are split at commas, trimmed and capitalised word by word. An empty
// part between two commas keeps an empty line, and an empty text gives no lines.
TEST(FitLines, AddressLinesAreTheAddressPartsAsTheInvoiceShowsThem)
{
    EXPECT_EQ(invoicing::AddressLines(" 12 station road ,northbridge,, uk", 4, 100),
              (QStringList{"12 Station Road", "Northbridge", "", "Uk"}));
    EXPECT_EQ(invoicing::AddressLines("", 4, 100), QStringList{});
}

// Three account customers, each with one order dated 10/03/2026, so a run over March makes three
// invoices. LONG's address is the 200-character kLong.
class LongTexts : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant(""));
        customer("LONG", true, "Long Address Ltd", kLong, "NB2 2AA", Variant(""));
        customer("ZED", true, "Zed Ltd", "3 Road, Town", "NB3 3AA", Variant(""));
        for (const char* ref : {"ACME", "LONG", "ZED"})
            order({ref, "10/03/2026", "", {{"Skip hire", 100.0, 20.0}}});
    }

    // 200 characters without a comma, as the customer form accepts them.
    static inline const QString kLong = QString("Unit ") + QString(190, 'b') + " Park";
};

using LongTextsBoth = testsupport::OnBothBackends<LongTexts>;
CV_BOTH_BACKENDS(LongTextsBoth);

TEST_P(LongTextsBoth, ALongAddressIsCarriedOverTheAddressLines)
{
    const auto r = run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026");
    EXPECT_EQ(r.invoices.size(), 3u);
    const QStringList header = rows("SELECT Address2, Address3, Address4, Address5 FROM Inv_Hdr WHERE ACRef = 'LONG'");
    ASSERT_EQ(header.size(), 1);
    const QStringList lines = header[0].split('|');
    // Traced: "Unit" takes the first line. The 190-b word, capitalised, is cut at 100 characters
    // ("B" and 99 b's). Its remaining 90 b's and " Park" take the third line, and the fourth stays
    // empty.
    EXPECT_EQ(lines, (QStringList{"Unit", QString("B") + QString(99, 'b'), QString(90, 'b') + " Park", ""}));
    EXPECT_EQ(rows("SELECT Address2, Address3 FROM Inv_Hdr WHERE ACRef = 'ZED'"), QStringList{"3 Road|Town"});
}

TEST_P(LongTextsBoth, ATextNoColumnHoldsRefusesTheRunNamingCustomerAndColumn)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        GeneratorKind kind;
        QString message;
    } cases[] = {
        {"a custom label too long for the header", [this] {
             // The 90-character label plus the order's 13-character custom text make 103, three
             // over the 100 the header column holds.
             core::SetOpt("#Global", "CustomLabel", QString(90, 'L'));
             db().Execute("UPDATE So SET Custom = 'PO12345678901' WHERE CuRef = 'LONG'");
         },
         GeneratorKind::AccountByCustomer,
         "Customer LONG: the text for Inv_Hdr.Custom has 103 characters, more than the 100 it holds: nothing was invoiced !"},
        {"a house line's custom text too long", [this] {
             // The same 103 characters reach the invoice lines' column, this time through a house
             // invoice of CASH.
             core::SetOpt("#Global", "CustomLabel", QString(90, 'L'));
             customer("HOUSE", false, "Cash Sales", "Yard", "NB9", Variant(""));
             customer("CASH", false, "Cash", "Lane", "NB8", Variant(""));
             order({"CASH", "10/03/2026", "", {{"Skip hire", 10.0, 2.0}}, "", "PO12345678901"});
         },
         GeneratorKind::HouseForPeriod,
         "Customer CASH: the text for Inv_Items.Custom has 103 characters, more than the 100 it holds: nothing was invoiced !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The dummy run, tried first, must be refused too, so the refusal comes before anything is
        // written whichever kind of run it is.
        for (const bool dummy : {true, false}) {
            // An equal snapshot afterwards shows the refused run left nothing in the database.
            const QStringList before = snapshot();
            try {
                run(c.kind, "01/03/2026", "31/03/2026", dummy);
                ADD_FAILURE() << "ran";
            } catch (const invoicing::RunRefused& e) {
                EXPECT_EQ(e.text(), c.message);
            }
            EXPECT_EQ(snapshot(), before) << "dummy " << dummy;
        }
    }
}

} // namespace
