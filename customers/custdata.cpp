/*
 * Handles customer and supplier records: it joins address lines into one stored column and splits
 * them back, keeps search copies of postcodes and phone numbers beside their columns, runs prefix
 * searches over either table, and loads, checks, saves and deletes rows. A save first runs
 * CheckCustomer or CheckSupplier. Then, under the station's system lock and a transaction,
 * rowToWrite picks the row, refusing when the reference is taken, the row is gone, or the stored
 * row no longer gives the stamp the form read. The column tables drive reading, writing, length
 * checks and stamps, so a stamp taken at load and one taken at save agree only if both come from
 * the same function. AccountListing hands out customer lines in batches, and the map helpers build
 * a route or query link from the global map settings.
 */
#include "customers/custdata.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "core/storedstamp.h"
#include "core/savelock.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "vb/vb.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <variant>

using namespace core;
using namespace refdata;

namespace customers {

namespace {

// The separator between joined address lines. SplitAddress splits on the same text, so a typed
// line that itself holds ", " is cut there when the joined text is split again.
const QString kSep = QStringLiteral(", ");

// A column's text with Null read as "", so callers never test for Null themselves.
QString text(db::Recordset& rs, const char* column)
{
    const db::Field& f = rs[QLatin1String(column)];
    return f.isNull() ? QString() : f.toString();
}

// The current local time; customer saves stamp without seconds, supplier saves with them.
QString now(bool seconds)
{
    return QDateTime::currentDateTime().toString(seconds ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                         : QStringLiteral("dd/MM/yyyy hh:mm"));
}

// The refusal for a text longer than its width, naming the field by its box caption.
QString tooLong(const QString& field, int width)
{
    return QStringLiteral("%1 is too long: at most %2 characters, details NOT saved !").arg(field).arg(width);
}

// The first field whose typed text is not empty decides the search, and later texts are ignored.
// The function reports that field and its index through chosen and field, and returns the text as
// the column holds it: as typed, as a postcode's search copy, or as a phone number's digits.
// Example: texts {"", "Smith"} over the customer fields pick BContact at index 1 with value
// "Smith". When every text is empty, chosen is left as passed and "" is returned.
QString search(const std::vector<SearchField>& fields, const QStringList& texts, SearchField* chosen, int* field)
{
    // Stops at the shorter list, so a texts list shorter than the fields leaves the remaining
    // fields unsearched.
    for (std::size_t i = 0; i < fields.size() && int(i) < texts.size(); ++i) {
        const QString& t = texts[int(i)];
        if (t.isEmpty())
            continue;
        *chosen = fields[i];
        *field = int(i);
        // The rule matches the value to the copy the column holds, so a typed postcode or number
        // is reduced the same way the save reduced the stored one.
        switch (fields[i].rule) {
        case SearchRule::AsTyped:
            return t;
        case SearchRule::Postcode:
            return PostcodeSearchCopy(t);
        case SearchRule::Digits:
            return PhoneSearchCopy(t);
        }
    }
    return QString();
}

// nullopt when no text was filled in; orderBy fixes the sort column when given, otherwise results
// sort by the searched column.
std::optional<Search> makeSearch(const std::vector<SearchField>& fields, const QStringList& texts,
                                 const char* table, const char* orderBy)
{
    SearchField chosen;
    int field = 0;
    const QString value = search(fields, texts, &chosen, &field);
    // A chosen field left with an empty column means search found nothing typed.
    if (chosen.column.isEmpty())
        return std::nullopt;
    return Search{QLatin1String(table), chosen.column, chosen.header, value,
                  orderBy ? QLatin1String(orderBy) : chosen.column, field};
}

// The row shown on a form, by its number, while it still carries the reference on the form: so
// a reference that two rows share never sends the changes to the other row. nullptr when the
// row is gone or now carries another reference.
std::unique_ptr<db::Recordset> shownRow(db::Database& d, const QString& table, const QString& numberColumn, int32_t number,
                                        const QString& refColumn, const QString& ref)
{
    // Names from the callers' fixed texts; the values bound.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, numberColumn),
                                 {vb::Variant(number)});
    // Eof means no row has that number. The reference comparison ignores case, so a row whose
    // reference differs only in case still counts as the shown row.
    if (rs->Eof() || rs->Fields()[refColumn].toString().compare(ref, Qt::CaseInsensitive) != 0)
        return nullptr;
    return rs;
}

// A table whose rows a maintenance form loads and saves.
struct ShownTable {
    // The table and the two columns the lookups name; all three go into the SQL as names, never
    // bound.
    const char* table;
    const char* numberColumn;
    const char* refColumn;
    // Only used to build the refusal message for a Changed save.
    const char* kind; // "Customer": names a row in the refusal of a stale save
    QString (*stampOf)(db::Recordset&); // the stamp of the current row, as the form's was read
};

// The row a save writes, decided under its lock from what is stored then: for a new record an
// empty recordset to add to, unless a row carries the reference (Taken); for an edit the row
// loaded while it carries the reference, else Taken (another row carries it) or Gone (none
// does), and only while it holds what was read (else Changed). So neither a reference typed
// over the record shown, nor another station's new row or change, is ever written over.
std::variant<std::unique_ptr<db::Recordset>, SaveResult> rowToWrite(db::Database& d, const ShownTable& t, int32_t loaded,
                                                                    const QString& ref, const QString& stamp, bool isNew)
{
    // An edit tries the loaded row first. A new record, or a loaded number of 0 or less, goes
    // straight to the lookup by reference.
    const QString table = QLatin1String(t.table), refColumn = QLatin1String(t.refColumn);
    if (!isNew && loaded > 0)
        if (auto rs = shownRow(d, table, QLatin1String(t.numberColumn), loaded, refColumn, ref)) {
            // The stamp is recomputed from the row as it is stored now. Any difference from the
            // stamp read with the form means another save came in between, and the row is not
            // written.
            if (t.stampOf(*rs) != stamp)
                return SaveResult{SaveOutcome::Changed, ChangedElsewhereMessage(QLatin1String(t.kind) + QLatin1Char(' ') + ref)};
            // The row the form showed, still unchanged: the caller edits it.
            return rs;
        }
    // Reached for a new record, or for an edit whose loaded row is gone or now carries another
    // reference; any row carrying the reference makes the save Taken.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, refColumn), {vb::Variant(ref)});
    if (!rs->Eof())
        return SaveResult{SaveOutcome::Taken, QString()};
    // An edit that finds no row carrying the reference is Gone rather than added, so a deleted
    // record is not quietly created again.
    if (!isNew)
        return SaveResult{SaveOutcome::Gone, QString()};
    // For a new record, the empty result of the lookup is the recordset the caller calls AddNew
    // on.
    return rs;
}

} // namespace

// ---- Addresses ---------------------------------------------------------------------------------

QString JoinAddressLines(const QStringList& lines)
{
    // Empty lines are left out, so {"1 High St", "", "Town"} gives "1 High St, Town". Lines are
    // not trimmed, so a line of spaces is kept with its separator.
    QString out;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (!out.isEmpty())
            out += kSep;
        out += line;
    }
    return out;
}

QString JoinAddressLines(const QString& line1, const QString& line2, const QString& line3)
{
    return JoinAddressLines(QStringList{line1, line2, line3});
}

// Splits a joined address into count lines, the last taking whatever pieces remain. Example with
// count 3: "A, B, C, D" gives "A", "B", "C, D"; "A" gives "A", "", "".
QStringList SplitAddress(const QString& address, int count)
{
    // last is the index of the final line; a count of 0 or less is treated as 1.
    const int last = std::max(count, 1) - 1;
    // The list always holds count strings, so callers may index every line even for an empty
    // address.
    QStringList lines(last + 1);
    if (address.isEmpty())
        return lines;
    // Each piece is a run of text between separators; an empty piece comes from two separators in
    // a row.
    const QStringList pieces = address.split(kSep);
    int line = 0;
    QString current;
    bool started = false;
    for (int i = 0; i < pieces.size(); ++i) {
        // started tells a line that has begun with an empty piece from one not yet begun, so a
        // following piece still gets its separator back.
        current = started ? current + kSep + pieces[i] : pieces[i];
        started = true;
        // A line ends here only when it and all that follows are not empty: the join leaves
        // out empty lines, so an empty one would lose its separator.
        if (line < last && !current.isEmpty() && !pieces.mid(i + 1).join(kSep).isEmpty()) {
            lines[line++] = current;
            current.clear();
            started = false;
        }
    }
    // What remains goes into the line the loop reached; any lines after it stay "".
    lines[line] = current;
    return lines;
}

std::array<QString, 3> SplitAddress(const QString& address)
{
    const QStringList lines = SplitAddress(address, 3);
    return {lines[0], lines[1], lines[2]};
}

namespace {

// The lines kept as typed in column1 to column3 (BAdr1 to BAdr3, say), with Null read as "".
std::array<QString, 3> keptLines(db::Recordset& rs, const QString& column)
{
    std::array<QString, 3> kept;
    for (int i = 0; i < 3; ++i) {
        const db::Field& f = rs[column + QString::number(i + 1)];
        kept[size_t(i)] = f.isNull() ? QString() : f.toString();
    }
    return kept;
}

// The lines that are not empty, in order: the form moves lines up over an empty one.
QStringList filled(const std::array<QString, 3>& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (!l.isEmpty())
            out << l;
    return out;
}

// The kept lines are used only while they still join to the stored address. Otherwise the address
// was written without them, or changed since, and it is split instead. Example: kept {"1 High St",
// "", "Town"} with a stored "1 High St, Town" shows the empty middle line as typed.
std::array<QString, 3> linesOf(const QString& address, const std::array<QString, 3>& kept)
{
    return JoinAddressLines(kept[0], kept[1], kept[2]) == address ? kept : SplitAddress(address);
}

} // namespace

// The three lines a form shows for one stored address column, taken from the kept lines or from a
// split as linesOf decides.
std::array<QString, 3> CustomerAddressLines(db::Recordset& rs, const QString& column)
{
    const db::Field& f = rs[column];
    return linesOf(f.isNull() ? QString() : f.toString(), keptLines(rs, column));
}

// Stores the joined address and, only where needed, the lines as typed in column1 to column3. The
// lines are kept when splitting the joined text would give other lines and each line fits its
// column. Otherwise those columns are set Null, so the address is read back by splitting. With
// ownLines false and the address unchanged, nothing is touched.
void WriteCustomerAddress(db::Recordset& rs, const QString& column, const std::array<QString, 3>& lines, bool ownLines)
{
    const QString address = JoinAddressLines(lines[0], lines[1], lines[2]);
    const db::Field& f = rs[column];
    // The address as stored, read before any write so the checks below compare with what was
    // there.
    const QString before = f.isNull() ? QString() : f.toString();
    // The kept lines as stored, read before the loop at the end can replace them.
    const std::array<QString, 3> kept = keptLines(rs, column);
    if (before != address) // a Null stays Null for an empty address
        rs[column] = vb::Variant(address);
    // With ownLines false and an unchanged address, the kept lines stay exactly as they are.
    if (!ownLines && before == address)
        return;
    // The kept lines still describe the new address.
    const bool keptJoin = JoinAddressLines(kept[0], kept[1], kept[2]) == address;
    // Stale: kept lines left from another address while the address changes. They must be
    // rewritten or cleared even when the lines read back would look the same.
    const bool stale = !keptJoin && !filled(kept).isEmpty() && before != address;
    // Nothing more to write when the lines the form would read back already equal the typed ones
    // (empty lines ignored) and no stale lines remain.
    if (filled(linesOf(address, kept)) == filled(lines) && !stale)
        return;
    // Size() is each kept column's declared size; a longer typed line cannot be stored there.
    bool fits = true;
    for (int i = 0; i < 3; ++i)
        fits = fits && lines[size_t(i)].size() <= rs[column + QString::number(i + 1)].Size();
    // Example: typed {"Flat 1, 2 High St", "Town", ""} joins to "Flat 1, 2 High St, Town", which
    // would split into "Flat 1", "2 High St", "Town", so the lines are kept. Typed {"A", "B", "C"}
    // split back the same, so the columns go Null.
    const bool keep = fits && filled(SplitAddress(address)) != filled(lines);
    for (int i = 0; i < 3; ++i)
        rs[column + QString::number(i + 1)] = keep ? vb::Variant(lines[size_t(i)]) : vb::Variant::null();
}

// ---- Search copies -----------------------------------------------------------------------------

QString PostcodeSearchCopy(const QString& postcode) { return TranslateChars(postcode, QStringLiteral(" ")); }

// Only the digits remain, so a number typed with spaces or punctuation matches the same stored
// copy.
QString PhoneSearchCopy(const QString& number) { return DigitsOnly(number); }

namespace {

// A source column, the column holding its search copy, and the function that makes the copy.
struct SearchCopy {
    const char* column;
    const char* copy;
    QString (*make)(const QString&);
};
// Holds both the customer columns (B-prefixed) and the supplier columns. Each recordset has only
// one set, and keepCopy skips a source column the row lacks, so one table serves both saves.
const SearchCopy kSearchCopies[] = {
    {"BPc", "BPcFind", &PostcodeSearchCopy},
    {"BTel", "BTelFind", &PhoneSearchCopy},
    {"BMob", "BMobFind", &PhoneSearchCopy},
    {"Pc", "PcFind", &PostcodeSearchCopy},
    {"Tel", "TelFind", &PhoneSearchCopy},
    {"Mob", "MobFind", &PhoneSearchCopy},
};

// Skips a row without the source column. A source present without its copy column throws
// logic_error, because writing one without the other would let the search copy drift from its
// column.
void keepCopy(db::Recordset& rs, const SearchCopy& c)
{
    db::Fields& fields = rs.Fields();
    db::Field* source = fields.Find(QLatin1String(c.column));
    if (!source)
        return;
    db::Field* copy = fields.Find(QLatin1String(c.copy));
    if (!copy)
        throw std::logic_error(std::string("a write of ") + c.column + " without its search copy " + c.copy);
    // The value about to be written, so this must run after the source is set and before Update; a
    // Null source gives an empty Variant copy.
    const vb::Variant v = source->Value();
    copy->SetValue(v.isNull() ? vb::Variant() : vb::Variant(c.make(v.toString())));
}

} // namespace

// Both saves call this just before Update, so each search copy is remade from the values being
// written.
void KeepSearchCopies(db::Recordset& rs)
{
    for (const SearchCopy& c : kSearchCopies)
        keepCopy(rs, c);
}

// Only the copies whose source column matches the name, case ignored.
void KeepSearchCopy(db::Recordset& rs, const QString& column)
{
    for (const SearchCopy& c : kSearchCopies)
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            keepCopy(rs, c);
}

// ---- Searches ----------------------------------------------------------------------------------

const std::vector<SearchField>& CustomerSearchFields()
{
    // The order is the priority, since the first filled box decides the search. The postcode and
    // phone entries search their Find copies, which search() feeds with the typed text reduced the
    // same way.
    static const std::vector<SearchField> fields = {
        {QStringLiteral("CuRef"), QStringLiteral("CuRef"), SearchRule::AsTyped},
        {QStringLiteral("BContact"), QStringLiteral("BContact"), SearchRule::AsTyped},
        {QStringLiteral("BName"), QStringLiteral("BName"), SearchRule::AsTyped},
        {QStringLiteral("BPcFind"), QStringLiteral("BPcFind"), SearchRule::Postcode},
        {QStringLiteral("BAdr"), QStringLiteral("BAdr"), SearchRule::AsTyped},
        {QStringLiteral("BTelFind"), QStringLiteral("BTELFind"), SearchRule::Digits},
        {QStringLiteral("BMobFind"), QStringLiteral("BMobFind"), SearchRule::Digits},
        {QStringLiteral("BEmail"), QStringLiteral("BEmail"), SearchRule::AsTyped},
    };
    return fields;
}

// The supplier boxes in priority order, searching the supplier table's own Find copies.
const std::vector<SearchField>& SupplierSearchFields()
{
    static const std::vector<SearchField> fields = {
        {QStringLiteral("SupplierRef"), QStringLiteral("SupplierRef"), SearchRule::AsTyped},
        {QStringLiteral("Contact"), QStringLiteral("Contact"), SearchRule::AsTyped},
        {QStringLiteral("Name"), QStringLiteral("Name"), SearchRule::AsTyped},
        {QStringLiteral("PcFind"), QStringLiteral("PcFind"), SearchRule::Postcode},
        {QStringLiteral("Adr"), QStringLiteral("Adr"), SearchRule::AsTyped},
        {QStringLiteral("TelFind"), QStringLiteral("TELFind"), SearchRule::Digits},
        {QStringLiteral("MobFind"), QStringLiteral("MobFind"), SearchRule::Digits},
    };
    return fields;
}

std::optional<Search> CustomerSearch(const QStringList& texts)
{
    // No orderBy, so customers are listed in the order of the column searched.
    return makeSearch(CustomerSearchFields(), texts, "Customers", nullptr);
}

std::optional<Search> SupplierSearch(const QStringList& texts)
{
    // Suppliers are always listed by reference, whatever column was searched.
    return makeSearch(SupplierSearchFields(), texts, "Suppliers", "SupplierRef");
}

std::unique_ptr<db::Recordset> OpenSearch(db::Database& d, const Search& s)
{
    // Table and column names come from the fixed field lists above; the typed value is bound.
    // The texts that begin with the value, as a range of the column's index.
    const QString sql = QStringLiteral("SELECT * FROM [%1] WHERE [%2] >= ? AND [%2] < ? ORDER BY [%3]")
                            .arg(s.table, s.column, s.orderBy);
    // The lower bound is the value itself and the upper is PrefixEnd of it; both are bound
    // parameters.
    return d.OpenRecordset(sql, {vb::Variant(s.value), vb::Variant(core::PrefixEnd(s.value))});
}

// Gives the column's size when the joined lines exceed it and 0 otherwise, so a caller can test it
// as a truth value and quote the limit. Example: a size of 255 and 260 joined characters gives
// 255. A size of 0 or less never reports an overflow.
int AddressOverflow(db::Database& d, const QString& table, const QString& column, const QString& line1,
                    const QString& line2, const QString& line3)
{
    const int size = core::TextColumnSize(d, table, column);
    return size > 0 && JoinAddressLines(line1, line2, line3).size() > size ? size : 0;
}

// ---- Customers ---------------------------------------------------------------------------------

int CustomerFieldWidth(const QString& control)
{
    // The length of the entry bound to that control; 0 for an unknown control or one whose entry
    // has no length.
    for (const auto& c : CustomerDetailsColumns())
        if (c.controlName() == control)
            return c.length;
    return 0;
}

// Entries without a column, such as the address lines, are read and written through
// CustomerAddressLines and WriteCustomerAddress. CuRef is marked readOnly, and SaveCustomer sets
// it itself only when adding.
const core::RecordColumns<CustomerDetails>& CustomerDetailsColumns()
{
    using C = CustomerDetails;
    using R = refdata::Customer;
    // A column the order forms' cache holds too is named by the cache's declaration.
    const auto col = [](QString R::*field) { return refdata::CustomerColumn(field); };
    // A text field's length is the most its box takes and a save accepts (each fits its column;
    // the address lines together fit BAdr and DAdr); its caption names it in the refusal.
    static const core::RecordColumns<CustomerDetails> columns = {
        {col(&R::customersNo), &C::customersNo, "txtCustNo"},
        // Written once, when the customer is added (SaveCustomer).
        {.column = col(&R::cuRef), .field = &C::cuRef, .control = "cboCustRef", .length = 10, .readOnly = true,
         .box = {.caption = "Reference"}},
        {.column = col(&R::bContact), .field = &C::bContact, .control = "txtBContact", .length = 50,
         .box = {.caption = "Billing Contact"}},
        {.column = col(&R::bName), .field = &C::bName, .control = "txtBCompany", .length = 50,
         .box = {.caption = "Billing Company"}},
        // A stored address comes back as it was stored, line breaks and all; a line may hold the
        // whole stored address (SplitAddress), up to its 255.
        {.field = [](C& c, int) -> QString& { return c.bAdr[0]; }, .control = "txtBAdr1", .length = 255,
         .box = {.caption = "Billing Address line 1", .verbatim = true}},
        {.field = [](C& c, int) -> QString& { return c.bAdr[1]; }, .control = "txtBAdr2", .length = 255,
         .box = {.caption = "Billing Address line 2", .verbatim = true}},
        {.field = [](C& c, int) -> QString& { return c.bAdr[2]; }, .control = "txtBAdr3", .length = 255,
         .box = {.caption = "Billing Address line 3", .verbatim = true}},
        {.column = col(&R::bPC), .field = &C::bPc, .control = "txtBPc", .length = 10, .box = {.caption = "Billing Post Code", .capitals = true}},
        {.column = col(&R::bTel), .field = &C::bTel, .control = "txtBTel", .length = 20, .box = {.caption = "Billing Telephone"}},
        {.column = col(&R::bFax), .field = &C::bFax, .control = "txtBFax", .length = 20, .box = {.caption = "Billing Fax"}},
        {.column = col(&R::bMob), .field = &C::bMob, .control = "txtBMob", .length = 20, .box = {.caption = "Billing Mobile"}},
        {.column = "BEmail", .field = &C::bEmail, .control = "txtBEmail", .length = 60, .box = {.caption = "Billing Email"}},
        {.column = col(&R::dContact), .field = &C::dContact, .control = "txtDContact", .length = 50,
         .box = {.caption = "Delivery Contact"}},
        {.column = col(&R::dName), .field = &C::dName, .control = "txtDCompany", .length = 50,
         .box = {.caption = "Delivery Company"}},
        {.field = [](C& c, int) -> QString& { return c.dAdr[0]; }, .control = "txtDAdr1", .length = 255,
         .box = {.caption = "Delivery Address line 1", .verbatim = true}},
        {.field = [](C& c, int) -> QString& { return c.dAdr[1]; }, .control = "txtDAdr2", .length = 255,
         .box = {.caption = "Delivery Address line 2", .verbatim = true}},
        {.field = [](C& c, int) -> QString& { return c.dAdr[2]; }, .control = "txtDAdr3", .length = 255,
         .box = {.caption = "Delivery Address line 3", .verbatim = true}},
        {.column = col(&R::dPC), .field = &C::dPc, .control = "txtDPc", .length = 10, .box = {.caption = "Delivery Post Code", .capitals = true}},
        {.column = col(&R::dTel), .field = &C::dTel, .control = "txtDTel", .length = 20, .box = {.caption = "Delivery Telephone"}},
        {.column = col(&R::dFax), .field = &C::dFax, .control = "txtDFax", .length = 20, .box = {.caption = "Delivery Fax"}},
        {.column = col(&R::dMob), .field = &C::dMob, .control = "txtDMob", .length = 20, .box = {.caption = "Delivery Mobile"}},
        {.column = "DEmail", .field = &C::dEmail, .control = "txtDEmail", .length = 60, .box = {.caption = "Delivery Email"}},
        {col(&R::smLorry), &C::smLorry, "chkSmLorry"},
        {col(&R::diffDel), &C::diffDel, "chkDiffDel"},
        {.column = col(&R::acCustRef), .field = &C::acCustRef, .control = "txtSageAC", .length = 10, .box = {.caption = "Sage A/C"}},
        {.column = col(&R::acNomCode), .field = &C::acNomCode, .control = "txtNomCd", .length = 6, .box = {.caption = "Nominal Code"}},
        {.column = col(&R::creditLimit), .field = &C::creditLimit, .control = "txtCrdLmt", .length = 20,
         .box = {.caption = "Credit Limit"}},
        {col(&R::pymType), &C::pymType},
        {.column = col(&R::prBand), .field = &C::prBand, .control = "cboPrBand", .length = 1, .box = {.caption = "Price Band"}},
        {col(&R::account), &C::account, "chkAccount"},
        {.column = col(&R::vatCode), .field = &C::vatCode, .control = "cboVATCode", .length = 10, .box = {.caption = "VAT Code"}},
        {.column = "PremiseLic", .field = &C::premiseLic, .control = "txtPremiseLic", .length = 20, .box = {.caption = "Premise Lic"}},
        {col(&R::onHold), &C::onHold, "chkOnHold"},
        {"UseWB", &C::useWB, "chkWB"},
        {.column = "Msg", .field = &C::msg, .control = "txtMsg", .length = 100, .box = {.caption = "Message"}},
        // The row's own figures, shown only.
        {.column = col(&R::bal), .field = &C::bal, .readOnly = true},
        {.column = col(&R::created), .field = &C::created, .readOnly = true},
        {col(&R::upd), &C::upd},
    };
    return columns;
}

// The Customers columns the form table does not bind, each with a note of what keeps it; the list
// is returned for callers, not read here.
const std::vector<core::UnboundColumn>& CustomerUnboundColumns()
{
    static const std::vector<core::UnboundColumn> columns = {
        {"BAdr", "joined from the three billing lines (WriteCustomerAddress) and split back"},
        {"DAdr", "joined from the three delivery lines (WriteCustomerAddress) and split back"},
        {"BPcFind", "the search copy of the postcode, kept by KeepSearchCopies"},
        {"BTelFind", "the search copy of the telephone, kept by KeepSearchCopies"},
        {"BMobFind", "the search copy of the mobile, kept by KeepSearchCopies"},
        {"BAdr1", "the billing lines as typed where BAdr alone would split otherwise (WriteCustomerAddress)"},
        {"BAdr2", "the billing lines as typed where BAdr alone would split otherwise (WriteCustomerAddress)"},
        {"BAdr3", "the billing lines as typed where BAdr alone would split otherwise (WriteCustomerAddress)"},
        {"DAdr1", "the delivery lines as typed where DAdr alone would split otherwise (WriteCustomerAddress)"},
        {"DAdr2", "the delivery lines as typed where DAdr alone would split otherwise (WriteCustomerAddress)"},
        {"DAdr3", "the delivery lines as typed where DAdr alone would split otherwise (WriteCustomerAddress)"},
        {"CustomerRef", "an older copy of the reference, mended by the repairs alone"},
        {"PriceBand", "an older copy of the price band that nothing reads"},
        {"AcType", "the account type the order forms keep"},
        {"TxfrID", "the transfer station's ID the weighbridge keeps"},
        {"LastSO", "the last order, kept by the order save"},
        {"BA2Z", "the map reference the order forms keep"},
        {"DA2Z", "the map reference the order forms keep"},
        {"BDist", "the distance the postcode look-up of the order forms keeps"},
        {"DDist", "the distance the postcode look-up of the order forms keeps"},
        {"BNotes", "the notes the order forms keep"},
        {"DDAdr", "the order forms' delivery-address flag"},
    };
    return columns;
}

// The address lines come after the bound columns, and the stamp is taken last so that it covers
// them. rowToWrite stamps the stored row through this same function.
CustomerDetails ReadCustomer(db::Recordset& rs)
{
    CustomerDetails c;
    core::ReadRecordInto(c, rs, CustomerDetailsColumns());
    c.bAdr = CustomerAddressLines(rs, QStringLiteral("BAdr"));
    c.dAdr = CustomerAddressLines(rs, QStringLiteral("DAdr"));
    c.stamp = CustomerStamp(c);
    return c;
}

// A hex SHA-1 of every editable value joined by a control character, so two reads give the same
// stamp exactly when all those values agree. upd, bal and created are not in the list, so a change
// to them alone does not alter the stamp.
QString CustomerStamp(const CustomerDetails& c)
{
    QStringList values = {QString::number(c.customersNo), c.cuRef, c.bContact, c.bName, c.bPc, c.bTel, c.bFax, c.bMob,
                          c.bEmail, c.dContact, c.dName, c.dPc, c.dTel, c.dFax, c.dMob, c.dEmail, c.acCustRef,
                          c.acNomCode, c.creditLimit, c.prBand, c.vatCode, c.premiseLic, c.msg, QString::number(c.pymType)};
    // The address lines come after the plain fields, then the flags as 0 or 1. The order only has
    // to be the same at load and at save, since both stamps come from here.
    for (const auto* lines : {&c.bAdr, &c.dAdr})
        for (const QString& line : *lines)
            values << line;
    for (bool flag : {c.smLorry, c.diffDel, c.onHold, c.useWB, c.account})
        values << QString::number(flag);
    return QString::fromLatin1(
        QCryptographicHash::hash(values.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A reference with look-alike characters never loads. When several rows share the reference, the
// one with the lowest CustomersNo is returned.
std::optional<CustomerDetails> LoadCustomer(db::Database& d, const QString& cuRef)
{
    if (HasLookAlikeCharacters(cuRef))
        return std::nullopt;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ? ORDER BY CustomersNo"),
                              {vb::Variant(cuRef)});
    if (rs->Eof())
        return std::nullopt;
    return ReadCustomer(*rs);
}

// The first refusal found, or "" when the details may be saved. The checks run in order: an empty
// reference, a look-alike reference, a field too long, then a formula or look-alike among the
// account references.
QString CheckCustomer(const CustomerDetails& c)
{
    if (c.cuRef.trimmed().isEmpty())
        return QStringLiteral("No Customer Reference, details NOT saved !");
    if (HasLookAlikeCharacters(c.cuRef))
        return LookAlikeRefusal(QStringLiteral("Reference"));
    // The reference is checked as it is stored, trimmed.
    CustomerDetails stored = c;
    stored.cuRef = c.cuRef.trimmed();
    // Lengths are measured on ShownText, the text the box holds for that entry, against the
    // entry's length.
    for (const auto& column : CustomerDetailsColumns())
        if (column.length > 0 && core::ShownText(stored, column).size() > column.length)
            return tooLong(QString::fromUtf8(column.box.caption), column.length);
    // The references the accounts import matches an invoice on go out as stored: one that a
    // spreadsheet would read as a formula is not taken in the first place.
    const struct {
        const char* caption;
        const QString& value;
    } references[] = {{"Reference", stored.cuRef}, {"Sage A/C", c.acCustRef}, {"Nominal Code", c.acNomCode}};
    for (const auto& r : references) {
        if (core::ReadsAsFormula(r.value))
            return QStringLiteral("%1 may not begin with =, +, - or @, details NOT saved !").arg(QLatin1String(r.caption));
        // The accounts match on them as on the reference: no look-alike of another.
        if (HasLookAlikeCharacters(r.value))
            return LookAlikeRefusal(QLatin1String(r.caption));
    }
    return QString();
}

// A null key means a new row: no stamp is taken, and StampIfChanged then does nothing.
RowBeforeSave::RowBeforeSave(db::Database& d, const QString& table, const QString& keyColumn, const vb::Variant& key)
    : m_db(d), m_table(table), m_keyColumn(keyColumn), m_key(key), m_before(key.isNull() ? QString() : stored())
{
}

QString RowBeforeSave::stored() const
{
    // The stamp of the row with that key as stored now; table and key column go into the SQL as
    // names, and the key is bound.
    return core::StoredStamp(m_db, {QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_keyColumn)}, {m_key});
}

// Run after Update. The time goes into the column only when the row's stamp differs from the one
// taken before the save, so saving unchanged details keeps the old time.
void RowBeforeSave::StampIfChanged(const QString& column, const QString& stamp) const
{
    if (!m_key.isNull() && stored() != m_before)
        m_db.Execute(QStringLiteral("UPDATE %1 SET [%2] = ? WHERE %3 = ?").arg(m_table, column, m_keyColumn),
                     {vb::Variant(stamp), m_key});
}

// Returns Refused with its message, rowToWrite's Taken, Gone or Changed, or Saved. The checks run
// before the lock, so a refusal never takes it. Everything from choosing the row to Commit runs
// under SystemLockScope and one transaction, and every early return leaves before tx.Commit().
SaveResult SaveCustomer(db::Database& d, const QString& station, const CustomerDetails& given, bool isNew)
{
    // Every text as the one rule for saves stores it, the address lines included.
    CustomerDetails c = given;
    // Texts are made storable first, so the checks and lengths see what will be stored.
    core::KeepStorableTexts(c, CustomerDetailsColumns());
    const QString problem = CheckCustomer(c);
    if (!problem.isEmpty())
        return {SaveOutcome::Refused, problem};
    // Each address is measured joined against its column's size, because the three lines share
    // BAdr or DAdr.
    for (const auto& [caption, column, lines] : {std::tuple{"Billing Address", "BAdr", &c.bAdr}, std::tuple{"Delivery Address", "DAdr", &c.dAdr}})
        if (const int size = AddressOverflow(d, QStringLiteral("Customers"), QLatin1String(column), (*lines)[0], (*lines)[1], (*lines)[2]))
            return {SaveOutcome::Refused, QStringLiteral("%1 is too long: at most %2 characters in all, details NOT saved !")
                                              .arg(QLatin1String(caption))
                                              .arg(size)};
    // The reference is stored trimmed and in capitals, and rowToWrite looks it up in that form.
    const QString ref = c.cuRef.trimmed().toUpper();
    const QString time = now(false);

    SystemLockScope lock(d, station);
    db::Transaction tx(d);
    static const ShownTable kTable{"Customers", "CustomersNo", "CuRef", "Customer",
                                      [](db::Recordset& row) { return ReadCustomer(row).stamp; }};
    // c.stamp is the stamp the form read, and c.customersNo the row it loaded.
    auto row = rowToWrite(d, kTable, c.customersNo, ref, c.stamp, isNew);
    if (const auto* refused = std::get_if<SaveResult>(&row))
        return *refused;
    const std::unique_ptr<db::Recordset> rs = std::move(std::get<std::unique_ptr<db::Recordset>>(row));
    const bool add = isNew;
    // Taken before AddNew or Edit, so it reflects the row as it was; a new row passes an empty
    // Variant.
    const CustomerBeforeSave before(d, add ? vb::Variant() : (*rs)["CustomersNo"].Value());
    if (add) {
        // The reference and Created are set only when the row is added; an edit leaves both as
        // stored.
        rs->AddNew();
        (*rs)["CuRef"] = vb::Variant(ref);
        (*rs)["Created"] = vb::Variant(time);
    } else {
        rs->Edit();
    }
    CustomerDetails stored = c;
    stored.upd = time;
    // Upd is read before WriteRecord overwrites it with the new time, so an edit can put the old
    // value back.
    const vb::Variant storedUpd = add ? vb::Variant() : (*rs)["Upd"].Value();
    core::WriteRecord(*rs, stored, CustomerDetailsColumns());
    // Saved as it was stored, the customer keeps its time stamp: it is stamped below only when
    // the save changes the row.
    if (!add)
        (*rs)["Upd"] = storedUpd;
    // The address columns and search copies are written after the bound columns. ownLines is true,
    // so the typed lines are kept wherever a split would change them.
    WriteCustomerAddress(*rs, QStringLiteral("BAdr"), c.bAdr, true);
    WriteCustomerAddress(*rs, QStringLiteral("DAdr"), c.dAdr, true);
    KeepSearchCopies(*rs);
    rs->Update();
    // After Update, so the comparison sees the row as written.
    before.StampIfChanged(time);
    tx.Commit();
    return {SaveOutcome::Saved, QString()};
}

bool CustomerHasOrders(db::Database& d, int32_t customersNo)
{
    // Orders carry the reference; some carry the number too. An empty reference is no link:
    // many orders have none.
    const QString ref = GetCustomerRef(d, customersNo);
    // With a reference, either link counts. Example: customer 12 with reference "ABC" counts
    // orders carrying "ABC" or number 12.
    const vb::Variant n =
        ref.isEmpty() ? d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE CustomersNo = ?"), {vb::Variant(customersNo)})
                      : d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE CuRef = ? OR CustomersNo = ?"),
                                   {vb::Variant(ref), vb::Variant(customersNo)});
    return n.toLong() > 0;
}

bool DeleteCustomer(db::Database& d, int32_t customersNo)
{
    // A number of 0 or less never names a stored customer.
    if (customersNo <= 0)
        return false;
    db::Transaction tx(d);
    // The order check runs inside the same transaction as the delete; a customer with orders is
    // kept and false is returned.
    if (CustomerHasOrders(d, customersNo))
        return false;
    const long n = d.Execute(QStringLiteral("DELETE FROM Customers WHERE CustomersNo = ?"),
                                {vb::Variant(customersNo)});
    tx.Commit();
    // False too when no row had that number.
    return n > 0;
}

int32_t NewCustomerNo(db::Database& d)
{
    // The counter is reserved when the row is begun, so the number is this row's own whatever
    // other stations add at the same moment.
    db::Transaction tx(d);
    // Only rows numbered 0 are read; the recordset is opened to add to.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef, Created FROM Customers WHERE CustomersNo = 0"));
    rs->AddNew();
    // The number is read after AddNew and before Update, from the counter the database assigned.
    // The row is written with an empty reference and the current time.
    const int32_t no = int32_t((*rs)["CustomersNo"].toLong());
    (*rs)["CuRef"] = vb::Variant(QString());
    (*rs)["Created"] = vb::Variant(now(false));
    rs->Update();
    tx.Commit();
    return no;
}

// ---- Customers on account ----------------------------------------------------------------------

std::vector<AccountLine> ListAccountCustomers(db::Database& d, AccountView view)
{
    // The whole listing at once: one AccountListing asked for every line.
    return AccountListing(d, view).next(SIZE_MAX);
}

AccountListing::AccountListing(db::Database& d, AccountView view)
{
    QString where;
    // The view picks the WHERE clause; Both adds none, so every customer is read.
    switch (view) {
    case AccountView::OnAccount:
        where = QStringLiteral("WHERE Account ");
        break;
    case AccountView::NonAccount:
        where = QStringLiteral("WHERE NOT Account ");
        break;
    case AccountView::Both:
        break;
    }
    // The recordset stays open in the listing, and next() continues from its position.
    m_rs = d.OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef, BName, BContact, BAdr, BPc, Account FROM Customers ") + where +
                           QStringLiteral("ORDER BY CuRef"));
}

AccountListing::~AccountListing() = default;

// Up to n lines from where the last call stopped; fewer than n means the end was reached. Rows
// with an empty reference are skipped and do not count towards n, so next(500) over three rows,
// one without a reference, gives two lines.
std::vector<AccountLine> AccountListing::next(size_t n)
{
    db::Recordset* rs = m_rs.get();
    std::vector<AccountLine> lines;
    for (; lines.size() < n && !rs->Eof(); rs->MoveNext()) {
        const QString ref = text(*rs, "CuRef");
        if (ref.isEmpty())
            continue;
        AccountLine l;
        l.customersNo = int32_t((*rs)["CustomersNo"].toLong());
        l.cuRef = ref;
        l.company = text(*rs, "BName");
        // An empty company or contact shows as "-".
        if (l.company.isEmpty())
            l.company = QStringLiteral("-");
        l.contact = text(*rs, "BContact");
        if (l.contact.isEmpty())
            l.contact = QStringLiteral("-");
        // The separator is added even when a part is empty, so an empty BAdr gives ", " followed
        // by the postcode.
        l.address = text(*rs, "BAdr") + kSep + text(*rs, "BPc");
        l.account = (*rs)["Account"].toBool();
        lines.push_back(l);
    }
    return lines;
}

bool SetCustomerAccount(db::Database& d, int32_t customersNo, bool onAccount)
{
    // True when a row with that number was updated.
    return d.Execute(QStringLiteral("UPDATE Customers SET Account = ? WHERE CustomersNo = ?"),
                        {vb::Variant(onAccount), vb::Variant(customersNo)}) > 0;
}

// ---- Suppliers ---------------------------------------------------------------------------------

const core::RecordColumns<SupplierDetails>& SupplierColumns()
{
    using S = SupplierDetails;
    // A text's length is the most its box takes and a save accepts; its caption names it in the
    // refusal.
    static const core::RecordColumns<SupplierDetails> columns = {
        {.column = "SupplierNo", .field = &S::supplierNo, .readOnly = true},
        // Written once, when the supplier is added (SaveSupplier).
        {.column = "SupplierRef", .field = &S::supplierRef, .control = "cboSuppRef", .length = 10, .readOnly = true,
         .box = {.caption = "Reference"}},
        {.column = "Contact", .field = &S::contact, .control = "txtBContact", .length = 50, .box = {.caption = "Contact"}},
        {.column = "Name", .field = &S::name, .control = "txtBCompany", .length = 50, .box = {.caption = "Company"}},
        {.field = [](S& s, int) -> QString& { return s.adr[0]; }, .control = "txtBAdr1", .length = 60,
         .box = {.caption = "Address line 1", .verbatim = true}},
        {.field = [](S& s, int) -> QString& { return s.adr[1]; }, .control = "txtBAdr2", .length = 60,
         .box = {.caption = "Address line 2", .verbatim = true}},
        {.field = [](S& s, int) -> QString& { return s.adr[2]; }, .control = "txtBAdr3", .length = 60,
         .box = {.caption = "Address line 3", .verbatim = true}},
        {.column = "Pc", .field = &S::pc, .control = "txtBPc", .length = 10, .box = {.caption = "Post Code", .capitals = true}},
        {.column = "Tel", .field = &S::tel, .control = "txtBTel", .length = 20, .box = {.caption = "Tel"}},
        {.column = "Fax", .field = &S::fax, .control = "txtBFax", .length = 20, .box = {.caption = "Fax"}},
        {.column = "Mob", .field = &S::mob, .control = "txtBMob", .length = 20, .box = {.caption = "Mobile"}},
        // The box's text, checked as a money amount before a save stores its amount.
        {.column = "CreditLimit", .field = &S::limit, .control = "txtLimit", .length = 20, .box = {.caption = "Limit"},
         .text = {.write = [](const QString& t) { return vb::Variant(BoxNumber(t, FieldKind::Money).value_or(0)); },
                  .read = [](const vb::Variant& v) { return v.isNull() ? QString() : v.toString(); }}},
        {.column = "Msg", .field = &S::msg, .control = "txtMsg", .length = 255, .box = {.caption = "Message"}},
        {.column = "TxfrID", .field = &S::txfrID, .control = "txtTxfrID", .length = 30, .box = {.caption = "Waste Txfr"}},
        {.column = "PrBand", .field = &S::prBand, .control = "cboPrBand", .length = 1, .box = {.caption = "Price Band"}},
        // The row's own figure, shown only.
        {.column = "Bal", .field = &S::bal, .readOnly = true},
    };
    return columns;
}

// The Suppliers columns the form table does not bind, with what keeps each one; returned for
// callers, not read here.
const std::vector<core::UnboundColumn>& SupplierUnboundColumns()
{
    static const std::vector<core::UnboundColumn> columns = {
        {"Adr", "the three address lines joined, and split back"},
        {"PcFind", "the search copy of the postcode, kept by KeepSearchCopies"},
        {"TelFind", "the search copy of the telephone, kept by KeepSearchCopies"},
        {"MobFind", "the search copy of the mobile, kept by KeepSearchCopies"},
        {"Created", "stamped when the row is added"},
        {"Upd", "stamped when a save changes the row"},
    };
    return columns;
}

// The length of the entry bound to that control, or 0 for an unknown control or one without a
// length.
int SupplierFieldWidth(const QString& control)
{
    for (const auto& c : SupplierColumns())
        if (c.controlName() == control)
            return c.length;
    return 0;
}

// Every entry's shown text except Bal, in table order, hashed as CustomerStamp hashes. Created and
// Upd have no entry, so a save that only stamps them does not alter the stamp.
QString SupplierStamp(const SupplierDetails& s)
{
    QStringList values;
    for (const auto& column : SupplierColumns())
        if (qstrcmp(column.column, "Bal") != 0)
            values << core::ShownText(s, column);
    return QString::fromLatin1(
        QCryptographicHash::hash(values.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Suppliers keep no typed lines, so the lines always come from splitting Adr; a typed line holding
// ", " comes back split over two lines.
SupplierDetails ReadSupplier(db::Recordset& rs)
{
    SupplierDetails s;
    core::ReadRecordInto(s, rs, SupplierColumns());
    s.adr = SplitAddress(text(rs, "Adr"));
    s.stamp = SupplierStamp(s);
    return s;
}

// A look-alike reference never loads; with a shared reference, the lowest SupplierNo wins.
std::optional<SupplierDetails> LoadSupplier(db::Database& d, const QString& supplierRef)
{
    if (HasLookAlikeCharacters(supplierRef))
        return std::nullopt;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Suppliers WHERE SupplierRef = ? ORDER BY SupplierNo"),
                              {vb::Variant(supplierRef)});
    if (rs->Eof())
        return std::nullopt;
    return ReadSupplier(*rs);
}

// The first refusal found, or "". The limit text must begin with a money amount; BoxNumber returns
// none otherwise.
QString CheckSupplier(const SupplierDetails& s)
{
    if (s.supplierRef.trimmed().isEmpty())
        return QStringLiteral("No Supplier Reference, details NOT saved !");
    if (HasLookAlikeCharacters(s.supplierRef))
        return LookAlikeRefusal(QStringLiteral("Reference"));
    // The reference is checked as it is stored, trimmed.
    SupplierDetails stored = s;
    stored.supplierRef = s.supplierRef.trimmed();
    for (const auto& column : SupplierColumns())
        if (column.length > 0 && core::ShownText(stored, column).size() > column.length)
            return tooLong(QString::fromUtf8(column.box.caption), column.length);
    // The limit is a number: text that does not start with one is refused, an empty box is 0.
    if (!BoxNumber(s.limit, FieldKind::Money))
        return NotANumberMessage(QStringLiteral("Limit"), s.limit);
    return QString();
}

// Checks the details, then under the station lock and one transaction picks the row with
// rowToWrite, writes the bound columns, the joined Adr and the search copies, and stamps Upd only
// when the row changed. Times carry seconds.
SaveResult SaveSupplier(db::Database& d, const QString& station, const SupplierDetails& s, bool isNew)
{
    const QString problem = CheckSupplier(s);
    if (!problem.isEmpty())
        return {SaveOutcome::Refused, problem};
    const QString ref = s.supplierRef.trimmed().toUpper();
    const QString time = now(true);

    SystemLockScope lock(d, station);
    db::Transaction tx(d);
    static const ShownTable kTable{"Suppliers", "SupplierNo", "SupplierRef", "Supplier",
                                      [](db::Recordset& row) { return ReadSupplier(row).stamp; }};
    auto row = rowToWrite(d, kTable, s.supplierNo, ref, s.stamp, isNew);
    if (const auto* refused = std::get_if<SaveResult>(&row))
        return *refused;
    const std::unique_ptr<db::Recordset> rs = std::move(std::get<std::unique_ptr<db::Recordset>>(row));
    const bool add = isNew;
    // Saved as it was stored, the supplier keeps its time stamp: it is stamped below only when
    // the save changes the row.
    const RowBeforeSave before(d, QStringLiteral("Suppliers"), QStringLiteral("SupplierNo"),
                               add ? vb::Variant() : (*rs)["SupplierNo"].Value());
    // A new supplier gets its reference, Created and Upd at once; an edit leaves them for
    // StampIfChanged to decide.
    if (add) {
        rs->AddNew();
        (*rs)["SupplierRef"] = vb::Variant(ref);
        (*rs)["Created"] = vb::Variant(time);
        (*rs)["Upd"] = vb::Variant(time);
    } else {
        rs->Edit();
    }
    core::WriteRecord(*rs, s, SupplierColumns());
    (*rs)["Adr"] = vb::Variant(core::StorableText(JoinAddressLines(s.adr[0], s.adr[1], s.adr[2])));
    KeepSearchCopies(*rs);
    rs->Update();
    // Run after Update; an edit that wrote back the same values keeps its old Upd.
    before.StampIfChanged(QStringLiteral("Upd"), time);
    tx.Commit();
    return {SaveOutcome::Saved, QString()};
}

// "" for zero, a negative or NaN (the !(bal > 0) form also catches NaN); otherwise a pound sign
// and two decimals with thousands groups, so 1234.5 gives "£ 1,234.50".
QString SupplierBalanceText(double bal)
{
    if (!(bal > 0))
        return QString();
    return QStringLiteral("£ ") + vb::Format(bal, QStringLiteral("#,##0.00"));
}

QStringList ListSupplierRefs(db::Database& d, bool sorted)
{
    // sorted picks reference order; otherwise the order the suppliers were numbered in.
    auto rs = d.OpenRecordset(sorted ? QStringLiteral("SELECT SupplierRef FROM Suppliers ORDER BY SupplierRef")
                                     : QStringLiteral("SELECT SupplierRef FROM Suppliers ORDER BY SupplierNo"));
    QStringList refs;
    // A Null reference is listed as "".
    for (; !rs->Eof(); rs->MoveNext())
        refs << text(*rs, "SupplierRef");
    return refs;
}

// ---- The web map -------------------------------------------------------------------------------

QString MapAddress(const QString& postcode, const std::array<QString, 3>& lines)
{
    // A trimmed postcode of five or more characters stands for the place. A shorter one gives way
    // to the address lines joined by commas, with empty lines skipped by JoinNonEmpty.
    QString address = postcode.trimmed();
    if (address.size() < 5)
        address = JoinNonEmpty(JoinNonEmpty(lines[0], lines[1], QStringLiteral(",")), lines[2], QStringLiteral(","));
    // ",UK" is added unless "UK" appears anywhere in the text, in any case.
    if (!address.toUpper().contains(QLatin1String("UK")))
        address += QStringLiteral(",UK");
    return address;
}

QString MapRouteUrl(const QString& address)
{
    // Spaces and commas are left out of the percent-encoding, then turned into "+" and "%2c": "1
    // High St,UK" becomes "1+High+St%2cUK".
    auto encode = [](const QString& t) {
        QString e = QString::fromLatin1(QUrl::toPercentEncoding(t, QByteArray(" ,")));
        return e.replace(QLatin1Char(' '), QLatin1Char('+')).replace(QLatin1Char(','), QStringLiteral("%2c"));
    };
    const QString zoom = encode(gMapZoom);
    // Route mode only when gMapRoute is exactly "Y": from the trimmed base postcode to the
    // address; otherwise a plain query for the address. Both end with the zoom, and both rely on
    // gIniMapURL holding the base, which ShowMapRoute checks first.
    if (gMapRoute == QLatin1String("Y"))
        return gIniMapURL + QStringLiteral("&saddr=") + encode(gBasePC.trimmed()) + QStringLiteral("&daddr=") + encode(address) +
               QStringLiteral("&z=") + zoom;
    return gIniMapURL + QStringLiteral("&q=") + encode(address) + QStringLiteral("&z=") + zoom;
}

} // namespace customers
