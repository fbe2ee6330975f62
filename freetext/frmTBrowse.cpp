/*
 * A child window of the main window that lists orders matching a filter, or all orders, and shows
 * one ticket's details when a row is picked. Only one is open at a time: s_openForm tracks it,
 * ShowTicketBrowser brings it forward instead of making another, and the destructor and an
 * accepted close clear it. Refresh and Show All build a TicketListing and hand it to fillList,
 * which drains it into lvw through a ListFill in slices. m_listingSeq numbers each listing, so a
 * later click, Esc or a close ends the older one.
 */
#include "freetext/frmTBrowse.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "db/db.h"
#include "freetext/batchedit.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace freetext {

namespace {

enum Column { colTicket, colDate, colContact, colCompany };

const QString kCaption = QStringLiteral("Browse Tickets");

// A guarded pointer: it reads null once the form object is destroyed, so BringChildForward is
// never handed a dangling form.
QPointer<frmTBrowse> s_openForm;

QLabel* DetailLabel(QWidget* parent, const QString& name)
{
    QLabel* l = MakeLabel(parent, QString(), name);
    // Names and addresses are shown as stored, "&" and "<" included.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

frmTBrowse::frmTBrowse(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTBrowse"));
    // The window deletes itself when closed, which lets s_openForm go null and a later
    // ShowTicketBrowser build a fresh form.
    setAttribute(Qt::WA_DeleteOnClose);
    s_openForm = this;

    fraFilter = new QGroupBox(QStringLiteral(" Filter "), this);
    fraFilter->setObjectName(QStringLiteral("fraFilter"));
    cboLorry = MakeComboBox(fraFilter, QStringLiteral("cboLorry"), QStringLiteral("Limit list for the specified Lorry"));
    cboSkip = MakeComboBox(fraFilter, QStringLiteral("cboSkip"), QStringLiteral("Limit list for the specified Skip Type"));
    chkOnRoad = MakeCheckBox(fraFilter, QStringLiteral("chkOnRoad"), QStringLiteral("On Road"),
                             QStringLiteral("Show all tickets that are flagged as on the road"));
    chkSmLorry = MakeCheckBox(fraFilter, QStringLiteral("chkSmLorry"), QStringLiteral("Small Lorry"),
                              QStringLiteral("Show all tickets that required a Small Lorry for delivery or collection"));
    chkPaid = MakeCheckBox(fraFilter, QStringLiteral("chkPaid"), QStringLiteral("Paid"),
                           QStringLiteral("Show all tickets that have been paid"));
    txtFrom = MakeTextBox(fraFilter, QStringLiteral("txtFrom"), 10);
    cmdDFrLUp = MakeButton(fraFilter, QStringLiteral("cmdDFrLUp"), QStringLiteral("..."));
    txtTo = MakeTextBox(fraFilter, QStringLiteral("txtTo"), 10);
    cmdDToLUp = MakeButton(fraFilter, QStringLiteral("cmdDToLUp"), QStringLiteral("..."));
    for (QPushButton* b : {cmdDFrLUp, cmdDToLUp})
        b->setFixedWidth(ui::TwipsToPixels(330));
    optCol = new QRadioButton(QStringLiteral("Collection"), fraFilter);
    optCol->setObjectName(QStringLiteral("optCol"));
    optCol->setToolTip(QStringLiteral(" use Collection Dates "));
    optDel = new QRadioButton(QStringLiteral("Delivery"), fraFilter);
    optDel->setObjectName(QStringLiteral("optDel"));
    optDel->setToolTip(QStringLiteral(" Use Delivery Dates "));
    optTkt = new QRadioButton(QStringLiteral("Ticket"), fraFilter);
    optTkt->setObjectName(QStringLiteral("optTkt"));
    optTkt->setToolTip(QStringLiteral(" Use Ticket Dates the Tickets were Created "));
    // Groups the three date kinds so at most one is checked; Form_Load checks Collection.
    auto* dateKinds = new QButtonGroup(this);
    for (QRadioButton* o : {optCol, optDel, optTkt})
        dateKinds->addButton(o);
    cmdRefresh = MakeButton(fraFilter, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"),
                            QStringLiteral("Refresh the list of Tickets"));
    cmdShowAll = MakeButton(fraFilter, QStringLiteral("cmdShowAll"), QStringLiteral("Show &All"),
                            QStringLiteral("Show all tickets (all above options will be ignored)"));

    lvw = new core::FlatList(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setAllColumnsShowFocus(true);
    lvw->setHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Date"), QStringLiteral("Contact"), QStringLiteral("Company")});
    lvw->setMinimumSize(ui::TwipsToPixels(6500), ui::TwipsToPixels(3500));

    txtRecs = MakeShowBox(this, QStringLiteral("txtRecs"), QStringLiteral(" Number of Records Listed "));
    txtRecs->setFrame(false);
    txtRecs->setAlignment(Qt::AlignLeft);
    {
        QPalette p = txtRecs->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        p.setColor(QPalette::Text, Qt::blue);
        txtRecs->setPalette(p);
        txtRecs->setAutoFillBackground(true);
    }

    lblSONO = DetailLabel(this, QStringLiteral("lblSONO"));
    lblTicketDt = DetailLabel(this, QStringLiteral("lblTicketDt"));
    lblCompany = DetailLabel(this, QStringLiteral("lblCompany"));
    lblDAdr = DetailLabel(this, QStringLiteral("lblDAdr"));
    lblBAdr = DetailLabel(this, QStringLiteral("lblBAdr"));
    lblTel = DetailLabel(this, QStringLiteral("lblTel"));
    lblMob = DetailLabel(this, QStringLiteral("lblMob"));
    lblBTel = DetailLabel(this, QStringLiteral("lblBTel"));
    lblBMob = DetailLabel(this, QStringLiteral("lblBMob"));
    lblSkipType = DetailLabel(this, QStringLiteral("lblSkipType"));
    lblSkip = DetailLabel(this, QStringLiteral("lblSkip"));
    lblDDate = DetailLabel(this, QStringLiteral("lblDDate"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    // The filter frame.
    auto* filter = new QGridLayout(fraFilter);
    filter->addWidget(MakeLabel(fraFilter, QStringLiteral("Lorry:")), 0, 0);
    filter->addWidget(cboLorry, 0, 1, 1, 2);
    filter->addWidget(MakeLabel(fraFilter, QStringLiteral("Skip:")), 0, 3);
    filter->addWidget(cboSkip, 0, 4, 1, 2);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chkOnRoad);
    flags->addWidget(chkSmLorry);
    flags->addWidget(chkPaid);
    flags->addStretch();
    filter->addLayout(flags, 0, 6, 1, 3);
    filter->addWidget(MakeLabel(fraFilter, QStringLiteral("Date Range:")), 1, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(MakeLabel(fraFilter, QStringLiteral("From:")));
    range->addWidget(txtFrom);
    range->addWidget(cmdDFrLUp);
    range->addSpacing(ui::TwipsToPixels(120));
    range->addWidget(MakeLabel(fraFilter, QStringLiteral("To:")));
    range->addWidget(txtTo);
    range->addWidget(cmdDToLUp);
    range->addStretch();
    filter->addLayout(range, 1, 1, 1, 5);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(optCol);
    kinds->addWidget(optDel);
    kinds->addWidget(optTkt);
    kinds->addStretch();
    filter->addLayout(kinds, 1, 6, 1, 3);
    auto* run = new QHBoxLayout;
    run->addStretch();
    run->addWidget(cmdRefresh);
    run->addWidget(cmdShowAll);
    filter->addLayout(run, 2, 0, 1, 9);

    // The details of the picked ticket, caption beside each label.
    auto* details = new QGridLayout;
    // Each detail takes two grid columns, caption at col*2 and label at col*2+1; a span of 5
    // stretches a label from column 1 through column 5, so the company and addresses run under all
    // three detail pairs.
    const auto detail = [&](int row, int col, const char* caption, QLabel* label, int span = 1) {
        details->addWidget(MakeLabel(this, QString::fromLatin1(caption)), row, col * 2);
        details->addWidget(label, row, col * 2 + 1, 1, span);
    };
    detail(0, 0, "SO No.:", lblSONO);
    detail(0, 1, "Ticket Date:", lblTicketDt);
    detail(0, 2, "Delivered:", lblDDate);
    detail(1, 0, "Company:", lblCompany, 5);
    detail(2, 0, "Delivery Address:", lblDAdr, 5);
    detail(3, 0, "Billing Address:", lblBAdr, 5);
    detail(4, 0, "Del Tel:", lblTel);
    detail(4, 1, "Del Mob:", lblMob);
    detail(4, 2, "Skip Type:", lblSkipType);
    detail(5, 0, "Bill. Tel:", lblBTel);
    detail(5, 1, "Bill. Mob:", lblBMob);
    detail(5, 2, "Skip:", lblSkip);
    // Only the label columns 1, 3 and 5 stretch, so the captions keep their width when the window
    // widens.
    for (int c : {1, 3, 5})
        details->setColumnStretch(c, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(txtRecs);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(fraFilter);
    all->addWidget(lvw, 1);
    all->addLayout(details);
    all->addLayout(bottom);

    // The form itself filters these boxes so their text is selected on focus; see eventFilter.
    txtFrom->installEventFilter(this);
    txtTo->installEventFilter(this);
    ui::Connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    ui::Connect(cmdShowAll, &QPushButton::clicked, this, [this] { cmdShowAll_Click(); });
    ui::Connect(lvw, &core::FlatList::rowClicked, this, [this](int row) { lvw_ItemClick(row); });
    // The arrow keys pick a row as a click does (a click has its own signal).
    ui::Connect(lvw, &core::FlatList::currentRowChanged, this, [this](int row) {
        // currentRowChanged also fires when a mouse click moves the current row; the button check
        // leaves that case to rowClicked so one click loads the details once, and the focus check
        // ignores changes made while the list lacks focus.
        if (row >= 0 && lvw->hasFocus() && QApplication::mouseButtons() == Qt::NoButton)
            lvw_ItemClick(row);
    });
    ui::Connect(cmdDFrLUp, &QPushButton::clicked, this, [this] { cmdDFrLUp_Click(); });
    ui::Connect(cmdDToLUp, &QPushButton::clicked, this, [this] { cmdDToLUp_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
    // Made after lvw and before Form_Load; fillList, closeEvent and keyPressEvent all use m_fill
    // without a null check.
    m_fill = new core::ListFill(lvw);

    Form_Load();
}

frmTBrowse::~frmTBrowse()
{
    // Clears the registration only when it still names this form.
    if (s_openForm == this)
        s_openForm = nullptr;
}

void frmTBrowse::Form_Load()
{
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(kCaption));
    optCol->setChecked(true);
    auto lorries = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY LorriesNo"));
    FillComboFromRecordset(cboLorry, lorries.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
    auto types = gDB->OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types ORDER BY TypesNo"));
    FillComboFromRecordset(cboSkip, types.get(), QStringLiteral("Desc"), QString(), QStringLiteral("TypesNo"), true);
    // Any lorry and any type until one is chosen.
    for (QComboBox* c : {cboLorry, cboSkip}) {
        // An index of -1 with empty edit text makes currentText empty, which readFilter passes on
        // as the lorry and skip.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void frmTBrowse::closeEvent(QCloseEvent* event)
{
    ui::HandleEvent(this, event, [&] {
        // Bumping the counter makes a Refresh still waiting in DoEvents see a mismatch and stop
        // instead of filling a closing window.
        ++m_listingSeq; // a listing still filling stops
        m_fill->stop();
        QWidget::closeEvent(event);
        // A refused close keeps this form registered as the open one.
        if (event->isAccepted() && s_openForm == this)
            s_openForm = nullptr;
    });
}

void frmTBrowse::keyPressEvent(QKeyEvent* event)
{
    // Esc only ends a listing in progress; otherwise it goes to QWidget as usual. The fill is
    // stopped before the listing is released because the fill's reader holds a raw pointer into
    // it.
    if (event->key() == Qt::Key_Escape && m_listing) {
        m_fill->stop();
        m_listing.reset();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmTBrowse::filling() const
{
    return m_listing != nullptr;
}

bool frmTBrowse::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        if (event->type() == QEvent::FocusIn && (watched == txtFrom || watched == txtTo)) {
            // After the click that gave the focus has placed the cursor.
            QPointer<QLineEdit> box = static_cast<QLineEdit*>(watched);
            // The timer is tied to the box and the QPointer is checked again, so a box deleted or
            // left before the timer fires is not touched.
            QTimer::singleShot(0, box, [box] {
                if (box && box->hasFocus())
                    box->selectAll();
            });
        }
        return QWidget::eventFilter(watched, event);
    });
}

std::optional<TicketFilter> frmTBrowse::readFilter()
{
    TicketFilter f;
    // A blank box counts as empty.
    if (!txtFrom->text().trimmed().isEmpty()) {
        // With a From date and a blank To, To is filled with today so the range ends today; a
        // blank From ignores the To box and leaves f.from and f.to as TicketFilter starts them.
        if (txtTo->text().trimmed().isEmpty())
            txtTo->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        std::optional<QDate> read[2];
        QLineEdit* boxes[2] = {txtFrom, txtTo};
        for (int i = 0; i < 2; ++i) {
            read[i] = ReadBatchDate(boxes[i]->text());
            // The first bad box gets the message, focus and selection; To is not checked once From
            // fails.
            if (!read[i]) {
                core::Tell(NotADate(i == 0 ? QStringLiteral("From") : QStringLiteral("To"), boxes[i]->text()));
                boxes[i]->setFocus();
                boxes[i]->selectAll();
                return std::nullopt;
            }
        }
        f.from = *read[0];
        f.to = *read[1];
    }
    // Delivery wins, then Ticket, else Collection, so a group with nothing checked still reads as
    // Collection.
    f.dates = optDel->isChecked() ? TicketDates::Delivery : optTkt->isChecked() ? TicketDates::Ticket : TicketDates::Collection;
    f.lorry = cboLorry->currentText();
    f.skip = cboSkip->currentText();
    f.onRoad = chkOnRoad->isChecked();
    f.smLorry = chkSmLorry->isChecked();
    f.paid = chkPaid->isChecked();
    return f;
}

void frmTBrowse::cmdRefresh_Click()
{
    // Each Refresh takes a new number; the check after DoEvents compares the counter against it.
    const int seq = ++m_listingSeq;
    // The list is cleared and any earlier listing dropped before the filter is read, so a rejected
    // filter leaves the list empty.
    m_fill->clear();
    m_listing.reset();
    const auto filter = readFilter(); // its message without the hourglass
    if (!filter)
        return;
    ui::WaitCursor wait;
    QPointer<frmTBrowse> self(this);
    // DoEvents lets the wait cursor show but also runs other events, such as a second click or a
    // close, hence the checks after it.
    ui::DoEvents();
    // Closed, or another listing clicked, meanwhile.
    if (!self || m_listingSeq != seq)
        return;
    fillList(TicketListing::Filtered(*gDB, *filter));
}

void frmTBrowse::cmdShowAll_Click()
{
    // Show All skips readFilter and the DoEvents pause but still bumps the counter, so a Refresh
    // waiting in DoEvents drops its listing.
    ++m_listingSeq;
    ui::WaitCursor wait;
    fillList(TicketListing::All(*gDB));
}

void frmTBrowse::fillList(std::unique_ptr<TicketListing> listing)
{
    // The old fill is stopped before the old listing is replaced, because the reader lambda keeps
    // a raw pointer to whichever listing it was given.
    m_fill->stop();
    m_listing = std::move(listing);
    txtRecs->clear();
    TicketListing* reading = m_listing.get();
    bool fitted = false;
    // Each call reads up to rows lines from the listing and turns each into the four list columns
    // in Column order.
    auto next = [reading](int rows) {
        std::vector<core::FlatRow> items;
        for (const TicketLine& t : reading->next(rows))
            items.push_back({{QString::number(t.soNo), t.date, t.contact, t.company}});
        return items;
    };
    // fitted is the lambda's own copy, false until its first call, so the columns are fitted on
    // the first batch and again once all rows are in, not on every slice.
    m_fill->start(next, [this, fitted](long listed, bool done) mutable {
        if (listed > 0)
            txtRecs->setText(vb::Format(double(listed), QStringLiteral("#,###")));
        // The first rows decide the column widths, so the list reads well while it fills.
        if (!fitted || done)
            FitColumns(lvw);
        fitted = true;
        if (done) {
            if (listed > 0)
                lvw->setToolTip(QStringLiteral(" ") + vb::Format(double(listed), QStringLiteral("#,0")) + QStringLiteral(" Records "));
            // Releasing the drained listing makes filling() false, so Esc goes back to ordinary
            // handling.
            m_listing.reset();
        }
    });
}

void frmTBrowse::lvw_ItemClick(int row)
{
    // A row outside the list, such as -1 with no current row, is ignored.
    if (row < 0 || row >= lvw->rowCount())
        return;
    // A ticket that has gone since the listing leaves the details as they were.
    if (const auto d = ReadTicketDetails(*gDB, int32_t(lvw->text(row, colTicket).toLong())))
        showDetails(*d);
}

void frmTBrowse::showDetails(const TicketDetails& d)
{
    lblSONO->setText(d.soNo);
    lblTicketDt->setText(d.ticketDate);
    lblCompany->setText(d.company);
    lblDAdr->setText(d.deliveryAddress);
    lblBAdr->setText(d.billingAddress);
    lblTel->setText(d.delTel);
    lblMob->setText(d.delMob);
    lblBTel->setText(d.billTel);
    lblBMob->setText(d.billMob);
    lblSkipType->setText(d.skipType);
    lblSkip->setText(d.skipType);
    lblDDate->setText(d.delivered);
}

void frmTBrowse::pickDate(QLineEdit* box, const QString& boxName)
{
    // An empty box, or one holding no date (after the message), opens on today.
    const auto read = ReadBatchDate(box->text());
    if (!read)
        core::Tell(NotADate(boxName, box->text()));
    // An unreadable text gives an invalid date, and an invalid start opens the picker on today.
    const QDate start = read.value_or(QDate());
    // The box is overwritten with GetDate's result; readFilter reads the date again on Refresh.
    box->setText(frmDtLu::GetDate(shell::MainWindow(), start.isValid() ? start : QDate::currentDate()));
}

void frmTBrowse::cmdDFrLUp_Click()
{
    pickDate(txtFrom, QStringLiteral("From"));
}

void frmTBrowse::cmdDToLUp_Click()
{
    pickDate(txtTo, QStringLiteral("To"));
}

void ShowTicketBrowser()
{
    // When a browser is already open it is brought to the front and no second one is made.
    if (BringChildForward(s_openForm))
        return;
    // The new form deletes itself on close, which also clears s_openForm.
    ShowChildForm(new frmTBrowse);
}

} // namespace freetext
