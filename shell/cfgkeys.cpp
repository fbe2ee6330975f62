#include "shell/cfgkeys.h"

#include "core/text.h"
#include "vb/vb.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

using namespace core;

namespace shell {

namespace {

using E = CfgEncoding;
constexpr CfgScope G = CfgScope::Global;
constexpr CfgScope S = CfgScope::Station;

const CfgKey kKeys[] = {
    // Company tab.
    {"BasePC", G, false, E::BasePostcode, "txtBasePC", "loaded settings: start of distances and map routes", "Base Post Code"},
    // Global tab.
    {"MapBooks", G, false, E::Text, "cboGMapBk", "start-up: map reference style (OS/AZ)", "Map Book"},
    {"AcNomCode", G, false, E::Text, "txtGNomCode", "loaded settings: default nominal code", "Nominal Code"},
    {"DefNonAcCuRef", G, false, E::Text, "txtACNom", "loaded settings: non-account customers' reference", "Non A/C Ref"},
    {"DefPaymentType", G, false, E::Text, "cboGDefPmtType", "sales order form: default payment type", "Default Payment Type"},
    {"Distance", G, false, E::Distance, "cboSUnits", "loaded settings: distance unit and factor", "Distance Units and Ratio"},
    {"Tipping_1WBG", G, false, E::Colour, "pic1stWeight", "weighbridge ticket form", "1st Weight colour"},
    {"Tipping_2WBG", G, false, E::Colour, "pic2ndWeight", "weighbridge ticket form", "2nd Weight colour"},
    {"Tipping_NWBG", G, false, E::Colour, "picNetWeight", "weighbridge ticket form", "Net Weight colour"},
    {"Tipping_TABG", G, false, E::Colour, "picTotAmt", "weighbridge ticket form", "Total Amount colour"},
    {"Tipping_GIC", G, false, E::Colour, "picGoodsIn", "weighbridge ticket form", "Goods In colour"},
    {"Tipping_GOC", G, false, E::Colour, "picGoodsOut", "weighbridge ticket form", "Goods Out colour"},
    {"DefHirePer", G, false, E::Text, "txtDefHirPer", "loaded settings: default hire days", "Normal Hire Period"},
    {"PrIncVAT", G, true, E::NumberFlag, "chkPrIncVAT", "loaded settings: product prices include VAT", "Prices Include VAT"},
    {"UseSkipSrNo", G, true, E::NumberFlag, "chkSkipSrNo", "sales order form", "Use Skip SrNo"},
    {"SetDelDate", G, true, E::NumberFlag, "chkSetDelDate", "loaded settings: order entry", "Set Del Date"},
    {"PriceBands", G, true, E::NumberFlag, "chkPrBands", "price band controls of the reference and order forms", "Price Bands"},
    {"SetDelOnPrint", G, true, E::NumberFlag, "chkGSetDel", "loaded settings: delivery note printing", "Set Del"},
    {"SetColOnPrint", G, true, E::NumberFlag, "chkGSetCol", "loaded settings: collection note printing", "Set Col"},
    {"OnRd1Day", G, true, E::NumberFlag, "chkGOnRd1Day", "loaded settings: order entry", "On Rd 1 Day"},
    {"EditTicket", G, true, E::NumberFlag, "chkGEditTik", "sales order form: edit after invoicing", "Edit Tickets"},
    {"OnRdCertNet", G, true, E::Text, "txtGOnRdNet", "product slots: on-road licence fee", "On Rd Chrg"},
    {"OnRdCertVATCd", G, true, E::Text, "cboGOnRdVCd", "product slots: on-road licence fee VAT code", "On Rd Chrg VAT Code"},
    {"WTxfrID", G, true, E::Text, "txtCWSTId", "note printing: collection notes", "Waste Stn Txfr ID"},
    {"WMgmtPermit", G, true, E::Text, "txtCWMP", "the dialog only (the notes read the column)", "W/Mgmt Permit"},
    {"MarkAsPaid", G, true, E::NumberFlag, "chkGMaP", "loaded settings: order entry", "Mark as Paid"},
    {"TippingUnits", G, false, E::KgCuYd, "chkGTUnits", "weighbridge ticket form", "Tipping in Kg"},
    {"GetTare", G, true, E::NumberFlag, "chkGTare", "weighbridge ticket form (on when exactly 1)", "Get Tare"},
    {"GetRef", G, true, E::NumberFlag, "chkGRef", "weighbridge ticket form (on when exactly 1)", "Get Ref"},
    {"GetLoc", G, true, E::NumberFlag, "chkGLoc", "weighbridge ticket form (on when exactly 1)", "Get Loc"},
    {"CustomLabel", G, false, E::Text, "txtGCustom", "sales order form, invoice generation", "Custom Label"},
    {"ExportPayments", G, true, E::NumberFlag, "chkExpPayments", "accounts export", "Export Payments"},
    {"SOLogging", G, false, E::NumberFlag, "chkSOLogging", "loaded settings: order entry trace log", "Enable Logging In Sales"},
    {"SecType", G, false, E::S1S0, "chkSecurity", "loaded settings: user login required", "Security"},
    // (the gate keys follow here, GateKeys)
    // Station Specific tab.
    {"BakUpDir", S, false, E::Text, "txtBakUpLoc", "loaded settings: backup folder", "Backup Location"},
    {"BakUpCopies", S, false, E::Text, "txtBUCopies", "loaded settings: backup copies kept", "Backup Copies"},
    {"CompactDB", S, false, E::TrueFalseOn, "chkDBCompact", "loaded settings: compact before backing up", "Compact Database before backing up"},
    {"OffSiteBakup", S, false, E::TrueFalseOn, "chkOffSiteBakup", "backup: off-site copy unless exactly False", "Backup Data to Off Site via Web"},
    {"ShowTFTD", S, false, E::TrueFalseOn, "chkTFTD", "start-up: thought for the day when exactly True", "TFTD"},
    {"DespRefresh", S, false, E::Text, "txtDespRefresh", "Despatch Manager: refresh interval", "Desp Refresh"},
    {"F5Val", S, false, E::Text, "txtF5", "loaded settings: F5 date key", "F5 Date HotKey"},
    {"F6Val", S, false, E::Text, "txtF6", "loaded settings: F6 date key", "F6 Date HotKey"},
    {"F7Val", S, false, E::Text, "txtF7", "loaded settings: F7 date key", "F7 Date HotKey"},
    {"F8Val", S, false, E::Text, "txtF8", "loaded settings: F8 date key", "F8 Date HotKey"},
    {"FullScreen", S, false, E::TrueFalseOn, "chkFullScreen", "start-up: maximised when exactly True", "Full Screen"},
    {"MapRoute", S, false, E::YesNo, "chkMapRoute", "loaded settings, start-up: route on map links", "Map Route"},
    {"MapZoom", S, false, E::MapZoom, "txtMapZoom", "loaded settings, start-up: map link zoom", "Map Zoom"},
    // (the VAT codes and payment types are saved here, into their tables)
    // Map Books and Tool Bar tabs.
    {"MapBookList", G, true, E::MapBookList, "lvwMapBk", "loaded settings: map books in use", "Map Books"},
    {"MapURL", G, true, E::Text, "txtMBMapURL", "loaded settings: distance service template", "Map URL"},
    {"MenuButtons", S, true, E::MenuButtons, "lvwTbr", "main window: ApplyToolbarButtons", "Tool Bar"},
    // Inv tab.
    {"PrintInvAddr", G, true, E::TrueFalseOff, "chkInvAddr", "the dialog only", "Inv Addr"},
    {"PrintInvFooter", G, true, E::TrueFalseOff, "chkInvFooter", "the dialog only", "Print Inv Footer"},
    {"InvFooter", G, false, E::Text, "txtInvFooter", "the dialog only", "Inv Footer"},
    {"IncPaidTikGenInv", G, true, E::TrueFalseOff, "chkInclPaid", "invoice generation: paid tickets when exactly True", "Incl Paid"},
    // The dialog itself.
    {"CfgTabNo", S, false, E::TabNo, "sstCFG", "the dialog, when it next opens", "Tab shown"},
};

const CompanyField kCompany[] = {
    {"Company", "txtCompany", "CompanyName", 0, false, "Company Name"},
    {"ShortName", "txtCShortName", "CoShortName", 0, false, "Short Name"},
    {"Address1", "txtAddr1", "CoAdr1", 0, false, "Address 1"},
    {"Address2", "txtAddr2", "CoAdr2", 0, false, "Address 2"},
    {"Address3", "txtAddr3", "CoAdr3", 0, false, "Address 3"},
    {"Address4", "txtAddr4", "CoAdr4", 0, false, "Address 4"},
    {"Postcode", "txtPostCode", "CoPC", 0, false, "Post Code"},
    {"CoRegNo", "txtCoRegNo", "CoRegNo", 0, false, "Co Reg"},
    {"VATRegNo", "txtVATRegNo", "VATRegNo", 0, false, "VAT Reg"},
    {"1LineAddr", "txt1LineAdr", "Co1LAdr", 0, false, "1 Line Addr"},
    {"Notes1", "txtNotes1", "CoNotes1", 0, false, "Notes 1"},
    {"Notes2", "txtNotes2", "CoNotes2", 0, false, "Notes 2"},
    {"Notes3", "txtNotes3", "CoNotes3", 0, false, "Notes 3"},
    {"Telephone", "txtTelephone", "CoTel", 0, false, "Telephone"},
    {"Fax", "txtFax", "CoFax", 0, false, "Fax"},
    {"Mobile", "txtMobile", "CoMob", 0, false, "Mobile"},
    {"InvFooter", "txtInvFooter", "InvFooter", 0, false, "Inv Footer"},
    {"WTxfrID", "txtCWSTId", "WTxfrID", 20, true, "Waste Stn Txfr ID"},
    {"WMgmtPermit", "txtCWMP", "WMgmtPermit", 20, true, "W/Mgmt Permit"},
    {"DelBottomLine", "txtDNBottLine", "", 0, false, "Delivery Note Bottom Line"},
    {"DelTerms", "txtDNTnC", "", 0, false, "Delivery Note Terms & Conditions"},
    {"ColBottomLine", "txtCNBottLine", "", 0, false, "Collection Note Bottom Line"},
    {"ColTerms", "txtCNTnC", "", 0, false, "Collection Note Terms & Conditions"},
};

const GateKey kGates[] = {
    {"chkSecCfg", "System Configuration", "SecConfig", " Password Protect System Configurations Options ? "},
    {"chkSecSB", "Sales Buttons", "SecSalesButtonsCfg", " Password Protect Sales Orders Buttons Configuration ? "},
    {"chkSecUA", "User Access", "SecUserAccess", " Password Protect User Access Option ? "},
    {"chkSkipTy", "Skip Types", "SecSkipTypes", " Password Protect Skip Types ? "},
    {"chkSecLorries", "Lorry Details", "SecLorries", " Password Protect Lorry Details ? "},
    {"chkSecProds", "Products", "SecProducts", " Password Protect Products Details ? "},
    {"chkSecTW", "Tare Weights", "SecTareWeights", " Password Protect Tare Weights ? "},
    {"chkSecTipChrg", "Tipping Charges", "SecTippingCharges", ""},
    {"chkSecWS", "Waste Transfer Stations", "SecWasteStations", " Password Protect Waste Transfer Station Details ? "},
    {"chkSecWTy", "Waste Types", "SecWasteTypes", " Password Protect Waste Type Details ? "},
};

// The system colours the dialog uses, by their number below the high bit.
QPalette::ColorRole roleOfSystemColour(uint32_t index)
{
    switch (index) {
    case 0x05:
        return QPalette::Base; // window background
    case 0x08:
        return QPalette::Text; // window text
    case 0x0F:
        return QPalette::Button; // button face
    case 0x12:
        return QPalette::ButtonText;
    case 0x0D:
        return QPalette::Highlight;
    case 0x0E:
        return QPalette::HighlightedText;
    default:
        return QPalette::Window;
    }
}

} // namespace

std::span<const CfgKey> ConfigKeys() { return kKeys; }

const CfgKey* FindConfigKey(const QString& key)
{
    for (const CfgKey& k : kKeys)
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

std::span<const CompanyField> CompanyFields() { return kCompany; }
std::span<const GateKey> GateKeys() { return kGates; }

// ---- Encodings ------------------------------------------------------------------------------

bool IsTickEncoding(CfgEncoding encoding)
{
    switch (encoding) {
    case E::NumberFlag:
    case E::TrueFalseOn:
    case E::TrueFalseOff:
    case E::YesNo:
    case E::S1S0:
    case E::Gate:
    case E::KgCuYd:
        return true;
    default:
        return false;
    }
}

bool CfgTicked(CfgEncoding encoding, const QString& stored)
{
    switch (encoding) {
    case E::NumberFlag:
    case E::Gate:
        return vb::Val(stored) != 0.0;
    case E::TrueFalseOn:
        return stored != QLatin1String("False");
    case E::TrueFalseOff:
        return stored == QLatin1String("True");
    case E::YesNo:
        return stored == QLatin1String("Y");
    case E::S1S0:
        return stored == QLatin1String("S1");
    case E::KgCuYd:
        return stored == QLatin1String("Kg");
    default:
        return false;
    }
}

QString CfgTickText(CfgEncoding encoding, bool ticked)
{
    switch (encoding) {
    case E::NumberFlag:
    case E::Gate:
        return ticked ? QStringLiteral("1") : QStringLiteral("0");
    case E::TrueFalseOn:
    case E::TrueFalseOff:
        return ticked ? QStringLiteral("True") : QStringLiteral("False");
    case E::YesNo:
        return ticked ? QStringLiteral("Y") : QStringLiteral("N");
    case E::S1S0:
        return ticked ? QStringLiteral("S1") : QStringLiteral("S0");
    case E::KgCuYd:
        return ticked ? QStringLiteral("Kg") : QStringLiteral("CuYd");
    default:
        return QString();
    }
}

DistanceSetting ParseDistanceSetting(const QString& stored)
{
    const QString sep = QStringLiteral(";");
    const QString eq = QStringLiteral("=");
    DistanceSetting d;
    d.units = TextAfter(Token(stored, 1, sep), eq);
    d.ratio = vb::CStr(vb::Val(TextAfter(Token(stored, 2, sep), eq)));
    return d;
}

QString MakeDistanceSetting(const QString& units, const QString& ratio)
{
    return QStringLiteral("Units=") + units + QStringLiteral(";FudgeFactor=") + ratio + QStringLiteral(";");
}

QString NormaliseMapZoom(const QString& boxText)
{
    double z = vb::Round(vb::Val(boxText));
    if (!std::isfinite(z) || z < 1)
        z = 1;
    if (z > 15)
        z = 15;
    return QString::number(int(z));
}

QString NormaliseBasePostcode(const QString& boxText, const QString& companyPostcode)
{
    return vb::Trim(boxText).isEmpty() ? companyPostcode : boxText;
}

int CfgTabFromSetting(const QString& stored)
{
    const double v = vb::Round(vb::Val(stored));
    // 9 and 10 name no tab: they open on Global like the other values out of range.
    if (!std::isfinite(v) || v < 0 || v > 8)
        return 1;
    return int(v);
}

bool MenuButtonTicked(const QString& stored, int index, int buttonCount)
{
    QString padded = stored;
    if (padded.size() < buttonCount)
        padded += QString(buttonCount - padded.size(), QLatin1Char('Y'));
    return index >= 1 && index <= padded.size() && padded.at(index - 1) == QLatin1Char('Y');
}

QString MakeMenuButtons(const QList<MenuButtonRow>& rows)
{
    QString s(rows.size(), QLatin1Char('n'));
    for (const MenuButtonRow& r : rows) {
        if (!r.ticked || r.index < 1)
            continue;
        if (r.index > s.size())
            s += QString(r.index - s.size(), QLatin1Char('n'));
        s[r.index - 1] = QLatin1Char('Y');
    }
    return s;
}

bool MapBookTicked(const QString& stored, const QString& area)
{
    return stored.contains(area);
}

QString MakeMapBookList(const QList<MapBookRow>& rows, const QString& kept)
{
    QString s;
    for (const MapBookRow& r : rows)
        if (r.ticked)
            s += r.area + QLatin1Char(';');
    for (const QString& area : kept.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const MapBookRow& r) { return r.area == area; });
        if (!listed)
            s += area + QLatin1Char(';');
    }
    return s;
}

QColor ColourOfValue(int32_t value)
{
    const uint32_t u = uint32_t(value);
    if (u & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        return pal.color(QPalette::Active, roleOfSystemColour(u & 0xFFu));
    }
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

int32_t ValueOfColour(const QColor& colour)
{
    return int32_t(uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16));
}

int32_t ColourValueOfSetting(const QString& stored, int32_t defaultValue)
{
    const double v = vb::Round(vb::Val(stored));
    if (!std::isfinite(v) || v == 0 || v < -2147483648.0 || v > 2147483647.0)
        return defaultValue;
    return int32_t(v);
}

} // namespace shell
