// Where a company's database is. A company of corvane.ini may keep it on a PostgreSQL server:
//
//   [Company 1]
//   Company Name=Second Skip Company
//   Data Directory=co1
//   Database=postgresql://office@dbserver:5432/skips
//
// The value is a libpq URI with host, database and user, never a password: libpq finds that in
// the user's pgpass file (PGPASSFILE, ~/.pgpass) or in PGPASSWORD. Without it the company
// database is cv.mdb in the company's data folder, and its misc database (the ticket-data and note
// templates, the stations' work, note and report tables) cv_misc.mdb beside it. A company on a
// server keeps those tables in its server database too, so reports and pages that join them with
// the company's tables run there; each station's rows stay apart as in the file (tables named
// after the station, or rows keyed by it).
#pragma once

#include <QString>

namespace schema {

// The key of a company's section naming its server database.
inline constexpr const char* kCompanyDatabaseKey = "Database";

// A folder of corvane.ini is absolute with a drive ("C:..."), a share ("\\server...") or a root "/".
bool IsAbsoluteFolder(const QString& folder);
// A location of corvane.ini written relative (".", "cvmap.mdb") is taken from the program folder
// (ending in a separator), so a copied or moved installation uses its own data. Rooted, drive and
// share paths stay as they are; "" stays "".
QString FromProgramFolder(const QString& path, const QString& programFolder);

// The Database value of company n in iniFile, trimmed ("" when none; the demonstration company,
// 0, has none).
QString CompanyDatabaseSetting(const QString& iniFile, int companyNo);
// What is wrong with a Database value, "" when nothing: it must be a server URI, without a password.
QString CompanyDatabaseSettingProblem(const QString& setting);
// The company database of a company with data folder dataDir (ending in a separator) and that
// Database value: the server database it names, else cv.mdb in the folder.
QString CompanyDatabaseName(const QString& dataDir, const QString& setting);

// The misc database of a company whose database is companyDatabase and whose data folder is
// dataDir (ending in a separator): the server database itself, else cv_misc.mdb in the folder.
QString MiscDatabaseName(const QString& dataDir, const QString& companyDatabase);

// The companies corvane.ini may name, [Company 1] to [Company 5], as start-up numbers them.
inline constexpr int kLastCompany = 5;
// The data folder of company n of iniFile: its Data Directory, taken from the data location as
// start-up takes it (the program folder, ending in a separator, when that is missing); "" when the
// ini names no folder for it.
QString CompanyDataFolder(const QString& iniFile, const QString& programFolder, int companyNo);

// The company database of a data folder named on its own (kelvry's command line): the server
// database of the company of iniFile whose data folder that is (Data Directory taken from the
// data location as start-up takes it), else cv.mdb in the folder.
QString CompanyDatabaseOfFolder(const QString& iniFile, const QString& programFolder, const QString& folder);

} // namespace schema
