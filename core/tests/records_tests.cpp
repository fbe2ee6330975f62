// The connection's row helpers, and typed records read, written and shown on a form through one
// column declaration.
#include "core/records.h"
#include "core/recordform.h"

#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>

using namespace core;

namespace {

// weight has no column in lorryColumns, and driver starts as "nobody". Together they show what a
// read leaves alone: an unmapped field and a field whose column holds Null.
struct Lorry {
    int32_t lorriesNo = 0;
    QString reg;
    QString driver = "nobody";
    bool offRoad = false;
    double weight = 0;
};

const core::RecordColumns<Lorry>& lorryColumns()
{
    // Positional entries: the column name, then the field it fills.
    static const core::RecordColumns<Lorry> columns = {
        {"LorriesNo", &Lorry::lorriesNo}, {"Reg", &Lorry::reg}, {"Name", &Lorry::driver}, {"OffRoad", &Lorry::offRoad}};
    return columns;
}

class RecordsTest : public testsupport::CompanyTest {};

} // namespace

using RecordsTestBoth = testsupport::OnBothBackends<RecordsTest>;
// Instantiates every TEST_P of RecordsTestBoth once per backend.
CV_BOTH_BACKENDS(RecordsTestBoth);

// Value gives the first row's first column. When there is no row, or the value is Null, it gives
// the fallback, or an empty value if none is passed.
TEST_P(RecordsTestBoth, ValueAndRowGiveTheFirstRowOrTheFallback)
{
    db().Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name]) VALUES (7, 'AB12 CDE', NULL)");
    EXPECT_EQ(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = ?", {7}).toString(), "AB12 CDE");
    EXPECT_EQ(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = ?", {99}, "none").toString(), "none");
    EXPECT_EQ(db().Value("SELECT [Name] FROM Lorries WHERE LorriesNo = ?", {7}, "no driver").toString(), "no driver")
        << "Null gives the fallback";
    EXPECT_TRUE(db().Value("SELECT Reg FROM Lorries WHERE LorriesNo = 99").isEmpty());

    EXPECT_FALSE(db().Row("SELECT * FROM Lorries WHERE LorriesNo = ?", {99}));
    // The key compare finds "AB12 CDE" from "ab12 cde" on both backends, and the row's column
    // names are found in any letter case.
    const auto row = db().Row("SELECT LorriesNo, Reg FROM Lorries WHERE Reg = ?", {"ab12 cde"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Count(), 2);
    EXPECT_EQ((*row)["reg"].toString(), "AB12 CDE") << "names without letter case";
    EXPECT_EQ(row->At(0).toLong(), 7);
    EXPECT_FALSE(row->Has("Name"));
    EXPECT_EQ(row->Text("Name"), "");

    // SqlName puts a name in brackets so a reserved word such as Desc can be used as a column.
    EXPECT_EQ(db::SqlName("Desc"), "[Desc]");
    EXPECT_EQ(db().Value("SELECT Count(*) FROM " + db::SqlName("Lorries2")).toLong(), 1);
}

TEST_P(RecordsTestBoth, BadNamesAreRefused)
{
    // The empty name, and any name holding "]", is refused with DbError, since "]" would end the
    // bracket.
    for (const char* name : {"", "a]b", "x]; DROP TABLE Lorries"})
        EXPECT_THROW(db::SqlName(name), db::DbError) << name;
}

TEST_P(RecordsTestBoth, ARecordGoesInAndComesBackThroughItsMapping)
{
    Lorry l;
    // The row's counter is given by the table on Update, so the 999 here never reaches the row.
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

    // Reading a Null column keeps the field's starting value, here "nobody".
    db().Execute("UPDATE Lorries SET [Name] = NULL WHERE LorriesNo = ?", {no});
    auto rs = db().OpenRecordset("SELECT * FROM Lorries WHERE LorriesNo = ?", {no});
    EXPECT_EQ(core::ReadRecord(*rs, lorryColumns()).driver, "nobody") << "Null leaves the field's start";
}

namespace {

// A lorry as a form holds it: texts under control names, a figure only the form shows, and a
// control array.
struct LorryScreen {
    // Each field is named after the control it fills. The lbl fields, the cboPlace index and the
    // txtLine array exist only on the form.
    QString txtReg;
    QString cboIn;
    QString txtName;
    bool chkOffRoad = false;
    QString txtCompLink;
    QString lblCount;
    bool lblWarning = false;
    int32_t cboPlace = -1;
    std::array<QString, 2> txtLine;
};

const core::RecordColumns<LorryScreen>& lorryScreenColumns()
{
    using S = LorryScreen;
    // length cuts the text written. readOnly skips the field on write. Whole stores the text as a
    // whole number. A null column marks a form-only field. The lambda entries reach one element of
    // txtLine, indexed 0 and 1, and bind to the controls named txtLine_0 and txtLine_1.
    static const core::RecordColumns<LorryScreen> columns = {
        {.column = "Reg", .field = &S::txtReg, .control = "txtReg", .length = 5},
        {.column = "In", .field = &S::cboIn, .control = "cboIn", .readOnly = true},
        {"Name", &S::txtName, "txtName"},
        {"OffRoad", &S::chkOffRoad, "chkOffRoad"},
        {.column = "CompLink", .field = &S::txtCompLink, .control = "txtCompLink", .stored = core::StoredAs::Whole},
        {nullptr, &S::lblCount, "lblCount"},
        {nullptr, &S::lblWarning, "lblWarning"},
        {nullptr, &S::cboPlace, "cboPlace"},
        {nullptr, [](S& s, int i) -> QString& { return s.txtLine[size_t(i)]; }, "txtLine", 0},
        {nullptr, [](S& s, int i) -> QString& { return s.txtLine[size_t(i)]; }, "txtLine", 1},
    };
    return columns;
}

} // namespace

TEST_P(RecordsTestBoth, ATextIsWrittenAsItsColumnStoresIt)
{
    // A blank box keeps a Null where one is stored (the two are one value) and stores 0 over a
    // figure.
    struct Case {
        const char* compLink;
        const char* before; // "" for Null
        const char* stored; // "" for Null
    };
    // Halves go to the even whole number: "3.5 tonnes" stores 4 and "2.5" stores 2. A blank or
    // all-space text keeps a stored Null, but over 7 it stores 0. A text with no leading number,
    // such as "none", stores 0.
    const Case cases[] = {{"12", "", "12"},  {"3.5 tonnes", "", "4"}, {"2.5", "", "2"}, {"", "", ""},
                          {"  ", "", ""},    {"", "7", "0"},          {"none", "", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compLink) + " over " + c.before);
        db().Execute("DELETE FROM Lorries");
        // The row starts with [In] as 'Yard', so reading 'Yard' back proves the read-only cboIn
        // value 'Road' was never written.
        db().Execute("INSERT INTO Lorries (Reg, [In], CompLink) VALUES ('old', 'Yard', ?)",
                     {*c.before ? vb::Variant(int64_t(QString(c.before).toLongLong())) : vb::Variant()});
        LorryScreen s;
        s.txtReg = "XY99 ZZZ";
        s.cboIn = "Road";
        s.txtName = "Kate";
        s.chkOffRoad = true;
        s.txtCompLink = c.compLink;
        s.lblCount = "7";
        auto rs = db().OpenRecordset("SELECT * FROM Lorries");
        rs->Edit();
        core::WriteRecord(*rs, s, lorryScreenColumns());
        rs->Update();
        const auto row = db().Row("SELECT * FROM Lorries");
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["CompLink"].isNull() ? QString() : QString::number((*row)["CompLink"].toLong()), QString(c.stored));
        EXPECT_EQ(row->Text("Reg"), "XY99 ") << "cut to the declared length";
        EXPECT_EQ(row->Text("In"), "Yard") << "a read-only field is never written";
        EXPECT_TRUE((*row)["OffRoad"].toBool());
        const LorryScreen back = core::ReadRecord(*row, lorryScreenColumns());
        EXPECT_EQ(back.cboIn, "Yard");
        EXPECT_EQ(back.txtCompLink, QString(c.stored));
        // lblCount has no column, so reading from a row leaves it empty even though "7" was set
        // before the write.
        EXPECT_EQ(back.lblCount, "") << "a field without a column is no row's";
    }
}

TEST_P(RecordsTestBoth, AFormShowsAndReadsItsRecordThroughTheDeclaration)
{
    QWidget form;
    form.setObjectName("frmLorry");
    auto* reg = new QLineEdit(&form);
    reg->setObjectName("txtReg");
    auto* in = new QComboBox(&form);
    in->setObjectName("cboIn");
    in->addItems({"Yard", "Road"});
    auto* name = new QPlainTextEdit(&form);
    name->setObjectName("txtName");
    auto* offRoad = new QCheckBox(&form);
    offRoad->setObjectName("chkOffRoad");
    auto* compLink = new QLineEdit(&form);
    compLink->setObjectName("txtCompLink");
    auto* count = new QLabel(&form);
    count->setObjectName("lblCount");
    auto* warning = new QLabel(&form);
    warning->setObjectName("lblWarning");
    auto* place = new QComboBox(&form);
    place->setObjectName("cboPlace");
    place->addItems({"North", "South"});
    std::array<QLineEdit*, 2> lines{};
    for (int i = 0; i < 2; ++i) {
        lines[size_t(i)] = new QLineEdit(&form);
        lines[size_t(i)]->setObjectName(QStringLiteral("txtLine_%1").arg(i));
    }
    // Controls are found by object name under the form: 10 declarations, 10 controls. A declared
    // control the form lacks makes the constructor throw std::logic_error.
    const core::RecordForm<LorryScreen> bound(&form, lorryScreenColumns());
    EXPECT_EQ(bound.Controls().size(), 10u);
    EXPECT_EQ(bound.Control("Reg"), reg);

    LorryScreen s;
    s.txtReg = "AB12 CDE";
    s.cboIn = "road";
    s.txtName = "Kate\nand Bob";
    s.chkOffRoad = true;
    s.txtCompLink = "3";
    s.lblCount = "7 lorries";
    s.lblWarning = true;
    s.cboPlace = 1;
    s.txtLine = {"first", "second"};
    // The form must be shown first, because a label's visibility is only reported true when its
    // parent is visible too.
    form.show();
    bound.Show(s);
    EXPECT_EQ(reg->text(), "AB12 CDE");
    EXPECT_EQ(in->currentText(), "Road") << "a list chooses its entry, letter case ignored";
    EXPECT_EQ(name->toPlainText(), "Kate\nand Bob");
    EXPECT_TRUE(offRoad->isChecked());
    EXPECT_EQ(count->text(), "7 lorries");
    EXPECT_TRUE(warning->isVisible()) << "a yes/no field of a label shows it";
    EXPECT_EQ(place->currentIndex(), 1);
    EXPECT_EQ(lines[1]->text(), "second");

    const LorryScreen back = bound.Read();
    EXPECT_EQ(back.cboIn, "Road");
    EXPECT_EQ(back.txtReg, s.txtReg);
    EXPECT_EQ(back.txtName, s.txtName);
    EXPECT_EQ(back.txtLine, s.txtLine);
    EXPECT_EQ(back.cboPlace, 1);
    EXPECT_TRUE(back.lblWarning);

    // The box being typed in keeps its caret when shown what it holds.
    reg->setCursorPosition(3);
    s.lblWarning = false;
    s.cboIn = "";
    s.cboPlace = -1;
    bound.Show(s);
    EXPECT_EQ(reg->cursorPosition(), 3);
    EXPECT_FALSE(warning->isVisible());
    // An empty text for a combo chooses no entry, and an index of -1 reads back as -1.
    EXPECT_EQ(in->currentIndex(), -1) << "an empty text chooses nothing";
    EXPECT_EQ(bound.Read().cboPlace, -1);

    QWidget other;
    other.setObjectName("frmOther");
    EXPECT_THROW((core::RecordForm<LorryScreen>(&other, lorryScreenColumns())), std::logic_error)
        << "a declared control the form lacks is a fault";
}

TEST_P(RecordsTestBoth, EveryColumnOfATableIsDeclaredOrListedAsUnbound)
{
    // DeclaredColumns lists the named columns in declaration order and skips the form-only
    // entries.
    const QStringList declared = core::DeclaredColumns(lorryScreenColumns());
    EXPECT_EQ(declared, QStringList({"Reg", "In", "Name", "OffRoad", "CompLink"}));
    const std::vector<core::UnboundColumn> counter = {{"LorriesNo", "the counter"}};
    // UncoveredColumns lists each table column that is neither declared nor named as unbound, so
    // without the counter entry LorriesNo is reported. A declared name the table lacks is reported
    // as "no column" plus the name.
    EXPECT_EQ(core::UncoveredColumns(db(), "Lorries", declared, counter), QStringList());
    EXPECT_EQ(core::UncoveredColumns(db(), "Lorries", declared, {}), QStringList({"LorriesNo"}));
    EXPECT_EQ(core::UncoveredColumns(db(), "Lorries", declared + QStringList{"Weight"}, counter),
              QStringList({"no column Weight"}));
}

namespace {

// A payment as a form holds it: a date, an amount and a weight typed into boxes.
struct Payment {
    // Each box holds either a read value or the text typed when nothing could be read from it, so
    // an unreadable entry is not lost.
    core::DateBox txtPaidDt;
    core::NumberBox txtPaidAmount;
    core::NumberBox txtWeight;
};

// Date box with default settings. Money reads "0.00" figures and weight shows "###,###". wholeText
// means the whole text must be a number, not just its start.
const core::FieldBox kDateBox = {};
const core::FieldBox kMoneyBox = {.format = "0.00", .reads = core::FieldKind::Money};
const core::FieldBox kWeightBox = {.format = "###,###", .reads = core::FieldKind::Weight};
const core::FieldBox kShareBox = {.wholeText = true};

const core::RecordColumns<Payment>& paymentColumns()
{
    using P = Payment;
    static const core::RecordColumns<Payment> columns = {
        {.column = "PaidDate", .field = &P::txtPaidDt, .control = "txtPaidDt", .box = kDateBox},
        {.column = "PaidAmt", .field = &P::txtPaidAmount, .control = "txtPaidAmount", .box = kMoneyBox},
        {.column = "Lwt", .field = &P::txtWeight, .control = "txtWeight", .stored = core::StoredAs::Whole, .box = kWeightBox},
    };
    return columns;
}

} // namespace

TEST(BoxedValueTest, ABoxTextReadsAsItsValueAndShowsAsTypedOrInTheFieldsFormat)
{
    struct Case {
        const core::FieldBox* box;
        const char* typed;
        std::optional<double> number; // a number box's value
        QDate date; // a date box's value (invalid: none)
        const char* valueShown; // the value alone, as a routine sets it
    };
    // For example, "12abc" gives 12 in the money box but no value in the share box. "1-3-25" reads
    // as 1 March 2025 and shows as 01/03/2025 when set as a value. An impossible date such as
    // 31/02/2026 keeps only its text.
    const Case cases[] = {
        {&kMoneyBox, "", std::nullopt, {}, ""},
        {&kMoneyBox, "0.00", 0.0, {}, "0.00"},
        {&kMoneyBox, " ", 0.0, {}, "0.00"},
        {&kMoneyBox, "£1,200.5", 1200.5, {}, "1200.50"},
        {&kMoneyBox, "12abc", 12.0, {}, "12.00"},
        {&kMoneyBox, "abc", std::nullopt, {}, ""},
        {&kWeightBox, "1,500", 1500.0, {}, "1,500"},
        {&kWeightBox, "kg", std::nullopt, {}, ""},
        {&kShareBox, "12", 12.0, {}, "12"},
        {&kShareBox, " ", 0.0, {}, "0"},
        {&kShareBox, "12abc", std::nullopt, {}, ""}, // begins with a number, is none
        {&kDateBox, "10/03/2025", std::nullopt, QDate(2025, 3, 10), "10/03/2025"},
        {&kDateBox, "1-3-25", std::nullopt, QDate(2025, 3, 1), "01/03/2025"},
        {&kDateBox, "31/02/2026", std::nullopt, {}, ""},
        {&kDateBox, "soon", std::nullopt, {}, ""},
        {&kDateBox, "", std::nullopt, {}, ""},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        if (c.box == &kDateBox) {
            const core::DateBox d = core::DateBoxOf(typed, *c.box);
            EXPECT_EQ(d.HasValue(), c.date.isValid()) << c.typed;
            if (c.date.isValid()) {
                EXPECT_EQ(*d.Value(), c.date) << c.typed;
                EXPECT_EQ(core::BoxText(core::DateBox(*d.Value()), *c.box), c.valueShown) << c.typed;
            }
            // A box read from typing shows back exactly what was typed, and reading that text
            // again gives an equal box.
            EXPECT_EQ(core::BoxText(d, *c.box), typed) << "shown back as typed: " << c.typed;
            EXPECT_EQ(core::DateBoxOf(core::BoxText(d, *c.box), *c.box), d) << c.typed;
            EXPECT_EQ(d.IsEmpty(), typed.isEmpty()) << c.typed;
        } else {
            const core::NumberBox n = core::NumberBoxOf(typed, *c.box);
            EXPECT_EQ(n.Value(), c.number) << c.typed;
            if (c.number) {
                EXPECT_EQ(core::BoxText(core::NumberBox(*c.number), *c.box), c.valueShown) << c.typed;
            }
            EXPECT_EQ(core::BoxText(n, *c.box), typed) << "shown back as typed: " << c.typed;
            EXPECT_EQ(core::NumberBoxOf(core::BoxText(n, *c.box), *c.box), n) << c.typed;
            EXPECT_EQ(n.IsEmpty(), typed.isEmpty()) << c.typed;
        }
    }
    // An empty box is not the number 0. Boxes with the same value are equal however they were
    // typed. Boxes with no value compare by their text, and a box of spaces is blank. With
    // blankZero, 0 is shown as nothing.
    EXPECT_NE(core::NumberBoxOf("", kMoneyBox), core::NumberBox(0)) << "an empty box is no 0";
    EXPECT_EQ(core::NumberBoxOf("100", kMoneyBox), core::NumberBox(100)) << "the same value, typed otherwise";
    EXPECT_NE(core::DateBoxOf("31/02/2026"), core::DateBoxOf("30/02/2026")) << "unread texts differ by text";
    EXPECT_TRUE(core::DateBoxOf("  ").IsBlank());
    EXPECT_EQ(core::BoxText(core::NumberBox(0), {.blankZero = true}), "");
}

// A plain TEST_F, so this runs on the fixture's own backend, not once per backend.
TEST_F(RecordsTest, ABoxedFieldGoesThroughAFormAndARowAsItsValueWithUnreadTextKept)
{
    QWidget form;
    form.setObjectName("frmPayment");
    std::array<QLineEdit*, 3> boxes{};
    const char* names[] = {"txtPaidDt", "txtPaidAmount", "txtWeight"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new QLineEdit(&form);
        boxes[i]->setObjectName(names[i]);
    }
    auto& [date, amount, weight] = boxes;
    const core::RecordForm<Payment> bound(&form, paymentColumns());

    Payment p;
    p.txtPaidDt = QDate(2026, 2, 28);
    p.txtPaidAmount = 1500.5;
    p.txtWeight = 2500;
    // Values set in code are shown in each box's format: 1500.5 as "1500.50", 2500 as "2,500".
    bound.Show(p);
    EXPECT_EQ(date->text(), "28/02/2026");
    EXPECT_EQ(amount->text(), "1500.50");
    EXPECT_EQ(weight->text(), "2,500");
    EXPECT_EQ(bound.Read().txtPaidAmount, p.txtPaidAmount);

    // What the user typed is read as its value and shown back as typed, the caret kept; a text
    // that is no date stays in its box.
    date->setText("31/02/2026");
    amount->setText("1500.5");
    weight->setText("");
    amount->setCursorPosition(2);
    Payment typed = bound.Read();
    EXPECT_FALSE(typed.txtPaidDt.HasValue());
    EXPECT_EQ(typed.txtPaidDt.TypedText(), "31/02/2026");
    EXPECT_EQ(typed.txtPaidAmount.ValueOr(0), 1500.5);
    EXPECT_TRUE(typed.txtWeight.IsEmpty());
    // The typed texts come back unchanged, and the caret set at 2 is kept.
    bound.Show(typed);
    EXPECT_EQ(date->text(), "31/02/2026");
    EXPECT_EQ(amount->text(), "1500.5");
    EXPECT_EQ(amount->cursorPosition(), 2);
    EXPECT_EQ(weight->text(), "") << "an empty box is not shown as 0";
    // A 0 set as a value still shows blank, because "###,###" gives no digits for 0.
    typed.txtWeight = 0;
    bound.Show(typed);
    EXPECT_EQ(weight->text(), "") << "0 in \"###,###\"";
    EXPECT_EQ(core::ShownText(typed, paymentColumns()[0]), "31/02/2026");

    // The row holds the date as the box shows it and the figures as numbers.
    db().Execute("INSERT INTO So (SoNo, Ty) VALUES (41, 'N')");
    typed.txtPaidDt = core::DateBoxOf("1-3-26");
    typed.txtWeight = core::NumberBoxOf("1,234.6", kWeightBox);
    {
        auto rs = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 41");
        rs->Edit();
        // The date column gets the text as typed ("1-3-26"). The Whole weight 1234.6 is stored
        // rounded, as 1235.
        core::WriteRecord(*rs, typed, paymentColumns());
        rs->Update();
    }
    const auto row = db().Row("SELECT PaidDate, PaidAmt, Lwt FROM So WHERE SoNo = 41");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text("PaidDate"), "1-3-26");
    EXPECT_DOUBLE_EQ((*row)["PaidAmt"].toDouble(), 1500.5);
    EXPECT_EQ((*row)["Lwt"].toLong(), 1235);
    const Payment back = core::ReadRecord(*row, paymentColumns());
    // Reading the row parses the stored date text back into 1 March 2026.
    EXPECT_EQ(back.txtPaidDt.Value(), QDate(2026, 3, 1));
    EXPECT_EQ(back.txtPaidAmount, core::NumberBox(1500.5));
    EXPECT_EQ(back.txtWeight, core::NumberBox(1235));
    // A figure read from a row keeps no typed text and shows without the format's grouping or
    // padding: "1235", not "1,235", and "1500.5", not "1500.50".
    EXPECT_EQ(core::BoxText(back.txtWeight, kWeightBox), "1235") << "a stored figure shows as it stands";
    EXPECT_EQ(core::BoxText(back.txtPaidAmount, kMoneyBox), "1500.5");

    // Null columns read back as empty boxes, not as a date or a 0.
    db().Execute("UPDATE So SET PaidDate = NULL, PaidAmt = NULL WHERE SoNo = 41");
    const Payment none = core::ReadRecord(*db().Row("SELECT * FROM So WHERE SoNo = 41"), paymentColumns());
    EXPECT_TRUE(none.txtPaidDt.IsEmpty());
    EXPECT_TRUE(none.txtPaidAmount.IsEmpty()) << "Null is an empty box";
}
