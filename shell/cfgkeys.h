// Every setting System Configuration (frmCfg) edits, in one place: the settings-store keys with
// their scope, "#" copy, encoding and readers; the company row's columns with their "#Global"
// mirror keys; the manager-password gate keys; and the rules of the composite values (distance,
// toolbar buttons, map books, map zoom, base postcode, the tab shown).
//
// The dialog reads every key as stored (the station's row, else its "#" row, adding none) and
// writes with SetOpt only the keys whose value the user changed, station keys for gStationID and
// company-wide keys for "#Global"; a key with alsoDefault is copied into its "#" row as well.
#pragma once

#include "core/subsystems.h"

#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>
#include <span>

namespace shell {

enum class CfgScope { Global,
                      Station };

// How a key's text is stored and shown. What an empty or unexpected value shows is part of
// each rule.
enum class CfgEncoding {
    NumberFlag, // "1"/"0"; ticked when the number the text begins with is not 0 ("" unticked)
    TrueFalseOn, // "True"/"False"; ticked unless exactly "False" ("" ticked)
    TrueFalseOff, // "True"/"False"; ticked only when exactly "True"
    YesNo, // "Y"/"N"; ticked only when exactly "Y"
    S1S0, // "S1"/"S0"; ticked only when exactly "S1"
    Gate, // "1"/"0"; read as NumberFlag; written only while the Security box is unticked
    KgCuYd, // "Kg"/"CuYd"; ticked only when exactly "Kg"
    Text, // the box's text as typed, untrimmed; shown as stored
    Colour, // a colour value as a decimal number; 0 or "" gives the box's default colour
    Distance, // "Units=<units>;FudgeFactor=<ratio>;" (DistanceSetting below)
    MapZoom, // a whole number 1..15 (NormaliseMapZoom)
    BasePostcode, // text; blank at saving gives the company postcode (NormaliseBasePostcode)
    MapBookList, // "<area>;" per ticked map book (MakeMapBookList)
    MenuButtons, // "Y"/"n" per toolbar button position (MakeMenuButtons)
    TabNo, // the tab shown, "0".."8" (CfgTabFromSetting)
};

struct CfgKey {
    const char* key;
    CfgScope scope;
    bool alsoDefault; // also written into the key's "#" row
    CfgEncoding encoding;
    const char* control; // the dialog's control (objectName); for Distance the units box
    const char* readers; // who reads the key at run time
    const char* name; // what the dialog's messages call it, after its label
};

// Every settings-store key of the dialog except the company mirror keys (CompanyFields) and the
// gate keys (GateKeys), in the order Save writes them. WTxfrID, WMgmtPermit and InvFooter are
// also mirror keys: the company save writes them once more, without the "#" copy.
std::span<const CfgKey> ConfigKeys();
const CfgKey* FindConfigKey(const QString& key);

// The company row: each column of Comp the dialog touches, its box, and the "#Global" mirror
// key the company save also writes (no "#" copy), in the order the mirror keys are written.
// Columns without a mirror key have mirrorKey "". cut > 0: the column keeps only that many
// characters (the mirror key keeps the whole text). fromKey: the dialog shows the mirror key
// when it holds the column's text in full, else the column. name: what the dialog's messages call
// it, after its label.
struct CompanyField {
    const char* column;
    const char* control;
    const char* mirrorKey;
    int cut;
    bool fromKey;
    const char* name;
};
std::span<const CompanyField> CompanyFields();

// The manager-password gates the dialog offers, in the order of its security frame and of
// Save. Each is a "#Global" key, Gate encoding, no "#" copy. SecPrnOpt and SecDispSites have
// no box (nothing writes them).
struct GateKey {
    const char* box;
    const char* caption;
    const char* key;
    const char* tooltip;
};
std::span<const GateKey> GateKeys();

// ---- Encodings ------------------------------------------------------------------------------
// Whether a box of that (tick) encoding shows ticked for the stored text, and the text a
// ticked/unticked box stores.
bool CfgTicked(CfgEncoding encoding, const QString& stored);
QString CfgTickText(CfgEncoding encoding, bool ticked);
bool IsTickEncoding(CfgEncoding encoding);

// Distance: the units box and ratio box of a stored text ("" units and "0" ratio when absent),
// and the text they store.
struct DistanceSetting {
    QString units;
    QString ratio;
};
DistanceSetting ParseDistanceSetting(const QString& stored);
QString MakeDistanceSetting(const QString& units, const QString& ratio);
inline const char* const kDistanceUnits[] = {"Miles", "Kilometres"};

// The zoom box's number rounded half to even and held to 1..15, as text.
QString NormaliseMapZoom(const QString& boxText);

// The base postcode to store: the company postcode when the box is blank (spaces only or empty).
QString NormaliseBasePostcode(const QString& boxText, const QString& companyPostcode);

// The tab to show for a stored CfgTabNo: its number rounded; anything outside 0..8 gives 1.
int CfgTabFromSetting(const QString& stored);

// Toolbar buttons: position index (from 1) of the stored text, padded with "Y" to buttonCount,
// is ticked when it holds "Y". The stored text of the listed rows: rowCount "n"s with "Y" at
// each ticked row's button index.
bool MenuButtonTicked(const QString& stored, int index, int buttonCount);
struct MenuButtonRow {
    int index; // the button's position in the toolbar, from 1
    bool ticked;
};
QString MakeMenuButtons(const QList<MenuButtonRow>& rows);

// Map books: ticked when the book's area occurs anywhere in the stored text; the stored text
// is each ticked area followed by ";", in list order, then each area of kept (the text stored
// before) that no row lists, so books this station's map file lacks stay chosen.
bool MapBookTicked(const QString& stored, const QString& area);
struct MapBookRow {
    QString area;
    bool ticked;
};
QString MakeMapBookList(const QList<MapBookRow>& rows, const QString& kept = QString());

// Colours: a stored colour value (BGR for a plain colour; the system colours are negative, the
// high bit set and the system colour's number below). 0 stands for "the default".
inline constexpr int32_t kColourWindowBackground = int32_t(0x80000005u);
inline constexpr int32_t kColourButtonFace = int32_t(0x8000000Fu);
QColor ColourOfValue(int32_t value); // system colours from the application palette
int32_t ValueOfColour(const QColor& colour);
int32_t ColourValueOfSetting(const QString& stored, int32_t defaultValue); // 0 gives the default

// The request template the Map URL box's Default button puts in.
inline constexpr const char* kDefaultMapURL =
    "https://maps.googleapis.com/maps/api/distancematrix/xml?origins=<base>&destinations=<destination>"
    "&mode=driving&units=<units>&language=en-AN&sensor=false";

// ---- Map look-ups -----------------------------------------------------------------------------
// They come with a later part of the program, whose install function sets these hooks.
// The map reference of a postcode in the map books in use ("NF" when no page covers it, "" for
// an empty postcode or without a map database). Unset: "".
inline constexpr core::Hook<QString(const QString& postcode)> kMapReference{"MapReference"};

// A book of the map database's table Books.
struct MapBook {
    QString id;
    QString pub;
    QString area;
    QString book;
};
// The books of table Books, in the table's own order. Unset: no books.
inline constexpr core::Hook<QList<MapBook>()> kMapBooks{"MapBooks"};

} // namespace shell
