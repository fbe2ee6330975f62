#include "reports/frmWkCustBalRpt.h"

#include "core/dbhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "reports/common.h"
#include "reports/misctables.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace core;

namespace reports {

// ---- Weekly customer balance -----------------------------------------------------------------

frmWkCustBalRpt::frmWkCustBalRpt(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmWkCustBalRpt"));
    setWindowTitle(QStringLiteral("Weekly Customer Balance Report"));
    txtDtFrom = MakeTextBox(this, QStringLiteral("txtDtFrom"), 10);
    txtDtTo = MakeTextBox(this, QStringLiteral("txtDtTo"), 10);
    cmdDFrLUp = MakeButton(this, QStringLiteral("cmdDFrLUp"), QStringLiteral("..."));
    cmdDToLUp = MakeButton(this, QStringLiteral("cmdDToLUp"), QStringLiteral("..."));
    txtCUFrom = MakeTextBox(this, QStringLiteral("txtCUFrom"), 10);
    txtCuTo = MakeTextBox(this, QStringLiteral("txtCuTo"), 10);
    chkPaid = MakeCheckBox(this, QStringLiteral("chkPaid"), QStringLiteral("Incl. Paid Tickets?"));
    cboPrinter = MakeComboBox(this, QStringLiteral("cboPrinter"));
    chkPreview = MakeCheckBox(this, QStringLiteral("chkPreview"), QStringLiteral("Preview"));
    cmdRep = MakeButton(this, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(this);
    g->addWidget(MakeLabel(this, QStringLiteral("Dates")), 0, 0);
    g->addWidget(MakeLabel(this, QStringLiteral("From:")), 1, 0);
    g->addWidget(txtDtFrom, 1, 1);
    g->addWidget(cmdDFrLUp, 1, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("To:")), 2, 0);
    g->addWidget(txtDtTo, 2, 1);
    g->addWidget(cmdDToLUp, 2, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("Customer(s)")), 0, 3);
    g->addWidget(MakeLabel(this, QStringLiteral("From:")), 1, 3);
    g->addWidget(txtCUFrom, 1, 4);
    g->addWidget(MakeLabel(this, QStringLiteral("To:")), 2, 3);
    g->addWidget(txtCuTo, 2, 4);
    g->addWidget(chkPaid, 3, 0, 1, 3);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 4, 0);
    g->addWidget(cboPrinter, 4, 1, 1, 4);
    g->addLayout(ReportButtonRow(chkPreview, cmdRep, cmdClose), 5, 0, 1, 5);
    MakeFixedDialog(this);

    AddPrinters(cboPrinter);
    const QString stored = GetOpt(gStationID, QStringLiteral("WCBRPT-PARAMS"));
    txtDtFrom->setText(Field(stored, 0));
    txtDtTo->setText(Field(stored, 1));
    txtCUFrom->setText(Field(stored, 2));
    txtCuTo->setText(Field(stored, 3));
    chkPaid->setChecked(Field(stored, 4) == QLatin1String("Y"));
    cboPrinter->setEditText(Field(stored, 5));
    chkPreview->setChecked(Field(stored, 6) == QLatin1String("Y"));
    if (txtDtFrom->text().isEmpty())
        txtDtFrom->setText(DaysAgo(7));
    if (txtDtTo->text().isEmpty())
        txtDtTo->setText(DaysAgo(0));
    if (txtCuTo->text().isEmpty())
        txtCuTo->setText(QStringLiteral("ZZZZZZZZZZ"));

    connect(cmdDFrLUp, &QPushButton::clicked, this, [this] { PickDate(txtDtFrom, false); });
    connect(cmdDToLUp, &QPushButton::clicked, this, [this] { PickDate(txtDtTo, false); });
    connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

QString frmWkCustBalRpt::ParamsText() const
{
    return txtDtFrom->text() + QLatin1Char(';') + txtDtTo->text() + QLatin1Char(';') + txtCUFrom->text() +
           QLatin1Char(';') + txtCuTo->text() + QLatin1Char(';') + YesNoFlag(chkPaid->isChecked()) + QLatin1Char(';') +
           cboPrinter->currentText() + QLatin1Char(';') + YesNoFlag(chkPreview->isChecked()) + QLatin1Char(';');
}

void frmWkCustBalRpt::Report()
{
    ui::WaitCursor wait;
    SetOpt(gStationID, QStringLiteral("WCBRPT-PARAMS"), ParamsText());
    const QString title = windowTitle();
    const auto from = CheckedDate(txtDtFrom, QStringLiteral("From"), title);
    if (!from)
        return;
    const auto to = CheckedDate(txtDtTo, QStringLiteral("To"), title);
    if (!to)
        return;
    if (BuildWeekCustBal({*from, *to, txtCUFrom->text(), txtCuTo->text(), chkPaid->isChecked()}) == 0)
        return;
    wait.restore();
    const QString cuFrom = txtCUFrom->text().isEmpty() ? QStringLiteral("*") : txtCUFrom->text();
    RunStationReport(QStringLiteral("custbalsheet.rpt"), gMiscDBFile,
                     {{QStringLiteral("CUST-CRITERIA"),
                       FormulaString(QStringLiteral("Customer(s) | From: ") + cuFrom + QStringLiteral(" to ") + txtCuTo->text())},
                      {QStringLiteral("DATE-CRITERIA"),
                       FormulaString(QStringLiteral("From: ") + DayText(*from) + QStringLiteral(" to ") + DayText(*to))},
                      {QStringLiteral("PAID-CRITERIA"),
                       FormulaString(chkPaid->isChecked() ? QStringLiteral("Including Paid Tickets") : QString())}},
                     chkPreview->isChecked(), cboPrinter->currentText());
}

} // namespace reports
