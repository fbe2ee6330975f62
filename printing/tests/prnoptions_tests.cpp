// The Printing Options dialog driven offscreen: what it shows of a station's records, the mode
// frames, Save and Cancel, the browse buttons, a value that cannot be stored, and the menu.
#include "printing/frmPrnOptions.h"
#include "printing/install.h"

#include "printing_fixture.h"

#include "core/formkit.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QStatusBar>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace printing;

namespace {

const char* const kStation = "STN1";

class PrnOptionsTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // A company without print defaults: nothing but what a test stores.
        db().Execute("DELETE FROM Opts WHERE Stn IN ('#', 'STN1')");
    }
    QString opt(const QString& station, const QString& key)
    {
        return scalar("SELECT Opts FROM Opts WHERE Stn = ? AND Form = ?", {station, key}).toString();
    }
    long optRows() { return count("Opts"); }
    QString allOpts()
    {
        QString out;
        // A read makes a missing row, empty: only the values count.
        auto rs = db().OpenRecordset("SELECT Stn, Form, Opts FROM Opts WHERE Nz(Opts, '') <> '' ORDER BY Stn, Form");
        for (; !rs->Eof(); rs->MoveNext())
            out += (*rs)["Stn"].toString() + "|" + (*rs)["Form"].toString() + "|" + (*rs)["Opts"].toString() + "\n";
        return out;
    }
    static QList<QWidget*> frameControls(QGroupBox* frame) { return frame->findChildren<QWidget*>(); }

    // A station's options as its first Save leaves them: text templates, two of them named,
    // capitals, a weighbridge ticket template and output file; saved through d for station.
    static void setUpStation(db::Database& d, const QString& station)
    {
        PrintOptions o = ReadPrintOptions(d, station);
        o.mode = QStringLiteral("T");
        o.delivery.textTemplate = QStringLiteral("Layouts/Delivery.lyt");
        o.collection.textTemplate = QStringLiteral("Layouts/Collection.lyt");
        o.delivery.count = o.collection.count = QStringLiteral("1");
        o.capitals = true;
        o.tip.templateIn = QStringLiteral("Layouts/TipIn.lyt");
        o.tip.outputFile = QStringLiteral("/t/tip.txt");
        QString error;
        ASSERT_TRUE(SavePrintOptions(d, station, o, &error)) << error.toStdString();
    }
    // Another station changes its weighbridge ticket's output file, through its own connection
    // and the options' own save.
    static void changeTipFileThere(db::Database& d, const QString& station, const QString& file)
    {
        PrintOptions o = ReadPrintOptions(d, station);
        o.tip.outputFile = file;
        QString error;
        ASSERT_TRUE(SavePrintOptions(d, station, o, &error)) << error.toStdString();
    }
    // Every settings row of the stations (not the "#" rows) but the ones of a key.
    QString stationOptsBut(const QString& key)
    {
        QStringList lines = allOpts().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([&](const QString& l) { return l.startsWith(QLatin1String("#|")) || l.section(QLatin1Char('|'), 1, 1) == key; });
        return lines.join(QLatin1Char('\n'));
    }
};

using PrnOptionsTestBoth = testsupport::OnBothBackends<PrnOptionsTest>;
CV_BOTH_BACKENDS(PrnOptionsTestBoth);

TEST_P(PrnOptionsTestBoth, AStationWithoutSettingsShowsEmptyBoxesAndTheReportFrame)
{
    frmPrnOptions f;
    EXPECT_EQ(f.windowTitle(), "Printing Options");
    EXPECT_EQ(core::gHelpTopic, "prnoptions");
    EXPECT_TRUE(f.optP1->isChecked());
    EXPECT_FALSE(f.optP2->isChecked() || f.optP3->isChecked());
    for (QLineEdit* box : f.findChildren<QLineEdit*>()) {
        if (!box->parent()->inherits("QComboBox")) {
            EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
        }
    }
    for (QComboBox* c : f.findChildren<QComboBox*>())
        EXPECT_EQ(c->currentText(), "") << c->objectName().toStdString();
    for (QCheckBox* c : f.findChildren<QCheckBox*>())
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    // No parallel port opens here: each port list holds only its empty entry.
    for (QComboBox* ports : {f.cboDPort3, f.cboCPort3, f.cboTipPort}) {
        EXPECT_EQ(ports->count(), 1 + OpenablePrinterPorts().size());
        EXPECT_EQ(ports->itemText(0), "");
    }
    // Only the selected mode's frame takes input; the copies, tipping and buttons always do.
    for (QWidget* w : frameControls(f.fraP1))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QGroupBox* frame : {f.fraP2, f.fraP3})
        for (QWidget* w : frameControls(frame))
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{f.txtDNo, f.txtCNo, f.fraTip, f.txtTipCmd, f.optP2, f.optP3, f.cmdSave,
                                                      f.cmdCancel, f.cmdHelp})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // Selecting "Set Text" enables its frame, end-command buttons and flags, and leaves the
    // values of the frames it disables alone.
    f.txtDTmp->setText("del.rpt");
    f.optP3->click();
    for (QWidget* w : frameControls(f.fraP3))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(f.txtDTmp->isEnabled());
    EXPECT_EQ(f.txtDTmp->text(), "del.rpt");
    EXPECT_FALSE(f.optP1->isChecked());
}

TEST_P(PrnOptionsTestBoth, SaveWritesEveryRecordOfTheStationFromEveryFrame)
{
    // Stored values, one not in any list, are shown as stored.
    core::SetOpt(kStation, "PrintMode", "T", false);
    core::SetOpt(kStation, "PrnDelCfg1", "Office Laser on lp9;PrnPort;/r/del.rpt;TM;LM;BlankPaper;PgEj;CAPS;2;OutputFile;PrintExe;EndCommand;", false);
    core::SetOpt(kStation, "PrnDelCfg3", "No Prn;LPT3:;No Tmpl;4;6;Y;N;Y;2;/t/d.txt;/bin/kelvry;lp -d x;", false);
    core::SetOpt(kStation, "PrnColCfg3", "No Prn;;No Tmpl;1;2;N;Y;N;1;;;;", false);
    core::SetOpt(kStation, "PrnTipCfg", "Tip Printer;LPT2:;in.rpt;out.lyt;inv.rpt;3;5;BlankPaper;PgEj;CAPS;2;/t/tip.txt;PrintExe;lp;", false);
    core::SetOpt(kStation, "DelNo", "2", false);
    core::SetOpt(kStation, "ColNo", "1", false);

    frmPrnOptions f;
    EXPECT_TRUE(f.optP2->isChecked());
    const std::pair<QWidget*, const char*> shown[] = {
        {f.cboPSOPrnD, "Office Laser on lp9"},
        {f.txtDTmp, "/r/del.rpt"},
        {f.cboDPort3, "LPT3:"},
        {f.txtDTM3, "4"},
        {f.txtDLM3, "6"},
        {f.txtDFile3, "/t/d.txt"},
        {f.txtDExe3, "/bin/kelvry"},
        {f.txtDComand3, "lp -d x"},
        {f.txtCTM3, "1"},
        {f.cboTipPrn, "Tip Printer"},
        {f.cboTipPort, "LPT2:"},
        {f.txtTTmpOut, "out.lyt"},
        {f.txtTipNo, "2"},
        {f.txtTipCmd, "lp"},
        {f.txtDNo, "2"},
        {f.txtCNo, "1"},
    };
    for (const auto& [w, text] : shown)
        EXPECT_EQ(core::ControlText(w), text) << w->objectName().toStdString();
    // The flags come from the delivery record only.
    EXPECT_TRUE(f.chkPBlankP->isChecked());
    EXPECT_FALSE(f.chkPageEject->isChecked());
    EXPECT_TRUE(f.chkPCaps->isChecked());

    // Edits in the selected frame and in the disabled ones are all written.
    f.txtDTmp2->setText("/l/Delivery.lyt");
    f.txtDFile2->setText("/t/dn.txt");
    f.txtDComand2->setText("lp -d yard /t/dn.txt");
    f.txtCTmp2->setText("/l/Collection.lyt");
    f.cboPSOPrnC->setEditText("Back Office on lp1");
    f.txtCTmp->setText("/r/col.rpt");
    f.txtCExe3->setText("/bin/kelvry");
    f.chkPageEject->setChecked(true);
    f.txtCNo->setText("3");
    f.txtTipLM->setText("7");
    f.cmdSave->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));

    const std::pair<const char*, const char*> stored[] = {
        {"PrintMode", "T"},
        {"PrnDelCfg1", "Office Laser on lp9;PrnPort;/r/del.rpt;TM;LM;BlankPaper;PgEj;CAPS;2;OutputFile;PrintExe;EndCommand;"},
        {"PrnColCfg1", "Back Office on lp1;PrnPort;/r/col.rpt;TM;LM;BlankPaper;PgEj;CAPS;3;OutputFile;PrintExe;EndCommand;"},
        {"PrnDelCfg2", "No Prn;Port;/l/Delivery.lyt;TM;LM;BlankPaper;PgEj;CAPS;2;/t/dn.txt;PrintExe;lp -d yard /t/dn.txt;"},
        {"PrnColCfg2", "No Prn;Port;/l/Collection.lyt;TM;LM;BlankPaper;PgEj;CAPS;3;;PrintExe;;"},
        {"PrnDelCfg3", "No Prn;LPT3:;No Tmpl;4;6;Y;Y;Y;2;/t/d.txt;/bin/kelvry;lp -d x;"},
        {"PrnColCfg3", "No Prn;;No Tmpl;1;2;Y;Y;Y;3;;/bin/kelvry;;"},
        {"PrnTipCfg", "Tip Printer;LPT2:;in.rpt;out.lyt;inv.rpt;3;7;BlankPaper;PgEj;CAPS;2;/t/tip.txt;PrintExe;lp;"},
        {"DelNo", "2"},
        {"ColNo", "3"},
        {"PrintCaps", "1"},
        {"PageEject", "1"},
        {"DComand", "lp -d x"},
        {"CComand", ""},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(opt(kStation, key), QString::fromLatin1(value)) << key;
    // A new station starts from the set-up saved last: the mode and every record, not the
    // companion keys.
    for (const auto& [key, value] : stored) {
        const bool record = QByteArray(key) == "PrintMode" || QByteArray(key).startsWith("Prn");
        EXPECT_EQ(opt("#", key), record ? QString::fromLatin1(value) : QString()) << "# row of " << key;
    }
}

// A station that has never been set up: opening the dialog makes its rows and the "#" rows,
// empty, and its first Save stores what the dialog shows, every record in both rows, though each
// box shows what an empty record reads as.
TEST_P(PrnOptionsTestBoth, AFreshStationsFirstSaveStoresEveryRecordInBothRows)
{
    frmPrnOptions f;
    EXPECT_EQ(count("Opts", "Stn = ? AND Form = 'PrnColCfg2' AND Nz(Opts, '') = ''", {QString::fromLatin1(kStation)}), 1);
    f.cmdSave->click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    const std::pair<const char*, const char*> stored[] = {
        {"PrintMode", "W"},
        {"PrnDelCfg1", ";PrnPort;;TM;LM;BlankPaper;PgEj;CAPS;;OutputFile;PrintExe;EndCommand;"},
        {"PrnColCfg1", ";PrnPort;;TM;LM;BlankPaper;PgEj;CAPS;;OutputFile;PrintExe;EndCommand;"},
        {"PrnDelCfg2", "No Prn;Port;;TM;LM;BlankPaper;PgEj;CAPS;;;PrintExe;;"},
        {"PrnColCfg2", "No Prn;Port;;TM;LM;BlankPaper;PgEj;CAPS;;;PrintExe;;"},
        {"PrnDelCfg3", "No Prn;;No Tmpl;;;N;N;N;;;;;"},
        {"PrnColCfg3", "No Prn;;No Tmpl;;;N;N;N;;;;;"},
        {"PrnTipCfg", ";;;;;;;BlankPaper;PgEj;CAPS;;;PrintExe;;"},
        {"DelNo", ""},
        {"ColNo", ""},
        {"PrintCaps", "0"},
        {"PageEject", "0"},
        {"PrDel", ";;;;;;N;"},
        {"PrCol", ";;;;;;N;"},
        {"DComand", ""},
        {"CComand", ""},
    };
    for (const auto& [key, value] : stored) {
        EXPECT_EQ(count("Opts", "Stn = ? AND Form = ?", {QString::fromLatin1(kStation), QString::fromLatin1(key)}), 1) << key;
        EXPECT_EQ(opt(kStation, key), QString::fromLatin1(value)) << key;
        const bool record = QByteArray(key) == "PrintMode" || QByteArray(key).startsWith("Prn");
        if (record) {
            EXPECT_EQ(opt("#", key), QString::fromLatin1(value)) << "# row of " << key;
        }
    }
    // Saved again as it is shown, nothing is written.
    const QString before = allOpts();
    core::gStationID = QString::fromLatin1(kStation); // the save's reload of the settings reads the computer's
    frmPrnOptions again;
    again.cmdSave->click();
    EXPECT_EQ(allOpts(), before);
}

// Every path box shows its whole path, from its start, and names it in its tooltip as well.
TEST_P(PrnOptionsTestBoth, PathBoxesShowTheWholePath)
{
    const QString deep = "/srv/corvane/companies/northbridge/templates/2026/Delivery_with_map.lyt";
    core::SetOpt(kStation, "PrnDelCfg2", "No Prn;Port;" + deep + ";TM;LM;BlankPaper;PgEj;CAPS;1;/var/spool/corvane/station-one/delivery.txt;PrintExe;lp -d yard-printer;", false);
    core::SetOpt(kStation, "PrnTipCfg", ";;/srv/corvane/companies/northbridge/templates/Weighbridge_in.lyt;;;0;0;BlankPaper;PgEj;CAPS;1;/var/spool/corvane/station-one/ticket.txt;PrintExe;;", false);
    frmPrnOptions f;
    f.show();
    QApplication::processEvents();
    f.grab().save(qEnvironmentVariable("CV_SCREENSHOT_DIR", co->folder()) + "/prnoptions.png");
    for (QLineEdit* b : f.pathBoxes()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_GE(b->contentsRect().width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
        EXPECT_EQ(b->cursorPosition(), 0);
        if (!b->text().isEmpty()) {
            EXPECT_TRUE(b->toolTip().contains(b->text()));
        }
    }
    EXPECT_EQ(f.txtDTmp2->text(), deep);
    // A path typed or picked later is fitted too.
    f.txtTipFile->setText(deep + ".txt");
    QApplication::processEvents();
    EXPECT_GE(f.txtTipFile->contentsRect().width(), f.txtTipFile->fontMetrics().horizontalAdvance(deep + ".txt"));
}

TEST_P(PrnOptionsTestBoth, AValueHoldingASemicolonIsRefusedAndNothingIsWrittenUntilItIsMended)
{
    core::SetOpt(kStation, "PrnDelCfg3", "No Prn;LPT1:;No Tmpl;4;6;Y;N;Y;2;/t/d.txt;/bin/kelvry;lp;", false);
    const QString before = allOpts();
    frmPrnOptions f;
    f.txtDComand3->setText("lp -d a; rm -rf /");
    f.txtDFile3->setText("/t/other.txt");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("The delivery end command cannot hold a \";\"", ui::vbOK, "Corvane: Printing Options");
        f.cmdSave->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(allOpts(), before);
    EXPECT_EQ(f.result(), 0); // still open

    f.txtDComand3->setText("lp -d a");
    f.cmdSave->click();
    EXPECT_EQ(opt(kStation, "PrnDelCfg3"), "No Prn;LPT1:;No Tmpl;4;6;Y;N;Y;;/t/other.txt;/bin/kelvry;lp -d a;");
}

TEST_P(PrnOptionsTestBoth, CancelAndBrowsing)
{
    core::SetOpt(kStation, "PrnDelCfg2", "No Prn;Port;/l/Delivery.lyt;TM;LM;BlankPaper;PgEj;CAPS;1;/t/dn.txt;PrintExe;lp;", false);
    const QString before = allOpts();
    frmPrnOptions f;
    struct Case {
        QPushButton* button;
        QLineEdit* box;
        const char* title;
        const char* picked; // "" cancels
        const char* after;
    };
    const Case cases[] = {
        {f.cmdDTmp2, f.txtDTmp2, "Select Delivery Note Template", "", "/l/Delivery.lyt"},
        {f.cmdDTmp2, f.txtDTmp2, "Select Delivery Note Template", "/other/Del2.lyt", "/other/Del2.lyt"},
        {f.cmdCBFile3, f.txtCFile3, "Locate Collection Output File", "/t/cn.txt", "/t/cn.txt"},
        {f.cmdTTmpIn, f.txtTTmpIn, "Select Tipping Ticket (IN) Template", "/r/tip.rpt", "/r/tip.rpt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ui::ScriptedModals modals;
        modals.expectFile(c.title, c.picked);
        c.button->setEnabled(true);
        c.button->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(c.box->text(), c.after);
    }
    {
        // A file of the program folder is kept relative to it.
        ui::ScriptedModals modals;
        modals.expectFile("Select Delivery Output File", core::gAppPath + "out/delivery.txt");
        f.cmdDBFile2->setEnabled(true);
        f.cmdDBFile2->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(f.txtDFile2->text(), "out/delivery.txt");
    }
    f.cmdCancel->click();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));
    EXPECT_EQ(allOpts(), before);
}

// After this screen read the station's options, another station changes its weighbridge
// ticket's output file: another session of this station (its rows, and the "#" rows as the
// set-up saved last), or another station (its own rows and the "#" rows). Saved here with
// nothing typed, nothing is written. Saved with a collection template typed, that template is
// written and the other station's change stays in its rows; this station's set-up, as now
// stored, becomes the set-up saved last. Nothing is asked.
TEST_P(PrnOptionsTestBoth, AnotherStationsChangeStaysAndOnlyWhatWasChangedHereIsWritten)
{
    struct Case {
        const char* name;
        const char* there; // the other station
        const char* typed; // into the collection text template; nullptr: nothing typed
    };
    const Case cases[] = {
        {"another session of this station, a template typed", "STN1", "Layouts/Collection2.lyt"},
        {"another session of this station, nothing typed", "STN1", nullptr},
        {"another station, a template typed", "STN2", "Layouts/Collection2.lyt"},
        {"another station, nothing typed", "STN2", nullptr},
    };
    const char* const records[] = {"PrintMode", "PrnDelCfg1", "PrnColCfg1", "PrnDelCfg2", "PrnColCfg2", "PrnDelCfg3", "PrnColCfg3", "PrnTipCfg"};
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("DELETE FROM Opts WHERE Stn IN ('#', 'STN1', 'STN2')");
        core::gStationID = QString::fromLatin1(kStation); // a save's reload of the settings reads the computer's
        setUpStation(db(), kStation);
        frmPrnOptions f;
        testsupport::showActive(&f);
        changeTipFileThere(*station2, QString::fromLatin1(c.there), "/t/there.txt");
        const QString there = allOpts();
        const QString stationsThere = stationOptsBut("PrnColCfg2");
        if (c.typed)
            testsupport::retype(f.txtCTmp2, QString::fromLatin1(c.typed));
        {
            ui::ScriptedModals none;
            testsupport::clickOn(f.cmdSave);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(RecordField(opt(c.there, "PrnTipCfg"), kTipOutputFile), "/t/there.txt");
        if (!c.typed) {
            EXPECT_EQ(allOpts(), there) << "saved unchanged: the settings as they were";
            continue;
        }
        EXPECT_EQ(RecordField(opt(kStation, "PrnColCfg2"), kCfgTemplate), c.typed);
        EXPECT_EQ(stationOptsBut("PrnColCfg2"), stationsThere) << "the stations' other rows as they were";
        for (const char* key : records)
            EXPECT_EQ(opt("#", key), opt(kStation, key)) << "# row of " << key;
    }
}

// Another session of this station changes a setting this screen's user changes too (the
// weighbridge ticket's): nothing at all is written, and the question is asked with No as its
// default. Enter keeps everything typed; Yes shows the options as stored, and a Save of them
// then writes nothing. A station's first Save, which stores what its screen shows though nothing
// was typed, is refused the same way after another session's first Save.
TEST_P(PrnOptionsTestBoth, ASaveOverASettingChangedElsewhereIsRefusedAndAsks)
{
    struct Case {
        const char* name;
        bool first; // the station had no options when the screen read them
        int answer;
        QString refusal;
    };
    const QString tipping = core::ChangedElsewhereMessage(QStringLiteral("Tipping"));
    const Case cases[] = {
        {"the same setting, Enter (No) keeps the typing", false, ui::vbNo, tipping},
        {"the same setting, Yes shows the options as stored", false, ui::vbYes, tipping},
        {"a first Save after another session's, Enter (No)", true, ui::vbNo,
         core::ChangedElsewhereMessage(QStringList{"The print mode", "Delivery Tickets", "Collection Notes", "Tipping", "CAPS", "Page Eject"})},
    };
    const QString station = QString::fromLatin1(kStation);
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("DELETE FROM Opts WHERE Stn IN ('#', 'STN1')");
        core::gStationID = station;
        if (!c.first)
            setUpStation(db(), station);
        frmPrnOptions f;
        testsupport::showActive(&f);
        const QString templateIn = f.txtTTmpIn->text();
        const QString collection = f.txtCTmp2->text();
        if (c.first) {
            setUpStation(*station2, station);
        } else {
            changeTipFileThere(*station2, station, "/t/there.txt");
            testsupport::retype(f.txtTTmpIn, "Layouts/TipIn2.lyt");
            testsupport::retype(f.txtCTmp2, "Layouts/Collection2.lyt");
        }
        const QString there = allOpts();
        {
            ui::ScriptedModals modals;
            modals.expectMsg(c.refusal, c.answer, "Corvane: Printing Options", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            testsupport::clickOn(f.cmdSave);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(allOpts(), there) << "nothing stored";
        EXPECT_TRUE(f.isVisible());
        if (c.first) {
            EXPECT_TRUE(f.optP1->isChecked()) << "the screen as it was read";
            continue;
        }
        const bool yes = c.answer == ui::vbYes;
        EXPECT_EQ(f.txtTipFile->text(), yes ? "/t/there.txt" : "/t/tip.txt");
        EXPECT_EQ(f.txtTTmpIn->text(), yes ? templateIn : "Layouts/TipIn2.lyt");
        EXPECT_EQ(f.txtCTmp2->text(), yes ? collection : "Layouts/Collection2.lyt");
        if (yes) {
            ui::ScriptedModals none;
            testsupport::clickOn(f.cmdSave);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(f.result(), int(QDialog::Accepted));
            EXPECT_EQ(allOpts(), there);
        }
    }
}

TEST_P(PrnOptionsTestBoth, SettingsMenuOpensItModallyOverTheMainWindow)
{
    shell::frmMain w;
    shell::SetMainWindow(&w);
    printing::Install(core::Subsystems());
    w.RefreshCommandStates();
    EXPECT_TRUE(w.menuControl("mnuCfg_PrnOpt")->isEnabled());
    {
        ui::ScriptedModals modals;
        modals.expectForm("frmPrnOptions", [&w](QDialog* d) {
            EXPECT_EQ(d->parentWidget(), &w);
            d->findChild<QLineEdit*>("txtDNo")->setText("4");
            d->findChild<QPushButton*>("cmdSave")->click();
            return d->result();
        });
        w.menuControl("mnuCfg_PrnOpt")->trigger();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(opt(kStation, "DelNo"), "4");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Printing Options saved.");
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

} // namespace
