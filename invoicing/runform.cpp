/*
 * Implements the shared base of the invoice-run dialogs and the run log they keep. RunForm builds
 * the date boxes, log box, notice line and run frame, and wires their buttons. RunOnce guards each
 * run with m_running and SetRunning, and closeEvent refuses to close while that flag is set.
 * RunLog keeps the log's path, its box, the box text as read and the file's stamp: Open records
 * them, AppendLog adds a run's lines to the box, and Write at close puts additions onto the file
 * as stored or refuses when edited text would overwrite another station's write. ZapLogFile
 * deletes the file and LogZapped resets what counts as read.
 */
#include "invoicing/runform.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/savelock.h"
#include "core/storedstamp.h"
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
#include <QTextCursor>

namespace invoicing {

RunForm::RunForm(QWidget* owner, const QString& name, const QString& subject) : QDialog(owner), m_subject(subject)
{
    setObjectName(name);
}

QLineEdit* RunForm::MakeDateBox(QWidget* parent, const QString& boxName, const QString& buttonName, QPushButton*& button)
{
    QLineEdit* box = core::MakeTextBox(parent, boxName, 10);
    button = core::MakeButton(parent, buttonName, QStringLiteral("..."));
    ui::Connect(button, &QPushButton::clicked, this, [box] { core::PickDate(box); });
    return box;
}

bool RunForm::DatesAreDates(std::initializer_list<std::pair<QLineEdit*, const char*>> boxes)
{
    for (auto [box, label] : boxes) {
        const QString text = box->text().trimmed();
        // Empty boxes pass; the first box that fails stops the check, so only one message is
        // shown.
        if (!text.isEmpty() && !vb::IsDate(text)) {
            ui::MsgBox(QStringLiteral("%1 %2 is not a date !").arg(QLatin1String(label), text), ui::vbExclamation, m_subject);
            box->setFocus();
            return false;
        }
    }
    return true;
}

void RunForm::MakeLog(QWidget* noticeParent)
{
    txtDisp = core::MakeShowBox(noticeParent, QStringLiteral("txtDisp"), QStringLiteral(" Weigh Bridge Ticket Being Processed "));
    txtDisp->setFrame(false);
    txtLog = core::MakeLogBox(this, QStringLiteral("txtLog"));
}

void RunForm::ConnectRunFrame(QPushButton* run, QPushButton* zap, QPushButton* help, QPushButton* close,
                              const QString& caption, const std::function<void()>& onRun)
{
    // onRun is copied into the lambda, so the caller's function object need not outlive this call.
    ui::Connect(run, &QPushButton::clicked, this, [onRun] { onRun(); });
    ui::Connect(zap, &QPushButton::clicked, this, [this] { ZapLog(); });
    ui::Connect(help, &QPushButton::clicked, this, [] { core::ShowHelp(); });
    ui::Connect(close, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // The help topic is keyed by objectName, which the constructor sets, so this must come after
    // construction.
    core::SetHelpTopic(objectName());
    setWindowTitle(core::MakeCaption(caption));
}

void RunLog::Open(const QString& path, QPlainTextEdit* box)
{
    m_path = path;
    m_box = box;
    // Stamped before it is read: a write in between refuses an edited log rather than passing unseen.
    m_stamp = core::FileStamp(m_path);
    // With no file the box keeps whatever it holds, and that text still counts as read.
    if (core::FileExists(m_path))
        m_box->setPlainText(vb::ReadTextFile(m_path).value_or(QString()));
    // This box text is the baseline Write compares against: anything after it counts as lines
    // added here.
    m_asRead = m_box->toPlainText();
}

void RunLog::Zapped()
{
    m_stamp = core::FileStamp(m_path);
    m_asRead = m_box->toPlainText();
}

bool RunLog::Write(db::Database& d, const QString& station, const QString& title)
{
    const QString text = m_box->toPlainText();
    // The box still starting with the text read means lines were only appended; anything else is
    // an edit of what was read.
    if (!text.startsWith(m_asRead)) {
        // The text read was edited here: it goes back only over the file as it was read.
        const QStringList stale = core::WriteUnlessChanged(
            d, station,
            {{QStringLiteral("Log File ") + m_path, m_stamp, [this] { return core::FileStamp(m_path); },
              [&] { vb::WriteTextFile(m_path, text); }}});
        // A non-empty list means the file changed since its stamp, so nothing was written; false
        // keeps the form open whether or not the stored log was reloaded.
        if (!stale.isEmpty()) {
            if (core::TakeStored(core::ChangedElsewhereMessage(stale), title))
                Open(m_path, m_box);
            return false;
        }
    } else {
        // Only lines added here: they go onto the log as it is stored now, after the lines
        // another station added since.
        core::SystemLockScope lock(d, station);
        QString out = text;
        // The stamp check, the read and the write all happen under the lock, so no other station
        // can write in between. An unchanged stamp sends the box text out as it is.
        if (core::FileStamp(m_path) != m_stamp) {
            QString stored = vb::ReadTextFile(m_path).value_or(QString());
            QString added = text.mid(m_asRead.size());
            // Line breaks are merged so lines neither double up nor run together. If the text read
            // was "a", the box holds "a\nb\n" and the file now holds "a\nc\n", then added "\nb\n"
            // loses its first break and the file becomes "a\nc\nb\n".
            if (stored.isEmpty() || stored.endsWith(QLatin1Char('\n'))) {
                if (added.startsWith(QLatin1Char('\n')) && !m_asRead.isEmpty() && !m_asRead.endsWith(QLatin1Char('\n')))
                    added.remove(0, 1); // the line break that ended the text read
            } else if (!added.startsWith(QLatin1Char('\n'))) {
                stored += QLatin1Char('\n');
            }
            out = stored + added;
        }
        vb::WriteTextFile(m_path, out);
        // The box is refreshed only when the merge changed the text, so it then shows the other
        // stations' lines too.
        if (out != text)
            m_box->setPlainText(out);
    }
    // The stamp and baseline are reset, so a later Write adds only what is new since this one.
    m_stamp = core::FileStamp(m_path);
    m_asRead = m_box->toPlainText();
    return true;
}

void RunForm::OpenLogFile(const QString& fileName)
{
    // The data folder and fileName are joined as they stand, with no separator added.
    const QString path = core::gDataDir + fileName;
    txtLog->setToolTip(QStringLiteral(" Log File: ") + path + QStringLiteral(" "));
    m_log.Open(path, txtLog);
}

void RunForm::AppendLog(const QStringList& lines)
{
    QString text = txtLog->toPlainText();
    // A break is added only when the text lacks one, and every append ends with one: "x" plus
    // {"a","b"} gives "x\na\nb\n".
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    txtLog->setPlainText(text);
}

RunPlace ProgramPlace()
{
    return {*core::gDB, core::gStationID, core::gDefNonAcCuRef};
}

RunParams GenerateParams(const core::PeriodBox& period, const QLineEdit* invDate, const QComboBox* customer,
                         const QCheckBox* excludePaid, const QCheckBox* dummy)
{
    RunParams p;
    p.from = period.txtFrom->text();
    p.to = period.txtTo->text();
    p.invoiceDate = invDate->text();
    p.customer = customer->currentText().trimmed();
    p.excludePaid = excludePaid->isChecked();
    p.dummy = dummy->isChecked();
    return p;
}

QString ZapLogFile(const QString& path, const QString& subject, QPlainTextEdit* log)
{
    if (ui::MsgBox(QStringLiteral("Delete Log File, ") + path + QStringLiteral(" ?"), ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2,
                   subject)
        != ui::vbOK)
        return QString();
    // With no file nothing is cleared and "" is returned, so ZapLog leaves the notice line and the
    // log's baseline alone.
    if (!core::FileExists(path))
        return QString();
    QFile::remove(path);
    log->clear();
    // Deletion is judged by whether the file still exists, not by remove's result; the box is
    // cleared either way.
    return core::FileExists(path) ? QStringLiteral("Error Deleting Log File, ") + path
                                  : QStringLiteral("Log File, ") + path + QStringLiteral(" Deleted !");
}

void RunForm::ZapLog()
{
    const QString notice = ZapLogFile(m_log.path(), m_subject, txtLog);
    if (notice.isEmpty())
        return;
    // Without this reset, the emptied box would no longer start with the text read, and Write
    // would treat it as an edit.
    LogZapped();
    txtDisp->setText(notice);
    txtDisp->setToolTip(QStringLiteral(" ") + notice + QStringLiteral(" "));
}

void RunForm::LogZapped()
{
    m_log.Zapped();
}

void RunForm::keyPressEvent(QKeyEvent* e)
{
    // Esc goes through cmdExit_Click, so it gets the same close handling as the Close button;
    // other keys get the dialog's default.
    ui::HandleEvent(this, e, [&] {
        if (e->key() == Qt::Key_Escape) {
            cmdExit_Click();
            return;
        }
        QDialog::keyPressEvent(e);
    });
}

QGroupBox* RunForm::MakeRunFrame(QLineEdit*& invDate, QPushButton*& invDateButton, QPushButton*& run, QPushButton*& zap,
                                 QPushButton*& help, QPushButton*& close)
{
    auto* frame = new QGroupBox(this);
    invDate = MakeDateBox(frame, QStringLiteral("txtInvDt"), QStringLiteral("cmdInvDt"), invDateButton);
    run = core::MakeButton(frame, QStringLiteral("cmdRun"), QStringLiteral("&Generate"));
    zap = core::MakeButton(frame, QStringLiteral("cmdDel"), QStringLiteral("&Zap"), QStringLiteral(" Zap / Delete Log File "));
    help = core::MakeButton(frame, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    close = core::MakeButton(frame, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    MakeLog(frame);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(core::MakeLabel(frame, QStringLiteral("Inv Date:")), 0, 0);
    grid->addWidget(invDate, 0, 1);
    grid->addWidget(invDateButton, 0, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {run, zap, help, close})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(txtDisp, 2, 0, 1, 3);
    return frame;
}

bool RunForm::RunOnce(const std::function<void()>& work)
{
    // A second call during a run is refused, so Generate cannot start overlapping runs.
    if (m_running)
        return false;
    m_running = true;
    SetRunning(true);
    // The destructor restores the flag and the controls however work ends, including exceptions
    // other than RunRefused, which pass on to the caller.
    struct Done {
        RunForm* f;
        ~Done()
        {
            f->m_running = false;
            f->SetRunning(false);
        }
    } done{this};
    ui::WaitCursor wait;
    try {
        work();
    } catch (const RunRefused& e) {
        // The cursor is restored before the message, so the message is not shown under the wait
        // cursor.
        wait.restore();
        ui::MsgBox(e.text(), ui::vbExclamation, m_subject);
        return false;
    }
    return true;
}

void RunForm::SetRunning(bool running)
{
    // cmdRun stays null until a form sets it, so a form without one is skipped here.
    if (cmdRun)
        cmdRun->setEnabled(!running);
}

Progress RunForm::PaintedProgress(QLabel* status)
{
    Progress progress;
    if (status)
        progress.status = [status](const QString& text) {
            status->setText(text);
            status->repaint();
        };
    progress.notice = [this](const QString& text) {
        txtDisp->setText(text);
        txtDisp->repaint();
    };
    return progress;
}

void RunForm::ShowLogEnd()
{
    txtLog->setFocus();
    txtLog->moveCursor(QTextCursor::End);
}

bool RunForm::WriteLogFileIfRan()
{
    // With no run since the last write there is nothing to save, and the close goes ahead.
    if (!m_ran)
        return true;
    if (!m_log.Write(*core::gDB, core::gStationID, m_subject))
        return false;
    m_ran = false; // written: the close that follows has nothing more to write
    return true;
}

bool RunForm::SaveSettings(const std::function<void()>& showStored)
{
    return m_settings.Save(*core::gDB, core::gStationID, m_subject, showStored);
}

void RunForm::closeEvent(QCloseEvent* e)
{
    if (m_running) {
        // A title-bar close during a run is ignored; the dialog stays open until RunOnce clears
        // m_running.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace invoicing
