// Painting laid-out pages: images for the preview, PDF files, and printers chosen by name.
#include "report.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace report {

// Converts each item's millimetres into device units and draws it; a page index out of range draws
// nothing.
void PaintPage(const Document& doc, int page, QPainter& painter)
{
    if (page < 0 || page >= doc.pageCount())
        return;
    // Device units per millimetre are logical DPI / 25.4, taken apart for X and Y: at 96 DPI, 1 mm
    // is about 3.78 units.
    const double scale = painter.device()->logicalDpiX() / 25.4;
    const double scaleY = painter.device()->logicalDpiY() / 25.4;
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * scale, r.y() * scaleY, r.width() * scale, r.height() * scaleY);
    };
    // -1 makes the first text item with a valid index set its font. An index outside doc.fonts
    // keeps whatever font was set before.
    int currentFont = -1;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& it : doc.pages[page].items) {
        switch (it.kind) {
        case PageItem::Text: {
            if (it.text.isEmpty())
                break;
            if (it.font != currentFont && it.font >= 0 && it.font < doc.fonts.size()) {
                painter.setFont(doc.fonts[it.font]);
                currentFont = it.font;
            }
            const QRectF r = px(it.rect);
            // The item's horizontal alignment, always anchored at the top, either wrapping at
            // words or kept on one line.
            const int flags = it.align | Qt::AlignTop | (it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            // Text wider than its box is cut at the box, as a field of fixed width is.
            if (it.wrap || painter.fontMetrics().horizontalAdvance(it.text) > r.width()) {
                painter.save();
                painter.setClipRect(r);
                painter.drawText(r, flags, it.text);
                painter.restore();
            } else {
                painter.drawText(r, flags, it.text);
            }
            break;
        }
        case PageItem::Line:
        case PageItem::Box: {
            QPen pen(Qt::black);
            // The pen width is given in millimetres and scaled by X. The default 0.25 mm at 600
            // DPI is about 5.9 units, and it is never under 0.1.
            pen.setWidthF(std::max(0.1, it.penWidth * scale));
            painter.setPen(pen);
            // A line runs from the rect's top-left to its bottom-right corner, so its two points
            // are scaled on their own rather than through px.
            if (it.kind == PageItem::Line)
                painter.drawLine(QPointF(it.rect.left() * scale, it.rect.top() * scaleY),
                                 QPointF(it.rect.right() * scale, it.rect.bottom() * scaleY));
            else
                painter.drawRect(px(it.rect));
            // Resets the pen so later text is drawn black at the default width.
            painter.setPen(Qt::black);
            break;
        }
        }
    }
}

// The image covers the whole paper: A4, 210 by 297 mm, at 96 dpi gives 794 by 1123 pixels. The
// dots per metre are set so that PaintPage reads the same DPI back as its scale.
QImage RenderPage(const Document& doc, int page, double dpi)
{
    const QSizeF mm = doc.layout.fullRect(QPageLayout::Millimeter).size();
    QImage img(QSize(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // The image is created without set pixels, so it is filled white before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(doc, page, p);
    return img;
}

void WritePdf(const Document& doc, const QString& path)
{
    {
        // Scoped so that the writer is destroyed, and the file finished, before its size is
        // checked below.
        QPdfWriter writer(path);
        writer.setPageLayout(doc.layout);
        // The resolution is the logical DPI PaintPage scales by.
        writer.setResolution(600);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Corvane"));
        QPainter p;
        if (!p.begin(&writer))
            throw ReportError(QStringLiteral("the PDF file %1 cannot be written").arg(path));
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            PaintPage(doc, i, p);
        }
        p.end();
    }
    // Catches a writer that began but left no file, or an empty one.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        throw ReportError(QStringLiteral("the PDF file %1 cannot be written").arg(path));
}

void PrintDocument(const Document& doc, QPrinter& printer, int fromPage, int toPage)
{
    // Full-page mode puts the origin at the paper's corner, where item positions are measured
    // from.
    printer.setFullPage(true);
    // If the printer refuses the whole layout, only the page size is set.
    if (!printer.setPageLayout(doc.layout))
        printer.setPageSize(doc.layout.pageSize());
    printer.setPageOrientation(doc.layout.orientation());
    printer.setDocName(doc.title);
    printer.setCreator(QStringLiteral("Corvane"));
    // 1-based and inclusive, 0 meaning all: from 2 and to 5 on a 3-page document gives indices 1
    // to 2. A start past the end prints nothing.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, doc.pageCount()) - 1 : doc.pageCount() - 1;
    // Messages name the output file when printing to one, else the printer.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("the report cannot be printed on %1").arg(target));
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        PaintPage(doc, i, p);
    }
    if (!p.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("printing on %1 failed").arg(target));
}

// ---- Printers ------------------------------------------------------------------------------------

QStringList PrinterNames() { return QPrinterInfo::availablePrinterNames(); }

QString DefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

namespace {

// libcups is opened when the ports are first asked for: linked, it and the libraries it
// needs (TLS, Kerberos, Avahi) would be loaded and bound at every start of the program.
struct CupsCalls {
    // Typed from the declarations in the cups header, so the resolved symbols are called with
    // those signatures.
    decltype(&cupsGetDests2) getDests = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    bool ok() const { return getDests && getOption && freeDests; }
};

const CupsCalls& Cups()
{
    // Built once, on the first call. A failed load or a missing symbol leaves null pointers and
    // ok() false. QLibrary does not unload the library when the object is destroyed, so the
    // pointers stay valid.
    static const CupsCalls calls = [] {
        CupsCalls c;
        QLibrary lib(QStringLiteral("cups"), 2);
        if (lib.load()) {
            c.getDests = reinterpret_cast<decltype(&cupsGetDests2)>(lib.resolve("cupsGetDests2"));
            c.getOption = reinterpret_cast<decltype(&cupsGetOption)>(lib.resolve("cupsGetOption"));
            c.freeDests = reinterpret_cast<decltype(&cupsFreeDests)>(lib.resolve("cupsFreeDests"));
        }
        return c;
    }();
    return calls;
}

// The device address of each CUPS queue, by queue name.
QHash<QString, QString> deviceUris()
{
    QHash<QString, QString> out;
    const CupsCalls& cups = Cups();
    if (!cups.ok())
        return out;
    cups_dest_t* dests = nullptr;
    // n may be 0, in which case the loop is skipped.
    const int n = cups.getDests(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        // Only the base queues are kept, not their instances.
        if (dests[i].instance)
            continue;
        const char* uri = cups.getOption("device-uri", dests[i].num_options, dests[i].options);
        // A queue without a device-uri option maps to an empty port.
        out.insert(QString::fromUtf8(dests[i].name), uri ? QString::fromUtf8(uri) : QString());
    }
    // Freed only after the name and address have been copied into QStrings.
    cups.freeDests(n, dests);
    return out;
}

} // namespace

QStringList PrinterNamesWithPorts()
{
    const QHash<QString, QString> uris = deviceUris();
    QStringList out;
    for (const QString& name : PrinterNames())
        out.append(name + QStringLiteral(" on ") + uris.value(name));
    return out;
}

QString FindPrinter(const QString& name)
{
    if (name.isEmpty())
        return QString();
    // Returns the system's spelling of the name, not the caller's.
    for (const QString& p : PrinterNames())
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return QString();
}

// Resolved in order: an exact match without case; for an unknown name without orDefault, an error;
// otherwise the default printer. Example: "Laser" unknown and orDefault true goes to the default
// printer; with no default, the message says which printer was missing.
QString PrintDevice(const QString& what, const QString& name, bool orDefault)
{
    const QString found = FindPrinter(name);
    if (!found.isEmpty())
        return found;
    if (!name.isEmpty() && !orDefault)
        throw ReportError(QStringLiteral("%1: there is no printer named \"%2\"").arg(what, name));
    const QString fallback = DefaultPrinter();
    if (!fallback.isEmpty())
        return fallback;
    if (name.isEmpty())
        throw ReportError(QStringLiteral("%1: no printer is chosen and this computer has no default printer").arg(what));
    throw ReportError(
        QStringLiteral("%1: there is no printer named \"%2\" and this computer has no default printer").arg(what, name));
}

QString FindPrinterWithPort(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QStringList names = PrinterNames();
    const QStringList withPorts = PrinterNamesWithPorts();
    // Pairs the two lists by position, relying on both being built from the same system order.
    for (int i = 0; i < names.size() && i < withPorts.size(); ++i)
        if (withPorts[i].compare(text, Qt::CaseInsensitive) == 0)
            return names[i];
    return QString();
}

void Report::Print(const QString& printerName, int copies)
{
    // The device is resolved before the run, so an unknown printer fails before any table is read.
    const QString device = PrintDevice(FileName(), printerName);
    auto doc = Run();
    QPrinter printer(QPrinterInfo::printerInfo(device), QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(device);
    // A copy count below 1 is raised to 1.
    printer.setCopyCount(std::max(1, copies));
    PrintDocument(*doc, printer);
}

} // namespace report
