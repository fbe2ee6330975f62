/*
 * Runs the despatch overview: a one-column-per-field list of the station's jobs, built by
 * BuildDespatchList and ReadJobRows, with a tick on every job row and a state icon drawn from
 * JobIconKey. Ticked rows are the targets of Update, which sends the edit row's dates, lorries and
 * status through UpdateJobs, and of Print. m_tickCount follows the ticks through lvw_ItemCheck,
 * and m_bulk turns that handler off while the code sets ticks itself. A one-minute timer counts
 * m_countdown down and refreshes the list when it runs out and nothing is ticked; the countdown
 * and its tip are shown in panel 3 of the main window.
 */
#include "despatch/frmMgrScr.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/recordonscreen.h"
#include "core/settings.h"
#include "db/db.h"
#include "despatch/joblist.h"
#include "despatch/orderinfo.h"
#include "despatch/printjobs.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace core;

namespace despatch {

namespace {

// The row's sequence number followed by "S"; RowOf chops the letter off to get the number back.
constexpr int kKeyRole = Qt::UserRole; // "<seq>S"
constexpr int kIconRole = Qt::UserRole + 1; // the icon key shown
constexpr int kTickRole = Qt::UserRole + 2; // the tick as last counted
// True on a separator row, which takes no tick and so is never the target of Update or Print.
constexpr int kSeparatorRole = Qt::UserRole + 3;
// True when the row's date could not be read as a date.
constexpr int kUnreadableRole = Qt::UserRole + 4;

QPointer<frmMgrScr> s_form;

// The ten state icons: a coloured disc, collections with a ring.
QIcon StateIcon(const QString& key)
{
    // Each key's icon is painted once and kept for later rows.
    static QHash<QString, QIcon> icons;
    if (const auto it = icons.constFind(key); it != icons.constEnd())
        return *it;
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("Ord"), QColor(192, 192, 192)}, {QStringLiteral("DelAgn"), QColor(192, 255, 192)}, {QStringLiteral("Delvrd"), QColor(0, 192, 0)}, {QStringLiteral("DClosed"), QColor(128, 0, 128)}, {QStringLiteral("Col"), QColor(192, 192, 0)}, {QStringLiteral("Cr1+"), QColor(255, 0, 0)}, {QStringLiteral("Cr1"), QColor(255, 160, 0)}, {QStringLiteral("ColAgn"), QColor(255, 255, 128)}, {QStringLiteral("CClosed"), QColor(128, 0, 128)}, {QStringLiteral("CPend"), QColor(160, 160, 255)}};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Keys starting with "C" are drawn with a thicker black ring; other keys have a thin dark grey
    // one.
    const bool collection = key.startsWith(QLatin1Char('C'));
    p.setPen(QPen(collection ? Qt::black : Qt::darkGray, collection ? 2 : 1));
    // A key with no colour in the table is drawn white.
    p.setBrush(colours.value(key, Qt::white));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.end();
    return icons.insert(key, QIcon(pm)).value();
}

} // namespace

frmMgrScr::frmMgrScr(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMgrScr"));
    setAttribute(Qt::WA_DeleteOnClose);

    lvw = new QTreeWidget(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setRootIsDecorated(false);
    lvw->setUniformRowHeights(true);
    lvw->setAllColumnsShowFocus(true);
    lvw->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0 has no heading; it holds the tick and the state icon, and the job fields start at
    // column 1.
    QStringList headers{QString()};
    headers << JobColumnHeaders();
    lvw->setHeaderLabels(headers);
    lvw->header()->setStretchLastSection(true);
    // Widths are set for columns 0 to 9; the last column stretches to the list's edge.
    const int widths[] = {40, 40, 40, 80, 40, 60, 70, 80, 80, 90};
    for (int i = 0; i < 10; ++i)
        lvw->setColumnWidth(i, widths[i]);

    cmdAll = MakeButton(this, QStringLiteral("cmdAll"), QStringLiteral("All"));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    cmdSwap = MakeButton(this, QStringLiteral("cmdSwap"), QStringLiteral("Swap"));
    txtDelDt = MakeTextBox(this, QStringLiteral("txtDelDt"));
    txtColDt = MakeTextBox(this, QStringLiteral("txtColDt"));
    cboDelLorry = MakeComboBox(this, QStringLiteral("cboDelLorry"));
    cboColLorry = MakeComboBox(this, QStringLiteral("cboColLorry"));
    cboJobStatus = MakeListBox(this, QStringLiteral("cboJobStatus"));
    cmdUpdateTicket = MakeButton(this, QStringLiteral("cmdUpdateTicket"), QStringLiteral("&Update"),
                                 QStringLiteral(" Assign the selected Lorry to the selected job(s) "));
    txtBar = new QLineEdit(this);
    txtBar->setObjectName(QStringLiteral("txtBar"));
    txtBar->setReadOnly(true);
    txtBar->setFrame(false);
    txtBar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtBar->setFont(QFont(QStringLiteral("Times New Roman"), 9));
    {
        QPalette pal = txtBar->palette();
        pal.setColor(QPalette::Text, Qt::blue);
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        txtBar->setPalette(pal);
    }
    txtOrdInfo = MakeOrderInfoBox(this);
    cmdRefresh = MakeButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"), QStringLiteral(" Refresh the Job Schedule "));
    chkAutoRefresh = MakeCheckBox(this, QStringLiteral("chkAutoRefresh"), QStringLiteral("Auto"));
    cmdPrint = MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("Print"),
                          QStringLiteral(" Print the Ticket for the selected Job(s) "));
    lblErr = new QLabel(this);
    lblErr->setObjectName(QStringLiteral("lblErr"));
    lblErr->setStyleSheet(QStringLiteral("color: red"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"), QStringLiteral(" Close the Despatch Overview "));
    tmrDataRefresh = new QTimer(this);
    tmrDataRefresh->setObjectName(QStringLiteral("tmrDataRefresh"));
    // One tick a minute: m_refreshInterval and m_countdown count in minutes.
    tmrDataRefresh->setInterval(60000);

    // The edit row: each box under its label.
    auto* edit = new QGridLayout;
    edit->addWidget(cmdAll, 1, 0);
    edit->addWidget(cmdClear, 1, 1);
    edit->addWidget(cmdSwap, 1, 2);
    // Each caption sits in row 0 above its box in row 1, in columns 3 to 7.
    const std::pair<const char*, QWidget*> boxes[] = {{"Del. Date:", txtDelDt}, {"Col. Date:", txtColDt}, {"Del. Lorry:", cboDelLorry}, {"Col. Lorry:", cboColLorry}, {"Order Status:", cboJobStatus}};
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label5", "Label4"};
    for (int i = 0; i < 5; ++i) {
        edit->addWidget(MakeLabel(this, QLatin1String(boxes[i].first), QLatin1String(labelNames[i])), 0, 3 + i);
        edit->addWidget(boxes[i].second, 1, 3 + i);
    }
    edit->addWidget(cmdUpdateTicket, 1, 8);
    // The progress bar during a fill sits above the Update button.
    edit->addWidget(txtBar, 0, 8, 1, 2);
    edit->setColumnStretch(9, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdRefresh);
    bottom->addWidget(chkAutoRefresh);
    bottom->addWidget(cmdPrint);
    bottom->addWidget(lblErr, 1);
    bottom->addWidget(cmdClose);

    auto* v = new QVBoxLayout(this);
    v->addWidget(lvw, 1);
    v->addLayout(edit);
    v->addWidget(txtOrdInfo);
    v->addLayout(bottom);

    ui::Connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    // Clear unticks every row; Swap reverses each row's tick.
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { TickJobs(true); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this] { TickJobs(false); });
    ui::Connect(cmdRefresh, &QPushButton::clicked, this, [this] { RefreshJobSchedule(); });
    ui::Connect(chkAutoRefresh, &QCheckBox::clicked, this, [this] { chkAutoRefresh_Click(); });
    ui::Connect(cmdUpdateTicket, &QPushButton::clicked, this, [this] { cmdUpdateTicket_Click(); });
    ui::Connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
    ui::Connect(lvw, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { lvw_ItemCheck(item, column); });
    ui::Connect(lvw, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvw_ItemClick(item); });
    ui::Connect(tmrDataRefresh, &QTimer::timeout, this, [this] { tmrDataRefresh_Timer(); });

    // Runs after the handlers are connected, so the first fill already has its tick and click
    // handling in place.
    Form_Load();
}

frmMgrScr::~frmMgrScr() = default;

// Auto refresh runs only with an interval above 0 and the Auto box ticked.
bool frmMgrScr::autoOn() const { return m_refreshInterval > 0 && chkAutoRefresh->isChecked(); }

void frmMgrScr::setPanel(const QString& text)
{
    m_panelText = text;
    // The text and tip are kept on the form even when there is no main window to show them on.
    if (shell::frmMain* w = shell::MainWindow())
        w->setPanel(3, text);
}

void frmMgrScr::setPanelTip(const QString& tip)
{
    m_panelTip = tip;
    if (shell::frmMain* w = shell::MainWindow())
        w->setPanelTip(3, tip);
}

void frmMgrScr::Form_Load()
{
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Despatch Manager")));

    // The station's DespRefresh option gives the refresh interval in minutes; DespAutoRefresh is
    // on only when it reads 1.
    m_refreshInterval = SettingInt16(GetOpt(gStationID, QStringLiteral("DespRefresh")));
    chkAutoRefresh->setChecked(SettingInt16(GetOpt(gStationID, QStringLiteral("DespAutoRefresh"))) == 1);
    m_countdown = m_refreshInterval;
    if (autoOn()) {
        setPanel(QString::number(m_countdown));
        setPanelTip(QStringLiteral(" Minutes to Screen Refresh "));
    } else {
        setPanel(QString());
        setPanelTip(QStringLiteral(" Auto Refresh (%1 mins) Disabled ").arg(m_refreshInterval));
    }

    // An empty global status list falls back to the built-in list.
    const QString statuses = gOrderStatusList.isEmpty() ? QString::fromLatin1(kOrderStatusList) : gOrderStatusList;
    FillCombo(cboJobStatus, statuses);
    cboJobStatus->setCurrentIndex(-1);
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY Reg"));
        FillComboFromRecordset(cboDelLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
        // The recordset is moved back to its first row so the collection lorry list is read from
        // the start as well.
        rs->MoveFirst();
        FillComboFromRecordset(cboColLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
    }
    cboDelLorry->setCurrentIndex(-1);
    cboColLorry->setCurrentIndex(-1);

    frmShowMsg::StartUp(QStringLiteral("Compiling the Job Schedule..."));
    // The message is shut down whether the first fill finishes or throws, and the error is then
    // passed on.
    try {
        RefreshJobSchedule();
    } catch (...) {
        frmShowMsg::ShutDown();
        throw;
    }
    frmShowMsg::ShutDown();

    // The first fill leaves no ticks.
    m_tickCount = 0;
    setWindowTitle(MakeCaption(QStringLiteral("Despatch Overview")));
    // The first row is made current when the list has any rows.
    if (lvw->topLevelItemCount() > 0)
        lvw->setCurrentItem(lvw->topLevelItem(0));
    tmrDataRefresh->start();
}

void frmMgrScr::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    lvw->setFocus();
}

void frmMgrScr::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // The Auto box is stored for the station as "1" or "0" and read back by the next
        // Form_Load.
        SetOpt(gStationID, QStringLiteral("DespAutoRefresh"), chkAutoRefresh->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        tmrDataRefresh->stop();
        if (s_form == this)
            s_form = nullptr; // the next opening makes a new one
        e->accept();
    });
}

void frmMgrScr::showRow(QTreeWidgetItem* item, const JobRow& row)
{
    // The ten job fields go to columns 1 to 10 in this order; RowOf reads them back in the same
    // order.
    const QString cols[] = {row.ty, row.req, row.date, row.out, row.ticket,
                            row.skip, row.lorry, row.status, row.mapRef, row.address};
    for (int i = 0; i < 10; ++i)
        item->setText(i + 1, cols[i]);
    // The flag is kept on the item so RowOf can carry it back into a JobRow.
    item->setData(0, kUnreadableRole, row.dateUnreadable);
    // A date that is no date is shown as stored, in red, for the office to put right.
    item->setForeground(3, row.dateUnreadable ? QBrush(Qt::red) : QBrush());
    item->setToolTip(3, row.dateUnreadable ? QStringLiteral(" Not a date: correct it on the order ") : QString());
}

JobRow frmMgrScr::RowOf(const QTreeWidgetItem* item)
{
    JobRow r;
    r.separator = item->data(0, kSeparatorRole).toBool();
    // The key "42S" gives sequence 42.
    r.seq = item->data(0, kKeyRole).toString().chopped(1).toInt();
    QString* cols[] = {&r.ty, &r.req, &r.date, &r.out, &r.ticket, &r.skip, &r.lorry, &r.status, &r.mapRef, &r.address};
    // The fields come from the texts shown, so a row edited by Update is read back with its edits.
    for (int i = 0; i < 10; ++i)
        *cols[i] = item->text(i + 1);
    r.dateUnreadable = item->data(0, kUnreadableRole).toBool();
    return r;
}

void frmMgrScr::SetJobIcon(QTreeWidgetItem* item)
{
    const QString key = JobIconKey(RowOf(item));
    // A row with no icon key keeps whatever icon and key it had before.
    if (key.isEmpty())
        return;
    item->setIcon(0, StateIcon(key));
    item->setData(0, kIconRole, key);
}

void frmMgrScr::RefreshJobSchedule()
{
    // A timer tick or a click while the list fills (the fill lets events run) waits for the
    // next refresh instead of starting a second build under the first.
    if (m_filling)
        return;
    m_filling = true;
    try {
        // The job list is built first and then read back as rows.
        BuildDespatchList(*gDB, gStationID);
        ui::WaitCursor wait;
        const std::vector<JobRow> rows = ReadJobRows(*gDB, gStationID);
        // The handler ignores the tree's item changes while rows are added.
        m_bulk = true;
        lvw->clear();
        m_tickCount = 0;
        // The total is a double so the percentage below is not cut off by integer division.
        const double total = double(rows.size());
        for (const JobRow& row : rows) {
            auto* item = new QTreeWidgetItem;
            item->setData(0, kKeyRole, QString::number(row.seq) + QLatin1Char('S'));
            item->setData(0, kSeparatorRole, row.separator);
            showRow(item, row);
            if (row.separator) {
                // A separator has its tick flag removed, so the tick handlers, Update and Print
                // all skip it.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            } else {
                // The separator carries no ticket: it cannot be ticked, so nothing acts on it.
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Unchecked);
                item->setData(0, kTickRole, false);
                SetJobIcon(item);
            }
            lvw->addTopLevelItem(item);
            // Every twentieth job row the bar is redrawn and events are let run. For example, with
            // 200 rows, at sequence 40 p is round(40 / 200 x 100) = 20, giving 81 bars and " 40".
            // The bar shrinks as the fill goes on and never has fewer than one bar.
            if (!row.separator && row.seq % 20 == 0) {
                int p = int(std::lround(row.seq / total * 100));
                txtBar->setText(QString(p > 100 ? 1 : 101 - p, QLatin1Char('|')) + QLatin1Char(' ') +
                                vb::Format(row.seq, QStringLiteral("0,#")));
                // Ticks the user makes while events run are counted by the handler.
                m_bulk = false;
                QPointer<frmMgrScr> alive(this);
                QApplication::processEvents();
                if (!alive)
                    return; // closed and gone meanwhile
                m_bulk = true;
            }
        }
        m_bulk = false;
        // Once the fill is done, the bar shows only the row count.
        txtBar->setText(vb::Format(int(rows.size()), QStringLiteral("0,#")));
    } catch (...) {
        // Both flags are reset before the error is passed on, so later refreshes and ticks are not
        // blocked.
        m_bulk = false;
        m_filling = false;
        throw;
    }
    m_filling = false;
}

void frmMgrScr::lvw_ItemCheck(QTreeWidgetItem* item, int column)
{
    // Changes to other columns, changes made by the code itself and changes on separators are not
    // counted.
    if (column != 0 || m_bulk || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool ticked = item->checkState(0) == Qt::Checked;
    // The tree also reports text and icon changes in column 0; comparing with the tick last
    // counted keeps m_tickCount from changing twice for one tick.
    if (ticked == item->data(0, kTickRole).toBool())
        return;
    item->setData(0, kTickRole, ticked);
    m_tickCount += ticked ? 1 : -1;
    UpdateRefreshTip();
}

// Ticks every job row with the handler turned off, then sets the count to the number ticked.
void frmMgrScr::cmdAll_Click()
{
    m_bulk = true;
    int n = 0;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvw->topLevelItem(i);
        if (!(item->flags() & Qt::ItemIsUserCheckable))
            continue;
        item->setCheckState(0, Qt::Checked);
        item->setData(0, kTickRole, true);
        ++n;
    }
    m_bulk = false;
    m_tickCount = n;
    UpdateRefreshTip();
}

void frmMgrScr::TickJobs(bool clear)
{
    m_bulk = true;
    int n = 0;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvw->topLevelItem(i);
        if (!(item->flags() & Qt::ItemIsUserCheckable))
            continue;
        // Swap ticks each unticked row and unticks each ticked one: with 3 of 5 rows ticked, 2 are
        // left ticked. Clear unticks them all.
        const bool ticked = !clear && item->checkState(0) != Qt::Checked;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kTickRole, ticked);
        n += ticked ? 1 : 0;
    }
    m_bulk = false;
    m_tickCount = n;
    UpdateRefreshTip();
}

void frmMgrScr::lvw_ItemClick(QTreeWidgetItem* item)
{
    // Column 5 holds the ticket; a ticket cell starting with four dots opens no order information.
    if (!item || item->text(5).left(4) == QLatin1String("...."))
        return;
    // The column 5 text is read as the ticket number.
    ShowOrderInfo(this, *gDB, item->text(5).toInt());
}

void frmMgrScr::chkAutoRefresh_Click()
{
    if (chkAutoRefresh->isChecked()) {
        // Turning Auto on starts the countdown again at the full interval.
        m_countdown = m_refreshInterval;
        setPanel(QString::number(m_countdown));
        setPanelTip(QStringLiteral(" Minutes to Screen Refresh "));
    } else {
        setPanel(QString());
        setPanelTip(QStringLiteral(" Auto Refresh (%1 mins) Disabled ").arg(m_refreshInterval));
    }
}

void frmMgrScr::tmrDataRefresh_Timer()
{
    if (!autoOn())
        return;
    // Each minute takes one from the countdown. With an interval of 5, the fifth tick after a
    // restart refreshes, unless something is ticked.
    if (--m_countdown < 1) {
        if (m_tickCount > 0) {
            m_countdown = 1; // waits, minute by minute, until nothing is ticked
        } else {
            RefreshJobSchedule();
            // The countdown starts again at the full interval after each automatic refresh.
            m_countdown = m_refreshInterval;
        }
    }
    UpdateRefreshTip();
}

void frmMgrScr::UpdateRefreshTip()
{
    // The tip says the refresh is suspended while any row is ticked.
    if (autoOn())
        setPanelTip(m_tickCount > 0 ? QStringLiteral(" Minutes to Screen Refresh (Suspended) ")
                                    : QStringLiteral(" Minutes to Screen Refresh "));
    else
        setPanelTip(QStringLiteral(" Minutes to Screen Refresh (Disabled) "));
}

void frmMgrScr::cmdUpdateTicket_Click()
{
    std::vector<QTreeWidgetItem*> ticked;
    std::vector<int32_t> tickets;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvw->topLevelItem(i);
        // Only ticked job rows are collected, with their tickets read from column 5.
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked) {
            ticked.push_back(item);
            tickets.push_back(item->text(5).toInt());
        }
    }
    // The lorries are trimmed; a status with no choice passes index -1.
    const JobEdit edit{txtDelDt->text(), txtColDt->text(), cboDelLorry->currentText().trimmed(),
                       cboColLorry->currentText().trimmed(), cboJobStatus->currentIndex()};
    QString leftAsStored;
    // With nothing ticked, only the edit boxes are cleared.
    if (!ticked.empty()) {
        const UpdateResult result = UpdateJobs(*gDB, gStationID, edit, tickets);
        // A message from UpdateJobs is shown, and the ticks and the edit boxes stay as they are so
        // they can be corrected.
        if (!result.message.isEmpty()) {
            lblErr->setText(result.message);
            return;
        }
        // The message about orders left as stored is kept until the edit boxes are cleared.
        leftAsStored = ListedOrdersChangedMessage(result.changedElsewhere);
        m_bulk = true;
        for (QTreeWidgetItem* item : ticked) {
            // A row another station changed since is left as shown, still ticked.
            if (std::find(result.changedElsewhere.begin(), result.changedElsewhere.end(), item->text(5).toInt()) !=
                result.changedElsewhere.end())
                continue;
            JobRow row = RowOf(item);
            // The row shown is brought in line with the edit, using what the update returned.
            ApplyEditToRow(row, edit, result);
            showRow(item, row);
            SetJobIcon(item);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, kTickRole, false);
            // Each row updated is unticked and taken off the tick count.
            --m_tickCount;
        }
        m_bulk = false;
        UpdateRefreshTip();
    }
    lblErr->clear();
    txtDelDt->clear();
    txtColDt->clear();
    cboDelLorry->setCurrentIndex(-1);
    cboDelLorry->setEditText(QString());
    cboColLorry->setCurrentIndex(-1);
    cboColLorry->setEditText(QString());
    cboJobStatus->setCurrentIndex(-1);
    // The user is asked to reload only when some orders were left as stored.
    offerReload(leftAsStored);
}

void frmMgrScr::offerReload(const QString& refusal)
{
    // When the user takes the stored orders, the whole list is built again.
    if (!refusal.isEmpty() && core::TakeStored(refusal, QStringLiteral("Despatch Manager")))
        RefreshJobSchedule();
}

void frmMgrScr::cmdPrint_Click()
{
    std::vector<PrintJob> jobs;
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvw->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            jobs.push_back({item->text(1) == QLatin1String("C") ? 'C' : 'D', int32_t(vb::Val(item->text(5)))});
    }
    // The rows stay ticked and the list as it is: the new statuses show at the next refresh.
    offerReload(ListedOrdersChangedMessage(PrintJobs(printing::ProgramPrintPlace(), LoadedPrintMarking(), jobs)));
}

void ShowDespatchManager()
{
    // An open overview is brought to the front instead of opening a second one.
    if (BringChildForward(s_form, true))
        return;
    auto* form = new frmMgrScr;
    s_form = form;
    // The overview opens maximised and without a minimise button.
    ShowChildForm(form, {.maximized = true, .minimizeButton = false});
}

} // namespace despatch
