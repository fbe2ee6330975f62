/*
 * Collects a number range, a mode, a file name and the fallback nominal code into an ExportRequest
 * and hands the whole run to invoicing::ExportInvoices, which writes the file and marks the
 * invoices; the form only shows the outcome, its log lines and its message. The constructor builds
 * and wires the widgets, then loads the stored options, opens ExpInv.Log, shows the export file
 * and fills the range. During a run SetRunning leaves only Cancel live, and Cancel only sets
 * m_cancel, which the progress callback hands back after each written line. After each Export the
 * file name is saved and the range is read again, and Close saves the options before writing the
 * log.
 */
#include "invoicing/frmExpInv.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/settings.h"
#include "db/db.h"
#include "invoicing/export.h"
#include "invoicing/runform.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace invoicing {

namespace {

const QString kSubject = QStringLiteral("Export Invoices");
const QString kGlobal = QStringLiteral("#Global");

// Options are stored as "1" or "0" text; showOptions reads them back as on when vb::Val of the
// text is non-zero.
QString Flag(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

frmExpInv::frmExpInv(QWidget* owner) : RunForm(owner, QStringLiteral("frmExpInv"), kSubject)
{
    auto* fra = new QGroupBox(QStringLiteral(" Invoice Range "), this);
    txtInvFrom = MakeTextBox(fra, QStringLiteral("txtInvFrom"));
    txtInvFrom->setAlignment(Qt::AlignRight);
    txtInvTo = MakeTextBox(fra, QStringLiteral("txtInvTo"));
    txtInvTo->setAlignment(Qt::AlignRight);
    optPrnNEW = new QRadioButton(QStringLiteral("New ONLY"), fra);
    optPrnNEW->setObjectName(QStringLiteral("optPrnNEW"));
    optPrnReprint = new QRadioButton(QStringLiteral("Re-export"), fra);
    optPrnReprint->setObjectName(QStringLiteral("optPrnReprint"));
    lblLInvNo = MakeLabel(fra, QStringLiteral("N/A"), QStringLiteral("lblLInvNo"));
    lblHInvNo = MakeLabel(fra, QStringLiteral("N/A"), QStringLiteral("lblHInvNo"));
    txtFilename = MakeTextBox(fra, QStringLiteral("txtFilename"));
    cmdBrowse = MakeButton(fra, QStringLiteral("cmdBrowse"), QStringLiteral("..."));
    cmdDel = MakeButton(fra, QStringLiteral("cmdDel"), QStringLiteral("&Zap"), QStringLiteral(" Zap / Delete Log File "));
    chkExpPayments = MakeCheckBox(fra, QStringLiteral("chkExpPayments"), QStringLiteral("Export Payments"),
                                  QStringLiteral(" Export Payment Details to Sage "));
    chkLumpSum = MakeCheckBox(fra, QStringLiteral("chkLumpSum"), QStringLiteral("Lump Sum"),
                              QStringLiteral(" Export All Payments as a Single Lump Sum ? "));
    lblStatus = MakeLabel(fra, QString(), QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    cmdHelp = MakeButton(fra, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRun = MakeButton(fra, QStringLiteral("cmdRun"), QStringLiteral("&Export"));
    cmdCancel = MakeButton(fra, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Only a run enables Cancel, through SetRunning.
    cmdCancel->setEnabled(false);
    cmdExit = MakeButton(fra, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    txtLog = MakeLogBox(this, QStringLiteral("txtLog"));

    auto* g = new QGridLayout(fra);
    g->addWidget(MakeLabel(fra, QStringLiteral("From:"), QStringLiteral("lblInvFrom")), 0, 0);
    g->addWidget(txtInvFrom, 0, 1);
    g->addWidget(MakeLabel(fra, QStringLiteral("To:"), QStringLiteral("lblInvTo")), 0, 2);
    g->addWidget(txtInvTo, 0, 3);
    g->addWidget(optPrnNEW, 0, 4);
    g->addWidget(optPrnReprint, 0, 5);
    g->addWidget(MakeLabel(fra, QStringLiteral("Lowest Invoice No:"), QStringLiteral("Label3")), 1, 0, 1, 2);
    g->addWidget(lblLInvNo, 1, 2);
    g->addWidget(MakeLabel(fra, QStringLiteral("Highest Invoice No:"), QStringLiteral("Label4")), 1, 3, 1, 2);
    g->addWidget(lblHInvNo, 1, 5);
    g->addWidget(MakeLabel(fra, QStringLiteral("File:"), QStringLiteral("Label5")), 2, 0);
    g->addWidget(txtFilename, 2, 1, 1, 4);
    g->addWidget(cmdBrowse, 2, 5);
    g->addWidget(chkExpPayments, 3, 1, 1, 2);
    g->addWidget(chkLumpSum, 3, 3, 1, 2);
    g->addWidget(cmdDel, 3, 5);
    g->addWidget(lblStatus, 4, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdHelp, cmdRun, cmdCancel, cmdExit})
        buttons->addWidget(b);
    g->addLayout(buttons, 5, 0, 1, 6);
    auto* all = new QVBoxLayout(this);
    all->addWidget(fra);
    all->addWidget(txtLog, 1);
    resize(ui::TwipsToPixels(10000), ui::TwipsToPixels(7500));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Switching mode reads the range again, since the lowest and highest numbers differ between
    // new-only and all invoices; the range boxes themselves are refilled only when they read 0, so
    // a typed range survives the switch.
    ui::Connect(optPrnNEW, &QRadioButton::clicked, this, [this] { GetExpInvRange(true); });
    ui::Connect(optPrnReprint, &QRadioButton::clicked, this, [this] { GetExpInvRange(true); });
    // Lump Sum only has a meaning with Export Payments, so it follows that box on each click;
    // showOptions sets the same state at load.
    ui::Connect(chkExpPayments, &QCheckBox::clicked, this, [this] { chkLumpSum->setEnabled(chkExpPayments->isChecked()); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    // Cancel only raises the flag: the run sees it when the progress callback next returns it, so
    // the line being written is finished first.
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    ui::Connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    ui::Connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::InstallFormBehaviour(this); // boxes select their whole text on entry

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(kSubject));
    // When the global ExportPayments option reads 0 both payment boxes are hidden, though
    // showOptions still loads their stored values.
    const bool payments = vb::Val(GetOpt(kGlobal, QStringLiteral("ExportPayments"))) != 0;
    chkExpPayments->setVisible(payments);
    chkLumpSum->setVisible(payments);
    showOptions();
    OpenLogFile(QStringLiteral("ExpInv.Log"));
    showExportFile();
    // Both members start at 0, so this unforced call still reads the range from the database.
    GetExpInvRange(false);
    m_cancel = false;
}

void frmExpInv::showOptions()
{
    // The lambda gives Read the box's state in the same "1"/"0" form that Flag produces.
    chkExpPayments->setChecked(
        vb::Val(m_settings.Read(*gDB, kGlobal, QStringLiteral("ExpInvPayments"), QStringLiteral("Export Payments"), [this] { return Flag(chkExpPayments); }))
        != 0);
    chkLumpSum->setChecked(
        vb::Val(m_settings.Read(*gDB, kGlobal, QStringLiteral("ExpInvLumpSum"), QStringLiteral("Lump Sum"), [this] { return Flag(chkLumpSum); })) != 0);
    // Same rule as the Export Payments click: Lump Sum is usable only while payments are exported.
    chkLumpSum->setEnabled(chkExpPayments->isChecked());
    // The stored values just shown count as no change, so Close stores only what the user alters
    // after this.
    m_settings.Remember();
}

void frmExpInv::showExportFile()
{
    QString file = m_exportFile.Read(*gDB, kGlobal, QStringLiteral("ExportFile"), QStringLiteral("Export File"),
                                     [this] { return txtFilename->text(); });
    // An empty global export file falls back to this station's own ExportFile option.
    if (file.isEmpty())
        file = GetOpt(gStationID, QStringLiteral("ExportFile"));
    txtFilename->setText(file);
    m_exportFile.Remember();
}

void frmExpInv::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // Esc is the Cancel button's: it stops a run and never closes the form.
        if (e->key() == Qt::Key_Escape) {
            if (cmdCancel->isEnabled())
                cmdCancel->click();
            return;
        }
        QDialog::keyPressEvent(e);
    });
}

void frmExpInv::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // A log refused keeps the form open.
        if (!m_running && !WriteLogFileIfRan()) {
            e->ignore();
            return;
        }
        RunForm::closeEvent(e);
    });
}

void frmExpInv::GetExpInvRange(bool forced)
{
    // Unforced calls reuse the cached numbers unless both are 0; a forced call reads the database
    // again, for instance after New ONLY invoices were marked, when the lowest new number moves
    // up, or becomes 0 when none are left.
    if (forced || (m_lowest == 0 && m_highest == 0)) {
        const auto [lo, hi] = ExportRange(*gDB, optPrnNEW->isChecked());
        m_lowest = lo;
        m_highest = hi;
    }
    lblLInvNo->setText(vb::Format(double(m_lowest), QStringLiteral("#,###")));
    lblHInvNo->setText(vb::Format(double(m_highest), QStringLiteral("#,###")));
    // Only a box that is empty or reads as 0 is filled, so a range the user typed is kept.
    if (vb::Val(txtInvFrom->text()) == 0)
        txtInvFrom->setText(QString::number(m_lowest));
    if (vb::Val(txtInvTo->text()) == 0)
        txtInvTo->setText(QString::number(m_highest));
}

void frmExpInv::SetRunning(bool running)
{
    // While a run goes on only Cancel is live: no second run, no closing, no Zap or Browse.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRun, cmdExit, cmdDel, cmdBrowse, txtInvFrom, txtInvTo,
                                                      optPrnNEW, optPrnReprint, txtFilename})
        w->setEnabled(!running);
    cmdCancel->setEnabled(running);
    // The flag is cleared when a run ends, so a Cancel click that arrives late cannot stop the
    // next run.
    if (!running)
        m_cancel = false;
}

void frmExpInv::cmdRun_Click()
{
    // A missing file name is refused before anything runs, and nothing is saved or read again.
    if (txtFilename->text().isEmpty()) {
        lblStatus->setText(QStringLiteral("Missing Export File Name !"));
        txtFilename->setFocus();
        return;
    }
    ExportInvoices();
    // The file name is kept for every station only when changed here, and never over another
    // station's since it was read.
    m_exportFile.Save(*gDB, gStationID, kSubject, [this] { showExportFile(); });
    // Marking changes which invoices count as new, so the range shown is read again after every
    // Export.
    GetExpInvRange(true);
}

void frmExpInv::ExportInvoices()
{
    ExportRequest r;
    r.from = txtInvFrom->text();
    r.to = txtInvTo->text();
    r.newOnly = optPrnNEW->isChecked();
    r.file = txtFilename->text();
    // Used for a line whose customer and skip type give no nominal code.
    r.nominal = gAcNomCode;
    r.logPath = logPath();
    r.now = vb::Now();
    // An invoice exported before goes to the accounts again only when the user says so.
    r.reexport = [](const std::vector<int32_t>& before) {
        QStringList numbers;
        for (size_t i = 0; i < before.size() && i < 10; ++i)
            numbers << QString::number(before[i]);
        if (before.size() > 10)
            numbers << QStringLiteral("...");
        const QString text = before.size() == 1
            ? QStringLiteral("Invoice %1 has been exported before.\n\nExport it again ?").arg(numbers.first())
            : QStringLiteral("%1 of these invoices have been exported before: %2\n\nExport them again ?")
                  .arg(before.size())
                  .arg(numbers.join(QStringLiteral(", ")));
        return ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, kSubject) == ui::vbYes;
    };
    r.progress = [this](const QString& status) {
        lblStatus->setText(status);
        // Without this pass of the event loop the Cancel click would not be handled until the run
        // ended.
        ui::DoEvents(); // Cancel is seen here
        return m_cancel;
    };
    // Reset so that a click made before this run cannot cancel it.
    m_cancel = false;
    ExportResult result;
    // A false return from RunOnce ends here with no status, log or message shown.
    if (!RunOnce([&] {
            lblStatus->setText(QStringLiteral("Exporting ...."));
            result = invoicing::ExportInvoices(*gDB, r);
        }))
        return;
    // BadRange, NoInvoices and Declined return without logging, since nothing was attempted;
    // Exported, Cancelled, Conflict and Failed all fall through to the log, so failed and
    // cancelled runs are recorded as well.
    switch (result.outcome) {
    case ExportResult::BadRange:
        lblStatus->clear();
        ui::MsgBox(result.message, ui::vbInformation, gAppTitle);
        return;
    case ExportResult::NoInvoices:
    case ExportResult::Declined:
        lblStatus->setText(QStringLiteral("No Invoices Exported !"));
        return;
    case ExportResult::Exported:
        lblStatus->setText(QStringLiteral("Exported: %1 Invoices").arg(result.invoices));
        break;
    case ExportResult::Cancelled:
        lblStatus->setText(QStringLiteral("Export Cancelled: No Invoices Exported !"));
        break;
    case ExportResult::Conflict:
    case ExportResult::Failed:
        lblStatus->setText(QStringLiteral("No Invoices Exported !"));
        break;
    }
    // Marks that a run happened, so Close writes the log file.
    m_ran = true;
    AppendLog(result.log);
    txtLog->moveCursor(QTextCursor::End);
    if (!result.message.isEmpty())
        ui::MsgBox(result.message, ui::vbExclamation, MakeCaption(kSubject));
}

void frmExpInv::cmdExit_Click()
{
    // No close while a run goes on.
    if (m_running)
        return;
    // A refused save keeps the form open, with its options and its log.
    if (!SaveSettings([this] { showOptions(); }) || !WriteLogFileIfRan())
        return;
    accept();
}

void frmExpInv::cmdDel_Click()
{
    const QString notice = ZapLogFile(logPath(), kSubject, txtLog);
    // An empty notice means the log was not zapped, and nothing else changes.
    if (notice.isEmpty())
        return;
    LogZapped();
    lblStatus->setText(notice);
}

void frmExpInv::cmdBrowse_Click()
{
    // The dialog starts in the folder of the current file name; an empty path leaves the name as
    // it was.
    const QString path = ui::GetSaveFileName(QStringLiteral("Select file to Export to"), PathPart(txtFilename->text()),
                                             QStringLiteral("Comma Seperated File (*.csv)|*.csv"));
    if (!path.isEmpty())
        txtFilename->setText(path);
}

} // namespace invoicing
