// Server databases for the data layer's tests: a fresh, empty database on the scratch server
// (dropped at its end), and the backends a test runs on. The scratch server's maintenance URI
// comes from CV_PG_URI or, when unset, the file CV_PG_URI_FILE names (by default
// <build>/pgcluster/uri); without one the server backend is not among the test's backends.
#pragma once

#include <QFile>
#include <QString>
#include <QUuid>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbtest {

inline QString MaintenanceUri()
{
    QString uri = qEnvironmentVariable("CV_PG_URI");
    if (!uri.isEmpty())
        return uri.trimmed();
    QString file = qEnvironmentVariable("CV_PG_URI_FILE");
    if (file.isEmpty())
        file = QStringLiteral(CV_BUILD_DIR "/pgcluster/uri");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The maintenance URI with another database name in its path.
inline QString WithDatabase(const QString& uri, const QString& name)
{
    const int scheme = uri.indexOf(QLatin1String("://"));
    const int slash = uri.indexOf(QLatin1Char('/'), scheme + 3);
    const int query = uri.indexOf(QLatin1Char('?'), scheme + 3);
    const QString head = slash < 0 ? (query < 0 ? uri : uri.left(query)) : uri.left(slash);
    return head + QLatin1Char('/') + name + (query < 0 ? QString() : uri.mid(query));
}

class ScratchServerDb {
public:
    ScratchServerDb() : m_name(QStringLiteral("cv_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
    {
        admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'").arg(m_name));
        m_uri = WithDatabase(MaintenanceUri(), m_name);
    }
    ~ScratchServerDb()
    {
        try {
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (...) {
        }
    }
    ScratchServerDb(const ScratchServerDb&) = delete;
    ScratchServerDb& operator=(const ScratchServerDb&) = delete;
    QString uri() const { return m_uri; }

private:
    static void admin(const QString& sql)
    {
        PGconn* c = PQconnectdb(MaintenanceUri().toUtf8().constData());
        const bool ok = PQstatus(c) == CONNECTION_OK;
        PGresult* r = ok ? PQexec(c, sql.toUtf8().constData()) : nullptr;
        const bool done = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string err = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!done)
            throw std::runtime_error("scratch server: " + err);
    }
    QString m_name;
    QString m_uri;
};

enum class Backend { File, Server };

inline std::vector<Backend> Backends()
{
    std::vector<Backend> out{Backend::File};
    if (!MaintenanceUri().isEmpty())
        out.push_back(Backend::Server);
    return out;
}

inline std::string BackendName(Backend b)
{
    return b == Backend::File ? "File" : "Server";
}

} // namespace dbtest
