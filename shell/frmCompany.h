// Select Company: lists the demonstration company and the companies named in corvane.ini,
// marks the default one, and returns the choice in gCompanyNo. Set as Default writes (or, on
// the entry already marked, clears) Application/Default Company.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace shell {

class frmCompany : public QDialog {
    Q_OBJECT
public:
    explicit frmCompany(QWidget* owner = nullptr);
    ~frmCompany() override;

    // Shows a new Select Company dialog modally over owner and waits until it closes.
    static void ShowModal(QWidget* owner = nullptr);

    QTreeWidget* lvw; // columns "Company" and "Default"; item data: company number
    QPushButton* cmdSetDefault;
    QPushButton* cmdSelect;
    QPushButton* cmdExit;

    void cmdSelect_Click();
    void cmdSetDefault_Click();

private:
    void Form_Load();
};

} // namespace shell
