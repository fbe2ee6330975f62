// Disposal Sites: the tips with their licence numbers (table DisposalSites) that weighbridge
// tickets and orders name.
#pragma once

#include "refdata/listforms.h"

class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace refdata {

class frmDisposalSite : public ListForm {
    Q_OBJECT
public:
    // On the program's company; or on the company database given.
    explicit frmDisposalSite(QWidget* owner = nullptr);
    frmDisposalSite(QWidget* owner, db::Database& d);

    enum Column { colSiteName,
                  colLicenseNo,
                  colCount };

    QLineEdit* txtSiteName;
    QLineEdit* txtLicenseNo;
    QPushButton* cmdModify;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QPushButton* cmdClose;

protected:
    void focusFirstField() override;
    QString deleteQuestion(QTreeWidgetItem* line) const override;
    QString subject() const override { return QStringLiteral("Disposal Sites"); }
    QString kind() const override { return QStringLiteral("disposal site"); }
};

} // namespace refdata
