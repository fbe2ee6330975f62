// Making tables out of other tables: an empty or full copy of a table's structure (CopyTable),
// a make-table copy with rows (SelectInto), and a link to a table of another file (AttachTable).
// Table names are found without regard to letter case.
#pragma once

#include "core/notice.h"

#include <QString>

namespace db {
class Database;
}

namespace core {

// Creates dstTable with srcTable's fields (name, type, size; text and memo allow ""; no indexes,
// counters become Long) in the file at dstPath ("" = the source file) and, with copyRows, copies
// the rows. A table of that name there is replaced. A source that does not open without a
// password, or a destination that does not, is Refused ("CopyTable" box) and nothing is made; for
// a missing destination file useSource is asked whether to use the source file (none: it is not).
// A missing source table, or a copy onto the source table itself, does nothing.
void CopyTable(const QString& srcPath, const QString& srcTable, const QString& dstTable,
               const QString& dstPath = QString(), const QString& srcPwd = QString(),
               const QString& dstPwd = QString(), bool copyRows = false, const Ask& useSource = {});

// "SELECT * INTO <newTable> [IN '<otherPath>'] FROM <srcTable>" on database, dropping newTable
// first (in the receiving file) with dropFirst. newTable "" means "<srcTable>2" in the same file,
// or srcTable's own name in another file. Nothing happens without a database or source name.
// Copying a table onto itself in one file is refused (DbError) before anything is dropped.
void SelectInto(db::Database* database, const QString& srcTable, const QString& otherPath = QString(),
                const QString& newTable = QString(), bool dropFirst = false);

// Links table of the file otherPath into database under the same name. An existing definition of
// that name stays unless replace, which deletes it (a link or a table of database's own) first.
void AttachTable(db::Database& database, const QString& otherPath, const QString& table, bool replace);

} // namespace core
