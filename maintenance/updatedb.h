// Tools > Update Database: brings the tables and fields of the company database cv.mdb into line
// with the update database cv_update.mdb delivered with a new version: missing tables and fields
// are created (name, type and size), fields the update database lacks are deleted, and the
// indexes a new company has are made where missing. A table the
// update creates, or finds without rows, gets the rows a new company is delivered with (the
// printer drivers of DOS_Prn, the VAT codes ...). Every step
// goes to db_update.log in the program folder. Before a field that holds data is deleted, a copy
// of cv.mdb as it was is made in the company data folder, and the user is told where it is.
#pragma once

#include "core/notice.h"

#include <QString>

namespace db {
class Field;
}

namespace maintenance {

// A field's Jet type as DDL text: "LONG", "TEXT(50)" ...
QString JetTypeText(const db::Field& f);

// The caller has closed gDB. The changes are made in one transaction. What the command tells:
// a company or update database not found (nothing changed), where the copy kept before fields
// holding data were deleted is, an unfinished dump of a server company it left as it is, and a
// check database on the server that its dump's check could not drop (an earlier run's leftover
// among them), which db_update.log names too; else nothing.
core::Notice UpdateCompanyDatabase();
// The command (commands.cpp): the update, then its notice told.
void UpdateDatabase();

// The name of the copy made before fields holding data are deleted:
// "<data folder>cv_before_update_<yyyyMMdd_hhmmss>.mdb". Of a company on a server the copy is a
// checked dump of the database (as the backup makes it), named the same with ".pgdump". The dump
// is written in a folder of its own, that name with ".unfinished", and takes its name only once it
// has passed its check, all through the run's own handles on that folder and file (the data folder
// is the group's to write); no field goes unless the file under the name is the dump checked. Such
// a folder that a killed update of the company left is removed by the company's next update, and
// any other is told of and left as it is.
QString UpdateSafetyCopyName(const QString& dataDir);

} // namespace maintenance
