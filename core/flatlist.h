// A list of one level that may hold a firm's whole history: a tree view over a flat table of
// rows. A QTreeWidget lays out every item again after each batch put in (asking each item its
// flags and whether it has children), so a fill of a million rows held its window longer at
// every turn; this view's rows never have children and one line each, so its layout is a plain
// walk of row numbers, and its rows are plain values, emptied and deleted without a walk of items.
#pragma once

#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>
#include <QVariant>
#include <utility>
#include <vector>

namespace core {

// A row as listed: its cell texts in column order, the key and the data the form keeps with it,
// and its tick when the list has a tick column.
struct FlatRow {
    FlatRow() = default;
    FlatRow(QStringList texts, QVariant key = {}, QVariant data = {}, bool ticked = false)
        : texts(std::move(texts)), key(std::move(key)), data(std::move(data)), ticked(ticked)
    {
    }

    QStringList texts;
    QVariant key;
    QVariant data;
    bool ticked = false;
};

class FlatRows;

class FlatList : public QTreeView {
    Q_OBJECT
public:
    explicit FlatList(QWidget* parent = nullptr);

    void setHeaderLabels(const QStringList& labels);
    QString headerText(int column) const;
    int columnCount() const;
    // Every cell of the column aligned so.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Every row has a tick box in the column (none: -1).
    void setTickColumn(int column);

    int rowCount() const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // The row's texts all at once.
    void setTexts(int row, const QStringList& texts);
    QVariant key(int row) const;
    QVariant rowData(int row) const;
    bool isTicked(int row) const;
    // A tick set by the program: no rowTicked.
    void setTicked(int row, bool on);

    // The current row, -1 when there is none.
    int currentRow() const;
    // Makes the row current and the one selected, as a click on it does.
    void setCurrentRow(int row);
    bool isRowSelected(int row) const;
    QModelIndex rowIndex(int row, int column = 0) const;

    void append(std::vector<FlatRow> rows);
    // Empties the list and hands its rows over, for the caller to delete when it suits.
    std::vector<FlatRow> takeRows();
    // Empties the list (its rows deleted at once).
    void clear();

    // The width the column's cells want: the widest text of the rows a tree view measures (the
    // first thousand and those in sight), found by its advance and measured by the delegate.
    int sizeHintForColumn(int column) const override;

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);
    // The user ticked or unticked the row.
    void rowTicked(int row);

private:
    FlatRows* m_rows;
};

// A list of one level in a QTreeWidget whose columns are fitted from the widest cells alone:
// for the lists of a few thousand rows a form keeps as items (pictures, ticks and data on each).
class FittedTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FittedTree(QWidget* parent = nullptr);
    int sizeHintForColumn(int column) const override;
};

} // namespace core
