// Batch Edit: the deliveries, collections or both of a date range in one grid, a child window of
// the main window with a single instance. The grid is read-only (the label under it says so):
// orders are changed on the order forms. The print buttons print the delivery or collection
// notes of the rows selected in the grid.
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
    QLabel* lblReadOnly = nullptr;
    QLabel* lblRecs = nullptr;
    QProgressBar* pb = nullptr;
    QPushButton* cmdPrnCol = nullptr;
    QPushButton* cmdPrnDel = nullptr;
    QPushButton* cmdClose = nullptr;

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

    // Each load's number: a load whose number is no longer the latest (a newer load started
    // while it yielded, or the form closed) stops filling.
    uint64_t m_load = 0;
};

// Shows the form, or brings its open instance to the front.
void ShowBatchEdit();

} // namespace freetext
