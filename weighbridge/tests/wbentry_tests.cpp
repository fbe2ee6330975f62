// The weighbridge entry: its band charge, its checks, its save into a sales order row under the
// save lock, and the screen driven from its menu command on the demonstration company.
#include "core/settings.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "weighbridge/frmWBEntry.h"
#include "weighbridge/install.h"
#include "weighbridge/wbentry.h"
#include "wb_fixture.h"

#include <QApplication>
#include <functional>
#include <QKeyEvent>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace weighbridge;

namespace {

// A waste record with band rates A, B, C, the minimum weight and the two thresholds.
QString record(double a, double b, double c, double minKg, double down, double up, double docNet = 0)
{
    QStringList f(kWasteItemFields);
    f[kWiID] = "1";
    f[kWiWRef] = "170504";
    f[kWiDocNet] = QString::number(docNet);
    f[kWiSellA] = QString::number(a);
    f[kWiSellB] = QString::number(b);
    f[kWiSellC] = QString::number(c);
    f[kWiSellMnW] = QString::number(minKg);
    f[kWiSellRD] = QString::number(down);
    f[kWiSellRU] = QString::number(up);
    return f.join(';') + ';';
}

TEST(WBEntryCharge, BandRatesThresholdsAndMinimum)
{
    struct Case {
        double kg;
        QString band;
        QString rec;
        double net;
    };
    const std::vector<Case> cases{
        {2350, "A", record(50, 60, 70, 0, 0, 0), 150.0},     // a part-tonne rounds up when RU is 0
        {2080, "A", record(50, 60, 70, 0, 100, 500), 100.0}, // dropped at or below RD
        {2080, "A", record(50, 60, 70, 0, 100, 0), 100.0},   // a dropped part stays dropped
        {2300, "A", record(50, 60, 70, 0, 100, 0), 150.0},
        {2600, "A", record(50, 60, 70, 0, 100, 500), 150.0},
        {2300, "A", record(50, 60, 70, 0, 100, 500), 115.0}, // between the thresholds: as weighed
        {400, "A", record(50, 60, 70, 1000, 0, 500), 50.0},  // the minimum weight
        {3000, "A", record(50, 60, 70, 0, 0, 0), 150.0},
        {1240, "A", record(47.5, 0, 0, 0, 0, 900), 58.9},
        {1000, "C", record(50, 60, 70, 0, 0, 0), 70.0},
        {1000, "B", record(50, 60, 70, 0, 0, 0), 60.0},
        {1000, "", record(50, 60, 70, 0, 0, 0), 50.0},
        {1000, "b", record(50, 60, 70, 0, 0, 0), 50.0}, // the band is compared exactly
        {0, "A", record(50, 60, 70, 1000, 0, 0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TippingCharge(c.kg, c.band, c.rec), c.net, 1e-9) << c.kg << " band " << c.band.toStdString();
    EXPECT_EQ(MoneyText(0.5), ".50");
    EXPECT_EQ(MoneyText(1234.5), "1,234.50");
    EXPECT_EQ(MoneyText(0), "");
    EXPECT_EQ(WasteWeightText("1,500", "4200"), "2,700");
    EXPECT_EQ(WasteWeightText("1500", "1000"), "");
}

class WBEntryTest : public WeighbridgeTest {
protected:
    WBEntryTest() : WeighbridgeTest(true) {}
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        gStationID = "WB1";
        gAppTitle = "Corvane";
        gWSellA = 50;
        gWSellB = 60;
        gWSellC = 70;
        gWSellMnW = 1000;
        gWSellRD = 100;
        gWSellRU = 500;
        gWDCNet = 12.5;
        gWDCVATCd = "T1";
        gWVATCd = "T1";
    }

    // Every row of a query, each value as its text.
    std::vector<QStringList> rows(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        std::vector<QStringList> out;
        auto rs = db().OpenRecordset(sql, params);
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList line;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                line << rs->Fields()[i].Value().toString();
            out.push_back(line);
        }
        return out;
    }

    // A complete entry for a customer.
    WBEntry entry(const QString& customer)
    {
        WBEntry e;
        e.cboCuRef = customer;
        e.cboSType = "2yd";
        e.cboSW = "170504";
        e.txtDesc = "Soil and stones";
        e.txtSDelDt = "05/03/2024";
        e.txtSTareWeight = "1,500";
        e.txtSLadenWeight = "4200";
        e.txtSWasteWt = "2,700";
        e.txtSFreeText = "Garden soil";
        e.txtVReg = "AB12 CDE";
        e.txtOp = "JB";
        e.chkCharges = true;
        e.cboVATCd = "T1";
        e.txtNet = "150.00";
        e.txtVAT = "30.00";
        e.chkDocChrg = true;
        e.cboDCVatCd = "T1";
        e.txtDCNet = "12.50";
        e.txtDCVAT = "2.50";
        e.txtGT = "195.00";
        return e;
    }

    // An entry for ACME01 typed on the screen, with notes in its free text.
    static void typeEntry(frmWBEntry* f, const QString& notes)
    {
        f->cboCuRef->setEditText("ACME01");
        testsupport::leave(f->cboCuRef);
        f->cboSType->setEditText("2yd");
        f->cboSW_0->setEditText("170504");
        f->txtSDelDt->setText("05/03/2024");
        f->txtSWasteWt->setText("2,700");
        f->txtSFreeText->setText(notes);
    }
    // Every order, line, waste line, entry and balance as stored: what a save changes.
    QStringList storedEntries()
    {
        return values("SELECT * FROM So ORDER BY SoNo") + values("SELECT * FROM SOItems ORDER BY id") +
               values("SELECT * FROM SO_Waste ORDER BY SoNo, LineNo") + values("SELECT * FROM SO_WBEntry ORDER BY SoNo") +
               values("SELECT CuRef, Bal FROM Customers ORDER BY CuRef");
    }
};

using WBEntryTestBoth = testsupport::OnBothBackends<WBEntryTest>;
CV_BOTH_BACKENDS(WBEntryTestBoth);

TEST_P(WBEntryTestBoth, ChecksInOrder)
{
    struct Case {
        const char* name;
        std::function<void(WBEntry&)> change;
        int code;
        QString message;
    };
    const std::vector<Case> cases{
        {"complete, account customer, unpaid", [](WBEntry&) {}, 0, ""},
        {"no customer and no type", [](WBEntry& e) { e.cboCuRef = " "; e.cboSType = ""; }, 1, "Customer Reference is Blank"},
        {"no type", [](WBEntry& e) { e.cboSType = ""; }, 2, "Type (Skip / Container) is Blank"},
        {"no waste", [](WBEntry& e) { e.cboSW = ""; }, 3, "Waste Reference Code is Blank"},
        {"no date", [](WBEntry& e) { e.txtSDelDt = ""; e.txtSWasteWt = ""; }, 4, "Date is Blank"},
        {"a date that cannot be", [](WBEntry& e) { e.txtSDelDt = "31/02/2024"; }, 4, "31/02/2024 is not a date !"},
        {"no waste weight", [](WBEntry& e) { e.txtSWasteWt = ""; }, 5, "Waste Weight is Zero"},
        {"unpaid without an account", [](WBEntry& e) { e.cboCuRef = "JONESR"; }, 6, "Non Account Customer, Order MUST be Set to Paid!"},
        {"paid without an account", [](WBEntry& e) { e.cboCuRef = "JONESR"; e.chkPaid = true; }, 0, ""},
        {"no charges", [](WBEntry& e) { e.cboCuRef = "JONESR"; e.chkCharges = false; }, 0, ""},
        {"nothing to pay", [](WBEntry& e) { e.cboCuRef = "JONESR"; e.txtGT = ""; }, 0, ""},
        {"an unknown customer", [](WBEntry& e) { e.cboCuRef = "NOBODY"; }, 6, "Non Account Customer, Order MUST be Set to Paid!"},
    };
    for (const Case& c : cases) {
        WBEntry e = entry("ACME01");
        c.change(e);
        QString message = "unchanged";
        EXPECT_EQ(ValidateWBEntry(db(), e, message), c.code) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// A save makes a new row (or takes the lowest retired one) of type "W" with what the entry
// shows; saving again with the number it got rewrites that row; a sales order's number in the
// ticket box is refused; the save lock is free afterwards.
TEST_P(WBEntryTestBoth, SavesIntoItsOwnRowUnderTheLock)
{
    WBEntry e = entry("ACME01");
    const int32_t first = SaveWBEntry(db(), LoadedWBEntrySettings(), e);
    ASSERT_GT(first, 0);
    const auto row = db().Row("SELECT * FROM So WHERE SoNo = ?", {vb::Variant(first)});
    ASSERT_TRUE(row);
    const QStringList texts{"Ty", "CuRef", "Date", "DDate", "BName", "DName", "BPc", "DAdr", "TWRef", "TWDesc", "DNotes", "PrBand", "Cleared"};
    const QStringList expected{"W", "ACME01", "05/03/2024", "05/03/2024", "Acme Building Services Ltd", "Acme Building Services Ltd",
                               "NB1 2AB", "12 Station Road, Northbridge, Westshire", "", "", "Garden soil", "A", ""};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ((*row)[texts[i]].toString().trimmed(), expected[i]) << texts[i].toStdString();
    EXPECT_EQ((*row)["Status"].toLong(), kWBEntryStatus);
    EXPECT_EQ((*row)["Active"].toLong(), first);
    EXPECT_EQ((*row)["TypesNo"].toLong(), 1);
    EXPECT_EQ((*row)["TWt"].toLong(), 1500);
    EXPECT_EQ((*row)["Lwt"].toLong(), 4200);
    EXPECT_FALSE((*row)["Paid"].toBool());
    EXPECT_EQ(rows("SELECT LineNo, Code, Wt, Net, VATCd, VATAmt FROM SO_Waste WHERE SoNo = ?", {vb::Variant(first)}),
              (std::vector<QStringList>{{"1", "170504", "2700", "150", "T1", "30"}}));
    EXPECT_EQ(rows("SELECT VReg, Operator FROM SO_WBEntry WHERE SoNo = ?", {vb::Variant(first)}),
              (std::vector<QStringList>{{"AB12 CDE", "JB"}}));
    EXPECT_EQ(rows("SELECT ItemNo, Type, Description, Net, VATCd, VATRate, VATAmt FROM SOItems WHERE SoNo = ? ORDER BY ItemNo",
                   {vb::Variant(first)}),
              (std::vector<QStringList>{{"1", "W", "Tipping: 170504 Soil and stones", "150", "T1", "20", "30"},
                                        {"2", "W", "Document charge", "12.5", "T1", "20", "2.5"}}));
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString().trimmed(), "");

    // Saved again under its number: the same row, its lines replaced.
    e.txtBTicket = QString::number(first);
    e.chkPaid = true;
    e.chkDocChrg = false;
    EXPECT_EQ(SaveWBEntry(db(), LoadedWBEntrySettings(), e), first);
    EXPECT_EQ(count("So", "Ty = 'W'"), 1);
    EXPECT_TRUE(scalar("SELECT Paid FROM So WHERE SoNo = ?", {vb::Variant(first)}).toBool());
    EXPECT_EQ(count("SOItems", "SoNo = ?", {vb::Variant(first)}), 1);

    // Two retired rows: the lower is taken over, its old lines gone, its date the entry's.
    db().Execute("INSERT INTO So (Ty, [Date], Active, Cleared, CuRef, InvNo) VALUES ('N', '01/01/2024', 0, 'Y', '', 77)");
    const int32_t low = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    db().Execute("INSERT INTO So (Ty, [Date], Active, Cleared, CuRef) VALUES ('N', '01/01/2024', 0, 'Y', '')");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net) VALUES (?, 1, '1', 'old line', 99)", {vb::Variant(low)});
    // A new entry: the box emptied, and no stored entry held (a screen that asked, and was told
    // to save the entry as a new one).
    e.txtBTicket = "";
    e.storedStamp.clear();
    e.storedTicket = 0;
    EXPECT_EQ(SaveWBEntry(db(), LoadedWBEntrySettings(), e), low);
    EXPECT_EQ(rows("SELECT Ty, Active, Cleared, [Date], InvNo FROM So WHERE SoNo = ?", {vb::Variant(low)}),
              (std::vector<QStringList>{{"W", QString::number(low), " ", "05/03/2024", "0"}}));
    EXPECT_EQ(count("SOItems", "SoNo = ? AND Description = 'old line'", {vb::Variant(low)}), 0);

    // A skip-hire order's number over the entry held: refused as holding another order, nothing
    // written.
    db().Execute("INSERT INTO So (Ty, [Date], Active, Cleared, CuRef) VALUES ('N', '02/02/2024', 0, ' ', 'HILLF01')");
    const int32_t order = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    db().Execute("UPDATE So SET Active = SoNo WHERE SoNo = ?", {vb::Variant(order)});
    e.txtBTicket = QString::number(order);
    const long before = count("So");
    try {
        SaveWBEntry(db(), LoadedWBEntrySettings(), e);
        ADD_FAILURE() << "saved over an order";
    } catch (const RefusedTicket& r) {
        EXPECT_EQ(r.message(), core::TicketHoldsAnotherOrder(order));
    }
    EXPECT_EQ(count("So"), before);
    EXPECT_EQ(scalar("SELECT CuRef FROM So WHERE SoNo = ?", {vb::Variant(order)}).toString(), "HILLF01");
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString().trimmed(), "");
}

// What an entry owes goes onto its customer's balance as Re-calculate Balances counts it: the
// charges while unpaid, nothing once paid (paid in full on its day), and back to the former
// customer when the entry moves to another. The stored entry loads back as it was typed.
// The ticket box is read as every ticket box is: "1,234" names ticket 1234 (here a sales order's,
// so the save of a new entry is refused naming it), not ticket 0, which would save a new entry.
TEST_P(WBEntryTestBoth, TheTicketBoxReadsANumberWithSeparators)
{
    db().Execute("INSERT INTO So (SoNo, Ty, [Date], Active, Cleared, CuRef) VALUES (1234, 'N', '02/02/2024', 1234, ' ', 'HILLF01')");
    for (const char* typed : {"1,234", " 1,234 ", "1234"}) {
        SCOPED_TRACE(typed);
        WBEntry e = entry("ACME01");
        e.txtBTicket = typed;
        const long before = count("So");
        try {
            SaveWBEntry(db(), LoadedWBEntrySettings(), e);
            ADD_FAILURE() << "saved as another ticket";
        } catch (const RefusedTicket& r) {
            EXPECT_EQ(r.message(), "Ticket 1234 holds another order, so the order on screen was not saved.");
        }
        EXPECT_EQ(count("So"), before);
    }
}

// A ticket box that holds neither nothing nor a whole number above 0 is refused at Save, with
// nothing stored: read loosely, "-9" saved the entry again as a new ticket and "9 OR 1=1" over 9.
TEST_P(WBEntryTestBoth, ATicketBoxHoldingNoWholeNumberIsRefusedAtSave)
{
    weighbridge::Install(core::Subsystems());
    core::Subsystems().FindCommand("mnuModules_WeighB")();
    frmWBEntry* f = frmWBEntry::Instance();
    ASSERT_TRUE(f);
    typeEntry(f, QString());
    testsupport::click(f, "cmdSave");
    ASSERT_EQ(f->lblErr->text(), "Saved!");
    const QString ticket = f->txtBTicket->text();
    const QStringList before = storedEntries();
    const QString loose = ticket + " OR 1=1";
    ui::ScriptedModals none; // a box would be a save gone through
    for (const QString& typed : {QStringLiteral("-") + ticket, QStringLiteral("'"), QStringLiteral("1e3"), QStringLiteral("0"),
                                 QStringLiteral("99999999999999999999"), QStringLiteral("2147483648"), loose, ticket + QChar(0x00A0),
                                 QLatin1Char(',') + ticket}) {
        SCOPED_TRACE(typed.toStdString());
        f->txtSFreeText->setText("Not to be saved");
        f->txtBTicket->setText(typed);
        testsupport::click(f, "cmdSave");
        EXPECT_EQ(f->lblErr->text(), "Ticket Number must be a whole number !");
        EXPECT_EQ(storedEntries(), before);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    // Spaces around a whole number are no fault.
    f->txtBTicket->setText(" " + ticket + " ");
    testsupport::click(f, "cmdSave");
    EXPECT_EQ(f->lblErr->text(), "Saved!");
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(scalar("SELECT DNotes FROM So WHERE SoNo = ?", {vb::Variant(ticket.toInt())}).toString(), "Not to be saved");
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A number typed into the ticket box of a screen holding no loaded entry, free then, and taken by
// another station's new order before this one is saved: Save writes nothing and says in a box
// that ticket holds another order, offering no reload, as none was loaded. The typed entry stays
// on screen. So on a new screen, and on one Clear emptied after a save, whatever kind of order
// took the number (of a sales or a free-text order only a line under the form told, that the
// ticket was no weighbridge entry).
TEST_P(WBEntryTestBoth, ANumberTypedAheadThatAnotherStationTookIsNotSavedOver)
{
    weighbridge::Install(core::Subsystems());
    core::Subsystems().FindCommand("mnuModules_WeighB")();
    frmWBEntry* f = frmWBEntry::Instance();
    ASSERT_TRUE(f);
    // The other station: a connection of its own, saving through the entry save; an order of the
    // other kinds, whose forms are built after this one, is a row of its type.
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    auto otherSaves = [&](const QString& ty) {
        if (ty == "W") {
            WBEntry e = entry("OAKWOOD");
            return SaveWBEntry(*other, WBEntrySettings{"WB2"}, e);
        }
        other->Execute("INSERT INTO So (Ty, [Date], Active, Cleared, CuRef) VALUES (?, '02/02/2024', 0, ' ', 'HILLF01')", {vb::Variant(ty)});
        const auto taken = other->Row("SELECT Max(SoNo) AS t FROM So");
        const int32_t ticket = int32_t((*taken)["t"].toLong());
        other->Execute("UPDATE So SET Active = SoNo WHERE SoNo = ?", {vb::Variant(ticket)});
        return ticket;
    };
    for (const char* kind : {"W", "N", "F"}) {
        for (const bool savedFirst : {false, true}) {
            SCOPED_TRACE(std::string(savedFirst ? "a screen Clear emptied after a save, " : "a new screen, ") + "type " + kind);
            if (savedFirst) {
                typeEntry(f, "Saved first");
                testsupport::click(f, "cmdSave");
                ASSERT_EQ(f->lblErr->text(), "Saved!");
                testsupport::click(f, "cmdClear");
            }
            typeEntry(f, "Mine");
            const int32_t typed = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong()) + 1;
            f->txtBTicket->setText(QString::number(typed));
            ASSERT_EQ(otherSaves(kind), typed);
            const QStringList before = storedEntries();
            ui::ScriptedModals modals;
            modals.expectMsg(QString("Ticket %1 holds another order, so the order on screen was not saved.").arg(typed), ui::vbOK,
                             "Corvane", ui::vbExclamation);
            testsupport::click(f, "cmdSave");
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(storedEntries(), before);
            EXPECT_EQ(f->txtBTicket->text(), QString::number(typed));
            EXPECT_EQ(f->cboCuRef->currentText(), "ACME01");
            EXPECT_EQ(f->txtSFreeText->text(), "Mine");
            EXPECT_EQ(f->lblErr->text(), "");
            modals.expectMsg("The changes to the order on screen are not saved !\r\nDiscard them and start a new entry ?", ui::vbYes,
                             "Corvane: Weigh Bridge Entries");
            testsupport::click(f, "cmdClear");
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
    }
    other->Close();
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entry on screen, saved, then changed with another ticket typed over its number and saved
// by the Save button, Alt+S or the close box's Yes: only the entry shown is written, another
// station's order never, and a new entry only when the user says so. Clear asks before the
// typing goes, and only when there is typing.
TEST_P(WBEntryTestBoth, ASaveWritesOnlyTheEntryOnScreen)
{
    using namespace testsupport;
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    WBEntry theirsEntry = entry("OAKWOOD");
    const int32_t theirs = SaveWBEntry(*other, WBEntrySettings{"WB2"}, theirsEntry);
    ASSERT_GT(theirs, 0);
    const QString theirsKey = QString::number(theirs);
    const QString title = "Corvane: Weigh Bridge Entries";
    const QString holdsAnother = QString("Ticket %1 holds another order, so the order on screen was not saved.").arg(theirs);
    const QString holdsNone = "Ticket 999 holds no order !\r\nSave the order on screen as a new order ?";
    const QString discardNew = "The changes to the order on screen are not saved !\r\nDiscard them and start a new entry ?";
    enum class How { SaveClicked, AltS, CloseBox, Clear };
    enum class Written { Mine, Nothing, NewEntry };
    struct Case {
        const char* name;
        bool typing; // the operator changed before
        const char* key; // typed over the entry's number; nullptr keeps it
        How how;
        std::vector<std::pair<QString, int>> boxes;
        Written written;
        const char* operatorShown; // what the operator box shows after
    };
    const QByteArray theirsText = theirsKey.toLatin1();
    const Case cases[] = {
        {"its own number, Save clicked", true, nullptr, How::SaveClicked, {}, Written::Mine, "JB Jr"},
        {"another station's order, Save clicked", true, theirsText.constData(), How::SaveClicked, {{holdsAnother, ui::vbOK}},
         Written::Nothing, "JB Jr"},
        {"another station's order, Alt+S", true, theirsText.constData(), How::AltS, {{holdsAnother, ui::vbOK}}, Written::Nothing,
         "JB Jr"},
        {"a number nothing holds, No", true, "999", How::SaveClicked, {{holdsNone, ui::vbNo}}, Written::Nothing, "JB Jr"},
        {"a number nothing holds, Yes", true, "999", How::SaveClicked, {{holdsNone, ui::vbYes}}, Written::NewEntry, "JB Jr"},
        {"the box emptied, Yes", true, "", How::AltS,
         {{"No ticket is given !\r\nSave the order on screen as a new order ?", ui::vbYes}}, Written::NewEntry, "JB Jr"},
        {"another station's order, the close box, Yes", true, theirsText.constData(), How::CloseBox,
         {{"The changes to the order on screen are not saved !\r\nSave them first ?", ui::vbYes}, {holdsAnother, ui::vbOK}},
         Written::Nothing, "JB Jr"},
        {"Clear, No", true, nullptr, How::Clear, {{discardNew, ui::vbNo}}, Written::Nothing, "JB Jr"},
        {"Clear, Yes", true, nullptr, How::Clear, {{discardNew, ui::vbYes}}, Written::Nothing, ""},
        {"Clear, nothing typed", false, nullptr, How::Clear, {}, Written::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmWBEntry> f = new frmWBEntry;
        showActive(f);
        typeEntry(f, "Mine");
        f->txtOp->setText("JB");
        clickOn(f->cmdSave);
        ASSERT_EQ(f->lblErr->text(), "Saved!");
        const int32_t mine = f->txtBTicket->text().toInt();
        const QStringList theirsBefore = values("SELECT * FROM So WHERE SoNo = ?", {vb::Variant(theirs)});
        const long orders = count("So");
        if (c.typing) {
            focusOn(f->txtOp);
            f->txtOp->end(false);
            typeKeys(" Jr");
        }
        if (c.key)
            retype(f->txtBTicket, c.key);
        ui::ScriptedModals modals;
        for (const auto& [text, answer] : c.boxes)
            modals.expectMsg(text, answer, title);
        switch (c.how) {
        case How::SaveClicked:
            clickOn(f->cmdSave);
            break;
        case How::AltS:
            pressKey(Qt::Key_S, Qt::AltModifier);
            break;
        case How::CloseBox:
            f->close();
            break;
        case How::Clear:
            clickOn(f->cmdClear);
            break;
        }
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(values("SELECT * FROM So WHERE SoNo = ?", {vb::Variant(theirs)}), theirsBefore);
        EXPECT_EQ(scalar("SELECT Operator FROM SO_WBEntry WHERE SoNo = ?", {vb::Variant(mine)}).toString(),
                  c.written == Written::Mine ? "JB Jr" : "JB");
        EXPECT_EQ(count("So"), orders + (c.written == Written::NewEntry ? 1 : 0));
        EXPECT_EQ(f->txtOp->text(), c.operatorShown);
        EXPECT_TRUE(f->isVisible());
        db().Execute("DELETE FROM So WHERE SoNo <> ?", {vb::Variant(theirs)});
        ui::ScriptedModals any;
        any.expectMsg(QString(), ui::vbNo).expectMsg(QString(), ui::vbNo);
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete f.data();
    }
    other->Close();
}

// The entry saved, its operator typed over, and another station's save of it meanwhile: Save asks
// with No as the default, so Enter keeps the typing and writes nothing; Yes shows the entry as
// stored.
TEST_P(WBEntryTestBoth, TheStaleSaveQuestionKeepsTheTypingAtEnter)
{
    using namespace testsupport;
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "Enter" : "Yes");
        QPointer<frmWBEntry> f = new frmWBEntry;
        showActive(f);
        typeEntry(f, "Mine");
        f->txtOp->setText("JB");
        clickOn(f->cmdSave);
        ASSERT_EQ(f->lblErr->text(), "Saved!");
        const int32_t mine = f->txtBTicket->text().toInt();
        focusOn(f->txtOp);
        f->txtOp->end(false);
        typeKeys(" Jr");
        other->Execute("UPDATE SO_WBEntry SET Operator = 'Theirs' WHERE SoNo = ?", {vb::Variant(mine)});
        const QStringList before = storedEntries();
        ui::ScriptedModals modals;
        modals.expectMsg(QString("Ticket %1 has been changed by another station since it was loaded, so nothing was saved. "
                                 "Load the stored details again?")
                             .arg(mine),
                         answer, "Corvane: Weigh Bridge Entries", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        clickOn(f->cmdSave);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(storedEntries(), before);
        EXPECT_EQ(f->txtOp->text(), answer == ui::vbNo ? "JB Jr" : "Theirs");
        EXPECT_EQ(f->txtBTicket->text(), QString::number(mine));
        ui::ScriptedModals any;
        any.expectMsg(QString(), ui::vbNo);
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete f.data();
    }
    other->Close();
}

// The entry as stored after a save shows its own customer and waste only: the panel of a
// customer shown before (the reference typed since names none on file) and the hazard mark of a
// waste chosen before (the code typed since is not in the list) are not kept.
TEST_P(WBEntryTestBoth, ASavedEntryShowsNothingOfWhatWasShownBefore)
{
    using namespace testsupport;
    QPointer<frmWBEntry> f = new frmWBEntry;
    showActive(f);
    ui::ScriptedModals none;
    retype(f->cboCuRef, "ACME01");
    pressKey(Qt::Key_Tab);
    ASSERT_FALSE(f->txtCuDetails->toPlainText().isEmpty());
    retype(f->cboCuRef, "NOBODY");
    pressKey(Qt::Key_Tab);
    retype(f->cboSType, "2yd");
    retype(f->cboSW_0, "170605");
    pressKey(Qt::Key_Tab);
    ASSERT_FALSE(f->picHaz->isHidden());
    retype(f->cboSW_0, "999999");
    pressKey(Qt::Key_Tab);
    retype(f->txtSDelDt, "05/03/2024");
    retype(f->txtSTareWeight, "1000");
    retype(f->txtSLadenWeight, "3000");
    pressKey(Qt::Key_Tab);
    f->chkPaid->setChecked(true);
    clickOn(f->cmdSave);
    ASSERT_EQ(f->lblErr->text(), "Saved!");
    EXPECT_EQ(f->cboCuRef->currentText(), "NOBODY");
    EXPECT_EQ(f->txtCuDetails->toPlainText(), "");
    EXPECT_EQ(f->txtACBal->text(), "");
    EXPECT_EQ(f->txtCNotes->toPlainText(), "");
    EXPECT_EQ(f->cboSW_0->currentText(), "999999");
    EXPECT_TRUE(f->picHaz->isHidden());
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete f.data();
}

TEST_P(WBEntryTestBoth, TheBalanceFollowsWhatTheStoredEntryOwes)
{
    auto bal = [&](const char* ref) { return scalar("SELECT Bal FROM Customers WHERE CuRef = ?", {vb::Variant(ref)}).toDouble(); };
    const double acme = bal("ACME01"), oak = bal("OAKWOOD");
    WBEntry e = entry("ACME01");
    const int32_t ticket = SaveWBEntry(db(), LoadedWBEntrySettings(), e);
    e.txtBTicket = QString::number(ticket);
    struct Step {
        const char* name;
        std::function<void(WBEntry&)> change;
        double acme, oak;
        const char* paid; // Paid, PaidAmt, PaidDate, PmtStatus
    };
    const std::vector<Step> steps{
        {"unpaid", [](WBEntry&) {}, 195, 0, "False;0;;5"},
        {"paid", [](WBEntry& e) { e.chkPaid = true; }, 0, 0, "True;195;05/03/2024;25"},
        {"unpaid again", [](WBEntry& e) { e.chkPaid = false; }, 195, 0, "False;0;;5"},
        {"another customer", [](WBEntry& e) { e.cboCuRef = "OAKWOOD"; }, 0, 195, "False;0;;5"},
        {"no charges", [](WBEntry& e) { e.chkCharges = false; }, 0, 0, "False;0;;5"},
    };
    EXPECT_DOUBLE_EQ(bal("ACME01"), acme + 195);
    for (const Step& st : steps) {
        st.change(e);
        EXPECT_EQ(SaveWBEntry(db(), LoadedWBEntrySettings(), e), ticket) << st.name;
        EXPECT_DOUBLE_EQ(bal("ACME01"), acme + st.acme) << st.name;
        EXPECT_DOUBLE_EQ(bal("OAKWOOD"), oak + st.oak) << st.name;
        EXPECT_EQ(rows("SELECT Paid, PaidAmt, PaidDate, PmtStatus FROM So WHERE SoNo = ?", {vb::Variant(ticket)}).at(0).join(';'),
                  st.paid) << st.name;
    }

    e = entry("ACME01");
    e.txtBTicket = QString::number(ticket);
    e.storedStamp = LoadWBEntry(db(), ticket)->storedStamp;
    e.storedTicket = ticket;
    SaveWBEntry(db(), LoadedWBEntrySettings(), e);
    const auto loaded = LoadWBEntry(db(), ticket);
    ASSERT_TRUE(loaded);
    WBEntry typed = entry("ACME01");
    const std::pair<QString WBEntry::*, const char*> boxes[] = {
        {&WBEntry::cboCuRef, "ACME01"}, {&WBEntry::cboSType, "2yd"}, {&WBEntry::txtSDelDt, "05/03/2024"},
        {&WBEntry::txtVReg, "AB12 CDE"}, {&WBEntry::txtOp, "JB"}, {&WBEntry::cboSW, "170504"},
        {&WBEntry::txtDesc, "Soil and stones"}, {&WBEntry::txtSTareWeight, "1,500"}, {&WBEntry::txtSLadenWeight, "4,200"},
        {&WBEntry::txtSWasteWt, "2,700"}, {&WBEntry::txtSFreeText, "Garden soil"}, {&WBEntry::cboVATCd, "T1"},
        {&WBEntry::txtNet, "150.00"}, {&WBEntry::txtVAT, "30.00"}, {&WBEntry::cboDCVatCd, "T1"},
        {&WBEntry::txtDCNet, "12.50"}, {&WBEntry::txtDCVAT, "2.50"}, {&WBEntry::txtGT, "195.00"},
    };
    for (const auto& [box, value] : boxes)
        EXPECT_EQ((*loaded).*box, value) << value;
    EXPECT_TRUE(loaded->chkCharges && loaded->chkDocChrg && !loaded->chkPaid);
    EXPECT_EQ(loaded->storedStamp, e.storedStamp);
    EXPECT_FALSE(LoadWBEntry(db(), ticket + 1000).has_value());
    Q_UNUSED(typed);
}

// A stored entry loaded and saved as it stands leaves its row, its lines (with their row keys) and
// its time stamp as they were; a change is written, each line as the entry now has it, and the
// entry stamped.
TEST_P(WBEntryTestBoth, SavedAsLoadedItWritesNothingAndAChangeIsStamped)
{
    WBEntry first = entry("ACME01");
    const int32_t ticket = SaveWBEntry(db(), LoadedWBEntrySettings(), first);
    ASSERT_GT(ticket, 0);
    const vb::Variant ticketKey(ticket);
    auto lines = [&] {
        return rows("SELECT id, ItemNo, Description, Net, VATAmt FROM SOItems WHERE SoNo = ? ORDER BY ItemNo", {ticketKey});
    };
    auto entryRows = [&] {
        std::vector<QStringList> all;
        for (const char* table : {"So", "SO_Waste", "SO_WBEntry"}) {
            const auto r = rows(QString("SELECT * FROM %1 WHERE SoNo = ?").arg(table), {ticketKey});
            all.insert(all.end(), r.begin(), r.end());
        }
        return all;
    };
    auto updated = [&] { return scalar("SELECT Updated FROM So WHERE SoNo = ?", {ticketKey}).toString(); };
    struct Step {
        const char* name;
        std::function<void(WBEntry&)> change;
        std::vector<QStringList> lines; // ItemNo, Description, Net, VATAmt
        bool written;
    };
    const std::vector<Step> steps{
        {"as loaded", [](WBEntry&) {},
         {{"1", "Tipping: 170504 Soil and stones", "150", "30"}, {"2", "Document charge", "12.5", "2.5"}}, false},
        {"the tipping charge changed",
         [](WBEntry& e) {
             e.txtNet = "160.00";
             e.txtVAT = "32.00";
         },
         {{"1", "Tipping: 170504 Soil and stones", "160", "32"}, {"2", "Document charge", "12.5", "2.5"}}, true},
        {"the document charge taken off", [](WBEntry& e) { e.chkDocChrg = false; },
         {{"1", "Tipping: 170504 Soil and stones", "160", "32"}}, true},
        {"the notes changed", [](WBEntry& e) { e.txtSFreeText = "Clay"; }, {{"1", "Tipping: 170504 Soil and stones", "160", "32"}},
         true},
        {"as loaded again", [](WBEntry&) {}, {{"1", "Tipping: 170504 Soil and stones", "160", "32"}}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A stamp of another day, so that a save's own is told from it.
        db().Execute("UPDATE So SET Updated = ? WHERE SoNo = ?", {vb::Variant::fromDate(45000.25), ticketKey});
        const QString stamp = updated();
        const auto linesBefore = lines();
        const auto before = entryRows();
        auto loaded = LoadWBEntry(db(), ticket);
        ASSERT_TRUE(loaded);
        WBEntry e = *loaded;
        step.change(e);
        EXPECT_EQ(SaveWBEntry(db(), LoadedWBEntrySettings(), e), ticket);
        std::vector<QStringList> shown;
        for (QStringList l : lines()) {
            l.removeFirst();
            shown.push_back(l);
        }
        EXPECT_EQ(shown, step.lines);
        if (step.written) {
            EXPECT_NE(updated(), stamp);
        } else {
            EXPECT_EQ(updated(), stamp);
            EXPECT_EQ(lines(), linesBefore);
            EXPECT_EQ(entryRows(), before);
        }
    }
}

// The checks, the save and the load work in the company database they are given: a second
// company where ACME01 is a cash customer of another name, skip type 1 is called "Tipper" and T1
// stands at 17.5 %. The program's company stays locked by another station, so a save that took
// the program's lock would wait and ask.
TEST_F(WBEntryTest, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(true);
    db::Database& d = other.db();
    d.Execute("UPDATE Customers SET Account = ?, BName = 'Acme Elsewhere' WHERE CuRef = 'ACME01'", {vb::Variant(false)});
    d.Execute("UPDATE Types SET [Desc] = 'Tipper' WHERE TypesNo = 1");
    d.Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATCode = 'T1'");
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT Count(*) FROM SOItems", "SELECT Count(*) FROM SO_Waste",
                                "SELECT Count(*) FROM SO_WBEntry", "SELECT Sum(Bal) FROM Customers", "SELECT iD FROM [LOCK]"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());

    WBEntry e = entry("ACME01");
    e.cboSType = "Tipper";
    QString message;
    EXPECT_EQ(ValidateWBEntry(d, e, message), 6); // no account there
    EXPECT_EQ(ValidateWBEntry(db(), e, message), 0);
    e.chkPaid = true;
    int32_t ticket = 0;
    {
        ui::ScriptedModals none;
        ticket = SaveWBEntry(d, WBEntrySettings{"WB2"}, e);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    const auto row = d.Row("SELECT * FROM So WHERE SoNo = ? AND Ty = 'W'", {vb::Variant(ticket)});
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["BName"].toString(), "Acme Elsewhere");
    EXPECT_EQ((*row)["TypesNo"].toLong(), 1);
    // The lines' VAT at that company's 17.5 %: 26.25 on 150.00 and 2.19 on 12.50.
    EXPECT_DOUBLE_EQ((*row)["PaidAmt"].toDouble(), 190.94);
    EXPECT_DOUBLE_EQ(d.Value("SELECT VATRate FROM SO_Waste WHERE SoNo = ?", {vb::Variant(ticket)}).toDouble(), 17.5);
    EXPECT_EQ(d.Value("SELECT Count(*) FROM SOItems WHERE SoNo = ? AND VATRate = 17.5", {vb::Variant(ticket)}).toLong(), 2);
    EXPECT_EQ(d.Value("SELECT iD FROM [LOCK]").toString().trimmed(), "");

    const auto loaded = LoadWBEntry(d, ticket);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cboSType, "Tipper");
    EXPECT_EQ(loaded->txtGT, "190.94");
    EXPECT_EQ(loaded->storedStamp, e.storedStamp);

    EXPECT_EQ(figures(db()), programBefore);
}

// Each charge line is stored with the VAT of its net at its code's rate, whatever the VAT box was
// left showing (empty when the code came after the net, or typed over); the balance and the
// paid amount follow the lines.
TEST_P(WBEntryTestBoth, EachChargeIsStoredWithTheVATOfItsNetAndCode)
{
    struct Case {
        const char* name;
        std::function<void(WBEntry&)> change;
        std::vector<QStringList> lines; // ItemNo, Net, VATCd, VATRate, VATAmt
        QString wasteVAT;
    };
    const std::vector<Case> cases{
        {"the VAT box left empty", [](WBEntry& e) { e.txtNet = "95"; e.txtVAT = ""; e.chkDocChrg = false; },
         {{"1", "95", "T1", "20", "19"}}, "19"},
        {"the VAT boxes typed over",
         [](WBEntry& e) {
             e.txtVAT = "5.00";
             e.txtDCVAT = "";
         },
         {{"1", "150", "T1", "20", "30"}, {"2", "12.5", "T1", "20", "2.5"}}, "30"},
        {"a code of no rate", [](WBEntry& e) { e.cboVATCd = "T0"; e.chkDocChrg = false; }, {{"1", "150", "T0", "0", "0"}}, "0"},
        {"VAT without a net", [](WBEntry& e) { e.txtNet = ""; e.txtVAT = "30.00"; e.chkDocChrg = false; }, {}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("DELETE FROM SOItems");
        const double before = scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble();
        WBEntry e = entry("ACME01");
        c.change(e);
        const int32_t ticket = SaveWBEntry(db(), LoadedWBEntrySettings(), e);
        const vb::Variant key(ticket);
        EXPECT_EQ(rows("SELECT ItemNo, Net, VATCd, VATRate, VATAmt FROM SOItems WHERE SoNo = ? ORDER BY ItemNo", {key}), c.lines);
        EXPECT_EQ(scalar("SELECT VATAmt FROM SO_Waste WHERE SoNo = ?", {key}).toString(), c.wasteVAT);
        double owed = 0;
        for (const QStringList& l : c.lines)
            owed += l[1].toDouble() + l[4].toDouble();
        EXPECT_NEAR(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble() - before, owed, 1e-9);
        db().Execute("DELETE FROM So WHERE SoNo = ?", {key});
        db().Execute("UPDATE Customers SET Bal = ? WHERE CuRef = 'ACME01'", {vb::Variant(before)});
    }
}

// The texts typed on the screen are stored as every save stores a text: a control character
// (a NUL, which a server refuses) is left out of the vehicle, the operator and the waste line.
TEST_P(WBEntryTestBoth, TheTypedTextsAreStoredWithoutControlCharacters)
{
    const QString nul(QChar(0));
    WBEntry e = entry("ACME01");
    e.txtVReg = "AB12" + nul + " CDE";
    e.txtOp = "J" + nul + "B";
    e.cboSW = "1705" + nul + "04";
    e.txtDesc = "Soil" + nul + " and \x01stones";
    const int32_t ticket = SaveWBEntry(db(), LoadedWBEntrySettings(), e);
    EXPECT_EQ(rows("SELECT VReg, Operator FROM SO_WBEntry WHERE SoNo = ?", {vb::Variant(ticket)}),
              (std::vector<QStringList>{{"AB12 CDE", "JB"}}));
    EXPECT_EQ(rows("SELECT Code, [Desc] FROM SO_Waste WHERE SoNo = ?", {vb::Variant(ticket)}),
              (std::vector<QStringList>{{"170504", "Soil and stones"}}));
}

// A text longer than its column is refused with the column's name, as an order save refuses it,
// and nothing of the entry is written.
TEST_P(WBEntryTestBoth, AnOverLongTextIsRefusedNamingItsColumn)
{
    struct Case {
        std::function<void(WBEntry&)> change;
        const char* column;
    };
    const std::vector<Case> cases{
        {[](WBEntry& e) { e.txtSFreeText = QString(226, 'x'); }, "DNotes"},
        {[](WBEntry& e) { e.txtVReg = QString(21, 'V'); }, "VReg"},
        {[](WBEntry& e) { e.txtOp = QString(51, 'o'); }, "Operator"},
        {[](WBEntry& e) { e.txtDesc = QString(5000, 'd'); }, "Desc"},
    };
    const double bal = scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble();
    for (const Case& c : cases) {
        WBEntry e = entry("ACME01");
        c.change(e);
        try {
            SaveWBEntry(db(), LoadedWBEntrySettings(), e);
            ADD_FAILURE() << "saved a text too long for " << c.column;
        } catch (const db::DbError& err) {
            EXPECT_TRUE(err.message().contains(QStringLiteral("%1' is too small").arg(c.column))) << err.message().toStdString();
        }
        EXPECT_EQ(count("So"), 0) << c.column;
        EXPECT_EQ(count("SO_Waste") + count("SOItems") + count("SO_WBEntry"), 0) << c.column;
        EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble(), bal) << c.column;
        EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString().trimmed(), "") << c.column;
    }
}

void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}

// The screen from the menu: the customer panel, the waste picked by search, the weights and
// the band charge worked out, the Paid check, the save and a second save of the same entry.
TEST_P(WBEntryTestBoth, ScreenSavesALoadAsAnOrder)
{
    SetOpt("WB1", "WBE_Charges", "1");
    SetOpt("WB1", "WBE_AutoCalc", "1");
    SetOpt("#Global", "PriceBands", "1");
    gWSellC = 0; // band C has no rate
    weighbridge::Install(core::Subsystems());
    core::Subsystems().FindCommand("mnuModules_WeighB")();
    frmWBEntry* f = frmWBEntry::Instance();
    ASSERT_TRUE(f);
    core::Subsystems().FindCommand("mnuModules_WeighB")();
    EXPECT_EQ(frmWBEntry::Instance(), f) << "one screen at a time";
    EXPECT_EQ(f->windowTitle(), "Corvane: Weigh Bridge Entries");
    EXPECT_TRUE(f->chkCharges->isChecked());
    EXPECT_EQ(f->cboPrBand->count(), 3);
    EXPECT_EQ(f->cboVATCd->count(), 10);

    f->cboCuRef->setEditText("OAKWOOD");
    leave(f->cboCuRef);
    EXPECT_EQ(f->picPaidStatus->property("picture").toString(), "red");
    EXPECT_EQ(f->picPaidStatus->toolTip(), " Account On Hold ");
    f->cboCuRef->setEditText("JONESR");
    leave(f->cboCuRef);
    EXPECT_EQ(f->txtCuDetails->toPlainText(), "Robert Jones\n27 Orchard Close, Northbridge\nNB3 8RJ\n\nTel: 01632 960456\nMob: 07700 900456");
    EXPECT_EQ(f->picPaidStatus->property("picture").toString(), "gry");
    EXPECT_EQ(f->txtACBal->text(), "");

    f->cboSType->setEditText("2yd");
    f->txtSDelDt->setText("05/03/2024");
    f->txtVReg->setText("ab12 cde");
    leave(f->txtVReg);
    f->txtOp->setText("JB");
    f->txtSWFind->setText("17 soil");
    f->SearchWaste(f->txtSWFind->text());
    ASSERT_TRUE(f->lvwFind->isVisibleTo(f));
    EXPECT_EQ(f->lblFound->text(), "1");
    f->lvwFind->setCurrentItem(f->lvwFind->topLevelItem(0));
    emit f->lvwFind->itemClicked(f->lvwFind->topLevelItem(0), 0);
    EXPECT_FALSE(f->lvwFind->isVisibleTo(f));
    EXPECT_EQ(f->cboSW_0->currentText(), "170504");
    EXPECT_EQ(f->txtDesc->toPlainText(), "Soil and stones other than those mentioned in 17 05 03");
    EXPECT_FALSE(f->chkDocChrg->isChecked());
    f->SearchWaste("nothing-like-this");
    EXPECT_EQ(f->lblFound->text(), "Nil");

    f->txtSTareWeight->setText("1500");
    leave(f->txtSTareWeight);
    EXPECT_EQ(f->txtSTareWeight->text(), "1,500");
    f->txtSLadenWeight->setText("3800");
    leave(f->txtSLadenWeight);
    EXPECT_EQ(f->txtSWasteWt->text(), "2,300");
    EXPECT_EQ(f->txtNet->text(), "115.00"); // 2,300 kg between the thresholds at 50.00
    EXPECT_EQ(f->txtVAT->text(), "23.00");
    EXPECT_EQ(f->txtGT->text(), "138.00");
    f->chkDocChrg->click();
    EXPECT_EQ(f->txtDCNet->text(), "12.50");
    EXPECT_EQ(f->txtDCVAT->text(), "2.50");
    EXPECT_EQ(f->txtGT->text(), "153.00");

    testsupport::click(f, "cmdSave");
    EXPECT_EQ(f->lblErr->text(), "Non Account Customer, Order MUST be Set to Paid!");
    EXPECT_EQ(count("So", "Ty = 'W'"), 0);
    f->chkPaid->setChecked(true);
    testsupport::click(f, "cmdSave");
    EXPECT_EQ(f->lblErr->text(), "Saved!");
    const QString ticket = f->txtBTicket->text();
    EXPECT_EQ(f->txtLastTicket->text(), ticket);
    EXPECT_EQ(rows("SELECT CuRef, Ty, Paid, TWt, Lwt FROM So WHERE SoNo = ?", {vb::Variant(ticket.toInt())}),
              (std::vector<QStringList>{{"JONESR", "W", "True", "1500", "3800"}}));
    EXPECT_EQ(rows("SELECT VReg, Operator FROM SO_WBEntry WHERE SoNo = ?", {vb::Variant(ticket.toInt())}),
              (std::vector<QStringList>{{"AB12 CDE", "JB"}}));
    // The screen shows the entry as stored.
    EXPECT_EQ(f->txtSLadenWeight->text(), "3,800");
    EXPECT_EQ(f->txtVReg->text(), "AB12 CDE");
    EXPECT_EQ(f->txtGT->text(), "153.00");
    EXPECT_EQ(scalar("SELECT Sum(Net + VATAmt) FROM SOItems WHERE SoNo = ?", {vb::Variant(ticket.toInt())}).toDouble(), 153.0);
    testsupport::click(f, "cmdSave");
    EXPECT_EQ(count("So", "Ty = 'W'"), 1) << "a second save updates the same row";

    // Auto that finds no rate for the band says so rather than charging nothing in silence.
    f->cboPrBand->setCurrentIndex(2);
    leave(f->txtSLadenWeight);
    EXPECT_EQ(f->txtNet->text(), "");
    EXPECT_EQ(f->lblErr->text(), "No charge: no rate per tonne is set for price band C (weighbridge settings).");
    f->cboPrBand->setCurrentIndex(0);
    leave(f->txtSLadenWeight);
    EXPECT_EQ(f->txtNet->text(), "115.00");
    EXPECT_EQ(f->lblErr->text(), "");

    testsupport::click(f, "cmdClear");
    EXPECT_EQ(f->txtBTicket->text(), "");
    EXPECT_EQ(f->cboCuRef->currentText(), "JONESR");
    EXPECT_EQ(f->txtNet->text(), "");
    EXPECT_FALSE(f->chkDocChrg->isChecked());
    f->chkCharges->click();
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmWBEntry::Instance(), nullptr);
    EXPECT_EQ(GetOpt("WB1", "WBE_Charges"), "0");
    EXPECT_EQ(GetOpt("#", "WBE_Charges"), "0");
}

// Closing writes only the boxes changed on the screen, into the station's row and the "#" row a
// new station starts from: a box left as it opened leaves the "#" row as another station closed
// it meanwhile, where every close put its own back.
TEST_P(WBEntryTestBoth, ClosingWritesOnlyTheBoxesChangedHere)
{
    SetOpt("WB1", "WBE_Charges", "0");
    SetOpt("WB1", "WBE_AutoCalc", "0");
    weighbridge::Install(core::Subsystems());
    core::Subsystems().FindCommand("mnuModules_WeighB")();
    frmWBEntry* f = frmWBEntry::Instance();
    ASSERT_TRUE(f);
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    SetOpt(*other, "WB2", "WBE_AutoCalc", "1", true);
    other->Close();
    f->chkCharges->click();
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frmWBEntry::Instance(), nullptr);
    EXPECT_EQ(GetOptFrom(db(), "WB1", "WBE_Charges"), "1");
    EXPECT_EQ(GetOptFrom(db(), "#", "WBE_Charges"), "1");
    EXPECT_EQ(GetOptFrom(db(), "WB1", "WBE_AutoCalc"), "0");
    EXPECT_EQ(GetOptFrom(db(), "#", "WBE_AutoCalc"), "1") << "another station's start is kept";
}

// Typing left unsaved is not lost without a word: Esc, Close and the window's close box ask.
// Cancel keeps the screen as it is; Yes saves first and a save the checks refuse keeps the screen
// open; No closes without saving. A screen with nothing typed since its last save closes at once.
TEST_P(WBEntryTestBoth, ClosingWithAnUnsavedEntryAsks)
{
    const QString question = "The changes to the order on screen are not saved !\r\nSave them first ?";
    struct Case {
        const char* how; // "Esc", "cmdClose" or "box"
        bool complete; // the entry passes the checks
        int answer; // 0: no question expected
        bool closed;
        long saved;
    };
    const Case cases[] = {
        {"Esc", true, ui::vbCancel, false, 0},
        {"cmdClose", false, ui::vbYes, false, 0},
        {"box", true, ui::vbYes, true, 1},
        {"Esc", true, ui::vbNo, true, 0},
        {"cmdClose", false, 0, true, 0}, // nothing typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.answer));
        db().Execute("DELETE FROM So");
        QPointer<frmWBEntry> f = new frmWBEntry;
        if (c.answer != 0) {
            f->cboCuRef->setEditText("ACME01");
            leave(f->cboCuRef);
            f->cboSType->setEditText("2yd");
            f->txtSDelDt->setText("05/03/2024");
            f->cboSW_0->setEditText("170504");
            f->LoadWaste();
            f->txtSTareWeight->setText("1000");
            leave(f->txtSTareWeight);
            f->txtSLadenWeight->setText(c.complete ? "3000" : "");
            leave(f->txtSLadenWeight);
        }
        ui::ScriptedModals m;
        if (c.answer != 0)
            m.expectMsg(question, c.answer);
        if (QLatin1String(c.how) == QLatin1String("Esc")) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(f, &esc);
        } else if (QLatin1String(c.how) == QLatin1String("cmdClose")) {
            testsupport::click(f, "cmdClose");
        } else {
            f->close();
        }
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), c.closed);
        EXPECT_EQ(count("So"), c.saved);
        if (!c.complete && f) {
            EXPECT_EQ(f->lblErr->text(), "Waste Weight is Zero");
        }
        delete f.data();
    }
}

} // namespace

// A reference or code typed with an invisible or full-width character into the customer,
// registration or waste code box: leaving the box says so, Save says so in the message line and
// stores nothing, and the entry save itself refuses it (either VAT code too).
TEST_P(WBEntryTestBoth, LookAlikeReferencesAndCodesAreRefused)
{
    using namespace testsupport;
    const auto& texts = testsupport::LookAlikes();
    const struct {
        const char* box; // "" for no box tried on the form
        const char* caption;
        const char* plain;
        QString WBEntry::*field;
    } boxes[] = {
        {"cboCuRef", "Customer Reference", "ACME01", &WBEntry::cboCuRef},
        {"txtVReg", "Registration", "AB12CDE", &WBEntry::txtVReg},
        {"cboSW_0", "Waste Code", "170504", &WBEntry::cboSW},
        {"", "VAT Code", "T1", &WBEntry::cboVATCd},
        {"", "VAT Code", "T1", &WBEntry::cboDCVatCd},
    };
    for (const auto& b : boxes) {
        const QString refusal = core::LookAlikeRefusal(QString::fromLatin1(b.caption));
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(b.caption) + ": " + t.name);
            const QString typed = t.make(QString::fromLatin1(b.plain));
            const QStringList before = storedEntries();
            if (*b.box) {
                QPointer<frmWBEntry> f = new frmWBEntry;
                showActive(f);
                typeEntry(f, "Mine");
                QWidget* box = f->findChild<QWidget*>(QString::fromLatin1(b.box));
                ASSERT_NE(box, nullptr);
                {
                    ui::ScriptedModals modals;
                    modals.expectMsg(refusal, ui::vbOK, "Corvane: Weigh Bridge Entries", ui::vbExclamation);
                    retype(box, typed);
                    focusOn(f->txtOp);
                    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
                }
                {
                    ui::ScriptedModals none;
                    clickOn(f->cmdSave);
                    EXPECT_TRUE(none.ok()) << none.report().toStdString();
                }
                EXPECT_EQ(f->lblErr->text(), refusal);
                EXPECT_EQ(storedEntries(), before);
                ui::ScriptedModals any;
                any.expectMsg(QString(), ui::vbNo);
                f->close();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                delete f.data();
            }
            WBEntry e = entry(QStringLiteral("ACME01"));
            e.*b.field = typed;
            EXPECT_THROW(SaveWBEntry(db(), LoadedWBEntrySettings(), e), RefusedTicket);
            EXPECT_EQ(storedEntries(), before);
        }
    }
}
