/*
 * Builds the Invoice Account Tickets form: a period box, a combo of account customers, Excl Paid
 * and Dummy Run ticks, and a run frame above the log, which is loaded from GenInv.Log. Generate
 * checks the three dates, gathers the choices through GenerateParams and runs the
 * AccountByDelivery generator once, then appends its report to the log. The period is read from
 * the stored settings at opening and then remembered. Close saves the period changed on screen and
 * then goes through WriteLogFileIfRan; a refused save keeps the form open.
 */
#include "invoicing/frmGenInv3.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace core;

namespace invoicing {

namespace {

// Section name under which this form reads and saves its settings.
const QString kGlobal = QStringLiteral("#Global");

} // namespace

frmGenInv3::frmGenInv3(QWidget* owner) : RunForm(owner, QStringLiteral("frmGenInv3"), QStringLiteral("Generate Invoices"))
{
    auto* fraSelect = new QGroupBox(QStringLiteral(" Select "), this);
    MakePeriodBox(fraSelect);
    lblRef = MakeLabel(fraSelect, QStringLiteral("Customer:"), QStringLiteral("lblRef"));
    cboRef = MakeComboBox(fraSelect, QStringLiteral("cboRef"), QStringLiteral(" Customer Account Reference "), 10);
    chkExclPaid = MakeCheckBox(fraSelect, QStringLiteral("chkExclPaid"), QStringLiteral("Excl Paid:"),
                               QStringLiteral(" Exclude tickets that have already been paid ? "));
    chkDummyR = MakeCheckBox(fraSelect, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run:"));
    auto* sel = new QGridLayout(fraSelect);
    AddPeriodTo(sel, 0);
    sel->addWidget(lblRef, 1, 0);
    sel->addWidget(cboRef, 1, 1, 1, 2);
    sel->addWidget(chkExclPaid, 2, 1);
    sel->addWidget(chkDummyR, 2, 4);

    QGroupBox* fraRun = MakeRunFrame(txtInvDt, cmdInvDt, cmdRun, cmdDel, cmdHelp, cmdExit);

    auto* top = new QHBoxLayout;
    top->addWidget(fraSelect);
    top->addWidget(fraRun);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(txtLog, 1);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(ui::TwipsToPixels(9975), ui::TwipsToPixels(7605));

    // Generate reaches InvoiceAccountOrdersByDelivery only through this lambda, and the help text
    // given here names the form.
    ConnectRunFrame(cmdRun, cmdDel, cmdHelp, cmdExit, QStringLiteral("Invoice Account Tickets"), [this] { InvoiceAccountOrdersByDelivery(); });

    // Form_Load
    ui::WaitCursor wait;
    showSettings();
    // Dummy Run starts from the GenInv2DummyRun option. Excl Paid always starts ticked and is not
    // stored.
    chkDummyR->setChecked(SettingFlag(GetOpt(kGlobal, QStringLiteral("GenInv2DummyRun"))));
    chkExclPaid->setChecked(true);
    txtInvDt->setText(vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")));
    {
        // Only customers flagged Account are offered. The index is then cleared, so no customer is
        // chosen at opening.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE Account ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), false);
        cboRef->setCurrentIndex(-1);
    }
    OpenLogFile(QStringLiteral("GenInv.Log"));
}

void frmGenInv3::InvoiceAccountOrdersByDelivery()
{
    // If any of the three boxes does not hold a date, nothing is generated.
    if (!DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}, {txtInvDt, "Inv Date:"}}))
        return;
    const RunParams p = GenerateParams(*this, txtInvDt, cboRef, chkExclPaid, chkDummyR);
    RunResult result;
    // When RunOnce returns false, the log and m_ran stay as they were.
    if (!RunOnce([&] { result = Generate(ProgramPlace(), GeneratorKind::AccountByDelivery, p, PaintedProgress()); }))
        return;
    // An empty report adds nothing to the log.
    if (!result.log.isEmpty())
        AppendLog(result.log);
    // m_ran is set only when the result says the run took place, so WriteLogFileIfRan at Close
    // depends on it.
    if (result.ran) {
        m_ran = true;
        ShowLogEnd();
    }
}

void frmGenInv3::showSettings()
{
    txtFrom->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("InvAccTikFrom"), QStringLiteral("From"), [this] { return txtFrom->text(); }));
    txtTo->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("InvAccTikTo"), QStringLiteral("To"), [this] { return txtTo->text(); }));
    // Remember comes after both limits are shown, so it covers the pair. Each lambda gives Read
    // the value currently on screen.
    m_settings.Remember();
}

bool frmGenInv3::SaveAccTicketSettings()
{
    // A refused save keeps the form open, with its settings and its log.
    return SaveSettings([this] { showSettings(); }) && WriteLogFileIfRan();
}

void frmGenInv3::cmdExit_Click()
{
    // While a run is going, Close does nothing. Otherwise the settings and the log must both save
    // before the dialog is accepted.
    if (m_running || !SaveAccTicketSettings())
        return;
    accept();
}

} // namespace invoicing
