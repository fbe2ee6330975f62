/*
 * Runs three weighbridge report dialogs: a tipping report, a tipping summary and an Environment
 * Agency waste return. Each dialog restores its choices from this station's stored options (GetOpt
 * with gStationID) as it is built. Its Run button checks the date boxes, copies the chosen tickets
 * into a report table under a wait cursor, and may export them to Excel before it runs a report
 * file through RunWeighbridgeReport. The choices are written back with SetOpt: in the tipping and
 * waste return dialogs only by their Close buttons, in the summary dialog on any way it ends. The
 * Show functions open each dialog modally, centred over the main window.
 */
#include "weighbridge/wbreportforms.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "report/report.h"
#include "shell/frmMain.h"
#include "sys/system.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/wbreports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace core;

namespace weighbridge {

namespace {

// The object name is set so the button can be found by name, and the parent takes ownership of the
// button.
QRadioButton* makeOption(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// Shared by the period boxes of the tipping report and the waste return, so both dialogs show the
// same date tooltips.
const QString kFirstDateTip = QStringLiteral(" First Date to Include in Report ");
const QString kLastDateTip = QStringLiteral(" Last Date to Include in Report ");

// False, with a message and the focus on the box, when a box holds text that is not a date;
// with required, an empty box is refused too.
bool datesOk(std::initializer_list<std::pair<QLineEdit*, QString>> boxes, const QString& title, bool required)
{
    // Boxes are checked in the order given and the first failure stops the check, so the focus
    // lands on the earliest bad box.
    for (const auto& [box, label] : boxes) {
        QString problem = DateProblem(label, box->text());
        // A DateProblem message wins; the empty-box check only runs when DateProblem found
        // nothing. With required false, for example, an empty From box passes and only text that
        // is not a date is refused.
        if (problem.isEmpty() && required && box->text().trimmed().isEmpty())
            problem = label + QStringLiteral(" Please enter a date !");
        if (!problem.isEmpty()) {
            ui::MsgBox(problem, ui::vbExclamation, MakeCaption(title));
            box->setFocus();
            return false;
        }
    }
    return true;
}

// Chooses between the two flag texts a setting is stored with ("1"/"0", "True"/"False" or
// "Y"/"N"), so each load compares against the same pair.
QString yn(bool on, const char* yes, const char* no)
{
    return QString::fromLatin1(on ? yes : no);
}

// The stretch goes in first, so the buttons sit against the right edge in the order they are
// passed.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Takes the minimise, maximise and help buttons off the title bar before the dialog is made fixed.
void fixedDialog(QDialog* d)
{
    d->setWindowFlags(d->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                           Qt::WindowContextHelpButtonHint));
    MakeFixedDialog(d);
}

// The form lives on the stack, parented to the main window; ExecModal returns only once it closes,
// and the form is destroyed at the end of this scope.
template <typename Form>
void showModal()
{
    Form form(shell::MainWindow());
    CentreWindow(&form);
    ui::ExecModal(&form);
}

} // namespace

// ---- frmTippRep ---------------------------------------------------------------------------------

frmTippRep::frmTippRep(QWidget* owner) : QDialog(owner)
{
    // The object name is also the help topic, which Form_Load sets through
    // SetHelpTopic(objectName()).
    setObjectName(QStringLiteral("frmTippRep"));
    auto* Frame1 = new QGroupBox(QStringLiteral(" Select "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    MakePeriodBox(Frame1, PeriodOptions().Tips(kFirstDateTip, kLastDateTip));
    optIn = makeOption(Frame1, QStringLiteral("optIn"), QStringLiteral("In"), QStringLiteral(" List Only Wastes Coming In "));
    optOut = makeOption(Frame1, QStringLiteral("optOut"), QStringLiteral("Out"), QStringLiteral(" List only Waste Leaving the Yard "));
    optBoth = makeOption(Frame1, QStringLiteral("optBoth"), QStringLiteral("Both"),
                         QStringLiteral(" List all Waste Coming In / Leaving the Yard "));
    lblCuRef = MakeLabel(Frame1, QStringLiteral("Customer / Waste Stn:"), QStringLiteral("lblCuRef"));
    cboCuRef = MakeComboBox(Frame1, QStringLiteral("cboCuRef"), QStringLiteral(" Customer / Destination Account Reference "));
    cboLoc = MakeComboBox(Frame1, QStringLiteral("cboLoc"), QStringLiteral(" Customer / Destination Account Reference "));
    MakeOutputBox(this, QStringLiteral("Preview"), QStringLiteral(" Printer to Print the Report on "),
                  QStringLiteral(" Tick to View Report on Screen First "));
    chkDetailed = MakeCheckBox(this, QStringLiteral("chkDetailed"), QStringLiteral("Detailed"),
                               QStringLiteral(" Tick this Box if You Would Like a Detailed Report "));
    chkExcel = MakeCheckBox(this, QStringLiteral("chkExcel"), QStringLiteral("Excel"),
                            QStringLiteral(" Tick if You Would Like to Create an Excel Sreadsheet "));
    txtExcel = MakeTextBox(this, QStringLiteral("txtExcel"), 0, QStringLiteral(" Name of the Spreadsheet Filr to be Created "));
    cmdBrExcel = MakeButton(this, QStringLiteral("cmdBrExcel"), QStringLiteral("..."));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral("&Run"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    // The selection grid has the period in row 0, the direction options in row 1, then the partner
    // and location rows, each spanning five columns.
    auto* sel = new QGridLayout(Frame1);
    AddPeriodTo(sel, 0);
    sel->addWidget(optIn, 1, 1);
    sel->addWidget(optOut, 1, 2, 1, 2);
    sel->addWidget(optBoth, 1, 4);
    sel->addWidget(lblCuRef, 2, 0);
    sel->addWidget(cboCuRef, 2, 1, 1, 5);
    sel->addWidget(MakeLabel(Frame1, QStringLiteral("Location")), 3, 0);
    sel->addWidget(cboLoc, 3, 1, 1, 5);
    auto* out = new QGridLayout;
    out->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 0, 0);
    out->addWidget(cboPrinter, 0, 1, 1, 3);
    out->addWidget(chkDetailed, 1, 1);
    // tipping.rpt has one layout, a line per ticket: there is no detailed one to choose. The
    // box stays hidden, and its setting is kept as it was.
    chkDetailed->setVisible(false);
    out->addWidget(chkPreview, 1, 2);
    out->addWidget(chkExcel, 2, 0);
    out->addWidget(txtExcel, 2, 1, 1, 2);
    out->addWidget(cmdBrExcel, 2, 3);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame1);
    all->addLayout(out);
    all->addLayout(buttonRow({cmdHelp, cmdRun, cmdClose}));
    fixedDialog(this);

    // In and Out reload the partner list from different tables. Both only disables the partner box
    // and leaves its text in place; the text is kept out of the report by the direction alone.
    ui::Connect(optIn, &QRadioButton::clicked, this, [this] { LoadReportPartners(QStringLiteral("In")); });
    ui::Connect(optOut, &QRadioButton::clicked, this, [this] { LoadReportPartners(QStringLiteral("Out")); });
    ui::Connect(optBoth, &QRadioButton::clicked, this, [this] {
        lblCuRef->setEnabled(false);
        cboCuRef->setEnabled(false);
    });
    ui::Connect(cmdBrExcel, &QPushButton::clicked, this, [this] {
        const QString path = FileDialog(QStringLiteral("XLS"), QStringLiteral("Select Excel to Export to"), false);
        if (!path.isEmpty())
            txtExcel->setText(path);
    });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Weighbridge Tipping Report")));
    cboPrinter->addItems(report::PrinterNamesWithPorts());
    // The location list holds every distinct Location already in Tipping, so only places that
    // appear on tickets can be picked.
    auto loc = gDB->OpenRecordset(QStringLiteral("SELECT DISTINCT Location FROM Tipping ORDER BY Location"));
    FillComboFromRecordset(cboLoc, loc.get(), QStringLiteral("Location"), QString(), QString(), true);
    auto opt = [](const char* key) { return GetOpt(gStationID, QString::fromLatin1(key)); };
    txtFrom->setText(opt("WBTippRepFrom"));
    txtTo->setText(opt("WBTippRepTo"));
    // The stored type is rounded to the nearest whole number, with ties going to even: "2" or
    // "2.4" gives Out, "3" gives Both, and anything else, including "" or "2.5", gives In.
    const int type = int(std::nearbyint(vb::Val(opt("WBTippRepType"))));
    QRadioButton* chosen = type == 2 ? optOut : type == 3 ? optBoth : optIn;
    // A click, not setChecked, so the option's clicked handler runs as well and the partner list
    // is loaded for the restored direction.
    chosen->click();
    // Comes after the click, so the stored reference is written over whatever the list fill left.
    // Both starts with an empty partner.
    cboCuRef->setEditText(type == 3 ? QString() : opt("WBTippRepCuRef"));
    cboLoc->setEditText(opt("WBTippRepLoc"));
    cboPrinter->setEditText(opt("WBTippRepPrn"));
    // Only a stored value that reads as the number 1 ticks the box; "", "0" or "True" leave it
    // unticked.
    chkDetailed->setChecked(vb::Val(opt("WBTippRepDtl")) == 1);
    chkExcel->setChecked(vb::Val(opt("WBTippRepExcel")) == 1);
    txtExcel->setText(opt("WBTippRepExcelFile"));
    chkPreview->setChecked(vb::Val(opt("WBTippRepPvue")) == 1);
}

// Re-enables the partner box, which Both had disabled. In lists customer references with
// CustomersNo as item data; any other direction lists waste station references with ID as item
// data.
void frmTippRep::LoadReportPartners(const QString& direction)
{
    lblCuRef->setEnabled(true);
    cboCuRef->setEnabled(true);
    // What is typed is kept before the refill, so changing the direction does not lose it, even
    // when the new list lacks that reference.
    const QString text = cboCuRef->currentText();
    if (direction == QLatin1String("In")) {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers ORDER BY CuRef"));
        FillComboFromRecordset(cboCuRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), true);
    } else {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT ID, WTSTNRef FROM WTS ORDER BY ID"));
        FillComboFromRecordset(cboCuRef, rs.get(), QStringLiteral("WTSTNRef"), QString(), QStringLiteral("ID"), true);
    }
    // Clears the selection the fill may have made, then puts the typed text back.
    cboCuRef->setCurrentIndex(-1);
    cboCuRef->setEditText(text);
}

void frmTippRep::cmdRun_Click()
{
    // Dates are optional here (required false). An empty box passes; only text that is not a date
    // stops the run.
    if (!datesOk({{txtFrom, QStringLiteral("From:")}, {txtTo, QStringLiteral("To:")}}, QStringLiteral("Weighbridge Tipping Report"), false))
        return;
    TicketSelection sel;
    sel.from = txtFrom->text();
    sel.to = txtTo->text();
    // Both is tested first, then Out; with neither checked the selection falls back to In.
    sel.direction = optBoth->isChecked() ? TicketDirection::Both : optOut->isChecked() ? TicketDirection::Out : TicketDirection::In;
    sel.partner = cboCuRef->currentText();
    sel.location = cboLoc->currentText();
    const ReportPlace place = ProgramReportPlace();
    {
        ui::WaitCursor wait;
        CopyTicketsForReport(place, QStringLiteral("R_Tipp"), sel);
    }
    // Exports only this station's rows of R_Tipp (Stn = gStationID), so rows the other stations
    // copied are left out of the workbook.
    if (chkExcel->isChecked())
        TellRefusal([&] {
            ExportTableToExcel(gMiscDBFile, QStringLiteral("R_Tipp"), txtExcel->text().trimmed(), QStringLiteral("Stn = ?"),
                               {vb::Variant(gStationID)});
        });
    // The report runs after the export whatever the export returned, since that result is not
    // looked at.
    TellRefusal([&] { RunWeighbridgeReport(place, QStringLiteral("tipping.rpt"), chkPreview->isChecked(), cboPrinter->currentText()); });
}

// Only this button stores the choices; closing the dialog any other way keeps the options as they
// were.
void frmTippRep::cmdClose_Click()
{
    auto set = [](const char* key, const QString& value) { SetOpt(gStationID, QString::fromLatin1(key), value); };
    set("WBTippRepFrom", txtFrom->text());
    set("WBTippRepTo", txtTo->text());
    set("WBTippRepType", optBoth->isChecked() ? QStringLiteral("3") : optOut->isChecked() ? QStringLiteral("2") : QStringLiteral("1"));
    set("WBTippRepCuRef", cboCuRef->currentText());
    set("WBTippRepLoc", cboLoc->currentText());
    set("WBTippRepPrn", cboPrinter->currentText());
    set("WBTippRepDtl", yn(chkDetailed->isChecked(), "1", "0"));
    set("WBTippRepExcel", yn(chkExcel->isChecked(), "1", "0"));
    set("WBTippRepExcelFile", txtExcel->text());
    set("WBTippRepPvue", yn(chkPreview->isChecked(), "1", "0"));
    // The type is stored as 3, 2 or 1, the values the constructor maps back to Both, Out and In.
    accept();
}

// ---- frmTSReport --------------------------------------------------------------------------------

frmTSReport::frmTSReport(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTSReport"));
    // Built without tooltips, unlike the other two dialogs.
    MakePeriodBox(this);
    MakeOutputBox(this);
    chkDetailed = MakeCheckBox(this, QStringLiteral("chkDetailed"), QStringLiteral("Detailed"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral("&Run"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* grid = new QGridLayout;
    AddPeriodTo(grid, 0);
    grid->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 1, 0);
    grid->addWidget(cboPrinter, 1, 1, 1, 5);
    grid->addWidget(chkPreview, 2, 1);
    grid->addWidget(chkDetailed, 2, 3, 1, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttonRow({cmdHelp, cmdRun, cmdClose}));
    fixedDialog(this);

    // The dialog filters the date boxes' events so it can select their text on focus and handle
    // Enter itself (eventFilter).
    for (QLineEdit* box : {txtFrom, txtTo})
        box->installEventFilter(this);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { accept(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Tipping Summary Report")));
    cboPrinter->addItems(report::PrinterNames());
    // Ticked unless stored as exactly "False".
    chkDetailed->setChecked(GetOpt(gStationID, QStringLiteral("TipSumDtls")) != QLatin1String("False"));
    chkPreview->setChecked(GetOpt(gStationID, QStringLiteral("TipSumPVue")) != QLatin1String("False"));
    cboPrinter->setEditText(GetOpt(gStationID, QStringLiteral("TipSumPrn")));
    // The period is not restored from the options: both boxes start at today each time the dialog
    // opens.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    txtFrom->setText(today);
    txtTo->setText(today);
}

// Runs for the two date boxes only, since the filter is installed on nothing else.
bool frmTSReport::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        if (box && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves two controls on, past the date button.
                focusNextChild();
                focusNextChild();
                // Returning true consumes Enter, so the key does not also reach the box or the
                // dialog's default button.
                return true;
            }
        }
        // Everything else, FocusIn included, goes on to QDialog's handling, so the box still
        // receives its focus.
        return QDialog::eventFilter(watched, event);
    });
}

void frmTSReport::cmdRun_Click()
{
    // Both dates are required here, so an empty From or To box is refused with a message.
    if (!datesOk({{txtFrom, QStringLiteral("From:")}, {txtTo, QStringLiteral("To:")}}, QStringLiteral("Tipping Summary Report"), true))
        return;
    const ReportPlace place = ProgramReportPlace();
    {
        ui::WaitCursor wait;
        // Fills the summary tables for the period. The report also receives the same From and To
        // texts as a pair, for its own use.
        CopyTipSum(place, txtFrom->text(), txtTo->text());
    }
    // The list names printers by their device names.
    const QString entry = PrinterEntryOfDevice(cboPrinter->currentText());
    TellRefusal([&] {
        // Detailed picks the tipsum_d layout and otherwise tipsum_s. When no printer entry matches
        // the chosen device name, the text in the box is passed on as it is.
        RunWeighbridgeReport(place, chkDetailed->isChecked() ? QStringLiteral("tipsum_d.rpt") : QStringLiteral("tipsum_s.rpt"),
                             chkPreview->isChecked(), entry.isEmpty() ? cboPrinter->currentText() : entry,
                             std::pair{txtFrom->text(), txtTo->text()});
    });
}

// accept and reject both end in done, so the choices are stored however the dialog closes: Close,
// Escape or the title bar.
void frmTSReport::done(int result)
{
    ui::Handle(this, [&] {
        // Stored as "True" or "False", which the constructor's exact "False" test reads back.
        SetOpt(gStationID, QStringLiteral("TipSumDtls"), yn(chkDetailed->isChecked(), "True", "False"));
        SetOpt(gStationID, QStringLiteral("TipSumPVue"), yn(chkPreview->isChecked(), "True", "False"));
        SetOpt(gStationID, QStringLiteral("TipSumPrn"), cboPrinter->currentText());
        QDialog::done(result);
    });
}

// ---- frmEAWR ------------------------------------------------------------------------------------

frmEAWR::frmEAWR(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEAWR"));
    // The third tip is for the period box's calendar button.
    MakePeriodBox(this, PeriodOptions().Tips(kFirstDateTip, kLastDateTip, QStringLiteral(" Calander Popup ")));
    optIn = makeOption(this, QStringLiteral("optIn"), QStringLiteral("In"), QStringLiteral(" List Only Wastes Coming In "));
    optOut = makeOption(this, QStringLiteral("optOut"), QStringLiteral("Out"), QStringLiteral(" List only Waste Leaving the Yard "));
    optBoth = makeOption(this, QStringLiteral("optBoth"), QStringLiteral("Both"),
                         QStringLiteral(" List all Waste Coming In / Leaving the Yard "));
    cboCuRef = MakeComboBox(this, QStringLiteral("cboCuRef"), QStringLiteral(" Customer / Destination Account Reference "));
    cboLoc = MakeComboBox(this, QStringLiteral("cboLoc"), QStringLiteral(" Source / Destination Location "));
    chkExcel = MakeCheckBox(this, QStringLiteral("chkExcel"), QStringLiteral("EA Spreadsheet"),
                            QStringLiteral(" Send Data to EA Excel Spreadsheet Automatically "));
    lblTemplate = MakeLabel(this, QStringLiteral("Template:"), QStringLiteral("lblTemplate"));
    txtExcel = MakeTextBox(this, QStringLiteral("txtExcel"));
    cmdBrExcel = MakeButton(this, QStringLiteral("cmdBrExcel"), QStringLiteral("..."));
    lblNewFile = MakeLabel(this, QStringLiteral("New File:"), QStringLiteral("lblNewFile"));
    txtFileName = MakeTextBox(this, QStringLiteral("txtFileName"));
    cmdBrFile = MakeButton(this, QStringLiteral("cmdBrFile"), QStringLiteral("..."));
    chkOvrWrite = MakeCheckBox(this, QStringLiteral("chkOvrWrite"), QStringLiteral("Overwrite:"),
                               QStringLiteral(" Tick this Box to Overwrite an Existing File "));
    chkXLView = MakeCheckBox(this, QStringLiteral("chkXLView"), QStringLiteral("Open with Excel?"));
    MakeOutputBox(this, QStringLiteral("Preview"), QStringLiteral(" Select Printer Where Report Should Be Printed "),
                  QStringLiteral(" Preview Report on Screen "));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral("&Run"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));

    auto* g = new QGridLayout;
    AddPeriodTo(g, 0);
    g->addWidget(optIn, 1, 1);
    g->addWidget(optOut, 1, 2, 1, 2);
    g->addWidget(optBoth, 1, 4);
    g->addWidget(MakeLabel(this, QStringLiteral("Customer / Waste Stn:")), 2, 0);
    g->addWidget(cboCuRef, 2, 1, 1, 5);
    g->addWidget(MakeLabel(this, QStringLiteral("Location")), 3, 0);
    g->addWidget(cboLoc, 3, 1, 1, 5);
    g->addWidget(chkExcel, 4, 0, 1, 2);
    g->addWidget(chkOvrWrite, 4, 3);
    g->addWidget(chkXLView, 4, 4, 1, 2);
    g->addWidget(lblTemplate, 5, 0);
    g->addWidget(txtExcel, 5, 1, 1, 4);
    g->addWidget(cmdBrExcel, 5, 5);
    g->addWidget(lblNewFile, 6, 0);
    g->addWidget(txtFileName, 6, 1, 1, 4);
    g->addWidget(cmdBrFile, 6, 5);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:")), 7, 0);
    g->addWidget(cboPrinter, 7, 1, 1, 4);
    g->addWidget(chkPreview, 7, 5);
    auto* all = new QVBoxLayout(this);
    all->addLayout(g);
    all->addLayout(buttonRow({cmdHelp, cmdRun, cmdClose}));
    fixedDialog(this);

    // clicked fires only on user clicks, so the constructor calls chkExcel_Click itself after
    // restoring the tick.
    ui::Connect(chkExcel, &QCheckBox::clicked, this, [this] { chkExcel_Click(); });
    // The customer or waste station narrows one direction; Both lists every partner.
    for (QRadioButton* o : {optIn, optOut, optBoth})
        ui::Connect(o, &QRadioButton::toggled, this, [this] { cboCuRef->setEnabled(!optBoth->isChecked()); });
    ui::Connect(cmdBrExcel, &QPushButton::clicked, this, [this] {
        const QString path =
            FileDialog(QStringLiteral("XLS"), QStringLiteral("Select Environment Agency Spreadsheet to Use as Template"), false);
        if (!path.isEmpty())
            txtExcel->setText(path);
        setPathTips();
    });
    ui::Connect(cmdBrFile, &QPushButton::clicked, this, [this] {
        const QString path = FileDialog(QStringLiteral("XLS"), QStringLiteral("Select Excel File to Create"), false);
        if (!path.isEmpty())
            txtFileName->setText(path);
        setPathTips();
    });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Environment Agency Waste Return")));
    // The don't-print entry is the first item, ahead of the printer names.
    cboPrinter->addItem(kDoNotPrint);
    cboPrinter->addItems(report::PrinterNamesWithPorts());
    auto opt = [](const char* key) { return GetOpt(gStationID, QString::fromLatin1(key)); };
    txtFrom->setText(opt("EAWRFrom"));
    txtTo->setText(opt("EAWRFTo"));
    // The stored value is truncated, not rounded: 1 gives In, 2 gives Out, and anything else gives
    // Both, "" included. This default differs from the tipping report, which falls back to In.
    const int dir = int(vb::Val(opt("EAWRFIOB")));
    (dir == 1 ? optIn : dir == 2 ? optOut : optBoth)->setChecked(true);
    auto loc = gDB->OpenRecordset(QStringLiteral("SELECT DISTINCT Location FROM Tipping ORDER BY Location"));
    FillComboFromRecordset(cboLoc, loc.get(), QStringLiteral("Location"), QString(), QString(), true);
    // Sets the partner box's enabled state straight from the restored option.
    cboCuRef->setEnabled(!optBoth->isChecked());
    cboCuRef->setEditText(opt("EAWRFCuRef"));
    cboLoc->setEditText(opt("EAWRFLoc"));
    // Only an exact "Y" ticks this box and the other stored Y/N marks.
    chkExcel->setChecked(opt("EAWRFXls") == QLatin1String("Y"));
    txtExcel->setText(opt("EAWRFTemplate"));
    txtFileName->setText(opt("EAWRFFile"));
    chkOvrWrite->setChecked(opt("EAWRFOvr") == QLatin1String("Y"));
    chkXLView->setChecked(opt("EAWRFView") == QLatin1String("Y"));
    cboPrinter->setEditText(opt("EAWRFPrn"));
    chkPreview->setChecked(opt("EAWRFPvue") == QLatin1String("Y"));
    // Brings the path tooltips and the enabled Excel controls into line with the restored values.
    setPathTips();
    chkExcel_Click();
}

// Each tooltip carries the whole path, so a path wider than its box can still be read. It is
// refreshed only on load and after browsing, not while the box is typed in.
void frmEAWR::setPathTips()
{
    const QString t = txtExcel->text();
    txtExcel->setToolTip(t.isEmpty() ? QStringLiteral(" Environment Agency Excel Template File ")
                                     : QStringLiteral(" EA Template: ") + t + QLatin1Char(' '));
    const QString f = txtFileName->text();
    txtFileName->setToolTip(f.isEmpty() ? QStringLiteral(" New EA Excel Report File Name ")
                                        : QStringLiteral(" New EA Excel Report File: ") + f + QLatin1Char(' '));
}

// Enables or disables the template, new file, overwrite and open-with-Excel controls and their
// labels together, following the tick.
void frmEAWR::chkExcel_Click()
{
    const bool on = chkExcel->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{txtExcel, cmdBrExcel, txtFileName, cmdBrFile, chkOvrWrite, chkXLView,
                                                      lblTemplate, lblNewFile})
        w->setEnabled(on);
}

void frmEAWR::cmdRun_Click()
{
    if (!datesOk({{txtFrom, QStringLiteral("From:")}, {txtTo, QStringLiteral("To:")}},
                 QStringLiteral("Environment Agency Waste Return"), false))
        return;
    // Run stays disabled while the report is produced; the guard's destructor enables it again on
    // every way out, thrown exceptions included.
    cmdRun->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{cmdRun};
    TicketSelection sel;
    sel.from = txtFrom->text();
    sel.to = txtTo->text();
    // Checked in a different order from the tipping report's Run, with the same outcome; when
    // neither In nor Out is checked, Both is used.
    sel.direction = optOut->isChecked() ? TicketDirection::Out : optIn->isChecked() ? TicketDirection::In : TicketDirection::Both;
    sel.partner = cboCuRef->currentText();
    sel.location = cboLoc->currentText();
    const ReportPlace place = ProgramReportPlace();
    {
        ui::WaitCursor wait;
        CopyTicketsForReport(place, QStringLiteral("R_EAWR"), sel);
    }
    if (chkExcel->isChecked()) {
        // The trimmed name is the one passed to the workbook writer and the one tested for
        // existence afterwards, so the two agree.
        const QString newFile = txtFileName->text().trimmed();
        frmShowMsg::StartUp(QStringLiteral("Generating EA Waste Return Spreadsheet, Please Wait...."));
        bool written = false;
        // The catch closes the please-wait window before passing the exception on, so it does not
        // stay open after a failure.
        try {
            written = TellRefusal([&] { WriteEAWRWorkbook(place, txtExcel->text().trimmed(), newFile, chkOvrWrite->isChecked()); });
        } catch (...) {
            frmShowMsg::ShutDown();
            throw;
        }
        frmShowMsg::ShutDown();
        // The new file is opened only when the writer reported success, Open with Excel is ticked
        // and the file exists on disk.
        if (written && chkXLView->isChecked() && QFileInfo::exists(newFile))
            sys::OpenDocument(newFile);
    }
    // The report runs whether or not the spreadsheet was made, with whatever printer entry is
    // chosen.
    TellRefusal([&] { RunWeighbridgeReport(place, QStringLiteral("eawr.rpt"), chkPreview->isChecked(), cboPrinter->currentText()); });
}

void frmEAWR::cmdClose_Click()
{
    auto set = [](const char* key, const QString& value) { SetOpt(gStationID, QString::fromLatin1(key), value); };
    set("EAWRFrom", txtFrom->text());
    set("EAWRFTo", txtTo->text());
    set("EAWRFIOB", optOut->isChecked() ? QStringLiteral("2") : optIn->isChecked() ? QStringLiteral("1") : QStringLiteral("3"));
    set("EAWRFCuRef", cboCuRef->currentText());
    set("EAWRFLoc", cboLoc->currentText());
    set("EAWRFXls", yn(chkExcel->isChecked(), "Y", "N"));
    set("EAWRFTemplate", txtExcel->text());
    set("EAWRFFile", txtFileName->text());
    set("EAWRFOvr", yn(chkOvrWrite->isChecked(), "Y", "N"));
    set("EAWRFView", yn(chkXLView->isChecked(), "Y", "N"));
    set("EAWRFPrn", cboPrinter->currentText());
    set("EAWRFPvue", yn(chkPreview->isChecked(), "Y", "N"));
    accept();
}

void ShowTippingReport()
{
    // Opens the tipping report dialog modally over the main window.
    showModal<frmTippRep>();
}

void ShowTipSumReport()
{
    // Opens the tipping summary dialog; its settings are stored when it closes, through done.
    showModal<frmTSReport>();
}

void ShowEAWR()
{
    // Opens the Environment Agency waste return dialog modally.
    showModal<frmEAWR>();
}

} // namespace weighbridge
