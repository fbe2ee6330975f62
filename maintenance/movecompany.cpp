#include "maintenance/movecompany.h"

#include "db/db.h"
#include "maintenance/updatedb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace maintenance {

namespace {

// The layer's own catalogue travels with the tables it describes, not as rows.
bool isCatalogueTable(const QString& name)
{
    return name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
}

// The real tables of a database (links and the catalogue apart), in the order the layer lists them.
QStringList userTables(db::Database& d)
{
    QStringList out;
    for (auto& td : d.TableDefs())
        if (!td->IsLink() && !isCatalogueTable(td->Name()))
            out << td->Name();
    return out;
}

QStringList fieldNames(db::TableDef& td)
{
    QStringList out;
    for (db::Field& f : td.Fields())
        out << f.Name();
    return out;
}

QString folded(const QString& name)
{
    return name.toLower();
}

QString columnList(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << db::SqlName(f);
    return quoted.join(QStringLiteral(", "));
}

// The tables a set of scripts makes, folded.
QSet<QString> tablesOfScripts(const QStringList& scripts)
{
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\\[?([^\\]\\s(]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (const QString& script : scripts)
        for (const QString& statement : schema::ReadStatements(script)) {
            const QRegularExpressionMatch m = create.match(statement);
            if (m.hasMatch())
                out.insert(folded(m.captured(1)));
        }
    return out;
}

// The program's definitions the source was made from: those of the company database or of the
// misc database, whichever has more of the source's tables.
QStringList scriptsFor(const QStringList& sourceTables)
{
    QSet<QString> source;
    for (const QString& t : sourceTables)
        source.insert(folded(t));
    const QStringList cv = schema::CvFiles();
    const QStringList misc = schema::MiscFiles();
    return QSet<QString>(tablesOfScripts(misc)).intersect(source).size() >
                   QSet<QString>(tablesOfScripts(cv)).intersect(source).size()
               ? misc
               : cv;
}

// The target's tables and fields brought to the source's: what the source lacks dropped, what it
// has beyond the program's definitions added from its field shapes.
void shapeLikeSource(db::Database& source, db::Database& target, const MoveSay& say)
{
    const QStringList tables = userTables(source);
    QSet<QString> wanted;
    for (const QString& t : tables)
        wanted.insert(folded(t));
    for (const QString& t : userTables(target))
        if (!wanted.contains(folded(t)))
            target.TableDefs().Delete(t);
    for (const QString& name : tables) {
        db::TableDef& s = source.TableDefs()[name];
        db::TableDef* t = target.TableDefs().Find(name);
        if (!t) {
            db::TableDef made(name);
            for (db::Field& f : s.Fields()) {
                db::Field field = made.CreateField(f.Name(), f.Type(), f.Type() == db::dbText ? f.Size() : 0);
                field.SetAttributes(f.Attributes());
                field.SetRequired(f.Required());
                field.SetAllowZeroLength(f.AllowZeroLength());
                if (!f.DefaultValue().isEmpty())
                    field.SetDefaultValue(f.DefaultValue());
                made.Fields().Append(field);
            }
            target.TableDefs().Append(made);
            say(QStringLiteral("%1: made from its fields (the program does not define it)").arg(name));
            continue;
        }
        const QString real = t->Name();
        const QStringList have = fieldNames(*t);
        for (db::Field& f : s.Fields())
            if (!t->Fields().Contains(f.Name()))
                target.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(db::SqlName(real), db::SqlName(f.Name()), JetTypeText(f)));
        for (const QString& f : have)
            if (!s.Fields().Contains(f))
                target.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::SqlName(real), db::SqlName(f)));
    }
    target.TableDefs().Refresh();
}

long copyRows(db::Database& source, db::Database& target, const QString& table)
{
    const QStringList fields = fieldNames(source.TableDefs()[table]);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    auto insert = target.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(db::SqlName(table), columnList(fields), marks.join(QStringLiteral(", "))));
    long rows = 0;
    std::vector<vb::Variant> values(size_t(fields.size()));
    source.ReadRows(QStringLiteral("SELECT %1 FROM %2").arg(columnList(fields), db::SqlName(table)), {},
                    [&](const db::RowView& r) {
                        for (int i = 0; i < r.Count(); ++i)
                            values[size_t(i)] = r.Value(i);
                        insert->Execute(values);
                        ++rows;
                    });
    return rows;
}

// A table's counter and what it would give next.
struct Counter {
    QString field; // "" when the table has none
    QString spare; // a field that may be left Null, to add a row by
    long long next = 0; // 0 when it could not be learnt
};

// The next value of a table's counter, learnt by adding a row and taking it back again: a counter
// remembers numbers whose rows were deleted, and the copy must not give them out again.
Counter probeCounter(db::Database& d, const QString& table)
{
    Counter c;
    for (db::Field& f : d.TableDefs()[table].Fields()) {
        if (f.Attributes() & db::dbAutoIncrField)
            c.field = f.Name();
        else if (!f.Required() && c.spare.isEmpty())
            c.spare = f.Name();
    }
    if (c.field.isEmpty())
        return c;
    if (d.IsServer()) {
        // A server's counter is a sequence, which a row taken back would still move on: it is read.
        schema::ServerSession s(d.Name());
        c.next = s.Value(QStringLiteral("SELECT coalesce(pg_sequence_last_value(pg_get_serial_sequence($1, $2)::regclass), 0) + 1"),
                         {QStringLiteral("main.") + s.Quote(d.TableDefs()[table].Name()), c.field})
                     .toLongLong();
        return c;
    }
    if (c.spare.isEmpty())
        return c;
    db::Transaction probe(d);
    try {
        d.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (Null)").arg(db::SqlName(table), db::SqlName(c.spare)));
        c.next = d.Value(QStringLiteral("SELECT Max(%1) FROM %2").arg(db::SqlName(c.field), db::SqlName(table))).toLong();
    } catch (const db::DbError&) {
        c.next = 0; // a row cannot be added so: the counter goes on after the highest row
    }
    probe.Rollback();
    return c;
}

// The copy's counter set to go on where the source's would: a row of the number before it added
// and deleted again, when that is above the highest row copied.
void carryCounter(db::Database& d, const QString& table, const Counter& c)
{
    if (c.next <= 0)
        return;
    const long long highest =
        d.Value(QStringLiteral("SELECT Max(%1) FROM %2").arg(db::SqlName(c.field), db::SqlName(table))).toLong();
    if (c.next - 1 <= highest)
        return;
    d.Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, Null)")
                  .arg(db::SqlName(table), db::SqlName(c.field), db::SqlName(c.spare)),
              {vb::Variant(int64_t(c.next - 1))});
    d.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db::SqlName(table), db::SqlName(c.field)),
              {vb::Variant(int64_t(c.next - 1))});
}

// Every row of a table as texts, in a fixed order; Null apart from "".
std::vector<QStringList> rowTexts(db::Database& d, const QString& table, const QStringList& fields)
{
    std::vector<QStringList> rows;
    d.ReadRows(QStringLiteral("SELECT %1 FROM %2").arg(columnList(fields), db::SqlName(table)), {},
               [&](const db::RowView& r) {
                   QStringList row;
                   for (int i = 0; i < r.Count(); ++i)
                       row << (r.IsNull(i) ? QStringLiteral("<Null>") : QLatin1Char('=') + r.Text(i));
                   rows.push_back(row);
               });
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A copy into a server database is marked unfinished (schema::MarkCopyUnfinished), made before
// anything else and dropped once the copy is checked: a copy killed part way leaves it, and the
// next copy into that database takes over what it finds there. It holds nothing, so the database
// still counts as empty with it alone. Nothing is ever copied from a database so marked.
//
// A copy into a file is made under this name beside it and renamed to it once checked: a copy
// killed part way leaves only this, which the next copy removes.
QString unfinishedFile(const QString& to)
{
    return to + QStringLiteral(".cvmove-unfinished");
}

void removeFile(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// Undoes a target that was made: the new file removed, the server database made for the copy
// dropped, or the empty one it was given emptied again.
void removeTarget(const QString& to, bool madeOnServer)
{
    try {
        if (madeOnServer) {
            schema::DropServerDatabase(to);
        } else if (db::IsServerName(to)) {
            schema::ClearServerDatabase(to);
        } else {
            removeFile(unfinishedFile(to));
        }
    } catch (const std::exception& e) {
        qWarning("Cannot remove what the copy made in %s: %s", qPrintable(to), e.what());
    }
}

// "" when from may be copied; else why not: a database a copy went into and did not finish holds
// part of a company at most (a file so made is still under its unfinished name), and a server
// database may hold none.
QString sourceRefused(const QString& from)
{
    if (db::IsServerName(from)) {
        schema::CheckNoPassword(from);
        const QString missing = schema::NoCompanyIn(from);
        return missing.isEmpty() ? QString() : QStringLiteral("Nothing is copied from %1. %2").arg(from, missing);
    }
    const QString suffix = unfinishedFile(QString());
    if (!from.endsWith(suffix))
        return QString();
    const QString to = from.chopped(suffix.size());
    return QStringLiteral("Nothing is copied from %1. It is what is left of a copy into %2 that did not finish: the cvmove "
                          "that made it was stopped part way, so it holds only part of the company. Run that cvmove "
                          "again, with %2 as its target.")
        .arg(from, to);
}

// "" when to may take a copy from from: a file not there yet, or a server database that is missing
// (made now: *madeOnServer), holds no table, or holds only a copy that did not finish (taken over).
QString targetRefused(const QString& from, const QString& to, bool* madeOnServer, const MoveSay& say)
{
    if (db::IsServerName(to)) {
        try {
            schema::CheckNoPassword(to);
            if (schema::ServerDatabaseExists(to) && !schema::UnfinishedCopy(to).isEmpty()) {
                say(QStringLiteral("The database holds a copy that did not finish: it is emptied and the copy made again"));
                // Its mark stays until this copy is checked, whenever this one is stopped too.
                schema::ClearServerDatabase(to, true);
            }
            *madeOnServer = schema::PrepareEmptyServerDatabase(to);
            schema::MarkCopyUnfinished(to, from);
        } catch (const schema::NotEmptyDatabase& e) {
            return e.message() + QStringLiteral(": the copy goes only into an empty database.");
        } catch (const db::DbError& e) {
            // A server that cannot be reached, or a database that cannot be made: only what failed.
            return e.message();
        }
        return QString();
    }
    if (QFileInfo::exists(to))
        return QStringLiteral("%1 is there already: the copy goes only into a new file.").arg(to);
    if (QFileInfo::exists(unfinishedFile(to))) {
        say(QStringLiteral("A copy that did not finish is removed (%1)").arg(unfinishedFile(to)));
        removeFile(unfinishedFile(to));
    }
    return QString();
}

// The copy, checked, made the company's: the unfinished mark dropped, or the file renamed.
void finish(const QString& to)
{
    if (db::IsServerName(to)) {
        schema::MarkCopyFinished(to);
        return;
    }
    if (!QFile::rename(unfinishedFile(to), to))
        throw db::DbError(QStringLiteral("%1 could not be renamed to %2").arg(unfinishedFile(to), to));
}

} // namespace

QString CompareDatabases(db::Database& a, db::Database& b, const MoveSay& say)
{
    QString first;
    auto differs = [&](const QString& what) {
        say(what);
        if (first.isEmpty())
            first = what;
    };
    const QStringList tables = userTables(a);
    QSet<QString> seen;
    for (const QString& name : tables) {
        seen.insert(folded(name));
        db::TableDef* other = b.TableDefs().Find(name);
        if (!other || other->IsLink()) {
            differs(QStringLiteral("%1: missing from the copy").arg(name));
            continue;
        }
        const QStringList fields = fieldNames(a.TableDefs()[name]);
        QStringList mine = fields, theirs = fieldNames(*other);
        std::transform(mine.begin(), mine.end(), mine.begin(), folded);
        std::transform(theirs.begin(), theirs.end(), theirs.begin(), folded);
        mine.sort();
        theirs.sort();
        if (mine != theirs) {
            differs(QStringLiteral("%1: the fields differ (%2 against %3)")
                        .arg(name, mine.join(QLatin1Char(',')), theirs.join(QLatin1Char(','))));
            continue;
        }
        const auto ra = rowTexts(a, name, fields);
        const auto rb = rowTexts(b, name, fields);
        if (ra.size() != rb.size()) {
            differs(QStringLiteral("%1: %2 rows, %3 in the copy").arg(name).arg(ra.size()).arg(rb.size()));
            continue;
        }
        const auto mismatch = std::mismatch(ra.begin(), ra.end(), rb.begin());
        if (mismatch.first != ra.end()) {
            differs(QStringLiteral("%1: the row (%2) is (%3) in the copy")
                        .arg(name, mismatch.first->join(QStringLiteral(", ")), mismatch.second->join(QStringLiteral(", "))));
            continue;
        }
        say(QStringLiteral("%1: %2 rows, the same").arg(name).arg(ra.size()));
    }
    for (const QString& name : userTables(b))
        if (!seen.contains(folded(name)))
            differs(QStringLiteral("%1: in the copy only").arg(name));
    return first;
}

QString MoveCompanyDatabase(const QString& from, const QString& to, const MoveSay& say)
{
    std::shared_ptr<db::Database> source;
    bool madeOnServer = false;
    try {
        if (from == to)
            return QStringLiteral("The source and the target are the same.");
        // Asked before anything is opened or made: a refused source leaves no target behind.
        if (const QString refused = sourceRefused(from); !refused.isEmpty())
            return refused;
        source = db::Database::Open(from);
        const QString refused = targetRefused(from, to, &madeOnServer, say);
        if (!refused.isEmpty())
            return refused;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }

    // Made under its unfinished name (a file) or mark (a server database) until it is checked.
    const QString made = db::IsServerName(to) ? to : unfinishedFile(to);
    std::shared_ptr<db::Database> target;
    try {
        target = db::Database::Create(made);
        // Nobody writes the source meanwhile: the copy is of one state.
        db::Transaction reading(*source);
        db::Transaction writing(*target);
        schema::RunScripts(*target, scriptsFor(userTables(*source)));
        shapeLikeSource(*source, *target, say);
        for (const QString& table : userTables(*source)) {
            const Counter counter = probeCounter(*source, table);
            say(QStringLiteral("%1: %2 rows copied").arg(table).arg(copyRows(*source, *target, table)));
            carryCounter(*target, table, counter);
        }
        writing.Commit();
        reading.Rollback();
    } catch (const std::exception& e) {
        if (target)
            target->Close();
        target.reset();
        source->Close();
        removeTarget(to, madeOnServer);
        return QStringLiteral("The copy failed, and nothing of it is kept: %1").arg(QString::fromUtf8(e.what()));
    }

    try {
        say(QStringLiteral("Checking the copy row for row"));
        const QString problem = CompareDatabases(*source, *target, say);
        source->Close();
        target->Close();
        if (!problem.isEmpty())
            return QStringLiteral("The copy differs from the source: %1").arg(problem);
        finish(to);
    } catch (const std::exception& e) {
        return QStringLiteral("The copy could not be checked: %1").arg(QString::fromUtf8(e.what()));
    }
    return QString();
}

} // namespace maintenance
