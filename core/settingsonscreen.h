// The settings a screen shows, as it read them from the settings store: its save writes back only
// what the user changed on screen, and refuses, writing nothing, when another station has changed
// any of that since it was read. Settings shared by the stations ("#Global" rows) are otherwise
// written back as the screen read them, over whatever another station stored meanwhile.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Database;
}

namespace core {

class SettingsOnScreen {
public:
    // Fields of a setting held as one text of ";"-separated fields that go together, and how the
    // refusal names them ("Printer"). A part with no name is one the screen writes whatever it
    // shows and never reads back (the time of the last print): it is written at every save.
    struct Part {
        QString name;
        int first = 0;
        int count = 1;
    };

    // A setting the screen shows: its stored value, as GetOpt reads it, is returned and remembered
    // as read. shown gives the value the screen would store now; name names it in the refusal.
    // Read again (the stored details shown again), it replaces what was remembered of it.
    QString Read(db::Database& d, const QString& station, const QString& key, const QString& name,
                 std::function<QString()> shown);
    // The same for a setting of ";"-separated fields, compared and written part by part: a save
    // writes the parts changed on screen into the fields as stored then, the other fields as
    // another station may have stored them.
    QString ReadFields(db::Database& d, const QString& station, const QString& key, std::vector<Part> parts,
                       std::function<QString()> shown);

    // What the screen shows now is what it read (call once its boxes are filled).
    void Remember();
    // True when the screen shows something else than it read (or last saved).
    bool Changed() const;

    // Writes the settings' parts the screen shows changed, and the parts written at every save,
    // in one transaction under the save lock; decided from what is stored then. Nothing at all is
    // written when another station has changed a changed part since it was read: the names of
    // those are returned. lockStation is the station that takes the lock.
    QStringList Write(db::Database& d, const QString& lockStation);

    // Write, telling a refusal with the stale-save question titled title (No the default). True
    // when stored; false when refused: at No everything shown stays as typed, at Yes showStored
    // shows the stored settings (reading them again).
    bool Save(db::Database& d, const QString& lockStation, const QString& title, const std::function<void()>& showStored);

private:
    struct Setting {
        QString station;
        QString key;
        bool fields = false;
        std::vector<Part> parts; // one part of one field for a whole setting
        std::function<QString()> shown;
        QStringList asRead; // per part: the part as stored when read
        QStringList asShown; // per part: the part as the screen showed it when remembered
    };
    QString read(db::Database& d, Setting s);
    QStringList partsOf(const Setting& s, const QString& value) const;

    std::vector<Setting> m_settings;
};

} // namespace core
