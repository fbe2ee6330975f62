// "Encode Grid": the developer window that shows the map reference of a typed postcode and runs
// the grid re-coding pass over the map database. A window of its own, not a child of the main
// window.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmEnGrid : public QWidget {
    Q_OBJECT
public:
    explicit frmEnGrid(QWidget* parent = nullptr);

    // The pass reads and writes these directly.
    QLineEdit* txtPC;
    QLabel* lblProgress;
    QPlainTextEdit* txtErr;
    QGroupBox* fraHash;
    QCheckBox* chkDummy;
    QCheckBox* chkDel;
    QPushButton* cmdHash;
    QPushButton* cmdExit;

private:
    void txtPC_Change();
    void cmdHash_Click();
};
