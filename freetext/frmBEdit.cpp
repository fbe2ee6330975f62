#include "freetext/frmBEdit.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "db/background.h"
#include "db/db.h"
#include "freetext/pobatchgrid.h"
#include "printing/dispatch.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace core;

namespace freetext {

namespace {

QPointer<frmBEdit> s_form;

const std::vector<GridColumn>& BatchColumns()
{
    static const std::vector<GridColumn> columns{
        {QStringLiteral("Ticket"), 1000, Qt::AlignHCenter},
        {QStringLiteral("Address"), 3000, Qt::AlignLeft},
        {QStringLiteral("Tel"), 1500, Qt::AlignLeft},
        {QStringLiteral("Skip"), 1000, Qt::AlignHCenter},
        {QStringLiteral("Price"), 1000, Qt::AlignRight},
        {QStringLiteral("On Road?"), 1000, Qt::AlignHCenter},
        {QStringLiteral("Del. Lorry"), 1000, Qt::AlignHCenter},
        {QStringLiteral("Col. Lorry"), 1000, Qt::AlignHCenter},
    };
    return columns;
}

} // namespace

frmBEdit::frmBEdit()
{
    setObjectName(QStringLiteral("frmBEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Batch Edit")));

    txtStartDt = MakeTextBox(this, QStringLiteral("txtStartDt"), 0, QStringLiteral(" Start Date (dd/mm/yyyy) "));
    txtEndDt = MakeTextBox(this, QStringLiteral("txtEndDt"), 0, QStringLiteral(" End Date (dd/mm/yyyy) "));
    cmdStartDt = MakeButton(this, QStringLiteral("cmdStartDt"), QStringLiteral("..."));
    cmdEndDt = MakeButton(this, QStringLiteral("cmdEndDt"), QStringLiteral("..."));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral(">"));
    for (QPushButton* b : {cmdStartDt, cmdEndDt, cmdRun})
        b->setFixedWidth(ui::TwipsToPixels(400));
    optDel = new QRadioButton(QStringLiteral("Deliveries"), this);
    optDel->setObjectName(QStringLiteral("optDel"));
    optCol = new QRadioButton(QStringLiteral("Collections"), this);
    optCol->setObjectName(QStringLiteral("optCol"));
    optBoth = new QRadioButton(QStringLiteral("Both"), this);
    optBoth->setObjectName(QStringLiteral("optBoth"));
    optDel->setChecked(true);

    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    lblRecs = MakeLabel(this, QString(), QStringLiteral("lblRecs"));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setRange(0, 1);
    pb->setValue(0);
    cmdPrnCol = MakeButton(this, QStringLiteral("cmdPrnCol"), QStringLiteral("Print Collection"),
                           QStringLiteral(" Print the collection notes of the selected orders "));
    cmdPrnDel = MakeButton(this, QStringLiteral("cmdPrnDel"), QStringLiteral("Print Delivery"),
                           QStringLiteral(" Print the delivery notes of the selected orders "));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    SetupBatchGrid();
    // Laid over one cell at a time, outside the layout.
    txtEdit = MakeTextBox(this, QStringLiteral("txtEdit"));
    m_editor = new GridCellEditor(grid, txtEdit, false,
                                  [this](int row, int col, const QString& text) { commitEdit(row, col, text); });

    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel(this, QStringLiteral("Start Date:")));
    top->addWidget(txtStartDt);
    top->addWidget(cmdStartDt);
    top->addSpacing(ui::TwipsToPixels(200));
    top->addWidget(MakeLabel(this, QStringLiteral("End Date:")));
    top->addWidget(txtEndDt);
    top->addWidget(cmdEndDt);
    top->addWidget(cmdRun);
    top->addStretch();
    top->addWidget(optDel);
    top->addWidget(optCol);
    top->addWidget(optBoth);
    auto* prints = new QVBoxLayout;
    auto* printButtons = new QHBoxLayout;
    printButtons->addWidget(cmdPrnCol);
    printButtons->addWidget(cmdPrnDel);
    prints->addLayout(printButtons);
    prints->addWidget(lblRecs);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(prints);
    bottom->addStretch();
    bottom->addWidget(pb, 0, Qt::AlignTop);
    bottom->addWidget(cmdClose, 0, Qt::AlignTop);
    // Resizing the window leaves the controls where they are: the room grows below and right.
    auto* panel = new QWidget(this);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(grid);
    content->addLayout(bottom);
    auto* outer = new QGridLayout(this);
    outer->addWidget(panel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->setRowStretch(1, 1);
    outer->setColumnStretch(1, 1);

    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { LoadBatchGrid(); });
    for (QRadioButton* o : {optDel, optCol, optBoth})
        ui::Connect(o, &QRadioButton::clicked, this, [this] { LoadBatchGrid(); });
    ui::Connect(cmdStartDt, &QPushButton::clicked, this, [this] { pickDate(txtStartDt); });
    ui::Connect(cmdEndDt, &QPushButton::clicked, this, [this] { pickDate(txtEndDt); });
    ui::Connect(cmdPrnCol, &QPushButton::clicked, this, [this] { printSelected(QStringLiteral("C")); });
    ui::Connect(cmdPrnDel, &QPushButton::clicked, this, [this] { printSelected(QStringLiteral("D")); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
    ui::Connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    ui::Connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this] { m_editor->open(grid->currentRow(), grid->currentColumn()); });
    selectionChanged();
}

void frmBEdit::SetupBatchGrid()
{
    SetupFlexGrid(grid, BatchColumns());
    // Rows are selected whole, several at a time, for the print buttons.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    int width = 0;
    for (int c = 0; c < kBatchColumns; ++c) {
        grid->horizontalHeaderItem(c)->setTextAlignment(BatchColumns()[size_t(c)].align | Qt::AlignVCenter);
        width += grid->columnWidth(c);
    }
    grid->setMinimumSize(width + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth(),
                         ui::TwipsToPixels(5000));
}

BatchSelection frmBEdit::Selection() const
{
    if (optCol->isChecked())
        return BatchSelection::Collections;
    if (optBoth->isChecked())
        return BatchSelection::Both;
    return BatchSelection::Deliveries;
}

void frmBEdit::LoadBatchGrid()
{
    if (txtStartDt->text().trimmed().isEmpty() || txtEndDt->text().trimmed().isEmpty())
        return;
    const auto from = ReadBatchDate(txtStartDt->text());
    if (!from) {
        core::Tell(NotADate(QStringLiteral("start"), txtStartDt->text()));
        txtStartDt->setFocus();
        return;
    }
    const auto to = ReadBatchDate(txtEndDt->text());
    if (!to) {
        core::Tell(NotADate(QStringLiteral("end"), txtEndDt->text()));
        txtEndDt->setFocus();
        return;
    }
    m_editor->drop();
    stopLoad();
    // The grid and count are those of the dates shown: a load empties them first, so a period
    // with no orders shows none rather than the rows and count of the period before.
    grid->clearContents();
    grid->setRowCount(0);
    m_widest.fill(0);
    selectionChanged();
    lblRecs->setText(QStringLiteral("0"));
    enableSelections(false);
    // The count is not known until the read ends: the bar shows that rows are coming.
    pb->setRange(0, 0);

    // The rows are read on a connection of their own and go in a slice at a time as they come,
    // the window answering meanwhile; Esc, a new load or closing the window stops the read.
    QEventLoop waiting;
    m_waiting = &waiting;
    m_filling = true;
    ++m_load;
    m_readEnded = false;
    m_readError.clear();
    m_sincePut.invalidate();
    const BatchSelection selection = Selection();
    const QDate first = *from, last = *to;
    m_read = std::make_unique<db::BackgroundRead>(
        this, gDB->Name(),
        [selection, first, last, this](db::Database& own, db::BackgroundRead::Job& job) {
            ReadBatchRows(own, selection, first, last, kBatchSlice, [&](std::vector<BatchRow>&& rows) {
                job.EndIfStopped();
                auto slice = std::make_shared<const std::vector<BatchRow>>(std::move(rows));
                job.Hand([this, slice] {
                    m_slices.push_back(slice);
                    postPutSlices();
                });
            });
        },
        [this](const QString& error) {
            m_readEnded = true;
            m_readError = error;
            postPutSlices();
        });
    QPointer<frmBEdit> alive(this);
    waiting.exec();
    if (alive && m_waiting == &waiting)
        m_waiting = nullptr;
}

void frmBEdit::postPutSlices()
{
    // Queued: the slices that came together go in over several turns of the window.
    if (m_putPosted)
        return;
    m_putPosted = true;
    QMetaObject::invokeMethod(this, [this] { ui::Handle(this, [this] { putSlices(); }); }, Qt::QueuedConnection);
}

void frmBEdit::putSlices()
{
    m_putPosted = false;
    if (!m_filling)
        return;
    QElapsedTimer spent;
    spent.start();
    const int budget = core::SliceBudgetMs(m_sincePut.isValid() ? m_sincePut.elapsed() : 0);
    const int load = m_load;
    while (!m_slices.empty() && spent.elapsed() < budget) {
        const std::shared_ptr<const std::vector<BatchRow>> slice = m_slices.front();
        m_slices.pop_front();
        addRows(*slice);
        // What the new rows set off may have stopped this load, or begun another and run it.
        if (load != m_load || !m_filling)
            return;
    }
    m_sincePut.start();
    if (!m_slices.empty()) {
        postPutSlices();
        return;
    }
    if (!m_readEnded)
        return;
    const QString error = m_readError;
    finishLoad(true);
    if (!error.isEmpty())
        ui::MsgBox(error, ui::vbExclamation, QStringLiteral("Batch Edit"));
}

void frmBEdit::addRows(const std::vector<BatchRow>& rows)
{
    const int at = grid->rowCount();
    grid->setRowCount(at + int(rows.size()));
    const QFontMetrics metrics(grid->font());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < kBatchColumns; ++c) {
            const QString& text = rows[i].cells[size_t(c)];
            SetGridCell(grid, at + int(i), c, text);
            // Skip types, lorries, prices and the like repeat: each text is measured once a load.
            auto known = m_widths[size_t(c)].constFind(text);
            if (known == m_widths[size_t(c)].cend())
                known = m_widths[size_t(c)].insert(text, metrics.horizontalAdvance(text));
            m_widest[size_t(c)] = std::max(m_widest[size_t(c)], *known);
        }
    lblRecs->setText(QString::number(grid->rowCount()));
    emit rowsAdded(grid->rowCount());
}

void frmBEdit::finishLoad(bool whole)
{
    m_filling = false;
    m_slices.clear();
    for (auto& widths : m_widths)
        widths.clear();
    if (m_waiting) {
        m_waiting->quit();
        m_waiting = nullptr;
    }
    if (whole) {
        // A column whose texts are wider than its design width grows to show them whole: the
        // widest text measured as the slices went in and the cell's margins, as the view's own
        // size hint has them, which measured every row again at the end.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + (grid->showGrid() ? 1 : 0);
        for (int c = 0; c < kBatchColumns; ++c)
            grid->setColumnWidth(c, std::max(ui::TwipsToPixels(BatchColumns()[size_t(c)].twips), m_widest[size_t(c)] + margins));
        enableSelections(true);
    }
    pb->setRange(0, 1);
    pb->setValue(0);
}

void frmBEdit::stopLoad()
{
    if (!m_read)
        return;
    m_read.reset();
    // The rows read so far stay; the selections stay off, as the grid does not hold the whole
    // selection.
    finishLoad(false);
}

bool frmBEdit::Loading() const { return m_filling; }

std::vector<int32_t> frmBEdit::SelectedTickets() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    std::vector<int32_t> tickets;
    for (int r : rows)
        if (const QTableWidgetItem* item = grid->item(r, bcTicket))
            tickets.push_back(int32_t(item->text().toLong()));
    return tickets;
}

void frmBEdit::printSelected(const QString& document)
{
    const std::vector<int32_t> tickets = SelectedTickets();
    ui::WaitCursor wait;
    const printing::PrintPlace print = printing::ProgramPrintPlace();
    for (int32_t t : tickets)
        printing::PrintTicket(print, t, document);
}

void frmBEdit::pickDate(QLineEdit* box)
{
    // The picker opens on the box's date, or on today when the box holds none.
    const auto serial = vb::ParseDate(box->text());
    const QDate start = serial && *serial >= 1 ? vb::SerialToDate(*serial) : QDate::currentDate();
    box->setText(frmDtLu::GetDate(shell::MainWindow(), start));
}

void frmBEdit::commitEdit(int row, int col, const QString& text)
{
    // The grid alone takes the text; the next row down becomes current (the last row stays).
    SetGridCell(grid, row, col, text);
    grid->setCurrentCell(std::min(row + 1, grid->rowCount() - 1), col);
}

void frmBEdit::enableSelections(bool on)
{
    for (QRadioButton* o : {optDel, optCol, optBoth})
        o->setEnabled(on);
}

void frmBEdit::selectionChanged()
{
    const bool any = grid->selectionModel() && grid->selectionModel()->hasSelection();
    cmdPrnCol->setEnabled(any);
    cmdPrnDel->setEnabled(any);
}

void frmBEdit::keyPressEvent(QKeyEvent* e)
{
    // Esc stops a load under way.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && Loading()) {
        stopLoad();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmBEdit::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        stopLoad();
        QWidget::closeEvent(e);
    });
}

frmBEdit::~frmBEdit() = default;

void ShowBatchEdit()
{
    if (BringChildForward(s_form))
        return;
    auto* form = new frmBEdit;
    s_form = form;
    ShowChildForm(form);
}

} // namespace freetext
