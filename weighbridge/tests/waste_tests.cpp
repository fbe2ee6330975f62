/*
 * Tests the waste list's search, pick list and item packing on both database backends, using six
 * WasteList rows seeded by the fixture. SearchWaste must match every word of the text, either as
 * the start of a code or inside a description, and return rows ordered by ID. FindWaste must fill,
 * key, tip and hide the form's lvwFind list. WasteItemRecord must pack the current row and the
 * charge defaults into one semicolon-separated slot of gWasteItems without moving the recordset.
 */
#include "weighbridge/waste.h"

#include "core/text.h"
#include "wb_fixture.h"
#include "testsupport/backends.h"

#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

using namespace weighbridge;

namespace {

class WasteTest : public WeighbridgeTest {
protected:
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        // Columns are ID, WRef, Desc, Haz, Notes1 and NoteID. An empty NoteID is inserted as null
        // rather than zero, so it packs back as an empty field. Row 5 has a letter inside its
        // code, and row 6 holds double and single quotes that searches must still match.
        const char* rows[][6] = {
            {"3", "170504", "Soil and stones", "", "", ""},
            {"1", "170101", "Concrete", "", "Crushed on site", ""},
            {"2", "170605", "Construction materials containing asbestos", "Y", "Consignment note", "7"},
            {"4", "200202", "Soil and stones from gardens", "", "", ""},
            {"5", "17A100", "Topsoil, screened", "", "", ""},
            {"6", "150101", "Paper \"quoted\" and O'Brien's card", "", "", ""},
        };
        for (auto& r : rows)
            db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz, Notes1, NoteID) VALUES (?, ?, ?, ?, ?, ?)",
                         {QString(r[0]).toInt(), r[1], r[2], QString(r[3]), QString(r[4]),
                          QString(r[5]).isEmpty() ? vb::Variant::null() : vb::Variant(QString(r[5]).toInt())});
    }

    // Keeps the order SearchWaste returned, so tests that do not sort the result also check the
    // row order.
    static QStringList ids(const std::vector<WasteRow>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.id;
        return out;
    }
};

using WasteTestBoth = testsupport::OnBothBackends<WasteTest>;
CV_BOTH_BACKENDS(WasteTestBoth);

TEST_P(WasteTestBoth, SearchMatchesEveryWordByCodeStartOrDescription)
{
    struct Case {
        const char* text;
        QStringList ids; // sorted
    };
    // Worked cases: "17 soil" finds 3 (code 170504, "Soil") and 5 (17A100, "Topsoil"), but not 4,
    // whose code 200202 does not start with 17. "170 soil" loses 5 because 17A100 does not start
    // with 170. "asbestos 18" finds nothing because no code starts with 18.
    const Case cases[] = {
        {"", {"1", "2", "3", "4", "5", "6"}},
        {"   ", {"1", "2", "3", "4", "5", "6"}},
        {"17 soil", {"3", "5"}},
        {"170 soil", {"3"}},
        {"1705", {"3"}},
        {"17a", {"5"}}, // a code word: starts with a digit
        {"17A1 topsoil", {"5"}},
        {"soil", {"3", "4", "5"}},
        {"SOIL  stones", {"3", "4"}}, // no case, two blanks as one
        {"  stones   gardens ", {"4"}},
        {"asbestos 18", {}},
        {"\"quoted\"", {"6"}},
        {"O'Brien's", {"6"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        QStringList got = ids(SearchWaste(db(), c.text));
        // Sorted because this test checks only which rows match; the order is checked by the tests
        // below.
        got.sort();
        EXPECT_EQ(got, c.ids) << c.text;
    }
}

TEST_P(WasteTestBoth, EmptySearchListsEveryRowByNumber)
{
    EXPECT_EQ(ids(SearchWaste(db(), " ")), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // The search also fills each field of the row, with NoteID read back as text.
    const auto rows = SearchWaste(db(), "asbestos");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].wRef, "170605");
    EXPECT_EQ(rows[0].haz, "Y");
    EXPECT_EQ(rows[0].desc, "Construction materials containing asbestos");
    EXPECT_EQ(rows[0].noteID, "7");
}

// A search lists its rows by number, as the empty search does, whatever order they were added or
// changed in.
TEST_P(WasteTestBoth, SearchListsItsRowsByNumber)
{
    EXPECT_EQ(ids(SearchWaste(db(), "soil")), (QStringList{"3", "4", "5"}));
    // Changing row 3 after it was inserted must not move it out of ID order.
    db().Execute("UPDATE WasteList SET [Desc] = 'Soil and stones, sieved' WHERE ID = 3");
    EXPECT_EQ(ids(SearchWaste(db(), "soil")), (QStringList{"3", "4", "5"}));
    // Only codes starting with 17 match: 170101, 170605, 170504 and 17A100.
    EXPECT_EQ(ids(SearchWaste(db(), "17")), (QStringList{"1", "2", "3", "5"}));
}

// A form owning lvwFind, as the callers' forms do.
struct PickForm {
    QWidget form;
    QTreeWidget* list = nullptr;
    // The list starts hidden inside a shown form, so isVisible reflects only whether FindWaste
    // showed it.
    PickForm()
    {
        auto* lay = new QVBoxLayout(&form);
        list = new QTreeWidget(&form);
        list->setObjectName("lvwFind");
        list->setColumnCount(5);
        list->hide();
        lay->addWidget(list);
        form.show();
    }
};

TEST_P(WasteTestBoth, FindWasteFillsShowsAndHidesTheList)
{
    PickForm f;
    // The tooltip shows the text with its outer blanks trimmed. Each item's UserRole key is s1, s2
    // and so on, in list order. The columns are ID, WRef, Haz, Desc and NoteID, so Haz and NoteID
    // are blank for rows 3 and 5.
    FindWaste(db(), &f.form, " 17 soil ");
    ASSERT_TRUE(f.list->isVisible());
    ASSERT_EQ(f.list->topLevelItemCount(), 2);
    EXPECT_EQ(f.list->toolTip(), " Found 2 Records for 17 soil, Click to Select / Esc: to Close ");
    QStringList seen;
    for (int i = 0; i < 2; ++i) {
        auto* item = f.list->topLevelItem(i);
        EXPECT_EQ(item->data(0, Qt::UserRole).toString(), QString("s%1").arg(i + 1));
        seen << item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" + item->text(3) + "|" + item->text(4);
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"3|170504||Soil and stones|", "5|17A100||Topsoil, screened|"}));

    // A new search empties the list and numbers the keys from s1 again.
    FindWaste(db(), &f.form, "asbestos");
    ASSERT_EQ(f.list->topLevelItemCount(), 1);
    EXPECT_EQ(f.list->topLevelItem(0)->text(0), "2");
    EXPECT_EQ(f.list->topLevelItem(0)->text(4), "7");
    EXPECT_EQ(f.list->topLevelItem(0)->data(0, Qt::UserRole).toString(), "s1");

    // A blank search lists all six rows and leaves nothing after "for" in the tooltip.
    FindWaste(db(), &f.form, "  ");
    EXPECT_EQ(f.list->topLevelItemCount(), 6);
    EXPECT_EQ(f.list->toolTip(), " Found 6 Records for , Click to Select / Esc: to Close ");

    // With no match the list is emptied and hidden, and the tooltip names the trimmed text.
    FindWaste(db(), &f.form, " gravel ");
    EXPECT_FALSE(f.list->isVisible());
    EXPECT_EQ(f.list->topLevelItemCount(), 0);
    EXPECT_EQ(f.list->toolTip(), " No Matching Records Found for: gravel ");
}

TEST_P(WasteTestBoth, WasteItemRecordPacksTheRowWithTheWeighbridgeDefaults)
{
    auto rs = db().OpenRecordset("SELECT * FROM WasteList ORDER BY ID");
    // From the first row, ID 1, to ID 2. The bookmark is used to prove that packing leaves the
    // cursor where it was.
    rs->MoveNext(); // ID 2
    const auto before = rs->GetBookmark();

    // Defaults unset: zeros, no document charge code, and the company's standard VAT code (the
    // first of the highest rate) for the waste.
    WasteItemRecord(1, *rs, ProgramWasteDefaults());
    // Layout: ID, WRef, Haz, document charge, its VAT code, the waste VAT code, twelve sell and
    // cost prices, Desc, Notes1, an empty field, NoteID. Each field ends in ';', so the count of
    // ';' equals kWasteItemFields.
    EXPECT_EQ(gWasteItems[1], "2;170605;Y;0;;T1;0;0;0;0;0;0;0;0;0;0;0;0;"
                              "Construction materials containing asbestos;Consignment note;;7;");
    EXPECT_EQ(rs->GetBookmark(), before);

    // Settings applied here change what later ProgramWasteDefaults calls return, as the record at
    // slot 1 shows.
    ApplyLoadedSetting("WDCNet", "12.5");
    ApplyLoadedSetting("WDCVATCd", "T1");
    ApplyLoadedSetting("WVATCd", "T5"); // a code, read as the code it is
    const char* keys[] = {"WSellA", "WSellB", "WSellC", "WSellMnW", "WSellRD", "WSellRU",
                          "WCostA", "WCostB", "WCostC", "WCostMnW", "WCostRD", "WCostRU"};
    int n = 0;
    // The keys get 40.5 up to 51.5 in order, so the packed prices follow the key order: sell A, B,
    // C, MnW, RD, RU, then cost in the same order.
    for (const char* k : keys)
        ApplyLoadedSetting(k, QString::number(40 + n++) + ".5");
    WasteItemRecord(1, *rs, ProgramWasteDefaults());
    rs->MoveFirst();
    WasteItemRecord(0, *rs, ProgramWasteDefaults());

    const QString rec = gWasteItems[1];
    EXPECT_EQ(rec, "2;170605;Y;12.5;T1;T5;40.5;41.5;42.5;43.5;44.5;45.5;46.5;47.5;48.5;49.5;50.5;51.5;"
                   "Construction materials containing asbestos;Consignment note;;7;");
    EXPECT_EQ(rec.count(';'), kWasteItemFields);
    EXPECT_EQ(Field(rec, kWiWRef, ";"), "170605");
    EXPECT_EQ(Field(rec, kWiCostRU, ";"), "51.5");
    EXPECT_EQ(Field(rec, kWiNoteID, ";"), "7");
    EXPECT_EQ(gWasteItems[0], "1;170101;;12.5;T1;T5;40.5;41.5;42.5;43.5;44.5;45.5;46.5;47.5;48.5;49.5;50.5;51.5;"
                              "Concrete;Crushed on site;;;");
    // Slot 2 has not been written yet and stays empty.
    EXPECT_TRUE(gWasteItems[2].isEmpty());

    // Defaults given are the ones packed, whatever the program's hold.
    WasteDefaults given;
    given.dcNet = 3;
    given.dcVATCd = "Z";
    given.vatCd = "E";
    given.sellA = 1.25;
    given.costRU = 9;
    WasteItemRecord(2, *rs, given);
    EXPECT_EQ(gWasteItems[2], "1;170101;;3;Z;E;1.25;0;0;0;0;0;0;0;0;0;0;9;Concrete;Crushed on site;;;");
    gWasteItems[2].clear();

    // Only slots 0 to 2 exist; index 3 and index -1 both throw.
    EXPECT_THROW(WasteItemRecord(3, *rs, ProgramWasteDefaults()), std::out_of_range);
    EXPECT_THROW(WasteItemRecord(-1, *rs, ProgramWasteDefaults()), std::out_of_range);
}

} // namespace
