// The invoice lists that can hold a firm's whole history: the browser, the look-up, Pay Invoices
// and Print Invoices show their first rows at once and the rest while the window answers, with
// the count so far; Esc stops a listing where it is without closing the window, and the next
// listing is whole.
#include "core/flatlist.h"
#include "invoicing/frmInvBro.h"
#include "invoicing/frmInvLUp.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/frmPrnInv.h"
#include "invoicing/invtickets.h"
#include "invoicing/payments.h"
#include "db/transaction.h"
#include "inv_fixture.h"
#include "testsupport/queryplan.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <sqlite3.h>

using vb::Variant;

namespace {

constexpr int kInvoices = 1234;
constexpr int kFirstRows = 500;

class LongLists : public invtest::InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        core::gDefNonAcCuRef = "CASHSALE";
        db::Transaction t(db());
        for (int i = 1; i <= kInvoices; ++i) {
            db().Execute("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, SageACRef, Address1, Status) "
                         "VALUES (?, '02/03/2026', 'ACME', 'ACME', '1 Road', 0)",
                         {Variant(i)});
            db().Execute("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT) "
                         "VALUES (?, 1, '01/03/2026', 'Skip', ?, '1 Road', 10, 2)",
                         {Variant(i), Variant(1000 + i)});
        }
        t.Commit();
    }
};

void Esc(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Turns the event loop until filling() ends; false if it never does.
bool Settle(const std::function<bool()>& filling)
{
    for (int turns = 0; filling() && turns < 100000; ++turns)
        QApplication::processEvents();
    return !filling();
}

TEST_F(LongLists, BrowserAndPayInvoicesFillWhileTheWindowAnswersAndEscStopsThem)
{
    invoicing::frmInvBro browser;
    browser.chkPaid->setChecked(true);
    invoicing::frmInvPay pay;
    pay.dtFrom->setDate(QDate(2026, 3, 1));
    pay.dtTo->setDate(QDate(2026, 3, 31));
    const struct {
        const char* name;
        QWidget* form;
        QPushButton* list;
        core::FlatList* rows;
        QLabel* count;
        std::function<bool()> filling;
        QString whole; // the count's text once every row is listed
    } windows[] = {
        {"browser", &browser, browser.cmdView, browser.lvw, browser.lblResults, [&] { return browser.filling(); },
         "Found 1,234 matching records !"},
        {"pay invoices", &pay, pay.cmdList, pay.lvw, pay.lblResults, [&] { return pay.filling(); }, ""},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.form->show();
        w.list->click();
        EXPECT_EQ(w.rows->rowCount(), kFirstRows);
        EXPECT_EQ(w.count->text(), "Processing ... 500");
        EXPECT_TRUE(w.filling());
        ASSERT_TRUE(Settle(w.filling));
        EXPECT_EQ(w.rows->rowCount(), kInvoices);
        EXPECT_EQ(w.rows->text(kInvoices - 1, 0), QString::number(kInvoices)) << "in number order";
        EXPECT_EQ(w.count->text(), w.whole);

        // Esc stops a listing where it is and leaves the window open; the next listing is whole.
        w.list->click();
        Esc(w.rows);
        ASSERT_TRUE(Settle(w.filling));
        EXPECT_EQ(w.rows->rowCount(), kFirstRows) << "stopped where it was";
        EXPECT_TRUE(w.form->isVisible());
        w.list->click();
        ASSERT_TRUE(Settle(w.filling));
        EXPECT_EQ(w.rows->rowCount(), kInvoices);
    }
}

// Print Invoices lists the new ones ticked, the first at once and the rest while it answers, the
// ticks counted as they come; Print while it lists is for the whole list, a tick the user took off
// meanwhile staying off.
TEST_F(LongLists, PrintInvoicesFillsWhileItAnswersAndPrintTakesTheWholeList)
{
    db().Execute("UPDATE Inv_Hdr SET Printed = False");
    invoicing::frmPrnInv f;
    f.show();
    EXPECT_EQ(f.lvw->rowCount(), kFirstRows);
    EXPECT_EQ(f.selectedCount(), kFirstRows);
    EXPECT_TRUE(f.filling());
    ASSERT_TRUE(Settle([&] { return f.filling(); }));
    EXPECT_EQ(f.lvw->rowCount(), kInvoices);
    EXPECT_EQ(f.lvw->text(kInvoices - 1, 0), QString::number(kInvoices)) << "in number order";
    EXPECT_EQ(f.lvw->toolTip(), QString(" %1 Invoices Selected for Printing ").arg(kInvoices));

    f.optPrnNEW->click();
    ASSERT_TRUE(f.filling());
    f.lvw->model()->setData(f.lvw->rowIndex(0), Qt::Unchecked, Qt::CheckStateRole);
    f.cboPrinter->setEditText("No Such Printer 1234");
    {
        // The run stops at its first invoice, its ticks counted again over the whole list.
        ui::ScriptedModals boxes;
        boxes.expectMsg("", ui::vbOK);
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_FALSE(f.filling());
    EXPECT_EQ(f.lvw->rowCount(), kInvoices);
    EXPECT_EQ(f.selectedCount(), kInvoices - 1);
    EXPECT_FALSE(f.lvw->isTicked(0));
}

TEST_F(LongLists, TheLookUpFillsWhileItAnswersAndClosingStopsIt)
{
    {
        invoicing::frmInvLUp picker;
        picker.show();
        EXPECT_EQ(picker.lvw->rowCount(), kFirstRows);
        EXPECT_EQ(picker.lvw->text(0, 0), QString::number(kInvoices)) << "newest first";
        EXPECT_TRUE(picker.filling());
        ASSERT_TRUE(Settle([&] { return picker.filling(); }));
        EXPECT_EQ(picker.lvw->rowCount(), kInvoices);
        EXPECT_EQ(picker.lvw->text(kInvoices - 1, 0), "1");
    }
    invoicing::frmInvLUp picker;
    picker.show();
    picker.cmdCancel->click();
    EXPECT_FALSE(picker.filling());
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    EXPECT_EQ(picker.lvw->rowCount(), kFirstRows) << "stopped where it was";
    EXPECT_EQ(picker.chosen(), 0);
}

QString Plan(db::Database& d, const QString& jet)
{
    return testsupport::QueryPlan(d, jet);
}

bool Has(const QString& plan, const char* pattern)
{
    return plan.contains(QRegularExpression(QString::fromLatin1(pattern)));
}

// However many invoices, the browser reads the headers in number order from the table's key and
// the lines of a run of them through the index of lines by invoice: no read sorts first, so the
// first rows come at once. File only: SQLite's plans.
TEST_F(LongLists, TheBrowserReadsHeadersByNumberAndTheirLinesThroughTheirIndex)
{
    const struct {
        const char* name;
        invoicing::TicketFilter filter;
    } browsed[] = {
        {"unpaid", {}},
        {"paid too", {"", true, false, "", ""}},
        {"from a number", {"100", true, false, "", ""}},
        {"one account", {"", true, false, "ACME", ""}},
        {"every account", {"", true, true, "", ""}},
        {"from a date", {"", true, false, "", "01/03/2026"}},
    };
    for (const auto& c : browsed) {
        SCOPED_TRACE(c.name);
        const auto reads = invoicing::InvoicedTicketReads(c.filter, "CASHSALE");
        const QString headers = Plan(db(), reads.headers), lines = Plan(db(), reads.lines);
        EXPECT_TRUE(Has(headers, "^(SCAN|SEARCH) Inv_Hdr( USING INTEGER PRIMARY KEY|$)")) << headers.toStdString();
        EXPECT_FALSE(headers.contains("TEMP B-TREE")) << headers.toStdString();
        EXPECT_TRUE(Has(lines, "^SEARCH Inv_Items USING INDEX Inv_Items__Inv_ItemsInvoiceNumber \\(InvoiceNumber>\\? AND InvoiceNumber<\\?\\)"))
            << lines.toStdString();
        EXPECT_FALSE(lines.contains(QRegularExpression("TEMP B-TREE FOR ORDER BY"))) << "only each invoice's lines are sorted";
    }
}

// However many invoices, Pay Invoices reads a period's invoices by number between its first and
// last, each one's sums through the index of lines by invoice: nothing is sorted first.
TEST_F(LongLists, PayInvoicesReadsAPeriodByNumberWithNoSortFirst)
{
    invoicing::PayListFilter unpaid{QDate(2026, 3, 1), QDate(2026, 3, 31), "", "", false};
    invoicing::PayListFilter paidToo = unpaid, accounts = unpaid;
    paidToo.showPaid = true;
    accounts.acFrom = "A";
    accounts.acTo = "M";
    for (const auto& filter : {unpaid, paidToo, accounts}) {
        SCOPED_TRACE(filter.showPaid ? "paid too" : filter.acFrom.isEmpty() ? "unpaid"
                                                                            : "accounts");
        const QString rows = Plan(db(), invoicing::PayInvoiceReads(filter).rows);
        EXPECT_TRUE(Has(rows, "^SEARCH ih USING INTEGER PRIMARY KEY \\(rowid>\\? AND rowid<\\?\\)")) << rows.toStdString();
        EXPECT_FALSE(rows.contains("TEMP B-TREE")) << rows.toStdString();
        EXPECT_EQ(rows.count(QRegularExpression("SEARCH ii USING INDEX Inv_Items__Inv_ItemsInvoiceNumber")), 2) << rows.toStdString();
    }
}

} // namespace
