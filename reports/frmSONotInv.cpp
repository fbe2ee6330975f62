/*
 * Builds the Sales Orders Not Yet Invoiced dialog, which lists matching orders into a log box
 * while the window keeps answering. Run reads the boxes into an SONotInvChoice, starts a
 * db::BackgroundRead on a connection of its own and waits in a local event loop. The worker hands
 * each part of the listing to addPart on the window. finishRun is reached from the read's end,
 * from done or from Esc; it drops the read, restores the controls and quits the loop. Running is
 * true exactly while m_read holds a read. Only the period is kept, in the #Global settings, and it
 * is saved when Close is clicked.
 */
#include "reports/frmSONotInv.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/background.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "reports/common.h"
#include "reports/sonotinv.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>

using namespace core;

namespace reports {

frmSONotInv::frmSONotInv(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSONotInv"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Sales Orders Not Yet Invoiced")));

    auto* frame = new QGroupBox(QStringLiteral(" Select "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    MakePeriodBox(frame, PeriodOptions().Labels(QStringLiteral("Label1"), QStringLiteral("Label2")));
    lblRef = MakeLabel(frame, QStringLiteral("Customer Ref:"), QStringLiteral("lblRef"));
    cboRef = MakeComboBox(frame, QStringLiteral("cboRef"), QStringLiteral(" Customer / Destination Account Reference "));
    chkShowBlank = MakeCheckBox(frame, QStringLiteral("chkShowBlank"), QStringLiteral("No Dates"),
                                QStringLiteral(" Tick to view tickets with no delivery dates "));
    optTrade = new QRadioButton(QStringLiteral("Credit A/C"), frame);
    optTrade->setObjectName(QStringLiteral("optTrade"));
    optHouse = new QRadioButton(QStringLiteral("House A/C"), frame);
    optHouse->setObjectName(QStringLiteral("optHouse"));
    cmdHelp = MakeButton(frame, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRun = MakeButton(frame, QStringLiteral("cmdRun"), QStringLiteral("&OK"));
    cmdExit = MakeButton(frame, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    // Zap Log sits outside the Select frame, beside it at the top.
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Zap Log"), QStringLiteral(" Clear Log Display "));
    txtLog = MakeLogBox(this, QStringLiteral("txtLog"));
    QFont courier(QStringLiteral("Courier New"));
    // The TypeWriter hint lets Qt pick another fixed-width font where Courier New is missing.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(8.25);
    txtLog->setFont(courier);
    txtLog->setReadOnly(true);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    // The bar is shown only while a run is under way.
    pb->hide();

    auto* g = new QGridLayout(frame);
    g->addWidget(lblPeriodFrom, 0, 0);
    g->addWidget(lblPeriodTo, 0, 2);
    g->addWidget(lblRef, 0, 4);
    g->addWidget(txtFrom, 1, 0);
    g->addWidget(cmdDFrLUp, 1, 1);
    g->addWidget(txtTo, 1, 2);
    g->addWidget(cmdDToLUp, 1, 3);
    g->addWidget(cboRef, 1, 4);
    g->addWidget(chkShowBlank, 1, 5);
    g->addWidget(optTrade, 2, 0, 1, 2);
    g->addWidget(optHouse, 2, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdRun);
    buttons->addWidget(cmdExit);
    g->addLayout(buttons, 3, 0, 1, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(frame, 1);
    top->addWidget(cmdClear, 0, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(txtLog, 1);
    outer->addWidget(pb);
    resize(ui::TwipsToPixels(11000), ui::TwipsToPixels(7000));

    showSettings();
    refdata::ListCustomerRefs(*gDB, this, cboRef);
    // No customer is picked at opening: the list is filled but the box is left empty, which Run
    // passes on as an empty ref.
    cboRef->setCurrentIndex(-1);
    cboRef->setEditText(QString());
    optTrade->setChecked(true);

    ui::Connect(optTrade, &QRadioButton::clicked, this, [this] { SetRefEnabled(); });
    ui::Connect(optHouse, &QRadioButton::clicked, this, [this] { SetRefEnabled(); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { Run(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { txtLog->clear(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] {
        // A refused save keeps the form open.
        if (SaveSONotInvParams())
            accept();
    });
    ui::InstallFormBehaviour(this);
}

// The customer ref applies to credit accounts only, so choosing House A/C disables it.
void frmSONotInv::SetRefEnabled()
{
    lblRef->setEnabled(optTrade->isChecked());
    cboRef->setEnabled(optTrade->isChecked());
}

void frmSONotInv::showSettings()
{
    const QString global = QStringLiteral("#Global");
    // Each date box gets its stored #Global value, and the callback reads the box as it is shown.
    txtFrom->setText(m_settings.Read(*gDB, global, QStringLiteral("SONotInvFrom"), QStringLiteral("From"), [this] { return txtFrom->text(); }));
    txtTo->setText(m_settings.Read(*gDB, global, QStringLiteral("SONotInvTo"), QStringLiteral("To"), [this] { return txtTo->text(); }));
    m_settings.Remember();
}

bool frmSONotInv::SaveSONotInvParams()
{
    // Only a period changed here is kept for every station, and never over another station's
    // since it was read.
    return m_settings.Save(*gDB, gStationID, windowTitle(), [this] { showSettings(); });
}

void frmSONotInv::Run()
{
    const QString title = QStringLiteral("Sales Orders Not Yet Invoiced");
    SONotInvChoice c;
    c.fromText = txtFrom->text();
    c.toText = txtTo->text();
    // An empty date box is allowed and leaves that end of the choice unset. A filled box must hold
    // a date, or CheckedDate's message ends the run.
    if (!c.fromText.isEmpty() && !(c.from = CheckedDate(txtFrom, QStringLiteral("From"), title)))
        return;
    if (!c.toText.isEmpty() && !(c.to = CheckedDate(txtTo, QStringLiteral("To"), title)))
        return;
    c.ref = cboRef->currentText();
    // House means the other radio is checked.
    c.house = !optTrade->isChecked();
    c.showBlank = chkShowBlank->isChecked();
    c.statusNames = gOrderStatusList;
    // Each run's listing stands alone: at a million orders the runs before it would double the
    // box's lines with every press of OK.
    txtLog->clear();

    // The listing is made on a connection of its own and goes into the log a part at a time, the
    // window answering meanwhile, with the count of orders listed; Esc or closing stops it.
    cmdRun->setEnabled(false);
    // A range of 0 to 1 at 0 shows an empty bar until the first part brings the counts.
    pb->setRange(0, 1);
    pb->setValue(0);
    pb->setFormat(QStringLiteral("Reading the orders"));
    pb->show();
    // The local loop keeps Run from returning until finishRun quits it, while window events are
    // still handled.
    QEventLoop waiting;
    m_waiting = &waiting;
    m_read = std::make_unique<db::BackgroundRead>(
        this, gDB->Name(),
        [c, this](db::Database& own, db::BackgroundRead::Job& job) {
            WriteSONotInvListing(own, c, [&](const QString& text, long listed, long orders) {
                // Called on the worker for each part of the listing. EndIfStopped comes first, so
                // a stopped job hands no more parts; Hand passes copies of the text and counts to
                // addPart.
                job.EndIfStopped();
                job.Hand([this, text, listed, orders] { addPart(text, listed, orders); });
            });
        },
        [this](const QString& error) {
            // finishRun runs first, so the controls are restored before any message box appears.
            finishRun();
            if (!error.isEmpty())
                ui::MsgBox(error, ui::vbExclamation, QStringLiteral("Sales Orders Not Yet Invoiced"));
        });
    // The form can be destroyed while the loop runs, so alive is checked before m_waiting is
    // touched.
    QPointer<frmSONotInv> alive(this);
    waiting.exec();
    // finishRun normally clears m_waiting already; here it is cleared only when it still points at
    // this loop.
    if (alive && m_waiting == &waiting)
        m_waiting = nullptr;
}

void frmSONotInv::addPart(const QString& text, long listed, long orders)
{
    // With both counts the bar shows progress: listed 250 of 1000 orders gives a range of 0 to
    // 1000 at 250. With only listed, the total is not known yet and only the text changes.
    if (listed > 0 && orders > 0) {
        pb->setRange(0, int(orders));
        pb->setValue(int(listed));
        pb->setFormat(QStringLiteral("%1 of %2 orders").arg(listed).arg(orders));
    } else if (listed > 0) {
        pb->setFormat(QStringLiteral("%1 orders, counting them all").arg(listed));
    }
    // A part can carry counts without any text.
    if (text.isEmpty())
        return;
    // Moving to the end before inserting appends the text even if the user clicked inside the log.
    // Moving again and ensureCursorVisible scroll to the new lines.
    txtLog->moveCursor(QTextCursor::End);
    txtLog->insertPlainText(text);
    txtLog->moveCursor(QTextCursor::End);
    txtLog->ensureCursorVisible();
}

void frmSONotInv::finishRun()
{
    // The read is dropped first, so Running is already false for everything after it.
    m_read.reset();
    pb->hide();
    cmdRun->setEnabled(true);
    txtLog->setFocus();
    // m_waiting is null when no loop of Run is waiting, so the loop is quit at most once.
    if (m_waiting) {
        m_waiting->quit();
        m_waiting = nullptr;
    }
}

bool frmSONotInv::Running() const { return m_read != nullptr; }

void frmSONotInv::done(int r)
{
    // A run under way is ended first, which also quits the waiting loop in Run.
    if (Running())
        finishRun();
    QDialog::done(r);
}

// Defined here, where db::BackgroundRead is a complete type, which destroying m_read requires.
frmSONotInv::~frmSONotInv() = default;

} // namespace reports

namespace reports {

void frmSONotInv::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // Esc stops a run under way, its lines so far kept; otherwise Zap Log is the cancel button:
        // Esc empties the log and keeps the form open.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (Running()) {
                // The note is inserted at the cursor, which addPart leaves at the end of the log.
                txtLog->insertPlainText(QStringLiteral("Stopped.\n"));
                finishRun();
            } else {
                cmdClear->click();
            }
            return;
        }
        // Other keys, and Esc with a modifier, get the dialog's usual handling.
        QDialog::keyPressEvent(e);
    });
}

} // namespace reports
