// A role of the tests' server as the README sets one up for the office, for the tests of what a
// company run as such a role may and may not do on the server.
#pragma once

#include "schema/serverdb.h"
#include "testsupport/scratch_server.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

// A role of the tests' server as the README sets one up for the office: it logs in and makes
// databases, and is no superuser. What it owns is dropped with it at the end.
class OfficeRole {
public:
    OfficeRole()
        : m_maintenance(testsupport::ServerMaintenanceUri()),
          m_name(QStringLiteral("cv_office_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
    {
        testsupport::ExecOnServer(m_maintenance, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB NOSUPERUSER").arg(m_name));
    }
    ~OfficeRole()
    {
        try {
            schema::ServerSession s(m_maintenance);
            for (const QStringList& row : s.Rows(QStringLiteral("SELECT datname FROM pg_database WHERE datdba = "
                                                                "(SELECT oid FROM pg_roles WHERE rolname = $1)"),
                                                 {m_name}))
                s.Exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(s.Quote(row.at(0))));
            s.Exec(QStringLiteral("DROP ROLE %1").arg(m_name));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot drop the role " << m_name.toStdString() << ": " << e.what();
        }
    }
    OfficeRole(const OfficeRole&) = delete;
    OfficeRole& operator=(const OfficeRole&) = delete;

    // The server name of a database, connecting as this role.
    QString uri(const QString& database) const
    {
        QUrl url(m_maintenance);
        url.setUserName(m_name);
        return schema::WithServerDatabase(url.toString(), database);
    }
    // Makes a database as this role, holding rows rows in its table t.
    QString make(const QString& database, int rows) const
    {
        const QString made = uri(database);
        schema::CreateServerDatabase(made);
        schema::ServerSession(made).Exec(QStringLiteral("CREATE TABLE t AS SELECT g FROM generate_series(1, %1) g").arg(rows));
        return made;
    }

private:
    QString m_maintenance;
    QString m_name;
};

// Random small letters and digits, for names of a test's own.
inline QString randomTag(int length)
{
    QString tag;
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
    return tag;
}
