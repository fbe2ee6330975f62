/*
 * Regenerates one existing invoice for a period. The invoice number is typed or picked from the
 * invoice picker, and a lookup fills in its customer reference, invoice date and customer name;
 * Generate then runs RebuildInvoice, optionally as a dummy run, and appends its report to the log.
 * RunForm supplies the log box, the notice line, RunOnce and the log file handling, and PeriodBox
 * supplies the From and To boxes. m_loaded keeps what the lookup showed and is passed to each run,
 * and Generate is enabled only after a lookup has found an invoice.
 */
#include "invoicing/frmInvRebuild.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "invoicing/frmInvLUp.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <optional>

using namespace core;

namespace invoicing {

namespace {

// Used as the form's subject and as the title of its message boxes.
const QString kSubject = QStringLiteral("Recreate an Invoice");

// What the notice line says while the number box holds text that names no invoice.
QString NotAWholeInvoiceNumber() { return NotAWholeNumber(QStringLiteral("Invoice Number")); }

} // namespace

frmInvRebuild::frmInvRebuild(QWidget* owner) : RunForm(owner, QStringLiteral("frmInvRebuild"), kSubject)
{

    auto* fraSelect = new QGroupBox(QStringLiteral(" Select "), this);
    txtInvNo = MakeTextBox(fraSelect, QStringLiteral("txtInvNo"), 0, QStringLiteral(" Invoice Number to be Re-created "));
    txtInvNo->setAlignment(Qt::AlignCenter);
    cmdInvLU = MakeButton(fraSelect, QStringLiteral("cmdInvLU"), QStringLiteral("..."));
    cboRef = MakeComboBox(fraSelect, QStringLiteral("cboRef"), QStringLiteral(" Customer Account Reference "), 10);
    txtCustName = MakeShowBox(fraSelect, QStringLiteral("txtCustName"), QStringLiteral(" Customer Name "));
    txtCustName->setFrame(false);
    MakePeriodBox(fraSelect);
    chkDummyR = MakeCheckBox(fraSelect, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run:"));
    auto* sel = new QGridLayout(fraSelect);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("Inv:")), 0, 0);
    sel->addWidget(txtInvNo, 0, 1);
    sel->addWidget(cmdInvLU, 0, 2);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("Customer:")), 1, 0);
    sel->addWidget(cboRef, 1, 1, 1, 2);
    sel->addWidget(txtCustName, 1, 3, 1, 3);
    AddPeriodTo(sel, 2);
    sel->addWidget(chkDummyR, 3, 1);

    auto* fraRun = new QGroupBox(this);
    txtInvDt = MakeDateBox(fraRun, QStringLiteral("txtInvDt"), QStringLiteral("cmdInvDt"), cmdInvDt);
    cmdDel = MakeButton(fraRun, QStringLiteral("cmdDel"), QStringLiteral("&Zap"), QStringLiteral(" Zap / Delete Log File "));
    MakeLog(fraRun);
    cmdRun = MakeButton(fraRun, QStringLiteral("cmdRun"), QStringLiteral("&Generate"));
    cmdHelp = MakeButton(fraRun, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdExit = MakeButton(fraRun, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    auto* run = new QGridLayout(fraRun);
    run->addWidget(MakeLabel(fraRun, QStringLiteral("Inv Date:")), 0, 0);
    run->addWidget(txtInvDt, 0, 1);
    run->addWidget(cmdInvDt, 0, 2);
    run->addWidget(cmdDel, 0, 3);
    run->addWidget(txtDisp, 1, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdRun, cmdHelp, cmdExit})
        buttons->addWidget(b);
    run->addLayout(buttons, 2, 0, 1, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(fraSelect);
    top->addWidget(fraRun);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(txtLog, 1);
    resize(ui::TwipsToPixels(11500), ui::TwipsToPixels(8000));

    // textEdited fires only for the user's typing, not for setText, which is why cmdInvLU_Click
    // calls LoadInvoiceToRebuild itself after setting the number.
    ui::Connect(txtInvNo, &QLineEdit::textEdited, this, [this] { LoadInvoiceToRebuild(); });
    ui::Connect(cmdInvLU, &QPushButton::clicked, this, [this] { cmdInvLU_Click(); });

    ConnectRunFrame(cmdRun, cmdDel, cmdHelp, cmdExit, QStringLiteral("Recreate an  Invoices"), [this] { cmdRun_Click(); });

    // Form_Load
    ui::WaitCursor wait;
    {
        // Reference text in CuRef order, with CustomersNo kept as item data; no item is selected
        // afterwards, so the box starts empty.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), false);
        cboRef->setCurrentIndex(-1);
    }
    // Generate stays off until a lookup finds an invoice.
    cmdRun->setEnabled(false);
    OpenLogFile(QStringLiteral("InvRebuild.Log"));
}

void frmInvRebuild::LoadInvoiceToRebuild()
{
    // Read as a ticket box is: "1,234" is invoice 1234, and "7x", "7.4" or "7 OR 1=1" name no
    // invoice at all, not invoice 7.
    const std::optional<int32_t> n = WholeTicketNumber(txtInvNo->text());
    // Every edit first clears the found values and m_loaded, so a failed or partial lookup keeps
    // nothing from the invoice shown before.
    cmdRun->setEnabled(false);
    cboRef->setEditText(QString());
    txtInvDt->clear();
    txtCustName->clear();
    txtCustName->setToolTip(QString());
    m_loaded = LoadedInvoice();
    // Told on the notice line while it stands: a box at each key would stop the typing, and "1,"
    // on the way to "1,234" is no mistake yet.
    if (!n)
        txtDisp->setText(NotAWholeInvoiceNumber());
    else if (txtDisp->text() == NotAWholeInvoiceNumber())
        txtDisp->clear();
    // Both an unreadable number and 0 stop here, before the database is read.
    if (!n || *n == 0)
        return;
    ui::WaitCursor wait;
    const auto found = FindInvoiceToRebuild(*gDB, *n);
    if (!found)
        return;
    cmdRun->setEnabled(true);
    cboRef->setEditText(found->acRef);
    txtInvDt->setText(found->invoiceDate);
    txtCustName->setText(found->name);
    txtCustName->setToolTip(QStringLiteral(" ") + found->name + QStringLiteral(" "));
    // Read back from the widgets just filled, so m_loaded holds exactly what the form shows.
    m_loaded = {cboRef->currentText(), txtInvDt->text(), txtCustName->text()};
}

void frmInvRebuild::cmdInvLU_Click()
{
    const int32_t n = frmInvLUp::GetInvoice();
    // The picker returns 0 when cancelled; anything not above zero changes nothing.
    if (n <= 0)
        return;
    txtInvNo->setText(QString::number(n));
    LoadInvoiceToRebuild();
}

void frmInvRebuild::cmdRun_Click()
{
    // Text that names no invoice rebuilds none, and a date that cannot be one is refused, before
    // anything runs.
    const std::optional<int32_t> n = WholeTicketNumber(txtInvNo->text());
    // Checked again at run time, since Generate can still be enabled while the box holds text that
    // names no invoice.
    if (!n) {
        ui::MsgBox(NotAWholeInvoiceNumber(), ui::vbExclamation, kSubject);
        txtInvNo->setFocus();
        return;
    }
    // All three dates are checked together, each under its label, and nothing runs if any is
    // refused.
    if (!DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}, {txtInvDt, "Inv Date:"}}))
        return;
    RebuildParams p;
    p.number = *n;
    p.from = txtFrom->text();
    p.to = txtTo->text();
    p.invoiceDate = txtInvDt->text();
    p.customer = cboRef->currentText();
    p.dummy = chkDummyR->isChecked();
    p.loaded = m_loaded;
    RunResult result;
    // When RunOnce refuses the run, nothing is logged and m_ran is left as it is.
    if (!RunOnce([&] { result = RebuildInvoice(ProgramPlace(), p, PaintedProgress()); }))
        return;
    AppendLog(result.log);
    // m_ran is only ever set here, never cleared, so a single run is enough for Close to write the
    // log.
    if (result.ran)
        m_ran = true;
    ShowLogEnd();
}

void frmInvRebuild::cmdExit_Click()
{
    // The form stays open when writing the log is refused.
    if (!WriteLogFileIfRan())
        return;
    accept();
}

} // namespace invoicing
