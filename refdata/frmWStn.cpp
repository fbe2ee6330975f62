#include "refdata/frmWStn.h"

#include "core/settings.h"
#include "db/db.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace refdata {

frmWStn::frmWStn(QWidget* owner)
    : NumberRefForm(owner, QStringLiteral("frmWStn"), QStringLiteral("WTS"), QStringLiteral("WTSTNRef"))
{
    cboRef->lineEdit()->setMaxLength(20);
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(100);
    // Editable, so a stored band shows even where the box offers only "A".
    cboPrBand = new QComboBox(this);
    cboPrBand->setObjectName(QStringLiteral("cboPrBand"));
    cboPrBand->setEditable(true);
    cboPrBand->setInsertPolicy(QComboBox::NoInsert);
    cboPrBand->lineEdit()->setMaxLength(1);
    txtTxfrID = new QLineEdit(this);
    txtTxfrID->setObjectName(QStringLiteral("txtTxfrID"));
    txtTxfrID->setMaxLength(30);
    cmdNew = RefButton(this, "cmdNew", QStringLiteral("&New"));
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));

    QGridLayout* grid = numberRefGrid(txtDesc);
    grid->addWidget(new QLabel(QStringLiteral("Price Band:"), this), 3, 0);
    grid->addWidget(cboPrBand, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stn Txfr ID:"), this), 4, 0);
    grid->addWidget(txtTxfrID, 4, 1);
    layOut(grid, {cmdNew, cmdSave, cmdClose}, true);

    OpenRefForm(this, QStringLiteral("frmWStn"), QStringLiteral("Waste Transfer Stations"));

    cboPrBand->addItem(QStringLiteral("A"));
    if (LeadingWhole(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) == 0) {
        cboPrBand->setCurrentIndex(0);
        cboPrBand->setEnabled(false);
    } else {
        cboPrBand->addItem(QStringLiteral("B"));
        cboPrBand->addItem(QStringLiteral("C"));
        cboPrBand->setCurrentIndex(-1);
    }
    fillBoxes(QStringLiteral("SELECT * FROM WTS ORDER BY ID"));
    selectNo(0);
    saved()->stop();

    connect(cboRef, &QComboBox::activated, this, [this](int index) {
        const int n = cboRef->itemData(index).toInt();
        if (n != lastNumber())
            setNo(n);
    });
    connect(cmdNew, &QPushButton::clicked, this, [this] { addRow(cboRef->currentText()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveRow(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmWStn::showRow(db::Recordset& rs)
{
    cboRef->setEditText(ColumnText(rs, "WTSTNRef"));
    txtDesc->setText(ColumnText(rs, "Description"));
    cboPrBand->setEditText(ColumnText(rs, "PrBand"));
    txtTxfrID->setText(ColumnText(rs, "TxfrID"));
}

void frmWStn::writeRow(db::Recordset& rs)
{
    rs["WTSTNRef"] = cboRef->currentText();
    rs["Description"] = txtDesc->text();
    rs["PrBand"] = cboPrBand->currentText();
    rs["TxfrID"] = txtTxfrID->text();
}

} // namespace refdata
