// The main window's menu bar and toolbar as data: every menu control in menu-bar order and
// every toolbar button in toolbar order. The main window builds itself from these tables, the
// access-rights catalogue and the menu export read them, and the tests compare against them.
#pragma once

#include <QList>
#include <QString>

namespace shell {

// How a menu item was designed and what it does before its command runs.
enum MenuFlag : unsigned {
    mfNone = 0,
    mfSeparator = 1, // a separator line
    mfHidden = 2, // hidden at design (only developer mode shows some of them)
    mfDisabled = 4, // disabled at design (the rights may enable it)
    mfClosesChild = 8, // CloseActiveChild runs first
};

struct MenuItemDef {
    QString control; // control name = QAction objectName
    QString caption; // with its access key ("&"); "-" for a separator
    QString shortcut; // QKeySequence text ("Ctrl+Q"), or ""
    unsigned flags = mfNone;
    QString managedKey; // OpenManagedForm key of the Settings items, or ""
};

struct MenuDef {
    QString control; // mnuFile ...
    QString caption;
    unsigned flags = mfNone;
    QList<MenuItemDef> items;
};

// The menu bar, in order (the Dev menu included).
const QList<MenuDef>& MenuTable();
// The item (or top-level menu, with only control, caption and flags) of a control name; nullptr
// when there is none.
const MenuItemDef* FindMenuItem(const QString& control);

struct ToolbarButtonDef {
    int index = 0; // 1-based position in the toolbar
    QString caption; // "Line" for a separator
    QString key; // "" for a separator
    QString description; // "Separator" for a separator; what System Configuration offers
    QString tooltip;
    QString picture; // picture key, "" for a separator
    bool separator = false;
};

// The 21 toolbar buttons, separators included.
const QList<ToolbarButtonDef>& ToolbarTable();

// The menu item whose command a toolbar key runs when nothing is registered under the key
// itself ("Cust" -> "mnuModules_Cust"); "" for keys the main window handles itself.
QString MenuEquivalentOfKey(const QString& key);

// OpenManagedForm: the gate setting ("#Global") and the menu control whose command opens the
// form of a key; empty when the key is not a managed one.
struct ManagedFormDef {
    QString key;
    QString gateSetting;
    QString control;
};
const QList<ManagedFormDef>& ManagedForms();
const ManagedFormDef* FindManagedForm(const QString& key);

} // namespace shell
