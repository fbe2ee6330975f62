// The report runners on a real company: the shipped sample report previewed in frmRViewer (page
// navigation, zoom, print from the preview), table locations, formulas set by name, unknown
// printers and missing report files; a long preview's progress, its stop and its faults.
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/reports.h"
#include "db/db.h"
#include "testsupport/printers.h"
#include "testsupport/company_fixture.h"
#include "testsupport/company_test.h"
#include "testsupport/errorlog.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QKeyEvent>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace core;

namespace {

const QString kSample = QStringLiteral(CV_REPORTS_SOURCE_DIR "/sample.rpt");

int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?![a-zA-Z])")));
}

class ReportRunTest : public ::testing::Test {
protected:
    virtual testsupport::Backend backend() const { return testsupport::Backend::File; }
    void SetUp() override
    {
        ResetProgramState();
        co = std::make_unique<testsupport::TempCompany>(true, backend());
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        gReportsDir = reports.path();
        gAppTitle = "Corvane";
    }
    void TearDown() override
    {
        gReport.reset();
        ResetProgramState();
        co.reset();
    }
    // The test's company and misc file, with its Reports folder.
    ReportPlace place() { return {co->db(), co->miscPath(), QString(), reports.path()}; }
    std::unique_ptr<testsupport::TempCompany> co;
    QTemporaryDir reports;
    QTemporaryDir out;
};

using ReportRunBoth = testsupport::OnBothBackends<ReportRunTest>;
CV_BOTH_BACKENDS(ReportRunBoth);

TEST_P(ReportRunBoth, PreviewOfTheSampleWithNavigationZoomAndPrint)
{
    const QString pdf = out.filePath("preview.pdf");
    const QString printed = out.filePath("printed.pdf");
    ui::ScriptedModals modals;
    int pages = 0;
    modals.expectForm("frmRViewer", [&](QDialog* d) {
        auto* v = static_cast<frmRViewer*>(d);
        auto* lbl = d->findChild<QLabel*>("lblPage");
        pages = v->pageCount();
        EXPECT_EQ(pages, gReport->Run()->pageCount());
        EXPECT_GE(pages, 2);
        EXPECT_EQ(lbl->text(), QString("1 of %1").arg(pages));
        d->findChild<QPushButton*>("cmdNext")->click();
        EXPECT_EQ(lbl->text(), QString("2 of %1").arg(pages));
        d->findChild<QPushButton*>("cmdLast")->click();
        EXPECT_FALSE(d->findChild<QPushButton*>("cmdNext")->isEnabled());
        // The page is drawn afresh at each zoom: A4 is 210 mm, 794 pixels at 96 dpi.
        v->setZoom(100);
        const int at100 = d->findChild<QLabel*>("picPage")->pixmap().width();
        EXPECT_NEAR(at100, 794, 1);
        v->setZoom(200);
        EXPECT_NEAR(d->findChild<QLabel*>("picPage")->pixmap().width(), 2 * at100, 1);
        EXPECT_EQ(d->findChild<QComboBox*>("cboZoom")->currentText(), "200%");
        // Print from the preview: the print dialog's printer here writes a file.
        EXPECT_TRUE(d->findChild<QPushButton*>("cmdPrint")->isEnabled());
        d->findChild<QPushButton*>("cmdPrint")->click();
        return QDialog::Accepted;
    });
    modals.expectForm("dlgPrint", [&](QDialog* d) {
        QPrinter* p = static_cast<QPrintDialog*>(d)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(printed);
        return QDialog::Accepted;
    });
    // The formula's name as the caller writes it, in any case; a preview prints and writes nothing.
    RunReportFile(kSample, gDBFile, {{"{@Title}", "\"Sample of the catalogue\""}}, true, "NoSuchPrinter", 2, pdf);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(printed), pages);
    EXPECT_TRUE(gReport->Run()->pages[0].texts("PH").contains("Sample of the catalogue"));
    EXPECT_EQ(gReport->TableLocation("WasteList"), gDBFile);
    EXPECT_EQ(gReport->TableLocation("Comp"), gDBFile);
    EXPECT_EQ(gHelpTopic, "rviewer");
}

TEST_F(ReportRunTest, UnknownPrinterPrintsNothingAndWritesNoCopy)
{
    const QString pdf = out.filePath("copy.pdf");
    ui::ScriptedModals modals; // no viewer, no box
    // No name goes to the default printer, of which this process has none here.
    testsupport::DefaultPrinterAs none{QString()};
    const std::pair<QString, QString> cases[] = {
        {QString(), ": no printer is chosen and this computer has no default printer"},
        {"No Such Printer 42", ": there is no printer named \"No Such Printer 42\""},
    };
    for (const auto& [name, said] : cases) {
        try {
            RunReportFile(kSample, gDBFile, {}, false, name, 1, pdf);
            ADD_FAILURE() << "printed on " << name.toStdString();
        } catch (const report::ReportError& e) {
            EXPECT_EQ(e.message(), kSample + said);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

// On a company on a server the misc tables are in its database: the report's join runs there.
TEST_P(ReportRunBoth, RunReportPointsCompAndWasteListAtTheCompanyAndTheRestAtMisc)
{
    auto misc = db::Database::Open(gMiscDBFile);
    misc->Execute("CREATE TABLE R_Tipp (Ticket LONG, EWC TEXT(10))");
    misc->Execute("INSERT INTO R_Tipp (Ticket, EWC) VALUES (12, '170101')");
    misc->Close();
    QFile f(QDir(reports.path()).filePath("tipping.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table R_Tipp\n"
            "table wastelist on {wastelist.WRef} = {R_Tipp.EWC}\n"
            "table COMP\n"
            "band detail height=5\n"
            "field 0 0 20 5 {R_Tipp.Ticket}\nfield 20 0 60 5 {WasteList.Desc}\nfield 80 0 60 5 {Comp.Company}\n");
    f.close();

    ui::ScriptedModals modals;
    modals.expectForm("frmRViewer", [](QDialog* d) {
        EXPECT_EQ(static_cast<frmRViewer*>(d)->pageCount(), 1);
        return QDialog::Accepted;
    });
    // No printer named: a preview whatever Preview says.
    RunReport(place(), "tipping.rpt", false, "");
    EXPECT_EQ(gReport->TableLocation("R_Tipp"), gMiscDBFile);
    EXPECT_EQ(gReport->TableLocation("WasteList"), gDBFile);
    EXPECT_EQ(gReport->TableLocation("Comp"), gDBFile);
    EXPECT_EQ(gReport->Run()->pages[0].texts("D"), (QStringList{"12", "Concrete", "Demo Skip Hire Ltd"}));

    // A printer that is not there is an error, not a print elsewhere.
    EXPECT_THROW(RunReport(place(), "tipping.rpt", false, "No Such Printer on LPT1:"), report::ReportError);

    modals.expectMsg("eawr.rpt NOT found. Please contact your system administrator", ui::vbOK, "Corvane",
                     ui::vbExclamation);
    auto before = gReport;
    EXPECT_FALSE(core::TellRefusal([&] { RunReport(place(), "eawr.rpt", true, ""); })) << "told at the edge";
    EXPECT_EQ(gReport, before);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

TEST_P(ReportRunBoth, SampleFromTheDevMenuAndItsFaultShown)
{
    ASSERT_TRUE(QFile::copy(kSample, QDir(reports.path()).filePath("sample.rpt")));
    ui::ScriptedModals modals;
    modals.expectForm("frmRViewer", [](QDialog* d) {
        const QStringList texts = gReport->Run()->pages[0].texts();
        EXPECT_TRUE(texts.contains("Demo Skip Hire Ltd"));
        EXPECT_TRUE(texts.contains("Paper and cardboard packaging"));
        EXPECT_EQ(d->findChild<QLabel*>("lblPage")->text(), QString("1 of %1").arg(gReport->Run()->pageCount()));
        return QDialog::Accepted;
    });
    PreviewSampleReport();

    // Its fault is told and logged at the error boundary.
    QFile::remove(QDir(reports.path()).filePath("sample.rpt"));
    testsupport::ErrorLog log;
    modals.expectMsg("Sample Report could not be completed:\n\n" + QDir(reports.path()).filePath("sample.rpt") +
                         ": the report file cannot be found",
                     ui::vbOK, "Corvane: Error", ui::vbCritical);
    PreviewSampleReport();
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(log.count("Sample Report"), 1) << log.text().toStdString();
}

// A preview whose printing fails (a printer that cannot be written to) tells the user at the Print
// button's boundary and logs it; the preview stays open.
TEST_F(ReportRunTest, PrintFromThePreviewThatFailsIsReportedAndLogged)
{
    testsupport::ErrorLog log;
    ui::ScriptedModals modals;
    QString what;
    modals.expectForm("frmRViewer", [&](QDialog* d) {
        auto* print = d->findChild<QPushButton*>("cmdPrint");
        what = ui::DescribeTarget(print);
        print->click();
        EXPECT_TRUE(d->isVisible());
        return QDialog::Accepted;
    });
    modals.expectForm("dlgPrint", [&](QDialog* d) {
        QPrinter* p = static_cast<QPrintDialog*>(d)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out.filePath("no such folder/printed.pdf"));
        return QDialog::Accepted;
    });
    modals.expectMsg("the report cannot be printed on " + out.filePath("no such folder/printed.pdf"), ui::vbOK,
                     "Corvane: Error", ui::vbCritical);
    RunReportFile(kSample, gDBFile, {}, true, QString());
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_TRUE(what.startsWith("Print")) << what.toStdString();
    EXPECT_EQ(log.count(what), 1) << log.text().toStdString();
}

// A report over 200,000 records, long enough for its preview to show its progress.
class LongReportTest : public ReportRunTest {
protected:
    void SetUp() override
    {
        ReportRunTest::SetUp();
        db::Database& d = co->db();
        d.Execute("CREATE TABLE Digits (D LONG)");
        for (int i = 0; i < 10; ++i)
            d.Execute(QString("INSERT INTO Digits (D) VALUES (%1)").arg(i));
        d.Execute("CREATE TABLE Big (N LONG)");
        d.Execute("INSERT INTO Big (N) SELECT a.D + 10 * b.D + 100 * c.D + 1000 * e.D + 10000 * f.D + 100000 * g.D "
                  "FROM Digits AS a, Digits AS b, Digits AS c, Digits AS e, Digits AS f, Digits AS g WHERE g.D < 6");
        file = QDir(reports.path()).filePath("big.rpt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("table Big\nsort {Big.N}\n"
                "band pageheader height=6\nfield 0 0 60 5 {PageNofM}\n"
                "band detail height=5\nfield 0 0 30 5 {Big.N}\n"
                "band reportfooter height=6\nsum 0 0 40 5 {Big.N} format=\"0\"\n");
    }
    QString file;
};

// What the progress box showed, read at each turn of the event loop; when stop is given the box
// is stopped as soon as it has shown a count.
struct ProgressWatch {
    QStringList texts;
    std::function<void(QProgressDialog*)> stop;
    QTimer poll;
    ProgressWatch()
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && box->objectName() == "dlgReportRun") {
                    if (texts.isEmpty() || texts.last() != box->labelText())
                        texts << box->labelText();
                    if (stop && counted())
                        std::exchange(stop, nullptr)(box);
                }
        });
        poll.start();
    }
    // A count above nought was shown, of records read or pages made.
    bool counted() const
    {
        return texts.indexOf(QRegularExpression("^(Reading records|Pages made): [1-9][0-9]*$")) >= 0;
    }
};

TEST_F(LongReportTest, PreviewShowsProgressStopsOnCancelOrEscAndOtherwiseShowsThePagesOfAPlainRun)
{
    auto plain = report::Report::Open(file);
    plain->SetAllTableLocations(gDBFile);
    const auto expected = plain->Run();
    ASSERT_GT(expected->pageCount(), 100);

    struct Case {
        const char* name;
        std::function<void(QProgressDialog*)> stop; // none: runs to its end
    };
    const Case cases[] = {
        {"to the end", nullptr},
        {"Cancel", [](QProgressDialog* box) { box->findChild<QPushButton*>()->click(); }},
        {"Esc", [](QProgressDialog* box) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(box, &esc);
         }},
        {"to the end after a stop", nullptr},
    };
    int threads = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedModals modals;
        if (!c.stop)
            modals.expectForm("frmRViewer", [&](QDialog* d) {
                auto* v = static_cast<frmRViewer*>(d);
                EXPECT_EQ(v->pageCount(), expected->pageCount());
                const auto shown = gReport->Run();
                for (int p = 0; p < expected->pageCount() && p < shown->pageCount(); ++p)
                    EXPECT_EQ(shown->pages[p].texts(), expected->pages[p].texts()) << "page " << p + 1;
                return QDialog::Accepted;
            });
        ProgressWatch watch;
        watch.stop = c.stop;
        RunReportFile(file, gDBFile, {}, true, QString());
        EXPECT_TRUE(watch.counted()) << watch.texts.join(" | ").toStdString();
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_TRUE(modals.allConsumed());
        // Nothing of a stopped run stays: no box, no worker thread.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "dlgReportRun" && w->isVisible());
        if (threads < 0)
            threads = testsupport::PlainThreadCount();
        EXPECT_EQ(testsupport::PlainThreadCount(), threads);
    }
}

// A fault found by the run on its worker thread reaches the caller as a plain run gives it.
TEST_F(LongReportTest, FaultOfTheRunReachesTheCallerAsBefore)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table Big\nband detail height=5\nfield 0 0 30 5 {Big.NoSuchField}\n");
    f.close();
    auto plain = report::Report::Open(file);
    plain->SetAllTableLocations(gDBFile);
    QString expected;
    try {
        plain->Run();
    } catch (const report::ReportError& e) {
        expected = e.message();
    }
    ASSERT_TRUE(expected.contains("no field NoSuchField")) << expected.toStdString();
    ui::ScriptedModals modals; // no viewer
    try {
        RunReportFile(file, gDBFile, {}, true, QString());
        ADD_FAILURE() << "no fault";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(e.message(), expected);
    }
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

} // namespace
