// The print configuration records of a station: composed, stored, read back.
#include "core/settings.h"
#include "printing/printcfg.h"
#include "printing_fixture.h"

#include <functional>

using namespace printing;

// Holds sample options and lookups of single Opts rows, which are keyed by station (Stn) and
// setting name (Form). The station "#" holds the defaults a new station reads.
class PrintCfgTest : public PrintingTest {
protected:
    // Every field gets a distinct value so its position can be traced in each composed record.
    // Collection copies delivery and changes only its count and the end command that record 3 and
    // CComand carry; its record 2 therefore keeps "lp del".
    static PrintOptions sample()
    {
        PrintOptions o;
        o.mode = QStringLiteral("S");
        o.delivery = {QStringLiteral("Office on ipp://x"), QStringLiteral("/r/del.rpt"), QStringLiteral("/l/Del.lyt"),
                      QStringLiteral("/o/del.txt"), QStringLiteral("lp del"), QStringLiteral("LPT1:"),
                      QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("/o/dn.txt"),
                      QStringLiteral("/p/kelvry"), QStringLiteral("lp dn"), QStringLiteral("2")};
        o.collection = o.delivery;
        o.collection.count = QStringLiteral("1");
        o.collection.endCommand = QStringLiteral("lp cn");
        o.blankPaper = true;
        o.capitals = false;
        o.pageEject = true;
        o.tip = {QStringLiteral("Weigh on usb"), QStringLiteral("LPT2:"), QStringLiteral("/l/In.lyt"), QStringLiteral("/l/Out.lyt"),
                 QStringLiteral("/l/Inv.lyt"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("3"),
                 QStringLiteral("/o/t.txt"), QStringLiteral("lp {file}")};
        return o;
    }
    // Returns the stored text of one setting, while rowsOf counts its rows so a duplicated "#" row
    // would show up.
    QString opt(const QString& station, const QString& key)
    {
        return scalar(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = ? AND Form = ?"), {station, key}).toString();
    }
    long rowsOf(const QString& station, const QString& key)
    {
        return count(QStringLiteral("Opts"), QStringLiteral("Stn = ? AND Form = ?"), {station, key});
    }
};

using PrintCfgTestBoth = testsupport::OnBothBackends<PrintCfgTest>;
CV_BOTH_BACKENDS(PrintCfgTestBoth);

// ComposePrintKeys returns ordered pairs. Fields a mode does not use are stored as placeholder
// names such as PrnPort, TM or BlankPaper, and the Y/N flags appear only in record 3, as "Y;Y;N"
// for blank paper, page eject and capitals.
TEST_P(PrintCfgTestBoth, RecordsAreComposedWithTheirPlaceholders)
{
    const auto keys = ComposePrintKeys(sample());
    const std::pair<const char*, const char*> expected[] = {
        {"PrintMode", "S"},
        {"PrnDelCfg1", "Office on ipp://x;PrnPort;/r/del.rpt;TM;LM;BlankPaper;PgEj;CAPS;2;OutputFile;PrintExe;EndCommand;"},
        {"PrnColCfg1", "Office on ipp://x;PrnPort;/r/del.rpt;TM;LM;BlankPaper;PgEj;CAPS;1;OutputFile;PrintExe;EndCommand;"},
        {"PrnDelCfg2", "No Prn;Port;/l/Del.lyt;TM;LM;BlankPaper;PgEj;CAPS;2;/o/del.txt;PrintExe;lp del;"},
        {"PrnColCfg2", "No Prn;Port;/l/Del.lyt;TM;LM;BlankPaper;PgEj;CAPS;1;/o/del.txt;PrintExe;lp del;"},
        {"PrnDelCfg3", "No Prn;LPT1:;No Tmpl;2;3;Y;Y;N;2;/o/dn.txt;/p/kelvry;lp dn;"},
        {"PrnColCfg3", "No Prn;LPT1:;No Tmpl;2;3;Y;Y;N;1;/o/dn.txt;/p/kelvry;lp cn;"},
        {"PrnTipCfg", "Weigh on usb;LPT2:;/l/In.lyt;/l/Out.lyt;/l/Inv.lyt;1;4;BlankPaper;PgEj;CAPS;3;/o/t.txt;PrintExe;lp {file};"},
        {"DelNo", "2"},
        {"ColNo", "1"},
        {"PrintCaps", "0"},
        {"PageEject", "1"},
        {"PrDel", "LPT1:;2;3;/p/kelvry;/o/dn.txt;2;Y;"},
        {"PrCol", "LPT1:;2;3;/p/kelvry;/o/dn.txt;1;Y;"},
        {"DComand", "lp dn"},
        {"CComand", "lp cn"},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].first, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(keys[i].second, QString::fromLatin1(expected[i].second)) << expected[i].first;
    }
    // Split, a record is padded to its fixed field count: 13 for a note record and 15 with
    // kTipRecordFields for the weighbridge ticket.
    EXPECT_EQ(SplitRecord(keys[5].second).size(), 13);
    EXPECT_EQ(SplitRecord(keys[7].second, kTipRecordFields).size(), 15);
}

TEST_P(PrintCfgTestBoth, ShortRecordsAndModesReadSafely)
{
    // An empty record still yields 13 empty fields, and RecordField past the end returns an empty
    // string, so readers never index out of range.
    EXPECT_EQ(SplitRecord(QString()), QStringList(13, QString()));
    EXPECT_EQ(RecordField(QStringLiteral("a;b;"), 1), QStringLiteral("b"));
    EXPECT_EQ(RecordField(QStringLiteral("a;b;"), 9), QString());
    // Only an exact upper-case W, T or S is kept. Empty, lower-case or unknown modes are all used
    // as S.
    const std::pair<const char*, const char*> modes[] = {{"W", "W"}, {"T", "T"}, {"S", "S"}, {"", "S"}, {"w", "S"}, {"X", "S"}};
    for (const auto& [stored, used] : modes)
        EXPECT_EQ(EffectivePrintMode(QString::fromLatin1(stored)), QString::fromLatin1(used)) << stored;
    EXPECT_EQ(NoteRecordKey(QStringLiteral("D"), 2), QStringLiteral("PrnDelCfg2"));
    EXPECT_EQ(NoteRecordKey(QStringLiteral("C"), 3), QStringLiteral("PrnColCfg3"));
}

// A station's save writes its own rows, and the mode with the records into the "#" rows too: a
// new station starts from the set-up saved last. The companion keys stay the station's.
TEST_P(PrintCfgTestBoth, AStationsSaveBecomesTheSetUpANewStationStartsFrom)
{
    ASSERT_FALSE(opt(QStringLiteral("#"), QStringLiteral("PrnDelCfg2")).isEmpty()) << "the demonstration company brings its defaults";
    // The "#" PrDel value is captured before the save to show that companion keys are never copied
    // into the defaults.
    const QString companion = opt(QStringLiteral("#"), QStringLiteral("PrDel"));
    QString error;
    ASSERT_TRUE(SavePrintOptions(db(), QStringLiteral("STN1"), sample(), &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const auto keys = ComposePrintKeys(sample());
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& [key, value] = keys[i];
        // The station's own row, or the "#" row when that already held the value.
        EXPECT_EQ(core::PeekOpt(db(), QStringLiteral("STN1"), key), value) << key.toStdString();
        // The first eight keys, PrintMode through PrnTipCfg, are also written to the "#" rows.
        // Keys from DelNo onwards belong to the station only.
        if (i < 8) {
            EXPECT_EQ(opt(QStringLiteral("#"), key), value) << "# row of " << key.toStdString();
        }
        // Saving must update the "#" row in place, never add a second row for the same key.
        EXPECT_EQ(rowsOf(QStringLiteral("#"), key), 1) << key.toStdString();
    }
    EXPECT_EQ(opt(QStringLiteral("#"), QStringLiteral("PrDel")), companion) << "companion keys: the station's only";

    // STN9 has no rows of its own, so it reads the "#" rows this save has just written.
    const PrintOptions fresh = ReadPrintOptions(db(), QStringLiteral("STN9"));
    EXPECT_EQ(fresh.mode, QStringLiteral("S"));
    EXPECT_EQ(fresh.delivery.program, QStringLiteral("/p/kelvry"));
    EXPECT_EQ(fresh.tip.outputFile, QStringLiteral("/o/t.txt"));

    // Read back, the station's options are what was saved.
    const PrintOptions back = ReadPrintOptions(db(), QStringLiteral("STN1"));
    // Composing the read-back options gives the same keys and values as the sample, which shows
    // the round trip loses nothing.
    EXPECT_EQ(ComposePrintKeys(back), ComposePrintKeys(sample()));
}

// A save writes only the values its rows do not hold yet: the options saved as the screen shows
// them, once stored, write nothing; a value changed is written into the station's row, a record
// into the "#" row too, and every other row stays.
TEST_P(PrintCfgTestBoth, OnlyWhatDiffersFromWhatTheStationReadsIsWritten)
{
    // Takes a snapshot of every Opts row as "Stn|Form|Opts", ordered, so two snapshots can be
    // compared row for row.
    auto opts = [this] {
        QStringList out;
        for (auto rs = db().OpenRecordset(QStringLiteral("SELECT Stn, Form, Opts FROM Opts ORDER BY Stn, Form")); !rs->Eof(); rs->MoveNext())
            out << (*rs)[0].toString() + QLatin1Char('|') + (*rs)[1].toString() + QLatin1Char('|') + (*rs)[2].toString();
        return out;
    };
    const QString stn = QStringLiteral("STN1");
    const PrintOptions shown = ReadPrintOptions(db(), stn); // the screen reads; its rows are made
    // The companion keys, which the screen does not read, have no row of the station yet: the
    // first save stores them, and nothing else.
    QStringList read = opts();
    bool changed = false;
    // The changed flag reports whether anything was written. This first save writes only the six
    // companion rows listed below.
    ASSERT_TRUE(SavePrintOptions(db(), stn, shown, nullptr, &changed));
    EXPECT_TRUE(changed);
    QStringList added = opts();
    for (const QString& row : read)
        added.removeOne(row);
    added.sort();
    EXPECT_EQ(added, (QStringList{"STN1|CComand|", "STN1|DComand|", "STN1|PageEject|1", "STN1|PrCol|;0;0;kelvry;colnote.txt;1;N;",
                                  "STN1|PrDel|;0;0;kelvry;delnote.txt;1;N;", "STN1|PrintCaps|0"}));
    read = opts();
    // An identical second save must write nothing and report no change.
    ASSERT_TRUE(SavePrintOptions(db(), stn, shown, nullptr, &changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(opts(), read);

    // The program path appears in both PrnDelCfg3 and PrDel. Changing it rewrites those two
    // station rows and the "#" PrnDelCfg3 row, and every other row must stay as it was.
    PrintOptions other = shown;
    other.delivery.program = QStringLiteral("/p/other");
    ASSERT_TRUE(SavePrintOptions(db(), stn, other, nullptr, &changed));
    EXPECT_TRUE(changed);
    const auto keys = ComposePrintKeys(other);
    auto valueOf = [&](const char* key) {
        for (const auto& [k, v] : keys)
            if (k == QLatin1String(key))
                return v;
        return QString();
    };
    QStringList expected = read;
    expected.removeIf([](const QString& row) {
        return row.startsWith(QLatin1String("STN1|PrnDelCfg3|")) || row.startsWith(QLatin1String("#|PrnDelCfg3|")) ||
               row.startsWith(QLatin1String("STN1|PrDel|"));
    });
    expected << QStringLiteral("STN1|PrnDelCfg3|") + valueOf("PrnDelCfg3") << QStringLiteral("#|PrnDelCfg3|") + valueOf("PrnDelCfg3")
             << QStringLiteral("STN1|PrDel|") + valueOf("PrDel");
    expected.sort();
    QStringList now = opts();
    now.sort();
    EXPECT_EQ(now, expected);
}

// Paths are stored relative to the program folder when they lie in it, and read against it;
// an absolute path elsewhere (as users stored them before) is used as it stands.
TEST_P(PrintCfgTestBoth, PathsAreKeptRelativeToTheProgramFolder)
{
    // A path is kept relative only when it lies under this prefix, including its trailing
    // separator.
    const QString prog = core::gAppPath; // with its trailing separator
    // The sibling "<program>-old" folder starts with the same characters as the program folder but
    // not with its separator, so it is kept absolute. An empty path stays empty both ways.
    const std::pair<QString, QString> stored[] = {
        {prog + QStringLiteral("Layouts/Delivery.lyt"), QStringLiteral("Layouts/Delivery.lyt")},
        {prog + QStringLiteral("kelvry"), QStringLiteral("kelvry")},
        {QStringLiteral("/srv/office/del.lyt"), QStringLiteral("/srv/office/del.lyt")},
        {prog.chopped(1) + QStringLiteral("-old/del.lyt"), prog.chopped(1) + QStringLiteral("-old/del.lyt")}, // a sibling folder
        {QString(), QString()},
    };
    for (const auto& [path, kept] : stored) {
        EXPECT_EQ(StoredProgramPath(path), kept) << path.toStdString();
        EXPECT_EQ(ProgramPath(kept), path) << kept.toStdString();
    }
    // The demonstration options hold no absolute program-folder path, so a copied program folder
    // still finds its files.
    for (const PrintOptions& o : {DemoPrintOptions()})
        for (const auto& [key, value] : ComposePrintKeys(o))
            EXPECT_FALSE(value.contains(prog)) << key.toStdString() << ": " << value.toStdString();

    // Each record's path fields, and only those, are resolved.
    const QStringList t = ResolvePrintPaths(QStringLiteral("PrnDelCfg2"),
                                            SplitRecord(QStringLiteral("No Prn;Port;Layouts/D.lyt;TM;LM;BlankPaper;PgEj;CAPS;1;d.txt;PrintExe;lp d.txt;")));
    EXPECT_EQ(t[kCfgTemplate], prog + QStringLiteral("Layouts/D.lyt"));
    EXPECT_EQ(t[kCfgOutputFile], prog + QStringLiteral("d.txt"));
    EXPECT_EQ(t[kCfgEndCommand], QStringLiteral("lp d.txt"));
    EXPECT_EQ(t[kCfgPort], QStringLiteral("Port"));
    // The "No Tmpl" placeholder is not treated as a path, while the output file and program in
    // record 3 are resolved.
    const QStringList s = ResolvePrintPaths(QStringLiteral("PrnColCfg3"), SplitRecord(QStringLiteral("No Prn;;No Tmpl;0;0;N;Y;N;1;cn.txt;kelvry;;")));
    EXPECT_EQ(s[kCfgTemplate], QStringLiteral("No Tmpl"));
    EXPECT_EQ(s[kCfgOutputFile], prog + QStringLiteral("cn.txt"));
    EXPECT_EQ(s[kCfgProgram], prog + QStringLiteral("kelvry"));
    // In the ticket record a relative template is resolved, an absolute one is kept as it is, and
    // an empty invoice template stays empty.
    const QStringList w = ResolvePrintPaths(QStringLiteral("PrnTipCfg"), SplitRecord(QStringLiteral(";;In.lyt;/abs/Out.lyt;;0;0;BlankPaper;PgEj;CAPS;1;t.txt;PrintExe;;"), kTipRecordFields));
    EXPECT_EQ(w[kTipTemplateIn], prog + QStringLiteral("In.lyt"));
    EXPECT_EQ(w[kTipTemplateOut], QStringLiteral("/abs/Out.lyt"));
    EXPECT_EQ(w[kTipTemplateInvoice], QString());
    EXPECT_EQ(w[kTipOutputFile], prog + QStringLiteral("t.txt"));
}

// A ";" inside a value would shift every later field of the record. Each case must make both the
// station save and the defaults save fail, with a message naming the field, and no STN1 row may be
// written.
TEST_P(PrintCfgTestBoth, ASemicolonInAValueIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(PrintOptions&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"template path", [](PrintOptions& o) { o.delivery.textTemplate = QStringLiteral("/l/a;b.lyt"); },
         "The delivery text template cannot hold a \";\""},
        {"end command", [](PrintOptions& o) { o.collection.endCommand = QStringLiteral("lp x; rm y"); },
         "The collection end command cannot hold a \";\""},
        {"ticket output", [](PrintOptions& o) { o.tip.outputFile = QStringLiteral("t;.txt"); },
         "The weighbridge ticket output file cannot hold a \";\""},
        {"mode", [](PrintOptions& o) { o.mode = QStringLiteral("Q"); }, "The print mode must be W, T or S"},
    };
    for (const Case& c : cases) {
        PrintOptions o = sample();
        c.change(o);
        QString error;
        EXPECT_FALSE(SavePrintOptions(db(), QStringLiteral("STN1"), o, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.message))) << error.toStdString();
        EXPECT_FALSE(SavePrintDefaults(db(), o, &error)) << c.name;
        EXPECT_EQ(count(QStringLiteral("Opts"), QStringLiteral("Stn = 'STN1'")), 0) << c.name;
    }
    // The defaults keep the demonstration mode "T", which shows that the refused defaults saves
    // wrote nothing.
    EXPECT_EQ(opt(QStringLiteral("#"), QStringLiteral("PrintMode")), QStringLiteral("T"));
}

TEST_P(PrintCfgTestBoth, AStationWithoutRowsInACompanyWithoutDefaultsReadsEmpty)
{
    // With every "#" row deleted, the station has nothing to inherit.
    db().Execute(QStringLiteral("DELETE * FROM Opts WHERE Stn = '#'"));
    const PrintOptions o = ReadPrintOptions(db(), QStringLiteral("STN1"));
    // ReadPrintOptions gives mode W here, but the raw mode ReadPrintMode returns is used as S.
    EXPECT_EQ(o.mode, QStringLiteral("W"));
    EXPECT_TRUE(o.delivery.textTemplate.isEmpty());
    EXPECT_FALSE(o.blankPaper);
    EXPECT_EQ(EffectivePrintMode(ReadPrintMode(db(), QStringLiteral("STN1"))), QStringLiteral("S"));
    // A flag is on only when exactly "Y".
    core::SetOpt(QStringLiteral("STN1"), QStringLiteral("PrnDelCfg3"), QStringLiteral("No Prn;;No Tmpl;0;0;y;Y;N;1;;;;"));
    const PrintOptions f = ReadPrintOptions(db(), QStringLiteral("STN1"));
    EXPECT_FALSE(f.blankPaper);
    EXPECT_TRUE(f.pageEject);
}
