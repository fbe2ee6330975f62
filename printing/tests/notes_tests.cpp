// The note rows for kelvry: a saved order written into the station's dn_ and cn_ tables.
#include "core/formhelpers.h"
#include "printing/notes.h"
#include "printing_fixture.h"
#include "ui/scripted.h"

using namespace printing;

// Reads the station's note tables from the company's misc database so each test can check the
// single row a fill leaves there.
class NotesTest : public PrintingTest {
protected:
    // Opens the misc database on each call and fails the test if the table holds more than one
    // row. It returns that row, or an empty optional when the last fill emptied the table.
    std::optional<db::RowValues> noteRow(const QString& table)
    {
        auto misc = db::Database::Open(co->miscPath());
        const long rows = misc->Value(QStringLiteral("SELECT Count(*) FROM ") + table).toLong();
        EXPECT_LE(rows, 1) << table.toStdString();
        auto row = misc->Row(QStringLiteral("SELECT * FROM ") + table);
        misc->Close();
        return row;
    }
    // Reports whether the table exists at all, which separates a note table that was never made
    // from one that was emptied.
    bool miscHas(const QString& table)
    {
        auto misc = db::Database::Open(co->miscPath());
        const bool has = misc->TableDefs().Find(table) != nullptr;
        misc->Close();
        return has;
    }
    // A null value means the column must be Null. This is not the same as "", so the row can show
    // that an empty Email was written while Exch was never set.
    struct Expect {
        const char* column;
        const char* value; // nullptr: Null (never set)
    };
    // Checks only the listed columns, so each case names just the values it is about and the rest
    // of the row goes unchecked.
    void expectRow(const db::RowValues& row, std::initializer_list<Expect> expected)
    {
        for (const Expect& e : expected) {
            const vb::Variant v = row[QString::fromLatin1(e.column)];
            if (!e.value)
                EXPECT_TRUE(v.isNull()) << e.column << " = " << v.toString().toStdString();
            else
                EXPECT_EQ(v.toString(), QString::fromUtf8(e.value)) << e.column;
        }
    }
};

// On a company on a server the note tables are in its database, one per station as in the file.
using NotesBoth = testsupport::OnBothBackends<NotesTest>;
CV_BOTH_BACKENDS(NotesBoth);

TEST_P(NotesBoth, TheDeliveryNoteRowHoldsTheOrdersValues)
{
    db().Execute(QStringLiteral("UPDATE Customers SET Account = True WHERE CuRef = 'PRT01'"));
    const int32_t ticket = saveOrder();
    db().Execute(QStringLiteral("UPDATE Customers SET Account = True WHERE CuRef = 'PRT01'"));
    // The padded values show which fields are trimmed: DDate is copied as " 10/06/26 " with its
    // spaces, while DA2Z arrives as "NB 12".
    db().Execute(QStringLiteral("UPDATE SO SET DDate = ' 10/06/26 ', DA2Z = ' NB 12 ', OnRoad = True, "
                                "OnRdPermit = 'P-77', SmLorry = True, Custom = 'C1' WHERE SoNo = ?"),
                 {ticket});
    // Writes one row into dn_ followed by the station ID, here dn_STN1. Flags come out as words
    // such as "On Account" or "Small Lorry", and lines with no item stay Null.
    FillDeliveryNote(place(), ticket);
    const auto row = noteRow(QStringLiteral("dn_STN1"));
    ASSERT_TRUE(row);
    expectRow(*row, {
                        {"Name", "Site Office"},
                        {"Company", "Other Builders"},
                        {"Contact", "Ann Other"},
                        {"Address", "Plot 7, Canal Wharf, Canal Road, Northbridge"},
                        {"Postcode", "NB2 4LP"},
                        {"Telephone", "01632 960777"},
                        {"Mobile", "07700 900777"},
                        {"Email", ""},
                        {"Skip", "6yd"},
                        {"SkipDesc", "6 Yard Builders Skip"},
                        {"Notes", "Place on the drive, gate code 1234"},
                        {"Ticket", "1"},
                        {"TicketDate", "01/06/2026"},
                        {"Date", " 10/06/26 "}, // not trimmed
                        {"Time", "AM"},
                        {"Customer", "PRT01"},
                        {"Registration", "WX19 KLM"},
                        {"TaxRate", "20"},
                        {"ExchDetails", ""},
                        {"Driver", "John Barker"},
                        {"DeliveryA2Z", "NB 12"},
                        {"Account", "On Account"},
                        {"OnRoad", "On Road"},
                        {"OnRdPermit", "P-77"},
                        {"Paid", "Paid"},
                        {"PaymentTy", "Cash"},
                        {"SmallLorry", "Small Lorry"},
                        {"Exch", nullptr},
                        {"Custom", "C1"},
                        {"FreeText", nullptr},
                        {"Item1", "6 Yard Builders Skip"},
                        {"Item1Net", "205.00"},
                        {"Item1VAT", "41.00"},
                        {"Item2", "Mattress disposal"},
                        {"Item2Net", "25.00"},
                        {"Item2VAT", "5.00"},
                        {"Item3", nullptr},
                        {"Item3Net", nullptr},
                        {"OrderNet", "230.00"},
                        {"OrderVAT", "46.00"},
                        {"OrderGross", "276.00"},
                        {"WasteDesc", "Mixed construction and demolition wastes"},
                        {"WasteRef", "170904"},
                        {"Serial", nullptr},
                    });
}

// The collection note prints its amounts without fixed decimals ("230", not "230.00") and takes
// the collection date, time, lorry and driver, not the delivery ones.
TEST_P(NotesBoth, TheCollectionNoteRowHoldsTheOrdersValues)
{
    const int32_t ticket = saveOrder();
    FillCollectionNote(place(), ticket);
    const auto row = noteRow(QStringLiteral("cn_STN1"));
    ASSERT_TRUE(row);
    expectRow(*row, {
                        {"Company", "Other Builders"},
                        {"Address", "Plot 7, Canal Wharf, Canal Road, Northbridge"},
                        {"Postcode", "NB2 4LP"},
                        {"Description", "6 Yard Builders Skip"},
                        {"Ticket", "1"},
                        {"Customer", "PRT01"},
                        {"Date", "24/06/2026"},
                        {"Time", "PM"},
                        {"Notes", "Place on the drive, gate code 1234"},
                        {"Paid", "Paid"},
                        {"OnRoad", nullptr},
                        {"Registration", "YK68 PTR"},
                        {"Driver", "Sarah Mills"},
                        {"FreeText", nullptr},
                        {"Nett", "230"},
                        {"VAT", "46"},
                        {"gross", "276"},
                        {"WasteRef", "170904"},
                    });
}

// Each case replaces the order's price and waste lines and then fills both notes. The sums must be
// exact: with case three's doubles, 0.1+0.2+0.3 would otherwise drift from 0.60.
TEST_P(NotesBoth, MoneyIsSummedExactlyAndLinesGoToTheirItemNumbers)
{
    struct Line {
        const char* type;
        int itemNo;
        const char* desc;
        double net;
        double vat;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<const char*> waste;
        std::initializer_list<Expect> delivery;
        std::initializer_list<Expect> collection;
    };
    // In case two the empty waste code is kept between commas ("170101,,170904"), and with no
    // price lines the delivery totals are 0.00 while the collection ones are Null. In case three
    // the line typed F goes to FreeText but its 0.3 and 0.06 still count in the totals (0.60,
    // 0.12, 0.72), and ItemNo 3 fills Item3 while Item2 stays Null.
    const Case cases[] = {
        {"a million and a penny",
         {{"S", 1, "Big job", 1000000.01, 0}},
         {},
         {{"Item1Net", "1000000.01"}, {"OrderNet", "1000000.01"}, {"OrderGross", "1000000.01"}, {"WasteRef", nullptr}},
         {{"Nett", "1000000.01"}, {"gross", "1000000.01"}}},
        {"no price lines",
         {},
         {"170101", "", "170904"},
         {{"OrderNet", "0.00"}, {"OrderVAT", "0.00"}, {"OrderGross", "0.00"}, {"Item1", nullptr}, {"WasteRef", "170101,,170904"}},
         {{"Nett", nullptr}, {"VAT", nullptr}, {"gross", nullptr}, {"WasteRef", "170101,,170904"}}},
        {"lines 1 and 3, and a free text",
         {{"S", 1, "Skip", 0.1, 0.02}, {"1", 3, "Extra", 0.2, 0.04}, {"F", 2, "Anything else", 0.3, 0.06}},
         {"", "170904"},
         {{"Item1", "Skip"}, {"Item1Net", "0.10"}, {"Item2", nullptr}, {"Item3", "Extra"}, {"Item3VAT", "0.04"}, {"FreeText", "Anything else"}, {"OrderNet", "0.60"}, {"OrderVAT", "0.12"}, {"OrderGross", "0.72"}, {"WasteRef", "170904"}},
         {{"FreeText", "Anything else"}, {"Nett", "0.6"}, {"VAT", "0.12"}, {"gross", "0.72"}}},
        {"a credit", {{"S", 1, "Refund", -12.5, -2.5}}, {}, {{"OrderGross", "-15.00"}}, {{"gross", "-15"}}},
    };
    // One saved order serves every case; its lines are cleared at the start of each case so
    // earlier cases do not add to the sums.
    const int32_t ticket = saveOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute(QStringLiteral("DELETE * FROM SOItems WHERE SoNo = ?"), {ticket});
        db().Execute(QStringLiteral("DELETE * FROM SO_Waste WHERE SoNo = ?"), {ticket});
        for (const Line& l : c.lines)
            db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (?, ?, ?, ?, ?, ?)"),
                         {ticket, l.itemNo, QString::fromLatin1(l.type), QString::fromLatin1(l.desc), l.net, l.vat});
        // Waste lines are numbered from 1 in the order the case lists them.
        int n = 1;
        for (const char* code : c.waste)
            db().Execute(QStringLiteral("INSERT INTO SO_Waste (SoNo, LineNo, Code, [Desc]) VALUES (?, ?, ?, 'W')"),
                         {ticket, n++, QString::fromLatin1(code)});
        FillDeliveryNote(place(), ticket);
        FillCollectionNote(place(), ticket);
        expectRow(*noteRow(QStringLiteral("dn_STN1")), c.delivery);
        expectRow(*noteRow(QStringLiteral("cn_STN1")), c.collection);
    }
}

// The second order names the first as its exchange. ExchDetails joins the first order's ticket,
// skip description and address with ", ", and Exch joins the ticket and skip type with " / ".
TEST_P(NotesBoth, TheExchangedOrderIsDescribed)
{
    const int32_t first = saveOrder();
    sales::OrderScreen s = demoOrder();
    s.txtBExchSO = QString::number(first);
    const int32_t second = saveOrder(s);
    db().Execute(QStringLiteral("UPDATE SO SET Exch = ?, ExcSkipType = '6yd' WHERE SoNo = ?"), {first, second});
    FillDeliveryNote(place(), second);
    expectRow(*noteRow(QStringLiteral("dn_STN1")),
              {{"ExchDetails", "1, 6 Yard Builders Skip, Plot 7, Canal Wharf, Canal Road, Northbridge"}, {"Exch", "1 / 6yd"}});
    // A long address is cut to its first 50 characters; none leaves the skip name last.
    db().Execute(QStringLiteral("UPDATE SO SET DAdr = ? WHERE SoNo = ?"), {QString(60, QLatin1Char('x')), first});
    // The 60-character address is cut to 50 characters.
    FillDeliveryNote(place(), second);
    expectRow(*noteRow(QStringLiteral("dn_STN1")),
              {{"ExchDetails", qPrintable(QStringLiteral("1, 6 Yard Builders Skip, ") + QString(50, QLatin1Char('x')))}});
    // With a Null address both the address and the comma before it are left out.
    db().Execute(QStringLiteral("UPDATE SO SET DAdr = Null WHERE SoNo = ?"), {first});
    FillDeliveryNote(place(), second);
    expectRow(*noteRow(QStringLiteral("dn_STN1")), {{"ExchDetails", "1, 6 Yard Builders Skip"}});
}

// The dn_ table is made on the first fill, and each later fill replaces its single row. A failed
// fill returns false and leaves the table empty rather than holding the previous note.
TEST_P(NotesBoth, TheStationTableIsMadeOnceAndHoldsOnlyTheLastNote)
{
    EXPECT_FALSE(miscHas(QStringLiteral("dn_STN1")));
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    FillDeliveryNote(place(), first);
    EXPECT_TRUE(miscHas(QStringLiteral("dn_STN1")));
    FillDeliveryNote(place(), second);
    EXPECT_EQ(noteRow(QStringLiteral("dn_STN1"))->Text(QStringLiteral("Ticket")), QString::number(second));
    EXPECT_FALSE(FillDeliveryNote(place(), 0)); // no order: the previous note is not left behind
    EXPECT_FALSE(noteRow(QStringLiteral("dn_STN1")));
    EXPECT_TRUE(FillDeliveryNote(place(), second));
    EXPECT_FALSE(FillDeliveryNote(place(), 4711)); // no such order: emptied, nothing said
    EXPECT_FALSE(noteRow(QStringLiteral("dn_STN1")));
    // Another station has a table of its own.
    core::gStationID = QStringLiteral("STN2");
    FillDeliveryNote(place(), first);
    EXPECT_EQ(noteRow(QStringLiteral("dn_STN2"))->Text(QStringLiteral("Ticket")), QString::number(first));
    EXPECT_FALSE(noteRow(QStringLiteral("dn_STN1")));
}

// Without cn_template the fill is refused: one critical "Corvane" message is shown, TellRefusal
// returns false, and no cn_STN1 table is created.
TEST_P(NotesBoth, WithoutTheTemplateNothingIsWrittenAndTheUserIsTold)
{
    const int32_t ticket = saveOrder();
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->TableDefs().Delete(QStringLiteral("cn_template"));
        misc->Close();
    }
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Error: Compilation of data failed. Please contact your system administrator."), ui::vbOK,
                     QStringLiteral("Corvane"), ui::vbCritical);
    EXPECT_FALSE(core::TellRefusal([&] { FillCollectionNote(place(), ticket); }));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_FALSE(miscHas(QStringLiteral("cn_STN1")));
}
