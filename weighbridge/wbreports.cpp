/*
 * Copies weighbridge tickets from the station's Tipping table into work tables kept in a separate
 * misc database, and feeds them to reports and to an Excel return. ensureWorkTable compares a work
 * table's column set with the one wanted and rebuilds it when they differ. The copy routines then
 * delete this station's rows and insert fresh ones under a transaction, so one work table can hold
 * several stations told apart by Stn. WriteEAWRWorkbook reads whatever R_EAWR rows this station
 * already has, and RunWeighbridgeReport hands the station and dates to a report as formula values.
 * Messages meant for the user are thrown as Refused, and bad dates as std::invalid_argument.
 */
#include "weighbridge/wbreports.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/reports.h"
#include "db/db.h"
#include "db/quoting.h"
#include "db/transaction.h"
#include "report/report.h"
#include "sheet/sheet.h"
#include "sys/paths.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace core;

namespace weighbridge {

namespace {

// Column that tags each work-table row with its station; every delete, insert and read here
// touches only rows whose Stn equals place.station.
const QString kStn = QStringLiteral("Stn");

// The summary's columns after Stn, and how each is worked out from the tickets.
const QStringList kTipSumColumns{QStringLiteral("Date"),  QStringLiteral("InOut"),   QStringLiteral("PartnerRef"),
                                 QStringLiteral("MatCode"), QStringLiteral("MatDesc"), QStringLiteral("Units"),
                                 QStringLiteral("Loads"), QStringLiteral("NetWeight"), QStringLiteral("TChrg"),
                                 QStringLiteral("DChrg"), QStringLiteral("VATAmt"),  QStringLiteral("Total")};
// Its columns must stay the same set as kTipSumColumns plus Stn, or ensureWorkTable sees a
// mismatch on every run and drops and recreates the table each time.
const QString kTipSumDdl = QStringLiteral(
    "CREATE TABLE TipSum (Stn TEXT(50), [Date] TEXT(10), InOut TEXT(1), PartnerRef TEXT(10), MatCode TEXT(10), "
    "MatDesc TEXT(255), Units TEXT(1), Loads LONG, NetWeight DOUBLE, TChrg DOUBLE, DChrg DOUBLE, VATAmt DOUBLE, "
    "Total DOUBLE)");
// Placeholders are station, then from and to. Grouping yields one row per date, direction,
// partner, material and unit, with Loads counting its tickets and Max picking one description; the
// output order matches the column list CopyTipSum inserts into.
const QString kTipSumSelect = QStringLiteral(
    "SELECT ? AS Stn, [Date], InOut, PartnerRef, MatCode, Max(MatDesc) AS MatDesc, Units, Count(*) AS Loads, "
    "Sum(NetWeight) AS NetWeight, Sum(TChrg) AS TChrg, Sum(DChrg) AS DChrg, Sum(VATAmt) AS VATAmt, "
    "Sum(Total) AS Total FROM Tipping WHERE CDate([Date]) >= ? AND CDate([Date]) <= ? "
    "GROUP BY [Date], InOut, PartnerRef, MatCode, Units");

// Builds the " IN <misc file> " clause that lets a statement run on the main database reach a
// table in the misc file; the spaces let it sit between the table name and the next keyword.
QString miscIn(const ReportPlace& place)
{
    return QStringLiteral(" IN ") + db::SqlText(place.miscFile) + QLatin1Char(' ');
}

// The WHERE False recordset has no rows and is opened only to read column names, which are
// lowercased so comparisons ignore case.
QStringList fieldNames(db::Database& database, const QString& table)
{
    QStringList names;
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM ") + db::SqlName(table) + QStringLiteral(" WHERE False"));
    for (db::Field& f : rs->Fields())
        names << f.Name().toLower();
    return names;
}

// The work table in the misc database with exactly the columns wanted (Stn among them);
// made afresh by make when missing or of another shape.
void ensureWorkTable(const ReportPlace& place, const QString& table, QStringList wanted,
                     const std::function<void()>& make)
{
    // Lowercasing and sorting both lists makes the shape check ignore case and column order.
    for (QString& w : wanted)
        w = w.toLower();
    wanted.sort();
    {
        auto misc = db::Database::Open(sys::NativePath(place.miscFile));
        if (misc->TableDefs().Find(table)) {
            QStringList have = fieldNames(*misc, table);
            have.sort();
            if (have == wanted)
                return;
            // A table of the wrong shape is dropped so that make can create it anew.
            misc->Execute(QStringLiteral("DROP TABLE ") + db::SqlName(table));
        }
        // The misc database is closed before make runs, since make opens the file again itself.
        misc->Close();
    }
    make();
}

// Runs one statement directly on the misc database, for statements addressed to it, such as the
// ALTER TABLE and the TipSum DDL.
void executeOnMisc(const ReportPlace& place, const QString& sql)
{
    auto misc = db::Database::Open(sys::NativePath(place.miscFile));
    misc->Execute(sql);
    misc->Close();
}

// R_Tipp and R_EAWR: every column of Tipping, and the station.
void ensureTicketTable(const ReportPlace& place, const QString& table)
{
    // The wanted columns follow Tipping's current columns, so any change to Tipping makes the next
    // call rebuild the work table.
    ensureWorkTable(place, table, fieldNames(place.db, QStringLiteral("Tipping")) + QStringList{kStn}, [&] {
        // The copy takes Tipping's own column types (the ticket counter as a plain number).
        place.db.Execute(QStringLiteral("SELECT * INTO ") + db::SqlName(table) + miscIn(place) +
                         QStringLiteral("FROM Tipping WHERE False"));
        // SELECT INTO copies only Tipping's columns, so Stn is added afterwards.
        executeOnMisc(place,
                      QStringLiteral("ALTER TABLE ") + db::SqlName(table) + QStringLiteral(" ADD COLUMN Stn TEXT(50)"));
    });
}

// Flooring drops any time of day, so 45000.75 becomes 45000. The parse result is dereferenced
// unchecked, so callers validate the text first.
vb::Variant dateParam(const QString& text)
{
    return vb::Variant::fromDate(std::floor(*vb::ParseDate(text.trimmed())));
}

// Throws a Refused carrying the text, an exclamation with an OK button and the program title; it
// never returns.
[[noreturn]] void refuse(const QString& text)
{
    throw Refused({text, ui::vbExclamation + ui::vbOKOnly, gAppTitle});
}

// The Consignment sheet's columns: the sheet column and the R_EAWR column it shows.
struct SheetColumn {
    int col;
    const char* field;
};
// Column 3 is shown as Single or Multiple and column 4 as a date; the rest go in as numbers or
// text.
constexpr SheetColumn kConsignmentColumns[] = {{2, "ConsignmentNo"}, {3, "SM"},       {4, "Date"},
                                               {5, "PremiseLicNo"},  {6, "PremisePC"}, {7, "MatCode"},
                                               {8, "Hazards"},       {9, "PhysicalForm"}, {10, "NetWeight"},
                                               {11, "Disposal"},     {12, "RegNo"}};
// Data starts at this row; rows above are left as the template has them.
constexpr int kFirstSheetRow = 7;
constexpr int kDateColumn = 4;

} // namespace

// Blank text counts as no problem, meaning an open-ended bound; label "From" with text "abc" gives
// "From abc is not a date !".
QString DateProblem(const QString& label, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || vb::IsDate(t))
        return {};
    return QStringLiteral("%1 %2 is not a date !").arg(label, t);
}

int CopyTicketsForReport(const ReportPlace& place, const QString& table, const TicketSelection& sel)
{
    // Both bounds are checked before anything is touched; blank bounds pass.
    for (const QString& d : {sel.from, sel.to})
        if (!DateProblem(QString(), d).isEmpty())
            throw std::invalid_argument(QStringLiteral("%1 is not a date").arg(d).toStdString());
    ensureTicketTable(place, table);

    QStringList where;
    // The station comes first because its ? appears in the SELECT list before the WHERE
    // placeholders, which are then added in the order they are written.
    std::vector<vb::Variant> params{vb::Variant(place.station)};
    if (!sel.from.trimmed().isEmpty()) {
        where << QStringLiteral("CDate([Date]) >= ?");
        params.push_back(dateParam(sel.from));
    }
    if (!sel.to.trimmed().isEmpty()) {
        where << QStringLiteral("CDate([Date]) <= ?");
        params.push_back(dateParam(sel.to));
    }
    // The partner filter is applied only when a single direction is chosen; with Both it is
    // ignored.
    if (sel.direction != TicketDirection::Both) {
        where << QStringLiteral("InOut = ?");
        params.emplace_back(sel.direction == TicketDirection::In ? QStringLiteral("I") : QStringLiteral("O"));
        if (!sel.partner.trimmed().isEmpty()) {
            where << QStringLiteral("PartnerRef = ?");
            params.emplace_back(sel.partner.trimmed());
        }
    }
    if (!sel.location.trimmed().isEmpty()) {
        where << QStringLiteral("Location = ?");
        params.emplace_back(sel.location.trimmed());
    }
    // Every Tipping column is named explicitly so the insert lines up by name after Stn.
    QStringList columns;
    for (const QString& c : fieldNames(place.db, QStringLiteral("Tipping")))
        columns << db::SqlName(c);
    const QString list = columns.join(QStringLiteral(", "));

    // The delete and the insert are committed together at Commit.
    db::Transaction tx(place.db);
    place.db.Execute(QStringLiteral("DELETE FROM ") + db::SqlName(table) + miscIn(place) + QStringLiteral("WHERE Stn = ?"),
                     {vb::Variant(place.station)});
    // The returned count is the number of tickets copied.
    const long n = place.db.Execute(
        QStringLiteral("INSERT INTO ") + db::SqlName(table) + miscIn(place) + QStringLiteral("(Stn, ") + list +
            QStringLiteral(") SELECT ? AS Stn, ") + list + QStringLiteral(" FROM Tipping") +
            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
        params);
    tx.Commit();
    return int(n);
}

int CopyTipSum(const ReportPlace& place, const QString& from, const QString& to)
{
    // Unlike CopyTicketsForReport, both dates are required here.
    for (const QString& d : {from, to})
        if (d.trimmed().isEmpty() || !vb::IsDate(d.trimmed()))
            throw std::invalid_argument(QStringLiteral("%1 is not a date").arg(d).toStdString());
    ensureWorkTable(place, QStringLiteral("TipSum"), kTipSumColumns + QStringList{kStn},
                    [&] { executeOnMisc(place, kTipSumDdl); });
    // This order must follow kTipSumSelect's output columns.
    QStringList columns{kStn};
    for (const QString& c : kTipSumColumns)
        columns << db::SqlName(c);
    db::Transaction tx(place.db);
    place.db.Execute(QStringLiteral("DELETE FROM TipSum") + miscIn(place) + QStringLiteral("WHERE Stn = ?"),
                     {vb::Variant(place.station)});
    const long n = place.db.Execute(QStringLiteral("INSERT INTO TipSum") + miscIn(place) + QLatin1Char('(') +
                                        columns.join(QStringLiteral(", ")) + QStringLiteral(") ") + kTipSumSelect,
                                    {vb::Variant(place.station), dateParam(from), dateParam(to)});
    tx.Commit();
    return int(n);
}

void WriteEAWRWorkbook(const ReportPlace& place, const QString& templatePath, const QString& newPath, bool overwrite)
{
    // The names are compared trimmed and ignoring case, so "C:\EA.xlsx" and "c:\ea.xlsx " are
    // refused as the same file.
    if (newPath.trimmed().compare(templatePath.trimmed(), Qt::CaseInsensitive) == 0)
        throw Refused({QStringLiteral("New Excel Report File Can NOT be the Same as the Template Name!\r\n\r\n") + newPath,
                       ui::vbExclamation + ui::vbOKOnly, QStringLiteral("EA Report File Name")});
    if (templatePath.trimmed().isEmpty() || !FileExists(templatePath))
        refuse(QStringLiteral("Error: Excel Template NOT found. Aborting creation of Excel Spreadsheet."));
    // An existing file is removed only when overwrite is set; otherwise the run stops.
    if (!newPath.trimmed().isEmpty() && QFileInfo::exists(newPath)) {
        if (!overwrite)
            refuse(QStringLiteral("Error: File already exists. Aborting creation of Excel Spreadsheet."));
        QFile::remove(newPath);
    }
    // A blank new path is refused here, after the template check.
    if (newPath.trimmed().isEmpty() || !CopyOver(templatePath, newPath) || !QFileInfo::exists(newPath))
        refuse(QStringLiteral("Error: There has a been a file creation error. Aborting creation of Excel Spreadsheet."));

    std::unique_ptr<sheet::Workbook> book;
    sheet::Worksheet* ws = nullptr;
    try {
        book = sheet::Workbook::Open(newPath);
        ws = &book->Sheet(QStringLiteral("Consignment"));
    } catch (const sheet::SheetError& e) {
        // The copied file is deleted so a failed open leaves no workbook behind.
        QFile::remove(newPath);
        refuse(QStringLiteral("Error: The template is not a workbook with a sheet \"Consignment\" (%1). Aborting creation "
                              "of Excel Spreadsheet.")
                   .arg(QString::fromUtf8(e.what())));
    }
    // Making sure the table exists keeps the select from failing when R_EAWR was never created; it
    // then yields no rows.
    ensureTicketTable(place, QStringLiteral("R_EAWR"));
    // By date, as the return is read, then by ticket.
    auto rs = place.db.OpenRecordset(QStringLiteral("SELECT * FROM R_EAWR") + miscIn(place) +
                                         QStringLiteral("WHERE Stn = ? ORDER BY CDate([Date]), ID"),
                                     {vb::Variant(place.station)});
    int row = kFirstSheetRow;
    for (; !rs->Eof(); rs->MoveNext(), ++row)
        for (const SheetColumn& c : kConsignmentColumns) {
            const vb::Variant v = (*rs)[QString::fromLatin1(c.field)].Value();
            // Only the date column with a value is parsed; if parsing fails the value falls
            // through to the number or text branches.
            const std::optional<double> day =
                c.col == kDateColumn && !v.isNullOrEmpty() ? vb::ParseDate(v.toString().trimmed()) : std::nullopt;
            // "S" becomes Single; anything else, including empty, becomes Multiple.
            if (c.col == 3)
                ws->SetText(row, c.col, v.toString().trimmed() == QLatin1String("S") ? QStringLiteral("Single")
                                                                                      : QStringLiteral("Multiple"));
            else if (day) // a date the spreadsheet can sort and count by
                ws->SetDate(row, c.col, vb::SerialToDate(*day));
            else if (v.type() == vb::VarType::Long || v.type() == vb::VarType::Double)
                ws->SetNumber(row, c.col, v.toDouble());
            else
                ws->SetText(row, c.col, v.isNull() ? QString() : v.toString());
        }
    // Borders are drawn only when a row was written, from row 7 column 2 to the last row and
    // column 12.
    if (row > kFirstSheetRow)
        ws->SetThinBorders(kFirstSheetRow, kConsignmentColumns[0].col, row - 1, std::end(kConsignmentColumns)[-1].col);
    book->SaveAs(newPath);
}

void RunWeighbridgeReport(const ReportPlace& place, const QString& reportFile, bool preview, const QString& printer,
                          const std::optional<std::pair<QString, QString>>& dates)
{
    // Printing to kDoNotPrint without preview does nothing.
    if (!preview && printer.compare(kDoNotPrint, Qt::CaseInsensitive) == 0)
        return;
    // Doubles embedded quotes, so Bob"s becomes "Bob""s".
    auto quoted = [](const QString& s) {
        QString q = s;
        return QLatin1Char('"') + q.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QList<FormulaSetting> formulas{{QStringLiteral("STATION"), quoted(place.station)}};
    // Start and end dates are passed only when given.
    if (dates) {
        formulas.append({QStringLiteral("STARTDATE"), quoted(dates->first)});
        formulas.append({QStringLiteral("ENDDATE"), quoted(dates->second)});
    }
    RunReport(place, reportFile, preview, printer, formulas);
}

// Finds the device's position in the plain printer list and returns the entry at the same position
// in the list with ports; the loop stops at the shorter list and returns empty when nothing
// matches.
QString PrinterEntryOfDevice(const QString& device)
{
    const QStringList names = report::PrinterNames();
    const QStringList entries = report::PrinterNamesWithPorts();
    for (int i = 0; i < names.size() && i < entries.size(); ++i)
        if (names[i].compare(device, Qt::CaseInsensitive) == 0)
            return entries[i];
    return {};
}

} // namespace weighbridge
