/*
 * Builds the weekly customer balance dialog and fills it from this station's WCBRPT-PARAMS. On
 * Report it stores the current choices, checks both dates and runs custbalsheet.rpt with rows from
 * BuildWeekCustBal. Every field is restored first, and defaults go afterwards only into boxes that
 * are still empty, so a stored value always wins. ParamsText and the constructor share one field
 * order, which differs from the VAT dialog's: the printer comes sixth and preview seventh.
 */
#include "reports/frmWkCustBalRpt.h"

#include "core/dbhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "reports/common.h"
#include "reports/misctables.h"
#include "ui/guard.h"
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
    MakePeriodBox(this, PeriodOptions().Names(QStringLiteral("txtDtFrom"), QStringLiteral("txtDtTo")));
    txtCUFrom = MakeTextBox(this, QStringLiteral("txtCUFrom"), 10);
    txtCuTo = MakeTextBox(this, QStringLiteral("txtCuTo"), 10);
    chkPaid = MakeCheckBox(this, QStringLiteral("chkPaid"), QStringLiteral("Incl. Paid Tickets?"));
    MakeOutputBox(this);
    cmdRep = MakeButton(this, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(this);
    g->addWidget(MakeLabel(this, QStringLiteral("Dates")), 0, 0);
    AddPeriodTo(g, 1, 0, true);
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
    txtFrom->setText(Field(stored, 0));
    txtTo->setText(Field(stored, 1));
    txtCUFrom->setText(Field(stored, 2));
    txtCuTo->setText(Field(stored, 3));
    chkPaid->setChecked(Field(stored, 4) == QLatin1String("Y"));
    cboPrinter->setEditText(Field(stored, 5));
    chkPreview->setChecked(Field(stored, 6) == QLatin1String("Y"));
    // Each default is tested on its own box. A stored From with an empty To gets today as To, and
    // an empty From gets seven days ago.
    if (txtFrom->text().isEmpty())
        txtFrom->setText(DaysAgo(7));
    if (txtTo->text().isEmpty())
        txtTo->setText(DaysAgo(0));
    // Ten Z's fill the ten-character box and become the upper end of the customer range in choice
    // when no To was stored; the From box may stay empty.
    if (txtCuTo->text().isEmpty())
        txtCuTo->setText(QStringLiteral("ZZZZZZZZZZ"));

    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

// Seven fields, each followed by ';': date from, date to, customer from, customer to, paid flag,
// printer, preview flag.
QString frmWkCustBalRpt::ParamsText() const
{
    return txtFrom->text() + QLatin1Char(';') + txtTo->text() + QLatin1Char(';') + txtCUFrom->text() +
           QLatin1Char(';') + txtCuTo->text() + QLatin1Char(';') + YesNoFlag(chkPaid->isChecked()) + QLatin1Char(';') +
           cboPrinter->currentText() + QLatin1Char(';') + YesNoFlag(chkPreview->isChecked()) + QLatin1Char(';');
}

void frmWkCustBalRpt::Report()
{
    ui::WaitCursor wait;
    // Stored before either date is checked, so rejected dates are kept too.
    SetOpt(gStationID, QStringLiteral("WCBRPT-PARAMS"), ParamsText());
    const QString title = windowTitle();
    const auto from = CheckedDate(txtFrom, QStringLiteral("From"), title);
    if (!from)
        return;
    const auto to = CheckedDate(txtTo, QStringLiteral("To"), title);
    if (!to)
        return;
    wait.restore();
    // choice keeps the customer boxes as typed, an empty From included; only the heading below
    // shows an empty From as "*".
    const WeekCustBalChoice choice{*from, *to, txtCUFrom->text(), txtCuTo->text(), chkPaid->isChecked()};
    // For example, From empty and To "SMITH" give the heading "Customer(s) | From: * to SMITH".
    const QString cuFrom = txtCUFrom->text().isEmpty() ? QStringLiteral("*") : txtCUFrom->text();
    // PAID-CRITERIA is an empty formula string when the paid box is unticked; the builder reads
    // choice by reference.
    RunStationReport(ProgramReportPlace(), ReportTables::Misc, QStringLiteral("custbalsheet.rpt"),
                     {{QStringLiteral("CUST-CRITERIA"),
                       FormulaString(QStringLiteral("Customer(s) | From: ") + cuFrom + QStringLiteral(" to ") + txtCuTo->text())},
                      {QStringLiteral("DATE-CRITERIA"),
                       FormulaString(QStringLiteral("From: ") + DayText(*from) + QStringLiteral(" to ") + DayText(*to))},
                      {QStringLiteral("PAID-CRITERIA"),
                       FormulaString(chkPaid->isChecked() ? QStringLiteral("Including Paid Tickets") : QString())}},
                     chkPreview->isChecked(), cboPrinter->currentText(),
                     [&choice](const ReportPlace& p) { return BuildWeekCustBal(p, choice); });
}

} // namespace reports
