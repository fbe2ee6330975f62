// A price line taken on an order form is stored with the VAT its net gives at its code's rate,
// whatever order the code and the net were entered in, however the form was saved; the invoice
// made from the order bills that VAT.
#include "sales/tests/orders_fixture.h"

#include "freetext/frmBFreeTxt.h"
#include "invoicing/generate.h"
#include "sales/frmBilling.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using namespace testsupport;

namespace {

class OrderVATTest : public OrdersTest {
protected:
    // A stored price line and the invoice line its order became.
    struct Billed {
        QString type, vatCd;
        double net = 0, vatRate = 0, vatAmt = 0;
        double amount = 0, vat = 0; // the invoice line
    };

    // The order's one price line as stored, then the order invoiced on its own.
    Billed invoiced(int32_t ticket)
    {
        Billed b;
        const auto line = db().Row("SELECT * FROM SOItems WHERE SoNo = ?", {ticket});
        EXPECT_TRUE(line.has_value());
        if (!line)
            return b;
        EXPECT_EQ(count("SOItems", QStringLiteral("SoNo = %1").arg(ticket)), 1);
        b.type = (*line)["Type"].toString();
        b.vatCd = (*line)["VATCd"].toString();
        b.net = (*line)["Net"].toDouble();
        b.vatRate = (*line)["VATRate"].toDouble();
        b.vatAmt = (*line)["VATAmt"].toDouble();
        const QString day = text("SELECT DDate FROM So WHERE SoNo = ?", {ticket});
        invoicing::RunParams p;
        p.from = p.to = p.invoiceDate = day;
        p.customer = text("SELECT CuRef FROM So WHERE SoNo = ?", {ticket});
        p.excludePaid = false;
        const bool account = scalar("SELECT Account FROM Customers WHERE CuRef = ?", {p.customer}).toBool();
        invoicing::Generate({db(), QStringLiteral("STN1"), QStringLiteral("HOUSE")}, invoicing::GeneratorFor(account, true), p);
        const auto item = db().Row("SELECT Amount, VAT FROM Inv_Items WHERE SoNo = ?", {ticket});
        EXPECT_TRUE(item.has_value()) << "no invoice line for ticket " << ticket;
        if (item) {
            b.amount = (*item)["Amount"].toDouble();
            b.vat = (*item)["VAT"].toDouble();
        }
        return b;
    }

    static void type(QComboBox* c, const QString& text)
    {
        c->lineEdit()->setText(text);
        emit c->lineEdit()->textEdited(text);
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        emit e->textEdited(text);
    }
};

using OrderVATTestBoth = OnBothBackends<OrderVATTest>;
CV_BOTH_BACKENDS(OrderVATTestBoth);

// Product 2 is "Mattress disposal", 25.00 at T1 (20 %). Each way of entering the line on the
// Sales Order Entry form, saved with Save or by answering Yes when the form is closed.
TEST_P(OrderVATTestBoth, ASalesOrderLineIsStoredAndInvoicedWithTheVATOfItsNetAndCode)
{
    QMdiArea area;
    area.show();
    struct Case {
        const char* how;
        std::function<void(sales::frmBilling&)> enter;
        bool closeToSave; // saved by closing the form and answering Yes, the net box never left
        const char* type;
        double net;
        const char* vatCd;
        double rate, vat;
    };
    using F = sales::frmBilling;
    const Case cases[] = {
        {"the code, then the net typed and left",
         [](F& f) {
             type(f.cboPCd[0], "2");
             f.txtPNet[0]->setText("95");
             leave(f.txtPNet[0]);
         },
         false, "2", 95, "T1", 20, 19},
        {"the net typed and left, then the code, which prices the line",
         [](F& f) {
             f.txtPNet[0]->setText("95");
             leave(f.txtPNet[0]);
             type(f.cboPCd[0], "2");
         },
         false, "2", 25, "T1", 20, 5},
        {"the code, then the net typed and the form closed",
         [](F& f) {
             type(f.cboPCd[0], "2");
             f.txtPNet[0]->setText("95");
         },
         true, "2", 95, "T1", 20, 19},
        {"the code, the net left, then a VAT typed by hand",
         [](F& f) {
             type(f.cboPCd[0], "2");
             f.txtPNet[0]->setText("95");
             leave(f.txtPNet[0]);
             f.txtPVAT[0]->setText("3");
             leave(f.txtPVAT[0]);
         },
         false, "2", 95, "T1", 20, 19},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString ref = QStringLiteral("VAT%1").arg(++n);
        auto* f = new sales::frmBilling;
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        ui::ScriptedModals modals;
        f->txtBCustRef->setText(ref);
        leave(f->txtBCustRef);
        sales::OrderScreen s = f->ReadScreen();
        const sales::OrderScreen typed = newOrder(ref);
        s.txtBContactName = typed.txtBContactName;
        s.txtBPostCode = typed.txtBPostCode;
        s.txtBAddress1 = typed.txtBAddress1;
        s.cboBAddress3 = typed.cboBAddress3;
        f->ShowScreen(s);
        c.enter(*f);
        if (c.closeToSave) {
            modals.expectMsg("The changes to the order on screen are not saved !", ui::vbYes);
            sub->close();
        } else {
            userClick(f->cmdB[0]);
            EXPECT_EQ(f->txtPVAT[0]->text(), QString::number(c.vat, 'f', 2)); // the form shows what was stored
            sub->close();
        }
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int32_t ticket = int32_t(scalar("SELECT Max(SoNo) FROM So WHERE CuRef = ?", {ref}).toLong());
        ASSERT_GT(ticket, 0);
        const Billed b = invoiced(ticket);
        EXPECT_EQ(b.type, c.type);
        EXPECT_DOUBLE_EQ(b.net, c.net);
        EXPECT_EQ(b.vatCd, c.vatCd);
        EXPECT_DOUBLE_EQ(b.vatRate, c.rate);
        EXPECT_DOUBLE_EQ(b.vatAmt, c.vat);
        EXPECT_DOUBLE_EQ(b.amount, c.net);
        EXPECT_DOUBLE_EQ(b.vat, c.vat);
    }
}

// A code that is no product has no VAT code: a line stored with one before (a product line of
// the same order) keeps neither its code nor its rate once the line is changed to it.
TEST_P(OrderVATTestBoth, ALineChangedToACodeThatIsNoProductIsStoredWithoutAVATCode)
{
    sales::frmBilling f;
    ui::ScriptedModals modals;
    f.txtBCustRef->setText("NOPROD");
    leave(f.txtBCustRef);
    sales::OrderScreen s = f.ReadScreen();
    const sales::OrderScreen typed = newOrder("NOPROD");
    s.txtBContactName = typed.txtBContactName;
    s.txtBPostCode = typed.txtBPostCode;
    s.txtBAddress1 = typed.txtBAddress1;
    f.ShowScreen(s);
    type(f.cboPCd[0], "2");
    userClick(f.cmdB[0]);
    const int32_t ticket = f.txtBTicket->text().toInt();
    ASSERT_GT(ticket, 0);
    ASSERT_EQ(text("SELECT VATCd FROM SOItems WHERE SoNo = ?", {ticket}), "T1");

    type(f.cboPCd[0], "X");
    f.txtPNet[0]->setText("40");
    leave(f.txtPNet[0]);
    ASSERT_EQ(f.txtPVAT[0]->text(), "0.00");
    userClick(f.cmdB[0]);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    const Billed b = invoiced(ticket);
    EXPECT_EQ(b.type, "X");
    EXPECT_DOUBLE_EQ(b.net, 40);
    EXPECT_EQ(b.vatCd, "");
    EXPECT_DOUBLE_EQ(b.vatRate, 0);
    EXPECT_DOUBLE_EQ(b.vatAmt, 0);
    EXPECT_DOUBLE_EQ(b.amount, 40);
    EXPECT_DOUBLE_EQ(b.vat, 0);
}

// The free-text order's line: each order of entering the net and the VAT code, saved with the
// first action button (Save) or by answering Yes when the form is closed.
TEST_P(OrderVATTestBoth, AFreeTextLineIsStoredAndInvoicedWithTheVATOfItsNetAndCode)
{
    QMdiArea area;
    area.show();
    using F = freetext::frmBFreeTxt;
    auto code = [](F& f, const char* vatCd) { pick(f.cboVATCd, f.cboVATCd->findText(QString::fromLatin1(vatCd))); };
    struct Case {
        const char* how;
        std::function<void(F&)> enter;
        bool closeToSave;
        const char* vatCd;
        double rate, vat;
    };
    const Case cases[] = {
        {"the code, then the net typed and left",
         [&](F& f) {
             code(f, "T5");
             f.txtPNTot->setText("95");
             leave(f.txtPNTot);
         },
         false, "T5", 5, 4.75},
        {"the net typed and left, then the code",
         [&](F& f) {
             f.txtPNTot->setText("95");
             leave(f.txtPNTot);
             code(f, "T5");
         },
         false, "T5", 5, 4.75},
        {"the code, then the net typed and the form closed",
         [&](F& f) {
             code(f, "T5");
             f.txtPNTot->setText("95");
         },
         true, "T5", 5, 4.75},
        {"the net typed, then the form closed",
         [&](F& f) { f.txtPNTot->setText("95"); },
         true, "T1", 20, 19},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString desc = QStringLiteral("Sand, %1 bulk bags").arg(++n);
        auto* f = new F;
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        ui::ScriptedModals modals;
        f->txtBContactName->setText("Walk-in");
        f->txtPDesc->setPlainText(desc);
        c.enter(*f);
        if (c.closeToSave) {
            modals.expectMsg("The changes to the order on screen are not saved !", ui::vbYes);
            sub->close();
        } else {
            userClick(f->cmdB[0]);
            sub->close();
        }
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int32_t ticket = int32_t(scalar("SELECT SoNo FROM SOItems WHERE Description = ?", {desc}).toLong());
        ASSERT_GT(ticket, 0);
        const Billed b = invoiced(ticket);
        EXPECT_EQ(b.type, "F");
        EXPECT_DOUBLE_EQ(b.net, 95);
        EXPECT_EQ(b.vatCd, c.vatCd);
        EXPECT_DOUBLE_EQ(b.vatRate, c.rate);
        EXPECT_DOUBLE_EQ(b.vatAmt, c.vat);
        EXPECT_DOUBLE_EQ(b.amount, 95);
        EXPECT_DOUBLE_EQ(b.vat, c.vat);
    }
}

} // namespace
