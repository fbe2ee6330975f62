/*
 * Makes tables from other tables through the database layer. CopyTable opens the source, and a
 * destination only when it is another existing file, through openForCopy. It finds where a linked
 * source's rows really live, refuses to replace the table it copies from, rebuilds the destination
 * from the source's field definitions and can fill it with copyRows. A Closer closes whatever was
 * opened on every way out, including a Refused thrown while opening. SelectInto builds a
 * make-table statement and can drop the target first, and AttachTable adds a link definition.
 */
#include "core/tablecopy.h"

#include "core/dbhelpers.h"
#include "core/files.h"
#include "db/db.h"
#include "sys/paths.h"
#include "ui/modal.h"

#include <QFileInfo>
#include <algorithm>

namespace core {

namespace {

// The title of every box CopyTable shows.
const QString kCopyTitle = QStringLiteral("CopyTable");

QString canonical(const QString& path)
{
    // canonicalFilePath gives "" for a path that does not exist.
    return QFileInfo(sys::NativePath(path)).canonicalFilePath();
}

// A path that does not exist never matches, not even itself.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = canonical(a);
    return !ca.isEmpty() && ca == canonical(b);
}

// The file of a link's connect text ";DATABASE=<file>".
QString fileOfConnect(const QString& connect)
{
    // For ";DATABASE=/srv/co1/cv.mdb" the parts are "" and "DATABASE=/srv/co1/cv.mdb", which gives
    // "/srv/co1/cv.mdb". The key is matched in any case, a part starting with "=" is skipped, and
    // no DATABASE part gives "".
    const QStringList parts = connect.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return QString();
}

// Opens a file for the copy: with its password, or after probing that it needs none.
std::shared_ptr<db::Database> openForCopy(const QString& path, const QString& pwd, const QString& failure)
{
    // A given password is passed as ";pwd=<password>" without probing.
    if (!pwd.isEmpty())
        return db::Database::Open(sys::NativePath(path), QStringLiteral(";pwd=") + pwd);
    // Any nonzero result of ProbeDbPassword throws Refused with the given failure text, before an
    // open is tried.
    if (ProbeDbPassword(path) != 0)
        throw Refused({failure, ui::vbExclamation | ui::vbOKOnly, kCopyTitle});
    return db::Database::Open(sys::NativePath(path));
}

// Closes what the copy opened, however it ends.
struct Closer {
    std::shared_ptr<db::Database> first, second;
    // Closes the destination before the source, and only what was actually opened.
    ~Closer()
    {
        if (second)
            second->Close();
        if (first)
            first->Close();
    }
};

void copyRows(db::Database& src, const QString& srcTable, db::Database& dst, const QString& dstTable)
{
    auto from = src.OpenRecordset(srcTable);
    auto to = dst.OpenRecordset(dstTable);
    // One transaction for the lot: a commit per row is slow on a shared file, and a copy that
    // fails half-way leaves no half table behind.
    db::Transaction tx(dst);
    // Columns are paired by position, not by name, up to the smaller field count. Destination
    // fields past that are left as AddNew leaves them.
    const int n = std::min(from->Fields().Count(), to->Fields().Count());
    for (; !from->Eof(); from->MoveNext()) {
        to->AddNew();
        for (int i = 0; i < n; ++i)
            (*to)[i] = (*from)[i].Value();
        to->Update();
    }
    tx.Commit();
    // The recordsets are closed only after the commit.
    to->Close();
    from->Close();
}

} // namespace

void CopyTable(const QString& srcPath, const QString& srcTable, const QString& dstTable, const QString& dstPath,
               const QString& srcPwd, const QString& dstPwd, bool copyRowsToo, const Ask& useSource)
{
    Closer closer;
    closer.first = openForCopy(srcPath, srcPwd, QStringLiteral("Error: Cannot open source database"));
    db::Database& src = *closer.first;

    // A missing source table returns with nothing made, and the Closer closes the source.
    db::TableDef* srcDef = src.TableDefs().Find(srcTable);
    if (!srcDef)
        return;
    const QString srcName = srcDef->Name();
    // Where the source rows really live: a link's own file and table.
    const QString dataFile = srcDef->IsLink() ? fileOfConnect(srcDef->Connect()) : srcPath;
    const QString dataTable = srcDef->IsLink() ? srcDef->SourceTableName() : srcName;

    // The copy goes into the source file unless dstPath names a different existing file. dstPath
    // naming the source file itself reuses the source connection instead of opening it twice.
    db::Database* recv = &src;
    QString recvPath = srcPath;
    if (!dstPath.isEmpty()) {
        if (FileExists(dstPath)) {
            if (!sameFile(srcPath, dstPath)) {
                closer.second = openForCopy(dstPath, dstPwd, QStringLiteral("Error: Cannot open destination database"));
                recv = closer.second.get();
                recvPath = dstPath;
            }
        } else if (!useSource || useSource({QStringLiteral("Destination database NOT found, Use Source?"),
                                             ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, kCopyTitle})
                                     != ui::vbYes) {
            // Without an asker, or at any answer but Yes (No is the default button), nothing is
            // made. At Yes, recv stays the source file.
            return;
        }
    }

    // Replacing the destination must never drop the table the copy is made from.
    if ((recv == &src && dstTable.compare(srcName, Qt::CaseInsensitive) == 0) || (sameFile(dataFile, recvPath) && dstTable.compare(dataTable, Qt::CaseInsensitive) == 0))
        return;

    // The source field definitions are copied out before the destination's table definitions are
    // touched.
    QVector<db::FieldDef> shapes;
    for (db::Field& f : srcDef->Fields())
        shapes.push_back(f.def());

    db::TableDefs& defs = recv->TableDefs();
    // An existing destination table is deleted with all its rows.
    if (defs.Find(dstTable))
        defs.Delete(dstTable);
    auto td = recv->CreateTableDef(dstTable);
    for (const db::FieldDef& s : shapes) {
        db::Field f = td->CreateField(s.name, s.type, s.size);
        // Text and memo fields accept "", so copied empty texts can be stored.
        if (s.type == db::dbText || s.type == db::dbMemo)
            f.SetAllowZeroLength(true);
        td->Fields().Append(f);
    }
    recv->TableDefs().Append(std::move(td));

    // Rows are read by srcName from the source connection, so a linked source is read through its
    // link.
    if (copyRowsToo)
        copyRows(src, srcName, *recv, dstTable);
}

void SelectInto(db::Database* database, const QString& srcTable, const QString& otherPath, const QString& newTable,
                bool dropFirst)
{
    // An empty source name or a null database returns quietly.
    if (srcTable.isEmpty() || !database)
        return;
    QString target = newTable;
    // For srcTable "Orders", no otherPath gives "Orders2", and an otherPath gives "Orders".
    if (target.isEmpty())
        target = otherPath.isEmpty() ? srcTable + QLatin1Char('2') : srcTable;
    // An otherPath that does not exist is never the same file, so it counts as another file.
    const bool sameDb = otherPath.isEmpty() || sameFile(otherPath, database->Name());
    // Dropping the target first would drop the source and the statement would then fail.
    if (sameDb && target.compare(srcTable, Qt::CaseInsensitive) == 0)
        throw db::DbError(QStringLiteral("Table '%1' cannot be copied onto itself.").arg(srcTable));

    QString sql;
    if (!otherPath.isEmpty()) {
        // The other file's path is quoted as SQL text, and both table names as SQL names.
        sql = QStringLiteral("SELECT * INTO %1 IN %2 FROM %3")
                  .arg(db::SqlName(target), db::SqlText(sys::NativePath(otherPath)), db::SqlName(srcTable));
        // The other file is opened only for the drop, and is closed before the statement runs,
        // also when the drop throws.
        auto other = db::Database::Open(sys::NativePath(otherPath));
        try {
            if (dropFirst && RecordsetOpens(*other, target))
                other->Execute(QStringLiteral("DROP TABLE %1").arg(db::SqlName(target)));
        } catch (...) {
            other->Close();
            throw;
        }
        other->Close();
    } else {
        sql = QStringLiteral("SELECT * INTO %1 FROM %2").arg(db::SqlName(target), db::SqlName(srcTable));
        if (dropFirst && RecordsetOpens(*database, target))
            database->Execute(QStringLiteral("DROP TABLE %1").arg(db::SqlName(target)));
    }
    // The statement always runs on database, even when the new table goes into the other file.
    database->Execute(sql);
}

// The link's connect text is ";DATABASE=<otherPath>", the form fileOfConnect reads back, and the
// local name and the source table name are the same.
void AttachTable(db::Database& database, const QString& otherPath, const QString& table, bool replace)
{
    db::TableDefs& defs = database.TableDefs();
    if (defs.Find(table)) {
        if (!replace)
            return;
        defs.Delete(table);
    }
    auto td = database.CreateTableDef(table);
    td->SetConnect(QStringLiteral(";DATABASE=") + otherPath);
    td->SetSourceTableName(table);
    database.TableDefs().Append(std::move(td));
}

} // namespace core
