#include "guard.h"

#include "mnemonics.h"
#include "modal.h"
#include "sys/system.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QTextStream>
#include <QWidget>
#include <atomic>

namespace ui {

namespace {

QString& logFile()
{
    static QString path;
    return path;
}

QString plainCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void writeLog(const QString& line)
{
    qCritical("%s", qPrintable(line));
    if (logFile().isEmpty())
        return;
    QFile f(logFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream(&f) << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) << ' ' << line
                    << '\n';
}

// One report at a time: a box shown while reporting may deliver events that fail again.
bool& reporting()
{
    static bool busy = false;
    return busy;
}

std::atomic<int>& escaped()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace

namespace detail {

Delivery& CurrentDelivery()
{
    thread_local Delivery delivery;
    return delivery;
}

void ReportAt(QObject* target, const std::exception& e)
{
    ReportError(DescribeTarget(target), e);
}

} // namespace detail

QString ErrorMessage(const QString& what, const QString& reason)
{
    const QString subject = what.isEmpty() ? QStringLiteral("The operation") : what;
    return QStringLiteral("%1 could not be completed:\n\n%2").arg(subject, reason);
}

void SetErrorLogFile(const QString& path)
{
    logFile() = path;
}

void ReportError(const QString& what, const std::exception& e)
{
    const QString reason = QString::fromUtf8(e.what());
    writeLog(QStringLiteral("error: %1: %2").arg(what.isEmpty() ? QStringLiteral("operation") : what, reason));
    if (reporting())
        return;
    reporting() = true;
    try {
        MsgBox(ErrorMessage(what, reason), vbCritical, AppTitle() + QStringLiteral(": Error"));
    } catch (...) {
        // The report must not fail in its turn; the log line is there.
    }
    reporting() = false;
}

bool Guard(const QString& what, const std::function<void()>& fn)
{
    try {
        detail::GuardedScope scope;
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportError(what, e);
        return false;
    }
}

int EscapedErrors()
{
    return escaped().load();
}

QString DescribeTarget(QObject* receiver)
{
    QString what;
    if (auto* button = qobject_cast<QAbstractButton*>(receiver))
        what = plainCaption(button->text());
    else if (auto* menu = qobject_cast<QMenu*>(receiver); menu && menu->activeAction())
        what = plainCaption(menu->activeAction()->text());
    else if (auto* action = qobject_cast<QAction*>(receiver))
        what = plainCaption(action->text());
    if (auto* widget = qobject_cast<QWidget*>(receiver)) {
        const QString window = widget->window()->windowTitle();
        if (what.isEmpty())
            return window;
        if (!window.isEmpty() && window != what)
            return QStringLiteral("%1 (%2)").arg(what, window);
    }
    return what;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program's files hold the company's customers and its users' password hashes.
    sys::KeepNewFilesFromOthers();
    // One rule for Alt and a letter in every window, forms tested alone as in the program.
    InstallMnemonicRule();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The delivery this event starts: its handlers are the first at the boundary again, even when
    // a handler of an outer event runs the nested loop that delivers it.
    struct Restore {
        detail::Delivery& current;
        const detail::Delivery outer;
        ~Restore() { current = outer; }
    } restore{detail::CurrentDelivery(), detail::CurrentDelivery()};
    restore.current = {receiver, false};
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Too late to tell the user: the error has unwound through Qt's event code, which
        // dropped what it held for this event. The line names the handler left unguarded.
        ++escaped();
        QString what = DescribeTarget(receiver);
        if (what.isEmpty())
            what = QString::fromLatin1(receiver->metaObject()->className());
        writeLog(QStringLiteral("error: %1: %2 (escaped its handler's boundary)")
                     .arg(what, QString::fromUtf8(e.what())));
        return true;
    }
}

} // namespace ui
