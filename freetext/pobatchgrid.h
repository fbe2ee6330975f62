// The flex grid of PO batch entry, kept apart from the form: a table with one header row and no
// fixed columns, columns of given widths (twips) and alignments; a borderless editor laid over
// one cell at a time; and the "..." buttons that put a picked date into the box beside them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace freetext {

struct GridColumn {
    QString header;
    int twips = 1000;
    Qt::Alignment align = Qt::AlignLeft;
};

// Sets the grid up: the columns with their headers, widths and alignments (each vertically
// centred), no rows, no editing of its own, one cell current at a time.
void SetupFlexGrid(QTableWidget* grid, const std::vector<GridColumn>& columns);
// Puts text into a cell with its column's alignment.
void SetGridCell(QTableWidget* grid, int row, int col, const QString& text);
QString GridCell(const QTableWidget* grid, int row, int col);

// The in-place editor of a grid's cells. Enter (and, when asked, Up and Down) commits: the
// commit handler gets the cell and the text, then the grid gets the focus back and the editor
// is hidden. Esc hides the editor and gives the grid the focus back, the cell keeping its text;
// losing the focus any other way hides the editor and drops the text.
class GridCellEditor : public QObject {
    Q_OBJECT
public:
    using CommitHandler = std::function<void(int row, int col, const QString& text)>;

    GridCellEditor(QTableWidget* grid, QLineEdit* editor, bool arrowsCommit, CommitHandler onCommit);

    // Lays the editor over the cell (scrolled into view) with the cell's text, all of it
    // selected, in front, with the focus.
    void open(int row, int col);
    bool isOpen() const { return m_open; }
    int row() const { return m_row; }
    int col() const { return m_col; }
    // Commits the open edit, as Enter does; nothing when none is open.
    void commit();
    // Hides the editor, keeping nothing.
    void drop();
    // As drop, with the focus back in the grid (Esc).
    void cancel();
    // A button whose click commits the open edit (Save): when the focus moves from the editor to
    // it, the edit stays open for its click, and is dropped if the focus leaves it for anything
    // but the editor.
    void keepOpenFor(QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* m_grid;
    QLineEdit* m_editor;
    bool m_arrowsCommit;
    CommitHandler m_onCommit;
    QPointer<QWidget> m_keepFor;
    bool m_open = false;
    int m_row = -1;
    int m_col = -1;
};

// "...": the date picker over the main window, opening on the box's date (today when the box
// holds none); a picked date replaces the box's text. A cancelled picker empties the box when
// cancelEmpties, else leaves it as it was.
void PickDateInto(QLineEdit* box, bool cancelEmpties);

} // namespace freetext
