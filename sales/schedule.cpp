#include "sales/schedule.h"

#include "core/globals.h"
#include "refdata/lookups.h"
#include "refdata/products.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "vb/vb.h"

namespace sales {

std::optional<QDate> ReadKeyedDate(const QString& text)
{
    const auto serial = vb::ParseDate(text);
    if (!serial)
        return std::nullopt;
    return vb::SerialToDate(*serial);
}

QString KeyedDateProblem(const QString& text)
{
    if (text.trimmed().isEmpty() || ReadKeyedDate(text))
        return QString();
    return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a date, please enter the date as dd/mm/yyyy !");
}

void DefaultCollectionDate(OrderScreen& s, const OrderState& st)
{
    if (!s.txtSColDt.trimmed().isEmpty())
        return;
    const auto delivery = ReadKeyedDate(s.txtSDelDt);
    if (!delivery)
        return;
    if (s.chkSOnRoad && core::gOnRd1Day) {
        s.txtSColDt = s.txtSDelDt;
        return;
    }
    if (st.miHirePeriod > 0) {
        s.txtSColDt = delivery->addDays(st.miHirePeriod).toString(QStringLiteral("dd/MM/yyyy"));
        return;
    }
    if (core::gSetDelDate)
        s.txtSColDt = s.txtSDelDt;
}

void chkSOnRoad_LostFocus(OrderScreen& s)
{
    if (s.chkSOnRoad)
        AddProductLine(s, QStringLiteral("O"));
    else
        RemoveProductLine(s, QStringLiteral("O"));
}

void EnableScheduleFrame(OrderScreen& s, bool enabled)
{
    if (!enabled)
        s.chkSOnRoad = false;
    chkSOnRoad_LostFocus(s);
}

bool EnableOnRoadPermit(const OrderScreen& s)
{
    return s.chkSOnRoad;
}

SkipTypeApplied cboSType_Click(OrderScreen& s, OrderState& st)
{
    SkipTypeApplied r;
    const QString type = s.cboSType.toUpper();
    if (type == st.msSkipType)
        return r;
    r.applied = true;
    refdata::LoadSkipTypeRecord(refdata::GetTypeNo(s.cboSType), s.cboPrBand);
    const refdata::SkipType& t = refdata::gSkipType;
    if (t.typesNo > 0) {
        r.found = true;
        r.scheduleEnabled = QStringLiteral("Y1").contains(t.delCol);
        EnableScheduleFrame(s, r.scheduleEnabled);
        if (s.lblPNomCode.isEmpty())
            s.lblPNomCode = t.acNomCode;
        AddProductLine(s, QStringLiteral("S"));
        const int16_t days = core::SettingInt16(t.hirePrd);
        st.miHirePeriod = days != 0 ? days : core::gDefHirePer;
    }
    DefaultCollectionDate(s, st);
    st.msSkipType = type;
    TraceOrder(QStringLiteral("cboSType_Click(): changed to: ") + s.cboSType);
    return r;
}

} // namespace sales
