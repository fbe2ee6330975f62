// Jet field type numbers and table shapes shared by the translator and the database objects.
#pragma once

#include "vb/variant.h"

#include <QString>
#include <QVector>
#include <stdexcept>

namespace db {

// DAO field type numbers.
enum JetType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// A field attribute bit, as DAO has it.
constexpr int dbAutoIncrField = 16;

struct FieldDef {
    QString name;
    int type = dbText;
    int size = 0; // text length; 0 = the type's own size
    bool counter = false; // COUNTER / AUTOINCREMENT
    bool required = false; // NOT NULL
    bool allowZeroLength = true;
    bool primaryKey = false;
    vb::Variant defaultValue; // Empty when none
    QString description;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    QStringList dateKeys; // those of columns written CDate(column): a text column's date value
    QString where; // a partial index's condition, in the database's SQL; empty: every row
    bool unique = false;
    bool primary = false;
};

// Error raised by the database layer: the message says what failed, the SQL what was run.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

} // namespace db
