/*
 * Saves a weighbridge entry from the entry form as a sales order (So) of the weighbridge kind. The
 * order carries one SO_Waste line, one SO_WBEntry row and up to two SOItems charge lines, and
 * LoadWBEntry reads the entry back the same way. A stamp of all four tables is taken at load and
 * compared at save, so an entry changed by another station since its load is refused. SaveWBEntry
 * checks the ticket box and reference texts, then runs saveUnderLock under the station's system
 * lock and inside one transaction. Customer balances move by the change in what the order owes.
 * The file also holds the tipping charge calculation, the entry's validation codes, the display
 * formats and the reason shown when there is no charge.
 */
#include "weighbridge/wbentry.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/savelock.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "db/quoting.h"
#include "db/transaction.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/orderkind.h"
#include "refdata/paidstate.h"
#include "refdata/totals.h"
#include "refdata/vat.h"
#include "vb/vb.h"

#include <QStringList>
#include <cmath>
#include <iterator>
#include <vector>

using namespace core;

namespace weighbridge {

namespace {

// Wraps the text unchanged, unlike typed.
vb::Variant v(const QString& text)
{
    return vb::Variant(text);
}

// A text typed on the screen as a save stores it.
vb::Variant typed(const QString& text)
{
    return vb::Variant(StorableText(text));
}

const QString kTippingLinePrefix = QStringLiteral("Tipping: ");
const QString kDocChargeLine = QStringLiteral("Document charge");
using refdata::kPmtOutstanding;
using refdata::kPmtPaid;

// Splits the record at ";" and reads field number field. A field past the end reads as 0, so "1;A"
// gives 0 for field 6.
double recordField(const QString& record, int field)
{
    const QStringList parts = record.split(QLatin1Char(';'));
    return field < parts.size() ? vb::Val(parts[field]) : 0.0;
}

// Thousands commas are removed before parsing, so "12,340" reads as 12340.
double weightOf(const QString& text)
{
    QString t = text;
    return vb::Val(t.remove(QLatin1Char(',')));
}

// The entry's date when the box holds one, else today; as a row's Date text.
QString entryDate(const QString& text)
{
    const auto serial = text.trimmed().isEmpty() ? std::nullopt : vb::ParseDate(text.trimmed());
    // std::floor drops any time of day. A blank box, or a text that is no date, gives today's
    // date.
    return vb::FormatDate(serial ? std::floor(*serial) : vb::Today(), QStringLiteral("dd/MM/yyyy"));
}

// The VAT rate a line of the entry stores: the company's own, as the station's VAT list shows it
// (to pennies of a percent).
double vatRate(db::Database& d, const QString& code)
{
    // Rounded to 2 decimals, so the stored rate matches the one the VAT list shows.
    return vb::Round(refdata::GetVATRate(d, code), 2);
}

// What the entry's row and lines hold, for telling another station's save since the load.
QString entryStamp(db::Database& d, int32_t ticket)
{
    // Covers all four tables the save writes. LoadWBEntry keeps this stamp, and saveUnderLock
    // compares it with a fresh one, so a change by another station to any of them refuses the
    // save.
    return StoredStamp(d,
                       {QStringLiteral("SELECT * FROM So WHERE SoNo = ?"),
                        QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo"),
                        QStringLiteral("SELECT * FROM SO_Waste WHERE SoNo = ? ORDER BY LineNo"),
                        QStringLiteral("SELECT * FROM SO_WBEntry WHERE SoNo = ?")},
                       {vb::Variant(ticket)});
}

int32_t saveUnderLock(db::Database& d, WBEntry& e)
{
    // The number the ticket box asks for. A value of 0 or less names no existing order, so the
    // checks below are skipped.
    const int32_t asked = core::WholeTicketNumber(e.txtBTicket).value_or(0);
    QString formerCustomer;
    double formerBooked = 0;
    if (asked > 0) {
        // Only the entry's own row is written again: an order of another kind keeps what it holds.
        const auto row = d.Row(QStringLiteral("SELECT Ty, Cleared, Active, CuRef FROM So WHERE SoNo = ?"), {vb::Variant(asked)});
        // A row marked Cleared "Y" with Active 0 counts as free. It passes none of the ownership,
        // kind or stamp checks, and formerBooked stays 0 for it.
        const bool retired = row && (*row)["Cleared"].toString().trimmed() == QLatin1String("Y") && (*row)["Active"].toLong() == 0;
        if (row && !retired) {
            // A screen holding no loaded entry never loaded this order, whatever its kind: the
            // number was typed ahead and another station's order has taken it since. One holding
            // another entry never writes over this order either.
            if (e.storedStamp.isEmpty() || e.storedTicket != asked)
                throw TicketTaken(core::TicketHoldsAnotherOrder(asked));
            // Any refusal text from OrderKindRefusal means the order belongs to another form.
            if (!refdata::OrderKindRefusal(d, refdata::OrderForm::WBEntry, asked).empty())
                throw RefusedTicket(QStringLiteral("Ticket %1 is not a Weigh Bridge Entry and cannot be saved over").arg(asked));
            // A stamp that differs from the one taken at load means the stored entry changed after
            // this screen read it.
            if (entryStamp(d, asked) != e.storedStamp)
                throw ChangedElsewhere(ChangedElsewhereMessage(QStringLiteral("Ticket %1").arg(asked)));
            formerCustomer = (*row)["CuRef"].toString();
            // Read before anything is rewritten, so the customer balance can later move by the
            // difference alone.
            formerBooked = refdata::OrderOwed(d, asked);
        }
    }
    // A screen holding a stored entry saves over that entry only: another number holding no order
    // is no new entry unless the screen has asked (and then it holds no stored entry).
    if (!e.storedStamp.isEmpty() && e.storedTicket != asked)
        throw RefusedTicket(QStringLiteral("The ticket box does not name the order on screen (ticket %1), so it was not saved.")
                                .arg(e.storedTicket));
    // Opens the order row for the asked number or for a new one. The row's SoNo, read below, is
    // the ticket number this save writes under.
    OrderRow order = TakeOrderRow(d, asked, entryDate(e.txtSDelDt));
    db::Recordset& rs = *order.rs;
    if (order.existing) {
        // The entry's own row is edited afresh, without the time stamp: it is stamped below only
        // when the save changes what is stored.
        rs.CancelUpdate();
        rs.Edit();
    }

    const QString customer = e.cboCuRef.trimmed();
    EntryOrder row;
    // An unknown reference leaves the customer's details empty.
    row.customer = refdata::ReadCustomer(d, customer).value_or(refdata::Customer());
    row.cuRef = customer;
    row.typesNo = refdata::GetTypeNo(d, e.cboSType.trimmed());
    row.date = e.txtSDelDt;
    row.notes = e.txtSFreeText;
    row.prBand = e.cboPrBand;
    // Weights are rounded to whole kilograms, so "8,200.6" is stored as 8201.
    row.tareKg = std::llround(weightOf(e.txtSTareWeight));
    row.ladenKg = std::llround(weightOf(e.txtSLadenWeight));
    const int32_t ticket = int32_t(rs["SoNo"].toLong());

    // The waste line, the vehicle and the charge lines take the place of whatever the row held
    // before; each written as it was stored stays as it was. Each charge's VAT is worked out
    // here from its net and code, whatever the VAT box was left showing: a code chosen after the
    // net was typed must not store a line of that code without its VAT.
    const QString code = StorableText(e.cboVATCd);
    const double rate = vatRate(d, code);
    // The net counts only when charges are ticked. The VAT is still worked out, giving the waste
    // line a consistent VAT amount of whatever the net is.
    const double net = e.chkCharges ? ValMoney(e.txtNet) : 0;
    const double vat = refdata::LineVAT(net, rate);
    // Writes the single waste line with LineNo 1. Per is stored as Null and the weight as whole
    // kilograms.
    WriteTicketRows(d, QStringLiteral("SO_Waste"), QStringLiteral("LineNo"), ticket, 1, [&](db::Recordset& w, int) {
        w["LineNo"] = vb::Variant(1);
        w["Code"] = typed(e.cboSW.trimmed());
        w["Desc"] = typed(e.txtDesc);
        w["Per"] = vb::Variant::null();
        w["Wt"] = vb::Variant(int64_t(std::llround(weightOf(e.txtSWasteWt))));
        w["Net"] = vb::Variant(net);
        w["VATCd"] = v(code);
        w["VATRate"] = vb::Variant(rate);
        w["VATAmt"] = vb::Variant(vat);
    });
    WriteTicketRows(d, QStringLiteral("SO_WBEntry"), QStringLiteral("SoNo"), ticket, 1, [&](db::Recordset& wb, int) {
        wb["VReg"] = typed(e.txtVReg.trimmed());
        wb["Operator"] = typed(e.txtOp.trimmed());
    });
    // The entry's charges as its price lines: the tipping charge, then the document charge.
    std::vector<StoredPriceLine> charges;
    // Each price line's VAT is worked out from its own net and rate.
    auto charge = [&](const QString& description, double lineNet, const QString& lineCode, double lineRate) {
        charges.push_back({.type = kWBEntryType, .description = description, .net = lineNet, .vatCd = lineCode,
                           .vatRate = lineRate, .vatAmt = refdata::LineVAT(lineNet, lineRate)});
    };
    // A zero net writes no tipping line. The document charge needs both ticks and a non-zero net,
    // so there are 0, 1 or 2 lines. When both are written, the tipping line is item 1.
    if (e.chkCharges && net != 0)
        charge(kTippingLinePrefix + e.cboSW.trimmed() + QStringLiteral(" ") + e.txtDesc.trimmed(), net, code, rate);
    const QString docCode = StorableText(e.cboDCVatCd);
    const double docNet = ValMoney(e.txtDCNet);
    if (e.chkCharges && e.chkDocChrg && docNet != 0)
        charge(kDocChargeLine, docNet, docCode, vatRate(d, docCode));
    double total = 0;
    // n counts from 1, which is why the charge at index n - 1 is used and given ItemNo n.
    WriteOrderLines(d, ticket, int(charges.size()), [&](db::Recordset& line, int n) {
        StoredPriceLine& c = charges[size_t(n - 1)];
        c.itemNo = n;
        WriteRecord(line, c, StoredPriceLineColumns());
        total += c.net + c.vatAmt;
    });

    // A paid load is paid in full on its day; an unpaid one owes its charges.
    row.paid = e.chkPaid;
    // A paid entry records its line total, VAT included. A net of 100 with 20 VAT plus a document
    // charge of 10 with 2 VAT gives 132.00.
    row.paidAmt = e.chkPaid ? vb::Round(total, 2) : 0.0;
    row.paidDate = e.chkPaid ? entryDate(e.txtSDelDt) : QString();
    row.pmtStatus = e.chkPaid ? kPmtPaid : kPmtOutstanding;
    WriteRecord(rs, row, EntryOrderColumns());
    rs.Update();
    // Runs after Update, because it works on the stored row.
    refdata::SettlePaidState(d, ticket);

    // Read after the lines are written, so it reflects what this save stored.
    const double booked = refdata::OrderOwed(d, ticket);
    // Same customer, or a new order, moves the balance by the rounded change: a booked amount of
    // 120.50 over a former 100 adds 20.50. A changed customer has the whole former amount taken
    // off the old customer's balance and the whole new amount put on the new one's.
    if (formerCustomer.compare(customer, Qt::CaseInsensitive) == 0 || !order.existing) {
        const double change = vb::Round(booked - formerBooked, 2);
        if (change != 0)
            refdata::AdjustCustomerBalance(d, customer, change);
    } else {
        if (formerBooked != 0)
            refdata::AdjustCustomerBalance(d, formerCustomer, -formerBooked);
        if (booked != 0)
            refdata::AdjustCustomerBalance(d, customer, booked);
    }
    // Saved as it was stored, the entry keeps its time stamp too.
    if (order.existing && entryStamp(d, ticket) != e.storedStamp)
        d.Execute(QStringLiteral("UPDATE So SET Updated = ? WHERE SoNo = ?"), {vb::Variant::fromDate(vb::Now()), vb::Variant(ticket)});
    // Taken after the Updated stamp is written, so the next save of this screen compares against
    // what is actually stored.
    e.storedStamp = entryStamp(d, ticket);
    e.storedTicket = ticket;
    return ticket;
}

} // namespace

// Built once on first call. It maps EntryOrder fields to So columns, followed by 21 customer
// columns: 12 billing columns and 9 delivery columns filled from the same billing fields.
const core::RecordColumns<EntryOrder>& EntryOrderColumns()
{
    using E = EntryOrder;
    // The customer's details, the billing side stored again as the delivery's.
    using C = refdata::Customer;
    static const core::RecordColumns<EntryOrder> columns = [] {
        core::RecordColumns<EntryOrder> c = {
            {"Ty", &E::ty}, {"Status", &E::status}, {"CuRef", &E::cuRef}, {"Exch", &E::exch},
            {"ExcSkipType", &E::excSkipType}, {"DDAdr", &E::ddAdr}, {"CNotes", &E::cNotes},
            {"TypesNo", &E::typesNo}, {"SkipSNo", &E::skipSNo}, {"OnRoad", &E::onRoad}, {"SmLorry", &E::smLorry},
            {"DDate", &E::date}, {"DNotes", &E::notes}, {"PrBand", &E::prBand},
            {"TWt", &E::tareKg}, {"Lwt", &E::ladenKg},
            {"Paid", &E::paid}, {"PaidAmt", &E::paidAmt}, {"PaidDate", &E::paidDate}, {"PmtStatus", &E::pmtStatus},
        };
        struct FromCustomer {
            const char* column;
            QString C::*field;
            core::StoredAs stored;
        };
        // Static, so the captureless accessor below can still look up entry n after this
        // initialiser has returned.
        static const FromCustomer fromCustomer[] = {
            {"BContact", &C::bContact, core::StoredAs::Text}, {"BName", &C::bName, core::StoredAs::Text},
            {"BPc", &C::bPC, core::StoredAs::Text},           {"BPcFind", &C::bPCFind, core::StoredAs::Text},
            {"BA2Z", &C::bA2Z, core::StoredAs::Text},         {"BDist", &C::bDist, core::StoredAs::Number},
            {"BAdr", &C::bAdr, core::StoredAs::Text},         {"BTel", &C::bTel, core::StoredAs::Text},
            {"BTelFind", &C::bTelFind, core::StoredAs::Text}, {"BFax", &C::bFax, core::StoredAs::Text},
            {"BMob", &C::bMob, core::StoredAs::Text},         {"BMobFind", &C::bMobFind, core::StoredAs::Text},
            {"DContact", &C::bContact, core::StoredAs::Text}, {"DName", &C::bName, core::StoredAs::Text},
            {"DPc", &C::bPC, core::StoredAs::Text},           {"DA2Z", &C::bA2Z, core::StoredAs::Text},
            {"DDist", &C::bDist, core::StoredAs::Number},     {"DAdr", &C::bAdr, core::StoredAs::Text},
            {"DTel", &C::bTel, core::StoredAs::Text},         {"DFax", &C::bFax, core::StoredAs::Text},
            {"DMob", &C::bMob, core::StoredAs::Text},
        };
        // index passes i back to the accessor as n, which selects the customer field for that
        // column.
        for (size_t i = 0; i < std::size(fromCustomer); ++i)
            c.push_back({.column = fromCustomer[i].column,
                         .field = [](E& row, int n) -> QString& { return row.customer.*fromCustomer[size_t(n)].field; },
                         .index = int(i),
                         .stored = fromCustomer[i].stored});
        return c;
    }();
    return columns;
}

// Lists the So columns that EntryOrderColumns leaves out, each with the place where its value is
// set.
const std::vector<core::UnboundColumn>& EntryOrderUnboundColumns()
{
    static const std::vector<core::UnboundColumn> columns = {
        {"SoNo", "the ticket number, the counter's to give or a retired row's"},
        {"Date", "the order date, set when the row is taken (core::TakeOrderRow)"},
        {"Active", "the live ticket mark, set when the row is taken"},
        {"Cleared", "blanked when a retired row is taken"},
        {"Created", "stamped when the row is taken"},
        {"Updated", "stamped when the row is taken again"},
    };
    return columns;
}

QString WeightText(double kg)
{
    // 0 shows blank. Any other weight is shown with a thousands separator and no decimals.
    return kg == 0 ? QString() : vb::Format(kg, QStringLiteral("#,#"));
}

QString MoneyText(double amount)
{
    // 0 shows blank. Any other amount is shown with a thousands separator and two decimals.
    return amount == 0 ? QString() : vb::Format(amount, QStringLiteral("#,#.00"));
}

// Whole kilograms are charged, in part-tonnes rounded by the record's thresholds, with a minimum
// chargeable weight. With 2350.7 kg, band "B" and a sellB of 40, a round-down of 100 and a
// round-up of 600: part 350 stays, so 2350 kg costs Round(2350 × 40, 2) / 1000 = 94. A part of 650
// would become a full 1000 kg, and a part of 80 would become 0.
double TippingCharge(double wasteKg, const QString& band, const QString& wasteRecord)
{
    const double w = std::floor(wasteKg);
    if (w <= 0)
        return 0;
    // Fields 6, 7 and 8 are kWiSellA, kWiSellB and kWiSellC. Any band other than "B" or "C", blank
    // included, uses A.
    const int rateField = band == QLatin1String("B") ? 7 : band == QLatin1String("C") ? 8 : 6;
    const double rate = recordField(wasteRecord, rateField);
    // Fields 9, 10 and 11 are kWiSellMnW, kWiSellRD and kWiSellRU. A missing field reads as 0, so
    // a round-up of 0 lifts any part left after round-down to a full tonne.
    const double minimum = recordField(wasteRecord, 9);
    const double roundDown = recordField(wasteRecord, 10);
    const double roundUp = recordField(wasteRecord, 11);
    double part = std::fmod(w, 1000.0);
    const double tonnes = w - part;
    if (part > 0) {
        if (part <= roundDown)
            part = 0;
        if (part > 0 && part >= roundUp)
            part = 1000;
    }
    double chargeable = tonnes + part;
    // The minimum is a weight in kilograms, applied after rounding.
    if (chargeable < minimum)
        chargeable = minimum;
    return vb::Round(chargeable * rate, 2) / 1000.0;
}

QString WasteWeightText(const QString& tare, const QString& laden)
{
    // Laden minus tare. A result of 0 or less shows blank.
    const double kg = ValMoney(laden) - ValMoney(tare);
    return kg > 0 ? WeightText(kg) : QString();
}

int16_t ValidateWBEntry(db::Database& d, const WBEntry& e, QString& message)
{
    struct Check {
        bool failing;
        QString text;
    };
    const QString date = e.txtSDelDt.trimmed();
    // A charged, non-zero, unpaid entry is allowed only for an account customer.
    const bool unpaid = e.chkCharges && ValMoney(e.txtGT) != 0 && !e.chkPaid;
    const Check checks[] = {
        {e.cboCuRef.trimmed().isEmpty(), QStringLiteral("Customer Reference is Blank")},
        {e.cboSType.trimmed().isEmpty(), QStringLiteral("Type (Skip / Container) is Blank")},
        {e.cboSW.trimmed().isEmpty(), QStringLiteral("Waste Reference Code is Blank")},
        {date.isEmpty(), QStringLiteral("Date is Blank")},
        {!vb::IsDate(date), date + QStringLiteral(" is not a date !")},
        {e.txtSWasteWt.trimmed().isEmpty(), QStringLiteral("Waste Weight is Zero")},
        {unpaid && !refdata::GetCustomerAccount(d, e.cboCuRef.trimmed()), QStringLiteral("Non Account Customer, Order MUST be Set to Paid!")},
    };
    // Codes 1 to 6; a date that cannot be is refused under the date's code.
    static const int16_t codes[] = {1, 2, 3, 4, 4, 5, 6};
    // The first failing check sets message and its code. A blank date therefore reports "Date is
    // Blank", never " is not a date !". When all checks pass, 0 is returned and message is
    // cleared.
    for (size_t i = 0; i < std::size(checks); ++i)
        if (checks[i].failing) {
            message = checks[i].text;
            return codes[i];
        }
    message.clear();
    return 0;
}

const std::vector<std::pair<const char*, const char*>>& WBEntryReferenceBoxes()
{
    // The order and length of this list must match the texts array in LookAlikeReferenceIn, which
    // borrows its box names by position.
    static const std::vector<std::pair<const char*, const char*>> boxes = {
        {"cboCuRef", "Customer Reference"}, {"txtVReg", "Registration"}, {"cboSW_0", "Waste Code"},
        {"cboVATCd", "VAT Code"},           {"cboDCVatCd", "VAT Code"},
    };
    return boxes;
}

QString LookAlikeReferenceIn(const WBEntry& e)
{
    // Checks the texts as a save would store them. The first box with look-alike characters gives
    // the refusal, and none gives "".
    const QString* texts[] = {&e.cboCuRef, &e.txtVReg, &e.cboSW, &e.cboVATCd, &e.cboDCVatCd};
    for (size_t i = 0; i < std::size(texts); ++i)
        if (core::HasLookAlikeCharacters(core::StorableText(*texts[i])))
            return core::LookAlikeRefusal(QString::fromLatin1(WBEntryReferenceBoxes()[i].second));
    return QString();
}

int32_t SaveWBEntry(db::Database& d, const WBEntrySettings& settings, WBEntry& e)
{
    // Read loosely, the box would save a new entry ("-9") or over another ("9 OR 1=1").
    if (!core::WholeTicketNumber(e.txtBTicket))
        throw RefusedTicket(core::NotAWholeTicketNumber());
    if (const QString refusal = LookAlikeReferenceIn(e); !refusal.isEmpty())
        throw RefusedTicket(refusal);
    // The save works on a copy, and e receives the new stamp only after Commit. A save that throws
    // leaves e as it was.
    WBEntry saved = e;
    // The station's system lock is taken before the transaction opens, and both stay held until
    // this function returns.
    SystemLockScope lock(d, settings.station);
    db::Transaction tx(d);
    const int32_t ticket = saveUnderLock(d, saved);
    tx.Commit();
    e.storedStamp = saved.storedStamp;
    e.storedTicket = saved.storedTicket;
    return ticket;
}

WBEntrySettings LoadedWBEntrySettings()
{
    return {gStationID};
}

std::optional<WBEntry> LoadWBEntry(db::Database& d, int32_t ticket)
{
    // Only an order of the weighbridge kind loads. Any other order, or no row, gives nullopt.
    const auto so = d.Row(QStringLiteral("SELECT * FROM So WHERE SoNo = ? AND Ty = ?"), {vb::Variant(ticket), v(kWBEntryType)});
    if (!so)
        return std::nullopt;
    auto text = [](const db::RowValues& row, const char* column) { return row.Text(QString::fromLatin1(column)); };
    const EntryOrder row = ReadRecord(*so, EntryOrderColumns());
    WBEntry e;
    e.txtBTicket = QString::number(ticket);
    e.cboCuRef = row.cuRef;
    e.cboPrBand = row.prBand;
    e.cboSType = refdata::GetTypeDesc(d, row.typesNo);
    e.txtSDelDt = row.date;
    e.txtSTareWeight = WeightText(double(row.tareKg));
    e.txtSLadenWeight = WeightText(double(row.ladenKg));
    e.chkPaid = row.paid;
    e.txtSFreeText = row.notes;
    // A missing SO_WBEntry row leaves the registration and operator blank.
    if (const auto wb = d.Row(QStringLiteral("SELECT VReg, Operator FROM SO_WBEntry WHERE SoNo = ?"), {vb::Variant(ticket)})) {
        e.txtVReg = text(*wb, "VReg");
        e.txtOp = text(*wb, "Operator");
    }
    double net = 0, vat = 0, docNet = 0, docVat = 0;
    // Reads the first waste line by LineNo.
    if (const auto w = d.Row(QStringLiteral("SELECT * FROM SO_Waste WHERE SoNo = ? ORDER BY LineNo"), {vb::Variant(ticket)})) {
        e.cboSW = text(*w, "Code");
        e.txtDesc = text(*w, "Desc");
        e.txtSWasteWt = WeightText((*w)["Wt"].toDouble());
        e.cboVATCd = text(*w, "VATCd");
        net = (*w)["Net"].toDouble();
        vat = (*w)["VATAmt"].toDouble();
    }
    auto items = d.OpenRecordset(QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo"), {vb::Variant(ticket)});
    for (; !items->Eof(); items->MoveNext()) {
        // Any stored price line means charges were ticked. The document charge is recognised only
        // by the exact description saveUnderLock gives it.
        e.chkCharges = true;
        if ((*items)["Description"].toString() == kDocChargeLine) {
            e.chkDocChrg = true;
            e.cboDCVatCd = (*items)["VATCd"].toString();
            docNet = (*items)["Net"].toDouble();
            docVat = (*items)["VATAmt"].toDouble();
        }
    }
    e.txtNet = MoneyText(net);
    e.txtVAT = MoneyText(vat);
    e.txtDCNet = MoneyText(docNet);
    e.txtDCVAT = MoneyText(docVat);
    // The grand total is rebuilt from the stored nets and VAT amounts.
    e.txtGT = MoneyText(net + vat + docNet + docVat);
    // Kept for saveUnderLock, which refuses the save if any of the four tables has changed since.
    e.storedStamp = entryStamp(d, ticket);
    e.storedTicket = ticket;
    return e;
}

// Lists the values a save would store, normalised the same way: texts as StorableText, weights as
// whole kilograms, money to two decimals. Nets count only when their ticks are set, and the
// document VAT code is blank when the document net is 0.
QStringList EntryStoredValues(const WBEntry& e)
{
    auto kg = [](const QString& box) { return QString::number(std::llround(weightOf(box))); };
    auto money = [](double amount) { return QString::number(vb::Round(amount, 2), 'f', 2); };
    const double net = e.chkCharges ? ValMoney(e.txtNet) : 0;
    const double docNet = e.chkCharges && e.chkDocChrg ? ValMoney(e.txtDCNet) : 0;
    return {StorableText(e.cboCuRef.trimmed()), e.cboPrBand, e.cboSType.trimmed(), StorableText(e.txtSDelDt),
            StorableText(e.txtSFreeText), kg(e.txtSTareWeight), kg(e.txtSLadenWeight), kg(e.txtSWasteWt),
            StorableText(e.cboSW.trimmed()), StorableText(e.txtDesc), StorableText(e.txtVReg.trimmed()),
            StorableText(e.txtOp.trimmed()), e.chkPaid ? QStringLiteral("1") : QStringLiteral("0"), money(net),
            StorableText(e.cboVATCd), money(docNet), docNet != 0 ? StorableText(e.cboDCVatCd) : QString()};
}

// Reasons are checked in order: no weight, an unknown code, then a zero charge. A band other than
// "B" or "C" is reported as "A", as TippingCharge reads it. A non-zero charge gives "".
QString NoChargeReason(double wasteKg, const QString& band, const QString& wasteRecord, bool wasteFound)
{
    if (std::floor(wasteKg) <= 0)
        return QStringLiteral("No charge: there is no waste weight to charge.");
    if (!wasteFound)
        return QStringLiteral("No charge: the waste code is not in the waste list.");
    const QString letter = band == QLatin1String("B") || band == QLatin1String("C") ? band : QStringLiteral("A");
    if (TippingCharge(wasteKg, band, wasteRecord) == 0)
        return QStringLiteral("No charge: no rate per tonne is set for price band %1 (weighbridge settings).").arg(letter);
    return QString();
}

} // namespace weighbridge
