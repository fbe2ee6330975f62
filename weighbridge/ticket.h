// The weighbridge ticket (table Tipping) as the ticket screen holds it, and the routines that
// move it between the screen and the row: save with its weight audit rows, the partner's
// balance and the tip history; load with the audit texts and the partner's balance; the nett
// weight; delete. They work on TicketEntry, the screen's values under the names of their
// controls, so they run and are tested without widgets.
#pragma once

#include "core/records.h"
#include "refdata/vat.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace weighbridge {

// What the entry area of the ticket screen shows, each under its control's name.
struct TicketEntry {
    QString lblTicketNo = QStringLiteral("New"); // the ticket number, "New" for a ticket not on file
    QString txtDate; // "dd/mm/yyyy"
    bool chkGoodsOut = false; // goods out ("O"), else goods in ("I")
    QString txtPartner = QStringLiteral("C"); // partner type: "C" customer, "S" supplier
    QString cboPartRef; // a customer's CuRef or a supplier's SupplierRef
    QString txtPartDtls; // the one-line partner details
    QString txtProducer; // producer's registration or licence number
    QString txtProdPC; // producer's postcode
    QString cboRegNo; // lorry registration
    QString txtCarrier;
    QString txtCarrierDtls;
    QString txtConsignment;
    bool optSingle = false; // single load
    bool optMultiple = false; // multiple loads
    QString cboLocation;
    QString txtComments;
    QString cboMatCode; // EWC code
    QString txtMatDesc; // waste description (may hold line breaks)
    bool txtHaz = false; // the "Hazardous" marker is showing
    QString txtHazard; // hazard codes, ", "-separated
    QString cboPhysForm;
    QString cboDisposal;
    bool optKg = true; // kilograms, else cubic yards
    QString txt1stWeight;
    QString txt2ndWeight;
    QString txtNettWeight;
    QString cboTippChrg; // the tariff's Ref
    int cboTippChrgIndex = -1; // its position in the tariff list, -1 for none
    QString txtTipChrgDesc;
    QString txtTNett; // tipping charge, net
    QString txtDocDesc;
    QString txtDNett; // document charge, net
    QString txtVAT;
    QString txtGTotal;
    QString cboDisposalSite;
    QString cboDisposalSiteTag; // the chosen site's licence number
    QString txtMsg; // the reminder line: the partner's message, or what a save reported
};

// Each field of the ticket, the Tipping column it is read from and written to, and the control
// that shows it: the one list the load, the save and the screen's binding go by. The screen
// shows by hand only what no box holds as text: the units, the tariff and the site's licence.
const core::RecordColumns<TicketEntry>& TicketColumns();
// The Tipping columns no field is read from or written to as it stands, each with why.
const std::vector<core::UnboundColumn>& TicketUnboundColumns();

// A control of TicketColumns whose change is no edit of the ticket, and why.
struct NotAnEdit {
    const char* control;
    const char* reason;
};
const std::vector<NotAnEdit>& TicketControlsNotEdits();
// The controls whose change the screen's unsaved-changes question counts, by name: every
// control of TicketColumns that TicketControlsNotEdits does not list, and the tariff list, so a
// box added to the declaration is watched unless declared otherwise.
QStringList TicketEditControls();

// What the screen keeps beside its boxes.
struct TicketState {
    double mNettWeight = 0; // nett weight last worked out or loaded
    double mTotal = 0; // total last worked out or loaded
    bool mNettEdited = false; // nett typed by hand: CalcNettWeight is not run
    bool mTotalEdited = false; // total typed by hand: the charge is not worked out again
    QString mTipInChrg; // tariff list position last saved with goods in
    QString mTipOutChrg; // ... with goods out
    QString mLastMatCode; // waste code the history recall filled last
    QString mLastTariff; // the tariff text (upper case) at the last charge calculation
    QString mStoredStamp; // the stored ticket as loaded or last saved ("" for a new one)
};

// A weight box: every "," removed, then the leading number ("12,340" is 12340).
double WeightValue(const QString& text);
// A charge box: "£", "$" and "," ignored, then the leading number ("1,200.00" is 1200).
double ChargeValue(const QString& text);
// The tipping charge, document charge and VAT of the entry added up.
double EntryCharges(const TicketEntry& e);

// Works the nett weight out of the two weights, swapping them when the second is the larger;
// each box shows its weight as "0,00", or nothing when not above 0. Sets mNettWeight.
void CalcNettWeight(TicketEntry& e, TicketState& s);

// The columns of the ticket's line in the ticket list: No, Date, I / O, Comp., Reg No.,
// Disposal Site, EWC Codes, Description, 1st Wt., 2nd Wt., Nett, Cost, Company.
QStringList TicketListColumns(const TicketEntry& e, int32_t ticketNo);

struct SaveResult {
    int32_t ticketNo = 0; // 0 when nothing was saved
    std::optional<QString> message; // for the message line when a balance was moved ("" when all went well)
    QStringList listColumns; // the ticket's line in the ticket list
    // Refused, nothing written: another station changed the ticket since it was loaded; the
    // question that offers to load it again.
    std::optional<QString> changedElsewhere;
};

// Saves the entry under station's save lock on d, in one transaction: the Tipping row (added for
// "New") with its VAT worked out again (RepriceTicketVAT), an audit row for each weight keyed in
// or changed, the partners' balances moved by the change in charges (the old partner back and
// the new one on when the partner changed), the tariff position of the direction, and the tip
// history. A ticket saved as it was stored writes nothing: no time stamp, no tip history. Nothing
// is saved when both weights, the partner and the registration are all empty (ticketNo 0), nor
// over a ticket another station changed since it was loaded (changedElsewhere). A text longer
// than its column is refused by the database with the column's name. Sets mStoredStamp to the
// ticket saved. A reference or code holding an invisible or full-width character (the partner,
// the registration, the waste code, the disposal site) is refused (core::Refused), nothing written.
SaveResult SaveTicket(db::Database& d, const QString& station, const TicketEntry& e, TicketState& s);

// The VAT of the entry's tipping and document charges as they stand, each to pennies at the VAT
// code of its tariff (the tariff of the entry's Ref), and with withTotal the total with it; the
// save stores this VAT, so a charge typed over never keeps the VAT of another. False (nothing
// changed) when no tariff has the Ref: there is no code to work from, and the VAT shown stands.
bool RepriceTicketVAT(db::Database& d, TicketEntry& e, bool withTotal);

struct LoadedTicket {
    TicketEntry entry;
    QString txt1stWeightTip; // weight-audit texts
    QString txt2ndWeightTip;
    QString txtHazardTip; // " Hazards: <codes> "
    QString cboDisposalSiteTip; // "License No: <licence>", or ""
    QString txtBal; // "£ <balance>", or "" for a balance of 0 or a partner not on file
};

// The ticket of that number as the screen shows it, the partner's message in txtMsg; nothing
// when there is no such ticket. Sets mNettWeight, mTotal and mStoredStamp.
std::optional<LoadedTicket> LoadTicket(db::Database& d, int32_t ticketNo, TicketState& s);

// "<Bal>~<Msg without "~">" of a partner; "~~~~" when not on file.
QString GetCustomerBalMsg(db::Database& d, const QString& cuRef);
QString GetSupplierBalMsg(db::Database& d, const QString& supplierRef);

// Deletes a ticket and takes its charges off its partner's balance, in one transaction. An
// invoiced ticket (InvNo 1 or more) is refused: the answer then says why; "" when deleted.
QString DeleteTicket(db::Database& d, const QString& station, int32_t ticketNo);

// The charges of the tariff (band A) for the entry's nett weight: the tipping and document
// charges with their descriptions, the VAT of each at its own VAT code's rate, and the total,
// shown as "0.00". Runs for a new ticket, or when the tariff text differs from mLastTariff;
// fills the waste code, marker and description from the tariff when both are empty. False
// (nothing changed) when it did not run or no tariff has the number.
bool ApplyTippingCharge(db::Database& d, const refdata::VATRates& rates, TicketEntry& e, TicketState& s, int16_t tariffId);

// Partner type on screen: "C" for a customer, "S" for a supplier.
void SetPartnerType(TicketEntry& e, bool isCustomer);
// The partner's details from its Customers or Suppliers row, the producer's licence, postcode
// and consignment prefix for a customer, and its message in the reminder line; a partner not on
// file empties the details and the line.
void ShowPartnerDetails(db::Database& d, TicketEntry& e, bool isCustomer);
// A partner picked from the list at listIndex (customers come before supplierStart): its type,
// then for goods in the tip history (else its details), then the charge of tariffId at the rates
// given unless the total was typed over.
void ApplyPartner(db::Database& d, const refdata::VATRates& rates, TicketEntry& e, TicketState& s, int listIndex, int supplierStart, int16_t tariffId);

// ---- Partner balance and weight audit ----------------------------------------------------------

// Adds amount to the balance of the customer (table "Customers", by CuRef) or supplier
// ("Suppliers", by SupplierRef) and stamps Upd, in one UPDATE. "" when done; otherwise
// "Invalid Table, '<table>'" or "Missing Reference, '<ref>' in Table, '<table>' !".
QString UpdateBalance(db::Database& d, const QString& table, const QString& reference, double amount);

// Adds a WAudit row (now, type, weight, ticket) and returns its ID.
int32_t SaveWeightAudit(db::Database& d, const QString& type, int32_t weight, int32_t ticketNo);
// " Manual: Mon 03/02/2025 14:05:09 : 12340 Kg " ("Auto" for type "A"); " No Audit Details "
// for 0, " No Audit Details (ID: <n>) " for a number without a row.
QString WeightAuditText(db::Database& d, int32_t auditID);

// ---- Tip history -------------------------------------------------------------------------------

// Writes the Tip_History row of the entry's partner, lorry (without blanks) and waste code, found
// without regard to letter case on both backends (added when there is none; Count raised by 1),
// with the values on screen and the ticket number.
void UpdateTipHistory(db::Database& d, const TicketEntry& e, int32_t ticketNo);

// Fills the entry's empty fields from the newest Tip_History row of its partner ("C") or lorry
// (any other mode), then the customer's details and the waste description; false when there
// is no row (nothing changes then).
bool RecallTipHistory(db::Database& d, TicketEntry& e, TicketState& s, const QString& mode);
// For goods in, RecallTipHistory by lorry; nothing for goods out.
void RecallByLorry(db::Database& d, TicketEntry& e, TicketState& s);
// The lorry's tare for goods in (the "Get Tare" switch): an empty second weight takes the second
// weight of the newest tip history of the lorry, and the nett weight is worked out again. False
// (nothing changed) for goods out, a second weight already there, or a lorry without history.
bool RecallTare(db::Database& d, TicketEntry& e, TicketState& s);

} // namespace weighbridge
