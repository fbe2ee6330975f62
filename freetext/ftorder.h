// The free-text order: a sales order row (So) whose price is one SOItems line of type "F", taken
// on the free-text order form for goods and services other than skip hire. This is the order as
// a value (each field under its control's name) with the routines that load, save, total and
// clear it and its customer, so the rules run and are tested without widgets.
//
// What the free-text order shares with the sales order form is called there, not copied: the
// skips-out notice, the address history, the search copies, the customer balance change, the
// save lock. Each difference from the sales order form is written once, here.
#pragma once

#include "core/dates.h"
#include "core/notice.h"
#include "core/records.h"
#include "customers/mapref.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace freetext {

inline constexpr int kDescriptionLength = 150; // txtPDesc
inline const QString kFreeTextType = QStringLiteral("F"); // So.Ty of a free-text order

struct FreeTextScreen {
    // Billing tab.
    QString txtBTicket; // "" for a new order
    QString txtBCustRef;
    QString txtBUpd; // hidden: the customer's Upd as loaded
    QString txtBContactName;
    QString txtBCompany;
    QString txtBPostCode;
    QString lblBPostCodeDisp;
    QString txtBAddress1;
    QString cboBAddress2;
    QString cboBAddress3;
    QString txtBTelephone;
    QString txtBMobile;
    QString txtBFax;
    QString txtBAtoZ;
    QString lblBSlDist;
    QString txtBExchSO;
    QString txtBSkip;
    QString txtCNotes; // the customer's notes
    QString txtBNotes; // the order's notes
    // Details tab.
    QString cboPCd; // product code text ("Free Text" on a new form)
    QString txtPDesc;
    QString txtPNTot;
    QString cboVATCd;
    QString txtPVTot;
    QString txtGTotal;
    QString cboPType; // payment type description, "" for none
    bool chkPPaid = false;
    QString txtPPaidDt;
    QString lblPPaidAmount;
    QString lblACType;
    bool lblOnHold = false; // shown
    QString lblPCredLimit;
    QString lblPBalance;
    QString lblPNomCode;
    QString lblPInvNo;
    QString lblPInvDate;
    QString lblSSkipInfo;
    // Outside the tabs.
    bool chkUpdCust = false;
    // Kept with the order, not shown: the billing postcode's straight-line distance (km from the
    // yard), and the hold flag of the customer brought onto the order.
    double bDist = 0;
    bool custOnHold = false;

    bool operator==(const FreeTextScreen&) const = default;
};

// Each field of the free-text order, the So column it is read from and written to, and the
// control that shows it: the one list the load, the save and the form's binding go by.
const core::RecordColumns<FreeTextScreen>& FreeTextColumns();
// The So columns no field is read from or written to as it stands, each with why.
const std::vector<core::UnboundColumn>& FreeTextUnboundColumns();
// The order's one price line is stored as every order's (core::StoredPriceLineColumns): type
// "F", item 1, quantity 1, the rate of its VAT code when saved.

// What the routines read of the program's settings.
struct FreeTextSettings {
    QString houseAccount; // the default non-account reference: the house account of cash sales
    QString station; // whose save lock a save or a retiring takes
    core::DistanceUnit distance = {}; // the unit the distance beside the postcode is shown in (none: km)
    customers::MapSettings map = {}; // where the map reference and distance come from
};
// The program's own (gDefNonAcCuRef, gStationID, the "#Global" distance unit, the map settings).
FreeTextSettings LoadedFreeTextSettings();

// The routines below work in the company database they are given; the forms give gDB.

// What the form knows about the order on screen besides its fields.
struct FreeTextState {
    bool newCustomer = true; // the reference was not loaded from Customers
    bool newOrder = true; // no stored row yet
    bool updCust = false; // the Upd Cust request
    double oldTotal = 0; // total and paid amount as stored (loaded or last saved)
    double oldPaid = 0;
    QString storedStamp; // the stored order as loaded or last saved ("" for none)
    bool foundSeveral = false; // the last customer search found several rows: a miss next empties the form
};

// ---- The customer ------------------------------------------------------------------------------

// Fills the billing side from the current row of a Customers recordset. A credit account brings
// its contact, address, telephones and notes; a cash customer only its account figures (the
// typed contact and address stay). Sets the hold flag and, for a credit account, the distance. Returns
// the skips-out notice ("" for none), to be shown until the next notice.
QString LoadFreeTextCustomer(db::Database& d, FreeTextScreen& s, db::Recordset& customer,
                             const core::DistanceUnit& distance);

// Writes the customer on the form into Customers (added when isNew or when no row has the
// reference), its delivery details the billing ones, and keeps the address texts in AddrHist.
// Returns the Upd stamp written. Runs inside the caller's transaction.
QString SaveFreeTextCustomer(db::Database& d, const FreeTextScreen& s, bool isNew);

// The status pictures beside the action buttons: the file name stem of the picture in the
// program's "i" folder ("gry", "red", "grn", "org") and its tooltip.
struct StatusPicture {
    QString name;
    QString tip;
    bool operator==(const StatusPicture&) const = default;
};
struct AccountPicture {
    StatusPicture picture;
    bool overLimit = false; // lblACType orange
};
// The account or payment picture from the figures on screen: those of the customer loaded.
AccountPicture ShowFreeTextAccountStatus(db::Database& d, const FreeTextScreen& s);
// The delivery and collection pictures: a free-text order records neither.
StatusPicture DeliveryPicture();
StatusPicture CollectionPicture();

// ---- The order ---------------------------------------------------------------------------------

struct FreeTextSaveResult {
    bool saved = false; // false: refused, nothing written
    core::Notice refusal; // what the form tells of a refusal it was not asked about
    // Refused as changed by another station since it was loaded: the question the form asks
    // (RecordOnScreen::TakeStored) before it shows the stored order (ReloadFreeTextOrder).
    QString changedElsewhere;
    int32_t ticket = 0;
    QString statusPanel; // "SO: <ticket>"
    QString notice; // "Saved!"
};

// Saves the order on screen under the system save lock, in one transaction, as an order of type
// "F" dated (and delivered) on its order date, with the payment status its Paid tick says. The
// default non-account reference is the house account of cash sales: never refused as taken and
// never overwritten with a buyer's details. Refusals (a ticket box that holds no whole number,
// an order with nothing to sell, a taken
// reference for a new customer, a customer changed meanwhile and not confirmed, a ticket that
// holds an order of another kind on a form holding an order, an order another station changed
// since it was loaded (changedElsewhere), a number typed on a form holding no
// loaded order that another station's order of any kind has taken since,
// core::TicketHoldsAnotherOrder) write nothing:
// the form's ask puts the questions, and the refusals are returned for the form to tell. The customers' balances move by what the
// order owes as stored after less before (the former customer's back when it changed); a skip
// whose order's status crosses the yard boundary is moved once. On success the screen shows the
// ticket used, the state describes the stored row and the customer counts as loaded; with
// clearAfter the form is then emptied.
FreeTextSaveResult SaveFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st,
                                     bool clearAfter, const core::Ask& ask);

// The stored order of the ticket on screen loaded over it, the customer and the order counting
// as loaded; false (nothing changed) when no order holds the ticket.
bool ReloadFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st);

// Copies the form into the current row of an So recordset being edited or added (not stored).
void GatherFreeTextOrder(db::Database& d, const FreeTextScreen& s, db::Recordset& so);

// Replaces every price line of the ticket on screen by its one free-text line.
void SaveFreeTextItem(db::Database& d, const FreeTextScreen& s);

// Fills the form from the current row of an So recordset and its price line; with setTicket the
// ticket box gets the row's SoNo. Remembers the total and paid amount and the stamp as stored.
void LoadFreeTextOrder(db::Database& d, FreeTextScreen& s, FreeTextState& st, db::Recordset& so, bool setTicket,
                       const core::DistanceUnit& distance);

// The reference, Upd, notes, balance, credit limit and account of the customer with that
// reference (its hold flag too); nothing changes when there is none.
void LoadFreeTextCustomerBalance(db::Database& d, FreeTextScreen& s, const QString& cuRef);

// Clears one section ("BIL", "DEL", "SKI", "PAY"; anything else the whole form) by the fourth
// letter of each control's name; the ticket kept when asked. The reference goes back to the
// house account and the order counts as new.
void ClearFreeTextSection(const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st, const QString& section,
                          bool keepTicket);

// VAT (rate of the code times the net amount) and total, shown as "0.00".
void CalcFreeTextTotals(db::Database& d, FreeTextScreen& s);

// The Paid tick: ticked, the paid amount becomes the total and an empty paid date today;
// unticked, both are emptied.
void SetFreeTextPaid(FreeTextScreen& s, bool paid);

// "Characters Left": the room left in the free text.
int CharactersLeft(const QString& description);

enum class ClearOutcome { Cleared,
                          NoTicket,
                          Invoiced,
                          OtherKind };
// Retires the order in the ticket box for reuse, under the save lock in one transaction: the
// balance the order booked (total less paid) is taken back off the customer, a skip still out
// brought back into the yard, its price line deleted, the emptied form written into the row with Cleared "Y" (Active and Date kept). An
// invoiced order is refused, as its line belongs to the invoice, and so is an order of another
// form's kind (refdata::OrderKindRefusal: the sales order form retires skip-hire orders). On Cleared the form is empty but for the ticket number.
ClearOutcome ClearFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st);

// The answer to a ticket that holds a skip-hire order ("Ty" "N"): the free-text form neither
// loads nor saves one (nor a weighbridge entry: refdata::OrderKindRefusal). The message, and its box.
QString SalesOrderTicketMessage(int32_t ticket);
core::Notice SalesOrderTicket(int32_t ticket);

// An order with nothing to sell: no description and no amount (the form as emptied). The save
// refuses it, storing nothing, with its box.
bool IsBlankFreeTextOrder(const FreeTextScreen& s);
core::Notice BlankFreeTextOrder();

} // namespace freetext
