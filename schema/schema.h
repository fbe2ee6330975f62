// Corvane's table definitions and the making of a company's database files.
//
// The tables are Jet DDL text, one script per subsystem (core.sql, shell.sql, refdata.sql,
// customers.sql, sales.sql, invoicing.sql, weighbridge.sql, printing.sql for cv.mdb; misc.sql for
// cv_misc.mdb), compiled in as Qt resources under ":/schema/". base.sql holds the rows every
// new cv.mdb is delivered with (the "no lorry" row, the ten VAT codes and ten payment types),
// rights.sql the catalogue of access rights (Modules);
// demo.sql the demonstration company's rows.
//
// Script format: a statement ends with ";" at the end of a line (blanks after it allowed);
// a line whose first non-blank characters are "--" is a comment. A ";" elsewhere in a line
// does not end a statement, so a quoted value may hold one unless it ends the line.
#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace schema {

// File names of a company's databases in its data folder.
inline const QString CvFileName = QStringLiteral("cv.mdb");
inline const QString MiscFileName = QStringLiteral("cv_misc.mdb");
inline const QString UpdateFileName = QStringLiteral("cv_update.mdb");

// Resource paths of the scripts, in the order they run.
QStringList CvFiles(); // tables of cv.mdb, and of cv_update.mdb
QStringList MiscFiles(); // tables of cv_misc.mdb
QStringList BaseDataFiles(); // rows of every new cv.mdb
QStringList DemoDataFiles(); // rows of the demonstration company's cv.mdb
QStringList DemoTicketFiles(); // the demonstration installation's weighbridge tickets (cv.mdb)

// The demonstration installation's live orders, added to a new company's cv.mdb (one without
// orders yet) in one transaction: a few around today, so the Despatch Manager has a schedule to
// show (deliveries to make, skips out with collections due, one asked for twice). Their billing
// and delivery details are the customer's own (the cash sale's, its buyer's, typed on the order
// as the house account has no address); the skips out are counted out of the yard. The customers'
// balances are left to the caller (maintenance::AddDemoTicketsAndOrders books them).
void AddDemoOrders(db::Database& cv);

// The statements of a script text, without their ";" and comments; empty ones dropped.
QStringList SplitStatements(const QString& text);
// The statements of a script (a resource path or a file). DbError when it cannot be read.
QStringList ReadStatements(const QString& path);

// Runs every statement of the scripts on an open database, in order. A statement that fails
// is a DbError whose message names the script, the statement's number and the engine's error.
void RunScripts(db::Database& database, const QStringList& scripts);

// The indexes of a company's cv.mdb: the CREATE INDEX statements of CvFiles(), in script order.
QStringList IndexStatements();

// Makes every index of IndexStatements() that database lacks (by name, on a table it has), as a
// new company has it; the indexes made, as "table.index". An index kept from an older build under
// the same name keeps its columns: its date key is renewed when the file opens.
QStringList AddMissingIndexes(db::Database& database);

// The tables the scripts make, in script order: of a company's database (CvFiles()) and of its
// misc database (MiscFiles()).
QStringList CompanyTables();
QStringList MiscTables();

// Makes the tables of MiscFiles() that database lacks (a company moved onto a server keeps its
// misc tables in its server database); the tables made.
QStringList AddMissingMiscTables(db::Database& database);

// Makes a new database file and runs the scripts in it. An existing file is a DbError; when
// a statement fails the half-made file is removed before the error goes on. A server name makes
// the database on the server, or takes an empty one made for it (one holding tables is a DbError);
// a failure drops the database it made, or empties the one it took.
void CreateDatabase(const QString& path, const QStringList& ddlResources);

// Makes a company's cv.mdb (tables and base rows), cv_misc.mdb (its own tables; the links to
// cv.mdb are made at start-up) and cv_update.mdb (the same tables as cv.mdb, no rows) in
// folder, which is created when missing. withDemoData also loads the demonstration company's
// rows into cv.mdb. When any of the three files is already there nothing is written and a
// DbError says which. With serverDatabase (a server name) the company database is made on the
// server instead of cv.mdb, with the misc tables in it too, and only cv_update.mdb in folder.
void CreateCompanyDatabases(const QString& folder, bool withDemoData = false, const QString& serverDatabase = QString());

} // namespace schema
