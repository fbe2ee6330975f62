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

QString Today() { return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

frmGenInv2::frmGenInv2(QWidget* owner) : RunForm(owner, QStringLiteral("frmGenInv2"), kSubject)
{

    auto* fraSelect = new QGroupBox(QStringLiteral(" Select "), this);
    txtFrom = MakeDateBox(fraSelect, QStringLiteral("txtFrom"), QStringLiteral("cmdDFrLUp"), cmdDFrLUp);
    txtTo = MakeDateBox(fraSelect, QStringLiteral("txtTo"), QStringLiteral("cmdDToLUp"), cmdDToLUp);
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
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("From:")), 0, 0);
    sel->addWidget(txtFrom, 0, 1);
    sel->addWidget(cmdDFrLUp, 0, 2);
    sel->addWidget(MakeLabel(fraSelect, QStringLiteral("To:")), 0, 3);
    sel->addWidget(txtTo, 0, 4);
    sel->addWidget(cmdDToLUp, 0, 5);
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

    connect(optTrade, &QRadioButton::clicked, this, [this] { EnableCustomerFilter(); });
    connect(optHouse, &QRadioButton::clicked, this, [this] { EnableCustomerFilter(); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { ZapLog(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(kSubject));
    ui::WaitCursor wait;
    m_noRunYet = true;
    txtFrom->setText(GetOpt(kGlobal, QStringLiteral("GenInv2From")));
    txtTo->setText(GetOpt(kGlobal, QStringLiteral("GenInv2To")));
    const QDate today = QDate::currentDate();
    if (txtFrom->text().isEmpty())
        txtFrom->setText(QStringLiteral("01/%1/%2").arg(today.month()).arg(today.year()));
    if (txtTo->text().isEmpty())
        txtTo->setText(Today());
    if (SettingFlag(GetOpt(kGlobal, QStringLiteral("GenInv2Trade"))))
        optTrade->setChecked(true);
    else
        optHouse->setChecked(true);
    chkDummyR->setChecked(SettingFlag(GetOpt(kGlobal, QStringLiteral("GenInv2DummyRun"))));
    chkExclPaid->setChecked(true);
    EnableCustomerFilter();
    txtInvDt->setText(Today());
    chkInvPerTkt->setChecked(SettingFlag(GetOpt(kGlobal, QStringLiteral("GenInv2InvPerTkt"))));
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE Account ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), true);
        cboRef->setCurrentIndex(-1);
    }
    OpenLogFile(QStringLiteral("GenInv.Log"));
}

void frmGenInv2::EnableCustomerFilter()
{
    lblRef->setEnabled(optTrade->isChecked());
    cboRef->setEnabled(optTrade->isChecked());
}

void frmGenInv2::cmdRun_Click()
{
    if (m_running)
        return;
    // A date that cannot be one is refused before anything runs; empty period boxes leave the
    // generators to do nothing, as they always have.
    if (!DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}, {txtInvDt, "Inv Date:"}}))
        return;
    RunParams p;
    p.from = txtFrom->text();
    p.to = txtTo->text();
    p.invoiceDate = txtInvDt->text();
    p.customer = cboRef->currentText().trimmed();
    p.excludePaid = chkExclPaid->isChecked();
    p.dummy = chkDummyR->isChecked();
    const GeneratorKind kind = GeneratorFor(optTrade->isChecked(), chkInvPerTkt->isChecked());

    // The run is one transaction on the program's connection: no other window may act on it
    // meanwhile, so the progress lines are painted without taking user input.
    Progress progress;
    progress.status = [this](const QString& text) {
        lblStatus->setText(text);
        lblStatus->repaint();
    };
    progress.notice = [this](const QString& text) {
        txtDisp->setText(text);
        txtDisp->repaint();
    };
    m_running = true;
    cmdRun->setEnabled(false);
    struct Done {
        frmGenInv2* f;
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
            result = Generate(kind, p, progress);
        } catch (const RunRefused& e) {
            wait.restore();
            ui::MsgBox(e.text(), ui::vbExclamation, kSubject);
            return;
        }
    }
    if (!result.log.isEmpty())
        AppendLog(result.log);
    if (result.ran)
        m_noRunYet = false;
    if (kind == GeneratorKind::AccountByCustomer || kind == GeneratorKind::HouseForPeriod) {
        txtLog->setFocus();
        txtLog->moveCursor(QTextCursor::End);
    }
}

void frmGenInv2::SaveGenInvSettings()
{
    SetOpt(kGlobal, QStringLiteral("GenInv2From"), txtFrom->text());
    SetOpt(kGlobal, QStringLiteral("GenInv2To"), txtTo->text());
    SetOpt(kGlobal, QStringLiteral("GenInv2Trade"), optTrade->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SetOpt(kGlobal, QStringLiteral("GenInv2DummyRun"), chkDummyR->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SetOpt(kGlobal, QStringLiteral("GenInv2InvPerTkt"), chkInvPerTkt->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmGenInv2::cmdExit_Click()
{
    if (m_running)
        return;
    SaveGenInvSettings();
    if (!m_noRunYet)
        WriteLogFile();
    accept();
}

} // namespace invoicing
