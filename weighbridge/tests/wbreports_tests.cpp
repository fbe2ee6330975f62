// The weighbridge reports over the demonstration installation's tickets: the work tables per station,
// the tipping summary, the waste return's workbook read back, and the three report dialogs run
// from their menu commands.
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/reports.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "report/report.h"
#include "schema/schema.h"
#include "sheet/sheet.h"
#include "sys/system.h"
#include "weighbridge/install.h"
#include "weighbridge/ticketprint.h"
#include "weighbridge/wbreportforms.h"
#include "weighbridge/wbreports.h"
#include "wb_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using namespace weighbridge;
using testsupport::click;

namespace {

// The demonstration tickets by consignment number, in ticket order.
const QStringList kDemo{"WTN-24-0101", "WTN-24-0102", "HAZ-24-0007", "WTN-24-0115", "WTN-24-0121"};

class WbReportsTest : public WeighbridgeTest {
protected:
    WbReportsTest() : WeighbridgeTest(true) {}

    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        useDemoTickets();
        gReportsDir = co->folder() + "Reports";
        QDir().mkpath(gReportsDir);
        for (const char* f : {"tipping.rpt", "tipsum_d.rpt", "tipsum_s.rpt", "eawr.rpt", "EA_Template.xlsx"})
            QFile::copy(QStringLiteral(CV_REPORTS_SOURCE_DIR "/") + f, gReportsDir + "/" + f);
        m_previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched << l.target;
            return true;
        });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previousHook);
        core::gReport.reset();
        WeighbridgeTest::TearDown();
    }

    // The company, its misc file and a station, as the report routines take them.
    ReportPlace place(const QString& station) { return {db(), co->miscPath(), station, core::gReportsDir}; }

    // The consignment numbers of a station's rows of a work table, in ticket order.
    QStringList copied(const QString& table, const QString& station)
    {
        auto misc = db::Database::Open(co->miscPath());
        auto rs = misc->OpenRecordset("SELECT ConsignmentNo FROM " + table + " WHERE Stn = ? ORDER BY ID", {vb::Variant(station)});
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            out << (*rs)["ConsignmentNo"].toString();
        return out;
    }

    // The texts of the detail bands of every page of the last report run.
    QStringList details()
    {
        QStringList out;
        for (const auto& page : core::gReport->Run()->pages)
            out += page.texts("D");
        return out;
    }

    QStringList launched;

private:
    sys::LaunchHook m_previousHook;
};

QStringList pickDemo(std::initializer_list<int> indexes)
{
    QStringList out;
    for (int i : indexes)
        out << kDemo[i];
    return out;
}

// On a company on a server the work tables are in its database beside Comp, each station's rows
// apart as in the file. The hostile-text test stays on the file: the server's texts hold no NUL.
using WbReportsBoth = testsupport::OnBothBackends<WbReportsTest>;
CV_BOTH_BACKENDS(WbReportsBoth);

// Each selection copies just its tickets; a second station's run keeps the first one's rows; a
// work table left in another shape is made afresh; a partner holding a quote is only a value.
TEST_P(WbReportsBoth, TicketsOfTheSelectionAreCopiedPerStation)
{
    // A copy left by an older version: one table for every station, without Stn.
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->Execute("CREATE TABLE R_Tipp (ID LONG, MatCode TEXT(10))");
        misc->Close();
    }
    using D = TicketDirection;
    struct Case {
        const char* name;
        TicketSelection sel;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"everything", {"", "", D::Both, "", ""}, kDemo},
        {"goods in", {"", "", D::In, "", ""}, pickDemo({0, 1, 2, 3})},
        {"from a date on", {"06/03/2024", "", D::Both, "", ""}, pickDemo({2, 3, 4})},
        {"up to a date, out", {"", "14/03/2024", D::Out, "", ""}, pickDemo({4})},
        {"up to the day before, out", {"", "13/03/2024", D::Out, "", ""}, {}},
        {"one partner in a range", {"05/03/2024", "07/03/2024", D::In, "ACME01", ""}, pickDemo({0, 2})},
        {"partner ignored for both", {"", "", D::Both, "ACME01", ""}, kDemo},
        {"a quote in the partner", {"", "", D::In, "O'Brien", ""}, {}},
        {"a range the wrong way round", {"07/03/2024", "05/03/2024", D::Both, "", ""}, {}},
        {"one location, either direction", {"", "", D::Both, "", "Yard bay 2"}, pickDemo({4})},
        {"one partner at one location", {"", "", D::In, "ACME01", "School Lane refurbishment"}, pickDemo({2})},
        {"a location without tickets", {"", "", D::Both, "", "Yard"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyTicketsForReport(place("WB1"), "R_Tipp", c.sel), c.expected.size()) << c.name;
        EXPECT_EQ(copied("R_Tipp", "WB1"), c.expected) << c.name;
    }
    CopyTicketsForReport(place("WB2"), "R_Tipp", {"", "", D::Out, "", ""});
    CopyTicketsForReport(place("WB1"), "R_Tipp", {"", "", D::In, "", ""});
    EXPECT_EQ(copied("R_Tipp", "WB2"), pickDemo({4}));
    EXPECT_EQ(copied("R_Tipp", "WB1"), pickDemo({0, 1, 2, 3}));
    // Every column of the ticket comes along.
    auto misc = db::Database::Open(co->miscPath());
    auto row = misc->Row("SELECT * FROM R_Tipp WHERE Stn = 'WB1' AND ConsignmentNo = 'HAZ-24-0007'");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["Hazards"].toString(), "HP7, HP5");
    EXPECT_EQ((*row)["NetWeight"].toDouble(), 1740);
    EXPECT_EQ((*row)["SM"].toString(), "M");

    EXPECT_THROW(CopyTicketsForReport(place("WB1"), "R_Tipp", {"31/02/2024", "", D::Both, "", ""}), std::invalid_argument);

    // The work goes where the place says, whatever the program's own settings name.
    gMiscDBFile = co->folder() + "elsewhere.mdb";
    gStationID = "WB9";
    EXPECT_EQ(CopyTicketsForReport(place("WB3"), "R_Tipp", {"", "", D::Out, "", ""}), 1);
    EXPECT_EQ(copied("R_Tipp", "WB3"), pickDemo({4}));
    EXPECT_FALSE(QFileInfo::exists(gMiscDBFile));
    gMiscDBFile = co->miscPath();
    EXPECT_EQ(DateProblem("From:", "31/02/2024"), "From: 31/02/2024 is not a date !");
    EXPECT_EQ(DateProblem("From:", " "), "");
}

// The summary sums the loads of a day, partner and waste code; the detailed and short reports
// preview them with the period set in their formulas.
TEST_P(WbReportsBoth, TipSumSumsThePeriodAndBothReportsPreviewIt)
{
    db().Execute("INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, MatCode, MatDesc, Units, NetWeight, TChrg, DChrg, "
                 "VATAmt, Total) VALUES ('05/03/2024', 'I', 'C', 'ACME01', '170904', 'Mixed', 'K', 1000, 100, 0, 20, 120)");
    EXPECT_EQ(CopyTipSum(place("WB1"), "05/03/2024", "07/03/2024"), 3);
    CopyTipSum(place("WB2"), "12/03/2024", "14/03/2024");
    auto misc = db::Database::Open(co->miscPath());
    auto row = misc->Row("SELECT * FROM TipSum WHERE Stn = 'WB1' AND PartnerRef = 'ACME01' AND MatCode = '170904'");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["Loads"].toLong(), 2);
    EXPECT_DOUBLE_EQ((*row)["NetWeight"].toDouble(), 5360);
    EXPECT_DOUBLE_EQ((*row)["Total"].toDouble(), 629.04);
    EXPECT_EQ(misc->Value("SELECT Count(*) FROM TipSum WHERE Stn = 'WB2'").toLong(), 2);
    misc->Close();
    EXPECT_THROW(CopyTipSum(place("WB1"), "", "07/03/2024"), std::invalid_argument);

    for (const char* file : {"tipsum_d.rpt", "tipsum_s.rpt"}) {
        ui::ScriptedModals m;
        m.expectForm("frmRViewer", [](QDialog*) { return int(QDialog::Accepted); });
        RunWeighbridgeReport(place("WB1"), file, true, "", std::pair{QString("05/03/2024"), QString("07/03/2024")});
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        const auto doc = core::gReport->Run();
        QStringList all;
        for (const char* band : {"RH", "D", "GF1", "GF2", "RF"})
            all += doc->pages[0].texts(band);
        for (const char* t : {"05/03/2024", "07/03/2024", "5,360", "13,250"})
            EXPECT_TRUE(all.contains(t)) << file << ": " << t << " in " << all.join(" | ").toStdString();
        EXPECT_FALSE(all.contains("2,120")) << file << ": another period's ticket";
    }
}

// The runners read the place they are given: its Reports folder, company, misc database and
// station. The program's own say otherwise (a folder without report files, other files and
// another station) and must not be read.
TEST_P(WbReportsBoth, TheReportRunnersReadThePlaceTheyAreGiven)
{
    const ReportPlace given = place("WB2");
    CopyTicketsForReport(given, "R_Tipp", {"", "", TicketDirection::Both, "", ""});
    CopyTipSum(given, "05/03/2024", "14/03/2024");
    QTemporaryDir noReports;
    ASSERT_TRUE(noReports.isValid());
    gReportsDir = noReports.path();
    gDBFile = noReports.filePath("cv.mdb");
    gMiscDBFile = noReports.filePath("cv_misc.mdb");
    gStationID = "WB1";
    // Where the previewed report came from, which station's rows it shows, where its tables are.
    const auto previewed = [&](const std::function<void()>& run) {
        ui::ScriptedModals m;
        m.expectForm("frmRViewer", [](QDialog*) { return int(QDialog::Accepted); });
        try {
            run();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        const QString comp = core::gReport->TableNames().contains("Comp", Qt::CaseInsensitive)
                                 ? QString::number(core::gReport->TableLocation("Comp") == given.db.Name())
                                 : QString("-");
        return QString("%1 %2 %3 %4").arg(m.ok() && m.allConsumed()).arg(core::gReport->FileName().startsWith(given.reportsDir))
            .arg(core::gReport->FormulaText("STATION"), comp);
    };
    struct Case {
        const char* routine;
        std::function<QString()> run;
        const char* expected;
    };
    const Case cases[] = {
        {"RunWeighbridgeReport",
         [&] { return previewed([&] { RunWeighbridgeReport(given, "tipsum_s.rpt", true, "", std::pair{QString("05/03/2024"), QString("14/03/2024")}); }); },
         "1 1 \"WB2\" 1"},
        {"RunReport", [&] { return previewed([&] { core::RunReport(given, "tipping.rpt", true, "", {{"STATION", "\"WB2\""}}); }); },
         "1 1 \"WB2\" 1"},
        {"PrintTicketReport",
         [&] {
             ui::ScriptedModals m; // the template is found: no box
             PrintTicketReport(given, 1, "tipping.rpt", "Do Not Print Report", 1, core::Tell);
             return m.log().join("|");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run(), c.expected);
    }
}

// The workbook: one row per ticket of the station from row 7, by date, "Single"/"Multiple",
// numbers as numbers, thin borders from B to K; the template and its heading stay as they were.
TEST_P(WbReportsBoth, WasteReturnWorkbookHoldsTheTicketsOnTheConsignmentSheet)
{
    const QString tpl = gReportsDir + "/EA_Template.xlsx";
    const QString out = co->folder() + "return.xlsx";
    // The later ticket entered first: the sheet follows the dates, not the order of entry.
    db().Execute("UPDATE Tipping SET [Date] = '01/04/2024' WHERE ConsignmentNo = 'WTN-24-0101'");
    CopyTicketsForReport(place("WB1"), "R_EAWR", {"", "", TicketDirection::Both, "", ""});
    CopyTicketsForReport(place("WB2"), "R_EAWR", {"", "", TicketDirection::Out, "", ""});
    QFile t(tpl);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray before = t.readAll();
    t.close();
    {
        ui::ScriptedModals m; // no box
        EXPECT_TRUE(core::TellRefusal([&] { WriteEAWRWorkbook(place("WB1"), tpl, out, false); }));
        EXPECT_TRUE(m.ok()) << m.report().toStdString();
    }
    auto book = sheet::Workbook::Open(out);
    auto& s = book->Sheet("Consignment");
    EXPECT_EQ(s.Text(6, 2), "Consignment note no");
    EXPECT_EQ(s.LastRow(), 11);
    const QStringList order{"WTN-24-0102", "HAZ-24-0007", "WTN-24-0115", "WTN-24-0121", "WTN-24-0101"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(s.Text(7 + i, 2), order[i]);
    const QStringList row7{"WTN-24-0102", "Single", "05/03/2024", "", "NB9 5HF", "170504", "", "Solid", "6150", "R10", "WS21 FRM"};
    for (int c = 0; c < row7.size(); ++c)
        EXPECT_EQ(s.Text(7, c + 2), row7[c]) << "column " << c + 2;
    EXPECT_EQ(s.Number(7, 10), 6150);
    EXPECT_FALSE(s.Number(7, 6).has_value()) << "a postcode stays text";
    // Dates are date cells, shown dd/mm/yyyy.
    EXPECT_EQ(s.Date(7, 4), QDate(2024, 3, 5));
    EXPECT_EQ(s.NumberFormat(7, 4), "dd/mm/yyyy");
    EXPECT_EQ(s.Date(11, 4), QDate(2024, 4, 1));
    EXPECT_EQ(s.Text(8, 3), "Multiple");
    EXPECT_EQ(s.Text(8, 8), "HP7, HP5");
    for (int r = 6; r <= 12; ++r)
        for (int c = 1; c <= 12; ++c)
            if (r != 6) { // the template's heading keeps its own borders
                EXPECT_EQ(s.HasThinBorders(r, c), r >= 7 && r <= 11 && c >= 2 && c <= 12) << r << "," << c;
            }
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), before);
    t.close();

    // Another station's return holds its own tickets only.
    const QString out2 = co->folder() + "return2.xlsx";
    EXPECT_TRUE(core::TellRefusal([&] { WriteEAWRWorkbook(place("WB2"), tpl, out2, false); }));
    EXPECT_EQ(sheet::Workbook::Open(out2)->Sheet("Consignment").LastRow(), 7);

    // Faults the user can mend: a warning each, and nothing written.
    QFile junk(co->folder() + "junk.xlsx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("text");
    junk.close();
    struct Fault {
        QString templ, file;
        bool overwrite;
        QString message, title;
    };
    const QByteArray written = [&] { QFile f(out); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    for (const Fault& f : std::vector<Fault>{
             {tpl, tpl.toUpper(), true, "New Excel Report File Can NOT be the Same as the Template Name!\r\n\r\n" + tpl.toUpper(),
              "EA Report File Name"},
             {co->folder() + "none.xlsx", co->folder() + "new.xlsx", false,
              "Error: Excel Template NOT found. Aborting creation of Excel Spreadsheet.", "Corvane"},
             {tpl, out, false, "Error: File already exists. Aborting creation of Excel Spreadsheet.", "Corvane"},
             {tpl, "", false, "Error: There has a been a file creation error. Aborting creation of Excel Spreadsheet.", "Corvane"},
             {junk.fileName(), co->folder() + "new.xlsx", false, "Error: The template is not a workbook", "Corvane"},
         }) {
        ui::ScriptedModals m;
        m.expectMsg(f.message, ui::vbOK, f.title, ui::vbExclamation);
        EXPECT_FALSE(core::TellRefusal([&] { WriteEAWRWorkbook(place("WB1"), f.templ, f.file, f.overwrite); })) << f.message.toStdString();
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(co->folder() + "new.xlsx"));
    QFile again(out);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), written) << "the existing file is kept";
    again.close();

    // Overwrite replaces it; a station without tickets gets the bare template, no borders.
    EXPECT_TRUE(core::TellRefusal([&] { WriteEAWRWorkbook(place("WB3"), tpl, out, true); }));
    auto empty = sheet::Workbook::Open(out);
    EXPECT_EQ(empty->Sheet("Consignment").LastRow(), 6);
    EXPECT_FALSE(empty->Sheet("Consignment").HasThinBorders(7, 2));
}

// Text from the tickets that a workbook cannot hold as it is (NUL, ESC) is left out, the rest
// comes back whole; every row is there and its date is a date.
TEST_F(WbReportsTest, WasteReturnWorkbookHoldsHostileTicketText)
{
    const QString polish = QString::fromUtf8("Łukasz Żółć Γιώργος");
    const QString hostile = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(27) +
                            QStringLiteral("[0m\r\n\"q\" 'a' <b> & =SUM(A1) ") + polish + QStringLiteral(" ") + QString(40, QLatin1Char('x'));
    const QString kept = QStringLiteral("AB[0m\n\"q\" 'a' <b> & =SUM(A1) ") + polish + QStringLiteral(" ") + QString(40, QLatin1Char('x'));
    db().Execute("UPDATE Tipping SET Hazards = ?, RegNo = ?, PremiseLicNo = ?", {vb::Variant(hostile), vb::Variant(polish),
                                                                              vb::Variant(QStringLiteral("=1+1"))});
    CopyTicketsForReport(place("WB1"), "R_EAWR", {"", "", TicketDirection::Both, "", ""});
    const QString out = co->folder() + "hostile.xlsx";
    ASSERT_TRUE(core::TellRefusal([&] { WriteEAWRWorkbook(place("WB1"), gReportsDir + "/EA_Template.xlsx", out, false); }));

    auto book = sheet::Workbook::Open(out); // a sheet that is not well-formed XML does not open
    auto& s = book->Sheet("Consignment");
    EXPECT_EQ(s.LastRow(), 11);
    for (int r = 7; r <= 11; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(s.Text(r, 8), kept);
        EXPECT_EQ(s.Text(r, 12), polish);
        EXPECT_EQ(s.Text(r, 5), "=1+1");
        EXPECT_TRUE(s.Date(r, 4).has_value());
        EXPECT_TRUE(s.HasThinBorders(r, 12));
    }
}

// The waste return dialog from its menu command: its twelve settings come back, a run previews
// the report, writes the workbook and opens it with the desktop's program; the "Do Not Print
// Report" entry prints nothing; a date that cannot be is refused.
TEST_P(WbReportsBoth, WasteReturnDialogRunsFromTheMenu)
{
    weighbridge::Install(core::Subsystems());
    const QString out = co->folder() + "ea return.xlsx";
    ui::ScriptedModals m;
    m.expectForm("frmEAWR", [&](QDialog* d) {
        auto* f = static_cast<frmEAWR*>(d);
        EXPECT_EQ(f->windowTitle(), "Corvane: Environment Agency Waste Return");
        EXPECT_EQ(f->cboPrinter->itemText(0), "Do Not Print Report");
        EXPECT_TRUE(f->optBoth->isChecked());
        EXPECT_FALSE(f->txtExcel->isEnabled());
        f->txtFrom->setText("05/03/2024");
        f->txtTo->setText("12/03/2024");
        f->optIn->setChecked(true);
        // The customer and the location narrow the return: one of ACME01's two tickets.
        EXPECT_GE(f->cboLoc->findText("Station Road, Northbridge"), 0);
        f->cboCuRef->setEditText("ACME01");
        f->cboLoc->setEditText("Station Road, Northbridge");
        f->chkExcel->click();
        EXPECT_TRUE(f->txtExcel->isEnabled());
        f->txtExcel->setText(gReportsDir + "/EA_Template.xlsx");
        f->txtFileName->setText(out);
        f->chkOvrWrite->setChecked(true);
        f->chkXLView->setChecked(true);
        f->chkPreview->setChecked(true);
        m.expectForm("frmRViewer", [](QDialog*) { return int(QDialog::Accepted); });
        click(f, "cmdRun");
        f->cmdClose->click();
        return f->result();
    });
    core::Subsystems().FindCommand("mnuReports_EAWR")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(details().count("Single") + details().count("Multiple"), 1) << details().join(" | ").toStdString();
    EXPECT_EQ(sheet::Workbook::Open(out)->Sheet("Consignment").LastRow(), 7);
    EXPECT_EQ(launched, QStringList{out});

    ui::ScriptedModals m2;
    m2.expectForm("frmEAWR", [&](QDialog* d) {
        auto* f = static_cast<frmEAWR*>(d);
        EXPECT_EQ(f->txtFrom->text(), "05/03/2024");
        EXPECT_EQ(f->txtTo->text(), "12/03/2024");
        EXPECT_TRUE(f->optIn->isChecked());
        EXPECT_EQ(f->cboCuRef->currentText(), "ACME01");
        EXPECT_EQ(f->cboLoc->currentText(), "Station Road, Northbridge");
        EXPECT_TRUE(f->chkExcel->isChecked());
        EXPECT_EQ(f->txtExcel->text(), gReportsDir + "/EA_Template.xlsx");
        EXPECT_EQ(f->txtExcel->toolTip(), " EA Template: " + gReportsDir + "/EA_Template.xlsx ");
        EXPECT_EQ(f->txtFileName->text(), out);
        EXPECT_TRUE(f->chkOvrWrite->isChecked());
        EXPECT_TRUE(f->chkXLView->isChecked());
        EXPECT_TRUE(f->chkPreview->isChecked());
        // Printing on the entry that prints nothing: no viewer, no printer, no box.
        f->cboPrinter->setCurrentIndex(0);
        f->chkPreview->setChecked(false);
        f->chkExcel->click();
        click(f, "cmdRun");
        f->txtTo->setText("31/02/2024");
        m2.expectMsg("To: 31/02/2024 is not a date !", ui::vbOK, "Corvane: Environment Agency Waste Return");
        click(f, "cmdRun");
        return int(QDialog::Rejected); // closed without Close: nothing saved
    });
    core::Subsystems().FindCommand("mnuReports_EAWR")();
    EXPECT_TRUE(m2.ok() && m2.allConsumed()) << m2.report().toStdString();
    EXPECT_EQ(GetOpt("WB1", "EAWRFXls"), "Y");
    EXPECT_EQ(GetOpt("WB1", "EAWRFIOB"), "1");
    EXPECT_EQ(launched.size(), 1);
}

// The tipping report dialog: one partner's goods in previewed, the station's rows exported to a
// workbook; its settings come back, Both with the partner box disabled and empty.
TEST_P(WbReportsBoth, TippingReportDialogRunsFromTheMenu)
{
    weighbridge::Install(core::Subsystems());
    const QString xlsx = co->folder() + "tipping.xlsx";
    ui::ScriptedModals m;
    m.expectForm("frmTippRep", [&](QDialog* d) {
        auto* f = static_cast<frmTippRep*>(d);
        EXPECT_TRUE(f->optIn->isChecked()) << "In when nothing is stored";
        EXPECT_GE(f->cboCuRef->findText("ACME01"), 0);
        EXPECT_GE(f->cboLoc->findText("Yard bay 2"), 0);
        f->optOut->click();
        EXPECT_GE(f->cboCuRef->findText("NBWTS"), 0);
        f->optIn->click();
        f->txtFrom->setText("01/03/2024");
        f->txtTo->setText("31/03/2024");
        f->cboCuRef->setEditText("ACME01");
        f->cboLoc->setEditText("School Lane refurbishment"); // one of ACME01's two sites
        EXPECT_TRUE(f->chkDetailed->isHidden()) << "the report has no detailed layout to choose";
        f->chkPreview->setChecked(true);
        f->chkExcel->setChecked(true);
        f->txtExcel->setText(xlsx);
        m.expectForm("frmRViewer", [](QDialog*) { return int(QDialog::Accepted); });
        click(f, "cmdRun");
        f->optBoth->click();
        f->cmdClose->click();
        return f->result();
    });
    core::Subsystems().FindCommand("mnuReports_Tipping")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    const QStringList texts = details();
    EXPECT_EQ(texts.count("ACME01"), 1) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("1,740 kg"));
    EXPECT_FALSE(texts.contains("HILLF01"));
    auto book = sheet::Workbook::Open(xlsx);
    auto& s = book->Sheet("R_Tipp");
    EXPECT_EQ(s.LastRow(), 2);
    EXPECT_EQ(s.Text(1, 1), "ID");
    EXPECT_EQ(GetOpt("WB1", "WBTippRepType"), "3");
    EXPECT_EQ(GetOpt("WB1", "WBTippRepExcel"), "1");
    EXPECT_EQ(GetOpt("WB1", "WBTippRepPvue"), "1");

    ui::ScriptedModals m2;
    m2.expectForm("frmTippRep", [&](QDialog* d) {
        auto* f = static_cast<frmTippRep*>(d);
        EXPECT_TRUE(f->optBoth->isChecked());
        EXPECT_FALSE(f->cboCuRef->isEnabled());
        EXPECT_EQ(f->cboCuRef->currentText(), "");
        EXPECT_EQ(f->txtFrom->text(), "01/03/2024");
        EXPECT_EQ(f->txtExcel->text(), xlsx);
        EXPECT_TRUE(f->chkExcel->isChecked());
        f->txtFrom->setText("30/02/2024");
        m2.expectMsg("From: 30/02/2024 is not a date !");
        click(f, "cmdRun");
        return int(QDialog::Rejected);
    });
    core::Subsystems().FindCommand("mnuReports_Tipping")();
    EXPECT_TRUE(m2.ok() && m2.allConsumed()) << m2.report().toStdString();
}

// The summary dialog: both boxes ticked unless stored as exactly "False", today's dates, both
// dates required; its settings saved however it closes.
TEST_P(WbReportsBoth, TipSumDialogRunsFromTheMenu)
{
    weighbridge::Install(core::Subsystems());
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    struct Case {
        QString stored;
        bool ticked;
    };
    for (const Case& c : std::vector<Case>{{"", true}, {"false", true}, {"False", false}, {"True", true}}) {
        SetOpt("WB1", "TipSumDtls", c.stored);
        SetOpt("WB1", "TipSumPVue", c.stored);
        frmTSReport f;
        EXPECT_EQ(f.chkDetailed->isChecked(), c.ticked) << c.stored.toStdString();
        EXPECT_EQ(f.chkPreview->isChecked(), c.ticked) << c.stored.toStdString();
        EXPECT_EQ(f.txtFrom->text(), today);
        EXPECT_EQ(f.txtTo->text(), today);
    }
    SetOpt("WB1", "TipSumDtls", "");
    SetOpt("WB1", "TipSumPVue", "");
    ui::ScriptedModals m;
    m.expectForm("frmTSReport", [&](QDialog* d) {
        auto* f = static_cast<frmTSReport*>(d);
        f->txtFrom->setText("");
        m.expectMsg("From: Please enter a date !");
        click(f, "cmdRun");
        f->txtFrom->setText("05/03/2024");
        f->txtTo->setText("14/03/2024");
        f->chkDetailed->setChecked(false);
        m.expectForm("frmRViewer", [](QDialog*) { return int(QDialog::Accepted); });
        click(f, "cmdRun");
        f->reject(); // the title bar's close saves too
        return f->result();
    });
    core::Subsystems().FindCommand("mnuReports_TipSum")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(core::gReport->FileName().section('/', -1), "tipsum_s.rpt");
    EXPECT_EQ(core::gReport->FormulaText("STARTDATE"), "\"05/03/2024\"");
    EXPECT_EQ(GetOpt("WB1", "TipSumDtls"), "False");
    EXPECT_EQ(GetOpt("WB1", "TipSumPVue"), "True");
}

// The four reports print on a printer chosen by "<device> on <port>" (the summary's by its
// device name): on the PDF queue when there is one, each job written as a file; a printer that
// is not there is an error, never a print elsewhere.
TEST_P(WbReportsBoth, ReportsPrintOnTheChosenPrinter)
{
    CopyTicketsForReport(place("WB1"), "R_Tipp", {"", "", TicketDirection::Both, "", ""});
    CopyTicketsForReport(place("WB1"), "R_EAWR", {"", "", TicketDirection::Both, "", ""});
    CopyTipSum(place("WB1"), "05/03/2024", "14/03/2024");
    const std::pair<QString, QString> period{"05/03/2024", "14/03/2024"};
    QString pdf;
    for (const QString& p : report::PrinterNamesWithPorts())
        if (p.endsWith(" on cups-pdf:/"))
            pdf = p;
    ui::ScriptedModals m; // no viewer, no box
    if (pdf.isEmpty()) {
        EXPECT_THROW(RunWeighbridgeReport(place("WB1"), "tipping.rpt", false, "Nowhere on LPT9:"), report::ReportError);
        EXPECT_TRUE(m.ok()) << m.report().toStdString();
        GTEST_SKIP() << "no cups-pdf print queue is reachable: the reports were not printed (make printer)";
    }
    const QString device = pdf.section(" on ", 0, 0);
    EXPECT_EQ(PrinterEntryOfDevice(device.toLower()), pdf);
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    RunWeighbridgeReport(place("WB1"), "tipping.rpt", false, pdf);
    RunWeighbridgeReport(place("WB1"), "eawr.rpt", false, pdf.toUpper());
    RunWeighbridgeReport(place("WB1"), "tipsum_s.rpt", false, PrinterEntryOfDevice(device), period);
    EXPECT_THROW(RunWeighbridgeReport(place("WB1"), "tipsum_d.rpt", false, "Nowhere on LPT9:", period), report::ReportError);
    EXPECT_TRUE(m.ok()) << m.report().toStdString();
    // The queue writes each job as a PDF named after the report's title.
    const QString home = QDir::homePath() + "/PDF";
    for (const char* title : {"*Weighbridge*Tipping*", "*Environment*Agency*", "*Tipping*Summary*"}) {
        QString found;
        for (int i = 0; i < 300 && found.isEmpty(); ++i) {
            for (const QFileInfo& fi : QDir(home).entryInfoList({QString(title) + ".pdf"}, QDir::Files, QDir::Time))
                if (fi.size() > 0 && fi.lastModified() >= start)
                    found = fi.filePath();
            if (found.isEmpty())
                QThread::msleep(100);
        }
        EXPECT_FALSE(found.isEmpty()) << title << " in " << home.toStdString();
        QFile::remove(found);
    }
}

} // namespace
