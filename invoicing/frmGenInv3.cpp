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

const QString kGlobal = QStringLiteral("#Global");

} // namespace

frmGenInv3::frmGenInv3(QWidget* owner) : RunForm(owner, QStringLiteral("frmGenInv3"), QStringLiteral("Generate Invoices"))
{
    auto* fraSelect = new QGroupBox(QStringLiteral(" Select "), this);
    txtFrom = MakeDateBox(fraSelect, QStringLiteral("txtFrom"), QStringLiteral("cmdDFrLUp"), cmdDFrLUp);
    txtTo = MakeDateBox(fraSelect, QStringLiteral("txtTo"), QStringLiteral("cmdDToLUp"), cmdDToLUp);
    lblRef = MakeLabel(fraSelect, QStringLiteral("Customer:"), QStringLiteral("lblRef"));
    cboRef = MakeComboBox(fraSelect, QStringLiteral("cboRef"), QStringLiteral(" Customer Account Reference "), 10);
    chkExclPaid = MakeCheckBox(fraSelect, QStringLiteral("chkExclPaid"), QStringLiteral("Excl Paid:"),
                               QStringLiteral(" Exclude tickets that have already been paid ? "));
    chkDummyR = MakeCheckBox(fraSelect, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run:"));
    auto* sel = new QGridLayout(fraSelect);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("From:")), 0, 0);
    sel->addWidget(txtFrom, 0, 1);
    sel->addWidget(cmdDFrLUp, 0, 2);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("To:")), 0, 3);
    sel->addWidget(txtTo, 0, 4);
    sel->addWidget(cmdDToLUp, 0, 5);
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

    connect(cmdRun, &QPushButton::clicked, this, [this] { InvoiceAccountOrdersByDelivery(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { ZapLog(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Invoice Account Tickets")));
    ui::WaitCursor wait;
    m_noRunYet = true;
    txtFrom->setText(GetOpt(kGlobal, QStringLiteral("InvAccTikFrom")));
    txtTo->setText(GetOpt(kGlobal, QStringLiteral("InvAccTikTo")));
    chkDummyR->setChecked(SettingFlag(GetOpt(kGlobal, QStringLiteral("GenInv2DummyRun"))));
    chkExclPaid->setChecked(true);
    txtInvDt->setText(vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")));
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE Account ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), false);
        cboRef->setCurrentIndex(-1);
    }
    OpenLogFile(QStringLiteral("GenInv.Log"));
}

void frmGenInv3::InvoiceAccountOrdersByDelivery()
{
    if (m_running || !DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}, {txtInvDt, "Inv Date:"}}))
        return;
    RunParams p;
    p.from = txtFrom->text();
    p.to = txtTo->text();
    p.invoiceDate = txtInvDt->text();
    p.customer = cboRef->currentText().trimmed();
    p.excludePaid = chkExclPaid->isChecked();
    p.dummy = chkDummyR->isChecked();
    // The run is one transaction on the program's connection: the notice line is painted
    // without taking user input meanwhile.
    Progress progress;
    progress.notice = [this](const QString& text) {
        txtDisp->setText(text);
        txtDisp->repaint();
    };
    m_running = true;
    cmdRun->setEnabled(false);
    struct Done {
        frmGenInv3* f;
        ~Done()
        {
            f->m_running = false;
            f->cmdRun->setEnabled(true);
        }
    } done{this};
    RunResult result;
    {
        ui::WaitCursor wait;
        try {
            result = Generate(GeneratorKind::AccountByDelivery, p, progress);
        } catch (const RunRefused& e) {
            wait.restore();
            ui::MsgBox(e.text(), ui::vbExclamation, m_subject);
            return;
        }
    }
    if (!result.log.isEmpty())
        AppendLog(result.log);
    if (result.ran) {
        m_noRunYet = false;
        txtLog->setFocus();
        txtLog->moveCursor(QTextCursor::End);
    }
}

void frmGenInv3::SaveAccTicketSettings()
{
    SetOpt(kGlobal, QStringLiteral("InvAccTikFrom"), txtFrom->text());
    SetOpt(kGlobal, QStringLiteral("InvAccTikTo"), txtTo->text());
    if (!m_noRunYet)
        WriteLogFile();
}

void frmGenInv3::cmdExit_Click()
{
    if (m_running)
        return;
    SaveAccTicketSettings();
    accept();
}

} // namespace invoicing
