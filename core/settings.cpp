/*
 * Reads and writes setting rows of Opts, one (Stn, Form) pair per setting, always using the first
 * row the query finds. GetOpt falls back to the key's "#" row and copies it into a new station
 * row, so later reads find the station's own row. SetOpt overwrites or adds rows, while GetOptFrom
 * and PeekOpt only read. Each public function takes a connection or uses the open company
 * database, and throws db::DbError when none is open.
 */
#include "core/settings.h"

#include "core/globals.h"
#include "db/db.h"

namespace core {

namespace {

const QString kDefaultStn = QStringLiteral("#");

db::Database& companyDb()
{
    if (!gDB || !gDB->IsOpen())
        throw db::DbError(QStringLiteral("The company database is not open."));
    return *gDB;
}

std::unique_ptr<db::Recordset> openRow(db::Database& database, const QString& station, const QString& key)
{
    return database.OpenRecordset(QStringLiteral("SELECT * FROM Opts WHERE Stn = ? AND Form = ?"),
                                  {vb::Variant(station), vb::Variant(key)});
}

void addRow(db::Recordset& rs, const QString& station, const QString& key, const QString& value)
{
    rs.AddNew();
    rs[QStringLiteral("Stn")] = vb::Variant(station);
    rs[QStringLiteral("Form")] = vb::Variant(key);
    rs[QStringLiteral("Opts")] = vb::Variant(value);
    rs.Update();
}

// Writes value into the first row of (station, key), adding the row when there is none.
void writeRow(db::Database& database, const QString& station, const QString& key, const QString& value)
{
    // Only the first matching row is edited; any further rows with the same station and key keep
    // their old values.
    auto rs = openRow(database, station, key);
    if (rs->Eof()) {
        addRow(*rs, station, key, value);
    } else {
        rs->Edit();
        (*rs)[QStringLiteral("Opts")] = vb::Variant(value);
        rs->Update();
    }
    rs->Close();
}

} // namespace

QString GetOpt(const QString& station, const QString& key)
{
    return GetOpt(companyDb(), station, key);
}

QString GetOpt(db::Database& database, const QString& station, const QString& key)
{
    auto rs = openRow(database, station, key);
    if (!rs->Eof()) {
        const QString value = (*rs)[QStringLiteral("Opts")].toString();
        rs->Close();
        return value;
    }
    rs->Close();

    // Example: station "S3" has no row for key "Cols" and the "#" row holds "5", so "5" is
    // returned and an "S3" row holding "5" is added.
    auto def = openRow(database, kDefaultStn, key);
    QString value;
    if (!def->Eof()) {
        value = (*def)[QStringLiteral("Opts")].toString();
        // The row is added through the default's recordset, but its Stn and Form come from the
        // arguments, not from that recordset's query.
        addRow(*def, station, key, value);
    } else {
        // With neither row present, the empty default row is added first and value stays "", which
        // is what is returned.
        addRow(*def, kDefaultStn, key, QString());
        // The station's own row would be a second "#" row when the default itself is asked for.
        if (station != kDefaultStn)
            addRow(*def, station, key, QString());
    }
    def->Close();
    return value;
}

bool SetOpt(const QString& station, const QString& key, const QString& value, bool alsoDefault)
{
    return SetOpt(companyDb(), station, key, value, alsoDefault);
}

bool SetOpt(db::Database& database, const QString& station, const QString& key, const QString& value, bool alsoDefault)
{
    // The station's row is written before the default's; with alsoDefault both hold the same
    // value.
    writeRow(database, station, key, value);
    if (alsoDefault)
        writeRow(database, kDefaultStn, key, value);
    return true;
}

QString GetOptFrom(db::Database& database, const QString& station, const QString& key)
{
    auto rs = openRow(database, station, key);
    QString value;
    if (!rs->Eof())
        value = (*rs)[QStringLiteral("Opts")].toString();
    rs->Close();
    return value;
}

QString PeekOpt(db::Database& database, const QString& station, const QString& key)
{
    // The station's own row is tried first, so its value shadows the default's; the first row
    // found ends the search.
    for (const QString& stn : {station, kDefaultStn}) {
        auto rs = openRow(database, stn, key);
        if (!rs->Eof())
            return (*rs)[QStringLiteral("Opts")].toString();
    }
    return QString();
}

} // namespace core
