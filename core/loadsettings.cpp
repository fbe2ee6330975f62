#include "core/loadsettings.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/db.h"

namespace core {

namespace {

void setPanel(int panel, const QString& text)
{
    if (auto set = core::Subsystems().Get(kSetStatusPanel))
        set(panel, text);
}

QString fieldText(db::Recordset& rs, const char* name)
{
    return rs.Fields()[QString::fromLatin1(name)].toString(); // Null reads as ""
}

} // namespace

void LoadSettings()
{
    if (!gDB || !gDB->IsOpen())
        throw db::DbError(QStringLiteral("The company database is not open."));
    const core::Registry& hooks = core::Subsystems();
    gStationID = ComputerName();

    bool hasComp = false;
    QString compPostCode;
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Comp"));
        if (!rs->Eof()) {
            hasComp = true;
            gCompanyName = fieldText(*rs, "Company");
            gCoShortName = fieldText(*rs, "ShortName");
            if (gCompanyName.trimmed().isEmpty())
                gCompanyName = gIniCompanyName;
            compPostCode = fieldText(*rs, "PostCode");
        }
        rs->Close();
    }

    // A station's first start writes each of its settings from the defaults: in one transaction,
    // one wait for the disk rather than one for every setting.
    db::Transaction tx(*gDB);
    // The table of loaded settings is in the order the keys are read; the loader's own steps
    // come right after the key they follow.
    for (const LoadedSetting& s : LoadedSettings()) {
        const QString key = QString::fromLatin1(s.key);
        const QString station = s.scope == SettingScope::Station ? gStationID : QStringLiteral("#Global");
        s.apply(GetOpt(station, key));

        if (key == QLatin1String("BasePC")) {
            if (gBasePC.isEmpty())
                gBasePC = hasComp ? compPostCode : QString();
            gBaseX = 0;
            gBaseY = 0;
            if (auto postcodeToGrid = hooks.Get(kPostcodeToGrid))
                postcodeToGrid(gBasePC, gBaseX, gBaseY);
        } else if (key == QLatin1String("Distance")) {
            setPanel(2, vb::Variant(gDistFactor).toString());
        } else if (key == QLatin1String("WDCVATCd")) {
            if (auto loadDocCharge = hooks.Get(kLoadDocCharge))
                loadDocCharge();
        }
    }

    tx.Commit();

    if (auto lastOrderNo = hooks.Get(kLastOrderNo))
        setPanel(3, lastOrderNo());
}

} // namespace core
