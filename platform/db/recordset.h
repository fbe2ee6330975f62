// Recordsets and fields, DAO style. No statement stays open between calls, so an open recordset
// holds no lock on the file. A recordset over one table keeps the row keys of its rows and reads
// their values by key, a page at a time, so it sees what other stations commit (a dynaset). It
// reads the first page's rows at the open and the further keys as moves reach them, so its
// first rows never wait for the whole result, and RecordCount counts the rows read so far
// (MoveLast makes it the whole count). A join or aggregate reads its rows at the open (a
// snapshot).
#pragma once

#include "db/jettypes.h"
#include "vb/variant.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace db {

class Database;
class Recordset;
class TableDef;
struct Translated;
namespace detail {
class PgResult;

// A plan's list that each recordset opened on the plan reads as its own: shared, and copied only
// by a recordset that changes it.
template <typename T>
class PlanList {
public:
    void share(std::shared_ptr<const std::vector<T>> list)
    {
        m_list = std::move(list);
        m_own.reset();
    }
    std::vector<T>& own()
    {
        if (!m_own) {
            m_own = std::make_shared<std::vector<T>>(*m_list);
            m_list = m_own;
        }
        return *m_own;
    }
    void clear()
    {
        m_list.reset();
        m_own.reset();
    }
    size_t size() const { return m_list ? m_list->size() : 0; }
    const T& operator[](size_t i) const { return (*m_list)[i]; }
    const T* begin() const { return m_list ? m_list->data() : nullptr; }
    const T* end() const { return begin() + size(); }

private:
    std::shared_ptr<const std::vector<T>> m_list;
    std::shared_ptr<std::vector<T>> m_own;
};
} // namespace detail

// A field of a recordset (Value reads and writes the current row) or of a table definition.
class Field {
public:
    Field() = default;
    Field(const QString& name, int type, int size = 0);
    Field(const Field&) = default;
    // Assigning one field to another copies the value, as `rs!A = rs2!A` does.
    Field& operator=(const Field& other);
    Field& operator=(const vb::Variant& v)
    {
        SetValue(v);
        return *this;
    }

    QString Name() const { return m_def.name; }
    int Type() const { return m_def.type; } // JetType number
    int Size() const; // text width; the type's byte size otherwise
    int Attributes() const { return m_def.counter ? dbAutoIncrField : 0; }
    bool AllowZeroLength() const { return m_def.allowZeroLength; }
    bool Required() const { return m_def.required; }
    vb::Variant DefaultValue() const { return m_def.defaultValue; }
    QString Description() const { return m_def.description; }

    // Before a table definition is appended these shape the field; on a field of an
    // existing table they update the catalogue (size, type and counter cannot change).
    void SetAttributes(int attributes);
    void SetAllowZeroLength(bool on);
    void SetRequired(bool on);
    void SetDefaultValue(const vb::Variant& v);
    void SetDescription(const QString& text);

    vb::Variant Value() const; // of the current row (inline, below)
    void SetValue(const vb::Variant& v); // into the edit buffer (AddNew/Edit)
    // BASIC conversions of Value().
    QString toString() const { return Value().toString(); }
    double toDouble() const { return Value().toDouble(); }
    int64_t toLong() const { return Value().toLong(); }
    int toInt() const { return Value().toInt(); }
    bool toBool() const { return Value().toBool(); }
    bool isNull() const { return Value().isNull(); }

    const FieldDef& def() const { return m_def; }

private:
    friend class Recordset;
    friend class TableDef;
    friend class TableDefs;
    friend class Fields;
    [[noreturn]] void noValue() const;
    FieldDef m_def;
    Recordset* m_rs = nullptr; // recordset field: its owner
    int m_index = -1; // column index in the recordset
    TableDef* m_td = nullptr; // table definition field: its owner
    QString m_sourceTable; // base table and column, by which a row's field is found ("" for a computed column)
    QString m_sourceField;
};

// The fields of a recordset or table definition: by index or by name without case.
class Fields {
public:
    int Count() const { return int(m_items.size()); }
    Field& operator[](int index);
    Field& operator[](const QString& name); // DbError "Item not found in this collection."
    // UTF-8, as QString reads it; the same DbError. Inline: a walk asks it for every field of
    // every row, mostly with a literal at one address, found again by comparing its bytes.
    Field& operator[](const char* name)
    {
        if (m_byName && name) {
            const RecentUtf8& r = m_recentUtf8[(quintptr(name) >> 3) & 3];
            if (r.at == name && std::strcmp(r.text.constData(), name) == 0)
                return m_items[size_t(r.item)];
        }
        return findUtf8(name);
    }
    Field* Find(const QString& name); // nullptr when absent
    bool Contains(const QString& name) const;
    void Append(const Field& f); // table definitions before Append only
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    friend class Recordset;
    friend class TableDef;
    friend class TableDefs;
    struct NameIndex;
    void index(); // builds the name lookup
    int lookup(const QString& name) const; // -1 when absent; needs the index
    std::deque<Field> m_items;
    std::shared_ptr<const NameIndex> m_byName; // recordsets: names without case -> item, shared with the plan
    // The last names looked up: code asks for the same names row after row, mostly literals
    // whose text stays at one address. A hit needs the address and the text to match.
    struct Recent {
        const QChar* at = nullptr;
        QString text; // a copy of its own
        int item = -1;
    };
    mutable Recent m_recent[4];
    // The same for names given as UTF-8 literals, found without making a QString of them.
    struct RecentUtf8 {
        const char* at = nullptr;
        QByteArray text; // a copy of its own
        int item = -1;
    };
    mutable RecentUtf8 m_recentUtf8[4];
    int findIndex(const QString& name) const; // -1 when absent
    Field& findUtf8(const char* name); // operator[] of a name not among the recent ones
    bool m_appendable = true;
};

enum EditModeEnum { dbEditNone = 0,
                    dbEditInProgress = 1,
                    dbEditAdd = 2 };

using Bookmark = long long; // the row's position in the recordset, plus one

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);
    long RecordCount() const;
    long AbsolutePosition() const; // 0-based, -1 with no current row
    void SetAbsolutePosition(long pos);

    // Criteria in Jet syntax ("CuRef = 'A1'", "[Desc] Like 'sk*'"), searched from the first row,
    // after the current one, from the last row and before the current one. The current row
    // stays where it was when nothing matches (NoMatch true).
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindLast(const QString& criteria);
    void FindPrevious(const QString& criteria);
    bool NoMatch() const { return m_noMatch; }

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const { return m_editMode; }
    bool Updatable() const;

    Bookmark GetBookmark() const;
    void SetBookmark(Bookmark b);
    Bookmark LastModified() const; // DbError when nothing was added or changed
    void Requery();

    db::Fields& Fields() { return m_fields; }
    Field& operator[](const QString& name) { return m_fields[name]; }
    Field& operator[](const char* name) { return m_fields[name]; }
    Field& operator[](int index) { return m_fields[index]; }
    void Close();
    bool IsOpen() const { return m_open; }

private:
    friend class Database;
    friend class Field;
    struct Column;
    struct BaseTab;
    struct Plan;
    struct Cell;
    Recordset(std::shared_ptr<Database> db, const QString& source, const std::vector<vb::Variant>& params);
    void open();
    void finishOpen();
    // On a server database (recordset_server.cpp): the open streams its rows, keeping the row
    // keys and the first page's values as on a file; edits and finds run on the server.
    void openOnServer();
    void makeServerPlan(const detail::PgResult& r, const QString& sql, bool byName, const Translated* t);
    void serverReadBase(long pos, size_t base, bool forEdit);
    long serverFindByCopy(const QString& criteria, long from, int step);
    bool serverReadMore(long upTo);
    // The statement a source opens: a table's rows by name (byNameSql, the table for %1), or the
    // translation of a statement giving rows.
    QString sourceSql(const QString& byNameSql, bool& byName, std::shared_ptr<const Translated>& t);
    void keepServerValue(const detail::PgResult& r, int row, int col, size_t i);
    void makePlan(sqlite3_stmt* st, const QString& sql, bool byName, const Translated* t);
    void putInStoredOrder(long keep);
    void checkOpen() const; // inline in recordset_internal.h: every move and read asks it
    [[noreturn]] void failClosed() const;
    void checkCurrent();
    bool isDeleted(long pos) const { return m_del[size_t(pos)] != 0; }
    // A row a move or a read can take as it stands: in the page held (any row where the values
    // were all kept at the open) and not deleted.
    bool atHand(long pos) const
    {
        return (m_keyset ? pos >= m_pageFirst && pos < m_pageFirst + m_pageCount : pos >= 0 && pos < m_count) &&
               !m_del[size_t(pos)];
    }
    void markDeleted(long pos);
    long firstLive(long from, int step);
    void ensurePage(long pos);
    void loadPage(long first, long count);
    void needColumn(int slot);
    vb::Variant cellValue(long pos, int col) const;
    std::vector<vb::Variant> rowValues(long pos);
    long long rowid(long pos, int base) const { return m_rowids[size_t(pos) * m_baseCount + size_t(base)]; }
    vb::Variant valueAt(int col);
    void setValueAt(int col, const vb::Variant& v);
    void readForEdit();
    bool editFromPage();
    // What the base table's file held at a moment: its data version (moves with every other
    // connection's commit) and this connection's count of changes. Equal stamps: nothing changed.
    struct Stamp {
        long long version = -1;
        long long changes = -1;
        bool operator==(const Stamp& o) const { return version == o.version && changes == o.changes && version >= 0; }
    };
    Stamp stamp();
    void find(const QString& criteria, long from, int step);
    bool findDirect(const QString& criteria, long from, int step, long& hit);
    long findByCopy(const QString& criteria, long from, int step);
    std::vector<std::vector<vb::Variant>> findCopyRows(long a, long b, const std::vector<int>& used);
    long long reserveCounter(int base);
    bool counterNumberedByInsert() const;
    void takeCounter();
    void refreshRow(long pos);
    void keepWritten(long pos);
    int baseForDelete() const;
    long position(long long key) const;

    std::shared_ptr<Database> m_db;
    QString m_source; // as given
    std::vector<vb::Variant> m_params;
    std::shared_ptr<const Plan> m_plan;
    db::Fields m_fields;
    detail::PlanList<Column> m_cols; // the plan's, copied when the open types a computed column
    detail::PlanList<BaseTab> m_bases;
    size_t m_baseCount = 0;
    bool m_keyset = false; // one base table: values read by key
    std::vector<int> m_keyCols; // keyset: the columns read by key, in page order
    int m_storedCount = 0; // per row values kept from the open (computed columns; all in a snapshot)
    long m_count = 0; // positions, deleted ones included
    long m_live = 0; // positions not deleted
    std::vector<long long> m_rowids; // per position, per base table (0 = no row)
    std::vector<vb::Variant> m_stored; // per position, m_storedCount values
    std::vector<unsigned char> m_del; // per position: deleted (here, or found gone)
    std::vector<long> m_delSorted; // deleted positions in order (positions counted past them)
    bool m_ascending = false; // keys rise with the position
    // The page of values read by key: positions [m_pageFirst, m_pageFirst + m_pageCount).
    long m_pageFirst = -1;
    long m_pageCount = 0;
    std::vector<Cell> m_cells; // m_pageCount x the columns the page holds
    std::vector<int> m_slotAt; // key column -> its place in a page row, -1 when not read
    size_t m_pageWidth = 0;
    std::vector<unsigned char> m_used; // key columns asked for: the ones later pages read
    std::string m_arena; // text bytes of the page's cells (and of the cells kept ahead, below)
    std::unordered_map<long, std::vector<vb::Variant>> m_changed; // rows written here since the page was read
    Stamp m_pageStamp; // taken while the page was read
    // Values of the rows past the first page that a narrow open stepped over anyway, every key
    // column, dated by the open's stamp: a page read later takes them while nothing was written
    // to the file since, and reads the table otherwise. Their text is in m_arena with the first
    // page's, so a page taken from them copies no text; a page read from the table drops them.
    std::vector<Cell> m_aheadCells;
    long m_aheadFirst = 0;
    long m_aheadCount = 0;
    bool takeAhead(long first, long count);
    // A keyset read as far as moves have reached: the open reads the first page's rows and
    // stops; further rows are read a slice at a time when a move goes past them (MoveLast, a Find
    // or AddNew reads them all). RecordCount counts the rows read so far, as the old engine did.
    bool m_partial = false;
    Stamp m_readStamp; // taken inside the last read of the statement
    QString m_readSnapshot; // server: the snapshot the last read of the statement saw
    std::vector<bool> m_typed; // computed columns whose type a value has given
    void readMore(long upTo); // reads on until position upTo is read or the rows end
    bool fileReadMore(long upTo); // whether rows are left to read
    long sliceFor(long upTo) const;
    void readAll()
    {
        if (m_partial)
            readMore(LONG_MAX);
    }
    void keepStored(sqlite3_stmt* s, bool resumed);
    long m_cur = -1; // -1 BOF, m_count EOF
    bool m_open = false;
    bool m_noMatch = false;
    int m_editMode = dbEditNone;
    std::vector<vb::Variant> m_buf;
    std::vector<bool> m_dirty;
    std::vector<vb::Variant> m_orig; // as stored when Edit read the row (per column; Null for others)
    std::vector<bool> m_origRead;
    Stamp m_editStamp; // taken when Edit read the row
    long long m_pendingCounter = 0;
    // AddNew left the counter to the INSERT: the first read of it reserves it then.
    bool m_counterLater = false;
    long m_editRow = -1;
    Bookmark m_lastModified = 0;
    QString m_findCriteria; // the criteria of the last Find, as translated for this recordset
    QString m_findSql;
    bool m_findDirectOk = false;
};

inline vb::Variant Field::Value() const
{
    if (!m_rs) [[unlikely]]
        noValue();
    return m_rs->valueAt(m_index);
}

} // namespace db
