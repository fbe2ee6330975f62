// PO Batch Entry: one customer's orders of a date range, by delivery site, with the purchase-order
// text ("PO Details") typed into the grid, filled down over the site and saved in one go. A child
// window of the main window, one at a time.
//
// Every control is a public member under its control name, which is also its objectName. The
// grid's rows are the orders (the header is the grid's own), shown from lines().
#pragma once

#include "freetext/pobatch.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace freetext {

class GridCellEditor;

class frmPOBatch : public QWidget {
    Q_OBJECT
public:
    explicit frmPOBatch(QWidget* parent = nullptr);
    ~frmPOBatch() override;

    // The open form, nullptr when none.
    static frmPOBatch* Instance();

    enum Column { colTicket, colDelPCode, colDelAddress, colOrdDate, colPODetails };

    QComboBox* cboCustRef = nullptr;
    QLineEdit* txtStartDt = nullptr;
    QLineEdit* txtEndDt = nullptr;
    QPushButton* cmdStartDt = nullptr;
    QPushButton* cmdEndDt = nullptr;
    QCheckBox* chkBlankOnly = nullptr;
    QPushButton* cmdRun = nullptr;
    QTableWidget* grid = nullptr;
    QLineEdit* txtEdit = nullptr;
    QPlainTextEdit* txtOrdInfo = nullptr;
    QPushButton* cmdClearLst = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    GridCellEditor* editor() const { return m_editor; }
    const std::vector<POLine>& lines() const { return m_lines; }

    void cmdRun_Click();
    void cmdClearLst_Click();
    void cmdSave_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();
    void showPODetails(int from, int to);
    void showSummary(int row);
    void commitEdit(int row, const QString& text);

    std::vector<POLine> m_lines;
    GridCellEditor* m_editor = nullptr;
};

// Shows the form (brings the open one to the front).
void ShowPOBatch();

} // namespace freetext
