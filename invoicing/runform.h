// What the invoice-run forms share: the period and invoice-date boxes with their "..." pickers,
// the check that a typed date is one, the run-log box with its file in the company data folder
// (loaded when the form opens, appended to by each run, deleted by Zap), and Esc as Close.
#pragma once

#include <QDialog>
#include <QStringList>
#include <initializer_list>
#include <utility>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace invoicing {

// Zap: after an OK/Cancel question titled subject, the log file at path is deleted and the log
// box emptied. The outcome for the form's notice line; "" when cancelled or there was no file.
QString ZapLogFile(const QString& path, const QString& subject, QPlainTextEdit* log);

class RunForm : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* txtLog = nullptr;
    QLineEdit* txtDisp = nullptr; // the notice line

    QString logPath() const { return m_logPath; }

protected:
    // subject titles the form's messages.
    RunForm(QWidget* owner, const QString& name, const QString& subject);

    // A date box and its "..." button, which opens the date picker on the box's date (today
    // when it holds none) and puts the picked date in the box; cancelled, the box is kept.
    QLineEdit* MakeDateBox(QWidget* parent, const QString& boxName, const QString& buttonName, QPushButton*& button);
    static void PickDate(QLineEdit* box);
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
    void OpenLogFile(const QString& fileName);
    void AppendLog(const QStringList& lines);
    void WriteLogFile();
    // Zap: the log file deleted after an OK/Cancel question, the box emptied, the outcome on
    // the notice line.
    void ZapLog();

    void keyPressEvent(QKeyEvent* e) override;
    // The title bar closes without saving anything, but not while a run is waiting for the
    // save lock (m_running).
    void closeEvent(QCloseEvent* e) override;
    virtual void cmdExit_Click() = 0;

    QString m_subject;
    bool m_running = false;

private:
    QString m_logPath;
};

} // namespace invoicing
