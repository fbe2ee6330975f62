// Driving a form as its user does: the form the active window, real focus changes (the control
// left gets its FocusOut with the reason a click or Tab gives), keys typed one by one, real
// picks from a combo's list, shortcuts pressed where the focus is.
#pragma once

#include <QString>
#include <Qt>

class QComboBox;
class QTreeWidget;
class QWidget;

namespace testsupport {

// The form shown (at a size that lays out every control) and made the active window.
void showActive(QWidget* form);
// A mouse click on the control: it takes the focus as a click gives it, and a button is pressed.
void clickOn(QWidget* w);
// The focus taken to w as Tab (or another reason) takes it.
void focusOn(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason);
// Each character typed as a key into the control that has the focus, letters outside ASCII too.
void typeKeys(const QString& text);
// The focus taken to the box, its text selected and text typed over it key by key.
void retype(QWidget* box, const QString& text);
// A key pressed and released where the focus is (Tab, Enter, Esc, F3; Alt+S presses a shortcut).
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// How the window system sends a key held down: its repeats marked as such, as a release and a
// press each (X11 when Qt reads the two together) or as presses alone; or as a release and a press
// at one time, unmarked (X11 when Qt reads the press too late to pair them).
enum class Repeats { MarkedPairs, MarkedPresses, UnmarkedPairs };
// A key whose press went elsewhere (a box took it) held down for that many repeats and let go:
// each event sent where the focus is then, spontaneous and timed, as the window system sends it,
// with the modifiers held with it (Alt and a letter).
void holdKey(Qt::Key key, int repeats, Repeats form, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key pressed and released where the focus is, at times of its own as a user's key has.
void pressKeyTimed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key only pressed, or only let go, where the focus is, at a time of its own (Alt held around a
// letter; a key pressed at a box that goes with it). The press waits for no button it presses.
void keyDownTimed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void keyUpTimed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The combo's list opened, the entry of that index made current and chosen with Enter.
void pickFromList(QComboBox* combo, int index);
// A mouse click on a line of a list.
void clickLine(QTreeWidget* list, int row);
// Another window of the program becomes the active one: the form's focus goes with it.
void switchToAnotherWindow();

} // namespace testsupport
