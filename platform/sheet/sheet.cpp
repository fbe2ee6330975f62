/*
 * Reads, edits and writes spreadsheet workbooks stored as zipped Office Open XML packages.
 * Workbook::Open loads every zip entry into memory by part name, keeping archive order, then
 * follows the package relationships to the workbook part and its sheet list; New builds a minimal
 * one-sheet package from fixed templates instead. Parts are parsed into DOM documents on first use
 * by dom() and cached, and SaveAs writes a cached DOM in place of a part's raw bytes, so edits
 * made through any Worksheet reach the saved file. A Worksheet finds or inserts row and cell
 * elements in ascending order through cell(), and adds cell styles to the workbook's style sheet
 * for dates and thin borders, caching the new style index per original style. Reading resolves
 * inline strings, shared strings, numbers, and serial numbers whose style shows a date.
 */
#include "sheet/sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <zip.h>

namespace sheet {

namespace {

// Relationship types that mark the package's main workbook part and the shared strings part; Open
// and sharedString compare the Type attribute against them exactly.
const QString kRelDoc = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString kRelShared = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");

// Tags compared without their namespace prefix ("x:row" is a row too).
QString localName(const QDomElement& e)
{
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? t : t.mid(colon + 1);
}

QString prefixOf(const QDomElement& e)
{
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : t.left(colon + 1);
}

QDomElement child(const QDomElement& parent, const QString& name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == name)
            return e;
    return {};
}

QList<QDomElement> children(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == name)
            out.append(e);
    return out;
}

// Every <t> under e joined, leaving out phonetic runs.
QString joinedText(const QDomElement& e)
{
    QString out;
    // Only t and r children are taken, with r searched recursively, so phonetic runs are skipped.
    // For example, <si><r><t>Ab</t></r><r><t>c</t></r></si> gives "Abc".
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = localName(c);
        if (n == QLatin1String("t"))
            out += c.text();
        else if (n == QLatin1String("r"))
            out += joinedText(c);
    }
    return out;
}

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString& part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
}

// A relationship target made a part name: absolute ("/xl/x.xml") or relative to the source.
QString resolveTarget(const QString& source, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(folderOf(source) + target);
}

// Column letters to number: "B" -> 2, "AA" -> 27.
bool parseCellName(const QString& ref, int& row, int& col)
{
    // The pattern accepts optional '$' markers, one to three letters in either case, and a row
    // number. Columns are counted in bijective base 26, so "AB" gives 1*26+2 = 28. On a mismatch,
    // row and col are left untouched and false is returned.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d+)$"));
    const auto m = re.match(ref);
    if (!m.hasMatch())
        return false;
    col = 0;
    for (QChar ch : m.captured(1).toUpper())
        col = col * 26 + (ch.unicode() - 'A' + 1);
    row = m.captured(2).toInt();
    return true;
}

QString numberText(double v)
{
    // Gives the shortest text that reads back as the same double: 3.0 gives "3" and 0.1 gives
    // "0.1".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The fixed parts New() writes: content types, root relationships pointing at xl/workbook.xml, a
// one-sheet workbook whose name fills %1, workbook relationships to the sheet and styles, an empty
// sheet, and a style sheet with a single cell style at index 0.
const char* const kNewContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
const char* const kNewRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char* const kNewWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="%1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kNewWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
const char* const kNewSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
const char* const kNewStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

QString xmlEscaped(const QString& s)
{
    // Used for the sheet name placed in an XML attribute; toHtmlEscaped replaces &, <, > and the
    // double quote.
    return s.toHtmlEscaped();
}

// What a cell's XML text can hold: tab, line breaks (a cell breaks its lines with LF, so CR LF
// and CR become LF) and the characters from the space on, without lone surrogates and the two
// non-characters U+FFFE and U+FFFF.
QString xmlText(const QString& s)
{
    // Examples: "a\r\nb\rc" becomes "a\nb\nc", a well-formed surrogate pair is copied as a pair,
    // and U+0001 is dropped. SetText calls this both to test for emptiness and to build the text
    // node.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\r') {
            if (i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
            out += QLatin1Char('\n');
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

// Serial day numbers count from this date, so 1900-01-01 is 2 and 2000-01-01 is 36526. SetDate
// writes daysTo and Date reads addDays.
const QDate kDayZero(1899, 12, 30);
// The format code dateStyle looks up or adds. Here "mm" is the spreadsheet's month code, which is
// why Text formats dates with Qt's "dd/MM/yyyy" instead.
const QString kDateFormat = QStringLiteral("dd/mm/yyyy");

// A format code that shows a date: a d or y outside quotes and brackets.
bool dateCode(const QString& code)
{
    // "dd/mm/yyyy" counts as a date. "0.00" does not, and neither does "[Red]0", because its d
    // sits inside brackets. The d and y in "\"day\"0" sit inside quotes and are not counted.
    bool date = false, quoted = false, bracket = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dDyY").contains(c))
            date = true;
    }
    return date;
}

} // namespace

// ---- Workbook ----------------------------------------------------------------------------------

std::unique_ptr<Workbook> Workbook::Open(const QString& path)
{
    int err = 0;
    // The whole archive is read into memory at once; the zip handle is closed before any XML is
    // parsed.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        throw SheetError(QStringLiteral("%1 cannot be opened as a workbook").arg(path));
    std::unique_ptr<Workbook> book(new Workbook);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries whose stat fails or lacks a name are skipped, as are directory entries below.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!f) {
            zip_discard(za);
            throw SheetError(QStringLiteral("%1: the part %2 cannot be read").arg(path, name));
        }
        QByteArray data;
        char buf[65536];
        zip_int64_t got;
        // Reads in 64 KiB chunks until zip_fread returns 0 at the end or a negative value on
        // error. The error is checked only after the file is closed, so the handle is released
        // either way.
        while ((got = zip_fread(f, buf, sizeof buf)) > 0)
            data.append(buf, qsizetype(got));
        zip_fclose(f);
        if (got < 0) {
            zip_discard(za);
            throw SheetError(QStringLiteral("%1: the part %2 cannot be read").arg(path, name));
        }
        // m_order keeps archive order so that SaveAs writes the parts back in the same sequence.
        book->m_order.push_back(name);
        book->m_parts[name] = data;
    }
    zip_discard(za);

    // The workbook part is named by the package's relationships.
    if (!book->hasPart(QStringLiteral("_rels/.rels")))
        throw SheetError(QStringLiteral("%1 is not a workbook").arg(path));
    QString workbookPart;
    // If several officeDocument relationships exist, the last one wins. A leading '/' in the
    // target is stripped by resolveTarget.
    for (const QDomElement& rel : children(book->dom(QStringLiteral("_rels/.rels")).documentElement(), QStringLiteral("Relationship")))
        if (rel.attribute(QStringLiteral("Type")) == kRelDoc)
            workbookPart = resolveTarget(QString(), rel.attribute(QStringLiteral("Target")));
    if (workbookPart.isEmpty() || !book->hasPart(workbookPart))
        throw SheetError(QStringLiteral("%1 is not a workbook").arg(path));
    const QString wbRels = relsOf(workbookPart);
    std::map<QString, QString> targets; // relationship id -> part
    // Without workbook relationships the map stays empty, so no sheet is listed.
    if (book->hasPart(wbRels))
        for (const QDomElement& rel : children(book->dom(wbRels).documentElement(), QStringLiteral("Relationship")))
            targets[rel.attribute(QStringLiteral("Id"))] = resolveTarget(workbookPart, rel.attribute(QStringLiteral("Target")));
    const QDomElement sheets = child(book->dom(workbookPart).documentElement(), QStringLiteral("sheets"));
    // The sheet's relationship id is read from any attribute named "id" or ending in ":id",
    // whatever its prefix. A sheet whose id has no target is left out without error.
    for (const QDomElement& s : children(sheets, QStringLiteral("sheet"))) {
        QString id;
        const QDomNamedNodeMap attrs = s.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            if (a.name().endsWith(QLatin1String(":id")) || a.name() == QLatin1String("id"))
                id = a.value();
        }
        const auto t = targets.find(id);
        if (t != targets.end())
            book->m_sheetParts.emplace_back(s.attribute(QStringLiteral("name")), t->second);
    }
    return book;
}

std::unique_ptr<Workbook> Workbook::New(const QString& sheetName)
{
    std::unique_ptr<Workbook> book(new Workbook);
    // Parts go into m_order in the order added, which is also the order SaveAs writes them.
    auto add = [&](const QString& name, const QByteArray& data) {
        book->m_order.push_back(name);
        book->m_parts[name] = data;
    };
    add(QStringLiteral("[Content_Types].xml"), kNewContentTypes);
    add(QStringLiteral("_rels/.rels"), kNewRootRels);
    add(QStringLiteral("xl/workbook.xml"), QString::fromUtf8(kNewWorkbook).arg(xmlEscaped(sheetName)).toUtf8());
    add(QStringLiteral("xl/_rels/workbook.xml.rels"), kNewWorkbookRels);
    add(QStringLiteral("xl/worksheets/sheet1.xml"), kNewSheet);
    add(QStringLiteral("xl/styles.xml"), kNewStyles);
    book->m_sheetParts.emplace_back(sheetName, QStringLiteral("xl/worksheets/sheet1.xml"));
    return book;
}

QDomDocument& Workbook::dom(const QString& part)
{
    auto it = m_doms.find(part);
    if (it != m_doms.end())
        return it->second;
    QDomDocument doc;
    const auto p = m_parts.find(part);
    if (p == m_parts.end() || !doc.setContent(p->second))
        throw SheetError(QStringLiteral("the workbook part %1 is missing or damaged").arg(part));
    return m_doms.emplace(part, doc).first->second;
}

QStringList Workbook::SheetNames() const
{
    QStringList out;
    for (const auto& [name, part] : m_sheetParts)
        out << name;
    return out;
}

Worksheet& Workbook::Sheet(const QString& name)
{
    // Matching ignores case. Each Worksheet is built once and reused, so its style caches and DOM
    // edits persist across calls.
    for (const auto& s : m_sheets)
        if (s->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return *s;
    for (const auto& [n, part] : m_sheetParts)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            if (!hasPart(part))
                throw SheetError(QStringLiteral("the sheet \"%1\" has no part %2").arg(n, part));
            m_sheets.emplace_back(new Worksheet(this, n, part));
            return *m_sheets.back();
        }
    throw SheetError(QStringLiteral("the workbook has no sheet \"%1\"").arg(name));
}

QString Workbook::sharedString(int index)
{
    // The list is built on the first call only. Every .rels part is scanned, not just the
    // workbook's, and the last sharedStrings relationship found wins.
    if (!m_shared) {
        m_shared = QStringList();
        // The shared strings part is named by the workbook's relationships.
        QString part;
        for (const QString& p : m_order)
            if (p.endsWith(QLatin1String(".rels")) && p.contains(QLatin1String("_rels/")))
                for (const QDomElement& rel : children(dom(p).documentElement(), QStringLiteral("Relationship")))
                    if (rel.attribute(QStringLiteral("Type")) == kRelShared) {
                        // Recovers the source part from the .rels name:
                        // "xl/_rels/workbook.xml.rels" loses "_rels/" and then its last five
                        // characters (".rels") to give "xl/workbook.xml".
                        QString source = p;
                        source.remove(QStringLiteral("_rels/"));
                        source.chop(5);
                        part = resolveTarget(source, rel.attribute(QStringLiteral("Target")));
                    }
        if (!part.isEmpty() && hasPart(part))
            for (const QDomElement& si : children(dom(part).documentElement(), QStringLiteral("si")))
                m_shared->append(joinedText(si));
    }
    // An index out of range, or a workbook without shared strings, gives an empty string.
    return index >= 0 && index < m_shared->size() ? m_shared->at(index) : QString();
}

void Workbook::SaveAs(const QString& path)
{
    std::vector<QByteArray> data; // libzip reads the buffers when the archive is closed
    // Reserving up front keeps the vector from reallocating while libzip holds pointers into its
    // elements.
    data.reserve(m_order.size());
    // The archive is built under "<path>.part" and swapped in at the end, so a failed write leaves
    // any existing file at path as it was.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw SheetError(QStringLiteral("%1 cannot be written").arg(path));
    for (const QString& name : m_order) {
        const auto d = m_doms.find(name);
        // A part that has a cached DOM is serialized without added indentation; any other part is
        // written back byte for byte.
        data.push_back(d != m_doms.end() ? d->second.toByteArray(-1) : m_parts[name]);
        zip_source_t* src = zip_source_buffer(za, data.back().constData(), zip_uint64_t(data.back().size()), 0);
        // If adding the entry fails, the source still belongs to the caller and is freed here
        // before the archive is discarded.
        if (!src || zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            QFile::remove(tmp);
            throw SheetError(QStringLiteral("%1 cannot be written").arg(path));
        }
    }
    // zip_close is where the data is actually compressed and written. On failure the archive stays
    // open, so it is discarded.
    if (zip_close(za) != 0) {
        zip_discard(za);
        QFile::remove(tmp);
        throw SheetError(QStringLiteral("%1 cannot be written").arg(path));
    }
    // The old file is removed first because QFile::rename does not overwrite an existing
    // destination.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(tmp);
        throw SheetError(QStringLiteral("%1 cannot be replaced").arg(path));
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw SheetError(QStringLiteral("%1 cannot be written").arg(path));
    }
}

// ---- Worksheet ---------------------------------------------------------------------------------

Worksheet::Worksheet(Workbook* book, QString name, QString part)
    : m_book(book), m_name(std::move(name)), m_part(std::move(part))
{
    // QDomDocument copies share their nodes, so edits through m_doc change the document the
    // Workbook caches and saves. The constructor throws if the sheet has no sheetData.
    m_doc = book->dom(m_part);
    if (child(m_doc.documentElement(), QStringLiteral("sheetData")).isNull())
        throw SheetError(QStringLiteral("the sheet \"%1\" has no cell data").arg(m_name));
}

QString Worksheet::CellName(int row, int col)
{
    // Bijective base 26: for col 28, (28-1)%26 = 1 gives 'B', then (28-1)/26 = 1 gives 'A', so the
    // result is "AB". A column of 0 or less yields only the row number.
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QDomElement Worksheet::cell(int row, int col, bool create) const
{
    QDomElement data = child(m_doc.documentElement(), QStringLiteral("sheetData"));
    const QString pfx = prefixOf(data);
    QDomElement rowEl;
    QDomElement after; // the row the new one goes before
    int lastRow = 0;
    // Rows are assumed to be in ascending order. A row without an r attribute takes the previous
    // number + 1. The scan stops at the match or at the first higher row, which a new row is
    // inserted before.
    for (QDomElement r = data.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        if (localName(r) != QLatin1String("row"))
            continue;
        const int n = r.hasAttribute(QStringLiteral("r")) ? r.attribute(QStringLiteral("r")).toInt() : lastRow + 1;
        lastRow = n;
        if (n == row) {
            rowEl = r;
            break;
        }
        if (n > row) {
            after = r;
            break;
        }
    }
    if (rowEl.isNull()) {
        // With create false, a missing row or cell gives a null element and the DOM is not
        // changed.
        if (!create)
            return {};
        rowEl = m_doc.createElement(pfx + QStringLiteral("row"));
        rowEl.setAttribute(QStringLiteral("r"), row);
        if (after.isNull())
            data.appendChild(rowEl);
        else
            data.insertBefore(rowEl, after);
    }
    int lastCol = 0;
    QDomElement before;
    for (QDomElement c = rowEl.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (localName(c) != QLatin1String("c"))
            continue;
        // A cell without an r attribute takes the previous column + 1. A malformed r leaves that
        // default in place, because parseCellName changes nothing when it does not match.
        int r = row, n = lastCol + 1;
        if (c.hasAttribute(QStringLiteral("r")))
            parseCellName(c.attribute(QStringLiteral("r")), r, n);
        lastCol = n;
        if (n == col)
            return c;
        if (n > col) {
            before = c;
            break;
        }
    }
    if (!create)
        return {};
    QDomElement c = m_doc.createElement(pfx + QStringLiteral("c"));
    c.setAttribute(QStringLiteral("r"), CellName(row, col));
    // A new cell takes the row's style, as a spreadsheet program gives it.
    if (rowEl.attribute(QStringLiteral("customFormat")) == QLatin1String("1") && rowEl.hasAttribute(QStringLiteral("s")))
        c.setAttribute(QStringLiteral("s"), rowEl.attribute(QStringLiteral("s")));
    if (before.isNull())
        rowEl.appendChild(c);
    else
        rowEl.insertBefore(c, before);
    return c;
}

namespace {

void emptyCell(QDomElement& c)
{
    while (!c.firstChild().isNull())
        c.removeChild(c.firstChild());
    c.removeAttribute(QStringLiteral("t"));
}

} // namespace

void Worksheet::SetText(int row, int col, const QString& text)
{
    // The cell is created even when the filtered text is empty; it is then left empty, with no
    // type and no children.
    QDomElement c = cell(row, col, true);
    emptyCell(c);
    if (xmlText(text).isEmpty())
        return;
    const QString pfx = prefixOf(c);
    c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    QDomElement is = m_doc.createElement(pfx + QStringLiteral("is"));
    QDomElement t = m_doc.createElement(pfx + QStringLiteral("t"));
    // xml:space="preserve" is set only when the text has leading or trailing whitespace, so that
    // readers keep it.
    if (text.trimmed() != text)
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(m_doc.createTextNode(xmlText(text)));
    is.appendChild(t);
    c.appendChild(is);
}

void Worksheet::SetNumber(int row, int col, double value)
{
    QDomElement c = cell(row, col, true);
    emptyCell(c);
    // Without a t attribute the cell is read as a number, which is what Number expects.
    QDomElement v = m_doc.createElement(prefixOf(c) + QStringLiteral("v"));
    v.appendChild(m_doc.createTextNode(numberText(value)));
    c.appendChild(v);
}

void Worksheet::SetDate(int row, int col, const QDate& date)
{
    // Writes the serial number, then swaps the cell's style for a date-formatted copy of it. For
    // example, style 3 becomes dateStyle(3), which is cached, so repeated dates share one new
    // style. The second cell() call finds the cell SetNumber created.
    SetNumber(row, col, double(kDayZero.daysTo(date)));
    QDomElement c = cell(row, col, true);
    c.setAttribute(QStringLiteral("s"), dateStyle(c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt()));
}

QString Worksheet::Text(int row, int col) const
{
    const QDomElement c = findCell(row, col);
    if (c.isNull())
        return {};
    // Inline strings and shared strings are resolved first. Numbers whose style shows a date come
    // back as day/month/year, and other numbers in shortest form. Other types, such as "str", "b"
    // or "e", return the raw v text.
    const QString t = c.attribute(QStringLiteral("t"));
    if (t == QLatin1String("inlineStr"))
        return joinedText(child(c, QStringLiteral("is")));
    const QString v = child(c, QStringLiteral("v")).text();
    if (t == QLatin1String("s"))
        return m_book->sharedString(v.toInt());
    if (t.isEmpty() || t == QLatin1String("n")) {
        if (const std::optional<QDate> date = Date(row, col))
            return date->toString(QStringLiteral("dd/MM/yyyy"));
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? numberText(d) : v;
    }
    return v;
}

std::optional<double> Worksheet::Number(int row, int col) const
{
    const QDomElement c = findCell(row, col);
    if (c.isNull())
        return std::nullopt;
    const QString t = c.attribute(QStringLiteral("t"));
    // Only cells with no type or type "n" count as numbers; a missing or non-numeric v gives
    // nullopt.
    if (!t.isEmpty() && t != QLatin1String("n"))
        return std::nullopt;
    const QDomElement v = child(c, QStringLiteral("v"));
    bool ok = false;
    const double d = v.text().toDouble(&ok);
    if (v.isNull() || !ok)
        return std::nullopt;
    return d;
}

int Worksheet::LastRow() const
{
    // Returns the number of the last row, in document order, that has a cell with any child
    // element. Cells that carry only a style do not count, and a sheet without data gives 0.
    int last = 0, n = 0;
    for (const QDomElement& r : children(child(m_doc.documentElement(), QStringLiteral("sheetData")), QStringLiteral("row"))) {
        n = r.hasAttribute(QStringLiteral("r")) ? r.attribute(QStringLiteral("r")).toInt() : n + 1;
        for (const QDomElement& c : children(r, QStringLiteral("c")))
            if (!c.firstChildElement().isNull()) {
                last = n;
                break;
            }
    }
    return last;
}

namespace {

QString stylesPart(Workbook& /*book*/, const std::vector<QString>& order)
{
    // Picks the first part whose name ends in styles.xml outside a _rels folder, chosen by name
    // rather than by relationship.
    for (const QString& p : order)
        if (p.endsWith(QLatin1String("styles.xml")) && !p.contains(QLatin1String("_rels")))
            return p;
    return {};
}

} // namespace

int Worksheet::borderedStyle(int style)
{
    const auto known = m_borderStyles.find(style);
    if (known != m_borderStyles.end())
        return known->second;
    const QString part = stylesPart(*m_book, m_book->m_order);
    if (part.isEmpty())
        throw SheetError(QStringLiteral("the workbook has no style sheet"));
    QDomDocument& doc = m_book->dom(part);
    QDomElement root = doc.documentElement();
    const QString pfx = prefixOf(root);
    QDomElement borders = child(root, QStringLiteral("borders"));
    QDomElement xfs = child(root, QStringLiteral("cellXfs"));
    if (borders.isNull() || xfs.isNull())
        throw SheetError(QStringLiteral("the workbook's style sheet has no borders or cell styles"));

    // A thin border, sides in the order the format wants.
    QDomElement border = doc.createElement(pfx + QStringLiteral("border"));
    for (const char* side : {"left", "right", "top", "bottom"}) {
        QDomElement s = doc.createElement(pfx + QString::fromLatin1(side));
        s.setAttribute(QStringLiteral("style"), QStringLiteral("thin"));
        QDomElement color = doc.createElement(pfx + QStringLiteral("color"));
        color.setAttribute(QStringLiteral("indexed"), 64);
        s.appendChild(color);
        border.appendChild(s);
    }
    border.appendChild(doc.createElement(pfx + QStringLiteral("diagonal")));
    // Counted before the append, so this is the new border's index; three existing borders give
    // borderId 3.
    const int borderId = int(children(borders, QStringLiteral("border")).size());
    borders.appendChild(border);
    borders.setAttribute(QStringLiteral("count"), borderId + 1);

    const QList<QDomElement> list = children(xfs, QStringLiteral("xf"));
    // A deep copy keeps the original style's font, fill, number format and alignment. A style
    // index out of range starts from a bare xf whose ids are then defaulted to 0.
    QDomElement xf = style >= 0 && style < list.size() ? list[style].cloneNode(true).toElement()
                                                       : doc.createElement(pfx + QStringLiteral("xf"));
    if (!xf.hasAttribute(QStringLiteral("numFmtId")))
        xf.setAttribute(QStringLiteral("numFmtId"), 0);
    if (!xf.hasAttribute(QStringLiteral("fontId")))
        xf.setAttribute(QStringLiteral("fontId"), 0);
    if (!xf.hasAttribute(QStringLiteral("fillId")))
        xf.setAttribute(QStringLiteral("fillId"), 0);
    xf.setAttribute(QStringLiteral("borderId"), borderId);
    xf.setAttribute(QStringLiteral("applyBorder"), 1);
    // The new xf's index is the old count: five existing xfs give style 5, and count becomes 6.
    const int id = int(list.size());
    xfs.appendChild(xf);
    xfs.setAttribute(QStringLiteral("count"), id + 1);
    m_borderStyles[style] = id;
    return id;
}

int Worksheet::dateStyle(int style)
{
    const auto known = m_dateStyles.find(style);
    if (known != m_dateStyles.end())
        return known->second;
    const QString part = stylesPart(*m_book, m_book->m_order);
    if (part.isEmpty())
        throw SheetError(QStringLiteral("the workbook has no style sheet"));
    QDomDocument& doc = m_book->dom(part);
    QDomElement root = doc.documentElement();
    const QString pfx = prefixOf(root);
    QDomElement xfs = child(root, QStringLiteral("cellXfs"));
    if (xfs.isNull())
        throw SheetError(QStringLiteral("the workbook's style sheet has no cell styles"));

    // The format, found or added; custom formats are numbered from 164.
    QDomElement fmts = child(root, QStringLiteral("numFmts"));
    int fmtId = -1, next = 164;
    // next ends up one past the highest custom id and never below 164, so existing ids 164 and 170
    // give 171. An existing code matching kDateFormat, ignoring case, is reused.
    for (const QDomElement& f : children(fmts, QStringLiteral("numFmt"))) {
        const int id = f.attribute(QStringLiteral("numFmtId")).toInt();
        next = std::max(next, id + 1);
        if (f.attribute(QStringLiteral("formatCode")).compare(kDateFormat, Qt::CaseInsensitive) == 0)
            fmtId = id;
    }
    if (fmtId < 0) {
        if (fmts.isNull()) {
            // The number formats come first in a style sheet.
            fmts = doc.createElement(pfx + QStringLiteral("numFmts"));
            root.insertBefore(fmts, root.firstChildElement());
        }
        QDomElement f = doc.createElement(pfx + QStringLiteral("numFmt"));
        fmtId = next;
        f.setAttribute(QStringLiteral("numFmtId"), fmtId);
        f.setAttribute(QStringLiteral("formatCode"), kDateFormat);
        fmts.appendChild(f);
        // count is recomputed from the children rather than incremented, so a missing or stale
        // count is corrected.
        fmts.setAttribute(QStringLiteral("count"), int(children(fmts, QStringLiteral("numFmt")).size()));
    }

    const QList<QDomElement> list = children(xfs, QStringLiteral("xf"));
    QDomElement xf = style >= 0 && style < list.size() ? list[style].cloneNode(true).toElement()
                                                       : doc.createElement(pfx + QStringLiteral("xf"));
    for (const char* a : {"fontId", "fillId", "borderId"})
        if (!xf.hasAttribute(QLatin1String(a)))
            xf.setAttribute(QLatin1String(a), 0);
    // Only the number format changes; font, fill, border and other attributes of the copied xf
    // stay as they were.
    xf.setAttribute(QStringLiteral("numFmtId"), fmtId);
    xf.setAttribute(QStringLiteral("applyNumberFormat"), 1);
    const int id = int(list.size());
    xfs.appendChild(xf);
    xfs.setAttribute(QStringLiteral("count"), id + 1);
    m_dateStyles[style] = id;
    return id;
}

QString Worksheet::NumberFormat(int row, int col) const
{
    const QDomElement c = findCell(row, col);
    const QString part = stylesPart(*m_book, m_book->m_order);
    if (c.isNull() || part.isEmpty())
        return {};
    const QDomElement root = m_book->dom(part).documentElement();
    const QList<QDomElement> xfs = children(child(root, QStringLiteral("cellXfs")), QStringLiteral("xf"));
    const int style = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
    if (style < 0 || style >= xfs.size())
        return {};
    const int id = xfs[style].attribute(QStringLiteral("numFmtId"), QStringLiteral("0")).toInt();
    for (const QDomElement& f : children(child(root, QStringLiteral("numFmts")), QStringLiteral("numFmt")))
        if (f.attribute(QStringLiteral("numFmtId")).toInt() == id)
            return f.attribute(QStringLiteral("formatCode"));
    switch (id) {
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    default:
        return {};
    }
}

std::optional<QDate> Worksheet::Date(int row, int col) const
{
    const std::optional<double> n = Number(row, col);
    if (!n)
        return std::nullopt;
    const QString code = NumberFormat(row, col);
    if (code.isEmpty() || !dateCode(code))
        return std::nullopt;
    return kDayZero.addDays(qint64(std::floor(*n)));
}

void Worksheet::SetThinBorders(int row1, int col1, int row2, int col2)
{
    // The rectangle is inclusive and its corners may be given in either order. Missing cells are
    // created so they can carry the border style.
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c) {
            QDomElement cellEl = cell(r, c, true);
            const int style = cellEl.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
            cellEl.setAttribute(QStringLiteral("s"), borderedStyle(style));
        }
}

bool Worksheet::HasThinBorders(int row, int col) const
{
    const QDomElement c = findCell(row, col);
    if (c.isNull())
        return false;
    const QString part = stylesPart(*m_book, m_book->m_order);
    if (part.isEmpty())
        return false;
    const QDomElement root = m_book->dom(part).documentElement();
    const QList<QDomElement> xfs = children(child(root, QStringLiteral("cellXfs")), QStringLiteral("xf"));
    const int style = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
    if (style < 0 || style >= xfs.size())
        return false;
    const QList<QDomElement> borders = children(child(root, QStringLiteral("borders")), QStringLiteral("border"));
    const int id = xfs[style].attribute(QStringLiteral("borderId"), QStringLiteral("0")).toInt();
    if (id < 0 || id >= borders.size())
        return false;
    for (const char* side : {"left", "right", "top", "bottom"})
        if (child(borders[id], QString::fromLatin1(side)).attribute(QStringLiteral("style")) != QLatin1String("thin"))
            return false;
    return true;
}

} // namespace sheet
