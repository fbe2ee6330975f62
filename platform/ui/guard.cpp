#include "guard.h"

#include "modal.h"
#include "sys/system.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QTextStream>
#include <QWidget>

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

} // namespace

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
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportError(what, e);
        return false;
    }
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
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportError(DescribeTarget(receiver), e);
        return true;
    }
}

} // namespace ui
