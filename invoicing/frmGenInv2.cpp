/*
 * Generates invoices for a period: the user picks Credit or House accounts, optionally one
 * customer, and options such as Excl Paid, Dummy Run and Inv Per Ticket. At construction the
 * stored settings are loaded, the invoice date is set to today, the customer box is filled with
 * account customers, and GenInv.Log is opened. A run checks the three dates, builds RunParams,
 * picks a GeneratorKind from the account type and the per-ticket flag, and calls Generate inside
 * RunOnce, with progress painted into lblStatus. Close saves the settings first and then writes
 * the log.
 */
#include "invoicing/frmGenInv2.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QCloseEvent>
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
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace core;

namespace invoicing {

namespace {

const QString kSubject = QStringLiteral("Generate Invoices");
const QString kGlobal = QStringLiteral("#Global");

// Uses the same dd/MM/yyyy form as the period and invoice date boxes.
QString Today() { return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

frmGenInv2::frmGenInv2(QWidget* owner) : RunForm(owner, QStringLiteral("frmGenInv2"), kSubject)
{

    auto* fraSelect = new QGroupBox(QStringLiteral(" Select "), this);
    MakePeriodBox(fraSelect);
    optTrade = new QRadioButton(QStringLiteral("Credit A/C"), fraSelect);
    optTrade->setObjectName(QStringLiteral("optTrade"));
    optHouse = new QRadioButton(QStringLiteral("House A/C"), fraSelect);
    optHouse->setObjectName(QStringLiteral("optHouse"));
    lblRef = MakeLabel(fraSelect, QStringLiteral("Customer:"), QStringLiteral("lblRef"));
    cboRef = MakeComboBox(fraSelect, QStringLiteral("cboRef"), QStringLiteral(" Customer Account Reference "), 10);
    chkExclPaid = MakeCheckBox(fraSelect, QStringLiteral("chkExclPaid"), QStringLiteral("Excl Paid:"),
                               QStringLiteral(" Exclude tickets that have already been paid ? "));
    chkDummyR = MakeCheckBox(fraSelect, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run:"));
    chkInvPerTkt = MakeCheckBox(fraSelect, QStringLiteral("chkInvPerTkt"), QStringLiteral("Inv Per Ticket:"),
                                QStringLiteral(" Generate an Invoice for every Ticket "));
    auto* sel = new QGridLayout(fraSelect);
    AddPeriodTo(sel, 0);
    sel->addWidget(optTrade, 1, 1);
    sel->addWidget(optHouse, 1, 4);
    sel->addWidget(lblRef, 2, 0);
    sel->addWidget(cboRef, 2, 1, 1, 2);
    sel->addWidget(chkExclPaid, 3, 1);
    sel->addWidget(chkDummyR, 3, 4);
    sel->addWidget(chkInvPerTkt, 4, 1);

    QGroupBox* fraRun = MakeRunFrame(txtInvDt, cmdInvDt, cmdRun, cmdDel, cmdHelp, cmdExit);

    lblStatus = MakeLabel(this, QString(), QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setStyleSheet(QStringLiteral("color: blue"));

    auto* top = new QHBoxLayout;
    top->addWidget(fraSelect);
    top->addWidget(fraRun);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(lblStatus);
    all->addWidget(txtLog, 1);
    resize(ui::TwipsToPixels(11000), ui::TwipsToPixels(8000));

    // The customer filter applies only to Credit accounts, so both radio buttons refresh its
    // enabled state.
    ui::Connect(optTrade, &QRadioButton::clicked, this, [this] { EnableCustomerFilter(); });
    ui::Connect(optHouse, &QRadioButton::clicked, this, [this] { EnableCustomerFilter(); });

    ConnectRunFrame(cmdRun, cmdDel, cmdHelp, cmdExit, kSubject, [this] { cmdRun_Click(); });

    // Form_Load
    ui::WaitCursor wait;
    showSettings();
    // Excl Paid is not a stored setting and always starts ticked.
    chkExclPaid->setChecked(true);
    txtInvDt->setText(Today());
    {
        // Only customers whose Account field is true are listed; the box shows CuRef and keeps
        // CustomersNo, and index -1 leaves no customer chosen at the start.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE Account ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), true);
        cboRef->setCurrentIndex(-1);
    }
    OpenLogFile(QStringLiteral("GenInv.Log"));
}

void frmGenInv2::showSettings()
{
    const auto flag = [](const QCheckBox* box) { return [box] { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }; };
    txtFrom->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenInv2From"), QStringLiteral("From"), [this] { return txtFrom->text(); }));
    txtTo->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenInv2To"), QStringLiteral("To"), [this] { return txtTo->text(); }));
    const QDate today = QDate::currentDate();
    // An empty From defaults to the first day of the current month; month and year are not
    // zero-padded, so March gives "01/3/" followed by the year.
    if (txtFrom->text().isEmpty())
        txtFrom->setText(QStringLiteral("01/%1/%2").arg(today.month()).arg(today.year()));
    if (txtTo->text().isEmpty())
        txtTo->setText(Today());
    const QString trade = m_settings.Read(*gDB, kGlobal, QStringLiteral("GenInv2Trade"), QStringLiteral("Credit A/C or House A/C"),
                                          [this] { return optTrade->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); });
    (SettingFlag(trade) ? optTrade : optHouse)->setChecked(true);
    chkDummyR->setChecked(SettingFlag(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenInv2DummyRun"), QStringLiteral("Dummy Run"), flag(chkDummyR))));
    chkInvPerTkt->setChecked(
        SettingFlag(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenInv2InvPerTkt"), QStringLiteral("Inv Per Ticket"), flag(chkInvPerTkt))));
    // Brings the customer box in line with the account type just loaded.
    EnableCustomerFilter();
    // What the form shows by itself (the period's defaults) is no change: Close stores only the
    // user's.
    m_settings.Remember();
}

void frmGenInv2::EnableCustomerFilter()
{
    lblRef->setEnabled(optTrade->isChecked());
    cboRef->setEnabled(optTrade->isChecked());
}

void frmGenInv2::cmdRun_Click()
{
    // A date that cannot be one is refused before anything runs; empty period boxes leave the
    // generators to do nothing, as they always have.
    if (!DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}, {txtInvDt, "Inv Date:"}}))
        return;
    const RunParams p = GenerateParams(*this, txtInvDt, cboRef, chkExclPaid, chkDummyR);
    // Chooses the generator from the two flags alone, so the customer box has no effect on which
    // kind runs.
    const GeneratorKind kind = GeneratorFor(optTrade->isChecked(), chkInvPerTkt->isChecked());

    RunResult result;
    // A false return from RunOnce means nothing ran, and no log or flag changes.
    if (!RunOnce([&] { result = Generate(ProgramPlace(), kind, p, PaintedProgress(lblStatus)); }))
        return;
    if (!result.log.isEmpty())
        AppendLog(result.log);
    // Only a run that reports having run marks the form, so Close writes the log only after real
    // work.
    if (result.ran)
        m_ran = true;
    // Only these two kinds scroll the log box to its end after a run.
    if (kind == GeneratorKind::AccountByCustomer || kind == GeneratorKind::HouseForPeriod)
        ShowLogEnd();
}

void frmGenInv2::cmdExit_Click()
{
    // No close while a run goes on.
    if (m_running)
        return;
    // A refused save keeps the form open, with its settings and its log.
    if (!SaveSettings([this] { showSettings(); }) || !WriteLogFileIfRan())
        return;
    accept();
}

} // namespace invoicing
