// SessionTable: a connection's own table of in-between rows, on a file or a server.
#include "db/catalog.h"
#include "db/database.h"
#include "db/pgconn.h"
#include "db/recordset_internal.h"
#include "db/sqlutil.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace db {

namespace {

// Rows written by one server statement (its parameters stay far below the protocol's 65,535).
constexpr size_t kServerRowsPerStatement = 500;
// Values bound to one file statement (far below SQLite's 32,766 parameters).
constexpr size_t kFileValuesPerStatement = 512;

QString Qualified(const Catalog& cat, const QString& name)
{
    return detail::Ident(cat.scratchSchema()) + QLatin1Char('.') + detail::Ident(name);
}

} // namespace

std::unique_ptr<SessionTable> Database::CreateSessionTable(const QString& name, const std::vector<SessionColumn>& columns)
{
    checkOpen();
    Catalog& cat = catalog();
    // A row identity on a server as a file's table has, for a plain SELECT's order to name.
    QStringList decls;
    if (m_pg)
        decls << QStringLiteral("rowid bigserial");
    QVector<ColumnMeta> meta;
    QStringList names;
    for (const SessionColumn& c : columns) {
        decls << detail::Ident(c.name) + QLatin1Char(' ') + (m_pg ? detail::ServerScratchDecl(c.type) : detail::ScratchDecl(c.type));
        meta.push_back(ColumnMeta{c.name, c.type});
        names << detail::Ident(c.name);
    }
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS ") + Qualified(cat, name);
    const QString create = QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(detail::Ident(name), decls.join(QLatin1String(", ")));
    if (m_pg) {
        server().exec(drop);
        server().exec(create);
    } else {
        detail::Exec(m_db, drop);
        detail::Exec(m_db, create);
    }
    cat.addSessionTable(name, meta);
    return std::unique_ptr<SessionTable>(new SessionTable(shared_from_this(), name, names));
}

SessionTable::SessionTable(std::shared_ptr<Database> db, const QString& name, const QStringList& columns)
    : m_db(std::move(db)), m_name(name), m_columns(columns)
{
}

SessionTable::~SessionTable()
{
    if (!m_db->IsOpen())
        return;
    Catalog& cat = m_db->catalog();
    cat.removeSessionTable(m_name);
    const QString drop = QStringLiteral("DROP TABLE IF EXISTS ") + Qualified(cat, m_name);
    try {
        if (m_db->IsServer())
            m_db->server().exec(drop);
        else
            detail::Exec(m_db->handle(), drop);
    } catch (const DbError&) {
        // A failed transaction drops it with its rollback; else the next one of the name replaces it.
    }
}

void SessionTable::Append(const std::vector<std::vector<vb::Variant>>& rows)
{
    m_db->checkOpen();
    const int width = int(m_columns.size());
    const QString into =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Qualified(m_db->catalog(), m_name), m_columns.join(QLatin1String(", ")));
    for (const auto& row : rows)
        if (int(row.size()) != width)
            throw DbError(QStringLiteral("A row of %1 values for the %2 columns of %3.").arg(row.size()).arg(width).arg(m_name));
    if (!m_db->IsServer()) {
        QStringList marks;
        for (int i = 0; i < width; ++i)
            marks << QStringLiteral("?");
        const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        // Some rows to a statement, as on a server: a statement's own cost once for them all.
        const size_t perStatement = std::max<size_t>(1, kFileValuesPerStatement / size_t(width));
        auto statementOf = [&](size_t n) {
            return std::make_unique<detail::Stmt>(m_db->handle(), into + QStringList(qsizetype(n), one).join(QLatin1Char(',')));
        };
        // The texts are bound where they lie, kept until their insert is done, rather than copied
        // once more by SQLite; every value is bound again for each statement.
        std::vector<QByteArray> texts(perStatement * size_t(width));
        std::unique_ptr<detail::Stmt> full;
        for (size_t first = 0; first < rows.size(); first += perStatement) {
            const size_t n = std::min(perStatement, rows.size() - first);
            std::unique_ptr<detail::Stmt> tail;
            detail::Stmt* ins = nullptr;
            if (n == perStatement) {
                if (!full)
                    full = statementOf(n);
                ins = full.get();
            } else {
                tail = statementOf(n);
                ins = tail.get();
            }
            for (size_t r = 0; r < n; ++r) {
                for (int c = 0; c < width; ++c) {
                    const vb::Variant& v = rows[first + r][size_t(c)];
                    const int index = int(r) * width + c + 1;
                    if (v.type() != vb::VarType::Text) {
                        ins->bind(index, v);
                        continue;
                    }
                    QByteArray& text = texts[size_t(index - 1)];
                    text = v.toString().toUtf8();
                    if (sqlite3_bind_text(ins->get(), index, text.constData(), int(text.size()), SQLITE_STATIC) != SQLITE_OK)
                        detail::Fail(m_db->handle(), QStringLiteral("Cannot bind parameter %1").arg(index), into);
                }
            }
            while (ins->step()) {
            }
            sqlite3_reset(ins->get());
        }
        return;
    }
    // A few rows to a statement: one round trip each.
    for (size_t first = 0; first < rows.size(); first += kServerRowsPerStatement) {
        const size_t last = std::min(rows.size(), first + kServerRowsPerStatement);
        QString values;
        std::vector<vb::Variant> params;
        params.reserve((last - first) * size_t(width));
        for (size_t r = first; r < last; ++r) {
            values += r > first ? QStringLiteral(", (") : QStringLiteral("(");
            for (int c = 0; c < width; ++c) {
                const vb::Variant& v = rows[r][size_t(c)];
                params.push_back(v.type() == vb::VarType::Date ? vb::Variant(v.toDateSerial()) : v);
                values += (c ? QStringLiteral(", $") : QStringLiteral("$")) + QString::number(params.size());
            }
            values += QLatin1Char(')');
        }
        m_db->server().exec(into + values, params);
    }
}

} // namespace db
