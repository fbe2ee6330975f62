/*
 * Builds the Invoice by Del. Addr. form. The period, customer, Excl Paid and Ignore Zero Orders
 * choices list orders through ListOrdersForDelivery into a tree with a checkbox on each row.
 * Generate sends only the ticked rows to the DeliverySites generator. Each row keeps its order
 * number plus "T" as its key in Qt::UserRole and its invoiced flag in kInvoicedRole. The flag
 * keeps invoiced rows out of All and Swap, and it refuses a run unless Reinvoice is ticked.
 * m_filling mutes the per-row itemChanged handling while rows are added or ticked in bulk; each
 * bulk step then calls lvwTickets_ItemCheck once, so Generate follows the ticks.
 */
#include "invoicing/frmGenInv4.h"

#include "core/flatlist.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "invoicing/bydelivery.h"
#include "invoicing/generate.h"
#include "refdata/combohistory.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace invoicing {

namespace {

// Section name under which the GInvParams setting is read and saved.
const QString kGlobal = QStringLiteral("#Global");
// Role that holds a row's invoiced flag, beside the key held in Qt::UserRole.
constexpr int kInvoicedRole = Qt::UserRole + 1;

// Gives today's date as day/month/year, the form the date boxes use.
QString Today() { return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")); }

// The same standard icon marks invoiced rows and the legend, so the two always match.
QIcon InvoicedIcon(QWidget* w) { return w->style()->standardIcon(QStyle::SP_DialogApplyButton); }

} // namespace

// No caption is passed here; the window title is set in the Form_Load part below.
frmGenInv4::frmGenInv4(QWidget* owner) : RunForm(owner, QStringLiteral("frmGenInv4"), QString())
{
    auto* fraSelect = new QGroupBox(this);
    MakePeriodBox(fraSelect);
    cboRef = MakeComboBox(fraSelect, QStringLiteral("cboRef"), QStringLiteral(" Customer Account Reference "), 10);
    chkExclPaid = MakeCheckBox(fraSelect, QStringLiteral("chkExclPaid"), QStringLiteral("Excl Paid:"),
                               QStringLiteral(" Exclude tickets that have already been paid ? "));
    chkIgnZero = MakeCheckBox(fraSelect, QStringLiteral("chkIgnZero"), QStringLiteral("Ignore Zero Orders"),
                              QStringLiteral(" Exclude tickets that have a order value of 0 (zero) ? "));
    cmdLoadTkts = MakeButton(fraSelect, QStringLiteral("cmdLoadTkts"), QStringLiteral("List"));
    auto* sel = new QGridLayout(fraSelect);
    AddPeriodTo(sel, 0);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("Customer:")), 1, 0);
    sel->addWidget(cboRef, 1, 1, 1, 2);
    sel->addWidget(chkExclPaid, 2, 1);
    sel->addWidget(chkIgnZero, 2, 3, 1, 2);
    sel->addWidget(cmdLoadTkts, 2, 5);

    auto* fraRun = new QGroupBox(this);
    txtInvDt = MakeDateBox(fraRun, QStringLiteral("txtInvDt"), QStringLiteral("cmdInvDt"), cmdInvDt);
    chkDummyR = MakeCheckBox(fraRun, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run:"));
    cmdRun = MakeButton(fraRun, QStringLiteral("cmdRun"), QStringLiteral("&Generate"));
    cmdHelp = MakeButton(fraRun, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdExit = MakeButton(fraRun, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    auto* run = new QGridLayout(fraRun);
    run->addWidget(MakeLabel(fraRun, QStringLiteral("Inv Date:")), 0, 0);
    run->addWidget(txtInvDt, 0, 1);
    run->addWidget(cmdInvDt, 0, 2);
    run->addWidget(chkDummyR, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdRun, cmdHelp, cmdExit})
        buttons->addWidget(b);
    run->addLayout(buttons, 2, 0, 1, 3);

    // The header order fixes the column numbers used later: column 0 holds the ticket and its
    // data, and column 6 is the order value, right aligned as each row is added.
    lvwTickets = new core::FittedTree(this);
    lvwTickets->setObjectName(QStringLiteral("lvwTickets"));
    lvwTickets->setHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Date"), QStringLiteral("A/C"),
                                 QStringLiteral("Del. Post Code"), QStringLiteral("Del. Address"), QStringLiteral("Paid"),
                                 QStringLiteral("Order Value")});
    txtLog = MakeLogBox(this, QStringLiteral("txtLog"));
    // The log box starts hidden. It shares the list's grid cell and is shown over the list after a
    // run.
    txtLog->setVisible(false);

    cmdSelAll = MakeButton(this, QStringLiteral("cmdSelAll"), QStringLiteral("All"));
    cmdSwap = MakeButton(this, QStringLiteral("cmdSwap"), QStringLiteral("Swap"));
    cmdNone = MakeButton(this, QStringLiteral("cmdNone"), QStringLiteral("None"));
    chkReInv = MakeCheckBox(this, QStringLiteral("chkReInv"), QStringLiteral("Reinvoice"));
    cmdHideLog = MakeButton(this, QStringLiteral("cmdHideLog"), QStringLiteral("Hide Log"));
    auto* legend = new QLabel(this);
    legend->setPixmap(InvoicedIcon(this).pixmap(16, 16));
    auto* foot = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSelAll, cmdSwap, cmdNone, chkReInv, cmdHideLog})
        foot->addWidget(w);
    foot->addStretch(1);
    foot->addWidget(legend);
    foot->addWidget(MakeLabel(this, QStringLiteral("Ticket Invoiced")));

    auto* top = new QHBoxLayout;
    top->addWidget(fraSelect);
    top->addWidget(fraRun);
    auto* middle = new QGridLayout;
    middle->addWidget(lvwTickets, 0, 0);
    middle->addWidget(txtLog, 0, 0); // the log covers the list while shown
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle, 1);
    all->addLayout(foot);
    resize(ui::TwipsToPixels(11000), ui::TwipsToPixels(8000));

    ui::Connect(cmdLoadTkts, &QPushButton::clicked, this, [this] { cmdLoadTkts_Click(); });
    // All ticks every row open to it, and Swap inverts the tick of each such row. tickRows passes
    // each row's current state to these functions.
    ui::Connect(cmdSelAll, &QPushButton::clicked, this, [this] { tickRows([](bool) { return true; }); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this] { tickRows([](bool ticked) { return !ticked; }); });
    // None clears every row, invoiced ones included, so it does not go through tickRows.
    ui::Connect(cmdNone, &QPushButton::clicked, this, [this] { cmdNone_Click(); });
    // A tick made by hand updates Generate at once. Bulk changes are skipped here and settled by
    // one call when they end.
    ui::Connect(lvwTickets, &QTreeWidget::itemChanged, this, [this] {
        if (!m_filling)
            lvwTickets_ItemCheck();
    });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdHideLog, &QPushButton::clicked, this, [this] { txtLog->setVisible(false); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [this] {
        SetHelpTopic(objectName());
        ShowHelp();
    });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Form_Load
    setWindowTitle(QStringLiteral("Invoice by Del. Addr."));
    // The combo history is loaded before showSettings, so a stored customer's text is put over it.
    refdata::LoadComboHistory(*gDB, cboRef, objectName(), 0);
    showSettings();
    txtInvDt->setText(Today());
    // Dummy Run starts ticked at each opening. Generate and the three tick buttons stay shut until
    // a List gives rows and one is ticked.
    chkDummyR->setChecked(true);
    cmdRun->setEnabled(false);
    for (QPushButton* b : {cmdSelAll, cmdSwap, cmdNone})
        b->setEnabled(false);
}

DeliveryListParams frmGenInv4::shownParams() const
{
    DeliveryListParams p;
    // The boxes' text is passed as typed; this method does no date check.
    p.from = txtFrom->text();
    p.to = txtTo->text();
    p.customer = cboRef->currentText();
    p.excludePaid = chkExclPaid->isChecked();
    p.ignoreZero = chkIgnZero->isChecked();
    return p;
}

void frmGenInv4::showSettings()
{
    // ReadFields reads the GInvParams setting and names its five parts by position. The lambda
    // gives the on-screen choices in the same text form through GInvParamsText. An empty result
    // leaves the boxes as they are.
    const QString stored = m_settings.ReadFields(*gDB, kGlobal, QStringLiteral("GInvParams"),
                                                 {{QStringLiteral("From"), 0}, {QStringLiteral("To"), 1}, {QStringLiteral("Customer"), 2},
                                                  {QStringLiteral("Excl Paid"), 3}, {QStringLiteral("Ignore Zero Orders"), 4}},
                                                 [this] { return GInvParamsText(shownParams()); });
    if (!stored.isEmpty()) {
        const DeliveryListParams p = GInvParamsFrom(stored);
        txtFrom->setText(p.from);
        txtTo->setText(p.to);
        cboRef->setEditText(p.customer);
        chkExclPaid->setChecked(p.excludePaid);
        chkIgnZero->setChecked(p.ignoreZero);
    }
    // With no From, the current month is filled in. For example, today in a 30-day month gives
    // From on day 01 and To on day 30 of that month, both as day/month/year.
    if (txtFrom->text().isEmpty()) {
        const QDate today = QDate::currentDate();
        txtFrom->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
        txtTo->setText(QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy")));
    }
    // The period the form fills in by itself is no choice of the user's: List stores only theirs.
    m_settings.Remember();
}

QTreeWidgetItem* frmGenInv4::row(int32_t soNo) const
{
    // Searches the rows one by one for the key: ticket 1042 matches the row keyed "1042T". The
    // result is null when the ticket is not listed.
    const QString key = QString::number(soNo) + QLatin1Char('T');
    for (int i = 0; i < lvwTickets->topLevelItemCount(); ++i)
        if (lvwTickets->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return lvwTickets->topLevelItem(i);
    return nullptr;
}

void frmGenInv4::cmdLoadTkts_Click()
{
    // The choices changed here are kept for the next opening, at any station, and never over
    // another station's since they were read: a refused List lists nothing.
    if (!SaveSettings([this] { showSettings(); }))
        return;
    // The save above comes first, so a refused List leaves the old rows, the log and the buttons
    // as they were.
    ui::WaitCursor wait;
    txtLog->setVisible(false);
    const DeliveryListParams p = shownParams();
    // Only a named customer is added to the combo history.
    if (!p.customer.isEmpty())
        refdata::SaveComboHistory(*gDB, cboRef, objectName());
    // m_filling is set before the clear, so removing the old rows and adding the new ones fire no
    // per-row handling. A refused listing resets it, restores the cursor and shows its text,
    // leaving the list empty.
    m_filling = true;
    lvwTickets->clear();
    std::vector<ListedOrder> orders;
    try {
        orders = ListOrdersForDelivery(*gDB, p);
    } catch (const RunRefused& e) {
        m_filling = false;
        wait.restore();
        ui::MsgBox(e.text(), ui::vbExclamation);
        return;
    }
    const QIcon invoiced = InvoicedIcon(this);
    QList<QTreeWidgetItem*> items;
    for (const ListedOrder& o : orders) {
        // Paid shows "Y" or stays blank, and the order value is formatted as currency.
        auto* item = new QTreeWidgetItem({QString::number(o.soNo), o.date, o.cuRef, o.dPc, o.dAdr,
                                          o.paid ? QStringLiteral("Y") : QString(),
                                          vb::Format(o.value, QStringLiteral("Currency"))});
        // Order 1042 gets the key "1042T". cmdRun_Click turns it back into 1042 with vb::Val, and
        // row finds it by the same key.
        item->setData(0, Qt::UserRole, QString::number(o.soNo) + QLatin1Char('T'));
        item->setData(0, kInvoicedRole, o.invoiced);
        // Every row starts unticked, invoiced ones included.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Only invoiced rows carry the icon; the flag itself is kept in kInvoicedRole whether true
        // or false.
        if (o.invoiced)
            item->setIcon(0, invoiced);
        item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // All rows go in with one call while m_filling is still set.
    lvwTickets->addTopLevelItems(items);
    m_filling = false;
    FitColumns(lvwTickets);
    // The tick buttons open only when the list has rows. The ItemCheck call that follows shuts
    // Generate, since no new row is ticked.
    for (QPushButton* b : {cmdSelAll, cmdSwap, cmdNone})
        b->setEnabled(!orders.empty());
    lvwTickets_ItemCheck();
}

void frmGenInv4::tickRows(bool (*tick)(bool ticked))
{
    m_filling = true;
    for (int i = 0; i < lvwTickets->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwTickets->topLevelItem(i);
        // Invoiced rows keep their tick as it is unless Reinvoice is ticked.
        if (!chkReInv->isChecked() && item->data(0, kInvoicedRole).toBool())
            continue;
        // The tick function gets each row's current state: All returns true for every row, and
        // Swap returns the opposite of that state.
        item->setCheckState(0, tick(item->checkState(0) == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    lvwTickets_ItemCheck();
}

void frmGenInv4::cmdNone_Click()
{
    m_filling = true;
    for (int i = 0; i < lvwTickets->topLevelItemCount(); ++i)
        lvwTickets->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    m_filling = false;
    lvwTickets_ItemCheck();
}

// Generate is open exactly while a row is ticked: a run of nothing is never started.
void frmGenInv4::lvwTickets_ItemCheck()
{
    bool any = false;
    // The loop stops at the first ticked row; an empty list leaves Generate shut.
    for (int i = 0; i < lvwTickets->topLevelItemCount() && !any; ++i)
        any = lvwTickets->topLevelItem(i)->checkState(0) == Qt::Checked;
    cmdRun->setEnabled(any);
}

// Checks every row; only a row that is both ticked and flagged invoiced counts.
bool frmGenInv4::AnyTickedInvoiced() const
{
    for (int i = 0; i < lvwTickets->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwTickets->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked && item->data(0, kInvoicedRole).toBool())
            return true;
    }
    return false;
}

void frmGenInv4::cmdRun_Click()
{
    // Ticking an invoiced row by hand is not blocked, so the check is made here. With Reinvoice
    // clear, one ticked invoiced row refuses the whole run.
    if (!chkReInv->isChecked() && AnyTickedInvoiced()) {
        ui::MsgBox(kAlreadyInvoiced, ui::vbOKOnly);
        return;
    }
    // A blank invoice date becomes today before the date check, so only text that is not a date is
    // refused.
    if (txtInvDt->text().trimmed().isEmpty())
        txtInvDt->setText(Today());
    if (!DatesAreDates({{txtInvDt, "Inv Date:"}}))
        return;
    RunParams p;
    p.from = txtFrom->text();
    p.to = txtTo->text();
    p.customer = cboRef->currentText();
    p.invoiceDate = txtInvDt->text();
    p.dummy = chkDummyR->isChecked();
    p.reinvoice = chkReInv->isChecked();
    // Only the ticked rows go to the generator, in list order, as order numbers read back from
    // their keys.
    for (int i = 0; i < lvwTickets->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwTickets->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            p.orders.push_back(int32_t(vb::Val(item->data(0, Qt::UserRole).toString())));
    }
    RunResult result;
    // When RunOnce returns false, the list, the log and the Reinvoice tick are left as they were.
    if (!RunOnce([&] { result = Generate(ProgramPlace(), GeneratorKind::DeliverySites, p); }))
        return;
    // The report replaces the log text rather than adding to it, ends with a newline, and is shown
    // over the list.
    txtLog->setPlainText(result.log.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    txtLog->setVisible(true);
    // Reinvoice is cleared after each run, so invoicing again needs it ticked again.
    chkReInv->setChecked(false);
}

void frmGenInv4::SetRunning(bool running)
{
    // After a run, Generate opens again only if a row is still ticked.
    if (running)
        cmdRun->setEnabled(false);
    else
        lvwTickets_ItemCheck();
}

void frmGenInv4::cmdExit_Click()
{
    // Close saves nothing and writes no file; the choices are saved by List.
    accept();
}

} // namespace invoicing
