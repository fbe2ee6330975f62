// The schedule, status and payment of the order form: date boxes with their calendar buttons and
// day keys, the collection request, the paid tick and amount, the payment saved alone, and the
// notes through the clipboard.
#include "sales/frmBilling.h"

#include "core/dialogs.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "sales/formevents.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace sales {

namespace {

void paintBase(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// The calendar opens on the box's date, else today; its answer replaces the box's text.
void pickDate(QWidget* owner, QLineEdit* box)
{
    const QDate start = ReadKeyedDate(box->text()).value_or(QDate::currentDate());
    box->setText(core::frmDtLu::GetDate(owner, start));
}

} // namespace

void frmBilling::ConnectRulesSchedule()
{
    ui::Connect(cmdDelDtL, &QPushButton::clicked, this, [this] { pickDate(this, txtSDelDt); });
    ui::Connect(cmdSColDtL, &QPushButton::clicked, this, [this] { pickDate(this, txtSColDt); });
    ui::Connect(cmdPPaidDtL, &QPushButton::clicked, this, [this] { pickDate(this, txtPPaidDt); });
    for (QLineEdit* box : {txtSDelDt, txtSColDt}) {
        // F5..F8: today plus the station's day offsets; the other keys are the field handling's.
        OnFormEvent(box, QEvent::KeyRelease, [box](QEvent* e) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const QString action = core::FunctionKeyAction(ui::VbKeyCode(k), 0, true);
            if (action.contains(QLatin1Char('/')))
                box->setText(action);
        });
        OnFieldLeave(box, [this, box] {
            if (!RefuseInput(box, KeyedDateProblem(box->text())))
                DefaultCollectionDate();
        });
    }
    OnFieldLeave(txtPPaidDt, [this] { RefuseInput(txtPPaidDt, KeyedDateProblem(txtPPaidDt->text())); });
    ui::Connect(cboStatus, &QComboBox::activated, this, [this] { ShowOrderStatus(); });
    OnFieldLeave(cboStatus, [this] { ShowOrderStatus(); });
    ui::Connect(cmdPU, &QPushButton::clicked, this, [this] { cmdPU_Click(); });
    ui::Connect(chkPPaid, &QCheckBox::clicked, this, [this] { chkPPaid_Click(); });
    OnFieldLeave(txtPPaidAmount, [this] {
        if (!RefuseInput(txtPPaidAmount, PaidAmountInputProblem(txtPPaidAmount->text())))
            CheckPaidAmount();
    });
    ui::Connect(cboPType, &QComboBox::activated, this, [this] { cboPType_Click(); });
    ui::Connect(cboPmtStatus, &QComboBox::activated, this, [this] { ShowPaymentStatus(); });
    ui::Connect(cmdUpdPymt, &QPushButton::clicked, this, [this] { cmdUpdPymt_Click(); });
    ui::Connect(cmdNoteCopy, &QPushButton::clicked, this, [this] { cmdNoteCopy_Click(); });
    ui::Connect(cmdNotesPaste, &QPushButton::clicked, this, [this] { cmdNotesPaste_Click(); });
}

void frmBilling::cmdPU_Click()
{
    OrderScreen s = ReadScreen();
    sales::cmdPU_Click(s, QDate::currentDate());
    ShowScreen(s);
}

// What the payment check found, on the controls: red and the message when more was paid than
// the order is worth; the payment status box.
static void showPaidCheck(frmBilling& f, const PaidAmountCheck& check)
{
    if (check.overpaid) {
        paintBase(f.txtPPaidAmount, QColor(0xFF, 0x00, 0x00));
        ui::MsgBox(check.message, ui::vbOKOnly);
    }
    f.ShowPaymentStatus();
}

void frmBilling::chkPPaid_Click()
{
    OrderScreen s = ReadScreen();
    const PaidTickResult r = sales::chkPPaid_Click(s, QDate::currentDate());
    ShowScreen(s);
    paintBase(txtPPaidAmount, r.differs ? QColor(0x00, 0xFF, 0xFF) : QColor(Qt::white));
    ShowOrderStatus();
    showPaidCheck(*this, r.check);
}

void frmBilling::CheckPaidAmount()
{
    ShowOrderStatus();
    OrderScreen s = ReadScreen();
    const PaidAmountCheck r = sales::CheckPaidAmount(s);
    ShowScreen(s);
    showPaidCheck(*this, r);
}

void frmBilling::cboPType_Click()
{
    state.mbPmtTypePicked = true;
    OrderScreen s = ReadScreen();
    const auto r = sales::cboPType_Click(m_settings, s, QDate::currentDate());
    ShowScreen(s);
    if (r) {
        paintBase(txtPPaidAmount, r->differs ? QColor(0x00, 0xFF, 0xFF) : QColor(Qt::white));
        ShowOrderStatus();
        showPaidCheck(*this, r->check);
    }
}

void frmBilling::cmdUpdPymt_Click()
{
    // Read loosely, the box would name another ticket than the order loaded.
    if (!TicketBoxHoldsAWholeNumber())
        return;
    // The payment is the stored order's on screen: a box naming another order takes none.
    const QString key = onScreen->BoxKey().value_or(QString());
    if (key != onScreen->ShownKey()) {
        // A ticket holding no order takes no payment, as ever, and says nothing.
        if (!key.isEmpty() && core::TicketHoldsOrder(*core::gDB, key.toInt()))
            ui::MsgBox(onScreen->HoldsAnother(key), ui::vbExclamation, QStringLiteral("Sales Orders"));
        return;
    }
    ui::WaitCursor hourglass;
    OrderScreen s = ReadScreen();
    bool saved = false;
    try {
        if (!core::TellRefusal([&] { saved = sales::cmdUpdPymt_Click(*core::gDB, m_settings, s, state); }))
            return;
    } catch (const core::ChangedSinceLoaded& refusal) {
        hourglass.restore();
        if (onScreen->TakeStored(refusal.message()))
            ReloadTicket(s.txtBTicket);
        return;
    }
    ShowScreen(s);
    if (saved) {
        // What the update stored shows as stored: closing asks only about other typing.
        const std::vector<const QWidget*> stored = {cboPType, chkPPaid, txtPPaidDt, txtPPaidAmount, cboPmtStatus};
        RememberStoredBy(stored);
        if (state.shownOrder) {
            state.shownOrder->cboPType = s.cboPType;
            state.shownOrder->chkPPaid = s.chkPPaid;
            state.shownOrder->txtPPaidDt = s.txtPPaidDt;
            state.shownOrder->txtPPaidAmount = s.txtPPaidAmount;
            state.shownOrder->cboPmtStatus = s.cboPmtStatus;
        }
        ShowOrderStatus();
        ShowNotice(QStringLiteral("Payment Details Updated!"), 10);
    }
}

void frmBilling::cmdNoteCopy_Click()
{
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setText(NotesClipboardText(ReadScreen()));
    const QMimeData* data = clip->mimeData();
    cmdNotesPaste->setEnabled(data && data->hasText());
}

void frmBilling::cmdNotesPaste_Click()
{
    OrderScreen s = ReadScreen();
    const QString problem = PasteNotes(s, QApplication::clipboard()->text());
    if (!problem.isEmpty()) {
        ui::MsgBox(problem, ui::vbExclamation);
        return;
    }
    ShowScreen(s);
}

} // namespace sales
