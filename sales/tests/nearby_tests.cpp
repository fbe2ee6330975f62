// The delivered skips near a postcode, on a fresh company and a real map database.
#include "sales/nearby.h"
#include "sales/orderscreen.h"

#include "core/globals.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "schema/mapdb.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

namespace {

class NearbyTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(mapDir.isValid());
        const QString path = mapDir.filePath("cvmap.mdb");
        schema::CreateMapDatabase(path, false);
        gMapFile = path;
        auto map = db::Database::Open(path);
        // Coordinates look like metres: each comment gives the distance from LS1 1AA, e.g. LS6 6FF
        // is 1667500 − 433000 = 1234500 m north, 1234.5 km.
        const struct {
            const char* pc;
            int32_t x, y;
        } points[] = {
            {"LS1 1AA", 430000, 433000}, // the order's own postcode
            {"LS2 2BB", 433000, 437000}, // 5 km
            {"LS3 3CC", 430012, 433030}, // 32 m
            {"LS4 4DD", 442000, 433000}, // 12 km
            {"LS6 6FF", 430000, 1667500}, // 1234.5 km
            {"LS7 7GG", 431000, 433000}, // 1 km
        };
        for (const auto& p : points) {
            int32_t x = p.x, y = p.y;
            // The grid stores the points as EncodeGridPoint leaves the local copies of x and y,
            // not as listed above.
            customers::EncodeGridPoint(p.pc, x, y);
            map->Execute("INSERT INTO Grid (PC, X, Y) VALUES (?, ?, ?)", {p.pc, x, y});
        }
        // LS5 5EE goes in by raw SQL without EncodeGridPoint, so order 11 there is left out of
        // every expected list.
        map->Execute("INSERT INTO Grid (PC, X, Y) VALUES ('LS5 5EE', 0, 433000)"); // stored without a point
        map->Close();

        // The short Desc is the skip shown in a row, e.g. order 2 has type 2 and shows "8YD".
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (1, '6YD', 'Six yard skip')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (2, '8YD', 'Eight yard skip')");
        struct Order {
            int soNo;
            int active;
            int status;
            int typesNo;
            vb::Variant dpc;
        };
        // Only orders 1, 2, 3, 12 and 13 are expected in the list: status 15, positive Active, a
        // Types row and an encoded grid point; each other order lacks one, as its comment says.
        const Order orders[] = {
            {1, 1, 15, 1, "LS2 2BB"},
            {2, 2, 15, 2, "LS3 3CC"},
            {3, 3, 15, 1, "LS4 4DD"},
            {4, 4, 20, 1, "LS3 3CC"}, // collection assigned: the skip is on site, but not listed
            {5, -5, 15, 1, "LS3 3CC"}, // returned
            {6, 0, 15, 1, "LS3 3CC"}, // cleared
            {7, 7, 15, 99, "LS3 3CC"}, // no skip type row
            {8, 8, 15, 1, "ZZ9 9ZZ"}, // not in the grid
            {9, 9, 15, 1, ""},
            {10, 10, 15, 1, vb::Variant()},
            {11, 11, 15, 1, "LS5 5EE"}, // grid value 0
            {12, 12, 15, 2, "LS6 6FF"},
            {13, 13, 15, 1, "LS7 7GG"},
        };
        // The delivery day is soNo % 9 + 1, so order 2 is delivered on day 3, the value
        // RowsCarryTheListColumns checks.
        for (const Order& o : orders)
            db().Execute("INSERT INTO So (SoNo, Active, Status, TypesNo, DPc, DDate, DAdr, DTel, DContact, DName) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {o.soNo, o.active, o.status, o.typesNo, o.dpc, QStringLiteral("0%1/03/2026").arg(o.soNo % 9 + 1),
                          QStringLiteral("%1 High St, Leeds").arg(o.soNo), "0113 496000", "Ann Lee", "Lee Builders"});
        // Only order 2 has a mobile number, so the details of every other row show "Mob: " with
        // nothing after it.
        db().Execute("UPDATE So SET DMob = '07700 900123' WHERE SoNo = 2");
    }
    QTemporaryDir mapDir;
};

// Joins each row's ticket and distance text as "soNo@dist", so one list comparison checks both the
// nearest-first order and the distance format.
QStringList tickets(const std::vector<sales::NearbyOrder>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << QString::number(r.soNo) + QLatin1Char('@') + r.dist;
    return out;
}

using NearbyTestBoth = testsupport::OnBothBackends<NearbyTest>;
CV_BOTH_BACKENDS(NearbyTestBoth);

TEST_P(NearbyTestBoth, DeliveredSkipsNearestFirstLeavingOutTheTicketOnScreen)
{
    struct Case {
        const char* ticketBox;
        QStringList want;
    };
    // Each distance has at least three digits before the point and one after: 32 m is "000.0", 5
    // km is "005.0". Whatever ticket TicketNumberOf reads from the box is dropped: " 3 " drops
    // order 3, "abc" drops none, and "1,3" drops order 13.
    const Case cases[] = {
        {"", {"2@000.0", "13@001.0", "1@005.0", "3@012.0", "12@1234.5"}},
        {"13", {"2@000.0", "1@005.0", "3@012.0", "12@1234.5"}},
        {" 3 ", {"2@000.0", "13@001.0", "1@005.0", "12@1234.5"}},
        {"abc", {"2@000.0", "13@001.0", "1@005.0", "3@012.0", "12@1234.5"}},
        {"1,3", {"2@000.0", "1@005.0", "3@012.0", "12@1234.5"}}, // read as the order form reads it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticketBox);
        const auto rows = sales::ListNearbyOrders(db(), customers::ProgramMapSettings(), "LS1 1AA", sales::TicketNumberOf(c.ticketBox));
        EXPECT_EQ(tickets(rows), c.want);
    }
}

TEST_P(NearbyTestBoth, RowsCarryTheListColumns)
{
    const auto rows = sales::ListNearbyOrders(db(), customers::ProgramMapSettings(), "LS1 1AA", 0);
    ASSERT_FALSE(rows.empty());
    const sales::NearbyOrder& r = rows.front();
    EXPECT_EQ(r.soNo, 2);
    EXPECT_EQ(r.skip, "8YD");
    // 0.0323 km is √(12² + 30²) m, the offset of LS3 3CC from LS1 1AA.
    EXPECT_NEAR(r.km, 0.0323, 0.0001);
    EXPECT_EQ(r.delivered, "03/03/2026");
    EXPECT_EQ(r.adr, "2 High St, Leeds");
    EXPECT_EQ(r.details, "2: LS3 3CC, Tel: 0113 496000, Mob: 07700 900123, Ann Lee, Lee Builders, 2 High St, Leeds");
    EXPECT_EQ(r.key(), "2S");
    // A missing mobile shows as empty text.
    EXPECT_EQ(rows.at(2).details, "1: LS2 2BB, Tel: 0113 496000, Mob: , Ann Lee, Lee Builders, 1 High St, Leeds");
}

TEST_P(NearbyTestBoth, NoCandidatesOrNoMapGiveAnEmptyList)
{
    // With no order at status 15 there are no candidates. The status is restored before the map is
    // cleared, so the second check fails only for lack of a map.
    db().Execute("UPDATE So SET Status = 25");
    EXPECT_TRUE(sales::ListNearbyOrders(db(), customers::ProgramMapSettings(), "LS1 1AA", 0).empty());
    db().Execute("UPDATE So SET Status = 15");
    gMapFile.clear();
    EXPECT_TRUE(sales::ListNearbyOrders(db(), customers::ProgramMapSettings(), "LS1 1AA", 0).empty()) << "without a map no order has a grid point";
}

} // namespace
