#include "sales/saveso.h"

#include "core/dates.h"
#include "core/dbhelpers.h"
#include "core/globals.h"
#include "core/notice.h"
#include "core/orderrow.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/orderkind.h"
#include "refdata/paidstate.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "sales/custonform.h"
#include "sales/fieldsettings.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <stdexcept>
#include <vector>

using namespace core;

namespace sales {

namespace {

void trace(const OrderSettings& settings, const QString& message)
{
    TraceOrder(settings, message);
}

vb::Variant v(const QString& text)
{
    return vb::Variant(text);
}

QString today()
{
    return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy"));
}

// The status the screen shows: list position * 5 + 5, 0 with nothing selected.
int statusOf(int position)
{
    return position < 0 ? 0 : StatusIndexConv(position, false);
}

struct DeliveryView {
    QString contact, company, postcode, atoz, line1, line2, line3, tel, fax, mob, email;
};

DeliveryView delivery(const OrderScreen& s)
{
    if (s.chkBIsDelAdr)
        return {s.txtDContactName, s.txtDCompany, s.txtDPostCode, s.txtDAtoZ, s.txtDAddress1, s.txtDAddress2,
                s.txtDAddress3, s.txtDTelephone, s.txtDFax, s.txtDMobile, s.txtDEmail};
    return {s.txtBContactName, s.txtBCompany, s.txtBPostCode, s.txtBAtoZ, s.txtBAddress1, s.cboBAddress2,
            s.cboBAddress3, s.txtBTelephone, s.txtBFax, s.txtBMobile, s.txtBEmail};
}

// A PrevAddr row for the order's delivery address when its customer has none with the same
// first line (letter case ignored).
void rememberAddress(db::Database& db, const OrderScreen& s, const DeliveryView& d)
{
    if (db.Row(QStringLiteral("SELECT CuRef FROM PrevAddr WHERE CuRef = ? AND UCase(AddressLn1) = ?"),
               {v(s.txtBCustRef), v(d.line1.toUpper())}))
        return;
    db.Execute(QStringLiteral("INSERT INTO PrevAddr (CuRef, Contact, Company, AddressLn1, AddressLn2, AddressLn3, "
                              "PostCode, Telephone, Fax, Mobile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {v(s.txtBCustRef), v(d.contact.left(50)), v(d.company.left(50)), v(d.line1.left(60)),
                v(d.line2.left(60)), v(d.line3.left(60)), v(d.postcode.left(10)), v(d.tel.left(20)), v(d.fax.left(20)),
                v(d.mob.left(20))});
}

// What a save of the order may change of it as stored: its row, price lines and waste lines.
QString storedOrder(db::Database& d, int32_t ticket)
{
    return core::StoredStamp(d,
                             {QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo, id"),
                              QStringLiteral("SELECT * FROM SO_Waste WHERE SoNo = ? ORDER BY LineNo")},
                             {vb::Variant(ticket)});
}

void gatherRow(db::Database& d, OrderScreen& s, db::Recordset& rs);
void gatherChanged(db::Database& d, OrderScreen& s, const OrderScreen& shown, db::Recordset& rs);
bool sameDeliveryAddress(const DeliveryView& a, const DeliveryView& b);

// The customer's boxes as they stood when this customer came onto the form, or none (another
// customer typed in since, or none shown).
const OrderScreen* customerShown(const OrderScreen& s, const OrderState& st)
{
    if (st.shownCustomer && st.shownCustomer->txtBCustRef.compare(s.txtBCustRef, Qt::CaseInsensitive) == 0)
        return &*st.shownCustomer;
    return nullptr;
}

// An empty lorry box over a stored number it shows as empty (0, the column's default, which
// weighbridge entries keep) keeps that number; "" gathers as lorry 1.
void keepUnshownLorry(db::Database& d, db::Recordset& rs, const char* column, const QString& box, const vb::Variant& stored)
{
    if (box.isEmpty() && refdata::GetLorryReg(d, int32_t(stored.toLong())).isEmpty())
        rs[QLatin1String(column)] = stored;
}

SaveOutcome saveUnderLock(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st)
{
    // A form holding no loaded order never writes over a stored one. A number typed into the box
    // that another station's new order has taken since names somebody else's order: this one
    // gets a ticket of its own, and the user is told its number.
    int32_t takenTicket = 0;
    if (st.mbNewOrder && s.txtBTicket > 0 && TicketHoldsOrder(d, s.txtBTicket)) {
        takenTicket = s.txtBTicket;
        s.txtBTicket = 0;
    }
    // A ticket holding an order of another kind is never written over by this form.
    if (s.txtBTicket > 0)
        if (const core::Notice refusal = refdata::OrderKindRefusal(d, refdata::OrderForm::SalesOrders, s.txtBTicket); !refusal.empty())
            throw core::Refused(refusal);
    // An order on screen is saved only over the row it was loaded from: a ticket box naming
    // another ticket writes nothing, and another station's save in between (an invoice run, a
    // collection) refuses this one before anything is written.
    if (!st.mbNewOrder) {
        const int32_t asked = s.txtBTicket;
        RefuseAnotherTicket(d, st, asked);
        RefuseIfChanged(st.msLoadedStamp, OrderStamp(d, asked), QStringLiteral("Ticket %1").arg(asked));
        const int64_t invNo = d.Value(QStringLiteral("SELECT InvNo FROM So WHERE SoNo = ?"), {vb::Variant(asked)}, vb::Variant(0)).toLong();
        if (invNo > 0 && vb::Val(GetOptFrom(d, QStringLiteral("#Global"), QStringLiteral("EditTicket"))) == 0)
            throw std::runtime_error(QStringLiteral("This ticket has already been invoiced (%1), and can not be changed !").arg(invNo).toStdString());
    }
    // Whatever was typed into a line's VAT, or left unworked in its net box, the line is stored
    // with the VAT of its net at its code's rate, and the totals follow.
    AgreeLineVAT(d, settings, s);
    if (st.mbNewOrder || (!s.txtBCustRef.isEmpty() && s.txtBCustRef != settings.houseAccount)) {
        trace(settings, QStringLiteral("SaveSO(): saving customer details ... calling savecust()"));
        savecust(d, settings, s, st.mbPmtTypePicked, customerShown(s, st));
    }

    core::OrderRow row = core::TakeOrderRow(d, s.txtBTicket, today(), [&](const QString& line) { trace(settings, line); });
    std::unique_ptr<db::Recordset>& rs = row.rs;
    // The order's own row is edited afresh, without the time stamp: it is stamped below only
    // when the save changes what is stored.
    const QString storedBefore = row.existing ? storedOrder(d, int32_t((*rs)["SoNo"].toLong())) : QString();
    if (row.existing) {
        rs->CancelUpdate();
        rs->Edit();
    }
    trace(settings, QStringLiteral("SaveSO(): calling gatherso"));
    const vb::Variant storedType = row.existing ? (*rs)["PmtTypesNo"].Value() : vb::Variant::null();
    const vb::Variant storedDLorry = row.existing ? (*rs)["DLorry"].Value() : vb::Variant::null();
    const vb::Variant storedCLorry = row.existing ? (*rs)["CLorry"].Value() : vb::Variant::null();
    // The order's row is written where the user changed the order since it was shown; its
    // delivery address is remembered only when it is new to the order.
    const bool shown = row.existing && st.shownOrder;
    if (shown)
        gatherChanged(d, s, *st.shownOrder, *rs);
    else
        gatherRow(d, s, *rs);
    if (!shown || !sameDeliveryAddress(delivery(s), delivery(*st.shownOrder)))
        rememberAddress(d, s, delivery(s));
    if (row.existing) {
        keepUnshownLorry(d, *rs, "DLorry", s.cboSDelLorry, storedDLorry);
        keepUnshownLorry(d, *rs, "CLorry", s.cboSColLorry, storedCLorry);
    }
    // An empty Payment box over a stored number it shows as empty (0, as a weighbridge entry or
    // the payment update stores "none") keeps that number: "Not Known" is for a box left empty
    // on a new order or emptied by the user.
    if (row.existing && s.cboPType.isEmpty() && refdata::GetPmtTypeDesc(d, int32_t(storedType.toLong())).isEmpty())
        (*rs)["PmtTypesNo"] = storedType;

    const int32_t ticket = int32_t((*rs)["SoNo"].toLong());
    // What the row held before this save, as stored: the balance and the stock move from there.
    const refdata::OrderOwing owingBefore = refdata::StoredOrderOwing(d, ticket);
    const refdata::SkipPlace skipBefore = refdata::StoredSkipPlace(d, ticket);
    s.txtBTicket = ticket;
    trace(settings, QStringLiteral("SaveSO(): current ticket saved with Ticket No: %1").arg(s.txtBTicket));
    rs->Update();

    trace(settings, QStringLiteral("SaveSO(): now save the items for this ticket ...."));
    SaveSOItems(d, settings, s);

    SaveOutcome out;
    out.ticket = ticket;
    out.statusPanel = QStringLiteral("SO: ") + QString::number(ticket);

    // The status and Paid tick as the amount taken and the stored lines give them; the form
    // shows what was stored.
    if (const auto agreed = refdata::SettlePaidState(d, ticket)) {
        s.cboPmtStatus = agreed->status == 0 ? -1 : StatusIndexConv(agreed->status, true);
        s.chkPPaid = agreed->paid;
    }
    refdata::FollowOrderBalance(d, ticket, owingBefore);
    refdata::FollowSkip(d, ticket, skipBefore, QStringLiteral("frmBilling"));
    const int status = statusOf(s.cboStatus);

    rs->Close();
    SaveWasteLines(d, s);
    const bool changed = !row.existing || storedOrder(d, ticket) != storedBefore;
    if (row.existing && changed)
        d.Execute(QStringLiteral("UPDATE So SET Updated = ? WHERE SoNo = ?"), {vb::Variant::fromDate(vb::Now()), vb::Variant(ticket)});

    // The customer's last order is the one saved last; a save that changed nothing of the
    // order is no new one.
    auto cust = d.OpenRecordset(QStringLiteral("SELECT CuRef, LastSO, BNotes FROM Customers WHERE CuRef = ?"), {v(s.txtBCustRef)});
    if (!cust->Eof()) {
        cust->Edit();
        if (changed)
            (*cust)["LastSO"] = vb::Variant(ticket);
        // The office notes become the customer's only when typed since the customer came onto
        // the form: an older order's notes never replace newer ones. A Null is left as it is
        // when the box is empty: the two are one value.
        const OrderScreen* shownCustomer = customerShown(s, st);
        const vb::Variant notes = v(s.txtCNotes);
        if (!(notes.toString().isEmpty() && (*cust)["BNotes"].Value().isNullOrEmpty()) &&
            (!shownCustomer || shownCustomer->txtCNotes != s.txtCNotes))
            (*cust)["BNotes"] = notes;
        cust->Update();
    }
    cust->Close();

    // From now on the stored row is the order as saved.
    st.mbNewOrder = false;
    st.mbPmtTypePicked = false;
    st.mLoadedStatus = int16_t(status);
    st.mLoadedOnRoad = s.chkSOnRoad;
    st.mLoadedTotal = s.txtGTotal.ValueOr(0);
    st.mLoadedPaidAmt = s.txtPPaidAmount.ValueOr(0);
    st.msLoadedStamp = OrderStamp(d, ticket);
    st.loadedTicket = ticket;
    st.shownOrder = s;
    st.shownCustomer = s;
    out.notice = QStringLiteral("Saved!");
    if (takenTicket > 0)
        out.told = QStringLiteral("Ticket %1 holds another order, so this order was saved as a new ticket: Ticket %2 !")
                       .arg(takenTicket)
                       .arg(ticket);
    return out;
}

} // namespace

namespace {

// gatherso's columns, without the address it remembers.
void gatherRow(db::Database& d, OrderScreen& s, db::Recordset& rs)
{
    if (!s.txtSDelDt.HasValue())
        s.txtSDelDt = QDate::currentDate();
    const int status = statusOf(s.cboStatus);
    if ((status == 20 || status == 25) && !s.txtSColDt.HasValue())
        s.txtSColDt = QDate::currentDate();

    // The row as stored: an order without its own delivery address is delivered to its billing
    // address, and the tare weight is stored as its reference.
    const DeliveryView dv = delivery(s);
    OrderScreen row = s;
    row.txtDContactName = dv.contact;
    row.txtDCompany = dv.company;
    row.txtDPostCode = dv.postcode;
    row.txtDAtoZ = dv.atoz;
    row.txtDTelephone = dv.tel;
    row.txtDFax = dv.fax;
    row.txtDMobile = dv.mob;
    row.txtDEmail = dv.email;
    row.cboTareW = s.cboTareW.section(QLatin1Char(';'), 0, 0).trimmed();
    RefuseLongAddress(d, QStringLiteral("So"), QStringLiteral("BAdr"), QStringLiteral("Billing Address"), s.txtBAddress1, s.cboBAddress2,
                      s.cboBAddress3);
    if (s.chkBIsDelAdr)
        RefuseLongAddress(d, QStringLiteral("So"), QStringLiteral("DAdr"), QStringLiteral("Delivery Address"), dv.line1, dv.line2, dv.line3);
    rs["Ty"] = v(QStringLiteral("N"));
    core::WriteRecord(rs, row, OrderColumns());

    rs["BAdr"] = v(customers::JoinAddressLines(s.txtBAddress1, s.cboBAddress2, s.cboBAddress3));
    customers::KeepSearchCopies(rs);
    rs["DAdr"] = v(s.chkBIsDelAdr ? customers::JoinAddressLines(dv.line1, dv.line2, dv.line3) : rs["BAdr"].toString());

    rs["TypesNo"] = vb::Variant(int64_t(s.cboSType.isEmpty() ? 0 : refdata::GetTypeNo(d, s.cboSType)));
    rs["DLorry"] = vb::Variant(int64_t(refdata::GetLorryNo(d, s.cboSDelLorry)));
    rs["CLorry"] = vb::Variant(int64_t(refdata::GetLorryNo(d, s.cboSColLorry)));
    rs["Status"] = vb::Variant(status);
    rs["PmtTypesNo"] = vb::Variant(int64_t(s.cboPType.isEmpty() ? 10 : refdata::GetPmtTypeNo(d, s.cboPType)));
    rs["PmtStatus"] = vb::Variant(statusOf(s.cboPmtStatus));
}

std::vector<vb::Variant> rowValues(db::Recordset& rs)
{
    std::vector<vb::Variant> values;
    for (int i = 0; i < rs.Fields().Count(); ++i)
        values.push_back(rs.Fields()[i].Value());
    return values;
}

// The row of an order edited on the form: gathered from the screen, but a column whose value
// the screen as shown (loaded or last saved) gathers to as well keeps what is stored. So what
// the form works out on a load (a map reference, the billing details standing for the delivery
// ones, the type "N", lorry 1 for none, an address joined again) is never written by a save the
// user changed nothing of, and a column the user changed is written as the form gathers it.
void gatherChanged(db::Database& d, OrderScreen& s, const OrderScreen& shown, db::Recordset& rs)
{
    const std::vector<vb::Variant> stored = rowValues(rs);
    gatherRow(d, s, rs);
    const std::vector<vb::Variant> now = rowValues(rs);
    OrderScreen before = shown;
    gatherRow(d, before, rs);
    const std::vector<vb::Variant> then = rowValues(rs);
    for (size_t i = 0; i < now.size(); ++i) {
        const vb::Variant& keep = now[i] == then[i] ? stored[i] : now[i];
        db::Field& f = rs.Fields()[int(i)];
        if (!(f.Value() == keep))
            f = keep;
    }
}

bool sameDeliveryAddress(const DeliveryView& a, const DeliveryView& b)
{
    return a.line1 == b.line1 && a.line2 == b.line2 && a.line3 == b.line3;
}

} // namespace

void gatherso(db::Database& d, OrderScreen& s, db::Recordset& rs)
{
    gatherRow(d, s, rs);
    rememberAddress(d, s, delivery(s));
}

LineVATCode StoredLineVATCode(db::Database& d, const OrderSettings& settings, const OrderScreen& s, const QString& lineCode)
{
    const int slot = refdata::ProductSlotOf(lineCode);
    if (slot < 0)
        return {};
    QString code = settings.products[size_t(slot)].vatCd;
    if (slot == refdata::kSkipHireSlot && !s.cboSType.isEmpty())
        if (const auto type = refdata::FindSkipType(d, refdata::GetTypeNo(d, s.cboSType)))
            code = type->vatCode;
    return {code, settings.vatRates.Of(code)};
}

void AgreeLineVAT(db::Database& d, const OrderSettings& settings, OrderScreen& s)
{
    for (PriceLine& line : s.priceLines) {
        const QString code = LineCode(line);
        if (code.isEmpty())
            continue;
        line.vat = PenceAmount(refdata::LineVATPence(AmountPence(line.net), StoredLineVATCode(d, settings, s, code).rate));
    }
    CalcOrderTotals(settings, s);
}

void SaveSOItems(db::Database& d, const OrderSettings& settings, const OrderScreen& s)
{
    const int32_t ticket = s.txtBTicket;
    if (ticket <= 0)
        throw std::logic_error("Ticket Number not Set - this should NOT happen. Please report this to support.");
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SOItems WHERE SONO = ?"), {vb::Variant(ticket)});
    trace(settings, QStringLiteral("SaveSOItems():  executed, SELECT * FROM SOItems WHERE SONO = %1, returned %2 record(s)")
              .arg(ticket)
              .arg(rs->RecordCount()));
    for (int i = 0; i < kPriceLines; ++i) {
        const PriceLine& line = s.priceLines[size_t(i)];
        const QString code = LineCode(line);
        if (code.isEmpty())
            continue;
        const int position = i + 1;
        if (rs->Eof()) {
            rs->AddNew();
            trace(settings, QStringLiteral("SaveSOItems():  creating a new record, item %1 ...").arg(position));
        } else {
            rs->Edit();
            trace(settings, QStringLiteral("SaveSOItems():  editing a existing record, item %1 ...").arg(position));
        }
        const LineVATCode vat = StoredLineVATCode(d, settings, s, code);
        const core::StoredPriceLine stored{.itemNo = position,
                                           .type = code,
                                           .description = line.desc,
                                           .net = line.net.ValueOr(0),
                                           .vatCd = vat.code,
                                           .vatRate = vat.rate,
                                           .vatAmt = double(refdata::LineVATPence(AmountPence(line.net), vat.rate)) / 100.0};
        (*rs)["SoNo"] = vb::Variant(int64_t(ticket));
        WriteRecord(*rs, stored, core::StoredPriceLineColumns());
        trace(settings, QStringLiteral("SaveSOItems(): item %1 saved with id: %2 ...").arg(position).arg((*rs)["id"].toString()));
        rs->Update();
        if (!rs->Eof())
            rs->MoveNext();
    }
    while (!rs->Eof()) {
        trace(settings, QStringLiteral("SaveSOItems():  deleting record"));
        core::DeleteAndMoveNext(*rs);
    }
}

void SaveWasteLines(db::Database& d, const OrderScreen& s)
{
    const int32_t ticket = s.txtBTicket;
    auto blank = [](const QString& t) { return t.trimmed().isEmpty(); };
    struct Line {
        int index; // the waste box it comes from
        const NumberBox* kg;
        const NumberBox* per; // none for the main waste
    };
    std::vector<Line> lines;
    if (!(blank(s.cboSW[0]) && blank(s.cboSW[1]) && blank(s.cboSW[2]) && s.txtSWasteWt.IsBlank() && s.txtSW2Kg.IsBlank() &&
          s.txtSW3Kg.IsBlank())) {
        lines.push_back({0, &s.txtSWasteWt, nullptr});
        if (!blank(s.cboSW[1]) || !s.txtSW2Kg.IsBlank())
            lines.push_back({1, &s.txtSW2Kg, &s.txtSW2Per});
        if (!blank(s.cboSW[2]) || !s.txtSW3Kg.IsBlank())
            lines.push_back({2, &s.txtSW3Kg, &s.txtSW3Per});
    }
    // The lines take the place of those stored; each written as it was stored keeps its row.
    // A weight as whole kilograms, a share as the number it holds (0 for none).
    core::WriteTicketRows(d, QStringLiteral("SO_Waste"), QStringLiteral("LineNo"), ticket, int(lines.size()), [&](db::Recordset& rs, int n) {
        const Line& l = lines[size_t(n - 1)];
        rs["LineNo"] = vb::Variant(n);
        rs["Code"] = v(s.cboSW[size_t(l.index)]);
        rs["Desc"] = v(s.wasteDesc[size_t(l.index)]);
        rs["Per"] = l.per ? vb::Variant(l.per->ValueOr(0)) : vb::Variant::null();
        rs["Wt"] = vb::Variant(vb::CLng(l.kg->ValueOr(0)));
        rs["Net"] = vb::Variant(0.0);
        rs["VATCd"] = v(QString());
        rs["VATRate"] = vb::Variant(0.0);
        rs["VATAmt"] = vb::Variant(0.0);
    });
}

SaveOutcome SaveSO(db::Database& d, const OrderSettings& settings, OrderScreen& screen, OrderState& state)
{
    ui::WaitCursor wait;
    // The exchanged ticket is stored only when its box names one: read loosely, "1,2" was stored
    // as ticket 12 and "7 OR 1=1" as ticket 7.
    if (!ExchangeTicketOf(screen.txtBExchSO))
        throw core::Refused(core::Notice(NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Sales Orders")));
    // A reference or code is stored as typed and looked up by it: no look-alike of another.
    core::RefuseLookAlikeReferences(screen, OrderColumns());
    // The work is done on copies: a save that fails leaves the form as it was. Every text is
    // stored by the one rule for saves, whichever column it goes to.
    OrderScreen s = screen;
    core::KeepStorableTexts(s, OrderColumns());
    OrderState st = state;
    // What the form showed, read by the same rule, so a box left as shown compares equal.
    for (std::optional<OrderScreen>* shown : {&st.shownOrder, &st.shownCustomer})
        if (*shown)
            core::KeepStorableTexts(**shown, OrderColumns());
    SaveOutcome out;
    {
        SystemLockScope lock(d, settings.station);
        db::Transaction tx(d);
        out = saveUnderLock(d, settings, s, st);
        tx.Commit();
    }
    screen = s;
    state = st;
    wait.restore();
    trace(settings, QString(45, QLatin1Char('-')));
    return out;
}

bool IsRetired(db::Recordset& rs)
{
    return core::IsRetiredOrder(rs);
}

void RefuseAnotherTicket(db::Database& d, const OrderState& st, int32_t asked)
{
    if (st.mbNewOrder || st.loadedTicket == 0 || st.loadedTicket == asked)
        return;
    const QString why = asked > 0 && TicketHoldsOrder(d, asked)
        ? core::TicketHoldsAnotherOrder(asked)
        : QStringLiteral("The ticket box does not name the order on screen (ticket %1), so it was not saved.").arg(st.loadedTicket);
    throw core::Refused(core::Notice(why, ui::vbExclamation, QStringLiteral("Sales Orders")));
}

bool ClearTicket(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st, QString* refusal)
{
    if (refusal)
        refusal->clear();
    const int32_t ticket = s.txtBTicket;
    SystemLockScope lock(d, settings.station);
    db::Transaction tx(d);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo=?"), {vb::Variant(ticket)});
    if (rs->Eof())
        return false;
    auto refuse = [&](const QString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    // Retired already: what it booked has been given back once.
    if (IsRetired(*rs))
        return refuse(QStringLiteral("Ticket %1 has already been cleared.").arg(ticket));
    // An order of another kind is that form's to clear.
    if (const core::Notice kind = refdata::OrderKindRefusal(d, refdata::OrderForm::SalesOrders, ticket); !kind.empty())
        return refuse(kind.text);
    // The invoice bills this order: the row must stay what the invoice was made from.
    const int64_t invNo = (*rs)["InvNo"].toLong();
    if (invNo > 0)
        return refuse(QStringLiteral("Ticket %1 is on invoice %2 and can not be cleared.").arg(ticket).arg(invNo));
    // Otherwise it works from the order as stored, and only when it is what the form loaded: a
    // form holding no loaded order, or another one, never retires it (a number typed ahead that
    // another station's order has taken since, another ticket typed over the order shown).
    if (st.mbNewOrder || (st.loadedTicket != 0 && st.loadedTicket != ticket))
        return refuse(QStringLiteral("Ticket %1 is not the order on screen, so it was not cleared. Load it first to clear it.").arg(ticket));
    RefuseIfChanged(st.msLoadedStamp, OrderStamp(d, ticket), QStringLiteral("Ticket %1").arg(ticket));

    // Give back what the order holds, as stored: its share of the customer's balance, and its
    // skip when the skip is out.
    const refdata::OrderOwing owingBefore = refdata::StoredOrderOwing(d, ticket);
    const refdata::SkipPlace skipBefore = refdata::StoredSkipPlace(d, ticket);

    OrderScreen blank = s;
    OrderState blankState = st;
    ClearSection(settings, blank, blankState, QStringLiteral("ALL"), true, QDate::currentDate());
    blank.bDist = 0;
    blank.dDist = 0;
    rs->Edit();
    (*rs)["Cleared"] = v(QStringLiteral("Y"));
    (*rs)["Active"] = vb::Variant(0);
    gatherso(d, blank, *rs);
    rs->Update();
    rs->Close();
    refdata::FollowOrderBalance(d, ticket, owingBefore);
    refdata::FollowSkip(d, ticket, skipBefore, QStringLiteral("frmBilling"));
    tx.Commit();
    s = blank;
    st = blankState;
    return true;
}

} // namespace sales
