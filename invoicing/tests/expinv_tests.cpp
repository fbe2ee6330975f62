// The invoice export: the import file byte for byte, the exported marks, refused ranges, a
// cancelled run and two stations at once; and the form, offscreen, with its run log.
#include "core/settings.h"
#include "invoicing/export.h"
#include "invoicing/frmExpInv.h"
#include "out_fixture.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace invtest;
using invoicing::ExportResult;

namespace {

// Four invoices on file: 101 with two items, one of them with a comma in its details; 102 with a
// negative amount and a line break in its details; 103, which the tests treat as already exported;
// and 104, which has no items. The company nominal code is 4000.
class ExportTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        core::gAcNomCode = "4000";
        invoice({101, "07/03/2026", "ACME-S", "ACME",
                 {{11, "Skip hire, 8yd", "02/03/2026", "1 High St, Northbridge, Westshire, UK", 125.5, 25.1},
                  {12, "Tonnage", "03/03/2026", "Yard", 100, 0}}});
        invoice({102, "15/03/2026", "BETA", "BETA", {{13, "Mini\nskip", "04/03/2026", "2 Road,Town", -12.34, 0}}});
        invoice({103, "16/03/2026", "BETA", "BETA", {{14, "Midi", "05/03/2026", "3 Road", 50, 10}}, false, true});
        invoice({104, "17/03/2026", "ACME-S", "ACME", {}});
        file = co->folder() + "sage.csv";
    }

    // The on parameter lets a second database connection stand for another station. An empty path
    // writes to the fixture's file.
    invoicing::ExportResult run(const QString& from, const QString& to, bool newOnly, db::Database* on = nullptr,
                                std::function<bool(const QString&)> progress = {}, const QString& path = QString())
    {
        invoicing::ExportRequest r;
        r.from = from;
        r.to = to;
        r.newOnly = newOnly;
        r.file = path.isEmpty() ? file : path;
        r.nominal = core::gAcNomCode;
        r.logPath = co->folder() + "ExpInv.Log";
        // RunTime fixes the clock, so every log header reads 07/04/2026 10:15.
        r.now = RunTime();
        r.progress = std::move(progress);
        return invoicing::ExportInvoices(on ? *on : db(), r);
    }

    QString file;
};

using ExportTestBoth = testsupport::OnBothBackends<ExportTest>;
CV_BOTH_BACKENDS(ExportTestBoth);

TEST_P(ExportTestBoth, WritesTheImportLinesAndMarksTheInvoices)
{
    // New only takes 101, 102 and 104, which makes 3 invoices. 103 is already exported, and 104 is
    // counted and marked even though it writes no line.
    const ExportResult r = run("101", "104", true);
    ASSERT_EQ(r.outcome, ExportResult::Exported) << r.message.toStdString();
    EXPECT_EQ(r.invoices, 3);
    // The details holding a comma are quoted; the line break in a skip became a blank; amounts
    // in their plain form; the already exported 103 left out, the empty 104 marked.
    EXPECT_EQ(bytes(file),
              QByteArray("SI,ACME-S,4000,0,07/03/2026,101,\"ACME-S Skip hire, 8yd 02/03/2026 1 High St  Northbridge  Westshire\",125.5,T1,25.1\r\n"
                         "SI,ACME-S,4000,0,07/03/2026,101,ACME-S Tonnage 03/03/2026 Yard  ,100,T1,0\r\n"
                         "SI,BETA,4000,0,15/03/2026,102,BETA Mini skip 04/03/2026 2 Road Town ,-12.34,T1,0\r\n"));
    EXPECT_EQ(marked("Exported"), (QList<int>{101, 102, 103, 104}));
    // The log has three header lines, one line for each of the three items written, and one notice
    // for the line break in 102.
    ASSERT_EQ(r.log.size(), 3 + 3 + 1);
    EXPECT_EQ(r.log[0], QString(73, '='));
    EXPECT_EQ(r.log[1], "07/04/2026 10:15 Inv: 101 - 104 New Only  " + co->folder() + "ExpInv.Log");
    EXPECT_EQ(r.log[3], "       101 07/03/2026 ACME-S     ACME-S Skip hire, 8y     125.50     25.10");
    EXPECT_EQ(r.log[5], "       102 15/03/2026 BETA       BETA Mini skip 04/03     -12.34       .00");
    EXPECT_EQ(r.log[6], "Invoice 102 item 1: a line break in a value was written as a blank.");

    // Again, New ONLY: nothing left; Re-export writes the range whatever its marks.
    EXPECT_EQ(run("101", "104", true).outcome, ExportResult::NoInvoices);
    // A re-export replaces the file, so only 103's line is left in it.
    const ExportResult again = run("103", "103", false);
    EXPECT_EQ(again.outcome, ExportResult::Exported);
    EXPECT_EQ(bytes(file), QByteArray("SI,BETA,4000,0,16/03/2026,103,BETA Midi 05/03/2026 3 Road  ,50,T1,10\r\n"));
}

// The status line names each invoice as its export begins ("Exporting Invoice: <n>"), an invoice
// without items too, then each item as it is written.
TEST_P(ExportTestBoth, TheStatusLineNamesEachInvoiceThenEachItem)
{
    QStringList seen;
    // The callback returns false, which lets the export go on. Returning true cancels it, as the
    // cancel test shows.
    const ExportResult r = run("101", "104", false, nullptr, [&](const QString& status) {
        seen << status;
        return false;
    });
    ASSERT_EQ(r.outcome, ExportResult::Exported) << r.message.toStdString();
    // The item counter runs on across invoices, from 1 to 4. The status shows the details as
    // stored, line break included.
    EXPECT_EQ(seen, (QStringList{"Exporting Invoice: 101", "1. 101 / ACME1, Skip hire, 8yd", "2. 101 / ACME2, Tonnage",
                                 "Exporting Invoice: 102", "3. 102 / BETA1, Mini\nskip", "Exporting Invoice: 103",
                                 "4. 103 / BETA1, Midi", "Exporting Invoice: 104"}));
}

TEST_P(ExportTestBoth, RefusesRangesThatAreNotInvoiceNumbers)
{
    struct Case {
        const char* from;
        const char* to;
        bool newOnly;
        ExportResult::Outcome outcome;
        const char* message;
    } cases[] = {
        {"", "104", false, ExportResult::BadRange, "No Invoice Range Specified. Please enter a range of invoices to re-export."},
        {"1a", "104", true, ExportResult::BadRange, "1a is not an invoice number !"},
        {"101", "104 OR 1=1", false, ExportResult::BadRange, "104 OR 1=1 is not an invoice number !"},
        {"101'", "104", true, ExportResult::BadRange, "101' is not an invoice number !"},
        {"+101", "104", true, ExportResult::BadRange, "+101 is not an invoice number !"},
        {"101", "1,04", true, ExportResult::BadRange, "1,04 is not an invoice number !"},
        {"101\u00a0", "104", true, ExportResult::BadRange, "101\u00a0 is not an invoice number !"},
        {"104", "101", false, ExportResult::NoInvoices, ""},
    };
    // The earlier content lets each refused case prove that it left the file alone.
    writeBytes(file, "earlier\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        const ExportResult r = run(c.from, c.to, c.newOnly);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        // A refused or empty range writes no log at all.
        EXPECT_TRUE(r.log.isEmpty());
    }
    // New ONLY with an empty box leaves that side open; thousands are written with their commas.
    EXPECT_EQ(bytes(file), "earlier\r\n");
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    // New only with an open start, up to 101, finds only 101. Next, " 102 " is trimmed and "1,000"
    // is read as 1000. That range holds 102, 103 and 104, of which 102 and 104 are new, giving 2.
    EXPECT_EQ(run("", "101", true).invoices, 1);
    EXPECT_EQ(run(" 102 ", "1,000", true).invoices, 2);
}

TEST_P(ExportTestBoth, ACancelledRunMarksNothingAndKeepsTheEarlierFile)
{
    writeBytes(file, "earlier\r\n");
    QStringList seen;
    const ExportResult r = run("101", "104", true, nullptr, [&](const QString& status) {
        seen << status;
        // Returning true on the third status cancels the export.
        return seen.size() == 3; // Cancel pressed while the second line was written
    });
    EXPECT_EQ(r.outcome, ExportResult::Cancelled);
    EXPECT_EQ(seen, (QStringList{"Exporting Invoice: 101", "1. 101 / ACME1, Skip hire, 8yd", "2. 101 / ACME2, Tonnage"}));
    EXPECT_EQ(bytes(file), "earlier\r\n");
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    EXPECT_EQ(r.log.last(), "Export cancelled: no invoice marked exported, the file not replaced.");

    // A file that cannot be written fails the same way.
    const ExportResult bad = run("101", "104", true, nullptr, {}, co->folder() + "no/such/folder/x.csv");
    EXPECT_EQ(bad.outcome, ExportResult::Failed);
    EXPECT_EQ(marked("Exported"), QList<int>{103});
}

TEST_P(ExportTestBoth, TwoStationsNeverExportTheSameInvoice)
{
    // Station 2 exports the same new invoices while station 1 is writing its file.
    auto other = db::Database::Open(co->cvPath());
    const QString otherFile = co->folder() + "other.csv";
    ExportResult second;
    // The second export runs from inside the first export's progress callback. The guard lets it
    // start only once, because afterwards its outcome is no longer NoInvoices.
    const ExportResult first = run("101", "104", true, nullptr, [&](const QString&) {
        if (second.outcome == ExportResult::NoInvoices)
            second = run("101", "104", true, other.get(), {}, otherFile);
        return false;
    });
    EXPECT_EQ(second.outcome, ExportResult::Exported);
    EXPECT_EQ(second.invoices, 3);
    // The first station sees invoices marked by the other. It writes no file at all and marks
    // nothing of its own.
    EXPECT_EQ(first.outcome, ExportResult::Conflict);
    EXPECT_EQ(first.message, "Invoice 101 has been exported by another station meanwhile: nothing has been exported. "
                             "Please run the export again.");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(bytes(otherFile).count("\r\n"), 3);
    EXPECT_EQ(marked("Exported"), (QList<int>{101, 102, 103, 104}));
}

// The fields of one CSV line as a spreadsheet or the accounts import reads them: fields split at
// commas outside double quotes, a doubled quote inside quotes standing for one.
QStringList CsvFields(const QString& line)
{
    // Fields starts with one empty field, so an empty line reads as one empty field.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character. A single quote ends
            // the quoting.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.last() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.last() += c;
            }
        } else if (c == '"' && fields.last().isEmpty()) {
            quoted = true;
        } else if (c == ',') {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Each value goes through ImportField, has its change flags checked, and is then encoded to
// Windows-1252 and back as the file would be, and read back by CsvFields. Exactly three fields
// prove that quoting held. The field must not start a formula and must contain no control
// character.
TEST(ImportFields, ReadBackAsWrittenAndNeverAsAFormula)
{
    using namespace invoicing;
    // The trailing comma makes the 5,000-character value need quoting. It must come back whole,
    // with no length cut.
    const QString long5000 = QString(4999, 'x') + ",";
    struct Case {
        const char* what;
        QString value;
        QString readBack; // what a CSV reader gets, in the file's code page
        unsigned changes;
        QString written = QString(); // the field as written, when it matters
    } cases[] = {
        {"ordinary", "ACME-S Skip 8yd", "ACME-S Skip 8yd", 0, "ACME-S Skip 8yd"},
        {"comma", "1 High St, Town", "1 High St, Town", 0, "\"1 High St, Town\""},
        {"quotes", "The \"Big\" Skip", "The \"Big\" Skip", 0, "\"The \"\"Big\"\" Skip\""},
        {"Windows-1252 letters", QString::fromUtf8("Café €5 – Straße"), QString::fromUtf8("Café €5 – Straße"), 0},
        {"NUL and ESC", QString("A") + QChar(0) + "B" + QChar(27) + "[31mC", "AB[31mC", kControl},
        {"C1 control and DEL", QString("A") + QChar(0x85) + "B" + QChar(0x7F), "AB", kControl},
        {"CR LF, CR, LF and tab", "a\r\nb\rc\nd\te", "a b c d e", kLineBreak},
        {"leading =", "=CMD|' /C calc'!A0", "'=CMD|' /C calc'!A0", kFormula},
        {"leading +", "+1+2", "'+1+2", kFormula},
        {"leading -", "-2+3", "'-2+3", kFormula},
        {"leading @", "@SUM(A1)", "'@SUM(A1)", kFormula},
        {"= after a line break", "\n=1", "' =1", kLineBreak | kFormula, "' =1"},
        {"= after a control", QString(QChar(0)) + "=1", "'=1", kControl | kFormula},
        {"= with a comma", "=1,2", "'=1,2", kFormula, "\"'=1,2\""},
        {"= inside", "a=1", "a=1", 0},
        {"5,000 characters", long5000, long5000, 0},
        {"Polish", QString::fromUtf8("Zażółć gęślą"), QString::fromUtf8("Za?ó?? g??l?"), kNotWindows1252},
        {"Greek", QString::fromUtf8("Αθήνα"), "?????", kNotWindows1252},
        {"a ? of its own", "Who?", "Who?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned changes = 0;
        const QString field = ImportField(c.value, &changes);
        EXPECT_EQ(changes, c.changes);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(field, c.written);
        }
        // The round trip through Windows-1252 is what turns the Polish and Greek letters into ?.
        const QString line = vb::FromCp1252(vb::ToCp1252("SI," + field + ",T1"));
        const QStringList read = CsvFields(line);
        ASSERT_EQ(read.size(), 3);
        EXPECT_EQ(read[1], c.readBack);
        EXPECT_FALSE(read[1].startsWith('=') || read[1].startsWith('+') || read[1].startsWith('-') || read[1].startsWith('@'));
        for (const QChar ch : read[1])
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() != 0x7F) << "control " << int(ch.unicode());
    }
}

TEST_P(ExportTestBoth, OddValuesAreWrittenSafelyAndTheLogNamesTheirLines)
{
    // Invoice 105's account reference starts with =. Its items carry letters outside Windows-1252,
    // a BEL control character, and an address starting with @.
    invoice({105, "18/03/2026", "=CMD", "CMD",
             {{16, QString::fromUtf8("Łódź skip"), "06/03/2026", QString::fromUtf8("ul. Długa 5, Gdańsk"), 40, 8},
              {17, QString("Bell") + QChar(7), "06/03/2026", "@home", 10, 2},
              {18, "Plain", "06/03/2026", "Yard", 5, 1}}});
    const ExportResult r = run("105", "105", true);
    ASSERT_EQ(r.outcome, ExportResult::Exported) << r.message.toStdString();
    const QStringList lines = vb::FromCp1252(bytes(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The account reference goes out as stored, for the import to match it; the details text,
    // which only a person reads, is kept from running as a formula.
    EXPECT_EQ(CsvFields(lines[0]), (QStringList{"SI", "=CMD", "4000", "0", "18/03/2026", "105",
                                                QString::fromUtf8("'=CMD ?ód? skip 06/03/2026 ul. D?uga 5  Gda?sk "), "40", "T1",
                                                "8"}));
    EXPECT_EQ(CsvFields(lines[1])[6], "'=CMD Bell 06/03/2026 @home  ");
    EXPECT_EQ(CsvFields(lines[2])[6], "'=CMD Plain 06/03/2026 Yard  ");
    // The log gives one line for each kind of change on each item. Item 3 is plain, yet it too is
    // logged, because its details begin with the account reference.
    EXPECT_EQ(r.log.mid(3 + 3),
              (QStringList{"Invoice 105 item 1: a value starting with = + - or @ was written after an apostrophe.",
                           "Invoice 105 item 1: letters the export file cannot hold were written as ?.",
                           "Invoice 105 item 2: control characters in a value were left out.",
                           "Invoice 105 item 2: a value starting with = + - or @ was written after an apostrophe.",
                           "Invoice 105 item 3: a value starting with = + - or @ was written after an apostrophe."}));
}

// The fields the import matches on, the account reference and the nominal code, are written as
// stored, whatever they start with; only the line's own syntax (a comma, a quote, a line break)
// is dealt with.
TEST(ImportFields, ReferencesTheImportMatchesOnStayAsStored)
{
    using namespace invoicing;
    const struct {
        const char* value;
        const char* written;
        unsigned changes;
    } cases[] = {
        {"=CMD", "=CMD", 0},       {"-4000", "-4000", 0},   {"+44", "+44", 0}, {"@ACME", "@ACME", 0},
        {"ACME", "ACME", 0},       {"A,B", "\"A,B\"", 0}, {"A\r\nB", "A B", kLineBreak},
    };
    for (const auto& c : cases) {
        unsigned changes = 0;
        EXPECT_EQ(ImportReference(QString::fromUtf8(c.value), &changes), QString::fromUtf8(c.written)) << c.value;
        EXPECT_EQ(changes, c.changes) << c.value;
    }
}

TEST_P(ExportTestBoth, EachLineTakesTheNominalCodeTheOrderFormShows)
{
    // The customer's own code first, then the code of the order's skip type, then the company's.
    db().Execute("INSERT INTO Types (TypesNo, [Desc], AcNomCode) VALUES (7, '8yd', '4020')");
    db().Execute("INSERT INTO Customers (CuRef, AcNomCode) VALUES ('BETA', '4010')");
    db().Execute("INSERT INTO Customers (CuRef, AcNomCode) VALUES ('ACME', '')");
    // Order 19 has type 7 but InvNo 0. Its line on 106 still gets the company's 4000, as the codes
    // below show.
    for (const auto& [soNo, invNo] : {std::pair{11, 101}, std::pair{12, 101}, std::pair{13, 102}, std::pair{19, 0}})
        db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, InvNo) VALUES (?, 'X', ?, ?)",
                     {vb::Variant(soNo), vb::Variant(soNo == 12 ? 0 : 7), vb::Variant(invNo)});
    // A weighbridge line whose ticket number is an order on no invoice of its own.
    invoice({106, "19/03/2026", "ACME-S", "ACME", {{19, "WBridge", "06/03/2026", "Goods In", 20, 4}}});
    const ExportResult r = run("101", "106", true);
    ASSERT_EQ(r.outcome, ExportResult::Exported) << r.message.toStdString();
    QStringList codes;
    for (const QString& line : vb::FromCp1252(bytes(file)).split("\r\n", Qt::SkipEmptyParts))
        codes << CsvFields(line)[5] + ":" + CsvFields(line)[2];
    EXPECT_EQ(codes, (QStringList{"101:4020", "101:4000", "102:4010", "106:4000"}));

    // With no company code a line without either is written with none.
    core::gAcNomCode.clear();
    EXPECT_EQ(run("106", "106", false).outcome, ExportResult::Exported);
    EXPECT_EQ(CsvFields(vb::FromCp1252(bytes(file)).trimmed())[2], "");
}

class ExportForm : public ExportTest {};

using ExportFormBoth = testsupport::OnBothBackends<ExportForm>;
CV_BOTH_BACKENDS(ExportFormBoth);

TEST_P(ExportFormBoth, AsksBeforeExportingAgainWhatWasExportedBefore)
{
    // The form fills its file box from this option, as txtFilename shows in the next test.
    core::SetOpt("#Global", "ExportFile", file);
    invoicing::frmExpInv f;
    writeBytes(file, "earlier\r\n");
    struct Case {
        const char* what;
        bool reexport; // Re-export ticked, else no option
        const char* from;
        const char* to;
        const char* question; // "" for none
        int answer;
        const char* status;
        bool written;
    } cases[] = {
        {"no option, none exported before", false, "101", "102", "", 0, "Exported: 2 Invoices", true},
        {"no option, declined", false, "101", "103",
         "3 of these invoices have been exported before: 101, 102, 103\n\nExport them again ?", ui::vbNo,
         "No Invoices Exported !", false},
        {"Re-export, one, agreed", true, "103", "103", "Invoice 103 has been exported before.\n\nExport it again ?", ui::vbYes,
         "Exported: 1 Invoices", true},
    };
    // All invoices start unexported. The second case then marks 103, so its range holds three
    // previously exported invoices.
    db().Execute("UPDATE Inv_Hdr SET Exported = False");
    // The cases run on one form in turn, so Re-export, once ticked in the third case, stays
    // ticked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "no option, declined")
            db().Execute("UPDATE Inv_Hdr SET Exported = True WHERE InvoiceNumber = 103");
        if (c.reexport)
            f.optPrnReprint->click();
        f.txtInvFrom->setText(c.from);
        f.txtInvTo->setText(c.to);
        const QByteArray before = bytes(file);
        ui::ScriptedModals boxes;
        // A question, when expected, is a Yes/No box titled "Export Invoices" with No as the
        // default. Declining exports nothing and leaves the file as it was.
        if (*c.question)
            boxes.expectMsg(c.question, c.answer, "Export Invoices", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(f.lblStatus->text(), c.status);
        EXPECT_EQ(bytes(file) != before, c.written);
    }
}

TEST_P(ExportFormBoth, ExportsFromTheFormAndKeepsTheLogHoweverItIsClosed)
{
    // Both the close box and the Close button must save the log exactly as the form shows it.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close button");
        db().Execute("UPDATE Inv_Hdr SET Exported = False");
        QFile::remove(co->folder() + "ExpInv.Log");
        core::SetOpt("#Global", "ExportFile", file);
        invoicing::frmExpInv f;
        EXPECT_EQ(f.windowTitle(), "Corvane: Export Invoices");
        // No mode chosen: the range of every invoice, worked as a re-export.
        EXPECT_FALSE(f.optPrnNEW->isChecked());
        EXPECT_FALSE(f.optPrnReprint->isChecked());
        EXPECT_EQ(f.txtInvFrom->text(), "101");
        EXPECT_EQ(f.txtInvTo->text(), "104");
        EXPECT_EQ(f.lblLInvNo->text(), "101");
        EXPECT_EQ(f.txtFilename->text(), file);
        EXPECT_FALSE(f.chkExpPayments->isVisibleTo(&f));
        f.txtInvTo->setText("102");
        f.cmdRun->click();
        EXPECT_EQ(f.lblStatus->text(), "Exported: 2 Invoices");
        EXPECT_EQ(marked("Exported"), (QList<int>{101, 102}));
        EXPECT_TRUE(f.txtLog->toPlainText().contains(" Re-export " + co->folder() + "ExpInv.Log"));
        const QString shown = f.txtLog->toPlainText();
        if (closeBox)
            f.close();
        else
            f.cmdExit->click();
        // value_or("") turns a missing log into an empty string, so the comparison fails rather
        // than throwing.
        EXPECT_EQ(vb::ReadTextFile(co->folder() + "ExpInv.Log").value_or(""), shown);
    }
}

TEST_P(ExportFormBoth, RefusesAnEmptyFileNameAndABadRange)
{
    invoicing::frmExpInv f;
    // An empty file name is reported on the status label only, before the range is looked at.
    f.txtFilename->clear();
    f.cmdRun->click();
    EXPECT_EQ(f.lblStatus->text(), "Missing Export File Name !");
    f.txtFilename->setText(file);
    f.optPrnReprint->click();
    f.txtInvFrom->setText("abc");
    {
        ui::ScriptedModals boxes;
        // A bad range is shown in a message box titled "Corvane", and nothing is written or
        // marked.
        boxes.expectMsg("abc is not an invoice number !", ui::vbOK, "Corvane");
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    // Nothing ran: closing writes no log.
    f.close();
    EXPECT_FALSE(QFile::exists(co->folder() + "ExpInv.Log"));
    EXPECT_EQ(core::GetOpt("#Global", "ExportFile"), file);
}

// The range boxes name invoices as a ticket box names a ticket: a whole number, "1,000" being
// 1000. Typed text that names no invoice is refused by Export, which writes and marks nothing: a
// no-break space after "101" and "+101" were taken for 101, and "1,000" was refused.
TEST_P(ExportFormBoth, ARangeBoxNamesInvoicesByAWholeNumberOnly)
{
    core::SetOpt("#Global", "ExportFile", file);
    invoicing::frmExpInv f;
    testsupport::showActive(&f);
    f.optPrnNEW->click();
    // The refused list is extended with every look-alike form of "101" that LookAlikes makes.
    QStringList refused = {"101x", "1e2", "101 OR 1=1", "10.1", "1,01", "+101", "-101", "&H65"};
    for (const auto& l : testsupport::LookAlikes())
        refused << l.make("101");
    for (const QString& typed : refused) {
        SCOPED_TRACE(typed.toStdString());
        testsupport::retype(f.txtInvFrom, typed);
        testsupport::retype(f.txtInvTo, "104");
        ui::ScriptedModals boxes;
        boxes.expectMsg(typed + " is not an invoice number !", ui::vbOK, "Corvane", ui::vbInformation);
        testsupport::clickOn(f.cmdRun);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(marked("Exported"), QList<int>{103});
    }
    ui::ScriptedModals quiet;
    // " 101 " is trimmed and "1,000" reads as 1000. New only then exports 101, 102 and 104, with
    // no box, and all four invoices end up marked.
    testsupport::retype(f.txtInvFrom, " 101 ");
    testsupport::retype(f.txtInvTo, "1,000");
    testsupport::clickOn(f.cmdRun);
    EXPECT_TRUE(quiet.ok() && quiet.allConsumed()) << quiet.report().toStdString();
    EXPECT_EQ(f.lblStatus->text(), "Exported: 3 Invoices");
    EXPECT_EQ(marked("Exported"), (QList<int>{101, 102, 103, 104}));
}

TEST_P(ExportFormBoth, ZapDeletesTheLogOnlyWhenAgreed)
{
    const QString log = co->folder() + "ExpInv.Log";
    vb::WriteTextFile(log, "An earlier export\n");
    invoicing::frmExpInv f;
    const QString question = "Delete Log File, " + log + " ?";
    f.lblStatus->clear();
    {
        ui::ScriptedModals boxes;
        // Cancel keeps the log file, the shown log text and the empty status.
        boxes.expectMsg(question, ui::vbCancel, "Export Invoices", ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
        f.cmdDel->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_FALSE(f.txtLog->toPlainText().isEmpty());
    EXPECT_TRUE(f.lblStatus->text().isEmpty());
    {
        ui::ScriptedModals boxes;
        // OK deletes the file, empties the log box and reports the deletion on the status label.
        boxes.expectMsg(question, ui::vbOK, "Export Invoices");
        f.cmdDel->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(f.txtLog->toPlainText().isEmpty());
    EXPECT_EQ(f.lblStatus->text(), "Log File, " + log + " Deleted !");
}

TEST_P(ExportFormBoth, WithNoInvoicesTheRangeIsZeroAndNothingIsExported)
{
    // With no invoices, the range labels are blank and both boxes show 0. Run then exports nothing
    // and creates no file.
    db().Execute("DELETE FROM Inv_Hdr");
    core::SetOpt("#Global", "ExportFile", file);
    invoicing::frmExpInv f;
    EXPECT_EQ(f.lblLInvNo->text(), "");
    EXPECT_EQ(f.lblHInvNo->text(), "");
    EXPECT_EQ(f.txtInvFrom->text(), "0");
    EXPECT_EQ(f.txtInvTo->text(), "0");
    f.cmdRun->click();
    EXPECT_EQ(f.lblStatus->text(), "No Invoices Exported !");
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
