/*
 * Defines the program-wide state: the paths and the company database set at start-up, the login
 * details, and the settings read from storage. Each kTable entry pairs a key and its scope with a
 * converter that parses the stored text into one global. ApplyLoadedSetting dispatches a single
 * key, LoadedSettings exposes the table, and ResetProgramState puts every global back to its
 * starting value, running each converter on empty text. The Setting* helpers hold the parsing
 * rules the converters share.
 */
#include "core/globals.h"

#include "core/files.h"
#include "core/text.h"
#include "db/db.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QCoreApplication>
#include <array>
#include <cmath>

namespace core {

// ---- Start-up, the company database and login ----
QString gAppPath;
QString gIniFile;
int16_t gCompanyNo = -1;
QString gMapFile;
QString gDataLocation;
QString gReportsDir;
QString gAppTitle;
QString gIniCompanyName;
QString gDataDir;
QString gDBFile;
QString gMiscDBFile;
std::shared_ptr<db::Database> gDB;

QString AppTitle()
{
    // An unset title falls back to the product name.
    return gAppTitle.isEmpty() ? QString::fromLatin1(kProductName) : gAppTitle;
}

void OpenProgramDb(const QString& file)
{
    gDB = db::Database::Open(file);
    gDB->SetAsker(ui::MsgBox);
}

QString ProgramFolder()
{
    // gAppPath, when set, wins over the executable's folder; either way the folder goes through
    // AddBackslash.
    return AddBackslash(gAppPath.isEmpty() ? QCoreApplication::applicationDirPath() : gAppPath);
}
QString gOrderStatusList;
QString gPaymentStatusList;
bool gOnline = false;
QString gIniMapURL;
QString gMapBooks;
QString gUserID;
QString gUserRights;
bool gLoggedIn = false;
QString gSiteCode;
QString gHelpTopic;

// ---- Filled by LoadSettings ----
QString gStationID;
QString gCompanyName;
QString gCoShortName;
QString gBasePC;
int32_t gBaseX = 0;
int32_t gBaseY = 0;

bool gSetDelDate = false;
bool gSetDelOnPrint = false;
bool gSetColOnPrint = false;
bool gMarkAsPaid = false;
QString gDistUnit;
double gDistFactor = 0.0;
int16_t gDefHirePer = 0;
QString gPrIncVAT;
QString gAcNomCode;
QString gDefNonAcCuRef;
bool gOnRd1Day = false;
bool gSOLogging = false;
bool gLoginRequired = false;

QString gBakUpDir;
int16_t gBakUpCopies = 0;
bool gCompactDB = false;
QString gMapRoute;
QString gMapZoom;
int16_t gF5Val = 0;
int16_t gF6Val = 0;
int16_t gF7Val = 0;
int16_t gF8Val = 0;
QString gTipPrn;
int16_t gTipNo = 0;
QString gTipTemplateIn;

double gWSellA = 0, gWSellB = 0, gWSellC = 0, gWSellMnW = 0, gWSellRD = 0, gWSellRU = 0;
double gWCostA = 0, gWCostB = 0, gWCostC = 0, gWCostMnW = 0, gWCostRD = 0, gWCostRU = 0;
QString gWVATCd;
double gWDCNet = 0.0;
QString gWDCVATCd;
QString gMapBookList;
QString gMapURL;

// ---- Conversions ----

double SettingNumber(const QString& text)
{
    // Every numeric setting is parsed here, so all of them share vb::Val's reading of text.
    return vb::Val(text);
}

int16_t SettingInt16(const QString& text)
{
    // A number past the 16-bit range is held at its end rather than wrapping round.
    const double v = vb::Round(SettingNumber(text));
    // Infinity and NaN give 0 instead of an undefined conversion; "40000" gives 32767 and "-1e6"
    // gives -32768.
    if (!std::isfinite(v))
        return 0;
    if (v > 32767.0)
        return 32767;
    if (v < -32768.0)
        return -32768;
    return static_cast<int16_t>(v);
}

bool SettingFlag(const QString& text)
{
    // Any nonzero number is true, so "2" and "-1" both set a flag.
    return SettingNumber(text) != 0.0;
}

bool SettingTrueFalse(const QString& text)
{
    const QString t = text.trimmed();
    // The words are matched after trimming and regardless of case, so " TRUE " is true.
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (vb::IsNumeric(t))
        return vb::Val(t) != 0.0;
    // Neither: System Configuration shows such a value ticked, so the load agrees with it.
    return true;
}

QString DistanceUnitOf(const QString& distanceSetting)
{
    return TextAfter(Token(distanceSetting, 1, QStringLiteral(";")), QStringLiteral("=")).left(1);
}

double DistanceFactorOf(const QString& distanceSetting)
{
    return vb::Val(TextAfter(Token(distanceSetting, 2, QStringLiteral(";")), QStringLiteral("=")));
}

// ---- The table of loaded settings ----

namespace {

using S = SettingScope;

// Each template is stamped out per global, so every table entry gets a plain function with no
// captured state.
template <QString* G>
void asText(const QString& t) { *G = t; }
template <bool* G>
void asFlag(const QString& t) { *G = SettingFlag(t); }
template <int16_t* G>
void asInt16(const QString& t) { *G = SettingInt16(t); }
template <double* G>
void asNumber(const QString& t) { *G = SettingNumber(t); }

void applyDistance(const QString& t)
{
    gDistUnit = DistanceUnitOf(t);
    gDistFactor = DistanceFactorOf(t);
}

void applyDefNonAcCuRef(const QString& t)
{
    // Empty text means "HOUSE", so after ResetProgramState gDefNonAcCuRef is "HOUSE", not empty.
    gDefNonAcCuRef = t.isEmpty() ? QStringLiteral("HOUSE") : t;
}

void applySecType(const QString& t)
{
    // Only the exact text "S1" turns login on; case and blanks count.
    gLoginRequired = (t == QLatin1String("S1"));
}

void applyCompactDB(const QString& t)
{
    gCompactDB = SettingTrueFalse(t);
}

void applyWVATCd(const QString& t)
{
    // A VAT code ("T1"), kept as the code it is; the weighbridge takes the standard code when unset.
    gWVATCd = t.trimmed();
}

// Keys are looked up in order and the first match wins, so a key listed twice would only ever
// reach its first entry.
const std::array kTable{
    LoadedSetting{"BasePC", S::Global, asText<&gBasePC>},
    LoadedSetting{"SetDelDate", S::Global, asFlag<&gSetDelDate>},
    LoadedSetting{"SetDelOnPrint", S::Global, asFlag<&gSetDelOnPrint>},
    LoadedSetting{"SetColOnPrint", S::Global, asFlag<&gSetColOnPrint>},
    LoadedSetting{"MarkAsPaid", S::Global, asFlag<&gMarkAsPaid>},
    LoadedSetting{"Distance", S::Global, applyDistance},
    LoadedSetting{"DefHirePer", S::Global, asInt16<&gDefHirePer>},
    LoadedSetting{"PrIncVAT", S::Global, asText<&gPrIncVAT>},
    LoadedSetting{"AcNomCode", S::Global, asText<&gAcNomCode>},
    LoadedSetting{"DefNonAcCuRef", S::Global, applyDefNonAcCuRef},
    LoadedSetting{"OnRd1Day", S::Global, asFlag<&gOnRd1Day>},
    LoadedSetting{"SOLogging", S::Global, asFlag<&gSOLogging>},
    LoadedSetting{"SecType", S::Global, applySecType},
    LoadedSetting{"BakUpDir", S::Station, asText<&gBakUpDir>},
    LoadedSetting{"BakUpCopies", S::Station, asInt16<&gBakUpCopies>},
    LoadedSetting{"CompactDB", S::Station, applyCompactDB},
    LoadedSetting{"MapRoute", S::Station, asText<&gMapRoute>},
    LoadedSetting{"MapZoom", S::Station, asText<&gMapZoom>},
    LoadedSetting{"F5Val", S::Station, asInt16<&gF5Val>},
    LoadedSetting{"F6Val", S::Station, asInt16<&gF6Val>},
    LoadedSetting{"F7Val", S::Station, asInt16<&gF7Val>},
    LoadedSetting{"F8Val", S::Station, asInt16<&gF8Val>},
    LoadedSetting{"TipPrn", S::Station, asText<&gTipPrn>},
    LoadedSetting{"TipNo", S::Station, asInt16<&gTipNo>},
    LoadedSetting{"TipTemplateIn", S::Station, asText<&gTipTemplateIn>},
    LoadedSetting{"WSellA", S::Global, asNumber<&gWSellA>},
    LoadedSetting{"WSellB", S::Global, asNumber<&gWSellB>},
    LoadedSetting{"WSellC", S::Global, asNumber<&gWSellC>},
    LoadedSetting{"WSellMnW", S::Global, asNumber<&gWSellMnW>},
    LoadedSetting{"WSellRD", S::Global, asNumber<&gWSellRD>},
    LoadedSetting{"WSellRU", S::Global, asNumber<&gWSellRU>},
    LoadedSetting{"WCostA", S::Global, asNumber<&gWCostA>},
    LoadedSetting{"WCostB", S::Global, asNumber<&gWCostB>},
    LoadedSetting{"WCostC", S::Global, asNumber<&gWCostC>},
    LoadedSetting{"WCostMnW", S::Global, asNumber<&gWCostMnW>},
    LoadedSetting{"WCostRD", S::Global, asNumber<&gWCostRD>},
    LoadedSetting{"WCostRU", S::Global, asNumber<&gWCostRU>},
    LoadedSetting{"WVATCd", S::Global, applyWVATCd},
    LoadedSetting{"WDCNet", S::Global, asNumber<&gWDCNet>},
    LoadedSetting{"WDCVATCd", S::Global, asText<&gWDCVATCd>},
    LoadedSetting{"MapBookList", S::Global, asText<&gMapBookList>},
    LoadedSetting{"MapURL", S::Global, asText<&gMapURL>},
};

} // namespace

std::span<const LoadedSetting> LoadedSettings()
{
    return kTable;
}

bool ApplyLoadedSetting(const QString& key, const QString& text)
{
    for (const LoadedSetting& s : kTable) {
        // An unknown key leaves every global untouched and returns false, so the caller can tell
        // it was not applied.
        if (key == QLatin1String(s.key)) {
            s.apply(text);
            return true;
        }
    }
    return false;
}

void ResetProgramState()
{
    gAppPath.clear();
    gIniFile.clear();
    gCompanyNo = -1;
    gMapFile.clear();
    gDataLocation.clear();
    gReportsDir.clear();
    gAppTitle.clear();
    gIniCompanyName.clear();
    gDataDir.clear();
    gDBFile.clear();
    gMiscDBFile.clear();
    // Drops only this reference; the database object is destroyed once no other shared_ptr holds
    // it.
    gDB.reset();
    gOrderStatusList.clear();
    gPaymentStatusList.clear();
    gOnline = false;
    gIniMapURL.clear();
    gMapBooks.clear();
    gUserID.clear();
    gUserRights.clear();
    gLoggedIn = false;
    gSiteCode.clear();
    gHelpTopic.clear();

    // These globals have no table entry, so they are reset by hand; the tabled ones are reset by
    // the loop below.
    gStationID.clear();
    gCompanyName.clear();
    gCoShortName.clear();
    gBaseX = 0;
    gBaseY = 0;
    // Every loaded setting back to what an empty stored text gives.
    for (const LoadedSetting& s : kTable)
        s.apply(QString());
}

} // namespace core
