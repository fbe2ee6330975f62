// Eight stations saving into one company at once, each a process of its own with its own
// connection, lose nothing.
#include "core/formhelpers.h"
#include "core/compact.h"
#include "core/globals.h"
#include "db/busy.h"
#include "db/db.h"
#include "freetext/ftorder.h"
#include "refdata/vat.h"
#include "reports/daybook.h"
#include "testsupport/company_fixture.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "weighbridge/ticket.h"
#include "weighbridge/wbentry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace core;

namespace {

constexpr int kStations = 8;

class Stations : public ::testing::Test {
protected:
    explicit Stations(testsupport::CompanyOn on = testsupport::CompanyOn::File) : co(false, on) {}
    // Starts kStations workers of the mode, lets them go at once and waits for them all; each must
    // finish without an error. holdWriteLock: this connection keeps the write lock for the first
    // half second, so every station has read before any can write.
    void runStations(const QString& mode, int count, bool holdWriteLock = false)
    {
        const QString start = co.folder() + QStringLiteral("go");
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < kStations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(CV_STATION_WORKER),
                     {co.cvPath(), QStringLiteral("STN%1").arg(i + 1), mode, QString::number(count), start});
            ASSERT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
            procs.push_back(std::move(p));
        }
        {
            std::unique_ptr<db::Transaction> hold;
            if (holdWriteLock)
                hold = std::make_unique<db::Transaction>(co.db());
            QFile go(start);
            ASSERT_TRUE(go.open(QIODevice::WriteOnly));
            go.close();
            if (hold)
                QThread::msleep(500);
        }
        for (auto& p : procs) {
            ASSERT_TRUE(p->waitForFinished(60000)) << "a station did not finish";
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }

    // Starts one order-saving station per mode (STN1, STN2 ...), lets them go at once and
    // returns each one's output lines.
    std::vector<QStringList> runOrderStations(const QStringList& modes, int count)
    {
        const QString start = co.folder() + QStringLiteral("go");
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < modes.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(CV_STATION_WORKER),
                     {co.cvPath(), QStringLiteral("STN%1").arg(i + 1), modes[i], QString::number(count), start});
            EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
            procs.push_back(std::move(p));
        }
        QFile go(start);
        EXPECT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        std::vector<QStringList> out;
        for (auto& p : procs) {
            EXPECT_TRUE(p->waitForFinished(300000)) << "a station did not finish";
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            out.push_back(QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
        }
        return out;
    }
    // One station per mode on one ticket: each loads it, and only when all have loaded are they let
    // go to save at once (between the two, between() runs: another station's change). Returns each
    // one's output, "saved" or "changed".
    QStringList runRace(const QStringList& modes, int ticket, const std::function<void()>& between = {})
    {
        const QString start = co.folder() + QStringLiteral("go");
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < modes.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(CV_STATION_WORKER),
                     {co.cvPath(), QStringLiteral("STN%1").arg(i + 1), modes[i], QString::number(ticket), start});
            EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
            procs.push_back(std::move(p));
        }
        QFile(start).open(QIODevice::WriteOnly);
        for (int i = 0; i < modes.size(); ++i)
            for (int wait = 0; wait < 3000 && !QFileInfo::exists(start + QStringLiteral(".STN%1").arg(i + 1)); ++wait)
                QThread::msleep(10);
        if (between)
            between();
        QFile(start + QStringLiteral(".go")).open(QIODevice::WriteOnly);
        QStringList out;
        for (auto& p : procs) {
            EXPECT_TRUE(p->waitForFinished(120000)) << "a station did not finish";
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            out << QString::fromLatin1(p->readAllStandardOutput()).trimmed();
        }
        return out;
    }
    // One station's whole run, started and finished on its own (it finds its start signals there).
    QStringList runAlone(const QString& mode, const QString& station, int ticket)
    {
        const QString start = co.folder() + QStringLiteral("alone");
        QFile(start).open(QIODevice::WriteOnly);
        QFile(start + QStringLiteral(".go")).open(QIODevice::WriteOnly);
        QProcess p;
        p.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), station, mode, QString::number(ticket), start});
        EXPECT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
        EXPECT_TRUE(p.waitForFinished(120000)) << "the station did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Order 5 of customer MULTI, 240.00 + 48.00 VAT, delivered on the road, nothing paid; the
    // balance and the stock agree with it.
    void deliveredOrder()
    {
        co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 288)");
        co.db().Execute("INSERT INTO Types (TypesNo, [Desc], Stock, InYard, OnRoad, OffRoad) VALUES (3, '6yd', 25, 24, 1, 0)");
        co.db().Execute("INSERT INTO So (SoNo, Ty, CuRef, BContact, Status, Active, TypesNo, OnRoad, PmtStatus, PaidAmt, InvNo) "
                        "VALUES (5, 'N', 'MULTI', 'Site', 15, 5, 3, True, 5, 0, 0)");
        co.db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (5, 1, 'S', 240, 48)");
    }
    double balance() { return scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(); }
    std::vector<long> counts()
    {
        return {long(scalar("SELECT InYard FROM Types WHERE TypesNo = 3").toLong()),
                long(scalar("SELECT OnRoad FROM Types WHERE TypesNo = 3").toLong()),
                long(scalar("SELECT OffRoad FROM Types WHERE TypesNo = 3").toLong())};
    }
    QStringList goodsLogLines(const QString& direction)
    {
        QFile log(co.folder() + QStringLiteral("goods_log.txt"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList found;
        for (const QString& line : QString::fromLatin1(log.readAll()).split('\n'))
            if (line.contains(QStringLiteral(",%1,6yd,5,").arg(direction)))
                found << line;
        return found;
    }

    // The tickets a station printed (all lines but the last): each given once, and each row holding
    // this station's order, not another's written over it. Returns how many.
    long checkTickets(const QStringList& lines, int station, QSet<long>& tickets)
    {
        long saved = 0;
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            const long ticket = line.toLong();
            EXPECT_FALSE(tickets.contains(ticket)) << "ticket " << ticket << " given twice";
            tickets.insert(ticket);
            const QString contact = scalar(QStringLiteral("SELECT BContact FROM So WHERE SoNo = %1").arg(ticket)).toString();
            EXPECT_TRUE(contact.startsWith(QStringLiteral("STN%1-").arg(station + 1))) << ticket << " " << contact.toStdString();
            ++saved;
        }
        return saved;
    }
    vb::Variant scalar(const QString& sql)
    {
        auto rs = co.db().OpenRecordset(sql);
        return rs->Eof() ? vb::Variant::null() : rs->Fields()[0].Value();
    }

    testsupport::TempCompany co;
};

// The same on a company on a server database.
class StationsBoth : public Stations, public ::testing::WithParamInterface<testsupport::CompanyOn> {
protected:
    StationsBoth() : Stations(GetParam()) {}
};

std::string BackendName(const ::testing::TestParamInfo<testsupport::CompanyOn>& i)
{
    return i.param == testsupport::CompanyOn::File ? "File" : "Server";
}

INSTANTIATE_TEST_SUITE_P(Backends, StationsBoth, ::testing::Values(testsupport::CompanyOn::File, testsupport::CompanyOn::Server),
                         BackendName);

TEST_P(StationsBoth, LockedSavesFromEightStationsLoseNothing)
{
    constexpr int kSaves = 12;
    // The first use of an empty LOCK table, as in a company made before the table came with its
    // row: every station finds it empty before any of them can add the row.
    co.db().Execute("DELETE FROM [LOCK]");
    co.db().Execute("CREATE TABLE Tally (N LONG)");
    co.db().Execute("INSERT INTO Tally (N) VALUES (0)");
    runStations(QStringLiteral("savelock"), kSaves, true);
    EXPECT_EQ(scalar("SELECT N FROM Tally").toLong(), kStations * kSaves);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [LOCK]").toLong(), 1);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

TEST_P(StationsBoth, BalanceAdjustsFromEightStationsLoseNothing)
{
    constexpr int kAdjusts = 25;
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 10)");
    runStations(QStringLiteral("balance"), kAdjusts);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(), 10 + kStations * kAdjusts * 1.25);
}

// On a server the compaction is VACUUM ANALYZE; only a file shrinks and leaves a safety copy.
TEST_P(StationsBoth, CompactionWhileAnotherConnectionWritesLosesNothing)
{
    // Room to give back: rows written and mostly deleted.
    {
        db::Transaction tx(co.db());
        for (int i = 0; i < 2000; ++i)
            co.db().Execute("INSERT INTO Customers (CuRef, BAdr) VALUES (?, ?)",
                            {vb::Variant(QString("F%1").arg(i)), vb::Variant(QString(200, 'x'))});
        tx.Commit();
    }
    co.db().Execute("DELETE FROM Customers WHERE CuRef Like 'F*' AND CuRef <> 'F7'");
    co.db().Execute("CREATE TABLE Writes (N LONG)");
    const qint64 sizeBefore = co.onServer() ? 0 : QFileInfo(co.cvPath()).size();

    // A writer that is no registered station (so the compaction runs): its own process, inserting
    // until told to stop.
    const QString start = co.folder() + QStringLiteral("go");
    QFile(start).open(QIODevice::WriteOnly);
    QProcess writer;
    writer.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), "WRITER", "insert", "1000000", start});
    ASSERT_TRUE(writer.waitForStarted(10000));
    auto written = [&] { return scalar("SELECT Count(*) FROM Writes").toLong(); };
    auto waitFor = [&](long rows) {
        for (int i = 0; i < 6000 && written() < rows; ++i) // a minute, which only a hang reaches
            QThread::msleep(10);
    };
    waitFor(20);

    ui::ScriptedModals modals;
    EXPECT_EQ(DBCompact(co.cvPath(), false, false), 1);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    const long atEnd = written();
    waitFor(atEnd + 20); // the writer goes on afterwards
    QFile(start + ".stop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const long acknowledged = writer.readAllStandardOutput().trimmed().toLong();

    EXPECT_GT(acknowledged, atEnd);
    EXPECT_EQ(written(), acknowledged); // every acknowledged insert is there
    EXPECT_EQ(scalar("SELECT Max(N) FROM Writes").toLong(), acknowledged);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Customers WHERE CuRef = 'F7'").toLong(), 1);
    if (!co.onServer()) {
        EXPECT_LT(QFileInfo(co.cvPath()).size(), sizeBefore); // and the file was compacted
        QFile::remove(SafetyCopyFor(co.cvPath()));
        QDir().rmdir(QFileInfo(SafetyCopyFor(co.cvPath())).path());
    }
}

TEST_P(StationsBoth, TwoStationsSavingOrdersLoseNoOrderTicketOrBalance)
{
    constexpr int kOrders = 200;
    constexpr int kRefusedEach = kOrders / 7; // every seventh save is refused part way
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 0)");
    co.db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (3, '6yd', 1000, 0, 0)");
    // Retired tickets the stations compete to reuse.
    for (int i = 1; i <= 20; ++i)
        co.db().Execute("INSERT INTO So (SoNo, Cleared, Active) VALUES (?, 'Y', 0)", {vb::Variant(i * 3)});

    const auto output = runOrderStations({QStringLiteral("saveso"), QStringLiteral("saveso")}, kOrders);
    QSet<long> tickets;
    long saved = 0;
    for (int i = 0; i < int(output.size()); ++i) {
        const QStringList& lines = output[size_t(i)];
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QStringLiteral("refused %1").arg(kRefusedEach));
        saved += checkTickets(lines, i, tickets);
    }
    const long expected = 2 * (kOrders - kRefusedEach);
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE CuRef = 'MULTI'").toLong(), expected);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE Cleared = 'Y'").toLong(), 0); // every retired ticket reused once
    EXPECT_EQ(scalar("SELECT Count(*) FROM SOItems").toLong(), expected);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So").toLong(), expected);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(), 10.0 * expected);
    EXPECT_EQ(scalar("SELECT LastSO FROM Customers WHERE CuRef = 'MULTI'").toLong() > 0, true);
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 3").toLong(), 1000 - expected);
    EXPECT_EQ(scalar("SELECT OffRoad FROM Types WHERE TypesNo = 3").toLong(), expected);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), ""); // released, failed saves included
}

// A Day Book of a month of many orders (its orders read on a connection of its own while the
// build's copies them, on a file only) is built over and over while two stations save orders:
// every build gives the month's rows, none waits on the other for good, and the stations lose
// nothing.
TEST_F(Stations, DayBooksBuiltWhileTwoStationsSaveOrdersGiveTheMonthAndLoseNothing)
{
    constexpr int kOrders = 100;
    constexpr int kRefusedEach = kOrders / 7;
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 0)");
    co.db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (3, '6yd', 1000, 0, 0)");
    {
        db::Transaction t(co.db());
        auto add = co.db().Prepare("INSERT INTO So (SoNo, [Date], DDate, [CDate], TypesNo, DName, DAdr) "
                                   "VALUES (?, '01/04/2020', ?, ?, 3, ?, ?)");
        for (long n = 1000; n < 2500; ++n) {
            const QString day = QDate(2020, 4, 1 + int(n % 30)).toString("dd/MM/yyyy");
            add->Execute({vb::Variant(int64_t(n)), day, n % 2 ? day : QString(), QStringLiteral("site %1").arg(n),
                          QStringLiteral("%1 high st").arg(n)});
        }
        t.Commit();
    }
    const reports::DayBookChoice april{QDate(2020, 4, 1), QDate(2020, 4, 30), "", "", true, true, true, true};
    const core::ReportPlace place{co.db(), QString(), QStringLiteral("BOOK")};

    const QString start = co.folder() + QStringLiteral("go");
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CV_STATION_WORKER),
                 {co.cvPath(), QStringLiteral("STN%1").arg(i + 1), QStringLiteral("saveso"), QString::number(kOrders), start});
        ASSERT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        procs.push_back(std::move(p));
    }
    QFile(start).open(QIODevice::WriteOnly);
    int builds = 0;
    const auto running = [&] {
        return std::any_of(procs.begin(), procs.end(), [](const auto& p) { return p->state() != QProcess::NotRunning && !p->waitForFinished(0); });
    };
    do {
        EXPECT_EQ(reports::BuildDayBookTable(place, april), 2250);
        ++builds;
    } while (running());
    EXPECT_GT(builds, 1);
    QSet<long> tickets;
    long saved = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess& p = *procs[size_t(i)];
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(300000)) << "a station did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QStringLiteral("refused %1").arg(kRefusedEach));
        saved += checkTickets(lines, i, tickets);
    }
    EXPECT_EQ(saved, 2 * (kOrders - kRefusedEach));
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE CuRef = 'MULTI'").toLong(), saved);
    EXPECT_EQ(scalar("SELECT Count(*) FROM DayBook WHERE Stn = 'BOOK'").toLong(), 2250);
}

// One station re-counts the skips over and over while another saves orders that take skips out of
// the yard; the re-counts stop part-way through the saves, so saves follow the last of them.
// Afterwards each type's counts are those its orders' statuses give (a type the saves never touch
// included, whose stored counts had drifted): no save's move was lost to a re-count and no
// re-count was written from orders it read before a save.
TEST_P(StationsBoth, ARecountWhileAnotherStationSavesOrdersLeavesTheCountsTheOrdersGive)
{
    constexpr int kOrders = 300;
    constexpr int kRefused = kOrders / 7; // every seventh save is refused part way
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 0)");
    co.db().Execute("INSERT INTO Types (TypesNo, [Desc], Stock, InYard, OnRoad, OffRoad) VALUES (3, '6yd', 1000, 1000, 0, 0)");
    co.db().Execute("INSERT INTO Types (TypesNo, [Desc], Stock, InYard, OnRoad, OffRoad) VALUES (4, '8yd', 10, 10, 0, 0)");
    for (int so : {1, 2})
        co.db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, Status, OnRoad, Active) VALUES (?, 'OTHER', 4, 15, True, ?)",
                        {vb::Variant(so), vb::Variant(so)});

    const QString start = co.folder() + QStringLiteral("go");
    QProcess saver, recounter;
    saver.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), QStringLiteral("STN1"), QStringLiteral("saveso"),
                                                    QString::number(kOrders), start});
    recounter.start(QStringLiteral(CV_STATION_WORKER),
                    {co.cvPath(), QStringLiteral("STN2"), QStringLiteral("recount"), QStringLiteral("1000000"), start});
    ASSERT_TRUE(saver.waitForStarted(10000)) << saver.errorString().toStdString();
    ASSERT_TRUE(recounter.waitForStarted(10000)) << recounter.errorString().toStdString();
    QFile(start).open(QIODevice::WriteOnly);
    const auto saved = [this] { return long(scalar("SELECT Count(*) FROM So WHERE CuRef = 'MULTI'").toLong()); };
    for (int wait = 0; wait < 30000 && saved() < kOrders / 3 && saver.state() == QProcess::Running; ++wait)
        QThread::msleep(10);
    // The re-counts ran from the start until now, while orders were still being saved. (How soon
    // the re-counting station ends its last count after this is the machine's, not the test's.)
    const long savedAtStop = saved();
    QFile(start + QStringLiteral(".stop")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(recounter.waitForFinished(120000)) << "the re-counting station did not finish";
    EXPECT_EQ(recounter.exitCode(), 0) << recounter.readAllStandardError().toStdString();
    ASSERT_TRUE(saver.waitForFinished(300000)) << "the saving station did not finish";
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
    EXPECT_GT(QString::fromLatin1(recounter.readAllStandardOutput()).trimmed().toLong(), 0);
    EXPECT_EQ(saved(), kOrders - kRefused);
    EXPECT_LT(savedAtStop, saved()) << "the re-counts ran while orders were being saved";

    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        const QString ofType = QStringLiteral(" FROM So WHERE TypesNo = %1 AND (Status = 15 OR Status = 20)").arg(type);
        const long out = long(scalar(QStringLiteral("SELECT Count(*)") + ofType).toLong());
        const long onRoad = long(scalar(QStringLiteral("SELECT Count(*)") + ofType + QStringLiteral(" AND OnRoad = True")).toLong());
        const long stock = long(scalar(QStringLiteral("SELECT Stock FROM Types WHERE TypesNo = %1").arg(type)).toLong());
        const auto stored = [&](const char* column) {
            return long(scalar(QStringLiteral("SELECT %1 FROM Types WHERE TypesNo = %2").arg(QLatin1String(column)).arg(type)).toLong());
        };
        EXPECT_EQ((std::vector<long>{stored("InYard"), stored("OnRoad"), stored("OffRoad")}),
                  (std::vector<long>{stock - out, onRoad, out - onRoad}));
    }
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

TEST_P(StationsBoth, AFreeTextAndASalesOrderStationShareTheRetiredTicketsWithoutALostUpdate)
{
    constexpr int kOrders = 100;
    constexpr int kRefusedSales = kOrders / 7;
    co.db().Execute("INSERT INTO Customers (CuRef, Bal, Upd) VALUES ('MULTI', 0, '01/01/2026 08:00')");
    co.db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (3, '6yd', 1000, 0, 0)");
    // Tickets the sales order form retired (Active 0: either station may take them) and tickets the
    // free-text form retired (Active kept: only the free-text save takes them).
    for (int i = 1; i <= 20; ++i)
        co.db().Execute("INSERT INTO So (SoNo, Cleared, Active, Ty) VALUES (?, 'Y', ?, 'N')",
                        {vb::Variant(i * 3), vb::Variant(i % 2 ? 0 : i * 3)});

    const auto output = runOrderStations({QStringLiteral("saveso"), QStringLiteral("savefree")}, kOrders);
    ASSERT_EQ(output.size(), 2u);
    QSet<long> tickets;
    const long sales = checkTickets(output[0], 0, tickets);
    const long freeText = checkTickets(output[1], 1, tickets);
    EXPECT_EQ(sales, kOrders - kRefusedSales);
    EXPECT_EQ(freeText, kOrders);
    for (const QString& line : output[0].mid(0, output[0].size() - 1)) {
        const long ticket = line.toLong();
        const bool freeTextRetired = ticket <= 60 && (ticket / 3) % 2 == 0;
        EXPECT_FALSE(freeTextRetired) << "the sales save took ticket " << ticket << " which the free-text form retired";
    }
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE Cleared = 'Y'").toLong(), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So").toLong(), sales + freeText);
    EXPECT_EQ(scalar("SELECT Count(*) FROM SOItems WHERE [Type] = 'F'").toLong(), freeText);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE Ty = 'N'").toLong(), sales);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(), 10.0 * (sales + freeText));
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

// This station loads a record; a second station, a process of its own, loads it too and saves a
// change; this station's save is then refused with the offer to load it again, writes nothing,
// and once reloaded shows the other station's change and saves over it.
class StaleSaves : public testsupport::CompanyTest, public ::testing::WithParamInterface<testsupport::CompanyOn> {
protected:
    StaleSaves() : CompanyTest(true, GetParam()) {}
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = QStringLiteral("STN1");
        gAppTitle = QStringLiteral("Corvane");
        gDefNonAcCuRef = QStringLiteral("HOUSE");
        refdata::LoadVATTable(db());
    }
    // The other station edits the record of that ticket through its own save.
    void otherStationEdits(const QString& mode, int32_t ticket)
    {
        const QString start = co->folder() + QStringLiteral("go");
        QFile(start).open(QIODevice::WriteOnly);
        QProcess p;
        p.start(QStringLiteral(CV_STATION_WORKER), {co->cvPath(), QStringLiteral("STN2"), mode, QString::number(ticket), start});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.readAllStandardOutput().trimmed().toLong(), ticket);
    }
    // Everything stored about the ticket, to show a refused save wrote nothing.
    QString stored(const QStringList& queries, int32_t ticket)
    {
        QString all;
        for (const QString& q : queries) {
            auto rs = db().OpenRecordset(q, {vb::Variant(ticket)});
            for (; !rs->Eof(); rs->MoveNext())
                for (int i = 0; i < rs->Fields().Count(); ++i)
                    all += rs->Fields()[i].Value().toString() + QLatin1Char('|');
        }
        return all + QString::number(scalar(QStringLiteral("SELECT Sum(Bal) FROM Customers")).toDouble());
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, StaleSaves, ::testing::Values(testsupport::CompanyOn::File, testsupport::CompanyOn::Server),
                         BackendName);

TEST_P(StaleSaves, ASaveOverAnotherStationsChangeIsRefusedAndOffersTheStoredRecord)
{
    const QString changed = QStringLiteral("Changed at STN2");
    struct Case {
        const char* mode;
        QStringList tables; // what a refused save must leave as it is
        std::function<int32_t()> loadHere; // makes the record and loads it on this station
        // This station's save of its own change, the refusal answered (0: none expected); saved?
        std::function<bool(int answer)> saveHere;
        std::function<QString()> shown; // the changed text this station shows
    };
    freetext::FreeTextScreen fs;
    freetext::FreeTextState fst;
    weighbridge::WBEntry we;
    weighbridge::TicketEntry te;
    weighbridge::TicketState tst;
    const QString question = QStringLiteral("has been changed by another station since it was loaded");
    const Case cases[] = {
        {"editfree",
         {"SELECT * FROM So WHERE SoNo = ?", "SELECT * FROM SOItems WHERE SoNo = ?"},
         [&]() {
             fs.txtBCustRef = QStringLiteral("ACME01");
             fs.txtBUpd = scalar("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'").toString();
             fs.txtPDesc = QStringLiteral("Sand");
             fs.txtPNTot = QStringLiteral("50.00");
             fs.cboVATCd = QStringLiteral("T1");
             freetext::CalcFreeTextTotals(db(), fs);
             fst.newCustomer = false;
             ui::ScriptedModals none;
             return freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), fs, fst, false, core::Tell).ticket;
         },
         [&](int answer) {
             fs.txtPDesc = QStringLiteral("Gravel");
             ui::ScriptedModals none;
             const auto r = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), fs, fst, false, core::Tell);
             EXPECT_TRUE(none.ok()) << none.report().toStdString();
             EXPECT_EQ(r.changedElsewhere.contains(question), answer != 0) << r.changedElsewhere.toStdString();
             if (answer == ui::vbYes) {
                 EXPECT_TRUE(freetext::ReloadFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), fs, fst));
             }
             return r.saved;
         },
         [&]() { return fs.txtPDesc; }},
        {"editwb",
         {"SELECT * FROM So WHERE SoNo = ?", "SELECT * FROM SOItems WHERE SoNo = ?", "SELECT * FROM SO_Waste WHERE SoNo = ?",
          "SELECT * FROM SO_WBEntry WHERE SoNo = ?"},
         [&]() {
             we.cboCuRef = QStringLiteral("ACME01");
             we.cboSType = QStringLiteral("2yd");
             we.cboSW = QStringLiteral("170504");
             we.txtSDelDt = QStringLiteral("05/03/2024");
             we.txtSWasteWt = QStringLiteral("2,700");
             we.chkCharges = true;
             we.cboVATCd = QStringLiteral("T1");
             we.txtNet = QStringLiteral("150.00");
             we.txtVAT = QStringLiteral("30.00");
             const int32_t t = weighbridge::SaveWBEntry(*core::gDB, weighbridge::LoadedWBEntrySettings(), we);
             we.txtBTicket = QString::number(t);
             return t;
         },
         [&](int answer) {
             we.txtSFreeText = QStringLiteral("Mine");
             try {
                 weighbridge::SaveWBEntry(*core::gDB, weighbridge::LoadedWBEntrySettings(), we);
                 return true;
             } catch (const weighbridge::ChangedElsewhere& e) {
                 EXPECT_TRUE(e.message().contains(question)) << e.message().toStdString();
                 if (answer == ui::vbYes)
                     we = *weighbridge::LoadWBEntry(*core::gDB, int32_t(we.txtBTicket.toInt()));
                 return false;
             }
         },
         [&]() { return we.txtSFreeText; }},
        {"editticket",
         {"SELECT * FROM Tipping WHERE ID = ?"},
         [&]() {
             te.txtDate = QStringLiteral("03/02/2025");
             te.cboPartRef = QStringLiteral("ACME01");
             te.txt1stWeight = QStringLiteral("12,340");
             te.txtTNett = QStringLiteral("100.00");
             const int32_t t = weighbridge::SaveTicket(*core::gDB, core::gStationID, te, tst).ticketNo;
             te.lblTicketNo = QString::number(t);
             return t;
         },
         [&](int answer) {
             te.txtComments = QStringLiteral("Mine");
             const weighbridge::SaveResult r = weighbridge::SaveTicket(*core::gDB, core::gStationID, te, tst);
             if (!r.changedElsewhere)
                 return true;
             EXPECT_TRUE(r.changedElsewhere->contains(question));
             if (answer == ui::vbYes)
                 te = weighbridge::LoadTicket(*core::gDB, te.lblTicketNo.toInt(), tst)->entry;
             return false;
         },
         [&]() { return te.txtComments; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int32_t ticket = c.loadHere();
        ASSERT_GT(ticket, 0);
        otherStationEdits(QString::fromLatin1(c.mode), ticket);
        const QString theirs = stored(c.tables, ticket);
        EXPECT_TRUE(theirs.contains(changed));
        EXPECT_FALSE(c.saveHere(ui::vbNo));
        EXPECT_EQ(stored(c.tables, ticket), theirs) << "a refused save writes nothing";
        EXPECT_FALSE(c.saveHere(ui::vbYes));
        EXPECT_EQ(c.shown(), changed) << "reloaded: the other station's change shows";
        EXPECT_EQ(stored(c.tables, ticket), theirs);
        EXPECT_TRUE(c.saveHere(0)) << "saved over the reloaded record";
        EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
    }
}

TEST_P(StationsBoth, TwoStationsCollectingOneLoadedOrderMoveItsSkipAndBalanceOnce)
{
    deliveredOrder();
    const QStringList out = runRace({QStringLiteral("collect"), QStringLiteral("collect")}, 5);
    EXPECT_EQ(out.count("saved"), 1) << out.join(',').toStdString();
    EXPECT_EQ(out.count("changed"), 1) << out.join(',').toStdString();
    EXPECT_EQ(counts(), (std::vector<long>{25, 0, 0}));
    EXPECT_DOUBLE_EQ(balance(), 0);
    EXPECT_EQ(goodsLogLines("IN").size(), 1);
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 5").toLong(), 25);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

// The order form and Collections on one order, and two order forms: whichever saves first
// stands, the other is refused, and the stock and balance follow what was stored.
TEST_P(StationsBoth, AnOrderSavedOverAnotherStationsChangeIsRefused)
{
    struct Case {
        QStringList modes;
    };
    const Case cases[] = {{{"reprice", "collect"}}, {{"collect", "reprice"}}, {{"reprice", "reprice"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes.join(" + ").toStdString());
        co.db().Execute("DELETE FROM So");
        co.db().Execute("DELETE FROM SOItems");
        co.db().Execute("DELETE FROM Customers");
        co.db().Execute("DELETE FROM Types");
        QFile::remove(co.folder() + QStringLiteral("goods_log.txt"));
        for (const QString& f : QDir(co.folder()).entryList({"go*"}))
            QFile::remove(co.folder() + f);
        deliveredOrder();
        const QStringList out = runRace(c.modes, 5);
        ASSERT_EQ(out.count("saved"), 1) << out.join(',').toStdString();
        EXPECT_EQ(out.count("changed"), 1) << out.join(',').toStdString();
        const bool collected = c.modes[out.indexOf("saved")] == "collect";
        if (collected) {
            EXPECT_EQ(counts(), (std::vector<long>{25, 0, 0}));
            EXPECT_DOUBLE_EQ(balance(), 0);
            EXPECT_EQ(scalar("SELECT Sum(Net) FROM SOItems WHERE SoNo = 5").toDouble(), 240);
        } else {
            EXPECT_EQ(counts(), (std::vector<long>{24, 1, 0}));
            EXPECT_DOUBLE_EQ(balance(), 999);
            EXPECT_EQ(scalar("SELECT Sum(Net) FROM SOItems WHERE SoNo = 5").toDouble(), 999);
        }
        EXPECT_EQ(goodsLogLines("IN").size(), collected ? 1 : 0);
        EXPECT_EQ(goodsLogLines("OUT").size(), 0);
    }
}

TEST_P(StationsBoth, AnOrderInvoicedSinceItWasLoadedIsNotRepriced)
{
    deliveredOrder();
    const QStringList out = runRace({QStringLiteral("reprice")}, 5, [&] {
        // Another station's invoice run takes the order meanwhile.
        co.db().Execute("UPDATE So SET InvNo = 912, InvDate = '12/12/2026' WHERE SoNo = 5");
    });
    EXPECT_EQ(out, QStringList{"changed"});
    EXPECT_EQ(scalar("SELECT Sum(Net) FROM SOItems WHERE SoNo = 5").toDouble(), 240);
    EXPECT_DOUBLE_EQ(balance(), 288);
}

// Station A lists order 5 as delivered in its Despatch Manager, and station B collects the order
// and takes the payment, first or at the moment A updates every listed job to Delivered. The
// collection is never written over: A leaves order 5 as stored and says so, or B's save is
// refused because A's came first; A's other jobs are written, and the stock and balance follow
// what was stored.
TEST_P(StationsBoth, ADespatchUpdateNeverWritesOverACollectionAnotherStationMade)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        const char* what;
        bool atOnce;
    } cases[] = {{"collected before the update", false}, {"collected as the update runs", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"So", "SOItems", "Customers", "Types"})
            co.db().Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        QFile::remove(co.folder() + QStringLiteral("goods_log.txt"));
        for (const QString& f : QDir(co.folder()).entryList({"go*", "alone*"}))
            QFile::remove(co.folder() + f);
        deliveredOrder();
        // Listed once, as a collection due today.
        co.db().Execute("UPDATE So SET [Date] = ?, DDate = ?, [CDate] = ? WHERE SoNo = 5",
                        {vb::Variant(today), vb::Variant(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))),
                         vb::Variant(today)});
        for (const int t : {6, 7})
            co.db().Execute("INSERT INTO So (SoNo, Ty, CuRef, BContact, Status, Active, TypesNo, OnRoad, PmtStatus, PaidAmt, "
                            "InvNo, [Date], DDate) VALUES (?, 'N', 'MULTI', 'Site', 5, ?, 3, False, 5, 0, 0, ?, ?)",
                            {vb::Variant(t), vb::Variant(t), vb::Variant(today), vb::Variant(today)});

        QStringList a, b;
        if (c.atOnce) {
            const QStringList out = runRace({QStringLiteral("despatch"), QStringLiteral("collect")}, 5);
            a = out.value(0).split('\n');
            b = out.value(1).split('\n');
        } else {
            a = runRace({QStringLiteral("despatch")}, 5, [&] { b = runAlone(QStringLiteral("collect"), QStringLiteral("STN2"), 5); })
                    .value(0)
                    .split('\n');
        }
        const bool collected = b == QStringList{"saved"};
        ASSERT_TRUE(collected || b == QStringList{"changed"}) << b.join(',').toStdString();
        if (!c.atOnce) {
            EXPECT_TRUE(collected);
        }
        // A's other jobs are written either way; order 5 by A only when B's save was refused.
        const QString message = a.value(a.size() - 1);
        EXPECT_EQ(a.mid(0, a.size() - 1), collected ? QStringList({"6", "7"}) : QStringList({"6", "7", "5"}))
            << a.join(',').toStdString();
        EXPECT_EQ(message.toStdString(), collected ? "message: Changed by another station since the list was loaded, so left "
                                                     "as stored: Ticket 5. Everything else was saved. Load the stored details again?"
                                                   : "message:");
        for (const char* t : {"6", "7"})
            EXPECT_EQ(scalar(QStringLiteral("SELECT Status FROM So WHERE SoNo = ") + QLatin1String(t)).toLong(), 15);
        if (collected) {
            EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 5").toLong(), 25);
            EXPECT_EQ(scalar("SELECT Active FROM So WHERE SoNo = 5").toLong(), -5);
            EXPECT_EQ(scalar("SELECT PmtStatus FROM So WHERE SoNo = 5").toLong(), 25);
            EXPECT_DOUBLE_EQ(scalar("SELECT PaidAmt FROM So WHERE SoNo = 5").toDouble(), 288);
            EXPECT_DOUBLE_EQ(balance(), 0);
            EXPECT_EQ(counts(), (std::vector<long>{23, 0, 2}));
        } else {
            EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 5").toLong(), 15);
            EXPECT_EQ(scalar("SELECT Active FROM So WHERE SoNo = 5").toLong(), 5);
            EXPECT_DOUBLE_EQ(balance(), 288);
            EXPECT_EQ(counts(), (std::vector<long>{22, 1, 2}));
        }
        EXPECT_EQ(goodsLogLines("IN").size(), collected ? 1 : 0);
        EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
    }
}

// PO batch entry: station A lists customer MULTI's orders, station B saves a PO text for one of
// them, then A saves a text for every line: B's stands and A is told of it, A's goes into the rest.
TEST_P(StationsBoth, APOBatchSaveLeavesAnotherStationsPOText)
{
    deliveredOrder();
    co.db().Execute("UPDATE So SET [Date] = '10/06/2026' WHERE SoNo = 5");
    for (const int t : {6, 7})
        co.db().Execute("INSERT INTO So (SoNo, Ty, CuRef, Status, Active, TypesNo, [Date], DPc, DAdr) "
                        "VALUES (?, 'N', 'MULTI', 5, ?, 3, '11/06/2026', 'NB1 1AA', '1 Mill Lane')",
                        {vb::Variant(t), vb::Variant(t)});
    QStringList b;
    const QStringList a =
        runRace({QStringLiteral("po")}, 0, [&] { b = runAlone(QStringLiteral("po"), QStringLiteral("STN2"), 6); }).value(0).split('\n');
    EXPECT_EQ(b, QStringList{"written 1"});
    EXPECT_EQ(a, QStringList({"6", "written 2"}));
    for (const auto& [ticket, text] : {std::pair{5, "PO STN1"}, std::pair{6, "PO STN2"}, std::pair{7, "PO STN1"}})
        EXPECT_EQ(scalar(QStringLiteral("SELECT Custom FROM So WHERE SoNo = %1").arg(ticket)).toString(), text) << ticket;
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

// Stations ended at once in the middle of their work (as by kill -9): one between the
// transactions that rewrite every order, one holding the save lock inside its transaction. The
// company holds what their last commits left, the save lock stays behind for the others to
// clear, and the other stations go on writing.
TEST_P(StationsBoth, AStationKilledMidWriteLeavesTheLastCommitAndTheOthersGoOn)
{
    {
        db::Transaction tx(co.db());
        for (int i = 1; i <= 500; ++i)
            co.db().Execute("INSERT INTO So (SoNo, BDist) VALUES (?, 0)", {vb::Variant(i)});
        tx.Commit();
    }
    co.db().Execute("CREATE TABLE Writes (N LONG)");
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 10)");
    const QString start = co.folder() + QStringLiteral("go");
    QFile(start).open(QIODevice::WriteOnly);
    auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i)
            QThread::msleep(10);
        return done();
    };
    QProcess rewriter;
    rewriter.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), "YARD1", "rewrite", "1000000", start});
    ASSERT_TRUE(rewriter.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return scalar("SELECT Count(*) FROM Writes").toLong() >= 5; }));
    rewriter.kill();
    ASSERT_TRUE(rewriter.waitForFinished(10000));

    QProcess holder;
    holder.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), "YARD2", "hold", "60000", start});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return scalar("SELECT iD FROM [LOCK]").toString() == "YARD2"; }));
    QThread::msleep(500); // into its transaction
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(waitUntil([&] { return db::BusyWorkOf(co.cvPath()).isEmpty(); })) << "the killed station's register still counts";

    EXPECT_EQ(scalar("SELECT Count(*) FROM (SELECT DISTINCT BDist, BAdr FROM So) AS States").toLong(), 1)
        << "orders from more than one committed state";
    EXPECT_EQ(scalar("SELECT Max(BDist) FROM So").toLong(), scalar("SELECT Count(*) FROM Writes").toLong());
    EXPECT_EQ(scalar("SELECT Count(*) FROM So").toLong(), 500);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "YARD2");
    co.db().Execute("UPDATE [LOCK] SET iD = ''");
    runStations(QStringLiteral("balance"), 5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(), 10 + kStations * 5 * 1.25);
}

// What an office station at work said, each line by its first word.
using StationSaid = QMap<QString, QString>;

// A company for the office's work: customer MULTI, skip type 3 in stock and 200 open deliveries of
// today, every one on every station's despatch list.
void officeCompany(testsupport::TempCompany& c)
{
    c.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 0)");
    c.db().Execute("INSERT INTO Types (TypesNo, [Desc], Stock, InYard, OnRoad, OffRoad) VALUES (3, '6yd', 1000, 1000, 0, 0)");
    db::Transaction tx(c.db());
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    for (int so = 1; so <= 200; ++so)
        c.db().Execute("INSERT INTO So (SoNo, Ty, CuRef, [Date], DDate, TypesNo, Status, Active, DAdr) "
                       "VALUES (?, 'N', 'MULTI', ?, ?, 3, 5, 1, ?)",
                       {vb::Variant(so), vb::Variant(today), vb::Variant(today), vb::Variant(QStringLiteral("%1 High St").arg(so))});
    tx.Commit();
}

// Stations STN1 .. STNn at the office's work on company c for seconds, from when start appears:
// each rebuilds its despatch list and updates a listed job over and over, STN1 also backing the
// company up between its own rebuilds.
std::vector<std::unique_ptr<QProcess>> startOffice(testsupport::TempCompany& c, int stations, int seconds, const QString& start)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < stations; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CV_STATION_WORKER),
                 {c.cvPath(), QStringLiteral("STN%1").arg(i + 1), QStringLiteral("office"), QString::number(seconds), start});
        EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        procs.push_back(std::move(p));
    }
    return procs;
}

// What each station said once it finished; each must finish without an error.
std::vector<StationSaid> officeSaid(std::vector<std::unique_ptr<QProcess>>& procs, int seconds)
{
    std::vector<StationSaid> out;
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        SCOPED_TRACE(QStringLiteral("STN%1").arg(i + 1).toStdString());
        EXPECT_TRUE(p.waitForFinished((seconds + 240) * 1000)) << "a station did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        StationSaid said;
        for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            said[line.section(' ', 0, 0)] = line.section(' ', 1);
        out.push_back(said);
    }
    return out;
}

// The office at work beside its backups: eight stations rebuild their despatch lists and update
// a listed job over and over while STN1 backs the company up between its own rebuilds. A backup
// must never hold a station up: no rebuild or update lasts longer than a few rounds of the eight
// stations' work done one piece after another, each piece as slow as a station alone at the same
// work was at its slowest. That station works on a company of its own beside the eight, from the
// same moment for as long, so the round follows the pace of the machine however busy it is, and
// nothing it waits for is the eight's. CV_OFFICE_SECONDS sets how long they work (60 by default;
// 600 for the ten-minute run, with the test binary run directly, as ctest gives a test 300 seconds).
TEST_P(StationsBoth, EightStationsRebuildingListsBesideBackupsNeverStandStill)
{
    const int seconds = qEnvironmentVariableIsSet("CV_OFFICE_SECONDS") ? qEnvironmentVariableIntValue("CV_OFFICE_SECONDS") : 60;
    constexpr int kRounds = 6;
    officeCompany(co);
    testsupport::TempCompany own(false, GetParam());
    officeCompany(own);
    auto eight = startOffice(co, kStations, seconds, co.folder() + QStringLiteral("go"));
    auto alone = startOffice(own, 1, seconds, own.folder() + QStringLiteral("go"));
    QFile(own.folder() + QStringLiteral("go")).open(QIODevice::WriteOnly);
    QFile(co.folder() + QStringLiteral("go")).open(QIODevice::WriteOnly);
    const std::vector<StationSaid> office = officeSaid(eight, seconds);
    const std::vector<StationSaid> pace = officeSaid(alone, seconds);
    ASSERT_FALSE(HasFailure());
    const QStringList slowest = pace.front()["slowest"].split(' ');
    const long round = kStations * (slowest.value(0).toLong() + slowest.value(1).toLong());
    ASSERT_GT(pace.front()["rebuilds"].toInt(), 2) << "the station alone worked as long";
    long longest = 0;
    QString where;
    for (int i = 0; i < kStations; ++i) {
        const StationSaid& said = office[size_t(i)];
        SCOPED_TRACE(QStringLiteral("STN%1").arg(i + 1).toStdString());
        EXPECT_GT(said["rebuilds"].toInt(), 2);
        EXPECT_EQ(said["updates"], said["rebuilds"]);
        if (i == 0) {
            EXPECT_GT(said["backups"].toInt(), 1);
        }
        const long ms = said["longest"].section(' ', 0, 0).toLong();
        EXPECT_LT(ms, kRounds * round) << "stood still in one " << said["longest"].section(' ', 1).toStdString()
                                       << "; a station alone took at most " << slowest.value(0).toStdString()
                                       << " ms to rebuild and " << slowest.value(1).toStdString() << " ms to update";
        if (ms > longest) {
            longest = ms;
            where = QStringLiteral("STN%1 %2").arg(i + 1).arg(said["longest"].section(' ', 1));
        }
    }
    RecordProperty("longest_wait_ms", int(longest));
    RecordProperty("office_round_ms", int(round));
    std::printf("the longest a station stood still: %ld ms (%s); a round of the stations' work: %ld ms (alone at "
                "most %s ms to rebuild, %s ms to update, %s ms to back up)\n",
                longest, qPrintable(where), round, qPrintable(slowest.value(0)), qPrintable(slowest.value(1)),
                qPrintable(slowest.value(2)));
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

TEST(SaveLockTable, ANewCompanyHasTheOneFreeRow)
{
    testsupport::TempCompany co;
    auto rs = co.db().OpenRecordset("LOCK");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)["iD"].toString(), "");
}

} // namespace
