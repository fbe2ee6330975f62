// Printing a ticket's notes in the station's print mode: the report file, the text template
// with its end command, and the note-printing program, with what each does when a ticket, a
// file or a printer is missing or the note cannot be written.
#include "core/formhelpers.h"
#include "core/reports.h"
#include "core/settings.h"
#include "printing/dispatch.h"
#include "printing/printdb.h"
#include "printing_fixture.h"
#include "sys/system.h"
#include "testsupport/linkedfiles.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace printing;

namespace {

class DispatchTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        core::gSiteCode = QStringLiteral("SITE01");
        m_previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched << l;
            return true;
        });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previousHook);
        SetNoteReaderWait(20000);
        SetNoteProgramWatch(5000);
        PrintingTest::TearDown();
    }

    // A station record of 13 fields with the given ones set.
    void setRecord(const char* key, std::initializer_list<std::pair<int, QString>> fields)
    {
        QStringList f(kNoteRecordFields);
        for (const auto& [n, value] : fields)
            f[n] = value;
        core::SetOpt(QStringLiteral("STN1"), QString::fromLatin1(key), JoinRecord(f.mid(0, kNoteRecordFields - 1)));
    }
    void setMode(const QString& mode) { core::SetOpt(QStringLiteral("STN1"), QString::fromLatin1(kPrintMode), mode); }

    // An executable file that stands for the note-printing program.
    QString program(const QString& name, const QByteArray& script = "#!/bin/sh\nexit 0\n")
    {
        const QString path = file(name);
        writeBytes(path, script);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString noteTicket(const QString& table)
    {
        auto misc = db::Database::Open(co->miscPath());
        QString ticket;
        if (misc->TableDefs().Find(table))
            if (auto row = misc->Row(QStringLiteral("SELECT * FROM ") + table))
                ticket = row->Text(QStringLiteral("Ticket"));
        misc->Close();
        return ticket;
    }

    QString page(const QString& path) { return vb::FromCp1252(readBytes(path)); }

    QList<sys::Launch> launched;

private:
    sys::LaunchHook m_previousHook;
};

// Records holding paths relative to the program folder (as a new installation's do) print into
// the program folder the station runs from, wherever it has been copied or moved to.
using DispatchTestBoth = testsupport::OnBothBackends<DispatchTest>;
CV_BOTH_BACKENDS(DispatchTestBoth);

TEST_P(DispatchTestBoth, RelativePathsOfARecordAreThoseOfTheProgramFolder)
{
    const int32_t ticket = saveOrder();
    setMode(QStringLiteral("T"));
    setRecord("PrnDelCfg2", {{kCfgTemplate, QStringLiteral("Layouts/Delivery.lyt")}, {kCfgOutputFile, QStringLiteral("out/delivery.txt")}});
    setRecord("PrnColCfg2", {{kCfgTemplate, QStringLiteral("Layouts/Collection.lyt")}, {kCfgOutputFile, QString()}});
    for (const QString& folder : {core::gAppPath, file(QStringLiteral("moved/"))}) {
        SCOPED_TRACE(folder.toStdString());
        core::gAppPath = folder;
        printing::InstallLayouts(folder + QStringLiteral("Layouts"));
        QDir().mkpath(folder + QStringLiteral("out"));
        ui::ScriptedModals modals;
        EXPECT_TRUE(PrintTicket(place(), ticket, QStringLiteral("D")));
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_TRUE(page(folder + QStringLiteral("out/delivery.txt")).contains(QString::number(ticket)));
    }
}

// A record naming a relative output file that another station's record names too: the
// station writes its own file in the program folder and its end command is given that file.
TEST_P(DispatchTestBoth, ASharedRelativeOutputFileBecomesTheStationsOwnInTheProgramFolder)
{
    const int32_t ticket = saveOrder();
    setMode(QStringLiteral("T"));
    const QString folder = file(QStringLiteral("prog/"));
    core::gAppPath = folder;
    printing::InstallLayouts(folder + QStringLiteral("Layouts"));
    QDir().mkpath(folder + QStringLiteral("out"));
    setRecord("PrnDelCfg2", {{kCfgTemplate, QStringLiteral("Layouts/Delivery.lyt")},
                             {kCfgOutputFile, QStringLiteral("out/delivery.txt")},
                             {kCfgEndCommand, QStringLiteral("lp -o raw out/delivery.txt")}});
    QStringList other(kNoteRecordFields - 1);
    other[kCfgOutputFile] = QStringLiteral("out/delivery.txt");
    core::SetOpt(QStringLiteral("STN2"), QStringLiteral("PrnDelCfg2"), JoinRecord(other));

    ui::ScriptedModals modals;
    EXPECT_TRUE(PrintTicket(place(), ticket, QStringLiteral("D")));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    const QString own = folder + QStringLiteral("out/delivery_STN1.txt");
    EXPECT_TRUE(page(own).contains(QString::number(ticket)));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("out/delivery.txt")));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].program, QStringLiteral("lp"));
    EXPECT_EQ(launched[0].arguments, (QStringList{"-o", "raw", own}));
}

// A template note is a new file in the program folder under its configured name, whole when
// its end command starts: a link standing at that name is replaced, so the file it led to
// outside stays as it was and a dangling one makes nothing there.
TEST_F(DispatchTest, ATemplateNoteIsNeverWrittenThroughALink)
{
    const int32_t ticket = saveOrder();
    setMode(QStringLiteral("T"));
    setRecord("PrnDelCfg2", {{kCfgTemplate, QStringLiteral("Layouts/Delivery.lyt")},
                             {kCfgOutputFile, QStringLiteral("delivery.txt")},
                             {kCfgEndCommand, QStringLiteral("lp -o raw delivery.txt")}});
    const QString note = file(QStringLiteral("delivery.txt"));
    QByteArray atLaunch;
    const sys::LaunchHook before = sys::SetLaunchHook([&](const sys::Launch&) {
        atLaunch = readBytes(note);
        return true;
    });
    const auto restore = qScopeGuard([&] { sys::SetLaunchHook(before); });
    auto print = [&] {
        ui::ScriptedModals modals;
        EXPECT_TRUE(PrintTicket(place(), ticket, QStringLiteral("D")));
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    };
    print();
    const QByteArray page = readBytes(note);
    ASSERT_TRUE(vb::FromCp1252(page).contains(QString::number(ticket)));

    testsupport::OutsideFiles outside;
    for (const auto& c : outside.cases()) {
        SCOPED_TRACE(c.name);
        atLaunch.clear();
        testsupport::OutsideFiles::link(c.target, note);
        print();
        EXPECT_FALSE(QFileInfo(note).isSymLink());
        EXPECT_EQ(readBytes(note), page);
        EXPECT_EQ(atLaunch, page) << "the end command starts on the note in the folder";
        outside.expectUntouched();
    }
    EXPECT_EQ(QDir(co->folder()).entryList({QStringLiteral(".delivery.txt*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_P(DispatchTestBoth, TemplateModeMergesEachNoteAndStartsItsEndCommandWithoutAShell)
{
    const int32_t ticket = saveOrder();
    setMode(QStringLiteral("T"));
    const QString folder = file(QStringLiteral("out put/"));
    QDir().mkpath(folder);
    setRecord("PrnDelCfg2", {{kCfgTemplate, layouts() + QStringLiteral("Delivery.lyt")},
                             {kCfgOutputFile, folder + QStringLiteral("delivery.txt")},
                             {kCfgEndCommand, QStringLiteral("lp -d notes -o raw \"") + folder + QStringLiteral("delivery.txt\"")}});
    setRecord("PrnColCfg2", {{kCfgTemplate, layouts() + QStringLiteral("Collection.lyt")},
                             {kCfgOutputFile, folder + QStringLiteral("collection.txt")},
                             {kCfgEndCommand, QStringLiteral("notify-print $HOME")}});

    ui::ScriptedModals modals;
    EXPECT_TRUE(PrintTicket(place(), ticket, QStringLiteral("B")));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();

    // Both pages written, delivery first, each from its own template, with the order on it.
    const QString delivery = page(folder + QStringLiteral("delivery.txt"));
    const QString collection = page(folder + QStringLiteral("collection.txt"));
    for (const QString& p : {delivery, collection}) {
        EXPECT_TRUE(p.contains(QString::number(ticket))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Canal Wharf"))) << p.toStdString();
    }
    EXPECT_NE(delivery, collection);
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[0].kind, sys::Launch::Program);
    EXPECT_EQ(launched[0].program, QStringLiteral("lp"));
    EXPECT_EQ(launched[0].arguments, (QStringList{"-d", "notes", "-o", "raw", folder + "delivery.txt"}));
    // Nothing is replaced and no shell is put in between.
    EXPECT_EQ(launched[1].program, QStringLiteral("notify-print"));
    EXPECT_EQ(launched[1].arguments, QStringList{"$HOME"});
    // The note tables were refilled on the way.
    EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString::number(ticket));
    EXPECT_EQ(noteTicket(QStringLiteral("cn_STN1")), QString::number(ticket));

    // A missing template is reported by the template reader; its note is skipped, never merged
    // with the template read before, and the other note still prints.
    launched.clear();
    QFile::remove(folder + QStringLiteral("delivery.txt"));
    setRecord("PrnDelCfg2", {{kCfgTemplate, layouts() + QStringLiteral("Gone.lyt")}, {kCfgOutputFile, folder + QStringLiteral("delivery.txt")}});
    modals.expectMsg(QStringLiteral("Can not find Template File"));
    EXPECT_FALSE(PrintTicket(place(), ticket, QStringLiteral("B")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("delivery.txt")));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].program, QStringLiteral("notify-print"));

    // Ticket data that cannot be compiled: told, nothing written, no end command.
    launched.clear();
    QFile::remove(folder + QStringLiteral("collection.txt"));
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->TableDefs().Delete(QStringLiteral("tmp_ticketdata"));
        misc->TableDefs().Delete(QStringLiteral("str_ticketdata"));
        misc->Close();
    }
    modals.expectMsg(QStringLiteral("Error: Compilation of data failed. Please contact your system administrator."));
    EXPECT_FALSE(PrintTicket(place(), ticket, QStringLiteral("C")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("collection.txt")));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_P(DispatchTestBoth, ExternalModeFillsTheNoteTableThenStartsTheProgramOncePerNote)
{
    const int32_t ticket = saveOrder();
    const QString kelvry = program(QStringLiteral("kelvry"));
    // A station without a print mode prints through the note-printing program.
    db().Execute(QStringLiteral("DELETE FROM Opts WHERE Form = 'PrintMode'"));
    setRecord("PrnDelCfg3", {{kCfgProgram, kelvry}, {kCfgCopies, QStringLiteral("3")}});
    setRecord("PrnColCfg3", {{kCfgProgram, kelvry}});

    ui::ScriptedModals modals;
    EXPECT_TRUE(PrintTicket(place(), ticket, QStringLiteral("B")));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    ASSERT_EQ(launched.size(), 2); // once per note, whatever the copies
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(launched[i].program, kelvry);
        EXPECT_EQ(launched[i].arguments, QStringList{co->folder() + (i == 0 ? ";STN1;D;SITE01" : ";STN1;C;SITE01")});
    }
    EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString::number(ticket));
    EXPECT_EQ(noteTicket(QStringLiteral("cn_STN1")), QString::number(ticket));

    // A collection program that is not there: the delivery note is started, the collection
    // note's table is refilled and the user told where to set the program.
    launched.clear();
    const int32_t second = saveOrder();
    setRecord("PrnColCfg3", {{kCfgProgram, file(QStringLiteral("nowhere/kelvry"))}});
    modals.expectMsg(QStringLiteral("Please set location of printing program in\r\nSettings, Printing Options"), ui::vbOK,
                     QStringLiteral("Corvane: Print Collection Note"), ui::vbExclamation);
    EXPECT_FALSE(PrintTicket(place(), second, QStringLiteral("B")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].arguments, QStringList{co->folder() + ";STN1;D;SITE01"});
    EXPECT_EQ(noteTicket(QStringLiteral("cn_STN1")), QString::number(second));
}

// What prints the note is watched for its first moments: a note-printing program or an end command
// that ends with an error then is a failed print, said with what it wrote; one still at work
// then is left to print.
TEST_P(DispatchTestBoth, AProgramOrEndCommandThatFailsAtOnceIsAFailedPrint)
{
    sys::SetLaunchHook(nullptr); // real processes
    const int32_t ticket = saveOrder();
    const QString folder = file(QStringLiteral("out/"));
    QDir().mkpath(folder);
    // The program that runs on waits for the test's word (two minutes at most), so it is still at
    // work when its watch ends however slowly the machine runs; those that end are watched until
    // they do (a minute only a hang reaches).
    const QString go = folder + QStringLiteral("go");
    const QString ended = folder + QStringLiteral("ended");
    const QByteArray runsOn = "#!/bin/sh\ni=0\nwhile [ ! -e '" + go.toUtf8() + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\ntouch '" +
                              ended.toUtf8() + "'\n";
    const struct {
        const char* name;
        QString mode;
        QByteArray program; // the note-printing program's script (external mode)
        QString endCommand; // the template's end command (template mode)
        const char* said; // in the box; nullptr: printed, no box
        int watchMs = 60000;
    } cases[] = {
        {"program fails", "S", "#!/bin/sh\necho 'The end command of the note failed' >&2\nexit 2\n", QString(),
         "did not print the delivery note of ticket"},
        {"program prints", "S", "#!/bin/sh\nexit 0\n", QString(), nullptr},
        {"program runs on", "S", runsOn, QString(), nullptr, 300},
        {"command fails", "T", QByteArray(), QStringLiteral("cp %1gone.txt %1copy.txt").arg(folder),
         "The end command of this station's delivery note failed, so the note was not printed"},
        {"command prints", "T", QByteArray(), QStringLiteral("cp %1delivery.txt %1copy.txt").arg(folder), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        setRecord("PrnDelCfg3", {{kCfgProgram, program(QStringLiteral("kelvry"), c.program)}});
        setRecord("PrnDelCfg2", {{kCfgTemplate, layouts() + QStringLiteral("Delivery.lyt")},
                                 {kCfgOutputFile, folder + QStringLiteral("delivery.txt")},
                                 {kCfgEndCommand, c.endCommand}});
        SetNoteProgramWatch(c.watchMs);
        ui::ScriptedModals modals;
        if (c.said)
            modals.expectMsg(QLatin1String(c.said));
        EXPECT_EQ(PrintTicket(place(), ticket, QStringLiteral("D")), c.said == nullptr);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        if (c.watchMs < 60000) {
            // The print did not wait for the program's end; told to, the program ends.
            EXPECT_FALSE(QFileInfo::exists(ended));
            writeBytes(go, QByteArray());
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ended); }, 60000));
        }
        // The box says why, in what the program or the command wrote.
        if (c.said) {
            const QString why = c.mode == QLatin1String("S") ? QStringLiteral("The end command of the note failed") : QStringLiteral("cannot stat");
            EXPECT_TRUE(modals.log().join('\n').contains(why)) << modals.log().join('\n').toStdString();
        }
    }
    EXPECT_EQ(readBytes(folder + QStringLiteral("copy.txt")), readBytes(folder + QStringLiteral("delivery.txt")));
}

TEST_P(DispatchTestBoth, NoOrderOrANoteThatCannotBeWrittenPrintsNothing)
{
    const int32_t ticket = saveOrder();
    const QString kelvry = program(QStringLiteral("kelvry"));
    const QString out = file(QStringLiteral("delivery.txt"));
    setRecord("PrnDelCfg3", {{kCfgProgram, kelvry}});
    setRecord("PrnDelCfg2", {{kCfgTemplate, layouts() + QStringLiteral("Delivery.lyt")}, {kCfgOutputFile, out},
                             {kCfgEndCommand, QStringLiteral("lp delivery.txt")}});
    struct Case {
        const char* mode;
        int32_t ticket; // -1: the saved one, with a note table that refuses its row
        const char* message; // nullptr: none
    } cases[] = {
        {"S", 0, nullptr},
        {"T", 0, nullptr},
        {"S", 4711, "There is no sales order 4711: nothing was printed."},
        {"T", 4711, "There is no sales order 4711: nothing was printed."},
        {"S", -1, "The delivery note of ticket"},
        {"T", -1, "The delivery note of ticket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.ticket));
        setMode(QString::fromLatin1(c.mode));
        // A note of the saved order is left from an earlier print.
        launched.clear();
        ASSERT_TRUE(PrintTicket(place(), ticket, QStringLiteral("D")));
        ASSERT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString::number(ticket));
        QFile::remove(out);
        launched.clear();
        int32_t asked = c.ticket;
        if (asked < 0) {
            // The table was changed by hand: a column the note does not fill may not be empty.
            asked = ticket;
            auto misc = db::Database::Open(co->miscPath());
            misc->TableDefs().Delete(QStringLiteral("dn_STN1"));
            auto td = misc->CreateTableDef(QStringLiteral("dn_STN1"));
            td->Fields().Append(td->CreateField(QStringLiteral("Ticket"), db::dbText, 10));
            db::Field blocker = td->CreateField(QStringLiteral("Blocker"), db::dbText, 5);
            blocker.SetRequired(true);
            td->Fields().Append(blocker);
            misc->TableDefs().Append(std::move(td));
            misc->Close();
        }
        ui::ScriptedModals modals;
        if (c.message)
            modals.expectMsg(QString::fromLatin1(c.message));
        EXPECT_FALSE(PrintTicket(place(), asked, QStringLiteral("D")));
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_TRUE(launched.isEmpty());
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString()); // no earlier note left to print
        if (c.ticket < 0) {
            auto misc = db::Database::Open(co->miscPath());
            misc->TableDefs().Delete(QStringLiteral("dn_STN1"));
            misc->Close();
        }
    }
}

TEST_P(DispatchTestBoth, TheNoteTableIsNotRewrittenWhileTheLastProgramRunsForTheStation)
{
    sys::SetLaunchHook(nullptr); // real processes
    // Each run is watched only for its first moments here, so that it goes on after the print
    // has returned, as a slow print does.
    SetNoteProgramWatch(20);
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    const QString log = file(QStringLiteral("runs.log"));
    const QString go = file(QStringLiteral("go"));
    // The program notes when it starts and ends, and prints until the test gives the word (two
    // minutes at most), as a slow print would: still at work however slowly the machine runs.
    const QString kelvry = program(QStringLiteral("slowprint"),
                                   QByteArray("#!/bin/sh\necho \"start $1\" >> '") + log.toUtf8() + "'\ni=0\nwhile [ ! -e '" +
                                       go.toUtf8() + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\necho end >> '" +
                                       log.toUtf8() + "'\n");
    auto ends = [&] { return QString::fromUtf8(readBytes(log)).count(QStringLiteral("end")); };
    auto giveTheWord = [&] { writeBytes(go, QByteArray()); };
    setMode(QStringLiteral("S"));
    setRecord("PrnDelCfg3", {{kCfgProgram, kelvry}});

    // The second print waits for the first run: the word, given while it waits, ends that run
    // before the second starts.
    ui::ScriptedModals modals;
    ASSERT_TRUE(PrintTicket(place(), first, QStringLiteral("D")));
    QTimer::singleShot(0, giveTheWord);
    ASSERT_TRUE(PrintTicket(place(), second, QStringLiteral("D")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends() >= 2; }, 60000));
    const QStringList runs = QString::fromUtf8(readBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(runs.size(), 4) << runs.join(" | ").toStdString();
    EXPECT_TRUE(runs[0].startsWith("start ") && runs[1] == "end" && runs[2].startsWith("start ") && runs[3] == "end")
        << runs.join(" | ").toStdString();
    EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString::number(second));

    // A run that does not end in time: the user is told and the table keeps the note it reads.
    QFile::remove(go);
    SetNoteReaderWait(200);
    ASSERT_TRUE(PrintTicket(place(), first, QStringLiteral("D")));
    modals.expectMsg(QStringLiteral("The previous note of this station is still being printed."));
    EXPECT_FALSE(PrintTicket(place(), second, QStringLiteral("D")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), QString::number(first));
    SetNoteReaderWait(20000);
    giveTheWord();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends() >= 3; }, 60000));

    // The collection note has a table of its own: a delivery note being printed does not hold
    // it up (a wait for it would end in the box that it is still being printed).
    QFile::remove(go);
    setRecord("PrnColCfg3", {{kCfgProgram, kelvry}});
    ASSERT_TRUE(PrintTicket(place(), first, QStringLiteral("D")));
    ASSERT_TRUE(PrintTicket(place(), second, QStringLiteral("C")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(noteTicket(QStringLiteral("cn_STN1")), QString::number(second));
    EXPECT_EQ(ends(), 3) << "the delivery note's run is still at work";
    giveTheWord();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends() >= 5; }, 60000));
}

TEST_P(DispatchTestBoth, ReportModeRunsTheNoteReportForTheTicketOnTheNamedPrinter)
{
    const int32_t ticket = saveOrder();
    const int32_t other = saveOrder();
    setMode(QStringLiteral("W"));
    const QString reports = QStringLiteral(CV_REPORTS_SOURCE_DIR "/");
    const QString printers = report::PrinterNamesWithPorts().value(0);

    // A printer name that matches no installed printer prints nothing anywhere.
    for (const char* key : {"PrnDelCfg1", "PrnColCfg1"})
        setRecord(key, {{kCfgPrinter, QStringLiteral("Nowhere on lpt9:")},
                        {kCfgTemplate, reports + (key[3] == 'D' ? "delivery.rpt" : "collection.rpt")}});
    core::gReport.reset();
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("The printer \"Nowhere on lpt9:\" of this station's delivery note is not installed"), ui::vbOK,
                     core::MakeCaption(QStringLiteral("Printing"), true), ui::vbExclamation);
    modals.expectMsg(QStringLiteral("The printer \"Nowhere on lpt9:\" of this station's collection note is not installed"));
    EXPECT_FALSE(PrintTicket(place(), ticket, QStringLiteral("B")));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_FALSE(core::gReport);

    // A report file that is missing or not a report file.
    for (const QString& bad : {reports + "missing.rpt", layouts() + "Delivery.lyt", QString()}) {
        setRecord("PrnDelCfg1", {{kCfgTemplate, bad}});
        modals.expectMsg(QStringLiteral("Template can't be found or is of wrong file type."), ui::vbOK,
                         core::MakeCaption(QStringLiteral("Printing"), true), ui::vbExclamation);
        EXPECT_FALSE(PrintTicket(place(), ticket, QStringLiteral("D")));
    }
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();

    // No printer named: the note is previewed, the report over the company database showing
    // this ticket and no other.
    for (const char* name : {"delivery.rpt", "collection.rpt"}) {
        SCOPED_TRACE(name);
        setRecord(name[0] == 'd' ? "PrnDelCfg1" : "PrnColCfg1", {{kCfgTemplate, reports + QString::fromLatin1(name)}});
        QStringList shown;
        modals.expectForm(QStringLiteral("frmRViewer"), [&](QDialog*) {
            const auto doc = core::gReport->Run();
            for (const auto& p : doc->pages)
                shown += p.texts();
            return 0;
        });
        EXPECT_TRUE(PrintTicket(place(), ticket, name[0] == 'd' ? QStringLiteral("D") : QStringLiteral("C")));
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        const QString all = shown.join(QLatin1Char('|'));
        EXPECT_TRUE(shown.contains(QString::number(ticket))) << all.toStdString();
        EXPECT_FALSE(shown.contains(QString::number(other))) << all.toStdString();
        for (const char* text : {"Plot 7, Canal Wharf, Canal Road, Northbridge", "NB2 4LP", "6yd"})
            EXPECT_TRUE(all.contains(QString::fromLatin1(text))) << text << " in " << all.toStdString();
        // The report's output as a file.
        const QString pdf = file(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        core::gReport->ExportPdf(pdf);
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    }

    // The printer is found by its device name at the start of the stored text.
    if (!printers.isEmpty()) {
        const QString device = printers.section(QStringLiteral(" on "), 0, 0);
        EXPECT_EQ(NotePrinterDevice(printers.toUpper()), device);
        EXPECT_EQ(NotePrinterDevice(device), device);
    }
    EXPECT_EQ(NotePrinterDevice(QStringLiteral("Nowhere on lpt9:")), QString());
    EXPECT_EQ(NotePrinterDevice(QString()), QString());
}

} // namespace

// The print opens no box itself: what it has to say goes, as it happens, to the tell of the
// place it was given (the forms' place tells in boxes).
TEST_P(DispatchTestBoth, WhatAPrintHasToSayGoesToItsPlacesTellInOrder)
{
    const int32_t ticket = saveOrder();
    const QString printingTitle = core::MakeCaption(QStringLiteral("Printing"), true);
    const QString gone = layouts() + QStringLiteral("Gone.lyt");
    const QString notFound = QStringLiteral("Template can't be found or is of wrong file type.|%1|%2")
                                 .arg(ui::vbExclamation | ui::vbOKOnly)
                                 .arg(printingTitle);
    struct Case {
        const char* name;
        std::function<void()> set;
        int32_t ticket;
        const char* document;
        QStringList told; // text|buttons|title
    };
    const Case cases[] = {
        {"report mode without a report file, both notes",
         [&] {
             setMode(QStringLiteral("W"));
             setRecord("PrnDelCfg1", {{kCfgTemplate, QStringLiteral("gone.rpt")}});
             setRecord("PrnColCfg1", {{kCfgTemplate, QStringLiteral("gone.rpt")}});
         },
         ticket, "B", {notFound, notFound}},
        {"template mode without the template",
         [&] {
             setMode(QStringLiteral("T"));
             setRecord("PrnDelCfg2", {{kCfgTemplate, gone}});
         },
         ticket, "D",
         {QStringLiteral("Can not find Template File, %1|%2|Corvane: Read").arg(gone).arg(ui::vbExclamation | ui::vbOKOnly)}},
        {"program mode without the program",
         [&] {
             setMode(QStringLiteral("S"));
             setRecord("PrnColCfg3", {{kCfgProgram, QString()}});
         },
         ticket, "C",
         {QStringLiteral("Please set location of printing program in\r\nSettings, Printing Options|%1|Corvane: Print Collection Note")
              .arg(ui::vbExclamation | ui::vbOKOnly)}},
        {"a ticket that is no order", [] {}, 999999, "D",
         {QStringLiteral("There is no sales order 999999: nothing was printed.|%1|%2").arg(ui::vbExclamation).arg(printingTitle)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        QStringList told;
        PrintPlace quiet = place();
        quiet.tell = [&](const core::Notice& n) {
            told << QStringLiteral("%1|%2|%3").arg(n.text).arg(n.buttons).arg(n.title);
            return ui::vbOK;
        };
        ui::ScriptedModals none;
        EXPECT_FALSE(PrintTicket(quiet, c.ticket, QString::fromLatin1(c.document)));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(told, c.told);
    }
}
