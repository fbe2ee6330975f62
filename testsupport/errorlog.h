// The program's error log for one test: while it lives, the error boundary appends its lines to
// corvane_errors.log in a folder of the test's own, as the program does beside itself.
#pragma once

#include "ui/guard.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ErrorLog {
public:
    ErrorLog() { ui::SetErrorLogFile(path()); }
    ~ErrorLog() { ui::SetErrorLogFile(QString()); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("corvane_errors.log")); }
    // What the log holds; "" when nothing was logged.
    QString text() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // How many failures were logged under the user's words for what failed.
    qsizetype count(const QString& what) const { return text().count(QStringLiteral(" error: ") + what + QStringLiteral(": ")); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
