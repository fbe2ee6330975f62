/*
 * Builds the Waste Types form over table WasteList, picked by number or by WRef. It adds a
 * description field bound to the WasteType record. Only rows whose EEC column is true are loaded
 * into the number and reference boxes, and the first is selected. Save runs the base class's
 * saveRow under a wait cursor.
 */
#include "refdata/frmWaste.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/refrecords.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace core;

namespace refdata {

frmWaste::frmWaste(QWidget* owner) : frmWaste(owner, *gDB) {}

frmWaste::frmWaste(QWidget* owner, db::Database& d)
    : NumberRefForm(owner, d, QStringLiteral("frmWaste"), QStringLiteral("WasteList"), QStringLiteral("WRef"))
{
    cboNo->setToolTip(QStringLiteral(" Our Short Reference Number (1 - 968) "));
    cboRef->setToolTip(QStringLiteral(" EEC Waste Type Reference Number "));
    cboRef->lineEdit()->setMaxLength(10);
    // Allows descriptions of up to 255 characters.
    txtDesc = MakeTextBox(this, QStringLiteral("txtDesc"), 255, QStringLiteral(" Full Description of Waste Type "));
    bindRecord<WasteType>(WasteTypeColumns());
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    layOut(numberRefGrid(txtDesc), {cmdSave, cmdClose}, true);
    // The minimum width is given in twips and converted to pixels.
    txtDesc->setMinimumWidth(ui::TwipsToPixels(6000));

    OpenRefForm(this, QStringLiteral("frmWaste"), QStringLiteral("Waste Types"));
    // WHERE EEC keeps rows without the EEC flag out of both boxes, so they cannot be picked or
    // changed here.
    fillBoxes(QStringLiteral("SELECT * FROM WasteList WHERE EEC ORDER BY ID"));
    selectNo(0);

    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] {
        // The wait cursor lasts until the lambda ends, so it is restored when saveRow returns or
        // throws.
        ui::WaitCursor wait;
        saveRow();
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace refdata
