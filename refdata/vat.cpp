/*
 * Keeps the station's VAT cache in two parallel ten-entry arrays, with the look-ups that read it
 * or the VAT table. LoadVATTable fills the arrays in VatNo order with rates rounded to 2 places.
 * VATRateOf and StandardVATCode read the arrays directly, and LoadedVATRates copies them into a
 * VATRates value whose Of searches without case. GetVATRate and FillVATCombo query the table on
 * every call, so only they see changes made since the last load.
 */
#include "refdata/vat.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "shell/company.h"
#include "vb/vb.h"

#include <QComboBox>

using namespace core;

namespace refdata {

std::array<QString, 10> gVATCodes;
std::array<double, 10> gVATRates{};

void LoadVATTable(db::Database& d)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM VAT ORDER BY VatNo"));
    // Stops after ten rows or at the end of the table. Rows past the tenth are ignored, and
    // entries past the last row read keep their earlier values.
    for (std::size_t n = 0; n < gVATCodes.size() && !rs->Eof(); ++n, rs->MoveNext()) {
        gVATCodes[n] = (*rs)["VATCode"].toString();
        // The rate is rounded to 2 places here, e.g. 17.456 becomes 17.46.
        gVATRates[n] = vb::Round((*rs)["VATRate"].toDouble(), 2);
    }
}

double VATRates::Of(const QString& code) const
{
    const QString wanted = code.toUpper();
    // The first matching entry wins, comparing upper-cased forms of both sides.
    for (std::size_t n = 0; n < codes.size(); ++n) {
        if (codes[n].toUpper() == wanted)
            return rates[n];
    }
    return 0;
}

VATRates LoadedVATRates()
{
    // Returns a copy of both arrays, so a later LoadVATTable does not change a value already
    // handed out.
    return {gVATCodes, gVATRates};
}

double VATRateOf(const QString& code)
{
    return LoadedVATRates().Of(code);
}

int64_t LineVATPence(int64_t netPence, double ratePercent)
{
    // Works in pence: 1234 pence at 17.5% is 215.95, rounded to 216.
    return int64_t(vb::Round(double(netPence) * ratePercent / 100.0, 0));
}

double LineVAT(double net, double ratePercent)
{
    // The net is first turned into whole pence, e.g. 12.34 becomes 1234, then 216 pence of VAT
    // becomes 2.16.
    return double(LineVATPence(int64_t(vb::Round(net * 100.0, 0)), ratePercent)) / 100.0;
}

QString StandardVATCode()
{
    QString code;
    // Starting at -1 lets a rate of 0 still be picked. Strict > keeps the first code among equal
    // rates, and empty codes are passed over.
    double highest = -1;
    for (std::size_t n = 0; n < gVATCodes.size(); ++n) {
        if (!gVATCodes[n].isEmpty() && gVATRates[n] > highest) {
            highest = gVATRates[n];
            code = gVATCodes[n];
        }
    }
    return code;
}

double GetVATRate(db::Database& d, const QString& code)
{
    // A look-alike names no stored code, whatever a server's compare would find.
    if (code.isEmpty() || core::HasLookAlikeCharacters(code))
        return 0;
    // With no matching row the default 0.0 is returned, and a found rate is not rounded.
    return d.Value(QStringLiteral("SELECT VATRate FROM VAT WHERE VATCode = ?"), {vb::Variant(code)},
                   vb::Variant(0.0))
        .toDouble();
}

void FillVATCombo(db::Database& d, QComboBox* combo, const QString& column)
{
    // "VATCode" in any case is handed to shell::FillVatCodeList. Any other column clears the combo
    // and adds that column of each row as text.
    if (column.compare(QLatin1String("VATCode"), Qt::CaseInsensitive) == 0) {
        shell::FillVatCodeList(d, combo);
        return;
    }
    combo->clear();
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM VAT ORDER BY VATNo"));
    for (; !rs->Eof(); rs->MoveNext())
        combo->addItem((*rs)[column].toString());
}

} // namespace refdata
