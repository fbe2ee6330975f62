#include "db/pgconn.h"

#include "db/busy.h"
#include "db/database.h"
#include "db/sqlutil.h"
#include "vb/vb.h"

#include <QRegularExpression>
#include <exception>
#include <libpq-fe.h>

namespace db::detail {

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed across versions.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
                   kFloat8 = 701, kVarchar = 1043, kNumeric = 1700;

QString field(const PGresult* r, int code)
{
    const char* p = r ? PQresultErrorField(r, code) : nullptr;
    return p ? QString::fromUtf8(p) : QString();
}

} // namespace

PgResult::~PgResult()
{
    PQclear(m_r);
}

PgResult& PgResult::operator=(PgResult&& o) noexcept
{
    if (this != &o) {
        PQclear(m_r);
        m_r = o.m_r;
        o.m_r = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    return m_r ? PQntuples(m_r) : 0;
}

int PgResult::columns() const
{
    return m_r ? PQnfields(m_r) : 0;
}

QString PgResult::name(int col) const
{
    return QString::fromUtf8(PQfname(m_r, col));
}

unsigned PgResult::typeOid(int col) const
{
    return PQftype(m_r, col);
}

unsigned PgResult::tableOid(int col) const
{
    return PQftable(m_r, col);
}

int PgResult::tableColumn(int col) const
{
    return PQftablecol(m_r, col);
}

bool PgResult::isNull(int row, int col) const
{
    return PQgetisnull(m_r, row, col) != 0;
}

QString PgResult::text(int row, int col) const
{
    return QString::fromUtf8(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
}

long long PgResult::int64(int row, int col) const
{
    return std::strtoll(PQgetvalue(m_r, row, col), nullptr, 10);
}

vb::Variant PgResult::value(int row, int col, int jetType) const
{
    if (PQgetisnull(m_r, row, col))
        return vb::Variant::null();
    const char* p = PQgetvalue(m_r, row, col);
    RawValue raw;
    switch (PQftype(m_r, col)) {
    case kBool:
        raw.storage = SQLITE_INTEGER;
        raw.i = *p == 't' ? 1 : 0;
        raw.d = double(raw.i);
        if (jetType < 0)
            return vb::Variant(raw.i != 0);
        break;
    case kInt2:
    case kInt4:
    case kInt8:
        raw.storage = SQLITE_INTEGER;
        raw.i = std::strtoll(p, nullptr, 10);
        raw.d = double(raw.i);
        break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        raw.storage = SQLITE_FLOAT;
        raw.d = std::strtod(p, nullptr);
        if (jetType < 0 && PQftype(m_r, col) == kNumeric && raw.d == double(qint64(raw.d)) && !std::strchr(p, '.')) {
            raw.storage = SQLITE_INTEGER;
            raw.i = qint64(raw.d);
        }
        break;
    case kBytea: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &n);
        const QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return vb::Variant(QString::fromUtf8(b));
    }
    default:
        raw.storage = SQLITE_TEXT;
        raw.text = p;
        raw.bytes = PQgetlength(m_r, row, col);
        break;
    }
    return FromRaw(raw, jetType);
}

long PgResult::affected() const
{
    const char* n = m_r ? PQcmdTuples(m_r) : nullptr;
    return n && *n ? std::strtol(n, nullptr, 10) : 0;
}

QByteArray PgParamText(const vb::Variant& v, bool* isNull)
{
    *isNull = false;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        *isNull = true;
        return QByteArray();
    case vb::VarType::Boolean:
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case vb::VarType::Long:
        return QByteArray::number(qlonglong(v.toLong()));
    case vb::VarType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case vb::VarType::Date:
        return QByteArray::number(v.toDateSerial(), 'g', 17);
    case vb::VarType::Text: {
        const QString t = v.toString();
        if (t.contains(QChar(0)))
            throw DbError(QStringLiteral("A text holding the character NUL cannot be sent to a server database."));
        return t.toUtf8();
    }
    }
    return QByteArray();
}

QString ServerNulMessage(const QString& field)
{
    return QStringLiteral("The field '%1' cannot hold the character NUL on a server database.").arg(field);
}

namespace {

QString connectionError(pg_conn* c)
{
    return c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("out of memory");
}

// What a statement on a lost connection, or a failed attempt to open it again, says: what
// happened, and that the work can be tried again.
QString lostMessage(const QString& reason)
{
    return QStringLiteral("The connection to the server database was lost (%1). What was being done is not "
                          "finished; it can be tried again once the server can be reached, and the connection is "
                          "opened again then.")
        .arg(reason.simplified());
}

} // namespace

PgConn::PgConn(const QString& uri) : m_uri(uri)
{
    if (const QString problem = ServerDatabaseNameProblem(uri); !problem.isEmpty())
        throw DbError(problem);
    m_conn = PQconnectdb(uri.toUtf8().constData());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        QString err = connectionError(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(uri, err));
    }
    // Notices (an implicit index, a savepoint with no transaction) are not errors.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
}

PgConn::~PgConn()
{
    PQfinish(m_conn);
}

bool PgConn::inTransaction() const
{
    const PGTransactionStatusType st = PQtransactionStatus(m_conn);
    return st != PQTRANS_IDLE && st != PQTRANS_UNKNOWN;
}

bool PgConn::lost() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_BAD;
}

void PgConn::reopen()
{
    // A server that is not there is given ten seconds, not the system's minutes, unless the name
    // says otherwise: the action waiting on it may be the program's exit.
    const QByteArray uri = m_uri.toUtf8();
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", uri.constData(), nullptr};
    pg_conn* c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        const QString err = connectionError(c);
        PQfinish(c);
        throw DbError(lostMessage(err));
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PQfinish(m_conn);
    m_conn = c;
    // Prepared statements and the counters' record belonged to the old session.
    m_kept.clear();
    m_dropKept = false;
    counters = Counters();
    if (!m_session.isEmpty())
        script(m_session);
}

void PgConn::setSession(const QString& sql)
{
    script(sql);
    m_session = sql;
}

void PgConn::fail(PGresult* r, const QString& sql, std::optional<bool> underWritersLock)
{
    const bool tableWait = underWritersLock.value_or(inTransaction());
    const QString state = field(r, PG_DIAG_SQLSTATE);
    QString primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (primary.isEmpty())
        primary = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const QString table = field(r, PG_DIAG_TABLE_NAME);
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    const QString detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    const QString column = field(r, PG_DIAG_COLUMN_NAME);
    PQclear(r);
    if (lost())
        throw DbError(lostMessage(primary), sql);
    // The same words as the file backend gives for the same fault.
    if (state == QLatin1String("23514")) {
        const QString jet = ValueCheckMessage(QStringLiteral("CHECK constraint failed: ") + constraint);
        if (!jet.isEmpty())
            throw DbError(jet, sql);
    }
    if (state == QLatin1String("23505")) {
        static const QRegularExpression key(QStringLiteral("Key \\((.*)\\)=\\("));
        const auto m = key.match(detail);
        QStringList cols;
        for (QString c : (m.hasMatch() ? m.captured(1) : QString()).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            c.remove(QLatin1Char('"'));
            cols << table + QLatin1Char('.') + c;
        }
        throw DbError(QStringLiteral("The statement failed: UNIQUE constraint failed: ") + cols.join(QStringLiteral(", ")), sql);
    }
    if (state == QLatin1String("23502"))
        throw DbError(QStringLiteral("The statement failed: NOT NULL constraint failed: %1.%2").arg(table, column), sql);
    // A wait for a table (or a row) that ran out: under the writers' lock after TableWaitLimit,
    // else after the busy limit.
    if (state == QLatin1String("55P03"))
        throw DbError(QStringLiteral("The statement failed: ") +
                          (tableWait ? TableBusyMessageFor(BusyWorkOf(m_uri)) : BusyMessageFor(BusyWorkOf(m_uri))),
                      sql);
    throw DbError(QStringLiteral("The statement failed: ") + primary, sql);
}

namespace {

// Parameters as libpq takes them: texts, with nullptr for Null.
struct PgParams {
    explicit PgParams(const std::vector<vb::Variant>& params) : values(params.size()), ptrs(params.size(), nullptr)
    {
        for (size_t i = 0; i < params.size(); ++i) {
            bool null = false;
            values[i] = PgParamText(params[i], &null);
            ptrs[i] = null ? nullptr : values[i].constData();
        }
    }
    std::vector<QByteArray> values;
    std::vector<const char*> ptrs;
};

} // namespace

PgResult PgConn::exec(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql, Reuse reuse)
{
    PgResult out;
    run(sql, params, jetSql, false, [&](pg_result* r) { out = PgResult(r); }, reuse);
    return out;
}

void PgConn::stream(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql,
                    const std::function<void(const PgResult&)>& each, Reuse reuse)
{
    const Ahead none;
    stream(none, sql, params, jetSql, each, reuse);
}

bool PgConn::stream(const Ahead& ahead, const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql,
                    const std::function<void(const PgResult&)>& each, Reuse reuse)
{
    std::exception_ptr thrown;
    const Ran ran = run(
        sql, params, jetSql, true,
        [&](pg_result* r) {
            const PgResult rows(r);
            if (thrown)
                return;
            try {
                each(rows);
            } catch (...) {
                thrown = std::current_exception();
            }
        },
        reuse, nullptr, ahead.sql.isEmpty() ? nullptr : &ahead);
    if (thrown)
        std::rethrow_exception(thrown);
    return ran != Ran::NotHeld;
}

void PgConn::forgetKept()
{
    if (!m_kept.isEmpty() || m_keptSeq > 0)
        m_dropKept = true;
    m_kept.clear();
    counters = Counters();
}

PgConn::Ran PgConn::run(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql, bool singleRow,
                        const std::function<void(pg_result*)>& take, Reuse reuse, const Alone* alone, const Ahead* ahead)
{
    if (!m_conn)
        throw DbError(QStringLiteral("The database is not open."), sql);
    if (reuse == Reuse::Kept && m_kept.size() >= 400 && !m_kept.contains(sql))
        forgetKept();
    if (m_dropKept && PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        // Statements are the session's, not a transaction's: a rollback keeps this.
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        m_kept.clear();
        m_dropKept = false;
    }
    // Another station's change of a table may leave a kept plan giving other columns or taking
    // other types than it was prepared for: prepared again, the statement runs as it would fresh.
    const Ran ran = runOnce(sql, params, jetSql, singleRow, take, reuse, alone, ahead);
    return ran == Ran::Stale ? runOnce(sql, params, jetSql, singleRow, take, reuse, alone, ahead) : ran;
}

PgConn::Ran PgConn::runOnce(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql, bool singleRow,
                            const std::function<void(pg_result*)>& take, Reuse reuse, const Alone* alone, const Ahead* ahead)
{
    const QString named = jetSql.isEmpty() ? sql : jetSql;
    const bool underWritersLock = alone || PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    const PgParams p(params);
    QByteArray name;
    bool prepare = false;
    if (reuse == Reuse::Kept) {
        const auto kept = m_kept.constFind(sql);
        if (kept != m_kept.constEnd()) {
            name = kept.value();
        } else {
            name = QByteArrayLiteral("cv_k") + QByteArray::number(++m_keptSeq);
            prepare = true;
        }
    }
    const QByteArray text = name.isEmpty() || prepare ? sql.toUtf8() : QByteArray();
    // Inside a transaction the statement has a savepoint of its own, sent with it in one round
    // trip: a statement that fails undoes itself alone and the transaction goes on, as on a
    // file (the server would otherwise refuse every statement up to the rollback). A write alone
    // is sent with its whole transaction around it.
    // A write alone with nothing to undo before its rollback (no counter kept) needs none: its
    // transaction is the statement.
    const bool guarded = alone ? !alone->undo.isEmpty() : PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    QList<QByteArray> before, after;
    if (alone)
        before = alone->begin;
    if (guarded) {
        before << QByteArrayLiteral("SAVEPOINT cv_stmt");
        after << QByteArrayLiteral("RELEASE cv_stmt");
    }
    if (alone && alone->ends)
        after << QByteArrayLiteral("COMMIT");
    // ahead is kept prepared too: its name, and whether it is prepared in this round trip.
    QByteArray aheadName;
    bool prepareAhead = false;
    if (ahead) {
        const auto kept = m_kept.constFind(ahead->sql);
        prepareAhead = kept == m_kept.constEnd();
        aheadName = prepareAhead ? QByteArrayLiteral("cv_k") + QByteArray::number(++m_keptSeq) : kept.value();
    }
    const bool piped = (alone || guarded || prepare || ahead) && PQenterPipelineMode(m_conn);
    if (alone && !piped)
        return Ran::Busy; // begun the slow way instead
    if (ahead && !piped)
        fail(nullptr, named);
    auto sendPlain = [&](const QByteArray& what) {
        return PQsendQueryParams(m_conn, what.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
    };
    auto sendStatement = [&] {
        const int n = int(params.size());
        if (prepare && PQsendPrepare(m_conn, name.constData(), text.constData(), 0, nullptr) == 0)
            return false;
        if (!name.isEmpty())
            return PQsendQueryPrepared(m_conn, name.constData(), n, p.ptrs.data(), nullptr, nullptr, 0) != 0;
        return PQsendQueryParams(m_conn, text.constData(), n, nullptr, p.ptrs.data(), nullptr, nullptr, 0) != 0;
    };
    const bool withSavepoint = guarded && piped; // before and after are sent only when piped
    if (piped) {
        bool sent = true;
        for (const QByteArray& b : std::as_const(before))
            sent = sent && sendPlain(b);
        if (ahead) {
            sent = sent && (!prepareAhead || PQsendPrepare(m_conn, aheadName.constData(), ahead->sql.toUtf8().constData(), 0, nullptr));
            sent = sent && PQsendQueryPrepared(m_conn, aheadName.constData(), 0, nullptr, nullptr, nullptr, 0);
        }
        sent = sent && sendStatement();
        for (const QByteArray& a : std::as_const(after))
            sent = sent && sendPlain(a);
        if (!sent || !PQpipelineSync(m_conn)) {
            PQexitPipelineMode(m_conn);
            if (alone && alone->ends && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                PQclear(PQexec(m_conn, "ROLLBACK"));
            fail(nullptr, named);
        }
    } else if (!sendStatement()) {
        fail(nullptr, named);
    }
    PGresult* failed = nullptr;
    bool taken = false;
    bool held = true; // what ahead read holds: the statement's results count
    // Where the first failure came: before the statement, the statement, or after it.
    enum class Step { Before,
                      Statement,
                      After } step = Step::Before,
                              failedAt = Step::Before;
    // Every result is read, whatever happens: the connection takes no other statement before.
    auto results = [&](bool ours) {
        if (ours && singleRow)
            PQsetSingleRowMode(m_conn);
        while (PGresult* r = PQgetResult(m_conn)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && !failed) {
                failed = r;
                failedAt = step;
            } else if (ours && held && !failed && (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)) {
                taken = true;
                take(r);
            } else {
                PQclear(r);
                if (st == PGRES_PIPELINE_SYNC)
                    return;
            }
        }
    };
    if (piped) {
        for (qsizetype i = 0; i < before.size(); ++i)
            results(false);
        // A failure of ahead is the statement's: in a transaction its savepoint undoes it.
        step = Step::Statement;
        if (ahead) {
            if (prepareAhead) {
                results(false);
                if (!failed)
                    m_kept.insert(ahead->sql, aheadName);
            }
            while (PGresult* r = PQgetResult(m_conn)) {
                if (PQresultStatus(r) == PGRES_TUPLES_OK && !failed)
                    held = ahead->holds(PgResult(r));
                else if (PQresultStatus(r) == PGRES_FATAL_ERROR && !failed)
                    failed = r;
                else
                    PQclear(r);
            }
        }
        step = Step::Statement;
        if (prepare) {
            results(false);
            if (!failed)
                m_kept.insert(sql, name);
        }
        results(true);
        step = Step::After;
        for (qsizetype i = 0; i < after.size(); ++i)
            results(false);
        results(false); // the sync
        PQexitPipelineMode(m_conn);
        if (failed && failedAt == Step::Statement && withSavepoint && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            PQclear(PQexec(m_conn, alone ? "ROLLBACK TO SAVEPOINT cv_stmt" : "ROLLBACK TO SAVEPOINT cv_stmt; RELEASE cv_stmt"));
    } else {
        step = Step::Statement;
        results(true);
    }
    if (!held) {
        PQclear(failed);
        return Ran::NotHeld;
    }
    if (!failed)
        return Ran::Done;
    const QString state = field(failed, PG_DIAG_SQLSTATE);
    if (alone && alone->ends && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        // What the failed write took (a counter) is given back before its transaction ends.
        if (failedAt == Step::Statement && PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
            PQclear(PQexec(m_conn, alone->undo.constData()));
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    if (alone && alone->ends && failedAt == Step::Before && state == alone->busyState) {
        PQclear(failed);
        return Ran::Busy;
    }
    // A kept plan that no longer fits is let go of and tried once more, prepared afresh: the
    // result's columns changed (0A000), a parameter's type no longer fits its column (42804,
    // 42883, 22P02: found before anything ran), or it is gone from the session (26000).
    static const QStringList stale{QStringLiteral("0A000"), QStringLiteral("42804"), QStringLiteral("42883"),
                                   QStringLiteral("22P02"), QStringLiteral("26000")};
    if (!prepare && !name.isEmpty() && !taken && failedAt == Step::Statement && stale.contains(state) &&
        PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        PQclear(failed);
        m_kept.remove(sql);
        return Ran::Stale;
    }
    fail(failed, named, underWritersLock);
}

bool PgConn::execAlone(const QStringList& begin, const QString& busyState, const QString& undo, const QString& sql,
                       const std::vector<vb::Variant>& params, const QString& jetSql, Reuse reuse, PgResult* out)
{
    Alone alone;
    for (const QString& b : begin)
        alone.begin << b.toUtf8();
    alone.busyState = busyState;
    alone.undo = undo.toUtf8();
    return run(sql, params, jetSql, false, [&](pg_result* r) { *out = PgResult(r); }, reuse, &alone) == Ran::Done;
}

PgResult PgConn::execOpening(const QStringList& lead, const QString& sql, const std::vector<vb::Variant>& params,
                             const QString& jetSql)
{
    Alone opening;
    for (const QString& b : lead)
        opening.begin << b.toUtf8();
    opening.ends = false;
    PgResult out;
    if (run(sql, params, jetSql, false, [&](pg_result* r) { out = PgResult(r); }, Reuse::Kept, &opening) != Ran::Done)
        fail(nullptr, jetSql); // no pipeline could be entered
    return out;
}

PgResult PgConn::describe(const QString& sql, const QString& jetSql)
{
    if (!m_conn)
        throw DbError(QStringLiteral("The database is not open."), sql);
    // In a transaction, a statement that does not prepare must not end it (as run does).
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    if (guarded)
        script(QStringLiteral("SAVEPOINT cv_stmt"));
    PGresult* r = PQprepare(m_conn, "", sql.toUtf8().constData(), 0, nullptr);
    if (PQresultStatus(r) == PGRES_COMMAND_OK) {
        PQclear(r);
        r = PQdescribePrepared(m_conn, "");
    }
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        if (guarded && PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT cv_stmt; RELEASE cv_stmt"));
        fail(r, jetSql.isEmpty() ? sql : jetSql);
    }
    if (guarded)
        script(QStringLiteral("RELEASE cv_stmt"));
    return PgResult(r);
}

void PgConn::script(const QString& sql)
{
    PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(r, sql);
    PQclear(r);
}

vb::Variant PgConn::scalar(const QString& sql, const std::vector<vb::Variant>& params, Reuse reuse)
{
    const PgResult r = exec(sql, params, QString(), reuse);
    return r.rows() > 0 && r.columns() > 0 ? r.value(0, 0) : vb::Variant::null();
}

} // namespace db::detail
