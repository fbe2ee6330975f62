// The form side of the order's indicators, field settings and clearing: the routines work on the
// order on screen; these paint their results on the controls.
#include "sales/frmBilling.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "sales/fieldsettings.h"
#include "sales/indicators.h"
#include "sales/schedule.h"
#include "sales/wastelines.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace sales {

namespace {

// The application palette's button colour, the grey that boxes fall back to when they are disabled
// or carry no colour of their own.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// A box's background; an invalid colour is the button face.
void paintBack(QWidget* w, const QColor& colour, QPalette::ColorRole role = QPalette::Window)
{
    QPalette p = w->palette();
    // An invalid colour such as a default-constructed QColor() paints the button face, so callers
    // reset a highlight by passing QColor(), as ShowAccountStatus and ClearSection do for
    // lblACType.
    p.setColor(role, colour.isValid() ? colour : buttonFace());
    w->setPalette(p);
    // Labels and frames do not fill their background unless asked to, so without this the Window
    // colour would not show.
    w->setAutoFillBackground(true);
}

// Puts a status routine's result on an indicator picture: its colour as the background (button
// face when invalid) and its text as the tooltip.
void paint(QLabel* picture, const StatusPaint& p)
{
    paintBack(picture, p.back);
    picture->setToolTip(p.tip);
}

} // namespace

// The line and schedule rules are wired first. Each follower below then reads the whole screen
// again through ReadScreen, so it reflects every control and not only the one that changed.
void frmBilling::ConnectRules()
{
    ConnectRulesLines();
    ConnectRulesSchedule();
    // The pictures, the permit box and the buttons follow their controls however those change
    // (typed, picked, or an order loaded or cleared), so no caller has to remember them.
    ui::Connect(cboStatus, &QComboBox::currentIndexChanged, this, [this] { ShowOrderStatus(); });
    ui::Connect(cboPmtStatus, &QComboBox::currentIndexChanged, this, [this] { ShowPaymentStatus(); });
    ui::Connect(txtGTotal, &QLineEdit::textChanged, this, [this] { ShowAccountStatus(); });
    ui::Connect(chkSOnRoad, &QCheckBox::toggled, this, [this] { EnableOnRoadPermit(); });
    ui::Connect(txtBCustRef, &QLineEdit::textChanged, this, [this] { EnableCustomerButtons(); });
    ui::Connect(txtBTicket, &QLineEdit::textChanged, this, [this] {
        // The payment can be saved alone only for a stored order: a new order, or a ticket box
        // that does not read as 1 or more, keeps the button off.
        cmdUpdPymt->setEnabled(!state.mbNewOrder && TicketNumberOf(txtBTicket->text()) >= 1);
    });
}

// Returns false and shows nothing for an empty problem, so callers run their follow-up check only
// on false. Otherwise it shows the problem, keeps the focus on the box and returns true.
bool frmBilling::RefuseInput(QWidget* box, const QString& problem)
{
    if (problem.isEmpty())
        return false;
    ui::MsgBox(problem, ui::vbExclamation);
    // The deferred call sets the focus again once pending events have been handled, such as the
    // focus move that caused the leave, which would otherwise take it away.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
    box->setFocus();
    return true;
}

void frmBilling::ApplyFieldSettings()
{
    sales::ApplyFieldSettings(*core::gDB, this, objectName(), sstBilling);
}

void frmBilling::ShowOrderStatus()
{
    paint(picOrderStatus, sales::ShowOrderStatus(ReadScreen()));
}

void frmBilling::ShowPaymentStatus()
{
    paint(picPmtStatus, sales::ShowPaymentStatus(ReadScreen()));
}

void frmBilling::ShowAccountStatus()
{
    const OrderScreen s = ReadScreen();
    // The on-hold flag comes from the same screen read, so the check sees the customer as shown.
    const AccountPaint p = sales::ShowAccountStatus(*core::gDB, s, s.custOnHold);
    // The account status paints picPmtStatus, the same picture as ShowPaymentStatus, so whichever
    // of the two runs last is the one shown.
    paint(picPmtStatus, p.box);
    // Orange marks an account over its limit; QColor() puts the label back to button face.
    paintBack(lblACType, p.overLimit ? QColor(0xFF, 0x80, 0x00) : QColor());
}

void frmBilling::EnableOrderButtons()
{
    const OrderScreen s = ReadScreen();
    // Buttons cmdB[0] to cmdB[4] are each enabled by the rule for their own index, judged on the
    // same screen read.
    for (int i = 0; i < 5; ++i)
        cmdB[size_t(i)]->setEnabled(sales::EnableOrderButtons(m_settings, s, i));
    // The payment details can be saved alone once the order is stored.
    cmdUpdPymt->setEnabled(!state.mbNewOrder && s.txtBTicket >= 1);
}

void frmBilling::EnableCustomerButtons()
{
    const bool on = sales::EnableCustomerButtons(ReadScreen());
    cmdBDupLastOrd->setEnabled(on);
    cmdBPrevOrd->setEnabled(on);
}

// When no codes come back, only the first waste box gets a single empty entry; otherwise every box
// gets the full list. Either way each box is then left unselected with empty edit text, and its
// code display is refreshed.
void frmBilling::LoadTransferWasteCodes()
{
    const QStringList codes = sales::LoadTransferWasteCodes(*core::gDB);
    if (codes.isEmpty())
        cboSW[0]->addItem(QString());
    else
        for (QComboBox* c : cboSW)
            c->addItems(codes);
    for (int i = 0; i < kWasteLines; ++i) {
        cboSW[size_t(i)]->setCurrentIndex(-1);
        cboSW[size_t(i)]->setEditText(QString());
        ShowWasteCode(i);
    }
}

void frmBilling::LoadSkipStock()
{
    // Cleared first so that a reload replaces the rows rather than adding to them.
    lvwSSkip->clear();
    for (const SkipStockRow& r : sales::LoadSkipStock(*core::gDB)) {
        auto* item = new QTreeWidgetItem(lvwSSkip, {r.skip, r.inYard, r.onRoad, r.offRoad});
        // The row's key rides on column 0 as UserRole data, apart from the four visible texts.
        item->setData(0, Qt::UserRole, r.key);
    }
}

// Round trip: read the screen, let the schedule routine fill the collection date from the settings
// and form state, then show the result.
void frmBilling::DefaultCollectionDate()
{
    OrderScreen s = ReadScreen();
    sales::DefaultCollectionDate(m_settings, s, state);
    ShowScreen(s);
}

void frmBilling::HideWasteSearch()
{
    lvwFind->hide();
}

void frmBilling::EnableOnRoadPermit()
{
    const bool on = sales::EnableOnRoadPermit(ReadScreen());
    lblSOnRdPermit->setEnabled(on);
    txtSOnRdPermit->setEnabled(on);
}

void frmBilling::EnableScheduleFrame(bool enabled)
{
    // The schedule frame and each of its entry controls follow the flag. The two date-and-time
    // labels are looked up by name and skipped if they are not found.
    for (QWidget* w : std::initializer_list<QWidget*>{fraDtTm, txtSDelDt, cmdDelDtL, txtSDelTm, cboSDelLorry, chkSOnRoad,
                                                      chkSDelSmlLorry, txtSColDt, cmdSColDtL, txtSColTm, cboSColLorry, cboStatus})
        w->setEnabled(enabled);
    for (const char* label : {"lblSDelDtTm", "lblSColDtTm"})
        if (auto* l = findChild<QLabel*>(QLatin1String(label)))
            l->setEnabled(enabled);
    // Enabled boxes get the palette's normal Base colour back; disabled ones get the button face.
    const QColor back = enabled ? QApplication::palette().color(QPalette::Base) : buttonFace();
    for (QWidget* w : std::initializer_list<QWidget*>{txtSDelDt, txtSDelTm, cboSDelLorry, txtSColDt, txtSColTm, cboSColLorry})
        paintBack(w, back, QPalette::Base);
    // The schedule routine may change the screen for the new state, so the permit box and the
    // indicators are refreshed after it.
    OrderScreen s = ReadScreen();
    sales::EnableScheduleFrame(m_settings, s, enabled);
    ShowScreen(s);
    EnableOnRoadPermit();
    ShowOrderStatus();
    // Running after ShowOrderStatus, this leaves picPmtStatus showing the account status.
    ShowAccountStatus();
}

void frmBilling::ClearSection(const QString& section, bool keepTicket)
{
    OrderScreen s = ReadScreen();
    sales::ClearSection(m_settings, s, state, section, keepTicket, QDate::currentDate());
    // The distances and the on-hold flag are zeroed whatever section is cleared.
    s.bDist = 0;
    s.dDist = 0;
    s.custOnHold = false;
    ShowScreen(s);

    // The serial number box follows the global UseSkipSrNo option: any value that vb::Val reads as
    // non-zero enables it.
    const bool serials = vb::Val(core::GetOpt(QStringLiteral("#Global"), QStringLiteral("UseSkipSrNo"))) != 0;
    txtSSrNo->setEnabled(serials);
    lblBNotice->clear();
    tmrNotice->stop();
    lblHazWaste->hide();
    sstBilling->setCurrentIndex(0);
    // The second tab is usable only while the separate delivery address box is ticked.
    sstBilling->setTabEnabled(1, chkBIsDelAdr->isChecked());
    txtBCustRef->setEnabled(true);
    for (int i = 0; i < kWasteLines; ++i)
        ShowWasteCode(i);
    txtWDesc->setToolTip(QStringLiteral(" Waste Type Description "));
    paintBack(txtPPaidAmount, QColor(Qt::white), QPalette::Base);
    lvwFind->hide();
    EnableOnRoadPermit();
    ShowOrderStatus();
    // This runs after ShowOrderStatus and repaints picPmtStatus with the payment status, replacing
    // any account status shown before.
    ShowPaymentStatus();
    paintBack(lblACType, QColor());
    // Turned off here. EnableOrderButtons then turns it back on only when the order is not new and
    // its ticket is 1 or more.
    cmdUpdPymt->setEnabled(false);
    txtBCustRef->setFocus();
    EnableOrderButtons();
    EnableCustomerButtons();
}

} // namespace sales
