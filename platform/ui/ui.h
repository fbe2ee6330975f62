// The user-interface helpers every form shares: the wait cursor, twips, waits that keep the
// windows alive, the BASIC key codes, and the Enter-moves-on / select-on-focus behaviour of the
// data-entry forms. The modal boxes and dialogs are in modal.h (included).
#pragma once

#include "modal.h"

#include <QString>

class QKeyEvent;
class QLabel;
class QWidget;

namespace ui {

// The hourglass for the object's lifetime (nests: each one pushes and pops its own cursor).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    void restore(); // ends it early
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active = false;
};

// Sizes given in twips: 15 twips to a pixel.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// Returns once ms milliseconds have passed, handling window events all the while. Each wait runs
// its own event loop with its own deadline, so a wait started by an event inside another wait is
// fine; the outer one returns after the inner one has. ms <= 0 only lets pending events run.
void Wait(int ms);

// Lets pending window events run (the BASIC DoEvents).
void DoEvents();

// The BASIC key code of a key (vbKeyF3 114, vbKeyEscape 27, vbKeyReturn 13, letters 65..90,
// digits 48..57 ...); 0 for keys that have none.
int VbKeyCode(int qtKey);
int VbKeyCode(const QKeyEvent* e);
enum : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF2,
    vbKeyF3,
    vbKeyF4,
    vbKeyF5,
    vbKeyF6,
    vbKeyF7,
    vbKeyF8,
    vbKeyF9,
    vbKeyF10,
    vbKeyF11,
    vbKeyF12,
};

// The data-entry behaviour of a form, for the controls it holds when this is called:
// - Enter/Return in a QLineEdit or a QComboBox moves the focus to the next field of the tab
//   order and is not passed on (so it does not press the dialog's default button); multi-line
//   text and buttons keep their own Enter. A control with the dynamic property
//   "enterMovesOn" set to false keeps its Enter.
// - A QLineEdit selects its whole text when it gets the focus.
// - With helpLine given, a control getting the focus shows its help text there: the dynamic
//   property "tag" (the BASIC Tag) when set, else its tool tip.
void InstallFormBehaviour(QWidget* form, QLabel* helpLine = nullptr);

} // namespace ui
