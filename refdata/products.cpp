/*
 * Keeps this station's 13 product slots in five parallel global arrays. LoadProducts fills them
 * from the Prods rows, the document charge and the on-road fee settings, then resets skip hire.
 * splitPrice turns each price into net and VAT by gPrIncVAT and the rate of the slot's VAT code.
 * SkipType and its column table read and edit rows of Types, and SkipHireSlot prices slot S for a
 * type as a separate value without touching the arrays.
 */
#include "refdata/products.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "db/transaction.h"
#include "refdata/vat.h"
#include "vb/vb.h"

using namespace core;

namespace refdata {

// The arrays are indexed by slot, and the entries at one index describe the same slot.
std::array<QString, kProductSlots> gProdDesc;
std::array<QString, kProductSlots> gProdVATCd;
std::array<double, kProductSlots> gProdNet{};
std::array<double, kProductSlots> gProdExtra{};
std::array<double, kProductSlots> gProdVAT{};

namespace {

// A number column as the record holds it: the number as text, "0" for an empty column.
void FillSlot(int slot, const QString& desc, const QString& vatCode, double price)
{
    gProdDesc[slot] = desc;
    gProdVATCd[slot] = vatCode;
    gProdExtra[slot] = 0;
    // The split reads gProdVATCd for this slot, so the VAT code has to be stored first.
    SplitSlotPrice(slot, price);
}

} // namespace

ProductSlots LoadedProductSlots()
{
    ProductSlots loaded;
    for (int i = 0; i < kProductSlots; ++i)
        loaded[size_t(i)] = {gProdDesc[size_t(i)], gProdVATCd[size_t(i)], gProdNet[size_t(i)], gProdExtra[size_t(i)], gProdVAT[size_t(i)]};
    return loaded;
}

int ProductSlotOf(const QString& code)
{
    // Only a single character can match, so "" and "12" give -1 instead of a substring hit; the
    // match is case-sensitive, so "a" gives -1.
    if (code.size() != 1)
        return -1;
    return QString::fromLatin1(kProductCodes).indexOf(code);
}

namespace {

// The net and VAT of a slot's price at its VAT code's rate (in percent).
void splitPrice(int slot, double rate, double price, double& net, double& vat)
{
    // Percent becomes a fraction only when positive: 20 gives 0.2, while 0 or a negative rate is
    // kept as it is.
    double r = rate;
    if (r > 0)
        r /= 100;

    // Skip hire with no rate or no positive price keeps its whole price as the net.
    if (slot == kSkipHireSlot && (r <= 0 || price <= 0)) {
        net = price;
        vat = 0;
        return;
    }
    // When prices exclude VAT, VAT is rounded to pence on top: 50 at 20% gives a net of 50 and VAT
    // of 10.00.
    if (gPrIncVAT != QLatin1String("1")) {
        vat = vb::Round(price * r, 2);
        net = price;
    } else if (slot <= kDocChargeSlot) {
        vat = price - price / (1 + r);
        net = price - vat;
    } else {
        // The on-road fee and skip hire round the net to pence and give VAT the remainder: 10 at
        // 20% gives 8.33 and 1.67, which still add up to 10.
        net = vb::Round(price / (1 + r), 2);
        vat = price - net;
    }
}

} // namespace

void SplitSlotPrice(int slot, double price)
{
    splitPrice(slot, VATRateOf(gProdVATCd[slot]), price, gProdNet[slot], gProdVAT[slot]);
}

void LoadProducts(db::Database& d)
{
    const QString sql = QStringLiteral("SELECT * FROM Prods ORDER BY ID");
    auto rs = d.OpenRecordset(sql);
    // An empty table is seeded with ten rows, IDs 0 to 9, each with an empty Desc and VAT code T1.
    if (rs->Eof()) {
        // Two stations may open on an empty table at once: looked at again under the write lock.
        db::Transaction t(d);
        if (d.OpenRecordset(sql)->Eof())
            for (int id = 0; id < 10; ++id)
                d.Execute(QStringLiteral("INSERT INTO Prods (ID, [Desc], VATCd) VALUES (?, '', 'T1')"),
                             {vb::Variant(id)});
        t.Commit();
        // The recordset is reopened so that the seeded rows are read.
        rs = d.OpenRecordset(sql);
    }
    // Takes at most the first ten rows in ID order; with fewer rows, the remaining slots keep
    // their previous contents.
    for (int slot = 0; slot < 10 && !rs->Eof(); ++slot, rs->MoveNext())
        FillSlot(slot, (*rs)["Desc"].toString(), (*rs)["VATCd"].toString(), (*rs)["Cost"].toDouble());

    LoadDocCharge(d);

    FillSlot(kOnRoadFeeSlot, QStringLiteral("On Road License Fee"), GetOpt(d, QStringLiteral("#Global"), QStringLiteral("OnRdCertVATCd")),
             vb::Val(GetOpt(d, QStringLiteral("#Global"), QStringLiteral("OnRdCertNet"))));

    // Skip hire waits for a skip type; its VAT code stays as it was.
    gProdDesc[kSkipHireSlot] = QStringLiteral("Skip Hire");
    // Only the amounts are zeroed; gProdVATCd for skip hire is left untouched.
    gProdNet[kSkipHireSlot] = 0;
    gProdExtra[kSkipHireSlot] = 0;
    gProdVAT[kSkipHireSlot] = 0;
}

void LoadDocCharge(db::Database& d)
{
    FillSlot(kDocChargeSlot, QStringLiteral("Document Charge"), GetOpt(d, QStringLiteral("#Global"), QStringLiteral("WDCVATCd")),
             vb::Val(GetOpt(d, QStringLiteral("#Global"), QStringLiteral("WDCNet"))));
}

double SkipType::Price(const QString& band) const
{
    // The band is compared exactly, so "b" or "" prices at band A.
    return band == QLatin1String("B") ? costB : band == QLatin1String("C") ? costC
                                                                           : cost;
}

SkipType SkipType::NotFound()
{
    // Every other field keeps its default, so all amounts are 0.
    SkipType t;
    t.desc = QStringLiteral("Non");
    t.description = QStringLiteral("Not Found");
    t.delCol = QStringLiteral("0");
    return t;
}

namespace {

// "Del + Col" is ticked for the values the order form also reads as delivering and collecting.
bool delColTicked(const QString& v)
{
    // Empty, "1" or "Y" read as ticked, so "N" or "0" read as unticked.
    return v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("Y");
}

} // namespace

const core::RecordColumns<SkipType>& SkipTypeColumns()
{
    using R = SkipType;
    using core::FieldKind;
    // Built once on the first call, so the returned reference stays valid for the life of the
    // program.
    static const core::RecordColumns<SkipType> columns = {
        {"TypesNo", &R::typesNo},
        {.column = "Desc", .field = &R::desc, .control = "txtSDesc", .length = 10, .box = {.caption = "Short", .key = true, .reference = true}},
        {.column = "Description",
         .field = &R::description,
         .control = "txtDesc",
         .length = 50,
         .box = {.caption = "Full", .key = true}},
        {.column = "Cost",
         .field = &R::cost,
         .control = "txtCost",
         .box = {.caption = "Hire Charge A", .number = FieldKind::Money, .format = "0.00"}},
        {.column = "CostB", .field = &R::costB, .control = "txtCostB", .box = {.caption = "Hire Charge B", .number = FieldKind::Money}},
        {.column = "CostC", .field = &R::costC, .control = "txtCostC", .box = {.caption = "Hire Charge C", .number = FieldKind::Money}},
        {.column = "InYard", .field = &R::inYard, .control = "txtInYard", .box = {.caption = "In Yard", .number = FieldKind::Whole}},
        {.column = "OnRoad", .field = &R::onRoad, .control = "txtOnRoad", .box = {.caption = "On Rd", .number = FieldKind::Whole}},
        {.column = "OffRoad", .field = &R::offRoad, .control = "txtOffRoad", .box = {.caption = "Off Rd", .number = FieldKind::Whole}},
        {"Stock", &R::stock},
        // Read for the orders; no form of this program changes them.
        {.column = "UA", .field = &R::ua, .readOnly = true},
        {.column = "AcNomCode", .field = &R::acNomCode, .readOnly = true},
        {.column = "AddTipChrg", .field = &R::addTipChrg, .readOnly = true},
        {.column = "DelCol", .field = &R::delCol, .control = "chkDelCol", .box = {.yes = "Y", .no = "N", .ticked = delColTicked}},
        {.column = "HirePrd",
         .field = &R::hirePrd,
         .control = "txtHireDays",
         .stored = core::StoredAs::Whole,
         .box = {.caption = "Hire Period", .number = FieldKind::Whole}},
        {.column = "VATCode", .field = &R::vatCode, .control = "cboVATCode", .length = 10, .box = {.caption = "VAT Code", .reference = true}},
        {"TippChrgID", &R::tippChrgID},
        {.column = "TippChrgRef", .field = &R::tippChrgRef, .length = 50},
    };
    return columns;
}

std::optional<SkipType> FindSkipType(db::Database& d, int32_t typesNo)
{
    const auto row = d.Row(QStringLiteral("SELECT * FROM Types WHERE TypesNo = ?"), {vb::Variant(typesNo)});
    if (!row)
        return std::nullopt;
    return core::ReadRecord(*row, SkipTypeColumns());
}

ProductSlot SkipHireSlot(const SkipType& type, const QString& band, const VATRates& rates)
{
    ProductSlot slot{type.description, type.vatCode};
    // Uses the rates passed in rather than VATRateOf, and writes into the returned value instead
    // of the global arrays.
    splitPrice(kSkipHireSlot, rates.Of(slot.vatCd), type.Price(band), slot.net, slot.vat);
    return slot;
}

QString TypeCostText(db::Database& d, int32_t typesNo)
{
    const auto row = d.Row(QStringLiteral("SELECT Description, Cost FROM Types WHERE TypesNo = ?"),
                              {vb::Variant(typesNo)});
    if (!row)
        return QString();
    // The description is read with Text and the cost is formatted as currency.
    return row->Text(QStringLiteral("Description")) + QStringLiteral(" Cost: ") + vb::Format((*row)[QStringLiteral("Cost")], QStringLiteral("Currency"));
}

void ResetProductSlots()
{
    // Zeroes every slot, including skip hire's VAT code, which LoadProducts leaves untouched.
    gProdDesc.fill(QString());
    gProdVATCd.fill(QString());
    gProdNet.fill(0);
    gProdExtra.fill(0);
    gProdVAT.fill(0);
}

} // namespace refdata
