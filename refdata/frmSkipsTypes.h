// Skip Types: the sizes of container the firm hires out, with their band prices, stock counts,
// VAT code, hire period, delivery-and-collection flag and default tipping tariff (table Types).
#pragma once

#include <optional>

#include "refdata/listforms.h"
#include "refdata/products.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace refdata {

class frmSkipsTypes : public ListForm {
    Q_OBJECT
public:
    // On the program's company; or on the company database given.
    explicit frmSkipsTypes(QWidget* owner = nullptr);
    frmSkipsTypes(QWidget* owner, db::Database& d);

    // List columns: the seven shown, then hidden ones.
    enum Column { colDesc,
                  colDescription,
                  colCost,
                  colInYard,
                  colOnRoad,
                  colOffRoad,
                  colDelCol,
                  colCostB,
                  colCostC,
                  colVATCode,
                  colHirePrd,
                  colTippChrgID,
                  colTippChrgRef,
                  colCount };

    QLineEdit* txtSDesc;
    QLineEdit* txtDesc;
    QGroupBox* fraBands;
    QLabel* lblA;
    QLabel* lblB;
    QLabel* lblC;
    QLineEdit* txtCost;
    QLineEdit* txtCostB;
    QLineEdit* txtCostC;
    QLineEdit* txtInYard;
    QLineEdit* txtOnRoad;
    QLineEdit* txtOffRoad;
    QLineEdit* txtTotalSkips;
    QLineEdit* txtHireDays;
    QCheckBox* chkDelCol;
    QComboBox* cboVATCode;
    QLabel* lblVRate;
    QComboBox* cboTippChrg;
    QPushButton* cmdNew;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdClose;
    QPushButton* cmdHelp;

protected:
    void focusFirstField() override;
    QString deleteQuestion(QTreeWidgetItem* line) const override;
    QString subject() const override { return QStringLiteral("Skip Types"); }
    QString kind() const override { return QStringLiteral("skip type"); }
    QStringList otherValues() const override;
    bool checkOthers() const override;

private:
    // What a shown row adds to the fields: the total, the VAT rate, the tariff box.
    void shown(const SkipType& type);
    // What no field holds, set before a write: the stock and the tariff.
    void complete(SkipType& type);
    void showTotal();
    void showRate();
    void caretToStart();
    // The tariff box read for Save: the ID, and the reference when the box holds a ";"; nullopt
    // for a box that names no tariff (an ID that is no whole number, a look-alike reference).
    struct Tariff {
        int id = 0;
        bool hasRef = false;
        QString ref;
    };
    std::optional<Tariff> tariff() const;
};

} // namespace refdata
