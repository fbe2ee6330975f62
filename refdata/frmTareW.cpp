/*
 * Builds the Tare Weights form over table TareWeights, picked by number or by Ref. It adds
 * description, lorry and weight fields to the shared number-and-reference layout and binds them to
 * the TareWeight record. It fills the lorry box from Lorries, loads the number and reference
 * boxes, and shows row 1 when it exists. Clear, New and Save hand off to the base class's
 * clearRecord, addRow and saveRow. rowOfPick turns a reference pick into the ID of the row it
 * names.
 */
#include "refdata/frmTareW.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/refrecords.h"
#include "ui/guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace core;

namespace refdata {

// Dereferences gDB, so the program's company database must be set before this form is made.
frmTareW::frmTareW(QWidget* owner) : frmTareW(owner, *gDB) {}

frmTareW::frmTareW(QWidget* owner, db::Database& d)
    : NumberRefForm(owner, d, QStringLiteral("frmTareW"), QStringLiteral("TareWeights"), QStringLiteral("Ref"))
{
    cboNo->setToolTip(QStringLiteral(" Tare Weight Number "));
    cboRef->setToolTip(QStringLiteral(" Short Reference for Tare Weight "));
    cboRef->lineEdit()->setMaxLength(20);
    txtDesc = MakeTextBox(this, QStringLiteral("txtDesc"), 50);
    cboLorry = MakeComboBox(this, QStringLiteral("cboLorry"), QStringLiteral(" Lorry Associated with Tare Weight "), 20);
    txtWeight = MakeNumberBox(this, QStringLiteral("txtWeight"), QStringLiteral(" Tare Weight in Kg "));
    bindRecord<TareWeight>(TareWeightColumns());

    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New"), QStringLiteral(" Save as a New Record "));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), QStringLiteral(" Clear Details On Screen "));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), QStringLiteral(" Save Details On Screen "));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    QGridLayout* grid = numberRefGrid(txtDesc);
    // The lorry and weight rows go at grid rows 3 and 4, below the rows the shared grid already
    // holds.
    grid->addWidget(MakeLabel(this, QStringLiteral("Lorry:")), 3, 0);
    grid->addWidget(cboLorry, 3, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("Weight:")), 4, 0);
    grid->addWidget(txtWeight, 4, 1);

    layOut(grid, {cmdHelp, cmdNew, cmdClear, cmdSave, cmdClose}, false);

    OpenRefForm(this, QStringLiteral("frmTareW"), QStringLiteral("Tare Weights"));

    {
        // The block scope releases the recordset as soon as the lorry box is filled.
        auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM Lorries ORDER BY Reg"));
        FillComboFromRecordset(cboLorry, rs.get(), QStringLiteral("Reg"), QString(), QString(), false);
        // Index -1 leaves the lorry box blank until a row is shown.
        cboLorry->setCurrentIndex(-1);
    }
    fillBoxes(QStringLiteral("SELECT * FROM TareWeights ORDER BY ID"));
    // Row 1 shows when there is one; an empty table offers "1", which shows nothing.
    const int first = cboNo->findText(QStringLiteral("1"));
    // findText gives -1 when no entry reads "1", and then nothing is selected.
    if (first >= 0)
        selectNo(first);
    // Records the number now in the box as the last one shown, whether or not row 1 was selected.
    setLastNumber(numberInBox());

    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        // The focus moves back to the number box only when clearRecord returns true.
        if (clearRecord())
            cboNo->setFocus();
    });
    ui::Connect(cmdNew, &QPushButton::clicked, this, [this] { addRow(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { saveRow(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] {
        // The topic is set first because ShowHelp is called with no argument and reads gHelpTopic.
        gHelpTopic = QStringLiteral("tareweights");
        ShowHelp();
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

int frmTareW::rowOfPick(int index) const
{
    // When several rows share a reference, ORDER BY ID makes the lowest ID win. For example, "A1"
    // on IDs 3 and 7 gives 3.
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Ref = ? ORDER BY ID"),
                                       {vb::Variant(cboRef->itemText(index))});
    // Returns 0 when no row has the reference.
    return rs->Eof() ? 0 : static_cast<int>((*rs)["ID"].toLong());
}

} // namespace refdata
