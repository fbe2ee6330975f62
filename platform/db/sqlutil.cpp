/*
 * Wraps SQLite for the Jet-style data layer: it quotes names, prepares, binds and steps
 * statements, converts values between Jet field types and SQLite storage, and builds the CHECK
 * constraints that hold file and server columns to Jet's value rules. Stmt takes a prepared
 * statement from a per-connection StmtCache when one is given, and gives it back on destruction.
 * Every SQLite failure goes through Fail, which turns a failed CHECK named by constraint() back
 * into a Jet message through ValueCheckMessage, so those names and that parsing must stay in step.
 * AsFileColumnTakes predicts in C++ what those same checks would accept. A table-valued virtual
 * table lets a statement read a C++ key array bound as a tagged pointer.
 */
#include "db/sqlutil.h"

#include "db/busy.h"
#include "vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <new>

namespace db::detail {

// Embedded double quotes are doubled, as SQL requires, so a"b becomes "a""b".
QString Ident(const QString& name)
{
    // Built in one allocation: statements quote every name they hold.
    QString out;
    // The reservation covers the name and its two quotes; only a name holding quotes grows past
    // it.
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    if (name.contains(QLatin1Char('"')))
        out += QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        out += name;
    out += QLatin1Char('"');
    return out;
}

// An empty schema gives the bare quoted name, so callers need no separate case for the default
// schema.
QString Qualified(const QString& schema, const QString& name)
{
    if (schema.isEmpty())
        return Ident(name);
    return Ident(schema) + QLatin1Char('.') + Ident(name);
}

// Always throws, never returns, which lets step() and the binding paths call it as their last
// statement. A Jet value-check message wins over the busy text, and the busy text wins over
// SQLite's own message.
void Fail(sqlite3* db, const QString& what, const QString& sql)
{
    QString msg = what;
    // Only a CHECK whose name this file built yields a Jet message; any other failed CHECK falls
    // through to the generic text.
    if (db && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_CHECK) {
        const QString jet = ValueCheckMessage(QString::fromUtf8(sqlite3_errmsg(db)));
        if (!jet.isEmpty())
            throw DbError(jet, sql);
    }
    // A wait for another station's work that ran out says whose work it was.
    if (db && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY)
        throw DbError(msg + QStringLiteral(": ") + BusyMessage(db), sql);
    if (db) {
        const char* e = sqlite3_errmsg(db);
        // An empty SQLite message is left off, so the text never ends in a bare ": ".
        if (e && *e)
            msg += QStringLiteral(": ") + QString::fromUtf8(e);
    }
    throw DbError(msg, sql);
}

// The statement is removed from the free map while in use, so two live Stmt objects never share
// one; nullptr on a miss tells the caller to prepare afresh.
sqlite3_stmt* StmtCache::take(const QString& sql)
{
    auto it = m_free.find(sql);
    if (it == m_free.end())
        return nullptr;
    sqlite3_stmt* st = it.value();
    m_free.erase(it);
    return st;
}

// Reset and cleared before it is kept, so the next taker starts at the first row with every
// parameter Null.
void StmtCache::give(const QString& sql, sqlite3_stmt* st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // A bound on the number kept: texts built from changing column lists must not pile up.
    if (m_free.size() >= 400)
        clear();
    auto it = m_free.find(sql);
    // A second statement for the same text, prepared while the first was out, is finalized so only
    // one is kept per text.
    if (it != m_free.end()) {
        sqlite3_finalize(st);
        return;
    }
    m_free.insert(sql, st);
}

void StmtCache::clear()
{
    for (sqlite3_stmt* st : std::as_const(m_free))
        sqlite3_finalize(st);
    m_free.clear();
}

// With a cache, a free statement of the same text is reused and nothing is prepared;
// SQLITE_PREPARE_PERSISTENT marks the prepared ones as long-lived.
Stmt::Stmt(sqlite3* db, const QString& sql, StmtCache* cache) : m_db(db), m_sql(sql), m_cache(cache)
{
    if (!db)
        throw DbError(QStringLiteral("The database is not open."), sql);
    if (m_cache) {
        m_stmt = m_cache->take(sql);
        if (m_stmt)
            return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // The length includes the terminating NUL that QByteArray keeps, which SQLite documents as
    // saving it a copy of the text.
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()) + 1, m_cache ? SQLITE_PREPARE_PERSISTENT : 0,
                           &m_stmt, &tail) != SQLITE_OK)
        Fail(db, QStringLiteral("Cannot prepare the statement"), sql);
    // Text holding no statement, only spaces for instance, prepares with SQLITE_OK but a null
    // statement.
    if (!m_stmt)
        throw DbError(QStringLiteral("The statement is empty."), sql);
    // Only trailing spaces, line ends, tabs and semicolons may follow the first statement, so
    // "SELECT 1; SELECT 2" is refused rather than its second half silently dropped.
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';'))
        ++tail;
    if (tail && *tail) {
        // The destructor does not run for a constructor that throws, so the statement is finalized
        // here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(QStringLiteral("Characters found after end of SQL statement."), sql);
    }
}

// Cached statements go back for reuse; only uncached ones are finalized.
Stmt::~Stmt()
{
    if (!m_stmt)
        return;
    if (m_cache)
        m_cache->give(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

// index1 is 1-based, as SQLite numbers parameters. Yes/no is bound as 1 or 0, not Jet's -1, to
// match the 0/1 check of yes/no columns; dates are bound as day-serial doubles.
void Bind(sqlite3* db, sqlite3_stmt* st, int index1, const vb::Variant& v, const QString& sql)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        rc = sqlite3_bind_null(st, index1);
        break;
    case vb::VarType::Boolean:
        rc = sqlite3_bind_int64(st, index1, v.toBool() ? 1 : 0);
        break;
    case vb::VarType::Long:
        rc = sqlite3_bind_int64(st, index1, v.toLong());
        break;
    case vb::VarType::Double:
        rc = sqlite3_bind_double(st, index1, v.toDouble());
        break;
    case vb::VarType::Date:
        rc = sqlite3_bind_double(st, index1, v.toDateSerial());
        break;
    case vb::VarType::Text: {
        // SQLite copies the bytes: a short ASCII text goes through a buffer on the stack rather
        // than a UTF-8 copy made and freed for each value.
        const QString s = v.toString();
        const qsizetype n = s.size();
        char buf[256];
        const QChar* p = s.constData();
        // Texts longer than the 256-byte buffer skip the fast path. The loop stops at the first
        // non-ASCII character, and the UTF-8 path then ignores the partial buffer.
        // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so neither buffer need
        // outlive the call.
        bool ascii = n <= qsizetype(sizeof buf);
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t u = p[i].unicode();
            ascii = u < 128;
            buf[i] = char(u);
        }
        if (ascii) {
            rc = sqlite3_bind_text(st, index1, buf, int(n), SQLITE_TRANSIENT);
        } else {
            const QByteArray u = s.toUtf8();
            rc = sqlite3_bind_text(st, index1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    }
    if (rc != SQLITE_OK)
        Fail(db, QStringLiteral("Cannot bind parameter %1").arg(index1), sql);
}

// The number of values must equal the statement's parameter count exactly; more values are refused
// too. Values are bound in order to parameters 1 to n.
void BindAll(sqlite3* db, sqlite3_stmt* st, const std::vector<vb::Variant>& params, const QString& sql)
{
    const int n = sqlite3_bind_parameter_count(st);
    if (int(params.size()) != n)
        throw DbError(QStringLiteral("Too few parameters. Expected %1, given %2.").arg(n).arg(params.size()), sql);
    for (int i = 0; i < n; ++i)
        Bind(db, st, i + 1, params[size_t(i)], sql);
}

void Stmt::bind(int index1, const vb::Variant& v)
{
    Bind(m_db, m_stmt, index1, v, m_sql);
}

void Stmt::bindAll(const std::vector<vb::Variant>& params)
{
    BindAll(m_db, m_stmt, params, m_sql);
}

// True for each row and false at the end; any other result code throws through Fail.
bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(m_db, QStringLiteral("The statement failed"), m_sql);
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// sqlite3_column_bytes is read after sqlite3_column_text, so the byte count is that of the text
// form. A Null column gives a null QString.
QString Stmt::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
}

// A Jet type of -1 lets the storage class alone pick the Variant's type.
vb::Variant Stmt::raw(int col) const
{
    return FromColumn(m_stmt, col, -1);
}

// Rows a statement returns are stepped through and dropped. sqlite3_changes counts rows changed by
// the latest INSERT, UPDATE or DELETE on the connection, so after a SELECT it still holds an
// earlier statement's count.
long Exec(sqlite3* db, const QString& sql, const std::vector<vb::Variant>& params, StmtCache* cache)
{
    Stmt st(db, sql, cache);
    st.bindAll(params);
    while (st.step()) {
    }
    return long(sqlite3_changes(db));
}

// Only the first row is stepped; no row gives Null. The Stmt's destructor resets the statement or
// returns it to the cache.
vb::Variant Scalar(sqlite3* db, const QString& sql, const std::vector<vb::Variant>& params, StmtCache* cache)
{
    Stmt st(db, sql, cache);
    st.bindAll(params);
    if (!st.step())
        return vb::Variant::null();
    return st.raw(0);
}

static QString textOf(const RawValue& v)
{
    return v.text ? QString::fromUtf8(v.text, v.bytes) : QString();
}

// Integers fill d as well, so numeric Jet types in FromRaw can read d whatever the storage. The
// text pointer stays valid only until the value changes, and FromRaw uses it at once.
vb::Variant FromSqlite(sqlite3_value* v, int jetType)
{
    RawValue r;
    r.storage = sqlite3_value_type(v);
    switch (r.storage) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        r.i = sqlite3_value_int64(v);
        r.d = double(r.i);
        break;
    case SQLITE_FLOAT:
        r.d = sqlite3_value_double(v);
        break;
    // Both TEXT and BLOB storage land here and are read through their text form.
    default:
        r.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        r.bytes = sqlite3_value_bytes(v);
        break;
    }
    return FromRaw(r, jetType);
}

// The Jet type picks the Variant's type and the storage class decides how it is reached: a dbLong
// column holding the real 3.7 gives CLng(3.7), and an integer in a dbText column gives its digits
// as text. A date text that does not parse comes back as Text rather than failing; an unknown Jet
// type falls to the storage class alone.
vb::Variant FromRaw(const RawValue& v, int jetType)
{
    const int st = v.storage;
    if (st == SQLITE_NULL)
        return vb::Variant::null();
    switch (jetType) {
    case dbBoolean:
        if (st == SQLITE_TEXT)
            return vb::Variant(vb::Variant(textOf(v)).toBool());
        return vb::Variant(v.d != 0.0);
    case dbDate:
        if (st == SQLITE_TEXT) {
            const QString t = textOf(v);
            if (auto d = vb::ParseDate(t))
                return vb::Variant::fromDate(*d);
            return vb::Variant(t);
        }
        return vb::Variant::fromDate(v.d);
    case dbByte:
    case dbInteger:
    case dbLong:
        if (st == SQLITE_INTEGER)
            return vb::Variant(int64_t(v.i));
        if (st == SQLITE_FLOAT)
            return vb::Variant(int64_t(vb::CLng(v.d)));
        return vb::Variant(textOf(v));
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        if (st == SQLITE_INTEGER || st == SQLITE_FLOAT)
            return vb::Variant(v.d);
        return vb::Variant(textOf(v));
    case dbText:
    case dbMemo:
        if (st == SQLITE_TEXT || st == SQLITE_BLOB)
            return vb::Variant(textOf(v));
        if (st == SQLITE_INTEGER)
            return vb::Variant(QString::number(v.i));
        // A real in a text column is formatted with the runtime's CStr.
        return vb::Variant(vb::CStr(v.d));
    default:
        break;
    }
    switch (st) {
    case SQLITE_INTEGER:
        return vb::Variant(int64_t(v.i));
    case SQLITE_FLOAT:
        return vb::Variant(v.d);
    default:
        return vb::Variant(textOf(v));
    }
}

vb::Variant FromColumn(sqlite3_stmt* st, int col, int jetType)
{
    return FromSqlite(sqlite3_column_value(st, col), jetType);
}

namespace {

// A text number's value where the runtime's Val gives 0 for one too large ("1e400"): infinity.
bool textOverflows(const QString& text)
{
    // Thousands commas, spaces, parentheses and the other listed character are removed, and a d or
    // D exponent becomes e, so "1D400" becomes "1e400", which strtod reads as infinity.
    QString t = text.trimmed();
    t.remove(QLatin1Char(',')).remove(QChar(0x00A3)).remove(QLatin1Char(' ')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    t.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    const QByteArray latin = t.toLatin1();
    return std::isinf(std::strtod(latin.constData(), nullptr));
}

} // namespace

// Converts a value to what is stored for a Jet field type, throwing Jet-style conversion or
// overflow errors. Null and Empty become Null, as does blank text for dates and numbers. Yes/no
// fields store 1 or 0, while True written to a number or date field becomes -1.
vb::Variant ToStorage(const vb::Variant& v, int jetType, const QString& fieldName)
{
    if (v.isNullOrEmpty())
        return vb::Variant::null();
    auto conversionError = [&]() -> DbError {
        return DbError(QStringLiteral("Data type conversion error: '%1' does not fit field '%2'.")
                           .arg(v.toString(), fieldName));
    };
    auto overflowError = [&]() -> DbError {
        return DbError(QStringLiteral("Overflow: '%1' does not fit field '%2'.").arg(v.toString(), fieldName));
    };
    // The value as a number: Jet refuses what a double cannot hold rather than store 0 or Null.
    auto number = [&]() -> double {
        // Checked first, since the text's own conversion may give 0 for a number too large to
        // hold.
        if (v.type() == vb::VarType::Text && textOverflows(v.toString()))
            throw overflowError();
        const double d = v.type() == vb::VarType::Date ? v.toDateSerial() : v.toDouble();
        if (std::isnan(d))
            throw conversionError();
        if (std::isinf(d))
            throw overflowError();
        return d;
    };
    auto inRange = [&](double d, double lo, double hi) {
        if (d < lo || d > hi)
            throw overflowError();
        return d;
    };
    switch (jetType) {
    case dbBoolean:
        // Non-numeric text is taken only as True, Yes, False or No in any case, spaces around them
        // ignored; numeric text such as "0" goes through number().
        if (v.type() == vb::VarType::Text && !v.isNumeric()) {
            const QString t = v.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
                return vb::Variant(int64_t(1));
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
                return vb::Variant(int64_t(0));
            throw conversionError();
        }
        if (v.type() == vb::VarType::Boolean)
            return vb::Variant(int64_t(v.toBool() ? 1 : 0));
        // Any nonzero number means yes: 0.5 is stored as 1.
        return vb::Variant(int64_t(number() != 0.0 ? 1 : 0));
    case dbDate:
        if (v.type() == vb::VarType::Text) {
            const QString t = v.toString();
            if (t.trimmed().isEmpty())
                return vb::Variant::null();
            auto d = vb::ParseDate(t);
            if (!d)
                throw conversionError();
            return vb::Variant(*d);
        }
        if (v.type() == vb::VarType::Boolean)
            return vb::Variant(v.toBool() ? -1.0 : 0.0);
        // 1 January 100 to the end of 31 December 9999.
        return vb::Variant(inRange(number(), -657434.0, 2958465.99999999));
    case dbByte:
    case dbInteger:
    case dbLong: {
        if (v.type() == vb::VarType::Boolean)
            return vb::Variant(int64_t(v.toBool() ? -1 : 0));
        if (v.type() == vb::VarType::Text) {
            if (v.toString().trimmed().isEmpty())
                return vb::Variant::null();
            if (!v.isNumeric())
                throw conversionError();
        }
        // The limits follow the field's width: 300 overflows a dbByte field but fits dbInteger.
        const double lo = jetType == dbByte ? 0.0 : jetType == dbInteger ? -32768.0
                                                                         : -2147483648.0;
        const double hi = jetType == dbByte ? 255.0 : jetType == dbInteger ? 32767.0
                                                                           : 2147483647.0;
        if (v.type() == vb::VarType::Long)
            return vb::Variant(int64_t(inRange(double(v.toLong()), lo, hi)));
        // nearbyint rounds before the range test, in the default rounding mode to even on a tie:
        // 2.5 becomes 2, 3.5 becomes 4, and 255.6 becomes 256, which overflows a dbByte field.
        // Long values are range-tested as they are, without rounding.
        return vb::Variant(vb::CLng(inRange(std::nearbyint(number()), lo, hi)));
    }
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        if (v.type() == vb::VarType::Boolean)
            return vb::Variant(v.toBool() ? -1.0 : 0.0);
        if (v.type() == vb::VarType::Text) {
            if (v.toString().trimmed().isEmpty())
                return vb::Variant::null();
            if (!v.isNumeric())
                throw conversionError();
        }
        const double limit = jetType == dbSingle ? 3.402823466e38 : jetType == dbCurrency ? 922337203685477.5807
                                                                                          : 1.7976931348623157e308;
        return vb::Variant(inRange(number(), -limit, limit));
    }
    case dbText:
    case dbMemo:
        // Any value is taken in its string form; the column's size check, not this function,
        // refuses one that is too long.
        return vb::Variant(v.toString());
    default:
        return v;
    }
}

namespace {

// The kinds of value check, as the constraint names end.
constexpr const char* kCheckSize = "size";
constexpr const char* kCheckNumber = "number";
constexpr const char* kCheckWhole = "whole";
constexpr const char* kCheckDate = "date";
constexpr const char* kCheckYesNo = "yesno";
constexpr const char* kCheckRange = "range";

// The name is table.field:kind, quoted: table Orders, field Qty and kind whole give CONSTRAINT
// "Orders.Qty:whole". ValueCheckMessage splits it at the last colon, so a colon in a field name
// still leaves the kind whole.
QString constraint(const QString& table, const FieldDef& f, const char* kind, const QString& expr)
{
    return QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
        .arg(Ident(table + QLatin1Char('.') + f.name + QLatin1Char(':') + QLatin1String(kind)), expr);
}

} // namespace

// Counter columns get no checks. A text column without a size is held to 255 characters.
QString ColumnChecks(const QString& table, const FieldDef& f)
{
    if (f.counter)
        return QString();
    const QString c = Ident(f.name);
    // typeof() and plain comparisons only: they run on every write. Null passes every check
    // (a comparison with Null is not false); NOT NULL is the declaration's business.
    // Not "IN ('integer', 'real', 'null')": SQLite makes a list of three or more into a b-tree,
    // built afresh for every row a statement writes.
    const QString numeric = QStringLiteral("typeof(%1) NOT IN ('text', 'blob')").arg(c);
    // 'null' is listed because typeof(NULL) is the text 'null', which would otherwise fail the IN;
    // the NOT IN form of numeric lets it pass already.
    const QString whole = QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(c);
    auto between = [&](const char* lo, const char* hi) {
        return QStringLiteral("%1 BETWEEN %2 AND %3").arg(c, QLatin1String(lo), QLatin1String(hi));
    };
    switch (f.type) {
    case dbText:
        return constraint(table, f, kCheckSize, QStringLiteral("length(%1) <= %2").arg(c).arg(f.size > 0 ? f.size : 255));
    case dbByte:
        return constraint(table, f, kCheckWhole, whole) + constraint(table, f, kCheckRange, between("0", "255"));
    case dbInteger:
        return constraint(table, f, kCheckWhole, whole) + constraint(table, f, kCheckRange, between("-32768", "32767"));
    case dbLong:
        return constraint(table, f, kCheckWhole, whole) + constraint(table, f, kCheckRange, between("-2147483648", "2147483647"));
    case dbSingle:
        return constraint(table, f, kCheckNumber, numeric) + constraint(table, f, kCheckRange, between("-3.402823466e38", "3.402823466e38"));
    case dbDouble:
        return constraint(table, f, kCheckNumber, numeric) + constraint(table, f, kCheckRange, between("-1.7976931348623157e308", "1.7976931348623157e308"));
    case dbCurrency:
        return constraint(table, f, kCheckNumber, numeric) + constraint(table, f, kCheckRange, between("-922337203685477.5808", "922337203685477.5807"));
    case dbDate:
        // Day serials from 1 January 100 to the end of 31 December 9999.
        return constraint(table, f, kCheckDate, numeric) + constraint(table, f, kCheckRange, QStringLiteral("%1 >= -657434 AND %1 < 2958466").arg(c));
    case dbBoolean:
        // The layer stores yes as 1 (True in SQL becomes 1 too); Jet's -1 would not compare equal.
        return constraint(table, f, kCheckYesNo, QStringLiteral("%1 IN (0, 1)").arg(c));
    default:
        return QString();
    }
}

// Only the rules the server's column types do not already enforce: text length, byte, single,
// currency and date ranges. Integer, long, double and yes/no fields get no checks here.
QString ServerColumnChecks(const QString& table, const FieldDef& f)
{
    if (f.counter)
        return QString();
    // The column's server type holds numbers, yes/no and whole numbers already.
    const QString c = Ident(f.name);
    switch (f.type) {
    case dbText:
        // char_length counts characters, not bytes.
        return constraint(table, f, kCheckSize, QStringLiteral("char_length(%1) <= %2").arg(c).arg(f.size > 0 ? f.size : 255));
    case dbByte:
        return constraint(table, f, kCheckRange, QStringLiteral("%1 BETWEEN 0 AND 255").arg(c));
    case dbSingle:
        return constraint(table, f, kCheckRange, QStringLiteral("%1 BETWEEN -3.402823466e38 AND 3.402823466e38").arg(c));
    case dbCurrency:
        return constraint(table, f, kCheckRange, QStringLiteral("%1 BETWEEN -922337203685477.5808 AND 922337203685477.5807").arg(c));
    case dbDate:
        return constraint(table, f, kCheckRange, QStringLiteral("%1 >= -657434 AND %1 < 2958466").arg(c));
    default:
        return QString();
    }
}

// Predicts in C++ what a file column with ColumnChecks' constraints would store for v, without
// running SQL. It returns the value as stored, or Null with *refused set to the kind of check that
// would fail. Types with no numeric check, and Null or Empty values, pass unchanged with *refused
// empty; refused must not be null.
vb::Variant AsFileColumnTakes(const vb::Variant& v, int jetType, QString* refused)
{
    refused->clear();
    const bool whole = jetType == dbByte || jetType == dbInteger || jetType == dbLong;
    const bool number = whole || jetType == dbSingle || jetType == dbDouble || jetType == dbCurrency || jetType == dbDate;
    if ((!number && jetType != dbBoolean) || v.isNullOrEmpty())
        return v;
    auto refuse = [&](const char* kind) {
        *refused = QLatin1String(kind);
        return vb::Variant::null();
    };
    // The kind reported for text that is no number at all.
    const char* typeKind = whole ? kCheckWhole : jetType == dbDate ? kCheckDate : jetType == dbBoolean ? kCheckYesNo : kCheckNumber;
    // The value as SQLite binds it, then as the column's numeric affinity leaves it.
    bool isInteger = false;
    long long i = 0;
    double d = 0;
    switch (v.type()) {
    case vb::VarType::Boolean:
        isInteger = true;
        i = v.toBool() ? 1 : 0;
        break;
    case vb::VarType::Long:
        isInteger = true;
        i = v.toLong();
        break;
    case vb::VarType::Date:
        d = v.toDateSerial();
        break;
    case vb::VarType::Double:
        d = v.toDouble();
        if (std::isnan(d))
            return vb::Variant::null(); // SQLite binds a NaN as Null
        break;
    case vb::VarType::Text: {
        // A well-formed number, spaces around it allowed; no thousands separators, no hex.
        static const QRegularExpression literal(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
        const QString t = v.toString();
        if (!literal.match(t).hasMatch())
            return refuse(typeKind);
        bool ok = false;
        // Whole-number text is read as a 64-bit integer first, keeping large values exact; "12.0"
        // fails this and goes through strtod.
        i = t.trimmed().toLongLong(&ok);
        isInteger = ok;
        if (!ok)
            d = std::strtod(t.trimmed().toLatin1().constData(), nullptr);
        break;
    }
    default:
        return v;
    }
    // A real that is a whole number within 64 bits is kept as an integer.
    if (!isInteger && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2233720368547758e18) {
        isInteger = true;
        i = static_cast<long long>(d);
    }
    // d is set from i, so the range test below uses one path for both kinds.
    if (isInteger)
        d = double(i);
    if (whole && !isInteger)
        return refuse(kCheckWhole);
    double lo = -1.7976931348623157e308, hi = 1.7976931348623157e308;
    switch (jetType) {
    case dbByte: lo = 0; hi = 255; break;
    case dbInteger: lo = -32768; hi = 32767; break;
    case dbLong: lo = -2147483648.0; hi = 2147483647.0; break;
    case dbSingle: lo = -3.402823466e38; hi = 3.402823466e38; break;
    case dbCurrency: lo = -922337203685477.5808; hi = 922337203685477.5807; break;
    // The largest double below 2958466, matching the strict < in ColumnChecks.
    case dbDate: lo = -657434; hi = std::nextafter(2958466.0, 0.0); break;
    case dbBoolean: lo = 0; hi = 1; break;
    default: break;
    }
    // Only the integers 0 and 1 pass: 1.0 has become 1 above, while 2 and 0.5 are refused.
    if (jetType == dbBoolean && !(isInteger && (i == 0 || i == 1)))
        return refuse(kCheckYesNo);
    // Written as a negation so infinity from text such as "1e400" also fails here.
    if (!(d >= lo && d <= hi))
        return refuse(kCheckRange);
    if (jetType == dbBoolean)
        return vb::Variant(i != 0);
    // The result is a Boolean for yes/no fields, otherwise an integer or a double as SQLite would
    // store it.
    return isInteger ? vb::Variant(int64_t(i)) : vb::Variant(d);
}

// An unknown kind gives an empty string, which Fail reads as not one of these checks.
QString ValueCheckMessageOf(const QString& field, const QString& kind)
{
    if (kind == QLatin1String(kCheckSize))
        return QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add.").arg(field);
    if (kind == QLatin1String(kCheckWhole))
        return QStringLiteral("Data type conversion error: field '%1' holds whole numbers only.").arg(field);
    if (kind == QLatin1String(kCheckNumber))
        return QStringLiteral("Data type conversion error: field '%1' holds numbers only.").arg(field);
    if (kind == QLatin1String(kCheckDate))
        return QStringLiteral("Data type conversion error: field '%1' holds dates only.").arg(field);
    if (kind == QLatin1String(kCheckYesNo))
        return QStringLiteral("Data type conversion error: field '%1' holds Yes or No only.").arg(field);
    if (kind == QLatin1String(kCheckRange))
        return QStringLiteral("Overflow: the value does not fit field '%1'.").arg(field);
    return QString();
}

// "CHECK constraint failed: Orders.Qty:range" gives field "Orders.Qty" and kind "range", hence the
// overflow message. A name with no colon, or one starting with a colon, gives an empty string.
QString ValueCheckMessage(const QString& sqliteMessage)
{
    static const QString prefix = QStringLiteral("CHECK constraint failed: ");
    if (!sqliteMessage.startsWith(prefix))
        return QString();
    const QString name = sqliteMessage.mid(prefix.size()).trimmed();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    return ValueCheckMessageOf(name.left(colon), name.mid(colon + 1));
}

namespace {

// sqlite3_value_pointer returns null unless the bound pointer carries this same tag, so only
// pointers bound by BindKeyList are read.
constexpr const char* kKeyListType = "cv_keylist";

// base comes first, so the sqlite3_vtab_cursor pointer SQLite passes back casts to KeyCursor.
struct KeyCursor {
    sqlite3_vtab_cursor base;
    const KeyList* list = nullptr;
    size_t at = 0;
};

int keysConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    // The hidden list column is how a table-valued call passes its argument: a statement reads
    // value from the function with the bound list as argument.
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, list HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    // The table keeps no state of its own; sqlite3_malloc here pairs with sqlite3_free in
    // keysDisconnect, and the struct is zeroed as SQLite expects.
    auto* vt = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!vt)
        return SQLITE_NOMEM;
    *vt = sqlite3_vtab{};
    *out = vt;
    return SQLITE_OK;
}

int keysDisconnect(sqlite3_vtab* vt)
{
    sqlite3_free(vt);
    return SQLITE_OK;
}

// A plan is accepted only with an equality on the hidden list column, passed to keysFilter as
// argv[0] and not rechecked. A plan without it, or with it unusable, returns SQLITE_CONSTRAINT so
// SQLite picks another join order; the row estimate of 256 is fixed.
int keysBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn == 1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 10;
            info->estimatedRows = 256;
            info->idxNum = 1;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT; // only as a function of its list
}

int keysOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    // nothrow lets a failed allocation come back as SQLITE_NOMEM instead of an exception crossing
    // SQLite's C frames.
    auto* c = new (std::nothrow) KeyCursor();
    if (!c)
        return SQLITE_NOMEM;
    *out = &c->base;
    return SQLITE_OK;
}

int keysClose(sqlite3_vtab_cursor* cur)
{
    delete reinterpret_cast<KeyCursor*>(cur);
    return SQLITE_OK;
}

int keysFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<KeyCursor*>(cur);
    // With no argument or a pointer of another tag the list is null and keysEof reports the end at
    // once, so no rows come back.
    c->list = argc > 0 ? static_cast<const KeyList*>(sqlite3_value_pointer(argv[0], kKeyListType)) : nullptr;
    c->at = 0;
    return SQLITE_OK;
}

int keysNext(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<KeyCursor*>(cur)->at;
    return SQLITE_OK;
}

int keysEof(sqlite3_vtab_cursor* cur)
{
    const auto* c = reinterpret_cast<KeyCursor*>(cur);
    return !c->list || c->at >= c->list->count;
}

int keysColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col)
{
    const auto* c = reinterpret_cast<KeyCursor*>(cur);
    // Column 0 is the key at the cursor; the hidden list column reads as Null.
    if (col == 0)
        sqlite3_result_int64(ctx, c->list->keys[c->at]);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int keysRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<KeyCursor*>(cur)->at);
    return SQLITE_OK;
}

// xCreate is null, which makes the table eponymous-only: it is used by name as a table-valued
// function and cannot be made with CREATE VIRTUAL TABLE.
const sqlite3_module kKeysModule = {
    0, nullptr, keysConnect, keysBestIndex, keysDisconnect, nullptr, keysOpen, keysClose, keysFilter,
    keysNext, keysEof, keysColumn, keysRowid, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

} // namespace

void RegisterKeyList(sqlite3* db)
{
    // Needed on each connection before its statements name the function.
    sqlite3_create_module_v2(db, kKeyListFunction, &kKeysModule, nullptr, nullptr);
}

void BindKeyList(sqlite3_stmt* st, int index1, const KeyList* list)
{
    // The pointer is not owned (no destructor is given), so the KeyList must outlive every step of
    // the statement that reads it.
    sqlite3_bind_pointer(st, index1, const_cast<KeyList*>(list), kKeyListType, nullptr);
}

// An empty name, one holding any of the listed operator or quote characters, or one that reads as
// a number counts as an expression: "count(*)" and "1" do, "Total" does not.
bool ResultNameIsExpression(const QString& name)
{
    if (name.isEmpty())
        return true;
    static const QString ops = QStringLiteral("()+*/<>=,'\"|");
    for (QChar ch : name)
        if (ops.contains(ch))
            return true;
    bool numeric = false;
    name.toDouble(&numeric);
    return numeric;
}

QByteArray RwUri(const QString& path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    // The absolute path becomes a file: URI, and mode=rw opens an existing file for reading and
    // writing without creating a missing one.
    QByteArray uri = QUrl::fromLocalFile(abs).toEncoded();
    // QUrl leaves '?' and '#' of a file name encoded already; '%' too.
    uri += "?mode=rw";
    return uri;
}

QByteArray RoUri(const QString& path)
{
    QByteArray uri = RwUri(path);
    // Only the mode query changes; the encoded path is the same as for RwUri.
    uri.replace("?mode=rw", "?mode=ro");
    return uri;
}

QString NormalPath(const QString& path)
{
    QFileInfo fi(path);
    // An existing file gets its canonical path with links resolved; a missing one gets its cleaned
    // absolute path, so two spellings of one file compare equal.
    QString p = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    return p;
}

} // namespace db::detail
