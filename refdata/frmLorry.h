// Lorry Details: the firm's lorries (table Lorries, row 1 "no lorry" left out), each with its
// registration, driver and off-road flag. Every save and delete rebuilds Lorries2.
#pragma once

#include "refdata/listforms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace db { class Database; }

namespace refdata {

// Drops Lorries2 and makes it again as a full copy of Lorries ("SELECT * INTO Lorries2 FROM Lorries").
void RebuildLorries2(db::Database& database);

class frmLorry : public ListForm {
    Q_OBJECT
public:
    explicit frmLorry(QWidget* owner = nullptr);

    enum Column { colReg, colIn, colName, colOffRoad, colCount };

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
    void copyLineToFields(QTreeWidgetItem* line) override;
    void writeRow(db::Recordset& rs) override;
    void fillLineFromRow(QTreeWidgetItem* line, db::Recordset& rs) override;
    QString deleteQuestion(QTreeWidgetItem* line) const override;
    void afterChange() override;
};

} // namespace refdata
