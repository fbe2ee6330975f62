#include "refdata/products.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "vb/vb.h"

std::array<QString, kProductSlots> gProdDesc;
std::array<QString, kProductSlots> gProdVATCd;
std::array<double, kProductSlots> gProdNet{};
std::array<double, kProductSlots> gProdExtra{};
std::array<double, kProductSlots> gProdVAT{};
std::array<QString, kSkipTypeFields> gSkipTypeRec;

namespace {

// A number column as the record holds it: the number as text, "0" for an empty column.
QString NumberText(db::Field& f)
{
    return f.isNull() ? QStringLiteral("0") : vb::CStr(f.toDouble());
}

void FillSlot(int slot, const QString& desc, const QString& vatCode, double price)
{
    gProdDesc[slot] = desc;
    gProdVATCd[slot] = vatCode;
    gProdExtra[slot] = 0;
    SplitSlotPrice(slot, price);
}

} // namespace

int ProductSlotOf(const QString& code)
{
    if (code.size() != 1)
        return -1;
    return QString::fromLatin1(kProductCodes).indexOf(code);
}

void SplitSlotPrice(int slot, double price)
{
    double r = VATRateOf(gProdVATCd[slot]);
    if (r > 0)
        r /= 100;

    if (slot == kSkipHireSlot && (r <= 0 || price <= 0)) {
        gProdNet[slot] = price;
        gProdVAT[slot] = 0;
        return;
    }
    if (gPrIncVAT != QLatin1String("1")) {
        gProdVAT[slot] = vb::Round(price * r, 2);
        gProdNet[slot] = price;
    } else if (slot <= kDocChargeSlot) {
        gProdVAT[slot] = price - price / (1 + r);
        gProdNet[slot] = price - gProdVAT[slot];
    } else {
        gProdNet[slot] = vb::Round(price / (1 + r), 2);
        gProdVAT[slot] = price - gProdNet[slot];
    }
}

void LoadProducts()
{
    const QString sql = QStringLiteral("SELECT * FROM Prods ORDER BY ID");
    auto rs = gDB->OpenRecordset(sql);
    if (rs->Eof()) {
        for (int id = 0; id < 10; ++id)
            gDB->Execute(QStringLiteral("INSERT INTO Prods (ID, [Desc], VATCd) VALUES (?, '', 'T1')"),
                         {vb::Variant(id)});
        rs = gDB->OpenRecordset(sql);
    }
    for (int slot = 0; slot < 10 && !rs->Eof(); ++slot, rs->MoveNext())
        FillSlot(slot, (*rs)["Desc"].toString(), (*rs)["VATCd"].toString(), (*rs)["Cost"].toDouble());

    LoadDocCharge();

    FillSlot(kOnRoadFeeSlot, QStringLiteral("On Road License Fee"), GetOpt(QStringLiteral("#Global"), QStringLiteral("OnRdCertVATCd")),
             vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("OnRdCertNet"))));

    // Skip hire waits for a skip type; its VAT code stays as it was.
    gProdDesc[kSkipHireSlot] = QStringLiteral("Skip Hire");
    gProdNet[kSkipHireSlot] = 0;
    gProdExtra[kSkipHireSlot] = 0;
    gProdVAT[kSkipHireSlot] = 0;
}

void LoadDocCharge()
{
    FillSlot(kDocChargeSlot, QStringLiteral("Document Charge"), GetOpt(QStringLiteral("#Global"), QStringLiteral("WDCVATCd")),
             vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("WDCNet"))));
}

void LoadSkipTypeRecord(int32_t typesNo, const QString& band)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Types WHERE TypesNo = ?"), {vb::Variant(typesNo)});
    auto& r = gSkipTypeRec;
    if (!rs->Eof()) {
        r[0] = QString::number((*rs)["TypesNo"].toLong());
        r[1] = (*rs)["Desc"].toString();
        r[2] = (*rs)["Description"].toString();
        r[3] = NumberText((*rs)["Cost"]);
        r[4] = NumberText((*rs)["InYard"]);
        r[5] = NumberText((*rs)["OnRoad"]);
        r[6] = NumberText((*rs)["OffRoad"]);
        r[7] = NumberText((*rs)["UA"]);
        r[8] = (*rs)["AcNomCode"].toString();
        r[9] = (*rs)["DelCol"].toString();
        r[10] = (*rs)["AddTipChrg"].toString();
        r[11] = (*rs)["HirePrd"].toString();
        r[12] = (*rs)["VATCode"].toString();
        r[14] = NumberText((*rs)["CostB"]);
        r[16] = NumberText((*rs)["CostC"]);
    } else {
        r = {QStringLiteral("0"), QStringLiteral("Non"), QStringLiteral("Not Found"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(),
             QStringLiteral("0"), QString(), QString(), QString(), QString(), QStringLiteral("0"), QString(),
             QStringLiteral("0"), QString()};
    }

    gProdDesc[kSkipHireSlot] = r[2];
    gProdVATCd[kSkipHireSlot] = r[12];
    const QString& price = band == QLatin1String("B") ? r[14] : band == QLatin1String("C") ? r[16] : r[3];
    gProdExtra[kSkipHireSlot] = 0;
    SplitSlotPrice(kSkipHireSlot, vb::Val(price));
}

QString TypeCostText(int32_t typesNo)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Types WHERE TypesNo = ?"), {vb::Variant(typesNo)});
    if (rs->Eof())
        return QString();
    return (*rs)["Description"].toString() + QStringLiteral(" Cost: ")
         + vb::Format((*rs)["Cost"].Value(), QStringLiteral("Currency"));
}

void ResetProductSlots()
{
    gProdDesc.fill(QString());
    gProdVATCd.fill(QString());
    gProdNet.fill(0);
    gProdExtra.fill(0);
    gProdVAT.fill(0);
    gSkipTypeRec.fill(QString());
}
