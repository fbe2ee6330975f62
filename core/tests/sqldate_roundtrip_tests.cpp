#include "core/dates.h"
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "vb/vb.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// A date literal made by SqlDate must find the same day through a real query, whether Jet
// would read its first number as the month (day 12 or less) or not.
class SqlDateRoundTrip : public ::testing::TestWithParam<testsupport::Backend> {};
CV_BOTH_BACKENDS(SqlDateRoundTrip);

TEST_P(SqlDateRoundTrip, LiteralFindsTheSameDayInTheCompanyDatabase)
{
    testsupport::TempCompany co(false, GetParam());
    db::Database& d = co.db();
    const QDate days[] = {QDate(2024, 2, 13), QDate(2024, 3, 2), QDate(2024, 2, 3), QDate(2024, 12, 12), QDate(2024, 1, 31)};
    for (const QDate& day : days)
        d.Execute("INSERT INTO So (CuRef, Created) VALUES (?, ?)",
                  {vb::Variant(day.toString("ddMM")), vb::Variant::fromDate(vb::DateToSerial(day))});

    struct Case {
        const char* text;
        const char* cuRef;
    };
    const Case cases[] = {
        {"13/02/2024", "1302"}, // day above 12
        {"02/03/2024", "0203"}, // day of 12 or less: 2 March, not 3 February
        {"03/02/2024", "0302"},
        {"12/12/2024", "1212"},
        {"31/1/2024", "3101"},
    };
    for (const Case& c : cases) {
        const QString literal = "#" + SqlDate(c.text) + "#";
        auto rs = d.OpenRecordset("SELECT CuRef FROM So WHERE Created = " + literal);
        ASSERT_EQ(rs->RecordCount(), 1) << c.text << " as " << literal.toStdString();
        EXPECT_EQ(rs->Fields()["CuRef"].toString(), c.cuRef) << c.text;
    }
    // And in a range, as the reports filter.
    auto range = d.OpenRecordset("SELECT CuRef FROM So WHERE Created BETWEEN #" + SqlDate("01/02/2024") + "# AND #" +
                                 SqlDate("13/02/2024") + "# ORDER BY Created");
    QStringList got;
    for (; !range->Eof(); range->MoveNext())
        got << range->Fields()["CuRef"].toString();
    EXPECT_EQ(got, QStringList({"0302", "1302"}));
}

} // namespace
