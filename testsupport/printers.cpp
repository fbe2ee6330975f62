/*
 * Finds the PDF print queue and the folder where it writes its jobs, waits for a job file to
 * appear there, and puts LPDEST and PRINTER in place for the life of a DefaultPrinterAs, putting
 * them back when it ends.
 */
#include "testsupport/printers.h"

#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace testsupport {

QString PdfQueue()
{
    const QStringList names = report::PrinterNames();
    const QStringList withPorts = report::PrinterNamesWithPorts();
    // The two lists are paired by index; the first entry that ends with " on cups-pdf:/" names the
    // queue.
    for (int i = 0; i < names.size() && i < withPorts.size(); ++i)
        if (withPorts[i].endsWith(QLatin1String(" on cups-pdf:/")))
            return names[i];
    return QString();
}

QString CupsPdfFolder()
{
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    // The last line beginning "Out " wins. A commented line such as "#Out ..." does not begin that
    // way and is passed over.
    if (conf.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(conf.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed();
    return out.replace(QLatin1String("${HOME}"), QDir::homePath());
}

QString WaitForPdfJob(const QString& pattern, const QDateTime& since)
{
    const QDir folder(CupsPdfFolder());
    // 300 rounds of 100 ms each make the 30-second wait. QDir::Time sorts the newest file first,
    // and an empty file counts as a job not yet written.
    for (int i = 0; i < 300; ++i) {
        for (const QFileInfo& f : folder.entryInfoList({pattern}, QDir::Files, QDir::Time))
            if (f.size() > 0 && f.lastModified() >= since)
                return f.filePath();
        QThread::msleep(100);
    }
    return QString();
}

// A queue name no system has: with it as LPDEST there is no default printer.
static const char* const kNoQueue = "corvane-test-no-such-queue";

DefaultPrinterAs::DefaultPrinterAs(const QString& queue)
    : m_lpdest(qgetenv("LPDEST")), m_printer(qgetenv("PRINTER")), m_hadLpdest(qEnvironmentVariableIsSet("LPDEST")),
      m_hadPrinter(qEnvironmentVariableIsSet("PRINTER"))
{
    qputenv("LPDEST", queue.isEmpty() ? QByteArray(kNoQueue) : queue.toUtf8());
    qunsetenv("PRINTER");
}

DefaultPrinterAs::~DefaultPrinterAs()
{
    if (m_hadLpdest)
        qputenv("LPDEST", m_lpdest);
    else
        qunsetenv("LPDEST");
    // PRINTER is left unset when it had no value before, which is the state the constructor left
    // it in.
    if (m_hadPrinter)
        qputenv("PRINTER", m_printer);
}

} // namespace testsupport
