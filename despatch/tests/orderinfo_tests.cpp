// The two-line order summary: exact texts for the billing and delivery variants, the value in
// the currency format, the paid mark, the times and the flags.
#include "despatch/orderinfo.h"
#include "despatch_fixture.h"

#include <QPlainTextEdit>
#include <QWidget>

using namespace despatch;
using namespace despatch_test;

namespace {

class OrderInfoTest : public DespatchTest {};

using OrderInfoTestBoth = testsupport::OnBothBackends<OrderInfoTest>;
CV_BOTH_BACKENDS(OrderInfoTestBoth);

TEST_P(OrderInfoTestBoth, SummaryLines)
{
    struct Case {
        const char* bAdr;
        const char* bPc;
        const char* bTel;
        const char* bMob;
        bool ddAdr;
        const char* dAdr;
        const char* dPc;
        const char* dTel;
        const char* dMob;
        const char* line1; // before the value
        const char* line2;
    };
    const Case cases[] = {
        {"12 high st, town,", "", "", "", false, "", "", "", "", "Bill: 12 High St, Town", " Del: "},
        {"", "AB1 2CD", "", "07700 900123", false, "", "", "", "", "Bill: 07700 900123", " Del: "},
        {"1 road", "AB1 2CD", "0113 496", "07700 1", false, "9 lane", "LS1", "0114 2", "07800 3",
         "Bill: 1 Road, AB1 2CD, 0113 496/07700 1", " Del: 0114 2/07800 3"},
        {"1 road", "", "", "07700 1", true, "9 lane,", "LS1 1AA", "", "07800 3", "Bill: 1 Road, 07700 1",
         " Del: 9 Lane, LS1 1AA, 07800 3"},
        {"", "", "0113 496", "", true, "", "LS1 1AA", "0114 2", "", "Bill: 0113 496", " Del: , 0114 2"},
        {"  ", "", "", "", false, "", "", "", "", "Bill: ", " Del: "},
    };
    int soNo = 100;
    for (const Case& c : cases) {
        ++soNo;
        db().Execute("INSERT INTO So (SoNo, BAdr, BPc, BTel, BMob, DDAdr, DAdr, DPc, DTel, DMob) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {soNo, c.bAdr, c.bPc, c.bTel, c.bMob, c.ddAdr, c.dAdr, c.dPc, c.dTel, c.dMob});
        // No SOItems rows are added, so the value part is always ", £0.00", placed between the two
        // expected lines, which are joined by CRLF.
        EXPECT_EQ(OrderInfoText(*core::gDB, soNo), QString::fromUtf8(c.line1) + QStringLiteral(", £0.00\r\n") + QString::fromUtf8(c.line2))
            << c.line1;
    }
}

// When delivery address is unset, line two still shows the On Road and Small Lorry flags after an
// empty address, as the expected " Del: , On Road, Sml Lorry" shows.
TEST_P(OrderInfoTestBoth, ValuePaidTimesAndFlags)
{
    // Fixed Created and Updated times check the day/month/year hour:minute form, e.g. 1 Dec 2026
    // 09:05 gives "01/12/2026 09:05".
    db().Execute("INSERT INTO So (SoNo, BTel, Paid, OnRoad, SmLorry, DDAdr, Created, Updated) VALUES (7, '0113', True, True, True, False, ?, ?)",
                 {vb::Variant::fromDateTime(QDateTime(QDate(2026, 12, 1), QTime(9, 5))),
                  vb::Variant::fromDateTime(QDateTime(QDate(2026, 12, 2), QTime(14, 30)))});
    // The value sums Net plus VATAmt over every item: 1000 + 200 + 28.75 + 5.75 = 1234.50, shown
    // with a thousands separator as £1,234.50.
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (7, 1, 1000, 200)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (7, 2, 28.75, 5.75)");
    EXPECT_EQ(OrderInfoText(*core::gDB, 7), QString::fromUtf8("Bill: 0113, £1,234.50, Paid, Cr: 01/12/2026 09:05, Up: 02/12/2026 14:30\r\n"
                                                              " Del: , On Road, Sml Lorry"));

    // No order: the line break alone, in the form's box.
    QWidget form;
    // The box made on the form is the one ShowOrderInfo fills, as the startsWith check below
    // confirms.
    auto* box = MakeOrderInfoBox(&form);
    ShowOrderInfo(&form, db(), 7);
    EXPECT_TRUE(box->toPlainText().startsWith("Bill: 0113, "));
    // Order 999 does not exist, so its summary is only the line break.
    ShowOrderInfo(&form, db(), 999);
    EXPECT_EQ(OrderInfoText(*core::gDB, 999), "\r\n");
    EXPECT_TRUE(box->isReadOnly());
}

} // namespace
