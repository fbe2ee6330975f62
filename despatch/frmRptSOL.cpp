/*
 * Builds the Skips Out List dialog, whose type list is "ALL" followed by each row of Types in
 * TypesNo order, each entry carrying its number as item data. The defaults (ALL, 0 days, no
 * preview, empty printer) are then overwritten by fields 0 to 3 of the station's stored SOLParams
 * text. Report builds the list from Choice, stores ParamsText back and runs skipsoutlist.rpt to
 * preview or print, leaving the dialog open for another run.
 */
#include "despatch/frmRptSOL.h"

#include "core/files.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "report/report.h"
#include "reports/common.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace core;

namespace despatch {

namespace {

// Per-station option key holding the four choices joined by semicolons.
const QString kParams = QStringLiteral("SOLParams");

} // namespace

frmRptSOL::frmRptSOL(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRptSOL"));
    setWindowTitle(QStringLiteral("Skips Out List"));
    // The title bar offers only a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    cboType = MakeComboBox(this, QStringLiteral("cboType"));
    txtDaysOut = MakeNumberBox(this, QStringLiteral("txtDaysOut"),
                               QStringLiteral("Show Tickets that have been out for X days or more"));
    // Days Out is limited to 0 through 9999 by the up-down box wrapped around txtDaysOut.
    udDays = MakeUpDownBox(txtDaysOut, 0, 9999);
    udDays->setObjectName(QStringLiteral("udDays"));
    MakeOutputBox(this);
    cmdRep = MakeButton(this, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(this);
    g->addWidget(MakeLabel(this, QStringLiteral("Type:")), 0, 0);
    g->addWidget(cboType, 0, 1);
    g->addWidget(MakeLabel(this, QStringLiteral("Days Out:")), 1, 0);
    g->addWidget(udDays, 1, 1, Qt::AlignLeft);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 2, 0);
    g->addWidget(cboPrinter, 2, 1);
    g->addLayout(reports::ReportButtonRow(chkPreview, cmdRep, cmdClose), 3, 0, 1, 2);

    // "ALL" is entry 0 and carries no item data; Choice relies on it being first.
    cboType->addItem(QStringLiteral("ALL"));
    {
        // The braces limit the recordset's lifetime to the fill.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types ORDER BY TypesNo"));
        for (; !rs->Eof(); rs->MoveNext())
            cboType->addItem((*rs)[QStringLiteral("Desc")].toString(), qlonglong((*rs)[QStringLiteral("TypesNo")].toLong()));
    }
    reports::AddPrinters(cboPrinter);
    cboType->setCurrentIndex(0);
    txtDaysOut->setText(QStringLiteral("0"));
    chkPreview->setChecked(false);
    cboPrinter->setEditText(QString());

    const QString stored = GetOpt(gStationID, kParams);
    if (!stored.isEmpty()) {
        // The type is matched by its text; when no entry matches, the current entry stays at ALL
        // and the stored text is still passed to setEditText.
        const QString type = Field(stored, 0);
        const int at = cboType->findText(type);
        if (at >= 0)
            cboType->setCurrentIndex(at);
        cboType->setEditText(type);
        txtDaysOut->setText(Field(stored, 1));
        // The preview field goes through Val and CLng, so "1" ticks the box while "0", empty or
        // non-numeric text leaves it unticked.
        chkPreview->setChecked(vb::CLng(vb::Val(Field(stored, 2))) != 0);
        cboPrinter->setEditText(Field(stored, 3));
    }

    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { cmdRep_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

SkipsOutChoice frmRptSOL::Choice() const
{
    SkipsOutChoice c;
    c.typeText = cboType->currentText();
    // The type number comes from the list entry the text names; a text of no entry lists no type.
    const int at = cboType->findText(c.typeText);
    // Entry 0 ("ALL") and an unmatched text (index -1) both give typesNo 0; for example, "ALL"
    // gives findText 0, and 0 > 0 fails, so 0.
    c.typesNo = at > 0 ? cboType->itemData(at).toInt() : 0;
    c.daysOutText = txtDaysOut->text();
    return c;
}

QString frmRptSOL::ParamsText() const
{
    // The fields are joined in the order the constructor reads them back: type, days, 1 or 0 for
    // Preview, printer.
    return cboType->currentText() + QLatin1Char(';') + txtDaysOut->text() + QLatin1Char(';') +
           (chkPreview->isChecked() ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(';') + cboPrinter->currentText();
}

void frmRptSOL::cmdRep_Click()
{
    // The wait cursor covers building the list and saving the options, and is restored before the
    // report runs.
    ui::WaitCursor wait;
    BuildSkipsOutList(ProgramReportPlace(), Choice());
    // The choices are stored on every Report click, after the list has been built.
    SetOpt(gStationID, kParams, ParamsText());
    wait.restore();
    // A printer name that matches none prints on the default printer.
    const ReportPlace place = ProgramReportPlace();
    const QString file = QStringLiteral("skipsoutlist.rpt");
    // With Preview the typed printer text is passed as it stands; for a print, PrintDevice first
    // resolves that name against the full path of the report file.
    reports::RunStationReport(place, reports::ReportTables::Misc, file, {}, chkPreview->isChecked(),
                              chkPreview->isChecked()
                                  ? cboPrinter->currentText()
                                  : report::PrintDevice(AddBackslash(place.reportsDir) + file, cboPrinter->currentText(), true));
}

void ShowSkipsOutList()
{
    frmRptSOL form(shell::MainWindow());
    ui::ExecModal(&form);
}

} // namespace despatch
