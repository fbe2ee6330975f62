// What the invoice-run forms share: the period and invoice-date boxes with their "..." pickers,
// the check that a typed date is one, the run-log box with its file in the company data folder
// (loaded when the form opens, appended to by each run, deleted by Zap), Esc as Close, and the
// run itself: one at a time, under the wait cursor, its progress painted as it goes, a refused
// run told in a message, the form's run controls given back whatever happens.
#pragma once

#include "core/formkit.h"
#include "core/settingsonscreen.h"
#include "invoicing/generate.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace db {
class Database;
}

namespace invoicing {

// A run log of the company data folder as a form shows it: the file is read into the log box when
// the form opens, the runs add their lines to the box, and the box is written back when the form
// closes. Other stations run and log meanwhile, so the write-back never writes over their lines.
class RunLog {
public:
    // Reads the file at path, when there is one, into box.
    void Open(const QString& path, QPlainTextEdit* box);
    // After Zap: the box and the file as they are now count as read.
    void Zapped();
    // Writes the box back, under station's save lock on d. What the box adds to the text read goes
    // onto the file as stored then. Text read that was edited in the box is written only over the
    // file as it was read: when another station has written it since, nothing is written and the
    // user is asked the stale-save question titled title (Yes shows the log as stored). True when
    // written.
    bool Write(db::Database& d, const QString& station, const QString& title);
    QString path() const { return m_path; }

private:
    QString m_path;
    QPlainTextEdit* m_box = nullptr;
    QString m_asRead; // the box's text as read
    QString m_stamp; // the file's stamp when read
};

// The program's own run place: its connection, its station and the configured house account.
// The forms (and tests that stand in for them) pass it to the runs.
RunPlace ProgramPlace();

// The choices of a generate form as its boxes hold them: the period, the invoice date, the
// customer (trimmed), whether paid orders are left out and whether the run is a dummy one.
RunParams GenerateParams(const core::PeriodBox& period, const QLineEdit* invDate, const QComboBox* customer,
                         const QCheckBox* excludePaid, const QCheckBox* dummy);

// Zap: after an OK/Cancel question titled subject, the log file at path is deleted and the log
// box emptied. The outcome for the form's notice line; "" when cancelled or there was no file.
QString ZapLogFile(const QString& path, const QString& subject, QPlainTextEdit* log);

class RunForm : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* txtLog = nullptr;
    QLineEdit* txtDisp = nullptr; // the notice line
    QPushButton* cmdRun = nullptr;

    QString logPath() const { return m_log.path(); }

protected:
    // subject titles the form's messages.
    RunForm(QWidget* owner, const QString& name, const QString& subject);

    // A date box and its "..." button, which opens the date picker on the box's date (today
    // when it holds none) and puts the picked date in the box; cancelled, the box is kept.
    QLineEdit* MakeDateBox(QWidget* parent, const QString& boxName, const QString& buttonName, QPushButton*& button);
    // False, after a message naming it, when a box holds text that is not a date (the box then
    // has the focus); empty boxes pass.
    bool DatesAreDates(std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);

    // The log box and the notice line, and the log file fileName of the company data folder
    // loaded into the box when it exists.
    void MakeLog(QWidget* noticeParent);
    // The frame of the generate forms: the invoice date with its picker, Generate, Zap, Help
    // and Close in a row, the log box and the notice line.
    QGroupBox* MakeRunFrame(QLineEdit*& invDate, QPushButton*& invDateButton, QPushButton*& run, QPushButton*& zap,
                            QPushButton*& help, QPushButton*& close);
    // The window is captioned caption; Generate runs onRun, Zap zaps the log, Help shows the
    // form's help and Close closes.
    void ConnectRunFrame(QPushButton* run, QPushButton* zap, QPushButton* help, QPushButton* close, const QString& caption,
                         const std::function<void()>& onRun);
    void OpenLogFile(const QString& fileName);
    void AppendLog(const QStringList& lines);
    // Zap: the log file deleted after an OK/Cancel question, the box emptied, the outcome on
    // the notice line.
    void ZapLog();
    // The log file zapped by ZapLogFile: what the box and the file hold now counts as read.
    void LogZapped();

    // Runs work unless a run is going on: m_running is set and SetRunning(true) called meanwhile,
    // put back however work ends. A RunRefused is shown as a message titled with the subject.
    // False when the run was refused or another was going on.
    bool RunOnce(const std::function<void()>& work);
    // What a run turns off: Generate by default.
    virtual void SetRunning(bool running);
    // Paints the notice line (and status, when given) at once: the run holds the program's
    // connection in one transaction, so no user input is taken meanwhile.
    Progress PaintedProgress(QLabel* status = nullptr);
    // The log box takes the focus with its caret after the last line.
    void ShowLogEnd();
    // Close after a run (m_ran) writes the log box back to its file (RunLog::Write); false when
    // that was refused, and the form stays open.
    bool WriteLogFileIfRan();
    // The form's settings written back as Close or a run stores them: only those changed on
    // screen, never over another station's change since they were read; false when refused (the
    // user was asked; at Yes showStored shows the stored settings).
    bool SaveSettings(const std::function<void()>& showStored);

    void keyPressEvent(QKeyEvent* e) override;
    // The title bar closes without saving anything, but not while a run is waiting for the
    // save lock (m_running).
    void closeEvent(QCloseEvent* e) override;
    virtual void cmdExit_Click() = 0;

    QString m_subject;
    bool m_running = false;
    bool m_ran = false;
    core::SettingsOnScreen m_settings;

private:
    RunLog m_log;
};

} // namespace invoicing
