/*
 * FlatList is a QTreeView over FlatRows, a private table model that holds the rows as a vector of
 * FlatRow values along with the header labels, the alignment of each column and the tick column.
 * FlatList's accessors either read the vector directly or go through the model's tick, setTexts,
 * append and take, which send the model signals the view needs. A tick by the user arrives through
 * setData, which updates the row and emits rowTicked; setTicked goes through tick alone, so no
 * signal reaches the form. Column widths for both FlatList and FittedTree come from WidestCells,
 * which chooses the cells to measure by their text advance before any delegate is asked.
 */
#include "core/flatlist.h"

#include "ui/guard.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <utility>

namespace core {

class FlatRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model is flat: an index with a valid parent has no rows and no columns, so the view
    // never finds children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const FlatRow& r = m_rows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Columns follow the header labels, so a row with fewer texts than headers shows empty
            // cells after its last text.
            return index.column() < r.texts.size() ? r.texts.at(index.column()) : QString();
        case Qt::UserRole:
            // The row's key is also open to views and delegates through UserRole.
            return r.key;
        case Qt::CheckStateRole:
            // Only the tick column reports a check state; the other columns give none and draw no
            // box.
            return index.column() == m_tickColumn ? QVariant(r.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::TextAlignmentRole:
            // A column with no alignment set gives an empty variant, which leaves the default
            // alignment.
            return m_alignments.value(index.column());
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Never a parent: the view's layout asks no row whether it has children.
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        if (index.column() == m_tickColumn)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // The view's way in: a tick by the user.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Any edit other than a tick in the tick column is refused; since the view sets
        // NoEditTriggers, a tick is the only change the user can make.
        if (role != Qt::CheckStateRole || index.column() != m_tickColumn)
            return false;
        // The row is ticked before rowTicked is emitted, so a handler that reads isTicked sees the
        // new state.
        tick(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
        emit m_list->rowTicked(index.row());
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
            return m_headers.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    void setHeaders(const QStringList& labels)
    {
        // A reset is used because the column count changes with the labels.
        beginResetModel();
        m_headers = labels;
        endResetModel();
    }

    void tick(int row, bool on)
    {
        m_rows[size_t(row)].ticked = on;
        const QModelIndex i = index(row, m_tickColumn);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }

    void setTexts(int row, const QStringList& texts)
    {
        m_rows[size_t(row)].texts = texts;
        // The whole row, from column 0 to the last header column, is reported as changed.
        emit dataChanged(index(row, 0), index(row, int(m_headers.size()) - 1), {Qt::DisplayRole});
    }

    void append(std::vector<FlatRow> rows)
    {
        // An empty batch returns before beginInsertRows, which would otherwise be given a last row
        // that comes before its first.
        if (rows.empty())
            return;
        const int first = int(m_rows.size());
        // New rows go at the end: with 10 rows held and 3 appended, rows 10 to 12 are announced.
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }

    std::vector<FlatRow> take()
    {
        beginResetModel();
        // The vector is swapped out between beginResetModel and endResetModel, so the view drops
        // its indexes before the rows leave, and the old rows are moved to the caller rather than
        // copied.
        std::vector<FlatRow> old = std::exchange(m_rows, {});
        endResetModel();
        return old;
    }

    // FlatList's constructor sets this, and setData emits the list's rowTicked through it.
    FlatList* m_list = nullptr;
    std::vector<FlatRow> m_rows;
    QStringList m_headers;
    QHash<int, QVariant> m_alignments;
    int m_tickColumn = -1;
};

// The model is a child of the view, so it is deleted along with the view.
FlatList::FlatList(QWidget* parent) : QTreeView(parent), m_rows(new FlatRows(this))
{
    // The back pointer is set before the model is attached, so a tick never finds it null.
    m_rows->m_list = this;
    setModel(m_rows);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // One line a row: the view need not measure every row as the list fills.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::Connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit rowClicked(i.row()); });
    ui::Connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
    // The selection model exists only after setModel has run, so this connection must come after
    // it; an invalid current index is passed on as -1.
    ui::Connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { emit currentRowChanged(i.isValid() ? i.row() : -1); });
}

void FlatList::setHeaderLabels(const QStringList& labels)
{
    m_rows->setHeaders(labels);
}

QString FlatList::headerText(int column) const
{
    return m_rows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FlatList::columnCount() const
{
    return m_rows->columnCount();
}

void FlatList::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // The alignment is stored as an int inside a QVariant, the form that data() returns for
    // TextAlignmentRole.
    m_rows->m_alignments.insert(column, int(alignment));
}

void FlatList::setTickColumn(int column)
{
    // Only the column number is kept; flags and data read it on every call.
    m_rows->m_tickColumn = column;
}

int FlatList::rowCount() const
{
    return m_rows->rowCount();
}

QString FlatList::text(int row, int column) const
{
    return m_rows->data(m_rows->index(row, column), Qt::DisplayRole).toString();
}

void FlatList::setText(int row, int column, const QString& text)
{
    // The row's texts are copied, padded with empty strings up to the column, then replaced as a
    // whole: a row of two texts set at column 4 grows to five entries.
    QStringList texts = m_rows->m_rows[size_t(row)].texts;
    while (texts.size() <= column)
        texts << QString();
    texts[column] = text;
    m_rows->setTexts(row, texts);
}

void FlatList::setTexts(int row, const QStringList& texts)
{
    m_rows->setTexts(row, texts);
}

QVariant FlatList::key(int row) const
{
    // The key is read straight from the row, with no call to the model.
    return m_rows->m_rows[size_t(row)].key;
}

QVariant FlatList::rowData(int row) const
{
    return m_rows->m_rows[size_t(row)].data;
}

bool FlatList::isTicked(int row) const
{
    return m_rows->m_rows[size_t(row)].ticked;
}

void FlatList::setTicked(int row, bool on)
{
    m_rows->tick(row, on);
}

int FlatList::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void FlatList::setCurrentRow(int row)
{
    setCurrentIndex(rowIndex(row));
}

bool FlatList::isRowSelected(int row) const
{
    // The root index is given as the parent because every row sits at the top level.
    return selectionModel()->isRowSelected(row, {});
}

QModelIndex FlatList::rowIndex(int row, int column) const
{
    return m_rows->index(row, column);
}

namespace {

// The cells a tree view's column is as wide as: of the rows QTreeView measures (the first
// thousand and those in sight), the one with the widest text, and the widest among those with a
// picture too (a picture widens its cell). QTreeView asks the delegate for every one of those
// rows (a text layout each): tens of milliseconds for a list of a few thousand at each fit, where
// the cells of a column differ only in their text and picture.
std::vector<QModelIndex> WidestCells(const QTreeView& view, int column)
{
    const QAbstractItemModel* model = view.model();
    // A view with no model, or with an empty one, gives no cells, and widestCellsHint then returns
    // -1.
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0)
        return {};
    const QFontMetrics metrics(view.font());
    // Slot 0 is for cells without a picture and slot 1 for cells with one; each slot keeps the row
    // and the advance of its widest text.
    int widest[2] = {-1, -1}, advance[2] = {-1, -1};
    const auto measure = [&](int row) {
        const QModelIndex cell = model->index(row, column);
        const int kind = model->data(cell, Qt::DecorationRole).isNull() ? 0 : 1;
        const int a = metrics.horizontalAdvance(model->data(cell, Qt::DisplayRole).toString());
        // The test is strictly greater, so among equal advances the first row measured is the one
        // kept.
        if (a > advance[kind]) {
            advance[kind] = a;
            widest[kind] = row;
        }
    };
    const int precision = view.header()->resizeContentsPrecision();
    // A negative precision means every row; otherwise at least one row is measured. With 5000 rows
    // and a precision of 1000, rows 0 to 999 are measured here.
    const int first = precision < 0 ? rows : std::min(rows, std::max(precision, 1));
    for (int row = 0; row < first; ++row)
        measure(row);
    const QModelIndex top = view.indexAt(view.viewport()->rect().topLeft());
    const QModelIndex bottom = view.indexAt(view.viewport()->rect().bottomLeft());
    // The rows in sight are added, skipping those already measured above; when the bottom edge
    // falls on no row, measuring runs on to the last row.
    if (top.isValid())
        for (int row = std::max(top.row(), first); row <= (bottom.isValid() ? bottom.row() : rows - 1); ++row)
            measure(row);
    std::vector<QModelIndex> cells;
    // At most two cells come back, one for each slot, and a slot that found no row is left out.
    for (const int row : widest)
        if (row >= 0)
            cells.push_back(model->index(row, column));
    return cells;
}

template <class View>
int widestCellsHint(const View& view, int column, const QStyleOptionViewItem& option)
{
    const std::vector<QModelIndex> cells = WidestCells(view, column);
    if (cells.empty())
        return -1;
    int width = 0;
    // Only these cells reach the delegate. Each is asked for its size hint with the view's item
    // options, and the wider of the widths becomes the column's width.
    for (const QModelIndex& cell : cells)
        width = std::max(width, view.itemDelegateForIndex(cell)->sizeHint(option, cell).width());
    return width;
}

} // namespace

int FlatList::sizeHintForColumn(int column) const
{
    QStyleOptionViewItem option;
    // The options carry the view's font and style, as the view's own measurements would.
    initViewItemOption(&option);
    return widestCellsHint(*this, column, option);
}

FittedTree::FittedTree(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    // One line a row: the layout need not measure every row for its height.
    setUniformRowHeights(true);
}

int FittedTree::sizeHintForColumn(int column) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Rows of one level only: no indentation to add.
    return widestCellsHint(*this, column, option);
}

void FlatList::append(std::vector<FlatRow> rows)
{
    m_rows->append(std::move(rows));
}

std::vector<FlatRow> FlatList::takeRows()
{
    return m_rows->take();
}

void FlatList::clear()
{
    // The rows handed back are dropped at once, so they are deleted here rather than by the
    // caller.
    m_rows->take();
}

} // namespace core
