// The small routines every form uses when it opens or handles keys: captions, the help topic and
// the help page, the shared function-key routine, clearing and filling controls, closing the main
// window's active child, the menu path text, the support line, and the reference-form launchers.
// They keep no state of their own: they read and write the program-wide values of globals.h.
#pragma once

#include "core/dialogs.h"
#include "core/notice.h"

#include <QDate>
#include <QString>
#include <functional>

class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace core {

// "<gAppTitle>: <text>" with withTitle, else text; " {KVMX}" added in developer mode. An empty
// gAppTitle becomes "Corvane" first (and stays so).
QString MakeCaption(const QString& text, bool withTitle = true);

// The help topic of a form: its name lower-cased without a leading "frm" (frmBilling -> billing).
// The splash screen leaves the topic as it is.
void SetHelpTopic(const QString& formName);

// The address ShowHelp opens: the help folder beside the program when offline at start-up or
// localOnly, else corvane.ini's General/"Online Help" as stored; then page, or
// "index.php?pg=<topic>" when page is "".
QString HelpAddress(const QString& page = QString(), bool localOnly = false);
// Opens that address in the default browser (or, with inWindow, in a new frmBrrowser window with
// the given caption). Online with no "Online Help" address set, it opens nothing and tells the
// user where to set one (NoHelpAddressMessage, titled "<title>: Help"); a named page of the help
// folder that is not there opens nothing either and is named (MissingHelpPageMessage).
void ShowHelp(const QString& page = QString(), bool localOnly = false, bool inWindow = false,
              const QString& caption = QString());

QString NoHelpAddressMessage();
// The help folder's file a page names (what comes before any "#" or "?"), and the message its
// absence gives.
QString HelpPageFile(const QString& page);
QString MissingHelpPageMessage(const QString& file);

// The shared key routine of the forms' key-up handlers. keyCode is the BASIC key code
// (ui::VbKeyCode); shift is ignored. "find" for F3; with dateKeys, F5..F8 give today plus
// gF5Val..gF8Val days as "dd/mm/yyyy"; "ok" for F10; "cancel" for Esc; "" for any other key.
// today: the day to count from (tests); an invalid date means the current date.
QString FunctionKeyAction(int keyCode, int shift, bool dateKeys, const QDate& today = QDate());

// Empties the form's entry controls, except those whose name occurs (any case, as a plain
// substring) in keep: line and multi-line text emptied; combos: with resetCombos no selection,
// else an editable combo's text emptied; check boxes unticked; date-time boxes set to today at
// 00:00. Anything else is left alone.
void ClearControls(QWidget* form, const QString& keep = QString(), bool resetCombos = false);

// Adds each ";"-separated piece of list, empty pieces included; "" adds nothing. Not cleared first.
void FillCombo(QComboBox* combo, const QString& list);

// The main window's MDI area. The main window registers it; without a registration the first
// top-level main window whose central widget is an MDI area is used.
void SetMainMdiArea(QMdiArea* area);
QMdiArea* MainMdiArea();

// How a child form shows in the main window.
struct ChildWindow {
    bool maximized = false;
    bool minimizeButton = true;
};
// Puts a new form into the main window's MDI area as a child window and shows it (a window of
// its own when there is no main window); a closed child window goes with its form. The child
// window; nullptr without an MDI area.
QMdiSubWindow* ShowChildForm(QWidget* form, const ChildWindow& how = {});
// A single-instance form: brings it forward (maximised again when it opens maximised) and
// answers true when it is open; false when there is none, or its window was closed a moment
// ago and waits hidden for its deletion, so that a new one is made.
bool BringChildForward(QWidget* form, bool maximized = false);

// Closes the main window's active child (its own close handling runs) unless it is the splash
// screen frmSplash. Nothing happens with no child open.
void CloseActiveChild();

// The menu path of a menu control name: mnuTools_Backup -> "Tools", mnuA_B_C -> "A / B",
// mnuFile -> "". separator "" means "_".
QString MenuPath(const QString& name, const QString& separator = QString());

// The support contact line of the status bar.
QString SupportLine();

// The reference forms come with a later part of the program, whose install function registers
// how each is made (core::Registry::AddForm, by form name: "frmTareW", "frmWaste", "frmWStn",
// "frmWTxfr"). Each launcher opens one more instance, modeless and without owner; frmWTxfr as a
// child of the main window. A form that no subsystem registered opens nothing.
void ShowTareWeights();
void ShowWasteTypes();
void ShowWasteStations();
void ShowWasteTransfer();

// Shows a routine's notice in its box and gives the answer (nothing shown, and 0, for an empty
// one). The forms and commands pass it too where a routine asks mid-work.
int Tell(const Notice& notice);
// Runs work; a Refused it throws is shown as its box, and then false.
bool TellRefusal(const std::function<void()>& work);

} // namespace core
