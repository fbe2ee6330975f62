// Small routines over the database layer that many forms share: the table-exists test, two row
// counts, field tests and descriptions, filling a combo box from a recordset, and the probe
// whether a file opens without knowing its password.
#pragma once

#include "core/notice.h"
#include "vb/variant.h"

#include <QString>
#include <cstdint>
#include <vector>

class QComboBox;
namespace db {
class Database;
class Recordset;
}

namespace core {

// True when a recordset opens on source (a table or query name, or SQL text); it is closed at
// once. False on any failure. An empty source is true without opening anything.
bool RecordsetOpens(db::Database& database, const QString& source);

// The rows of the query; 0 for "" (the database is not touched). Failures are thrown.
int32_t RecordCount(db::Database& database, const QString& sql);

// Opens the file itself and counts the rows of table; 0 when the table does not open. The file
// is closed again in every case. A table name holding "]" cannot be named in SQL: DbError.
int32_t CountRows(const QString& dbPath, const QString& table);

// True when rs has a field of that name and the current row's value of it reads as text
// (Null reads as ""). False with no such field or no current row.
bool FieldReadable(db::Recordset& rs, const QString& fieldName);

// A walk that deletes as it goes: deletes the current row and steps to the next. The last row
// left deleted, the recordset is at its end (a step past it would fail with "No current record.").
void DeleteAndMoveNext(db::Recordset& rs);

// The name of a field type number written as decimal text ("10" -> "Text"); "Unknown" otherwise.
QString FieldTypeName(const QString& typeNumber);

// "<stored name> : <type name> : <size>" of the table's field named fieldName (any letter case);
// "" when the table does not open or has no such field.
QString FieldInfo(db::Database& database, const QString& table, const QString& fieldName);

// Appends the rows' textField values to the combo (emptied first with clearFirst), skipping a row
// whose value equals exclude when exclude is a number, or occurs in exclude otherwise (case
// sensitive; "" lists every row). With itemField, each entry's item data (Qt::UserRole) is that
// field as a 32-bit integer rounded half to even. A Null text lists as ""; a Null item value
// gives the entry no item data. rs absent or empty: nothing added. rs ends after its last row.
void FillComboFromRecordset(QComboBox* combo, db::Recordset* rs, const QString& textField, const QString& exclude,
                            const QString& itemField, bool clearFirst);

// 0: the file opens with a probe password (so it needs none); 1: it does not open; 7: no such file.
int16_t ProbeDbPassword(const QString& dbPath);

// Writes the rows of a table of the database file to a new workbook (replacing sheetPath) on
// one sheet named after the table: the field names in row 1, then one row per record, numbers
// as numbers and everything else as text. With where, only the rows it selects (bound params).
// Refused, saying why, when the table or the file cannot be read or written.
void ExportTableToExcel(const QString& dbPath, const QString& table, const QString& sheetPath,
                        const QString& where = QString(), const std::vector<vb::Variant>& params = {});

} // namespace core
