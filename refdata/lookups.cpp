/*
 * One-row look-ups that turn stored numbers into names and names back into numbers. Each query
 * goes through d.Row with bound values. A number of 0 or less, an empty name, a name with
 * look-alike characters or a missing row gives a fixed answer without reading further. The file
 * also turns order status codes into names, builds a waste description with a hazard flag, formats
 * the highest ticket number and counts the days since an order's delivery.
 */
#include "refdata/lookups.h"

#include "core/dates.h"
#include "core/text.h"
#include "db/db.h"
#include "vb/vb.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace core;

namespace refdata {

namespace {

// Saturates rather than wraps: 40000 becomes 32767 and -40000 becomes -32768.
int16_t ToInt16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}

} // namespace

QString GetTypeDesc(db::Database& d, int32_t typesNo, bool full)
{
    if (typesNo <= 0)
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT TypesNo, [Desc], Description FROM Types WHERE TypesNo = ?"),
                    {vb::Variant(typesNo)});
    if (!rs)
        return QString();
    // Both names come back in the same row, and full only picks which column is read: Description
    // when true, Desc otherwise.
    return (*rs)[full ? QStringLiteral("Description") : QStringLiteral("Desc")].toString();
}

QString GetTypeVATCode(db::Database& d, int32_t typesNo)
{
    if (typesNo <= 0)
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT TypesNo, VATCode FROM Types WHERE TypesNo = ?"),
                       {vb::Variant(typesNo)});
    return rs ? (*rs)["VATCode"].toString() : QString();
}

int32_t GetTypeNo(db::Database& d, const QString& desc)
{
    // A look-alike names no stored key, whatever a server's compare would find.
    if (desc.isEmpty() || HasLookAlikeCharacters(desc))
        return 0;
    // With ORDER BY TypesNo, the lowest number comes first when several types share a short name.
    auto rs = d.Row(QStringLiteral("SELECT TypesNo, [Desc] FROM Types WHERE [Desc] = ? ORDER BY TypesNo"), {vb::Variant(desc)});
    return rs ? int32_t((*rs)["TypesNo"].toLong()) : 0;
}

int16_t FindTypeNo(db::Database& d, const QString& desc)
{
    if (HasLookAlikeCharacters(desc))
        return 0;
    auto rs = d.Row(QStringLiteral("SELECT * FROM Types WHERE [Desc] = ? ORDER BY TypesNo"), {vb::Variant(desc)});
    if (!rs)
        return 0;
    // The number is read as 64 bits so that an out-of-range value is caught before it is narrowed.
    const int64_t n = (*rs)["TypesNo"].toLong();
    // A number beyond 16 bits cannot be given back; 0 reads as "not found" to every caller.
    if (n > std::numeric_limits<int16_t>::max() || n < std::numeric_limits<int16_t>::min())
        return 0;
    return int16_t(n);
}

QString GetLorryReg(db::Database& d, int32_t lorriesNo)
{
    if (lorriesNo <= 0)
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT LorriesNo, Reg FROM Lorries WHERE LorriesNo = ?"),
                       {vb::Variant(lorriesNo)});
    return rs ? (*rs)["Reg"].toString() : QString();
}

int32_t GetLorryNo(db::Database& d, const QString& reg)
{
    if (reg.isEmpty())
        return 1; // the row that stands for no lorry
    if (HasLookAlikeCharacters(reg))
        return 0;
    // As with types, the lowest LorriesNo comes first when several lorries share a registration.
    auto rs = d.Row(QStringLiteral("SELECT LorriesNo, Reg FROM Lorries WHERE Reg = ? ORDER BY LorriesNo"), {vb::Variant(reg)});
    return rs ? int32_t((*rs)["LorriesNo"].toLong()) : 0;
}

QString GetPmtTypeDesc(db::Database& d, int32_t pmtTypesNo)
{
    if (pmtTypesNo <= 0)
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT PmtTypesNo, [Desc] FROM PmtTypes WHERE PmtTypesNo = ?"),
                    {vb::Variant(pmtTypesNo)});
    return rs ? (*rs)["Desc"].toString() : QString();
}

int32_t GetPmtTypeNo(db::Database& d, const QString& desc)
{
    // An empty description gives 0 without running a query.
    if (desc.isEmpty())
        return 0;
    auto rs = d.Row(QStringLiteral("SELECT PmtTypesNo, [Desc] FROM PmtTypes WHERE [Desc] = ?"),
                    {vb::Variant(desc)});
    return rs ? int32_t((*rs)["PmtTypesNo"].toLong()) : 0;
}

QString GetOrderStatusName(db::Database& d, const QString& statusNames, int32_t soNo)
{
    if (soNo <= 0)
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT Status FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (!rs)
        return QString();
    // A Null or missing status reads as 0 here and so gives "", the same as a status below 1.
    const int64_t status = (*rs)["Status"].toLong();
    return status > 0 ? StatusLongName(statusNames, int(status)) : QString();
}

QString StatusShortName(int16_t status)
{
    // The codes step by 5 from 5 to 30, and any other value, 0 included, gives "".
    switch (status) {
    case 5:
        return QStringLiteral("Ordered");
    case 10:
        return QStringLiteral("Del Asgn");
    case 15:
        return QStringLiteral("Delivered");
    case 20:
        return QStringLiteral("Col Asgn");
    case 25:
        return QStringLiteral("Collected");
    case 30:
        return QStringLiteral("Closed");
    default:
        return QString();
    }
}

QString GetWasteDesc(db::Database& d, const QString& ewcCode)
{
    if (HasLookAlikeCharacters(ewcCode))
        return QString();
    auto rs = d.Row(QStringLiteral("SELECT WRef, Haz, [Desc] FROM WasteList WHERE WRef = ?"),
                       {vb::Variant(ewcCode)});
    if (!rs)
        return QString();
    // Only a capital Y marks a hazardous waste (compared exactly, not as the database would).
    const QString flag = (*rs)["Haz"].toString() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral(" ");
    // The flag is always one character wide, so Haz "Y" with Desc "Soil" gives "YSoil", while Haz
    // "y" or Null gives " Soil".
    return flag + (*rs)["Desc"].toString();
}

QString GetLastOrderNo(db::Database& d)
{
    // Sorting descending with TOP 1 picks the highest SoNo; an empty result is caught by the
    // isEmpty test below.
    const vb::Variant last = d.Value(QStringLiteral("SELECT TOP 1 SoNo FROM So ORDER BY SoNo DESC"));
    // The "#,0" format groups thousands and shows no decimals, so 12345 gives "12,345".
    return last.isEmpty() ? QString() : vb::Format(last, QStringLiteral("#,0"));
}

int16_t DaysOut(db::Database& d, int32_t soNo)
{
    auto rs = d.Row(QStringLiteral("SELECT SoNo, DDate FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (!rs)
        return 0;
    // DDate is read as text and parsed, so a Null or non-date column gives 0 rather than a day
    // count.
    const auto delivered = vb::ParseDate((*rs)["DDate"].toString());
    if (!delivered)
        return 0;
    // std::floor drops the time of day, so a delivery at 3 pm on the 1st counted on the 4th gives
    // 3; ToInt16 caps very old or far-future dates.
    return ToInt16(vb::DateDiff(QStringLiteral("d"), std::floor(*delivered), vb::Today()));
}

} // namespace refdata
