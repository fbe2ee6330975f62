// The order form's action buttons printing: an order saved and its notes printed from the form
// in each print mode, marked delivered and collected on print, with the status and the skip
// stock checked after the print and after printing again; passwords typed into the masked
// prompt; the clear button's refusal; and the configuration dialog of the definitions.
#include "orders_fixture.h"

#include "core/passwords.h"
#include "core/reports.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "printing/defaults.h"
#include "printing/printcfg.h"
#include "sales/buttondefs.h"
#include "sales/frmBilling.h"
#include "sales/frmButtons.h"
#include "sales/install.h"
#include "sys/ini.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace sales;
using namespace testsupport;
using namespace core;

namespace {

// Fixture for the button tests: the company paths and site code go into globals, the layouts are
// installed, and password hashing runs at the cheapest cost. Each program launch is recorded in
// launched. Four button definitions are stored before any form is built.
class BillingButtonsTest : public OrdersTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because co, used on every following line, comes from it.
        OrdersTest::SetUp();
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        gSiteCode = QStringLiteral("SITE01");
        // A company on a server is found as the program finds it: corvane.ini names its database.
        if (co->onServer()) {
            sys::WriteProfileString("Company 1", "Data Directory", co->folder(), gIniFile);
            sys::WriteProfileString("Company 1", "Database", co->cvPath(), gIniFile);
        }
        printing::DeliverCompany(co->folder(), true);
        printing::InstallLayouts(gAppPath + QStringLiteral("Layouts/"));
        SetPasswordHashCost(1, 8192); // libsodium's least cost: fast tests
        // The previous hook is kept so TearDown can put it back. The new hook only appends the
        // launch and returns true, so the checks read the program and arguments from launched.
        m_previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched << l;
            return true;
        });
        // Both print flags are set here and cleared in TearDown, so tests elsewhere start with
        // them off.
        gSetDelOnPrint = true;
        gSetColOnPrint = true;
        // Save, Delivery (save and print), Collection (print only), Cancel, Close.
        setButton(0, "Sa&ve;;0;0;1;0;0;0;0");
        setButton(1, "Del&ivery;;0;0;1;1;0;0;0");
        setButton(2, "Collec&tion;;0;0;0;0;1;0;0");
        setButton(5, "C&ancel;;0;1;0;0;0;0;0");
    }
    // Undoes SetUp in reverse. gReport.reset drops the report that a W-mode preview ran.
    void TearDown() override
    {
        // Restoring the saved hook keeps a later test from appending to a launched list of a
        // destroyed fixture.
        sys::SetLaunchHook(m_previousHook);
        SetPasswordHashCost(0, 0);
        gSetDelOnPrint = false;
        gSetColOnPrint = false;
        gReport.reset();
        OrdersTest::TearDown();
    }

    // Definitions go to the "#Global" station under ButtonDefKey(i), which the configuration test
    // reads back as "B<i>_Cfg".
    void setButton(int i, const char* def) { SetOpt(QStringLiteral("#Global"), ButtonDefKey(i), QString::fromLatin1(def)); }
    // Station options belong to STN1, the station named in the S-mode launch arguments.
    void setStation(const char* key, const QString& value) { SetOpt(QStringLiteral("STN1"), QString::fromLatin1(key), value); }
    // Builds a note configuration record of kNoteRecordFields - 1 fields, all empty except those
    // listed. Each index given must be below that count.
    QString record(std::initializer_list<std::pair<int, QString>> fields)
    {
        QStringList f(printing::kNoteRecordFields - 1);
        for (const auto& [n, value] : fields)
            f[n] = value;
        return printing::JoinRecord(f);
    }

    // A new order typed on the form for a new customer (not saved).
    void typeOrder(frmBilling& f, const QString& ref)
    {
        // Leaving the box makes the form look the reference up. A new customer is not found, so
        // the reference stays on the form.
        f.txtBCustRef->setText(ref);
        leave(f.txtBCustRef);
        // Starts from the form's own screen so the state left by the lookup is kept. Only the
        // customer, address, skip type, price lines and total are copied from newOrder. Unlike the
        // save in the find tests, nothing is saved here.
        OrderScreen s = f.ReadScreen();
        const OrderScreen typed = newOrder(ref);
        for (auto [to, from] : {std::pair{&s.txtBContactName, &typed.txtBContactName}, {&s.txtBCompany, &typed.txtBCompany},
                                {&s.txtBPostCode, &typed.txtBPostCode}, {&s.txtBAddress1, &typed.txtBAddress1},
                                {&s.cboBAddress2, &typed.cboBAddress2}, {&s.cboBAddress3, &typed.cboBAddress3},
                                {&s.cboSType, &typed.cboSType}})
            *to = *from;
        s.txtGTotal = typed.txtGTotal;
        s.priceLines = typed.priceLines;
        f.ShowScreen(s);
    }
    // The checks below pair 15 with "Delivered" and 25 with "Collected" in cboStatus.
    int status(int32_t ticket) { return int(number("SELECT Status FROM So WHERE SoNo = ?", {ticket})); }
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A missing file gives an empty array, so the contains checks fail instead of the read
        // aborting.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Cleared by the print helpers before each print, so each check sees only that print's
    // launches.
    QList<sys::Launch> launched;

private:
    sys::LaunchHook m_previousHook;
};

using BillingButtonsTestBoth = testsupport::OnBothBackends<BillingButtonsTest>;
// Registers the parameterised fixture so every TEST_P below runs once per database backend.
CV_BOTH_BACKENDS(BillingButtonsTestBoth);

TEST_P(BillingButtonsTestBoth, AnOrderSavedAndPrintedInEachModeMovesItsSkipOnce)
{
    const QString reports = QStringLiteral(CV_REPORTS_SOURCE_DIR "/");
    // Only the path of this file matters: S mode must launch exactly this program.
    const QString kelvry = co->folder() + QStringLiteral("kelvry");
    QFile k(kelvry);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.write("#!/bin/sh\n");
    k.close();
    const QString out = co->folder() + QStringLiteral("notes/");
    QDir().mkpath(out);
    // The checks below expect W to preview the .rpt templates, T to write the layout to the output
    // file, and S to launch the program.
    setStation("PrnDelCfg1", record({{printing::kCfgTemplate, reports + "delivery.rpt"}}));
    setStation("PrnColCfg1", record({{printing::kCfgTemplate, reports + "collection.rpt"}}));
    setStation("PrnDelCfg2", record({{printing::kCfgTemplate, gAppPath + "Layouts/Delivery.lyt"},
                                     {printing::kCfgOutputFile, out + "delivery.txt"},
                                     {printing::kCfgEndCommand, "lp -o raw " + out + "delivery.txt"}}));
    setStation("PrnColCfg2", record({{printing::kCfgTemplate, gAppPath + "Layouts/Collection.lyt"},
                                     {printing::kCfgOutputFile, out + "collection.txt"}}));
    setStation("PrnDelCfg3", record({{printing::kCfgProgram, kelvry}}));
    setStation("PrnColCfg3", record({{printing::kCfgProgram, kelvry}}));

    int n = 0;
    for (const char* mode : {"W", "T", "S"}) {
        SCOPED_TRACE(mode);
        setStation("PrintMode", QString::fromLatin1(mode));
        const QString start = stock("6yd");
        const QStringList counts = start.split('/');
        // A delivery takes one from the first count and adds one to the third. For example "5/2/0"
        // becomes "4/2/1".
        const QString out1 = QStringLiteral("%1/%2/%3").arg(counts[0].toInt() - 1).arg(counts[1]).arg(counts[2].toInt() + 1);
        frmBilling f;
        // Each mode uses a fresh customer, PRN1 to PRN3, so the modes' orders never share a
        // ticket.
        typeOrder(f, QStringLiteral("PRN%1").arg(++n));
        ui::ScriptedModals modals;
        QStringList previewed;
        // Deletes the old note file so T mode reads only this print. W mode queues one preview
        // that runs the report, gathers every page's texts and returns 0.
        auto expectPrint = [&](const QString& document) {
            launched.clear();
            QFile::remove(out + document + ".txt");
            previewed.clear();
            if (QLatin1String(mode) == QLatin1String("W"))
                modals.expectForm(QStringLiteral("frmRViewer"), [&](QDialog*) {
                    for (const auto& p : gReport->Run()->pages)
                        previewed += p.texts();
                    return 0;
                });
        };
        auto checkPrinted = [&](int32_t ticket, const QString& document) {
            const QString number = QString::number(ticket);
            if (QLatin1String(mode) == QLatin1String("W")) {
                EXPECT_TRUE(previewed.contains(number)) << previewed.join('|').toStdString();
                EXPECT_TRUE(previewed.contains(document == "delivery" ? "DELIVERY NOTE" : "COLLECTION NOTE"));
            } else if (QLatin1String(mode) == QLatin1String("T")) {
                const QString page = vb::FromCp1252(readFile(out + document + ".txt"));
                EXPECT_TRUE(page.contains(number)) << page.toStdString();
                EXPECT_TRUE(page.contains("4 Mill Row")) << page.toStdString();
                if (document == "delivery") {
                    ASSERT_EQ(launched.size(), 1);
                    EXPECT_EQ(launched[0].program, "lp");
                    EXPECT_EQ(launched[0].arguments, (QStringList{"-o", "raw", out + "delivery.txt"}));
                }
            } else {
                ASSERT_EQ(launched.size(), 1);
                EXPECT_EQ(launched[0].program, kelvry);
                EXPECT_EQ(launched[0].arguments,
                          QStringList{co->folder() + (document == "delivery" ? ";STN1;D;SITE01" : ";STN1;C;SITE01")});
            }
        };

        // Delivery: saved, marked delivered (one skip out) and its note printed.
        expectPrint("delivery");
        userClick(f.cmdB[1]);
        // The ticket exists only after the click, because Delivery saves before printing.
        const int32_t ticket = f.txtBTicket->text().toInt();
        ASSERT_GT(ticket, 0);
        checkPrinted(ticket, "delivery");
        EXPECT_EQ(status(ticket), 15);
        EXPECT_EQ(f.cboStatus->currentText(), "Delivered");
        EXPECT_EQ(stock("6yd"), out1);
        // Printed again: the note again, the skip not moved again.
        expectPrint("delivery");
        userClick(f.cmdB[1]);
        checkPrinted(ticket, "delivery");
        EXPECT_EQ(status(ticket), 15);
        EXPECT_EQ(stock("6yd"), out1);

        // Collection, twice: collected once, the skip back in the yard once.
        for (int i = 0; i < 2; ++i) {
            expectPrint("collection");
            userClick(f.cmdB[2]);
            checkPrinted(ticket, "collection");
            EXPECT_EQ(status(ticket), 25);
            EXPECT_EQ(number("SELECT Active FROM So WHERE SoNo = ?", {ticket}), -ticket);
            EXPECT_EQ(stock("6yd"), start);
        }
        EXPECT_EQ(f.cboStatus->currentText(), "Collected");
        // A save afterwards starts from the stored status: nothing moves.
        userClick(f.cmdB[0]);
        EXPECT_EQ(status(ticket), 25);
        EXPECT_EQ(stock("6yd"), start);
        // W mode queues four previews, and all must have been shown; T and S queue none.
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

TEST_P(BillingButtonsTestBoth, TheExchangeButtonPrintsBothNotesAndCollectsTheExchangedSkipOnce)
{
    const QString kelvry = co->folder() + QStringLiteral("kelvry");
    QFile k(kelvry);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.close();
    setStation("PrintMode", "S");
    setStation("PrnDelCfg3", record({{printing::kCfgProgram, kelvry}}));
    setStation("PrnColCfg3", record({{printing::kCfgProgram, kelvry}}));
    // Save plus the chkPTxfr flag: one press prints a delivery and a collection note.
    setButton(3, "Ex&change;;0;0;1;0;0;1;0");
    // Opens and closes its own connection to the misc database to read the ticket a note table
    // holds.
    auto noteTicket = [&](const char* table) {
        auto misc = db::Database::Open(co->miscPath());
        const QString t = misc->Value(QStringLiteral("SELECT Ticket FROM ") + QLatin1String(table)).toString();
        misc->Close();
        return t;
    };
    // Maps each launch to its third ";" field. For example "folder;STN1;D;SITE01" gives "D".
    auto documents = [&] {
        QStringList d;
        for (const sys::Launch& l : launched)
            d << l.arguments.value(0).section(';', 2, 2);
        return d;
    };
    const QString start = stock("6yd");

    // The skip out at a site, delivered by an earlier order.
    frmBilling first;
    typeOrder(first, "EXA1");
    // Status index 2 is saved as 15 (delivered), which moves one skip out.
    first.cboStatus->setCurrentIndex(2);
    userClick(first.cmdB[0]);
    const int32_t exchanged = first.txtBTicket->text().toInt();
    ASSERT_EQ(status(exchanged), 15);
    const QString oneOut = stock("6yd");
    ASSERT_NE(oneOut, start);
    // Its collection was planned for a Sunday, by another lorry.
    db().Execute("UPDATE So SET CDate = '14/06/2026', CTime = 'PM', CLorry = 3 WHERE SoNo = ?", {exchanged});

    // The new order exchanges it: delivered and the delivery note printed, the old skip
    // collected and its collection note printed; pressed again, nothing moves again.
    frmBilling f;
    typeOrder(f, "EXA2");
    f.txtBExchSO->setText(QString::number(exchanged));
    f.txtSDelDt->setText("10/06/2026");
    f.txtSDelTm->setText("AM");
    // Two presses; the second must move nothing more than the first.
    for (int i = 0; i < 2; ++i) {
        launched.clear();
        userClick(f.cmdB[3]);
        const int32_t ticket = f.txtBTicket->text().toInt();
        ASSERT_GT(ticket, 0);
        EXPECT_EQ(documents(), (QStringList{"D", "C"}));
        EXPECT_EQ(noteTicket("dn_STN1"), QString::number(ticket));
        EXPECT_EQ(noteTicket("cn_STN1"), QString::number(exchanged));
        EXPECT_EQ(status(ticket), 15);
        EXPECT_EQ(status(exchanged), 25);
        EXPECT_EQ(stock("6yd"), oneOut); // one skip out, one back
        // The old skip goes on the exchange day, with the exchange's lorry: its note says so.
        EXPECT_EQ(text("SELECT CDate FROM So WHERE SoNo = ?", {exchanged}), "10/06/2026");
        EXPECT_EQ(text("SELECT CTime FROM So WHERE SoNo = ?", {exchanged}), "AM");
        EXPECT_EQ(number("SELECT CLorry FROM So WHERE SoNo = ?", {exchanged}),
                  number("SELECT DLorry FROM So WHERE SoNo = ?", {ticket}));
        auto misc = db::Database::Open(co->miscPath());
        EXPECT_EQ(misc->Value(QStringLiteral("SELECT [Date] FROM cn_STN1")).toString(), "10/06/2026");
        misc->Close();
    }

    // Without an exchanged ticket both notes are this order's.
    frmBilling alone;
    typeOrder(alone, "EXA3");
    launched.clear();
    userClick(alone.cmdB[3]);
    const int32_t ticket = alone.txtBTicket->text().toInt();
    EXPECT_EQ(documents(), (QStringList{"D", "C"}));
    EXPECT_EQ(noteTicket("dn_STN1"), QString::number(ticket));
    EXPECT_EQ(noteTicket("cn_STN1"), QString::number(ticket));
    EXPECT_EQ(status(ticket), 25);
    EXPECT_EQ(alone.cboStatus->currentText(), "Collected");
    EXPECT_EQ(stock("6yd"), oneOut);
}

TEST_P(BillingButtonsTestBoth, PasswordsAreTypedMaskedAndAnOldOneBecomesAHash)
{
    // The password "Boss" is stored plain, and the chkCancel flag is set.
    setButton(4, "Ali&gn;Boss;0;1;0;0;0;0;0");
    frmBilling f;
    f.txtBCustRef->setText("SOMEONE");
    ui::ScriptedModals modals;
    auto answer = [&](const QString& typed) {
        // Each answer checks that the prompt masks typing, types the text, presses OK and returns
        // Accepted.
        modals.expectForm(QStringLiteral("frmPwd"), [typed](QDialog* d) {
            auto* box = d->findChild<QLineEdit*>(QStringLiteral("txtPwd"));
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            box->setText(typed);
            d->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            return int(QDialog::Accepted);
        });
    };
    answer("boss"); // letter case counts: refused without a word
    // Called directly, so the password prompt is the first modal met.
    f.cmdB_Click(4);
    EXPECT_EQ(f.txtBCustRef->text(), "SOMEONE");
    // A refused password leaves the stored definition untouched, still in plain text.
    EXPECT_EQ(GetOpt("#Global", "B4_Cfg"), "Ali&gn;Boss;0;1;0;0;0;0;0");
    // Accepted with spaces around it, so the typed text is compared after trimming.
    answer(" Boss ");
    modals.expectMsg("Discard them and start a new order ?", ui::vbYes, "Corvane: Sales Orders");
    f.cmdB_Click(4); // clears the form, the reference typed given up at Yes
    EXPECT_EQ(f.txtBCustRef->text(), "");
    const ButtonDef stored = ParseButtonDef(GetOpt("#Global", "B4_Cfg"));
    EXPECT_TRUE(stored.password.startsWith("$argon2id$")) << stored.password.toStdString();
    EXPECT_TRUE(stored.clearForm);
    // The form open since then asks against the hash too.
    f.txtBCustRef->setText("AGAIN");
    answer("Boss");
    modals.expectMsg("Discard them and start a new order ?", ui::vbYes, "Corvane: Sales Orders");
    f.cmdB_Click(4);
    EXPECT_EQ(f.txtBCustRef->text(), "");
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(BillingButtonsTestBoth, ClearOfAnInvoicedTicketIsRefusedEvenWhereEditingIsAllowed)
{
    // Clear with the chkCancel and chkClr flags set. EditTicket 1 would allow edits of an invoiced
    // ticket.
    setButton(7, "Cl&ear;;0;1;0;0;0;0;1");
    SetOpt("#Global", "EditTicket", "1");
    frmBilling f;
    typeOrder(f, "INV01");
    userClick(f.cmdB[0]);
    const int32_t ticket = f.txtBTicket->text().toInt();
    ASSERT_GT(ticket, 0);
    // Invoice 77 is written straight to the row, after the save.
    db().Execute("UPDATE So SET InvNo = 77 WHERE SoNo = ?", {ticket});
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Ticket %1 is on invoice 77 and can not be cleared.").arg(ticket), ui::vbOK, "Sales Orders");
    f.cmdB_Click(7);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // Nothing cleared: neither the row nor the form.
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), "");
    EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket));
    EXPECT_EQ(f.txtBCustRef->text(), "INV01");
    // 246 is the balance the one save gave this customer: the refused clear did not change it.
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'INV01'"), 246);
}

// Removes every stored definition first, so the ones set next are the only ones present.
TEST_P(BillingButtonsTestBoth, TheConfigurationDialogShowsEditsAndSavesTheEightDefinitions)
{
    db().Execute("DELETE FROM Opts WHERE Form LIKE 'B?_Cfg'");
    setButton(1, "Delivery;;0;0;1;1;0;0;0");
    setButton(3, "Align");
    // An odd, short definition. The dialog reads "x" as unchecked, 1 as checked and an empty field
    // as unchecked, and the missing fields as unchecked.
    setButton(4, "Swap;;x;1;;0;1");
    {
        frmButtons d;
        EXPECT_EQ(d.windowTitle(), "Corvane: Configuration: Sales Order Buttons");
        EXPECT_EQ(d.sstCFG->count(), 8);
        EXPECT_EQ(d.sstCFG->tabText(7), "B8");
        EXPECT_EQ(d.txtCaption[1]->text(), "Delivery");
        EXPECT_EQ(d.txtPwd[1]->echoMode(), QLineEdit::Password);
        const std::array<QCheckBox*, 7> b1 = {d.chkClose[1], d.chkCancel[1], d.chkSave[1], d.chkPDel[1], d.chkPCol[1], d.chkPTxfr[1], d.chkClr[1]};
        const bool want1[] = {false, false, true, true, false, false, false};
        for (size_t i = 0; i < b1.size(); ++i)
            EXPECT_EQ(b1[i]->isChecked(), want1[i]) << i;
        EXPECT_TRUE(d.chkCancel[4]->isChecked());
        EXPECT_TRUE(d.chkPCol[4]->isChecked());
        EXPECT_FALSE(d.chkClose[4]->isChecked());
        // Tab 0 has no definition, so the preview starts empty.
        EXPECT_EQ(d.cmdPvue->text(), "");
        // The preview follows the caption box entered and left, and the tab brought forward.
        d.txtCaption[2]->setText("Collec&tion");
        enter(d.txtCaption[2]);
        leave(d.txtCaption[2]);
        EXPECT_EQ(d.cmdPvue->text(), "Collec&tion");
        d.sstCFG->setCurrentIndex(1);
        EXPECT_EQ(d.cmdPvue->text(), "Delivery");
        // Close discards every edit.
        userClick(d.cmdClose);
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B2_Cfg"), "");

    frmButtons d;
    d.txtCaption[2]->setText("Collec&tion");
    d.txtPwd[2]->setText("Yard Boss");
    d.chkPCol[2]->setChecked(true);
    // Save writes tab 2 with its password hashed. B1 keeps its stored text.
    userClick(d.cmdSave);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B1_Cfg"), "Delivery;;0;0;1;1;0;0;0");
    // The definitions not changed are left as stored, however short or odd.
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B3_Cfg"), "Align");
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B4_Cfg"), "Swap;;x;1;;0;1");
    // An untouched empty definition stays empty rather than being written as zeros.
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B0_Cfg"), "");
    const ButtonDef b2 = ParseButtonDef(GetOptFrom(db(), "#Global", "B2_Cfg"));
    EXPECT_EQ(b2.caption, "Collec&tion");
    EXPECT_TRUE(b2.printCollection);
    EXPECT_TRUE(StoredPasswordMatches(b2.password, "Yard Boss"));
    EXPECT_FALSE(GetOptFrom(db(), "#Global", "B2_Cfg").contains("Yard Boss"));
    // Every definition goes to "#Global"; no row for the "#" station holds one.
    EXPECT_EQ(count("Opts", "Stn = '#' AND Form LIKE 'B?_Cfg' AND Opts <> ''"), 0); // never the "#" rows

    // The Settings menu item opens it modally; Close there changes nothing.
    Registry reg;
    // Installs the sales menu commands into a fresh registry, so the Settings command can be
    // called directly.
    sales::Install(reg);
    ASSERT_TRUE(reg.HasCommand("mnuCfg_SalesButtonsConfig"));
    {
        ui::ScriptedModals menu;
        menu.expectForm("frmButtons", [](QDialog* dlg) {
            // txtCaption_2 is the object name of txtCaption[2]. It shows the caption saved above.
            EXPECT_EQ(dlg->findChild<QLineEdit*>("txtCaption_2")->text(), "Collec&tion");
            dlg->findChild<QPushButton*>("cmdClose")->click();
            return dlg->result();
        });
        reg.FindCommand("mnuCfg_SalesButtonsConfig")();
        EXPECT_TRUE(menu.ok() && menu.allConsumed()) << menu.report().toStdString();
    }

    // Opened again: the stored password stays as it is unless the box is changed; a ";" in a
    // caption is refused with nothing written.
    frmButtons again;
    again.txtCaption[0]->setText("Sa;ve");
    ui::ScriptedModals modals;
    // The message names B1 for index 0, matching the one-based tab labels.
    modals.expectMsg("The caption of button B1 holds a \";\"");
    userClick(again.cmdSave);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B0_Cfg"), "");
    again.txtCaption[0]->setText("Sa&ve");
    // Setting the box to its own text counts as no change: the same hash must be stored, not a new
    // one.
    again.txtPwd[2]->setText(again.txtPwd[2]->text());
    userClick(again.cmdSave);
    EXPECT_EQ(ParseButtonDef(GetOptFrom(db(), "#Global", "B2_Cfg")).password, b2.password);
    // Once edited, B0 is written in full, with every flag 0 and no password.
    EXPECT_EQ(GetOptFrom(db(), "#Global", "B0_Cfg"), "Sa&ve;;0;0;0;0;0;0;0");
}

} // namespace
