// Lorry Details: the firm's lorries (table Lorries, row 1 "no lorry" left out) of the company
// database it is given, each with its registration, driver and off-road flag. Every save and
// delete rebuilds Lorries2 of that database in the same transaction (shell's RebuildLorries2).
#pragma once

#include "refdata/listforms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace refdata {

class frmLorry : public ListForm {
    Q_OBJECT
public:
    explicit frmLorry(QWidget* owner = nullptr);
    frmLorry(QWidget* owner, db::Database& d);

    enum Column { colReg,
                  colIn,
                  colName,
                  colOffRoad,
                  colCount };

    QLineEdit* txtReg;
    QLineEdit* txtIn;
    QLineEdit* txtName;
    QCheckBox* chkOffRoad;
    QPushButton* cmdNew;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QPushButton* cmdClose;

protected:
    void focusFirstField() override;
    QString deleteQuestion(QTreeWidgetItem* line) const override;
    void afterChange() override;
    QString subject() const override { return QStringLiteral("Lorry Details"); }
    QString kind() const override { return QStringLiteral("lorry"); }
};

} // namespace refdata
