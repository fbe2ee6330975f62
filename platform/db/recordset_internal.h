// What the recordset's source files share and no other code needs: the shapes of a plan, its
// columns and base tables, the cells of a page of values, and the sizes pages are read in.
#pragma once

#include "db/database.h"
#include "db/jet/jetsql.h"
#include "db/pgconn.h"
#include "db/recordset.h"
#include "db/sqlutil.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace db {

namespace detail {

// The declared type of a scratch column of a Jet type: in a file's temp schema, and in a server
// session's own.
QString ScratchDecl(int jetType);
QString ServerScratchDecl(int jetType);

// Rows read by key at a time: at least kPage, more when a row is a few columns.
constexpr long kPage = 256;
constexpr long kPageCells = 12288;
// Statements of at most this many columns give every key at the open themselves, and the values
// of up to this many pages past the first are kept from it.
constexpr size_t kNarrow = 4;
constexpr long kAheadPages = 8;
// Rows a read past the open's first page takes at most.
constexpr long kReadSlice = 65536;

inline long PageRows(size_t width)
{
    return std::clamp(kPageCells / long(std::max<size_t>(width, 1)), kPage, kPageCells);
}

// One column of a statement's current row, copied (text into the arena).
template <typename CellT>
void CopyCell(sqlite3_stmt* s, int col, CellT& cell, std::string& arena)
{
    // The column's value taken once (the connection is used by one thread at a time), rather
    // than found again by each of the three calls that read it.
    sqlite3_value* v = sqlite3_column_value(s, col);
    cell.storage = sqlite3_value_type(v);
    if (cell.storage == SQLITE_INTEGER) {
        cell.i = sqlite3_value_int64(v);
    } else if (cell.storage == SQLITE_FLOAT) {
        cell.d = sqlite3_value_double(v);
    } else if (cell.storage != SQLITE_NULL) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        cell.bytes = sqlite3_value_bytes(v);
        cell.off = quint32(arena.size());
        if (cell.bytes > 0)
            arena.append(p, size_t(cell.bytes));
    }
}

// Type numbers of the server's built-in types.
namespace PgType {
constexpr unsigned Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Numeric = 1700;
}

// One value of a server's row as a page holds it.
template <typename CellT>
void CopyServerCell(const PgResult& r, int row, int col, CellT& cell, std::string& arena)
{
    cell = CellT{};
    if (r.isNull(row, col))
        return;
    const pg_result* res = r.get();
    const char* p = PQgetvalue(res, row, col);
    switch (PQftype(res, col)) {
    case PgType::Bool:
        cell.storage = SQLITE_INTEGER;
        cell.i = *p == 't' ? 1 : 0;
        return;
    case PgType::Int2:
    case PgType::Int4:
    case PgType::Int8:
        cell.storage = SQLITE_INTEGER;
        cell.i = std::strtoll(p, nullptr, 10);
        return;
    case PgType::Float4:
    case PgType::Float8:
    case PgType::Numeric:
        cell.storage = SQLITE_FLOAT;
        cell.d = std::strtod(p, nullptr);
        return;
    case PgType::Bytea: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &n);
        cell.storage = SQLITE_BLOB;
        cell.off = quint32(arena.size());
        cell.bytes = qint32(n);
        arena.append(reinterpret_cast<const char*>(bytes), n);
        PQfreemem(bytes);
        return;
    }
    default:
        cell.storage = SQLITE_TEXT;
        cell.off = quint32(arena.size());
        cell.bytes = PQgetlength(res, row, col);
        arena.append(p, size_t(cell.bytes));
        return;
    }
}

// A bare name (or [bracketed name]) opens a table; anything else is SQL.
inline std::optional<QString> tableNameOf(const QString& source)
{
    const QString s = source.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.count(QLatin1Char('[')) == 1)
        return s.mid(1, s.size() - 2);
    for (QChar ch : s)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('_') && ch != QLatin1Char('$') &&
            ch != QLatin1Char('#') && ch != QLatin1Char('@'))
            return std::nullopt;
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// A column by key now read: the recordset's pages and its plan's later opens read it.
inline void MarkUsed(std::vector<unsigned char>& used, std::vector<unsigned char>& planUsed, int slot)
{
    used[size_t(slot)] = 1;
    if (size_t(slot) < planUsed.size())
        planUsed[size_t(slot)] = 1;
}

} // namespace detail

inline void Recordset::checkOpen() const
{
    if (!m_open || !m_db || !m_db->IsOpen()) [[unlikely]]
        failClosed();
}

struct Recordset::Column {
    QString name;
    FieldDef def;
    bool computed = false; // no base column: read by storage class
    bool dateValued = false; // computed as a date: numbers read as dates
    int base = -1; // index into m_bases; -1 read-only
    QString originTable; // real table name
    QString originColumn; // real column name
    QString quoted; // originColumn as an SQL name
    int sqlIndex = -1;
    bool byKey = false; // read by key in pages (else kept from the open)
    int slot = -1; // index among the key columns, or among the kept values
};

struct Recordset::BaseTab {
    TableRef table;
    QString alias;
    int rowidSql = -1; // result column of its rowid
    int counterCol = -1; // visible column holding its counter
    std::vector<int> cols; // the recordset's columns stored in this table
    QString readSql; // those columns of one row, by rowid
    QString versionSql; // the data version of its file
    QString target; // the table as an SQL name
    QByteArray schema; // its file's schema name, for SQLite's calls that take one
    // A file's counter reserved by AddNew: the sequence moved on (or its row made) and read back,
    // or, without a sequence table, the highest number plus one.
    QString counterBump, counterFirst, counterRead, counterNext;
    // A file's counter that is the table's own row key (INTEGER PRIMARY KEY AUTOINCREMENT): the
    // INSERT numbers the row by the rule the reservation follows. -1 until AddNew first asks.
    mutable int counterIsRowKey = -1;
};

// One value of a page as SQLite gave it; text in the page's arena.
struct Recordset::Cell {
    union {
        long long i; // SQLITE_INTEGER
        double d = 0; // SQLITE_FLOAT
    };
    quint32 off = 0; // text: its bytes in the arena
    qint32 bytes = 0;
    int storage = SQLITE_NULL;

    detail::RawValue raw(const std::string& arena) const
    {
        detail::RawValue r;
        r.storage = storage;
        if (storage == SQLITE_INTEGER) {
            r.i = i;
            r.d = double(i);
        } else if (storage == SQLITE_FLOAT) {
            r.d = d;
        } else {
            r.text = arena.data() + off;
            r.bytes = bytes;
        }
        return r;
    }
};

// Inline: a walk reads every field of every row through it.
inline vb::Variant Recordset::cellValue(long pos, int col) const
{
    const Column& c = m_cols[size_t(col)];
    if (!c.byKey)
        return m_stored[size_t(pos) * size_t(m_storedCount) + size_t(c.slot)];
    const Cell& cell = m_cells[size_t(pos - m_pageFirst) * m_pageWidth + size_t(m_slotAt[size_t(c.slot)])];
    return detail::FromRaw(cell.raw(m_arena), c.def.type);
}

// What opening one source text needs, kept by the connection until the schema changes.
struct Recordset::Plan {
    QString sql;
    bool byName = false;
    int sqlColumns = 0;
    std::vector<Column> cols;
    std::vector<BaseTab> bases;
    bool keyset = false;
    std::vector<int> keyCols;
    std::vector<int> keyColumnAt; // the statement's column of each key column
    int storedCount = 0;
    QString pageSelect; // keyset: "SELECT rowid, <key columns> FROM <table> WHERE "
    bool findDirect = false; // every field is its base table's column of that name
    db::Fields fields; // names and shapes, without an owner
    // Learnt at an open: the statement sorts its whole result before the first row, so the open
    // runs the statement giving keys alone and reads values by key when they are asked for.
    mutable bool keysFirst = false;
    // File keyset: whether SQLite sorts the whole result before the first row, rather than only
    // the rows of each group an index gives in order (a sort of the ORDER BY's right part, which
    // gives its rows as it goes); -1 until a statement of the plan has sorted.
    mutable int sortsWhole = -1;
    // Server keyset: whether the server sorts the whole result before the first row (its plan
    // for the first page has a Sort), so that the open reads every key; -1 until asked.
    mutable int serverSorts = -1;
    // keyset: the statement giving the keys alone, in the open's order or, when that order is the
    // order rows are stored in, in any order (SQLite may then read a small index) to be sorted.
    QString keySql;
    bool sortKeys = false;
    // keyset: the statement reading on past the rows read so far, giving each row's key and
    // computed values: after the last key read when the open's order is the stored order, after
    // as many rows as were read otherwise (its last parameter). On a server: the statement's
    // rows from the start, or after a key and up to a count in stored order, with the snapshot
    // it read.
    mutable QString readOnSql;
    // keyset in another order, made of columns of the result each sorted one way: the terms
    // (the statement's column, whether descending and never Null). The
    // open's statement then ends with the key as the last term, so that the order is total and
    // the same in every statement, and reading on starts after the last row's terms and key
    // rather than stepping again over every row before it.
    struct SeekTerm {
        int sqlIndex = -1;
        bool desc = false;
        bool notNull = false;
    };
    std::vector<SeekTerm> seek;
    bool seekKeyDesc = false; // the key's direction as the last term
    QString seekRead; // the terms' values of one row, by key
    // The statement a keyset in another order opens with, the terms found (see recordset_plan.cpp).
    QString seekOrder(sqlite3* h);
    // The condition reading on after the last row read, by the terms' values in last; the
    // statement's own parameters number below first.
    QString seekCondition(sqlite3_stmt* last, int first) const;
    // keyset of a few columns in stored order: the statement without that order, when SQLite
    // answers it from a covering index, as it would the caller's own text; the open reads every
    // row and puts them back in stored order. (Without such an index the ordered statement walks
    // the table in stored order anyway, and the open stops after its first page.) On a server:
    // the statement without its stored order (sortKeys), else the statement; serverRows reads it.
    QString unorderedSql;
    // keyset: the columns by key that opens of this plan have read. A later open reads its pages
    // with them from the start, not again with each further column its caller reads.
    mutable std::vector<unsigned char> used;
    // The INSERT of a row added here, by base table and the columns written (a byte each): opens
    // that add rows the same way build its text once.
    mutable QHash<QByteArray, QString> inserts;
    // Made by either backend from the columns a statement gives: each column's base table and
    // place (by key or kept from the open), each base table's row read (its key marked keyMark),
    // and the fields.
    void placeColumns(const QString& keyMark);
    // The statement's columns named by place ("c0, c1, ..."), for a statement reading from it.
    QString placeNames() const;
    QString serverRows(const QString& where = QString()) const;
    // The places a read on gives: the first base table's key, then the computed columns.
    QStringList keyAndComputed() const;
    // A recordset opening on the plan takes its columns and tables, with no rows yet (either
    // backend's open then reads the rows).
    void startOpen(Recordset& rs) const;
};

} // namespace db
