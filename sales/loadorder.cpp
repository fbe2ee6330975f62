#include "sales/loadorder.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/ordercolumns.h"
#include "core/orderrow.h"
#include "core/text.h"
#include "customers/custdata.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "refdata/orderkind.h"
#include "refdata/products.h"
#include "sales/fieldsettings.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "sales/schedule.h"
#include "ui/ui.h"
#include "vb/vb.h"

using namespace core;

namespace sales {

namespace {

void trace(const OrderSettings& settings, const QString& message)
{
    TraceOrder(settings, message);
}

void traceQuery(const OrderSettings& settings, const QString& query, long count)
{
    trace(settings, QStringLiteral("LoadOrder(): executed, %1, returned %2 record(s)").arg(query).arg(count));
}

QString text(db::Recordset& rs, const char* column)
{
    return rs[QLatin1String(column)].toString();
}

// The leading number of a column's text, 0 when it has none.
double number(db::Recordset& rs, const char* column)
{
    return vb::Val(text(rs, column));
}

int wholeNumber(db::Recordset& rs, const char* column)
{
    return vb::CInt(number(rs, column));
}

QString stampText(const vb::Variant& v)
{
    return vb::FormatDate(v.toDateSerial(), QStringLiteral("dd/MM/yyyy hh:mm"));
}

bool holdsDate(const vb::Variant& v)
{
    if (v.isNullOrEmpty())
        return false;
    if (v.type() == vb::VarType::Date || v.type() == vb::VarType::Double || v.type() == vb::VarType::Long)
        return true;
    return vb::IsDate(v.toString());
}

} // namespace

namespace {

// The customer's account figures; a reference with no Customers row stays on screen, and the
// message says so.
void loadCustomer(db::Database& d, const OrderSettings& settings, OrderScreen& o, int32_t soNo, LoadResult& result)
{
    const QString cuRef = o.txtBCustRef;
    auto cu = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    traceQuery(settings, QStringLiteral("SELECT * FROM Customers WHERE CuRef = '%1'").arg(cuRef), cu->RecordCount());
    ui::DoEvents();
    if (!cu->Eof()) {
        o.txtBCustRef = text(*cu, "CuRef");
        o.lblPBalance = vb::Format((*cu)["Bal"].toDouble(), QStringLiteral("Currency"));
        o.lblPCredLimit = vb::Format(vb::Val(text(*cu, "CreditLimit")), QStringLiteral("Currency"));
    } else if (!cuRef.isEmpty()) {
        result.message = QStringLiteral("Customer '%1' of ticket %2 is not in the customer list !").arg(cuRef).arg(soNo);
    }
}

// The two addresses: the joined address texts split into their boxes, a missing map reference
// worked out from the postcode (with its distance).
// One side's address: its postcode shown, a missing map reference worked out (with its
// distance), the joined address split into its three boxes.
void loadAddress(const OrderSettings& settings, const QString& joined, const QString& postcode, QString& postcodeShown,
                 QString& atoz, double& dist, QString& distShown, std::array<QString*, 3> lines)
{
    postcodeShown = postcode;
    if (atoz.isEmpty()) {
        const customers::MapPlace place = customers::MapReference(settings.map, postcode);
        atoz = place.reference;
        dist = place.distance;
    }
    distShown = DistanceText(dist, settings.distance);
    const auto parts = customers::SplitAddress(joined);
    for (size_t i = 0; i < lines.size(); ++i)
        *lines[i] = parts[i];
}

void loadAddresses(const OrderSettings& settings, OrderScreen& o, db::Recordset& so)
{
    loadAddress(settings, text(so, "BAdr"), o.txtBPostCode, o.lblBPostCodeDisp, o.txtBAtoZ, o.bDist, o.lblBSlDist,
                {&o.txtBAddress1, &o.cboBAddress2, &o.cboBAddress3});
    loadAddress(settings, text(so, "DAdr"), o.txtDPostCode, o.lblDPostCodeDisp, o.txtDAtoZ, o.dDist, o.lblDSlDist,
                {&o.txtDAddress1, &o.txtDAddress2, &o.txtDAddress3});
}

// The skip type, the lorries, the status and its days out.
void loadSkip(db::Database& d, OrderSettings& settings, OrderScreen& o, db::Recordset& so, int32_t soNo, int status)
{
    const int32_t typesNo = int32_t(vb::CLng(number(so, "TypesNo")));
    o.cboSType = refdata::GetTypeDesc(d, typesNo);
    trace(settings, QStringLiteral("LoadOrder(): skip type, %1").arg(o.cboSType));
    ui::DoEvents();
    const refdata::SkipType type = refdata::FindSkipType(d, typesNo).value_or(refdata::SkipType::NotFound());
    settings.products[size_t(refdata::kSkipHireSlot)] = refdata::SkipHireSlot(type, o.cboPrBand, settings.vatRates);
    o.lblSSkipInfo = refdata::TypeCostText(d, typesNo);

    if (status > 10 && status < 25) {
        const int days = refdata::DaysOut(d, soNo);
        o.lblDaysOut = days < 1 ? QString() : QStringLiteral("Days Out: ") + QString::number(days);
    }
    o.cboSDelLorry = refdata::GetLorryReg(d, int32_t(so["DLorry"].toLong()));
    o.cboSColLorry = refdata::GetLorryReg(d, int32_t(so["CLorry"].toLong()));
    o.cboStatus = StatusIndexConv(status, true);
}

// The payment type and status, the tooltips of the paid boxes, the invoice and the stamps.
void loadPayment(db::Database& d, const OrderSettings& settings, OrderScreen& o, db::Recordset& so)
{
    o.cboPType = refdata::GetPmtTypeDesc(d, int32_t(so["PmtTypesNo"].toLong()));
    trace(settings, QStringLiteral("LoadOrder(): payment method, %1").arg(o.cboPType));
    ui::DoEvents();

    o.txtPPaidDtTip = o.txtPPaidDt.IsEmpty() ? QStringLiteral(" Date Paid ")
                                             : QStringLiteral(" Date Paid (") + core::BoxText(o.txtPPaidDt, kDateBox) + QStringLiteral(") ");
    o.txtPPaidAmountTip = o.txtPPaidAmount.ValueOr(0) == 0
        ? QStringLiteral(" Amount Paid ")
        : QStringLiteral(" Amount Paid (£ ") + core::BoxText(o.txtPPaidAmount, kAmountBox) + QStringLiteral(") ");
    o.cboPmtStatus = StatusIndexConv(wholeNumber(so, "PmtStatus"), true);

    if (number(so, "InvNo") <= 0) {
        o.lblPInvNo.clear();
        o.lblPInvDate.clear();
    }
    const vb::Variant created = so["Created"].Value();
    const vb::Variant updated = so["Updated"].Value();
    if (holdsDate(created))
        o.lblUpdCre = QStringLiteral("Cr: ") + stampText(created);
    if (holdsDate(updated))
        o.lblUpdCre = o.lblUpdCre.isEmpty() ? QStringLiteral("Up: ") + stampText(updated)
                                            : o.lblUpdCre + QStringLiteral(", Up: ") + stampText(updated);
}

// The price lines and their totals; the order's total as loaded (0 without lines).
double loadItems(db::Database& d, const OrderSettings& settings, OrderScreen& o, int32_t soNo)
{
    auto items = d.OpenRecordset(QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ?"), {vb::Variant(soNo)});
    traceQuery(settings, QStringLiteral("SELECT * FROM SOItems WHERE SoNo = %1").arg(soNo), items->RecordCount());
    ui::DoEvents();
    if (items->Eof())
        return 0;
    for (; !items->Eof(); items->MoveNext()) {
        const core::StoredPriceLine line = core::ReadRecord(*items, core::StoredPriceLineColumns());
        const int i = line.itemNo - 1;
        trace(settings, QStringLiteral("LoadOrder(): item %1, %2 %3").arg(i).arg(line.type, line.description));
        ui::DoEvents();
        if (i < 0 || i >= kPriceLines)
            continue;
        o.priceLines[size_t(i)] = {line.type, line.description, line.net, line.vatAmt, line.net + line.vatAmt};
    }
    CalcOrderTotals(settings, o);
    return o.txtGTotal.ValueOr(0);
}

// The waste lines: the first under its own boxes, the second and third with their shares.
void loadWaste(db::Database& d, const OrderSettings& settings, OrderScreen& o, int32_t soNo)
{
    auto waste = d.OpenRecordset(QStringLiteral("SELECT * FROM So_Waste WHERE SoNo = ? ORDER By LineNo"), {vb::Variant(soNo)});
    traceQuery(settings, QStringLiteral("SELECT * FROM So_Waste WHERE SoNo = %1 ORDER By LineNo").arg(soNo), waste->RecordCount());
    ui::DoEvents();
    const bool hasWaste = !waste->Eof();
    for (; !waste->Eof(); waste->MoveNext()) {
        switch (int((*waste)["LineNo"].toLong())) {
        case 1:
            o.cboSW[0] = text(*waste, "Code");
            o.wasteDesc[0] = text(*waste, "Desc");
            o.txtSWasteWt = WeightOf(text(*waste, "Wt"));
            break;
        case 2:
            o.cboSW[1] = text(*waste, "Code");
            o.wasteDesc[1] = text(*waste, "Desc");
            o.txtSW2Per = ShareOf(text(*waste, "Per"));
            o.txtSW2Kg = WeightOf(text(*waste, "Wt"));
            break;
        case 3:
            o.cboSW[2] = text(*waste, "Code");
            o.wasteDesc[2] = text(*waste, "Desc");
            o.txtSW3Per = ShareOf(text(*waste, "Per"));
            o.txtSW3Kg = WeightOf(text(*waste, "Wt"));
            break;
        default:
            break;
        }
    }
    if (hasWaste && !(o.txtSW2Kg.IsBlank() && o.txtSW3Kg.IsBlank())) {
        auto kg = [](const core::NumberBox& w) { return vb::CLng(w.ValueOr(0)); };
        // Shown as a plain whole number, as the stored lines are.
        o.txtSWTot = WeightOf(QString::number(kg(o.txtSWasteWt) + kg(o.txtSW2Kg) + kg(o.txtSW3Kg)));
    }
}

} // namespace

LoadResult LoadOrder(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st, int32_t soNo)
{
    LoadResult result;
    if (soNo != 0) {
        // Taken before the order is read: a change made meanwhile makes the save refuse, never
        // slip through.
        const QString stamp = core::OrderStamp(d, soNo);
        auto so = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
        traceQuery(settings, QStringLiteral("SELECT * FROM So WHERE SoNo = %1").arg(soNo), so->RecordCount());
        ui::DoEvents();
        if (!so->Eof())
            result.refusal = refdata::OrderKindRefusal(d, refdata::OrderForm::SalesOrders, soNo);
        if (!so->Eof() && result.refusal.empty()) {
            // Start from an empty order: nothing of the order shown before may be saved with
            // this one.
            OrderScreen o;
            o.txtBTicket = s.txtBTicket;
            o.txtLastSo = s.txtLastSo;
            core::ReadRecordInto(o, *so, OrderColumns());
            if (number(*so, "Exch") <= 0) {
                o.txtBExchSO.clear();
                o.txtBSkip.clear();
            }
            loadCustomer(d, settings, o, soNo, result);
            loadAddresses(settings, o, *so);
            const int status = wholeNumber(*so, "Status");
            loadSkip(d, settings, o, *so, soNo, status);
            loadPayment(d, settings, o, *so);
            const double loadedTotal = loadItems(d, settings, o, soNo);
            loadWaste(d, settings, o, soNo);

            s = o;
            st.mbOrderLoaded = true;
            st.mbNewOrder = false;
            st.mLoadedStatus = int16_t(status);
            st.mLoadedOnRoad = o.chkSOnRoad;
            st.mLoadedPaidAmt = o.txtPPaidAmount.ValueOr(0);
            st.mLoadedTotal = loadedTotal;
            st.msLoadedStamp = stamp;
            st.loadedTicket = soNo;
            st.msSkipType = o.cboSType.toUpper();
            st.mbPmtTypePicked = false;
            st.shownOrder = o;
            st.shownCustomer = o;
            result.found = true;
        }
    }
    trace(settings, QStringLiteral("LoadOrder(): finished loading order (%1)").arg(s.txtBTicket));
    ui::DoEvents();
    return result;
}

LoadResult DuplicateOrder(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st, int32_t soNo)
{
    OrderScreen copy = s;
    OrderState copyState = st;
    LoadResult result = LoadOrder(d, settings, copy, copyState, soNo);
    if (!result.found)
        return result;
    // The copy is a new order: it gets a ticket of its own when saved, and the order that was on
    // the form is never written by it. What happened to the old job (its status, lorries, dates,
    // skip, exchange, payment and invoice) starts afresh as on a new order.
    OrderScreen fresh = copy;
    OrderState freshState = copyState;
    ClearSection(settings, fresh, freshState, QStringLiteral("ALL"), false, QDate::currentDate());
    // Each field of a column a duplicate resets (core::OrderColumnClasses) takes a new order's value.
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns())
        if (c.column && core::OrderColumnOnDuplicate(QLatin1String(c.column)) == core::OnDuplicate::Reset)
            core::CopyField(copy, fresh, c);
    for (const OrderFieldFrom& f : OrderFieldsWorkedOut())
        if (core::OrderColumnOnDuplicate(QLatin1String(f.column)) == core::OnDuplicate::Reset)
            core::CopyField(copy, fresh, f.field);
    // The paid boxes' tips are a loaded order's.
    copy.txtPPaidDtTip = QStringLiteral(" Date Paid ");
    copy.txtPPaidAmountTip = QStringLiteral(" Amount Paid ");
    // Nothing of it is stored yet: the save compares against no row and books its full value.
    copyState.mbNewOrder = freshState.mbNewOrder;
    copyState.mLoadedStatus = freshState.mLoadedStatus;
    copyState.mLoadedOnRoad = freshState.mLoadedOnRoad;
    copyState.mLoadedPaidAmt = freshState.mLoadedPaidAmt;
    copyState.mLoadedTotal = freshState.mLoadedTotal;
    copyState.msLoadedStamp = freshState.msLoadedStamp;
    copyState.loadedTicket = freshState.loadedTicket;
    DefaultCollectionDate(settings, copy, copyState);
    // A new order, but its customer's boxes are those the order held: only what the user changes
    // of them reaches the customer.
    copyState.shownOrder.reset();
    copyState.shownCustomer = copy;
    s = copy;
    st = copyState;
    return result;
}

} // namespace sales
