/*
 * Holds the main window's fixed tables as built-in data: the top-level menus with their items, the
 * toolbar buttons, the toolbar keys that have a menu equivalent, and the forms gated by a setting.
 * Each table is built once, on first use, into a function-local static. The list getters hand them
 * out by const reference, so the pointers the Find functions return stay valid for the whole run.
 * The tables are tied only by shared strings: a Settings item's last field is the key of a
 * ManagedForms row that names that item's control back, and MenuEquivalentOfKey maps toolbar keys
 * to item controls.
 */
#include "shell/menus.h"

namespace shell {

namespace {

// CC and HD are shorthands that keep the long rows readable. HD sets both the hidden and the
// disabled bit, and rows such as mnuInv_GenInv3 or CC into it as well.
constexpr unsigned CC = mfClosesChild;
constexpr unsigned HD = mfHidden | mfDisabled;

// A separator row has the caption "-", no shortcut and no gated-form key, and is flagged
// mfSeparator. Each separator still has its own control name, such as mnuFileBar0, so FindMenuItem
// finds it like any other item.
MenuItemDef sep(const char* control) { return {control, "-", "", mfSeparator, ""}; }

// Builds the eight top-level menus in list order, File through Help. Each item row reads: control
// name, caption with & before the mnemonic letter, shortcut text such as Ctrl+Q, flags, and the
// key of a ManagedForms row or empty. It is called only from MenuTable, so it runs once.
QList<MenuDef> buildMenus()
{
    QList<MenuDef> m;

    // Only Select Company carries CC here. Exit's control, mnuFileExit, is also what the toolbar's
    // Exit key maps to through MenuEquivalentOfKey, and Install wires it to AppShutdown.
    m.append({"mnuFile", "&File", mfNone, {
                                              {"mnuFile_SelectCompany", "Select Company", "", CC, ""},
                                              sep("mnuFileBar0"),
                                              {"mnuFile_Login", "&Login / Logout", "", mfNone, ""},
                                              {"mnuFileExit", "E&xit", "Ctrl+Q", mfNone, ""},
                                          }});

    // Waste Types and Waste Stations are visible in the design; start-up hides them.
    m.append({"mnuCfg", "&Settings", mfNone, {
                                                 {"mnuCfg_Config", "&Configuration", "Ctrl+M", CC, "Config"},
                                                 {"mnuCfg_PrnOpt", "&Printing Options", "", CC, "PrnOpt"},
                                                 {"mnuCfg_SalesButtonsConfig", "Sales Bu&ttons Config", "", CC, "SalesButtonsCfg"},
                                                 {"mnuCfg_UserAccess", "&User Access", "", CC, "UserAccess"},
                                                 sep("mnuCfgBar0"),
                                                 {"mnuSDispSites", "Disposal Sites", "", CC, "DispSites"},
                                                 {"mnuCfg_SkipTypes", "Skip Types", "", CC, "SkipTypes"},
                                                 {"mnuCfg_Lorries", "Lorries", "", CC, "Lorries"},
                                                 {"mnuCfg_Products", "Products", "", CC, "Products"},
                                                 {"mnuCfg_WasteTypes", "Waste Types", "", CC, "WasteTypes"},
                                                 {"mnuCfg_TippingCharges", "Tipping Charges", "", CC, "TippChrg"},
                                                 {"mnuCfg_TareWeights", "Tare Weights", "", CC, "TareWeights"},
                                                 {"mnuCfg_WasteStations", "Waste Stations", "", CC, "WasteStations"},
                                                 {"mnuSettings_RecSTy", "Re-count Skips", "", mfNone, ""},
                                             }});

    // Tools mixes CC rows with plain ones. mnuTools_ExMenu keeps its control name as its caption
    // and is hidden and disabled. mnuTools_ClrLU is the item Install wires to ClearLoggedUsers.
    m.append({"mnuTools", "&Tools", mfNone, {
                                                {"mnuTools_Backup", "&Backup", "", CC, ""},
                                                {"mnuTools_CompactDatabase", "Database Maintenance", "", CC, ""},
                                                {"mnuTools_CL2Demo", "Copy Live Data to Demo Co", "", mfNone, ""},
                                                sep("mnuToolsBar1"),
                                                {"mnuTools_AccMark", "Account Mark", "", CC, ""},
                                                {"mnuTools_ClrLU", "Clear Logged Users", "", mfNone, ""},
                                                sep("mnuBar2"),
                                                {"mnuTools_TEd", "&Template Editor", "", CC, ""},
                                                {"mnuTools_Tmpl", "Create Template - All Fields", "", mfNone, ""},
                                                {"mnuTools_EditIni", "Edit .Ini File", "", mfNone, ""},
                                                {"mnuTools_RecalcBal", "Re-calculate Balances", "", mfNone, ""},
                                                {"mnuTools_UpdDB", "&Update Database", "", mfNone, ""},
                                                {"mnuTools_ExMenu", "mnuTools_ExMenu", "", HD, ""},
                                                {"mnuTools_RBPreAdr", "Re-build Previous Addresses", "", mfNone, ""},
                                            }});

    // Invoice Account Tickets and Batch Invoicing carry hidden and disabled together with CC.
    // mnuInvGenInv2 and mnuInv_GenInv2 differ only by an underscore and are separate controls, so
    // every lookup must use the exact name.
    m.append({"mnuInv", "&Invoices", mfNone, {
                                                 {"mnuInvGenInv2", "Generate Invoices", "", CC, ""},
                                                 {"mnuInvoicingNew", "Invoice by Del. Addr", "", CC, ""},
                                                 {"mnuInv_GenInv3", "Invoice &Account Tickets", "", HD | CC, ""},
                                                 {"mnuInv_GenInv2", "&Batch Invoicing - Skip Hire", "", HD | CC, ""},
                                                 {"mnuInv_BrowInv", "Browse Invoiced Tickets", "", CC, ""},
                                                 {"mnuInv_PrnInv", "&Print Invoices", "", CC, ""},
                                                 {"mnuInv_ExpInv", "&Export Invoices", "", CC, ""},
                                                 {"mnuInv_SONotInv", "SO Tickets Not Invoiced", "", CC, ""},
                                                 {"mnuInv_Rebuild", "Re-build Invoice", "", CC, ""},
                                                 sep("mnuBar3"),
                                                 {"mnuInvPayments", "Pay Invoices", "", CC, ""},
                                                 {"mnuInv_InvTip", "Genera&te Invoices - Tipping", "", CC, ""},
                                             }});

    // In a Qt caption a doubled && shows one literal ampersand instead of marking a mnemonic, so
    // the driver report reads "Deliveries & Collections". VAT Report is hidden but, unlike the HD
    // rows, not disabled.
    m.append({"mnuReports", "&Reports", mfNone, {
                                                    {"mnuReports_DB", "&Day Book", "", CC, ""},
                                                    {"mnuReports_OrdNP", "&Orders NOT Paid", "", CC, ""},
                                                    {"mnuReports_ByDByD", "Deliveries && Collections by Driver by Day", "", CC, ""},
                                                    {"mnuReports_EAWR", "Environment Agency Waste Return", "", CC, ""},
                                                    {"mnuReports_Tipping", "&Weighbridge Tipping", "", CC, ""},
                                                    {"mnuReports_TipSum", "Tipping &Summary", "", CC, ""},
                                                    {"mnuReportsSOL", "Skips Out List", "", mfNone, ""},
                                                    {"mnuReports_Out", "Skips Hired &Out", "Ctrl+O", CC, ""},
                                                    {"mnuReports_Diary", "&Diary Schedule", "Ctrl+D", CC, ""},
                                                    {"mnuReportVATReport", "VAT Report", "", mfHidden, ""},
                                                    {"mnuRptInvLst", "Invoice List", "", CC, ""},
                                                    {"mnuReportWeekCustBal", "Weekly Customer Balance Sheet", "", mfNone, ""},
                                                }});

    // Ten of these controls are targets that MenuEquivalentOfKey gives for toolbar keys. Of those,
    // mnuModules_Txfr is flagged hidden and disabled here, so the toolbar's Txfr key maps to an
    // item with both flags set.
    m.append({"mnuModules", "&Modules", mfNone, {
                                                    {"mnuModules_Cust", "&Customers", "", CC, ""},
                                                    {"mnuModules_Supp", "Suppliers", "", CC, ""},
                                                    {"mnuModules_SalesOrders", "&Sales Orders", "Ctrl+S", CC, ""},
                                                    {"mnuModulesPOBatch", "PO Batch Entry", "", CC, ""},
                                                    {"mnuModules_FreeText", "&Free-Text Orders", "", CC, ""},
                                                    {"mnuModules_Col", "Collect Skips", "", mfNone, ""},
                                                    {"mnuModules_Batch", "Batch Data Entry", "", mfNone, ""},
                                                    {"mnuModules_Tickets", "Tickets", "", CC, ""},
                                                    {"mnuModules_Txfr", "Transfer Waste to Transfer Station", "", HD, ""},
                                                    {"mnuModules_Overview", "Overview", "", CC, ""},
                                                    {"mnuModules_Despatch", "Despatch", "", CC, ""},
                                                    {"mnuModules_Tipping", "Tipping", "", CC, ""},
                                                    {"mnuModules_WeighB", "&Weigh Bridge Entries", "", CC, ""},
                                                    {"mnuModulesQuickUpdate", "&Quick Update", "", HD | CC, ""},
                                                }});

    // The Dev menu carries mfHidden at menu level, while its items carry no hidden flag of their
    // own. mnuDev_SampleRpt is the item Install wires to PreviewSampleReport.
    m.append({"mnUDev", "Dev", mfHidden, {
                                             {"mnuDev_Test", "Test", "", mfNone, ""},
                                             {"mnuDev_Modules", "Modules List", "", mfNone, ""},
                                             {"mnuDev_EncodeGrid", "Encode Grid", "", CC, ""},
                                             {"mnuDev_ZeroLen", "Set Allow Zero Lengths", "", mfNone, ""},
                                             {"mnuDev_DocDB", "Document / Analyse Database", "", CC, ""},
                                             {"mnuDev_FixCu", "Fix Customers (1 Off)", "", mfNone, ""},
                                             {"mnu_DevCuRef", "Cust Ref: Remove Spaces", "", mfNone, ""},
                                             {"mnu_DevCuRef2", "Cust Ref 2: Remove H_*", "", mfNone, ""},
                                             {"mnuDEV_ReBMMF", "Rebuild MM_Fields", "", mfNone, ""},
                                             {"mnuDev_ExMenu", "Export Menus", "", mfNone, ""},
                                             {"mnuDev_SampleRpt", "Preview Sample Report", "", mfNone, ""},
                                         }});

    // mnuHelp_About is the item Install wires to frmAbout::ShowAbout. The separator mnuHelpSep1
    // sits between the two help items and About.
    m.append({"mnuHelp", "&Help", mfNone, {
                                              {"mnuHelp_Help", "&Help", "", mfNone, ""},
                                              {"mnuHelpEADoc", "EA Waste Documentation", "", mfNone, ""},
                                              sep("mnuHelpSep1"),
                                              {"mnuHelp_About", "&About", "", mfNone, ""},
                                          }});
    return m;
}

} // namespace

// The table is built on the first call only; C++ runs that initialisation once even when first
// callers race. Every later call returns the same list, so references and item pointers into it
// stay valid for the run.
const QList<MenuDef>& MenuTable()
{
    static const QList<MenuDef> t = buildMenus();
    return t;
}

// Finds a menu or a menu item by its exact, case-sensitive control name, and returns nullptr when
// nothing matches. Top-level menus are searched first, then the items menu by menu.
const MenuItemDef* FindMenuItem(const QString& control)
{
    // Each top-level menu is recast as a MenuItemDef holding its control, caption and flags, with
    // an empty shortcut and key, so a caller gets one type for both kinds. The list is built once
    // and kept, so pointers into it outlive the call. For example, "mnUDev" returns this entry
    // with mfHidden, while "mnuDev_Test" falls through to the item search below.
    static const QList<MenuItemDef> menus = [] {
        QList<MenuItemDef> l;
        for (const MenuDef& m : MenuTable())
            l.append({m.control, m.caption, "", m.flags, ""});
        return l;
    }();
    for (const MenuItemDef& m : menus)
        if (m.control == control)
            return &m;
    // The first match in table order wins. The pointer refers into MenuTable()'s static list,
    // because the loops bind by const reference.
    for (const MenuDef& m : MenuTable())
        for (const MenuItemDef& i : m.items)
            if (i.control == control)
                return &i;
    return nullptr;
}

// Lists the toolbar buttons in order. The first field holds the number, and the third holds the
// key (Cust, SO, Exit and so on) that MenuEquivalentOfKey looks up.
const QList<ToolbarButtonDef>& ToolbarTable()
{
    static const QList<ToolbarButtonDef> t = [] {
        // A separator at position i has the caption Line, an empty key, the description Separator,
        // an optional tooltip and its last field true. Every other row passes false there.
        auto sepAt = [](int i, const char* tip = "") {
            return ToolbarButtonDef{i, "Line", "", "Separator", tip, "", true};
        };
        // Separators sit at 2, 10, 14, 18 and 20, and only the one at 18 carries a tooltip. Each
        // number equals the row's 1-based place in the list, so a row added in the middle means
        // renumbering the rows after it to keep that.
        QList<ToolbarButtonDef> l{
            {1, "Login", "Login", "Login", " Login / Logout ", "Login", false},
            sepAt(2),
            {3, "&Customers", "Cust", "Customer Details", " Customer Details ", "Cust", false},
            {4, "&Sales", "SO", "Skip Hire", " Sales Orders / Skip Hire ", "Sales", false},
            {5, "&Text", "FreeTxt", "Free Text Billing", " Free Text Billing ", "Text", false},
            {6, "Co&llect", "Collect", "Enter Skip Collections", " Arrange Skip Collection ", "Col", false},
            {7, "&Batch", "Batch", "Batch Entry", "Batch Entry", "Batch", false},
            {8, "Tic&kets", "Tickets", "Tickets", " Delivery Tickets ", "Tickets", false},
            {9, "T&ipping", "TipSum", "Tipping", "Tipping Summary", "Tipping", false},
            sepAt(10),
            {11, "T&ransfer", "Txfr", "Waste Transfers", " Waste Transfer to Between Stations ", "Txfr", false},
            {12, "Overview", "OvrView", "Overview", " Overview of Skips Hired Out ", "MGlass", false},
            {13, "Despatch", "Despatch", "Despatch Manager Functions", " Despatch Control ", "Desp", false},
            sepAt(14),
            {15, "D&ay Book", "DayBook", "Day Book", "", "Book", false},
            {16, "O&ut", "Out", "Skips Hired Out", " Diary of Skips Hired Out ", "Out", false},
            {17, "&Diary", "Diary", "Schedule Diary", " Schedule Diary ", "Diary", false},
            sepAt(18, " Driver Cash "),
            {19, "&Help", "Help", "Help", " Corvane Help ", "Help", false},
            sepAt(20),
            {21, "E&xit", "Exit", "", " Exit Program ", "Exit", false},
        };
        return l;
    }();
    return t;
}

// Gives the menu control that a toolbar key stands for, by a linear, case-sensitive search of
// eleven pairs. A key with no pair (Login, DayBook, Out, Diary or Help) or a separator's empty key
// gives an empty QString. For example, TipSum gives mnuModules_Tipping and Exit gives mnuFileExit.
QString MenuEquivalentOfKey(const QString& key)
{
    static const QList<QPair<QString, QString>> map{
        {"Cust", "mnuModules_Cust"},
        {"SO", "mnuModules_SalesOrders"},
        {"FreeTxt", "mnuModules_FreeText"},
        {"Collect", "mnuModules_Col"},
        {"Batch", "mnuModules_Batch"},
        {"Tickets", "mnuModules_Tickets"},
        {"TipSum", "mnuModules_Tipping"},
        {"Txfr", "mnuModules_Txfr"},
        {"OvrView", "mnuModules_Overview"},
        {"Despatch", "mnuModules_Despatch"},
        {"Exit", "mnuFileExit"},
    };
    // The keys are all distinct, so the first match is the only one.
    for (const auto& p : map)
        if (p.first == key)
            return p.second;
    return QString();
}

// Lists the twelve gated forms. Each row holds the key used in a Settings item's last field, a
// Sec-prefixed name and the control of that item, as in Config, SecConfig, mnuCfg_Config. Each
// Settings item with a key has exactly one row here naming that key and its control, and each row
// has such an item.
const QList<ManagedFormDef>& ManagedForms()
{
    // TareWeights and WasteStations are gated too: System Configuration offers their boxes.
    static const QList<ManagedFormDef> t{
        {"Config", "SecConfig", "mnuCfg_Config"},
        {"DispSites", "SecDispSites", "mnuSDispSites"},
        {"Lorries", "SecLorries", "mnuCfg_Lorries"},
        {"PrnOpt", "SecPrnOpt", "mnuCfg_PrnOpt"},
        {"Products", "SecProducts", "mnuCfg_Products"},
        {"SalesButtonsCfg", "SecSalesButtonsCfg", "mnuCfg_SalesButtonsConfig"},
        {"SkipTypes", "SecSkipTypes", "mnuCfg_SkipTypes"},
        {"TippChrg", "SecTippingCharges", "mnuCfg_TippingCharges"},
        {"UserAccess", "SecUserAccess", "mnuCfg_UserAccess"},
        {"WasteTypes", "SecWasteTypes", "mnuCfg_WasteTypes"},
        {"TareWeights", "SecTareWeights", "mnuCfg_TareWeights"},
        {"WasteStations", "SecWasteStations", "mnuCfg_WasteStations"},
    };
    return t;
}

// Looks up a gated form by its exact key, taking the first match in table order. The pointer into
// the static list stays valid. Every row has a non-empty key, so the empty last field of the other
// menu items finds nullptr.
const ManagedFormDef* FindManagedForm(const QString& key)
{
    for (const ManagedFormDef& m : ManagedForms())
        if (m.key == key)
            return &m;
    return nullptr;
}

} // namespace shell
