/*
 * Checks the reference look-ups against a company that SetUp seeds with skip types, lorries and
 * waste codes; each test then adds its own orders through addOrder. One test pins the fixed answer
 * each look-up gives for zero, negative, empty or missing input. Another checks the values found,
 * including names that hold a quote, hazard flags that are Null or lower case, and delivery dates
 * in the past, today, ahead, empty or unreadable. A third sends typed registrations, including the
 * server look-alikes from testsupport, through GetLorryNo; when nothing is found it also sends
 * them through the write used to store a new lorry, and expects each one to be found, refused or
 * stored. The last test checks StatusShortName for each code.
 */
#include "refdata/lookups.h"
#include "refdata/refrecords.h"

#include "core/notice.h"
#include "core/records.h"
#include "core/text.h"
#include "refdata_company.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "vb/vb.h"

#include <QDate>
#include <functional>

using namespace core;
using namespace refdata;

namespace {

class LookupsTest : public RefdataCompanyTest {
protected:
    // Adds types whose names hold a quote, an empty short name or a number beyond 16 bits, two
    // lorries (one with a quote) and waste codes whose Haz is "Y", "N", a lower-case "y" or
    // missing.
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, VATCode) VALUES (3, '6yd', '6 Yard Skip', 'T1')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, VATCode) VALUES (4, 'O''Neil', 'Quoted', 'T0')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (8, '', 'No short name')");
        // FindTypeNo is expected to give 0 for "big" even though the row exists.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (40000, 'big', 'Beyond 16 bits')");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, 'WX19 KLM')");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (3, 'O''REG 1')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170605', 'Asbestos', 'Y')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170904', 'Mixed waste', 'N')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (3, '170903', 'Other', 'y')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc]) VALUES (4, '170504', 'Soil')");
    }

    // An order gets only its number, status, delivery date text and Custom; status and Custom may
    // be Null.
    void addOrder(int soNo, const vb::Variant& status, const QString& dDate, const vb::Variant& custom = vb::Variant::null())
    {
        db().Execute("INSERT INTO So (SoNo, Status, DDate, Custom) VALUES (?, ?, ?, ?)", {soNo, status, dDate, custom});
    }
};

// Delivery dates are stored as dd/MM/yyyy text; a negative count gives a date ahead, so
// DaysAgo(-3) is three days from today.
QString DaysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString("dd/MM/yyyy");
}

using LookupsTestBoth = testsupport::OnBothBackends<LookupsTest>;
CV_BOTH_BACKENDS(LookupsTestBoth);

// Each look-up's answer when nothing is found, and the inputs that give it without a query.
TEST_P(LookupsTestBoth, FixedAnswersWhenNothingIsFound)
{
    db::Database& d = db();
    db().Execute("DELETE FROM Lorries"); // so that "" can only give 1 without looking
    struct Case {
        const char* what;
        std::function<QString()> call;
        QString expected;
    };
    // Zero and negative keys, empty names and missing rows give "" from the text look-ups and 0
    // from the number look-ups. The one exception is GetLorryNo of "", which gives 1.
    const Case cases[] = {
        {"GetTypeDesc 0", [&] { return GetTypeDesc(d, 0); }, ""},
        {"GetTypeDesc -3", [&] { return GetTypeDesc(d, -3, true); }, ""},
        {"GetTypeDesc missing", [&] { return GetTypeDesc(d, 99); }, ""},
        {"GetTypeVATCode 0", [&] { return GetTypeVATCode(d, 0); }, ""},
        {"GetTypeVATCode missing", [&] { return GetTypeVATCode(d, 99); }, ""},
        {"GetTypeNo empty", [&] { return QString::number(GetTypeNo(d, "")); }, "0"},
        {"GetTypeNo missing", [&] { return QString::number(GetTypeNo(d, "none")); }, "0"},
        {"FindTypeNo missing", [&] { return QString::number(FindTypeNo(d, "none")); }, "0"},
        {"FindTypeNo beyond 16 bits", [&] { return QString::number(FindTypeNo(d, "big")); }, "0"},
        {"GetLorryReg 0", [&] { return GetLorryReg(d, 0); }, ""},
        {"GetLorryReg missing", [&] { return GetLorryReg(d, 99); }, ""},
        {"GetLorryNo empty", [&] { return QString::number(GetLorryNo(d, "")); }, "1"},
        {"GetLorryNo missing", [&] { return QString::number(GetLorryNo(d, "NO SUCH")); }, "0"},
        {"GetPmtTypeDesc 0", [&] { return GetPmtTypeDesc(d, 0); }, ""},
        {"GetPmtTypeDesc missing", [&] { return GetPmtTypeDesc(d, 99); }, ""},
        {"GetPmtTypeNo empty", [&] { return QString::number(GetPmtTypeNo(d, "")); }, "0"},
        {"GetPmtTypeNo missing", [&] { return QString::number(GetPmtTypeNo(d, "Barter")); }, "0"},
        {"GetOrderStatusName 0", [&] { return GetOrderStatusName(d, gOrderStatusList, 0); }, ""},
        {"GetOrderStatusName missing", [&] { return GetOrderStatusName(d, gOrderStatusList, 424242); }, ""},
        {"StatusShortName 12", [&] { return StatusShortName(12); }, ""},
        {"StatusShortName 0", [&] { return StatusShortName(0); }, ""},
        {"GetWasteDesc missing", [&] { return GetWasteDesc(d, "999999"); }, ""},
        {"GetLastOrderNo empty", [&] { return GetLastOrderNo(d); }, ""},
        {"DaysOut missing", [&] { return QString::number(DaysOut(d, 424242)); }, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

TEST_P(LookupsTestBoth, FoundValues)
{
    db::Database& d = db();
    // 12345 is the highest order number, which GetLastOrderNo shows with a group separator as
    // "12,345".
    addOrder(12345, 25, DaysAgo(10), "PO-77");
    // Orders 100 and 101 have an empty and an unreadable date, and DaysOut gives 0 for both; order
    // 102 is due in 3 days, which gives -3.
    addOrder(100, 15, "", vb::Variant::null());
    addOrder(101, 0, "not a date");
    addOrder(102, vb::Variant::null(), DaysAgo(-3));
    addOrder(103, 20, DaysAgo(0));

    // Status 25 names Collected and status 20 Collection Assigned in gOrderStatusList; status 0 or
    // Null names nothing.
    struct Case {
        const char* what;
        std::function<QString()> call;
        QString expected;
    };
    // A waste description gets the Haz letter in front only when that letter is an upper-case "Y";
    // "N", "y" and a missing flag give a blank instead.
    const Case cases[] = {
        {"GetTypeDesc", [&] { return GetTypeDesc(d, 3); }, "6yd"},
        {"GetTypeDesc full", [&] { return GetTypeDesc(d, 3, true); }, "6 Yard Skip"},
        {"GetTypeVATCode", [&] { return GetTypeVATCode(d, 4); }, "T0"},
        {"GetTypeNo", [&] { return QString::number(GetTypeNo(d, "6yd")); }, "3"},
        {"GetTypeNo quoted", [&] { return QString::number(GetTypeNo(d, "O'Neil")); }, "4"},
        {"FindTypeNo", [&] { return QString::number(FindTypeNo(d, "6yd")); }, "3"},
        {"FindTypeNo quoted", [&] { return QString::number(FindTypeNo(d, "O'Neil")); }, "4"},
        {"FindTypeNo empty name looked up", [&] { return QString::number(FindTypeNo(d, "")); }, "8"},
        {"GetLorryReg", [&] { return GetLorryReg(d, 2); }, "WX19 KLM"},
        {"GetLorryNo", [&] { return QString::number(GetLorryNo(d, "WX19 KLM")); }, "2"},
        {"GetLorryNo quoted", [&] { return QString::number(GetLorryNo(d, "O'REG 1")); }, "3"},
        {"GetPmtTypeDesc", [&] { return GetPmtTypeDesc(d, 4); }, "Account"},
        {"GetPmtTypeNo", [&] { return QString::number(GetPmtTypeNo(d, "Cheque")); }, "2"},
        {"GetOrderStatusName 25", [&] { return GetOrderStatusName(d, gOrderStatusList, 12345); }, "Collected"},
        {"GetOrderStatusName 20", [&] { return GetOrderStatusName(d, gOrderStatusList, 103); }, "Collection Assigned"},
        {"GetOrderStatusName status 0", [&] { return GetOrderStatusName(d, gOrderStatusList, 101); }, ""},
        {"GetOrderStatusName status Null", [&] { return GetOrderStatusName(d, gOrderStatusList, 102); }, ""},
        {"GetWasteDesc hazardous", [&] { return GetWasteDesc(d, "170605"); }, "YAsbestos"},
        {"GetWasteDesc N", [&] { return GetWasteDesc(d, "170904"); }, " Mixed waste"},
        {"GetWasteDesc lower y", [&] { return GetWasteDesc(d, "170903"); }, " Other"},
        {"GetWasteDesc empty Haz", [&] { return GetWasteDesc(d, "170504"); }, " Soil"},
        {"GetLastOrderNo", [&] { return GetLastOrderNo(d); }, "12,345"},
        {"DaysOut 10 days", [&] { return QString::number(DaysOut(d, 12345)); }, "10"},
        {"DaysOut today", [&] { return QString::number(DaysOut(d, 103)); }, "0"},
        {"DaysOut future", [&] { return QString::number(DaysOut(d, 102)); }, "-3"},
        {"DaysOut empty date", [&] { return QString::number(DaysOut(d, 100)); }, "0"},
        {"DaysOut not a date", [&] { return QString::number(DaysOut(d, 101)); }, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

// A typed registration finds the lorry, is refused or is stored as a new lorry alike on both
// backends: found without its letter case, refused by the look-up and the write when it holds a
// character a server's compare passes over or takes for a plainer one (one of each kind there
// is), where a file company found no lorry by it and a server found the stored one.
TEST_P(LookupsTestBoth, ATypedRegistrationFindsIsRefusedOrIsStoredAlikeOnBothBackends)
{
    // plain matches lorry 2 from SetUp, and each case types a variant in its place.
    const QString plain = QStringLiteral("WX19 KLM");
    struct Case {
        std::string name;
        QString typed;
        const char* answer;
    };
    // A case that differs only in letter case finds lorry 2; a different registration or an
    // accented letter is stored as a new lorry.
    std::vector<Case> cases = {
        {"in small letters", QStringLiteral("wx19 klm"), "found"},
        {"another registration", QStringLiteral("WX19 KLN"), "stored as new"},
        {"an accented letter", QStringLiteral("W\u00D619 KLM"), "stored as new"},
    };
    // Each look-alike from testsupport::ServerLookAlikes is built from plain and must be refused.
    for (const auto& t : testsupport::ServerLookAlikes())
        cases.push_back({t.name, t.make(plain), "refused"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = count("Lorries");
        std::string answer;
        // A non-zero number means a lorry was found; any number other than 2 is reported with its
        // value so a failure shows it.
        if (const int32_t no = GetLorryNo(db(), c.typed); no != 0) {
            answer = no == 2 ? "found" : "found lorry " + std::to_string(no);
        } else {
            // Saved as Lorry Details saves a new lorry.
            auto rs = db().OpenRecordset("SELECT * FROM Lorries WHERE LorriesNo = 0");
            // The recordset selects no row and is used only for AddNew.
            rs->AddNew();
            Lorry l;
            l.reg = c.typed;
            l.compLink = 1;
            try {
                // WriteRecord may throw core::Refused, which is caught below, so Update runs only
                // for a registration that was accepted.
                core::WriteRecord(*rs, l, LorryColumns());
                rs->Update();
                // It counts as stored only if exactly one row was added and the same typed text
                // then finds a lorry numbered above 2.
                answer = count("Lorries") == before + 1 && GetLorryNo(db(), c.typed) > 2 ? "stored as new" : "stored, not found";
            } catch (const core::Refused& e) {
                rs->CancelUpdate();
                // CancelUpdate drops the pending new row. A refusal with any other text reports
                // its own message, which fails the comparison.
                answer = e.notice().text == core::LookAlikeRefusal(QStringLiteral("Reg")) ? "refused" : e.what();
            }
        }
        EXPECT_EQ(answer, c.answer);
        // Every case that is found or refused must leave the lorry count as it was.
        if (std::string(c.answer) != "stored as new") {
            EXPECT_EQ(count("Lorries"), before);
        }
    }
}

TEST(StatusShortNames, EveryCode)
{
    // The codes go in steps of 5 from 5 to 30; 12, 35 and -5 have no short name.
    const std::pair<int16_t, const char*> cases[] = {
        {5, "Ordered"}, {10, "Del Asgn"}, {15, "Delivered"}, {20, "Col Asgn"}, {25, "Collected"}, {30, "Closed"}, {12, ""}, {35, ""}, {-5, ""}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(StatusShortName(code), name) << code;
}

} // namespace
