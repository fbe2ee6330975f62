// "Configuration: Sales Order Buttons": the eight button definitions of the order forms, one
// tab each ("B1" edits button 0 ... "B8" button 7): caption, password (a masked box) and the
// seven actions. "Sa&ve" writes the definitions changed since they were read, never over
// another station's change to the same button since; "C&lose" discards the edits. A password
// box left as loaded keeps the stored password; emptied, the button has none; anything typed is
// stored as its hash.
#pragma once

#include "sales/buttondefs.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace sales {

class frmButtons : public QDialog {
    Q_OBJECT
public:
    explicit frmButtons(QWidget* parent = nullptr);

    QTabWidget* sstCFG = nullptr;
    std::array<QLineEdit*, kButtonCount> txtCaption{};
    std::array<QLineEdit*, kButtonCount> txtPwd{};
    std::array<QCheckBox*, kButtonCount> chkClose{};
    std::array<QCheckBox*, kButtonCount> chkCancel{};
    std::array<QCheckBox*, kButtonCount> chkSave{};
    std::array<QCheckBox*, kButtonCount> chkPDel{};
    std::array<QCheckBox*, kButtonCount> chkPCol{};
    std::array<QCheckBox*, kButtonCount> chkPTxfr{};
    std::array<QCheckBox*, kButtonCount> chkClr{};
    QPushButton* cmdPvue = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    void Form_Load();
    void cmdSave_Click();
    void cmdClose_Click();
    void sstCFG_Click();
    // What the tabs hold, each with the stored text it was shown from.
    std::vector<ButtonDefOnScreen> Tabs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the stored definitions, and remembers them as read.
    void showStored();

    std::array<QString, kButtonCount> m_read; // the stored texts the tabs were shown from
};

// Shows the dialog modally over the main window.
void ShowButtonsConfig();

} // namespace sales
