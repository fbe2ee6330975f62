/*
 * Checks, on both backends, that FixOrderDates fills a Null order date from the delivery date, or
 * with today's date when the delivery date is Null or empty, and leaves alone a date that is set
 * or empty. It also checks that the call does not throw once the global database is reset. The
 * fixture inserts So rows and reads each Date back as text.
 */
#include "maintenance/orderdates.h"

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_test.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace core;

namespace {

class FixOrderDatesTest : public testsupport::CompanyTest {
protected:
    void addOrder(int soNo, const vb::Variant& date, const vb::Variant& ddate)
    {
        co->db().Execute("INSERT INTO So (SoNo, [Date], DDate) VALUES (?, ?, ?)", {soNo, date, ddate});
    }
    QString dateOf(int soNo)
    {
        auto rs = co->db().OpenRecordset("SELECT [Date] FROM So WHERE SoNo = ?", {soNo});
        // Null reads back as "<null>" so it can be told apart from an empty date, which order 104
        // expects to stay "".
        return rs->Fields()["Date"].isNull() ? QStringLiteral("<null>") : rs->Fields()["Date"].toString();
    }
};

using FixOrderDatesTestBoth = testsupport::OnBothBackends<FixOrderDatesTest>;
CV_BOTH_BACKENDS(FixOrderDatesTestBoth);

TEST_P(FixOrderDatesTestBoth, FillsMissingDatesFromDeliveryOrToday)
{
    // Formatted dd/MM/yyyy, the same form as the other expected dates, so the comparison is plain
    // text.
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    struct Case {
        int soNo;
        vb::Variant date;
        vb::Variant ddate;
        QString expected;
    };
    const Case cases[] = {
        {101, vb::Variant::null(), "15/03/2020", "15/03/2020"}, // delivery date taken
        {102, vb::Variant::null(), vb::Variant::null(), today}, // no delivery date: today
        {103, vb::Variant::null(), "", today}, // empty delivery date: today
        {104, "", "15/03/2020", ""}, // empty, not Null: untouched
        {105, "01/02/2021", "15/03/2020", "01/02/2021"}, // has a date: untouched
    };
    for (const Case& c : cases)
        addOrder(c.soNo, c.date, c.ddate);

    maintenance::FixOrderDates();

    for (const Case& c : cases)
        EXPECT_EQ(dateOf(c.soNo), c.expected) << "order " << c.soNo;
}

TEST_P(FixOrderDatesTestBoth, NothingMissingChangesNothingAndNoDatabaseIsHarmless)
{
    // The date is set and the delivery date is Null, so there is nothing to fill and the date must
    // come back unchanged.
    addOrder(201, "02/02/2022", vb::Variant::null());
    maintenance::FixOrderDates();
    EXPECT_EQ(dateOf(201), "02/02/2022");

    // With gDB reset, FixOrderDates has no database to work on and must still return without an
    // exception.
    gDB.reset();
    EXPECT_NO_THROW(maintenance::FixOrderDates());
}

} // namespace
