/*
 * Gathers helpers the report dialogs share: date reading and picking, formula and setting texts,
 * the dialog button row, and a report run that adds the station's formula. It also provides bulk
 * look-ups of order values and lorry registrations, and makes work tables. Date boxes are read
 * through vb::ParseDate and then vb::SerialToDate, which CheckedDate and PickDate both build on.
 * RunStationReport wraps an optional build callback so it runs against the company database the
 * run hands it. EnsureOrderCopyTable checks the table's shape once cheaply, then again inside a
 * transaction before it rebuilds anything.
 */
#include "reports/common.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "report/report.h"
#include "shell/frmMain.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLineEdit>

using namespace core;

namespace reports {

void AddPrinters(QComboBox* combo)
{
    combo->addItems(report::PrinterNames());
}

std::optional<QDate> ReadDate(const QString& text)
{
    // Surrounding blanks are trimmed, and text that does not parse gives no date.
    const auto serial = vb::ParseDate(text.trimmed());
    if (!serial)
        return std::nullopt;
    return vb::SerialToDate(*serial);
}

std::optional<QDate> CheckedDate(QLineEdit* box, const QString& field, const QString& title)
{
    if (const auto d = ReadDate(box->text()))
        return d;
    // The message quotes the box's text as typed, and the focus is moved back so it can be
    // corrected.
    ui::MsgBox(QStringLiteral("The %1 date \"%2\" is not a date. Enter a date as dd/mm/yyyy.").arg(field, box->text()),
               ui::vbExclamation, title);
    box->setFocus();
    return std::nullopt;
}

void PickDate(QLineEdit* box, bool emptyOnCancel)
{
    // The picker starts on today's date when the box holds no readable date.
    const QDate start = ReadDate(box->text()).value_or(QDate::currentDate());
    const QString picked = frmDtLu::GetDate(shell::MainWindow(), start);
    // An empty pick counts as cancelled. Without emptyOnCancel the box keeps its text.
    if (!picked.isEmpty() || emptyOnCancel)
        box->setText(picked);
}

QString FormulaString(const QString& text)
{
    QString t = text;
    // For example, ab"c becomes "ab""c".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString DayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DaysAgo(int days)
{
    return DayText(QDate::currentDate().addDays(-days));
}

QString YesNoFlag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

QHBoxLayout* ReportButtonRow(QCheckBox* preview, QPushButton* report, QPushButton* close)
{
    // The layout is returned without a parent, and the caller places it.
    auto* row = new QHBoxLayout;
    row->addWidget(preview);
    row->addStretch();
    row->addWidget(report);
    row->addWidget(close);
    return row;
}

bool RunStationReport(const ReportPlace& place, ReportTables tables, const QString& fileName,
                      QList<FormulaSetting> formulas, bool preview, const QString& printerName,
                      const std::function<long(const ReportPlace&)>& build)
{
    // The STATION formula is added to this call's copy of the list, so the caller's list is not
    // changed.
    formulas.append({QStringLiteral("STATION"), FormulaString(place.station)});
    ReportPreparation prepare;
    if (build)
        prepare = {place.db.Name(), [&](db::Database& company) { return build(place.On(company)); }};
    // Company reports read the place's company database file, and Misc reports read its miscFile.
    return RunReportFile(AddBackslash(place.reportsDir) + fileName, tables == ReportTables::Company ? place.db.Name() : place.miscFile,
                         formulas, preview, printerName, std::nullopt, QString(), prepare);
}

bool TickedUnlessFalse(const QString& stored)
{
    // Anything other than exactly "False" counts as ticked, including an empty text and "false".
    return stored != QLatin1String("False");
}

QString TrueFalse(bool ticked)
{
    return ticked ? QStringLiteral("True") : QStringLiteral("False");
}

QHash<int64_t, double> OrderValues(db::Database& d, const QString& soNosSql, const std::vector<vb::Variant>& params)
{
    QHash<int64_t, double> values;
    // soNosSql is spliced inside IN (...), and params fill its placeholders. Orders without lines
    // give no group and so no entry.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT SoNo, Sum(Net) AS N, Sum(VATAmt) AS V FROM SOItems WHERE SoNo IN (") +
                                  soNosSql + QStringLiteral(") GROUP BY SoNo"),
                              params);
    for (; !rs->Eof(); rs->MoveNext())
        values.insert((*rs)[0].toLong(), (*rs)[1].toDouble() + (*rs)[2].toDouble());
    return values;
}

QHash<int64_t, QString> LorryRegistrations(db::Database& d)
{
    QHash<int64_t, QString> regs;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
    for (; !rs->Eof(); rs->MoveNext())
        regs.insert((*rs)[0].toLong(), (*rs)[1].toString());
    return regs;
}

void EnsureTable(db::Database& database, const QString& table, const QString& ddl)
{
    // Only the table's existence is checked, not its columns.
    if (!database.TableDefs().Contains(table))
        database.Execute(ddl);
}

void EnsureOrderCopyTable(db::Database& d, const QString& table, const QString& extraColumns)
{
    const QString name = db::SqlName(table);
    // The copy is complete when it exists, has Stn, and has every current So column. Extra columns
    // it has are not checked.
    auto whole = [&](db::TableDef* copy) {
        if (!copy || !copy->Fields().Contains(QStringLiteral("Stn")))
            return false;
        for (db::Field& f : d.TableDefs()[QStringLiteral("So")].Fields())
            if (!copy->Fields().Contains(f.Name()))
                return false;
        return true;
    };
    // Refreshing first lets a table made by another connection be seen, and the common case
    // returns without a transaction.
    d.TableDefs().Refresh();
    if (whole(d.TableDefs().Find(table)))
        return;
    // Made under the write lock, so that two stations' first runs make it once.
    db::Transaction tx(d);
    d.TableDefs().Refresh();
    db::TableDef* copy = d.TableDefs().Find(table);
    // A second check under the transaction catches a table that another station completed in the
    // meantime.
    if (whole(copy))
        return;
    if (copy)
        d.Execute(QStringLiteral("DROP TABLE ") + name);
    // WHERE False copies So's columns without any rows.
    d.Execute(QStringLiteral("SELECT * INTO ") + name + QStringLiteral(" FROM [So] WHERE False"));
    d.Execute(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" DROP COLUMN DAdr"));
    d.Execute(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN DAdr MEMO"));
    // The text is split only on ", " exactly, and empty pieces are skipped.
    for (const QString& column : extraColumns.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        d.Execute(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") + column);
    d.Execute(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN Stn TEXT(50)"));
    d.Execute(QStringLiteral("CREATE INDEX ") + db::SqlName(table + QStringLiteral("Stn")) + QStringLiteral(" ON ") +
              name + QStringLiteral(" (Stn, SoNo)"));
    tx.Commit();
    // The refresh after commit lets later look-ups see the new table.
    d.TableDefs().Refresh();
}

} // namespace reports
