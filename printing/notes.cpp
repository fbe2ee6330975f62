/*
 * Turns one order into the single row of a station's note table in the misc database. fillNote
 * opens that database and, inside one transaction, empties the table or makes it from its
 * template. It then fetches the order from SO and hands it to a builder, deliveryRow or
 * collectionRow, which gathers column values into a NoteRow. Only after the builder is done does
 * NoteRow::write add the record. The builders read the order's price lines from SOItems, its waste
 * lines from SO_Waste and its lorry from Lorries, each query with a fixed ORDER BY or key.
 */
#include "printing/notes.h"

#include "core/globals.h"
#include "printing/printdb.h"
#include "refdata/lookups.h"
#include "refdata/vat.h"
#include "schema/stationtables.h"
#include "vb/vb.h"

#include <QHash>
#include <optional>

namespace printing {

namespace {

using vb::Variant;

// The note row as it is built: column name to value; a column never set stays Null.
class NoteRow {
public:
    // Appends rather than replaces, so a column set twice keeps both entries. Because write
    // assigns them in order, the later value is the one stored. For example, two free-text lines
    // on one delivery order leave the second line's Description in FreeText.
    void set(const QString& column, const Variant& value) { m_values.push_back({column, value}); }
    // The source text with blanks trimmed; never Null.
    void trimmed(const QString& column, const Variant& value)
    {
        set(column, Variant(vb::Trim(value.isNullOrEmpty() ? QString() : value.toString())));
    }
    // The source value as stored, Null included.
    void copied(const QString& column, const Variant& value) { set(column, value); }
    // The source joined with "": Null becomes "", blanks stay.
    void joined(const QString& column, const Variant& value)
    {
        set(column, Variant(value.isNullOrEmpty() ? QString() : value.toString()));
    }
    // Adds exactly one record to table. Each collected name is looked up upper-cased among the
    // table's columns, so case never matters. A name the table lacks is skipped without error, so
    // a template without that column drops the value. Each value goes through FitColumn for its
    // column before assignment. Columns never named here stay Null.
    void write(db::Database& misc, const QString& table) const
    {
        const QHash<QString, ColumnInfo> cols = ColumnsByName(misc, table);
        auto rs = misc.OpenRecordset(table);
        rs->AddNew();
        for (const auto& [column, value] : m_values) {
            const auto it = cols.constFind(column.toUpper());
            if (it != cols.constEnd())
                (*rs)[it->name] = FitColumn(*it, value);
        }
        rs->Update();
        rs->Close();
    }

private:
    // Column/value pairs in the order the builder set them, duplicates included.
    std::vector<std::pair<QString, Variant>> m_values;
};

// Empties the station's table, or makes it from its template. False, with nothing changed,
// when neither exists.
bool prepareStationTable(db::Database& misc, const QString& table, const QString& templateTable)
{
    // An existing table is emptied, not dropped, so its columns stay as they were first made from
    // the template.
    if (misc.TableDefs().Find(table)) {
        misc.Execute(QStringLiteral("DELETE * FROM ") + table);
        return true;
    }
    // Checked before anything is made, so a false return leaves the misc database untouched.
    if (!misc.TableDefs().Find(templateTable))
        return false;
    CreateTableLike(misc, templateTable, table);
    return true;
}

// Joins the waste codes in line order with commas, e.g. codes A, B, C give "A,B,C". While the text
// so far is empty the next code is taken with no comma. So an empty first code leaves no leading
// comma ("", B gives "B"), while an empty middle code shows as ",," ("A", "", "C" gives "A,,C").
QString wasteRef(const std::vector<db::RowValues>& waste)
{
    QString text;
    for (const db::RowValues& w : waste) {
        const QString code = w.Text(QStringLiteral("Code"));
        text = text.isEmpty() ? code : text + QLatin1Char(',') + code;
    }
    return text;
}

// Ordered by LineNo, so front() in the builders is the order's first waste line.
std::vector<db::RowValues> wasteLines(db::Database& d, int32_t soNo)
{
    return Rows(d, QStringLiteral("SELECT * FROM SO_Waste WHERE SONo = ? ORDER BY LineNo"), {soNo});
}

// Ordered by ItemNo, which the delivery note uses to pick its Item1 to Item4 columns.
std::vector<db::RowValues> priceLines(db::Database& d, int32_t soNo)
{
    return Rows(d, QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo"), {soNo});
}

// The number is passed as a 64-bit integer from toLong; nullopt when no Lorries row matches.
std::optional<db::RowValues> lorry(db::Database& d, const Variant& lorriesNo)
{
    return d.Row(QStringLiteral("SELECT LorriesNo, [Name] FROM Lorries WHERE LorriesNo = ?"), {Variant(int64_t(lorriesNo.toLong()))});
}

// Null or empty gives 0, so exch > 0 is false for an order with no exchange; other values are
// toLong cut to 32 bits.
int32_t number(const Variant& v) { return v.isNullOrEmpty() ? 0 : int32_t(v.toLong()); }

// The exchange number and skip type as "<Exch> / <ExcSkipType>", e.g. 77 and X give "77 / X".
QString exchText(const db::RowValues& so)
{
    return so.Text(QStringLiteral("Exch")) + QStringLiteral(" / ") + so.Text(QStringLiteral("ExcSkipType"));
}

// Most text here is trimmed, so Null becomes "" and outer blanks go, while Ticket, TicketDate,
// Custom and OnRdPermit are copied as stored. Date and Time are joined instead, so they keep their
// blanks. Yes/no flags become fixed words such as "On Road" only when set; otherwise the column
// stays Null.
void deliveryRow(db::Database& d, const db::RowValues& so, int32_t soNo, NoteRow& row)
{
    const int32_t typesNo = number(so[QStringLiteral("TypesNo")]);
    const int32_t dLorry = number(so[QStringLiteral("DLorry")]);
    const int32_t exch = number(so[QStringLiteral("Exch")]);
    const bool paid = so[QStringLiteral("Paid")].toBool();

    row.trimmed(QStringLiteral("Name"), so[QStringLiteral("DContact")]);
    row.trimmed(QStringLiteral("Company"), so[QStringLiteral("BName")]);
    row.trimmed(QStringLiteral("Contact"), so[QStringLiteral("BContact")]);
    row.trimmed(QStringLiteral("Address"), so[QStringLiteral("DAdr")]);
    row.trimmed(QStringLiteral("Postcode"), so[QStringLiteral("DPc")]);
    row.trimmed(QStringLiteral("Telephone"), so[QStringLiteral("DTel")]);
    row.trimmed(QStringLiteral("Mobile"), so[QStringLiteral("DMob")]);
    row.trimmed(QStringLiteral("Email"), so[QStringLiteral("DEmail")]);
    row.trimmed(QStringLiteral("Skip"), refdata::GetTypeDesc(d, typesNo));
    row.trimmed(QStringLiteral("SkipDesc"), refdata::GetTypeDesc(d, typesNo, true));
    row.trimmed(QStringLiteral("Notes"), so[QStringLiteral("DNotes")]);
    row.copied(QStringLiteral("Ticket"), so[QStringLiteral("SoNo")]);
    row.copied(QStringLiteral("TicketDate"), so[QStringLiteral("Date")]);
    row.joined(QStringLiteral("Date"), so[QStringLiteral("DDate")]);
    row.joined(QStringLiteral("Time"), so[QStringLiteral("DTime")]);
    row.trimmed(QStringLiteral("Customer"), so[QStringLiteral("CuRef")]);
    row.trimmed(QStringLiteral("DisposalSite"), so[QStringLiteral("DisposalSite")]);
    row.trimmed(QStringLiteral("LicenseNo"), so[QStringLiteral("LicenseNo")]);
    row.trimmed(QStringLiteral("Registration"), refdata::GetLorryReg(d, dLorry));

    const QString vatCode = refdata::GetTypeVATCode(d, typesNo);
    // An empty VAT code gives an empty TaxRate without a rate lookup; otherwise GetVATRate's rate
    // is stored as CStr text.
    row.set(QStringLiteral("TaxRate"), Variant(vatCode.isEmpty() ? QString() : vb::CStr(refdata::GetVATRate(d, vatCode))));

    QString exchDetails;
    // ExchDetails names the order being exchanged. For exch 77 with an address it is "77, <type
    // description>, <first 50 characters of the address>". It stays "" (not Null) when there is no
    // exchange or order 77 is not found.
    if (exch > 0) {
        if (const auto old = d.Row(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {exch})) {
            exchDetails = old->Text(QStringLiteral("SoNo")) + QStringLiteral(", ") +
                          vb::Trim(refdata::GetTypeDesc(d, number((*old)[QStringLiteral("TypesNo")]), true));
            const QString adr = old->Text(QStringLiteral("DAdr"));
            if (!adr.isEmpty())
                exchDetails += QStringLiteral(", ") + adr.left(50);
        }
    }
    row.set(QStringLiteral("ExchDetails"), Variant(exchDetails));

    // Driver stays Null when DLorry names no lorry.
    if (const auto l = lorry(d, so[QStringLiteral("DLorry")]))
        row.copied(QStringLiteral("Driver"), (*l)[QStringLiteral("Name")]);
    row.trimmed(QStringLiteral("DeliveryA2Z"), so[QStringLiteral("DA2Z")]);
    const auto cust = d.Row(QStringLiteral("SELECT CuRef, Account FROM Customers WHERE CuRef = ?"),
                            {Variant(so.Text(QStringLiteral("CuRef")))});
    // "On Account" is set only when the customer row exists and its Account flag is set. An
    // unknown CuRef leaves the column Null.
    if (cust && (*cust)[QStringLiteral("Account")].toBool())
        row.set(QStringLiteral("Account"), Variant(QStringLiteral("On Account")));
    if (so[QStringLiteral("OnRoad")].toBool())
        row.set(QStringLiteral("OnRoad"), Variant(QStringLiteral("On Road")));
    row.copied(QStringLiteral("OnRdPermit"), so[QStringLiteral("OnRdPermit")]);
    // The payment type is filled only for a paid order.
    if (paid) {
        row.set(QStringLiteral("Paid"), Variant(QStringLiteral("Paid")));
        row.trimmed(QStringLiteral("PaymentTy"), refdata::GetPmtTypeDesc(d, number(so[QStringLiteral("PmtTypesNo")])));
    }
    if (so[QStringLiteral("SmLorry")].toBool())
        row.set(QStringLiteral("SmallLorry"), Variant(QStringLiteral("Small Lorry")));
    if (exch > 0)
        row.set(QStringLiteral("Exch"), Variant(exchText(so)));
    row.copied(QStringLiteral("Custom"), so[QStringLiteral("Custom")]);

    int64_t net = 0, vat = 0;
    // Every price line counts toward the totals, free-text lines included; only where a line is
    // shown differs.
    for (const db::RowValues& line : priceLines(d, soNo)) {
        const QString type = line.Text(QStringLiteral("Type"));
        // A free-text line fills FreeText. With several, the last by ItemNo wins, because NoteRow
        // stores the later set.
        if (type == QLatin1String("F")) {
            row.copied(QStringLiteral("FreeText"), line[QStringLiteral("Description")]);
        } else {
            // Columns exist for lines 1 to 4, the most an order has.
            const int k = int(line[QStringLiteral("ItemNo")].toLong());
            if (k >= 1 && k <= 4) {
                const QString item = QStringLiteral("Item%1").arg(k);
                row.copied(item, line[QStringLiteral("Description")]);
                row.set(item + QStringLiteral("Net"), Variant(MoneyText(Pence(line[QStringLiteral("Net")]))));
                row.set(item + QStringLiteral("VAT"), Variant(MoneyText(Pence(line[QStringLiteral("VATAmt")]))));
            }
        }
        // Summed in whole pence. Lines of 1000 and 500 net with 200 and 100 VAT give 1500 net, 300
        // VAT and 1800 gross before MoneyText.
        net += Pence(line[QStringLiteral("Net")]);
        vat += Pence(line[QStringLiteral("VATAmt")]);
    }
    // Set even for an order with no price lines, from a zero total.
    row.set(QStringLiteral("OrderNet"), Variant(MoneyText(net)));
    row.set(QStringLiteral("OrderVAT"), Variant(MoneyText(vat)));
    row.set(QStringLiteral("OrderGross"), Variant(MoneyText(net + vat)));

    // WasteDesc is the first line's description, while WasteRef lists every line's code.
    const auto waste = wasteLines(d, soNo);
    if (!waste.empty()) {
        row.copied(QStringLiteral("WasteDesc"), waste.front()[QStringLiteral("Desc")]);
        row.set(QStringLiteral("WasteRef"), Variant(wasteRef(waste)));
    }
}

// Unlike the delivery note, most fields are copied as stored, so Null stays Null and blanks stay.
// Date and Time come from CDate and CTime and the lorry from CLorry. There are no per-item or
// TaxRate columns.
void collectionRow(db::Database& d, const db::RowValues& so, int32_t soNo, NoteRow& row)
{
    const int32_t typesNo = number(so[QStringLiteral("TypesNo")]);
    const int32_t cLorry = number(so[QStringLiteral("CLorry")]);

    row.copied(QStringLiteral("Company"), so[QStringLiteral("BName")]);
    row.copied(QStringLiteral("Contact"), so[QStringLiteral("BContact")]);
    row.copied(QStringLiteral("Address"), so[QStringLiteral("DAdr")]);
    row.copied(QStringLiteral("Postcode"), so[QStringLiteral("DPc")]);
    row.copied(QStringLiteral("Telephone"), so[QStringLiteral("DTel")]);
    row.copied(QStringLiteral("Mobile"), so[QStringLiteral("DMob")]);
    row.copied(QStringLiteral("Email"), so[QStringLiteral("DEmail")]);
    row.trimmed(QStringLiteral("Description"), refdata::GetTypeDesc(d, typesNo, true));
    row.copied(QStringLiteral("Ticket"), so[QStringLiteral("SoNo")]);
    row.copied(QStringLiteral("Customer"), so[QStringLiteral("CuRef")]);
    row.copied(QStringLiteral("Date"), so[QStringLiteral("CDate")]);
    row.copied(QStringLiteral("Time"), so[QStringLiteral("CTime")]);
    row.trimmed(QStringLiteral("Notes"), so[QStringLiteral("DNotes")]);
    if (so[QStringLiteral("OnRoad")].toBool())
        row.set(QStringLiteral("OnRoad"), Variant(QStringLiteral("On Road")));
    row.copied(QStringLiteral("OnRdPermit"), so[QStringLiteral("OnRdPermit")]);
    if (so[QStringLiteral("Paid")].toBool())
        row.set(QStringLiteral("Paid"), Variant(QStringLiteral("Paid")));
    if (so[QStringLiteral("SmLorry")].toBool())
        row.set(QStringLiteral("SmallLorry"), Variant(QStringLiteral("Small Lorry")));
    // Registration is set untrimmed, straight from GetLorryReg.
    row.set(QStringLiteral("Registration"), Variant(refdata::GetLorryReg(d, cLorry)));
    if (const auto l = lorry(d, so[QStringLiteral("CLorry")]))
        row.copied(QStringLiteral("Driver"), (*l)[QStringLiteral("Name")]);
    row.copied(QStringLiteral("DeliveryA2Z"), so[QStringLiteral("DA2Z")]);
    if (number(so[QStringLiteral("Exch")]) > 0)
        row.set(QStringLiteral("Exch"), Variant(exchText(so)));
    row.copied(QStringLiteral("Custom"), so[QStringLiteral("Custom")]);
    row.copied(QStringLiteral("DisposalSite"), so[QStringLiteral("DisposalSite")]);
    row.copied(QStringLiteral("LicenseNo"), so[QStringLiteral("LicenseNo")]);

    const auto lines = priceLines(d, soNo);
    // Only the first free-text line by ItemNo is used, because the loop stops at it.
    for (const db::RowValues& line : lines) {
        if (line.Text(QStringLiteral("Type")) == QLatin1String("F")) {
            row.copied(QStringLiteral("FreeText"), line[QStringLiteral("Description")]);
            break;
        }
    }
    // With no price lines, Nett, VAT and gross are never set and stay Null. Otherwise they are
    // PlainAmount text of the pence totals, e.g. 1000 net and 250 VAT give gross from 1250.
    if (!lines.empty()) {
        int64_t net = 0, vat = 0;
        for (const db::RowValues& line : lines) {
            net += Pence(line[QStringLiteral("Net")]);
            vat += Pence(line[QStringLiteral("VATAmt")]);
        }
        row.set(QStringLiteral("Nett"), Variant(PlainAmount(net)));
        row.set(QStringLiteral("VAT"), Variant(PlainAmount(vat)));
        row.set(QStringLiteral("gross"), Variant(PlainAmount(net + vat)));
    }

    const auto waste = wasteLines(d, soNo);
    if (!waste.empty()) {
        row.copied(QStringLiteral("WasteDesc"), waste.front()[QStringLiteral("Desc")]);
        row.set(QStringLiteral("WasteRef"), Variant(wasteRef(waste)));
    }
}

// Returns true only when an order row was found and written. A missing table and template makes it
// throw Refused(CompileFailed()), but only after the database is closed. Any other exception also
// closes the database first and is then rethrown.
bool fillNote(const core::ReportPlace& place, int32_t soNo, const QString& prefix,
              void (*build)(db::Database&, const db::RowValues&, int32_t, NoteRow&))
{
    const QString table = StationTable(prefix, place.station);
    const QString templateTable = prefix + QStringLiteral("template");
    auto misc = OpenMisc(place.miscFile);
    bool failed = false;
    bool written = false;
    try {
        db::Transaction tx(*misc);
        // No table is made for a ticket below 1; it is emptied only if present, and false is
        // returned.
        if (soNo < 1) {
            // No order: the station's previous note must not be printed in its place.
            if (misc->TableDefs().Find(table))
                misc->Execute(QStringLiteral("DELETE * FROM ") + table);
            tx.Commit();
        } else if (!prepareStationTable(*misc, table, templateTable)) {
            failed = true;
        } else {
            // When the order is not found, the emptied or newly made table is still committed,
            // left with no row, and false is returned.
            if (const auto so = place.db.Row(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {soNo})) {
                NoteRow row;
                build(place.db, *so, soNo, row);
                // Written before Commit, so the emptying and the new row land together.
                row.write(*misc, table);
                written = true;
            }
            tx.Commit();
        }
    } catch (...) {
        // The database is closed before the exception leaves.
        misc->Close();
        throw;
    }
    misc->Close();
    if (failed)
        throw core::Refused(CompileFailed());
    return written;
}

} // namespace

// The delivery prefix paired with deliveryRow.
bool FillDeliveryNote(const core::ReportPlace& place, int32_t soNo)
{
    return fillNote(place, soNo, QString::fromLatin1(schema::kDeliveryNotePrefix), &deliveryRow);
}

// The collection prefix paired with collectionRow.
bool FillCollectionNote(const core::ReportPlace& place, int32_t soNo)
{
    return fillNote(place, soNo, QString::fromLatin1(schema::kCollectionNotePrefix), &collectionRow);
}

} // namespace printing
