/*
 * Maps the sales order screen to storage. OrderColumns is one table that ties each screen field to
 * its So column (or none), its control name and its box rules, and generic core routines read and
 * write records through it. OrderUnboundColumns lists the So columns no field is bound to,
 * OrderTableColumns joins both lists into one list of names, and OrderFieldsWorkedOut ties derived
 * fields to the columns they come from. The file also holds the ticket text helpers, the box
 * parsers, and LoadedOrderSettings, which copies program globals into one OrderSettings value.
 */
#include "sales/orderscreen.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/text.h"
#include "core/ticketbox.h"

namespace sales {

QString LineCode(const PriceLine& line)
{
    // Trimmed and upper-cased, so " skip " and "SKIP" give the same code.
    return line.code.trimmed().toUpper();
}

int32_t TicketNumberOf(const QString& text)
{
    return core::TicketNumberOf(text);
}

vb::Variant StoredTicket(const QString& text)
{
    // The value written to the Exch column: exchange ticket text that gives no whole number stores
    // 0, and so does "0" itself.
    return vb::Variant(ExchangeTicketOf(text).value_or(0));
}

std::optional<int32_t> ExchangeTicketOf(const QString& text)
{
    // "0", which the nearby-skip button puts in for a notice naming no ticket, is no exchange, as
    // the column holds none.
    if (!core::HasLookAlikeCharacters(text) && text.trimmed() == QLatin1String("0"))
        return 0;
    // Any other text is left to core::WholeTicketNumber.
    return core::WholeTicketNumber(text);
}

QString NotAWholeExchangeTicket()
{
    return core::NotAWholeNumber(QStringLiteral("Exchange Skip Ticket Number"));
}

namespace {

// The customer's reference names a stored customer, as in Customers.
constexpr core::FieldBox kCustomerRefBox = {.caption = "Customer Reference", .reference = true};

} // namespace

// Built once, on the first call, and shared by every caller, so the returned reference stays valid
// for the program's life. Entries with a null column are screen-only: they have no So column, so
// OrderTableColumns and DuplicateOrder's reset pass both skip them.
const core::RecordColumns<OrderScreen>& OrderColumns()
{
    using S = OrderScreen;
    using core::StoredAs;
    // In the order the form shows them: showing a list may run its handler, which reads the
    // fields before it.
    static const core::RecordColumns<OrderScreen> columns = [] {
        // Short entries are positional: column, field, control and, for an indexed element, its
        // index. Designated entries add box rules, a stored form, a length, a read-only mark or a
        // write conversion; Exch writes through StoredTicket, so its text becomes a number before
        // it reaches the column.
        core::RecordColumns<OrderScreen> c = {
            {.field = &S::txtBTicket, .control = "txtBTicket", .box = kTicketBox},
            {nullptr, &S::txtLastSo, "txtLastSo"},
            {.column = "CuRef", .field = &S::txtBCustRef, .control = "txtBCustRef", .box = kCustomerRefBox},
            {"BContact", &S::txtBContactName, "txtBContactName"},
            {"BName", &S::txtBCompany, "txtBCompany"},
            {"BPc", &S::txtBPostCode, "txtBPostCode"},
            {nullptr, &S::lblBPostCodeDisp, "lblBPostCodeDisp"},
            {nullptr, &S::txtBAddress1, "txtBAddress1"},
            {nullptr, &S::cboBAddress2, "cboBAddress2"},
            {nullptr, &S::cboBAddress3, "cboBAddress3"},
            {"DDAdr", &S::chkBIsDelAdr, "chkBIsDelAdr"},
            {"BTel", &S::txtBTelephone, "txtBTelephone"},
            {"BMob", &S::txtBMobile, "txtBMobile"},
            {"BFax", &S::txtBFax, "txtBFax"},
            {"BA2Z", &S::txtBAtoZ, "txtBAtoZ"},
            {"BEmail", &S::txtBEmail, "txtBEmail"},
            {"PrBand", &S::cboPrBand, "cboPrBand"},
            {"Custom", &S::txtCustom, "txtCustom"},
            {.column = "Exch", .field = &S::txtBExchSO, .control = "txtBExchSO", .text = {.write = StoredTicket}},
            {"ExcSkipType", &S::txtBSkip, "txtBSkip"},
            {"CNotes", &S::txtCNotes, "txtCNotes"},
            {nullptr, &S::lblBSlDist, "lblBSlDist"},
            {nullptr, &S::lblGDest, "lblGDest"},
            {nullptr, &S::lblDaysOut, "lblDaysOut"},
            {"DNotes", &S::txtBNotes, "txtBNotes"},
            {"DContact", &S::txtDContactName, "txtDContactName"},
            {"DName", &S::txtDCompany, "txtDCompany"},
            {nullptr, &S::chkDDefault, "chkDDefault"},
            {"DPc", &S::txtDPostCode, "txtDPostCode"},
            {nullptr, &S::lblDPostCodeDisp, "lblDPostCodeDisp"},
            {nullptr, &S::txtDAddress1, "txtDAddress1"},
            {nullptr, &S::txtDAddress2, "txtDAddress2"},
            {nullptr, &S::txtDAddress3, "txtDAddress3"},
            {"DTel", &S::txtDTelephone, "txtDTelephone"},
            {"DMob", &S::txtDMobile, "txtDMobile"},
            {"DFax", &S::txtDFax, "txtDFax"},
            {"DA2Z", &S::txtDAtoZ, "txtDAtoZ"},
            {"DEmail", &S::txtDEmail, "txtDEmail"},
            {nullptr, &S::lblDSlDist, "lblDSlDist"},
            {nullptr, &S::lblDGDest, "lblDGDest"},
            {nullptr, &S::cboSType, "cboSType"},
            {nullptr, &S::lblSSkipInfo, "lblSSkipInfo"},
            {"SkipSNo", &S::txtSSrNo, "txtSSrNo"},
            {"OnRoad", &S::chkSOnRoad, "chkSOnRoad"},
            {.column = "OnRdPermit", .field = &S::txtSOnRdPermit, .control = "txtSOnRdPermit", .length = 15},
            {"SmLorry", &S::chkSDelSmlLorry, "chkSDelSmlLorry"},
            {.column = "DisposalSite", .field = &S::cboSDispSite, .control = "cboSDispSite", .box = {.caption = "Disposal Site", .reference = true}},
            {"LicenseNo", &S::lblLicenseNo, "lblLicenseNo"},
            {.column = "DDate", .field = &S::txtSDelDt, .control = "txtSDelDt", .box = kDateBox},
            {"DTime", &S::txtSDelTm, "txtSDelTm"},
            {nullptr, &S::cboSDelLorry, "cboSDelLorry"},
            {nullptr, &S::cboStatus, "cboStatus"},
            {.column = "CDate", .field = &S::txtSColDt, .control = "txtSColDt", .box = kDateBox},
            {"CTime", &S::txtSColTm, "txtSColTm"},
            {nullptr, &S::cboSColLorry, "cboSColLorry"},
            {.column = "ColReq", .field = &S::txtReq, .control = "txtReq", .stored = StoredAs::Whole, .box = kCountBox},
            {.column = "Lwt", .field = &S::txtSLaidenWeight, .control = "txtSLaidenWeight", .stored = StoredAs::Whole, .box = kWeightBox},
            {.column = "TWRef", .field = &S::cboTareW, .control = "cboTareW", .box = {.caption = "Tare Weight", .reference = true}},
            {"TWDesc", &S::txtSTWDesc, "txtSTWDesc"},
            {.column = "TWt", .field = &S::txtSTareWeight, .control = "txtSTareWeight", .stored = StoredAs::Whole, .box = kWeightBox},
            {nullptr, [](S& s, int) -> QString& { return s.wasteDesc[0]; }, "txtWDesc"},
            {.field = &S::txtSWasteWt, .control = "txtSWasteWt", .box = kWeightBox},
            {.field = &S::txtSW2Per, .control = "txtSW2Per", .box = kShareBox},
            {.field = &S::txtSW3Per, .control = "txtSW3Per", .box = kShareBox},
            {.field = &S::txtSW2Kg, .control = "txtSW2Kg", .box = kWeightBox},
            {.field = &S::txtSW3Kg, .control = "txtSW3Kg", .box = kWeightBox},
            {.field = &S::txtSWTot, .control = "txtSWTot", .box = kWeightBox},
            {nullptr, &S::txtSFreeText, "txtSFreeText"},
            {nullptr, &S::lblACType, "lblACType"},
            {nullptr, &S::lblOnHold, "lblOnHold"},
            {nullptr, &S::lblPCredLimit, "lblPCredLimit"},
            {nullptr, &S::lblPBalance, "lblPBalance"},
            {nullptr, &S::lblPNomCode, "lblPNomCode"},
            {.column = "InvNo", .field = &S::lblPInvNo, .control = "lblPInvNo", .readOnly = true},
            {.column = "InvDate", .field = &S::lblPInvDate, .control = "lblPInvDate", .readOnly = true},
            {"Paid", &S::chkPPaid, "chkPPaid"},
            {.column = "PaidDate", .field = &S::txtPPaidDt, .control = "txtPPaidDt", .box = kDateBox},
            {.column = "PaidAmt", .field = &S::txtPPaidAmount, .control = "txtPPaidAmount", .box = kAmountBox},
            {nullptr, &S::cboPmtStatus, "cboPmtStatus"},
            {nullptr, &S::cboPType, "cboPType"},
            {.field = &S::txtPNTot, .control = "txtPNTot", .box = kAmountBox},
            {.field = &S::txtPVTot, .control = "txtPVTot", .box = kAmountBox},
            {.field = &S::txtGTotal, .control = "txtGTotal", .box = kAmountBox},
            {nullptr, &S::lblUpdCre, "lblUpdCre"},
            {nullptr, &S::chkUpdCust, "chkUpdCust"},
            {"BDist", &S::bDist},
            {"DDist", &S::dDist},
        };
        // Indexed entries share one control name and differ by index; the accessor lambda receives
        // that index as n and returns cboSW[n].
        for (int i = 0; i < kWasteLines; ++i)
            c.push_back({.field = [](S& s, int n) -> QString& { return s.cboSW[size_t(n)]; }, .control = "cboSW", .index = i, .box = {.caption = "Waste Code", .reference = true}});
        using Amount = core::RecordElement<S, core::NumberBox>;
        // Each price line adds five entries with the line's index: code, description, net, VAT and
        // total. The code is a reference box and the three amounts use the amount box. None of
        // them has a So column; loadItems reads the lines from SOItems.
        for (int i = 0; i < kPriceLines; ++i) {
            c.push_back({.field = [](S& s, int n) -> QString& { return s.priceLines[size_t(n)].code; }, .control = "cboPCd", .index = i, .box = {.caption = "Product Code", .reference = true}});
            c.push_back({nullptr, [](S& s, int n) -> QString& { return s.priceLines[size_t(n)].desc; }, "txtPDesc", i});
            const Amount net = [](S& s, int n) -> core::NumberBox& { return s.priceLines[size_t(n)].net; };
            const Amount vat = [](S& s, int n) -> core::NumberBox& { return s.priceLines[size_t(n)].vat; };
            const Amount total = [](S& s, int n) -> core::NumberBox& { return s.priceLines[size_t(n)].total; };
            c.push_back({.field = net, .control = "txtPNet", .index = i, .box = kAmountBox});
            c.push_back({.field = vat, .control = "txtPVAT", .index = i, .box = kAmountBox});
            c.push_back({.field = total, .control = "txtPTot", .index = i, .box = kAmountBox});
        }
        return c;
    }();
    return columns;
}

// The four parsers below read text under the same box constants that OrderColumns gives the
// matching fields, so a value read from storage and one set through a column take the same form.
core::NumberBox AmountOf(const QString& text)
{
    return core::NumberBoxOf(text, kAmountBox);
}

core::DateBox DateOf(const QString& text)
{
    return core::DateBoxOf(text, kDateBox);
}

core::NumberBox WeightOf(const QString& text)
{
    return core::NumberBoxOf(text, kWeightBox);
}

core::NumberBox ShareOf(const QString& text)
{
    return core::NumberBoxOf(text, kShareBox);
}

OrderSettings LoadedOrderSettings()
{
    // Each field is taken from a program global or a loaded table at the moment of the call; the
    // returned value does not follow later changes to them.
    OrderSettings settings;
    settings.houseAccount = core::gDefNonAcCuRef;
    settings.onRd1Day = core::gOnRd1Day;
    settings.setDelDate = core::gSetDelDate;
    settings.defHirePer = core::gDefHirePer;
    settings.markAsPaid = core::gMarkAsPaid;
    settings.distance = core::ProgramDistanceUnit();
    settings.map = customers::ProgramMapSettings();
    settings.products = refdata::LoadedProductSlots();
    settings.vatRates = refdata::LoadedVATRates();
    settings.station = core::gStationID;
    // traceOn gates TraceOrder, while traceFolder and station make up the trace file's path in
    // OrderLogPath.
    settings.traceOn = core::gSOLogging;
    settings.traceFolder = core::gDataDir;
    settings.loginRequired = core::gLoginRequired;
    // loginRequired and userRights feed OrderButtonRight.
    settings.userRights = core::gUserRights;
    return settings;
}

const std::vector<core::UnboundColumn>& OrderUnboundColumns()
{
    // So columns with no field of their own, each with a note of what sets it. OrderTableColumns
    // appends them after the bound columns, so a column listed here and in OrderColumns would be
    // named twice.
    static const std::vector<core::UnboundColumn> columns = {
        {"SoNo", "the ticket number, the counter's to give"},
        {"Ty", "the order's kind, \"N\" for every skip-hire order"},
        {"Date", "the order date, set once when the row is taken"},
        {"Active", "the live ticket mark, set when the row is taken and by the skip moves"},
        {"Cleared", "set by clearing the ticket"},
        {"Created", "stamped when the row is taken"},
        {"Updated", "stamped on every save of the row"},
        {"BAdr", "the three billing address boxes joined"},
        {"BPcFind", "the search copy of BPc"},
        {"BTelFind", "the search copy of BTel"},
        {"BMobFind", "the search copy of BMob"},
        {"DAdr", "the three delivery address boxes joined"},
        {"TypesNo", "the number of the skip type the form names"},
        {"DLorry", "the number of the delivery lorry the form names"},
        {"CLorry", "the number of the collection lorry the form names"},
        {"Status", "the order status of the list position"},
        {"PmtTypesNo", "the number of the payment type the form names"},
        {"PmtStatus", "the payment status of the list position"},
        {"OldInvNo", "the invoice a cancelled or rebuilt invoice run took the order off"},
        {"OldInvDate", "the date of that invoice, kept by the same runs"},
        {"SkipPr", "a figure of the old orders report only"},
        {"CustomersNo", "the customer's number, carried by old orders only"},
        {"CustRef", "the customer's reference of old orders"},
        {"C2BConfirmed", "follow-up notes nothing in the program writes"},
        {"PhoneIn", "follow-up notes nothing in the program writes"},
        {"PaidText", "payment notes nothing in the program writes"},
    };
    return columns;
}

std::vector<const char*> OrderTableColumns()
{
    // Bound columns come first, in OrderColumns' order, then the unbound ones; screen-only entries
    // add nothing. Example: the first name is CuRef, because the txtBTicket and txtLastSo entries
    // carry no column.
    std::vector<const char*> names;
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns())
        if (c.column)
            names.push_back(c.column);
    for (const core::UnboundColumn& u : OrderUnboundColumns())
        names.push_back(u.column);
    return names;
}

const std::vector<OrderFieldFrom>& OrderFieldsWorkedOut()
{
    using S = OrderScreen;
    // These fields are worked out from a column rather than read from it. One column can feed
    // several fields (Status gives cboStatus and lblDaysOut), and one field can depend on several
    // columns (lblUpdCre on Created and Updated).
    static const std::vector<OrderFieldFrom> fields = {
        {"SoNo", {.field = &S::txtBTicket}},
        {"Status", {.field = &S::cboStatus}},
        {"Status", {.field = &S::lblDaysOut}},
        {"DLorry", {.field = &S::cboSDelLorry}},
        {"CLorry", {.field = &S::cboSColLorry}},
        {"PmtStatus", {.field = &S::cboPmtStatus}},
        {"PmtTypesNo", {.field = &S::cboPType}},
        {"Created", {.field = &S::lblUpdCre}},
        {"Updated", {.field = &S::lblUpdCre}},
        {"TypesNo", {.field = &S::cboSType}},
        {"TypesNo", {.field = &S::lblSSkipInfo}},
    };
    return fields;
}

} // namespace sales
