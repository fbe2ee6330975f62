#include "weighbridge/tariff.h"

#include "core/savelock.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "vb/vb.h"

#include <algorithm>
#include <stdexcept>

namespace weighbridge {

namespace {

QString text(const db::RowValues& row, const char* column) { return row.Text(QString::fromLatin1(column)); }

// A number column: Null or a text that is not a number reads as 0.
double number(const db::RowValues& row, const QString& column)
{
    const vb::Variant v = row[column];
    if (v.isNull() || v.isEmpty())
        return 0;
    return vb::Val(v.toString());
}

// The whole-kilogram columns: 16-bit, a fraction to the nearest (half to even).
int32_t wholeKg(const db::RowValues& row, const QString& column)
{
    const double v = vb::Round(number(row, column));
    return int32_t(std::clamp(v, -32768.0, 32767.0));
}

QString bandColumn(int band, const char* what)
{
    return QStringLiteral("S") + QChar(u'A' + band) + QLatin1String(what);
}

// ";" separates the fields of a tariff result: a description must not add fields.
QString resultText(const QString& text) { return QString(text).replace(QLatin1Char(';'), QLatin1Char(',')); }

} // namespace

std::optional<Tariff> LoadTariff(db::Database& d, int32_t id)
{
    const auto row = d.Row("SELECT * FROM TippChrg WHERE ID = ?", {id});
    if (!row)
        return std::nullopt;
    Tariff t;
    t.id = int32_t(number(*row, "ID"));
    t.ref = text(*row, "Ref");
    t.eec = text(*row, "EEC");
    t.desc = text(*row, "Desc");
    t.haz = text(*row, "Haz");
    t.vCd = text(*row, "VCd");
    t.vRate = number(*row, "VRate");
    t.dChrg = number(*row, "DChrg");
    t.dVCd = text(*row, "DVCd");
    t.dVRate = number(*row, "DVRate");
    t.dDesc = text(*row, "DDesc");
    for (int b = 0; b < 3; ++b) {
        TariffBand& band = t.bands[size_t(b)];
        band.minChrg = number(*row, bandColumn(b, "MinChrg"));
        band.roundD = wholeKg(*row, bandColumn(b, "RoundD"));
        band.wtIncr = wholeKg(*row, bandColumn(b, "WtIncr"));
        band.roundU = wholeKg(*row, bandColumn(b, "RoundU"));
        band.proRata = number(*row, bandColumn(b, "ProRata"));
    }
    return t;
}

QStringList TariffNumbers(db::Database& d)
{
    QStringList numbers;
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT ID FROM TippChrg ORDER BY ID")); !rs->Eof(); rs->MoveNext())
        numbers << (*rs)[QStringLiteral("ID")].toString();
    return numbers;
}

std::vector<TariffRef> TariffRefs(db::Database& d)
{
    std::vector<TariffRef> refs;
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT ID, Ref FROM TippChrg ORDER BY Ref")); !rs->Eof(); rs->MoveNext())
        refs.push_back({(*rs)[QStringLiteral("Ref")].toString(), int32_t((*rs)[QStringLiteral("ID")].toLong())});
    return refs;
}

int32_t SaveTariff(db::Database& d, const QString& station, const Tariff& t)
{
    core::SystemLockScope lock(d, station);
    db::Transaction tx(d);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM TippChrg WHERE ID = ?"), {t.id});
    if (rs->Eof())
        rs->AddNew();
    else
        rs->Edit();
    auto setText = [&](const char* column, const QString& value) {
        db::Field& f = (*rs)[QString::fromLatin1(column)];
        f = vb::Variant(f.Size() > 0 ? value.left(f.Size()) : value);
    };
    setText("Ref", t.ref.toUpper());
    setText("EEC", t.eec);
    setText("Desc", t.desc);
    setText("Haz", t.haz);
    setText("VCd", t.vCd.toUpper());
    (*rs)["VRate"] = t.vRate;
    (*rs)["DChrg"] = t.dChrg;
    setText("DVCd", t.dVCd.toUpper());
    (*rs)["DVRate"] = t.dVRate;
    setText("DDesc", t.dDesc);
    for (int b = 0; b < 3; ++b) {
        const TariffBand& band = t.bands[size_t(b)];
        (*rs)[bandColumn(b, "MinChrg")] = band.minChrg;
        (*rs)[bandColumn(b, "RoundD")] = band.roundD;
        (*rs)[bandColumn(b, "WtIncr")] = band.wtIncr;
        (*rs)[bandColumn(b, "RoundU")] = band.roundU;
        (*rs)[bandColumn(b, "ProRata")] = band.proRata;
    }
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    const int32_t id = int32_t((*rs)["ID"].toLong());
    rs.reset();
    tx.Commit();
    return id;
}

double BandCharge(const TariffBand& band, int32_t nettWeight)
{
    double charge = 0;
    if (nettWeight > 0) {
        int64_t tonnes = nettWeight / 1000;
        int64_t rest = nettWeight % 1000;
        if (band.roundU > 0 && rest >= band.roundU) {
            rest = 0;
            ++tonnes;
        }
        if (band.roundD > 0 && rest <= band.roundD)
            rest = 0;
        if (band.wtIncr > 0 && rest > 0 && rest % band.wtIncr != 0)
            rest = (rest / band.wtIncr + 1) * band.wtIncr; // may reach a tonne or more: it stays
        charge = (double(tonnes) + double(rest) / 1000.0) * band.proRata;
    }
    if (band.minChrg > 0 && charge < band.minChrg)
        charge = band.minChrg;
    return charge;
}

TariffBand PickBand(const Tariff& tariff, const QString& bandLetter)
{
    QString band = bandLetter;
    if (!QStringLiteral("ABC").contains(band)) // case-sensitive: "b" is not a band
        band = QStringLiteral("A");
    band = band.toUpper();
    if (band == QLatin1String("A"))
        return tariff.bands[0];
    if (band == QLatin1String("B"))
        return tariff.bands[1];
    if (band == QLatin1String("C"))
        return tariff.bands[2];
    return {};
}

std::optional<TariffCharge> CalcTariffCharge(db::Database& d, const refdata::VATRates& rates, int16_t id,
                                             const QString& bandLetter, int32_t nettWeight)
{
    const auto tariff = LoadTariff(d, id);
    if (!tariff)
        return std::nullopt;
    TariffCharge c;
    c.vatCode = tariff->vCd;
    c.docCharge = tariff->dChrg;
    c.docVatCode = tariff->dVCd;
    c.desc = tariff->desc;
    c.docDesc = tariff->dDesc;
    c.charge = BandCharge(PickBand(*tariff, bandLetter), nettWeight);
    c.vatRate = rates.Of(c.vatCode);
    c.vat = c.charge * c.vatRate / 100.0;
    c.docVatRate = rates.Of(c.docVatCode);
    c.docVat = c.docCharge * c.docVatRate / 100.0;
    c.total = c.charge + c.vat + c.docCharge + c.docVat;
    return c;
}

QString CalcTippingCharge(db::Database& d, const refdata::VATRates& rates, int16_t id, const QString& bandLetter,
                          int32_t nettWeight)
{
    const auto c = CalcTariffCharge(d, rates, id, bandLetter, nettWeight);
    if (!c)
        return QString();
    const QStringList fields = {vb::CStr(c->total), vb::CStr(c->charge), resultText(c->vatCode),
                                vb::CStr(c->vatRate), vb::CStr(c->vat), vb::CStr(c->docCharge),
                                resultText(c->docVatCode), vb::CStr(c->docVatRate), vb::CStr(c->docVat),
                                resultText(c->docDesc), resultText(c->desc)};
    return fields.join(QLatin1Char(';'));
}

QString TariffResultField(const QString& result, int n)
{
    if (n < 0 || n >= kTariffResultFields)
        throw std::out_of_range("A tariff result has no field " + std::to_string(n));
    const QStringList fields = result.split(QLatin1Char(';'));
    if (fields.size() != kTariffResultFields)
        throw std::out_of_range("Not a tariff result: " + result.toStdString());
    return fields.at(n);
}

QString GetTippChrgWaste(db::Database& d, int16_t id)
{
    const auto row = d.Row(
        "SELECT TippChrg.ID, WasteList.WRef, WasteList.Haz, WasteList.[Desc] FROM TippChrg "
        "INNER JOIN WasteList ON TippChrg.EEC = WasteList.WRef WHERE TippChrg.ID = ?",
        {int32_t(id)});
    if (!row)
        return QStringLiteral("~~");
    return row->Text("WRef") + QLatin1Char('~') + row->Text("Haz") + QLatin1Char('~') + row->Text("Desc");
}

} // namespace weighbridge
