/*
 * Lists the invoices of a date range and account range in a tickable list and marks the ticked
 * ones paid. Show keeps one shared instance in gShared, placed in the main MDI area when there is
 * one. LoadPayInvList builds a PayListFilter from the boxes and streams the PayInvoices rows
 * through a ListFill; ShowSelCount recounts the ticks after each change and enables Mark and Refr.
 * List only while some row is ticked. cmdMark_Click marks the ticked numbers paid, rewrites those
 * rows from the store, and reloads the list when Refr. List is ticked or the user accepts the
 * stored state after invoices changed elsewhere.
 */
#include "invoicing/frmInvPay.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "invoicing/payments.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace invoicing {

namespace {

// The order matches both the header labels and the cells RowTexts returns.
enum Column { colInv, colDate, colAc, colTickets, colDetails, colAmount, colPrinted, colExported, colPaid, colPaidDate };

// QPointer turns null when the window is deleted on close, which is how Show knows to make a new
// one.
QPointer<frmInvPay> gShared;

// False gives an empty cell, so only the Yes cells stand out in the list.
QString YesIf(bool b) { return b ? QStringLiteral("Yes") : QString(); }

// The cells of a row from the invoice as stored.
QStringList RowTexts(const PayListRow& r)
{
    // The amount always has at least one whole digit and two decimals: 5 becomes "5.00" and 0.5
    // becomes "0.50".
    return {QString::number(r.number), r.date, r.acRef, QString::number(r.tickets), r.details, vb::Format(r.amount, QStringLiteral("#0.00")),
            YesIf(r.printed), YesIf(r.exported), YesIf(r.paid), r.paidDate};
}

} // namespace

frmInvPay::frmInvPay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInvPay"));
    // Deleting on close is what lets gShared go null, so the next Show starts a fresh form.
    setAttribute(Qt::WA_DeleteOnClose);
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    cboACFrom = MakeComboBox(this, QStringLiteral("cboACFrom"));
    cboACTo = MakeComboBox(this, QStringLiteral("cboACTo"));
    chkShowPaid = MakeCheckBox(this, QStringLiteral("chkShowPaid"), QStringLiteral("Show Paid"));
    cmdList = MakeButton(this, QStringLiteral("cmdList"), QStringLiteral("&List"));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdMark = MakeButton(this, QStringLiteral("cmdMark"), QStringLiteral("&Mark as Paid"));
    chkRefresh = MakeCheckBox(this, QStringLiteral("chkRefresh"), QStringLiteral("Refr. List"));
    lvw = new FlatList(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    // The tick box sits in the invoice number column.
    lvw->setTickColumn(colInv);
    for (int c : {colTickets, colPrinted, colExported, colPaid})
        lvw->setColumnAlignment(c, Qt::AlignCenter);
    lvw->setColumnAlignment(colAmount, Qt::AlignRight | Qt::AlignVCenter);
    lvw->setHeaderLabels({QStringLiteral("Inv No"), QStringLiteral("Inv Date"), QStringLiteral("A/C"), QStringLiteral("Tickets"),
                          QStringLiteral("Details"), QStringLiteral("Amount"), QStringLiteral("Printed"),
                          QStringLiteral("Exported"), QStringLiteral("Paid"), QStringLiteral("Paid Date")});
    cmdAll = MakeButton(this, QStringLiteral("cmdAll"), QStringLiteral("All"));
    cmdSwap = MakeButton(this, QStringLiteral("cmdSwap"), QStringLiteral("Swap"));
    cmdNone = MakeButton(this, QStringLiteral("cmdNone"), QStringLiteral("None"));
    lblResults = MakeLabel(this, QString(), QStringLiteral("lblResults"));
    lblResults->setStyleSheet(QStringLiteral("color: blue"));
    cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout;
    g->addWidget(MakeLabel(this, QStringLiteral("Date Range"), QStringLiteral("Label1")), 0, 0);
    g->addWidget(MakeLabel(this, QStringLiteral("From"), QStringLiteral("Label3")), 0, 1);
    g->addWidget(dtFrom, 0, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("To"), QStringLiteral("Label4")), 0, 3);
    g->addWidget(dtTo, 0, 4);
    g->addWidget(chkShowPaid, 0, 5);
    g->addWidget(cmdList, 0, 6);
    g->addWidget(cmdClear, 0, 7);
    g->addWidget(MakeLabel(this, QStringLiteral("A/C Range"), QStringLiteral("Label2")), 1, 0);
    g->addWidget(MakeLabel(this, QStringLiteral("From"), QStringLiteral("Label5")), 1, 1);
    g->addWidget(cboACFrom, 1, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("To"), QStringLiteral("Label6")), 1, 3);
    g->addWidget(cboACTo, 1, 4);
    g->addWidget(chkRefresh, 1, 5);
    g->addWidget(cmdMark, 1, 6, 1, 2);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {cmdAll, cmdSwap, cmdNone})
        bottom->addWidget(b);
    bottom->addWidget(lblResults, 1);
    bottom->addWidget(cmdExit);
    auto* all = new QVBoxLayout(this);
    all->addLayout(g);
    all->addWidget(lvw, 1);
    all->addLayout(bottom);
    resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(6500));

    m_fill = new ListFill(lvw);
    ui::Connect(cmdList, &QPushButton::clicked, this, [this] { LoadPayInvList(); });
    // Clear also reloads both account combos and puts the dates back to their starting range.
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        m_fill->clear();
        ShowSelCount();
        fillAccounts();
        setDates();
    });
    ui::Connect(cmdMark, &QPushButton::clicked, this, [this] { cmdMark_Click(); });
    // Runs after each tick change; a tick on a paid row is taken off at once, so paid invoices can
    // never be among those marked.
    ui::Connect(lvw, &FlatList::rowTicked, this, [this](int row) {
        // A paid invoice cannot be ticked.
        if (isPaid(row) && lvw->isTicked(row))
            lvw->setTicked(row, false);
        ShowSelCount();
    });
    // each applies a change to every row and recounts once at the end, rather than once for each
    // row.
    const auto each = [this](auto change) {
        for (int i = 0; i < lvw->rowCount(); ++i)
            change(i);
        ShowSelCount();
    };
    // All ticks every unpaid row and also unticks any paid one.
    ui::Connect(cmdAll, &QPushButton::clicked, this, [this, each] { each([this](int r) { lvw->setTicked(r, !isPaid(r)); }); });
    ui::Connect(cmdNone, &QPushButton::clicked, this, [this, each] { each([this](int r) { lvw->setTicked(r, false); }); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this, each] {
        each([this](int r) {
            if (!isPaid(r))
                lvw->setTicked(r, !lvw->isTicked(r));
        });
    });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] { CloseForm(this); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(QStringLiteral("Pay Invoices"));
    // Mark and Refr. List stay off until ShowSelCount finds a ticked row.
    cmdMark->setEnabled(false);
    chkRefresh->setEnabled(false);
    fillAccounts();
    setDates();
}

frmInvPay* frmInvPay::Show()
{
    // Null on the first call and again after the form has been closed and deleted.
    if (!gShared) {
        gShared = new frmInvPay;
        // Without an MDI area the form is shown on its own, not inside a sub-window.
        if (QMdiArea* area = MainMdiArea())
            area->addSubWindow(gShared)->setAttribute(Qt::WA_DeleteOnClose);
    }
    gShared->show();
    // The frame holding the form is shown along with the form itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(gShared->parentWidget()))
        sub->show();
    return gShared;
}

void frmInvPay::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        if (e->key() == Qt::Key_Escape) {
            // Esc stops a listing under way, the rows so far kept; otherwise it closes.
            if (m_fill->listing()) {
                m_fill->stop();
                ShowSelCount();
                return;
            }
            cmdExit->click();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

bool frmInvPay::isPaid(int row) const
{
    // Compared without case against "Yes", the text YesIf writes into the Paid column.
    return lvw->text(row, colPaid).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

void frmInvPay::fillAccounts()
{
    const QStringList refs = InvoiceAccountRefs(*gDB);
    for (QComboBox* c : {cboACFrom, cboACTo}) {
        c->clear();
        // With no account refs both combos stay empty; otherwise a blank item comes first, and the
        // shown text is cleared either way.
        if (!refs.isEmpty()) {
            c->addItem(QString());
            c->addItems(refs);
        }
        c->setEditText(QString());
    }
}

void frmInvPay::setDates()
{
    // Both ends come from UnpaidInvoiceDates, given today's date.
    const auto [from, to] = UnpaidInvoiceDates(*gDB, QDate::currentDate());
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void frmInvPay::LoadPayInvList()
{
    PayListFilter f;
    f.from = dtFrom->date();
    f.to = dtTo->date();
    f.acFrom = cboACFrom->currentText();
    f.acTo = cboACTo->currentText();
    f.showPaid = chkShowPaid->isChecked();
    // The old rows go before the query runs, so a slow query shows an empty list, not stale rows.
    m_fill->clear();
    std::unique_ptr<core::RowListing<PayListRow>> listing;
    {
        // The wait cursor and the Processing text cover only the query itself; the rows then go in
        // without blocking the window.
        ui::WaitCursor wait;
        lblResults->setText(QStringLiteral("Processing ..."));
        listing = PayInvoices(*gDB, f);
    }
    // The rows go in while the window answers, the count so far shown; Esc stops them.
    FillList<PayListRow>(
        *m_fill, std::move(listing),
        [](const PayListRow& r) { return FlatRow{RowTexts(r)}; },
        [this, fitted = false](long listed, bool done) mutable {
            // Widths are fitted only once rows exist: at the first call with rows and again when
            // the fill is done.
            if (listed > 0 && (!fitted || done))
                FitColumns(lvw);
            fitted = fitted || listed > 0;
            // While rows go in, the label shows the count so far with thousands separators, e.g.
            // "Processing ... 1,250"; at the end the selection count replaces it.
            if (done)
                ShowSelCount();
            else
                lblResults->setText(QStringLiteral("Processing ... ") + vb::Format(double(listed), QStringLiteral("#,###,0")));
        });
}

bool frmInvPay::filling() const
{
    return m_fill->filling();
}

void frmInvPay::ShowSelCount()
{
    // Cleared first, so with nothing ticked the label is left empty.
    lblResults->clear();
    int n = 0;
    for (int i = 0; i < lvw->rowCount(); ++i)
        if (lvw->isTicked(i))
            ++n;
    if (n > 0)
        lblResults->setText(QStringLiteral("%1 Invoice(s) selected.").arg(n));
    cmdMark->setEnabled(n > 0);
    chkRefresh->setEnabled(n > 0);
}

void frmInvPay::cmdMark_Click()
{
    std::vector<int32_t> numbers;
    std::vector<int> ticked;
    // numbers and ticked grow together, so numbers[i] is always the invoice shown in row
    // ticked[i].
    for (int i = 0; i < lvw->rowCount(); ++i) {
        if (lvw->isTicked(i)) {
            // vb::Val reads the cell and the cast drops any fraction.
            numbers.push_back(int32_t(vb::Val(lvw->text(i, colInv))));
            ticked.push_back(i);
        }
    }
    if (numbers.empty())
        return;
    std::vector<int32_t> paidElsewhere;
    {
        ui::WaitCursor wait;
        // Paid with today's date as dd/MM/yyyy and this station's ID; the numbers it returns are
        // the ones later reported as changed elsewhere.
        paidElsewhere = MarkInvoicesPaid(*gDB, numbers, vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")), gStationID);
    }
    // The marked rows show the invoices as they are stored now: paid, with their paid date and
    // nothing outstanding.
    for (size_t i = 0; i < ticked.size(); ++i) {
        // When PayInvoiceRow finds no stored row, the old texts stay, but the row is still
        // unticked below.
        if (const auto row = PayInvoiceRow(*gDB, numbers[i]))
            lvw->setTexts(ticked[i], RowTexts(*row));
        lvw->setTicked(ticked[i], false);
    }
    ShowSelCount();
    bool reload = chkRefresh->isChecked();
    if (!paidElsewhere.empty()) {
        QStringList names;
        for (const int32_t n : paidElsewhere)
            names << QStringLiteral("Invoice %1").arg(n);
        // The names read like "Invoice 12", "Invoice 15"; if the user takes the stored state the
        // list is reloaded even when Refr. List is not ticked.
        reload = core::TakeStored(core::ChangedElsewhereInListMessage(names), windowTitle()) || reload;
    }
    if (reload)
        LoadPayInvList();
}

} // namespace invoicing
