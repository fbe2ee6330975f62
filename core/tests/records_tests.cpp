// The connection's row helpers and typed records read and written through one column mapping.
#include "core/records.h"

#include "db/db.h"
#include "testsupport/company_test.h"

using namespace core;

namespace {

struct Lorry {
    int32_t lorriesNo = 0;
    QString reg;
    QString driver = "nobody";
    bool offRoad = false;
    double weight = 0;
};

const core::RecordColumns<Lorry>& lorryColumns()
{
    static const core::RecordColumns<Lorry> columns = {
        {"LorriesNo", &Lorry::lorriesNo}, {"Reg", &Lorry::reg}, {"Name", &Lorry::driver}, {"OffRoad", &Lorry::offRoad}};
    return columns;
}

class RecordsTest : public testsupport::CompanyTest {};

} // namespace

TEST_F(RecordsTest, ValueAndRowGiveTheFirstRowOrTheFallback)
{
    db().Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name]) VALUES (7, 'AB12 CDE', NULL)");
    EXPECT_EQ(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = ?", {7}).toString(), "AB12 CDE");
    EXPECT_EQ(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = ?", {99}, "none").toString(), "none");
    EXPECT_EQ(db().Value("SELECT [Name] FROM Lorries WHERE LorriesNo = ?", {7}, "no driver").toString(), "no driver")
        << "Null gives the fallback";
    EXPECT_TRUE(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = 99").isEmpty());

    EXPECT_FALSE(db().Row("SELECT * FROM Lorries WHERE LorriesNo = ?", {99}));
    const auto row = db().Row("SELECT LorriesNo, Reg FROM Lorries WHERE Reg = ?", {"ab12 cde"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Count(), 2);
    EXPECT_EQ((*row)["reg"].toString(), "AB12 CDE") << "names without letter case";
    EXPECT_EQ(row->At(0).toLong(), 7);
    EXPECT_FALSE(row->Has("Name"));
    EXPECT_EQ(row->Text("Name"), "");

    EXPECT_EQ(db::SqlName("Desc"), "[Desc]");
    EXPECT_EQ(db().Value("SELECT Count(*) FROM " + db::SqlName("Lorries2")).toLong(), 1);
}

TEST_F(RecordsTest, BadNamesAreRefused)
{
    for (const char* name : {"", "a]b", "x]; DROP TABLE Lorries"})
        EXPECT_THROW(db::SqlName(name), db::DbError) << name;
}

TEST_F(RecordsTest, ARecordGoesInAndComesBackThroughItsMapping)
{
    Lorry l;
    l.lorriesNo = 999; // the counter is not written
    l.reg = "XY99 ZZZ";
    l.driver = "Kate O'Neill";
    l.offRoad = true;
    {
        auto rs = db().OpenRecordset("Lorries");
        rs->AddNew();
        core::WriteRecord(*rs, l, lorryColumns());
        rs->Update();
    }
    const auto row = db().Row("SELECT * FROM Lorries WHERE Reg = 'XY99 ZZZ'");
    ASSERT_TRUE(row);
    const int32_t no = int32_t((*row)["LorriesNo"].toLong());
    EXPECT_NE(no, 999);
    const Lorry back = core::ReadRecord(*row, lorryColumns());
    EXPECT_EQ(back.reg, "XY99 ZZZ");
    EXPECT_EQ(back.driver, "Kate O'Neill");
    EXPECT_TRUE(back.offRoad);
    EXPECT_EQ(back.weight, 0) << "an unmapped field keeps its start";

    db().Execute("UPDATE Lorries SET [Name] = NULL WHERE LorriesNo = ?", {no});
    auto rs = db().OpenRecordset("SELECT * FROM Lorries WHERE LorriesNo = ?", {no});
    EXPECT_EQ(core::ReadRecord(*rs, lorryColumns()).driver, "nobody") << "Null leaves the field's start";
}
