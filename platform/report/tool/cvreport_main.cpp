// cvreport: renders a report file, for checking a report by eye or from a script.
//
//   cvreport <report.rpt> <database> [--table NAME=<database>]... [--set NAME=<formula>]...
//            [--pdf <file.pdf>] [--png <prefix>] [--dpi <n>] [--text]
//   cvreport --printers
//
// Every table reads <database> unless --table points it elsewhere. --png writes
// <prefix>-1.png, <prefix>-2.png ...; --text lists each page's texts by band. Faults are printed
// with the report file and line, and the exit status is 1.
#include "report/report.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Prints the synopsis to stderr and returns 2. main returns this for any malformed command line,
// so a script can tell it apart from status 1, which means the report itself failed.
int usage()
{
    std::fprintf(stderr,
                 "usage: cvreport <report.rpt> <database> [--table NAME=<database>]... [--set NAME=<formula>]...\n"
                 "                [--pdf <file.pdf>] [--png <prefix>] [--dpi <n>] [--text]\n"
                 "       cvreport --printers\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // When no Qt platform is chosen and there is neither an X11 nor a Wayland display, the
    // offscreen platform is forced so the tool can run headless. It has to be set before the
    // QGuiApplication below is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Dropping the program name leaves the report file at index 0 and the database at index 1, so
    // option parsing starts at index 2.
    const QStringList args = app.arguments().mid(1);
    // --printers is honoured only when it is the sole argument.
    if (args == QStringList{QStringLiteral("--printers")}) {
        for (const QString& p : report::PrinterNamesWithPorts())
            std::printf("%s\n", qPrintable(p));
        return 0;
    }
    if (args.size() < 2)
        return usage();
    QString pdf, png;
    double dpi = 96;
    bool text = false;
    QList<QPair<QString, QString>> tables, formulas;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that takes a value matches only when another argument follows it; otherwise it
        // falls through to usage.
        const bool hasValue = i + 1 < args.size();
        // Consumes the next argument and splits it at the first '=', so "ORDERS=/tmp/a.db" gives
        // ("ORDERS", "/tmp/a.db"). The value may be empty or contain more '=' signs, but no '=' or
        // an empty name ("=x") is rejected.
        auto split = [&](QList<QPair<QString, QString>>& into) {
            const QString v = args[++i];
            const int eq = int(v.indexOf(QLatin1Char('=')));
            if (eq <= 0)
                return false;
            into.append({v.left(eq), v.mid(eq + 1)});
            return true;
        };
        if (a == QLatin1String("--pdf") && hasValue)
            pdf = args[++i];
        else if (a == QLatin1String("--png") && hasValue)
            png = args[++i];
        else if (a == QLatin1String("--dpi") && hasValue)
            dpi = args[++i].toDouble();
        else if (a == QLatin1String("--text"))
            text = true;
        else if (a == QLatin1String("--table") && hasValue) {
            if (!split(tables))
                return usage();
        } else if (a == QLatin1String("--set") && hasValue) {
            if (!split(formulas))
                return usage();
        } else
            return usage();
    }
    if (dpi < 10 || dpi > 1200)
        return usage();
    try {
        auto r = report::Report::Open(args[0]);
        // Every table is pointed at the main database first, so a later --table override for the
        // same name wins.
        r->SetAllTableLocations(args[1]);
        for (const auto& t : tables)
            r->SetTableLocation(t.first, t.second);
        for (const auto& f : formulas)
            if (!r->SetFormula(f.first, f.second))
                throw report::ReportError(QStringLiteral("%1: the report has no formula %2").arg(args[0], f.first));
        auto doc = r->Run();
        std::printf("%d page(s)\n", doc->pageCount());
        if (text)
            for (int p = 0; p < doc->pageCount(); ++p) {
                std::printf("--- page %d\n", p + 1);
                for (const report::PageItem& it : doc->pages[p].items)
                    if (it.kind == report::PageItem::Text && !it.text.isEmpty())
                        std::printf("%-4s %s\n", qPrintable(it.band), qPrintable(it.text));
            }
        if (!pdf.isEmpty()) {
            report::WritePdf(*doc, pdf);
            std::printf("%s\n", qPrintable(pdf));
        }
        if (!png.isEmpty())
            for (int p = 0; p < doc->pageCount(); ++p) {
                // Pages are numbered from 1: prefix "out" gives out-1.png, out-2.png and so on.
                const QString file = QStringLiteral("%1-%2.png").arg(png).arg(p + 1);
                if (!report::RenderPage(*doc, p, dpi).save(file))
                    throw report::ReportError(QStringLiteral("%1 cannot be written").arg(file));
                std::printf("%s\n", qPrintable(file));
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cvreport: %s\n", e.what());
        return 1;
    }
    return 0;
}
