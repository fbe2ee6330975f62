#include "refdata/lookups.h"

#include "refdata_company.h"
#include "testsupport/backends.h"
#include "vb/vb.h"

#include <QDate>
#include <functional>

using namespace core;
using namespace refdata;

namespace {

class LookupsTest : public RefdataCompanyTest {
protected:
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, VATCode) VALUES (3, '6yd', '6 Yard Skip', 'T1')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, VATCode) VALUES (4, 'O''Neil', 'Quoted', 'T0')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (8, '', 'No short name')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (40000, 'big', 'Beyond 16 bits')");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, 'WX19 KLM')");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (3, 'O''REG 1')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170605', 'Asbestos', 'Y')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170904', 'Mixed waste', 'N')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (3, '170903', 'Other', 'y')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc]) VALUES (4, '170504', 'Soil')");
    }

    void addOrder(int soNo, const vb::Variant& status, const QString& dDate, const vb::Variant& custom = vb::Variant::null())
    {
        db().Execute("INSERT INTO So (SoNo, Status, DDate, Custom) VALUES (?, ?, ?, ?)", {soNo, status, dDate, custom});
    }
};

QString DaysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString("dd/MM/yyyy");
}

using LookupsTestBoth = testsupport::OnBothBackends<LookupsTest>;
CV_BOTH_BACKENDS(LookupsTestBoth);

// Each look-up's answer when nothing is found, and the inputs that give it without a query.
TEST_P(LookupsTestBoth, FixedAnswersWhenNothingIsFound)
{
    db().Execute("DELETE FROM Lorries"); // so that "" can only give 1 without looking
    struct Case {
        const char* what;
        std::function<QString()> call;
        QString expected;
    };
    const Case cases[] = {
        {"GetTypeDesc 0", [] { return GetTypeDesc(0); }, ""},
        {"GetTypeDesc -3", [] { return GetTypeDesc(-3, true); }, ""},
        {"GetTypeDesc missing", [] { return GetTypeDesc(99); }, ""},
        {"GetTypeVATCode 0", [] { return GetTypeVATCode(0); }, ""},
        {"GetTypeVATCode missing", [] { return GetTypeVATCode(99); }, ""},
        {"GetTypeNo empty", [] { return QString::number(GetTypeNo("")); }, "0"},
        {"GetTypeNo missing", [] { return QString::number(GetTypeNo("none")); }, "0"},
        {"FindTypeNo missing", [] { return QString::number(FindTypeNo("none")); }, "0"},
        {"FindTypeNo beyond 16 bits", [] { return QString::number(FindTypeNo("big")); }, "0"},
        {"GetLorryReg 0", [] { return GetLorryReg(0); }, ""},
        {"GetLorryReg missing", [] { return GetLorryReg(99); }, ""},
        {"GetLorryNo empty", [] { return QString::number(GetLorryNo("")); }, "1"},
        {"GetLorryNo missing", [] { return QString::number(GetLorryNo("NO SUCH")); }, "0"},
        {"GetPmtTypeDesc 0", [] { return GetPmtTypeDesc(0); }, ""},
        {"GetPmtTypeDesc missing", [] { return GetPmtTypeDesc(99); }, ""},
        {"GetPmtTypeNo empty", [] { return QString::number(GetPmtTypeNo("")); }, "0"},
        {"GetPmtTypeNo missing", [] { return QString::number(GetPmtTypeNo("Barter")); }, "0"},
        {"GetOrderStatusName 0", [] { return GetOrderStatusName(0); }, ""},
        {"GetOrderStatusName missing", [] { return GetOrderStatusName(424242); }, ""},
        {"StatusShortName 12", [] { return StatusShortName(12); }, ""},
        {"StatusShortName 0", [] { return StatusShortName(0); }, ""},
        {"GetWasteDesc missing", [] { return GetWasteDesc("999999"); }, ""},
        {"GetLastOrderNo empty", [] { return GetLastOrderNo(); }, ""},
        {"DaysOut missing", [] { return QString::number(DaysOut(424242)); }, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_P(LookupsTestBoth, FoundValues)
{
    addOrder(12345, 25, DaysAgo(10), "PO-77");
    addOrder(100, 15, "", vb::Variant::null());
    addOrder(101, 0, "not a date");
    addOrder(102, vb::Variant::null(), DaysAgo(-3));
    addOrder(103, 20, DaysAgo(0));

    struct Case {
        const char* what;
        std::function<QString()> call;
        QString expected;
    };
    const Case cases[] = {
        {"GetTypeDesc", [] { return GetTypeDesc(3); }, "6yd"},
        {"GetTypeDesc full", [] { return GetTypeDesc(3, true); }, "6 Yard Skip"},
        {"GetTypeVATCode", [] { return GetTypeVATCode(4); }, "T0"},
        {"GetTypeNo", [] { return QString::number(GetTypeNo("6yd")); }, "3"},
        {"GetTypeNo quoted", [] { return QString::number(GetTypeNo("O'Neil")); }, "4"},
        {"FindTypeNo", [] { return QString::number(FindTypeNo("6yd")); }, "3"},
        {"FindTypeNo quoted", [] { return QString::number(FindTypeNo("O'Neil")); }, "4"},
        {"FindTypeNo empty name looked up", [] { return QString::number(FindTypeNo("")); }, "8"},
        {"GetLorryReg", [] { return GetLorryReg(2); }, "WX19 KLM"},
        {"GetLorryNo", [] { return QString::number(GetLorryNo("WX19 KLM")); }, "2"},
        {"GetLorryNo quoted", [] { return QString::number(GetLorryNo("O'REG 1")); }, "3"},
        {"GetPmtTypeDesc", [] { return GetPmtTypeDesc(4); }, "Account"},
        {"GetPmtTypeNo", [] { return QString::number(GetPmtTypeNo("Cheque")); }, "2"},
        {"GetOrderStatusName 25", [] { return GetOrderStatusName(12345); }, "Collected"},
        {"GetOrderStatusName 20", [] { return GetOrderStatusName(103); }, "Collection Assigned"},
        {"GetOrderStatusName status 0", [] { return GetOrderStatusName(101); }, ""},
        {"GetOrderStatusName status Null", [] { return GetOrderStatusName(102); }, ""},
        {"GetWasteDesc hazardous", [] { return GetWasteDesc("170605"); }, "YAsbestos"},
        {"GetWasteDesc N", [] { return GetWasteDesc("170904"); }, " Mixed waste"},
        {"GetWasteDesc lower y", [] { return GetWasteDesc("170903"); }, " Other"},
        {"GetWasteDesc empty Haz", [] { return GetWasteDesc("170504"); }, " Soil"},
        {"GetLastOrderNo", [] { return GetLastOrderNo(); }, "12,345"},
        {"DaysOut 10 days", [] { return QString::number(DaysOut(12345)); }, "10"},
        {"DaysOut today", [] { return QString::number(DaysOut(103)); }, "0"},
        {"DaysOut future", [] { return QString::number(DaysOut(102)); }, "-3"},
        {"DaysOut empty date", [] { return QString::number(DaysOut(100)); }, "0"},
        {"DaysOut not a date", [] { return QString::number(DaysOut(101)); }, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST(StatusShortNames, EveryCode)
{
    const std::pair<int16_t, const char*> cases[] = {
        {5, "Ordered"}, {10, "Del Asgn"}, {15, "Delivered"}, {20, "Col Asgn"}, {25, "Collected"}, {30, "Closed"}, {12, ""}, {35, ""}, {-5, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(StatusShortName(code), name) << code;
}

} // namespace
