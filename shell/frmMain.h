// The main window: a multiple-document frame with the menu bar, the toolbar tbrMain and the
// status bar sbrMain. Menu items are QActions named after their menu controls
// (mnuCfg_SkipTypes ...); toolbar buttons are QActions named "tbrMain_<Key>" with the button
// key in their data.
#pragma once

#include "core/subsystems.h"

#include <QMainWindow>
#include <functional>

class QMdiArea;
class QAction;
class QLabel;

namespace shell {

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QMdiArea* mdiArea() const;
    QAction* menuControl(const QString& name) const; // a menu item or menu by control name
    QAction* toolbarButton(const QString& key) const; // by button key ("Login", "Cust" ...)
    QList<QAction*> toolbarButtons() const; // in toolbar order, separators included
    QLabel* panel(int n) const; // status bar panels 1..8
    void setPanel(int n, const QString& text);
    void setPanelTip(int n, const QString& tip);

    void ApplyToolbarButtons();
    void ShowDevMenus(bool visible);
    void tbrMain_ButtonClick(const QString& key);
    // Re-reads the command table: items with no registered command are disabled with a tip;
    // an item that has become available gets back its design state (and its own tooltip).
    void RefreshCommandStates();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void MDIForm_Load();
    void menuClick(const QString& control);
    struct Impl;
    Impl* d;
};

// The one main window of the program (nullptr before start-up creates it).
frmMain* MainWindow();
void SetMainWindow(frmMain* w);

// Whether the menu item (control name), toolbar button (key, or "tbrMain_<Key>") has something
// to run. ApplyAccessRights ANDs the user's right with this, so an item whose subsystem is not
// there yet stays disabled whatever the rights say. Unknown names are available.
bool IsCommandAvailable(const QString& controlName);

// Settings menu opener: closes the active child, asks for the manager password when security
// is off and the key's "#Global" gate setting is not 0, then runs the command registered under
// the key's menu control. Keys: Config, DispSites, Lorries, PrnOpt, Products, SalesButtonsCfg,
// SkipTypes, TippChrg, UserAccess, WasteTypes, TareWeights, WasteStations.
void OpenManagedForm(const QString& key);

// Routines of later subsystems that commands of the main window wrap (the question boxes,
// message window, help topic and ending are the main window's); their install functions set
// these hooks. A command stays disabled until its routine is set.
// Tools > Database Maintenance: CompactCompanyDB.
inline constexpr core::Hook<void()> kCompactCompanyDB{"CompactCompanyDB"};
// Tools > Re-calculate Balances: RecalcBalances(dummy run).
inline constexpr core::Hook<void(bool dummyRun)> kRecalcBalances{"RecalcBalances"};
// Tools > Update Database: UpdateDatabase, run while gDB is closed (it writes db_update.log).
inline constexpr core::Hook<void()> kUpdateDatabase{"UpdateDatabase"};
// Tools > Re-build Previous Addresses: RebuildPrevAddresses.
inline constexpr core::Hook<void()> kRebuildPrevAddresses{"RebuildPrevAddresses"};
// Reports > Diary Schedule / Skips Hired Out: BuildDiaryData ("Diary") or BuildHiredOutData
// ("Out"), false after its own warning when no skip types are defined; then WriteDiaryPage
// with the kind, which writes the page file SchedulePageFile(kind).
inline constexpr core::Hook<bool(const QString& kind)> kBuildScheduleData{"BuildScheduleData"};
inline constexpr core::Hook<void(const QString& kind)> kWriteDiaryPage{"WriteDiaryPage"};

// The schedule page of a kind ("Diary" or "Out") and its path (program folder, "D_D"/"D_O",
// station ID, ".htm").
void ShowSchedulePage(const QString& kind);
QString SchedulePageFile(const QString& kind);

} // namespace shell
