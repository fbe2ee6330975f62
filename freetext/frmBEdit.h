// Batch Edit: the deliveries, collections or both of a date range in one grid, a child window of
// the main window with a single instance. A double click opens the in-place editor on any cell;
// what is typed stays in the grid until the next load and is never written to the database. The
// print buttons print the delivery or collection notes of the rows selected in the grid.
//
// Every control is a public member under its control name, which is also its objectName.
#pragma once

#include "freetext/batchedit.h"

#include <QWidget>
#include <cstdint>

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
    void LoadBatchGrid();
    // The tickets of the rows selected in the grid, top to bottom.
    std::vector<int32_t> SelectedTickets() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SetupBatchGrid();
    void pickDate(QLineEdit* box);
    void printSelected(const QString& document);
    void enableSelections(bool on);
    void selectionChanged();
    void commitEdit(int row, int col, const QString& text);

    GridCellEditor* m_editor = nullptr;

    // Each load's number: a load whose number is no longer the latest (a newer load started
    // while it yielded, or the form closed) stops filling.
    uint64_t m_load = 0;
};

// Shows the form, or brings its open instance to the front.
void ShowBatchEdit();

} // namespace freetext
