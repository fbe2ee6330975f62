/*
 * Builds the Generate Tipping Invoices form: a period, a direction of In, Out or Both, and a
 * partner reference choose what the Tickets generator invoices. The radio buttons and m_direction
 * drive the reference list: In lists customers, Out lists suppliers and Both empties it, and the
 * list reloads only when the direction changes. The period and direction are read from the stored
 * settings at opening and then remembered. Close saves the changes made on screen and then goes
 * through WriteLogFileIfRan; if the save is refused, the form stays open. txtDisp shows a status
 * line while a list loads.
 */
#include "invoicing/frmGenTInv.h"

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
#include <cmath>

using namespace core;

namespace invoicing {

namespace {

// Section name under which the period and the direction type are stored.
const QString kGlobal = QStringLiteral("#Global");

} // namespace

frmGenTInv::frmGenTInv(QWidget* owner)
    : RunForm(owner, QStringLiteral("frmGenTInv"), QStringLiteral("Generate Tipping Invoices"))
{

    auto* Frame1 = new QGroupBox(QStringLiteral(" Select "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    MakePeriodBox(Frame1);
    optIn = new QRadioButton(QStringLiteral("In"), Frame1);
    optIn->setObjectName(QStringLiteral("optIn"));
    optIn->setToolTip(QStringLiteral(" List Only Wastes Coming In "));
    optOut = new QRadioButton(QStringLiteral("Out"), Frame1);
    optOut->setObjectName(QStringLiteral("optOut"));
    optOut->setToolTip(QStringLiteral(" List only Waste Leaving the Yard "));
    optBoth = new QRadioButton(QStringLiteral("Both"), Frame1);
    optBoth->setObjectName(QStringLiteral("optBoth"));
    optBoth->setToolTip(QStringLiteral(" List all Waste Coming In / Leaving the Yard "));
    lblRef = MakeLabel(Frame1, QStringLiteral("Customer / Waste Stn:"), QStringLiteral("lblRef"));
    cboRef = MakeComboBox(Frame1, QStringLiteral("cboRef"), QStringLiteral(" Customer / Destination Account Reference "), 10);
    chkDummyR = MakeCheckBox(Frame1, QStringLiteral("chkDummyR"), QStringLiteral("Dummy Run"));
    auto* sel = new QGridLayout(Frame1);
    AddPeriodTo(sel, 0);
    sel->addWidget(optIn, 1, 1);
    sel->addWidget(optOut, 1, 2, 1, 2);
    sel->addWidget(optBoth, 1, 4);
    sel->addWidget(lblRef, 2, 0);
    sel->addWidget(cboRef, 2, 1, 1, 3);
    sel->addWidget(chkDummyR, 3, 1, 1, 2);

    auto* Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    cmdRun = MakeButton(Frame2, QStringLiteral("cmdRun"), QStringLiteral("&Generate"));
    cmdHelp = MakeButton(Frame2, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdDel = MakeButton(Frame2, QStringLiteral("cmdDel"), QStringLiteral("&Zap"), QStringLiteral(" Zap / Delete Log File "));
    cmdExit = MakeButton(Frame2, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    MakeLog(Frame2);
    auto* run = new QGridLayout(Frame2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdRun, cmdHelp, cmdDel, cmdExit})
        buttons->addWidget(b);
    run->addLayout(buttons, 0, 0);
    // txtDisp sits under the buttons; LoadPartnerList writes its status line there and a run
    // clears it.
    run->addWidget(txtDisp, 1, 0);

    auto* top = new QHBoxLayout;
    top->addWidget(Frame1);
    top->addWidget(Frame2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(txtLog, 1);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(ui::TwipsToPixels(10000), ui::TwipsToPixels(7500));

    // clicked fires only for user clicks, not for setChecked, so showSettings calls the matching
    // handler itself after each setChecked.
    ui::Connect(optIn, &QRadioButton::clicked, this, [this] { optIn_Click(); });
    ui::Connect(optOut, &QRadioButton::clicked, this, [this] { optOut_Click(); });
    ui::Connect(optBoth, &QRadioButton::clicked, this, [this] { optBoth_Click(); });

    ConnectRunFrame(cmdRun, cmdDel, cmdHelp, cmdExit, QStringLiteral("Generate Invoices for Weighbridge Tickets"), [this] { cmdRun_Click(); });

    // Form_Load
    showSettings();
    // The settings are shown first, so the reference list for the stored direction is loaded
    // before the log.
    OpenLogFile(QStringLiteral("GenTipInv.Log"));
}

void frmGenTInv::showSettings()
{
    txtFrom->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenTInvFrom"), QStringLiteral("From"), [this] { return txtFrom->text(); }));
    txtTo->setText(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenTInvTo"), QStringLiteral("To"), [this] { return txtTo->text(); }));
    // The stored type is read with vb::Val and rounded: "2" gives Out, "3" gives Both, and
    // anything else, empty or "0" included, gives In.
    const int type = int(std::nearbyint(vb::Val(m_settings.Read(*gDB, kGlobal, QStringLiteral("GenTInvType"), QStringLiteral("In, Out or Both"),
                                                                [this] { return typeText(); }))));
    if (type == 2) {
        optOut->setChecked(true);
        optOut_Click();
    } else if (type == 3) {
        optBoth->setChecked(true);
        optBoth_Click();
    } else {
        optIn->setChecked(true);
        optIn_Click();
    }
    // Remember follows the direction handlers, so the period and direction just shown are what it
    // records.
    m_settings.Remember();
}

QString frmGenTInv::typeText() const
{
    // This is the reverse of the mapping in showSettings. With no button checked it gives "1", the
    // same fallback In.
    return optBoth->isChecked() ? QStringLiteral("3") : optOut->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
}

void frmGenTInv::optIn_Click()
{
    // m_direction starts at 0, so the first In always loads the list. Clicking the same direction
    // again keeps the list and the chosen reference.
    if (m_direction != 1)
        LoadPartnerList(QStringLiteral("In"));
    m_direction = 1;
}

void frmGenTInv::optOut_Click()
{
    if (m_direction != 2)
        LoadPartnerList(QStringLiteral("Out"));
    m_direction = 2;
}

void frmGenTInv::optBoth_Click()
{
    // Both empties the list and the reference. Since m_direction becomes 3, the next In or Out
    // loads its list again.
    m_direction = 3;
    cboRef->clear();
    cboRef->setEditText(QString());
}

void frmGenTInv::LoadPartnerList(const QString& direction)
{
    ui::WaitCursor wait;
    txtDisp->setText(QStringLiteral("Loading Reference List ..."));
    cboRef->clear();
    // "In" loads customers; any other text loads suppliers. Each list is sorted by reference.
    if (direction == QLatin1String("In")) {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers ORDER BY CuRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("CuRef"), QString(), QStringLiteral("CustomersNo"), true);
    } else {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT SupplierNo, SupplierRef FROM Suppliers ORDER BY SupplierRef"));
        FillComboFromRecordset(cboRef, rs.get(), QStringLiteral("SupplierRef"), QString(), QStringLiteral("SupplierNo"), true);
    }
    // No reference is chosen after a load, and the status line is cleared once the list is ready.
    cboRef->setCurrentIndex(-1);
    txtDisp->clear();
}

void frmGenTInv::cmdRun_Click()
{
    // A limit that cannot be a date is refused before anything runs.
    if (!DatesAreDates({{txtFrom, "From:"}, {txtTo, "To:"}}))
        return;
    RunParams p;
    p.from = txtFrom->text();
    p.to = txtTo->text();
    // The direction goes as "I", "O" or empty for Both. With Both, no customer is sent whatever
    // the box holds.
    p.direction = optBoth->isChecked() ? QString() : optOut->isChecked() ? QStringLiteral("O") : QStringLiteral("I");
    p.customer = optBoth->isChecked() ? QString() : cboRef->currentText();
    p.dummy = chkDummyR->isChecked();
    RunResult result;
    // When RunOnce returns false, the log, m_ran and the status line are left as they were.
    if (!RunOnce([&] { result = Generate(ProgramPlace(), GeneratorKind::Tickets, p, PaintedProgress()); }))
        return;
    // The report is always appended, but m_ran is set only when invoices came out. A run that made
    // none therefore does not set m_ran, which WriteLogFileIfRan at Close goes by.
    AppendLog(result.log);
    if (!result.invoices.empty())
        m_ran = true;
    txtDisp->clear();
    ShowLogEnd();
}

bool frmGenTInv::SaveTipInvSettings()
{
    // A refused save keeps the form open, with its settings and its log.
    return SaveSettings([this] { showSettings(); }) && WriteLogFileIfRan();
}

void frmGenTInv::cmdExit_Click()
{
    // The dialog is accepted only when both the settings and the log have saved.
    if (!SaveTipInvSettings())
        return;
    accept();
}

} // namespace invoicing
