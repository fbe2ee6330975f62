/*
 * Builds the Waste Transfer Stations form over table WTS, picked by number or by WTSTNRef. It adds
 * description, price band and transfer ID fields bound to the TransferStation record. The bands
 * offered depend on the global PriceBands option. The number and reference boxes are then filled
 * and their first entry is selected. New, Save and Close go to the base class's addRow and saveRow
 * and to close.
 */
#include "refdata/frmWStn.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/refrecords.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace core;

namespace refdata {

frmWStn::frmWStn(QWidget* owner) : frmWStn(owner, *gDB) {}

frmWStn::frmWStn(QWidget* owner, db::Database& d)
    : NumberRefForm(owner, d, QStringLiteral("frmWStn"), QStringLiteral("WTS"), QStringLiteral("WTSTNRef"))
{
    cboRef->lineEdit()->setMaxLength(20);
    txtDesc = MakeTextBox(this, QStringLiteral("txtDesc"), 100);
    // The width is given in twips and converted to pixels for the screen.
    txtDesc->setMinimumWidth(ui::TwipsToPixels(5200));
    // Editable, so a stored band shows even where the box offers only "A".
    cboPrBand = MakeComboBox(this, QStringLiteral("cboPrBand"), QString(), 1);
    txtTxfrID = MakeTextBox(this, QStringLiteral("txtTxfrID"), 30);
    bindRecord<TransferStation>(TransferStationColumns());
    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    QGridLayout* grid = numberRefGrid(txtDesc);
    grid->addWidget(MakeLabel(this, QStringLiteral("Price Band:")), 3, 0);
    grid->addWidget(cboPrBand, 3, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("Stn Txfr ID:")), 4, 0);
    grid->addWidget(txtTxfrID, 4, 1);
    layOut(grid, {cmdNew, cmdSave, cmdClose}, true);

    OpenRefForm(this, QStringLiteral("frmWStn"), QStringLiteral("Waste Transfer Stations"));

    cboPrBand->addItem(QStringLiteral("A"));
    // A PriceBands value of 0 means a single band. For example, 0 gives only "A", preselected and
    // locked. A value of 2 offers A, B and C with none chosen, so the user must pick one.
    if (LeadingWhole(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) == 0) {
        cboPrBand->setCurrentIndex(0);
        cboPrBand->setEnabled(false);
    } else {
        cboPrBand->addItem(QStringLiteral("B"));
        cboPrBand->addItem(QStringLiteral("C"));
        cboPrBand->setCurrentIndex(-1);
    }
    // The band entries are added before the boxes are filled and a row is shown.
    fillBoxes(QStringLiteral("SELECT * FROM WTS ORDER BY ID"));
    // Selects the first entry in the number box.
    selectNo(0);
    saved()->stop();

    ui::Connect(cmdNew, &QPushButton::clicked, this, [this] { addRow(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { saveRow(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace refdata
