// Program-wide state: everything the program keeps in memory for the whole run, in one place.
// Start-up sets the folders and the company, login sets the user, and LoadSettings fills the
// station ID, the company details and the loaded settings (through kLoadedSettings below).
// Every other part of the program only reads these values.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>

namespace db {
class Database;
}

namespace core {

// ---- Start-up, the company database and login -------------------------------------------
// Folders end with the native separator ("/" here, "\" on the old platform).

extern QString gAppPath; // program folder (corvane.ini, Layouts, HTML pages, logs), with a trailing separator
extern QString gIniFile; // full path of corvane.ini in the program folder; "" until the first start-up
extern int16_t gCompanyNo; // 0 demonstration company, 1..5 companies of the INI file; -1 until settled
extern QString gMapFile; // map database path from corvane.ini; "" when that file does not exist
extern QString gDataLocation; // data location with a trailing separator (the program folder when missing)
extern QString gReportsDir; // gDataLocation + "Reports", no trailing separator
extern QString gAppTitle; // application title for captions and message titles ("Corvane" when empty)
extern QString gIniCompanyName; // company name from corvane.ini, or "Demo Skip Company"
extern QString gDataDir; // company data folder with a trailing separator
extern QString gDBFile; // gDataDir + "cv.mdb"
extern QString gMiscDBFile; // gDataDir + "cv_misc.mdb"
extern std::shared_ptr<db::Database> gDB; // the one open connection to cv.mdb
// Opens gDB on file (releasing the earlier connection) as the program's own: the questions work on
// it puts to the user mid-way, the save lock's, are the program's boxes.
void OpenProgramDb(const QString& file);
extern QString gOrderStatusList; // order status names, ";"-separated; entry i is status 5i + 5
extern QString gPaymentStatusList; // payment status names, ";"-separated; entry i is status 5i + 5

// The product's own name: the title when corvane.ini gives none, and the title of the start-up
// messages that come before the INI file is read.
inline constexpr const char* kProductName = "Corvane";
// The application title: gAppTitle, or kProductName while corvane.ini gives none.
QString AppTitle();
// The program folder with a trailing separator: gAppPath, or the running program's own folder
// before start-up has set it.
QString ProgramFolder();
extern bool gOnline; // an internet connection was present at start-up (help uses it)
extern QString gIniMapURL; // corvane.ini General/MapURL: base of the browser map link
extern QString gMapBooks; // "#Global" MapBooks: map reference style, "OS" or "AZ"
extern QString gUserID; // login name of the current user, upper case
extern QString gUserRights; // rights string of the current user
extern bool gLoggedIn; // a user is logged in
extern QString gSiteCode; // the installation's site code (note printing, off-site backup, layouts)
extern QString gHelpTopic; // the current help topic

// The status lists as start-up sets them.
inline constexpr const char* kOrderStatusList =
    "Ordered;Delivery Assigned;Delivered;Collection Assigned;Collected;Closed";
inline constexpr const char* kPaymentStatusList =
    "Outstanding;Written Off;Part Paid;Paid with Part Written Off;Paid";

// ---- Filled by LoadSettings -----------------------------------------------------------------

extern QString gStationID; // computer name without NUL characters and "-"
extern QString gCompanyName; // Comp.Company, or gIniCompanyName when blank
extern QString gCoShortName; // Comp.ShortName
extern QString gBasePC; // "#Global" BasePC, else Comp.PostCode: start of distances and routes
extern int32_t gBaseX; // grid point of gBasePC in metres; 0 when unknown
extern int32_t gBaseY;

extern bool gSetDelDate; // "#Global" SetDelDate
extern bool gSetDelOnPrint; // "#Global" SetDelOnPrint
extern bool gSetColOnPrint; // "#Global" SetColOnPrint
extern bool gMarkAsPaid; // "#Global" MarkAsPaid
extern QString gDistUnit; // "#Global" Distance field 1: "M" miles, "K" or "" kilometres
extern double gDistFactor; // "#Global" Distance field 2: straight-line to road factor
extern int16_t gDefHirePer; // "#Global" DefHirePer: default hire days, 0 none
extern QString gPrIncVAT; // "#Global" PrIncVAT: "1" when prices include VAT
extern QString gAcNomCode; // "#Global" AcNomCode: default nominal code
extern QString gDefNonAcCuRef; // "#Global" DefNonAcCuRef, "HOUSE" when empty
extern bool gOnRd1Day; // "#Global" OnRd1Day
extern bool gSOLogging; // "#Global" SOLogging: order entry trace log
extern bool gLoginRequired; // "#Global" SecType == "S1" exactly: user security on

extern QString gBakUpDir; // station BakUpDir
extern int16_t gBakUpCopies; // station BakUpCopies
extern bool gCompactDB; // station CompactDB
extern QString gMapRoute; // station MapRoute: "Y" shows the route from the base
extern QString gMapZoom; // station MapZoom (1 to 15)
extern int16_t gF5Val; // station F5Val..F8Val: day offsets that F5..F8 enter
extern int16_t gF6Val;
extern int16_t gF7Val;
extern int16_t gF8Val;
extern QString gTipPrn; // station TipPrn: weighbridge ticket printer
extern int16_t gTipNo; // station TipNo: weighbridge tickets to print
extern QString gTipTemplateIn; // station TipTemplateIn: weighbridge ticket template, goods in

extern double gWSellA, gWSellB, gWSellC, gWSellMnW, gWSellRD, gWSellRU; // "#Global" weighbridge sell defaults
extern double gWCostA, gWCostB, gWCostC, gWCostMnW, gWCostRD, gWCostRU; // "#Global" weighbridge cost defaults
extern QString gWVATCd; // "#Global" WVATCd: VAT code of weighbridge waste charges ("" when unset)
extern double gWDCNet; // "#Global" WDCNet: document charge net
extern QString gWDCVATCd; // "#Global" WDCVATCd: VAT code of the document charge
extern QString gMapBookList; // "#Global" MapBookList
extern QString gMapURL; // "#Global" MapURL: distance service address template

// ---- Conversions of stored setting texts ----------------------------------------------------

double SettingNumber(const QString& text); // the number the text begins with, 0 when none
int16_t SettingInt16(const QString& text); // that number as a 16-bit integer (half to even, clamped)
bool SettingFlag(const QString& text); // True when that number is not 0
bool SettingTrueFalse(const QString& text); // "True"/"False" in any case, or a number; any other text True
QString DistanceUnitOf(const QString& distanceSetting); // first character after "=" of field 1
double DistanceFactorOf(const QString& distanceSetting); // number after "=" of field 2

// ---- The loaded settings, in the order LoadSettings reads them --------------------------------
// LoadSettings reads each key with GetOpt (station keys for gStationID, the others "#Global") and
// hands the text to apply. The Comp fallback of BasePC, the grid point, the status bar and the
// document charge are the loader's own steps around these.

enum class SettingScope { Global,
                          Station };

struct LoadedSetting {
    const char* key;
    SettingScope scope;
    void (*apply)(const QString& text);
};

std::span<const LoadedSetting> LoadedSettings();

// Applies the conversion of one key (exact key name); false when the key is not a loaded setting.
bool ApplyLoadedSetting(const QString& key, const QString& text);

// Puts every value back to its state before start-up (tests, and a company switch before reloading).
void ResetProgramState();

} // namespace core
