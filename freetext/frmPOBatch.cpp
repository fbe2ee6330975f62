/*
 * Lists a customer reference's orders in a date range in a grid and lets the user type PO details
 * into them, then saves the batch. The constructor builds the controls and restores the station's
 * last parameters; cmdRun_Click loads the orders into m_lines and showLines copies them into the
 * grid. Edits in the PO Details column go through m_editor, whose commit calls commitEdit, which
 * updates m_lines and redraws the rows it touched. cmdSave_Click commits any open edit, writes
 * m_lines and closes the form unless another station changed some of the orders. s_open holds the
 * one open form, so ShowPOBatch brings it forward instead of making a second.
 */
#include "freetext/frmPOBatch.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/recordonscreen.h"
#include "despatch/orderinfo.h"
#include "freetext/pobatchgrid.h"
#include "refdata/combohistory.h"
#include "shell/company.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace core;

namespace freetext {

namespace {

const QString kFormName = QStringLiteral("frmPOBatch");

// The one open form, or null; QPointer turns null once the form is deleted, and closeEvent clears
// it earlier, at the close.
QPointer<frmPOBatch> s_open;

// Title, width in twips and alignment of the five grid columns, built once; the constructor also
// adds these widths to size the grid.
const std::vector<GridColumn>& POColumns()
{
    static const std::vector<GridColumn> columns{
        {QStringLiteral("Ticket"), 1000, Qt::AlignLeft},
        {QStringLiteral("Del. PCode"), 1000, Qt::AlignLeft},
        {QStringLiteral("Del. Address"), 4600, Qt::AlignLeft},
        {QStringLiteral("Ord. Date"), 1200, Qt::AlignHCenter},
        {QStringLiteral("PO Details"), 3000, Qt::AlignLeft},
    };
    return columns;
}

// Keys that never open the editor: modifiers alone, and Tab, which leaves the grid.
bool PassesThrough(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

// Null when no form is open, so ShowPOBatch makes a new one.
frmPOBatch* frmPOBatch::Instance()
{
    return s_open.data();
}

frmPOBatch::frmPOBatch(QWidget* parent) : QWidget(parent)
{
    setObjectName(kFormName);
    // Keeps its own caption, without the application title, and leaves the help topic alone.
    setWindowTitle(QStringLiteral("PO Batch Entry"));
    // Set at once, so any later ShowPOBatch finds this form rather than making another.
    s_open = this;

    cboCustRef = MakeComboBox(this, QStringLiteral("cboCustRef"), QString(), shell::TextColumnWidth(QStringLiteral("So"), QStringLiteral("CuRef")));
    txtStartDt = MakeTextBox(this, QStringLiteral("txtStartDt"));
    txtEndDt = MakeTextBox(this, QStringLiteral("txtEndDt"));
    for (QLineEdit* box : {txtStartDt, txtEndDt})
        box->setFixedWidth(ui::TwipsToPixels(1200));
    cmdStartDt = MakeButton(this, QStringLiteral("cmdStartDt"), QStringLiteral("..."));
    cmdEndDt = MakeButton(this, QStringLiteral("cmdEndDt"), QStringLiteral("..."));
    for (QPushButton* b : {cmdStartDt, cmdEndDt})
        b->setFixedWidth(ui::TwipsToPixels(375));
    chkBlankOnly = MakeCheckBox(this, QStringLiteral("chkBlankOnly"), QStringLiteral("Show Blanks Only"));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral(">"));
    cmdRun->setFixedWidth(ui::TwipsToPixels(495));

    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    SetupFlexGrid(grid, POColumns());
    // The grid's fixed width is both frame edges plus the vertical scroll bar plus every column,
    // here 1000+1000+4600+1200+3000 = 10800 twips, so all five columns fit side by side.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (const GridColumn& c : POColumns())
        width += ui::TwipsToPixels(c.twips);
    grid->setFixedSize(width, ui::TwipsToPixels(5000));

    txtEdit = MakeTextBox(this, QStringLiteral("txtEdit"), shell::TextColumnWidth(QStringLiteral("So"), QStringLiteral("Custom")));
    m_editor = new GridCellEditor(grid, txtEdit, true, [this](int row, int, const QString& text) { commitEdit(row, text); });

    txtOrdInfo = despatch::MakeOrderInfoBox(this);
    cmdClearLst = MakeButton(this, QStringLiteral("cmdClearLst"), QStringLiteral("Clear List"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("S&ave"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    m_editor->keepOpenFor(cmdSave);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel(this, QStringLiteral("Cust Ref:")));
    top->addWidget(cboCustRef);
    top->addSpacing(ui::TwipsToPixels(120));
    top->addWidget(MakeLabel(this, QStringLiteral("Start Date:")));
    top->addWidget(txtStartDt);
    top->addWidget(cmdStartDt);
    top->addSpacing(ui::TwipsToPixels(120));
    top->addWidget(MakeLabel(this, QStringLiteral("End Date:")));
    top->addWidget(txtEndDt);
    top->addWidget(cmdEndDt);
    top->addSpacing(ui::TwipsToPixels(120));
    top->addWidget(chkBlankOnly);
    top->addStretch();
    top->addWidget(cmdRun);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdClearLst);
    bottom->addStretch();
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid);
    layout->addWidget(txtOrdInfo);
    layout->addLayout(bottom);
    // Resizing the window leaves the controls where they are.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load: the history of references, then the last parameters; the list waits for ">".
    refdata::LoadComboHistory(*gDB, cboCustRef, kFormName);
    // The parameters last used on this station, keyed by gStationID.
    const POBatchParams params = RestorePOBatchParams(*gDB, gStationID);
    cboCustRef->setCurrentText(params.custRef);
    txtStartDt->setText(params.startDate);
    txtEndDt->setText(params.endDate);
    chkBlankOnly->setChecked(params.blanksOnly);

    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    // A single click opens the editor only on an empty PO Details cell; a cell that already holds
    // details needs the double click below.
    ui::Connect(grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == colPODetails && GridCell(grid, row, col).isEmpty())
            m_editor->open(row, col);
    });
    ui::Connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == colPODetails && !GridCell(grid, row, col).isEmpty())
            m_editor->open(row, col);
    });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdStartDt, &QPushButton::clicked, this, [this] { PickDateInto(txtStartDt, false); });
    ui::Connect(cmdEndDt, &QPushButton::clicked, this, [this] { PickDateInto(txtEndDt, false); });
    ui::Connect(cmdClearLst, &QPushButton::clicked, this, [this] { cmdClearLst_Click(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

frmPOBatch::~frmPOBatch() = default;

// Reads the four parameters from the controls each time; on a bad start or end date the date box
// is focused and selected for retyping, and m_lines and the grid keep the previous list.
void frmPOBatch::cmdRun_Click()
{
    POBatchParams params;
    params.custRef = cboCustRef->currentText();
    params.startDate = txtStartDt->text();
    params.endDate = txtEndDt->text();
    params.blanksOnly = chkBlankOnly->isChecked();
    POLoadResult r = LoadPOList(*gDB, gStationID, params);
    core::Tell(r.refusal);
    if (r.outcome == POLoad::BadStart || r.outcome == POLoad::BadEnd) {
        QLineEdit* box = r.outcome == POLoad::BadStart ? txtStartDt : txtEndDt;
        box->setFocus();
        box->selectAll();
        return;
    }
    // The reference joins the list from the next opening of the form.
    if (!params.custRef.isEmpty())
        refdata::SaveComboHistory(*gDB, cboCustRef, kFormName);
    // The open edit is dropped before m_lines is replaced, because its row number belongs to the
    // old list.
    m_editor->drop();
    m_lines = std::move(r.lines);
    showLines();
}

// The editor is dropped first for the same reason as in cmdRun_Click: its row would point into an
// emptied list.
void frmPOBatch::cmdClearLst_Click()
{
    m_editor->drop();
    m_lines.clear();
    showLines();
}

// The form closes only after a save in which no order was changed elsewhere; otherwise it stays
// open.
void frmPOBatch::cmdSave_Click()
{
    // What is still in the editor is part of the list.
    m_editor->commit();
    std::vector<int32_t> changed;
    SavePOLines(*gDB, gStationID, m_lines, &changed);
    // Orders another station changed meanwhile were left as stored: Yes lists them as they are,
    // No keeps the list as typed on screen.
    if (!changed.empty()) {
        // Yes reloads the list with the parameters in the controls, dropping what was typed;
        // either way the form stays open.
        if (core::TakeStored(ListedOrdersChangedMessage(changed), QStringLiteral("PO Batch Entry")))
            cmdRun_Click();
        return;
    }
    CloseForm(this);
}

void frmPOBatch::showLines()
{
    // Going to zero rows first removes every old cell, so no text from the previous list survives
    // in rows the new list does not overwrite.
    grid->setRowCount(0);
    grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < int(m_lines.size()); ++r) {
        const POLine& l = m_lines[size_t(r)];
        SetGridCell(grid, r, colTicket, QString::number(l.soNo));
        SetGridCell(grid, r, colDelPCode, l.delPostCode);
        SetGridCell(grid, r, colDelAddress, l.delAddress);
        SetGridCell(grid, r, colOrdDate, l.orderDate);
        SetGridCell(grid, r, colPODetails, l.poDetails);
    }
}

// Redraws only the PO Details cells of rows from to to inclusive, stopping at the end of m_lines:
// from 2 to 5 with four lines redraws rows 2 and 3.
void frmPOBatch::showPODetails(int from, int to)
{
    for (int r = from; r <= to && r < int(m_lines.size()); ++r)
        SetGridCell(grid, r, colPODetails, m_lines[size_t(r)].poDetails);
}

// Does nothing for a row outside the list, such as -1 when the grid has no current row, or for a
// row whose ticket cell is empty.
void frmPOBatch::showSummary(int row)
{
    if (row < 0 || row >= int(m_lines.size()) || GridCell(grid, row, colTicket).isEmpty())
        return;
    despatch::ShowOrderInfo(this, *gDB, m_lines[size_t(row)].soNo);
}

void frmPOBatch::commitEdit(int row, const QString& text)
{
    // FillDownPO writes the text into m_lines from row on and returns a row; rows row to that row
    // are redrawn from m_lines and the cursor moves to it, in the same column.
    const int next = FillDownPO(m_lines, row, text);
    showPODetails(row, next);
    grid->setCurrentCell(next, grid->currentColumn());
}

void frmPOBatch::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // A closed form is gone for good (its frame deletes it): the next opening makes a new one.
        if (s_open == this)
            s_open = nullptr;
        QWidget::closeEvent(e);
    });
}

bool frmPOBatch::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        // A key on the grid: in PO Details it opens the editor and is consumed so the grid does
        // not act on it too; in another column it shows the current row's summary before the grid
        // acts on the key.
        if (watched == grid && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const int row = grid->currentRow();
            if (!PassesThrough(key) && row >= 0) {
                if (grid->currentColumn() == colPODetails) {
                    m_editor->open(row, colPODetails);
                    return true;
                }
                showSummary(row);
            }
        } else if (watched == grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
            showSummary(grid->currentRow());
        }
        return QWidget::eventFilter(watched, event);
    });
}

void ShowPOBatch()
{
    // An open form is brought forward rather than a second one made.
    if (BringChildForward(frmPOBatch::Instance()))
        return;
    auto* form = new frmPOBatch;
    // When ShowChildForm returns false the form is given WA_DeleteOnClose, so Qt deletes it once
    // it is closed.
    if (!ShowChildForm(form))
        form->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace freetext
