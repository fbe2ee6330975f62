// Forms that keep choices for every station of a company ("#Global" settings), tried against
// another station that stores its own choice X while the form is open (a second connection):
//
//   - nothing changed here: the form's save leaves the other station's X as it stored it;
//   - another choice Y changed here: Y is stored, X stays the other station's;
//   - X changed here too: the save is refused with the stale-save question (No the default):
//     Enter keeps the form open as typed and stores nothing; Yes shows X as stored.
//
// Each form is opened, typed into and saved as its user does (the form the active window, keys
// typed one by one, real clicks).
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ui {
class ScriptedModals;
}

namespace testsupport {

struct SharedSetting {
    const char* key;
    QString value; // a stored value starts with this
};

struct SharedChoices {
    const char* name;
    std::vector<SharedSetting> stored; // before the form opens
    SharedSetting elsewhere; // the other station's X
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> typeX; // X changed here
    std::function<void(QWidget*)> typeY; // Y changed here
    std::function<QString(QWidget*)> shownX;
    QString typedX; // X as typed here
    QString storedX; // X as the form shows the other station's
    std::function<void(QWidget*)> save;
    bool saveCloses; // the save is the form's Close
    QString nameOfX; // as the question names it
    QString title; // of the question ("" for the application's)
    std::vector<SharedSetting> afterNothing; // after the save with nothing changed here
    std::vector<SharedSetting> afterY; // after Y was stored over the other station's X
    std::function<void(ui::ScriptedModals&)> alsoShown = {}; // boxes a save that is not refused shows
};

// The four races on each form, on the company's connection here and a second one to the same
// company database (otherConnection, as db::Database::Open takes it).
void RaceSharedChoices(const QString& otherConnection, const std::vector<SharedChoices>& forms);

} // namespace testsupport
