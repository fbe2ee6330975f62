// The system's printers as the printing tests use them: the local PDF queue (cups-pdf, made by
// .ci/pdf-printer), where it writes its jobs, and the default printer set for the test's process.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace testsupport {

// The first print queue that writes PDF files (cups-pdf); "" when none is reachable.
QString PdfQueue();
// The folder cups-pdf writes this user's jobs into.
QString CupsPdfFolder();
// The newest job file of that folder matching pattern ("*Title*.pdf") written since then, waited
// for up to 30 seconds; "" when none came.
QString WaitForPdfJob(const QString& pattern, const QDateTime& since);

// While it lives, this process's default printer is queue ("" for none at all), whatever the
// system's is: CUPS takes the default from LPDEST before any other setting. Put back after.
class DefaultPrinterAs {
public:
    explicit DefaultPrinterAs(const QString& queue);
    ~DefaultPrinterAs();
    DefaultPrinterAs(const DefaultPrinterAs&) = delete;
    DefaultPrinterAs& operator=(const DefaultPrinterAs&) = delete;

private:
    QByteArray m_lpdest, m_printer;
    bool m_hadLpdest, m_hadPrinter;
};

} // namespace testsupport
