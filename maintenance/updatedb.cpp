#include "maintenance/updatedb.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/busy.h"
#include "db/db.h"
#include "db/quoting.h"
#include "db/transaction.h"
#include "maintenance/backup.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace core;

namespace maintenance {

namespace {

const QString kTitle = QStringLiteral("Update Database");

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

QString JetTypeText(const db::Field& f)
{
    switch (f.Type()) {
    case db::dbBoolean:
        return QStringLiteral("YESNO");
    case db::dbByte:
        return QStringLiteral("BYTE");
    case db::dbInteger:
        return QStringLiteral("SHORT");
    case db::dbLong:
        return QStringLiteral("LONG");
    case db::dbCurrency:
        return QStringLiteral("CURRENCY");
    case db::dbSingle:
        return QStringLiteral("SINGLE");
    case db::dbDouble:
        return QStringLiteral("DOUBLE");
    case db::dbDate:
        return QStringLiteral("DATETIME");
    case db::dbLongBinary:
        return QStringLiteral("LONGBINARY");
    case db::dbMemo:
        return QStringLiteral("MEMO");
    default:
        return QStringLiteral("TEXT(%1)").arg(f.Size() > 0 ? f.Size() : 255);
    }
}

namespace {

bool isSystemTable(const QString& name)
{
    return name.toUpper().startsWith(QStringLiteral("MSYS"));
}

// The table's fields the source lacks: the fields a run deletes.
QStringList fieldsToDelete(db::TableDef& source, db::TableDef& target)
{
    QStringList out;
    for (db::Field& f : target.Fields())
        if (!source.Fields().Contains(f.Name()))
            out << f.Name();
    return out;
}

// The rows every new company is delivered with (schema::BaseDataFiles) that go into table, added
// to it; the number added.
int addBaseRows(db::Database& target, const QString& table)
{
    static const QRegularExpression insertInto(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\\[?([A-Za-z0-9_]+)\\]?[\\s(]"),
                                               QRegularExpression::CaseInsensitiveOption);
    int added = 0;
    for (const QString& script : schema::BaseDataFiles()) {
        for (const QString& statement : schema::ReadStatements(script)) {
            const QRegularExpressionMatch m = insertInto.match(statement);
            if (m.hasMatch() && m.captured(1).compare(table, Qt::CaseInsensitive) == 0) {
                target.Execute(statement);
                ++added;
            }
        }
    }
    return added;
}

} // namespace

QString UpdateSafetyCopyName(const QString& dataDir)
{
    return AddBackslash(dataDir) + QStringLiteral("cv_before_update_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".mdb");
}

core::Notice UpdateCompanyDatabase()
{
    const QString logPath = ProgramFolder() + QStringLiteral("db_update.log");
    QString log;
    auto line = [&](const QString& text) { log += text + QLatin1Char('\n'); };
    auto saveLog = [&] {
        if (!vb::WriteTextFile(logPath, log))
            throw std::runtime_error(QStringLiteral("Cannot write %1").arg(logPath).toStdString());
    };
    const QString targetPath = gDBFile;
    const QString sourcePath = AddBackslash(gDataDir) + QStringLiteral("cv_update.mdb");
    // A company on a server is read through the same table definitions; only finding it, and the
    // copy kept before fields holding data go, differ from a file.
    const bool onServer = db::IsServerName(targetPath);
    auto notFound = [&](const QString& m) {
        line(stamp() + QLatin1Char(' ') + m);
        saveLog();
        return core::Notice{m, ui::vbExclamation | ui::vbOKOnly, kTitle};
    };
    if (!onServer && !FileExists(targetPath))
        return notFound(QStringLiteral("Fatal Error: %1 NOT Found.").arg(targetPath));
    if (!FileExists(sourcePath))
        return notFound(QStringLiteral("Fatal Error: Update Source, %1 NOT Found.").arg(sourcePath));
    std::shared_ptr<db::Database> target;
    if (onServer) {
        try {
            target = db::Database::Open(targetPath);
        } catch (const db::DbError& e) {
            return notFound(QStringLiteral("Fatal Error: %1 NOT Found. (%2)").arg(targetPath, e.message()));
        }
    } else {
        target = db::Database::Open(sys::NativePath(targetPath));
    }
    auto source = db::Database::Open(sys::NativePath(sourcePath));
    std::optional<db::BusyWork> work;
    if (!onServer)
        work.emplace(sys::NativePath(targetPath), QStringLiteral("the database update on station %1").arg(gStationID));

    // Fields that hold data are only deleted after a copy of the file as it is now.
    QString copy;
    for (auto& s : source->TableDefs()) {
        if (isSystemTable(s->Name()))
            continue;
        db::TableDef* t = target->TableDefs().Find(s->Name());
        if (!t || t->IsLink())
            continue;
        for (const QString& f : fieldsToDelete(*s, *t)) {
            const QString sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 Is Not Null")
                                    .arg(db::SqlName(t->Name()), db::SqlName(f));
            if (target->Value(sql).toLong() > 0) {
                copy = UpdateSafetyCopyName(gDataDir);
                if (onServer)
                    copy.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral(".pgdump"));
                break;
            }
        }
        if (!copy.isEmpty())
            break;
    }
    if (!copy.isEmpty() && onServer) {
        // A dump of one moment, checked by restoring it, as the backup makes.
        QString left;
        const QString problem = DumpServerDatabase(targetPath, copy, &left);
        if (!left.isEmpty())
            line(stamp() + QLatin1Char(' ') + left);
        if (!problem.isEmpty())
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: no field has been changed. %3")
                                         .arg(targetPath, copy, problem)
                                         .toStdString());
    } else if (!copy.isEmpty()) {
        // Under the write lock, so the copy is the file as it stands.
        db::Transaction lock(*target);
        if (!QFile::copy(sys::NativePath(targetPath), copy))
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: no field has been changed.")
                                         .arg(targetPath, copy)
                                         .toStdString());
        sys::MakeReadOnlyForGroup(copy);
        lock.Commit();
    }

    bool deletedData = false;
    db::Transaction tx(*target);
    for (auto& s : source->TableDefs()) {
        const QString name = s->Name();
        if (isSystemTable(name))
            continue;
        line(QString(72, QLatin1Char('-')));
        line(stamp() + QStringLiteral(" Discovered Table Name: ") + name);
        line(stamp() + QStringLiteral(" Checking for table in ") + targetPath);
        db::TableDef* t = target->TableDefs().Find(name);
        if (t) {
            const QString tname = t->Name();
            line(stamp() + QStringLiteral(" Table, %1 found in %2").arg(name, targetPath));
            line(stamp() + QStringLiteral(" Now checking fields in table, ") + name);
            const QStringList toDelete = fieldsToDelete(*s, *t);
            for (db::Field& f : s->Fields()) {
                if (t->Fields().Contains(f.Name())) {
                    line(stamp() + QStringLiteral(" Field, %1 found in %2").arg(f.Name(), tname));
                } else {
                    target->Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                        .arg(db::SqlName(tname), db::SqlName(f.Name()), JetTypeText(f)));
                    line(stamp() + QStringLiteral(" Field, %1 created in %2").arg(f.Name(), tname));
                }
            }
            for (const QString& f : toDelete) {
                const bool held = target->Value(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 Is Not Null")
                                                    .arg(db::SqlName(tname), db::SqlName(f)))
                                      .toLong() > 0;
                target->Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::SqlName(tname), db::SqlName(f)));
                line(stamp() + QStringLiteral(" Field, %1 deleted from %2").arg(f, tname));
                deletedData = deletedData || held;
            }
            target->TableDefs().Refresh();
            // A table left empty by an earlier update gets its delivered rows now.
            if (target->Value(QStringLiteral("SELECT Count(*) FROM %1").arg(db::SqlName(tname))).toLong() == 0) {
                if (const int added = addBaseRows(*target, tname))
                    line(stamp() + QStringLiteral(" %1 delivered rows added to empty table %2").arg(added).arg(tname));
            }
        } else {
            db::TableDef created(name);
            for (db::Field& f : s->Fields())
                created.Fields().Append(created.CreateField(f.Name(), f.Type(), f.Type() == db::dbText ? f.Size() : 0));
            target->TableDefs().Append(created);
            line(stamp() + QStringLiteral(" Table, %1 created in %2").arg(name, targetPath));
            // A new table starts with the rows a new company has in it.
            if (const int added = addBaseRows(*target, name))
                line(stamp() + QStringLiteral(" %1 delivered rows added to %2").arg(added).arg(name));
        }
    }
    // The indexes a new company has, made where missing (an index from an older build got its
    // date key renewed when the file opened above).
    line(QString(72, QLatin1Char('-')));
    for (const QString& made : schema::AddMissingIndexes(*target))
        line(stamp() + QStringLiteral(" Index, %1 created in %2").arg(made, targetPath));
    tx.Commit();
    source->Close();
    target->Close();
    if (!copy.isEmpty())
        line(stamp() + QStringLiteral(" Fields holding data were deleted; the database as it was is in ") + copy);
    saveLog();
    if (!deletedData)
        return {};
    return {QStringLiteral("Fields that held data have been deleted from %1.\n\nA copy of the database as it "
                           "was before the update is in %2.")
                .arg(targetPath, copy),
            ui::vbInformation | ui::vbOKOnly, kTitle};
}

} // namespace maintenance
