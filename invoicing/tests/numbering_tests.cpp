// Invoice numbers run on without a gap, whatever stopped the run before: a station killed while
// it worked its invoices out, its connection cut while it wrote them, the server stopped at once.
// The next run, dummy or real, numbers from the last invoice issued.
#include "inv_fixture.h"
#include "testsupport/backends.h"
#include "testsupport/owncluster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <libpq-fe.h>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

class Numbering : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        for (const char* ref : {"ACME", "BETA", "GAMMA"})
            customer(ref, true, QString(ref) + " Ltd", "1 Road, Town", "NB1 1AA", Variant(""));
        for (const char* ref : {"ACME", "BETA", "BETA", "GAMMA"})
            order({ref, "10/03/2026", "", {{"Skip hire", 100.0, 20.0}}});
    }

    // The numbers a dummy run shows for the invoices left to make, then those the real run gives.
    void expectTheNextRunNumbers(const std::vector<int32_t>& numbers)
    {
        EXPECT_EQ(run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026", true).invoices, numbers) << "dummy run";
        EXPECT_EQ(run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026").invoices, numbers) << "real run";
        EXPECT_EQ(rows("SELECT InvoiceNumber FROM Inv_Hdr ORDER BY InvoiceNumber"), QStringList({"1", "2", "3"}));
    }

    // A first run that invoices ACME alone: the last invoice issued is 1.
    void firstInvoice()
    {
        ASSERT_EQ(run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026", false, "ACME").invoices, (std::vector<int32_t>{1}));
    }
};

using NumberingBoth = testsupport::OnBothBackends<Numbering>;
CV_BOTH_BACKENDS(NumberingBoth);

// A run's station killed while it works its invoices out (under the save lock, before it
// writes): nothing of it stays, and its invoices take the next numbers in the next run.
TEST_P(NumberingBoth, ARunKilledHalfWayLeavesNoGap)
{
    firstInvoice();
    co->closeDb();
    const QString start = co->folder() + "start";
    QFile(start).open(QIODevice::WriteOnly);
    QProcess p;
    p.start(CV_INVOICING_STATION, {co->cvPath(), "STNK", "account", "01/03/2026", "31/03/2026", start, "hold"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForReadyRead(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "holding");
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    co->reopenDb();
    core::gDB = co->dbPtr();
    db().Execute("UPDATE LOCK SET iD = ''");
    expectTheNextRunNumbers({2, 3});
}

class NumberingOnAServer : public Numbering {
protected:
    testsupport::Backend backend() const override { return testsupport::Backend::Server; }

    // The first row's first column of a statement on a connection of the test's own, past the layer.
    static QString sql(pg_conn* c, const char* text)
    {
        PGresult* r = PQexec(c, text);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        EXPECT_TRUE(ok) << text << ": " << PQerrorMessage(c);
        const QString v = ok && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }
};

// A run whose connection is cut while it writes: its headers are in (each took its number) when
// it waits for the lines' table, and there the server ends it. Nothing of it stays, and the
// numbers it had taken are given again.
TEST_F(NumberingOnAServer, ARunCutOffWhileItWritesLeavesNoGap)
{
    firstInvoice();
    auto other = db::Database::Open(co->cvPath());
    sql(other->pgHandle(), "BEGIN");
    sql(other->pgHandle(), "LOCK TABLE main.\"Inv_Items\" IN EXCLUSIVE MODE");
    const QString start = co->folder() + "start";
    QFile(start).open(QIODevice::WriteOnly);
    QProcess p;
    p.start(CV_INVOICING_STATION, {co->cvPath(), "STNK", "account", "01/03/2026", "31/03/2026", start});
    ASSERT_TRUE(p.waitForStarted());
    QString writer;
    QElapsedTimer waited;
    waited.start();
    while (writer.isEmpty() && waited.elapsed() < 30000 && p.state() == QProcess::Running) {
        QThread::msleep(20);
        writer = sql(db().pgHandle(), "SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE "
                                      "'%INSERT INTO %Inv_Items%'");
    }
    ASSERT_FALSE(writer.isEmpty()) << "the run never came to its lines: " << p.readAllStandardError().toStdString();
    sql(db().pgHandle(), QString("SELECT pg_terminate_backend(%1)").arg(writer).toUtf8().constData());
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0) << "the cut run said it went through";
    sql(other->pgHandle(), "ROLLBACK");
    other.reset();
    EXPECT_EQ(count("Inv_Hdr"), 1);
    db().Execute("UPDATE LOCK SET iD = ''");
    expectTheNextRunNumbers({2, 3});
}

// The server stopped at once (a power cut) after a run and started again: the next run follows
// the last invoice issued. On a cluster of the test's own, so that the stop disturbs no other test.
class NumberingAfterAStop : public NumberingOnAServer {
protected:
    void SetUp() override
    {
        m_cluster = std::make_unique<testsupport::OwnCluster>();
        ASSERT_FALSE(m_cluster->uri().isEmpty());
        NumberingOnAServer::SetUp();
    }
    void TearDown() override
    {
        NumberingOnAServer::TearDown();
        m_cluster.reset();
    }
    std::unique_ptr<testsupport::OwnCluster> m_cluster;
};

TEST_F(NumberingAfterAStop, TheNextRunFollowsTheLastInvoiceIssued)
{
    firstInvoice();
    m_cluster->run("down");
    m_cluster->run("up");
    expectTheNextRunNumbers({2, 3});
}

} // namespace
