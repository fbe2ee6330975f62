// Browse Invoiced Tickets: the filters (house account from its setting, an apostrophe in an
// account), the status texts, and taking a ticket off its invoice, from the form and directly.
#include "core/flatlist.h"
#include "invoicing/frmInvBro.h"
#include "invoicing/invtickets.h"
#include "out_fixture.h"
#include "refdata/totals.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace invtest;
using vb::Variant;

namespace {

// Six invoices, 301 to 306, over tickets 21 to 28 on five accounts, with an order for each ticket
// pointing back at its invoice.
class InvBro : public OutputTest {
protected:
    void SetUp() override
    {
        // Runs first so that the setting below replaces the HOUSE the base fixture puts there.
        OutputTest::SetUp();
        // The house account is named by its setting; "HOUSE" is an account like any other here.
        core::gDefNonAcCuRef = "CASHSALE";
        // Ticket 22 has no skip and a net of 0.5, which the list shows as its address alone and as
        // .50; the trailing space of "Skip 8yd " is dropped in the list.
        invoice({301, "02/03/2026", "ACME-S", "ACME",
                 {{21, "Skip 8yd ", "01/03/2026", "1 Road", 100, 20}, {22, "", "01/03/2026", "2 Road", 0.5, 0.1},
                  {23, "Skip", "01/03/2026", "3 Road", 50, 10}}});
        invoice({302, "03/03/2026", "HOUSE", "CASH", {{24, "Skip", "01/03/2026", "4 Road", 10, 2}}});
        invoice({303, "04/03/2026", "O'BRIEN", "OBRIEN", {{25, "Skip", "01/03/2026", "5 Road", 10, 2}}});
        invoice({304, "05/03/2026", "ACME-S", "ACME", {{26, "Skip", "01/03/2026", "6 Road", 10, 2}}});
        invoice({305, "06/03/2026", "CASHSALE", "CASH2", {{27, "Skip", "01/03/2026", "7 Road", 10, 2}}});
        invoice({306, "07/03/2026", "BETA", "BETA", {{28, "Skip", "01/03/2026", "8 Road", 10, 2}}});
        // Status 25 reads as Paid and 30 as no text; both keep their invoices out of the list
        // unless paid ones are asked for.
        db().Execute("UPDATE Inv_Hdr SET Status = 25 WHERE InvoiceNumber = 304");
        db().Execute("UPDATE Inv_Hdr SET Status = 30 WHERE InvoiceNumber = 306");
        // Tickets 21 to 23 go to 301 and the rest go one to each invoice: ticket 24 gives 301 + 24
        // - 23 = 302, up to ticket 28 on 306.
        for (int so = 21; so <= 28; ++so)
            db().Execute("INSERT INTO So (SoNo, CuRef, InvNo, InvDate) VALUES (?, 'ACME', ?, ?)",
                         {Variant(so), Variant(so <= 23 ? 301 : 301 + so - 23), "02/03/2026"});
    }

    QStringList listed(QWidget* f)
    {
        const auto* l = testsupport::ctl<core::FlatList>(f, "lvw");
        QStringList out;
        // Column 0 holds the invoice number and column 3 the ticket.
        for (int i = 0; i < l->rowCount(); ++i)
            out << l->text(i, 0) + "/" + l->text(i, 3);
        return out;
    }
};

using InvBroBoth = testsupport::OnBothBackends<InvBro>;
CV_BOTH_BACKENDS(InvBroBoth);

TEST_P(InvBroBoth, ListsTheTicketsTheFiltersAskFor)
{
    // Invoice 305 is on the house account, so it shows only with the house box ticked or when
    // CASHSALE is named; the house box also disables the account box, so BETA is ignored in that
    // case. A number with trailing letters still finds 303, while letters alone filter on no
    // number at all.
    struct Case {
        const char* inv;
        bool house;
        bool paid;
        const char* account;
        const char* earliest;
        const char* rows;
    } cases[] = {
        {"", false, false, "", "", "301/21 301/22 301/23 302/24 303/25"},
        {"", false, true, "", "", "301/21 301/22 301/23 302/24 303/25 304/26 306/28"},
        {"", true, false, "BETA", "", "301/21 301/22 301/23 302/24 303/25 305/27"},
        {"", false, false, "CASHSALE", "", "305/27"},
        {"", false, false, "O'BRIEN", "", "303/25"},
        {"303abc", false, false, "", "", "303/25"},
        {"abc", false, true, "ACME-S", "", "301/21 301/22 301/23 304/26"},
        {"", false, false, "", "04/03/2026", "303/25"},
        {"999", false, false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inv) + "|" + c.account + "|" + c.earliest + (c.house ? "|house" : "") + (c.paid ? "|paid" : ""));
        // A new form for each case, so no filter or row carries over from the case before.
        invoicing::frmInvBro f;
        EXPECT_EQ(f.windowTitle(), "Corvane: Browse Invoiced Tickets");
        f.txtInv->setText(c.inv);
        if (c.house)
            f.chkHo->click();
        EXPECT_EQ(f.cboAcc->isEnabled(), !c.house);
        f.chkPaid->setChecked(c.paid);
        f.cboAcc->setEditText(c.account);
        f.txtDt->setText(c.earliest);
        f.cmdView->click();
        EXPECT_EQ(listed(&f).join(" "), c.rows);
        const int n = f.lvw->rowCount();
        // The results line counts the rows listed and has its own text for none.
        EXPECT_EQ(f.lblResults->text(), n ? QString("Found %1 matching records !").arg(n) : "No matching records found !");
    }
}

TEST_P(InvBroBoth, ShowsEachRowsColumns)
{
    invoicing::frmInvBro f;
    // A blank entry, then the five accounts on the invoices.
    ASSERT_EQ(f.cboAcc->count(), 6);
    EXPECT_EQ(f.cboAcc->itemText(0), "");
    EXPECT_EQ(f.cboAcc->itemText(1), "ACME-S");
    f.chkPaid->setChecked(true);
    f.cmdView->click();
    QStringList shown;
    for (int i = 0; i < f.lvw->rowCount(); ++i) {
        QStringList cols;
        for (int c = 0; c < 10; ++c)
            cols << f.lvw->text(i, c);
        shown << cols.join("|");
    }
    // Column 5 joins the ticket's skip and address with a colon, or gives the address alone when
    // the skip is empty; amounts lose a leading zero, and column 7 carries the status text.
    EXPECT_EQ(shown, (QStringList{
                         "301|02/03/2026|ACME-S|21|01/03/2026|Skip 8yd: 1 Road|100.00|||",
                         "301|02/03/2026|ACME-S|22|01/03/2026|2 Road|.50|||",
                         "301|02/03/2026|ACME-S|23|01/03/2026|Skip: 3 Road|50.00|||",
                         "302|03/03/2026|HOUSE|24|01/03/2026|Skip: 4 Road|10.00|||",
                         "303|04/03/2026|O'BRIEN|25|01/03/2026|Skip: 5 Road|10.00|||",
                         "304|05/03/2026|ACME-S|26|01/03/2026|Skip: 6 Road|10.00|Paid||",
                         "306|07/03/2026|BETA|28|01/03/2026|Skip: 8 Road|10.00|||",
                     }));
    // Only the points shown here are checked: below 6 and at 30 there is no text, and 6 and 10
    // read as Wr/Off.
    const std::pair<int, const char*> statuses[] = {{-1, ""}, {0, ""},       {5, ""},           {6, "Wr/Off"},
                                                    {10, "Wr/Off"}, {15, "Part Paid"}, {20, "Part Wr/Off"}, {25, "Paid"},
                                                    {30, ""}};
    for (const auto& [status, text] : statuses)
        EXPECT_EQ(invoicing::InvoiceStatusText(status), text) << status;
}

TEST_P(InvBroBoth, TakesATicketOffItsInvoice)
{
    const QString header = rows("SELECT * FROM Inv_Hdr WHERE InvoiceNumber = 301").join("");
    invoicing::frmInvBro f;
    f.cmdView->click();
    f.lvw->setCurrentRow(0);
    {
        ui::ScriptedModals boxes;
        // Cancel on the first ticket leaves it on the invoice; the box offers OK and Cancel, with
        // Cancel as the default.
        boxes.expectMsg("OK to Remove Ticket 21 from Invoice 301 ?", ui::vbCancel, "Remove Ticket from Invoice",
                        ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
        f.cmdRInv->click();
        f.lvw->setCurrentRow(1);
        boxes.expectMsg("OK to Remove Ticket 22 from Invoice 301 ?", ui::vbOK);
        f.cmdRInv->click();
        // The removed row asks nothing a second time.
        f.cmdRInv->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    // The removed row stays in the list with its invoice number cleared and Removed in the next
    // column.
    EXPECT_EQ(f.lvw->text(1, 0), "");
    EXPECT_EQ(f.lvw->text(1, 1), "Removed");
    EXPECT_EQ(f.lvw->text(0, 0), "301");
    // Ticket 22's line moves to the negated number -301 with 301 kept as its old invoice, and
    // order 22 is cleared to invoice 0 with its old invoice and date kept.
    EXPECT_EQ(rows("SELECT InvoiceNumber, OldInvNo, SoNo FROM Inv_Items WHERE SoNo IN (21, 22) ORDER BY SoNo"),
              (QStringList{"301|0|21", "-301|301|22"}));
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate, OldInvNo, OldInvDate FROM So WHERE SoNo IN (21, 22) ORDER BY SoNo"),
              (QStringList{"21|301|02/03/2026|0|<null>", "22|0|02/03/2026|301|02/03/2026"}));
    // The invoice's totals follow; its header is as it was.
    EXPECT_EQ(refdata::GetInvoiceTotals(db(), 301), "2;180.00;150.00;30.00");
    EXPECT_EQ(rows("SELECT * FROM Inv_Hdr WHERE InvoiceNumber = 301").join(""), header);
    // Read again, the list no longer holds ticket 22, while the declined ticket 21 stays.
    f.cmdView->click();
    EXPECT_EQ(listed(&f).join(" "), "301/21 301/23 302/24 303/25");
}

TEST_P(InvBroBoth, AWeighbridgeTicketLeavesTheOrderOfItsNumberAlone)
{
    // Weighbridge ticket 21 on invoice 307; order 21 stands on invoice 301.
    invoice({307, "08/03/2026", "BETA", "BETA", {{21, "WBridge", "01/03/2026", "Concrete", 40, 8}}});
    // Every order is captured here to show that taking off the weighbridge ticket leaves order 21
    // untouched.
    const QStringList orders = rows("SELECT * FROM So ORDER BY SoNo");
    // Neither "X" nor invoice 0 takes the ticket off; only "R" with invoice 307 does.
    EXPECT_FALSE(invoicing::DeInvoiceTicket(db(), "X", 307, 21));
    EXPECT_FALSE(invoicing::DeInvoiceTicket(db(), "R", 0, 21));
    EXPECT_TRUE(invoicing::DeInvoiceTicket(db(), "R", 307, 21));
    EXPECT_FALSE(invoicing::DeInvoiceTicket(db(), "R", 307, 21)); // no longer on it
    // The weighbridge line moves to -307, while order 21's line on 301 is left as it was.
    EXPECT_EQ(rows("SELECT InvoiceNumber, OldInvNo FROM Inv_Items WHERE SoNo = 21 ORDER BY InvoiceNumber"),
              (QStringList{"-307|307", "301|0"}));
    EXPECT_EQ(rows("SELECT * FROM So ORDER BY SoNo"), orders);
    // With its one line gone, invoice 307 totals no lines and zero amounts.
    EXPECT_EQ(refdata::GetInvoiceTotals(db(), 307), "0;0.00;0.00;0.00");
}

} // namespace
