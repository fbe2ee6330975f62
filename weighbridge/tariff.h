// Tipping tariffs (table TippChrg): a document charge and three price bands A, B and C, each
// with round-up and round-down thresholds, a weight increment (kg), a minimum charge and a rate
// per 1000 kg; and the calculation that turns a nett weight into the charges of one tariff and
// band.
#pragma once

#include "core/records.h"
#include "refdata/vat.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace weighbridge {

// The five values of one price band.
struct TariffBand {
    double minChrg = 0; // SxMinChrg: the least weight charge (0: none)
    int32_t roundD = 0; // SxRoundD: kg above the tonnes up to this are dropped (0: none)
    int32_t wtIncr = 0; // SxWtIncr: kg above the tonnes go up in steps of this (0: none)
    int32_t roundU = 0; // SxRoundU: kg above the tonnes from this count as a tonne (0: none)
    double proRata = 0; // SxProRata: rate per 1000 kg
};

// One TippChrg row. The whole-kilogram columns are 16-bit in the table.
struct Tariff {
    int32_t id = 0; // 0 for a tariff not yet on file
    QString ref; // upper case
    QString eec; // the waste's EWC code (WasteList.WRef)
    QString desc; // the waste's description
    bool hazardous = false; // Haz "Y"
    QString vCd; // VAT code of the weight charge
    double vRate = 0; // its rate as shown when saved (the calculation reads the VAT table)
    double dChrg = 0; // document charge, net
    QString dVCd; // VAT code of the document charge
    double dVRate = 0;
    QString dDesc; // document description
    std::array<TariffBand, 3> bands; // A, B, C
    QString stamp; // of the row as read (LoadTariff); a save compares it with the stored row
};

// The columns of TippChrg a tariff holds, each with the box of the Tipping Charges form that shows
// it: the tariff's own (its number is the form's list, shown by the form), and each band's five,
// band 0, 1 or 2 (A, B, C). Ref, VCd and DVCd are stored in upper case.
const core::RecordColumns<Tariff>& TariffColumns();
const core::RecordColumns<TariffBand>& TariffBandColumns(int band);
// The columns of TippChrg neither holds, each with why.
const std::vector<core::UnboundColumn>& TariffUnboundColumns();

// The tariff of that number, stamped as read; nothing when no row has it.
std::optional<Tariff> LoadTariff(db::Database& d, int32_t id);

// The tariffs' numbers in order, and their references in Ref order each with its number: the
// lists the tariff and ticket screens pick a tariff from.
QStringList TariffNumbers(db::Database& d);
struct TariffRef {
    QString ref;
    int32_t id = 0;
};
std::vector<TariffRef> TariffRefs(db::Database& d);

// What a save of a tariff did.
enum class TariffSaved { Saved,
                         Changed, // another station changed the row since it was read: nothing written
                         Gone }; // no row has the tariff's number (deleted meanwhile): nothing written
struct TariffSave {
    TariffSaved outcome;
    int32_t id = 0; // the tariff's number when saved
};

// Writes every column of the tariff, under station's save lock in one transaction, deciding from
// what is stored then: a tariff of number 0 is added as a new row numbered by the table; any other
// is written over the row of its number only while that row is as it was read (tariff.stamp),
// else Changed, or Gone when there is no such row. Ref, VCd and DVCd are stored in upper case,
// texts cut to their columns.
TariffSave SaveTariff(db::Database& d, const QString& station, const Tariff& tariff);

// The whole-kilogram columns hold 16-bit values.
inline constexpr int32_t kMaxTariffKg = 32767;

// The charges of a tariff for one band and nett weight, none of them rounded.
struct TariffCharge {
    double total = 0; // charge + vat + docCharge + docVat, added in that order
    double charge = 0; // the weight charge of the band
    QString vatCode; // VCd as stored
    double vatRate = 0; // its rate in the VAT table (0 when not there)
    double vat = 0;
    double docCharge = 0; // DChrg
    QString docVatCode; // DVCd as stored
    double docVatRate = 0;
    double docVat = 0;
    QString docDesc; // DDesc
    QString desc; // Desc
};

// The weight charge of a band for a nett weight in whole kilograms: whole tonnes and the kg above
// them, rounded up, then down, then raised to the next increment, times the rate; the minimum
// charge is a floor, also for a weight of 0 or less.
double BandCharge(const TariffBand& band, int32_t nettWeight);

// "A", "B" or "C" picks that band; any other single letter, lower case included, band A; "",
// "AB", "BC" and "ABC" pick no band: all its values 0.
TariffBand PickBand(const Tariff& tariff, const QString& bandLetter);

// The charges of tariff id, each VAT at its code's rate in the rates given; nothing when no
// tariff has that number.
std::optional<TariffCharge> CalcTariffCharge(db::Database& d, const refdata::VATRates& rates, int16_t id,
                                             const QString& bandLetter, int32_t nettWeight);

// The tariff result: the eleven fields of CalcTariffCharge joined by ";" (total, charge, VAT
// code, rate, VAT, document charge, its VAT code, rate and VAT, document description, tariff
// description), numbers in plain decimal form; "" when no tariff has that number. A ";" inside
// a description is written as "," so the fields stay where callers look for them.
QString CalcTippingCharge(db::Database& d, const refdata::VATRates& rates, int16_t id, const QString& bandLetter,
                          int32_t nettWeight);

inline constexpr int kTariffResultFields = 11;
// Field n (0 to 10) of a tariff result; any other n is an error (std::out_of_range), and so is a
// text that does not hold eleven fields.
QString TariffResultField(const QString& result, int n);

// The waste of the tariff's code: WRef "~" Haz "~" Desc from WasteList; "~~" when the tariff is
// missing or its code is not in the list.
QString GetTippChrgWaste(db::Database& d, int16_t id);

} // namespace weighbridge
