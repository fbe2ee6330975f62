// The printing routines work in the company (and misc database, station, data folder and site)
// they are given: a second company's order, weighbridge ticket, catalogue and print settings give
// the note rows, the ticket data, the merged pages and the printed notes, and the program's
// company and misc database are left as they were.
#include "core/reports.h"
#include "core/settings.h"
#include "printing/allfields.h"
#include "printing/catalogue.h"
#include "printing/dispatch.h"
#include "printing/notes.h"
#include "printing/printcfg.h"
#include "printing/printdb.h"
#include "printing/ticketdata.h"
#include "printing_fixture.h"
#include "report/report.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"

#include <QFile>
#include <functional>

using namespace printing;

namespace {

// Adds nothing to the printing fixture; the alias below runs the test on both backends.
class GivenDatabaseTest : public PrintingTest {};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// The first row of a query on a misc database, its values joined by blanks; "" when the table is
// not there.
QString MiscValue(const QString& miscFile, const QString& table, const QString& sql)
{
    // The table is looked up before the query, so a misc database without it gives "" rather than
    // a failing query.
    auto misc = OpenMisc(miscFile);
    QStringList values;
    if (misc->TableDefs().Find(table))
        if (const auto row = misc->Row(sql))
            for (int i = 0; i < row->Count(); ++i)
                values << row->At(i).toString();
    // Closed on every path, also when the table or row is missing.
    misc->Close();
    return values.join(QLatin1Char(' '));
}

// Both companies hold an order of the same ticket number and a weighbridge ticket of the same ID;
// the second company's are Zed Builders' at 1 Zed Yard and Zed Metals', and its catalogue names
// the order's company marker «ZedName». Each routine run on the second company's place (station
// WS2, site SITE9) gives what it writes from those rows.
TEST_P(GivenDatabaseTestBoth, EveryPrintingRoutineWorksInTheCompanyItIsGiven)
{
    testsupport::TempCompany other(true, backend());
    db::Database& d = other.db();
    DeliverMergeFields(other.cvPath(), other.miscPath());
    // After this rename only the second company's catalogue knows «ZedName»; a merge that looked
    // markers up in the program's catalogue could not fill it.
    d.Execute("UPDATE MM_Fields SET Ref = 'ZedName' WHERE DataField = 'SO_BName'");

    const int32_t ticket = saveOrder();
    sales::OrderScreen zed = demoOrder();
    zed.txtBCompany = zed.txtDCompany = QStringLiteral("Zed Builders");
    zed.txtDAddress1 = QStringLiteral("1 Zed Yard");
    sales::OrderState st;
    // The assertion makes sure both companies hold an order under the same ticket number, so a
    // routine that read the wrong company would still find an order.
    ASSERT_EQ(sales::SaveSO(d, sales::LoadedOrderSettings(), zed, st).ticket, ticket);
    const int32_t tip = saveTipTicket();
    d.Execute("INSERT INTO Suppliers (SupplierRef, Name) VALUES ('ZED01', 'Zed Metals')");
    d.Execute("INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, RegNo, RegFind, Units) VALUES "
              "('03/06/2026', 'I', 'S', 'ZED01', 'ZZ99 ZZZ', 'ZZ99ZZZ', 'K')");
    // In the same way, the second company's newest Tipping row must have the same ID as the
    // program's weighbridge ticket.
    ASSERT_EQ(d.Value("SELECT Max(ID) FROM Tipping").toLong(), tip);

    // The place is the second company's database, misc file and station WS2, with its folder and
    // site SITE9.
    const PrintPlace there{{d, other.miscPath(), QStringLiteral("WS2")}, other.folder(), QStringLiteral("SITE9")};
    const QString page = other.folder() + "page.txt";
    const QString zedTemplate = other.folder() + "zed.lyt";
    writeTemplate(zedTemplate, {".LM 0", ".TM 0", "«ZedName.30»"});
    const QString kelvry = other.folder() + "kelvry";
    writeBytes(kelvry, "#!/bin/sh\nexit 0\n");
    // An executable script that exits 0 is set up as the note-printing program.
    QFile::setPermissions(kelvry, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString reports = QStringLiteral(CV_REPORTS_SOURCE_DIR "/");
    // Builds a record of kNoteRecordFields - 1 empty fields, fills the listed positions and saves
    // it as the WS2 option under the given key.
    auto station = [&](const char* key, std::initializer_list<std::pair<int, QString>> fields) {
        QStringList f(kNoteRecordFields - 1);
        for (const auto& [n, value] : fields)
            f[n] = value;
        core::SetOpt(d, "WS2", QString::fromLatin1(key), JoinRecord(f));
    };
    QList<sys::Launch> launched;
    // Every launch is recorded and reported as successful; the previous hook is put back at the
    // end of the test.
    const auto previousHook = sys::SetLaunchHook([&](const sys::Launch& l) {
        launched << l;
        return true;
    });
    // A page that was never written reads as "".
    const auto readPage = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? vb::FromCp1252(f.readAll()).trimmed() : QString();
    };

    // The program's catalogue is the one merges last looked markers up in.
    ReopenCatalogueQuery(db());
    db().Execute("UPDATE MM_Fields SET Description = 'The program''s own' WHERE [Field] = 1");
    // Counts of Opts, SO and Tipping, the description of field 1, the MM_Fields count, and the
    // counts in the misc tables; taken for the program before any case and compared after each
    // one.
    const auto figures = [&](db::Database& cv, const QString& miscFile) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM Opts", "SELECT Count(*) FROM SO", "SELECT Count(*) FROM Tipping",
                                "SELECT Description FROM MM_Fields WHERE [Field] = 1", "SELECT Count(*) FROM MM_Fields"})
            f << cv.Value(QString::fromLatin1(sql)).toString();
        for (const char* table : {"dn_WS2", "cn_WS2", "tmp_ticketdata"})
            f << MiscValue(miscFile, table, QStringLiteral("SELECT Count(*) FROM ") + table);
        return f;
    };
    const QStringList programBefore = figures(db(), co->miscPath());

    struct Case {
        const char* routine;
        std::function<QString(ui::ScriptedModals&)> run;
        QString expected;
    };
    const QString number = QString::number(ticket);
    const Case cases[] = {
        {"FillDeliveryNote",
         [&](ui::ScriptedModals&) {
             EXPECT_TRUE(FillDeliveryNote(there, ticket));
             return MiscValue(other.miscPath(), "dn_WS2", "SELECT Company, Address, Ticket FROM dn_WS2");
         },
         "Zed Builders 1 Zed Yard, Canal Road, Northbridge " + number},
        {"FillCollectionNote",
         [&](ui::ScriptedModals&) {
             EXPECT_TRUE(FillCollectionNote(there, ticket));
             return MiscValue(other.miscPath(), "cn_WS2", "SELECT Company, Ticket FROM cn_WS2");
         },
         "Zed Builders " + number},
        {"CompileSOTicket",
         [&](ui::ScriptedModals&) {
             EXPECT_TRUE(CompileSOTicket(there, ticket));
             // Two rows are expected for station WS2, and the smallest company name is the second
             // company's.
             return MiscValue(other.miscPath(), "tmp_ticketdata",
                              "SELECT Count(*), Min(SO_BName) FROM tmp_ticketdata WHERE Stn = 'WS2'");
         },
         "2 Zed Builders"},
        {"CompileTipTicket",
         [&](ui::ScriptedModals&) {
             EXPECT_TRUE(CompileTipTicket(there, tip));
             return MiscValue(other.miscPath(), "tmp_ticketdata",
                              "SELECT CU_BName, TI_RegNo FROM tmp_ticketdata WHERE Stn = 'WS2'");
         },
         "Zed Metals ZZ99 ZZZ"},
        {"MergeTemplate",
         [&](ui::ScriptedModals&) {
             SetTemplateLines({".LM 0", ".TM 0", "«ZedName.30»", "«TiRegNo.10»"});
             // One template is merged for the weighbridge ticket (kind T) and for the order (kind
             // B); each time the other kind's marker line stays empty, so trimming leaves one
             // value per merge.
             return MergeTemplate(there, tip, "T").trimmed() + "|" + MergeTemplate(there, ticket, "B").trimmed();
         },
         "ZZ99 ZZZ|Zed Builders"},
        {"PrintTemplate",
         [&](ui::ScriptedModals&) {
             EXPECT_NO_THROW(PrintTemplate(there, zedTemplate, ticket, "B", page));
             return readPage(page);
         },
         "Zed Builders"},
        {"PrintTicket, text template",
         [&](ui::ScriptedModals&) {
             QFile::remove(page);
             // Text mode, with delivery settings naming the template, the output file and an end
             // command; the page is removed first, so only this print can have written it.
             core::SetOpt(d, "WS2", kPrintMode, "T");
             station("PrnDelCfg2", {{kCfgTemplate, zedTemplate}, {kCfgOutputFile, page}, {kCfgEndCommand, "lp " + page}});
             launched.clear();
             EXPECT_TRUE(PrintTicket(there, ticket, "D"));
             // The first recorded launch's arguments, joined, must be the page path alone.
             return readPage(page) + " " + launched.value(0).arguments.join(" ");
         },
         "Zed Builders " + page},
        {"PrintTicket, note-printing program",
         [&](ui::ScriptedModals&) {
             core::SetOpt(d, "WS2", kPrintMode, "S");
             station("PrnColCfg3", {{kCfgProgram, kelvry}});
             launched.clear();
             // The program's arguments are expected to read the data folder, station, note kind C
             // and site joined by semicolons, with the collection note row filled from the second
             // company.
             EXPECT_TRUE(PrintTicket(there, ticket, "C"));
             return launched.value(0).arguments.join(" ") + " " +
                    MiscValue(other.miscPath(), "cn_WS2", "SELECT Company FROM cn_WS2");
         },
         other.folder() + ";WS2;C;SITE9 Zed Builders"},
        {"PrintTicket, report file",
         [&](ui::ScriptedModals& modals) {
             core::SetOpt(d, "WS2", kPrintMode, "W");
             station("PrnDelCfg1", {{kCfgTemplate, reports + "delivery.rpt"}});
             QStringList shown;
             // When the viewer form opens, the current report is run and the text of every page is
             // collected; the form is then closed with 0.
             modals.expectForm(QStringLiteral("frmRViewer"), [&](QDialog*) {
                 for (const auto& p : core::gReport->Run()->pages)
                     shown += p.texts();
                 return 0;
             });
             EXPECT_TRUE(PrintTicket(there, ticket, "D"));
             return shown.filter("Zed").join("|");
         },
         "Zed Builders|Zed Builders|1 Zed Yard, Canal Road, Northbridge"},
        {"SavePrintOptions, SavePrintDefaults, ReadPrintOptions, ReadPrintMode and ReadPrintRecord",
         [&](ui::ScriptedModals&) {
             PrintOptions o = DemoPrintOptions();
             o.mode = "S";
             o.delivery.count = "7";
             EXPECT_TRUE(SavePrintOptions(d, "WS3", o));
             o.delivery.textOutputFile = "zed.txt";
             EXPECT_TRUE(SavePrintDefaults(d, o));
             // WS4 never had options saved, so its record's output file comes from the defaults
             // saved just before.
             return ReadPrintOptions(d, "WS3").delivery.count + " " + ReadPrintMode(d, "WS3") + " " +
                    RecordField(ReadPrintRecord(d, "WS4", kPrnDelCfg2), kCfgOutputFile);
         },
         "7 S zed.txt"},
        {"CreateAllFieldsTemplate",
         [&](ui::ScriptedModals& modals) {
             modals.expectMsg("Created ");
             const QString path = CreateAllFieldsTemplate(d);
             // The template written must hold the renamed marker, so it was built from the second
             // company's catalogue.
             return QString::number(readPage(path).contains("«ZedName"));
         },
         "1"},
        {"RebuildMergeFields",
         [&](ui::ScriptedModals& modals) {
             modals.expectMsg("Mail Merge Template Table", ui::vbYes);
             modals.expectMsg("Finished");
             RebuildMergeFields(d, other.miscPath());
             // The rebuild is confirmed with Yes and puts the marker name back to SOBName; it runs
             // last, after every case that relies on «ZedName».
             return d.Value("SELECT Ref FROM MM_Fields WHERE DataField = 'SO_BName'").toString();
         },
         "SOBName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ui::ScriptedModals modals;
        // Each case gets its own scripted dialogs, and every expected dialog must have been shown.
        EXPECT_EQ(c.run(modals), c.expected);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        // No routine may change the program's company or misc database.
        EXPECT_EQ(figures(db(), co->miscPath()), programBefore);
    }
    // Puts back the launch hook that was in place before the test.
    sys::SetLaunchHook(previousHook);
}

} // namespace
