// The large-company generator, on a small company: the rows hang together the way the system's
// own rows do, and the values look like the firm's.
#include "bench/generator.h"

#include "db/database.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using db::Database;

long Count(Database& d, const QString& sql)
{
    auto rs = d.OpenRecordset(sql);
    return long(rs->Fields()[0].toLong());
}

class Generator : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        bench::MakeLargeCompany(dir->path(), {300, 2000, 150}, 5);
        cv = new std::shared_ptr<Database>(Database::Open(QDir(dir->path()).filePath(schema::CvFileName)));
    }
    static void TearDownTestSuite()
    {
        delete cv;
        delete dir;
    }
    static QTemporaryDir* dir;
    static std::shared_ptr<Database>* cv;
};
QTemporaryDir* Generator::dir = nullptr;
std::shared_ptr<Database>* Generator::cv = nullptr;

TEST_F(Generator, CountsAndLinks)
{
    Database& d = **cv;
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM Customers WHERE CustomersNo > 5"), 300); // after the demo's five
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So"), 2000);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM Inv_Hdr"), 150);
    auto stop = d.OpenRecordset("SELECT Count(*) FROM Customers WHERE Msg = ?", {QString::fromLatin1(bench::kStopMessage)});
    EXPECT_EQ(stop->Fields()[0].toLong(), bench::kStopCount);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM (SELECT CuRef FROM Customers GROUP BY CuRef) AS R"),
              Count(d, "SELECT Count(*) FROM Customers"))
        << "references are unique";

    // Every order belongs to a customer and a skip type of the reference tables, and has a price line.
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So LEFT JOIN Customers ON So.CuRef = Customers.CuRef WHERE Customers.CuRef Is Null"), 0);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So LEFT JOIN Types ON So.TypesNo = Types.TypesNo WHERE Types.TypesNo Is Null"), 0);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So WHERE SoNo NOT IN (SELECT SoNo FROM SOItems)"), 0);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So_Waste WHERE SoNo NOT IN (SELECT SoNo FROM So)"), 0);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM (SELECT SoNo FROM So_Waste GROUP BY SoNo HAVING Sum(Nz(Per, 0)) > 100) AS W"), 0);

    // Each invoice's order carries its number and date; its line the order's ticket.
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM Inv_Hdr INNER JOIN So ON Inv_Hdr.SoNo = So.SoNo "
                       "WHERE So.InvNo = Inv_Hdr.InvoiceNumber AND So.InvDate = Inv_Hdr.InvoiceDate"),
              150);
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM Inv_Items INNER JOIN Inv_Hdr ON Inv_Items.InvoiceNumber = Inv_Hdr.InvoiceNumber "
                       "WHERE Inv_Items.SoNo = Inv_Hdr.SoNo"),
              150);
    // The live marker follows the status.
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So WHERE (Status < 25 AND Active <> SoNo) OR (Status = 25 AND Active <> -SoNo) "
                       "OR (Status = 30 AND Active <> 0)"),
              0);
}

TEST_F(Generator, ValuesLookLikeTheFirms)
{
    Database& d = **cv;
    const QRegularExpression postcode(QStringLiteral("^[A-Z]{1,2}[0-9]{1,2} [0-9][A-Z]{2}$"));
    const QRegularExpression dateText(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    double lastDate = 0;
    int tickets = 0;
    for (auto rs = d.OpenRecordset("SELECT SoNo, [Date], BPc, BPcFind, DPc, SkipPr, PaidAmt, Status FROM So ORDER BY SoNo");
         !rs->Eof(); rs->MoveNext()) {
        ++tickets;
        const QString date = rs->Fields()["Date"].toString();
        ASSERT_TRUE(dateText.match(date).hasMatch()) << date.toStdString();
        const double serial = *vb::ParseDate(date);
        EXPECT_GE(serial, lastDate) << "dates run with the tickets";
        lastDate = serial;
        EXPECT_TRUE(postcode.match(rs->Fields()["BPc"].toString()).hasMatch()) << rs->Fields()["BPc"].toString().toStdString();
        EXPECT_EQ(rs->Fields()["BPcFind"].toString(), rs->Fields()["BPc"].toString().remove(' '));
        EXPECT_TRUE(postcode.match(rs->Fields()["DPc"].toString()).hasMatch());
        for (const char* money : {"SkipPr", "PaidAmt"}) {
            const double v = rs->Fields()[money].toDouble();
            EXPECT_NEAR(v * 100, std::round(v * 100), 1e-6) << money << " " << v;
        }
    }
    EXPECT_EQ(tickets, 2000);
    auto span = d.OpenRecordset("SELECT Min(CDate([Date])) AS A, Max(CDate([Date])) AS B FROM So");
    EXPECT_EQ(vb::SerialToDate(span->Fields()["B"].Value().toDateSerial()), bench::kLastOrderDate);
    EXPECT_GE(vb::SerialToDate(span->Fields()["A"].Value().toDateSerial()).daysTo(bench::kLastOrderDate), 3640);
    // Old orders are closed; only the last weeks hold open ones.
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So WHERE Status < 25 AND CDate([Date]) < #01/01/2026#"), 0);
    EXPECT_GT(Count(d, "SELECT Count(*) FROM So WHERE Status < 25"), 0);
}

// The order rows the insert measurements use fit the table as the layer stores them.
TEST_F(Generator, OrderMakerRowsGoInThroughTheLayer)
{
    Database& d = **cv;
    bench::OrderMaker maker(d, {300, 2000, 150}, 5);
    auto rs = d.OpenRecordset("SELECT * FROM So WHERE SoNo = 0");
    const QStringList& cols = bench::OrderColumns();
    for (int i = 0; i < 20; ++i) {
        const auto v = maker.next(i * 100, 0);
        ASSERT_EQ(v.size(), size_t(cols.size()));
        rs->AddNew();
        for (int c = 0; c < cols.size(); ++c)
            rs->Fields()[cols[c]] = v[size_t(c)];
        rs->Update();
    }
    EXPECT_EQ(Count(d, "SELECT Count(*) FROM So"), 2020);
    d.Execute("DELETE FROM So WHERE SoNo > 2000");
}

// The growth benchmark's day: a fixed day of the firm's last year where it holds an order to
// invoice, else the last day before the live orders that does. At 2,000 orders the last 1,000,
// made live, reach back five years, past every day of the last year.
TEST(GeneratorDay, ADayWithWorkFallsBeforeTheLiveOrders)
{
    QTemporaryDir dir;
    bench::MakeLargeCompany(dir.path(), {300, 2000, 150}, 5);
    auto d = Database::Open(QDir(dir.path()).filePath(schema::CvFileName));
    const int live = 1000;
    bench::MakeOrdersLive(*d, live, QDate::currentDate());
    const long lastQuiet = Count(*d, QStringLiteral("SELECT Max(SoNo) FROM So")) - live;
    auto invoiceable = [&](const QDate& day) {
        auto rs = d->OpenRecordset(QStringLiteral("SELECT Count(*) FROM So WHERE SoNo <= ? AND Nz(InvNo, 0) = 0 AND NOT Paid AND "
                                                  "DDate = ? AND EXISTS (SELECT * FROM Customers AS A WHERE A.CuRef = So.CuRef "
                                                  "AND A.Account)"),
                                   {vb::Variant(int64_t(lastQuiet)), vb::Variant(day.toString(QStringLiteral("dd/MM/yyyy")))});
        return long(rs->Fields()[0].toLong());
    };
    const QDate lastYear(bench::kLastOrderDate.year(), 6, 16);
    ASSERT_EQ(invoiceable(lastYear), 0);
    const QDate day = bench::DayWithWork(*d, live, lastYear);
    ASSERT_TRUE(day.isValid());
    EXPECT_GT(invoiceable(day), 0) << day.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // A day that holds work is kept.
    EXPECT_EQ(bench::DayWithWork(*d, live, day), day);
}

} // namespace
