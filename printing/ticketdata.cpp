/*
 * Fills the station's rows of tmp_ticketdata in the misc database with the merge values of one
 * sales order or weighbridge ticket, read from the place's company database. compile opens the
 * misc database and a transaction, and prepare either clears the station's rows or makes the table
 * from str_ticketdata. The fill lambda then reads its source rows and hands them to a
 * TicketWriter, which appends rows stamped with the station and a running line number. The writer
 * copies each source column under a prefix into the table column of that name and drops any value
 * the table has no column for. The transaction is committed only after the fill and the writer's
 * close have run.
 */
#include "printing/ticketdata.h"

#include "core/globals.h"
#include "printing/printdb.h"
#include "vb/vb.h"

#include <optional>

namespace printing {

namespace {

using vb::Variant;

// The same table name is written out in the SQL of prepare and of TicketDataSql, so a rename must
// change those strings too.
const QString kTable = QStringLiteral("tmp_ticketdata");

// A supplier's columns under the names of the customer columns they fill.
const QHash<QString, QString>& supplierColumns()
{
    // Keys are upper case because putRow looks names up by c.name.toUpper(). Values are customer
    // column names, so under CU_ a supplier's NAME lands in CU_BName. Supplier columns not listed
    // keep their own names.
    static const QHash<QString, QString> map = {
        {QStringLiteral("SUPPLIERREF"), QStringLiteral("CuRef")},
        {QStringLiteral("CONTACT"), QStringLiteral("BContact")},
        {QStringLiteral("NAME"), QStringLiteral("BName")},
        {QStringLiteral("ADR"), QStringLiteral("BAdr")},
        {QStringLiteral("PC"), QStringLiteral("BPc")},
        {QStringLiteral("TEL"), QStringLiteral("BTel")},
        {QStringLiteral("FAX"), QStringLiteral("BFax")},
        {QStringLiteral("MOB"), QStringLiteral("BMob")},
    };
    return map;
}

// One source row: its values and its table's column kinds.
struct Source {
    // Empty when the query found nothing; putRow then writes nothing for this source, and its
    // prefixed columns stay empty.
    std::optional<db::RowValues> row;
    std::vector<ColumnInfo> columns;
};

// Column kinds come from the table definition, not from the row, so a source without a row still
// has its columns.
Source readSource(db::Database& d, const QString& table, const QString& sql, const std::vector<Variant>& params)
{
    Source s;
    s.columns = TableColumns(d, table);
    s.row = d.Row(sql, params);
    return s;
}

// The ticket data being written: the station's rows of tmp_ticketdata.
class TicketWriter {
public:
    // m_cols is built once, keyed by upper-case name, so it must be made after prepare has ensured
    // the table exists.
    TicketWriter(db::Database& misc, const QString& station)
        : m_misc(misc), m_station(station), m_cols(ColumnsByName(misc, kTable)) {}

    // The first call opens the recordset, and each later call saves the previous row before adding
    // the next. Ln counts from 1 for each writer, so every compile numbers its rows 1, 2, 3 and so
    // on.
    void addRow()
    {
        if (m_rs)
            finishRow();
        else
            m_rs = m_misc.OpenRecordset(kTable);
        m_rs->AddNew();
        put(QString::fromLatin1(kTicketStationColumn), Variant(m_station));
        put(QString::fromLatin1(kTicketLineColumn), Variant(++m_line));
    }
    void finishRow()
    {
        // Updates only while a row is being added or edited, so a call without a recordset, or a
        // second call after Update, does nothing.
        if (m_rs && m_rs->EditMode() != db::dbEditNone)
            m_rs->Update();
    }
    // A value into the column of that name, when the table has one.
    void put(const QString& column, const Variant& value)
    {
        // A column the table lacks is dropped without error, so a merge field missing from the
        // catalogue never gets a value.
        const auto it = m_cols.constFind(column.toUpper());
        if (it != m_cols.constEnd())
            (*m_rs)[it->name] = FitColumn(*it, value);
    }
    // Every column of a source row under prefix_, by the copy rules: yes/no as Yes/No, counters
    // (unless keepCounters) and search copies passed over, the rest as stored.
    void putRow(const QString& prefix, const Source& s, bool keepCounters = false,
                const QHash<QString, QString>* rename = nullptr)
    {
        // For example, an order whose CuRef matches no customer leaves every CU_ column empty.
        if (!s.row)
            return;
        for (const ColumnInfo& c : s.columns) {
            const Variant v = (*s.row)[c.name];
            QString target = c.name;
            if (rename) {
                const auto r = rename->constFind(c.name.toUpper());
                if (r != rename->constEnd())
                    target = *r;
            }
            // Booleans are handled before the skip below, so a yes/no column is written even when
            // its name ends in Find.
            if (c.type == db::dbBoolean) {
                put(prefix + target, yesNo(v));
                continue;
            }
            // Counters are copied for SO_ (keepCounters), which is how SO_SoNo gets the order
            // number. Find columns are never copied: SO_BPcFind stays empty.
            if ((c.counter && !keepCounters) || c.name.endsWith(QLatin1String("Find"), Qt::CaseInsensitive))
                continue;
            put(prefix + target, v);
        }
    }
    // Saves the last row; without it the final row added would not be written before the commit.
    void close()
    {
        finishRow();
        if (m_rs)
            m_rs->Close();
    }
    static Variant yesNo(const Variant& v) { return Variant(v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No")); }

private:
    db::Database& m_misc;
    QString m_station;
    QHash<QString, ColumnInfo> m_cols;
    std::unique_ptr<db::Recordset> m_rs;
    int m_line = 0;
};

// Empties the station's rows, or makes the table from str_ticketdata. False when neither table
// is there.
bool prepare(db::Database& misc, const QString& station)
{
    // A table without the station's columns (made by an older program) cannot keep stations
    // apart: it is a work table, so it is made again.
    if (db::TableDef* td = misc.TableDefs().Find(kTable)) {
        // If either Stn or Ln is missing, the table is dropped and made again below. Its old rows,
        // of any station, are lost.
        if (!td->Fields().Contains(QString::fromLatin1(kTicketStationColumn)) ||
            !td->Fields().Contains(QString::fromLatin1(kTicketLineColumn)))
            misc.TableDefs().Delete(kTable);
    }
    // A table made here is new and empty, so it has no rows of this station to delete.
    if (!misc.TableDefs().Find(kTable)) {
        // Neither table exists: false, with nothing created and no box shown.
        if (!misc.TableDefs().Find(QStringLiteral("str_ticketdata")))
            return false;
        db::FieldDef stn;
        stn.name = QString::fromLatin1(kTicketStationColumn);
        stn.type = db::dbText;
        stn.size = 50;
        db::FieldDef ln;
        ln.name = QString::fromLatin1(kTicketLineColumn);
        ln.type = db::dbLong;
        CreateTableLike(misc, QStringLiteral("str_ticketdata"), kTable, {stn, ln});
        return true;
    }
    // Only this station's rows go. Another station's rows, even mid-merge, are untouched.
    misc.Execute(QStringLiteral("DELETE * FROM tmp_ticketdata WHERE Stn = ?"), {station});
    return true;
}

// Runs fill on the misc database inside one transaction, after preparing the station's rows.
// False, with nothing written, when the rows cannot be prepared.
template <class Fill>
bool compile(const core::ReportPlace& place, Fill fill)
{
    // The transaction is committed only on the success path. When prepare fails it is never
    // committed, and the result is false.
    const QString& station = place.station;
    auto misc = OpenMisc(place.miscFile);
    bool failed = false;
    try {
        db::Transaction tx(*misc);
        if (prepare(*misc, station)) {
            TicketWriter w(*misc, station);
            fill(w);
            w.close();
            tx.Commit();
        } else {
            failed = true;
        }
    } catch (...) {
        misc->Close();
        throw;
    }
    misc->Close();
    return !failed;
}

// A null or empty key becomes 0. The lookup then finds no row unless a row with id 0 exists, so an
// order without a lorry leaves LO_ empty.
Variant key(const Variant& v) { return Variant(int64_t(v.isNullOrEmpty() ? 0 : v.toLong())); }

} // namespace

// Binds the station ID. ORDER BY Ln gives document order, for example price lines in ItemNo order.
QString TicketDataSql() { return QStringLiteral("SELECT * FROM tmp_ticketdata WHERE Stn = ? ORDER BY Ln"); }

bool CompileSOTicket(const core::ReportPlace& place, int32_t soNo)
{
    db::Database& d = place.db;
    return compile(place, [&d, soNo](TicketWriter& w) {
        // Comp is read without a key.
        const Source comp = readSource(d, QStringLiteral("Comp"), QStringLiteral("SELECT * FROM Comp"), {});
        const Source so = readSource(d, QStringLiteral("SO"), QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {soNo});
        // No order: the fill returns without rows, but compile still commits, so the station's
        // earlier rows are gone and the result is true.
        if (!so.row)
            return;
        const db::RowValues& o = *so.row;
        const Source cust = readSource(d, QStringLiteral("Customers"), QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"),
                                       {Variant(o.Text(QStringLiteral("CuRef")))});
        const Source lorry = readSource(d, QStringLiteral("Lorries"), QStringLiteral("SELECT * FROM Lorries WHERE LorriesNo = ?"),
                                        {key(o[QStringLiteral("DLorry")])});
        const Source lorry2 = readSource(d, QStringLiteral("Lorries2"), QStringLiteral("SELECT * FROM Lorries2 WHERE LorriesNo = ?"),
                                         {key(o[QStringLiteral("CLorry")])});
        const Source pmt = readSource(d, QStringLiteral("PmtTypes"), QStringLiteral("SELECT * FROM PmtTypes WHERE PmtTypesNo = ?"),
                                      {key(o[QStringLiteral("PmtTypesNo")])});
        const Source type = readSource(d, QStringLiteral("Types"), QStringLiteral("SELECT * FROM Types WHERE TypesNo = ?"),
                                       {key(o[QStringLiteral("TypesNo")])});
        const Source waste = readSource(d, QStringLiteral("SO_Waste"),
                                        QStringLiteral("SELECT * FROM SO_Waste WHERE SONo = ? ORDER BY LineNo"), {soNo});
        const std::vector<ColumnInfo> lineCols = TableColumns(d, QStringLiteral("SOItems"));
        // ItemNo order fixes the Ln each price line gets.
        const auto lines = Rows(d, QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo"), {soNo});
        // No price lines: no rows and a true result, the same as a missing order.
        if (lines.empty())
            return;

        // Sums are taken in whole pence before formatting, so binary drift cannot appear. For
        // example, 0.1 and 0.2 add to 10 + 20 = 30 pence, and the total shows 0.3 rather than
        // 0.30000000000000004.
        int64_t net = 0, vat = 0;
        for (const db::RowValues& l : lines) {
            net += Pence(l[QStringLiteral("Net")]);
            vat += Pence(l[QStringLiteral("VATAmt")]);
        }
        // Every row repeats the header sources and the order totals, so a template can read them
        // from any line.
        for (const db::RowValues& l : lines) {
            w.addRow();
            w.putRow(QStringLiteral("CO_"), comp);
            w.putRow(QStringLiteral("CU_"), cust);
            w.putRow(QStringLiteral("LO_"), lorry);
            w.putRow(QStringLiteral("LO2_"), lorry2);
            w.putRow(QStringLiteral("PT_"), pmt);
            w.putRow(QStringLiteral("SO_"), so, true);
            // The line's own values, with the SOItems column kinds read once above.
            w.putRow(QStringLiteral("SOI_"), Source{l, lineCols});
            w.putRow(QStringLiteral("SOW_"), waste);
            w.putRow(QStringLiteral("TY_"), type);
            // The tests expect plain text without trailing zeros, for example 15000 pence as "150"
            // and -1500 as "-15".
            w.put(QStringLiteral("SO_OrderNet"), Variant(PlainAmount(net)));
            w.put(QStringLiteral("SO_OrderVAT"), Variant(PlainAmount(vat)));
            w.put(QStringLiteral("SO_OrderTotal"), Variant(PlainAmount(net + vat)));
        }
    });
}

bool CompileTipTicket(const core::ReportPlace& place, int32_t ticketId)
{
    db::Database& d = place.db;
    return compile(place, [&d, ticketId](TicketWriter& w) {
        const Source comp = readSource(d, QStringLiteral("Comp"), QStringLiteral("SELECT * FROM Comp"), {});
        const Source tip = readSource(d, QStringLiteral("Tipping"), QStringLiteral("SELECT * FROM Tipping WHERE ID = ?"), {ticketId});
        if (!tip.row)
            return;
        const db::RowValues& t = *tip.row;
        const QString partner = t.Text(QStringLiteral("PartnerRef"));
        // PType is trimmed and compared case-insensitively, so " s" counts as a supplier. Anything
        // else, empty included, reads Customers.
        const bool supplier = t.Text(QStringLiteral("PType")).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
        const Source who = supplier
                               ? readSource(d, QStringLiteral("Suppliers"),
                                            QStringLiteral("SELECT * FROM Suppliers WHERE SupplierRef = ?"), {partner})
                               : readSource(d, QStringLiteral("Customers"),
                                            QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {partner});

        w.addRow();
        w.putRow(QStringLiteral("CO_"), comp);
        // The rename is applied only to Suppliers rows. Customers columns already carry the
        // customer names.
        w.putRow(QStringLiteral("CU_"), who, false, supplier ? &supplierColumns() : nullptr);
        // The ticket's own columns are copied here rather than by putRow so that Haz and Units can
        // be translated. Counters are not skipped, so TI_ID carries the ticket's ID.
        for (const ColumnInfo& c : tip.columns) {
            const Variant v = t[c.name];
            const QString target = QStringLiteral("TI_") + c.name;
            if (c.type == db::dbBoolean)
                w.put(target, TicketWriter::yesNo(v));
            else if (c.name.endsWith(QLatin1String("Find"), Qt::CaseInsensitive))
                continue;
            else if (c.name.compare(QLatin1String("Haz"), Qt::CaseInsensitive) == 0) {
                // Only an exact upper-case "Y" writes HAZARDOUS. "y", "N" or empty write nothing,
                // leaving TI_Haz empty.
                if (v.toString() == QLatin1String("Y"))
                    w.put(target, Variant(QStringLiteral("HAZARDOUS")));
            } else if (c.name.compare(QLatin1String("Units"), Qt::CaseInsensitive) == 0)
                w.put(target, Variant(v.toString() == QLatin1String("K") ? QStringLiteral("Kg") : QStringLiteral("CuYd")));
            else
                w.put(target, v);
        }
    });
}

} // namespace printing
