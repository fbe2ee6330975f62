// Alt and a letter, one press one thing: the mnemonic is the form's when a control of the form
// has it. Qt alone lets a tab or a label act on a letter it shares, presses a button on one press
// and opens the menu bar's menu on the next when they share it, and so one key did two things.
//
// The rule, for every window of the program (ui::Application installs it): the form's shown
// controls with that mnemonic (buttons, check and option boxes, the tabs of tab bars, labels
// with a buddy, titled group boxes) decide.
// - One enabled: it acts at the first press (a button is pressed, a box ticked, a tab shown, a
//   label's box takes the focus), whatever else has the letter.
// - Two or more enabled: the focus moves to the next of them in turn, and none acts.
// - Only disabled ones: nothing at all.
// - None: the key goes on as ever (the menu bar takes it).
#pragma once

#include <functional>

class QWidget;

namespace ui {

// The rule installed on the running application; once is enough, more calls do nothing.
void InstallMnemonicRule();

// A window whose forms are child windows inside it (the main window): the form its keys reach
// is the one activeForm returns (nullptr: none), and only that form's controls count.
void SetFormsInside(QWidget* window, std::function<QWidget*()> activeForm);

} // namespace ui
