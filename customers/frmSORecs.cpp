/*
 * Builds a window that lists orders on the left and shows one order's details on the right. It
 * runs in one of two modes, chosen from gHistoryMode when it is constructed: a customer's history,
 * filled by ListCustomerOrders, or the skips overview, filled from the type combo by
 * cboSType_Click. Both fills go through fillList, which makes the first line current and shows it
 * through ShowOrderDetails. The office notes are the only typed value that m_shown tracks, so any
 * path that would show another order or list asks m_shown->MayReplace first. saveNotes writes the
 * notes against m_notesStamp, and openWindow reuses an open window when BringChildForward accepts
 * it.
 */
#include "customers/frmSORecs.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "customers/sorecs.h"
#include "db/db.h"
#include "refdata/stock.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace customers {

// Read only in the constructor, so it must be set before openWindow builds a window. A window that
// is reused keeps the mode and caption it was built with.
QString gHistoryMode;

namespace {

// Column indexes of lvw in header order. colCount is the number of columns and sizes the widths
// table and the colouring loop.
enum Col { colTicket,
           colEx,
           colAddress,
           colDelDate,
           colDays,
           colCount };

// An empty value label with the given object name. Its text is selectable by mouse, so values can
// be copied but not edited.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    QLabel* l = MakeLabel(parent, QString(), QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLineEdit* showBox(QWidget* parent, const char* name) { return MakeShowBox(parent, QString::fromLatin1(name)); }

} // namespace

frmSORecs::frmSORecs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSORecs"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpTopic(objectName());
    // value() returns an empty string for a missing part, so a short or empty mode string never
    // indexes past the list. For example, "SOv;Skips Overview" gives m_overview true and the
    // caption "Skips Overview".
    const QStringList mode = gHistoryMode.split(QLatin1Char(';'));
    m_overview = mode.value(0) == QLatin1String("SOv");
    setWindowTitle(MakeCaption(mode.value(1)));

    lvw = new QTreeWidget(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setRootIsDecorated(false);
    lvw->setColumnCount(colCount);
    lvw->setHeaderLabels({QStringLiteral("Ticket"), QString(), QStringLiteral("Address"), QStringLiteral("Del. Date"),
                          QStringLiteral("Days")});
    // Column widths in twips, one entry for each of the colCount columns, converted to pixels
    // below.
    const int widths[] = {900, 400, 4200, 1200, 700};
    for (int c = 0; c < colCount; ++c)
        lvw->setColumnWidth(c, ui::TwipsToPixels(widths[c]));
    // Clickable headers send sectionClicked to lvw_ColumnClick, which keeps the sort column and
    // direction that fillList reapplies.
    lvw->header()->setSectionsClickable(true);
    lvw->setMinimumWidth(ui::TwipsToPixels(7800));
    lblListItems = MakeLabel(this, QString(), QStringLiteral("lblListItems"));

    lblSONO = valueLabel(this, "lblSONO");
    lblAcRef = valueLabel(this, "lblAcRef");
    lblType = valueLabel(this, "lblType");
    txtCuBal = showBox(this, "txtCuBal");
    lblCompany = valueLabel(this, "lblCompany");
    lblBAdr = valueLabel(this, "lblBAdr");
    lblBTel = valueLabel(this, "lblBTel");
    lblBMob = valueLabel(this, "lblBMob");
    lblDAdr = valueLabel(this, "lblDAdr");
    lblTel = valueLabel(this, "lblTel");
    lblMob = valueLabel(this, "lblMob");
    lblSkipType = valueLabel(this, "lblSkipType");
    lblSkip = valueLabel(this, "lblSkip");
    auto* fraDel = new QGroupBox(QStringLiteral(" Delivery "), this);
    fraDel->setObjectName(QStringLiteral("fraDel"));
    txtDDate = showBox(fraDel, "txtDDate");
    txtDTime = showBox(fraDel, "txtDTime");
    txtDLorry = showBox(fraDel, "txtDLorry");
    auto* fraCol = new QGroupBox(QStringLiteral(" Collection "), this);
    fraCol->setObjectName(QStringLiteral("fraCol"));
    txtCDate = showBox(fraCol, "txtCDate");
    txtCTime = showBox(fraCol, "txtCTime");
    txtCLorry = showBox(fraCol, "txtCLorry");
    lblDaysOut = valueLabel(this, "lblDaysOut");
    lblStatus = valueLabel(this, "lblStatus");
    lblExchange = valueLabel(this, "lblExchange");
    auto* fraPay = new QGroupBox(QStringLiteral(" Payments "), this);
    fraPay->setObjectName(QStringLiteral("fraPay"));
    txtTCost = showBox(fraPay, "txtTCost");
    txtAmtPaid = showBox(fraPay, "txtAmtPaid");
    txtDPaid = showBox(fraPay, "txtDPaid");
    lblInvNo = valueLabel(this, "lblInvNo");
    lblInvDate = valueLabel(this, "lblInvDate");
    txtBNotes = new QPlainTextEdit(this);
    txtBNotes->setObjectName(QStringLiteral("txtBNotes"));
    txtBNotes->setToolTip(QStringLiteral(" Notes (Office use Only) "));
    txtBNotes->setMaximumHeight(ui::TwipsToPixels(1200));

    lblSType = MakeLabel(this, QStringLiteral("Type:"), QStringLiteral("lblSType"));
    cboSType = MakeListBox(this, QStringLiteral("cboSType"), QStringLiteral(" Select Skip Types to Show "));
    txtSColDt = MakeTextBox(this, QStringLiteral("txtSColDt"), 10, QStringLiteral(" Date the Skip was Collected "));
    cmdSColDtL = MakeButton(this, QStringLiteral("cmdSColDtL"), QStringLiteral("&C"));
    cmdCol = MakeButton(this, QStringLiteral("cmdCol"), QStringLiteral("&Collected"), QStringLiteral(" Mark the Skip as Collected "));
    cmdPrnCol = MakeButton(this, QStringLiteral("cmdPrnCol"), QStringLiteral("&Print Collection"));
    cmdUpdNotes = MakeButton(this, QStringLiteral("cmdUpdNotes"), QStringLiteral("Update Notes"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    // ---- layout ----
    auto* det = new QGridLayout;
    // r is captured by reference, and each call advances it by one row. With a single widget the
    // value spans columns 1 to 3; with a second caption and widget they take columns 2 and 3.
    int r = 0;
    auto row = [&](const char* caption, QWidget* w, const char* caption2 = nullptr, QWidget* w2 = nullptr) {
        det->addWidget(MakeLabel(this, QString::fromLatin1(caption)), r, 0);
        det->addWidget(w, r, 1, 1, caption2 ? 1 : 3);
        if (caption2) {
            det->addWidget(MakeLabel(this, QString::fromLatin1(caption2)), r, 2);
            det->addWidget(w2, r, 3);
        }
        ++r;
    };
    row("SO No:", lblSONO, "AC Ref:", lblAcRef);
    row("Acc. Type:", lblType, "A/C Bal:", txtCuBal);
    // Full-width lines span all four columns and advance r themselves, because they bypass row().
    det->addWidget(lblCompany, r++, 0, 1, 4);
    det->addWidget(lblBAdr, r++, 0, 1, 4);
    row("Bill. Tel:", lblBTel, "Bill. Mob:", lblBMob);
    row("Delivery Address:", lblDAdr);
    row("Del Tel:", lblTel, "Del Mob:", lblMob);
    row("Skip Type:", lblSkipType, "Skip:", lblSkip);
    auto dateFrame = [](QGroupBox* frame, QLineEdit* date, QLineEdit* time, QLineEdit* lorry) {
        auto* l = new QHBoxLayout(frame);
        l->addWidget(date);
        l->addWidget(time);
        l->addWidget(lorry);
    };
    dateFrame(fraDel, txtDDate, txtDTime, txtDLorry);
    dateFrame(fraCol, txtCDate, txtCTime, txtCLorry);
    // The delivery and collection frames share one row, so only the second placement advances r.
    det->addWidget(fraDel, r, 0, 1, 2);
    det->addWidget(fraCol, r++, 2, 1, 2);
    row("Days Out:", lblDaysOut, "Status:", lblStatus);
    det->addWidget(lblExchange, r++, 0, 1, 4);
    {
        auto* l = new QGridLayout(fraPay);
        l->addWidget(MakeLabel(fraPay, QStringLiteral("Cost:")), 0, 0);
        l->addWidget(txtTCost, 0, 1);
        l->addWidget(MakeLabel(fraPay, QStringLiteral("Paid:")), 0, 2);
        l->addWidget(txtAmtPaid, 0, 3);
        l->addWidget(txtDPaid, 0, 4);
    }
    det->addWidget(fraPay, r++, 0, 1, 4);
    row("Inv No.:", lblInvNo, "Inv Date:", lblInvDate);
    det->addWidget(txtBNotes, r++, 0, 1, 4);

    auto* overview = new QHBoxLayout;
    overview->addWidget(lblSType);
    overview->addWidget(cboSType, 1);
    overview->addWidget(txtSColDt);
    overview->addWidget(cmdSColDtL);
    overview->addWidget(cmdCol);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrnCol);
    buttons->addWidget(cmdUpdNotes);
    buttons->addWidget(cmdClose);
    auto* right = new QVBoxLayout;
    right->addLayout(det);
    right->addStretch();
    right->addLayout(overview);
    right->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->addWidget(lvw, 1);
    left->addWidget(lblListItems);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // ---- the mode ----
    for (QWidget* w : std::initializer_list<QWidget*>{lblSType, cboSType, txtSColDt, cmdSColDtL, cmdCol})
        w->setVisible(m_overview);
    // Only the overview lists skip types. Entry 0 is "ALL" with data 0, and each Types row follows
    // with its TypesNo as item data, which cboSType_Click passes to DeliveredSkips.
    if (m_overview) {
        cboSType->addItem(QStringLiteral("ALL"), 0);
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types ORDER BY TypesNo"));
        for (; !rs->Eof(); rs->MoveNext())
            cboSType->addItem((*rs)["Desc"].toString(), int((*rs)["TypesNo"].toLong()));
        // Nothing is selected, so nothing is listed until the user picks a type. m_listedType
        // starts at -1, which matches this state if the first pick is refused.
        cboSType->setCurrentIndex(-1);
    }

    // The office notes are all the window stores of what is typed; with no order shown they have
    // nowhere to go.
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the office notes"), mode.value(1), QStringLiteral("Ticket"), QStringLiteral("order")},
        [this] { return shownTicket() < 1 ? QStringList() : QStringList{ControlText(txtBNotes)}; });
    // saveNotes is m_shown's save action. Its bool tells m_shown whether the notes box still holds
    // unsaved text.
    m_shown->SetSave([this] { return saveNotes(); });

    ui::Connect(cboSType, &QComboBox::activated, this, [this] { cboSType_Click(); });
    ui::Connect(lvw, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvw_ItemClick(item); });
    ui::Connect(lvw->header(), &QHeaderView::sectionClicked, this, [this](int c) { lvw_ColumnClick(c); });
    ui::Connect(cmdCol, &QPushButton::clicked, this, [this] { cmdCol_Click(); });
    ui::Connect(cmdSColDtL, &QPushButton::clicked, this, [this] { cmdSColDtL_Click(); });
    ui::Connect(cmdPrnCol, &QPushButton::clicked, this, [this] { cmdPrnCol_Click(); });
    ui::Connect(cmdUpdNotes, &QPushButton::clicked, this, [this] { cmdUpdNotes_Click(); });
    // Close takes the same path as Esc, through CloseForm.
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

void frmSORecs::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // Esc only closes: it never prints or marks a skip collected.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            CloseForm(this);
            return;
        }
        // Keys other than a plain Esc go to the base handling.
        QWidget::keyPressEvent(e);
    });
}

// Appends lines without clearing, so callers clear lvw first. The ticket is also stored as an int
// under UserRole, so lines can be compared with shownTicket by number rather than by text.
void frmSORecs::fillList(const std::vector<OrderLine>& lines)
{
    for (const OrderLine& l : lines) {
        auto* item = new QTreeWidgetItem(lvw);
        item->setText(colTicket, QString::number(l.ticket));
        item->setData(colTicket, Qt::UserRole, l.ticket);
        item->setText(colEx, l.exchange);
        item->setText(colAddress, l.address);
        item->setText(colDelDate, l.deliveryDate);
        item->setText(colDays, l.days);
    }
    // Once sorted by a header, the list stays sorted.
    if (m_sortColumn >= 0)
        lvw->sortItems(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The first line is shown directly, without lvw_ItemClick's question, because every caller has
    // already asked MayReplace. An empty list leaves the details panel as it was.
    if (QTreeWidgetItem* first = lvw->topLevelItem(0)) {
        lvw->setCurrentItem(first);
        showLineDetails(first);
    }
}

// An empty result skips the question, because no order would replace the panel. The list is still
// cleared.
void frmSORecs::ListCustomerOrders(const QString& cuRef)
{
    const std::vector<OrderLine> lines = CustomerOrderLines(*gDB, cuRef);
    // The newest order replaces the panel: asked before the list goes.
    if (!lines.empty() && !m_shown->MayReplace(QStringLiteral("show the history of %1").arg(cuRef)))
        return;
    lvw->clear();
    lvw->setToolTip(QStringLiteral(" List of Previous Orders "));
    if (!lines.empty())
        lblListItems->setText(vb::Format(double(lines.size()), QStringLiteral("###,###")) + QStringLiteral(" Records"));
    fillList(lines);
}

// The combo's item data is the TypesNo, or 0 for ALL, and DeliveredSkips uses it to choose what to
// list.
void frmSORecs::cboSType_Click()
{
    SkipsOut out;
    {
        // The wait cursor is scoped to the query alone, so it is gone while the question is on
        // screen.
        ui::WaitCursor wait;
        out = DeliveredSkips(*gDB, cboSType->currentData().toInt());
    }
    // The first order listed replaces the panel: asked before the list goes; at No the list and
    // the type it lists stay.
    if (!out.lines.empty() &&
        !m_shown->MayReplace(cboSType->currentIndex() == 0 ? QStringLiteral("list all skips")
                                                           : QStringLiteral("list the %1 skips").arg(cboSType->currentText()))) {
        // Puts the combo back on the entry whose skips are still listed, or on no entry (-1) if
        // none has been listed yet.
        cboSType->setCurrentIndex(m_listedType);
        return;
    }
    // A second wait cursor covers clearing and refilling the list.
    ui::WaitCursor wait;
    m_listedType = cboSType->currentIndex();
    lvw->clear();
    if (out.found == 0)
        lblListItems->setText(QStringLiteral("No Records Found."));
    else
        lblListItems->setText(vb::Format(double(out.found), QStringLiteral("###,###")) + QStringLiteral(" Records"));
    fillList(out.lines);
}

// Clicking the same column flips the direction, and a new column starts ascending. For example,
// Days clicked twice sorts descending, then Address sorts ascending. fillList reuses both values
// after each refill.
void frmSORecs::lvw_ColumnClick(int column)
{
    if (column == m_sortColumn)
        m_descending = !m_descending;
    else
        m_descending = false;
    m_sortColumn = column;
    lvw->sortItems(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// A null item, which can come from a click that hits no line, is ignored.
void frmSORecs::lvw_ItemClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The ticket comes from UserRole, not from the displayed text.
    const int32_t ticket = item->data(colTicket, Qt::UserRole).toInt();
    // The order shown clicked again keeps the notes typed for it; another order asks first.
    if (ticket == shownTicket() && m_shown->Changed())
        return;
    // At No the highlight goes back to the shown order's line, so the list and the panel agree.
    if (ticket != shownTicket() && !m_shown->MayReplace(QStringLiteral("load ticket %1").arg(ticket))) {
        selectShownLine();
        return;
    }
    showLineDetails(item);
}

// Days Out comes from the list line, because the order details read here do not carry it.
void frmSORecs::showLineDetails(QTreeWidgetItem* item)
{
    ShowOrderDetails(item->text(colTicket));
    lblDaysOut->setText(item->text(colDays));
}

// A linear scan compares each line's UserRole ticket with the ticket shown. If no line matches,
// nothing is left current or selected.
void frmSORecs::selectShownLine()
{
    const int32_t ticket = shownTicket();
    for (int i = 0; i < lvw->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* item = lvw->topLevelItem(i); item->data(colTicket, Qt::UserRole).toInt() == ticket) {
            lvw->setCurrentItem(item);
            return;
        }
    }
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();
}

// vb::Val turns the text into a number. When ReadOrderDetails finds nothing, the panel, the
// baseline and m_notesStamp stay as they were.
void frmSORecs::ShowOrderDetails(const QString& ticket)
{
    const auto found = ReadOrderDetails(*gDB, gOrderStatusList, int32_t(vb::Val(ticket)));
    if (!found)
        return;
    const OrderDetails& d = *found;
    // lblType is only written when the customer was found.
    if (d.customerFound)
        lblType->setText(d.accountType);
    txtCuBal->setText(d.balance);
    lblSONO->setText(d.soNo);
    lblAcRef->setText(d.acRef);
    lblCompany->setText(d.company);
    lblDAdr->setText(d.deliveryAddress);
    txtBNotes->setPlainText(d.notes);
    // The baseline is taken right after the notes are written, so the loaded notes count as
    // unchanged. The stamp kept with them is what saveNotes sends back.
    m_shown->RememberValues();
    m_notesStamp = d.notesStamp;
    lblBAdr->setText(d.billingAddress);
    lblBTel->setText(d.billingTel);
    lblBMob->setText(d.billingMob);
    lblTel->setText(d.deliveryTel);
    lblMob->setText(d.deliveryMob);
    lblSkipType->setText(d.skipType);
    lblSkip->setText(d.skipNo);
    txtDDate->setText(d.dDate);
    txtDTime->setText(d.dTime);
    txtDLorry->setText(d.dLorry);
    txtCDate->setText(d.cDate);
    txtCTime->setText(d.cTime);
    txtCLorry->setText(d.cLorry);
    txtAmtPaid->setText(d.paid);
    txtDPaid->setText(d.paidDate);
    // Days Out is refreshed from the current list line when there is one.
    if (QTreeWidgetItem* item = lvw->currentItem())
        lblDaysOut->setText(item->text(colDays));
    lblStatus->setText(d.status);
    lblExchange->setText(d.exchange);
    lblInvNo->setText(d.invNo);
    lblInvDate->setText(d.invDate);
    txtTCost->setText(d.cost);
}

// The shown order is whatever the SO number label says. Empty or non-numeric text gives 0, so
// callers treat anything below 1 as no order shown.
int32_t frmSORecs::shownTicket() const { return int32_t(vb::Val(lblSONO->text())); }

void frmSORecs::cmdCol_Click()
{
    const int32_t ticket = shownTicket();
    if (ticket < 1)
        return;
    // An empty date is allowed and passed to SkipIn as it is. Any other text must pass vb::IsDate.
    const QString date = txtSColDt->text().trimmed();
    if (!date.isEmpty() && !vb::IsDate(date)) {
        ui::MsgBox(QStringLiteral("The collection date \"%1\" is not a date.").arg(date), ui::vbExclamation,
                   MakeCaption(QStringLiteral("Collected")));
        txtSColDt->setFocus();
        return;
    }
    // The order is shown again once marked: notes typed go only at a Yes, and at No nothing is
    // marked.
    if (!m_shown->MayReplace(QStringLiteral("mark ticket %1 collected").arg(ticket)))
        return;
    // The form's name is passed to SkipIn along with the ticket and the date.
    refdata::SkipIn(*gDB, ticket, date, QStringLiteral("frmSORecs"));
    // The line turns blue only when the current line is the ticket just marked. A line left
    // current after a refused question is not recoloured.
    if (QTreeWidgetItem* item = lvw->currentItem(); item && item->data(colTicket, Qt::UserRole).toInt() == ticket)
        for (int c = 0; c < colCount; ++c)
            item->setForeground(c, QColor(0, 0, 255));
    txtSColDt->clear();
    // The reload shows the order's new state. The question at MayReplace already agreed to replace
    // any typed notes.
    ShowOrderDetails(QString::number(ticket));
}

// The date picker opens at the typed date when it parses, or else at today; an empty box opens at
// today. The picked value replaces the box's text.
void frmSORecs::cmdSColDtL_Click()
{
    const QString text = txtSColDt->text().trimmed();
    QDate start = QDate::currentDate();
    if (const auto serial = vb::ParseDate(text); !text.isEmpty() && serial)
        start = vb::SerialToDate(*serial);
    txtSColDt->setText(frmDtLu::GetDate(window(), start));
}

void frmSORecs::cmdPrnCol_Click()
{
    const int32_t ticket = shownTicket();
    // Nothing is printed before an order has been shown.
    if (ticket < 1)
        return;
    // With gSetColOnPrint set, printing first marks the skip in with an empty date and caller,
    // without asking and without reloading the panel.
    if (gSetColOnPrint)
        refdata::SkipIn(*gDB, ticket, QString(), QString());
    // The print hook may be unset, and then nothing prints.
    if (auto print = Subsystems().Get(kPrintTicket))
        print(ticket, QStringLiteral("C"));
}

void frmSORecs::cmdUpdNotes_Click() { saveNotes(); }

// Returns true when nothing is left unsaved: no order shown, notes unchanged, or a successful
// write.
bool frmSORecs::saveNotes()
{
    const int32_t ticket = shownTicket();
    // Only notes changed here are written, and never over another station's since they were shown.
    if (ticket < 1 || !m_shown->Changed())
        return true;
    // m_notesStamp lets the store refuse a write when the notes changed since they were shown. Any
    // text in refused marks a refusal.
    const NotesSave saved = SaveOrderNotes(*gDB, gStationID, ticket, m_notesStamp, ControlText(txtBNotes));
    if (saved.refused.isEmpty()) {
        // On success the baseline and stamp move to what was just stored, so the next save
        // compares against the new stamp.
        m_shown->RememberValues();
        m_notesStamp = saved.stamp;
        return true;
    }
    // Nothing was stored; the notes typed stay unless the user takes the order as stored.
    if (TakeStored(ChangedElsewhereMessage(saved.refused), windowTitle()))
        ShowOrderDetails(QString::number(ticket));
    // False even when the user takes the stored order, because the typed notes were not stored.
    return false;
}

// In MDI mode this returns the first sub-window holding this form, whether or not it is visible.
// Without an MDI area it returns a visible top-level instance.
frmSORecs* OpenSORecs()
{
    if (QMdiArea* area = MainMdiArea()) {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* f = qobject_cast<frmSORecs*>(sub->widget()))
                return f;
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmSORecs*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

namespace {

// Reuses the open window when BringChildForward accepts it; otherwise it builds a new one, which
// then reads gHistoryMode, and shows it maximised.
frmSORecs* openWindow()
{
    if (frmSORecs* open = OpenSORecs(); BringChildForward(open))
        return open;
    auto* form = new frmSORecs;
    ShowChildForm(form, {.maximized = true});
    return form;
}

} // namespace

// The mode is set before openWindow, because only a newly built window reads it. For example,
// reference R100 gives "CH;R100:- History", and the caption is made from "R100:- History".
void ShowCustomerHistory(int32_t customersNo, const QString& cuRef)
{
    if (customersNo < 1)
        return;
    gHistoryMode = QStringLiteral("CH;") + cuRef + QStringLiteral(":- History");
    openWindow()->ListCustomerOrders(cuRef);
}

// Nothing is listed here; the list fills when a skip type is picked. The tooltip is set on every
// call.
void ShowSkipsOverview()
{
    gHistoryMode = QStringLiteral("SOv;Skips Overview");
    frmSORecs* f = openWindow();
    f->lvw->setToolTip(QStringLiteral(" List of Skips Not Yet Collected "));
}

} // namespace customers
