// Waste Types: corrects the code and description of the EEC rows of the waste catalogue
// (table WasteList). Rows are never added or deleted here.
#pragma once

#include "refdata/listforms.h"

class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace refdata {

class frmWaste : public NumberRefForm {
    Q_OBJECT
public:
    // On the program's company; or on the company database given.
    explicit frmWaste(QWidget* owner = nullptr);
    frmWaste(QWidget* owner, db::Database& d);

    QLineEdit* txtDesc;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

protected:
    QString subject() const override { return QStringLiteral("Waste Types"); }
    QString kind() const override { return QStringLiteral("waste type"); }
    // A pick differs when its reference is not the last one picked.
    bool pickDiffers(int index) const override { return cboRef->itemText(index) != lastRef(); }
};

} // namespace refdata
