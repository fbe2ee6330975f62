// The customer history and the skips overview driven offscreen on a fresh company: the lists,
// the details panel, sorting, the notes, marking a skip collected, and the ways they open.
#include "customers/frmCust.h"
#include "customers/frmSORecs.h"
#include "customers/install.h"
#include "customers/sorecs.h"

#include "cust_fixture.h"

#include "core/globals.h"
#include "db/db.h"
#include "refdata/stock.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "ui/scripted.h"
#include "vb/vb.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace customers;
using testsupport::click;

namespace {

// Gives the date n days before today as dd/MM/yyyy, the form the So date columns hold in these
// tests; daysAgo(30) on a delivery is what the history's Days column then shows as "30".
QString daysAgo(int n) { return QDate::currentDate().addDays(-n).toString(QStringLiteral("dd/MM/yyyy")); }

// Fixture that adds, on top of the customers company, two skip types and two lorries, so the
// skip-type choice, the lorry names and the yard counts have rows to read. Its helpers build
// customers and orders, then read back the list, the notes box and the stored notes.
class SORecsTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // Off by default, so printing a collection marks nothing unless a test turns the option
        // on.
        gSetColOnPrint = false;
        gOrderStatusList = QLatin1String(kOrderStatusList);
        // Type 4 is the 8yd skip that every marked order here uses, so its InYard of 10 is what
        // inYard() watches rise by one. These two types, after ALL, give the skip-type box its
        // count of 3.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad, Stock) "
                     "VALUES (4, '8yd', '8 Yard Skip', 10, 2, 1, 13)");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad, Stock) "
                     "VALUES (6, '6yd', '6 Yard Skip', 5, 0, 3, 8)");
        // Lorry numbers 2 and 3 are order 120's delivery and collection lorries, which the details
        // panel shows as these registrations.
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, 'WX19 KLM')");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (3, 'YK68 PTR')");
    }
    void TearDown() override
    {
        // Any overview or history window still open is found by object name and closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSORecs"))
                w->close();
        // Runs the deletions that closing scheduled now, before the base teardown runs, so no
        // window outlives the test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gHistoryMode.clear();
        CustomersTest::TearDown();
    }

    void addCustomer(const QString& ref, bool account, double balance)
    {
        // Account true is shown as "Trade" and false as "Cash A/C"; a zero Bal is shown as "Nil".
        db().Execute("INSERT INTO Customers (CuRef, Account, Bal) VALUES (?, ?, ?)", {ref, account, balance});
    }
    void addOrder(int soNo, const QString& cuRef, int status, int typesNo, const QString& dAdr, const QString& dDate,
                  int exch = 0)
    {
        // Every order gets postcode NB2 4LP and OnRoad False, and Active takes the order number
        // itself. An exch of 0 means no exchange; the details panel then shows an empty exchange
        // line.
        db().Execute("INSERT INTO So (SoNo, CuRef, Status, TypesNo, DAdr, DPc, DDate, Exch, Active, OnRoad) "
                     "VALUES (?, ?, ?, ?, ?, 'NB2 4LP', ?, ?, ?, False)",
                     {soNo, cuRef, status, typesNo, dAdr, dDate, exch, soNo});
    }

    // The overview as the toolbar opens it, without the main window.
    frmSORecs* overview()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; callers check for null themselves.
        ShowSkipsOverview();
        frmSORecs* f = OpenSORecs();
        EXPECT_NE(f, nullptr);
        return f;
    }
    static QStringList column(frmSORecs* f, int col)
    {
        QStringList out;
        // Rows are read in display order, so a comparison also checks how the list is sorted.
        for (int i = 0; i < f->lvw->topLevelItemCount(); ++i)
            out << f->lvw->topLevelItem(i)->text(col);
        return out;
    }
    static void choose(QComboBox* c, const QString& text)
    {
        // Setting the index does not emit activated, which Qt raises only for a user's pick. It is
        // emitted by hand so the form refills its list, even when the same entry is chosen again.
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }
    // Defaults to type 4, the 8yd type of every order marked collected in these tests.
    long inYard(int typesNo = 4) { return scalar("SELECT InYard FROM Types WHERE TypesNo = ?", {typesNo}).toLong(); }

    static QString discard(const QString& load)
    {
        // The question asked when typed notes would be replaced; %1 names what Yes does, such as
        // "load ticket 402", after a \r\n line break.
        return QStringLiteral("The changes to the office notes are not saved !\r\nDiscard them and %1 ?").arg(load);
    }
    // The question asked on closing with notes typed; it is shown with Yes, No and Cancel
    // (kCloseFlags).
    static QString closing() { return QStringLiteral("The changes to the office notes are not saved !\r\nSave them first ?"); }
    static QString notesOf(frmSORecs* f) { return f->txtBNotes->toPlainText(); }
    // Empty when no row is current.
    static QString currentLine(frmSORecs* f) { return f->lvw->currentItem() ? f->lvw->currentItem()->text(0) : QString(); }
    QString storedNotes(int soNo) { return scalar("SELECT CNotes FROM So WHERE SoNo = ?", {soNo}).toString(); }

    // Three delivered skips (403 a 6yd with no notes) and BOB's collected one; the overview shows
    // 401 of all three listed.
    void addNotedOrders()
    {
        // BOB's order 404 has status 25, so it is never in the overview. 403 gets no CNotes and
        // stays Null, which a later test relies on.
        addCustomer("ACME", true, 0);
        addCustomer("BOB", false, 0);
        addOrder(401, "ACME", 15, 4, "1 High St, Northbridge", daysAgo(9));
        addOrder(402, "ACME", 15, 4, "2 High St, Northbridge", daysAgo(8));
        addOrder(403, "ACME", 15, 6, "3 Low Rd, Eastside", daysAgo(7));
        addOrder(404, "BOB", 25, 4, "5 Low Rd", daysAgo(6));
        db().Execute("UPDATE So SET CNotes = 'Was here' WHERE SoNo = 401");
        db().Execute("UPDATE So SET CNotes = 'Second' WHERE SoNo = 402");
        db().Execute("UPDATE So SET CNotes = 'Bob first' WHERE SoNo = 404");
    }
    frmSORecs* overviewShowing401()
    {
        // Whichever path calls this, the window is shown active and ALL is picked through the list
        // as a user would. The first line, 401, is then the order in the panel.
        frmSORecs* f = overview();
        if (!f)
            return nullptr;
        testsupport::showActive(f);
        testsupport::pickFromList(f->cboSType, 0); // ALL
        EXPECT_EQ(column(f, 0), (QStringList{"401", "402", "403"}));
        EXPECT_EQ(f->lblSONO->text(), "401");
        return f;
    }
    // Keys typed one by one at the end of the notes shown.
    static void typeIntoNotes(frmSORecs* f, const QString& keys)
    {
        // Focus and an End move come first, so the keys are appended to the shown notes rather
        // than replacing or preceding them.
        testsupport::focusOn(f->txtBNotes);
        f->txtBNotes->moveCursor(QTextCursor::End);
        testsupport::typeKeys(keys);
    }
};

// No is the default button, so Enter answers No to the discard question. The close question has
// Yes, No and Cancel with no default flag.
const int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
const int kCloseFlags = ui::vbYesNoCancel | ui::vbQuestion;

using SORecsTestBoth = testsupport::OnBothBackends<SORecsTest>;
// Each TEST_P below runs once for every backend that OnBothBackends supplies.
CV_BOTH_BACKENDS(SORecsTestBoth);

TEST_P(SORecsTestBoth, HistoryListsTheCustomersOrdersNewestFirstFromTheCustomerForm)
{
    addCustomer("ACME", true, 1234.5);
    addOrder(101, "ACME", 25, 4, "1 High St, Northbridge, Shire", daysAgo(30));
    // 102 exchanges 101, which the history marks with "ex" in column 1.
    addOrder(102, "ACME", 15, 6, "Plot 7, Canal Wharf, Canal Road", daysAgo(3), 101);
    // No delivery date, so 103's Days cell is empty.
    addOrder(103, "ACME", 5, 4, "Yard", "");
    // Belongs to a customer who was never added and must not appear in ACME's history.
    addOrder(104, "OTHER", 15, 4, "Elsewhere, Town", daysAgo(1));

    // The History button of the customer form, with a customer shown.
    frmCust cust;
    testsupport::showActive(&cust);
    testsupport::retype(cust.cboCustRef, "ACME");
    // Tabbing out makes the customer form look ACME up and fill in its number, which History
    // needs.
    testsupport::pressKey(Qt::Key_Tab);
    ASSERT_FALSE(cust.txtCustNo->text().isEmpty());
    click(&cust, "cmdHistory");

    frmSORecs* f = OpenSORecs();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsOverview());
    EXPECT_EQ(f->windowTitle(), "Corvane: ACME:- History");
    EXPECT_EQ(gHelpTopic, "sorecs");
    // In history mode, Collected and the skip-type box are hidden, while print collection stays
    // visible.
    EXPECT_FALSE(f->cmdCol->isVisibleTo(f));
    EXPECT_FALSE(f->cboSType->isVisibleTo(f));
    EXPECT_TRUE(f->cmdPrnCol->isVisibleTo(f));
    EXPECT_EQ(f->lvw->toolTip(), " List of Previous Orders ");
    EXPECT_EQ(column(f, 0), (QStringList{"103", "102", "101"}));
    EXPECT_EQ(column(f, 1), (QStringList{"", "ex", ""}));
    // Only the first two comma-separated parts of the address are shown: "1 High St, Northbridge,
    // Shire" becomes "1 High St, Northbridge", and "Yard", with no second part, becomes "Yard, ".
    EXPECT_EQ(column(f, 2), (QStringList{"Yard, ", "Plot 7, Canal Wharf", "1 High St, Northbridge"}));
    EXPECT_EQ(column(f, 4), (QStringList{"", "3", "30"}));
    EXPECT_EQ(f->lblListItems->text(), "3 Records");
    // The newest order's details.
    EXPECT_EQ(f->lblSONO->text(), "103");
    EXPECT_EQ(f->lblType->text(), "Trade");
    // 1234.5 is shown with a pound sign (U+00A3), a thousands separator and two decimals.
    EXPECT_EQ(f->txtCuBal->text(), "\u00A3 1,234.50");

    // A second history refills the open window and keeps its caption.
    addCustomer("BOB", false, 0);
    addOrder(105, "BOB", 15, 4, "5 Low Rd", daysAgo(2));
    // A history for BOB while ACME's window is open refills the same window; the caption set at
    // opening is not changed.
    ShowCustomerHistory(int32_t(scalar("SELECT CustomersNo FROM Customers WHERE CuRef = 'BOB'").toLong()), "BOB");
    EXPECT_EQ(OpenSORecs(), f);
    EXPECT_EQ(f->windowTitle(), "Corvane: ACME:- History");
    EXPECT_EQ(column(f, 0), QStringList{"105"});
    EXPECT_EQ(f->lblSONO->text(), "105");
    EXPECT_EQ(f->lblType->text(), "Cash A/C");
    EXPECT_EQ(f->txtCuBal->text(), "Nil");
    f->close();
    // Deleting the closed window lets OpenSORecs report that none is open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Customer number 0 opens nothing.
    ShowCustomerHistory(0, "ACME");
    EXPECT_EQ(OpenSORecs(), nullptr);
}

TEST_P(SORecsTestBoth, DetailsPanelShowsTheOrderAsTheOfficeReadsIt)
{
    addCustomer("ACME", true, -12.5);
    // The billing address has spaces at both ends, and the delivery address is longer than the
    // exchange line can hold; both cases are checked below.
    db().Execute("INSERT INTO So (SoNo, CuRef, Status, TypesNo, SkipSNo, BName, BContact, BAdr, BPc, BTel, BMob, DAdr, DPc, "
                 "DTel, DMob, DDate, DTime, DLorry, [CDate], CTime, CLorry, PaidAmt, PaidDate, InvNo, InvDate, CNotes, Exch) "
                 "VALUES (120, 'ACME', 15, 6, 'S-77', 'Acme Ltd', 'Jo Bloggs', ' 4 Mill Row, Eastside ', 'NB3 8RJ', "
                 "'01632 960555', '07700 900555', 'Plot 7, Canal Wharf, Canal Road, Northbridge, Shire, which is a long way out', "
                 "'NB2 4LP', '01632 960777', '07700 900777', '10/06/2026', 'AM', 2, '24/06/2026', 'PM', 3, 1250.5, "
                 "'01/06/2026', 77, '30/06/2026', 'Gate code 1234', 0)");
    // Cost is the sum of Net and VAT over the price lines: 1000.10 + 200.02 + 25 = 1225.12. The
    // Null VAT adds nothing.
    db().Execute("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (120, 1000.10, 200.02)");
    db().Execute("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (120, 25, Null)");
    struct Case {
        const char* what;
        const char* update; // applied to order 130 before it is shown
        const char* control;
        const char* shown;
    };
    // Updates pile up on order 130 in this order; for instance, "no price lines" runs with the
    // Exch of 0 left by the case before it. The company line joins the name and the contact with
    // ", " unless they match ignoring case. The exchange line gives the other ticket's number,
    // type and delivery address, cut short (here after "Shir"), and only as much of it as exists.
    const Case cases[] = {
        {"name and contact", "BName = 'Acme Ltd', BContact = 'Jo Bloggs'", "lblCompany", "Acme Ltd, Jo Bloggs"},
        {"contact equal but for case", "BName = 'Acme Ltd', BContact = 'ACME LTD'", "lblCompany", "Acme Ltd"},
        {"contact alone", "BName = '', BContact = 'Jo Bloggs'", "lblCompany", "Jo Bloggs"},
        {"exchange of a ticket with an address", "Exch = 120", "lblExchange",
         "Exchanged with: 120, 6yd, Plot 7, Canal Wharf, Canal Road, Northbridge, Shir"},
        {"exchange of a ticket without one", "Exch = 131", "lblExchange", "Exchanged with: 131, 8yd"},
        {"exchange of a missing ticket", "Exch = 999", "lblExchange", "Exchanged with: 999"},
        {"no exchange", "Exch = 0", "lblExchange", ""},
        {"no price lines: no cost", "Exch = 0", "txtTCost", ""},
        {"no billing address", "BAdr = ''", "lblBAdr", ""},
    };
    // The 8yd order with no address that the second exchange case points at.
    addOrder(131, "ACME", 15, 4, "", "");

    ShowSkipsOverview();
    frmSORecs* f = OpenSORecs();
    ASSERT_NE(f, nullptr);
    // The ticket is passed as text, as a list line gives it.
    f->ShowOrderDetails("120");
    const std::pair<const char*, const char*> shown[] = {
        {"lblSONO", "120"},
        {"lblAcRef", "ACME"},
        {"lblType", "Trade"},
        {"lblBAdr", "4 Mill Row, Eastside, NB3 8RJ"},
        {"lblBTel", "01632 960555"},
        {"lblBMob", "07700 900555"},
        {"lblDAdr", "Plot 7, Canal Wharf, Canal Road, Northbridge, Shire, which is a long way out, NB2 4LP"},
        {"lblTel", "01632 960777"},
        {"lblMob", "07700 900777"},
        {"lblSkipType", "6yd"},
        {"lblSkip", "S-77"},
        {"lblStatus", "Delivered"},
        {"lblInvNo", "77"},
        {"lblInvDate", "30/06/2026"},
    };
    for (const auto& [name, text] : shown)
        EXPECT_EQ(f->findChild<QLabel*>(name)->text(), text) << name;
    const std::pair<const char*, const char*> boxes[] = {
        {"txtCuBal", "\u00A3 -12.50"},
        {"txtDDate", "10/06/2026"},
        {"txtDTime", "AM"},
        {"txtDLorry", "WX19 KLM"},
        {"txtCDate", "24/06/2026"},
        {"txtCTime", "PM"},
        {"txtCLorry", "YK68 PTR"},
        {"txtTCost", "1,225.12"},
        {"txtAmtPaid", "1,250.50"},
        {"txtDPaid", "01/06/2026"},
    };
    for (const auto& [name, text] : boxes)
        EXPECT_EQ(f->findChild<QLineEdit*>(name)->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(f->txtBNotes->toPlainText(), "Gate code 1234");

    // Added after the full check of 120, so its cases start from an order with only the fixture's
    // fields.
    addOrder(130, "ACME", 15, 4, "Site", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute(QStringLiteral("UPDATE So SET %1 WHERE SoNo = 130").arg(QString::fromLatin1(c.update)));
        f->ShowOrderDetails("130");
        QWidget* w = f->findChild<QWidget*>(c.control);
        // The control is a label or, for txtTCost, a line edit; the cast picks the text to read.
        const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QLineEdit*>(w)->text();
        EXPECT_EQ(text, QString::fromUtf8(c.shown));
    }

    // A ticket that does not exist leaves the panel as it was.
    f->ShowOrderDetails("5000");
    // Still 130, the last case's order, because 5000 is not a ticket.
    EXPECT_EQ(f->lblSONO->text(), "130");
}

TEST_P(SORecsTestBoth, OverviewListsDeliveredSkipsSortsAndMarksOneCollectedOnce)
{
    addCustomer("ACME", true, 0);
    addOrder(201, "ACME", 15, 4, "1 High St, Northbridge", daysAgo(12));
    // Status 20 is not listed in the overview.
    addOrder(202, "ACME", 20, 4, "2 High St, Northbridge", daysAgo(11)); // collection assigned
    addOrder(203, "ACME", 15, 6, "3 Low Rd, Eastside", daysAgo(5));
    addOrder(204, "ACME", 15, 4, "", daysAgo(4)); // no delivery address: counted, not listed
    addOrder(205, "ACME", 15, 4, "Single", daysAgo(20));
    // Status 25 is not listed either.
    addOrder(206, "ACME", 25, 4, "6 High St", daysAgo(9));

    frmSORecs* f = overview();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsOverview());
    EXPECT_EQ(f->windowTitle(), "Corvane: Skips Overview");
    EXPECT_EQ(f->lvw->toolTip(), " List of Skips Not Yet Collected ");
    EXPECT_TRUE(f->cmdCol->isVisibleTo(f));
    // The list stays empty until a type is chosen.
    EXPECT_EQ(f->lvw->topLevelItemCount(), 0); // empty until a type is chosen
    EXPECT_EQ(f->cboSType->itemText(0), "ALL");
    EXPECT_EQ(f->cboSType->count(), 3);

    choose(f->cboSType, "ALL");
    EXPECT_EQ(column(f, 0), (QStringList{"201", "203", "205"}));
    EXPECT_EQ(column(f, 2), (QStringList{"1 High St, Northbridge", "3 Low Rd, Eastside", "Single, "}));
    // Four records against three lines: 204 is counted although it has no delivery address to
    // list.
    EXPECT_EQ(f->lblListItems->text(), "4 Records");
    EXPECT_EQ(f->lblSONO->text(), "201");
    // Days out for 201, the first line, delivered 12 days ago.
    EXPECT_EQ(f->lblDaysOut->text(), "12");

    choose(f->cboSType, "6yd");
    EXPECT_EQ(column(f, 0), QStringList{"203"});
    EXPECT_EQ(f->lblListItems->text(), "1 Records");
    // With every 6yd order gone, choosing 6yd again refills to nothing, and the count reads "No
    // Records Found.".
    db().Execute("DELETE FROM So WHERE TypesNo = 6");
    choose(f->cboSType, "6yd");
    EXPECT_EQ(f->lvw->topLevelItemCount(), 0);
    EXPECT_EQ(f->lblListItems->text(), "No Records Found.");
    EXPECT_EQ(f->lblSONO->text(), "203"); // the panel keeps what it showed

    // Sorting by text: the Days header twice gives ascending, then descending; a refill keeps it.
    choose(f->cboSType, "ALL");
    // Emitting the header's signal stands in for a click. Both values have two digits, so text
    // order and number order agree here.
    f->lvw->header()->sectionClicked(4);
    EXPECT_EQ(column(f, 4), (QStringList{"12", "20"}));
    f->lvw->header()->sectionClicked(4);
    EXPECT_EQ(column(f, 4), (QStringList{"20", "12"}));
    choose(f->cboSType, "ALL");
    // The refill keeps the descending order: 205 (20 days out) comes before 201 (12).
    EXPECT_EQ(column(f, 0), (QStringList{"205", "201"}));

    // Marking the selected skip collected with an empty date: collected, the date kept, the row
    // blue and still listed; a second marking moves no second skip.
    db().Execute("UPDATE So SET [CDate] = '01/01/2026' WHERE SoNo = 205");
    const long yard = inYard();
    f->lvw->setCurrentItem(f->lvw->topLevelItem(0));
    // setCurrentItem alone does not emit itemClicked; the signal is emitted so the panel loads 205
    // as a user's click would.
    emit f->lvw->itemClicked(f->lvw->topLevelItem(0), 0);
    ASSERT_EQ(f->lblSONO->text(), "205");
    click(f, "cmdCol");
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 205").toInt(), 25);
    EXPECT_EQ(scalar("SELECT [CDate] FROM So WHERE SoNo = 205").toString(), "01/01/2026");
    EXPECT_EQ(f->lblStatus->text(), "Collected");
    // A collected row turns blue (0, 0, 255) and stays in the list, still two lines.
    EXPECT_EQ(f->lvw->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_EQ(f->lvw->topLevelItemCount(), 2);
    EXPECT_EQ(inYard(), yard + 1);
    // Marking 205 again with a date stores the new date and clears the box, but the yard count
    // does not rise a second time.
    f->txtSColDt->setText("14/06/2026");
    click(f, "cmdCol");
    EXPECT_EQ(inYard(), yard + 1);
    EXPECT_EQ(scalar("SELECT [CDate] FROM So WHERE SoNo = 205").toString(), "14/06/2026");
    EXPECT_EQ(f->txtSColDt->text(), "");

    // A collection date that is no date is told and nothing is stored.
    f->ShowOrderDetails("201");
    // "31/02/20x" is not a date; the message is answered OK and 201 stays at status 15.
    f->txtSColDt->setText("31/02/20x");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("is not a date", ui::vbOK);
        click(f, "cmdCol");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 201").toInt(), 15);

    // The date button: a picked date replaces the box, a cancelled picker empties it.
    {
        ui::ScriptedModals modals;
        // The date picker is answered by rejecting it; the box is then left empty.
        modals.expectForm("frmDtLu", [](QDialog* d) {
            d->reject();
            return int(QDialog::Rejected);
        });
        click(f, "cmdSColDtL");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(f->txtSColDt->text(), "");
}

// Notes pasted with control characters are stored with their lines only, on either backend.
TEST_P(SORecsTestBoth, PastedControlCharactersInTheNotesAreLeftOut)
{
    addCustomer("ACME", true, 0);
    addOrder(301, "ACME", 15, 4, "1 High St", daysAgo(2));
    frmSORecs* f = overview();
    ASSERT_NE(f, nullptr);
    choose(f->cboSType, "ALL");
    // A NUL and an ESC sit inside the words; the stored notes keep the text and the newline
    // without them.
    f->txtBNotes->setPlainText(QStringLiteral("Ring") + QChar(0) + QStringLiteral(" first\nGate") + QChar(27) + QStringLiteral(" 12"));
    click(f, "cmdUpdNotes");
    EXPECT_EQ(scalar("SELECT CNotes FROM So WHERE SoNo = 301").toString(), "Ring first\nGate 12");
}

TEST_P(SORecsTestBoth, NotesAreStoredAndPrintCollectionMarksFirstWhenTheOptionIsOn)
{
    addCustomer("ACME", true, 0);
    addOrder(301, "ACME", 15, 4, "1 High St", daysAgo(2));
    frmSORecs* f = overview();
    ASSERT_NE(f, nullptr);
    choose(f->cboSType, "ALL");

    f->txtBNotes->setPlainText("Ring before collecting");
    click(f, "cmdUpdNotes");
    EXPECT_EQ(scalar("SELECT CNotes FROM So WHERE SoNo = 301").toString(), "Ring before collecting");

    QList<std::pair<int32_t, QString>> printed;
    // The print subsystem is replaced by a recorder of the ticket number and the letter passed.
    // Both prints below record (301, "C"), whatever the option.
    core::Subsystems().Set(kPrintTicket, [&printed](int32_t t, const QString& d) { printed.append({t, d}); });
    const long yard = inYard();
    // Off runs first and leaves 301 at 15; on then marks it 25 and raises type 4's yard count by
    // one.
    for (bool setColOnPrint : {false, true}) {
        SCOPED_TRACE(setColOnPrint);
        gSetColOnPrint = setColOnPrint;
        click(f, "cmdPrnCol");
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 301").toInt(), setColOnPrint ? 25 : 15);
        EXPECT_EQ(inYard(), yard + (setColOnPrint ? 1 : 0));
    }
    const QList<std::pair<int32_t, QString>> expected{{301, "C"}, {301, "C"}};
    EXPECT_EQ(printed, expected);
    // Unset because the recorder holds a reference to the local list, which ends with the test.
    core::Subsystems().Unset(kPrintTicket);
}

TEST_P(SORecsTestBoth, EscClosesTheWindowAndNeitherPrintsNorMarks)
{
    addCustomer("ACME", true, 0);
    addOrder(301, "ACME", 15, 4, "1 High St", daysAgo(2));
    // The QPointer turns null if the window is deleted, so the check below holds whether Esc hides
    // or deletes it.
    QPointer<frmSORecs> f = overview();
    ASSERT_NE(f, nullptr);
    choose(f->cboSType, "ALL");
    QList<std::pair<int32_t, QString>> printed;
    core::Subsystems().Set(kPrintTicket, [&printed](int32_t t, const QString& d) { printed.append({t, d}); });
    gSetColOnPrint = true;
    const long yard = inYard();
    f->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc reaches the list while printing would mark collections, yet nothing is printed, marked
    // or moved.
    QApplication::sendEvent(f->lvw, &esc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!f || !f->isVisible());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 301").toInt(), 15);
    EXPECT_EQ(inYard(), yard);
    core::Subsystems().Unset(kPrintTicket);
}

TEST_P(SORecsTestBoth, ModulesOverviewAndTheToolbarButtonOpenOneOverview)
{
    shell::frmMain w;
    // A real main window with the customers commands installed, so the menu entry and the toolbar
    // button are enabled.
    shell::SetMainWindow(&w);
    customers::Install(core::Subsystems());
    w.RefreshCommandStates();
    EXPECT_TRUE(w.menuControl("mnuModules_Overview")->isEnabled());
    EXPECT_TRUE(w.toolbarButton("OvrView")->isEnabled());
    w.show();
    // Counts the MDI subwindows holding a frmSORecs in overview mode.
    auto overviews = [&w] {
        int n = 0;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<frmSORecs*>(sub->widget()); f && f->IsOverview())
                ++n;
        return n;
    };
    w.menuControl("mnuModules_Overview")->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overviews(), 1);
    EXPECT_TRUE(w.mdiArea()->subWindowList().first()->isMaximized());
    // A second request through the toolbar brings up the open overview rather than a second one.
    w.tbrMain_ButtonClick("OvrView");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overviews(), 1);
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Commands are cleared and the main window is unset, because w is local and destroyed at the
    // end of the test.
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

// Update Notes writes only notes typed over those shown, and never over notes another station
// stored since the order was shown: the question's default is No, which keeps the notes typed and
// stores nothing; Yes shows the order as stored. Another station's change to the rest of the order
// does not stand in the way of the notes.
TEST_P(SORecsTestBoth, UpdateNotesNeverWritesOverAnotherStationsNotes)
{
    addCustomer("ACME", true, 0);
    addOrder(301, "ACME", 15, 4, "1 High St", daysAgo(2));
    // A second connection to the same company file plays the other station.
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    struct Case {
        const char* name;
        const char* elsewhere; // the other station's write
        bool typed;
        int answer; // to the stale-save question; 0 when none is asked
        const char* stored; // CNotes after Update Notes
        const char* shown; // the notes box after it
    };
    // When the notes changed elsewhere after ours were typed, Update Notes stores nothing and
    // asks. No (the default) keeps what we typed; Yes shows the stored "Theirs". With nothing
    // typed there is no question and nothing is written. A change to the telephone alone lets our
    // notes through.
    const Case cases[] = {
        {"their notes, ours typed, Enter", "UPDATE So SET CNotes = 'Theirs' WHERE SoNo = 301", true, ui::vbNo, "Theirs",
         "Was here Ours"},
        {"their notes, ours typed, Yes", "UPDATE So SET CNotes = 'Theirs' WHERE SoNo = 301", true, ui::vbYes, "Theirs", "Theirs"},
        {"their notes, nothing typed", "UPDATE So SET CNotes = 'Theirs' WHERE SoNo = 301", false, 0, "Theirs", "Was here"},
        {"their telephone, ours typed", "UPDATE So SET DTel = '0999' WHERE SoNo = 301", true, 0, "Was here Ours",
         "Was here Ours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are reset each round, since cases write CNotes and DTel through the other
        // connection.
        db().Execute("UPDATE So SET CNotes = 'Was here', DTel = '' WHERE SoNo = 301");
        frmSORecs* f = overview();
        ASSERT_NE(f, nullptr);
        testsupport::showActive(f);
        testsupport::pickFromList(f->cboSType, 0); // ALL
        testsupport::clickLine(f->lvw, 0);
        ASSERT_EQ(f->txtBNotes->toPlainText(), "Was here");
        if (c.typed) {
            testsupport::focusOn(f->txtBNotes);
            f->txtBNotes->moveCursor(QTextCursor::End);
            testsupport::typeKeys(" Ours");
        }
        // The other station writes after ours were typed and before Update Notes.
        other->Execute(QString::fromLatin1(c.elsewhere));
        {
            ui::ScriptedModals modals;
            if (c.answer)
                modals.expectMsg("Ticket 301 has been changed by another station since it was loaded, so nothing was saved. "
                                 "Load the stored details again?",
                                 c.answer, f->windowTitle(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            testsupport::clickOn(f->cmdUpdNotes);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(scalar("SELECT CNotes FROM So WHERE SoNo = 301").toString(), c.stored);
        EXPECT_EQ(f->txtBNotes->toPlainText(), c.shown);
        {
            // The notes typed and kept are still unsaved: closing asks about them.
            ui::ScriptedModals modals;
            // Only after No are the typed notes still unsaved, so only then does closing ask, and
            // No closes the window.
            if (c.answer == ui::vbNo)
                modals.expectMsg(closing(), ui::vbNo, f->windowTitle(), kCloseFlags);
            f->close();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    other->Close();
}

// Notes typed for the order shown go only at a Yes, whichever way another order would replace
// them: a click on another line, Collected (which shows the order again once marked), the
// skip-type choice and the customer form's History button into the open window. No (the default,
// so Enter) keeps the notes typed, the order and its line selected, marks nothing, and Update
// Notes then stores the notes for that order.
TEST_P(SORecsTestBoth, NotesTypedGoOnlyAtAYesWhenAnotherOrderWouldReplaceThem)
{
    addNotedOrders();
    struct Path {
        const char* name;
        std::function<void(frmSORecs*)> act;
        const char* load; // what the question says is done at Yes
        const char* shownAtYes; // the order shown after a Yes
        QStringList listedAtYes;
        bool marks = false; // Yes marks 401 collected
    };
    // Each path runs with " Ours" typed on 401. The question's %1 names what Yes does. At Yes,
    // Collected shows 401 again once marked. Index 2 of the skip-type box is the 6yd entry.
    const Path paths[] = {
        {"a click on another line", [](frmSORecs* f) { testsupport::clickLine(f->lvw, 1); }, "load ticket 402", "402", {"401", "402", "403"}},
        {"Collected", [](frmSORecs* f) { testsupport::clickOn(f->cmdCol); }, "mark ticket 401 collected", "401", {"401", "402", "403"}, true},
        {"another skip type", [](frmSORecs* f) { testsupport::pickFromList(f->cboSType, 2); }, "list the 6yd skips", "403", {"403"}},
        {"all skips again", [](frmSORecs* f) { testsupport::pickFromList(f->cboSType, 0); }, "list all skips", "401", {"401", "402", "403"}},
        {"the customer form's History button",
         [](frmSORecs*) {
             // The customer form lives only while the lambda runs; its History goes into the open
             // overview.
             frmCust cust;
             testsupport::showActive(&cust);
             testsupport::retype(cust.cboCustRef, "BOB");
             testsupport::pressKey(Qt::Key_Tab);
             // Inside a void lambda, a failed ASSERT leaves the lambda only, not the test.
             ASSERT_FALSE(cust.txtCustNo->text().isEmpty());
             testsupport::clickOn(cust.cmdHistory);
         },
         "show the history of BOB",
         "404",
         {"404"}},
    };
    for (const Path& p : paths) {
        for (int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(p.name) + (answer == ui::vbYes ? ", Yes" : ", No"));
            // 401 is reset each round, because the Collected path at Yes marks it.
            db().Execute("UPDATE So SET Status = 15, CNotes = 'Was here' WHERE SoNo = 401");
            const long yard = inYard();
            QPointer<frmSORecs> f = overviewShowing401();
            ASSERT_TRUE(f);
            typeIntoNotes(f, " Ours");
            {
                ui::ScriptedModals modals;
                modals.expectMsg(discard(QString::fromLatin1(p.load)), answer, "Corvane: Skips Overview", kDiscardFlags);
                p.act(f);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            ASSERT_TRUE(f);
            EXPECT_EQ(storedNotes(401), "Was here");
            // Only Yes on the Collected path marks 401 and raises the yard count.
            const bool marked = answer == ui::vbYes && p.marks;
            EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 401").toInt(), marked ? 25 : 15);
            EXPECT_EQ(inYard(), yard + (marked ? 1 : 0));
            if (answer == ui::vbNo) {
                EXPECT_EQ(f->lblSONO->text(), "401");
                EXPECT_EQ(notesOf(f), "Was here Ours");
                EXPECT_EQ(column(f, 0), (QStringList{"401", "402", "403"}));
                EXPECT_EQ(currentLine(f), "401");
                EXPECT_EQ(f->cboSType->currentText(), "ALL");
                // At No nothing is marked, so 401's row is not blue.
                EXPECT_NE(f->lvw->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
                // The notes kept are the order's shown: Update Notes stores them there.
                {
                    ui::ScriptedModals modals;
                    testsupport::clickOn(f->cmdUpdNotes);
                    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
                }
                EXPECT_EQ(storedNotes(401), "Was here Ours");
            } else {
                EXPECT_EQ(f->lblSONO->text(), p.shownAtYes);
                // At Yes the box shows the stored notes of whichever order is now shown.
                EXPECT_EQ(notesOf(f), storedNotes(f->lblSONO->text().toInt()));
                EXPECT_EQ(column(f, 0), p.listedAtYes);
                EXPECT_EQ(currentLine(f), p.shownAtYes);
                if (p.marks) {
                    EXPECT_EQ(f->lblStatus->text(), "Collected");
                    EXPECT_EQ(f->lvw->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
                }
            }
            {
                // After either answer nothing is left unsaved: at No, Update Notes has just stored
                // the notes.
                ui::ScriptedModals modals; // nothing is left unsaved: closing asks nothing
                f->close();
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The history window asks the same, titled as the window, and its close saves at Yes.
    ShowCustomerHistory(int32_t(scalar("SELECT CustomersNo FROM Customers WHERE CuRef = 'ACME'").toLong()), "ACME");
    QPointer<frmSORecs> h = OpenSORecs();
    ASSERT_TRUE(h);
    testsupport::showActive(h);
    // A history opens on its first line, the newest ticket 403.
    ASSERT_EQ(h->lblSONO->text(), "403");
    typeIntoNotes(h, "Ring first");
    {
        ui::ScriptedModals modals;
        // The question is titled with the history's caption. At No, ACME's list, order and typed
        // notes stay.
        modals.expectMsg(discard("show the history of BOB"), ui::vbNo, "Corvane: ACME:- History", kDiscardFlags);
        frmCust cust;
        testsupport::showActive(&cust);
        testsupport::retype(cust.cboCustRef, "BOB");
        testsupport::pressKey(Qt::Key_Tab);
        testsupport::clickOn(cust.cmdHistory);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(column(h, 0), (QStringList{"403", "402", "401"}));
    EXPECT_EQ(h->lblSONO->text(), "403");
    EXPECT_EQ(notesOf(h), "Ring first");
    {
        ui::ScriptedModals modals;
        // Yes to the close question stores the notes and closes; after the deferred delete the
        // QPointer is null.
        modals.expectMsg(closing(), ui::vbYes, "Corvane: ACME:- History", kCloseFlags);
        testsupport::clickOn(h->cmdClose);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h);
    EXPECT_EQ(storedNotes(403), "Ring first");
}

// Typing counts only where the notes differ from those shown: the order shown clicked again
// keeps them, a line moved to by key loses none, and notes typed and taken out again (a Null
// shown as an empty box among them) are no typing.
TEST_P(SORecsTestBoth, TheOrderShownKeepsItsNotesAndUntypedNotesAskNothing)
{
    addNotedOrders();
    frmSORecs* f = overviewShowing401();
    ASSERT_NE(f, nullptr);
    // Scripts no message at all, so any question asked below fails the check at the end.
    ui::ScriptedModals modals; // no box at all
    typeIntoNotes(f, " Ours");
    // Clicking the line already shown keeps the typed notes and asks nothing.
    testsupport::clickLine(f->lvw, 0);
    EXPECT_EQ(notesOf(f), "Was here Ours");
    testsupport::focusOn(f->lvw);
    // Moving the current line by key leaves the notes box as typed.
    testsupport::pressKey(Qt::Key_Down);
    EXPECT_EQ(notesOf(f), "Was here Ours");
    // An empty string only focuses the notes and moves to their end. Five backspaces then remove "
    // Ours" (space, O, u, r, s), leaving the notes as shown, which counts as no typing.
    typeIntoNotes(f, QString());
    for (int i = 0; i < 5; ++i)
        testsupport::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(notesOf(f), "Was here");

    testsupport::clickLine(f->lvw, 2);
    EXPECT_EQ(f->lblSONO->text(), "403");
    EXPECT_TRUE(scalar("SELECT CNotes FROM So WHERE SoNo = 403").isNull());
    // 403's Null notes show as an empty box; typing "x" and deleting it leaves it empty, so moving
    // to 402 asks nothing.
    typeIntoNotes(f, "x");
    testsupport::pressKey(Qt::Key_Backspace);
    testsupport::clickLine(f->lvw, 1);
    EXPECT_EQ(f->lblSONO->text(), "402");
    EXPECT_EQ(notesOf(f), "Second");
    f->close();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // Still Null: neither moving away nor closing wrote the empty notes back.
    EXPECT_TRUE(scalar("SELECT CNotes FROM So WHERE SoNo = 403").isNull());
}

// Closing with notes typed asks as the record screens do: Yes stores them as Update Notes does
// (never over another station's, and then stays open), No closes with nothing stored, Cancel
// keeps the window and the notes typed. The Close button, Esc and the close box alike.
TEST_P(SORecsTestBoth, ClosingWithNotesTypedAsksToSaveThemFirst)
{
    addNotedOrders();
    // The three ways of closing checked: the Close button, Esc and close().
    enum class Via { Button,
                     Esc,
                     CloseBox };
    struct Case {
        const char* name;
        Via via;
        int answer;
        bool elsewhere; // another station stored notes for 401 meanwhile
        bool closed;
        const char* stored;
    };
    // Over another station's notes, Yes at close meets the changed-elsewhere warning; that is
    // answered No, so nothing is stored and the window stays open.
    const Case cases[] = {
        {"Close, Yes", Via::Button, ui::vbYes, false, true, "Was here Ours"},
        {"Close, No", Via::Button, ui::vbNo, false, true, "Was here"},
        {"Close, Cancel", Via::Button, ui::vbCancel, false, false, "Was here"},
        {"Esc, Yes", Via::Esc, ui::vbYes, false, true, "Was here Ours"},
        {"Esc, Cancel", Via::Esc, ui::vbCancel, false, false, "Was here"},
        {"close box, No", Via::CloseBox, ui::vbNo, false, true, "Was here"},
        {"Close, Yes over another station's notes", Via::Button, ui::vbYes, true, false, "Theirs"},
    };
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE So SET CNotes = 'Was here' WHERE SoNo = 401");
        QPointer<frmSORecs> f = overviewShowing401();
        ASSERT_TRUE(f);
        typeIntoNotes(f, " Ours");
        // The other station writes between the typing and the close.
        if (c.elsewhere)
            other->Execute("UPDATE So SET CNotes = 'Theirs' WHERE SoNo = 401");
        {
            ui::ScriptedModals modals;
            modals.expectMsg(closing(), c.answer, "Corvane: Skips Overview", kCloseFlags);
            if (c.elsewhere)
                modals.expectMsg("Ticket 401 has been changed by another station since it was loaded", ui::vbNo,
                                 f->windowTitle(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            switch (c.via) {
            case Via::Button:
                testsupport::clickOn(f->cmdClose);
                break;
            case Via::Esc:
                // Esc goes to the focused widget, the notes box that typeIntoNotes left focused.
                testsupport::pressKey(Qt::Key_Escape);
                break;
            case Via::CloseBox:
                f->close();
                break;
            }
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(storedNotes(401), c.stored);
        EXPECT_EQ(!f || !f->isVisible(), c.closed);
        // The window stayed open with 401 and the typed notes kept; it is closed with No so the
        // next case starts afresh.
        if (f && f->isVisible()) {
            EXPECT_EQ(f->lblSONO->text(), "401");
            EXPECT_EQ(notesOf(f), "Was here Ours");
            ui::ScriptedModals modals;
            modals.expectMsg(closing(), ui::vbNo, "Corvane: Skips Overview", kCloseFlags);
            f->close();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    other->Close();
}

} // namespace
