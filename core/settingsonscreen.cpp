/*
 * Keeps the settings a screen shows alongside what was read for them, so a save writes only what
 * the user changed and leaves alone what other stations stored meanwhile. Read and ReadFields load
 * a value with GetOpt and register it; a fields setting is ';'-separated text split into named
 * parts, each a run of fields. Remember takes the screen's values as the baseline and Changed
 * compares against it. Write hands changed parts to WriteUnlessChanged, merges the queued ones
 * into the freshly stored text and moves the baselines on; Save reports a stale list through
 * TakeStored.
 */
#include "core/settingsonscreen.h"

#include "core/recordonscreen.h"
#include "core/settings.h"
#include "core/storedstamp.h"

#include <algorithm>

namespace core {

namespace {

const QChar kSeparator(QLatin1Char(';'));

bool sameSetting(const QString& station, const QString& key, const QString& otherStation, const QString& otherKey)
{
    // The store matches stations and keys without regard to letter case.
    return station.compare(otherStation, Qt::CaseInsensitive) == 0 && key.compare(otherKey, Qt::CaseInsensitive) == 0;
}

} // namespace

// Example: value "a;b;c" with parts {0,1} and {1,2} gives "a" and "b;c"; a field past the end of
// the value reads as "".
QStringList SettingsOnScreen::partsOf(const Setting& s, const QString& value) const
{
    if (!s.fields)
        return {value};
    const QStringList fields = value.split(kSeparator);
    QStringList out;
    for (const Part& p : s.parts) {
        QStringList part;
        for (int i = p.first; i < p.first + p.count; ++i)
            part << fields.value(i);
        out << part.join(kSeparator);
    }
    return out;
}

QString SettingsOnScreen::read(db::Database& d, Setting s)
{
    const QString value = GetOpt(d, s.station, s.key);
    s.asRead = partsOf(s, value);
    s.asShown = s.asRead;
    // Registering the same station and key again, letter case aside, replaces the earlier entry,
    // so each stored row is tracked once.
    const auto same = std::find_if(m_settings.begin(), m_settings.end(),
                                   [&](const Setting& o) { return sameSetting(o.station, o.key, s.station, s.key); });
    if (same != m_settings.end())
        *same = std::move(s);
    else
        m_settings.push_back(std::move(s));
    return value;
}

QString SettingsOnScreen::Read(db::Database& d, const QString& station, const QString& key, const QString& name,
                               std::function<QString()> shown)
{
    // A plain setting is a single part covering the whole value.
    return read(d, {station, key, false, {{name, 0, 1}}, std::move(shown), {}, {}});
}

QString SettingsOnScreen::ReadFields(db::Database& d, const QString& station, const QString& key, std::vector<Part> parts,
                                     std::function<QString()> shown)
{
    return read(d, {station, key, true, std::move(parts), std::move(shown), {}, {}});
}

void SettingsOnScreen::Remember()
{
    for (Setting& s : m_settings)
        s.asShown = partsOf(s, s.shown());
}

bool SettingsOnScreen::Changed() const
{
    for (const Setting& s : m_settings) {
        const QStringList now = partsOf(s, s.shown());
        // Parts without a name never count as changes.
        for (size_t p = 0; p < s.parts.size(); ++p)
            if (!s.parts[p].name.isEmpty() && now.value(int(p)) != s.asShown.value(int(p)))
                return true;
    }
    return false;
}

QStringList SettingsOnScreen::Write(db::Database& d, const QString& lockStation)
{
    std::vector<QStringList> now;
    std::vector<std::vector<int>> toWrite(m_settings.size());
    std::vector<ReadBack> changed;
    bool any = false;
    for (size_t i = 0; i < m_settings.size(); ++i) {
        const Setting& s = m_settings[i];
        now.push_back(partsOf(s, s.shown()));
        for (int p = 0; p < int(s.parts.size()); ++p) {
            // An unnamed part is queued on every save, with no check against the stored value.
            if (s.parts[size_t(p)].name.isEmpty()) {
                toWrite[i].push_back(p);
                any = true;
                continue;
            }
            if (now[i].value(p) == s.asShown.value(p))
                continue;
            any = true;
            changed.push_back({s.parts[size_t(p)].name, s.asRead.value(p),
                               [this, &d, setting = &s, p] {
                                   return partsOf(*setting, PeekOpt(d, setting->station, setting->key)).value(p);
                               },
                               [&toWrite, i, p] { toWrite[i].push_back(p); }});
        }
    }
    // With nothing changed and no unnamed part, WriteUnlessChanged is not called.
    if (!any)
        return {};
    // Per setting: the text written, and the first field the stored text lacked.
    std::vector<QString> written(m_settings.size());
    std::vector<int> lacked(m_settings.size(), 0);

    const QStringList stale = WriteUnlessChanged(d, lockStation, changed, [&] {
        for (size_t i = 0; i < m_settings.size(); ++i) {
            if (toWrite[i].empty())
                continue;
            const Setting& s = m_settings[i];
            const QString screen = s.shown();
            if (!s.fields) {
                written[i] = screen;
                SetOpt(d, s.station, s.key, screen);
                continue;
            }
            // The fields as stored now, with the parts this screen writes put in; a field the
            // stored text lacks holds nobody's value, and takes the screen's.
            const QString stored = PeekOpt(d, s.station, s.key);
            QStringList fields = stored.isEmpty() ? QStringList() : stored.split(kSeparator);
            // The count of fields stored before padding, used below to refresh asRead.
            lacked[i] = int(fields.size());
            const QStringList mine = screen.split(kSeparator);
            // Example: stored "x;y", screen "a;b;c", part {0,1} queued: padding gives "x;y;c", the
            // part puts "a" in field 0, and "a;y;c" is written with lacked 2.
            while (fields.size() < mine.size())
                fields << mine.value(int(fields.size()));
            for (const int p : toWrite[i]) {
                const Part& part = s.parts[size_t(p)];
                // A part reaching past both texts is padded with empty fields.
                while (fields.size() < part.first + part.count)
                    fields << QString();
                for (int f = part.first; f < part.first + part.count; ++f)
                    fields[f] = mine.value(f);
            }
            written[i] = fields.join(kSeparator);
            SetOpt(d, s.station, s.key, written[i]);
        }
    });
    // A stale list leaves asRead and asShown as they were, so the next save compares against the
    // same baseline.
    if (!stale.isEmpty())
        return stale;
    // What was written is what this screen read now, the fields the stored text lacked among it.
    for (size_t i = 0; i < m_settings.size(); ++i) {
        Setting& s = m_settings[i];
        if (toWrite[i].empty())
            continue;
        const QStringList stored = partsOf(s, written[i]);
        // In the example, a part {2,1} ends past lacked 2, so its asRead becomes "c", the value
        // now stored.
        for (int p = 0; p < int(s.parts.size()); ++p)
            if (s.fields && s.parts[size_t(p)].first + s.parts[size_t(p)].count > lacked[i])
                s.asRead[p] = stored.value(p);
        // Written parts now match both the store and the screen, so Changed no longer reports
        // them.
        for (const int p : toWrite[i]) {
            s.asRead[p] = now[i].value(p);
            s.asShown[p] = now[i].value(p);
        }
    }
    return {};
}

bool SettingsOnScreen::Save(db::Database& d, const QString& lockStation, const QString& title,
                            const std::function<void()>& showStored)
{
    const QStringList stale = Write(d, lockStation);
    if (stale.isEmpty())
        return true;
    // showStored runs only when TakeStored answers true; any stale part makes Save return false.
    if (TakeStored(ChangedElsewhereMessage(stale), title) && showStored)
        showStored();
    return false;
}

} // namespace core
