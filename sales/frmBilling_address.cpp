// The order form's addresses besides storing them: map references and distances on leaving a
// postcode, the web map, the delivery address copied from the exchanged order, the delivery tab, the nearby skips, and the jumps to the next section after
// Enter in a section's last field.
#include "sales/frmBilling.h"

#include "core/globals.h"
#include "customers/custdata.h"
#include "customers/distance.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "sales/addresses.h"
#include "sales/formevents.h"
#include "sales/nearby.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace core;

namespace sales {

namespace {

const QColor kMatchColour(0, 0, 128); // navy: the service found the postcode itself
const QColor kNearestColour(255, 0, 0); // red: it matched something else

void setTextIfChanged(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void setTextIfChanged(QPlainTextEdit* box, const QString& text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

} // namespace

void frmBilling::ConnectDistance()
{
    OnFieldLeave(txtBPostCode, [this] { txtBPostCode_LostFocus(); });
    OnFieldLeave(txtDPostCode, [this] { txtDPostCode_LostFocus(); });
    OnFieldLeave(txtBExchSO, [this] { txtBExchSO_LostFocus(); });
    // Enter raises miEnterKey before the focus moves on, so these exits see it.
    OnFieldLeave(txtBFax, [this] { txtBFax_LostFocus(); });
    OnFieldLeave(txtBAtoZ, [this] { txtBAtoZ_LostFocus(); });
    OnFieldLeave(txtDAtoZ, [this] { txtDAtoZ_LostFocus(); });
    OnFieldLeave(txtSFreeText, [this] { txtSFreeText_LostFocus(); });

    ui::Connect(cmdCopyDelAdr, &QPushButton::clicked, this, [this] { cmdCopyDelAdr_Click(); });
    ui::Connect(cmdBMap, &QPushButton::clicked, this, [this] { cmdBMap_Click(); });
    ui::Connect(cmdDMap, &QPushButton::clicked, this, [this] { cmdDMap_Click(); });
    ui::Connect(cmdBNear, &QPushButton::clicked, this, [this] { cmdBNear_Click(); });
    // Also when code ticks the box (loading an order, Copy Adr).
    ui::Connect(chkBIsDelAdr, &QCheckBox::stateChanged, this, [this] { chkBIsDelAdr_Click(); });
    ui::Connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    ui::Connect(lvwSNear, &QTreeWidget::itemClicked, this, [this] { lvwSNear_Click(); });
    OnFormEvent(lvwSNear, QEvent::KeyRelease, [this](QEvent*) { lvwSNear_Click(); });
}

// ---- Postcodes and distances -----------------------------------------------------------------

void frmBilling::txtBPostCode_LostFocus()
{
    OrderScreen s = ReadScreen();
    const bool lookedUp = PostcodeExit(m_settings, s, AddressSide::Billing);
    m_kept.bDist = s.bDist;
    setTextIfChanged(txtBPostCode, s.txtBPostCode);
    if (!lookedUp)
        return;
    lblBPostCodeDisp->setText(s.lblBPostCodeDisp);
    setTextIfChanged(txtBAtoZ, s.txtBAtoZ);
    lblBSlDist->setText(s.lblBSlDist);
    if (!customers::OnlineForDistance())
        return;
    // Asked once the focus has settled in the next field; the form stays usable while it waits.
    QTimer::singleShot(0, this, [this] { RoadDistance(false); });
}

void frmBilling::txtDPostCode_LostFocus()
{
    OrderScreen s = ReadScreen();
    const bool lookedUp = PostcodeExit(m_settings, s, AddressSide::Delivery);
    m_kept.dDist = s.dDist;
    setTextIfChanged(txtDPostCode, s.txtDPostCode);
    if (!lookedUp)
        return;
    lblDPostCodeDisp->setText(s.lblDPostCodeDisp);
    setTextIfChanged(txtDAtoZ, s.txtDAtoZ);
    lblDSlDist->setText(s.lblDSlDist);
    if (!customers::OnlineForDistance())
        return;
    QTimer::singleShot(0, this, [this] { RoadDistance(true); });
}

void frmBilling::RoadDistance(bool delivery)
{
    QLineEdit* box = delivery ? txtDPostCode : txtBPostCode;
    QLabel* distanceLabel = delivery ? lblDSlDist : lblBSlDist;
    QLabel* serviceAddress = delivery ? lblDGDest : lblGDest;
    const QString postcode = box->text();
    if (postcode.trimmed().isEmpty() || gBasePC.trimmed().isEmpty()) {
        // Nothing to measure between: no address of another postcode stays beside this one.
        serviceAddress->clear();
        return;
    }

    QPointer<frmBilling> self(this);
    customers::clsGoogle google;
    QString distance, time, matched;
    const bool ok = google.GetDistance(gBasePC, postcode, distance, time, matched, gDistUnit, gMapURL);
    if (!self)
        return;
    // The postcode was changed (or the form cleared) while the service was asked: the answer
    // belongs to a postcode no longer shown.
    if (box->text() != postcode)
        return;
    if (!ok) {
        serviceAddress->clear();
        ShowNotice(customers::DistanceFaultNotice(google.LastFault(), google.LastStatus()), 10);
        return;
    }
    distanceLabel->setText(RoadDistanceLabel(distanceLabel->text(), distance, time));
    if (matched.isEmpty())
        return;
    serviceAddress->setText(matched);
    const bool exact = MatchesPostcode(matched, postcode);
    QPalette p = serviceAddress->palette();
    p.setColor(QPalette::WindowText, exact ? kMatchColour : kNearestColour);
    serviceAddress->setPalette(p);
    serviceAddress->setToolTip(
        exact ? QStringLiteral("Google's interpretation of the Address derived from the entered Post Code")
              : QStringLiteral("Google's interpretation of the Address derived from the entered Post Code "
                               "(NEAREST MATCH, possible incorrect Post Code)"));
}

// ---- Copying the delivery address -----------------------------------------------------

void frmBilling::cmdCopyDelAdr_Click()
{
    OrderScreen s = ReadScreen();
    if (!CopyExchangeAddress(*gDB, m_settings, s))
        return;
    ShowScreen(s);
    chkBIsDelAdr_Click();
    if (customers::OnlineForDistance())
        RoadDistance(true);
}

void frmBilling::chkBIsDelAdr_Click()
{
    sstBilling->setTabEnabled(1, chkBIsDelAdr->checkState() != Qt::Unchecked);
}

// ---- The web map --------------------------------------------------------------------------------

void frmBilling::cmdBMap_Click()
{
    const OrderScreen s = ReadScreen();
    customers::ShowMapRoute(customers::MapAddress(s.txtBPostCode, {s.txtBAddress1.trimmed(), s.cboBAddress2.trimmed(),
                                                                   s.cboBAddress3.trimmed()}));
}

void frmBilling::cmdDMap_Click()
{
    const OrderScreen s = ReadScreen();
    customers::ShowMapRoute(customers::MapAddress(s.txtDPostCode, {s.txtDAddress1.trimmed(), s.txtDAddress2.trimmed(),
                                                                   s.txtDAddress3.trimmed()}));
}

// ---- Nearby skips and the exchange ticket -------------------------------------------------------

void frmBilling::SSTab1_Click()
{
    if (SSTab1->currentIndex() != 1) {
        cmdSUpdate->setEnabled(true);
        return;
    }
    cmdSUpdate->setEnabled(false);
    const QLineEdit* box = chkBIsDelAdr->checkState() != Qt::Unchecked ? txtDPostCode : txtBPostCode;
    const QString postcode = box->text().trimmed().toUpper();
    if (!postcode.isEmpty())
        ListNearbyOrders(postcode);
}

void frmBilling::ListNearbyOrders(const QString& postcode)
{
    QPointer<frmBilling> self(this);
    const std::vector<NearbyOrder> rows = sales::ListNearbyOrders(*gDB, m_settings.map, postcode, TicketNumberOf(txtBTicket->text()));
    if (!self)
        return;
    lvwSNear->clear();
    for (const NearbyOrder& r : rows) {
        auto* item = new QTreeWidgetItem(lvwSNear, {r.skip, r.dist, r.delivered, r.adr, r.details});
        item->setData(0, Qt::UserRole, r.key());
    }
}

void frmBilling::lvwSNear_Click()
{
    QTreeWidgetItem* item = lvwSNear->currentItem();
    if (!item || !item->isSelected())
        return;
    ShowNotice(item->text(4), 0);
}

void frmBilling::cmdBNear_Click()
{
    txtBExchSO->setText(LeadingTicket(lblBNotice->text()));
    txtBExchSO_LostFocus();
}

void frmBilling::txtBExchSO_LostFocus()
{
    const QString ticket = txtBExchSO->text();
    if (ticket.isEmpty())
        return;
    // Read as every ticket box is: "1,2" or "7 OR 1=1" names no ticket, where it read as 12 or 7.
    const std::optional<int32_t> exchanged = ExchangeTicketOf(ticket);
    if (!exchanged) {
        ui::MsgBox(NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Sales Orders"));
        return;
    }
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(*exchanged)});
    if (rs->Eof()) {
        ui::MsgBox(QStringLiteral("Sales Order NOT found!"), ui::vbInformation, AppTitle());
        return;
    }
    txtBSkip->setText(refdata::GetTypeDesc(*gDB, int32_t((*rs)[QStringLiteral("TypesNo")].toLong())));
    const db::Field& dpc = (*rs)[QStringLiteral("DPc")];
    // Exact comparison, letter case included; an order without a delivery postcode never differs.
    if (!dpc.isNull() && dpc.toString() != txtDPostCode->text())
        ShowNotice2(QStringLiteral("Exchange Delivery Address Different !"), 10);
    rs->Close();
}

// ---- Section jumps after Enter --------------------------------------------------------------------

void frmBilling::txtBFax_LostFocus()
{
    if (miEnterKey != ui::vbKeyReturn)
        return;
    miEnterKey = 0;
    if (chkBIsDelAdr->checkState() != Qt::Unchecked) {
        sstBilling->setCurrentIndex(1);
        FocusField(txtDContactName);
    } else {
        sstBilling->setCurrentIndex(2);
        FocusField(cboSType);
    }
}

void frmBilling::txtBAtoZ_LostFocus()
{
    txtBFax_LostFocus();
}

void frmBilling::txtDAtoZ_LostFocus()
{
    if (miEnterKey != ui::vbKeyReturn)
        return;
    miEnterKey = 0;
    sstBilling->setCurrentIndex(2);
    FocusField(cboSType);
}

void frmBilling::txtSFreeText_LostFocus()
{
    if (miEnterKey != ui::vbKeyReturn)
        return;
    miEnterKey = 0;
    // The payment type is the first field of the payments tab.
    sstBilling->setCurrentIndex(3);
    FocusField(cboPType);
}

} // namespace sales
