#include "refdata/frmWaste.h"

#include "db/db.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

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
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));

    layOut(numberRefGrid(txtDesc), {cmdSave, cmdClose}, true);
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
