// kelvry over a fresh company: the command line, the station's print record, the note rows in
// the misc database and the note files the layouts write.
#include "core/globals.h"
#include "db/db.h"
#include "kelvry/layouts.h"
#include "kelvry/startup.h"
#include "printing/printdb.h"
#include "schema/serverdb.h"
#include "testsupport/brokenlocks.h"
#include "sys/ini.h"
#include "testsupport/company_test.h"
#include "testsupport/linkedfiles.h"
#include "testsupport/sized.h"
#include "ui/scripted.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvry;

namespace {

// The title ProgramTitle gives for "kelvry" and "0.1.0"; every expected box title is "Help: " or
// "Error: " plus it.
const QString kTitle = QStringLiteral("kelvry Ver 0.1.0");

// An empty array when the file cannot be opened, so a missing note compares equal to an empty one
// and unequal to any real note.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a program reading the pipe at path is given until its writer closes it (at most a minute,
// which only a hang reaches); opened is kept once the pipe is open for reading.
QByteArray ReadPipe(const QString& path, std::promise<void>* opened)
{
    // Opened non-blocking so the open returns at once although no writer has the pipe yet; the
    // promise is kept only after it, so the test starts kelvry once a reader is there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    // Kept even when the open failed, so the waiting test never hangs; with fd below 0 the loop is
    // skipped and the result is empty.
    opened->set_value();
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The minute only bounds a writer that never closes; a normal run ends at the hang-up.
    while (fd >= 0 && t.elapsed() < 60000) {
        pollfd p{fd, POLLIN, 0};
        // A poll that times out after 100 ms (0) or fails (below 0) just tries again until the
        // minute is up.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        // Data read is appended; a read that yields nothing while the writer has hung up ends the
        // loop, so the note is returned whole only after kelvry closed its end.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
        else if (p.revents & POLLHUP)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return got;
}

} // namespace

// Each test gets a fresh company; the helpers write a station's print record into Opts, fill one
// row of the station's note table in the misc database, and run RunKelvry against a scripted set
// of expected boxes.
class KelvryTest : public testsupport::CompanyTest {
protected:
    KelvryTest() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        // A company on a server is found as kelvry finds it: corvane.ini names its database.
        if (co->onServer()) {
            const QString iniFile = core::ProgramFolder() + QStringLiteral("corvane.ini");
            // The section pairs the company's folder with its database path, the pairing RunKelvry
            // uses to go from the folder to the server database.
            sys::WriteProfileString("Company 1", "Data Directory", co->folder(), iniFile);
            sys::WriteProfileString("Company 1", "Database", co->cvPath(), iniFile);
        }
    }

    // A file in the company folder; tests read it to see whether and what kelvry wrote.
    QString out(const QString& name = QStringLiteral("note.txt")) const { return co->folder() + name; }

    // The station's record: printer;port;;top;left;blank paper;eject;capitals;copies;output;program;end;
    void setRecord(const QString& key, const QString& top, const QString& left, bool blank, bool eject, bool caps,
                   const QString& output, const QString& endCommand = QString(), const QString& station = QStringLiteral("STN1"))
    {
        // Indexed by a bool: false gives "N", true "Y".
        const QString yn[2] = {QStringLiteral("N"), QStringLiteral("Y")};
        // Thirteen fields in the order of the comment above, so the record has the twelve
        // ReadNoteSettings needs plus an empty last one; the end command is the twelfth.
        const QString record = QStringList({QStringLiteral("Epson FX"), QStringLiteral("LPT1"), QString(), top, left, yn[blank],
                                            yn[eject], yn[caps], QStringLiteral("1"), output, QStringLiteral("kelvry"), endCommand, QString()})
                                   .join(QLatin1Char(';'));
        // Delete then insert keeps one row per station and key, so calling it again replaces the
        // record.
        db().Execute(QStringLiteral("DELETE FROM Opts WHERE Stn = ? AND Form = ?"), {station, key});
        db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES (?, ?, ?)"), {station, key, record});
    }

    // One row in prefix + station, made from the template as corvane's document printing does.
    void saveNoteRow(const QString& prefix, const std::vector<std::pair<QString, QString>>& values,
                     const QString& station = QStringLiteral("STN1"))
    {
        auto misc = db::Database::Open(co->miscPath());
        const QString table = printing::StationTable(prefix, station);
        // The station's table is made from the prefix's template only the first time; every call
        // then empties it, so it always holds exactly the one row given.
        if (!misc->TableDefs().Find(table))
            printing::CreateTableLike(*misc, prefix + QStringLiteral("template"), table);
        misc->Execute(QStringLiteral("DELETE FROM ") + table);
        QStringList names, marks;
        std::vector<vb::Variant> params;
        // Each pair adds a quoted column name and a "?" marker, so the values reach the table as
        // parameters whatever characters they hold.
        for (const auto& [name, value] : values) {
            names << db::SqlName(name);
            marks << QStringLiteral("?");
            params.emplace_back(value);
        }
        misc->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      params);
        misc->Close();
    }

    // A row built to show the standard layout's rules: the Address is long enough to wrap onto a
    // second line, Notes holds a CR LF that prints as ", ", the empty Item2 leaves no line and
    // "25" prints as "   25.00"; the Total 276.00 is OrderNet 230.00 plus OrderVAT 46.00.
    static std::vector<std::pair<QString, QString>> deliveryRow()
    {
        return {{"Name", "Site Office"},       {"Company", "Other Builders"},
                {"Address", "Plot 7, Canal Wharf, Canal Road, Northbridge, Westshire, a long way out"},
                {"PostCode", "NB2 4LP"},       {"Telephone", "01632 960777"},
                {"Mobile", "07700 900777"},    {"Paid", "Paid"},
                {"OnRoad", "On Road"},         {"OnRdPermit", "P-77"},
                {"SmallLorry", ""},            {"Account", "Account"},
                {"Skip", "6yd"},               {"Serial", "S123"},
                {"PaymentTy", "Cash"},         {"Exch", ""},
                {"WasteRef", "170904"},        {"WasteDesc", "Mixed construction and demolition wastes"},
                {"Notes", "Place on the drive\r\ngate code 1234"},
                {"Ticket", "1001"},            {"TicketDate", "01/06/2026"},
                {"Date", "10/06/2026"},        {"Time", "am"},
                {"Registration", "WX19 KLM"},  {"Driver", "Joe Bloggs"},
                {"Customer", "PRT01"},         {"FreeText", ""},
                {"Item1", "6 Yard Builders Skip"}, {"Item1Net", "205.00"},
                {"Item2", ""},                 {"Item2Net", ""},
                {"Item3", "Mattress disposal"}, {"Item3Net", "25"},
                {"OrderNet", "230.00"},        {"OrderVAT", "46.00"},
                {"DeliveryA2Z", "NB 12"}};
    }

    // The collection row: an empty Mobile leaves the phone line with postcode and telephone only,
    // an empty OnRdPermit still prints "[]", and empty WasteRef and WasteDesc leave "Waste: :".
    static std::vector<std::pair<QString, QString>> collectionRow()
    {
        return {{"Customer", "PRT01"},         {"Company", "Other Builders"},
                {"Address", "Plot 7, Canal Wharf, Canal Road, Northbridge"},
                {"PostCode", "NB2 4LP"},       {"Telephone", "01632 960777"},
                {"Mobile", ""},                {"OnRoad", "On Road"},
                {"OnRdPermit", ""},            {"SmallLorry", "Small Lorry"},
                {"Description", "6 Yard Skip"}, {"Exch", "Exch 998 / 8yd"},
                {"WasteRef", ""},              {"WasteDesc", ""},
                {"Notes", "Behind the gate\r\nRing first"},
                {"Ticket", "1001"},            {"Date", "24/06/2026"},
                {"Registration", "YK68 PTR"},  {"Driver", "Sam Driver"}};
    }

    // kelvry with this argument text; the boxes it shows are the test's script.
    int run(const QString& arguments, ui::ScriptedModals& modals)
    {
        const int status = RunKelvry(QStringLiteral("kelvry"), QStringLiteral("0.1.0"), arguments);
        // After each run the script must be met and used up: a scripted box that never appeared
        // fails the test as much as a wrong status does.
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_TRUE(modals.allConsumed()) << modals.report().toStdString();
        return status;
    }
    // The document letter and site are the third and fourth fields; SITE01 stands for any site
    // without layouts of its own.
    QString args(const QString& document, const QString& site = QStringLiteral("SITE01")) const
    {
        return co->folder() + QStringLiteral(";STN1;") + document + QLatin1Char(';') + site;
    }
};

TEST(KelvryText, OverlayTextAndTakeLine)
{
    const QString spaces(80, QLatin1Char(' '));
    // Each overlay of an n-character text takes the place of n - 1 characters, so the line grows
    // by one: the 80 spaces become 81 here.
    QString line = OverlayText(spaces, 56, QStringLiteral("ABC"));
    EXPECT_EQ(line.size(), 81);
    EXPECT_EQ(line.mid(56, 3), QStringLiteral("ABC"));
    // "XY" at 10 replaces one space and adds one character, so "ABC" moves from 56 to 57.
    line = OverlayText(line, 10, QStringLiteral("XY"));
    EXPECT_EQ(line.mid(57, 3), QStringLiteral("ABC"));
    // "xyz" at 5 replaces "CD", the two characters after "AB", and "EFGHIJ" follows unchanged.
    line = OverlayText(OverlayText(spaces, 3, QStringLiteral("ABCDEFGHIJ")), 5, QStringLiteral("xyz"));
    EXPECT_EQ(line.mid(3, 11), QStringLiteral("ABxyzEFGHIJ"));
    EXPECT_EQ(OverlayText(spaces, -4, QStringLiteral("AB")).left(2), QStringLiteral("AB")); // never before the line

    // A text that fits is taken whole and text is left empty; with no space it is cut hard at
    // width (50 x give 40 and 10); otherwise it breaks at the last space within width and drops
    // that space; a leading space is trimmed before the piece is taken; width 0 returns the
    // trimmed text but leaves text as it was.
    struct Case {
        int width;
        QString text, piece, rest;
    } cases[] = {
        {40, "12 High Street", "12 High Street", ""},
        {40, QString(50, QLatin1Char('x')), QString(40, QLatin1Char('x')), QString(10, QLatin1Char('x'))},
        {40, "", "", ""},
        {10, "ABCD EFGHIJKL", "ABCD", "EFGHIJKL"},
        {4, " ABCDEFGH", "ABCD", "EFGH"},
        {0, " as is ", "as is", " as is "},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        EXPECT_EQ(TakeLine(c.width, text), c.piece) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
}

TEST(KelvryText, MoneyMarginsAndDates)
{
    // Two decimals, right-aligned in 8: "12.5" becomes "   12.50", empty becomes "    0.00", and
    // the 9-character "123456.70" is kept whole rather than cut.
    EXPECT_EQ(MoneyText(QStringLiteral("12.5")), QStringLiteral("   12.50"));
    EXPECT_EQ(MoneyText(QString()), QStringLiteral("    0.00"));
    EXPECT_EQ(MoneyText(QStringLiteral("123456.7")), QStringLiteral("123456.70")); // wider: whole
    // Half to even: 2.5 rounds to 2 and 3.5 to 4; no leading number gives 0, and a margin as large
    // as 40000 is refused with a NoteError.
    EXPECT_EQ(MarginValue(QStringLiteral("2.5")), 2);
    EXPECT_EQ(MarginValue(QStringLiteral("3.5")), 4);
    EXPECT_EQ(MarginValue(QStringLiteral("x")), 0);
    EXPECT_EQ(MarginValue(QString()), 0);
    EXPECT_THROW(MarginValue(QStringLiteral("40000")), NoteError);
    // The date is read day first: 10 June 2026 is a Wednesday. Text that is no date comes back
    // unchanged.
    EXPECT_EQ(DayDateText(QStringLiteral("10/06/2026")), QStringLiteral("Wed 10/06/2026"));
    EXPECT_EQ(DayDateText(QStringLiteral("soon")), QStringLiteral("soon"));
}

using KelvryTestBoth = testsupport::OnBothBackends<KelvryTest>;
CV_BOTH_BACKENDS(KelvryTestBoth);

// Only KTestA has a "#" row: reading it for STN1 returns its value and copies it into a STN1 row,
// while KTestB, with no row at all, returns "" and adds none.
TEST_P(KelvryTestBoth, GetNoteOptCopiesTheDefaultRowOnlyWhenThereIsOne)
{
    db().Execute(QStringLiteral("DELETE FROM Opts WHERE Form IN ('KTestA', 'KTestB')"));
    db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'KTestA', 'a;b')"));
    EXPECT_EQ(GetNoteOpt(db(), QStringLiteral("STN1"), QStringLiteral("KTestA")), QStringLiteral("a;b"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = 'STN1' AND Form = 'KTestA'")).toString(),
              QStringLiteral("a;b"));
    EXPECT_EQ(GetNoteOpt(db(), QStringLiteral("STN1"), QStringLiteral("KTestB")), QString());
    EXPECT_EQ(count(QStringLiteral("Opts"), QStringLiteral("Form = 'KTestB'")), 0);
}

// File only: it copies the company file into another folder.
TEST_F(KelvryTest, TheCommandLineGivesUsageOrANamedError)
{
    // A folder holding a copy of cv.mdb but no misc database, so only the misc file is reported
    // missing.
    const QString noMisc = co->folder() + QStringLiteral("nomisc");
    ASSERT_TRUE(QDir().mkpath(noMisc));
    ASSERT_TRUE(QFile::copy(co->cvPath(), noMisc + QStringLiteral("/cv.mdb")));
    // A folder that does not exist: both files are missing and listed in the one box.
    const QString missing = co->folder() + QStringLiteral("nowhere");
    struct Case {
        QString arguments;
        int status;
        // Only part of the message needs to match; the first case spells out the whole usage text.
        QString text; // contained in the box
        QString title;
    } cases[] = {
        {"", kExitUsage, "Usage:\r\nkelvry <DatabaseLocation>;<StationID>;<DocumentType>\r\n\r\nParameters:\r\n<DatabaseLocation>"
                         " - database location (for both the system and mailmerge databases)\r\n<StationID>              "
                         " - station identifier of the system printing (used to get configuration)\r\n<DocumentType>     "
                         " - single letter flag to indicate document to print (d = delivery note, c = collection note)\r\n\r\n"
                         "e.g.: kelvry E:\\CV\\Company1;PC01;C",
         "Help: " + kTitle},
        {"/?", kExitUsage, "Usage:", "Help: " + kTitle},
        {"--help", kExitUsage, "Usage:", "Help: " + kTitle},
        {"onlyafolder", kExitError, "<DatabaseLocation>;<StationID>;<DocumentType>", "Error: " + kTitle},
        {co->folder() + ";STN1' OR 'x;D;", kExitError, "The station ID \"STN1' OR 'x\"", "Error: " + kTitle},
        {missing + ";STN1;D;", kExitError,
         "File, " + missing + "/cv.mdb NOT Found !\r\nFile, " + missing + "/cv_misc.mdb NOT Found !\r\n", "Error: " + kTitle},
        {noMisc + ";STN1;D;", kExitError, "File, " + noMisc + "/cv_misc.mdb NOT Found !\r\n", "Error: " + kTitle},
        {co->folder() + ";STN1;D;", kExitError, "The print setting PrnDelCfg3 of station STN1 is incomplete", "Error: " + kTitle},
    };
    // A five-field record for STN1: only the last case gets past the file checks to read it, and
    // fewer than twelve fields make it incomplete.
    db().Execute(QStringLiteral("DELETE FROM Opts WHERE Form = 'PrnDelCfg3'"));
    db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('STN1', 'PrnDelCfg3', 'Epson;LPT1;;0;0')"));
    for (const Case& c : cases) {
        ui::ScriptedModals modals;
        modals.expectMsg(c.text, ui::vbOK, c.title);
        EXPECT_EQ(run(c.arguments, modals), c.status) << c.arguments.toStdString();
    }
    // No case writes a note: each stops in its error box or the usage box before any layout runs.
    EXPECT_FALSE(QFileInfo::exists(out()));
}

// File only: the folder's locks are those of a company file in it.
TEST_F(KelvryTest, AFolderWithoutWorkingLocksIsRefusedAndNothingIsWritten)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), QString());
    // For each kind of broken locks the folder check refuses the run before any database is
    // opened, so the record and note row, though ready, give no file.
    for (testsupport::BrokenLocks kind : {testsupport::BrokenLocks::Ignored, testsupport::BrokenLocks::Failing}) {
        testsupport::BrokenFolderLocks broken(kind);
        ui::ScriptedModals modals;
        modals.expectMsg("The company's data folder " + QDir::toNativeSeparators(co->folder()) +
                             " does not keep the file locks its database needs",
                         ui::vbOK, "Error: " + kTitle);
        EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
        EXPECT_FALSE(QFileInfo::exists(out()));
    }
    // Once the broken locks are gone the same run prints, showing that only the locks stopped it.
    ui::ScriptedModals modals;
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    EXPECT_TRUE(QFileInfo::exists(out()));
}

// A company on a server, alone: what only a server database can be.
class KelvryServerTest : public KelvryTest {
protected:
    testsupport::Backend backend() const override { return testsupport::Backend::Server; }
};

// The company's server database holds a copy (cvmove) that did not finish: kelvry says so, naming
// the copy to run again, and prints nothing from it.
TEST_F(KelvryServerTest, ACompanyWhoseCopyDidNotFinishIsRefused)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), QString());
    // Marking the server database as holding an unfinished copy makes the company check return a
    // message, which RunKelvry throws as a DbError and shows after the folder prefix.
    schema::MarkCopyUnfinished(co->cvPath(), QStringLiteral("/srv/skips/co1/cv.mdb"));
    ui::ScriptedModals modals;
    modals.expectMsg("The company databases in " + co->folder() + " cannot be read: The copy of a company into the server database " +
                         schema::ServerDatabaseName(co->cvPath()) + " did not finish: ",
                     ui::vbOK, "Error: " + kTitle);
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
    EXPECT_FALSE(QFileInfo::exists(out()));
}

// The company's server database holds no company (emptied; a cvmove killed before it marked it
// leaves it so): kelvry says so, where it said it could not find a file named as the server.
TEST_F(KelvryServerTest, ADatabaseHoldingNoCompanyIsRefused)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), QString());
    // An emptied server database is reported as holding no company rather than as a missing file,
    // since a server name is never checked as a file.
    schema::ClearServerDatabase(co->cvPath());
    ui::ScriptedModals modals;
    modals.expectMsg("The company databases in " + co->folder() + " cannot be read: The server database " +
                         schema::ServerDatabaseName(co->cvPath()) + " holds no company. cvmove puts one there",
                     ui::vbOK, "Error: " + kTitle);
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
    EXPECT_FALSE(QFileInfo::exists(out()));
}

// File only: the folder's own cv.mdb is the one corvane.ini's server setting stands in for.
TEST_F(KelvryTest, TheCompanyDatabaseIsTheOneCorvaneIniNamesForTheFolder)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), QString());
    // corvane.ini beside the program names a server database (where none listens) for this
    // folder's company: kelvry goes there, not to the cv.mdb the folder also holds.
    const QString iniFile = core::ProgramFolder() + QStringLiteral("corvane.ini");
    // A second section naming the same folder with a server database nothing answers is followed
    // instead of the folder's cv.mdb: opening it fails, so the box shows the folder prefix and no
    // note is written.
    ASSERT_TRUE(sys::WriteProfileString("Company 2", "Data Directory", co->folder(), iniFile));
    ASSERT_TRUE(sys::WriteProfileString("Company 2", "Database", "postgresql://office@127.0.0.1:1/skips", iniFile));
    {
        ui::ScriptedModals modals;
        modals.expectMsg("The company databases in " + co->folder() + " cannot be read: ", ui::vbOK, "Error: " + kTitle);
        EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
        EXPECT_FALSE(QFileInfo::exists(out()));
    }
    // With that section's database setting emptied, the folder's own cv.mdb is used again and the
    // note is printed.
    ASSERT_TRUE(sys::WriteProfileString("Company 2", "Database", QString(), iniFile));
    ui::ScriptedModals modals;
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    EXPECT_TRUE(QFileInfo::exists(out()));
}

TEST_P(KelvryTestBoth, WithoutAnOutputFileOrANoteTableNothingIsWritten)
{
    // An old note is left at the output path to show that a run which prints nothing leaves it as
    // it was.
    QFile keep(out());
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old note");
    keep.close();
    const QString marker = co->folder() + QStringLiteral("ran");
    // The end command only creates a marker file, whose existence shows whether it ran.
    const QString command = QStringLiteral("touch '%1'").arg(marker);
    ui::ScriptedModals modals;
    // no dn_STN1 table yet: kelvry says there is no note, the old file stays and the command
    // does not run
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), command);
    // No dn_STN1 table exists yet, so RunLayout raises its NoteError before writing the file or
    // starting the command.
    modals.expectMsg("There is no note to print: station STN1 has no note table dn_STN1.", ui::vbOK, "Error: kelvry Ver 0.1.0",
                     ui::vbOKOnly | ui::vbExclamation);
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
    // a note row but no output file set
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    // With a note row but an empty output field the run counts as done, yet no file is written and
    // the end command is not started.
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, QString(), command);
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    // Gives a command that might have been started time to make its marker before its absence is
    // checked.
    QThread::msleep(300);
    EXPECT_EQ(ReadBytes(out()), QByteArray("old note"));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The expected pages are the layouts' lines as a printer receives them.
TEST_P(KelvryTestBoth, TheStandardDeliveryNotePage)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    // Top margin 1, left margin 2, blank paper and page eject on, capitals off.
    setRecord(QStringLiteral("PrnDelCfg3"), "1", "2", true, true, false, out());
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("d")), modals), kExitDone);
    const QByteArray bytes = ReadBytes(out());
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on LF leaves one empty piece after the final CR LF, so 27 pieces are the margin
    // line, 25 page lines and nothing more.
    ASSERT_EQ(lines.size(), 1 + 25 + 1) << bytes.toStdString(); // top margin, 25 page lines, nothing after
    // The page eject ends the last page line, three spaces then the form feed and CR LF, rather
    // than taking a line of its own.
    EXPECT_TRUE(bytes.endsWith(QByteArray(83 - 80, ' ') + "\x0c\r\n")) << "the form feed ends the last line";
    // Each text at left margin 2 + column: (page line, print position from 1, text).
    struct At {
        int line, position;
        const char* text;
    } expected[] = {
        {1, 4, "Demo Skip Hire Ltd"},  {1, 54, "Tel:"},         {1, 59, "01632 960100"},
        {3, 47, "VAT Reg No:"},        {5, 48, "Waste Stn:"},   {6, 45, "Waste Permit:"},
        {8, 4, "Deliver To:"},         {8, 47, "Invoice No:"},  {8, 59, "1001"},
        {9, 6, "Site Office / Other Builders"}, {9, 53, "Date:"}, {9, 59, "Mon 01/06/2026"},
        {10, 6, "Plot 7, Canal Wharf, Canal Road,"}, {10, 47, "Deliver On:"}, {10, 59, "Wed 10/06/2026"},
        {11, 6, "Northbridge, Westshire, a long way out"}, {11, 59, "am"},
        {12, 6, "NB2 4LP, 01632 960777, 07700 900777"}, {12, 52, "Lorry:"}, {12, 59, "WX19 KLM"},
        {13, 51, "Driver:"},           {13, 59, "Joe Bloggs"},  {14, 49, "Cust Ref:"}, {14, 59, "PRT01"},
        {15, 7, "Paid, On Road [P-77], Account"},
        {16, 6, " Skip: 6yd, S123, Cash"},
        {17, 6, "Waste: 170904: Mixed construction and demolition wastes"},
        {19, 6, "Place on the drive, gate code 1234"},
        {21, 37, "6 Yard Builders Skip:"}, {21, 59, "  205.00"},
        {22, 40, "Mattress disposal:"}, {22, 59, "   25.00"},
        {23, 6, " Sign: .  .  .  .  .  .  .  ."}, {23, 54, "Net:"}, {23, 59, "  230.00"},
        {24, 54, "VAT:"},              {24, 59, "   46.00"},
        {25, 6, "Print: .  .  .  .  .  .  .  ."}, {25, 52, "Total:"}, {25, 59, "  276.00"},
    };
    // The top margin line holds no left margin, only CR before the LF.
    EXPECT_EQ(lines[0], QByteArray("\r"));
    for (const At& a : expected)
        EXPECT_EQ(lines[a.line].mid(a.position - 1, qstrlen(a.text)), QByteArray(a.text)) << "line " << a.line;
    // Empty page lines still carry the two margin spaces.
    for (int n : {7, 18, 20})
        EXPECT_EQ(lines[n], QByteArray("  \r")) << n;
// The whole page, byte for byte, against the stored expected file.
EXPECT_EQ(bytes, ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/delivery.txt")));
}

// Control characters and line breaks in the note row never reach the printer or move a line:
// with them the page is byte for byte the standard one. Letters the code page lacks print as
// their nearest letter; a very long text keeps to its lines.
// File only: a server text holds no NUL character.
TEST_F(KelvryTest, HostileNoteTextKeepsThePageAsItIs)
{
    // Each hostile value below prints, once its NUL, ESC or line break is dealt with, exactly as
    // the standard row's value does, which the byte-for-byte check proves.
    const QChar nul(0), esc(27);
    auto row = deliveryRow();
    auto set = [&](const char* column, const QString& value) {
        for (auto& [name, v] : row)
            if (name == QLatin1String(column))
                v = value;
    };
    set("Name", QStringLiteral("Site") + nul + QStringLiteral(" Office"));
    set("Company", QStringLiteral("Other") + esc + QStringLiteral(" Builders"));
    set("Address", QStringLiteral("Plot 7, Canal Wharf\r\nCanal Road, Northbridge, Westshire, a long way out"));
    set("Driver", QStringLiteral("Joe\nBloggs"));
    saveNoteRow(QStringLiteral("dn_"), row);
    setRecord(QStringLiteral("PrnDelCfg3"), "1", "2", true, true, false, out());
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("d")), modals), kExitDone);
    EXPECT_EQ(ReadBytes(out()), ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/delivery.txt")));

    set("Name", QString::fromUtf8("Łukasz Żółć <&\"'>"));
    set("Company", QString::fromUtf8("=Γιώργος"));
    set("Notes", QStringLiteral("Gate\r\n") + esc + QStringLiteral("@") + QString(240, QLatin1Char('n')));
    saveNoteRow(QStringLiteral("dn_"), row);
    ASSERT_EQ(run(args(QStringLiteral("d")), modals), kExitDone);
    const QByteArray bytes = ReadBytes(out());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 1 + 25 + 1) << bytes.toStdString();
    // The ó keeps its single byte in the output code page, the other accented and Greek letters
    // become plain letters, and "<&\"'>" prints as it is.
    EXPECT_EQ(lines[9].mid(5, 30), QByteArray("Lukasz Z\xF3lc <&\"'> / =Giorgos  "));
    // The CR LF after "Gate" ends that note line with its comma; the ESC is dropped, the next line
    // holds "@" and 64 n's, and the page keeps its 25 lines.
    EXPECT_EQ(lines[19], QByteArray("     Gate,\r"));
    EXPECT_EQ(lines[20], QByteArray("     @") + QByteArray(64, 'n') + "\r");
    // No NUL or ESC byte reaches the file, and no letter was replaced by a question mark.
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_FALSE(bytes.contains('?'));
}

TEST_P(KelvryTestBoth, TheStandardCollectionNotePage)
{
    saveNoteRow(QStringLiteral("cn_"), collectionRow());
    // No margins, blank paper or eject, capitals on: texts from the note row print in capitals
    // while labels and company texts do not.
    setRecord(QStringLiteral("PrnColCfg3"), "0", "0", false, false, true, out());
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("c")), modals), kExitDone);
    const QByteArray bytes = ReadBytes(out());
    const QList<QByteArray> lines = bytes.split('\n');
    // 28 page lines and the empty piece after the last CR LF; with no top margin page line n is
    // lines[n - 1].
    ASSERT_EQ(lines.size(), 28 + 1) << bytes.toStdString();
    struct At {
        int line, position;
        const char* text;
    } expected[] = {
        {8, 2, "Collect From:"},        {8, 49, "Ticket:"},      {8, 57, "1001"},
        {9, 4, "PRT01 / OTHER BUILDERS"}, {9, 51, "Date:"},      {9, 57, "Wed 24/06/2026"},
        {10, 4, "PLOT 7, CANAL WHARF, CANAL ROAD,"}, {10, 50, "Lorry:"}, {10, 57, "YK68 PTR"},
        {11, 4, "NORTHBRIDGE"},         {11, 49, "Driver:"},     {11, 57, "Sam Driver"},
        {12, 4, "NB2 4LP, 01632 960777"}, {12, 47, "Cust Ref:"}, {12, 57, "PRT01"},
        {14, 4, "ON ROAD [], SMALL LORRY"},
        {16, 4, " Skip: 6 YARD SKIP EXCH 998 / 8YD"},
        {17, 4, "Waste: :"},
        {19, 4, "Notes: BEHIND THE GATE, RING FIRST"},
        {21, 5, "Txfr: DemoSkip Unit 4 Riverside Estate, Mill Lane, Northbridge,\r"},
        {22, 11, "Westshire, NB4 7QT\r"},
        {25, 4, " Sign: .  .  .  .  .  .  .  .  .  .  ."},
        {28, 4, "Print: .  .  .  .  .  .  .  .  .  .  ."},
    };
    for (const At& a : expected)
        EXPECT_EQ(lines[a.line - 1].mid(a.position - 1, qstrlen(a.text)), QByteArray(a.text)) << "line " << a.line;
    // Blank lines here are CR alone, since the left margin is 0.
    for (int n : {1, 7, 13, 15, 23, 24, 26, 27})
        EXPECT_EQ(lines[n - 1], QByteArray("\r")) << n;
EXPECT_EQ(bytes, ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/collection.txt")));
}

TEST_P(KelvryTestBoth, WithoutACompanyRowTheCollectionNoteTakesTheGlobalWasteNumber)
{
    // No Comp row and a "#" WTxfrID row: the collection note takes its waste number from the
    // "#Global" setting, which GetNoteOpt fills by copying the "#" row.
    db().Execute(QStringLiteral("DELETE FROM Comp"));
    db().Execute(QStringLiteral("DELETE FROM Opts WHERE Form = 'WTxfrID'"));
    db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'WTxfrID', 'WT-42')"));
    saveNoteRow(QStringLiteral("cn_"), collectionRow());
    setRecord(QStringLiteral("PrnColCfg3"), "0", "0", true, false, false, out());
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("C")), modals), kExitDone);
    const QList<QByteArray> lines = ReadBytes(out()).split('\n');
    ASSERT_GE(lines.size(), 22);
    // Blank paper is on, so the header prints its Waste Stn line with the global number.
    EXPECT_EQ(lines[4].mid(45), QByteArray("Waste Stn: WT-42\r"));
    // Without a company row the transfer station reads "Unknown", and its second line stays empty.
    EXPECT_EQ(lines[20], QByteArray("    Txfr: Unknown\r"));
    EXPECT_EQ(lines[21], QByteArray("\r"));
    // The copy made for "#Global" remains in Opts after the run.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = 'WTxfrID'")).toString(),
              QStringLiteral("WT-42"));
}

TEST_P(KelvryTestBoth, TheEndCommandRunsOnTheWrittenNote)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    const QString copy = co->folder() + QStringLiteral("printed.txt");
    // The end command copies the written note; it is not waited for, so the test polls for up to a
    // minute until the copy is as long as the note.
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(),
              QStringLiteral("cp '%1' '%2'").arg(out(), copy));
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    QElapsedTimer t;
    t.start();
    while (ReadBytes(copy).size() < ReadBytes(out()).size() && t.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_FALSE(ReadBytes(out()).isEmpty());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(out()));
}

// Stations whose records name one output file (a station's record is copied from the "#" row)
// each write their own, and the end command prints the file its own station wrote.
TEST_P(KelvryTestBoth, StationsSharingAnOutputFileEachWriteTheirOwn)
{
    // Both stations' records below name one output file, and the end command names that same file.
    const QString copy = co->folder() + QStringLiteral("printed.txt");
    const QString command = QStringLiteral("cp '%1' '%2'").arg(out(QStringLiteral("shared note.txt")), copy);
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(QStringLiteral("shared note.txt")), command);
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    {
        ui::ScriptedModals modals;
        ASSERT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    }
    // Alone, the station keeps the file its record names.
    QElapsedTimer t;
    t.start();
    // Polls until the command, which runs unwaited, has made its copy.
    while (ReadBytes(copy).isEmpty() && t.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_FALSE(ReadBytes(out(QStringLiteral("shared note.txt"))).isEmpty());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(out(QStringLiteral("shared note.txt"))));
    // Removed so the second run's files and copy cannot be mistaken for the first run's.
    QFile::remove(copy);
    QFile::remove(out(QStringLiteral("shared note.txt")));

    // Once STN2's record names the same file, STN1's run writes "shared note_STN1.txt" instead,
    // the command rewritten by CommandForFile copies that file, and the shared name itself is not
    // made.
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(QStringLiteral("shared note.txt")), command,
              QStringLiteral("STN2"));
    {
        ui::ScriptedModals modals;
        ASSERT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    }
    t.restart();
    while (ReadBytes(copy).isEmpty() && t.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("shared note.txt"))));
    EXPECT_FALSE(ReadBytes(out(QStringLiteral("shared note_STN1.txt"))).isEmpty());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(out(QStringLiteral("shared note_STN1.txt"))));
}

TEST(KelvryText, TheEndCommandFollowsTheFileWritten)
{
    // A bare mention becomes the new path in single quotes, a mention quoted either way is
    // replaced the same, and a command not naming the file is unchanged.
    const QString from = QStringLiteral("/tmp/dn.txt"), to = QStringLiteral("/tmp/dn_PC1.txt");
    const struct {
        const char* command;
        const char* expected;
    } cases[] = {
        {"lp -d q -o raw /tmp/dn.txt", "lp -d q -o raw '/tmp/dn_PC1.txt'"},
        {"lp -o raw '/tmp/dn.txt' && rm \"/tmp/dn.txt\"", "lp -o raw '/tmp/dn_PC1.txt' && rm '/tmp/dn_PC1.txt'"},
        {"print-notes", "print-notes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandForFile(QLatin1String(c.command), from, to), QLatin1String(c.expected)) << c.command;
    // A target equal to the source leaves the command untouched; a target holding a quote changes
    // nothing where the file is not mentioned, and elsewhere its quote is written as '\'' inside
    // the single quotes.
    EXPECT_EQ(CommandForFile(QStringLiteral("lp /tmp/dn.txt"), from, from), QStringLiteral("lp /tmp/dn.txt"));
    EXPECT_EQ(CommandForFile(QStringLiteral("lp x"), from, QStringLiteral("/tmp/o'brien.txt")), QStringLiteral("lp x"));
    EXPECT_EQ(CommandForFile(QStringLiteral("lp /tmp/dn.txt"), from, QStringLiteral("/tmp/o'b.txt")),
              QStringLiteral("lp '/tmp/o'\\''b.txt'"));
}

// The file is replaced only where it stands as a whole path or word: a command naming the file
// by its full path, or another file whose name holds it, is left as it is.
TEST(KelvryText, TheEndCommandReplacesOnlyWholeMentionsOfTheFile)
{
    // From is a bare name and to a full path. The full path itself and names that merely hold
    // "delnote.txt" (with a prefix, a suffix or a folder before it) stay; a mention after ";", "="
    // or a quote, or before ">", counts as whole.
    const QString from = QStringLiteral("delnote.txt"), to = QStringLiteral("/srv/notes/delnote.txt");
    const struct {
        const char* command;
        const char* expected;
    } cases[] = {
        {"lp -o raw /srv/notes/delnote.txt", "lp -o raw /srv/notes/delnote.txt"},
        {"lp -o raw '/srv/notes/delnote.txt'", "lp -o raw '/srv/notes/delnote.txt'"},
        {"lp -o raw delnote.txt", "lp -o raw '/srv/notes/delnote.txt'"},
        {"lp \"delnote.txt\";rm 'delnote.txt'", "lp '/srv/notes/delnote.txt';rm '/srv/notes/delnote.txt'"},
        {"cat delnote.txt>/dev/usb/lp0", "cat '/srv/notes/delnote.txt'>/dev/usb/lp0"},
        {"lp old-delnote.txt delnote.txt.bak x/delnote.txt", "lp old-delnote.txt delnote.txt.bak x/delnote.txt"},
        {"lp --file=delnote.txt", "lp --file='/srv/notes/delnote.txt'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandForFile(QLatin1String(c.command), from, to), QLatin1String(c.expected)) << c.command;
}

// A record that keeps the output file relative to the program folder while its end command names
// the file by its full path: the command runs as written and the note is printed.
TEST_P(KelvryTestBoth, AnEndCommandNamingTheFileByItsFullPathPrintsIt)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    const QString copy = co->folder() + QStringLiteral("printed.txt");
    // The record keeps "note.txt" relative; here it is written at out(), the very path the command
    // names, and since a full path is no whole mention of the bare name, CommandForFile leaves the
    // command as written.
    setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, QStringLiteral("note.txt"),
              QStringLiteral("cp %1 '%2'").arg(out(), copy));
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    EXPECT_FALSE(ReadBytes(out()).isEmpty());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(out()));
}

// An end command that cannot run or fails at once is a failed print, said with what it wrote;
// one that is still at work after its first moments runs on and the print has succeeded.
TEST_P(KelvryTestBoth, AnEndCommandThatFailsAtOnceIsAFailedPrint)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    // The command that runs on waits for the test's word (two minutes at most), so it is at work
    // however slowly the machine runs. A script: a record's fields end at a semicolon.
    const QString go = out(QStringLiteral("go"));
    // The script makes "ended" only after "go" appears or 2400 sleeps of 0.05 s, two minutes, have
    // passed; it is a file because its loop's ";" would end the record's field.
    const QString ended = out(QStringLiteral("ended"));
    const QString runsOn = out(QStringLiteral("runs-on.sh"));
    {
        QFile script(runsOn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("i=0\nwhile [ ! -e '%1' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\ntouch '%2'\n")
                         .arg(go, ended)
                         .toUtf8());
    }
    // The failing cases expect command output in the box: cp's "cannot stat", the shell's "not
    // found" and the exit status 3; "true" ends at once with status 0, and the script is still
    // waiting when the watch ends, so both count as printed.
    const struct {
        const char* name;
        QString command;
        int status;
        const char* said; // in the error box; nullptr: no box
    } cases[] = {
        {"missing file", QStringLiteral("cp '%1' '%2'").arg(out(QStringLiteral("gone/none.txt")), out(QStringLiteral("x.txt"))),
         kExitError, "cannot stat"},
        {"no such program", QStringLiteral("no-such-print-program-7f3a %1").arg(out()), kExitError, "not found"},
        {"exit status", QStringLiteral("exit 3"), kExitError, "3"},
        {"succeeds", QStringLiteral("true"), kExitDone, nullptr},
        {"runs on", QStringLiteral("sh '%1'").arg(runsOn), kExitDone, nullptr},
    };
    for (const auto& c : cases) {
        setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, out(), c.command);
        ui::ScriptedModals modals;
        if (c.said)
            modals.expectMsg(QStringLiteral("The end command of the note failed, so the note was not printed"), ui::vbOK,
                             QStringLiteral("Error: ") + kTitle);
        EXPECT_EQ(run(args(QStringLiteral("D")), modals), c.status) << c.name;
        // "go" does not exist yet, so a missing "ended" proves RunKelvry returned while the script
        // still ran.
        EXPECT_FALSE(QFileInfo::exists(ended)) << c.name << ": the command is not waited for to its end";
        if (c.said) {
            // The expected fragment of the command's output must appear in the logged box text.
            EXPECT_TRUE(modals.log().join(QLatin1Char('\n')).contains(QLatin1String(c.said))) << c.name << modals.log().join('\n').toStdString();
        }
        // The note is written before the command starts, so a failing command still leaves it
        // behind.
        EXPECT_FALSE(ReadBytes(out()).isEmpty()) << c.name << ": the note is written all the same";
    }
    // Told to, the command that ran on goes to its end.
    QFile word(go);
    // Creating "go" lets the script finish; the test then waits up to a minute for "ended".
    ASSERT_TRUE(word.open(QIODevice::WriteOnly));
    word.close();
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(ended) && t.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(ended));
}

// The note is a new file in the program folder under its configured name, whole before the end
// command runs: a link standing at that name is replaced, so the file it led to outside stays as
// it was and a dangling one makes nothing there. A printer port or a pipe, named or led to by a
// link, still takes the note itself.
TEST_F(KelvryTest, ANoteIsNeverWrittenThroughALink)
{
    saveNoteRow(QStringLiteral("dn_"), deliveryRow());
    const QString copy = out(QStringLiteral("printed.txt"));
    auto print = [&](const QString& output, const QString& command = QString()) {
        // Kept relative to the program folder, as a new installation's records are.
        setRecord(QStringLiteral("PrnDelCfg3"), "0", "0", false, false, false, output, command);
        ui::ScriptedModals modals;
        EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitDone);
    };
    const QString command = QStringLiteral("cp '%1' '%2'").arg(out(), copy);
    // A first print with no link gives the note's bytes that each later print is compared with.
    print(QStringLiteral("note.txt"), command);
    const QByteArray note = ReadBytes(out());
    ASSERT_FALSE(note.isEmpty());

    // OutsideFiles supplies link targets outside the folder and checks afterwards that none of
    // them changed.
    testsupport::OutsideFiles outside;
    for (const auto& c : outside.cases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(copy);
        // A link now stands at the note's name; after the run the name is a plain file holding the
        // note, the end command copies it, and the link's target is as before.
        testsupport::OutsideFiles::link(c.target, out());
        print(QStringLiteral("note.txt"), command);
        EXPECT_FALSE(QFileInfo(out()).isSymLink());
        EXPECT_EQ(ReadBytes(out()), note);
        QElapsedTimer t;
        t.start();
        while (ReadBytes(copy).size() < note.size() && t.elapsed() < 60000)
            QThread::msleep(20);
        EXPECT_EQ(ReadBytes(copy), note) << "the end command prints the note in the folder";
        outside.expectUntouched();
    }
    // No hidden file whose name begins ".note.txt" is left in the folder.
    EXPECT_EQ(QDir(co->folder()).entryList({QStringLiteral(".note.txt*")}, QDir::Files | QDir::Hidden), QStringList());

    // A printer port named by the record, or by a link in the folder, is written as before.
    print(QStringLiteral("/dev/null"));
    // A device output is written into, not replaced: /dev/null is still no regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
    testsupport::OutsideFiles::link(QStringLiteral("/dev/null"), out(QStringLiteral("printer")));
    print(QStringLiteral("printer"));
    // A link in the folder leading to a device stays a link, and the run still succeeds.
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("printer"))).isSymLink());

    // A pipe a spooler reads gets the whole note.
    ASSERT_EQ(::mkfifo(QFile::encodeName(out(QStringLiteral("spool"))).constData(), 0600), 0);
    // The reader opens the pipe on its own thread; waiting for its promise before printing makes
    // sure a reader is there when kelvry writes.
    std::promise<void> reading;
    auto spooled = std::async(std::launch::async, ReadPipe, out(QStringLiteral("spool")), &reading);
    reading.get_future().wait();
    print(QStringLiteral("spool"));
    // The reader gets the whole note, read until kelvry closes its end.
    EXPECT_EQ(spooled.get(), note);
    // One nobody reads is a failed print at once, not a wait.
    ui::ScriptedModals modals;
    // The reader has finished, so writing to the pipe fails at once with "no program reads"
    // instead of waiting for one.
    modals.expectMsg(QStringLiteral("The output file %1 cannot be written: no program reads").arg(out(QStringLiteral("spool"))), ui::vbOK,
                     QStringLiteral("Error: ") + kTitle);
    EXPECT_EQ(run(args(QStringLiteral("D")), modals), kExitError);
}

// Site PLRN01's delivery note keeps every text at its print position whatever the left margin;
// capitals touch only the note row's texts.
TEST_P(KelvryTestBoth, ThePlrn01DeliveryNotePage)
{
    auto row = deliveryRow();
    // PLRN01's delivery layout reads a SkipDesc column the standard row lacks.
    row.emplace_back(QStringLiteral("SkipDesc"), QStringLiteral("6 Yard Builders Skip"));
    saveNoteRow(QStringLiteral("dn_"), row);
    struct At {
        int line, position;
        const char* text;
        // With capitals on these are compared upper-cased; labels, dates and amounts are not.
        bool fromRow; // upper-cased with capitals on
    } expected[] = {
        {7, 7, "Deliver To:\r", false},
        {8, 13, "Site Office / Other Builders", true}, {8, 55, "Invoice No: ", false}, {8, 67, "1001", true},
        {9, 13, "Plot 7, Canal Wharf, Canal Road,", true}, {9, 61, "Date: ", false}, {9, 67, "Mon 01/06/2026", false},
        {10, 13, "Northbridge, Westshire, a long way out", true}, {10, 55, "Deliver On: ", false}, {10, 67, "Wed 10/06/2026", false},
        {11, 13, "NB2 4LP, 01632 960777, 07700 900777", true}, {11, 61, "Time: ", false}, {11, 67, "am", true},
        {12, 60, "Lorry: ", false}, {12, 67, "WX19 KLM", true},
        {13, 7, "Skip: ", false}, {13, 13, "6 Yard Builders Skip, Account, Paid, Cash", true},
        {13, 59, "Driver: ", false}, {13, 67, "Joe Bloggs", true},
        {14, 57, "Cust Ref: ", false}, {14, 67, "PRT01", true},
        {15, 19, "On Road [P-77], NB 12", true},
        {17, 45, "6 Yard Builders Skip: ", true}, {17, 67, "  205.00", false},
        {18, 48, "Mattress disposal: ", true}, {18, 67, "   25.00", false},
        {19, 62, "Net: ", false}, {19, 67, "  230.00", false},
        {20, 62, "VAT: ", false}, {20, 67, "   46.00", false},
        {21, 60, "Total: ", false}, {21, 67, "  276.00", false},
    };
    // Company header texts, printed only on blank paper; without it those positions lie past the
    // end of their lines, so mid gives an empty array.
    const At header[] = {
        {1, 19, "Demo Skip Hire Ltd", false}, {1, 63, "Tel: 01632 960100", false},
        {2, 63, "Fax:", false}, {3, 56, "VAT Reg No:", false}, {4, 56, "Co. Reg No:", false},
        {5, 57, "Waste Stn:", false}, {6, 54, "Waste Permit:", false},
    };
    struct Case {
        int top, left;
        bool blank, eject, caps;
        const char* file; // expected bytes, or nullptr
    } cases[] = {
        {1, 6, true, true, false, "plrn01_delivery.txt"},
        {0, 0, false, false, true, nullptr},
        {2, 3, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        setRecord(QStringLiteral("PrnDelCfg3"), QString::number(c.top), QString::number(c.left), c.blank, c.eject, c.caps, out());
        ui::ScriptedModals modals;
        ASSERT_EQ(run(args(QStringLiteral("d"), QStringLiteral("plrn01")), modals), kExitDone);
        const QByteArray bytes = ReadBytes(out());
        // Drops the top margin lines, so page line n is lines[n - 1] in every case.
        const QList<QByteArray> lines = bytes.split('\n').mid(c.top);
        ASSERT_EQ(lines.size(), 21 + 1) << bytes.toStdString(); // page lines 1 to 21, nothing after
        for (const At& a : expected) {
            const QByteArray text = c.caps && a.fromRow ? QByteArray(a.text).toUpper() : QByteArray(a.text);
            EXPECT_EQ(lines[a.line - 1].mid(a.position - 1, text.size()), text) << "line " << a.line;
        }
        for (const At& a : header)
            EXPECT_EQ(lines[a.line - 1].mid(a.position - 1, qstrlen(a.text)), c.blank ? QByteArray(a.text) : QByteArray())
                << "line " << a.line;
        EXPECT_EQ(lines[15], QByteArray(c.left, ' ') + "\r"); // line 16 stays blank
        // With eject on, the form feed follows the total after left + 8 spaces, 14 with left
        // margin 6; with it off the line ends at the total's CR.
        const QByteArray totalEnd = c.eject ? QByteArray(c.left + 82 - 74, ' ') + "\x0c\r" : QByteArray("\r");
        EXPECT_TRUE(lines[20].endsWith("  276.00" + totalEnd)) << lines[20].toStdString();
        if (c.file) {
            EXPECT_EQ(bytes, ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/") + QLatin1String(c.file)));
        }
    }
}

// The PLRN01 delivery note's variations: customer lines moving up, free text, blank amounts, a
// total wider than its column and a left margin it has no room for.
TEST_P(KelvryTestBoth, ThePlrn01DeliveryNoteVariations)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> changes;
        QString left;
        std::vector<std::pair<int, QByteArray>> lines; // page line, whole text from print position 1
        // Defaults to kExitDone; only the margin case expects the error box.
        int status = kExitDone;
    } cases[] = {
        {"no name or company",
         {{"Name", ""}, {"Company", ""}},
         "0",
         {{8, QByteArray(12, ' ') + "Plot 7, Canal Wharf, Canal Road," + QByteArray(10, ' ') + "Invoice No: 1001\r"},
          {10, QByteArray(12, ' ') + "NB2 4LP, 01632 960777, 07700 900777" + QByteArray(7, ' ') + "Deliver On: Wed 10/06/2026\r"},
          {11, QByteArray(60, ' ') + "Time: am\r"}}},
        {"company alone", {{"Name", ""}}, "0", {{8, QByteArray(12, ' ') + " / Other Builders" + QByteArray(25, ' ') + "Invoice No: 1001\r"}}},
        {"free text, blank amounts",
         {{"FreeText", "See attached"}, {"OrderNet", ""}, {"OrderVAT", ""}},
         "2",
         {{17, QByteArray(61, ' ') + "Net:\r"}, {18, QByteArray(61, ' ') + "VAT:\r"}, {19, QByteArray(59, ' ') + "Total:     0.00\r"}}},
        {"wide total shown whole",
         {{"FreeText", "x"}, {"OrderNet", "1234567.5"}, {"OrderVAT", "0"}},
         "0",
         {{19, QByteArray(59, ' ') + "Total: 1234567.50\r"}}},
        {"margin too wide", {}, "7", {}, kExitError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = deliveryRow();
        for (const auto& [name, value] : c.changes)
            for (auto& field : row)
                if (field.first == name)
                    field.second = value;
        saveNoteRow(QStringLiteral("dn_"), row);
        // Removed first, so the refused case can show it wrote no file.
        QFile::remove(out());
        setRecord(QStringLiteral("PrnDelCfg3"), "0", c.left, false, false, false, out());
        ui::ScriptedModals modals;
        if (c.status == kExitError)
            modals.expectMsg(QStringLiteral("The left margin 7 of the print setting PrnDelCfg3 must lie between 0 and 6"), ui::vbOK,
                             "Error: " + kTitle);
        ASSERT_EQ(run(args(QStringLiteral("D"), QStringLiteral("PLRN01")), modals), c.status);
        // For the refused case ReadBytes returns an empty array and the case lists no lines to
        // check.
        const QList<QByteArray> lines = ReadBytes(out()).split('\n');
        if (c.status == kExitError) {
            EXPECT_FALSE(QFileInfo::exists(out()));
        }
        for (const auto& [line, text] : c.lines) {
            ASSERT_GE(lines.size(), line);
            EXPECT_EQ(lines[line - 1], text) << "line " << line;
        }
    }
}

// Site PLRN01's collection note: the customer block keeps its print positions whatever the left
// margin, the header and the right-hand fields move with it, the eject has a line of its own.
TEST_P(KelvryTestBoth, ThePlrn01CollectionNotePage)
{
    saveNoteRow(QStringLiteral("cn_"), collectionRow());
    struct At {
        int line, position; // position from 1; with moves, plus the left margin
        const char* text;
        bool moves, fromRow;
    } expected[] = {
        {8, 10, "Ticket: ", false, false}, {8, 18, "PRT01 / Other Builders Exch 998 / 8yd", false, true},
        {9, 12, "Cust: ", false, false}, {9, 18, "Plot 7, Canal Wharf, Canal Road,", false, true},
        {10, 18, "Northbridge, NB2 4LP, 01632 960777\r", false, true},
        {11, 62, "SITE\r", true, false},
        {12, 18, "On Road [], Small Lorry", false, true}, {12, 57, "DemoSkip\r", true, false},
        {14, 49, "Lorry: ", true, false}, {14, 56, "YK68 PTR\r", true, true},
        {15, 50, "Skip: ", true, false}, {15, 56, "6 Yard Skip\r", true, true},
        {21, 7, "Trns Stat: X\r", false, false},
        {22, 7, "Land Fill:\r", false, false},
        {24, 7, "Disp Site: DemoSkip Unit 4 Riverside Estate, Mill Lane, Northbridge, Westshire, NB4 7QT\r", false, false},
        {25, 6, "Txfr St No: ", false, false},
        {27, 18, ":\r", false, false},
        {28, 18, "Behind the gate; Ring first\r", false, true},
    };
    // Left margin 5 with blank paper and eject, compared with the stored page; then top margin 1,
    // left margin 0 and capitals, without blank paper or eject.
    struct Case {
        int top, left;
        bool blank, eject, caps;
        const char* file;
    } cases[] = {
        {0, 5, true, true, false, "plrn01_collection.txt"},
        {1, 0, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        setRecord(QStringLiteral("PrnColCfg3"), QString::number(c.top), QString::number(c.left), c.blank, c.eject, c.caps, out());
        ui::ScriptedModals modals;
        // "Plrn01" shows the site code is matched whatever its case.
        ASSERT_EQ(run(args(QStringLiteral("c"), QStringLiteral("Plrn01")), modals), kExitDone);
        const QByteArray bytes = ReadBytes(out());
        const QList<QByteArray> lines = bytes.split('\n').mid(c.top);
        // 28 page lines, the eject's own line and the empty piece after its CR LF, once the top
        // margin is dropped.
        ASSERT_EQ(lines.size(), 28 + 1 + 1) << bytes.toStdString(); // page lines, the eject's own line
        for (const At& a : expected) {
            const QByteArray text = c.caps && a.fromRow ? QByteArray(a.text).toUpper() : QByteArray(a.text);
            const int position = a.position + (a.moves ? c.left : 0);
            EXPECT_EQ(lines[a.line - 1].mid(position - 1, text.size()), text) << "line " << a.line;
        }
        if (c.blank) {
            // The company name starts at print position left + 2 and the Waste Stn label at left +
            // 46: the header moves with the margin.
            EXPECT_EQ(lines[0].mid(c.left + 1, 19), QByteArray("Demo Skip Hire Ltd "));
            EXPECT_EQ(lines[4].mid(c.left + 45, 11), QByteArray("Waste Stn: "));
        } else {
            for (int n = 1; n <= 6; ++n)
                EXPECT_EQ(lines[n - 1], QByteArray(c.left, ' ') + "\r") << n;
        }
        // Blank page lines carry only the left margin.
        for (int n : {7, 13, 16, 17, 18, 19, 20, 23, 26})
            EXPECT_EQ(lines[n - 1], QByteArray(c.left, ' ') + "\r") << n;
        // The eject's own line is there either way: form feed and CR when on, CR alone when off,
        // with no margin on it.
        EXPECT_EQ(lines[28], c.eject ? QByteArray("\x0c\r") : QByteArray("\r"));
        EXPECT_EQ(lines[29], QByteArray());
        if (c.file) {
            EXPECT_EQ(bytes, ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/") + QLatin1String(c.file)));
        }
    }
}

TEST_P(KelvryTestBoth, ThePlrn01CollectionNoteWithoutACompanyRow)
{
    db().Execute(QStringLiteral("DELETE FROM Comp"));
    db().Execute(QStringLiteral("DELETE FROM Opts WHERE Form = 'WTxfrID'"));
    db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'WTxfrID', 'WT-42')"));
    auto row = collectionRow();
    // Company and Exch are cleared, so the Ticket line shows the customer alone, with no " / "
    // separator.
    for (auto& field : row)
        if (field.first == QLatin1String("Company") || field.first == QLatin1String("Exch"))
            field.second.clear();
    saveNoteRow(QStringLiteral("cn_"), row);
    setRecord(QStringLiteral("PrnColCfg3"), "0", "0", true, false, false, out());
    ui::ScriptedModals modals;
    ASSERT_EQ(run(args(QStringLiteral("C"), QStringLiteral("PLRN01")), modals), kExitDone);
    const QList<QByteArray> lines = ReadBytes(out()).split('\n');
    // 28 page lines, the eject's line written though the eject is off, and the empty piece after
    // it.
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[4].mid(45), QByteArray("Waste Stn: WT-42\r"));
    EXPECT_EQ(lines[7], QByteArray("         Ticket: PRT01\r"));
    // Where the company's short name stood, "Unknown"; the disposal site reads Unknown too, while
    // the transfer number comes from the global WTxfrID.
    EXPECT_EQ(lines[11].mid(56), QByteArray("Unknown\r"));
    EXPECT_EQ(lines[23], QByteArray("      Disp Site: Unknown\r"));
    EXPECT_EQ(lines[24], QByteArray("     Txfr St No: WT-42\r"));
}

using testsupport::Sized;

// Every field of every note kind filled to its column's size (the company row too): a value
// longer than the room left before the next item on its line is cut there, so every label and
// value placed after it stands whole at its own place. The pages are kept byte for byte.
TEST_P(KelvryTestBoth, ValuesLongerThanTheirRoomNeverOverwriteTheNextItem)
{
    // The company row filled to its column sizes, so the header values are longer than the room
    // before the next label.
    db().Execute(QStringLiteral("UPDATE Comp SET Company = ?, Address1 = ?, Address2 = ?, Address3 = ?, Address4 = ?, "
                                "PostCode = ?, Telephone = ?, Fax = ?, VATRegNo = ?, CoRegNo = ?, WTxfrID = ?, "
                                "WMgmtPermit = ?, ShortName = ?"),
                 {Sized("Company", 100), Sized("Address1", 60), Sized("Address2", 60), Sized("Address3", 60),
                  Sized("Address4", 60), Sized("PC", 10), Sized("Tel", 20), Sized("Fax", 20), Sized("VAT", 20),
                  Sized("CoReg", 20), Sized("WTxfr", 20), Sized("Permit", 20), Sized("Short", 50)});
    // A name with &, quotes and angle brackets, which print as they are.
    const QString name = QStringLiteral("Smith & Sons \"Quality\" <Builders> Northbridge Yard");
    // The item amounts add up to OrderNet: 123456789012.50 + 25 + 1.50 = 123456789039.00; with
    // OrderVAT 24691357807.80 the Total printed is 148148146846.80, wider than its column and
    // shown whole.
    const std::vector<std::pair<QString, QString>> delivery = {
        {"Name", name},
        {"Company", Sized("Company", 50)},
        {"Address", Sized("Address", 255)},
        {"PostCode", Sized("PC", 10)},
        {"Telephone", Sized("Tel", 20)},
        {"Mobile", Sized("Mob", 20)},
        {"Paid", Sized("Paid", 10)},
        {"OnRoad", Sized("OnRoad", 20)},
        {"OnRdPermit", Sized("Permit", 15)},
        {"SmallLorry", Sized("Small", 20)},
        {"Account", Sized("Account", 20)},
        {"Skip", Sized("Skip", 10)},
        {"SkipDesc", Sized("SkipDesc", 50)},
        {"Serial", Sized("Serial", 20)},
        {"PaymentTy", Sized("PayType", 50)},
        {"Exch", Sized("Exch", 80)},
        {"WasteRef", Sized("Ref", 50)},
        {"WasteDesc", Sized("Waste", 255)},
        {"Notes", Sized("Notes", 255)},
        {"Ticket", Sized("9", 20)},
        {"TicketDate", "15/12/2026"},
        {"Date", "16/12/2026"},
        {"Time", Sized("Time", 20)},
        {"Registration", Sized("Reg", 20)},
        {"Driver", Sized("Driver", 50)},
        {"Customer", Sized("Cust", 10)},
        {"FreeText", ""},
        {"Item1", Sized("Item1", 150)},
        {"Item1Net", "123456789012.5"},
        {"Item2", Sized("Item2", 54)},
        {"Item2Net", "25"},
        {"Item3", Sized("Item3", 40)},
        {"Item3Net", "1.5"},
        {"Item4", ""},
        {"Item4Net", ""},
        {"OrderNet", "123456789039.00"},
        {"OrderVAT", "24691357807.80"},
        {"DeliveryA2Z", Sized("A2Z", 50)},
    };
    const std::vector<std::pair<QString, QString>> collection = {
        {"Customer", Sized("Cust", 10)},
        {"Company", name},
        {"Address", Sized("Address", 255)},
        {"PostCode", Sized("PC", 10)},
        {"Telephone", Sized("Tel", 20)},
        {"Mobile", Sized("Mob", 20)},
        {"OnRoad", Sized("OnRoad", 20)},
        {"OnRdPermit", Sized("Permit", 15)},
        {"SmallLorry", Sized("Small", 20)},
        {"Description", Sized("Description", 50)},
        {"Exch", Sized("Exch", 80)},
        {"WasteRef", Sized("Ref", 50)},
        {"WasteDesc", Sized("Waste", 255)},
        {"Notes", Sized("Notes", 255)},
        {"Ticket", Sized("9", 20)},
        {"Date", "15/12/2026"},
        {"Registration", Sized("Reg", 20)},
        {"Driver", Sized("Driver", 50)},
    };
    struct At {
        int line, position; // print position from 1
        const char* text;
    };
    struct Case {
        const char* document;
        const char* site;
        const char* key;
        const char* prefix;
        const char* left;
        const std::vector<std::pair<QString, QString>>* row;
        const char* expected;
        // The items are checked before the whole page, so a failure names the label or value that
        // was overrun.
        std::vector<At> items; // the labels and values a longer text before them would run into
    } cases[] = {
        {"D", "SITE01", "PrnDelCfg3", "dn_", "2", &delivery, "long_delivery.txt",
         {{1, 54, "Tel: Tel Tel Tel Tel Tel"}, {2, 54, "Fax: "}, {3, 47, "VAT Reg No: "}, {4, 47, "Co. Reg No: "},
          {5, 48, "Waste Stn: "}, {6, 45, "Waste Permit: "}, {8, 47, "Invoice No: 9 9 9"}, {9, 53, "Date: Tue 15/12/2026"},
          {10, 47, "Deliver On: Wed 16/12/2026"}, {11, 53, "Time: Time"}, {12, 52, "Lorry: Reg"}, {13, 51, "Driver: Driver"},
          {14, 49, "Cust Ref: Cust"}, {21, 59, "123456789012.50"}, {22, 3, "Item2"}, {22, 57, ":    25.00"},
          {23, 59, "    1.50"},
          {24, 54, "Net: 123456789039.00"}, {25, 54, "VAT: 24691357807.80"}, {26, 52, "Total: 148148146846.80"}}},
        {"C", "SITE01", "PrnColCfg3", "cn_", "2", &collection, "long_collection.txt",
         {{1, 54, "Tel: "}, {3, 47, "VAT Reg No: "}, {5, 48, "Waste Stn: "}, {8, 51, "Ticket: 9 9 9"},
          {9, 53, "Date: Tue 15/12/2026"}, {10, 52, "Lorry: Reg"}, {11, 51, "Driver: Driver"}, {12, 49, "Cust Ref: Cust"}}},
        {"D", "PLRN01", "PrnDelCfg3", "dn_", "3", &delivery, "long_plrn01_delivery.txt",
         {{1, 63, "Tel: Tel"}, {2, 63, "Fax: Fax"}, {3, 56, "VAT Reg No: VAT"}, {4, 56, "Co. Reg No: CoReg"},
          {5, 57, "Waste Stn: WTxfr"}, {6, 54, "Waste Permit: Permit"}, {8, 55, "Invoice No: 9 9"}, {9, 61, "Date: Tue 15/12/2026"},
          {10, 55, "Deliver On: Wed 16/12/2026"}, {11, 61, "Time: Time"}, {12, 60, "Lorry: Reg"}, {13, 59, "Driver: Driver"},
          {14, 57, "Cust Ref: Cust"}, {17, 66, " 123456789012.50"}, {18, 67, "   25.00"}, {19, 67, "    1.50"}}},
        {"C", "PLRN01", "PrnColCfg3", "cn_", "3", &collection, "long_plrn01_collection.txt",
         {{1, 55, "Tel: Tel"}, {11, 65, "SITE"}, {12, 60, "Short"}, {14, 52, "Lorry: Reg"}, {15, 53, "Skip: Description"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        saveNoteRow(QLatin1String(c.prefix), *c.row);
        // Blank paper on so the company header prints; top margin 0 so page line n is lines[n -
        // 1]; the left margin comes from the case.
        setRecord(QLatin1String(c.key), "0", QLatin1String(c.left), true, false, false, out());
        ui::ScriptedModals modals;
        ASSERT_EQ(run(args(QLatin1String(c.document), QLatin1String(c.site)), modals), kExitDone);
        const QByteArray bytes = ReadBytes(out());
        const QList<QByteArray> lines = bytes.split('\n');
        for (const At& a : c.items) {
            ASSERT_GE(lines.size(), a.line);
            EXPECT_EQ(lines[a.line - 1].mid(a.position - 1, qstrlen(a.text)), QByteArray(a.text))
                << "line " << a.line << ": " << lines[a.line - 1].toStdString();
        }
        const QByteArray expected = ReadBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/") + QLatin1String(c.expected));
        // On a mismatch the page printed is saved as the expected file's name plus ".actual" in
        // the temporary folder, which the failure message names.
        if (bytes != expected) {
            QFile actual(QDir::temp().filePath(QLatin1String(c.expected) + QStringLiteral(".actual")));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(bytes);
        }
        EXPECT_EQ(bytes, expected) << "the page printed is in " << c.expected << ".actual of the temporary folder";
    }
}
