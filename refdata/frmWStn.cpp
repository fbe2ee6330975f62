#include "refdata/frmWStn.h"

#include "core/settings.h"
#include "db/db.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace refdata {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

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
    cmdNew = button(this, "cmdNew", QStringLiteral("&New"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = button(this, "cmdClose", QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("No:"), this), 0, 0);
    grid->addWidget(cboNo, 0, 1);
    grid->addWidget(saved()->label(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ref:"), this), 1, 0);
    grid->addWidget(cboRef, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Desc:"), this), 2, 0);
    grid->addWidget(txtDesc, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Price Band:"), this), 3, 0);
    grid->addWidget(cboPrBand, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stn Txfr ID:"), this), 4, 0);
    grid->addWidget(txtTxfrID, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdNew, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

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
