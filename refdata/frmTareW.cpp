#include "refdata/frmTareW.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace refdata {

frmTareW::frmTareW(QWidget* owner)
    : NumberRefForm(owner, QStringLiteral("frmTareW"), QStringLiteral("TareWeights"), QStringLiteral("Ref"))
{
    cboNo->setToolTip(QStringLiteral(" Tare Weight Number "));
    cboRef->setToolTip(QStringLiteral(" Short Reference for Tare Weight "));
    cboRef->lineEdit()->setMaxLength(20);
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(50);
    cboLorry = new QComboBox(this);
    cboLorry->setObjectName(QStringLiteral("cboLorry"));
    cboLorry->setEditable(true);
    cboLorry->setInsertPolicy(QComboBox::NoInsert);
    cboLorry->lineEdit()->setMaxLength(20);
    cboLorry->setToolTip(QStringLiteral(" Lorry Associated with Tare Weight "));
    txtWeight = new QLineEdit(this);
    txtWeight->setObjectName(QStringLiteral("txtWeight"));
    txtWeight->setAlignment(Qt::AlignRight);
    txtWeight->setToolTip(QStringLiteral(" Tare Weight in Kg "));

    cmdHelp = RefButton(this, "cmdHelp", QStringLiteral("&Help"));
    cmdNew = RefButton(this, "cmdNew", QStringLiteral("&New"), QStringLiteral(" Save as a New Record "));
    cmdClear = RefButton(this, "cmdClear", QStringLiteral("&Clear"), QStringLiteral(" Clear Details On Screen "));
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"), QStringLiteral(" Save Details On Screen "));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));

    QGridLayout* grid = numberRefGrid(txtDesc);
    grid->addWidget(new QLabel(QStringLiteral("Lorry:"), this), 3, 0);
    grid->addWidget(cboLorry, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Weight:"), this), 4, 0);
    grid->addWidget(txtWeight, 4, 1);

    layOut(grid, {cmdHelp, cmdNew, cmdClear, cmdSave, cmdClose}, false);

    OpenRefForm(this, QStringLiteral("frmTareW"), QStringLiteral("Tare Weights"));

    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries ORDER BY Reg"));
        FillComboFromRecordset(cboLorry, rs.get(), QStringLiteral("Reg"), QString(), QString(), false);
        cboLorry->setCurrentIndex(-1);
    }
    fillBoxes(QStringLiteral("SELECT * FROM TareWeights ORDER BY ID"));
    // Row 1 shows when there is one; an empty table offers "1", which shows nothing.
    const int first = cboNo->findText(QStringLiteral("1"));
    if (first >= 0)
        selectNo(first);
    setLastNumber(numberInBox());

    connect(cboRef, &QComboBox::activated, this, [this] { refPicked(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        ClearEntryFields(this);
        cboNo->setFocus();
    });
    connect(cmdNew, &QPushButton::clicked, this, [this] { addRow(cboRef->currentText()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveRow(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] {
        gHelpTopic = QStringLiteral("tareweights");
        ShowHelp();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmTareW::showRow(db::Recordset& rs)
{
    cboRef->setEditText(ColumnText(rs, "Ref"));
    txtDesc->setText(ColumnText(rs, "Desc"));
    cboLorry->setEditText(ColumnText(rs, "Lorry"));
    txtWeight->setText(ColumnText(rs, "Weight"));
}

void frmTareW::writeRow(db::Recordset& rs)
{
    rs["Ref"] = cboRef->currentText();
    rs["Desc"] = txtDesc->text();
    rs["Lorry"] = cboLorry->currentText();
    // The column holds kilograms as a number: text that is not one is stored as 0.
    rs["Weight"] = LeadingNumber(txtWeight->text());
}

void frmTareW::refPicked()
{
    const QString ref = cboRef->currentText();
    if (ref == m_lastRef)
        return;
    m_lastRef = ref;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Ref = ? ORDER BY ID"), {vb::Variant(ref)});
    if (!rs->Eof())
        setNo(static_cast<int>((*rs)["ID"].toLong()));
}

} // namespace refdata
