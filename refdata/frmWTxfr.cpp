/*
 * Builds the Waste Transfer Out window as a plain QWidget that works on gDB directly rather than
 * through a reference form. The constructor lays out a four-column grid and fills the waste,
 * station, lorry and tare weight boxes from their tables. It then clears the selection of all five
 * combo boxes. Each lookup box is wired to a show method, which queries one table and copies a
 * column into a display box. Each show method leaves the display as it was when no row matches.
 * Close goes through CloseForm so the window's frame in the main window closes too.
 */
#include "refdata/frmWTxfr.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/listforms.h"
#include "ui/guard.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace core;

namespace refdata {

frmWTxfr::frmWTxfr(QWidget* parent) : QWidget(parent)
{
    cboTicket = MakeComboBox(this, QStringLiteral("cboTicket"), QStringLiteral(" Waste Transfer Ticket Number "));
    txtSDelDt = MakeTextBox(this, QStringLiteral("txtSDelDt"));
    cmdDelDtL = MakeButton(this, QStringLiteral("cmdDelDtL"), QStringLiteral("&D"));
    cboWaste = MakeComboBox(this, QStringLiteral("cboWaste"), QStringLiteral(" Waste Type Reference "));
    txtWasteDesc = new QPlainTextEdit(this);
    txtWasteDesc->setObjectName(QStringLiteral("txtWasteDesc"));
    txtWasteDesc->setToolTip(QStringLiteral(" Waste Type Description "));
    txtWasteDesc->setReadOnly(true);
    // Limits the read-only description to about three lines of text plus 12 pixels for its frame.
    txtWasteDesc->setMaximumHeight(txtWasteDesc->fontMetrics().lineSpacing() * 3 + 12);
    MakeGrey(txtWasteDesc);
    cboStn = MakeComboBox(this, QStringLiteral("cboStn"), QStringLiteral(" Waste Transfer Station "));
    txtStn = MakeShowBox(this, QStringLiteral("txtStn"));
    cboLorry = MakeComboBox(this, QStringLiteral("cboLorry"), QStringLiteral(" Lorry Reference "));
    txtLDesc = MakeShowBox(this, QStringLiteral("txtLDesc"), QStringLiteral(" Lorry Description "));
    cboTWeight = MakeComboBox(this, QStringLiteral("cboTWeight"));
    txtTWDesc = MakeShowBox(this, QStringLiteral("txtTWDesc"));
    txtTWeight = MakeShowBox(this, QStringLiteral("txtTWeight"), QStringLiteral(" Tare Weight in Kg "));
    txtLWeight = MakeTextBox(this, QStringLiteral("txtLWeight"), 0, QStringLiteral(" Laden Weight in Kg "));
    txtRate = MakeTextBox(this, QStringLiteral("txtRate"), 0, QStringLiteral(" Charge Rate / 1000 Kg"));
    txtWasteWeight = MakeShowBox(this, QStringLiteral("txtWasteWeight"));
    txtNettAmt = MakeShowBox(this, QStringLiteral("txtNettAmt"), QStringLiteral(" Nett Waste Tipping Charge "));
    txtVATAmt = MakeShowBox(this, QStringLiteral("txtVATAmt"), QStringLiteral(" VAT Amount "));
    txtTotal = MakeShowBox(this, QStringLiteral("txtTotal"), QStringLiteral(" Total Amount tobe Paid "));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    // The row counter advances only on the last widget placed in each grid row.
    int row = 0;
    // Places a caption in column 0 of the given row.
    auto label = [this, grid](int r, const QString& text) { grid->addWidget(MakeLabel(this, text), r, 0); };
    label(row, QStringLiteral("Ticket:"));
    grid->addWidget(cboTicket, row++, 1);
    label(row, QStringLiteral("Date:"));
    grid->addWidget(txtSDelDt, row, 1);
    grid->addWidget(cmdDelDtL, row++, 2);
    label(row, QStringLiteral("Waste:"));
    grid->addWidget(cboWaste, row++, 1);
    // The waste description has no caption of its own and spans columns 1 to 3 under the waste
    // box.
    grid->addWidget(txtWasteDesc, row++, 1, 1, 3);
    label(row, QStringLiteral("Txfr Stn:"));
    grid->addWidget(cboStn, row, 1);
    grid->addWidget(txtStn, row++, 2, 1, 2);
    label(row, QStringLiteral("Lorry:"));
    grid->addWidget(cboLorry, row, 1);
    grid->addWidget(txtLDesc, row++, 2, 1, 2);
    label(row, QStringLiteral("Tare Wt:"));
    grid->addWidget(cboTWeight, row, 1);
    // Only the tare weight row splits columns 2 and 3, between the tare description and the
    // weight. The other display boxes span both columns.
    grid->addWidget(txtTWDesc, row, 2);
    grid->addWidget(txtTWeight, row++, 3);
    label(row, QStringLiteral("Laden Weight:"));
    grid->addWidget(txtLWeight, row++, 1);
    label(row, QStringLiteral("Charge Rate:"));
    grid->addWidget(txtRate, row++, 1);
    label(row, QStringLiteral("Waste Weight:"));
    grid->addWidget(txtWasteWeight, row++, 1);
    label(row, QStringLiteral("Nett:"));
    grid->addWidget(txtNettAmt, row++, 1);
    label(row, QStringLiteral("VAT:"));
    grid->addWidget(txtVATAmt, row++, 1);
    label(row, QStringLiteral("Total:"));
    grid->addWidget(txtTotal, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    // The buttons span all four columns on the last row, pushed right by the stretch.
    grid->addLayout(buttons, row, 0, 1, 4);
    setLayout(grid);

    OpenRefForm(this, QStringLiteral("frmWTxfr"), QStringLiteral("Waste Transfer Out"));

    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WasteList ORDER BY ID"));
        // The waste box lists IDs, which showWaste later reads back from the entry text.
        FillComboFromRecordset(cboWaste, rs.get(), QStringLiteral("ID"), QString(), QString(), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WTS ORDER BY ID"));
        FillComboFromRecordset(cboStn, rs.get(), QStringLiteral("WTSTNRef"), QString(), QString(), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries ORDER BY LorriesNo"));
        // Each lorry entry shows its Reg and carries its LorriesNo as item data, so a pick can
        // look the lorry up by number.
        FillComboFromRecordset(cboLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TareWeights ORDER BY ID"));
        FillComboFromRecordset(cboTWeight, rs.get(), QStringLiteral("Ref"), QString(), QString(), false);
    }
    // With no entry selected, the display boxes stay empty until the user picks something.
    for (QComboBox* c : {cboTicket, cboWaste, cboStn, cboLorry, cboTWeight})
        c->setCurrentIndex(-1);

    ui::Connect(cmdDelDtL, &QPushButton::clicked, this, [this] { pickDate(); });
    // activated fires only on a user pick. The ID is the leading whole number of the chosen
    // entry's text.
    ui::Connect(cboWaste, &QComboBox::activated, this, [this](int i) { showWaste(LeadingWhole(cboWaste->itemText(i))); });
    ui::Connect(cboStn, &QComboBox::activated, this, [this](int i) { showStation(cboStn->itemText(i)); });
    // The lost-focus handler covers text typed into the station box rather than picked. An empty
    // box is skipped, so no blank reference is looked up.
    OnLostFocus(cboStn, [this] {
        if (!cboStn->currentText().isEmpty())
            showStation(cboStn->currentText());
    });
    // A picked lorry is found by its LorriesNo item data. Typed text carries no data, so the
    // lost-focus path looks the lorry up by Reg instead.
    ui::Connect(cboLorry, &QComboBox::activated, this, [this](int i) { showLorryByNumber(cboLorry->itemData(i).toInt()); });
    OnLostFocus(cboLorry, [this] {
        if (!cboLorry->currentText().isEmpty())
            showLorryByReg(cboLorry->currentText());
    });
    ui::Connect(cboTWeight, &QComboBox::activated, this, [this](int i) { showTareWeight(cboTWeight->itemText(i)); });
    // The window's frame in the main window goes with it.
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

void frmWTxfr::pickDate()
{
    // Text that does not parse as a date, including an empty box, starts the date picker at today.
    const auto serial = vb::ParseDate(txtSDelDt->text());
    const QDate start = serial ? vb::SerialToDate(*serial) : QDate::currentDate();
    // The picker's result replaces the date text.
    txtSDelDt->setText(frmDtLu::GetDate(this, start));
}

void frmWTxfr::showWaste(int id)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WasteList WHERE ID = ?"), {vb::Variant(id)});
    // When no row has the ID, the previous description stays shown.
    if (!rs->Eof())
        txtWasteDesc->setPlainText(ColumnText(*rs, "Desc"));
}

void frmWTxfr::showStation(const QString& ref)
{
    // With duplicate references, the row with the lowest ID supplies the description.
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WTS WHERE WTSTNRef = ? ORDER BY ID"), {vb::Variant(ref)});
    if (!rs->Eof())
        SetControlText(txtStn, ColumnText(*rs, "Description"));
}

void frmWTxfr::showLorryByNumber(int lorriesNo)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE LorriesNo = ?"), {vb::Variant(lorriesNo)});
    if (!rs->Eof())
        SetControlText(txtLDesc, ColumnText(*rs, "Name"));
}

void frmWTxfr::showLorryByReg(const QString& reg)
{
    // Matches the typed Reg. If several lorries share it, the one with the lowest LorriesNo is
    // used.
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE Reg = ? ORDER BY LorriesNo"),
                                 {vb::Variant(reg)});
    if (!rs->Eof())
        SetControlText(txtLDesc, ColumnText(*rs, "Name"));
}

void frmWTxfr::showTareWeight(const QString& ref)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Ref = ? ORDER BY ID"), {vb::Variant(ref)});
    // Both values come from one row, the lowest ID with that reference, so the description and
    // weight always match each other.
    if (!rs->Eof()) {
        SetControlText(txtTWDesc, ColumnText(*rs, "Desc"));
        SetControlText(txtTWeight, ColumnText(*rs, "Weight"));
    }
}

} // namespace refdata
