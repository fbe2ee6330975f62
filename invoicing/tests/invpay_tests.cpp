// Pay Invoices: the outstanding invoices of a date and account range, marking invoices paid (the
// orders of their tickets, never a weighbridge ticket's namesake order; every line; the header's
// paid mark and status), all or nothing under the save lock; and the window, offscreen.
#include "core/flatlist.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/payments.h"
#include "invoicing/runform.h"
#include "out_fixture.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace invtest;
using vb::Variant;

namespace {

class PayTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant(""));
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        // Order 1 is not invoiced; its number is also weighbridge ticket 1's.
        unrelated = order({"ACME", "10/02/2026", "", {{"Skip hire", 90.0, 18.0}}});
        first = order({"ACME", "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}});
        second = order({"ACME", "11/03/2026", "", {{"Skip hire", 80.0, 16.0}}});
        orders = run(invoicing::GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026").invoices.at(0);
        db().Execute("INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, NetWeight, TChrg, DChrg, VATAmt) "
                     "VALUES ('12/03/2026', 'I', 'C', 'BETA', 1000, 40, 0, 8)");
        EXPECT_EQ(scalar("SELECT Max(ID) FROM Tipping").toInt(), unrelated);
        invoicing::RunParams p;
        p.from = "01/03/2026";
        p.to = "31/03/2026";
        p.invoiceDate = "31/03/2026";
        p.now = RunTime();
        tickets = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::Tickets, p).invoices.at(0);
    }

    QStringList paidMarks()
    {
        return rows("SELECT SoNo, Paid, PaidAmt, PaidDate, PmtStatus FROM So ORDER BY SoNo")
            + rows("SELECT InvoiceNumber, SoNo, Skip, AmtPaid FROM Inv_Items ORDER BY InvoiceNumber, ItemNo")
            + rows("SELECT InvoiceNumber, Paid, PaidDate, Status FROM Inv_Hdr ORDER BY InvoiceNumber")
            + rows("SELECT * FROM LOCK");
    }

    int unrelated = 0, first = 0, second = 0, orders = 0, tickets = 0;
};

using PayTestBoth = testsupport::OnBothBackends<PayTest>;
CV_BOTH_BACKENDS(PayTestBoth);

TEST_P(PayTestBoth, MarksTheOrdersOfSalesLinesAndTheLinesOfWeighbridgeTickets)
{
    invoicing::MarkInvoicesPaid(db(), {orders, tickets}, "20/04/2026", "STN1");
    const QString o = QString::number(orders), t = QString::number(tickets);
    EXPECT_EQ(paidMarks(),
              (QStringList{
                  // The order that shares its number with the weighbridge ticket is not paid.
                  QString("%1|False|0|<null>|0").arg(unrelated),
                  QString("%1|True|156|20/04/2026|25").arg(first),
                  QString("%1|True|96|20/04/2026|25").arg(second),
                  o + QString("|%1|Skip hire|120").arg(first),
                  o + QString("|%1||36").arg(first), // the order's further lines carry no skip
                  o + QString("|%1|Skip hire|96").arg(second),
                  t + QString("|%1|WBridge|48").arg(unrelated),
                  o + "|True|20/04/2026|25",
                  t + "|True|20/04/2026|25",
                  "",
              }));
}

TEST_P(PayTestBoth, PaysAllOrNothing)
{
    // The second invoice's header refuses the write: the first invoice's marks go too.
    refuseUpdates("Inv_Hdr", "", QString("OLD.\"InvoiceNumber\" = %1").arg(tickets));
    const QStringList before = paidMarks();
    EXPECT_ANY_THROW(invoicing::MarkInvoicesPaid(db(), {orders, tickets}, "20/04/2026", "STN1"));
    EXPECT_EQ(paidMarks(), before); // the save lock freed as well
}

class PayList : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        invoice({201, "03/02/2026", "ACME-S", "ACME", {{11, "Skip", "01/02/2026", "A", 100, 20}, {12, "Skip", "01/02/2026", "B", 50, 10}}});
        invoice({202, "05/02/2026", "BETA", "BETA", {{13, "Skip", "01/02/2026", "C", 50, 10}}, true, true, "Beta Ltd"});
        invoice({203, "02/05/2026", "HOUSE", "CASH", {{14, "Skip", "01/05/2026", "D", 10, 2}}});
        invoice({204, "04/02/2026", "ZED", "ZED", {{15, "Skip", "01/02/2026", "E", 10, 2}}});
        invoice({205, "04/02/2026", "EMPTY", "EMPTY", {}});
        // A paid amount never written counts as nothing paid; 204 is paid.
        db().Execute("UPDATE Inv_Items SET AmtPaid = Null WHERE InvoiceNumber = 202");
        db().Execute("UPDATE Inv_Items SET AmtPaid = 10 WHERE InvoiceNumber = 201 AND ItemNo = 2");
        db().Execute("UPDATE Inv_Hdr SET Paid = True, PaidDate = '06/02/2026' WHERE InvoiceNumber = 204");
    }
};

using PayListBoth = testsupport::OnBothBackends<PayList>;
CV_BOTH_BACKENDS(PayListBoth);

TEST_P(PayListBoth, ListsByDateAndCustomerReference)
{
    struct Case {
        const char* from;
        const char* to;
        bool showPaid;
        const char* listed;
    } cases[] = {
        {"", "", false, "201 2 170.00 ; 202 1 60.00 ; 205 0 0.00"},
        {"", "", true, "201 2 170.00 ; 202 1 60.00 ; 204 1 12.00 ; 205 0 0.00"},
        // The range is on the reference the list shows (ACRef), not the accounts reference.
        {"ACME", "ACME", false, "201 2 170.00"},
        {"ACME", "BETA", false, "201 2 170.00 ; 202 1 60.00"},
        {"ACME", "", false, ""},
        {"", "BETA", false, "201 2 170.00 ; 202 1 60.00"},
        {"O'BRIEN", "O'BRIEN", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        invoicing::PayListFilter f;
        // The 1st to the 5th of February, not the 2nd of May.
        f.from = QDate(2026, 2, 1);
        f.to = QDate(2026, 2, 5);
        f.acFrom = c.from;
        f.acTo = c.to;
        f.showPaid = c.showPaid;
        QStringList listed;
        for (const auto& r : invoicing::ListPayInvoices(db(), f))
            listed << QString("%1 %2 %3").arg(r.number).arg(r.tickets).arg(vb::Format(r.amount, "#0.00"));
        EXPECT_EQ(listed.join(" ; "), c.listed);
    }
    EXPECT_EQ(invoicing::InvoiceAccountRefs(db()), (QStringList{"ACME", "BETA", "CASH", "EMPTY", "ZED"}));
    EXPECT_EQ(invoicing::UnpaidInvoiceDates(db(), QDate(2026, 6, 1)),
              std::make_pair(QDate(2026, 2, 3), QDate(2026, 5, 2)));
    db().Execute("UPDATE Inv_Hdr SET Paid = True");
    EXPECT_EQ(invoicing::UnpaidInvoiceDates(db(), QDate(2026, 6, 1)),
              std::make_pair(QDate(2026, 5, 25), QDate(2026, 5, 25)));
}

TEST_P(PayListBoth, TheWindowTicksOnlyUnpaidInvoicesAndMarksThem)
{
    invoicing::frmInvPay f;
    EXPECT_EQ(f.windowTitle(), "Pay Invoices");
    EXPECT_EQ(f.dtFrom->date(), QDate(2026, 2, 3));
    EXPECT_EQ(f.dtTo->date(), QDate(2026, 5, 2));
    ASSERT_EQ(f.cboACFrom->count(), 6);
    EXPECT_EQ(f.cboACFrom->itemText(0), "");
    f.dtTo->setDate(QDate(2026, 2, 28));
    f.chkShowPaid->setChecked(true);
    f.cmdList->click();
    core::FlatList* l = f.lvw;
    ASSERT_EQ(l->rowCount(), 4);
    EXPECT_EQ(l->text(2, 0), "204");
    EXPECT_EQ(l->text(2, 8), "Yes");
    EXPECT_EQ(l->text(2, 9), "06/02/2026");
    EXPECT_EQ(l->text(1, 4), "Beta Ltd, 1 Road");
    EXPECT_EQ(l->text(1, 6), "Yes");
    EXPECT_FALSE(f.cmdMark->isEnabled());

    // The paid invoice cannot be ticked by hand, by All or by Swap.
    l->model()->setData(l->rowIndex(2), Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(l->isTicked(2));
    EXPECT_EQ(f.lblResults->text(), "");
    f.cmdAll->click();
    EXPECT_EQ(f.lblResults->text(), "3 Invoice(s) selected.");
    EXPECT_FALSE(l->isTicked(2));
    f.cmdSwap->click();
    EXPECT_FALSE(l->isTicked(2));
    EXPECT_FALSE(f.cmdMark->isEnabled());
    l->model()->setData(l->rowIndex(0), Qt::Checked, Qt::CheckStateRole);
    l->model()->setData(l->rowIndex(1), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(f.cmdMark->isEnabled());
    EXPECT_TRUE(f.chkRefresh->isEnabled());

    f.cmdMark->click();
    EXPECT_EQ(marked("Paid"), (QList<int>{201, 202, 204}));
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, AmtPaid FROM Inv_Items WHERE InvoiceNumber IN (201, 202) ORDER BY 1, 2"),
              (QStringList{"201|1|120", "201|2|60", "202|1|60"}));
    // The rows show the invoices as stored now: paid on today's date, nothing outstanding, unticked.
    EXPECT_EQ(l->text(0, 8), "Yes");
    EXPECT_EQ(l->text(0, 9), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(l->text(0, 5), "0.00");
    EXPECT_EQ(l->text(1, 9), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(l->isTicked(0));
    EXPECT_EQ(f.lblResults->text(), "");
    EXPECT_FALSE(f.cmdMark->isEnabled());

    // With "Refr. List" the list is read again after marking.
    f.chkShowPaid->setChecked(false);
    l->model()->setData(l->rowIndex(3), Qt::Checked, Qt::CheckStateRole);
    f.chkRefresh->setChecked(true);
    f.cmdMark->click();
    EXPECT_EQ(l->rowCount(), 0);
}

// An invoice another station marked paid since the list was read is left as that station
// marked it (its paid date kept), the other invoices ticked are marked, and the list's question
// says so, No the default: No (Enter) keeps the list as it is, Yes reads it again. The old marking wrote today's
// date over the other station's.
TEST_P(PayListBoth, AnInvoicePaidByAnotherStationSinceItWasListedKeepsItsMarks)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "Yes" : "Enter");
        db().Execute("UPDATE Inv_Hdr SET Paid = False, PaidDate = Null WHERE InvoiceNumber IN (201, 202)");
        invoicing::frmInvPay f;
        f.dtTo->setDate(QDate(2026, 2, 28));
        f.cmdList->click();
        core::FlatList* l = f.lvw;
        ASSERT_EQ(l->rowCount(), 3);
        l->model()->setData(l->rowIndex(0), Qt::Checked, Qt::CheckStateRole);
        l->model()->setData(l->rowIndex(1), Qt::Checked, Qt::CheckStateRole);
        {
            std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
            invoicing::MarkInvoicesPaid(*other, {201}, "19/02/2026", "STN2");
            other->Close();
        }
        ui::ScriptedModals modals;
        modals.expectMsg("Changed by another station since the list was loaded, so left as stored: Invoice 201. Everything else "
                         "was saved. Load the stored details again?",
                         reload ? ui::vbYes : ui::vbNo, "Pay Invoices", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        f.cmdMark->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(rows("SELECT InvoiceNumber, PaidDate FROM Inv_Hdr WHERE InvoiceNumber IN (201, 202) ORDER BY 1"),
                  (QStringList{"201|19/02/2026", "202|" + QDate::currentDate().toString("dd/MM/yyyy")}));
        // Yes reads the list again: the unpaid invoices only.
        EXPECT_EQ(l->rowCount(), reload ? 1 : 3);
    }
}

} // namespace
