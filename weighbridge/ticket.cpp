/*
 * Keeps weighbridge tipping tickets. It reads and writes the Tipping row through the column table
 * of TicketColumns, works out the nett weight, charges and VAT on a TicketEntry, and moves
 * customer or supplier balances by the charges. SaveTicket works under a station lock and a
 * transaction: it reprices VAT and compares the stored stamp that LoadTicket or the last save put
 * in TicketState, so it refuses to write over another station's change. It then writes the row and
 * its weight audits, moves balances and updates Tip_History. The screen helpers fill an entry,
 * mostly into boxes left empty, from partners, tariffs and the tip history, and TicketState
 * carries the stamp, the last tariff and the edit flags between calls.
 */
#include "weighbridge/ticket.h"

#include "core/dates.h"
#include "core/savelock.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "refdata/vat.h"
#include "vb/vb.h"
#include "weighbridge/tariff.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace weighbridge {

namespace {

// Local time as text, used for the Created and Updated columns and for the Upd column of a balance
// move.
QString stamp() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

QString text(const db::RowValues& row, const char* column) { return row.Text(QString::fromLatin1(column)); }

// A Null or Empty value reads as 0, so a missing weight, charge or audit ID counts as zero.
double number(const db::RowValues& row, const char* column)
{
    const vb::Variant v = row[QString::fromLatin1(column)];
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble();
}

// A text into a text column as every save stores a text (core::StorableText); one longer than
// the column is refused by the database, naming it.
void setText(db::Recordset& rs, const char* column, const QString& value)
{
    rs[QString::fromLatin1(column)] = vb::Variant(core::StorableText(value));
}

// A VAT rate as the VAT list holds it (to pennies of a percent).
double rateOf(db::Database& d, const QString& code) { return vb::Round(refdata::GetVATRate(d, code), 2); }

// What the stored ticket holds, for telling another station's save since the load.
QString ticketStamp(db::Database& d, int32_t id)
{
    // The stamp covers the whole Tipping row, so a change to any of its columns by any station
    // alters it; SaveTicket compares it with TicketState::mStoredStamp.
    return core::StoredStamp(d, {QStringLiteral("SELECT * FROM Tipping WHERE ID = ?")}, {vb::Variant(id)});
}

QString withoutBlanks(const QString& text) { return QString(text).remove(QLatin1Char(' ')); }
QString withoutLineBreaks(const QString& text) { return QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); }

// Only "C" names the Customers table; any other type, empty included, names Suppliers.
QString partnerTable(const QString& partnerType)
{
    return partnerType == QLatin1String("C") ? QStringLiteral("Customers") : QStringLiteral("Suppliers");
}

// A weight that is zero or less shows as an empty box rather than a formatted zero.
QString weightShown(double kg) { return kg > 0 ? vb::Format(kg, QStringLiteral("0,00")) : QString(); }

// Joins the messages of several balance moves.
void addMessage(std::optional<QString>& message, const QString& text)
{
    // The first message is taken as it is; each later one is joined to it with a space by
    // core::JoinNonEmpty.
    if (!message)
        message = text;
    else
        *message = core::JoinNonEmpty(*message, text, QStringLiteral(" "));
}

// The one-line partner details: the parts that are not empty, joined by ", ".
QString partnerDetails(const QString& name, const QString& contact, const QString& address, const QString& postcode,
                       const QString& tel, const QString& txfrID)
{
    QString d;
    // Only the address's first comma-separated token is used; names are proper-cased and the
    // postcode, telephone and transfer ID are upper-cased.
    for (const QString& part : {core::ProperCase(name), core::ProperCase(contact),
                                core::ProperCaseAddress(core::Token(address, 1, QStringLiteral(","))), postcode.toUpper(),
                                tel.toUpper(), txfrID.toUpper()})
        d = core::JoinNonEmpty(d, part, QStringLiteral(", "));
    return d;
}

// The producer's licence and postcode come from the customer's PremiseLic and BPc columns.
void fillProducer(TicketEntry& e, const db::RowValues& cu)
{
    e.txtProducer = text(cu, "PremiseLic");
    e.txtProdPC = text(cu, "BPc");
    // A consignment is seeded only when empty, from the first six letters of the producer
    // upper-cased plus a slash: producer "abcdefgh" gives "ABCDEF/".
    if (e.txtConsignment.isEmpty())
        e.txtConsignment = e.txtProducer.toUpper().left(6) + QLatin1Char('/');
}

// The conversions of the ticket's columns (TicketColumns).
vb::Variant storedWeight(const QString& text) { return vb::Variant(WeightValue(text)); }
vb::Variant storedCharge(const QString& text) { return vb::Variant(ChargeValue(text)); }
vb::Variant inCapitals(const QString& text) { return vb::Variant(text.toUpper()); }
// Null or Empty reads as 0, so the weight and charge texts show a zero rather than failing.
double storedNumber(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble(); }
QString weightText(const vb::Variant& v) { return vb::Format(storedNumber(v), QStringLiteral("0,00")); }
QString chargeText(const vb::Variant& v) { return vb::Format(storedNumber(v), QStringLiteral("0.00")); }
QString storedText(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); }
// A date shown dd/mm/yyyy whichever way it was stored; a text that is no date as it stands.
QString dateText(const vb::Variant& v)
{
    const QString text = storedText(v);
    const auto date = vb::ParseDate(text);
    return date ? vb::FormatDate(*date, QStringLiteral("dd/MM/yyyy")) : text;
}
// Any partner type but a customer's is a supplier's.
QString partnerType(const vb::Variant& v) { return storedText(v) == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("S"); }
// Anything but "I", in either case, ticks goods out, so an InOut left empty or Null reads as goods
// out.
bool notGoodsIn(const QString& text) { return text.toUpper() != QLatin1String("I"); }
// Only "Y" or "y" is hazardous; "N", an empty text and any other text are not.
bool hazardous(const QString& text) { return text.toUpper() == QLatin1String("Y"); }
// A single load is "S"; anything else, none included, is multiple loads.
bool singleLoad(const QString& text) { return text == QLatin1String("S"); }

// Texts whose letter case a file's compare and a server's compare both fold: plain ASCII. A
// file folds no other letter ("ö" is not "Ö" there), a server folds them all.
bool foldedByBoth(const QString& text)
{
    // Every UTF-16 unit must be below 0x80; an empty text passes, so an empty key part goes to the
    // database as "= ''".
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The Tip_History row of the key (CustRef, LorryReg, EWCCode), the recordset at its end when there
// is none. The key compares without letter case on both backends: a registration typed in lower
// case and shown upper-cased after a reload is the same lorry, letters outside ASCII included.
// The database compares the parts both backends fold alike; the others are compared here.
std::unique_ptr<db::Recordset> openHistoryRow(db::Database& d, const std::array<QString, 3>& key)
{
    // The column names are in the same order as the key's parts: CustRef, LorryReg, EWCCode.
    static const char* const columns[] = {"CustRef", "LorryReg", "EWCCode"};
    QStringList where;
    std::vector<vb::Variant> params;
    // Each ASCII part becomes a parameterised condition. When no part is ASCII there is no WHERE
    // clause, and every history row is walked below.
    for (size_t i = 0; i < key.size(); ++i)
        if (foldedByBoth(key[i])) {
            where << QString::fromLatin1(columns[i]) + QStringLiteral(" = ?");
            params.push_back(key[i]);
        }
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Tip_History") +
                                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
                              params);
    // The loop stops at the first row whose non-ASCII parts match under case folding. When no row
    // matches it ends at Eof, and the caller takes Eof to mean that no row exists yet.
    for (; !rs->Eof(); rs->MoveNext()) {
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            if (!foldedByBoth(key[i]))
                same = storedText((*rs)[QString::fromLatin1(columns[i])].Value()).toCaseFolded() == key[i].toCaseFolded();
        if (same)
            break;
    }
    return rs;
}

} // namespace

// Binds each Tipping column to a TicketEntry field and its screen control, with optional read and
// write conversions and box rules. A nullptr column is a control that is never stored, and an
// entry without a control is a column with no box of its own. The same table drives ReadRecord,
// WriteRecord, KeepStorableTexts, RefuseLookAlikeReferences and TicketEditControls, so a column
// added here is loaded, saved and checked by all of them.
const core::RecordColumns<TicketEntry>& TicketColumns()
{
    using E = TicketEntry;
    // The screen's lists show the entry of the text, so a list and its box agree when left.
    constexpr core::FieldBox kEntry = {.chooseEntry = true};
    // A list's box where a reference or code is typed that names a stored record.
    constexpr auto kReference = [](const char* caption) {
        // A reference box names a stored record, so it is among those
        // core::RefuseLookAlikeReferences checks at save.
        return core::FieldBox{.caption = caption, .chooseEntry = true, .reference = true};
    };
    // Built once on first call and shared by every caller for the life of the program.
    static const core::RecordColumns<TicketEntry> columns = {
        {nullptr, &E::lblTicketNo, "lblTicketNo"},
        {.column = "Date", .field = &E::txtDate, .control = "txtDate", .text = {.read = dateText}},
        {.column = "InOut", .field = &E::chkGoodsOut, .control = "chkGoodsOut", .box = {.yes = "O", .no = "I", .ticked = notGoodsIn}},
        {.column = "PType", .field = &E::txtPartner, .control = "txtPartner", .text = {.read = partnerType}},
        {.column = "PartnerRef", .field = &E::cboPartRef, .control = "cboPartRef", .box = kReference("Reference")},
        {"PartnerDtl", &E::txtPartDtls, "txtPartDtls"},
        {.column = "PremiseLicNo", .field = &E::txtProducer, .control = "txtProducer", .text = {.write = inCapitals}},
        {"PremisePC", &E::txtProdPC, "txtProdPC"},
        {.column = "RegNo", .field = &E::cboRegNo, .control = "cboRegNo", .box = kReference("Registration"), .text = {.write = inCapitals}},
        {.column = "CarrierRef", .field = &E::txtCarrier, .control = "txtCarrier", .text = {.write = inCapitals}},
        {.column = "CarrierDtl", .field = &E::txtCarrierDtls, .control = "txtCarrierDtls", .text = {.write = inCapitals}},
        {.column = "ConsignmentNo", .field = &E::txtConsignment, .control = "txtConsignment", .text = {.write = inCapitals}},
        {nullptr, &E::optSingle, "optSingle"},
        {nullptr, &E::optMultiple, "optMultiple"},
        {.column = "Location", .field = &E::cboLocation, .control = "cboLocation", .box = kEntry},
        {"Comments", &E::txtComments, "txtComments"},
        {.column = "MatCode", .field = &E::cboMatCode, .control = "cboMatCode", .box = kReference("Waste Code")},
        {"MatDesc", &E::txtMatDesc, "txtMatDesc"},
        {.column = "Haz", .field = &E::txtHaz, .control = "txtHaz", .box = {.yes = "Y", .no = "N", .ticked = hazardous}},
        {"Hazards", &E::txtHazard, "txtHazard"},
        {.column = "PhysicalForm", .field = &E::cboPhysForm, .control = "cboPhysForm", .box = kEntry},
        {.column = "Disposal", .field = &E::cboDisposal, .control = "cboDisposal", .box = kEntry},
        {.column = "Units", .field = &E::optKg, .box = {.yes = "K", .no = "Y"}},
        {.column = "1stWeight", .field = &E::txt1stWeight, .control = "txt1stWeight", .text = {storedWeight, weightText}},
        {.column = "2ndWeight", .field = &E::txt2ndWeight, .control = "txt2ndWeight", .text = {storedWeight, weightText}},
        {.column = "NetWeight", .field = &E::txtNettWeight, .control = "txtNettWeight", .text = {storedWeight, weightText}},
        {"ChargeRef", &E::cboTippChrg},
        {"ChargeDesc", &E::txtTipChrgDesc, "txtTipChrgDesc"},
        {.column = "TChrg", .field = &E::txtTNett, .control = "txtTNett", .text = {storedCharge, chargeText}},
        {"DocDesc", &E::txtDocDesc, "txtDocDesc"},
        {.column = "DChrg", .field = &E::txtDNett, .control = "txtDNett", .text = {storedCharge, chargeText}},
        {.column = "VATAmt", .field = &E::txtVAT, .control = "txtVAT", .text = {storedCharge, chargeText}},
        {.column = "Total", .field = &E::txtGTotal, .control = "txtGTotal", .text = {storedCharge, chargeText}},
        {.column = "DisposalSite", .field = &E::cboDisposalSite, .control = "cboDisposalSite", .box = kReference("Disposal Site")},
        {"SiteLicense", &E::cboDisposalSiteTag},
        {nullptr, &E::txtMsg, "txtMsg"},
    };
    return columns;
}

// Describes the Tipping columns that TicketColumns leaves out, each with the text saying who
// writes it.
const std::vector<core::UnboundColumn>& TicketUnboundColumns()
{
    static const std::vector<core::UnboundColumn> columns = {
        {"ID", "the ticket number, the counter's to give; shown in lblTicketNo"},
        {"Created", "stamped once when the ticket is added"},
        {"Updated", "stamped by every save that changes the ticket"},
        {"RegFind", "the search copy of RegNo, blanks taken out"},
        {"SM", "single or multiple load: the two option boxes, left as stored when they read as stored or neither is chosen"},
        {"CompLink", "always 1: the one company of the file"},
        {"LWAudit", "the weight audit row of the first weight, written when it is keyed in or changed"},
        {"TWAudit", "the weight audit row of the second weight, written when it is keyed in or changed"},
        {"InvNo", "the invoice that bills the ticket, the invoice run's to write"},
        {"ItemNo", "the ticket's line on its invoice, the invoice run's to write"},
        {"InvDate", "the date of the invoice that bills the ticket, the invoice run's to write"},
    };
    return columns;
}

// Controls that the screen fills itself rather than the user typing into, each with the reason
// given as text; TicketEditControls leaves them out.
const std::vector<NotAnEdit>& TicketControlsNotEdits()
{
    static const std::vector<NotAnEdit> controls = {
        {"lblTicketNo", "the ticket's number, which the save gives"},
        {"chkGoodsOut", "goods in or out: the screen's mode, kept as the station's setting and changed on an empty screen"},
        {"txtPartner", "customer or supplier: follows the partner chosen and the station's setting"},
        {"txtPartDtls", "the chosen partner's details, filled in by the choice"},
        {"txtHaz", "the hazard warning, shown by the waste code and hazard chosen"},
        {"txtTipChrgDesc", "the tariff's description, filled in by the tariff chosen"},
        {"txtDocDesc", "the documentation charge's description, filled in by the tariff chosen"},
        {"txtMsg", "the reminder line the screen writes"},
    };
    return controls;
}

// Lists the controls the user edits: every control of TicketColumns, in declaration order, that is
// not among TicketControlsNotEdits, with cboTippChrg added last.
QStringList TicketEditControls()
{
    QStringList names;
    for (const auto& c : TicketColumns()) {
        // Column-only entries have no control to list.
        if (!c.control)
            continue;
        const auto& notEdits = TicketControlsNotEdits();
        // Matched by C-string compare, so the names here must be spelt exactly as in
        // TicketControlsNotEdits.
        if (std::none_of(notEdits.begin(), notEdits.end(),
                         [&](const NotAnEdit& n) { return qstrcmp(n.control, c.control) == 0; }))
            names << QString::fromLatin1(c.control);
    }
    // The tariff (ChargeRef) has no control in the declaration: the screen fills its list and
    // chooses the entry itself.
    names << QStringLiteral("cboTippChrg");
    return names;
}

// Thousands commas are taken out before Val, so "12,340.00" reads as 12340; Val of a text that is
// no number gives 0.
double WeightValue(const QString& text) { return vb::Val(QString(text).remove(QLatin1Char(','))); }
double ChargeValue(const QString& text) { return core::ValMoney(text); }

double EntryCharges(const TicketEntry& e)
{
    // Tipping charge, documentation charge and VAT only; the total box is not part of it, so a
    // typed total does not change the balance move.
    return ChargeValue(e.txtTNett) + ChargeValue(e.txtDNett) + ChargeValue(e.txtVAT);
}

// Rewrites both weight boxes and the nett box from the two weights, and keeps the nett in
// mNettWeight.
void CalcNettWeight(TicketEntry& e, TicketState& s)
{
    double first = WeightValue(e.txt1stWeight);
    double second = WeightValue(e.txt2ndWeight);
    double nett = first - second;
    // A second weight above the first swaps them so the nett never goes negative: first 8000 and
    // second 20000 become first 20000, second 8000, nett 12000.
    if (nett < 0) {
        std::swap(first, second);
        nett = first - second;
    }
    e.txt1stWeight = weightShown(first);
    e.txt2ndWeight = weightShown(second);
    e.txtNettWeight = weightShown(nett);
    s.mNettWeight = nett;
}

// The thirteen columns of the ticket list, in the list's order: number, date, direction, partner,
// registration, site, waste code, description, both weights, nett, charges, details.
QStringList TicketListColumns(const TicketEntry& e, int32_t ticketNo)
{
    const double first = WeightValue(e.txt1stWeight);
    const double second = WeightValue(e.txt2ndWeight);
    const double nett = WeightValue(e.txtNettWeight);
    // Zero weights show blank; the nett shows tenths when the units are not kilograms; the money
    // column is the sum of the charges, not the total box.
    return {QString::number(ticketNo),
            e.txtDate,
            e.chkGoodsOut ? QStringLiteral("Out") : QStringLiteral("In"),
            e.cboPartRef,
            e.cboRegNo,
            e.cboDisposalSite,
            e.cboMatCode,
            withoutLineBreaks(e.txtMatDesc),
            first != 0 ? vb::Format(first, QStringLiteral("0,00")) : QString(),
            second != 0 ? vb::Format(second, QStringLiteral("0,00")) : QString(),
            vb::Format(nett, e.optKg ? QStringLiteral("0,00") : QStringLiteral("0.0")),
            vb::Format(ChargeValue(e.txtTNett) + ChargeValue(e.txtVAT) + ChargeValue(e.txtDNett), QStringLiteral("0.00")),
            e.txtPartDtls};
}

// Works out VAT again from the tariff's current VAT codes. It returns false, changing nothing,
// when no tariff is chosen or no TippChrg row has that reference; when several rows share it, the
// one with the lowest ID gives the codes.
bool RepriceTicketVAT(db::Database& d, TicketEntry& e, bool withTotal)
{
    const QString ref = core::StorableText(e.cboTippChrg).trimmed();
    if (ref.isEmpty())
        return false;
    const auto codes = d.Row(QStringLiteral("SELECT VCd, DVCd FROM TippChrg WHERE Ref = ? ORDER BY ID"), {ref});
    if (!codes)
        return false;
    const QString money = QStringLiteral("0.00");
    const double net = ChargeValue(e.txtTNett), docNet = ChargeValue(e.txtDNett);
    // Each charge gets its own line VAT at its own code's rate, rounded to two places as the VAT
    // list holds it.
    const double vat = refdata::LineVAT(net, rateOf(d, text(*codes, "VCd"))) + refdata::LineVAT(docNet, rateOf(d, text(*codes, "DVCd")));
    // A box that already holds its amount keeps its text.
    if (ChargeValue(e.txtVAT) != vat)
        e.txtVAT = vb::Format(vat, money);
    // The total is compared with the sum rounded to pennies, so a box already showing that sum
    // keeps its text; withTotal false leaves a typed total alone.
    if (withTotal && ChargeValue(e.txtGTotal) != vb::Round(net + docNet + vat, 2))
        e.txtGTotal = vb::Format(net + docNet + vat, money);
    return true;
}

SaveResult SaveTicket(db::Database& d, const QString& station, const TicketEntry& e, TicketState& s)
{
    SaveResult result;
    // A reference or code is stored as typed and looked up by it: no look-alike of another.
    core::RefuseLookAlikeReferences(e, TicketColumns());
    // A ticket with no weights, no partner and no registration writes nothing and returns an empty
    // result; the look-alike check above still runs first.
    if (e.txt1stWeight.trimmed().isEmpty() && e.txt2ndWeight.trimmed().isEmpty() && e.cboPartRef.trimmed().isEmpty() &&
        e.cboRegNo.trimmed().isEmpty())
        return result;

    const QString now = stamp();
    // "New" in any letter case marks a ticket not yet stored; any other label is read as the
    // stored ID.
    const bool isNew = e.lblTicketNo.trimmed().compare(QLatin1String("New"), Qt::CaseInsensitive) == 0;
    const double first = WeightValue(e.txt1stWeight);
    const double second = WeightValue(e.txt2ndWeight);
    const QString table = partnerTable(e.txtPartner);

    // The lock is declared before the transaction, so the transaction ends first and every write
    // below happens while the station lock is held.
    core::SystemLockScope lock(d, station);
    db::Transaction tx(d);

    // The texts as every save stores them, keys and look-ups included. The VAT stored is that of
    // the charges stored, at the tariff's codes as they stand; a VAT that moves takes the total
    // with it unless the total was typed.
    TicketEntry saved = e;
    // Texts are brought to what the database would store, so keys, comparisons and the list all
    // see the stored form.
    core::KeepStorableTexts(saved, TicketColumns());
    TicketEntry priced = saved;
    RepriceTicketVAT(d, priced, !s.mTotalEdited);
    // The repriced copy is taken only when its VAT differs. A total that disagrees with the
    // charges while the VAT matches is stored as typed.
    if (ChargeValue(priced.txtVAT) != ChargeValue(saved.txtVAT))
        saved = priced;
    const double charges = EntryCharges(saved);

    // These defaults make a new ticket count as the same partner with no old charges, so its whole
    // charge goes on its partner.
    double oldCharges = 0;
    QString oldTable = table;
    QString oldRef = saved.cboPartRef;
    bool auditFirst = false;
    bool auditSecond = false;
    std::unique_ptr<db::Recordset> rs;
    if (isNew) {
        rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Tipping WHERE ID = 0"));
        rs->AddNew();
        setText(*rs, "Created", now);
        // A new ticket audits each weight above zero.
        auditFirst = first > 0;
        auditSecond = second > 0;
    } else {
        // Val of the label; a label that is no number reads as 0 and finds no row, so it is
        // refused below.
        const int32_t id = int32_t(vb::Val(e.lblTicketNo.trimmed()));
        rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Tipping WHERE ID = ?"), {id});
        if (rs->Eof())
            throw std::runtime_error(QStringLiteral("Ticket %1 is no longer on file: another station has deleted it.")
                                         .arg(id)
                                         .toStdString());
        // Another station's save since the load leaves nothing written and returns only the
        // changedElsewhere message.
        if (ticketStamp(d, id) != s.mStoredStamp) {
            result.changedElsewhere = core::ChangedElsewhereMessage(QStringLiteral("Ticket %1").arg(id));
            return result;
        }
        // The stored charges and partner are read before Edit so that the balance move below can
        // be worked out from the difference.
        oldCharges = (*rs)["TChrg"].toDouble() + (*rs)["DChrg"].toDouble() + (*rs)["VATAmt"].toDouble();
        oldTable = partnerTable((*rs)["PType"].toString());
        oldRef = (*rs)["PartnerRef"].toString();
        // A stored ticket audits only a weight that differs from the stored one.
        auditFirst = first != (*rs)["1stWeight"].toDouble();
        auditSecond = second != (*rs)["2ndWeight"].toDouble();
        rs->Edit();
    }

    // A ticket saved as it was stored keeps its time stamp: it is stamped below only when the
    // save changed it.
    if (isNew)
        setText(*rs, "Updated", now);
    // Haz and SM are read before WriteRecord overwrites them, for the keep-as-stored rules below.
    const vb::Variant storedHaz = isNew ? vb::Variant::null() : (*rs)["Haz"].Value();
    const bool storedSingle = !isNew && singleLoad(storedText((*rs)["SM"].Value()));
    core::WriteRecord(*rs, saved, TicketColumns());
    // A hazard flag saved as it reads keeps its stored text: an older ticket's "" (or none) is
    // not hazardous, as "N" is, and is no change to write.
    if (!isNew && hazardous(storedText(storedHaz)) == saved.txtHaz)
        (*rs)["Haz"] = storedHaz;
    // So does the load option: a ticket stored without one (Null) shows multiple loads, as every
    // reader takes it, and keeps its Null until single loads are chosen.
    if ((saved.optSingle || saved.optMultiple) && (isNew || saved.optSingle != storedSingle))
        setText(*rs, "SM", saved.optSingle ? QStringLiteral("S") : QStringLiteral("M"));
    // The search copy has blanks removed and is upper-cased: "ab12 cde" becomes "AB12CDE".
    setText(*rs, "RegFind", withoutBlanks(saved.cboRegNo).toUpper());
    (*rs)["CompLink"] = 1;
    rs->Update();
    // Moving to the row just written lets the database-given ID be read for a new ticket.
    rs->SetBookmark(rs->LastModified());
    const int32_t ticketNo = int32_t((*rs)["ID"].toLong());

    // A second edit is needed because an audit row records the ticket number, which a new ticket
    // only has after the first Update.
    if (auditFirst || auditSecond) {
        rs->Edit();
        if (auditSecond)
            (*rs)["TWAudit"] = SaveWeightAudit(d, QStringLiteral("M"), int32_t(vb::CLng(second)), ticketNo);
        if (auditFirst)
            (*rs)["LWAudit"] = SaveWeightAudit(d, QStringLiteral("M"), int32_t(vb::CLng(first)), ticketNo);
        rs->Update();
    }
    // The recordset is closed before the balance moves and the stamp reads run.
    rs.reset();

    // The balance moves by the change in charges; a ticket moved to another partner gives the
    // old partner its charges back and puts the new charges on the new one.
    const bool samePartner = oldTable == table && oldRef.compare(saved.cboPartRef, Qt::CaseInsensitive) == 0;
    // Same partner, charges 100 then 130: the balance moves by +30. New partner: the old one gets
    // -100, the new one +130. Either way a move of zero writes nothing.
    if (samePartner) {
        const double change = charges - oldCharges;
        if (change != 0)
            addMessage(result.message, UpdateBalance(d, table, saved.cboPartRef, change));
    } else {
        if (oldCharges != 0)
            addMessage(result.message, UpdateBalance(d, oldTable, oldRef, -oldCharges));
        if (charges != 0)
            addMessage(result.message, UpdateBalance(d, table, saved.cboPartRef, charges));
    }

    // Saved as it was stored, nothing more is written: no time stamp and no tip history.
    if (isNew || ticketStamp(d, ticketNo) != s.mStoredStamp) {
        if (!isNew)
            d.Execute(QStringLiteral("UPDATE Tipping SET Updated = ? WHERE ID = ?"), {now, ticketNo});
        UpdateTipHistory(d, saved, ticketNo);
    }
    // The stamp is read before Commit and put into the state only after Commit returns, so a
    // failed commit leaves the loaded stamp in place.
    const QString stamp = ticketStamp(d, ticketNo);
    tx.Commit();
    s.mStoredStamp = stamp;

    (e.chkGoodsOut ? s.mTipOutChrg : s.mTipInChrg) = QString::number(e.cboTippChrgIndex);
    result.ticketNo = ticketNo;
    // The list row is built from the stored texts, the same ones written to the row.
    result.listColumns = TicketListColumns(saved, ticketNo);
    return result;
}

// Returns "balance~message" with every tilde taken out of the message so the split yields two
// parts. An unknown customer gives "~~~~", which LoadTicket reads as a zero balance and no
// message; a Null balance is left empty.
QString GetCustomerBalMsg(db::Database& d, const QString& cuRef)
{
    const auto row = d.Row(QStringLiteral("SELECT Bal, Msg FROM Customers WHERE CuRef = ?"), {cuRef.toUpper()});
    if (!row)
        return QStringLiteral("~~~~");
    const vb::Variant bal = (*row)["Bal"];
    return (bal.isNull() ? QString() : bal.toString()) + QLatin1Char('~') + text(*row, "Msg").remove(QLatin1Char('~'));
}

// Same form as GetCustomerBalMsg, read from Suppliers by SupplierRef; the reference is upper-cased
// for the look-up.
QString GetSupplierBalMsg(db::Database& d, const QString& supplierRef)
{
    const auto row =
        d.Row(QStringLiteral("SELECT Bal, Msg FROM Suppliers WHERE SupplierRef = ?"), {supplierRef.toUpper()});
    if (!row)
        return QStringLiteral("~~~~");
    const vb::Variant bal = (*row)["Bal"];
    return (bal.isNull() ? QString() : bal.toString()) + QLatin1Char('~') + text(*row, "Msg").remove(QLatin1Char('~'));
}

// Returns nullopt when the ticket is not on file. It also sets the stamp and nett in TicketState
// that the next SaveTicket and CalcNettWeight depend on, so a save must follow a load of the same
// ticket.
std::optional<LoadedTicket> LoadTicket(db::Database& d, int32_t ticketNo, TicketState& s)
{
    const auto row = d.Row(QStringLiteral("SELECT * FROM Tipping WHERE ID = ?"), {ticketNo});
    if (!row)
        return std::nullopt;
    LoadedTicket t;
    TicketEntry& e = t.entry;
    e = core::ReadRecord(*row, TicketColumns());
    e.lblTicketNo = QString::number(ticketNo);
    // An SM of anything but "S", Null included, reads as multiple loads, and exactly one option is
    // set.
    e.optSingle = singleLoad(text(*row, "SM"));
    e.optMultiple = !e.optSingle;
    // A volume in cubic yards shows its tenths.
    if (!e.optKg)
        e.txtNettWeight = vb::Format(number(*row, "NetWeight"), QStringLiteral("0.0"));

    s.mNettWeight = number(*row, "NetWeight");
    s.mStoredStamp = ticketStamp(d, ticketNo);
    // An audit ID of 0 or Null gives the " No Audit Details " tip.
    t.txt2ndWeightTip = WeightAuditText(d, int32_t(number(*row, "TWAudit")));
    t.txt1stWeightTip = WeightAuditText(d, int32_t(number(*row, "LWAudit")));

    // The balance of the partner the ticket names: a customer or a supplier by its type.
    const QString balMsg = e.txtPartner == QLatin1String("C") ? GetCustomerBalMsg(d, e.cboPartRef)
                                                              : GetSupplierBalMsg(d, e.cboPartRef);
    const QStringList parts = balMsg.split(QLatin1Char('~'));
    const double bal = vb::Val(parts.value(0));
    e.txtMsg = withoutLineBreaks(parts.value(1));
    s.mTotal = ChargeValue(e.txtGTotal);
    // A zero balance leaves the box empty, rather than showing "£ .00".
    t.txtBal = bal != 0 ? QStringLiteral("£ ") + vb::Format(bal, QStringLiteral("#,###.00")) : QString();
    t.txtHazardTip = QStringLiteral(" Hazards: ") + e.txtHazard + QLatin1Char(' ');
    t.cboDisposalSiteTip = e.cboDisposalSiteTag.isEmpty() ? QString() : QStringLiteral("License No: ") + e.cboDisposalSiteTag;
    return t;
}

// Returns an empty text when the ticket is gone or is deleted with no balance message. An invoiced
// ticket, one with InvNo of 1 or more, is refused with a message and is not deleted.
QString DeleteTicket(db::Database& d, const QString& station, int32_t ticketNo)
{
    core::SystemLockScope lock(d, station);
    db::Transaction tx(d);
    const auto row = d.Row(QStringLiteral("SELECT * FROM Tipping WHERE ID = ?"), {ticketNo});
    if (!row)
        return QString();
    const int32_t invNo = int32_t(number(*row, "InvNo"));
    if (invNo >= 1)
        return QStringLiteral("Ticket %1 is on invoice %2 and cannot be deleted !").arg(ticketNo).arg(invNo);
    const double charges = number(*row, "TChrg") + number(*row, "DChrg") + number(*row, "VATAmt");
    QString message;
    // The stored charges are taken back off the partner named by the stored type and reference
    // before the row goes.
    if (charges != 0)
        message = UpdateBalance(d, partnerTable(text(*row, "PType")), text(*row, "PartnerRef"), -charges);
    d.Execute(QStringLiteral("DELETE FROM Tipping WHERE ID = ?"), {ticketNo});
    tx.Commit();
    return message;
}

// Adds the amount to the partner's balance, treating a Null balance as 0 through Nz, and stamps
// Upd. The table name matches in any case. Returns an empty text on success, or a message for an
// unknown table or for a reference that updates no row; the reference is matched as given.
QString UpdateBalance(db::Database& d, const QString& table, const QString& reference, double amount)
{
    QString sql;
    const QString upper = table.toUpper();
    // Customers are found by CuRef: the reference the ticket screen lists and stores.
    if (upper == QLatin1String("CUSTOMERS"))
        sql = QStringLiteral("UPDATE Customers SET Bal = Nz(Bal, 0) + ?, Upd = ? WHERE CuRef = ?");
    else if (upper == QLatin1String("SUPPLIERS"))
        sql = QStringLiteral("UPDATE Suppliers SET Bal = Nz(Bal, 0) + ?, Upd = ? WHERE SupplierRef = ?");
    else
        return QStringLiteral("Invalid Table, '") + table + QLatin1Char('\'');
    if (d.Execute(sql, {amount, stamp(), reference}) == 0)
        return QStringLiteral("Missing Reference, '") + reference + QStringLiteral("' in Table, '") + table +
               QStringLiteral("' !");
    return QString();
}

// Adds a WAudit row stamped now and returns the ID the database gave it, found by moving to the
// last modified row.
int32_t SaveWeightAudit(db::Database& d, const QString& type, int32_t weight, int32_t ticketNo)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM WAudit WHERE ID = 0"));
    rs->AddNew();
    (*rs)["DateTime"] = vb::Variant::fromDate(vb::Now());
    (*rs)["Type"] = type;
    (*rs)["Weight"] = weight;
    (*rs)["Ticket"] = ticketNo;
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    return int32_t((*rs)["ID"].toLong());
}

// Builds the tip text for a weight audit: type "A" shows as Auto and any other as Manual, followed
// by the date and the weight in Kg. A missing row names the ID it looked for.
QString WeightAuditText(db::Database& d, int32_t auditID)
{
    if (auditID == 0)
        return QStringLiteral(" No Audit Details ");
    const auto row = d.Row(QStringLiteral("SELECT * FROM WAudit WHERE ID = ?"), {auditID});
    if (!row)
        return QStringLiteral(" No Audit Details (ID: %1) ").arg(auditID);
    const QString kind = text(*row, "Type") == QLatin1String("A") ? QStringLiteral("Auto") : QStringLiteral("Manual");
    return QLatin1Char(' ') + kind + QStringLiteral(": ") +
           vb::FormatDate(number(*row, "DateTime"), QStringLiteral("Ddd dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" : ") +
           vb::CStr(number(*row, "Weight")) + QStringLiteral(" Kg ");
}

void UpdateTipHistory(db::Database& d, const TicketEntry& e, int32_t ticketNo)
{
    // The key as it is stored, so that a text the rule changes still finds its row.
    const QString custRef = core::StorableText(e.cboPartRef);
    const QString lorry = core::StorableText(withoutBlanks(e.cboRegNo));
    const QString ewc = core::StorableText(e.cboMatCode);
    db::Transaction tx(d);
    // One history row per partner, lorry and waste code; when none matches, a new row is added
    // with its key.
    auto rs = openHistoryRow(d, {custRef, lorry, ewc});
    if (!rs->Eof()) {
        rs->Edit();
    } else {
        rs->AddNew();
        setText(*rs, "LorryReg", lorry);
        setText(*rs, "CustRef", custRef);
        setText(*rs, "EWCCode", ewc);
    }
    // Count is read before the writes and goes up by one on each call, with Null taken as 0, so a
    // new row starts at 1.
    const vb::Variant count = (*rs)["Count"].Value();
    (*rs)["TR_ID"] = ticketNo;
    setText(*rs, "SM", e.optSingle ? QStringLiteral("S") : QStringLiteral("M"));
    (*rs)["1stWeight"] = WeightValue(e.txt1stWeight);
    (*rs)["2ndWeight"] = WeightValue(e.txt2ndWeight);
    setText(*rs, "CarrierRef", e.txtCarrier);
    setText(*rs, "CarrierDtl", e.txtCarrierDtls);
    setText(*rs, "Supplier", e.txtPartner);
    setText(*rs, "PremiseLic", e.txtProducer);
    setText(*rs, "ProdPC", e.txtProdPC);
    setText(*rs, "Consignment", e.txtConsignment);
    setText(*rs, "Location", e.cboLocation);
    setText(*rs, "Hazards", e.txtHazard);
    setText(*rs, "PhysicalForm", e.cboPhysForm);
    setText(*rs, "Disposal", e.cboDisposal);
    setText(*rs, "TipChrg", e.cboTippChrg);
    (*rs)["Count"] = int32_t((count.isNull() || count.isEmpty() ? 0 : count.toLong()) + 1);
    rs->Update();
    tx.Commit();
}

// Mode "C" looks up by partner, with the lorry as an extra filter when typed; any other mode looks
// up by lorry, with the partner as a filter. Returns false when no history row matches. The row
// with the highest TR_ID fills the boxes still empty.
bool RecallTipHistory(db::Database& d, TicketEntry& e, TicketState& s, const QString& mode)
{
    // Registrations are kept without blanks, so a lorry typed with them is looked up without.
    const QString lorry = withoutBlanks(e.cboRegNo);
    QString sql;
    std::vector<vb::Variant> params;
    if (mode == QLatin1String("C")) {
        sql = QStringLiteral("SELECT * FROM Tip_History WHERE CustRef = ?");
        params.push_back(e.cboPartRef);
        if (!e.cboRegNo.isEmpty()) {
            sql += QStringLiteral(" AND LorryReg = ?");
            params.push_back(lorry);
        }
    } else {
        sql = QStringLiteral("SELECT * FROM Tip_History WHERE LorryReg = ?");
        params.push_back(lorry);
        if (!e.cboPartRef.isEmpty()) {
            sql += QStringLiteral(" AND CustRef = ?");
            params.push_back(e.cboPartRef);
        }
    }
    sql += QStringLiteral(" ORDER BY TR_ID");
    auto rs = d.OpenRecordset(sql, params);
    if (rs->Eof())
        return false;
    // Ordered by TR_ID, so the last row is the most recent ticket.
    rs->MoveLast();
    auto h = [&](const char* column) {
        const vb::Variant v = (*rs)[QString::fromLatin1(column)].Value();
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    };
    auto fill = [](QString& box, const QString& value) {
        if (box.isEmpty())
            box = value;
    };
    if (mode == QLatin1String("C"))
        fill(e.cboRegNo, h("LorryReg"));
    else
        fill(e.cboPartRef, h("CustRef"));
    // The load option is always taken from history, even when one was already chosen.
    e.optSingle = h("SM") == QLatin1String("S");
    e.optMultiple = !e.optSingle;
    fill(e.txtProducer, h("PremiseLic"));
    fill(e.txtProdPC, h("ProdPC"));
    fill(e.txtConsignment, h("Consignment"));
    // A recalled waste code is also remembered in mLastMatCode.
    if (e.cboMatCode.isEmpty()) {
        e.cboMatCode = h("EWCCode");
        s.mLastMatCode = e.cboMatCode;
    }
    fill(e.txtHazard, h("Hazards"));
    fill(e.cboPhysForm, h("PhysicalForm"));
    fill(e.cboDisposal, h("Disposal"));
    fill(e.cboLocation, h("Location"));
    fill(e.cboTippChrg, h("TipChrg"));
    // The carrier details come only together with a recalled carrier reference.
    if (e.txtCarrier.isEmpty()) {
        e.txtCarrier = h("CarrierRef");
        e.txtCarrierDtls = h("CarrierDtl");
    }
    rs.reset();

    // Partner details are looked up in Customers only, and the producer is filled only when that
    // look-up succeeds.
    if (const auto cu = d.Row(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {e.cboPartRef})) {
        e.txtPartDtls = partnerDetails(text(*cu, "BName"), text(*cu, "BContact"), text(*cu, "BAdr1"), text(*cu, "BPc"),
                                       text(*cu, "BTel"), text(*cu, "TxfrID"));
        fillProducer(e, *cu);
    }

    // The waste description's first letter flags hazardous ("Y"), the rest is the text. A code
    // with no description clears the code and the hazard.
    if (!e.cboMatCode.isEmpty()) {
        const QString waste = refdata::GetWasteDesc(d, e.cboMatCode);
        if (!waste.isEmpty()) {
            e.txtHaz = waste.startsWith(QLatin1Char('Y'));
            e.txtMatDesc = waste.mid(1);
        } else {
            e.txtHaz = false;
            e.cboMatCode.clear();
        }
    }
    return true;
}

// Prices the tariff by the nett weight. It returns false when a stored ticket still has the last
// tariff applied, when tariffId is not above zero, or when CalcTariffCharge finds nothing. The
// waste may still be seeded before that last refusal.
bool ApplyTippingCharge(db::Database& d, const refdata::VATRates& rates, TicketEntry& e, TicketState& s, int16_t tariffId)
{
    const bool isNew = e.lblTicketNo.trimmed().toUpper() == QLatin1String("NEW");
    if (!isNew && e.cboTippChrg.toUpper() == s.mLastTariff)
        return false;
    if (tariffId <= 0)
        return false;
    // The nett is rounded to whole units before pricing.
    const int32_t nett = int32_t(vb::CLng(WeightValue(e.txtNettWeight)));
    // A ticket with no waste code and no description takes the tariff's, read as
    // "code~Y/N~description".
    if (e.cboMatCode.isEmpty() && e.txtMatDesc.isEmpty()) {
        const QStringList waste = GetTippChrgWaste(d, tariffId).split(QLatin1Char('~'));
        e.cboMatCode = waste.value(0);
        e.txtHaz = waste.value(1) == QLatin1String("Y");
        e.txtMatDesc = waste.value(2);
    }
    const auto c = CalcTariffCharge(d, rates, tariffId, QStringLiteral("A"), nett);
    if (!c)
        return false;
    const QString money = QStringLiteral("0.00");
    e.txtTNett = vb::Format(c->charge, money);
    e.txtTipChrgDesc = c->desc;
    e.txtDNett = vb::Format(c->docCharge, money);
    e.txtDocDesc = c->docDesc;
    // Each charge's VAT at the rate of its own code, from the charge as shown: what is posted
    // and invoiced, and what a save works out again.
    const double vat = refdata::LineVAT(ChargeValue(e.txtTNett), c->vatRate) + refdata::LineVAT(ChargeValue(e.txtDNett), c->docVatRate);
    e.txtVAT = vb::Format(vat, money);
    e.txtGTotal = vb::Format(ChargeValue(e.txtTNett) + ChargeValue(e.txtDNett) + vat, money);
    // mTotal and mLastTariff record what was applied; the tariff is kept upper-cased for the
    // comparison above.
    s.mTotal = ChargeValue(e.txtGTotal);
    s.mLastTariff = e.cboTippChrg.toUpper();
    return true;
}

void SetPartnerType(TicketEntry& e, bool isCustomer)
{
    e.txtPartner = isCustomer ? QStringLiteral("C") : QStringLiteral("S");
}

// The reference is upper-cased and looked up in Customers or Suppliers. For a customer the
// producer is also filled. When no row is found, the details and the message are cleared.
void ShowPartnerDetails(db::Database& d, TicketEntry& e, bool isCustomer)
{
    e.cboPartRef = e.cboPartRef.toUpper();
    std::optional<db::RowValues> row;
    if (isCustomer) {
        row = d.Row(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {e.cboPartRef});
        if (row) {
            e.txtPartDtls = partnerDetails(text(*row, "BName"), text(*row, "BContact"), text(*row, "BAdr1"),
                                           text(*row, "BPc"), text(*row, "BTel"), text(*row, "TxfrID"));
            fillProducer(e, *row);
        }
    } else {
        row = d.Row(QStringLiteral("SELECT * FROM Suppliers WHERE SupplierRef = ?"), {e.cboPartRef});
        if (row)
            e.txtPartDtls = partnerDetails(text(*row, "Name"), text(*row, "Contact"), text(*row, "Adr"),
                                           text(*row, "Pc"), text(*row, "Tel"), text(*row, "TxfrID"));
    }
    if (!row) {
        e.txtPartDtls.clear();
        e.txtMsg.clear();
        return;
    }
    // Every line break in the partner's message becomes a space so that it fits the one-line box.
    e.txtMsg = text(*row, "Msg")
                   .replace(QLatin1String("\r\n"), QLatin1String(" "))
                   .replace(QLatin1Char('\r'), QLatin1Char(' '))
                   .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void ApplyPartner(db::Database& d, const refdata::VATRates& rates, TicketEntry& e, TicketState& s, int listIndex, int supplierStart, int16_t tariffId)
{
    e.txtMsg.clear();
    // A reference starting with "==" clears the details and applies nothing else.
    if (e.cboPartRef.startsWith(QLatin1String("=="))) {
        e.txtPartDtls.clear();
        return;
    }
    // List entries below supplierStart are customers.
    const bool isCustomer = listIndex < supplierStart; // a reference typed in (-1) counts as a customer
    SetPartnerType(e, isCustomer);
    // Goods in first tries the tip history by partner; goods out, or no history, shows the
    // partner's own details.
    if (e.chkGoodsOut || !RecallTipHistory(d, e, s, QStringLiteral("C")))
        ShowPartnerDetails(d, e, isCustomer);
    // Clearing the remembered tariff makes ApplyTippingCharge's same-tariff check let the charge
    // be worked out again for the new partner.
    s.mLastTariff = QStringLiteral("==#-#-#-#");
    // A total the user typed is not replaced by the tariff's.
    if (!s.mTotalEdited)
        ApplyTippingCharge(d, rates, e, s, tariffId);
}

void RecallByLorry(db::Database& d, TicketEntry& e, TicketState& s)
{
    // The lorry history is recalled for goods in only.
    if (!e.chkGoodsOut)
        RecallTipHistory(d, e, s, QStringLiteral("L"));
}

// Fills an empty second weight from the lorry's latest history row, by the highest TR_ID. This is
// for goods in only, with a registration typed. It returns false when there is no history or the
// stored weight is zero or less.
bool RecallTare(db::Database& d, TicketEntry& e, TicketState& s)
{
    if (e.chkGoodsOut || !e.txt2ndWeight.trimmed().isEmpty() || e.cboRegNo.trimmed().isEmpty())
        return false;
    const auto row = d.Row(QStringLiteral("SELECT [2ndWeight] FROM Tip_History WHERE LorryReg = ? ORDER BY TR_ID DESC"),
                           {withoutBlanks(e.cboRegNo)});
    if (!row || number(*row, "2ndWeight") <= 0)
        return false;
    e.txt2ndWeight = weightShown(number(*row, "2ndWeight"));
    // The nett is worked out again unless the user typed it.
    if (!s.mNettEdited)
        CalcNettWeight(e, s);
    return true;
}

} // namespace weighbridge
