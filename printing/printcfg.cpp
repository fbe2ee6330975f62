/*
 * Reads, checks and saves a station's print options, kept as Opts rows keyed by station (Stn) and
 * key (Form); most values are records of fields each ended by ";". ReadPrintOptions decodes the
 * rows into PrintOptions through readOptions and can hand back each key's value as read.
 * SavePrintOptions composes every key with ComposePrintKeys and writes only keys whose value
 * differs from that read. It lets core::WriteUnlessChanged handle keys changed meanwhile, reported
 * by their screen heading. The "#" rows hold the set-up a new station starts from, and stored
 * paths may be relative to the program folder.
 */
#include "printing/printcfg.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "sys/paths.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <optional>

namespace printing {

namespace {

// The "Y"/"N" form in which record 3 and the companion records store their flags.
QString flag(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// Each value the save stores inside a record, with the name the message gives it.
std::vector<std::pair<QString, const QString*>> recordValues(const PrintOptions& o)
{
    std::vector<std::pair<QString, const QString*>> out;
    const std::pair<const char*, const NotePrintValues*> notes[] = {{"delivery", &o.delivery},
                                                                    {"collection", &o.collection}};
    for (const auto& [doc, v] : notes) {
        const QString d = QString::fromLatin1(doc);
        out.push_back({QStringLiteral("The %1 printer").arg(d), &v->printer});
        out.push_back({QStringLiteral("The %1 report file").arg(d), &v->reportFile});
        out.push_back({QStringLiteral("The %1 text template").arg(d), &v->textTemplate});
        out.push_back({QStringLiteral("The %1 text output file").arg(d), &v->textOutputFile});
        out.push_back({QStringLiteral("The %1 text end command").arg(d), &v->textEndCommand});
        out.push_back({QStringLiteral("The %1 port").arg(d), &v->port});
        out.push_back({QStringLiteral("The %1 top margin").arg(d), &v->topMargin});
        out.push_back({QStringLiteral("The %1 left margin").arg(d), &v->leftMargin});
        out.push_back({QStringLiteral("The %1 output file").arg(d), &v->outputFile});
        out.push_back({QStringLiteral("The %1 printing program").arg(d), &v->program});
        out.push_back({QStringLiteral("The %1 end command").arg(d), &v->endCommand});
        out.push_back({QStringLiteral("The %1 count").arg(d), &v->count});
    }
    const TipPrintValues& t = o.tip;
    out.push_back({QStringLiteral("The weighbridge ticket printer"), &t.printer});
    out.push_back({QStringLiteral("The weighbridge ticket port"), &t.port});
    out.push_back({QStringLiteral("The goods-in template"), &t.templateIn});
    out.push_back({QStringLiteral("The goods-out template"), &t.templateOut});
    out.push_back({QStringLiteral("The tipping invoice template"), &t.templateInvoice});
    out.push_back({QStringLiteral("The weighbridge ticket top margin"), &t.topMargin});
    out.push_back({QStringLiteral("The weighbridge ticket left margin"), &t.leftMargin});
    out.push_back({QStringLiteral("The weighbridge ticket copies"), &t.copies});
    out.push_back({QStringLiteral("The weighbridge ticket output file"), &t.outputFile});
    out.push_back({QStringLiteral("The weighbridge ticket end command"), &t.endCommand});
    return out;
}

// PrintMode, the six note records and PrnTipCfg: the first keys ComposePrintKeys gives.
constexpr int kRecordKeys = 8;

// The row of (station, key): whether there is one, and its text (nullopt for a Null).
struct OptRow {
    // False when the station has no row for the key; text is then nullopt too.
    bool exists = false;
    std::optional<QString> text;
};
// Reads the raw Opts value without making a row. "#" may be passed as the station to read the
// defaults.
OptRow optRow(db::Database& d, const QString& station, const QString& key)
{
    const auto row = d.Row(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = ? AND Form = ?"), {station, key});
    if (!row)
        return {};
    if ((*row)[QStringLiteral("Opts")].isNull())
        return {true, std::nullopt};
    return {true, (*row).Text(QStringLiteral("Opts"))};
}

// A key as another station's change to it is named: by the heading it is set under on the screen.
QString settingName(const QString& key)
{
    if (key == QLatin1String(kPrintMode))
        return QStringLiteral("The print mode");
    if (key == QLatin1String(kPrnTipCfg))
        return QStringLiteral("Tipping");
    if (key == QLatin1String("PrintCaps"))
        return QStringLiteral("CAPS");
    if (key == QLatin1String("PageEject"))
        return QStringLiteral("Page Eject");
    if (key.startsWith(QLatin1String("PrnDel")) || key == QLatin1String("DelNo") || key == QLatin1String("PrDel") ||
        key == QLatin1String("DComand"))
        return QStringLiteral("Delivery Tickets");
    return QStringLiteral("Collection Notes");
}

// *error is overwritten even on success, with the empty string CheckPrintOptions returns.
bool optionsStorable(const PrintOptions& o, QString* error)
{
    const QString fault = CheckPrintOptions(o);
    if (error)
        *error = fault;
    return fault.isEmpty();
}

} // namespace

// Only W and T are kept; anything else, the empty value included, counts as S.
QString EffectivePrintMode(const QString& stored)
{
    if (stored == QLatin1String("W") || stored == QLatin1String("T"))
        return stored;
    return QStringLiteral("S");
}

// "D" gives a delivery key and anything else a collection key, e.g. ("C", 3) gives "PrnColCfg3".
QString NoteRecordKey(const QString& document, int mode)
{
    const bool delivery = document == QLatin1String("D");
    return QStringLiteral("%1%2").arg(delivery ? QLatin1String("PrnDelCfg") : QLatin1String("PrnColCfg")).arg(mode);
}

// Pads with empty fields up to fields, so callers can index any field below that count without a
// range check; extra fields are kept, never cut. For example "a;b;" splits into three fields, and
// with fields 5 two more empty ones are added.
QStringList SplitRecord(const QString& value, int fields)
{
    QStringList out = value.split(QLatin1Char(';'));
    while (out.size() < fields)
        out << QString();
    return out;
}

// An index outside the split record, a negative one included, gives an empty string.
QString RecordField(const QString& value, int n)
{
    const QStringList f = value.split(QLatin1Char(';'));
    return n >= 0 && n < f.size() ? f.at(n) : QString();
}

// Ends every field with ";", so {"a","b"} gives "a;b;" and an empty list gives "". Split again,
// that text has one more, empty, field than went in.
QString JoinRecord(const QStringList& fields)
{
    QString out;
    for (const QString& f : fields)
        out += f + QLatin1Char(';');
    return out;
}

// Empty stays empty, and an absolute path (judged after FromWindowsSeparators) is returned exactly
// as stored. A relative path is the converted path placed under the program folder.
QString ProgramPath(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    const QString path = sys::FromWindowsSeparators(stored);
    if (QDir::isAbsolutePath(path))
        return stored;
    return QDir(core::ProgramFolder()).filePath(path);
}

// Undoes ProgramPath for a path inside the program folder. With folder /opt/app,
// "/opt/app/t/dn.txt" gives "t/dn.txt". "/opt/apple/x" is returned unchanged because the folder
// must be followed by "/". A relative path, or one elsewhere, comes back as given.
QString StoredProgramPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(sys::FromWindowsSeparators(path)))
        return path;
    const QString folder = QDir::cleanPath(core::ProgramFolder());
    const QString clean = QDir::cleanPath(sys::FromWindowsSeparators(path));
    if (!clean.startsWith(folder + QLatin1Char('/')))
        return path;
    return clean.mid(folder.size() + 1);
}

// Picks the fields that hold files: four on the tip record, and by a note record's last digit (1:
// template; 2: template and output file; 3: output file and program). Fields past the record's end
// are skipped.
QStringList ResolvePrintPaths(const QString& key, QStringList fields)
{
    QList<int> paths;
    if (key.compare(QLatin1String(kPrnTipCfg), Qt::CaseInsensitive) == 0)
        paths = {kTipTemplateIn, kTipTemplateOut, kTipTemplateInvoice, kTipOutputFile};
    else if (key.endsWith(QLatin1Char('1')))
        paths = {kCfgTemplate};
    else if (key.endsWith(QLatin1Char('2')))
        paths = {kCfgTemplate, kCfgOutputFile};
    else if (key.endsWith(QLatin1Char('3')))
        paths = {kCfgOutputFile, kCfgProgram};
    // A key that merely ends in 1, 2 or 3 but is neither a note nor the tip record gets no field
    // resolved.
    if (!key.startsWith(QLatin1String("PrnDelCfg"), Qt::CaseInsensitive) &&
        !key.startsWith(QLatin1String("PrnColCfg"), Qt::CaseInsensitive) &&
        key.compare(QLatin1String(kPrnTipCfg), Qt::CaseInsensitive) != 0)
        paths.clear();
    for (int n : paths)
        if (n < fields.size())
            fields[n] = ProgramPath(fields[n]);
    return fields;
}

QString ReadPrintMode(db::Database& d, const QString& station) { return core::GetOpt(d, station, QString::fromLatin1(kPrintMode)); }

QString ReadPrintRecord(db::Database& d, const QString& station, const QString& key) { return core::GetOpt(d, station, key); }

// Record 1 of a note: only the printer, the report file and the count are real, and the other
// fields hold fixed words so every position is filled. readOptions reads the report file back from
// the template field.
QString ComposeReportRecord(const NotePrintValues& v)
{
    return JoinRecord({v.printer, QStringLiteral("PrnPort"), v.reportFile, QStringLiteral("TM"), QStringLiteral("LM"),
                       QStringLiteral("BlankPaper"), QStringLiteral("PgEj"), QStringLiteral("CAPS"), v.count,
                       QStringLiteral("OutputFile"), QStringLiteral("PrintExe"), QStringLiteral("EndCommand")});
}

// Record 2, the text-template print: only the text template, count, output file and end command
// are real.
QString ComposeTemplateRecord(const NotePrintValues& v)
{
    return JoinRecord({QStringLiteral("No Prn"), QStringLiteral("Port"), v.textTemplate, QStringLiteral("TM"),
                       QStringLiteral("LM"), QStringLiteral("BlankPaper"), QStringLiteral("PgEj"), QStringLiteral("CAPS"),
                       v.count, v.textOutputFile, QStringLiteral("PrintExe"), v.textEndCommand});
}

// Record 3, the external program. The three flags come from options shared by both notes, so
// delivery and collection store the same flags.
QString ComposeExternalRecord(const NotePrintValues& v, bool blankPaper, bool pageEject, bool capitals)
{
    return JoinRecord({QStringLiteral("No Prn"), v.port, QStringLiteral("No Tmpl"), v.topMargin, v.leftMargin,
                       flag(blankPaper), flag(pageEject), flag(capitals), v.count, v.outputFile, v.program,
                       v.endCommand});
}

// The weighbridge ticket record has fourteen fields, the three templates among them.
QString ComposeTipRecord(const TipPrintValues& v)
{
    return JoinRecord({v.printer, v.port, v.templateIn, v.templateOut, v.templateInvoice, v.topMargin, v.leftMargin,
                       QStringLiteral("BlankPaper"), QStringLiteral("PgEj"), QStringLiteral("CAPS"), v.copies,
                       v.outputFile, QStringLiteral("PrintExe"), v.endCommand});
}

// The first kRecordKeys entries are the mode and the records readOptions reads. The counts, flags
// and companion records after them are written on each save; of these, readOptions reads back only
// DelNo and ColNo.
std::vector<std::pair<QString, QString>> ComposePrintKeys(const PrintOptions& o)
{
    // A note's companion record: port, margins, program, output file, count and the shared
    // blank-paper flag.
    auto companion = [&](const NotePrintValues& v) {
        return JoinRecord({v.port, v.topMargin, v.leftMargin, v.program, v.outputFile, v.count, flag(o.blankPaper)});
    };
    return {
        {QString::fromLatin1(kPrintMode), o.mode},
        {QString::fromLatin1(kPrnDelCfg1), ComposeReportRecord(o.delivery)},
        {QString::fromLatin1(kPrnColCfg1), ComposeReportRecord(o.collection)},
        {QString::fromLatin1(kPrnDelCfg2), ComposeTemplateRecord(o.delivery)},
        {QString::fromLatin1(kPrnColCfg2), ComposeTemplateRecord(o.collection)},
        {QString::fromLatin1(kPrnDelCfg3), ComposeExternalRecord(o.delivery, o.blankPaper, o.pageEject, o.capitals)},
        {QString::fromLatin1(kPrnColCfg3), ComposeExternalRecord(o.collection, o.blankPaper, o.pageEject, o.capitals)},
        {QString::fromLatin1(kPrnTipCfg), ComposeTipRecord(o.tip)},
        {QStringLiteral("DelNo"), o.delivery.count},
        {QStringLiteral("ColNo"), o.collection.count},
        {QStringLiteral("PrintCaps"), o.capitals ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("PageEject"), o.pageEject ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("PrDel"), companion(o.delivery)},
        {QStringLiteral("PrCol"), companion(o.collection)},
        {QStringLiteral("DComand"), o.delivery.endCommand},
        {QStringLiteral("CComand"), o.collection.endCommand},
    };
}

// Returns the first fault as a message, or an empty string when the options can be stored. A ";"
// inside a value would become two fields when the record is split again, shifting every field
// after it.
QString CheckPrintOptions(const PrintOptions& o)
{
    if (o.mode != QLatin1String("W") && o.mode != QLatin1String("T") && o.mode != QLatin1String("S"))
        return QStringLiteral("The print mode must be W, T or S, not \"%1\".").arg(o.mode);
    for (const auto& [name, value] : recordValues(o))
        if (value->contains(QLatin1Char(';')))
            return QStringLiteral("%1 cannot hold a \";\": \"%2\".").arg(name, *value);
    return QString();
}

namespace {

// The options as the screen shows them, each key's value as read gives it.
PrintOptions readOptions(const std::function<QString(const QString& key)>& read)
{
    // Anything but T or S, an empty first read included, shows as W.
    PrintOptions o;
    const QString mode = read(QString::fromLatin1(kPrintMode));
    o.mode = mode == QLatin1String("T") || mode == QLatin1String("S") ? mode : QStringLiteral("W");
    auto readNote = [&](const QString& doc, NotePrintValues& v) {
        const QStringList r1 = SplitRecord(read(NoteRecordKey(doc, 1)));
        const QStringList r2 = SplitRecord(read(NoteRecordKey(doc, 2)));
        const QStringList r3 = SplitRecord(read(NoteRecordKey(doc, 3)));
        v.printer = r1[kCfgPrinter];
        v.reportFile = r1[kCfgTemplate];
        v.textTemplate = r2[kCfgTemplate];
        v.textOutputFile = r2[kCfgOutputFile];
        v.textEndCommand = r2[kCfgEndCommand];
        v.port = r3[kCfgPort];
        v.topMargin = r3[kCfgTopMargin];
        v.leftMargin = r3[kCfgLeftMargin];
        v.outputFile = r3[kCfgOutputFile];
        v.program = r3[kCfgProgram];
        v.endCommand = r3[kCfgEndCommand];
        // Returned so the shared flags can be read from the delivery record 3 alone; the
        // collection record's flags are not read.
        return r3;
    };
    const QStringList del3 = readNote(QStringLiteral("D"), o.delivery);
    readNote(QStringLiteral("C"), o.collection);
    o.blankPaper = del3[kCfgBlankPaper] == QLatin1String("Y");
    o.pageEject = del3[kCfgPageEject] == QLatin1String("Y");
    o.capitals = del3[kCfgCaps] == QLatin1String("Y");
    // The counts come from DelNo and ColNo, not from the records, though the records store them
    // too.
    o.delivery.count = read(QStringLiteral("DelNo"));
    o.collection.count = read(QStringLiteral("ColNo"));
    // Padded to kTipRecordFields so every tip index below is in range.
    const QStringList t = SplitRecord(read(QString::fromLatin1(kPrnTipCfg)), kTipRecordFields);
    o.tip.printer = t[kTipPrinter];
    o.tip.port = t[kTipPort];
    o.tip.templateIn = t[kTipTemplateIn];
    o.tip.templateOut = t[kTipTemplateOut];
    o.tip.templateInvoice = t[kTipTemplateInvoice];
    o.tip.topMargin = t[kTipTopMargin];
    o.tip.leftMargin = t[kTipLeftMargin];
    o.tip.copies = t[kTipCopies];
    o.tip.outputFile = t[kTipOutputFile];
    o.tip.endCommand = t[kTipEndCommand];
    return o;
}

} // namespace

// Saves the screen's options against read, the value the screen read for each key. *changed and
// *changedElsewhere are reset first, and a value with a fault returns false with *error set before
// anything is written.
bool SavePrintOptions(db::Database& d, const QString& station, const PrintRowsRead& read, const PrintOptions& o, QString* error,
                      bool* changed, QStringList* changedElsewhere)
{
    if (changed)
        *changed = false;
    if (changedElsewhere)
        changedElsewhere->clear();
    if (!optionsStorable(o, error))
        return false;
    const auto values = ComposePrintKeys(o);
    std::vector<core::ReadBack> items;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString key = values[i].first;
        const QString value = values[i].second;
        std::optional<QString> asRead;
        // If read lists a key twice, the last entry counts.
        for (const auto& [readKey, text] : read)
            if (readKey == key)
                asRead = text;
        // A row that held the value when it was read is not written: nothing of it was changed
        // here. A missing row, or the empty one a first read makes, is written even where the
        // screen shows it as the save composes it.
        if (asRead == value)
            continue;
        // Each item carries the heading, the value as read, a reader of the row as it is now and a
        // writer. The lambdas hold d by reference, so the items must not outlive it.
        items.push_back({settingName(key), asRead.value_or(QString()),
                         [&d, station, key] { return optRow(d, station, key).text.value_or(QString()); },
                         [&d, station, key, value] { core::SetOpt(d, station, key, value); }});
    }
    // A new station starts from the set-up saved last: the station's mode and records as they
    // are now stored go to the "#" rows, in the same transaction.
    const auto setUpSavedLast = [&] {
        for (int i = 0; i < kRecordKeys; ++i) {
            const QString& key = values[size_t(i)].first;
            const std::optional<QString> own = optRow(d, station, key).text;
            // Only a non-Null own value that differs from the "#" one is copied, so matching
            // defaults are not rewritten.
            if (own && optRow(d, QStringLiteral("#"), key).text != own)
                core::SetOpt(d, QStringLiteral("#"), key, *own);
        }
    };
    // Every key matched what was read: true with *changed left false, and the "#" rows are not
    // refreshed.
    if (items.empty())
        return true;
    QStringList stale = core::WriteUnlessChanged(d, station, items, setUpSavedLast);
    // A non-empty list names settings changed since the read. The save reports false with each
    // heading once, e.g. DelNo and PrnDelCfg1 both give a single "Delivery Tickets".
    if (!stale.isEmpty()) {
        stale.removeDuplicates();
        if (changedElsewhere)
            *changedElsewhere = stale;
        return false;
    }
    if (changed)
        *changed = true;
    return true;
}

// Takes the rows as they stand now as the baseline, so only a change made between this read and
// the write is found; changedElsewhere is not offered.
bool SavePrintOptions(db::Database& d, const QString& station, const PrintOptions& o, QString* error, bool* changed)
{
    PrintRowsRead rows;
    for (const auto& [key, value] : ComposePrintKeys(o))
        rows.push_back({key, optRow(d, station, key).text});
    return SavePrintOptions(d, station, rows, o, error, changed);
}

// Writes every key to the "#" rows in one transaction, with no comparison. A fault returns false
// before the transaction starts.
bool SavePrintDefaults(db::Database& d, const PrintOptions& o, QString* error)
{
    if (!optionsStorable(o, error))
        return false;
    db::Transaction tx(d);
    for (const auto& [key, value] : ComposePrintKeys(o))
        core::SetOpt(d, QStringLiteral("#"), key, value, false);
    tx.Commit();
    return true;
}

PrintOptions ReadPrintOptions(db::Database& d, const QString& station, PrintRowsRead* rows)
{
    // Each key is read once, from the station's row (made from "#" where it has none, as GetOpt
    // makes it), and that read is the one a save compares with.
    std::vector<std::pair<QString, std::optional<QString>>> shown;
    // shown records each key once, in the order readOptions reads it.
    const PrintOptions o = readOptions([&](const QString& key) {
        OptRow row = optRow(d, station, key);
        if (!row.exists) {
            core::GetOpt(d, station, key);
            row = optRow(d, station, key);
        }
        shown.push_back({key, row.text});
        return row.text.value_or(QString());
    });
    if (rows) {
        // The keys a save writes that the screen does not show (the companion keys) as they
        // stand, without a row made.
        rows->clear();
        for (const auto& [key, value] : ComposePrintKeys(o)) {
            auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& r) { return r.first == key; });
            // A key readOptions did not read (PrintCaps, PageEject, PrDel, PrCol, DComand,
            // CComand) is read as it stands: nullopt when it has no row.
            rows->push_back({key, it != shown.end() ? it->second : optRow(d, station, key).text});
        }
    }
    return o;
}

} // namespace printing
