/*
 * Builds the drivers-by-day dialog, fills both date boxes with today and restores Preview and the
 * printer from the station's options. Run checks the two dates and, once they pass, runs the
 * report under a guard and closes the dialog whatever the run's outcome. done saves Preview and
 * the printer on its first call, whichever way the dialog closes. ShowDriversByDay makes the
 * dialog on the stack and runs it modal over the main window.
 */
#include "despatch/frmRptDelByDay.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "despatch/bydbyd.h"
#include "reports/common.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

using namespace core;

namespace despatch {

namespace {

// Per-station option keys that keep Preview and the printer text between uses of the dialog.
const QString kPreviewKey = QStringLiteral("DrvDatePVue");
const QString kPrinterKey = QStringLiteral("DrvDatePrn");

// Today's date in the reports' day text, used for fresh boxes and for an empty From box.
QString Today()
{
    return reports::DayText(QDate::currentDate());
}

} // namespace

frmRptDelByDay::frmRptDelByDay(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRptDelByDay"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Del's & Col's by Driver by Day")));

    // The period box supplies the From and To headings, txtFrom, txtTo and the two lookup buttons
    // placed in the grid below.
    MakePeriodBox(this, PeriodOptions().EmptyOnCancel());
    lblPeriodFrom->setText(QStringLiteral("From")); // a heading over the box
    // The output box supplies chkPreview and cboPrinter.
    MakeOutputBox(this, QStringLiteral("Preview:"));
    chkPreview->setLayoutDirection(Qt::RightToLeft); // the caption before the box
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral("&Run"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("C&lose"));
    // Both lookup buttons get the same fixed width, converted from twips to pixels.
    for (QPushButton* b : {cmdDFrLUp, cmdDToLUp})
        b->setFixedWidth(ui::TwipsToPixels(375));

    // Row 0 holds the headings over columns 1 and 3, row 1 the date boxes each followed by its
    // lookup button, row 2 the printer across four columns, and row 3 the button row across all
    // five.
    auto* g = new QGridLayout(this);
    g->addWidget(lblPeriodFrom, 0, 1);
    g->addWidget(lblPeriodTo, 0, 3);
    g->addWidget(MakeLabel(this, QStringLiteral("Date:")), 1, 0);
    g->addWidget(txtFrom, 1, 1);
    g->addWidget(cmdDFrLUp, 1, 2);
    g->addWidget(txtTo, 1, 3);
    g->addWidget(cmdDToLUp, 1, 4);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 2, 0);
    g->addWidget(cboPrinter, 2, 1, 1, 4);
    g->addLayout(reports::ReportButtonRow(chkPreview, cmdRun, cmdCancel), 3, 0, 1, 5);
    MakeFixedDialog(this);

    reports::AddPrinters(cboPrinter);
    chkPreview->setChecked(reports::TickedUnlessFalse(GetOpt(gStationID, kPreviewKey)));
    // The stored printer text is put back as the combo's text.
    cboPrinter->setEditText(GetOpt(gStationID, kPrinterKey));
    txtFrom->setText(Today());
    txtTo->setText(Today());

    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

void frmRptDelByDay::cmdRun_Click()
{
    // Filling the box before the check means CheckedDate sees today's date rather than an empty
    // box.
    if (txtFrom->text().isEmpty())
        txtFrom->setText(Today());
    if (txtTo->text().isEmpty()) {
        accept();
        return;
    }
    // From is checked before To, so when both are wrong only From's refusal is shown.
    const auto from = reports::CheckedDate(txtFrom, QStringLiteral("From"), AppTitle());
    if (!from)
        return;
    const auto to = reports::CheckedDate(txtTo, QStringLiteral("To"), AppTitle());
    if (!to)
        return;

    // A fault is shown and the dialog still closes, as after every run.
    ui::Guard(QStringLiteral("The drivers-by-day report"), [&] {
        cmdRun->setEnabled(false);
        // A preview's progress box shows the wait; a print waits under the wait cursor.
        const bool preview = chkPreview->isChecked();
        // The optional lets the wait cursor exist only for a print; resetting it before the
        // message keeps the no-data box from appearing under the wait cursor.
        std::optional<ui::WaitCursor> wait;
        if (!preview)
            wait.emplace();
        // A false result means no rows were found for the range, which leads to the information
        // message.
        const bool any = RunDrvDayReport(ProgramReportPlace(), *from, *to, preview, cboPrinter->currentText());
        wait.reset();
        if (!any)
            ui::MsgBox(QStringLiteral("There is no data available."), ui::vbInformation, AppTitle());
    });
    accept();
}

void frmRptDelByDay::done(int r)
{
    ui::Handle(this, [&] {
        // The flag keeps a second call from saving the options again.
        if (!m_saved) {
            m_saved = true;
            SetOpt(gStationID, kPreviewKey, reports::TrueFalse(chkPreview->isChecked()));
            SetOpt(gStationID, kPrinterKey, cboPrinter->currentText());
        }
        QDialog::done(r);
    });
}

void ShowDriversByDay()
{
    // The dialog lives on the stack and is destroyed once ExecModal returns.
    frmRptDelByDay form(shell::MainWindow());
    ui::ExecModal(&form);
}

} // namespace despatch
