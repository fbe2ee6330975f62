#include "sales/schedule.h"

#include "rules_fixture.h"
#include "sales/pricing.h"

using namespace sales;

namespace {

class ScheduleTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        setSlot(refdata::kOnRoadFeeSlot, "On Road License Fee", 25, 5);
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, DelCol, HirePrd, VATCode, AcNomCode) "
                     "VALUES (3, '8yd', '8 Yard Skip', 120, 130, 'Y', '7', 'T1', '4000')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, DelCol, HirePrd, VATCode, AcNomCode) "
                     "VALUES (4, 'Grab', 'Grab Lorry', 80, 'N', '0', 'T1', '4100')");
    }
};

TEST_F(ScheduleTest, CollectionDateFromTheHirePeriod)
{
    struct Case {
        const char *delivery, *collection;
        bool onRoad, onRd1Day, setDelDate;
        int hire;
        const char* expected;
    };
    const Case cases[] = {
        {"10/03/2025", "", false, false, false, 7, "17/03/2025"},
        {"10/03/2025", "  ", false, true, false, 7, "17/03/2025"},
        {"10/03/2025", "", true, true, false, 7, "10/03/2025"},
        {"10/03/2025", "", true, false, false, 7, "17/03/2025"},
        {"28/02/2024", "", false, false, false, 2, "01/03/2024"}, // leap year
        {"28/12/2025", "", false, false, false, 7, "04/01/2026"},
        {"10/03/2025", "", false, false, true, 0, "10/03/2025"},
        {"10/03/2025", "", false, false, false, 0, ""},
        {"10/03/2025", "12/03/2025", false, false, true, 7, "12/03/2025"}, // never moved
        {"", "", false, false, true, 7, ""},
        {"31/02/2026", "", false, false, true, 7, ""},
        {"2026-13-01", "", false, false, true, 7, ""},
        {"next week", "", false, false, true, 7, ""},
    };
    for (const Case& c : cases) {
        core::gOnRd1Day = c.onRd1Day;
        core::gSetDelDate = c.setDelDate;
        OrderScreen s;
        OrderState st;
        s.txtSDelDt = c.delivery;
        s.txtSColDt = c.collection;
        s.chkSOnRoad = c.onRoad;
        st.miHirePeriod = int16_t(c.hire);
        DefaultCollectionDate(s, st);
        EXPECT_EQ(s.txtSColDt, QString(c.expected).isEmpty() ? QString(c.collection) : QString(c.expected))
            << c.delivery << " hire " << c.hire;
    }
}

TEST_F(ScheduleTest, KeyedDates)
{
    struct Case {
        const char* text;
        QDate date; // invalid: not a date
    };
    const Case cases[] = {
        {"10/03/2025", QDate(2025, 3, 10)},
        {"1/2/2026", QDate(2026, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"31/02/2026", QDate()},
        {"29/02/2025", QDate()},
        {"2026-13-01", QDate()},
        {"abc", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        const auto d = ReadKeyedDate(c.text);
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
    EXPECT_EQ(KeyedDateProblem(""), "");
    EXPECT_EQ(KeyedDateProblem("10/03/2025"), "");
    EXPECT_EQ(KeyedDateProblem("31/02/2026"), "'31/02/2026' is not a date, please enter the date as dd/mm/yyyy !");
}

TEST_F(ScheduleTest, ScheduleSwitchedOffTakesTheOnRoadLineOff)
{
    OrderScreen s;
    s.chkSOnRoad = true;
    chkSOnRoad_LostFocus(s);
    EXPECT_EQ(s.cboPCd[0], "O");
    EXPECT_EQ(s.txtGTotal, "30.00");
    EXPECT_TRUE(EnableOnRoadPermit(s));

    EnableScheduleFrame(s, true);
    EXPECT_TRUE(s.chkSOnRoad);
    EXPECT_EQ(s.cboPCd[0], "O");

    s.txtSOnRdPermit = "P123";
    EnableScheduleFrame(s, false);
    EXPECT_FALSE(s.chkSOnRoad);
    EXPECT_EQ(s.cboPCd[0], "");
    EXPECT_EQ(s.txtGTotal, "0.00");
    EXPECT_FALSE(EnableOnRoadPermit(s));
    EXPECT_EQ(s.txtSOnRdPermit, "P123");
}

TEST_F(ScheduleTest, SkipTypeChosen)
{
    core::gDefHirePer = 14;
    core::gOnRd1Day = false;
    core::gSetDelDate = false;
    OrderScreen s;
    OrderState st;
    s.cboPrBand = "B";
    s.txtSDelDt = "10/03/2025";
    s.cboSType = "8yd";
    SkipTypeApplied r = cboSType_Click(s, st);
    EXPECT_TRUE(r.applied);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.scheduleEnabled);
    EXPECT_EQ(st.msSkipType, "8YD");
    EXPECT_EQ(st.miHirePeriod, 7);
    EXPECT_EQ(s.txtSColDt, "17/03/2025");
    EXPECT_EQ(s.lblPNomCode, "4000");
    EXPECT_EQ(s.cboPCd[0], "S");
    EXPECT_EQ(s.txtPDesc[0], "8 Yard Skip");
    EXPECT_EQ(s.txtPNet[0], "130.00"); // band B
    EXPECT_EQ(s.txtPVAT[0], "26.00");

    // The same type again (any case) does nothing.
    s.txtPNet[0] = "99.00";
    s.cboSType = "8YD";
    EXPECT_FALSE(cboSType_Click(s, st).applied);
    EXPECT_EQ(s.txtPNet[0], "99.00");

    // A type not delivered and collected: no schedule, no on-road line; hire period by default.
    s.chkSOnRoad = true;
    chkSOnRoad_LostFocus(s);
    EXPECT_EQ(s.cboPCd[1], "O");
    s.txtSColDt.clear();
    s.cboSType = "Grab";
    r = cboSType_Click(s, st);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.scheduleEnabled);
    EXPECT_FALSE(s.chkSOnRoad);
    EXPECT_EQ(s.cboPCd[0], "S");
    EXPECT_EQ(s.cboPCd[1], ""); // the on-road line went with the schedule
    EXPECT_EQ(s.txtPDesc[0], "Grab Lorry");
    EXPECT_EQ(s.lblPNomCode, "4000"); // kept
    EXPECT_EQ(st.miHirePeriod, 14);
    EXPECT_EQ(s.txtSColDt, "24/03/2025");

    // An unknown type changes nothing on the lines but counts as applied.
    s.cboSType = "Nonesuch";
    r = cboSType_Click(s, st);
    EXPECT_TRUE(r.applied);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(st.msSkipType, "NONESUCH");
    EXPECT_EQ(s.txtPDesc[0], "Grab Lorry");
}

} // namespace
