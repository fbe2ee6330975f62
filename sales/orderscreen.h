// The order on the sales order form as a value: every field the form shows of an order, each
// under the name of its control: texts as the control holds them, the ticket number as the
// number it is (0 for none), ticks as bool, list positions as int (-1 for none), dates and
// amounts as values (DateBox, NumberBox: none for an empty box, a text that reads as none kept
// for the save's own check), the price lines as line records. Its one column declaration
// (OrderColumns) says which So column, which control and which box rule each field has: the
// form shows and reads it through that, the load reads the row and the save writes it through
// that. Loading, gathering, pricing, schedule and saving work on this value, so the order's
// rules run and are tested without widgets.
//
// The form's own state between load and save (what was loaded, what was applied) is
// OrderState.
#pragma once

#include "core/dates.h"
#include "core/records.h"
#include "customers/mapref.h"
#include "refdata/products.h"
#include "refdata/vat.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace sales {

inline constexpr int kPriceLines = 4; // cboPCd(0)..cboPCd(3)
inline constexpr int kWasteLines = 3; // cboSW(0)..cboSW(2)

// The order's amount boxes: "£" and thousands separators ignored when read, "0.00" shown.
inline const core::FieldBox kAmountBox = {.format = "0.00", .reads = core::FieldKind::Money};
// The order's date boxes: read day first, "dd/MM/yyyy" shown.
inline const core::FieldBox kDateBox = {.format = "dd/MM/yyyy"};
// A count (the collection requests): the number the text begins with, thousands separators
// ignored ("1,200" is 1200, not 1), shown as it stands.
inline const core::FieldBox kCountBox = {.reads = core::FieldKind::Weight};
// The ticket box: the whole number it shows, thousands separators ignored as in a weight ("1,234"
// is ticket 1234, not ticket 1); empty for no ticket.
inline const core::FieldBox kTicketBox = {.blankZero = true, .reads = core::FieldKind::Weight};
// The order's weights, whole kilograms: thousands separators ignored when read (a weight typed
// "7,500" is 7500 kg), "###,###" shown for a weight the split works out.
inline const core::FieldBox kWeightBox = {.format = "###,###", .reads = core::FieldKind::Weight};
// The waste shares, percent: a text that is not all a number is left for the user to mend.
inline const core::FieldBox kShareBox = {.reads = core::FieldKind::Number, .wholeText = true};

// One price line: cboPCd(i), txtPDesc(i), txtPNet(i), txtPVAT(i), txtPTot(i).
struct PriceLine {
    QString code; // one of refdata::kProductCodes, or ""
    QString desc;
    core::NumberBox net;
    core::NumberBox vat;
    core::NumberBox total;

    bool operator==(const PriceLine&) const = default;
};

// The product code a price line holds, as pricing and the save both read it: its text trimmed,
// in upper case ("" for a line not in use). A code typed " s " is product S.
QString LineCode(const PriceLine& line);

// The ticket a ticket box's text names, read as the ticket box is (kTicketBox): "1,234" is 1234;
// 0 for none or a text that names no ticket.
int32_t TicketNumberOf(const QString& text);
// A ticket box's text as its column holds it (the exchanged ticket): the ticket of a whole number
// (core::WholeTicketNumber), 0 for none; a save refuses any other text first.
vb::Variant StoredTicket(const QString& text);
// The exchanged ticket an exchange box names, read by the ticket boxes' one rule: 0 for an empty
// box (or "0"), nullopt for text that names no ticket ("1,2", "7 OR 1=1", "7.5").
std::optional<int32_t> ExchangeTicketOf(const QString& text);
// What is said of an exchange box that names no ticket, by its leave and by the save that refuses it.
QString NotAWholeExchangeTicket();

struct OrderScreen {
    // ---- Billing tab -------------------------------------------------------------------------
    int32_t txtBTicket = 0; // 0 for a new order (the box shows nothing)
    QString txtLastSo;
    QString txtBCustRef;
    QString txtBContactName;
    QString txtBCompany;
    QString txtBPostCode;
    QString lblBPostCodeDisp;
    QString txtBAddress1;
    QString cboBAddress2;
    QString cboBAddress3;
    bool chkBIsDelAdr = false;
    QString txtBTelephone;
    QString txtBMobile;
    QString txtBFax;
    QString txtBAtoZ;
    QString txtBEmail;
    QString cboPrBand;
    QString txtCustom;
    QString txtBExchSO;
    QString txtBSkip;
    QString txtCNotes; // office notes
    QString lblBSlDist;
    QString lblGDest;
    QString lblDaysOut;
    QString txtBNotes; // driver-ticket notes, outside the tabs

    // ---- Delivery tab ------------------------------------------------------------------------
    QString txtDContactName;
    QString txtDCompany;
    bool chkDDefault = false;
    QString txtDPostCode;
    QString lblDPostCodeDisp;
    QString txtDAddress1;
    QString txtDAddress2;
    QString txtDAddress3;
    QString txtDTelephone;
    QString txtDMobile;
    QString txtDFax;
    QString txtDAtoZ;
    QString txtDEmail;
    QString lblDSlDist;
    QString lblDGDest;

    // ---- Skip tab ----------------------------------------------------------------------------
    QString cboSType; // short skip type name
    QString lblSSkipInfo;
    QString txtSSrNo;
    bool chkSOnRoad = false;
    QString txtSOnRdPermit;
    bool chkSDelSmlLorry = false;
    QString cboSDispSite;
    QString lblLicenseNo;
    core::DateBox txtSDelDt;
    QString txtSDelTm;
    QString cboSDelLorry; // registration
    int cboStatus = 0; // position in gOrderStatusList; status = position * 5 + 5; -1 none
    core::DateBox txtSColDt;
    QString txtSColTm;
    QString cboSColLorry;
    core::NumberBox txtReq;
    core::NumberBox txtSLaidenWeight; // kilograms
    QString cboTareW; // "<ref>; ..." or the reference
    QString txtSTWDesc;
    core::NumberBox txtSTareWeight; // kilograms
    std::array<QString, kWasteLines> cboSW; // waste codes
    // Waste descriptions: [0] is txtWDesc; [1] and [2] are what the form shows as the tooltips
    // of cboSW(1) and cboSW(2) (the description without the surrounding blanks or "HAZARDOUS: ").
    std::array<QString, kWasteLines> wasteDesc;
    // The weight split: the three lines' weights and the total in kilograms, the shares of lines
    // 2 and 3 in percent.
    core::NumberBox txtSWasteWt;
    core::NumberBox txtSW2Per;
    core::NumberBox txtSW3Per;
    core::NumberBox txtSW2Kg;
    core::NumberBox txtSW3Kg;
    core::NumberBox txtSWTot;
    QString txtSFreeText;

    // ---- Payments tab ------------------------------------------------------------------------
    QString lblACType;
    bool lblOnHold = false; // shown
    QString lblPCredLimit;
    QString lblPBalance;
    QString lblPNomCode;
    QString lblPInvNo;
    QString lblPInvDate;
    bool chkPPaid = false;
    core::DateBox txtPPaidDt;
    core::NumberBox txtPPaidAmount;
    QString txtPPaidDtTip; // tooltips of the two paid boxes, set when an order is loaded
    QString txtPPaidAmountTip;
    int cboPmtStatus = -1; // position in gPaymentStatusList; -1 none
    QString cboPType; // payment type description
    std::array<PriceLine, kPriceLines> priceLines;
    core::NumberBox txtPNTot;
    core::NumberBox txtPVTot;
    core::NumberBox txtGTotal;

    // ---- Outside the tabs --------------------------------------------------------------------
    QString lblUpdCre; // "Cr: <created>, Up: <updated>"
    bool chkUpdCust = false;

    // ---- Kept with the order, not shown ------------------------------------------------------
    // The straight-line distances (km from the yard) of the billing and the delivery postcode:
    // the postcode look-ups and the customer set them, the save stores them.
    double bDist = 0;
    double dDist = 0;
    bool custOnHold = false; // the customer brought onto the order is on hold

    bool operator==(const OrderScreen&) const = default;
};

// An amount, a date, a weight or a share as its box reads the text: the form's edge, and an
// order written as texts.
core::NumberBox AmountOf(const QString& text);
core::DateBox DateOf(const QString& text);
core::NumberBox WeightOf(const QString& text);
core::NumberBox ShareOf(const QString& text);

// Each field of the order, its So column (none for a field only the form shows) and its control.
// A field with a column is read from the row by LoadOrder and written by gatherso as it stands;
// the columns they work out instead (lookups, joined addresses, stamps) are OrderUnboundColumns.
const core::RecordColumns<OrderScreen>& OrderColumns();
// Every other column of So, with the reason no field holds it as it stands.
const std::vector<core::UnboundColumn>& OrderUnboundColumns();
// Every column of So, as the two above name them.
std::vector<const char*> OrderTableColumns();

// A field the load works out from a column the declaration does not bind (a lorry's registration
// from its number), under that column: a duplicated order treats it as its column is classified
// (core::OrderColumnClasses).
struct OrderFieldFrom {
    const char* column;
    core::RecordColumn<OrderScreen> field; // its field alone: no column, no control
};
const std::vector<OrderFieldFrom>& OrderFieldsWorkedOut();

// The program's settings the order's routines read, loaded once by the form
// (LoadedOrderSettings) after the product slots and the VAT cache.
struct OrderSettings {
    QString houseAccount; // the cash sales customer's reference
    bool onRd1Day = false; // a skip on the road is collected the day it is delivered
    bool setDelDate = false; // with no hire period the collection date is the delivery date
    int16_t defHirePer = 0; // hire days of a skip type that has none
    bool markAsPaid = false; // paying "ON ACCOUNT" leaves the order unpaid
    core::DistanceUnit distance; // how the distances beside the postcodes are shown
    customers::MapSettings map; // where the map references and distances come from
    // The slots the price lines are priced from; slot S is the skip type last applied, priced
    // for the order's band (cboSType_Click and LoadOrder set it).
    refdata::ProductSlots products;
    refdata::VATRates vatRates; // the rates the price lines are worked out and stored with
    QString station; // this station: the save lock it takes and the name of its trace file
    // The order trace (SOLogging), written into the trace files of this folder.
    bool traceOn = false;
    QString traceFolder;
    // User security: with logins required the action buttons follow the user's rights string.
    bool loginRequired = false;
    QString userRights;
};
OrderSettings LoadedOrderSettings();

// The form's own variables about the order on screen.
struct OrderState {
    bool mbOrderLoaded = false; // an existing order was loaded
    bool mbNewOrder = true; // no stored row yet
    int16_t mLoadedStatus = 0; // So.Status as loaded (last stored)
    bool mLoadedOnRoad = false;
    double mLoadedPaidAmt = 0;
    double mLoadedTotal = 0;
    QString msLoadedStamp; // core::OrderStamp of the stored order on screen, "" for none
    int32_t loadedTicket = 0; // the ticket of the stored order on screen, 0 for none
    QString msSkipType; // skip type last applied (upper case)
    int16_t miHirePeriod = 0; // days, of the skip type chosen
    QString msDefPaymentType; // "#Global" DefPaymentType, read at load
    // The user picked a payment type since the order was loaded, cleared or saved: only then
    // does the save make it the customer's usual one.
    bool mbPmtTypePicked = false;
    // The order as the form showed it when it was loaded or last saved (none for a new order):
    // the save writes a column of its row only where the screen now gathers otherwise.
    std::optional<OrderScreen> shownOrder;
    // The screen as it stood when its customer came onto it (an order loaded or saved, the
    // customer found): the save writes a detail of that customer only where its box now differs.
    std::optional<OrderScreen> shownCustomer;
};

} // namespace sales
