// Batch Edit: the deliveries, collections or both of a date range in one grid, a child window of
// the main window with a single instance. A double click opens the in-place editor on any cell;
// what is typed stays in the grid until the next load and is never written to the database. The
// print buttons print the delivery or collection notes of the rows selected in the grid.
//
// Every control is a public member under its control name, which is also its objectName.
#pragma once

#include "freetext/batchedit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>

namespace db {
class BackgroundRead;
}

class QEventLoop;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace freetext {

class GridCellEditor;

class frmBEdit : public QWidget {
    Q_OBJECT
public:
    frmBEdit();

    QLineEdit* txtStartDt = nullptr;
    QLineEdit* txtEndDt = nullptr;
    QPushButton* cmdStartDt = nullptr;
    QPushButton* cmdEndDt = nullptr;
    QPushButton* cmdRun = nullptr;
    QRadioButton* optDel = nullptr;
    QRadioButton* optCol = nullptr;
    QRadioButton* optBoth = nullptr;
    QTableWidget* grid = nullptr;
    QLineEdit* txtEdit = nullptr;
    QLabel* lblRecs = nullptr;
    QProgressBar* pb = nullptr;
    QPushButton* cmdPrnCol = nullptr;
    QPushButton* cmdPrnDel = nullptr;
    QPushButton* cmdClose = nullptr;

    GridCellEditor* editor() const { return m_editor; }

    BatchSelection Selection() const;
    // Fills the grid for the dates shown and the selection chosen; nothing when a box is empty.
    // Returns once the rows are in, or the fill is stopped (Esc, a new load, closing the window);
    // the window answers meanwhile, the rows going in a slice at a time as they are read.
    void LoadBatchGrid();
    bool Loading() const;
    // The tickets of the rows selected in the grid, top to bottom.
    std::vector<int32_t> SelectedTickets() const;

    ~frmBEdit() override;

signals:
    // A slice of a load has gone in: the grid now shows that many rows.
    void rowsAdded(int shown);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SetupBatchGrid();
    void pickDate(QLineEdit* box);
    void printSelected(const QString& document);
    void enableSelections(bool on);
    void selectionChanged();
    void commitEdit(int row, int col, const QString& text);

    void addRows(const std::vector<BatchRow>& rows);
    // Puts in the slices read so far, as many as a turn of the window takes time for, and ends
    // the load after the last.
    void putSlices();
    void postPutSlices();
    // Ends the load's wait; a whole load also sizes the columns and turns the selections back on.
    void finishLoad(bool whole);
    void stopLoad();

    GridCellEditor* m_editor = nullptr;
    std::unique_ptr<db::BackgroundRead> m_read; // the load under way
    QEventLoop* m_waiting = nullptr; // LoadBatchGrid's wait for it
    bool m_filling = false; // from a load's start until its last row is in or it is stopped
    int m_load = 0; // counts the loads begun, so that one begun while a slice goes in is seen
    std::deque<std::shared_ptr<const std::vector<BatchRow>>> m_slices; // read, not yet in the grid
    bool m_readEnded = false; // the read handed its last slice
    QString m_readError;
    bool m_putPosted = false;
    QElapsedTimer m_sincePut; // from the end of the last turn's slices
    std::array<int, kBatchColumns> m_widest{}; // each column's widest text so far, in pixels
    std::array<QHash<QString, int>, kBatchColumns> m_widths; // the texts of the load measured so far
};

// The rows a load hands to the grid at a time.
constexpr int kBatchSlice = 200;

// Shows the form, or brings its open instance to the front.
void ShowBatchEdit();

} // namespace freetext
