/*
 * Wraps the database layer's open, read and close calls into the checks and counts that many forms
 * repeat. RecordsetOpens is the shared existence test: CountRows and FieldInfo ask it before
 * naming a table, and it turns every failure into false. Routines given a path open their own
 * connection and close it, on the failure path too; routines given a Database or Recordset leave
 * its lifetime to the caller. FillComboFromRecordset and ExportTableToExcel walk a recordset to
 * its end, and ExportTableToExcel turns any standard exception into a Refused notice.
 */
#include "core/dbhelpers.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/quoting.h"
#include "sheet/sheet.h"
#include "sys/paths.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace core {

bool RecordsetOpens(db::Database& database, const QString& source)
{
    if (source.isEmpty())
        return true;
    try {
        // A table is asked for no rows: its existence is the question, not its contents.
        const QString name = source.trimmed();
        // A bare name is either one bracketed name or a run of letters, digits and _ $ # @;
        // anything else, such as text with spaces, is run as SQL. "Customers" becomes "SELECT *
        // FROM [Customers] WHERE False", and "[Order Lines]" keeps its own brackets.
        static const QRegularExpression bare(QStringLiteral("^(\\[[^\\]]+\\]|[A-Za-z0-9_$#@]+)$"));
        const bool isName = bare.match(name).hasMatch();
        const QString bracketed = name.startsWith(QLatin1Char('[')) ? name : QLatin1Char('[') + name + QLatin1Char(']');
        auto rs = database.OpenRecordset(isName ? QStringLiteral("SELECT * FROM %1 WHERE False").arg(bracketed) : source);
        rs->Close();
        return true;
    } catch (...) {
        // Every failure, whether a missing table or bad SQL, counts as not opening.
        return false;
    }
}

int32_t RecordCount(db::Database& database, const QString& sql)
{
    if (sql.isEmpty())
        return 0;
    auto rs = database.OpenRecordset(sql);
    // The move to the last row comes before RecordCount is read, so the count is taken with every
    // row reached; an empty result has no last row and is left where it is.
    if (!rs->Eof())
        rs->MoveLast();
    const auto n = int32_t(rs->RecordCount());
    rs->Close();
    return n;
}

int32_t CountRows(const QString& dbPath, const QString& table)
{
    auto database = db::Database::Open(sys::NativePath(dbPath));
    int32_t total = 0;
    try {
        // The table is tested first, so a table that does not open gives 0 instead of a failing
        // Count query.
        if (RecordsetOpens(*database, table)) {
            total = int32_t(database->Value(QStringLiteral("SELECT Count(*) as Total FROM %1;").arg(db::SqlName(table)))
                                .toLong());
        }
    } catch (...) {
        // The file is closed before the failure is passed on, so no connection stays open on it.
        database->Close();
        throw;
    }
    database->Close();
    return total;
}

bool FieldReadable(db::Recordset& rs, const QString& fieldName)
{
    try {
        db::Field* f = rs.Fields().Find(fieldName);
        // A missing field has no value to read, and neither does a recordset positioned before its
        // first row or after its last.
        if (!f || rs.Eof() || rs.Bof())
            return false;
        (void)f->Value().toString();
        return true;
    } catch (...) {
        return false;
    }
}

QString FieldTypeName(const QString& typeNumber)
{
    struct Entry {
        const char* number;
        const char* name;
    };
    // Numbers 13 and 14 have no entry and come out as "Unknown"; 8 and 22 both read "Date/Time".
    static constexpr std::array<Entry, 21> kNames{{
        {"1", "Boolean"},
        {"2", "Byte"},
        {"3", "Integer"},
        {"4", "Long"},
        {"5", "Currency"},
        {"6", "Single"},
        {"7", "Double"},
        {"8", "Date/Time"},
        {"9", "Binary"},
        {"10", "Text"},
        {"11", "Long Binary"},
        {"12", "Memo"},
        {"15", "GUID"},
        {"16", "Big Integer"},
        {"17", "Variant Binary"},
        {"18", "Char"},
        {"19", "Numeric"},
        {"20", "Decimal"},
        {"21", "Float"},
        {"22", "Date/Time"},
        {"23", "Time Stamp"},
    }};
    for (const Entry& e : kNames)
        if (typeNumber == QLatin1String(e.number))
            return QString::fromLatin1(e.name);
    return QStringLiteral("Unknown");
}

QString FieldInfo(db::Database& database, const QString& table, const QString& fieldName)
{
    if (!RecordsetOpens(database, table))
        return QString();
    // This line is reached only for a table that opened, so the lookup by name has a table to
    // find.
    db::TableDef& td = database.TableDefs()[table];
    for (db::Field& f : td.Fields()) {
        // The stored name is shown, not the caller's spelling: asking for "name" on a Text field
        // "Name" of size 50 gives "Name : Text : 50".
        if (f.Name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 : %2 : %3").arg(f.Name(), FieldTypeName(QString::number(f.Type()))).arg(f.Size());
    }
    return QString();
}

void FillComboFromRecordset(QComboBox* combo, db::Recordset* rs, const QString& textField, const QString& exclude,
                            const QString& itemField, bool clearFirst)
{
    if (clearFirst)
        combo->clear();
    if (!rs || (rs->Bof() && rs->Eof()))
        return;
    // Moves to the last row and back to the first, so the walk starts at the first row whatever
    // position the recordset was handed in.
    rs->MoveLast();
    rs->MoveFirst();
    // A numeric exclude compares values: exclude "5" skips rows whose text is numeric and equal to
    // 5, including "5.0". Otherwise exclude is searched as text, so "Red;Blue" skips "Red" and
    // also any row whose text occurs within it, such as "e".
    const bool numericExclude = vb::IsNumeric(exclude);
    const double excludeNumber = numericExclude ? vb::Val(exclude) : 0.0;
    while (!rs->Eof()) {
        const vb::Variant text = (*rs)[textField].Value();
        bool listed;
        if (numericExclude)
            listed = !(text.isNumeric() && text.toDouble() == excludeNumber);
        else
            listed = exclude.isEmpty() || !exclude.contains(text.toString()); // the row's text within exclude
        if (listed) {
            combo->addItem(text.toString());
            if (!itemField.isEmpty()) {
                const vb::Variant item = (*rs)[itemField].Value();
                if (!item.isNullOrEmpty())
                    combo->setItemData(combo->count() - 1, int(vb::CLng(item.toDouble())));
            }
        }
        rs->MoveNext();
        // Lets the window repaint and take input between rows while a long recordset is listed.
        QCoreApplication::processEvents();
    }
}

int16_t ProbeDbPassword(const QString& dbPath)
{
    // 7 comes back before any open is tried, so a missing file never reaches the probe.
    if (!FileExists(dbPath))
        return 7;
    try {
        // Any password opens a file that has none.
        auto database = db::Database::Open(sys::NativePath(dbPath), QStringLiteral(";PWD=qzxkvw"));
        // A file that opens is closed at once; only the fact that it opened is reported.
        database->Close();
        return 0;
    } catch (...) {
        // Any failure to open, whatever its cause, is reported as 1.
        return 1;
    }
}

void ExportTableToExcel(const QString& dbPath, const QString& table, const QString& sheetPath,
                        const QString& where, const std::vector<vb::Variant>& params)
{
    try {
        auto database = db::Database::Open(sys::NativePath(dbPath));
        auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM ") + db::SqlName(table) +
                                              (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                                          params);
        auto book = sheet::Workbook::New(table);
        sheet::Worksheet& ws = book->Sheet(table);
        const int columns = rs->Fields().Count();
        // Worksheet rows and columns count from 1: field c goes to column c + 1, with the names in
        // row 1 and the first record in row 2.
        for (int c = 0; c < columns; ++c)
            ws.SetText(1, c + 1, rs->Fields()[c].Name());
        int row = 1;
        for (; !rs->Eof(); rs->MoveNext()) {
            ++row;
            for (int c = 0; c < columns; ++c) {
                const vb::Variant v = rs->Fields()[c].Value();
                // Long and Double values go in as numbers and any other non-Null value as its
                // text; a Null leaves the cell empty.
                if (v.type() == vb::VarType::Long || v.type() == vb::VarType::Double)
                    ws.SetNumber(row, c + 1, v.toDouble());
                else if (!v.isNull())
                    ws.SetText(row, c + 1, v.toString());
            }
        }
        // The recordset is released before its database is closed, and the book is saved only
        // after both, so a failure while reading writes no file.
        rs.reset();
        database->Close();
        book->SaveAs(sheetPath);
    } catch (const std::exception& e) {
        // Any standard exception from opening, reading or saving becomes one Refused notice that
        // names the sheet path and the cause.
        throw Refused({QStringLiteral("The spreadsheet ") + sheetPath + QStringLiteral(" was not written:\r\n") +
                           QString::fromUtf8(e.what()),
                       ui::vbExclamation, gAppTitle});
    }
}

void DeleteAndMoveNext(db::Recordset& rs)
{
    rs.Delete();
    // Eof is tested after the delete, so a loop of the form while (!rs.Eof())
    // DeleteAndMoveNext(rs) stops once no row is left.
    if (!rs.Eof())
        rs.MoveNext();
}

} // namespace core
