// The check's pg_restore of a server backup as a test needs it, for the backup tests.
#pragma once

#include "testsupport/scratch_server.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The check's pg_restore as the test needs it: the real one, then the shell text after (which
// finds the scratch database's name in $name and the server's maintenance URI in $super), for as
// long as the object lives.
class RestoreThen {
public:
    explicit RestoreThen(const QString& after) : m_path(qgetenv("PATH"))
    {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        EXPECT_FALSE(real.isEmpty() || psql.isEmpty());
        QFile script(m_bin.filePath(QStringLiteral("pg_restore")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "'%1' \"$@\" || exit $?\n"
                                    "for a in \"$@\"; do case \"$a\" in --dbname=*) db=${a#--dbname=} ;; esac; done\n"
                                    "name=${db##*/}; name=${name%%\\?*}\n"
                                    "super='%2'\n"
                                    "psql() { '%3' \"$@\"; }\n")
                         .arg(real, testsupport::ServerMaintenanceUri(), psql)
                         .toUtf8() +
                     after.toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", (m_bin.path() + QLatin1Char(':')).toUtf8() + m_path);
    }
    ~RestoreThen() { qputenv("PATH", m_path); }
    QString folder() const { return m_bin.path(); }

private:
    QByteArray m_path;
    QTemporaryDir m_bin;
};
