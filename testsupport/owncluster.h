// A PostgreSQL cluster of a test's own (tools/pgcluster in a folder of its own), for tests that
// stop the server and start it again without disturbing the other tests. While it lives, the
// scratch databases of the test go on it. A test program using it defines CV_PGCLUSTER, the path
// of tools/pgcluster.
//
//   testsupport::OwnCluster cluster;           // before the company is made
//   testsupport::TempCompany co(false, testsupport::Backend::Server);
//   cluster.run("down"); cluster.run("up");    // stopped at once, as a power cut does, and back
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

class OwnCluster {
public:
    OwnCluster()
    {
        run(QStringLiteral("start"));
        QFile f(m_dir.filePath(QStringLiteral("uri")));
        if (f.open(QIODevice::ReadOnly))
            m_uri = QString::fromUtf8(f.readAll()).trimmed();
        m_before = qgetenv("CV_PG_URI");
        qputenv("CV_PG_URI", m_uri.toUtf8());
    }
    ~OwnCluster()
    {
        if (m_before.isEmpty())
            qunsetenv("CV_PG_URI");
        else
            qputenv("CV_PG_URI", m_before);
        run(QStringLiteral("stop"));
    }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    // Empty when the cluster did not start.
    QString uri() const { return m_uri; }
    // start, stop, down (the server stopped at once) or up (started again on the same port).
    void run(const QString& command)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("CV_PG_URI"));
        // What was committed before a stop must be there after it.
        env.insert(QStringLiteral("CV_PGCLUSTER_DURABLE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CV_PGCLUSTER), {command, m_dir.path()});
        ASSERT_TRUE(p.waitForFinished(120000)) << command.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << command.toStdString() << ": " << p.readAllStandardError().toStdString();
    }

private:
    QTemporaryDir m_dir;
    QString m_uri;
    QByteArray m_before;
};

} // namespace testsupport
