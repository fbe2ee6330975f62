// Waste Transfer Stations: the stations waste is transferred to (table WTS), with their price
// band and transfer identifier, picked by number or reference.
#pragma once

#include "refdata/listforms.h"

class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace refdata {

class frmWStn : public NumberRefForm {
    Q_OBJECT
public:
    // On the program's company; or on the company database given.
    explicit frmWStn(QWidget* owner = nullptr);
    frmWStn(QWidget* owner, db::Database& d);

    QLineEdit* txtDesc;
    QComboBox* cboPrBand;
    QLineEdit* txtTxfrID;
    QPushButton* cmdNew;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

protected:
    QString subject() const override { return QStringLiteral("Waste Transfer Stations"); }
    QString kind() const override { return QStringLiteral("waste transfer station"); }
};

} // namespace refdata
