// What the invoice-run forms share: the period and invoice-date boxes with their "..." pickers,
// the check that a typed date is one, the run-log box with its file in the company data folder
// (loaded when the form opens, appended to by each run, deleted by Zap), Esc as Close, and the
// run itself: one at a time, under the wait cursor, its progress painted as it goes, a refused
// run told in a message, the form's run controls given back whatever happens.
#pragma once

#include "core/formkit.h"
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

namespace invoicing {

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

    QString logPath() const { return m_logPath; }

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
    void WriteLogFile();
    // Zap: the log file deleted after an OK/Cancel question, the box emptied, the outcome on
    // the notice line.
    void ZapLog();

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
    // Close after a run (m_ran) writes the log box back to its file.
    void WriteLogFileIfRan();

    void keyPressEvent(QKeyEvent* e) override;
    // The title bar closes without saving anything, but not while a run is waiting for the
    // save lock (m_running).
    void closeEvent(QCloseEvent* e) override;
    virtual void cmdExit_Click() = 0;

    QString m_subject;
    bool m_running = false;
    bool m_ran = false;

private:
    QString m_logPath;
};

} // namespace invoicing
