// Tare Weights: the known empty weights of lorries, each under a short reference (table
// TareWeights), picked by number or reference.
#pragma once

#include "refdata/listforms.h"

class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace refdata {

class frmTareW : public NumberRefForm {
    Q_OBJECT
public:
    // On the program's company; or on the company database given.
    explicit frmTareW(QWidget* owner = nullptr);
    frmTareW(QWidget* owner, db::Database& d);

    QLineEdit* txtDesc;
    QComboBox* cboLorry;
    QLineEdit* txtWeight;
    QPushButton* cmdHelp;
    QPushButton* cmdNew;
    QPushButton* cmdClear;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

protected:
    QString subject() const override { return QStringLiteral("Tare Weights"); }
    QString kind() const override { return QStringLiteral("tare weight"); }
    // A pick differs when its reference is not the last one picked; it names the first row
    // with that reference.
    bool pickDiffers(int index) const override { return cboRef->itemText(index) != lastRef(); }
    int rowOfPick(int index) const override;
};

} // namespace refdata
