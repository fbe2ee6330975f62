#include "freetext/ftorder.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/ordercolumns.h"
#include "core/orderrow.h"
#include "core/savelock.h"
#include "core/storedstamp.h"
#include "core/ticketbox.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/orderkind.h"
#include "refdata/paidstate.h"
#include "refdata/stock.h"
#include "refdata/totals.h"
#include "refdata/vat.h"
#include "sales/custonform.h"
#include "sales/fieldsettings.h"
#include "sales/orderscreen.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <utility>
#include <vector>

using namespace core;

namespace freetext {

namespace {

using Column = std::pair<QString, vb::Variant>;

void write(db::Recordset& rs, const std::vector<Column>& columns)
{
    for (const auto& [name, value] : columns)
        rs[name] = value;
}

QString text(db::Recordset& rs, const char* column)
{
    return rs[QLatin1String(column)].toString();
}

QString currency(double amount)
{
    return vb::Format(amount, QStringLiteral("Currency"));
}

QString today()
{
    return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy"));
}

int32_t ticketOf(const FreeTextScreen& s)
{
    return sales::TicketNumberOf(s.txtBTicket);
}

int32_t paymentTypeOf(db::Database& d, const FreeTextScreen& s)
{
    return s.cboPType.isEmpty() ? 0 : refdata::GetPmtTypeNo(d, s.cboPType);
}

void showAddress(FreeTextScreen& s, const std::array<QString, 3>& lines)
{
    s.txtBAddress1 = lines[0];
    s.cboBAddress2 = lines[1];
    s.cboBAddress3 = lines[2];
}

// The postcode and distance as the look-up beside the billing postcode shows them.
void showPostcodeLookUp(FreeTextScreen& s, const DistanceUnit& distance)
{
    s.lblBPostCodeDisp = s.txtBPostCode;
    s.lblBSlDist = DistanceText(s.bDist, distance);
}

// The account figures of no customer: a cash account with nothing to show.
void showNoAccount(FreeTextScreen& s)
{
    s.lblACType = QStringLiteral("CASH ACCOUNT");
    s.lblOnHold = false;
    for (QString* label : {&s.lblPCredLimit, &s.lblPBalance, &s.lblPNomCode})
        label->clear();
    s.custOnHold = false;
}

// The contact details of the form, as the customer's and the order's billing columns ("B...")
// and, the free-text order having one address, their delivery columns ("D...") too.
const std::pair<const char*, QString FreeTextScreen::*> kContact[] = {
    {"Contact", &FreeTextScreen::txtBContactName}, {"Name", &FreeTextScreen::txtBCompany},
    {"Pc", &FreeTextScreen::txtBPostCode},         {"A2Z", &FreeTextScreen::txtBAtoZ},
    {"Tel", &FreeTextScreen::txtBTelephone},       {"Mob", &FreeTextScreen::txtBMobile},
    {"Fax", &FreeTextScreen::txtBFax},
};

// The contact columns of one side ("B" billing, "D" delivery) of a Customers or So row.
std::vector<Column> contactColumns(const FreeTextScreen& s, const QString& side)
{
    std::vector<Column> columns;
    for (const auto& [name, field] : kContact)
        columns.push_back({side + QLatin1String(name), vb::Variant(s.*field)});
    columns.push_back({side + QStringLiteral("Dist"), vb::Variant(s.bDist)});
    return columns;
}

// The billing contact details and distance of a Customers row onto the form; a Null address
// keeps the lines on the form.
void readCustomerContact(FreeTextScreen& s, db::Recordset& rs, const DistanceUnit& distance)
{
    for (const auto& [name, field] : kContact)
        s.*field = rs[QLatin1Char('B') + QLatin1String(name)].toString();
    if (!rs["BAdr"].isNull())
        showAddress(s, customers::CustomerAddressLines(rs, QStringLiteral("BAdr")));
    s.bDist = rs["BDist"].toDouble();
    showPostcodeLookUp(s, distance);
}

// Copies each field the declaration reads from a column.
void copyColumnFields(FreeTextScreen& to, const FreeTextScreen& from, const RecordColumns<FreeTextScreen>& columns)
{
    for (const RecordColumn<FreeTextScreen>& c : columns)
        if (c.column)
            std::visit([&](auto member) { detail::fieldOf(to, c, member) = detail::fieldOf(const_cast<FreeTextScreen&>(from), c, member); },
                       c.field);
}

using refdata::kPmtOutstanding;
using refdata::kPmtPaid;
using refdata::kPmtPartWrittenOff;
using refdata::kPmtWrittenOff;

// The house account of cash sales: the default non-account reference.
bool isHouse(const FreeTextSettings& settings, const QString& cuRef)
{
    return !settings.houseAccount.isEmpty() && cuRef.compare(settings.houseAccount, Qt::CaseInsensitive) == 0;
}

// What the order's row and price lines hold, for telling another station's save since the load.
QString orderStamp(db::Database& d, int32_t ticket)
{
    return StoredStamp(d,
                       {QStringLiteral("SELECT * FROM So WHERE SoNo = ?"),
                        QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo")},
                       {vb::Variant(ticket)});
}

// Where an order's skip is as stored: its type, status and road tick.
struct SkipPlace {
    int32_t typesNo = 0;
    int status = 0;
    bool onRoad = false;
    bool out() const { return typesNo > 0 && refdata::IsSkipOutStatus(status); }
};

SkipPlace skipPlace(db::Database& d, int32_t ticket)
{
    const auto row = d.Row(QStringLiteral("SELECT TypesNo, Status, OnRoad FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    if (!row)
        return {};
    return {int32_t((*row)["TypesNo"].toLong()), int((*row)["Status"].toLong()), (*row)["OnRoad"].toBool()};
}

// One skip moved when the stored order went across the yard boundary between the two places.
void moveSkip(db::Database& d, const SkipPlace& before, const SkipPlace& after, int32_t ticket)
{
    const QString caller = QStringLiteral("frmBFreeTxt");
    const bool sameSkip = before.typesNo == after.typesNo && before.onRoad == after.onRoad;
    if (before.out() && !(after.out() && sameSkip))
        refdata::AdjustSkipStock(d, refdata::GetTypeDesc(d, before.typesNo), QStringLiteral("IN"), before.onRoad, ticket, caller);
    if (after.out() && !(before.out() && sameSkip))
        refdata::AdjustSkipStock(d, refdata::GetTypeDesc(d, after.typesNo), QStringLiteral("OUT"), after.onRoad, ticket, caller);
}

// A retired row taken over for a new order starts as a new row would: every column but the
// ticket number back to its default, so nothing of the old order (type, status, dates, invoice)
// stays with the new one.
void forgetFormerOrder(db::Recordset& rs)
{
    db::Fields& fields = rs.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& f = fields[i];
        if (f.Name().compare(QLatin1String("SoNo"), Qt::CaseInsensitive) == 0)
            continue;
        vb::Variant value = f.DefaultValue();
        if (value.isNullOrEmpty() && f.Type() == db::dbBoolean)
            value = vb::Variant(false);
        rs[f.Name()] = value;
    }
}

// The order row the save writes: the one of the ticket on screen, a retired one, or a new one.
// nullptr for a ticket that holds an order of a kind this form does not hold (OrderKindRefusal).
std::unique_ptr<db::Recordset> orderRow(db::Database& d, const FreeTextScreen& s, bool& existing)
{
    const int32_t asked = ticketOf(s);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ? ORDER BY SoNo"), {vb::Variant(asked)});
    // A retired ticket still in the ticket box is no order any more: the save makes a new one.
    existing = !rs->Eof() && (*rs)["Cleared"].toString().trimmed() != QLatin1String("Y");
    if (existing) {
        if (!refdata::OrderKindRefusal(d, refdata::OrderForm::FreeText, asked).empty())
            return nullptr;
        rs->Edit();
        return rs;
    }
    rs = d.OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM So WHERE Cleared = 'Y' ORDER BY SoNo"));
    if (rs->Eof()) {
        rs->AddNew();
    } else {
        rs->Edit();
        forgetFormerOrder(*rs);
        (*rs)["Cleared"] = vb::Variant(QStringLiteral(" "));
    }
    (*rs)["Date"] = vb::Variant(today());
    (*rs)["Active"] = (*rs)["SoNo"].Value();
    return rs;
}

// The customer checks before the lock: true to go on saving; isNew says whether the reference
// has no customer yet. A customer changed elsewhere is saved over only when ask agrees.
bool customerMaySave(db::Database& d, const FreeTextSettings& settings, const FreeTextScreen& s, const FreeTextState& st,
                     bool& isNew, const core::Ask& ask, core::Notice& refusal)
{
    // A cash sale on the house account: the account is never written, so nothing to refuse.
    if (isHouse(settings, s.txtBCustRef)) {
        isNew = false;
        return true;
    }
    const auto row = d.Row(QStringLiteral("SELECT Upd FROM Customers WHERE CuRef = ?"), {vb::Variant(s.txtBCustRef)});
    isNew = !row;
    if (!row)
        return true;
    if (st.newCustomer) {
        refusal = {QStringLiteral("Customer reference already exists, please select a different reference !"), ui::vbExclamation,
                   AppTitle()};
        return false;
    }
    // Any change of the stamp since the load is another station's save.
    if ((*row)["Upd"].toString() == s.txtBUpd)
        return true;
    return ask({QStringLiteral("Customer has been modified by another user, Continue and save ?"), ui::vbYesNo | ui::vbExclamation,
                AppTitle()})
        == ui::vbYes;
}

struct Saved {
    int32_t ticket = 0;
    QString upd; // the customer's new stamp when it was written
};

enum class Refusal { None,
                     OtherKind,
                     Changed,
                     Taken };

std::optional<Saved> saveUnderLock(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st,
                                   bool isNew, Refusal& refusal)
{
    bool existing = false;
    auto rs = orderRow(d, s, existing);
    if (!rs) {
        // A form holding no loaded order never loaded this one either: the number was typed
        // ahead, and whatever kind of order took it, the order on screen is not saved over it.
        refusal = st.storedStamp.isEmpty() ? Refusal::Taken : Refusal::OtherKind;
        return std::nullopt;
    }
    const int32_t ticket = int32_t((*rs)["SoNo"].toLong());
    if (existing && orderStamp(d, ticket) != st.storedStamp) {
        // A form holding no loaded order never loaded this one: the number was typed ahead and
        // another order has taken it since (or the box names an order the form no longer holds).
        refusal = st.storedStamp.isEmpty() ? Refusal::Taken : Refusal::Changed;
        return std::nullopt;
    }
    Saved out;
    const bool house = isHouse(settings, s.txtBCustRef);
    if (isNew)
        st.updCust = false;
    if (!house && (isNew || st.updCust))
        out.upd = SaveFreeTextCustomer(d, s, isNew);

    // What the stored order owed and where its skip was, read under the lock before it changes.
    const auto stored = d.Row(QStringLiteral("SELECT CuRef, PmtStatus FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    const QString formerCustomer = existing && stored ? (*stored)["CuRef"].toString() : s.txtBCustRef;
    const double before = existing ? refdata::OrderOwed(d, ticket) : 0;
    const int storedPmt = stored ? int((*stored)["PmtStatus"].toLong()) : 0;
    const SkipPlace placeBefore = skipPlace(d, ticket);

    GatherFreeTextOrder(d, s, *rs);
    (*rs)["Ty"] = vb::Variant(kFreeTextType);
    // Its day is its order date: the day books and order lists find it there.
    (*rs)["DDate"] = (*rs)["Date"].Value();
    const bool writtenOff = storedPmt == kPmtWrittenOff || storedPmt == kPmtPartWrittenOff;
    (*rs)["PmtStatus"] = vb::Variant(int(s.chkPPaid ? kPmtPaid : writtenOff ? storedPmt : kPmtOutstanding));
    s.txtBTicket = QString::number(ticket);
    rs->Update();
    rs->Close();
    SaveFreeTextItem(d, s);
    if (const auto agreed = refdata::SettlePaidState(d, ticket))
        s.chkPPaid = agreed->paid;
    moveSkip(d, placeBefore, skipPlace(d, ticket), ticket);

    // The balance moves by what the order owes now less what it owed as stored, both read under
    // the lock, so a change another station saved meanwhile is not counted twice.
    const double after = refdata::OrderOwed(d, ticket);
    if (formerCustomer.compare(s.txtBCustRef, Qt::CaseInsensitive) == 0) {
        const double change = vb::Round(after - before, 2);
        if (change != 0)
            refdata::AdjustCustomerBalance(d, s.txtBCustRef, change);
    } else {
        if (before != 0)
            refdata::AdjustCustomerBalance(d, formerCustomer, -before);
        if (after != 0)
            refdata::AdjustCustomerBalance(d, s.txtBCustRef, after);
    }

    // The customer's last order is the one saved last; a save that changed nothing of the order
    // is no new one (re-saving an older order made it the one Dup Last Order copies).
    const bool changed = !existing || orderStamp(d, ticket) != st.storedStamp;
    auto cust = d.OpenRecordset(QStringLiteral("SELECT CuRef, LastSO, BNotes FROM Customers WHERE CuRef = ?"),
                                {vb::Variant(s.txtBCustRef)});
    if (!cust->Eof()) {
        cust->Edit();
        if (changed)
            (*cust)["LastSO"] = vb::Variant(int64_t(ticket));
        // The house account's notes are its own, not those of each cash buyer.
        if (!house)
            (*cust)["BNotes"] = vb::Variant(s.txtCNotes);
        cust->Update();
    }
    st.storedStamp = orderStamp(d, ticket);
    out.ticket = ticket;
    return out;
}

} // namespace

FreeTextSettings LoadedFreeTextSettings()
{
    return {gDefNonAcCuRef, gStationID, ProgramDistanceUnit(), customers::ProgramMapSettings()};
}

// ---- The customer ------------------------------------------------------------------------------

QString LoadFreeTextCustomer(db::Database& d, FreeTextScreen& s, db::Recordset& c, const DistanceUnit& distance)
{
    s.txtBUpd = text(c, "Upd");
    s.txtBCustRef = text(c, "CuRef");
    const bool account = c["Account"].toBool();
    const bool onHold = c["OnHold"].toBool();
    s.custOnHold = onHold;
    QString notice;
    if (account) {
        readCustomerContact(s, c, distance);
        s.txtCNotes = text(c, "BNotes");
        s.lblACType = QStringLiteral("CREDIT ACCOUNT");
        const QString limit = text(c, "CreditLimit");
        s.lblPCredLimit = limit.isEmpty() ? QStringLiteral("N/A") : currency(vb::Val(limit));
        s.lblOnHold = onHold;
        notice = sales::SkipsOutText(d, s.txtBCustRef);
    } else {
        s.lblACType = QStringLiteral("CASH ACCOUNT");
        s.lblOnHold = false;
        s.lblPCredLimit = QStringLiteral(" - ");
    }
    // The figures are the loaded customer's, cash or credit: the status pictures read them.
    s.lblPBalance = currency(c["Bal"].toDouble());
    s.lblPNomCode = text(c, "AcNomCode");
    const int32_t pymType = int32_t(c["PymType"].toLong());
    if (pymType > 0)
        s.cboPType = refdata::GetPmtTypeDesc(d, pymType);
    return notice;
}

QString SaveFreeTextCustomer(db::Database& d, const FreeTextScreen& s, bool isNew)
{
    const QString stamp = vb::FormatDate(vb::Now(), QStringLiteral("dd/MM/yyyy hh:mm"));
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(s.txtBCustRef)});
    // A reference another station added meanwhile is edited, never added twice.
    if (rs->Eof()) {
        rs->AddNew();
        write(*rs, {{"CuRef", vb::Variant(s.txtBCustRef)}, {"Created", vb::Variant(stamp)}});
    } else {
        Q_UNUSED(isNew);
        rs->Edit();
    }
    write(*rs, {{"Upd", vb::Variant(stamp)}, {"PymType", vb::Variant(int64_t(paymentTypeOf(d, s)))}});
    for (const QString& column : {QStringLiteral("BAdr"), QStringLiteral("DAdr")})
        customers::WriteCustomerAddress(*rs, column, {s.txtBAddress1, s.cboBAddress2, s.cboBAddress3}, false);
    write(*rs, {{"BNotes", vb::Variant(s.txtCNotes)}});
    write(*rs, contactColumns(s, QStringLiteral("B")));
    write(*rs, contactColumns(s, QStringLiteral("D")));
    customers::KeepSearchCopies(*rs);
    rs->Update();
    rs->Close();
    sales::AddAddrHist(d, 2, s.cboBAddress2);
    sales::AddAddrHist(d, 3, s.cboBAddress3);
    return stamp;
}

AccountPicture ShowFreeTextAccountStatus(db::Database& d, const FreeTextScreen& s)
{
    AccountPicture p;
    p.picture = {QStringLiteral("gry"), QStringLiteral(" Account Status ")};
    const bool account = refdata::GetCustomerAccount(d, s.txtBCustRef);
    const bool onHold = account && s.custOnHold;
    if (onHold)
        p.picture = {QStringLiteral("red"), QStringLiteral(" Account on Hold ")};
    if (s.chkPPaid) {
        p.picture = {QStringLiteral("grn"), QStringLiteral(" Order Paid ")};
        return p;
    }
    if (!account)
        return p;
    const double limit = vb::Round(ValMoney(s.lblPCredLimit), 0);
    if (limit <= 0)
        return p;
    const double balance = vb::Round(ValMoney(s.lblPBalance) + ValMoney(s.txtGTotal), 0);
    if (limit < balance && !onHold) {
        p.picture = {QStringLiteral("org"), QStringLiteral(" Account Balance (\u00A3 ") + vb::CStr(balance)
                                                + QStringLiteral(") Exceeds Credit Limit (\u00A3 ") + vb::CStr(limit)
                                                + QStringLiteral(") ")};
        p.overLimit = true;
    }
    return p;
}

StatusPicture DeliveryPicture()
{
    return {QStringLiteral("gry"), QStringLiteral(" On Order ")};
}

StatusPicture CollectionPicture()
{
    return {QStringLiteral("gry"), QStringLiteral(" Collection Status ")};
}

// ---- The order ---------------------------------------------------------------------------------

void GatherFreeTextOrder(db::Database& d, const FreeTextScreen& s, db::Recordset& rs)
{
    WriteRecord(rs, s, FreeTextColumns());
    write(rs, {{"BAdr", vb::Variant(customers::JoinAddressLines(s.txtBAddress1, s.cboBAddress2, s.cboBAddress3))},
               {"DAdr", vb::Variant(customers::JoinAddressLines(s.txtBAddress1, s.cboBAddress2, s.cboBAddress3))},
               {"PmtTypesNo", vb::Variant(int64_t(paymentTypeOf(d, s)))}});
    write(rs, contactColumns(s, QStringLiteral("D")));
    customers::KeepSearchCopies(rs);
}

void SaveFreeTextItem(db::Database& d, const FreeTextScreen& s)
{
    const int32_t ticket = ticketOf(s);
    if (ticket <= 0)
        return;
    // The one line takes the place of every earlier line of the ticket, those another form wrote
    // included; saved as it was stored, it stays as it was.
    core::WriteOrderLines(d, ticket, 1, [&](db::Recordset& line, int n) {
        const core::StoredPriceLine stored{.itemNo = n,
                                            .type = kFreeTextType,
                                            .description = s.txtPDesc,
                                            .net = vb::Val(s.txtPNTot),
                                            .vatCd = s.cboVATCd,
                                            .vatRate = refdata::GetVATRate(d, s.cboVATCd),
                                            .vatAmt = vb::Val(s.txtPVTot)};
        WriteRecord(line, stored, core::StoredPriceLineColumns());
    });
}

FreeTextSaveResult SaveFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& screen,
                                     FreeTextState& state, bool clearAfter, const core::Ask& ask)
{
    ui::WaitCursor wait;
    FreeTextSaveResult out;
    // Nothing to sell is no order: the emptied form, saved, stored a blank order for the house
    // account at 0.00.
    // Read loosely, the box would save a new order ("-19") or over another ("9 OR 1=1").
    if (!core::WholeTicketNumber(screen.txtBTicket)) {
        out.refusal = {core::NotAWholeTicketNumber(), ui::vbExclamation, QStringLiteral("Free-Text Orders")};
        return out;
    }
    // Nor is an exchanged ticket stored that its box does not name ("1,2" was stored as 12).
    if (!sales::ExchangeTicketOf(screen.txtBExchSO)) {
        out.refusal = {sales::NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Free-Text Orders")};
        return out;
    }
    // Nor a reference or code with an invisible or full-width character: stored as typed and
    // looked up by it, it would be a look-alike of another.
    try {
        core::RefuseLookAlikeReferences(screen, FreeTextColumns());
    } catch (const core::Refused& refused) {
        out.refusal = {refused.notice().text, ui::vbExclamation, QStringLiteral("Free-Text Orders")};
        return out;
    }
    if (IsBlankFreeTextOrder(screen)) {
        out.refusal = BlankFreeTextOrder();
        return out;
    }
    bool isNew = false;
    if (!customerMaySave(d, settings, screen, state, isNew, ask, out.refusal))
        return out;

    // The work is done on copies: a save that fails or is refused leaves the form as it was.
    // Every text is stored by the one rule for saves, whichever column it goes to.
    FreeTextScreen s = screen;
    core::KeepStorableTexts(s, FreeTextColumns());
    // The line is stored with the VAT of its net at its code's rate, worked out again here: a net
    // typed and not yet left, or a code changed without its totals, would store another.
    CalcFreeTextTotals(d, s);
    FreeTextState st = state;
    std::optional<Saved> saved;
    Refusal refusal = Refusal::None;
    {
        SystemLockScope lock(d, settings.station);
        db::Transaction tx(d);
        saved = saveUnderLock(d, settings, s, st, isNew, refusal);
        if (saved)
            tx.Commit();
    }
    if (refusal == Refusal::OtherKind)
        out.refusal = refdata::OrderKindRefusal(d, refdata::OrderForm::FreeText, ticketOf(screen));
    if (refusal == Refusal::Taken)
        out.refusal = {core::TicketHoldsAnotherOrder(ticketOf(screen)), ui::vbExclamation, QStringLiteral("Free-Text Orders")};
    if (refusal == Refusal::Changed) {
        out.changedElsewhere = ChangedElsewhereMessage(QStringLiteral("Ticket %1").arg(ticketOf(screen)));
        return out;
    }
    if (!saved)
        return out;

    // The customer is on file now and the order has its row: a second save is an edit of both.
    st.newCustomer = false;
    st.newOrder = false;
    if (!saved->upd.isEmpty())
        s.txtBUpd = saved->upd;
    screen = s;
    state = st;
    out.saved = true;
    out.ticket = saved->ticket;
    out.statusPanel = QStringLiteral("SO: ") + QString::number(saved->ticket);
    out.notice = QStringLiteral("Saved!");
    if (clearAfter)
        ClearFreeTextSection(settings, screen, state, QStringLiteral("ALL"), false);
    return out;
}

bool ReloadFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(ticketOf(s))});
    if (rs->Eof())
        return false;
    LoadFreeTextOrder(d, s, st, *rs, true, settings.distance);
    st.newCustomer = false;
    st.newOrder = false;
    return true;
}

void LoadFreeTextCustomerBalance(db::Database& d, FreeTextScreen& s, const QString& cuRef)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    if (rs->Eof())
        return;
    s.txtBCustRef = text(*rs, "CuRef");
    s.txtBUpd = text(*rs, "Upd");
    s.txtCNotes = text(*rs, "BNotes");
    s.lblPBalance = currency((*rs)["Bal"].toDouble());
    s.lblPCredLimit = currency(vb::Val(text(*rs, "CreditLimit")));
    // The account shown is this order's customer's, not the one on the form before.
    const bool account = (*rs)["Account"].toBool();
    s.custOnHold = (*rs)["OnHold"].toBool();
    s.lblACType = account ? QStringLiteral("CREDIT ACCOUNT") : QStringLiteral("CASH ACCOUNT");
    s.lblOnHold = account && s.custOnHold;
    s.lblPNomCode = text(*rs, "AcNomCode");
}

void LoadFreeTextOrder(db::Database& d, FreeTextScreen& s, FreeTextState& st, db::Recordset& so, bool setTicket,
                       const DistanceUnit& distance)
{
    const int32_t ticket = int32_t(so["SoNo"].toLong());
    st.storedStamp = orderStamp(d, ticket);
    if (setTicket)
        s.txtBTicket = QString::number(ticket);
    // The row's declared columns, a Null one read as empty: nothing of the order shown before
    // stays.
    const FreeTextScreen row = ReadRecord(so, FreeTextColumns());
    copyColumnFields(s, row, FreeTextColumns());
    if (so["Exch"].toLong() <= 0)
        s.txtBExchSO.clear();
    // Updating the customer from the form is asked for the order it was ticked on.
    s.chkUpdCust = false;
    st.updCust = false;
    s.lblPPaidAmount = row.lblPPaidAmount.isEmpty() ? QString() : currency(vb::Val(row.lblPPaidAmount));
    if (vb::Val(s.lblPInvNo) <= 0) {
        s.lblPInvNo.clear();
        s.lblPInvDate.clear();
    }
    // A customer not on file has no account to show, not the one shown before.
    s.txtBUpd.clear();
    showNoAccount(s);
    LoadFreeTextCustomerBalance(d, s, row.txtBCustRef);
    showAddress(s, customers::SplitAddress(so["BAdr"].toString()));
    showPostcodeLookUp(s, distance);
    s.cboPType = refdata::GetPmtTypeDesc(d, int32_t(so["PmtTypesNo"].toLong()));

    // An order without its line shows none, as a line's empty code shows "T0".
    s.cboPCd.clear();
    s.txtPDesc.clear();
    s.txtPNTot.clear();
    s.cboVATCd = QStringLiteral("T0");
    auto items = d.OpenRecordset(QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo"), {vb::Variant(ticket)});
    for (; !items->Eof(); items->MoveNext()) {
        const core::StoredPriceLine line = ReadRecord(*items, core::StoredPriceLineColumns());
        s.cboPCd = line.type;
        s.txtPDesc = line.description;
        s.txtPNTot = vb::Format(line.net, QStringLiteral("0.00"));
        s.cboVATCd = line.vatCd.isEmpty() ? QStringLiteral("T0") : line.vatCd;
        s.txtPVTot = vb::Variant(line.vatAmt).toString();
    }
    CalcFreeTextTotals(d, s);
}

void ClearFreeTextSection(const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st, const QString& section,
                          bool keepTicket)
{
    const QChar letter = sales::SectionLetter(section);
    auto selected = [letter](const char* name) { return sales::InClearedSection(name, letter); };
    // Text boxes and the combos that take typing, by name; drop-down lists keep their choice.
    const std::pair<const char*, QString*> texts[] = {
        {"cboBAddress2", &s.cboBAddress2}, {"cboBAddress3", &s.cboBAddress3},     {"cboPCd", &s.cboPCd},
        {"txtBAddress1", &s.txtBAddress1}, {"txtBAtoZ", &s.txtBAtoZ},             {"txtBCompany", &s.txtBCompany},
        {"txtBContactName", &s.txtBContactName}, {"txtBCustRef", &s.txtBCustRef}, {"txtBExchSO", &s.txtBExchSO},
        {"txtBFax", &s.txtBFax},           {"txtBMobile", &s.txtBMobile},         {"txtBNotes", &s.txtBNotes},
        {"txtBPostCode", &s.txtBPostCode}, {"txtBSkip", &s.txtBSkip},             {"txtBTelephone", &s.txtBTelephone},
        {"txtBTicket", &s.txtBTicket},     {"txtBUpd", &s.txtBUpd},               {"txtCNotes", &s.txtCNotes},
        {"txtGTotal", &s.txtGTotal},       {"txtPDesc", &s.txtPDesc},             {"txtPNTot", &s.txtPNTot},
        {"txtPPaidDt", &s.txtPPaidDt},     {"txtPVTot", &s.txtPVTot},
    };
    for (const auto& [name, value] : texts)
        if (selected(name) && !(keepTicket && value == &s.txtBTicket))
            value->clear();
    // With its ticket gone the form holds no stored order: what it loaded no longer stands for it.
    if (selected("txtBTicket") && !keepTicket)
        st.storedStamp.clear();
    if (selected("chkPPaid"))
        SetFreeTextPaid(s, false);
    if (selected("chkUpdCust")) {
        s.chkUpdCust = false;
        st.updCust = false;
    }
    if (letter.isNull() || letter == QLatin1Char('B')) {
        // The postcode went: so did its look-up.
        s.lblBPostCodeDisp.clear();
        s.lblBSlDist.clear();
        s.bDist = 0;
    }
    if (letter.isNull()) {
        // No customer is loaded any more: its account and the order's invoice go too.
        showNoAccount(s);
        s.lblPInvNo.clear();
        s.lblPInvDate.clear();
    }
    s.lblSSkipInfo.clear();
    s.txtBCustRef = settings.houseAccount;
    st.newOrder = true;
}

void CalcFreeTextTotals(db::Database& d, FreeTextScreen& s)
{
    const double net = vb::Val(s.txtPNTot);
    const double vat = refdata::GetVATRate(d, s.cboVATCd) / 100.0 * net;
    s.txtPVTot = vb::Format(vat, QStringLiteral("0.00"));
    s.txtGTotal = vb::Format(net + vat, QStringLiteral("0.00"));
}

void SetFreeTextPaid(FreeTextScreen& s, bool paid)
{
    s.chkPPaid = paid;
    if (paid) {
        s.lblPPaidAmount = s.txtGTotal;
        if (s.txtPPaidDt.isEmpty())
            s.txtPPaidDt = today();
    } else {
        s.lblPPaidAmount.clear();
        s.txtPPaidDt.clear();
    }
}

int CharactersLeft(const QString& description)
{
    return kDescriptionLength - int(description.size());
}

ClearOutcome ClearFreeTextOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& screen, FreeTextState& state)
{
    const int32_t ticket = ticketOf(screen);
    FreeTextScreen s = screen;
    FreeTextState st = state;
    ClearOutcome outcome = ClearOutcome::NoTicket;
    {
        SystemLockScope lock(d, settings.station);
        db::Transaction tx(d);
        auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)});
        if (!rs->Eof() && (*rs)["Cleared"].toString().trimmed() == QLatin1String("Y")) {
            outcome = ClearOutcome::NoTicket; // retired already: nothing booked to take back
        } else if (!rs->Eof() && !refdata::OrderKindRefusal(d, refdata::OrderForm::FreeText, ticket).empty()) {
            outcome = ClearOutcome::OtherKind;
        } else if (!rs->Eof() && vb::Val(text(*rs, "InvNo")) > 0) {
            outcome = ClearOutcome::Invoiced;
        } else if (!rs->Eof()) {
            const QString cuRef = text(*rs, "CuRef");
            const double booked = refdata::OrderOwed(d, ticket);
            if (booked != 0)
                refdata::AdjustCustomerBalance(d, cuRef, -booked);
            const SkipPlace placeBefore = skipPlace(d, ticket);
            d.Execute(QStringLiteral("DELETE FROM SOItems WHERE SoNo = ?"), {vb::Variant(ticket)});
            ClearFreeTextSection(settings, s, st, QStringLiteral("ALL"), true);
            rs->Edit();
            (*rs)["Cleared"] = vb::Variant(QStringLiteral("Y"));
            // A retired order has no skip out: one still out comes back into the yard.
            if (placeBefore.out())
                (*rs)["Status"] = vb::Variant(5);
            GatherFreeTextOrder(d, s, *rs);
            rs->Update();
            moveSkip(d, placeBefore, skipPlace(d, ticket), ticket);
            outcome = ClearOutcome::Cleared;
        }
        rs->Close();
        tx.Commit();
    }
    if (outcome == ClearOutcome::Cleared) {
        screen = s;
        state = st;
    }
    return outcome;
}

QString SalesOrderTicketMessage(int32_t ticket)
{
    return refdata::SalesOrderKindMessage(ticket);
}

core::Notice SalesOrderTicket(int32_t ticket)
{
    return {SalesOrderTicketMessage(ticket), ui::vbInformation, AppTitle()};
}

bool IsBlankFreeTextOrder(const FreeTextScreen& s)
{
    return s.txtPDesc.trimmed().isEmpty() && ValMoney(s.txtPNTot) == 0;
}

core::Notice BlankFreeTextOrder()
{
    return {QStringLiteral("No Description and no Amount !\r\nDetails NOT Saved !"), ui::vbExclamation,
            QStringLiteral("Free-Text Orders")};
}

const core::RecordColumns<FreeTextScreen>& FreeTextColumns()
{
    using S = FreeTextScreen;
    // Read-only: shown, never stored by a save (the customer's figures, what the form works out,
    // the price line's kind, the Upd Cust request), so no typing either.
    static const core::RecordColumns<FreeTextScreen> columns = {
        {nullptr, &S::txtBTicket, "txtBTicket"},
        {.column = "CuRef", .field = &S::txtBCustRef, .control = "txtBCustRef", .box = {.caption = "Customer Reference", .reference = true}},
        {.field = &S::txtBUpd, .control = "txtBUpd", .readOnly = true},
        {"BContact", &S::txtBContactName, "txtBContactName"},
        {"BName", &S::txtBCompany, "txtBCompany"},
        {"BPc", &S::txtBPostCode, "txtBPostCode"},
        {.field = &S::lblBPostCodeDisp, .control = "lblBPostCodeDisp", .readOnly = true},
        {nullptr, &S::txtBAddress1, "txtBAddress1"},
        {nullptr, &S::cboBAddress2, "cboBAddress2"},
        {nullptr, &S::cboBAddress3, "cboBAddress3"},
        {"BTel", &S::txtBTelephone, "txtBTelephone"},
        {"BMob", &S::txtBMobile, "txtBMobile"},
        {"BFax", &S::txtBFax, "txtBFax"},
        {"BA2Z", &S::txtBAtoZ, "txtBAtoZ"},
        {.field = &S::lblBSlDist, .control = "lblBSlDist", .readOnly = true},
        {"BDist", &S::bDist},
        {.column = "Exch", .field = &S::txtBExchSO, .control = "txtBExchSO", .text = {.write = sales::StoredTicket}},
        {"ExcSkipType", &S::txtBSkip, "txtBSkip"},
        {"CNotes", &S::txtCNotes, "txtCNotes"},
        {"DNotes", &S::txtBNotes, "txtBNotes"},
        {.field = &S::cboPCd, .control = "cboPCd", .readOnly = true},
        {nullptr, &S::txtPDesc, "txtPDesc"},
        {nullptr, &S::txtPNTot, "txtPNTot"},
        {.field = &S::cboVATCd, .control = "cboVATCd", .box = {.caption = "VAT Code", .reference = true}},
        {.field = &S::txtPVTot, .control = "txtPVTot", .readOnly = true},
        {.field = &S::txtGTotal, .control = "txtGTotal", .readOnly = true},
        {nullptr, &S::cboPType, "cboPType"},
        {"Paid", &S::chkPPaid, "chkPPaid"},
        {"PaidDate", &S::txtPPaidDt, "txtPPaidDt"},
        {.column = "PaidAmt", .field = &S::lblPPaidAmount, .control = "lblPPaidAmount", .stored = StoredAs::Money},
        {.field = &S::lblACType, .control = "lblACType", .readOnly = true},
        {.field = &S::lblOnHold, .control = "lblOnHold", .readOnly = true},
        {.field = &S::lblPCredLimit, .control = "lblPCredLimit", .readOnly = true},
        {.field = &S::lblPBalance, .control = "lblPBalance", .readOnly = true},
        {.field = &S::lblPNomCode, .control = "lblPNomCode", .readOnly = true},
        {.column = "InvNo", .field = &S::lblPInvNo, .control = "lblPInvNo", .readOnly = true},
        {.column = "InvDate", .field = &S::lblPInvDate, .control = "lblPInvDate", .readOnly = true},
        {.field = &S::lblSSkipInfo, .control = "lblSSkipInfo", .readOnly = true},
        {.field = &S::chkUpdCust, .control = "chkUpdCust", .readOnly = true},
    };
    return columns;
}

const std::vector<core::UnboundColumn>& FreeTextUnboundColumns()
{
    static const std::vector<core::UnboundColumn> columns = {
        {"SoNo", "the ticket number, the counter's to give; shown when the load asks"},
        {"Ty", "the order's kind, \"F\" written by every free-text save"},
        {"Date", "the order date, set once when the row is taken"},
        {"Active", "the live ticket mark, set when the row is taken"},
        {"Cleared", "set by retiring the ticket, blanked when a retired row is taken"},
        {"BAdr", "the three address boxes joined"},
        {"BPcFind", "the search copy of BPc"},
        {"BTelFind", "the search copy of BTel"},
        {"BMobFind", "the search copy of BMob"},
        {"DContact", "the billing contact's copy: a free-text order has one address"},
        {"DName", "the billing company's copy: a free-text order has one address"},
        {"DAdr", "the address boxes joined by commas, empty lines left out"},
        {"DPc", "the billing postcode's copy: a free-text order has one address"},
        {"DA2Z", "the billing map reference's copy: a free-text order has one address"},
        {"DDist", "the billing distance's copy: a free-text order has one address"},
        {"DTel", "the billing telephone's copy: a free-text order has one address"},
        {"DFax", "the billing fax's copy: a free-text order has one address"},
        {"DMob", "the billing mobile's copy: a free-text order has one address"},
        {"PmtTypesNo", "the number of the payment type the form names"},
        {"PmtStatus", "the payment status the Paid tick and the stored write-off give"},
        {"DDate", "the order date again: the day books find the order on its day"},
        {"Status", "a skip-hire order's, brought back into the yard when the ticket is retired"},
    };
    static const std::vector<core::UnboundColumn> withOtherKinds = [] {
        std::vector<core::UnboundColumn> all = columns;
        for (const char* name : sales::OrderTableColumns())
            if (!(core::OrderColumnKinds(QLatin1String(name)) & core::kFreeTextOrder))
                all.push_back({name, "another order kind's (core::OrderColumnClasses): a free-text order leaves it at its default"});
        return all;
    }();
    return withOtherKinds;
}

} // namespace freetext
