// Recordsets and fields, DAO style. Every row is read when the recordset opens and the
// statement is finalised at once, so an open recordset holds no lock on the file.
#pragma once

#include "db/jettypes.h"
#include "vb/variant.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace db {

class Database;
class Recordset;
class TableDef;

// A field of a recordset (Value reads and writes the current row) or of a table definition.
class Field {
public:
    Field() = default;
    Field(const QString& name, int type, int size = 0);
    Field(const Field&) = default;
    // Assigning one field to another copies the value, as `rs!A = rs2!A` does.
    Field& operator=(const Field& other);
    Field& operator=(const vb::Variant& v) { SetValue(v); return *this; }

    QString Name() const { return m_def.name; }
    int Type() const { return m_def.type; }           // JetType number
    int Size() const;                                  // text width; the type's byte size otherwise
    int Attributes() const { return m_def.counter ? dbAutoIncrField : 0; }
    bool AllowZeroLength() const { return m_def.allowZeroLength; }
    bool Required() const { return m_def.required; }
    vb::Variant DefaultValue() const { return m_def.defaultValue; }
    QString Description() const { return m_def.description; }
    QString SourceTable() const { return m_sourceTable; }   // base table ("" for a computed column)
    QString SourceField() const { return m_sourceField; }

    // Before a table definition is appended these shape the field; on a field of an
    // existing table they update the catalogue (size, type and counter cannot change).
    void SetAttributes(int attributes);
    void SetAllowZeroLength(bool on);
    void SetRequired(bool on);
    void SetDefaultValue(const vb::Variant& v);
    void SetDescription(const QString& text);

    vb::Variant Value() const;                         // of the current row
    void SetValue(const vb::Variant& v);               // into the edit buffer (AddNew/Edit)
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
    FieldDef m_def;
    Recordset* m_rs = nullptr;        // recordset field: its owner
    int m_index = -1;                 // column index in the recordset
    TableDef* m_td = nullptr;         // table definition field: its owner
    QString m_sourceTable;
    QString m_sourceField;
};

// The fields of a recordset or table definition: by index or by name without case.
class Fields {
public:
    int Count() const { return int(m_items.size()); }
    Field& operator[](int index);
    Field& operator[](const QString& name);            // DbError "Item not found in this collection."
    Field* Find(const QString& name);                  // nullptr when absent
    bool Contains(const QString& name) const;
    void Append(const Field& f);                       // table definitions before Append only
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    friend class Recordset;
    friend class TableDef;
    friend class TableDefs;
    std::deque<Field> m_items;
    bool m_appendable = true;
};

enum EditModeEnum { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

using Bookmark = long long;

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
    long AbsolutePosition() const;                     // 0-based, -1 with no current row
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
    Bookmark LastModified() const;                     // DbError when nothing was added or changed
    void Requery();

    db::Fields& Fields() { return m_fields; }
    Field& operator[](const QString& name) { return m_fields[name]; }
    Field& operator[](int index) { return m_fields[index]; }
    void Close();
    bool IsOpen() const { return m_open; }

private:
    friend class Database;
    friend class Field;
    struct Column;
    struct BaseTab;
    struct Row;
    Recordset(std::shared_ptr<Database> db, const QString& source, const std::vector<vb::Variant>& params);
    void open();
    void checkOpen() const;
    void checkCurrent() const;
    int firstLive(int from, int step) const;
    vb::Variant valueAt(int col) const;
    void setValueAt(int col, const vb::Variant& v);
    void find(const QString& criteria, int from, int step);
    long long reserveCounter(int base);
    void refreshRow(Row& row);
    int baseForDelete() const;

    std::shared_ptr<Database> m_db;
    QString m_source;                  // as given
    std::vector<vb::Variant> m_params;
    db::Fields m_fields;
    std::vector<Column> m_cols;
    std::vector<BaseTab> m_bases;
    std::vector<Row> m_rows;
    int m_cur = -1;                    // -1 BOF, rows.size() EOF
    bool m_open = false;
    bool m_noMatch = false;
    int m_editMode = dbEditNone;
    std::vector<vb::Variant> m_buf;
    std::vector<bool> m_dirty;
    long long m_pendingCounter = 0;
    int m_editRow = -1;
    Bookmark m_nextBookmark = 1;
    Bookmark m_lastModified = 0;
    long m_version = 0;                // moves on with every change of the rows
    long m_findVersion = -1;           // rows the cached Find matches were made from
    QString m_findCriteria;
    std::vector<int> m_findMatches;
};

} // namespace db
