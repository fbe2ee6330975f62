#include "refdata/frmWaste.h"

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

frmWaste::frmWaste(QWidget* owner)
    : NumberRefForm(owner, QStringLiteral("frmWaste"), QStringLiteral("WasteList"), QStringLiteral("WRef"))
{
    cboNo->setToolTip(QStringLiteral(" Our Short Reference Number (1 - 968) "));
    cboRef->setToolTip(QStringLiteral(" EEC Waste Type Reference Number "));
    cboRef->lineEdit()->setMaxLength(10);
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(255);
    txtDesc->setToolTip(QStringLiteral(" Full Description of Waste Type "));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("No:"), this), 0, 0);
    grid->addWidget(cboNo, 0, 1);
    grid->addWidget(saved()->label(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ref:"), this), 1, 0);
    grid->addWidget(cboRef, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Desc:"), this), 2, 0);
    grid->addWidget(txtDesc, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    resize(ui::TwipsToPixels(7000), sizeHint().height());

    OpenRefForm(this, QStringLiteral("frmWaste"), QStringLiteral("Waste Types"));
    fillBoxes(QStringLiteral("SELECT * FROM WasteList WHERE EEC ORDER BY ID"));
    selectNo(0);

    connect(cboRef, &QComboBox::activated, this, [this](int index) {
        if (cboRef->currentText() == m_lastRef)
            return;
        m_lastRef = cboRef->currentText();
        setNo(cboRef->itemData(index).toInt());
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        ui::WaitCursor wait;
        saveRow();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmWaste::showRow(db::Recordset& rs)
{
    cboRef->setEditText(ColumnText(rs, "WRef"));
    txtDesc->setText(ColumnText(rs, "Desc"));
}

void frmWaste::writeRow(db::Recordset& rs)
{
    rs["WRef"] = cboRef->currentText();
    rs["Desc"] = txtDesc->text();
}

} // namespace refdata
