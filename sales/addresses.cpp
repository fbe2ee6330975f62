/*
 * Works out the map reference and straight-line distance of either address's postcode, builds the
 * road distance label and copies the delivery details of the exchanged order onto the screen.
 * fieldsOf binds the billing or the delivery members of one OrderScreen, so PostcodeExit runs the
 * same steps for both sides. CopyExchangeAddress does the same map lookup itself for the delivery
 * side, only when the copied order has no stored map reference.
 */
#include "sales/addresses.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "customers/custdata.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "vb/vb.h"

using namespace core;

namespace sales {

namespace {

// References into one OrderScreen: writing through them writes the screen, so a SideFields must
// not outlive the screen it was made from.
struct SideFields {
    QString& postcode;
    QString& postcodeLabel;
    QString& mapRef;
    QString& distanceLabel;
    double& distance;
};

SideFields fieldsOf(OrderScreen& s, AddressSide side)
{
    if (side == AddressSide::Billing)
        return {s.txtBPostCode, s.lblBPostCodeDisp, s.txtBAtoZ, s.lblBSlDist, s.bDist};
    return {s.txtDPostCode, s.lblDPostCodeDisp, s.txtDAtoZ, s.lblDSlDist, s.dDist};
}

// A null column reads as an empty QString rather than whatever toString gives for null.
QString textOf(db::Recordset& rs, const char* column)
{
    const db::Field& f = rs[QLatin1String(column)];
    return f.isNull() ? QString() : f.toString();
}

} // namespace

bool PostcodeExit(const OrderSettings& settings, OrderScreen& s, AddressSide side)
{
    SideFields f = fieldsOf(s, side);
    // The box is upper-cased before the check, so even the early return leaves the postcode
    // upper-cased.
    f.postcode = f.postcode.toUpper();
    // The early return leaves the map reference, label and distance exactly as they were.
    if (!f.mapRef.isEmpty() && f.postcode.isEmpty())
        return false;
    f.postcodeLabel = f.postcode;
    // The lookup uses the trimmed postcode while the label above keeps any blanks as typed.
    const customers::MapPlace place = customers::MapReference(settings.map, f.postcode.trimmed());
    f.mapRef = place.reference;
    f.distance = place.distance;
    f.distanceLabel = DistanceText(f.distance, settings.distance);
    return true;
}

QString RoadDistanceLabel(const QString& shown, const QString& distance, const QString& time)
{
    // For example, shown "2.1 km", distance "" and time "5 mins" give "2.1 km, 5 mins"; distance
    // "3.4 km" with no time gives "3.4 km".
    QString label = distance.isEmpty() ? shown : distance;
    if (!time.isEmpty())
        label += QStringLiteral(", ") + time;
    return label;
}

bool MatchesPostcode(const QString& matchedAddress, const QString& postcode)
{
    // A plain substring test, so an empty postcode matches every address.
    return matchedAddress.toUpper().contains(postcode.toUpper());
}

std::array<QString, 3> DeliveryLinesOf(const QString& dAdr)
{
    return customers::SplitAddress(dAdr);
}

bool CopyExchangeAddress(db::Database& d, const OrderSettings& settings, OrderScreen& s)
{
    // A ticket that is absent or cannot be read becomes 0, which the next check rejects.
    const int32_t ticket = ExchangeTicketOf(s.txtBExchSO).value_or(0);
    if (ticket < 1)
        return false;
    auto rs = d.OpenRecordset(
        QStringLiteral("SELECT DContact, DName, DPc, DA2Z, DAdr, DTel, DMob, DFax, DEmail FROM So WHERE SoNo = ?"),
        {vb::Variant(ticket)});
    // Both early returns come before any assignment, so the screen is untouched on failure.
    if (rs->Eof())
        return false;
    s.chkBIsDelAdr = true;
    s.txtDContactName = textOf(*rs, "DContact");
    s.txtDCompany = textOf(*rs, "DName");
    s.txtDPostCode = textOf(*rs, "DPc");
    s.lblDPostCodeDisp = s.txtDPostCode;
    s.txtDAtoZ = textOf(*rs, "DA2Z");
    // With a stored map reference, dDist and lblDSlDist keep whatever the screen held.
    if (s.txtDAtoZ.isEmpty()) {
        const customers::MapPlace place = customers::MapReference(settings.map, s.txtDPostCode.trimmed().toUpper());
        s.txtDAtoZ = place.reference;
        s.dDist = place.distance;
        s.lblDSlDist = DistanceText(s.dDist, settings.distance);
    }
    const auto lines = DeliveryLinesOf(textOf(*rs, "DAdr"));
    s.txtDAddress1 = lines[0];
    s.txtDAddress2 = lines[1];
    s.txtDAddress3 = lines[2];
    s.txtDTelephone = textOf(*rs, "DTel");
    s.txtDMobile = textOf(*rs, "DMob");
    s.txtDFax = textOf(*rs, "DFax");
    s.txtDEmail = textOf(*rs, "DEmail");
    rs->Close();
    return true;
}

QString LeadingTicket(const QString& notice)
{
    // Val reads the leading number, so "2: LS3 3CC" gives 2, and CStr turns it back into "2".
    return vb::CStr(vb::Val(notice));
}

} // namespace sales
