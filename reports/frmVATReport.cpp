/*
 * Builds the VAT report dialog and fills it with this station's last choices. On Report it stores
 * the current choices, checks both dates and runs the detailed or the summary report, handing
 * BuildVatReport the dates and the payment-type filter. The constructor reads VATRPT-PARAMS back
 * in the order ParamsText writes it, so the two must change together.
 */
#include "reports/frmVATReport.h"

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

frmVATReport::frmVATReport(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmVATReport"));
    setWindowTitle(QStringLiteral("VAT Report"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    MakePeriodBox(this, PeriodOptions().Names(QStringLiteral("txtDtFrom"), QStringLiteral("txtDtTo")));
    cboPmtType = MakeComboBox(this, QStringLiteral("cboPmtType"));
    chkSummary = MakeCheckBox(this, QStringLiteral("chkSummary"), QStringLiteral("Summary"));
    MakeOutputBox(this);
    cmdRep = MakeButton(this, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(this);
    g->addWidget(MakeLabel(this, QStringLiteral("Dates")), 0, 0);
    AddPeriodTo(g, 1, 0, true);
    g->addWidget(MakeLabel(this, QStringLiteral("Payment Types")), 0, 3);
    g->addWidget(cboPmtType, 1, 3);
    g->addWidget(chkSummary, 2, 3);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 3, 0);
    g->addWidget(cboPrinter, 3, 1, 1, 3);
    g->addLayout(ReportButtonRow(chkPreview, cmdRep, cmdClose), 4, 0, 1, 4);

    AddPrinters(cboPrinter);
    // "ALL" and "Unassigned" come first, ahead of the PmtTypes rows in PmtTypesNo order; types
    // described as Unused are left out.
    cboPmtType->addItem(QStringLiteral("ALL"));
    cboPmtType->addItem(QStringLiteral("Unassigned"));
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM PmtTypes WHERE [Desc] <> 'Unused' ORDER BY PmtTypesNo"));
        FillComboFromRecordset(cboPmtType, rs.get(), QStringLiteral("Desc"), QString(), QStringLiteral("PmtTypesNo"), false);
    }
    // Seven days ago to today stands unless stored dates replace it below.
    txtFrom->setText(DaysAgo(7));
    txtTo->setText(DaysAgo(0));
    const QString stored = GetOpt(gStationID, QStringLiteral("VATRPT-PARAMS"));
    // With nothing stored, the edit text of both combo boxes is set empty.
    if (stored.isEmpty()) {
        cboPmtType->setEditText(QString());
        cboPrinter->setEditText(QString());
    } else {
        // Only a non-empty stored From brings back both dates; with From stored empty the defaults
        // stay, even when a To was stored.
        if (!Field(stored, 0).isEmpty()) {
            txtFrom->setText(Field(stored, 0));
            txtTo->setText(Field(stored, 1));
        }
        cboPmtType->setEditText(Field(stored, 2));
        cboPrinter->setEditText(Field(stored, 3));
        chkPreview->setChecked(Field(stored, 4) == QLatin1String("Y"));
        chkSummary->setChecked(Field(stored, 5) == QLatin1String("Y"));
    }

    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

// Six fields, each followed by ';', in the order the constructor reads them: from, to, payment
// type, printer, then the preview flag and the summary flag.
QString frmVATReport::ParamsText() const
{
    return txtFrom->text() + QLatin1Char(';') + txtTo->text() + QLatin1Char(';') + cboPmtType->currentText() +
           QLatin1Char(';') + cboPrinter->currentText() + QLatin1Char(';') + YesNoFlag(chkPreview->isChecked()) +
           QLatin1Char(';') + YesNoFlag(chkSummary->isChecked()) + QLatin1Char(';');
}

void frmVATReport::Report()
{
    ui::WaitCursor wait;
    // Stored before the dates are checked, so a rejected date is still kept and shown again at the
    // next opening.
    SetOpt(gStationID, QStringLiteral("VATRPT-PARAMS"), ParamsText());
    const QString title = windowTitle();
    const QString pmtText = cboPmtType->currentText();
    // The same payment type text gives the numeric filter passed to BuildVatReport and, below, the
    // PMTTYPE-CRITERIA heading.
    const int filter = PaymentTypeFilter(*gDB, pmtText);
    const auto from = CheckedDate(txtFrom, QStringLiteral("From"), title);
    if (!from)
        return;
    const auto to = CheckedDate(txtTo, QStringLiteral("To"), title);
    if (!to)
        return;
    // The wait cursor is given back before the report is printed or previewed.
    wait.restore();
    // The summary tick picks vatreport-sum.rpt over vatreport.rpt; the DATE-CRITERIA heading reads
    // "From: <from> to <to>", with both days written through DayText.
    RunStationReport(ProgramReportPlace(), ReportTables::Misc,
                     chkSummary->isChecked() ? QStringLiteral("vatreport-sum.rpt") : QStringLiteral("vatreport.rpt"),
                     {{QStringLiteral("DATE-CRITERIA"),
                       FormulaString(QStringLiteral("From: ") + DayText(*from) + QStringLiteral(" to ") + DayText(*to))},
                      {QStringLiteral("PMTTYPE-CRITERIA"), FormulaString(PaymentTypeCriteria(pmtText))}},
                     chkPreview->isChecked(), cboPrinter->currentText(),
                     [&](const ReportPlace& p) { return BuildVatReport(p, *from, *to, filter); });
}

} // namespace reports
