/*
 * Reads, writes and prices tipping tariffs, one per TippChrg row. Column tables tie each field of
 * a tariff, and of each of its three bands, to a column and a form box, and LoadTariff and
 * SaveTariff both walk those same tables. SaveTariff compares the stamp that LoadTariff took, so a
 * tariff written over a stored row must come from LoadTariff. CalcTariffCharge loads a tariff,
 * picks a band, prices the nett weight and adds VAT at the rates passed in. CalcTippingCharge
 * flattens that into ";"-joined text, which TariffResultField splits again.
 */
#include "weighbridge/tariff.h"

#include "core/savelock.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "vb/vb.h"

#include <algorithm>
#include <stdexcept>

namespace weighbridge {

namespace {

// The write hook of Ref, VCd and DVCd, so each is stored in upper case whatever was typed: "soil2"
// is stored as "SOIL2".
vb::Variant upperText(const QString& text) { return vb::Variant(text.toUpper()); }

// How the form shows a figure and reads it back: thousands separators ignored, 0 an empty box.
const core::FieldBox kAmountBox = {.number = core::FieldKind::Weight, .format = "#.00", .blankZero = true};
// Amounts show two decimals, so 55.5 shows as "55.50"; kilograms show whole with separators, so
// 1500 shows as "1,500".
const core::FieldBox kKgBox = {.number = core::FieldKind::Weight, .format = "#,###", .blankZero = true};

// ";" separates the fields of a tariff result: a description must not add fields.
QString resultText(const QString& text) { return QString(text).replace(QLatin1Char(';'), QLatin1Char(',')); }

} // namespace

const core::RecordColumns<Tariff>& TariffColumns()
{
    using T = Tariff;
    // Built on the first call and shared by every later call; the load, the save and the form all
    // go through this one table.
    static const core::RecordColumns<Tariff> columns = {
        {.column = "ID", .field = &T::id, .readOnly = true},
        {.column = "Ref", .field = &T::ref, .control = "cboRef", .box = {.caption = "Ref", .reference = true}, .text = {.write = upperText}},
        {.column = "EEC", .field = &T::eec, .control = "txtMatCode", .box = {.caption = "EEC Code", .reference = true}},
        {"Desc", &T::desc, "txtMatDesc"},
        {.column = "Haz", .field = &T::hazardous, .control = "txtHaz", .box = {.yes = "Y", .no = ""}},
        {.column = "DChrg", .field = &T::dChrg, .control = "txtDocNet", .box = kAmountBox},
        {.column = "DVCd", .field = &T::dVCd, .control = "cboDCVATCd", .box = {.caption = "VAT Code", .reference = true}, .text = {.write = upperText}},
        {"DDesc", &T::dDesc, "txtDDesc"},
        {.column = "VCd", .field = &T::vCd, .control = "cboVATCd", .box = {.caption = "VAT Code", .reference = true}, .text = {.write = upperText}},
        // The rates after their codes: a code shown shows the VAT table's rate, the tariff's own
        // is shown over it.
        {.column = "DVRate", .field = &T::dVRate, .control = "txtDVRate", .box = kAmountBox},
        {.column = "VRate", .field = &T::vRate, .control = "txtVRate", .box = kAmountBox},
    };
    return columns;
}

const core::RecordColumns<TariffBand>& TariffBandColumns(int band)
{
    using B = TariffBand;
    // Each band's columns and boxes are named by its letter.
    static const char* const names[3][5][2] = {
        {{"SAMinChrg", "txtSAMinChrg"}, {"SARoundD", "txtSARoundD"}, {"SAWtIncr", "txtSAIncr"}, {"SARoundU", "txtSARoundU"}, {"SAProRata", "txtSAProRata"}},
        {{"SBMinChrg", "txtSBMinChrg"}, {"SBRoundD", "txtSBRoundD"}, {"SBWtIncr", "txtSBIncr"}, {"SBRoundU", "txtSBRoundU"}, {"SBProRata", "txtSBProRata"}},
        {{"SCMinChrg", "txtSCMinChrg"}, {"SCRoundD", "txtSCRoundD"}, {"SCWtIncr", "txtSCIncr"}, {"SCRoundU", "txtSCRoundU"}, {"SCProRata", "txtSCProRata"}},
    };
    // The three sets differ only in the names taken from the table above: row b gives band b's
    // five columns in the field order minChrg, roundD, wtIncr, roundU, proRata.
    static const std::array<core::RecordColumns<TariffBand>, 3> columns = [] {
        std::array<core::RecordColumns<TariffBand>, 3> bands;
        for (size_t b = 0; b < bands.size(); ++b) {
            const auto& n = names[b];
            bands[b] = {{.column = n[0][0], .field = &B::minChrg, .control = n[0][1], .box = kAmountBox},
                        {.column = n[1][0], .field = &B::roundD, .control = n[1][1], .box = kKgBox},
                        {.column = n[2][0], .field = &B::wtIncr, .control = n[2][1], .box = kKgBox},
                        {.column = n[3][0], .field = &B::roundU, .control = n[3][1], .box = kKgBox},
                        {.column = n[4][0], .field = &B::proRata, .control = n[4][1], .box = kAmountBox}};
        }
        return bands;
    }();
    // at() throws std::out_of_range for a band outside 0 to 2. A negative band also throws, since
    // it converts to a huge size_t.
    return columns.at(size_t(band));
}

const std::vector<core::UnboundColumn>& TariffUnboundColumns()
{
    // Columns of TippChrg that neither column table binds, each with its reason; nothing in this
    // file reads or writes them.
    static const std::vector<core::UnboundColumn> columns = {
        {"SAMCWt", "carried but unused: no tariff reads or writes it"},
        {"SBMCWt", "carried but unused: no tariff reads or writes it"},
        {"SCMCWt", "carried but unused: no tariff reads or writes it"},
    };
    return columns;
}

std::optional<Tariff> LoadTariff(db::Database& d, int32_t id)
{
    // "SELECT *" lets one recordset serve the tariff's own columns, the three bands' columns and
    // the stamp.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM TippChrg WHERE ID = ?"), {id});
    if (rs->Eof())
        return std::nullopt;
    Tariff t;
    core::ReadRecordInto(t, *rs, TariffColumns());
    for (int b = 0; b < 3; ++b)
        core::ReadRecordInto(t.bands[size_t(b)], *rs, TariffBandColumns(b));
    // Taken from the row as read; SaveTariff passes it to WriteRowUnlessChanged so that a change
    // made since then is not written over.
    t.stamp = core::RowStamp(*rs);
    return t;
}

QStringList TariffNumbers(db::Database& d)
{
    QStringList numbers;
    // The numbers come back as text in ascending ID order, such as "1" and "2" for two tariffs.
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT ID FROM TippChrg ORDER BY ID")); !rs->Eof(); rs->MoveNext())
        numbers << (*rs)[QStringLiteral("ID")].toString();
    return numbers;
}

std::vector<TariffRef> TariffRefs(db::Database& d)
{
    std::vector<TariffRef> refs;
    // Sorted by Ref, each paired with its ID so that a reference picked from the list leads to its
    // tariff.
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT ID, Ref FROM TippChrg ORDER BY Ref")); !rs->Eof(); rs->MoveNext())
        refs.push_back({(*rs)[QStringLiteral("Ref")].toString(), int32_t((*rs)[QStringLiteral("ID")].toLong())});
    return refs;
}

TariffSave SaveTariff(db::Database& d, const QString& station, const Tariff& t)
{
    const QString byId = QStringLiteral("SELECT * FROM TippChrg WHERE ID = ?");
    const auto write = [&](db::Recordset& rs) {
        // Each text as much of it as its column holds.
        Tariff stored = t;
        for (const core::RecordColumn<Tariff>& c : TariffColumns())
            if (const auto* text = std::get_if<QString Tariff::*>(&c.field)) {
                const int size = rs[QString::fromLatin1(c.column)].Size();
                if (size > 0)
                    (stored.**text).truncate(size);
            }
        core::WriteRecord(rs, stored, TariffColumns());
        for (int b = 0; b < 3; ++b)
            core::WriteRecord(rs, t.bands[size_t(b)], TariffBandColumns(b));
    };
    // An id of 0 marks a tariff not yet on file. It is added under the system lock in one
    // transaction, with no stored row to compare against.
    if (t.id == 0) {
        core::SystemLockScope lock(d, station);
        db::Transaction tx(d);
        // The query for ID 0 serves only to give AddNew a recordset on TippChrg.
        auto rs = d.OpenRecordset(byId, {t.id});
        rs->AddNew();
        write(*rs);
        rs->Update();
        // The table assigns the new row's ID on Update. Moving to LastModified makes that row
        // current, so its ID can be read back.
        rs->SetBookmark(rs->LastModified());
        const int32_t id = int32_t((*rs)["ID"].toLong());
        rs.reset();
        tx.Commit();
        return {TariffSaved::Saved, id};
    }
    // Neither another station's change since the tariff was read, nor a tariff it deleted, is
    // written over or brought back here: the form asks first.
    switch (core::WriteRowUnlessChanged(
        d, station, t.stamp, [&] { return d.OpenRecordset(byId, {t.id}); }, write)) {
    case core::RowWrite::Gone:
        // Gone carries no number, so id stays at its default of 0.
        return {TariffSaved::Gone};
    case core::RowWrite::Changed:
        // Changed keeps the tariff's number, which still names the row that another station
        // changed.
        return {TariffSaved::Changed, t.id};
    case core::RowWrite::Written:
        break;
    }
    return {TariffSaved::Saved, t.id};
}

double BandCharge(const TariffBand& band, int32_t nettWeight)
{
    double charge = 0;
    if (nettWeight > 0) {
        // An integer split of whole kilograms: 2850 kg gives tonnes 2 and rest 850.
        int64_t tonnes = nettWeight / 1000;
        int64_t rest = nettWeight % 1000;
        // Round-up comes first. With roundU 800, a rest of 850 becomes a whole tonne, so 2850 kg
        // is priced as 3 tonnes; at proRata 55.5 that is 166.5.
        if (band.roundU > 0 && rest >= band.roundU) {
            rest = 0;
            ++tonnes;
        }
        // Round-down comes next and works on what round-up left. With roundD 100, 2080 kg has a
        // rest of 80, which is dropped, so it is priced as exactly 2 tonnes.
        if (band.roundD > 0 && rest <= band.roundD)
            rest = 0;
        // The increment comes last. With wtIncr 50, 2120 kg has a rest of 120, raised to 150, so
        // the charge is 2.15 × 55.5 = 119.325.
        if (band.wtIncr > 0 && rest > 0 && rest % band.wtIncr != 0)
            rest = (rest / band.wtIncr + 1) * band.wtIncr; // may reach a tonne or more: it stays
        charge = (double(tonnes) + double(rest) / 1000.0) * band.proRata;
    }
    // The floor applies after pricing, and also when no weight was priced. With minChrg 40, 500 kg
    // at 55.5 gives 27.75, which is charged as 40.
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
    // "AB" passes the containment check but matches no single letter, so it ends here with a band
    // of all zeros, which BandCharge prices at 0.
    return {};
}

std::optional<TariffCharge> CalcTariffCharge(db::Database& d, const refdata::VATRates& rates, int16_t id,
                                             const QString& bandLetter, int32_t nettWeight)
{
    // The tariff is read afresh from the database on each call.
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
    // VAT uses the rate that the passed table gives for the code, not the vRate or dVRate stored
    // on the tariff. A charge of 166.5 at rate 20 gives vat 33.3.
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
    // An unknown id gives "", which TariffResultField refuses because it splits into one field.
    if (!c)
        return QString();
    // The field order is fixed, and TariffResultField's callers index into it: 0 is the total and
    // 2 the weight charge's VAT code. Only the texts pass through resultText.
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
    // A plain split, so exactly eleven fields means no text added a ";". "" splits into one field
    // and throws.
    const QStringList fields = result.split(QLatin1Char(';'));
    if (fields.size() != kTariffResultFields)
        throw std::out_of_range("Not a tariff result: " + result.toStdString());
    return fields.at(n);
}

QString GetTippChrgWaste(db::Database& d, int16_t id)
{
    // An INNER JOIN, so a tariff whose EEC has no WasteList row yields no row, just as a missing
    // tariff does.
    const auto row = d.Row(
        "SELECT TippChrg.ID, WasteList.WRef, WasteList.Haz, WasteList.[Desc] FROM TippChrg "
        "INNER JOIN WasteList ON TippChrg.EEC = WasteList.WRef WHERE TippChrg.ID = ?",
        {int32_t(id)});
    if (!row)
        return QStringLiteral("~~");
    return row->Text("WRef") + QLatin1Char('~') + row->Text("Haz") + QLatin1Char('~') + row->Text("Desc");
}

} // namespace weighbridge
