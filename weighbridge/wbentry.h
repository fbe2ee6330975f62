// The weighbridge entry: a load brought in over the weighbridge for a customer, priced by the
// band rates of the "#Global" weighbridge settings, and saved as a sales order row. The screen
// (frmWBEntry) holds its values in a WBEntry; these routines check, price and save it.
#pragma once

#include "core/records.h"
#include "refdata/customercache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace weighbridge {

// What the screen shows, box by box, as text.
struct WBEntry {
    QString txtBTicket; // the entry's own order row once saved; "" for a new entry
    QString cboCuRef;
    QString cboPrBand = QStringLiteral("A");
    QString cboSType;
    QString txtSDelDt;
    QString txtVReg;
    QString txtOp;
    QString cboSW; // waste code
    QString txtDesc;
    QString txtSTareWeight;
    QString txtSLadenWeight;
    QString txtSWasteWt;
    bool chkPaid = false;
    QString txtSFreeText;
    bool chkCharges = false;
    bool chkDocChrg = false;
    QString cboVATCd;
    QString txtNet;
    QString txtVAT;
    QString cboDCVatCd;
    QString txtDCNet;
    QString txtDCVAT;
    QString txtGT;
    // Not boxes: the stamp of the stored entry as this screen loaded or last saved it ("" for
    // none), so that a save can tell another station's change since, and that entry's ticket.
    QString storedStamp;
    int32_t storedTicket = 0;
};

// What a save stores of the entry, each value as the save reads its box, for telling whether
// the screen shows anything else than it showed: the customer, band, type, date, comments,
// weights in whole kilograms, waste code and description, vehicle, operator, the paid mark, and
// the charges (nothing while Charges is unticked; the document charge only while Doc Chrg is
// ticked). A box the screen only re-formats ("1500", "1,500") gives the same value.
QStringList EntryStoredValues(const WBEntry& e);

// The order type and status of an entry's row: a load already in, nothing left to deliver or
// collect.
inline const QString kWBEntryType = QStringLiteral("W");
inline constexpr int16_t kWBEntryStatus = 30;

// What an entry's So row holds: the entry's own values and its customer's details, the billing
// details stored again as the delivery's (an entry has one address); the rest of So is an
// order kind's the entry is not (core::OrderColumnClasses) and keeps its default.
struct EntryOrder {
    refdata::Customer customer; // an unknown reference: every detail empty
    QString ty = kWBEntryType;
    int32_t status = kWBEntryStatus;
    QString cuRef;
    int32_t exch = 0;
    QString excSkipType, cNotes, skipSNo;
    bool ddAdr = false, onRoad = false, smLorry = false;
    int32_t typesNo = 0;
    QString date; // the entry's date as typed
    QString notes; // the comments and waste details
    QString prBand;
    int64_t tareKg = 0, ladenKg = 0;
    bool paid = false;
    double paidAmt = 0;
    QString paidDate;
    int32_t pmtStatus = 0;
};
// The one declaration of the entry's So row, and the columns it leaves to the row's taking.
const core::RecordColumns<EntryOrder>& EntryOrderColumns();
const std::vector<core::UnboundColumn>& EntryOrderUnboundColumns();

// What the entry's routines read of the program's settings.
struct WBEntrySettings {
    QString station; // whose save lock a save takes
};
// The program's own (gStationID).
WBEntrySettings LoadedWBEntrySettings();


// "#,#": thousands separators, no decimals, "" for 0. "#,#.00": two decimals, "" for 0.
QString WeightText(double kg);
QString MoneyText(double amount);

// The net tipping charge of a waste weight (whole kg) at the band's rate per tonne of the waste
// record (fields 6, 7, 8 for bands A, B and C; any other band text is A): the part-tonne dropped
// when at or below the round-down threshold (field 10), else made a whole tonne when at or above
// the round-up threshold (field 11, 0 rounding every part-tonne up), the minimum weight (field 9)
// charged at least; weight times rate rounded half to even to pennies, per 1000 kg. 0 for no
// weight.
double TippingCharge(double wasteKg, const QString& band, const QString& wasteRecord);

// Waste weight of the tare and laden boxes: laden less tare, "" unless above 0.
QString WasteWeightText(const QString& tare, const QString& laden);

// The first failing check (1 customer, 2 type, 3 waste, 4 date empty or not a date, 5 weight,
// 6 unpaid load of a customer without an account) with its message; 0 and "" when the entry may
// be saved.
int16_t ValidateWBEntry(db::Database& d, const WBEntry& e, QString& message);

// What is said of the first reference or code of the entry (the customer's reference, the
// registration, the waste code, either VAT code) that holds an invisible or full-width character
// (core::LookAlikeRefusal); "" when none does. Each is stored as typed and looked up by it.
QString LookAlikeReferenceIn(const WBEntry& e);
// The boxes of those references and codes, by objectName, with their captions.
const std::vector<std::pair<const char*, const char*>>& WBEntryReferenceBoxes();

// Saves the entry into company database d under the settings' station's save lock, in one
// transaction: its own row when the ticket box holds a weighbridge entry, else the lowest
// retired row or a new one. The row gets the customer's
// details, type and status, date, weights, paid mark with the paid amount and payment status;
// the vehicle and operator their own row (SO_WBEntry); the waste line and the tipping and
// document charges replace any lines the row had. The customer's balance moves by what the
// entry owes now less what it owed as stored (the former customer's back when it changed).
// Refused, nothing written: a ticket box that holds no whole number (core::WholeTicketNumber),
// a reference or code holding an invisible or full-width character (RefusedTicket:
// LookAlikeReferenceIn),
// a number another station's order of any kind has taken since it was typed on a screen holding
// no loaded entry, or an order other than the entry a screen holds (TicketTaken), a ticket of
// another kind (RefusedTicket), a box naming no entry over one loaded (RefusedTicket: the screen
// asks before it saves that as a new entry), or an entry another station changed since this
// screen loaded it (ChangedElsewhere). A text longer
// than its column is refused by the database with the column's name. Returns the ticket
// number, which the caller puts into the ticket box, and sets e.storedStamp and e.storedTicket to
// the entry saved.
class RefusedTicket : public std::exception {
public:
    explicit RefusedTicket(QString message) : m_message(std::move(message)), m_bytes(m_message.toUtf8()) {}
    const char* what() const noexcept override { return m_bytes.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_bytes;
};
class ChangedElsewhere : public RefusedTicket {
public:
    using RefusedTicket::RefusedTicket;
};
class TicketTaken : public RefusedTicket {
public:
    using RefusedTicket::RefusedTicket;
};
int32_t SaveWBEntry(db::Database& d, const WBEntrySettings& settings, WBEntry& e);

// The stored weighbridge entry of that ticket as the screen shows it, its stamp set; nothing
// when the ticket holds no weighbridge entry.
std::optional<WBEntry> LoadWBEntry(db::Database& d, int32_t ticket);

// Why Auto found no tipping charge for the entry ("" when it found one): no waste weight, no
// waste chosen, or no rate per tonne for the price band.
QString NoChargeReason(double wasteKg, const QString& band, const QString& wasteRecord, bool wasteFound);

} // namespace weighbridge
