/*
 * Tests the maintenance tools: exporting the menus to menus.csv, compiling the menu and toolbar
 * list into the _MenuList table and modules.txt, the form that runs that compile, setting text and
 * memo fields to allow zero length, copying the live company over the demonstration company, and
 * compacting the company database. EditorTest swaps in a launch hook that records each file a
 * command would open in the text editor, so the tests can check which file was opened without
 * opening it. CopyToDemoTest builds a second company as the demonstration copy and points
 * gDataLocation at its folder. Tests declared with TEST_P use the OnBothBackends fixtures, and
 * ScriptedModals supplies the expected message boxes and their answers in order.
 */
#include "maintenance/compactcompany.h"
#include "maintenance/devtools.h"
#include "maintenance/menulist.h"
#include "maintenance/movecompany.h"

#include "core/globals.h"
#include "db/db.h"
#include "shell/menus.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace core;

namespace {

// A missing file reads as "<missing>" rather than as empty, so it can never match expected content
// or an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Files the commands open in the text editor, recorded instead of opened.
class EditorTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = QStringLiteral("STN1");
        // The hook records each launch target and reports success instead of launching anything;
        // the previous hook is kept so that TearDown can put it back for later tests.
        m_previous = sys::SetLaunchHook([this](const sys::Launch& l) {
            opened << l.target;
            return true;
        });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        CompanyTest::TearDown();
    }
    QStringList opened;

private:
    sys::LaunchHook m_previous;
};

// Each menu counts once for itself and once for each of its items, so a menu with 4 items adds 5
// lines to menus.csv.
int menuControlCount()
{
    int n = 0;
    for (const shell::MenuDef& m : shell::MenuTable())
        n += 1 + int(m.items.size());
    return n;
}

using EditorTestBoth = testsupport::OnBothBackends<EditorTest>;
CV_BOTH_BACKENDS(EditorTestBoth);

TEST_P(EditorTestBoth, MenusCsvHasALinePerMenuControlInMenuBarOrder)
{
    maintenance::ExportMenus();
    const QString path = co->folder() + "menus.csv";
    EXPECT_EQ(opened, QStringList({path}));
    const QByteArray text = readAll(path);
    ASSERT_TRUE(text.endsWith("\r\n"));
    // After the final "\r\n" is removed, splitting on '\n' leaves a trailing '\r' on every line
    // except the last, which is why the expected lines end in "\r".
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    ASSERT_EQ(lines.size(), menuControlCount());
    EXPECT_EQ(lines[0], "1,File,mnuFile\r");
    EXPECT_EQ(lines[1], "2,Select Company,mnuFile_SelectCompany\r");
    EXPECT_EQ(lines[2], "3,-,mnuFileBar0\r") << "a separator";
    EXPECT_EQ(lines[4], "5,Exit,mnuFileExit\r");
    EXPECT_TRUE(text.contains(",Deliveries  Collections by Driver by Day,mnuReports_ByDByD\r\n"));
    EXPECT_TRUE(text.contains(",mnuTools_ExMenu,mnuTools_ExMenu\r\n")) << "hidden items too";
    // The last line is numbered with the full count, so numbering runs from 1 with no gap.
    EXPECT_TRUE(lines.last().startsWith(QByteArray::number(menuControlCount()) + ","));

    // Written afresh, not appended.
    maintenance::WriteMenusCsv();
    // The file is unchanged after a second write; appended output would have doubled it.
    EXPECT_EQ(readAll(path), text);
}

TEST_P(EditorTestBoth, MenuListFillsTheTableAndModulesTxtAndKeepsTheLastListPerStation)
{
    maintenance::CompileMenuList(db(), gStationID);
    // On the first run the station's copy takes the list as it stood before the compile, which is
    // still empty.
    EXPECT_EQ(count("[_MenuList_STN1]"), 0) << "the first run copies the empty list";
    const long rows = count("[_MenuList]");
    struct Row {
        int no;
        QString name, desc;
    };
    // A name that is absent gives number 0, which the checks below use to show that an item was
    // left out.
    auto row = [&](const QString& name) {
        auto rs = db().OpenRecordset("SELECT * FROM [_MenuList] WHERE [Name] = ?", {name});
        return rs->Eof() ? Row{0, "", ""} : Row{rs->Fields()["No"].toInt(), name, rs->Fields()["Desc"].toString()};
    };
    EXPECT_EQ(row("mnuFile").no, 1);
    EXPECT_EQ(row("mnuFile").desc, "File");
    EXPECT_EQ(row("mnuTools_Backup").desc, "Tools: Backup");
    EXPECT_EQ(row("mnuReports_ByDByD").desc, "Reports: Deliveries  Collections by Driver by Day");
    EXPECT_EQ(row("mnuFileExit").no, 0) << "Exit is left out";
    EXPECT_EQ(row("mnuFileBar0").no, 0) << "separators are left out";
    QString custCaption;
    for (const shell::ToolbarButtonDef& b : shell::ToolbarTable())
        if (b.key == "Cust")
            custCaption = QString(b.caption).remove('&');
    EXPECT_EQ(row("Cust").desc, "Button: " + custCaption);
    // The buttons number on after the menus; numbers run 1..rows without a gap.
    EXPECT_EQ(scalar("SELECT Max([No]) FROM [_MenuList]").toLong(), rows);
    EXPECT_EQ(scalar("SELECT Min([No]) FROM [_MenuList] WHERE [Desc] LIKE 'Button: *'").toLong(),
              scalar("SELECT Max([No]) FROM [_MenuList] WHERE [Desc] NOT LIKE 'Button: *'").toLong() + 1);
    // At least 100 rows are needed for the padding check at "100." to mean anything.
    ASSERT_GE(rows, 100) << "the list is long enough to show three-digit numbers";

    const QString path = co->folder() + "modules.txt";
    const QString text = QString::fromLatin1(readAll(path));
    EXPECT_TRUE(text.startsWith("01. File, mnuFile\r\n")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("\r\n100. ")) << "all the digits of 100";
    const int cust = row("Cust").no;
    // A width of 2 with '0' fill pads to at least two digits: 7 becomes "07", while 123 stays
    // "123".
    EXPECT_TRUE(text.contains(QString("\r\n%1. Button: %2, Cust\r\n").arg(cust, 2, 10, QChar('0')).arg(custCaption)));
    // The file ends with three CRLF line breaks and a footer stamped dd/mm/yyyy hh:mm.
    EXPECT_TRUE(text.contains(QRegularExpression("\r\n\r\n\r\nAbove List also added to table, _MenuList on "
                                                 "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\r\n$")))
        << text.right(80).toStdString();

    // A second run keeps the first run's list in the station's copy.
    db().Execute("UPDATE [_MenuList] SET [Desc] = 'marked' WHERE [No] = 1");
    maintenance::CompileMenuList(db(), gStationID);
    EXPECT_EQ(count("[_MenuList_STN1]"), rows);
    EXPECT_EQ(scalar("SELECT [Desc] FROM [_MenuList_STN1] WHERE [No] = 1").toString(), "marked");
    EXPECT_EQ(row("mnuFile").desc, "File");
}

TEST_P(EditorTestBoth, ModulesListFormCompilesClosesAndOpensTheList)
{
    auto* form = new maintenance::frmModsList();
    // The QPointer becomes null once the form is deleted, which lets the test confirm that the
    // form closed itself.
    QPointer<maintenance::frmModsList> alive(form);
    form->show();
    EXPECT_EQ(testsupport::txt(form, "Text1")->text(), "Recompile menu & toolbar options into table, _MenuList");
    testsupport::click(form, "cmdCompile");
    // Deferred deletions are flushed so that a deleteLater from the form takes effect before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the form closes after the run";
    EXPECT_EQ(opened, QStringList({co->folder() + "modules.txt"}));
    EXPECT_GT(count("[_MenuList]"), 0);
}

TEST_P(EditorTestBoth, SetAllowZeroLengthAsksThenOpensTextAndMemoFields)
{
    // The table has one text, one memo, and one number field; all three are first set to refuse
    // zero length.
    db().Execute("CREATE TABLE Zl (A TEXT(10), B MEMO, C LONG)");
    auto allows = [&](const char* field) {
        db().TableDefs().Refresh();
        return db().TableDefs()["Zl"].Fields()[field].AllowZeroLength();
    };
    for (const char* f : {"A", "B", "C"})
        db().TableDefs()["Zl"].Fields()[f].SetAllowZeroLength(false);
    ASSERT_FALSE(allows("A"));
    struct Case {
        int answer;
        bool changed;
    };
    // Cancel leaves both fields unchanged, and OK then opens the text and memo fields; the number
    // field stays closed in both cases.
    for (const Case c : {Case{ui::vbCancel, false}, Case{ui::vbOK, true}}) {
        ui::ScriptedModals script;
        script.expectMsg("Set Text Field Lengths to Allow Zero Length ?", c.answer, QString(), ui::vbOKCancel);
        maintenance::SetAllowZeroLength();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        EXPECT_EQ(allows("A"), c.changed);
        EXPECT_EQ(allows("B"), c.changed);
        EXPECT_FALSE(allows("C")) << "a number field";
    }
    // After the OK run, an insert of empty strings succeeds.
    db().Execute("INSERT INTO Zl (A, B) VALUES ('', '')");
    EXPECT_EQ(count("Zl", "A = ''"), 1);
}

// File only: the demonstration company is a file, copied over in place (a live server company has its own case).
class CopyToDemoTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = QStringLiteral("STN1");
        // The demo company gets order 77 as its own marker and is closed, so its file can be
        // replaced.
        demo = std::make_unique<testsupport::TempCompany>(true);
        demo->db().Execute("INSERT INTO So (SoNo) VALUES (77)");
        demo->closeDb();
        gDataLocation = demo->folder();
        gDataDir = co->folder();
        gDBFile = co->cvPath();
        // The live company is named "Acme Skips" and holds order 5001, the row that demoState
        // looks for in the copy.
        db().Execute("DELETE FROM Comp");
        db().Execute("INSERT INTO Comp (Company) VALUES ('Acme Skips')");
        db().Execute("INSERT INTO So (SoNo) VALUES (5001)");
    }
    void TearDown() override
    {
        demo.reset();
        CompanyTest::TearDown();
    }
    // The demonstration company's name and whether it holds the live order.
    std::pair<QString, bool> demoState()
    {
        // The demo is read through a separate connection that is closed straight away, leaving gDB
        // alone.
        auto d = db::Database::Open(demo->cvPath());
        const QString name = d->Value("SELECT Company FROM Comp").toString();
        const bool live = d->Value("SELECT Count(*) FROM So WHERE SoNo = 5001").toLong() == 1;
        d->Close();
        return {name, live};
    }
    std::unique_ptr<testsupport::TempCompany> demo;
};

TEST_F(CopyToDemoTest, CopiesAfterAskingAndNamesTheCopyDemo)
{
    // The demo's starting name is taken before any copy, for the cases where nothing should be
    // copied.
    const QString demoName = demoState().first;
    struct Case {
        const char* company;
        int answer;
        const char* expectName; // nullptr: not copied
    };
    // The cases run in order on the same files: No copies nothing, Yes adds "Demo " to the name,
    // and a name already starting with "DEMO" is kept as it is.
    const Case cases[] = {
        {"Acme Skips", ui::vbNo, nullptr},
        {"Acme Skips", ui::vbYes, "Demo Acme Skips"},
        {"DEMO yard", ui::vbYes, "DEMO yard"},
    };
    for (const Case& c : cases) {
        gDB->Execute("UPDATE Comp SET Company = ?", {QString(c.company)});
        ui::ScriptedModals script;
        script.expectMsg("Replace the Demo Company's data with a copy of the live data?", c.answer, core::AppTitle(),
                         ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        if (c.expectName)
            script.expectMsg("Live data successfully copied to the Demo Company", ui::vbOK, core::AppTitle(),
                             ui::vbInformation);
        maintenance::CopyLiveToDemo();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        ASSERT_TRUE(gDB && gDB->IsOpen());
        // Canonical paths are compared, so different spellings of the same file still match.
        EXPECT_EQ(QFileInfo(gDB->Name()).canonicalFilePath(), QFileInfo(co->cvPath()).canonicalFilePath())
            << "the live company is open again";
        EXPECT_EQ(gDB->Value("SELECT Company FROM Comp").toString(), c.company) << "the live company is unchanged";
        const auto [name, live] = demoState();
        EXPECT_EQ(name, c.expectName ? QString(c.expectName) : demoName) << c.company << c.answer;
        EXPECT_EQ(live, c.expectName != nullptr);
    }
}

// A live company on a server is copied into the demonstration company's file all the same, every
// table and row, and stays open on its server.
TEST_F(CopyToDemoTest, CopiesALiveCompanyFromItsServer)
{
    testsupport::ScratchServerDatabase sdb;
    // An empty string from MoveCompanyDatabase means the move succeeded; gDB and gDBFile are then
    // pointed at the server copy.
    ASSERT_EQ(maintenance::MoveCompanyDatabase(co->cvPath(), sdb.uri(), [](const QString&) {}), QString());
    gDB = db::Database::Open(sdb.uri());
    gDBFile = sdb.uri();
    ui::ScriptedModals script;
    script.expectMsg("Replace the Demo Company's data with a copy of the live data?", ui::vbYes);
    script.expectMsg("Live data successfully copied to the Demo Company", ui::vbOK, core::AppTitle(), ui::vbInformation);
    maintenance::CopyLiveToDemo();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    ASSERT_TRUE(gDB && gDB->IsServer());
    EXPECT_EQ(gDB->Value("SELECT Company FROM Comp").toString(), "Acme Skips");
    EXPECT_EQ(demoState(), std::make_pair(QString("Demo Acme Skips"), true));
    auto d = db::Database::Open(demo->cvPath());
    EXPECT_EQ(d->Value("SELECT Count(*) FROM Customers").toLong(), gDB->Value("SELECT Count(*) FROM Customers").toLong());
    // No ".new" file is left beside the demo after the copy.
    EXPECT_FALSE(QFileInfo::exists(demo->cvPath() + ".new"));
}

TEST_F(CopyToDemoTest, NeverCopiesOntoTheOpenCompanyOrADemoInUse)
{
    struct Case {
        const char* name;
        bool demoIsOpen;
        const char* message;
    };
    const Case cases[] = {
        {"demo open", true, "The Demo Company is the company open now: there is nothing to copy."},
        {"demo in use", false, "The Demo Company is in use on YARD2."},
    };
    for (const Case& c : cases) {
        if (c.demoIsOpen) {
            // With gDataLocation set to the live folder, the demo is the company open now.
            gDataLocation = co->folder();
        } else {
            gDataLocation = demo->folder();
            auto d = db::Database::Open(demo->cvPath());
            // A Connections row in the demo makes it look in use by YARD2.
            d->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
            d->Close();
        }
        // Byte comparisons of both files before and after show that neither was written.
        const QByteArray before = readAll(demo->cvPath());
        const QByteArray liveBefore = readAll(co->cvPath());
        ui::ScriptedModals script;
        script.expectMsg(c.message);
        maintenance::CopyLiveToDemo();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << c.name << script.report().toStdString();
        EXPECT_EQ(readAll(demo->cvPath()), before) << c.name;
        EXPECT_EQ(readAll(co->cvPath()), liveBefore) << c.name;
        EXPECT_EQ(gDB->Value("SELECT Company FROM Comp").toString(), "Acme Skips");
    }
}

} // namespace

namespace {

class CompactCompanyTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = QStringLiteral("STN1");
        gDBFile = co->cvPath();
    }
};

// Database Maintenance: asks, compacts, and has the company database open again afterwards
// whatever the answer; other stations logged on stop it with "error" after the refusal.
using CompactCompanyTestBoth = testsupport::OnBothBackends<CompactCompanyTest>;
CV_BOTH_BACKENDS(CompactCompanyTestBoth);

TEST_P(CompactCompanyTestBoth, AsksCompactsAndReopens)
{
    struct Case {
        const char* name;
        bool otherStation;
        int answer; // 0: not asked
        QStringList messages;
    };
    const Case cases[] = {
        {"no", false, ui::vbNo, {}},
        {"yes", false, ui::vbYes, {"Database Maintenance has finished successfully."}},
        {"station on", true, 0, {"cannot run while other stations are logged on (YARD2)", "error"}},
    };
    for (const Case& c : cases) {
        // Connections is cleared each time, so only the scripted station is ever logged on.
        gDB->Execute("DELETE FROM Connections");
        if (c.otherStation)
            gDB->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
        // Each case adds SoNo 1, 2 or 3, so after case i the So table holds i+1 rows, which shows
        // the data survived the compact and reopen.
        gDB->Execute("INSERT INTO So (SoNo) VALUES (?)", {int(&c - cases) + 1});
        ui::ScriptedModals script;
        // An answer of 0 means no question is expected: with another station logged on, the run
        // refuses before it asks.
        if (c.answer)
            script.expectMsg("OK to proceed with the Database Maintenance?", c.answer, "Database Maintenance");
        for (const QString& m : c.messages)
            script.expectMsg(m);
        maintenance::CompactCompanyDB();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << c.name << script.report().toStdString();
        ASSERT_TRUE(gDB && gDB->IsOpen()) << c.name;
        EXPECT_EQ(gDB->Value("SELECT Count(*) FROM So").toLong(), long(&c - cases) + 1) << c.name;
    }
}

} // namespace
