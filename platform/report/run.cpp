// Running a report: the tables are read through the database layer in one Jet SQL query (fields,
// formulas, group keys and show formulas as its columns, the record selection as its WHERE),
// and the records are laid out band by band into pages.
#include "definition.h"
#include "refs.h"
#include "report.h"

#include "db/db.h"
#include "vb/vb.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextStream>

#include <functional>

namespace report {

namespace {

// A value a band object or formula needs: a column of the query, or one value for every record.
struct Value {
    // A column of -1 means the value is the constant below and is the same for every record. at()
    // then returns the constant without touching the records.
    int column = -1;
    vb::Variant constant;
};

// The records read, kept compactly: a run over the whole history holds a million of them. Each
// value is its type and number, or a text kept once however many records share it.
class Records {
public:
    // Clears what an earlier read left, so the same object can be filled again; columns must match
    // the number of values each appended row will give.
    void start(int columns)
    {
        m_columns = columns;
        m_cells.clear();
        m_texts.clear();
        m_count = 0;
    }
    // Takes exactly m_columns values from the row, in column order. They land after the previous
    // row's cells, which keeps the row-by-row layout that at() indexes.
    void append(const db::RowView& row)
    {
        for (int i = 0; i < m_columns; ++i)
            m_cells.push_back(cell(row.Value(i)));
        ++m_count;
    }
    // Reading done: the look-up of texts is not needed for laying out.
    void finish()
    {
        // Called once after the last append. The index is only looked up while appending, so it is
        // dropped here; the cell and text storage is trimmed to its size.
        m_textIndex = {};
        m_cells.shrink_to_fit();
        m_texts.squeeze();
    }
    int size() const { return m_count; }
    // The row and column are not checked here; Runner::at() keeps rows in range. The position is
    // worked out in size_t, so a large row times the column count does not overflow int.
    vb::Variant at(int row, int column) const
    {
        const Cell& c = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
        switch (c.type) {
        case vb::VarType::Empty:
            return vb::Variant();
        case vb::VarType::Null:
            return vb::Variant::null();
        case vb::VarType::Boolean:
            return vb::Variant(c.whole != 0);
        case vb::VarType::Long:
            return vb::Variant(c.whole);
        case vb::VarType::Double:
            return vb::Variant(c.real);
        case vb::VarType::Date:
            return vb::Variant::fromDate(c.real);
        case vb::VarType::Text:
            // Text leaves the switch: its whole field holds an index into m_texts.
            break;
        }
        return vb::Variant(m_texts[qsizetype(c.whole)]);
    }

private:
    // The type says which union member counts. whole holds 0 for Empty and Null, 0 or 1 for
    // Boolean, the number for Long, and the m_texts index for Text. real holds the number for
    // Double and the date serial for Date.
    struct Cell {
        vb::VarType type = vb::VarType::Empty;
        union {
            int64_t whole;
            double real;
        };
    };
    // Example: if "Leeds" is first seen in record 3, it is given index 0 there. In record 9 the
    // look-up finds it, so only the index 0 is stored again.
    Cell cell(const vb::Variant& v)
    {
        Cell c;
        c.type = v.type();
        switch (v.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            c.whole = 0;
            break;
        case vb::VarType::Boolean:
            c.whole = v.toBool() ? 1 : 0;
            break;
        case vb::VarType::Long:
            c.whole = v.toLong();
            break;
        case vb::VarType::Double:
            c.real = v.toDouble();
            break;
        case vb::VarType::Date:
            c.real = v.toDateSerial();
            break;
        case vb::VarType::Text: {
            const QString t = v.toString();
            auto it = m_textIndex.constFind(t);
            if (it == m_textIndex.constEnd()) {
                it = m_textIndex.insert(t, m_texts.size());
                m_texts.append(t);
            }
            c.whole = it.value();
            break;
        }
        }
        return c;
    }

    int m_columns = 0;
    int m_count = 0;
    std::vector<Cell> m_cells;
    QStringList m_texts;
    QHash<QString, qsizetype> m_textIndex;
};

// columns and index stay in step, so index[columns[i]] == i. The records keep their values in the
// same column order, and sql() names them c0, c1 and so on.
struct Query {
    QStringList columns; // Jet SQL expressions
    QHash<QString, int> index; // expression -> column
    Records rows;
};

// A server database is there when its name is one; its tables are found or not at the open.
bool DatabaseExists(const QString& location) { return db::IsServerName(location) || QFileInfo::exists(location); }

// Server names match only as identical text. Files are compared by absolute path, so "a.mdb" and
// "./a.mdb" are the same database.
bool SameDatabase(const QString& a, const QString& b)
{
    if (db::IsServerName(a) || db::IsServerName(b))
        return a == b;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Gives "[name] AS [name]" for a table in the main database. For a table elsewhere it inserts " IN
// " followed by the location as db::SqlText renders it. The alias keeps the table name, so
// formulas refer to it the same way wherever it lives.
QString sourceOf(const TableDef& t, const QString& mainFile)
{
    QString s = QStringLiteral("[%1]").arg(t.name);
    if (!SameDatabase(t.location, mainFile))
        s += QStringLiteral(" IN %1").arg(db::SqlText(t.location));
    return s + QStringLiteral(" AS [%1]").arg(t.name);
}

// Records read or laid out between two calls of the watcher.
constexpr long kRowsPerTell = 256;
// The texts a grown object keeps the measure of, at most.
constexpr qsizetype kMeasuredTexts = 262144;

// Used once per run. run() must keep its order: open() fills columnsOf and from, which expand(),
// checkFields() and sql() need. plan() registers the query columns, where and orderBy. fetch()
// reads the records, and layout() places them.
class Runner {
public:
    Runner(const Definition& d, const RunWatcher& w, db::Database* given) : def(d), watcher(w), conn(given) {}

    std::shared_ptr<Document> run()
    {
        open();
        plan();
        fetch();
        return layout();
    }

private:
    // Every fault names its place in the report through def.where(line), in the form "place:
    // message".
    [[noreturn]] void fail(int line, const QString& what) const
    {
        throw ReportError(QStringLiteral("%1: %2").arg(def.where(line), what));
    }

    // The watcher answers false to ask for a stop. The throw then unwinds whichever stage is
    // running, whether reading or laying out.
    void tell()
    {
        if (watcher && !watcher(progress))
            throw RunStopped();
    }

    // ---- Tables --------------------------------------------------------------------------------
    void open()
    {
        for (const TableDef& t : def.tables)
            if (t.location.isEmpty())
                fail(t.line, QStringLiteral("table %1 is not pointed at a database file").arg(t.name));
        // The first table's database is the main file. The connection is opened on it, and other
        // databases are reached through IN in sourceOf().
        mainFile = def.tables[0].location;
        if (!DatabaseExists(mainFile))
            fail(def.tables[0].line, QStringLiteral("the database file %1 cannot be found").arg(mainFile));
        try {
            // A given connection is used as it is and not owned. Otherwise one is opened here and
            // kept alive by owned for the run.
            if (!conn) {
                owned = db::Database::Open(mainFile);
                conn = owned.get();
            }
        } catch (const std::exception& e) {
            fail(def.tables[0].line, QStringLiteral("the database file %1 cannot be opened: %2")
                                         .arg(mainFile, QString::fromUtf8(e.what())));
        }
        for (const TableDef& t : def.tables) {
            if (!DatabaseExists(t.location))
                fail(t.line, QStringLiteral("the database file %1 of table %2 cannot be found").arg(t.location, t.name));
            QSet<QString> cols;
            try {
                // WHERE 1 = 0 fetches no records but still returns the field list. Names are kept
                // upper-case, so field checks ignore case.
                auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(sourceOf(t, mainFile)));
                for (db::Field& f : rs->Fields())
                    cols.insert(f.Name().toUpper());
            } catch (const std::exception&) {
                fail(t.line, QStringLiteral("table %1 is not found in %2").arg(t.name, t.location));
            }
            columnsOf.insert(t.name.toUpper(), cols);
        }
        from = sourceOf(def.tables[0], mainFile);
        // Each further joined table wraps the FROM built so far in parentheses, the nested form
        // Jet SQL takes for several joins. Example: "A LEFT JOIN B ON x" becomes "(A LEFT JOIN B
        // ON x) LEFT JOIN C ON y".
        int joins = 0;
        for (int i = 1; i < def.tables.size(); ++i) {
            const TableDef& t = def.tables[i];
            if (t.on.isEmpty())
                continue;
            // columnsOf is complete for every table by now, so a field named in a join condition
            // is checked like any other.
            const Expansion on = expand(t.on, t.line);
            if (joins++ > 0)
                from = QLatin1Char('(') + from + QLatin1Char(')');
            from += QStringLiteral(" LEFT JOIN %1 ON %2").arg(sourceOf(t, mainFile), on.sql);
        }
        // Tables without a join condition are added after all joins as comma items, so each one
        // multiplies the records by its own.
        for (int i = 1; i < def.tables.size(); ++i)
            if (def.tables[i].on.isEmpty())
                from += QStringLiteral(", ") + sourceOf(def.tables[i], mainFile);
    }

    Expansion expand(const QString& text, int line)
    {
        Expansion e = ExpandFormula(def, text, line);
        // A formula naming a field that the table does not have fails at that field's line, before
        // any query is run.
        checkFields(e);
        return e;
    }

    void checkFields(const Expansion& e)
    {
        for (const FieldUse& f : e.fields)
            if (!columnsOf.value(f.table.toUpper()).contains(f.field.toUpper()))
                fail(f.line, QStringLiteral("unknown field {%1.%2}: table %1 has no field %2").arg(f.table, f.field));
    }

    // ---- The query -------------------------------------------------------------------------------
    Value value(const Expansion& e, int line)
    {
        // A formula that uses fields becomes a query column, shared by text: two objects with the
        // same expanded SQL read one column. A formula without fields is worked out once, here, by
        // a FROM-less SELECT; if it gives no record, the value is Null.
        checkFields(e);
        Value v;
        if (e.usesFields) {
            auto it = query.index.find(e.sql);
            if (it == query.index.end()) {
                it = query.index.insert(e.sql, int(query.columns.size()));
                query.columns.append(e.sql);
                columnLines.append(line);
            }
            v.column = it.value();
            return v;
        }
        try {
            auto rs = conn->OpenRecordset(QStringLiteral("SELECT %1 AS v").arg(e.sql));
            v.constant = rs->Eof() ? vb::Variant::null() : rs->Fields()[0].Value();
        } catch (const std::exception& ex) {
            fail(line, QStringLiteral("the formula cannot be worked out: %1").arg(QString::fromUtf8(ex.what())));
        }
        return v;
    }

    void planBand(const BandDef& b)
    {
        // A band that is not present gets no plan. shown() returns false for it before any plan is
        // looked up.
        if (!b.present)
            return;
        BandPlan bp;
        bp.code = b.code();
        if (!b.show.isEmpty())
            bp.show = value(expand(b.show, b.showLine), b.showLine);
        // values, whens and specials each get one entry per object, in object order. Index k
        // therefore matches b.objects[k] in emitBand().
        for (const ObjectDef& o : b.objects) {
            bp.specials.append(o.kind == ObjectDef::Field && ParseRef(o.text).kind == Ref::Special ? ParseRef(o.text).name : QString());
            Value v;
            // Texts, boxes, lines, specials and objects with no text keep a Value with column -1
            // and an Empty constant.
            if ((o.kind == ObjectDef::Field || o.kind == ObjectDef::Sum || o.kind == ObjectDef::Count) &&
                !o.text.isEmpty() && ParseRef(o.text).kind != Ref::Special) {
                // A formula that cannot be worked out is blamed on its own line.
                const int line = ParseRef(o.text).kind == Ref::Formula ? FormulaLine(def, o.text) : o.line;
                v = value(ExpandRef(def, o.text, o.line), line);
            }
            bp.values.append(v);
            Value w;
            if (!o.when.isEmpty()) {
                const int line = ParseRef(o.when).kind == Ref::Formula ? FormulaLine(def, o.when) : o.line;
                w = value(ExpandRef(def, o.when, o.line), line);
            } else {
                // No if= condition: a constant true, so isTrue() always shows the object.
                w.constant = vb::Variant(true);
            }
            bp.whens.append(w);
        }
        // Plans are keyed by the address of the band inside def, so def must not change while the
        // runner lives.
        plans.insert(&b, bp);
    }

    void plan()
    {
        // Group keys are registered first, so their columns come before those of any band.
        for (const GroupDef& g : def.groups)
            groupKeys.append(value(expand(g.key, g.line), g.line));
        for (const BandDef* b : {&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter, &def.reportFooter})
            planBand(*b);
        for (const BandDef& b : def.groupHeaders)
            planBand(b);
        for (const BandDef& b : def.groupFooters)
            planBand(b);
        if (!def.selection.isEmpty())
            where = expand(def.selection, def.selectionLine).sql;
        // Group keys lead the ORDER BY and sorts follow. This keeps the records of each group
        // adjacent, which the group ranges in layout() rely on.
        for (const GroupDef& g : def.groups)
            orderBy.append(expand(g.key, g.line).sql);
        for (const SortDef& s : def.sorts)
            orderBy.append(expand(s.key, s.line).sql + (s.desc ? QStringLiteral(" DESC") : QString()));
    }

    // Example: columns {"[A].[x]", "[A].[y]*2"} give "SELECT [A].[x] AS c0, [A].[y]*2 AS c1 FROM
    // …". Add WHERE and ORDER BY when set.
    QString sql(const QStringList& cols, const QString& whereText, const QStringList& order) const
    {
        QStringList items;
        for (int i = 0; i < cols.size(); ++i)
            items.append(QStringLiteral("%1 AS c%2").arg(cols[i]).arg(i));
        // With no columns the statement still needs one item. The records then carry zero values,
        // and only their count drives the layout.
        if (items.isEmpty())
            items.append(QStringLiteral("1 AS c0"));
        QString s = QStringLiteral("SELECT %1 FROM %2").arg(items.join(QStringLiteral(", ")), from);
        if (!whereText.isEmpty())
            s += QStringLiteral(" WHERE ") + whereText;
        if (!order.isEmpty())
            s += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        return s;
    }

    void fetch()
    {
        try {
            // One pass, in order: a recordset would keep every row's key and values besides.
            query.rows.start(int(query.columns.size()));
            // Every 256th record read, the watcher is asked whether to go on.
            conn->ReadRows(sql(query.columns, where, orderBy), {}, [&](const db::RowView& r) {
                query.rows.append(r);
                if (++progress.rowsRead % kRowsPerTell == 0)
                    tell();
            });
            query.rows.finish();
        } catch (const RunStopped&) {
            // A stop asked for by the watcher passes up untouched instead of being blamed on a
            // formula.
            throw;
        } catch (const std::exception& e) {
            // A read ended by a stop is no fault of the report's.
            tell();
            blame(QString::fromUtf8(e.what()));
        }
    }

    // The query failed: find the formula at fault by trying each on its own.
    [[noreturn]] void blame(const QString& message)
    {
        auto tryOne = [&](const QString& col, const QString& whereText, const QString& order, int line) {
            try {
                conn->OpenRecordset(sql(col.isEmpty() ? QStringList() : QStringList{col},
                                        whereText.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(%1) AND 1 = 0").arg(whereText),
                                        order.isEmpty() ? QStringList() : QStringList{order}));
            } catch (const std::exception& e) {
                fail(line, QStringLiteral("the formula cannot be worked out: %1").arg(QString::fromUtf8(e.what())));
            }
        };
        for (int i = 0; i < query.columns.size(); ++i)
            tryOne(query.columns[i], QString(), QString(), columnLines[i]);
        if (!def.selection.isEmpty())
            tryOne(QString(), where, QString(), def.selectionLine);
        for (int i = 0; i < def.sorts.size(); ++i)
            tryOne(QString(), QString(), ExpandFormula(def, def.sorts[i].key, def.sorts[i].line).sql, def.sorts[i].line);
        for (const TableDef& t : def.tables)
            if (!t.on.isEmpty())
                tryOne(QString(), QString(), QString(), t.line);
        fail(0, QStringLiteral("the report's tables cannot be read: %1").arg(message));
    }

    // ---- Layout ------------------------------------------------------------------------------------
    struct BandPlan {
        QString code;
        Value show;
        QVector<Value> values; // per object
        QVector<Value> whens; // per object: its if= condition
        QStringList specials; // per object: the special field it shows ("RecordNumber", ...), or ""
    };

    // Null and Empty count as false; anything else goes by its boolean value.
    static bool isTrue(const vb::Variant& v) { return !v.isNullOrEmpty() && v.toBool(); }

    vb::Variant at(const Value& v, int row) const
    {
        // A constant needs no record, so it answers even when there are no records at all.
        if (v.column < 0)
            return v.constant;
        // Rows outside the records give Null. For example, the report footer is placed at row n -
        // 1, which is -1 when nothing was read.
        if (row < 0 || row >= query.rows.size())
            return vb::Variant::null();
        return query.rows.at(row, v.column);
    }

    // Null and Empty match each other and nothing else. If either side is text, the two are
    // compared as text ignoring case, so "leeds" and "Leeds" are one group. Otherwise they are
    // compared as numbers, so Long 3 and Double 3.0 match.
    static bool sameValue(const vb::Variant& a, const vb::Variant& b)
    {
        if (a.isNullOrEmpty() || b.isNullOrEmpty())
            return a.isNullOrEmpty() == b.isNullOrEmpty();
        if (a.type() == vb::VarType::Text || b.type() == vb::VarType::Text)
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
        return a.toDouble() == b.toDouble();
    }

    // Rows i and j are in the same group of level L (0-based) and of every outer level.
    bool sameGroup(int L, int i, int j) const
    {
        // The outer levels are checked too. A change of an outer key therefore starts a new inner
        // group even when the inner key repeats.
        for (int k = 0; k <= L; ++k)
            if (!sameValue(at(groupKeys[k], i), at(groupKeys[k], j)))
                return false;
        return true;
    }

    QString text(const ObjectDef& o, const vb::Variant& v) const
    {
        if (v.isNullOrEmpty())
            return QString();
        // Without a format the value's own text form is used; with one, it goes through
        // vb::Format.
        return o.format.isEmpty() ? v.toString() : vb::Format(v, o.format);
    }

    // At the fixed 1200 dpi, 25.4 mm is 1200 px.
    double mmToPx(double mm) const { return mm * measureDpi / 25.4; }

    // What a grown object's text needs, in mm. Measuring lays the text out, most of a long run's
    // time; a report over the whole history shows the same addresses many times over.
    double needed(const ObjectDef& o, const QString& text) const
    {
        // The cache is kept per object, because each object has its own width, font and alignment.
        // The function is const but fills measured, which is mutable.
        QHash<QString, double>& known = measured[&o];
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return found.value();
        // The text is wrapped to the object's width on the 1200 dpi image. Heights therefore do
        // not depend on the screen, and the 1e6 tall rectangle puts no limit on height.
        QFontMetricsF fm(def.fonts[o.font], &measureDevice);
        const QRectF r = fm.boundingRect(QRectF(0, 0, mmToPx(o.w), 1e6), Qt::TextWordWrap | o.align, text);
        const double mm = r.height() * 25.4 / measureDpi;
        // When the cache reaches 262144 texts it is emptied whole, which bounds its memory on long
        // runs.
        if (known.size() >= kMeasuredTexts)
            known.clear();
        known.insert(text, mm);
        return mm;
    }

    // The band grows to the lowest bottom of any grown object that has text. Example: a 10 mm band
    // with an object at y 4, 5 mm tall, whose text needs 12 mm, becomes 4 + 12 = 16 mm tall.
    double grownHeight(const BandDef& b, const QStringList& texts) const
    {
        double h = b.height;
        for (int k = 0; k < b.objects.size(); ++k) {
            const ObjectDef& o = b.objects[k];
            if (o.grow && !texts[k].isEmpty())
                h = std::max(h, o.y + std::max(o.h, needed(o, texts[k])));
        }
        return h;
    }

    struct Special {
        // The page and the item on it whose text is put in after layout, when the page count is
        // known.
        int page, item;
        QString name;
        QString format;
    };

    // A sum or count of a page header: known once the page's records are.
    struct PageTotal {
        // Page and item index of a total shown in a page header, filled in by finishPage().
        int page, item;
        const ObjectDef* object;
        const Value* value;
    };

    // The row range is clamped to the records. An empty range, such as 0 to -1, gives a sum of 0
    // or a count of 0. A sum skips Null and Empty values.
    QString total(const ObjectDef& o, const Value& v, int from, int to) const
    {
        const int n = int(query.rows.size());
        if (o.kind == ObjectDef::Sum) {
            double sum = 0;
            for (int r = std::max(0, from); r <= to && r < n; ++r) {
                const vb::Variant x = at(v, r);
                if (!x.isNullOrEmpty())
                    sum += x.toDouble();
            }
            return text(o, vb::Variant(sum));
        }
        int count = 0;
        for (int r = std::max(0, from); r <= to && r < n; ++r)
            if (v.column < 0 && o.text.isEmpty() ? true : !at(v, r).isNullOrEmpty())
                ++count;
        return text(o, vb::Variant(count));
    }

    std::shared_ptr<Document> layout()
    {
        auto doc = std::make_shared<Document>();
        const auto shapes = PageItems::NewShapes();
        doc->title = def.title.isEmpty() ? QFileInfo(def.fileName).completeBaseName() : def.title;
        doc->layout = QPageLayout(def.pageSize, def.orientation, QMarginsF());
        doc->fonts = def.fonts;
        // The paper size in millimetres. The pages have no margins of their own; the report's
        // margins are added to every position instead.
        const QSizeF paper = doc->layout.fullRect(QPageLayout::Millimeter).size();
        measureDevice = QImage(8, 8, QImage::Format_RGB32);
        // Dots per metre: 1200 / 0.0254 ≈ 47244, so the image measures as 1200 dpi.
        measureDevice.setDotsPerMeterX(int(measureDpi / 0.0254));
        measureDevice.setDotsPerMeterY(int(measureDpi / 0.0254));

        const int n = int(query.rows.size());
        const int G = int(def.groups.size());
        // The lowest point a body band may reach. Example: 297 mm paper, a 10 mm bottom margin and
        // an 8 mm page footer give 279 mm.
        const double limit = paper.height() - def.marginBottom - (def.pageFooter.present ? def.pageFooter.height : 0);
        double y = 0;
        bool bodyStarted = false;
        int curRow = 0, lastRowOnPage = 0;
        // -1 and -2 mean no detail record yet on this page; finishPage() turns that into the empty
        // range 0 to -1.
        int pageFrom = -1, pageTo = -2; // the detail records of the page
        QVector<Special> specials;
        QVector<PageTotal> pageTotals;
        QVector<int> openGroup(G, -1); // the first record of the group open at each level

        auto shown = [&](const BandDef& b, int row) {
            if (!b.present)
                return false;
            const BandPlan& bp = plans[&b];
            if (b.show.isEmpty())
                return true;
            const vb::Variant v = at(bp.show, row);
            return !v.isNullOrEmpty() && v.toBool();
        };

        // Works in two passes. The first works out every object's text and if= condition, because
        // the band's height depends on all grown texts. The second places the items at that
        // height. Returns the height, so the caller moves y down by it.
        auto emitBand = [&](const BandDef& b, int row, int from, int to, double top) -> double {
            const BandPlan& bp = plans[&b];
            Page& page = doc->pages.last();
            QStringList texts;
            QVector<bool> on;
            for (int k = 0; k < b.objects.size(); ++k) {
                const ObjectDef& o = b.objects[k];
                const Value& v = bp.values[k];
                on.append(isTrue(at(bp.whens[k], row)));
                QString t;
                switch (o.kind) {
                case ObjectDef::Text:
                    t = o.text;
                    break;
                case ObjectDef::Field:
                    // RecordNumber shows the 1-based position of the record, and nothing when
                    // there are no records.
                    if (bp.specials[k] == QLatin1String("RecordNumber"))
                        t = n > 0 ? text(o, vb::Variant(row + 1)) : QString();
                    else
                        t = text(o, at(v, row));
                    break;
                case ObjectDef::Sum:
                case ObjectDef::Count:
                    t = total(o, v, from, to);
                    break;
                default:
                    break;
                }
                // An object switched off by its condition keeps an empty text, so it does not grow
                // the band.
                texts.append(on.last() ? t : QString());
            }
            const double h = grownHeight(b, texts);
            for (int k = 0; k < b.objects.size(); ++k) {
                const ObjectDef& o = b.objects[k];
                if (!on[k])
                    continue;
                // A page header is laid out before the page's records are known. Its totals are
                // noted here and rewritten by finishPage().
                if (b.kind == BandDef::PageHeader && (o.kind == ObjectDef::Sum || o.kind == ObjectDef::Count))
                    pageTotals.append({int(doc->pages.size()) - 1, int(page.items.size()), &o, &bp.values[k]});
                PageItem it;
                it.band = bp.code;
                it.font = o.font;
                it.align = o.align;
                it.penWidth = o.penWidth;
                const double x = def.marginLeft + o.x;
                if (o.kind == ObjectDef::Line) {
                    it.kind = PageItem::Line;
                    // For a line, x/y is the start and w/h is the end point, both offset by the
                    // margin and band top, rather than a size.
                    it.rect = QRectF(QPointF(x, top + o.y), QPointF(def.marginLeft + o.w, top + o.h));
                } else {
                    it.kind = o.kind == ObjectDef::Box ? PageItem::Box : PageItem::Text;
                    double oh = o.h;
                    if (o.grow)
                        oh = std::max(o.h, h - o.y);
                    it.rect = QRectF(x, top + o.y, o.w, oh);
                    it.text = texts[k];
                    it.wrap = o.grow;
                    // Specials other than RecordNumber are noted and filled in after the whole
                    // layout.
                    if (!bp.specials[k].isEmpty() && bp.specials[k] != QLatin1String("RecordNumber"))
                        specials.append({int(doc->pages.size()) - 1, int(page.items.size()), bp.specials[k], o.format});
                }
                page.items.append(it);
            }
            return h;
        };

        // Group ranges: the first and last row of the group each row belongs to, per level.
        QVector<QVector<int>> first(G, QVector<int>(n)), last(G, QVector<int>(n));
        for (int L = 0; L < G; ++L) {
            for (int i = 0; i < n; ++i)
                first[L][i] = (i > 0 && sameGroup(L, i - 1, i)) ? first[L][i - 1] : i;
            for (int i = n - 1; i >= 0; --i)
                last[L][i] = (i < n - 1 && sameGroup(L, i, i + 1)) ? last[L][i + 1] : i;
        }

        auto finishPage = [&]() {
            // With no detail record on the page, the totals get the range -1 to -1, which counts
            // nothing.
            const int from = pageFrom, to = pageFrom < 0 ? -1 : pageTo;
            // The page footer is set at a fixed place above the bottom margin. Its formulas use
            // the last record placed on the page.
            if (shown(def.pageFooter, lastRowOnPage))
                emitBand(def.pageFooter, lastRowOnPage, from, to, paper.height() - def.marginBottom - def.pageFooter.height);
            for (const PageTotal& t : pageTotals)
                doc->pages[t.page].items.setText(t.item, total(*t.object, *t.value, from, to));
            pageTotals.clear();
            doc->pages.last().items.squeeze();
        };
        // Declared here but set later, because place and startPage call each other through
        // finishPage and emitBand.
        std::function<void(const BandDef&, int, int, int)> place;
        auto startPage = [&]() {
            doc->pages.append(Page(shapes));
            progress.pagesMade = int(doc->pages.size());
            tell();
            y = def.marginTop;
            pageFrom = -1;
            pageTo = -2;
            // The report header appears only on the first page, and it takes the whole record
            // range for its totals.
            if (doc->pages.size() == 1 && shown(def.reportHeader, 0))
                y += emitBand(def.reportHeader, 0, 0, n - 1, y);
            // The page header's formulas read the record the page starts with, clamped for empty
            // or finished runs. Its totals are filled in later.
            if (shown(def.pageHeader, std::min(curRow, n - 1)))
                y += emitBand(def.pageHeader, std::min(curRow, n - 1), 0, -1, y);
            // Until a body band is placed, no band can push to a new page. A band taller than a
            // whole page therefore goes on the fresh page rather than starting pages without end.
            bodyStarted = false;
            lastRowOnPage = std::min(curRow, std::max(0, n - 1));
            // A group that goes on from the last page shows its header again.
            for (int L = 0; L < G; ++L) {
                // openGroup holds the first record of each group still open. Its header is
                // repeated with that group's full range.
                const int g = openGroup[L];
                if (def.groups[L].repeat && g >= 0 && shown(def.groupHeaders[L], g))
                    y += emitBand(def.groupHeaders[L], g, g, last[L][g], y);
            }
        };
        auto bandHeight = [&](const BandDef& b, int row) { return shown(b, row) ? b.height : 0.0; };
        // What a group of level L starting at row takes on the page, every band at its set height.
        auto groupHeight = [&](int L, int row) {
            double h = 0;
            for (int i = row; i <= last[L][row]; ++i) {
                for (int k = L; k < G; ++k)
                    if (first[k][i] == i)
                        h += bandHeight(def.groupHeaders[k], i);
                h += bandHeight(def.detail, i);
                for (int k = G - 1; k >= L; --k)
                    if (last[k][i] == i)
                        h += bandHeight(def.groupFooters[k], i);
            }
            return h;
        };
        const double bodyTop = def.marginTop + (def.pageHeader.present ? def.pageHeader.height : 0);
        // What must go on the page with the header of a group of level L: the whole group when it
        // is kept together and fits on a page, else the header with what leads the group (the
        // next level's lead, or one record).
        std::function<double(int, int)> leadHeight = [&](int L, int row) -> double {
            if (def.groups[L].keep) {
                const double whole = groupHeight(L, row);
                if (bodyTop + whole <= limit + 1e-9)
                    return whole;
            }
            const double head = bandHeight(def.groupHeaders[L], row);
            if (L + 1 < G)
                return head + leadHeight(L + 1, row);
            return head + (def.detail.present ? def.detail.height : 0);
        };
        place = [&](const BandDef& b, int row, int from, int to) {
            if (!shown(b, row))
                return;
            // Measured before placing: a band that does not fit goes whole to the next page, and
            // a group header goes with room for a record under it, or with its whole group
            // when the group is kept together and fits on a page.
            const double need = b.kind == BandDef::GroupHeader ? leadHeight(b.group - 1, row) : b.height;
            // 1e-9 absorbs rounding, so a band that ends exactly at the limit still fits.
            if (bodyStarted && y + need > limit + 1e-9) {
                finishPage();
                startPage();
            }
            y += emitBand(b, row, from, to, y);
            bodyStarted = true;
            lastRowOnPage = row;
            // Only detail bands mark the page's record range for page totals.
            if (b.kind == BandDef::Detail) {
                if (pageFrom < 0)
                    pageFrom = row;
                pageTo = row;
            }
        };

        startPage();
        // Within each record, headers go from the outer to the inner level, then the detail, then
        // footers from the inner to the outer level.
        for (int i = 0; i < n; ++i) {
            curRow = i;
            if (i % kRowsPerTell == 0)
                tell();
            for (int L = 0; L < G; ++L) {
                if (first[L][i] != i)
                    continue;
                // A forced new page is skipped for the first record, and on a page with no body
                // yet, so it never leaves an empty page.
                if (def.groups[L].newPage && i > 0 && bodyStarted) {
                    finishPage();
                    startPage();
                }
                place(def.groupHeaders[L], i, i, last[L][i]);
                openGroup[L] = i;
            }
            place(def.detail, i, i, i);
            for (int L = G - 1; L >= 0; --L)
                if (last[L][i] == i) {
                    place(def.groupFooters[L], i, first[L][i], i);
                    openGroup[L] = -1;
                }
        }
        // A page started for the report footer gets its header at the last record.
        curRow = std::max(0, n - 1);
        place(def.reportFooter, n - 1, 0, n - 1);
        finishPage();

        // Only now is the page count final. PageNumber is 1-based, and PageNofM reads, for
        // example, "Page 2 of 5". Any other special shows today's date, as dd/mm/yyyy when no
        // format is set.
        const int total = doc->pageCount();
        for (const Special& s : specials) {
            QString t;
            if (s.name == QLatin1String("PageNumber"))
                t = QString::number(s.page + 1);
            else if (s.name == QLatin1String("TotalPages"))
                t = QString::number(total);
            else if (s.name == QLatin1String("PageNofM"))
                t = QStringLiteral("Page %1 of %2").arg(s.page + 1).arg(total);
            else
                t = vb::Format(vb::Variant::fromDate(vb::Today()), s.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : s.format);
            doc->pages[s.page].items.setText(s.item, t);
        }
        for (Page& page : doc->pages)
            page.items.squeeze();
        return doc;
    }

    const Definition& def;
    const RunWatcher& watcher;
    RunProgress progress;
    db::Database* conn = nullptr;
    std::shared_ptr<db::Database> owned; // when no connection was given
    QString mainFile;
    QString from;
    QHash<QString, QSet<QString>> columnsOf;
    Query query;
    QVector<int> columnLines;
    QVector<Value> groupKeys;
    QHash<const BandDef*, BandPlan> plans;
    QString where;
    QStringList orderBy;
    QImage measureDevice;
    const double measureDpi = 1200.0;
    mutable QHash<const ObjectDef*, QHash<QString, double>> measured; // per grown object: text -> mm
};

} // namespace

// ---- Report ------------------------------------------------------------------------------------

QStringList Page::texts(const QString& band) const
{
    // An empty band name returns the text items of every band; lines and boxes are never included.
    QStringList out;
    for (const PageItem& it : items)
        if (it.kind == PageItem::Text && (band.isEmpty() || it.band == band))
            out.append(it.text);
    return out;
}

Report::Report() = default;
Report::~Report() = default;

std::shared_ptr<Report> Report::Open(const QString& path)
{
    QFile f(path);
    // Checked before opening, so a missing file gets its own message rather than a read error.
    if (!QFileInfo::exists(path))
        throw ReportError(QStringLiteral("%1: the report file cannot be found").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("%1: the report file cannot be read: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // The file is read as UTF-8; the path is kept as the definition's file name.
    return FromText(QString::fromUtf8(bytes), path);
}

std::shared_ptr<Report> Report::FromText(const QString& text, const QString& fileName)
{
    std::shared_ptr<Report> r(new Report);
    r->m_def = std::make_unique<Definition>(ParseDefinition(text, fileName));
    // References are checked at once, so a fault shows without a database.
    const Definition& d = *r->m_def;
    // The results are thrown away: only a ReportError thrown here matters. Fields cannot be
    // checked yet, since that needs the tables; Runner::open() and checkFields() do it.
    for (const FormulaDef& f : d.formulas)
        ExpandNamedFormula(d, f.name, f.text, f.line);
    if (!d.selection.isEmpty())
        ExpandFormula(d, d.selection, d.selectionLine);
    for (const GroupDef& g : d.groups)
        ExpandFormula(d, g.key, g.line);
    for (const SortDef& s : d.sorts)
        ExpandFormula(d, s.key, s.line);
    for (const TableDef& t : d.tables)
        if (!t.on.isEmpty())
            ExpandFormula(d, t.on, t.line);
    auto checkBand = [&](const BandDef& b) {
        if (!b.show.isEmpty())
            ExpandFormula(d, b.show, b.showLine);
        for (const ObjectDef& o : b.objects) {
            // Text objects are literal, and specials have no formula, so neither is expanded.
            if (!o.text.isEmpty() && o.kind != ObjectDef::Text && ParseRef(o.text).kind != Ref::Special)
                ExpandRef(d, o.text, o.line);
            if (!o.when.isEmpty())
                ExpandRef(d, o.when, o.line);
        }
    };
    for (const BandDef* b : {&d.reportHeader, &d.pageHeader, &d.detail, &d.pageFooter, &d.reportFooter})
        checkBand(*b);
    for (const BandDef& b : d.groupHeaders)
        checkBand(b);
    for (const BandDef& b : d.groupFooters)
        checkBand(b);
    return r;
}

QString Report::FileName() const { return m_def->fileName; }
QString Report::Title() const { return m_def->title; }

QStringList Report::TableNames() const
{
    QStringList out;
    for (const TableDef& t : m_def->tables)
        out.append(t.name);
    return out;
}

QString Report::TableLocation(const QString& table) const
{
    for (const TableDef& t : m_def->tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t.location;
    return QString();
}

// The first table whose name matches, ignoring case, is changed. A document already run stays
// saved, and Run() returns it until DiscardSavedData().
void Report::SetTableLocation(const QString& table, const QString& databaseFile)
{
    for (TableDef& t : m_def->tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0) {
            t.location = databaseFile;
            return;
        }
    throw ReportError(QStringLiteral("%1: the report has no table %2").arg(m_def->fileName, table));
}

void Report::SetAllTableLocations(const QString& databaseFile)
{
    // Every table, the first included, now reads from this one database.
    for (TableDef& t : m_def->tables)
        t.location = databaseFile;
}

QStringList Report::FormulaNames() const
{
    QStringList out;
    for (const FormulaDef& f : m_def->formulas)
        out.append(QStringLiteral("{@%1}").arg(f.name));
    return out;
}

bool Report::SetFormula(const QString& name, const QString& formulaText)
{
    const QString key = FormulaKey(name);
    for (FormulaDef& f : m_def->formulas)
        if (FormulaKey(f.name) == key) {
            // On failure the old text is put back, so the definition stays usable and the error
            // names the caller's formula.
            const QString before = f.text;
            f.text = formulaText;
            try {
                ExpandNamedFormula(*m_def, f.name, formulaText, f.line);
            } catch (const ReportError& e) {
                f.text = before;
                throw ReportError(QStringLiteral("formula %1 as set by the program: %2").arg(f.name, e.message()));
            }
            f.setByCaller = true;
            return true;
        }
    // No formula with that name: nothing changes.
    return false;
}

QString Report::FormulaText(const QString& name) const
{
    const QString key = FormulaKey(name);
    for (const FormulaDef& f : m_def->formulas)
        if (FormulaKey(f.name) == key)
            return f.text;
    return QString();
}

void Report::DiscardSavedData() { m_doc.reset(); }

// Empty when the report has no tables.
QString Report::MainDatabase() const { return m_def->tables.isEmpty() ? QString() : m_def->tables[0].location; }

// Runs only when no document is saved, so the watcher and connection count only on that run. If
// the run throws, m_doc stays empty and the next call tries again.
std::shared_ptr<const Document> Report::Run(const RunWatcher& watcher, db::Database* connection)
{
    if (!m_doc)
        m_doc = Runner(*m_def, watcher, connection).run();
    return m_doc;
}

// Runs the report first if no document is saved.
void Report::ExportPdf(const QString& path) { WritePdf(*Run(), path); }

// The int argument is not used.
std::shared_ptr<Report> Application::OpenReport(const QString& path, int) { return Report::Open(path); }

} // namespace report
