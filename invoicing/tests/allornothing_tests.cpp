// A real run is all or nothing: failed half-way, it leaves no invoice, no line and no mark, and
// the save lock free. Two stations running at once never invoice an order twice.
#include "core/savelock.h"
#include "core/settings.h"
#include "db/busy.h"
#include "inv_fixture.h"
#include "testsupport/backends.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

class AllOrNothing : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        for (const char* ref : {"ACME", "BETA", "GAMMA"})
            customer(ref, true, QString(ref) + " Ltd", "1 Road, Town", "NB1 1AA", Variant(""));
        customer("CASH", false, "Cash", "2 Lane, Town", "NB2 2BB", Variant(""));
        customer("HOUSE", false, "Cash Sales", "Yard, Town", "NB9 9ZZ", Variant(""));
        for (const char* ref : {"ACME", "ACME", "BETA", "BETA", "GAMMA", "CASH", "CASH", "CASH"})
            order({ref, "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}});
    }
};

using AllOrNothingBoth = testsupport::OnBothBackends<AllOrNothing>;
CV_BOTH_BACKENDS(AllOrNothingBoth);

// Failures at several points of the run: the progress line failing at an order, and a value the
// file refuses in the second invoice's header.
TEST_P(AllOrNothingBoth, AFailedRunLeavesNothing)
{
    struct Case {
        const char* what;
        GeneratorKind kind;
        int failAt; // the order whose progress fails; 0 for none
        bool longLabel;
    };
    const Case cases[] = {
        {"by customer, third order", GeneratorKind::AccountByCustomer, 3, false},
        {"per order, last order", GeneratorKind::AccountPerOrder, 5, false},
        {"house, second order", GeneratorKind::HouseForPeriod, 2, false},
        {"house per order, third order", GeneratorKind::HousePerOrder, 3, false},
        {"by customer, custom value too long", GeneratorKind::AccountByCustomer, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute("UPDATE So SET Custom = Null");
        core::SetOpt("#Global", "CustomLabel", "");
        if (c.longLabel) {
            // Inv_Hdr.Custom holds 100: the label with BETA's custom value does not fit.
            core::SetOpt("#Global", "CustomLabel", QString(90, 'L'));
            db().Execute("UPDATE So SET Custom = 'ABCDEFGHIJKLMNO' WHERE CuRef = 'BETA'");
        }
        const QStringList before = snapshot();
        invoicing::RunParams p;
        p.from = "01/03/2026";
        p.to = "31/03/2026";
        p.excludePaid = false;
        p.now = RunTime();
        int seen = 0;
        invoicing::Progress progress;
        progress.status = [&](const QString&) {
            if (++seen == c.failAt)
                throw std::runtime_error("stopped");
        };
        EXPECT_ANY_THROW(invoicing::Generate(invoicing::ProgramPlace(), c.kind, p, progress));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
        // Nothing half-done stands in the way of the next run.
        core::SetOpt("#Global", "CustomLabel", "");
        EXPECT_FALSE(invoicing::Generate(invoicing::ProgramPlace(), c.kind, p).invoices.empty());
        db().Execute("DELETE FROM Inv_Hdr");
        db().Execute("DELETE FROM Inv_Items");
        db().Execute("UPDATE So SET InvNo = 0, InvDate = Null");
    }
}

// A run waits for the save lock another station holds, then runs.
TEST_P(AllOrNothingBoth, ARunWaitsForTheSaveLock)
{
    db().Execute("UPDATE LOCK SET iD = 'OTHER'");
    core::SetSystemLockQuestionDelay(60000);
    QTimer::singleShot(300, [this] { db().Execute("UPDATE LOCK SET iD = ''"); });
    invoicing::RunParams p;
    p.from = "01/03/2026";
    p.to = "31/03/2026";
    p.now = RunTime();
    EXPECT_EQ(invoicing::Generate(invoicing::ProgramPlace(), GeneratorKind::AccountByCustomer, p).invoices.size(), 3u);
    EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
    core::SetSystemLockQuestionDelay(0);
}

// A station killed in the middle of its run leaves nothing of it: no invoice, no line, no mark.
// Its save lock stays behind, as a killed station's does, for the others to clear.
TEST_P(AllOrNothingBoth, AStationKilledHalfWayLeavesNothing)
{
    const QStringList before = snapshot();
    co->closeDb();
    for (const char* kind : {"account", "house"}) {
        SCOPED_TRACE(kind);
        const QString start = co->folder() + "start-" + kind;
        QFile(start).open(QIODevice::WriteOnly);
        QProcess p;
        p.start(CV_INVOICING_STATION, {co->cvPath(), "STNK", kind, "01/03/2026", "31/03/2026", start, "hold"});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(30000));
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), "holding");
        p.kill();
        ASSERT_TRUE(p.waitForFinished(10000));
    }
    co->reopenDb();
    core::gDB = co->dbPtr();
    EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "STNK");
    db().Execute("UPDATE LOCK SET iD = ''");
    EXPECT_EQ(snapshot(), before);
}

// While a station works its run out, another station's writes go through at once: the run holds
// the file's write lock only while it writes its invoices.
TEST_P(AllOrNothingBoth, AnotherStationWritesWhileARunIsWorkedOut)
{
    co->closeDb();
    const QString start = co->folder() + "start-writes";
    QFile(start).open(QIODevice::WriteOnly);
    QProcess p;
    p.start(CV_INVOICING_STATION, {co->cvPath(), "STNK", "account", "01/03/2026", "31/03/2026", start, "hold"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForReadyRead(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "holding");
    co->reopenDb();
    core::gDB = co->dbPtr();
    // The run holds on until it is ended: a write that waited for it would fail once its wait of a
    // minute, which only such a wait reaches, runs out.
    const int limit = db::BusyWaitLimit();
    db::SetBusyWaitLimit(60000);
    QElapsedTimer took;
    took.start();
    EXPECT_NO_THROW(db().Execute("UPDATE Customers SET Bal = 5 WHERE CuRef = 'ACME'"));
    EXPECT_LT(took.elapsed(), 60000);
    db::SetBusyWaitLimit(limit);
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    db().Execute("UPDATE LOCK SET iD = ''");
    EXPECT_EQ(count("Inv_Hdr"), 0);
}

// Two stations start the same run at the same moment, each in its own process on the shared
// file, several times over: every order is invoiced once, by one of them.
TEST_P(AllOrNothingBoth, TwoStationsNeverInvoiceAnOrderTwice)
{
    for (int i = 0; i < 60; ++i) {
        const QString ref = QString("M%1").arg(i % 20);
        if (i < 20)
            customer(ref, true, "Many", "1 Road, Town", "NB1 1AA", Variant(""));
        order({ref, "12/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}, {"Permit", 10.0, 0.0}}});
    }
    const int orders = int(count("So", "CuRef <> 'CASH'"));
    co->closeDb();
    for (const char* kind : {"account", "house"}) {
        SCOPED_TRACE(kind);
        const QString start = co->folder() + "start-" + kind;
        std::vector<std::unique_ptr<QProcess>> stations;
        for (const char* id : {"STNA", "STNB"}) {
            auto p = std::make_unique<QProcess>();
            p->start(CV_INVOICING_STATION, {co->cvPath(), id, kind, "01/03/2026", "31/03/2026", start});
            ASSERT_TRUE(p->waitForStarted());
            stations.push_back(std::move(p));
        }
        QFile(start).open(QIODevice::WriteOnly);
        QStringList made;
        for (auto& p : stations) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            made << QString::fromLatin1(p->readAllStandardOutput()).trimmed();
        }
        made.sort();
        // One station made the invoices, the other found nothing left.
        EXPECT_EQ(made, QStringList({"0", QString(kind) == "account" ? "23" : "1"}));
    }
    co->reopenDb();
    core::gDB = co->dbPtr();
    EXPECT_EQ(count("So", "InvNo > 0"), orders + 3);
    EXPECT_EQ(count("Inv_Items"), long(orders) * 2 + 60 * 1 + 3 * 2);
    EXPECT_EQ(count("Inv_Hdr"), 24);
    EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
}

} // namespace
