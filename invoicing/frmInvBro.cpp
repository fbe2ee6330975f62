/*
 * Builds the Browse Invoiced Tickets dialog. A first invoice number, the House and Paid ticks, an
 * account and an earliest date filter the invoiced tickets that View lists. InvoicedTickets opens
 * a listing, and FillList feeds it into the flat list through m_fill in steps, with the count
 * shown as it goes. Esc stops a listing under way, and done stops any listing before the dialog
 * ends. De Inv asks first, then removes the highlighted row's ticket from its invoice and marks
 * the row Removed in place, without reloading.
 */
#include "invoicing/frmInvBro.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "db/db.h"
#include "invoicing/invtickets.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using namespace core;

namespace invoicing {

namespace {

// The column order matches the header labels. cmdRInv_Click reads the invoice number from colInv
// and the ticket number from colTicket.
enum Column { colInv, colInvDate, colAc, colTicket, colDelDate, colDetails, colAmount, colPaid, colPrinted, colExported };

} // namespace

frmInvBro::frmInvBro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInvBro"));
    txtInv = MakeTextBox(this, QStringLiteral("txtInv"), 0, QStringLiteral(" 1st Invoice number to inlude in list "));
    txtInv->setAlignment(Qt::AlignCenter);
    chkHo = MakeCheckBox(this, QStringLiteral("chkHo"), QStringLiteral("&House"),
                         QStringLiteral(" Tick to Include HOUSE Account Invoices in List "));
    chkPaid = MakeCheckBox(this, QStringLiteral("chkPaid"), QStringLiteral("&Paid"),
                           QStringLiteral(" Tick to Include Paid Invoices in List "));
    cboAcc = MakeComboBox(this, QStringLiteral("cboAcc"), QStringLiteral(" Select an Account Ref to View (Blank = All) "));
    txtDt = MakeTextBox(this, QStringLiteral("txtDt"), 10, QStringLiteral(" Select Earliest Date of Invoice "));
    cmdDt = MakeButton(this, QStringLiteral("cmdDt"), QStringLiteral("&D"), QStringLiteral(" Invoice Date Calendar "));
    cmdView = MakeButton(this, QStringLiteral("cmdView"), QStringLiteral("&View"));
    cmdRInv = MakeButton(this, QStringLiteral("cmdRInv"), QStringLiteral("D&e Inv"),
                         QStringLiteral(" Remove highlighted ticket from Invoice "));
    lvw = new FlatList(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setAllColumnsShowFocus(true);
    lvw->setColumnAlignment(colAmount, Qt::AlignRight | Qt::AlignVCenter);
    lvw->setHeaderLabels({QStringLiteral("Inv No"), QStringLiteral("Inv Date"), QStringLiteral("A/C"), QStringLiteral("Ticket"),
                          QStringLiteral("Del Date"), QStringLiteral("Details"), QStringLiteral("Amount"),
                          QStringLiteral("Paid"), QStringLiteral("Printed"), QStringLiteral("Exported")});
    lblResults = MakeLabel(this, QString(), QStringLiteral("lblResults"));
    lblResults->setStyleSheet(QStringLiteral("color: blue"));
    cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));

    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel(this, QStringLiteral("1st Inv:"), QStringLiteral("lblInv")));
    top->addWidget(txtInv);
    top->addWidget(chkHo);
    top->addWidget(chkPaid);
    top->addWidget(cboAcc, 1);
    top->addWidget(txtDt);
    top->addWidget(cmdDt);
    top->addWidget(cmdView);
    top->addWidget(cmdRInv);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblResults, 1);
    bottom->addWidget(cmdExit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lvw, 1);
    all->addLayout(bottom);
    resize(ui::TwipsToPixels(12500), ui::TwipsToPixels(7000));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // m_fill handles every fill of lvw and its stop.
    m_fill = new ListFill(lvw);
    // Ticking House shuts the account box, and LoadInvTickets then sends no account, whatever text
    // the box holds.
    ui::Connect(chkHo, &QCheckBox::clicked, this, [this] { cboAcc->setEnabled(!chkHo->isChecked()); });
    ui::Connect(cmdDt, &QPushButton::clicked, this, [this] { cmdDt_Click(); });
    ui::Connect(cmdView, &QPushButton::clicked, this, [this] { LoadInvTickets(); });
    ui::Connect(cmdRInv, &QPushButton::clicked, this, [this] { cmdRInv_Click(); });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] { reject(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Browse Invoiced Tickets")));
    // A blank first entry is added only when some accounts exist, and the edit text starts blank.
    const QStringList accounts = InvoicedAccounts(*gDB);
    if (!accounts.isEmpty())
        cboAcc->addItem(QString());
    cboAcc->addItems(accounts);
    cboAcc->setEditText(QString());
}

void frmInvBro::cmdDt_Click()
{
    // The calendar opens on the typed date when it parses, or on today when the box is blank or
    // not a date. GetDate's result then replaces the text.
    const auto serial = vb::ParseDate(txtDt->text().trimmed());
    const QDate start = !txtDt->text().trimmed().isEmpty() && serial ? vb::SerialToDate(*serial) : QDate::currentDate();
    txtDt->setText(frmDtLu::GetDate(shell::MainWindow(), start));
}

void frmInvBro::LoadInvTickets()
{
    // The list is cleared first, so a refused filter leaves it empty.
    m_fill->clear();
    TicketFilter f;
    f.firstInvoice = txtInv->text();
    f.withPaid = chkPaid->isChecked();
    f.withHouse = chkHo->isChecked();
    f.account = cboAcc->isEnabled() ? cboAcc->currentText() : QString();
    f.earliest = txtDt->text();
    std::unique_ptr<core::RowListing<TicketRow>> listing;
    {
        ui::WaitCursor wait;
        lblResults->setText(QStringLiteral("Processing ..."));
        try {
            // A filter that InvoicedTickets rejects with invalid_argument is reported as a bad
            // earliest date. Focus goes back to the date box, and nothing is listed.
            listing = InvoicedTickets(*gDB, f, gDefNonAcCuRef);
        } catch (const std::invalid_argument&) {
            wait.restore();
            lblResults->clear();
            ui::MsgBox(txtDt->text().trimmed() + QStringLiteral(" is not a date !"), ui::vbExclamation,
                       MakeCaption(QStringLiteral("Browse Invoiced Tickets")));
            txtDt->setFocus();
            return;
        }
    }
    // The rows go in while the window answers, the count so far shown; Esc stops them.
    auto key = std::make_shared<int>(0);
    FillList<TicketRow>(
        *m_fill, std::move(listing),
        [key](const TicketRow& r) {
            // The amount is shown with two decimals, and Printed and Exported show "Yes" or stay
            // blank.
            return FlatRow{{QString::number(r.invoice), r.invoiceDate, r.account, QString::number(r.ticket), r.date,
                            TicketDetails(r.skip, r.address), vb::Format(r.amount, QStringLiteral("#.00")), InvoiceStatusText(r.status),
                            r.printed ? QStringLiteral("Yes") : QString(), r.exported ? QStringLiteral("Yes") : QString()},
                           QStringLiteral("i%1").arg(++*key)};
        },
        [this, fitted = false](long listed, bool done) mutable {
            // The count is formatted with thousands separators, for example 12345 gives 12,345.
            const QString found = vb::Format(double(listed), QStringLiteral("#,###,0"));
            if (!done)
                lblResults->setText(QStringLiteral("Processing ... ") + found);
            else if (listed == 0)
                lblResults->setText(QStringLiteral("No matching records found !"));
            else
                lblResults->setText(QStringLiteral("Found ") + found + QStringLiteral(" matching records !"));
            // The first rows set the column widths, so the list reads well while it fills.
            if (listed > 0 && (!fitted || done))
                FitColumns(lvw);
            // fitted stays true after the first rows. The widths are therefore fitted once early
            // and once more at the end, not at every step.
            fitted = fitted || listed > 0;
        });
}

bool frmInvBro::filling() const
{
    return m_fill->filling();
}

void frmInvBro::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // Esc stops a listing under way, the rows so far kept; otherwise it closes, as before.
        if (e->key() == Qt::Key_Escape && m_fill->listing()) {
            m_fill->stop();
            return;
        }
        // Every other key, and Esc when no listing is under way, gets QDialog's own handling.
        QDialog::keyPressEvent(e);
    });
}

void frmInvBro::done(int r)
{
    // Every way out of the dialog (Close, Esc and the window's close button) passes through done,
    // so no listing keeps filling a closed list.
    m_fill->stop();
    QDialog::done(r);
}

void frmInvBro::cmdRInv_Click()
{
    const int row = lvw->currentRow();
    // With no current row, nothing happens.
    if (row < 0)
        return;
    // The invoice and ticket numbers come from the row's text. A removed row has a blank invoice,
    // which reads as 0, so it is not offered for removal again.
    const int32_t invoice = int32_t(vb::Val(lvw->text(row, colInv)));
    const int32_t ticket = int32_t(vb::Val(lvw->text(row, colTicket)));
    if (invoice > 0
        && ui::MsgBox(QStringLiteral("OK to Remove Ticket %1 from Invoice %2 ?").arg(ticket).arg(invoice),
                      ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2, QStringLiteral("Remove Ticket from Invoice"))
            == ui::vbOK) {
        DeInvoiceTicket(*gDB, QStringLiteral("R"), invoice, ticket);
        // The row is changed in place, with a blank invoice and "Removed" in the date column; the
        // list is not reloaded.
        lvw->setText(row, colInv, QString());
        lvw->setText(row, colInvDate, QStringLiteral("Removed"));
    }
    // Focus returns to the list whether or not a ticket was removed.
    lvw->setFocus();
}

} // namespace invoicing
