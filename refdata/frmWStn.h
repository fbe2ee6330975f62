// Waste Transfer Stations: the stations waste is transferred to (table WTS), with their price
// band and transfer identifier, picked by number or reference.
#pragma once

#include "refdata/listforms.h"

class QLineEdit;
class QPushButton;

namespace refdata {

class frmWStn : public NumberRefForm {
    Q_OBJECT
public:
    explicit frmWStn(QWidget* owner = nullptr);

    QLineEdit* txtDesc;
    QComboBox* cboPrBand;
    QLineEdit* txtTxfrID;
    QPushButton* cmdNew;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

protected:
    QString subject() const override { return QStringLiteral("Waste Transfer Stations"); }
};

} // namespace refdata
