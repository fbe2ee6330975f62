/*
 * Sets up a QTableWidget as a grid of one-line rows with no editing of its own, whose header items
 * carry each column's alignment, and runs a line edit laid over one cell at a time as its editor.
 * SetupFlexGrid has to run first, so that items SetGridCell creates can take their alignment from
 * the header. GridCellEditor watches the editor's keys and focus changes to commit, cancel or drop
 * the open edit, tracking it through m_open and the cell's row and column.
 */
#include "freetext/pobatchgrid.h"

#include "core/dialogs.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace freetext {

namespace {

// Where a column keeps its alignment: its header item.
constexpr int kAlignRole = Qt::UserRole + 1;

// A focus change that stays inside the window (the user moved on) rather than the window
// itself losing the focus to another window, a menu or a message box.
bool MovedOn(const QEvent* event)
{
    // The cast holds only for focus events; the filter calls this only for FocusOut.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

void SetupFlexGrid(QTableWidget* grid, const std::vector<GridColumn>& columns)
{
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(int(columns.size()));
    grid->verticalHeader()->hide();
    // Rows of one line of text, as a flex grid's.
    grid->verticalHeader()->setMinimumSectionSize(1);
    // One text line plus 6 pixels of padding.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    // The grid never opens its own editor; all editing goes through GridCellEditor.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    for (int c = 0; c < int(columns.size()); ++c) {
        auto* header = new QTableWidgetItem(columns[size_t(c)].header);
        // AlignVCenter is added so every cell is vertically centred; the flags are stored as an
        // int and read back in SetGridCell.
        header->setData(kAlignRole, int(columns[size_t(c)].align | Qt::AlignVCenter));
        grid->setHorizontalHeaderItem(c, header);
        grid->setColumnWidth(c, ui::TwipsToPixels(columns[size_t(c)].twips));
    }
}

void SetGridCell(QTableWidget* grid, int row, int col, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        const QTableWidgetItem* header = grid->horizontalHeaderItem(col);
        // A column with no header item falls back to left and vertically centred. An existing item
        // keeps the alignment it already has; only its text changes.
        item->setTextAlignment(header ? Qt::Alignment(header->data(kAlignRole).toInt()) : Qt::AlignLeft | Qt::AlignVCenter);
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

QString GridCell(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    // A cell never set reads as an empty string.
    return item ? item->text() : QString();
}

// Parented to the editor, so the filter lives exactly as long as the widget it watches.
GridCellEditor::GridCellEditor(QTableWidget* grid, QLineEdit* editor, bool arrowsCommit, CommitHandler onCommit)
    : QObject(editor), m_grid(grid), m_editor(editor), m_arrowsCommit(arrowsCommit), m_onCommit(std::move(onCommit))
{
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
}

void GridCellEditor::open(int row, int col)
{
    // Out-of-range cells are ignored, leaving any open edit as it was.
    if (row < 0 || row >= m_grid->rowCount() || col < 0 || col >= m_grid->columnCount())
        return;
    m_grid->setCurrentCell(row, col);
    const QModelIndex index = m_grid->model()->index(row, col);
    m_grid->scrollTo(index);
    const QRect cell = m_grid->visualRect(index);
    QWidget* parent = m_editor->parentWidget();
    // visualRect is in viewport coordinates, so it is mapped into the editor's parent to place the
    // editor exactly over the cell.
    m_editor->setGeometry(QRect(m_grid->viewport()->mapTo(parent, cell.topLeft()), cell.size()));
    m_editor->setText(GridCell(m_grid, row, col));
    m_editor->selectAll();
    m_row = row;
    m_col = col;
    m_open = true;
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void GridCellEditor::commit()
{
    if (!m_open)
        return;
    // Closed first, so the focus going back to the grid is not taken for leaving the editor.
    m_open = false;
    const QString text = m_editor->text();
    if (m_onCommit)
        m_onCommit(m_row, m_col, text);
    m_grid->setFocus(Qt::OtherFocusReason);
    m_editor->hide();
}

void GridCellEditor::drop()
{
    // Unlike cancel, this neither checks m_open nor moves the focus, so it can be called at any
    // time.
    m_open = false;
    m_editor->hide();
}

void GridCellEditor::cancel()
{
    if (!m_open)
        return;
    m_open = false;
    m_grid->setFocus(Qt::OtherFocusReason);
    m_editor->hide();
}

void GridCellEditor::keepOpenFor(QWidget* button)
{
    // Only one button is watched at a time, so the previous one's filter is removed.
    if (m_keepFor)
        m_keepFor->removeEventFilter(this);
    m_keepFor = button;
    if (button)
        button->installEventFilter(this);
}

bool GridCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        if (watched == m_editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool commits =
                key == Qt::Key_Return || key == Qt::Key_Enter || (m_arrowsCommit && (key == Qt::Key_Up || key == Qt::Key_Down));
            // With no edit open, these keys pass on to the editor unhandled.
            if (commits && m_open) {
                commit();
                return true;
            }
            if (key == Qt::Key_Escape && m_open) {
                cancel();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_open && MovedOn(event)) {
            // During FocusOut this is already the widget taking the focus.
            QWidget* to = QApplication::focusWidget();
            // Moving from the editor to the kept button keeps the edit open for the click. Moving
            // from that button to anything but the editor drops the edit.
            if (watched == m_editor && !(m_keepFor && to == m_keepFor.data()))
                drop();
            else if (watched == m_keepFor.data() && to != m_editor)
                drop();
        }
        // Events not handled above go on to the watched object.
        return QObject::eventFilter(watched, event);
    });
}

void PickDateInto(QLineEdit* box, bool cancelEmpties)
{
    QDate start = QDate::currentDate();
    // Text that does not parse as a date leaves the picker opening on today.
    if (const auto serial = vb::ParseDate(box->text().trimmed()); serial && !box->text().trimmed().isEmpty())
        start = vb::SerialToDate(*serial);
    const QString picked = core::frmDtLu::GetDate(shell::MainWindow(), start);
    // An empty result means the picker was cancelled.
    if (!picked.isEmpty())
        box->setText(picked);
    else if (cancelEmpties)
        box->clear();
}

} // namespace freetext
