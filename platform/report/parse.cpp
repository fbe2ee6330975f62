// Reading a report file: one statement per line, checked as it is read, so every fault names
// the file and the line.
#include "definition.h"
#include "refs.h"
#include "report.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

namespace report {

// Short band code, used to name a band; for example, the header of group level 2 gives "GH2".
QString BandDef::code() const
{
    switch (kind) {
    case ReportHeader:
        return QStringLiteral("RH");
    case PageHeader:
        return QStringLiteral("PH");
    case GroupHeader:
        return QStringLiteral("GH%1").arg(group);
    case Detail:
        return QStringLiteral("D");
    case GroupFooter:
        return QStringLiteral("GF%1").arg(group);
    case PageFooter:
        return QStringLiteral("PF");
    case ReportFooter:
        return QStringLiteral("RF");
    }
    return QString();
}

QString Definition::where(int line) const
{
    return line > 0 ? QStringLiteral("%1, line %2").arg(fileName).arg(line) : fileName;
}

namespace {

struct Token {
    enum Kind { Word,
                Quoted,
                Ref,
                Option };
    Kind kind = Word;
    QString text; // Word/Ref: as written; Quoted: unquoted; Option: the key (lower case)
    QString value; // Option: the value (unquoted)
    bool quotedValue = false;
};

class LineParser {
public:
    LineParser(Definition& d, int line) : m_def(d), m_line(line) {}

    // Every parse fault is thrown as a ReportError prefixed with the file and line, so callers
    // never see a partly read Definition.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("%1: %2").arg(m_def.where(m_line), what));
    }

    // Splits the words of a line; quoted texts keep their blanks ("" stands for one quote).
    QVector<Token> tokens(const QString& s) const
    {
        QVector<Token> out;
        int i = 0;
        const int n = int(s.size());
        // p starts at the opening quote and is left just past the closing one. A doubled quote
        // inside gives one quote, so "a""b" reads as a"b. Reaching the end of the line first is a
        // fault.
        auto quoted = [&](int& p) {
            QString t;
            ++p;
            for (;;) {
                if (p >= n)
                    fail(QStringLiteral("a quoted text is not closed"));
                if (s[p] == QLatin1Char('"')) {
                    if (p + 1 < n && s[p + 1] == QLatin1Char('"')) {
                        t += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    return t;
                }
                t += s[p++];
            }
        };
        while (i < n) {
            if (s[i].isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (s[i] == QLatin1Char('"')) {
                t.kind = Token::Quoted;
                t.text = quoted(i);
            } else if (s[i] == QLatin1Char('{')) {
                // The first "}" ends the reference, and everything between the braces (blanks
                // included) is kept as written, braces and all.
                const int close = s.indexOf(QLatin1Char('}'), i);
                if (close < 0)
                    fail(QStringLiteral("a reference is not closed with \"}\""));
                t.kind = Token::Ref;
                t.text = s.mid(i, close - i + 1);
                i = close + 1;
            } else {
                int start = i;
                // A word stops at a blank, "=" or quote. When "=" follows, the word becomes an
                // option with a lower-cased key. Its value is either quoted or runs to the next
                // blank: align=right gives ("align", "right"), and format="#,##0.00" keeps the
                // comma and sets quotedValue.
                while (i < n && !s[i].isSpace() && s[i] != QLatin1Char('=') && s[i] != QLatin1Char('"'))
                    ++i;
                t.text = s.mid(start, i - start);
                if (i < n && s[i] == QLatin1Char('=')) {
                    t.kind = Token::Option;
                    t.text = t.text.toLower();
                    ++i;
                    if (i < n && s[i] == QLatin1Char('"')) {
                        t.value = quoted(i);
                        t.quotedValue = true;
                    } else {
                        start = i;
                        while (i < n && !s[i].isSpace())
                            ++i;
                        t.value = s.mid(start, i - start);
                    }
                    if (t.text.isEmpty())
                        fail(QStringLiteral("\"=\" without an option name"));
                }
            }
            out.append(t);
        }
        return out;
    }

    double number(const Token& t, const QString& what) const
    {
        bool ok = false;
        // Only a bare word can be a number; a quoted "5" is read as empty and fails. The range is
        // 0 to 2000 mm.
        const double v = (t.kind == Token::Word ? t.text : QString()).toDouble(&ok);
        if (!ok || v < 0 || v > 2000)
            fail(QStringLiteral("%1 must be a number of millimetres, not \"%2\"").arg(what, t.text));
        return v;
    }

private:
    Definition& m_def;
    int m_line;
};

// Matching ignores case and takes both spellings of centre. fail() never returns, so nothing
// follows it.
int alignOf(const LineParser& p, const QString& v)
{
    const QString a = v.toLower();
    if (a == QLatin1String("left"))
        return Qt::AlignLeft;
    if (a == QLatin1String("right"))
        return Qt::AlignRight;
    if (a == QLatin1String("centre") || a == QLatin1String("center"))
        return Qt::AlignHCenter;
    p.fail(QStringLiteral("align must be left, centre or right, not \"%1\"").arg(v));
}

// The rest of a line after its first word (and after the given number of further words).
QString restAfterWords(const QString& line, int words)
{
    // Each pass skips the blanks and then one word. For example, ("on {A.x} = {B.x}", 1) gives
    // "{A.x} = {B.x}". With words = 0 it gives the trimmed line.
    int i = 0;
    const int n = int(line.size());
    for (int w = 0; w < words; ++w) {
        while (i < n && line[i].isSpace())
            ++i;
        while (i < n && !line[i].isSpace())
            ++i;
    }
    return line.mid(i).trimmed();
}

QString firstWord(const QString& s)
{
    const QString t = s.trimmed();
    static const QRegularExpression space(QStringLiteral("\\s"));
    const int sp = int(t.indexOf(space));
    return sp < 0 ? t : t.left(sp);
}

// One statement: its line, its first word (lower case) and the rest.
struct Statement {
    // This refers to the LineParser made for the same line in ParseDefinition, so a Statement
    // lives only for one pass of its loop.
    const LineParser& p;
    int line;
    QString keyword;
    QString rest;

    void needRest(const QString& what) const
    {
        if (rest.isEmpty())
            p.fail(QStringLiteral("\"%1\" needs %2").arg(keyword, what));
    }
};

// The definition as read so far, with the band that statements below a "band" line belong to.
class DefinitionReader {
public:
    explicit DefinitionReader(Definition& d) : m_d(d) {}

    void Report(const Statement& st);
    void Page(const Statement& st);
    void Margins(const Statement& st);
    void Font(const Statement& st);
    void Table(const Statement& st);
    void Formula(const Statement& st);
    void Select(const Statement& st);
    void Sort(const Statement& st);
    void Group(const Statement& st);
    void Band(const Statement& st);
    void Show(const Statement& st);
    void Object(const Statement& st);

private:
    void ReadObjectOptions(const Statement& st, const QVector<Token>& t, int i, ObjectDef& o);

    Definition& m_d;
    // This points into m_d: the fixed bands or an element of groupHeaders or groupFooters. It
    // stays null until the first "band" line, so "show" and object statements before then fail.
    BandDef* m_band = nullptr;
    bool m_anyBand = false;
};

void DefinitionReader::Report(const Statement& st)
{
    const auto t = st.p.tokens(st.rest);
    // Exactly one token is accepted, and it must be quoted.
    if (t.size() != 1 || t[0].kind != Token::Quoted)
        st.p.fail(QStringLiteral("\"report\" needs the title in double quotes"));
    m_d.title = t[0].text;
}

void DefinitionReader::Page(const Statement& st)
{
    const auto t = st.p.tokens(st.rest);
    if (t.isEmpty() || t.size() > 2)
        st.p.fail(QStringLiteral("\"page\" needs a paper size and, optionally, portrait or landscape"));
    const QString size = t[0].text.toLower();
    // Sizes are matched against the lower-cased word, so "A4" and "a4" both work. When none match,
    // the word must be <width>x<height> in millimetres with both at least 20, for example
    // "210x297". The orientation word is optional.
    static const QList<QPair<QString, QPageSize::PageSizeId>> sizes{
        {"a3", QPageSize::A3}, {"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}};
    bool found = false;
    for (const auto& s : sizes)
        if (s.first == size) {
            m_d.pageSize = QPageSize(s.second);
            found = true;
        }
    if (!found) {
        const auto m = QRegularExpression(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)$")).match(size);
        if (!m.hasMatch() || m.captured(1).toDouble() < 20 || m.captured(2).toDouble() < 20)
            st.p.fail(QStringLiteral("unknown paper size \"%1\" (A3, A4, A5, Letter, Legal or <width>x<height> in mm)")
                          .arg(t[0].text));
        m_d.pageSize = QPageSize(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    if (t.size() == 2) {
        const QString o = t[1].text.toLower();
        if (o == QLatin1String("portrait"))
            m_d.orientation = QPageLayout::Portrait;
        else if (o == QLatin1String("landscape"))
            m_d.orientation = QPageLayout::Landscape;
        else
            st.p.fail(QStringLiteral("orientation must be portrait or landscape, not \"%1\"").arg(t[1].text));
    }
}

void DefinitionReader::Margins(const Statement& st)
{
    const auto t = st.p.tokens(st.rest);
    if (t.size() != 4)
        st.p.fail(QStringLiteral("\"margins\" needs four numbers: left, top, right, bottom"));
    // Each margin is checked on its own (0 to 2000 mm). Whether left plus right fits the paper is
    // checked only after the whole file is read.
    m_d.marginLeft = st.p.number(t[0], QStringLiteral("the left margin"));
    m_d.marginTop = st.p.number(t[1], QStringLiteral("the top margin"));
    m_d.marginRight = st.p.number(t[2], QStringLiteral("the right margin"));
    m_d.marginBottom = st.p.number(t[3], QStringLiteral("the bottom margin"));
}

void DefinitionReader::Font(const Statement& st)
{
    const auto t = st.p.tokens(st.rest);
    if (t.size() < 2 || t[0].kind != Token::Quoted)
        st.p.fail(QStringLiteral("\"font\" needs a family in double quotes and a size in points"));
    bool ok = false;
    // Any token kind is read as the size, quoted or not, as long as its text is a number from 4 to
    // 96.
    const double size = t[1].text.toDouble(&ok);
    if (!ok || size < 4 || size > 96)
        st.p.fail(QStringLiteral("font size must be 4 to 96 points, not \"%1\"").arg(t[1].text));
    QFont f(t[0].text);
    f.setPointSizeF(size);
    for (int i = 2; i < t.size(); ++i) {
        const QString w = t[i].text.toLower();
        if (w == QLatin1String("bold"))
            f.setBold(true);
        else if (w == QLatin1String("italic"))
            f.setItalic(true);
        else
            st.p.fail(QStringLiteral("unknown font style \"%1\"").arg(t[i].text));
    }
    // Only the default font at index 0 is replaced. Fonts that objects already derived copied
    // fonts[0] when they were read, so a later "font" line does not change them.
    m_d.fonts[0] = f;
}

void DefinitionReader::Table(const Statement& st)
{
    st.needRest(QStringLiteral("a table name"));
    TableDef t;
    t.line = st.line;
    t.name = firstWord(st.rest);
    // A name in square brackets loses the brackets. The name must start with a letter or
    // underscore.
    if (t.name.startsWith(QLatin1Char('[')) && t.name.endsWith(QLatin1Char(']')))
        t.name = t.name.mid(1, t.name.size() - 2);
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*$"));
    if (!tableName.match(t.name).hasMatch())
        st.p.fail(QStringLiteral("\"%1\" is not a table name").arg(t.name));
    const QString after = restAfterWords(st.rest, 1);
    if (!after.isEmpty()) {
        // After the name comes nothing, or "on" and a join condition. The first table is the
        // report's own, so it cannot take one.
        if (firstWord(after).toLower() != QLatin1String("on"))
            st.p.fail(QStringLiteral("a table is followed by nothing or by \"on\" and the join condition"));
        t.on = restAfterWords(after, 1);
        if (t.on.isEmpty())
            st.p.fail(QStringLiteral("\"on\" needs the join condition"));
        if (m_d.tables.isEmpty())
            st.p.fail(QStringLiteral("the first table is the report's own and cannot be joined"));
    }
    // Names are unique without regard to case, so "Lines" and "LINES" clash.
    for (const TableDef& o : m_d.tables)
        if (o.name.compare(t.name, Qt::CaseInsensitive) == 0)
            st.p.fail(QStringLiteral("table %1 is named twice").arg(t.name));
    m_d.tables.append(t);
}

void DefinitionReader::Formula(const Statement& st)
{
    // The name is letters, digits, "_" or "-", then "=" and the text. For example, "SHOWNO =
    // {Lines.Qty} > 1" gives SHOWNO and "{Lines.Qty} > 1".
    static const QRegularExpression nameAndText(QStringLiteral("^([A-Za-z0-9_-]+)\\s*=\\s*(.*)$"));
    const auto m = nameAndText.match(st.rest);
    if (!m.hasMatch())
        st.p.fail(QStringLiteral("\"formula\" needs a name, \"=\" and the formula"));
    FormulaDef f;
    f.name = m.captured(1);
    f.text = m.captured(2).trimmed();
    f.line = st.line;
    if (f.text.isEmpty())
        st.p.fail(QStringLiteral("formula %1 has no text").arg(f.name));
    for (const FormulaDef& o : m_d.formulas)
        if (o.name.compare(f.name, Qt::CaseInsensitive) == 0)
            st.p.fail(QStringLiteral("formula %1 is defined twice").arg(f.name));
    m_d.formulas.append(f);
}

void DefinitionReader::Select(const Statement& st)
{
    st.needRest(QStringLiteral("a formula"));
    // A report has at most one selection formula.
    if (!m_d.selection.isEmpty())
        st.p.fail(QStringLiteral("the record selection is given twice"));
    m_d.selection = st.rest;
    m_d.selectionLine = st.line;
}

void DefinitionReader::Sort(const Statement& st)
{
    st.needRest(QStringLiteral("a formula"));
    SortDef s;
    s.line = st.line;
    s.key = st.rest;
    const QString w = firstWord(st.rest).toLower();
    // An optional leading asc or desc is taken off the key. "sort desc {Lines.Amount}" is
    // descending on "{Lines.Amount}", while "sort desc" alone leaves an empty key and fails.
    if (w == QLatin1String("desc") || w == QLatin1String("asc")) {
        s.desc = w == QLatin1String("desc");
        s.key = restAfterWords(st.rest, 1);
    }
    if (s.key.isEmpty())
        st.p.fail(QStringLiteral("\"sort\" needs a formula"));
    m_d.sorts.append(s);
}

void DefinitionReader::Group(const Statement& st)
{
    st.needRest(QStringLiteral("a formula"));
    // Groups must come before any band. This also means groupHeaders and groupFooters are never
    // appended to once m_band may point into them.
    if (m_anyBand)
        st.p.fail(QStringLiteral("groups come before the bands"));
    GroupDef g;
    g.line = st.line;
    g.key = st.rest;
    // Any number of leading flags, in any order, are peeled off. "group newpage keep
    // {Lines.Region}" sets both flags and leaves the key "{Lines.Region}".
    for (QString w = firstWord(g.key).toLower();
         w == QLatin1String("newpage") || w == QLatin1String("keep") || w == QLatin1String("repeat");
         w = firstWord(g.key).toLower()) {
        (w == QLatin1String("newpage") ? g.newPage : w == QLatin1String("keep") ? g.keep
                                                                                : g.repeat) = true;
        g.key = restAfterWords(g.key, 1);
    }
    if (g.key.isEmpty())
        st.p.fail(QStringLiteral("\"group\" needs a formula"));
    m_d.groups.append(g);
    BandDef gh, gf;
    gh.kind = BandDef::GroupHeader;
    gf.kind = BandDef::GroupFooter;
    // The level is the count after the append, so the first group is 1. Header and footer vectors
    // stay in step with groups at index level - 1.
    gh.group = gf.group = int(m_d.groups.size());
    m_d.groupHeaders.append(gh);
    m_d.groupFooters.append(gf);
}

void DefinitionReader::Band(const Statement& st)
{
    m_anyBand = true;
    auto t = st.p.tokens(st.rest);
    if (t.isEmpty())
        st.p.fail(QStringLiteral("\"band\" needs its kind"));
    const QString kind = t[0].text.toLower();
    int used = 1;
    if (kind == QLatin1String("reportheader")) {
        m_band = &m_d.reportHeader;
    } else if (kind == QLatin1String("pageheader")) {
        m_band = &m_d.pageHeader;
    } else if (kind == QLatin1String("detail")) {
        m_band = &m_d.detail;
    } else if (kind == QLatin1String("pagefooter")) {
        m_band = &m_d.pageFooter;
    } else if (kind == QLatin1String("reportfooter")) {
        m_band = &m_d.reportFooter;
    } else if (kind == QLatin1String("groupheader") || kind == QLatin1String("groupfooter")) {
        bool ok = false;
        // The level is the second token; it must be an integer from 1 up to the number of groups
        // declared so far.
        const int level = t.size() > 1 ? t[1].text.toInt(&ok) : 0;
        if (!ok || level < 1 || level > m_d.groups.size())
            st.p.fail(QStringLiteral("%1 needs the number of a group declared above (1 to %2)")
                          .arg(t[0].text)
                          .arg(m_d.groups.size()));
        m_band = kind == QLatin1String("groupheader") ? &m_d.groupHeaders[level - 1] : &m_d.groupFooters[level - 1];
        used = 2;
    } else {
        st.p.fail(QStringLiteral("unknown band \"%1\" (reportheader, pageheader, groupheader, detail, "
                                 "groupfooter, pagefooter, reportfooter)")
                      .arg(t[0].text));
    }
    // The present flag catches a second "band" line for the same band, including a repeated group
    // level.
    if (m_band->present)
        st.p.fail(QStringLiteral("band %1 is given twice").arg(t[0].text));
    m_band->present = true;
    m_band->line = st.line;
    // -1 marks "no height given", and settle() in ParseDefinition later computes it from the
    // objects. An explicit height=0 is kept as 0.
    m_band->height = -1;
    for (int i = used; i < t.size(); ++i) {
        if (t[i].kind == Token::Option && t[i].text == QLatin1String("height")) {
            // The option's value is wrapped in a Word token so that number() applies its range
            // check; a quoted height="7" therefore works too.
            Token v;
            v.text = t[i].value;
            m_band->height = st.p.number(v, QStringLiteral("height"));
        } else {
            st.p.fail(QStringLiteral("unknown band option \"%1\"").arg(t[i].text));
        }
    }
}

void DefinitionReader::Show(const Statement& st)
{
    if (!m_band)
        st.p.fail(QStringLiteral("\"show\" belongs under a band"));
    st.needRest(QStringLiteral("a formula"));
    // A band has at most one show formula, and it belongs to the band most recently opened.
    if (!m_band->show.isEmpty())
        st.p.fail(QStringLiteral("the band already has a show formula"));
    m_band->show = st.rest;
    m_band->showLine = st.line;
}

void DefinitionReader::Object(const Statement& st)
{
    if (!m_band)
        st.p.fail(QStringLiteral("\"%1\" belongs under a band").arg(st.keyword));
    const auto t = st.p.tokens(st.rest);
    if (t.size() < 4)
        st.p.fail(QStringLiteral("\"%1\" needs four numbers (millimetres)").arg(st.keyword));
    ObjectDef o;
    o.line = st.line;
    // Only the six object keywords are routed here by kStatements, so anything that is not one of
    // the first five is "box".
    o.kind = st.keyword == QLatin1String("text")    ? ObjectDef::Text
             : st.keyword == QLatin1String("field") ? ObjectDef::Field
             : st.keyword == QLatin1String("sum")   ? ObjectDef::Sum
             : st.keyword == QLatin1String("count") ? ObjectDef::Count
             : st.keyword == QLatin1String("line")  ? ObjectDef::Line
                                                    : ObjectDef::Box;
    o.x = st.p.number(t[0], QStringLiteral("x"));
    o.y = st.p.number(t[1], QStringLiteral("y"));
    // For a line, the third and fourth numbers are its end point, not a size; the messages name
    // them x2 and y2.
    o.w = st.p.number(t[2], o.kind == ObjectDef::Line ? QStringLiteral("x2") : QStringLiteral("width"));
    o.h = st.p.number(t[3], o.kind == ObjectDef::Line ? QStringLiteral("y2") : QStringLiteral("height"));
    o.align = Qt::AlignLeft;
    int i = 4;
    // Text needs a quoted string at token 4. Field and sum need a reference there. Count takes one
    // only if a reference is present, so a bare "count x y w h" is allowed.
    if (o.kind == ObjectDef::Text) {
        if (i >= t.size() || t[i].kind != Token::Quoted)
            st.p.fail(QStringLiteral("\"text\" needs its text in double quotes after the four numbers"));
        o.text = t[i++].text;
    } else if (o.kind == ObjectDef::Field || o.kind == ObjectDef::Sum ||
               (o.kind == ObjectDef::Count && i < t.size() && t[i].kind == Token::Ref)) {
        if (i >= t.size() || t[i].kind != Token::Ref)
            st.p.fail(QStringLiteral("\"%1\" needs a reference such as {Table.Field} or {@FORMULA}").arg(st.keyword));
        o.text = t[i++].text;
        const Ref r = ParseRef(o.text);
        if (r.kind == Ref::Invalid)
            st.p.fail(QStringLiteral("%1 is not a reference ({Table.Field}, {@FORMULA}, {PageNumber}, "
                                     "{TotalPages}, {PageNofM}, {PrintDate} or {RecordNumber})")
                          .arg(o.text));
        // Specials such as {PageNumber} may only be shown by a field.
        if (r.kind == Ref::Special && o.kind != ObjectDef::Field)
            st.p.fail(QStringLiteral("%1 cannot be summed or counted").arg(o.text));
    }
    // Sum and count are refused in the detail band, wherever their reference came from.
    if ((o.kind == ObjectDef::Sum || o.kind == ObjectDef::Count) && m_band->kind == BandDef::Detail)
        st.p.fail(QStringLiteral("\"%1\" belongs in a header or footer").arg(st.keyword));
    ReadObjectOptions(st, t, i, o);
    m_band->objects.append(o);
}

// The words and options after an object's numbers (and its text or reference), from token i:
// style, alignment, format, condition, pen width; a changed font is added to the fonts once.
void DefinitionReader::ReadObjectOptions(const Statement& st, const QVector<Token>& t, int i, ObjectDef& o)
{
    // Options change a copy of the current default font. It is stored, and the object given its
    // index, only when a font option was used.
    QFont f = m_d.fonts[0];
    bool fontChanged = false;
    for (; i < t.size(); ++i) {
        const Token& tk = t[i];
        // Lines and boxes accept no font, alignment or format options; for them only if= and
        // width= apply.
        const bool textual = o.kind != ObjectDef::Line && o.kind != ObjectDef::Box;
        if (tk.kind == Token::Word && textual && (tk.text.toLower() == QLatin1String("bold") || tk.text.toLower() == QLatin1String("italic"))) {
            (tk.text.toLower() == QLatin1String("bold")) ? f.setBold(true) : f.setItalic(true);
            fontChanged = true;
        } else if (tk.kind == Token::Word && tk.text.toLower() == QLatin1String("grow") &&
                   o.kind == ObjectDef::Field) {
            o.grow = true;
        } else if (tk.kind == Token::Option && textual && tk.text == QLatin1String("font")) {
            f.setFamily(tk.value);
            fontChanged = true;
        } else if (tk.kind == Token::Option && textual && tk.text == QLatin1String("size")) {
            bool ok = false;
            const double s = tk.value.toDouble(&ok);
            if (!ok || s < 4 || s > 96)
                st.p.fail(QStringLiteral("font size must be 4 to 96 points, not \"%1\"").arg(tk.value));
            f.setPointSizeF(s);
            fontChanged = true;
        } else if (tk.kind == Token::Option && textual && tk.text == QLatin1String("align")) {
            o.align = alignOf(st.p, tk.value);
        } else if (tk.kind == Token::Option && textual && o.kind != ObjectDef::Text &&
                   tk.text == QLatin1String("format")) {
            o.format = tk.value;
        } else if (tk.kind == Token::Option && tk.text == QLatin1String("if")) {
            const Ref r = ParseRef(tk.value);
            if (r.kind != Ref::Field && r.kind != Ref::Formula)
                st.p.fail(QStringLiteral("if= needs a field or formula such as {@SHOWNO}, not \"%1\"").arg(tk.value));
            o.when = tk.value;
        } else if (tk.kind == Token::Option && !textual && tk.text == QLatin1String("width")) {
            bool ok = false;
            o.penWidth = tk.value.toDouble(&ok);
            if (!ok || o.penWidth <= 0 || o.penWidth > 10)
                st.p.fail(QStringLiteral("line width must be a number of millimetres, not \"%1\"").arg(tk.value));
        } else {
            // Any other word or option fails, including one valid for another kind, such as
            // format= on text or grow on a sum.
            st.p.fail(QStringLiteral("unknown option \"%1\" for %2")
                          .arg(tk.kind == Token::Option ? tk.text + QLatin1Char('=') : tk.text, st.keyword));
        }
    }
    // An equal font already in the list is reused, the last match winning; otherwise the font is
    // appended. Two objects both marked bold at size 7 therefore share one index.
    if (fontChanged) {
        int idx = -1;
        for (int k = 0; k < m_d.fonts.size(); ++k)
            if (m_d.fonts[k] == f)
                idx = k;
        if (idx < 0) {
            idx = int(m_d.fonts.size());
            m_d.fonts.append(f);
        }
        o.font = idx;
    }
}

using Handler = void (DefinitionReader::*)(const Statement&);
// Keywords are lower case and are matched against the lower-cased first word, so statements ignore
// case.
const std::pair<const char*, Handler> kStatements[] = {
    {"report", &DefinitionReader::Report},
    {"page", &DefinitionReader::Page},
    {"margins", &DefinitionReader::Margins},
    {"font", &DefinitionReader::Font},
    {"table", &DefinitionReader::Table},
    {"formula", &DefinitionReader::Formula},
    {"select", &DefinitionReader::Select},
    {"sort", &DefinitionReader::Sort},
    {"group", &DefinitionReader::Group},
    {"band", &DefinitionReader::Band},
    {"show", &DefinitionReader::Show},
    {"text", &DefinitionReader::Object},
    {"field", &DefinitionReader::Object},
    {"sum", &DefinitionReader::Object},
    {"count", &DefinitionReader::Object},
    {"line", &DefinitionReader::Object},
    {"box", &DefinitionReader::Object},
};

} // namespace

Definition ParseDefinition(const QString& text, const QString& fileName)
{
    Definition d;
    d.fileName = fileName;
    // Index 0 starts as DejaVu Sans at 9 pt; a "font" statement replaces it.
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(9);
    d.fonts.append(base);

    // The fixed bands get their kinds here. Group bands get theirs when each "group" line is read.
    d.reportHeader.kind = BandDef::ReportHeader;
    d.pageHeader.kind = BandDef::PageHeader;
    d.detail.kind = BandDef::Detail;
    d.pageFooter.kind = BandDef::PageFooter;
    d.reportFooter.kind = BandDef::ReportFooter;
    DefinitionReader reader(d);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int ln = 0; ln < lines.size(); ++ln) {
        QString raw = lines[ln];
        // The trailing "\r" is dropped so files with CRLF endings read the same. Line numbers in
        // messages are ln + 1, counting from 1.
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        // Blank lines and lines whose first non-blank character is "#" are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        LineParser p(d, ln + 1);
        const Statement st{p, ln + 1, firstWord(line).toLower(), restAfterWords(line, 1)};
        const auto handler = std::find_if(std::begin(kStatements), std::end(kStatements),
                                          [&](const auto& h) { return st.keyword == QLatin1String(h.first); });
        if (handler == std::end(kStatements))
            p.fail(QStringLiteral("unknown statement \"%1\"").arg(firstWord(line)));
        (reader.*(handler->second))(st);
    }

    auto failAt = [&](int line, const QString& what) -> void {
        throw ReportError(QStringLiteral("%1: %2").arg(d.where(line), what));
    };
    if (d.tables.isEmpty())
        failAt(0, QStringLiteral("the report names no table"));
    // At least one of detail, report header or page header must be given; footers alone are not
    // enough.
    if (!d.detail.present && !d.reportHeader.present && !d.pageHeader.present)
        failAt(0, QStringLiteral("the report has no bands"));
    // Only the width of the paper size is compared with the left and right margins; the top and
    // bottom are not checked here.
    if (d.marginLeft + d.marginRight >= d.pageSize.size(QPageSize::Millimeter).width())
        failAt(0, QStringLiteral("the margins leave no room on the page"));

    // Band heights default to what their objects need.
    auto settle = [&](BandDef& b) {
        // An explicit height is kept. Otherwise the height is the lowest bottom edge of the band's
        // objects, taking the larger of y and y2 for a line: a field at y=1 with h=5 gives 6, and
        // a band with no objects gets 0.
        if (b.height >= 0)
            return;
        double h = 0;
        for (const ObjectDef& o : b.objects)
            h = std::max(h, o.kind == ObjectDef::Line ? std::max(o.y, o.h) : o.y + o.h);
        b.height = h;
    };
    for (BandDef* b : {&d.reportHeader, &d.pageHeader, &d.detail, &d.pageFooter, &d.reportFooter})
        settle(*b);
    for (BandDef& b : d.groupHeaders)
        settle(b);
    for (BandDef& b : d.groupFooters)
        settle(b);
    return d;
}

} // namespace report
