// The report engine: report files in the project's own text format (docs/report-format.md),
// read through the database layer, laid out into pages of positioned items, and painted with
// QPainter onto page images, PDF files or printers chosen by name.
//
//   auto r = report::Report::Open("/data/Reports/daybook.rpt");
//   r->SetAllTableLocations(gDBFile);
//   r->SetFormula("CRITERIA", "\"From: 01/01/2024 to 31/01/2024\"");
//   r->ExportPdf("/tmp/daybook.pdf");
//
// Every fault (a missing or malformed file, an unknown table or field, a bad formula, an
// unknown printer, a failed print) is a ReportError whose message names the file and line.
#pragma once

#include "vb/variant.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;

namespace db {
class Database;
}

namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Thrown out of a run whose watcher asked it to stop.
class RunStopped : public ReportError {
public:
    RunStopped() : ReportError(QStringLiteral("the report run was stopped")) {}
};

// How far a run has gone: records read, then pages laid out.
struct RunProgress {
    long rowsRead = 0;
    int pagesMade = 0;
};
// Asked between records (every few hundred read or laid out) and at each new page; the run
// stops (RunStopped) when it answers false.
using RunWatcher = std::function<bool(const RunProgress&)>;

// ---- The laid-out pages ------------------------------------------------------------------------
// Positions and sizes in millimetres from the paper's top-left corner.
struct PageItem {
    enum Kind { Text,
                Line,
                Box };
    Kind kind = Text;
    QRectF rect; // Line: from rect.topLeft() to rect.bottomRight()
    QString text;
    int font = 0; // index into Document::fonts
    int align = 0; // Qt::AlignLeft / AlignHCenter / AlignRight
    bool wrap = false;
    double penWidth = 0.25; // lines and boxes, mm
    QString band; // "RH", "PH", "GH1", "D", "GF1", "PF", "RF"
};

// A page's items as the page keeps them: a run over the whole history makes tens of thousands
// of pages, so each item is its top, height and text (UTF-8, in one buffer per page), the rest
// (kind, font, alignment, pen, band, left and width) being a shape shared by the document's
// items. Read back as PageItems, the same as were appended.
class PageItems {
public:
    // The shapes of a document's items, shared by its pages.
    struct Shapes;
    static std::shared_ptr<Shapes> NewShapes();

    PageItems();
    explicit PageItems(std::shared_ptr<Shapes> shapes);

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    PageItem operator[](int i) const;
    PageItem last() const { return (*this)[size() - 1]; }
    void append(const PageItem& item);
    void setText(int i, const QString& text);
    // Lets go of the room kept for more items and text.
    void squeeze();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PageItem;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PageItem;
        const_iterator(const PageItems* items, int i) : m_of(items), m_i(i) {}
        PageItem operator*() const { return (*m_of)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const PageItems* m_of;
        int m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Kept {
        double top = 0;
        double height = 0;
        quint32 shape = 0;
        quint32 textFrom = 0;
        quint32 textSize = 0;
    };
    std::shared_ptr<Shapes> m_shapes;
    std::vector<Kept> m_items;
    QByteArray m_text;
};

struct Page {
    Page() = default;
    explicit Page(std::shared_ptr<PageItems::Shapes> shapes) : items(std::move(shapes)) {}
    PageItems items;
    // The texts of one band on this page, in order (for checks and the command-line helper).
    QStringList texts(const QString& band = QString()) const;
};

struct Document {
    QString title;
    QPageLayout layout; // paper size and orientation, no margins
    QVector<QFont> fonts;
    QVector<Page> pages; // their items' shapes shared
    int pageCount() const { return int(pages.size()); }
};

// Paints one page with the painter's device taken as the paper (its logical DPI decides the
// scale). The painter is not begun or ended here.
void PaintPage(const Document& doc, int page, QPainter& painter);
// A page as an image at dpi dots per inch, white paper.
QImage RenderPage(const Document& doc, int page, double dpi = 96.0);
// Writes the whole document to a PDF file (replacing it).
void WritePdf(const Document& doc, const QString& path);
// Prints pages [from, to] (1-based, 0 = all) on an already set-up printer; the paper size and
// orientation are the document's.
void PrintDocument(const Document& doc, QPrinter& printer, int fromPage = 0, int toPage = 0);

// ---- Printers -----------------------------------------------------------------------------------
// The device names of the system's printers, in the system's order.
QStringList PrinterNames();
// Each printer as "<device name> on <port>", the port being its device address (CUPS device URI).
QStringList PrinterNamesWithPorts();
// The first printer whose device name equals name without regard to case; "" when none.
QString FindPrinter(const QString& name);
// The printer a print on name goes to: FindPrinter's; with no name, or with orDefault a name that
// matches none, the system's default printer. When there is none, a ReportError that starts
// with what (the report) and says which printer is missing.
QString PrintDevice(const QString& what, const QString& name, bool orDefault = false);
// The first printer whose "<device name> on <port>" equals text without regard to case; "".
QString FindPrinterWithPort(const QString& text);
// The device name of the system's default printer; "" when there is none.
QString DefaultPrinter();

// ---- Report files --------------------------------------------------------------------------------
struct Definition;

class Report {
public:
    // Reads and checks a report file; ReportError for a missing file or a syntax fault.
    static std::shared_ptr<Report> Open(const QString& path);
    // The same from text (fileName names it in messages).
    static std::shared_ptr<Report> FromText(const QString& text, const QString& fileName);
    ~Report();

    QString FileName() const;
    QString Title() const;

    // The tables of the file, as written there, in file order.
    QStringList TableNames() const;
    QString TableLocation(const QString& table) const;
    // Points a table (any case) at a database file; ReportError for a table the file lacks.
    void SetTableLocation(const QString& table, const QString& databaseFile);
    void SetAllTableLocations(const QString& databaseFile);

    // The formula fields as the engine names them: "{@Name}" with the file's spelling.
    QStringList FormulaNames() const;
    // Replaces a formula's text; name compared upper-cased without "{", "}" and "@". False
    // when the report has no such formula.
    bool SetFormula(const QString& name, const QString& formulaText);
    QString FormulaText(const QString& name) const;

    // Forgets the pages of an earlier run, so the next use reads the tables afresh.
    void DiscardSavedData();

    // The database the first table is read from, which a run opens: "" when not pointed at one.
    QString MainDatabase() const;

    // Reads the tables and lays out the pages (once; again after DiscardSavedData), telling
    // watcher how far it has got. It reads through connection when given (one open on
    // MainDatabase(), a worker thread's own, say), else through one it opens.
    std::shared_ptr<const Document> Run(const RunWatcher& watcher = {}, db::Database* connection = nullptr);

    // Prints the whole report on the printer of that device name (compared without regard to
    // case), or on the default printer when the name is "", copies times, without a dialog. An
    // unknown name, or no name and no default printer, is a ReportError; nothing prints.
    void Print(const QString& printerName, int copies = 1);
    void ExportPdf(const QString& path);

private:
    Report();
    std::unique_ptr<Definition> m_def;
    std::shared_ptr<const Document> m_doc;
};

// The engine's application object: opens report files.
class Application {
public:
    std::shared_ptr<Report> OpenReport(const QString& path, int openMethod = 1);
};

// Name of a formula as compared: upper case, without "{", "}" and "@".
QString FormulaKey(const QString& name);

} // namespace report
