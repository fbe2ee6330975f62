// reportbench: the time to run a 2,000-record report of about 60 pages (two groups, sums and
// counts) and write it as PDF, on a fresh company made from the project's schema. The target
// is under 2 seconds; the exit status is 1 when a run misses it.
//
//   build/reportbench [runs]
#include "db/db.h"
#include "report/report.h"
#include "testsupport/company_fixture.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The report run by every timing pass. It has two group levels, Region and then Customer, with
// detail lines sorted by date, a count and a sum in each customer footer, and sums in the region
// footer and the report footer. Amounts start at 50, so the selection keeps all 2,000 rows.
const char* kReport = R"(report "Benchmark"
page A4 portrait
margins 15 12 15 12
table Lines
select {Lines.Amount} >= 0
group {Lines.Region}
group {Lines.Customer}
sort {Lines.LineDate}
band pageheader height=10
text 0 0 60 5 "Lines by region and customer" bold
field 120 0 60 5 {PrintDate} align=right
line 0 8 180 8
band groupheader 1 height=7
field 0 1 60 5 {Lines.Region} bold
band groupheader 2 height=6
field 5 0 60 5 {Lines.Customer} italic
band detail height=7.4
field 10 0 25 5 {Lines.LineDate} format="dd/mm/yyyy" size=7
field 35 0 90 5 {Lines.Descr} size=7
field 125 0 20 5 {Lines.Qty} align=right size=7
field 150 0 30 5 {Lines.Amount} format="#,##0.00" align=right size=7
band groupfooter 2 height=6
count 35 0 40 5
sum 150 0 30 5 {Lines.Amount} format="#,##0.00" align=right
band groupfooter 1 height=8
sum 150 1 30 5 {Lines.Amount} format="#,##0.00" align=right bold
band reportfooter height=8
sum 150 1 30 5 {Lines.Amount} format="#,##0.00" align=right bold
band pagefooter height=6
field 0 0 180 5 {PageNofM} align=centre size=8
)";

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is built, so this has to come first. Without a
    // display, text layout and the PDF still work offscreen. A platform the caller has set is left
    // alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric, zero or negative argument makes atoi give 0 or less, which is raised to 1.
    // With no argument, 3 runs are made.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    try {
        testsupport::TempCompany co;
        co.db().Execute("CREATE TABLE Lines (ID COUNTER PRIMARY KEY, Region TEXT(20), Customer TEXT(40), "
                        "LineDate DATETIME, Descr TEXT(80), Qty LONG, Amount DOUBLE)");
        {
            // The 2,000 inserts share one transaction, so they are stored by one COMMIT and not
            // one commit per row.
            db::Transaction t(co.db());
            // The data is spread on purpose. i % 4 gives 4 regions and i % 40 gives 40 customers,
            // padded to three digits ("Customer 007") so text order matches number order. Dates
            // cycle over 365 days from serial 45000. Qty is 1 to 3, and Amount runs from 50.0 to
            // 250.0 in steps of 12.5 (i % 17 = 16 gives 50 + 200).
            for (int i = 0; i < 2000; ++i)
                co.db().Execute("INSERT INTO Lines (Region, Customer, LineDate, Descr, Qty, Amount) VALUES (?, ?, ?, ?, ?, ?)",
                                {QStringLiteral("Region %1").arg(i % 4), QStringLiteral("Customer %1").arg(i % 40, 3, 10, QLatin1Char('0')),
                                 vb::Variant::fromDate(45000 + i % 365), QStringLiteral("Skip hire, 8 yard, line %1").arg(i),
                                 1 + i % 3, 50.0 + (i % 17) * 12.5});
            t.Commit();
        }
        QTemporaryDir out;
        const QString rpt = QDir(out.path()).filePath("bench.rpt");
        QFile f(rpt);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the report file");
        f.write(kReport);
        f.close();
        bool missed = false;
        // Each run opens and parses the report file again, so parsing is part of the time
        // measured.
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            auto rep = report::Report::Open(rpt);
            rep->SetAllTableLocations(co.cvPath());
            auto doc = rep->Run();
            // The layout time is read before the PDF is written, so the printed line shows both
            // parts of the total.
            const qint64 laid = timer.elapsed();
            report::WritePdf(*doc, QDir(out.path()).filePath("bench.pdf"));
            const qint64 total = timer.elapsed();
            std::printf("run %d: 2000 records, %d pages: read and laid out in %lld ms, with the PDF %lld ms%s\n", r + 1,
                        doc->pageCount(), static_cast<long long>(laid), static_cast<long long>(total),
                        total < 2000 ? "" : "  (over the 2 s target)");
            // The miss is sticky. A single run at or over 2,000 ms makes the exit status 1, even
            // when the other runs are fast.
            missed = missed || total >= 2000;
        }
        return missed ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reportbench: %s\n", e.what());
        // A failure to set up or run gives 2, which keeps it apart from a missed target (1).
        return 2;
    }
}
