// Browse Tickets on a fresh company with six orders: what opening shows, the orders each filter,
// flag and "Show All" lists (and how), the count and tooltip, a long listing filling while the
// window answers, the details of a picked ticket,
// date boxes holding no date, the date picker, and the Modules menu item and toolbar button.
#include "freetext/frmTBrowse.h"
#include "freetext/batchedit.h"
#include "freetext/install.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "db/transaction.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include "core/flatlist.h"
#include <functional>

using namespace core;
using namespace freetext;
using vb::Variant;

namespace {

// Today as a day/month/year text, the form the date boxes hold. It is read once when the test
// program starts, and FromWithoutToRunsUpToToday expects an empty To box to be filled with exactly
// this text.
const QString kToday = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

// One ticket row as the fixture writes it. Dates are day/month/year texts where "" stores an empty
// text and nullptr stores no value at all. dLorry and cLorry hold LorriesNo values, and typesNo
// holds the skip type number that cboSkip lists as item data.
struct Order {
    const char* date;
    const char* dDate;
    const char* cDate;
    int dLorry, cLorry, typesNo;
    bool onRoad, smLorry, paid;
    const char* contact; // nullptr: no value at all
    const char* company;
};

class TicketBrowserTest : public testsupport::CompanyTest {
protected:
    TicketBrowserTest() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        // An off-road lorry is not offered.
        db().Execute(QStringLiteral("INSERT INTO Lorries (LorriesNo, Reg, OffRoad, CompLink) VALUES (5, 'OFF 1', True, 1)"));
        // These six tickets get the numbers 1 to 6 in this order, and every expected list below is
        // traced from them. For example, for collection dates of March, ticket 2 has no collection
        // date and counts by its order date 05/03, while ticket 5 counts by 15/01 and is left out.
        const Order orders[] = {
            {"01/03/2026", "02/03/2026", "20/03/2026", 2, 3, 3, true, false, true, "jane smith", "acme & sons ltd"},
            {"05/03/2026", "06/03/2026", "", 3, 0, 4, false, true, false, "", "hill farm"},
            {"10/02/2026", "", "15/03/2026", 0, 4, 3, true, true, false, "bob o'neil", "o'neil builders"},
            {"28/02/2026", "01/04/2026", "02/04/2026", 4, 2, 1, false, false, true, "amy lee", ""},
            {"15/01/2026", "20/01/2026", "", 2, 0, 2, false, false, false, "tom", "tom ltd"},
            {"12/03/2026", "", "", 0, 0, 0, false, false, false, nullptr, nullptr}, // a cleared row
        };
        // The updates below pick tickets 1, 2 and 6 by number, so they run only after this commit
        // has stored all six rows.
        db::Transaction tr(db());
        for (const Order& o : orders)
            add(o);
        tr.Commit();
        // Ticket 6 is marked cleared and inactive, yet every unfiltered listing below still
        // expects it, so neither flag takes a ticket out of the browser.
        db().Execute(QStringLiteral("UPDATE So SET Cleared = 'Y', Active = 0 WHERE SoNo = 6"));
        // Ticket 1's delivery address has blanks at both ends and small letters. The details test
        // expects it trimmed and title-cased, with its postcode appended.
        db().Execute(QStringLiteral("UPDATE So SET DAdr = '  12 high street, northbridge ', DPc = 'NB1 2AB', "
                                    "BAdr = 'unit 4, mill lane', BPc = 'NB4 9ZZ', DTel = '01632 960001', "
                                    "DMob = '07700 900001', BTel = '01632 960002', BMob = '07700 900002' WHERE SoNo = 1"));
        // Ticket 2 has postcodes but empty addresses, for the case where the address labels stay
        // empty despite a postcode.
        db().Execute(QStringLiteral("UPDATE So SET DAdr = '', DPc = 'NB2 3CD', BAdr = '', BPc = 'NB2 3CE' WHERE SoNo = 2"));
    }

    // Writes one Order as a new So row and returns its ticket number. Every row is an 'N' ticket
    // with Status 5 and a single blank in Cleared.
    int32_t add(const Order& o)
    {
        // Maps nullptr to a database null and any other text, the empty one included, to a text
        // value, so tests can tell "no value at all" from an empty text.
        auto text = [](const char* t) { return t ? Variant(QString::fromUtf8(t)) : Variant::null(); };
        db().Execute(QStringLiteral("INSERT INTO So (Ty, [Date], DDate, [CDate], DLorry, CLorry, TypesNo, OnRoad, SmLorry, "
                                    "Paid, BContact, BName, Cleared, Status) VALUES ('N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ' ', 5)"),
                     {text(o.date), text(o.dDate), text(o.cDate), o.dLorry, o.cLorry, o.typesNo, o.onRoad, o.smLorry,
                      o.paid, text(o.contact), text(o.company)});
        // The highest SoNo is taken as the new row's ticket. This holds because rows are added one
        // at a time and numbered upward, as the tests' tickets 1 to 6 show.
        return int32_t(scalar(QStringLiteral("SELECT Max(SoNo) FROM So")).toLong());
    }

    // Each list row as its columns joined with '|', e.g. "1|01/03/2026|Jane Smith|Acme & Sons
    // Ltd", so a whole listing compares in one assertion.
    static QStringList rows(const frmTBrowse& f)
    {
        QStringList out;
        for (int i = 0; i < f.lvw->rowCount(); ++i) {
            QStringList cols;
            for (int c = 0; c < f.lvw->columnCount(); ++c)
                cols << f.lvw->text(i, c);
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // The first column of every row joined with commas, e.g. "1,2,3,6"; an empty list gives "".
    static QString tickets(const frmTBrowse& f)
    {
        QStringList out;
        for (int i = 0; i < f.lvw->rowCount(); ++i)
            out << f.lvw->text(i, 0);
        return out.join(QLatin1Char(','));
    }
    // The detail labels' texts in a fixed order, which the expected lists in
    // PickedTicketShowsItsDetails follow label for label.
    static QStringList details(const frmTBrowse& f)
    {
        QStringList out;
        for (const QLabel* l : {f.lblSONO, f.lblTicketDt, f.lblCompany, f.lblDAdr, f.lblBAdr, f.lblTel, f.lblMob, f.lblBTel,
                                f.lblBMob, f.lblSkipType, f.lblSkip, f.lblDDate})
            out << l->text();
        return out;
    }
    // The event loop run until the listing has gone into the list.
    static void waitFilled(const frmTBrowse& f)
    {
        // The turn cap makes a listing that never ends fail the assertion below instead of hanging
        // the test run.
        for (int turns = 0; f.filling() && turns < 100000; ++turns)
            QApplication::processEvents();
        ASSERT_FALSE(f.filling());
    }
    static void clickRow(frmTBrowse& f, int row)
    {
        // A row past the end records a fatal failure and leaves the helper before any click is
        // emitted.
        ASSERT_LT(row, f.lvw->rowCount());
        // Emits the list's clicked signal directly with that row's index, so the form's handler
        // runs as for a mouse click even when the window is not shown.
        emit f.lvw->clicked(f.lvw->rowIndex(row));
    }
};

using TicketBrowserTestBoth = testsupport::OnBothBackends<TicketBrowserTest>;
// Instantiates the parameterised tests below for the backends OnBothBackends names, so each test
// runs on both.
CV_BOTH_BACKENDS(TicketBrowserTestBoth);

TEST_P(TicketBrowserTestBoth, OpensWithCollectionDatesAndTheListsButNothingListed)
{
    // Set to another topic first, so the check below proves the new form sets its own help topic.
    gHelpTopic = QStringLiteral("Tickets");
    frmTBrowse f;
    EXPECT_EQ(f.windowTitle(), MakeCaption(QStringLiteral("Browse Tickets")));
    EXPECT_EQ(gHelpTopic, "tbrowse");
    EXPECT_TRUE(f.optCol->isChecked());
    EXPECT_FALSE(f.optDel->isChecked() || f.optTkt->isChecked());
    QStringList lorries, skips;
    for (int i = 0; i < f.cboLorry->count(); ++i)
        lorries << f.cboLorry->itemText(i) + QLatin1Char('=') + f.cboLorry->itemData(i).toString();
    for (int i = 0; i < f.cboSkip->count(); ++i)
        skips << f.cboSkip->itemText(i) + QLatin1Char('=') + f.cboSkip->itemData(i).toString();
    // Each item appears as text=item data. The lorries come in LorriesNo order without the
    // off-road lorry 5, and the skips run from 2yd (1) to RoRo 20yd (6).
    EXPECT_EQ(lorries, QStringList({"=1", "WX19 KLM=2", "YK68 PTR=3", "BD21 HXN=4"}));
    EXPECT_EQ(skips, QStringList({"2yd=1", "4yd=2", "6yd=3", "8yd=4", "12yd=5", "RoRo 20yd=6"}));
    EXPECT_EQ(f.cboLorry->currentText(), "");
    EXPECT_EQ(f.cboSkip->currentText(), "");
    // Opening lists nothing; the list, the count box and the details stay empty until Refresh or
    // Show All.
    EXPECT_EQ(f.lvw->rowCount(), 0);
    EXPECT_EQ(f.txtRecs->text(), "");
    EXPECT_EQ(details(f).join(QString()), "");
    QStringList headings;
    for (int c = 0; c < f.lvw->columnCount(); ++c)
        headings << f.lvw->headerText(c);
    EXPECT_EQ(headings, QStringList({"Ticket", "Date", "Contact", "Company"}));
}

TEST_P(TicketBrowserTestBoth, EachFilterListsTheTicketsThatPassIt)
{
    // One filter setting and the tickets it must list. The dates field picks which radio button is
    // checked.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        char dates; // 'C', 'D', 'T'
        const char* lorry;
        const char* skip;
        bool onRoad, smLorry, paid;
        const char* want;
    };
    // Traced from the fixture: "NO SUCH" matches no registration, so the lorry is taken as 0.
    // Tickets 2, 3, 5 and 6 then pass because one of their two lorries is 0. "Bob's" likewise
    // becomes type 0, which only ticket 6 has.
    const Case cases[] = {
        // A ticket without a collection (delivery) date falls in the range by its order date.
        {"collection dates of March", "01/03/2026", "31/03/2026", 'C', "", "", false, false, false, "1,2,3,6"},
        {"delivery dates of March", "01/03/2026", "31/03/2026", 'D', "", "", false, false, false, "1,2,6"},
        {"delivery dates of February", "01/02/2026", "28/02/2026", 'D', "", "", false, false, false, "3"},
        {"order dates of March", "01/03/2026", "31/03/2026", 'T', "", "", false, false, false, "1,2,6"},
        // Compared as dates, not as texts ("28/02" sorts after "01/03" as text).
        {"order dates across a month end", "28/02/2026", "01/03/2026", 'T', "", "", false, false, false, "1,4"},
        {"a one-day range", "15/03/2026", "15/03/2026", 'C', "", "", false, false, false, "3"},
        {"To without From: no date condition", "", "01/01/2020", 'T', "", "", false, false, false, "1,2,3,4,5,6"},
        {"delivery or collection lorry", "", "", 'C', "WX19 KLM", "", false, false, false, "1,4,5"},
        {"a registration no lorry has: lorry 0", "", "", 'C', "NO SUCH", "", false, false, false, "2,3,5,6"},
        {"a registration with a quote", "", "", 'C', "O'BRIEN", "", false, false, false, "2,3,5,6"},
        {"skip type", "", "", 'C', "", "6yd", false, false, false, "1,3"},
        {"a short name no type has: type 0", "", "", 'C', "", "Bob's", false, false, false, "6"},
        {"on road", "", "", 'C', "", "", true, false, false, "1,3"},
        {"small lorry", "", "", 'C', "", "", false, true, false, "2,3"},
        {"paid", "", "", 'C', "", "", false, false, true, "1,4"},
        {"on road and small lorry", "", "", 'C', "", "", true, true, false, "3"},
        {"collection dates and lorry", "01/03/2026", "31/03/2026", 'C', "YK68 PTR", "", false, false, false, "1,2"},
        {"order dates, skip and paid", "01/02/2026", "31/03/2026", 'T', "", "6yd", false, false, true, "1"},
        {"nothing passes", "", "", 'C', "", "", false, true, true, ""},
        {"nothing set: every ticket", "", "", 'C', "", "", false, false, false, "1,2,3,4,5,6"},
    };
    // One form serves all cases, so each case sets every control and no setting carries over from
    // the case before.
    frmTBrowse f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.txtFrom->setText(QString::fromUtf8(c.from));
        f.txtTo->setText(QString::fromUtf8(c.to));
        (c.dates == 'C' ? f.optCol : c.dates == 'D' ? f.optDel : f.optTkt)->setChecked(true);
        f.cboLorry->setEditText(QString::fromUtf8(c.lorry));
        f.cboSkip->setEditText(QString::fromUtf8(c.skip));
        f.chkOnRoad->setChecked(c.onRoad);
        f.chkSmLorry->setChecked(c.smLorry);
        f.chkPaid->setChecked(c.paid);
        {
            // No message box may open for any of these filters; ScriptedModals reports any that
            // does.
            ui::ScriptedModals none;
            f.cmdRefresh->click();
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(tickets(f), c.want);
        const int n = f.lvw->rowCount();
        // The count box shows the row count, or nothing when no row is listed: "4" for March's
        // collection dates, "" for "nothing passes".
        EXPECT_EQ(f.txtRecs->text(), n ? QString::number(n) : QString());
        // With From empty, the To box stays as typed; FromWithoutToRunsUpToToday covers the case
        // where it changes.
        EXPECT_EQ(f.txtTo->text(), QString::fromUtf8(c.to)) << "To is filled only when it is empty";
    }
}

// A listing read a few lines at a time (each batch read on from the last ticket listed, the filter's
// values bound before that ticket's) lists the lines one read gives: each ticket once, in order.
TEST_P(TicketBrowserTestBoth, AListingReadInBatchesOfAnySizeListsEveryTicketOnce)
{
    // A ticket line as ticket|date|contact|company, so a batched read is compared with the whole
    // read field by field.
    const auto line = [](const TicketLine& t) { return QStringLiteral("%1|%2|%3|%4").arg(t.soNo).arg(t.date, t.contact, t.company); };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TicketListing>()> open;
        const char* want; // the tickets
    };
    // Each filter sets one field and leaves the rest at their defaults. march expects the same
    // "1,2,3,6" as the form's collection-date case, so the default date kind is collection.
    TicketFilter lorry;
    lorry.lorry = QStringLiteral("WX19 KLM");
    TicketFilter flags;
    flags.smLorry = true;
    TicketFilter march;
    march.from = QDate(2026, 3, 1);
    march.to = QDate(2026, 3, 31);
    const Case cases[] = {
        {"every ticket", [&] { return TicketListing::All(db()); }, "1,2,3,4,5,6"},
        {"a lorry", [&] { return TicketListing::Filtered(db(), lorry); }, "1,4,5"},
        {"a flag", [&] { return TicketListing::Filtered(db(), flags); }, "2,3"},
        {"collection dates of March", [&] { return TicketListing::Filtered(db(), march); }, "1,2,3,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList whole, tickets;
        // The listing read in one go by ReadAll is the reference each batched read must equal.
        for (const TicketLine& t : ReadAll(*c.open())) {
            whole << line(t);
            tickets << QString::number(t.soNo);
        }
        EXPECT_EQ(tickets.join(QLatin1Char(',')), c.want);
        // Batches of 1 and 2 take several reads for every listing. A batch of 5 splits the
        // six-ticket listing into a full read and a short one, and reads a shorter listing in one
        // go.
        for (const int batch : {1, 2, 5}) {
            SCOPED_TRACE(batch);
            const auto listing = c.open();
            QStringList read;
            // The cap of 20 calls ends a listing that never reports done; six tickets in batches
            // of 1 need at most seven calls.
            for (int calls = 0; !listing->done() && calls < 20; ++calls)
                for (const TicketLine& t : listing->next(batch))
                    read << line(t);
            EXPECT_EQ(read, whole);
            EXPECT_TRUE(listing->next(batch).empty()) << "nothing after the end";
        }
    }
}

TEST_P(TicketBrowserTestBoth, RowsShowTitleCaseAndDashesAndShowAllIgnoresTheFilter)
{
    frmTBrowse f;
    f.txtFrom->setText(QStringLiteral("01/03/2026"));
    f.txtTo->setText(QStringLiteral("31/03/2026"));
    f.chkPaid->setChecked(false);
    f.cmdRefresh->click();
    // Title case raises only the first letter of each word, so "bob o'neil" shows as "Bob O'neil".
    // An empty contact shows "-", and in this filtered listing ticket 6's missing values show "-"
    // as well.
    EXPECT_EQ(rows(f), QStringList({"1|01/03/2026|Jane Smith|Acme & Sons Ltd", "2|05/03/2026|-|Hill Farm",
                                    "3|10/02/2026|Bob O'neil|O'neil Builders", "6|12/03/2026|-|-"}));
    EXPECT_EQ(f.txtRecs->text(), "4");
    EXPECT_EQ(f.lvw->toolTip(), " 4 Records ");

    // Show All with filters set: every ticket; a contact or company with no value at all is blank.
    f.chkPaid->setChecked(true);
    f.cboSkip->setEditText(QStringLiteral("6yd"));
    f.optDel->setChecked(true);
    f.cmdShowAll->click();
    // Show All lists every ticket whatever flag, skip or date kind is set. Unlike the filtered
    // listing, it shows ticket 6's null contact and company as blanks, while ticket 2's empty
    // contact still shows "-".
    EXPECT_EQ(rows(f), QStringList({"1|01/03/2026|Jane Smith|Acme & Sons Ltd", "2|05/03/2026|-|Hill Farm",
                                    "3|10/02/2026|Bob O'neil|O'neil Builders", "4|28/02/2026|Amy Lee|-", "5|15/01/2026|Tom|Tom Ltd",
                                    "6|12/03/2026||"}));
    EXPECT_EQ(f.txtRecs->text(), "6");
    EXPECT_EQ(f.lvw->toolTip(), " 6 Records ");
    // The filter controls keep their settings after Show All.
    EXPECT_EQ(f.txtFrom->text(), "01/03/2026");
    EXPECT_EQ(f.txtTo->text(), "31/03/2026");
    EXPECT_TRUE(f.chkPaid->isChecked());
    EXPECT_EQ(f.cboSkip->currentText(), "6yd");
    EXPECT_TRUE(f.optDel->isChecked());

    // An empty result empties the list and the count box; the tooltip keeps the last count.
    f.chkSmLorry->setChecked(true);
    // Small lorry and paid together match no ticket in the fixture.
    f.cmdRefresh->click();
    EXPECT_EQ(f.lvw->rowCount(), 0);
    EXPECT_EQ(f.txtRecs->text(), "");
}

TEST_P(TicketBrowserTestBoth, FromWithoutToRunsUpToToday)
{
    const QDate today = QDate::currentDate();
    const QByteArray todayText = kToday.toUtf8();
    const QByteArray laterText = today.addDays(3).toString(QStringLiteral("dd/MM/yyyy")).toUtf8();
    // Today's ticket must fall between From and today, and the one dated three days on must not.
    // That shows To is set to today before the listing is read.
    const int32_t now = add({todayText.constData(), "", "", 0, 0, 0, false, false, false, "today", "today"});
    add({laterText.constData(), "", "", 0, 0, 0, false, false, false, "later", "later"});
    frmTBrowse f;
    f.optTkt->setChecked(true);
    f.txtFrom->setText(QStringLiteral("01/03/2026"));
    f.cmdRefresh->click();
    // The empty To box gets today's date in the same form as kToday.
    EXPECT_EQ(f.txtTo->text(), kToday);
    // Tickets 3 (10/02) and 4 (28/02) have order dates before From, and 5 (15/01) does too, so
    // they are left out.
    EXPECT_EQ(tickets(f), QStringLiteral("1,2,6,%1").arg(now));
}

// A delivery or collection date with no value at all is no date: the order date counts.
TEST_P(TicketBrowserTestBoth, DateWithNoValueAtAllCountsAsNone)
{
    // This ticket has null delivery and collection dates and order date 03/03/2026. No fixture
    // ticket has any of its dates on that day, so only this one can pass.
    const int32_t t = add({"03/03/2026", nullptr, nullptr, 0, 0, 0, false, false, false, "x", "x"});
    frmTBrowse f;
    f.txtFrom->setText(QStringLiteral("03/03/2026"));
    f.txtTo->setText(QStringLiteral("03/03/2026"));
    // Both the collection and the delivery kind fall back to the order date for this ticket.
    for (QRadioButton* o : {f.optCol, f.optDel}) {
        SCOPED_TRACE(o->objectName().toStdString());
        o->setChecked(true);
        f.cmdRefresh->click();
        EXPECT_EQ(tickets(f), QString::number(t));
    }
}

// The date boxes select their whole text when they get the focus.
TEST_P(TicketBrowserTestBoth, DateBoxSelectsItsTextOnFocus)
{
    frmTBrowse f;
    // Shown and made active so focus changes take effect; widgets of a hidden window do not take
    // the focus.
    f.show();
    QApplication::setActiveWindow(&f);
    for (QLineEdit* box : {f.txtFrom, f.txtTo}) {
        box->setText(QStringLiteral("01/03/2026"));
        box->deselect();
        // Focus moves off first, so the box gains it anew.
        f.cmdRefresh->setFocus();
        box->setFocus(Qt::MouseFocusReason);
        // Lets work queued by the focus change run before the selection is read.
        QApplication::processEvents();
        EXPECT_EQ(box->selectedText(), "01/03/2026") << box->objectName().toStdString();
    }
}

TEST_P(TicketBrowserTestBoth, PickedTicketShowsItsDetails)
{
    frmTBrowse f;
    f.cmdShowAll->click();
    clickRow(f, 0);
    // For ticket 1, the delivery address is trimmed, title-cased and followed by its postcode.
    // Both skip labels show "6yd" for type 3, and the last label is the delivery date 02/03/2026.
    EXPECT_EQ(details(f), QStringList({"1", "01/03/2026", "Acme & Sons Ltd", "12 High Street, Northbridge, NB1 2AB",
                                       "Unit 4, Mill Lane, NB4 9ZZ", "01632 960001", "07700 900001", "01632 960002",
                                       "07700 900002", "6yd", "6yd", "02/03/2026"}));
    // An "&" shows as it is, not as a shortcut mark.
    EXPECT_EQ(f.lblCompany->textFormat(), Qt::PlainText);

    // No address: the address labels are empty even with a postcode.
    clickRow(f, 1);
    // Ticket 2 is type 4 and so shows "8yd"; its telephone and mobile labels stay empty.
    EXPECT_EQ(details(f), QStringList({"2", "05/03/2026", "Hill Farm", "", "", "", "", "", "", "8yd", "8yd", "06/03/2026"}));

    // No values at all: empty labels.
    clickRow(f, 5);
    // Ticket 6 has type 0 and an empty delivery date, so every label but the ticket and its date
    // is empty.
    EXPECT_EQ(details(f), QStringList({"6", "12/03/2026", "", "", "", "", "", "", "", "", "", ""}));

    // Each click reads the ticket again; one gone since the listing leaves the details alone, and
    // a new listing does not clear them.
    clickRow(f, 0);
    db().Execute(QStringLiteral("UPDATE So SET BName = 'acme holdings' WHERE SoNo = 1"));
    db().Execute(QStringLiteral("DELETE FROM So WHERE SoNo = 4"));
    // Row 3 is ticket 4, deleted above, so the click finds no ticket and ticket 1's details
    // remain.
    clickRow(f, 3);
    EXPECT_EQ(f.lblSONO->text(), "1");
    f.chkPaid->setChecked(true);
    f.cmdRefresh->click();
    // With ticket 4 gone, only ticket 1 is paid.
    EXPECT_EQ(tickets(f), "1");
    EXPECT_EQ(f.lblSONO->text(), "1");
    clickRow(f, 0);
    // The renamed company shows, so the click read the row anew rather than taking it from the
    // listing.
    EXPECT_EQ(f.lblCompany->text(), "Acme Holdings");
}

TEST_P(TicketBrowserTestBoth, DateBoxWithoutADateGivesAMessage)
{
    struct Case {
        const char* from;
        const char* to;
        const char* box; // the box the message names; "" for no message
        const char* want;
    };
    // The first five cases hold no date; 31/02 and 13/13 have a date's shape but name no real day.
    // Each refused case expects an empty list, although Show All filled it just before.
    const Case cases[] = {
        {"31/02/2026", "31/03/2026", "From", ""},
        {"soon", "", "From", ""},
        {"10:30", "31/03/2026", "From", ""}, // a time alone is no date
        {"01/03/2026", "32/03/2026", "To", ""},
        {"01/03/2026", "13/13/2026", "To", ""},
        // To is not read without From; a blank From is empty.
        {"", "99/99/9999", "", "1,2,3,4,5,6"},
        {"   ", "99/99/9999", "", "1,2,3,4,5,6"},
    };
    frmTBrowse f;
    f.show();
    f.optTkt->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + std::string(" - ") + c.to);
        f.cmdShowAll->click(); // something listed that a refused listing must not leave behind
        f.txtFrom->setText(QString::fromUtf8(c.from));
        f.txtTo->setText(QString::fromUtf8(c.to));
        ui::ScriptedModals modals;
        // A case naming a box expects exactly the NotADateMessage for that box and its text; the
        // other cases expect no message at all.
        if (*c.box) {
            const QString text = QString::fromUtf8(QLatin1String(c.box) == QLatin1String("From") ? c.from : c.to);
            modals.expectMsg(NotADateMessage(QString::fromUtf8(c.box), text));
        }
        f.cmdRefresh->click();
        // allConsumed checks that the expected message really appeared.
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(tickets(f), c.want);
    }
}

TEST_P(TicketBrowserTestBoth, DatePickerFillsOrEmptiesItsBox)
{
    frmTBrowse f;
    struct Case {
        QLineEdit* box;
        QPushButton* button;
    };
    // The From and To boxes each run the same four picker cases through their own button.
    for (const Case& c : {Case{f.txtFrom, f.cmdDFrLUp}, Case{f.txtTo, f.cmdDToLUp}}) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QDate opened;
        ui::ScriptedModals modals;
        // On the date in the box: the pick goes in.
        modals.expectForm(QStringLiteral("frmDtLu"), [&](QDialog* d) {
            auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("mvw"));
            opened = cal->selectedDate();
            emit cal->clicked(QDate(2026, 3, 12));
            return int(QDialog::Accepted);
        });
        c.box->setText(QStringLiteral("14/02/2026"));
        c.button->click();
        // The picker opens on the date already in the box.
        EXPECT_EQ(opened, QDate(2026, 2, 14));
        EXPECT_EQ(c.box->text(), "12/03/2026");
        // Cancelled: the box is emptied.
        modals.expectForm(QStringLiteral("frmDtLu"), [](QDialog*) { return int(QDialog::Rejected); });
        c.button->click();
        EXPECT_EQ(c.box->text(), "");
        // Empty: on today.
        modals.expectForm(QStringLiteral("frmDtLu"), [&](QDialog* d) {
            opened = d->findChild<QCalendarWidget*>(QStringLiteral("mvw"))->selectedDate();
            return int(QDialog::Rejected);
        });
        c.button->click();
        EXPECT_EQ(opened, QDate::currentDate());
        // Not a date: a message, then the picker on today.
        c.box->setText(QStringLiteral("30/02/2026"));
        modals.expectMsg(NotADateMessage(c.box == f.txtFrom ? QStringLiteral("From") : QStringLiteral("To"),
                                         QStringLiteral("30/02/2026")));
        modals.expectForm(QStringLiteral("frmDtLu"), [&](QDialog* d) {
            opened = d->findChild<QCalendarWidget*>(QStringLiteral("mvw"))->selectedDate();
            // On acceptance the box takes the dialog's msGetDate, set here directly instead of by
            // a calendar click.
            static_cast<frmDtLu*>(d)->msGetDate = QStringLiteral("01/03/2026");
            return int(QDialog::Accepted);
        });
        c.button->click();
        EXPECT_EQ(opened, QDate::currentDate());
        EXPECT_EQ(c.box->text(), "01/03/2026");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

// A long listing shows its first rows at the click and the rest while the window answers, the
// count growing with them; Esc, closing the window or another listing stops it where it is.
TEST_P(TicketBrowserTestBoth, ThousandsOfTicketsListedWhileTheWindowAnswers)
{
    {
        // Adds 1228 tickets dated 02/03/2026, making 1234 in all, numbered after the fixture's
        // six.
        db::Transaction tr(db());
        for (int i = 0; i < 1228; ++i)
            db().Execute(QStringLiteral("INSERT INTO So ([Date], DDate, [CDate], BContact, BName) VALUES "
                                        "('02/03/2026', '', '', 'c', 'n')"));
        tr.Commit();
    }
    // The form fills its first 500 rows during the click itself; the rest come while events are
    // processed.
    const int firstRows = 500;
    // Sends Escape straight to the given widget. The stops below send it to the list and to the
    // From box, so the key works from either.
    auto esc = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    // Created on the heap and watched through a QPointer, because closing the form must delete it
    // and the end of the test checks that.
    QPointer<frmTBrowse> f = new frmTBrowse;
    f->show();
    // What each Show All click must give at once: 500 rows, "500" in the count box, and the
    // listing still filling.
    auto firstShown = [&] {
        EXPECT_EQ(f->lvw->rowCount(), firstRows);
        EXPECT_EQ(f->txtRecs->text(), "500");
        EXPECT_TRUE(f->filling());
    };
    struct Stop {
        const char* how;
        std::function<void()> stop;
    };
    const Stop stops[] = {
        {"Esc", [&] { esc(f->lvw); }},
        {"Show All again, then Esc", [&] {
             f->cmdShowAll->click();
             firstShown();
             esc(f->txtFrom);
         }},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.how);
        f->cmdShowAll->click();
        firstShown();
        s.stop();
        EXPECT_FALSE(f->filling());
        // Processing events after a stop must add no rows.
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        EXPECT_EQ(f->lvw->rowCount(), firstRows) << "stopped where it was";
    }
    f->cmdShowAll->click();
    firstShown();
    waitFilled(*f);
    ASSERT_EQ(f->lvw->rowCount(), 1234);
    frmTBrowse& form = *f;
    // A count of a thousand or more carries a group separator, so 1234 shows as "1,234".
    EXPECT_EQ(form.txtRecs->text(), "1,234");
    EXPECT_EQ(form.lvw->toolTip(), " 1,234 Records ");
    // The rows hold tickets 1 to 1234 in order, so no batch skipped or repeated a ticket.
    for (int i = 0; i < 1234; ++i)
        if (form.lvw->text(i, 0).toInt() != i + 1)
            FAIL() << "row " << i << " holds ticket " << form.lvw->text(i, 0).toStdString();
    // A month's listing through the filter lists the same way.
    form.optTkt->setChecked(true);
    form.txtFrom->setText(QStringLiteral("02/03/2026"));
    form.txtTo->setText(QStringLiteral("02/03/2026"));
    form.cmdRefresh->click();
    waitFilled(form);
    EXPECT_EQ(form.lvw->rowCount(), 1228);
    EXPECT_EQ(form.txtRecs->text(), "1,228");

    // Closing the window mid-listing ends it with the window.
    form.cmdShowAll->click();
    firstShown();
    // Closing must lead to the form's deletion; the loop stops early once the QPointer is null.
    form.close();
    for (int i = 0; i < 50 && f; ++i)
        QApplication::processEvents();
    // Runs pending deferred deletions explicitly, so the check below sees whether the form was
    // deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_P(TicketBrowserTestBoth, MenuItemAndToolbarButtonOpenTheBrowserAfterClosingTheActiveChild)
{
    // Points the program at the fixture company's database before the subsystem is installed and
    // the main window built.
    gDBFile = co->cvPath();
    freetext::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    // Command states are refreshed, so the enabled checks below read the states set for this
    // company.
    w->RefreshCommandStates();
    w->show();
    // Counts only browser windows that are not hidden, since a closed sub-window can stay in the
    // list until it is deleted.
    const auto browsers = [&] {
        QList<QMdiSubWindow*> l;
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            if (qobject_cast<frmTBrowse*>(s->widget()) && !s->isHidden())
                l << s;
        return l;
    };
    QAction* item = w->menuControl(QStringLiteral("mnuModules_Tickets"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QAction* button = w->toolbarButton(QStringLiteral("Tickets"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // The "&" marks k as the button's shortcut letter.
    EXPECT_EQ(button->text(), "Tic&kets");

    // Opens a plain widget as a child deleted on close and makes it active; it plays the other
    // window the command must close first.
    const auto otherChild = [&] {
        auto* child = new QWidget;
        child->setObjectName(QStringLiteral("frmChild"));
        QPointer<QMdiSubWindow> sub = w->mdiArea()->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        w->mdiArea()->setActiveSubWindow(sub);
        return sub;
    };
    // The menu item: the active child closed, the browser opened.
    QPointer<QMdiSubWindow> sub = otherChild();
    gHelpTopic = QStringLiteral("Billing");
    item->trigger();
    QApplication::processEvents();
    // The child was deleted (null QPointer) or at least hidden.
    EXPECT_TRUE(!sub || sub->isHidden()) << "the active child is closed first";
    ASSERT_EQ(browsers().size(), 1);
    EXPECT_EQ(gHelpTopic, "tbrowse");
    QPointer<QWidget> first = browsers().first()->widget();

    // The toolbar button with the browser active: that one closed, a new one opened.
    w->mdiArea()->setActiveSubWindow(browsers().first());
    // Called directly as the toolbar's click handler, with the button key "Tickets".
    w->tbrMain_ButtonClick(QStringLiteral("Tickets"));
    QApplication::processEvents();
    ASSERT_EQ(browsers().size(), 1);
    EXPECT_TRUE(!first || first->isHidden());
    // A different widget from the first browser, so the command replaced the browser rather than
    // re-activating it.
    EXPECT_NE(browsers().first()->widget(), first.data());
    EXPECT_EQ(gHelpTopic, "tbrowse");

    // The menu item again while the browser is open behind another child: still the one browser.
    sub = otherChild();
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(!sub || sub->isHidden());
    ASSERT_EQ(browsers().size(), 1);
    // The remaining browser becomes the active window.
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), browsers().first());

    // The browser lists from the running program; Close closes it.
    auto* f = qobject_cast<frmTBrowse*>(browsers().first()->widget());
    // userClick clicks through the shown window; all six fixture tickets are listed.
    testsupport::userClick(f->cmdShowAll);
    EXPECT_EQ(f->lvw->rowCount(), 6);
    testsupport::userClick(f->cmdClose);
    QApplication::processEvents();
    EXPECT_TRUE(browsers().isEmpty());
    // Clears the main-window global before w goes out of scope, so it does not point at a deleted
    // window.
    shell::SetMainWindow(nullptr);
}

} // namespace
