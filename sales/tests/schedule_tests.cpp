/*
 * Checks the order screen's schedule and payment rules. Each test calls them on plain OrderScreen
 * and OrderState values, reads the fields back, and runs once per database backend. ScheduleTest
 * seeds a fee slot for the on-road line and two skip types: one delivered and collected with a
 * seven-day hire, and one without. PaymentUpdateTest seeds account ACC1 with a balance of 500 and
 * order 41, paid 20. That order's one line of 105 net and 21 VAT makes the 126 total the payment
 * cases use.
 */
#include "sales/schedule.h"

#include "rules_fixture.h"
#include "sales/pricing.h"
#include "core/dates.h"
#include "testsupport/backends.h"
#include "vb/vb.h"

using namespace sales;

namespace {

// Adds to the rules fixture the reference rows that the skip-type and on-road cases price from.
class ScheduleTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The on-road checks later expect a total of 30.00, which is these two amounts together.
        setSlot(refdata::kOnRoadFeeSlot, "On Road License Fee", 25, 5);
        // For the 8yd type, CostB 130 is the band B price the skip-type test expects, with 26 VAT
        // on it. DelCol 'Y' turns the schedule on and HirePrd '7' gives the seven-day hire.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, DelCol, HirePrd, VATCode, AcNomCode) "
                     "VALUES (3, '8yd', '8 Yard Skip', 120, 130, 'Y', '7', 'T1', '4000')");
        // The Grab type has no band B cost, DelCol 'N' and a hire period of '0'. Choosing it
        // switches the schedule off and leaves the hire period to the program default.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, DelCol, HirePrd, VATCode, AcNomCode) "
                     "VALUES (4, 'Grab', 'Grab Lorry', 80, 'N', '0', 'T1', '4100')");
    }
};

using ScheduleTestBoth = testsupport::OnBothBackends<ScheduleTest>;
// Instantiates every ScheduleTestBoth test once for each backend.
CV_BOTH_BACKENDS(ScheduleTestBoth);

// The collection date is the delivery date plus the hire period, so 10/03/2025 plus 7 days gives
// 17/03/2025, and a blank collection counts as empty. An on-road skip with onRd1Day collects on
// the delivery day, and a zero hire copies the delivery date only with setDelDate. A collection
// already there, or a delivery date that does not read as a date, leaves the collection as it was.
TEST_P(ScheduleTestBoth, CollectionDateFromTheHirePeriod)
{
    struct Case {
        const char *delivery, *collection;
        bool onRoad, onRd1Day, setDelDate;
        int hire;
        const char* expected;
    };
    const Case cases[] = {
        {"10/03/2025", "", false, false, false, 7, "17/03/2025"},
        {"10/03/2025", "  ", false, true, false, 7, "17/03/2025"},
        {"10/03/2025", "", true, true, false, 7, "10/03/2025"},
        {"10/03/2025", "", true, false, false, 7, "17/03/2025"},
        {"28/02/2024", "", false, false, false, 2, "01/03/2024"}, // leap year
        {"28/12/2025", "", false, false, false, 7, "04/01/2026"},
        {"10/03/2025", "", false, false, true, 0, "10/03/2025"},
        {"10/03/2025", "", false, false, false, 0, ""},
        {"10/03/2025", "12/03/2025", false, false, true, 7, "12/03/2025"}, // never moved
        {"", "", false, false, true, 7, ""},
        {"31/02/2026", "", false, false, true, 7, ""},
        {"2026-13-01", "", false, false, true, 7, ""},
        {"next week", "", false, false, true, 7, ""},
    };
    for (const Case& c : cases) {
        // The settings given count, whatever the program's own say.
        core::gOnRd1Day = !c.onRd1Day;
        core::gSetDelDate = !c.setDelDate;
        OrderSettings settings;
        settings.onRd1Day = c.onRd1Day;
        settings.setDelDate = c.setDelDate;
        OrderScreen s;
        OrderState st;
        s.txtSDelDt = sales::DateOf(c.delivery);
        s.txtSColDt = sales::DateOf(c.collection);
        s.chkSOnRoad = c.onRoad;
        st.miHirePeriod = int16_t(c.hire);
        DefaultCollectionDate(settings, s, st);
        // An empty expected date means the collection box must still hold what it started with.
        EXPECT_EQ(s.txtSColDt, sales::DateOf(QString(c.expected).isEmpty() ? QString(c.collection) : QString(c.expected)))
            << c.delivery << " hire " << c.hire;
    }
}

// Keyed dates read as dd/mm/yyyy, with one-digit day and month allowed. A day the month does not
// have, 29 February outside a leap year, the ISO form, words and empty text give no date.
TEST_P(ScheduleTestBoth, KeyedDates)
{
    struct Case {
        const char* text;
        QDate date; // invalid: not a date
    };
    const Case cases[] = {
        {"10/03/2025", QDate(2025, 3, 10)},
        {"1/2/2026", QDate(2026, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"31/02/2026", QDate()},
        {"29/02/2025", QDate()},
        {"2026-13-01", QDate()},
        {"abc", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        const auto d = ReadKeyedDate(c.text);
        EXPECT_EQ(d.value_or(QDate()), c.date) << c.text;
    }
    // KeyedDateProblem raises no complaint for empty text or a real date, and quotes the text back
    // for an impossible one.
    EXPECT_EQ(KeyedDateProblem(""), "");
    EXPECT_EQ(KeyedDateProblem("10/03/2025"), "");
    EXPECT_EQ(KeyedDateProblem("31/02/2026"), "'31/02/2026' is not a date, please enter the date as dd/mm/yyyy !");
}

// Ticking on-road adds an O price line of 30.00 and enables the permit box. Switching the schedule
// frame off unticks on-road, removes that line and its amount, and disables the permit box, while
// the typed permit number stays.
TEST_P(ScheduleTestBoth, ScheduleSwitchedOffTakesTheOnRoadLineOff)
{
    OrderScreen s;
    s.chkSOnRoad = true;
    chkSOnRoad_LostFocus(LoadedOrderSettings(), s);
    EXPECT_EQ(s.priceLines[0].code, "O");
    EXPECT_EQ(s.txtGTotal, 30.00);
    EXPECT_TRUE(EnableOnRoadPermit(s));

    // Switching the frame on leaves the tick and the line as they are.
    EnableScheduleFrame(LoadedOrderSettings(), s, true);
    EXPECT_TRUE(s.chkSOnRoad);
    EXPECT_EQ(s.priceLines[0].code, "O");

    s.txtSOnRdPermit = "P123";
    EnableScheduleFrame(LoadedOrderSettings(), s, false);
    EXPECT_FALSE(s.chkSOnRoad);
    EXPECT_EQ(s.priceLines[0].code, "");
    EXPECT_EQ(s.txtGTotal, 0.00);
    EXPECT_FALSE(EnableOnRoadPermit(s));
    EXPECT_EQ(s.txtSOnRdPermit, "P123");
}

// Choosing a skip type prices it from the band, takes its hire period and nominal code, and sets
// the collection date. The chosen code is stored upper-cased.
TEST_P(ScheduleTestBoth, SkipTypeChosen)
{
    // The default hire period of 14 shows only when the chosen type has none of its own, as with
    // Grab below.
    core::gDefHirePer = 14;
    core::gOnRd1Day = false;
    core::gSetDelDate = false;
    OrderScreen s;
    OrderState st;
    OrderSettings settings = LoadedOrderSettings();
    s.cboPrBand = "B";
    s.txtSDelDt = sales::DateOf("10/03/2025");
    s.cboSType = "8yd";
    SkipTypeApplied r = cboSType_Click(db(), settings, s, st);
    EXPECT_TRUE(r.applied);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.scheduleEnabled);
    EXPECT_EQ(st.msSkipType, "8YD");
    EXPECT_EQ(st.miHirePeriod, 7);
    // 17/03/2025 is the delivery date plus the type's hire of 7 days.
    EXPECT_EQ(s.txtSColDt, sales::DateOf("17/03/2025"));
    EXPECT_EQ(s.lblPNomCode, "4000");
    EXPECT_EQ(s.priceLines[0].code, "S");
    EXPECT_EQ(s.priceLines[0].desc, "8 Yard Skip");
    EXPECT_EQ(s.priceLines[0].net, 130.00); // band B
    EXPECT_EQ(s.priceLines[0].vat, 26.00);

    // The same type again (any case) does nothing.
    s.priceLines[0].net = 99.00;
    // Only the case differs from the code already chosen, so the click is not applied and the
    // altered net survives.
    s.cboSType = "8YD";
    EXPECT_FALSE(cboSType_Click(db(), settings, s, st).applied);
    EXPECT_EQ(s.priceLines[0].net, 99.00);

    // A type not delivered and collected: no schedule, no on-road line; hire period by default.
    s.chkSOnRoad = true;
    // The on-road line goes in after the skip line, at index 1.
    chkSOnRoad_LostFocus(LoadedOrderSettings(), s);
    EXPECT_EQ(s.priceLines[1].code, "O");
    // The collection date is cleared so the Grab choice works out a new one: 10/03/2025 plus the
    // default 14 days gives 24/03/2025.
    s.txtSColDt = sales::DateOf({});
    s.cboSType = "Grab";
    r = cboSType_Click(db(), settings, s, st);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.scheduleEnabled);
    EXPECT_FALSE(s.chkSOnRoad);
    EXPECT_EQ(s.priceLines[0].code, "S");
    EXPECT_EQ(s.priceLines[1].code, ""); // the on-road line went with the schedule
    EXPECT_EQ(s.priceLines[0].desc, "Grab Lorry");
    EXPECT_EQ(s.lblPNomCode, "4000"); // kept
    EXPECT_EQ(st.miHirePeriod, 14);
    EXPECT_EQ(s.txtSColDt, sales::DateOf("24/03/2025"));

    // An unknown type changes nothing on the lines but counts as applied.
    s.cboSType = "Nonesuch";
    r = cboSType_Click(db(), settings, s, st);
    EXPECT_TRUE(r.applied);
    EXPECT_FALSE(r.found);
    // An unknown code is still stored, upper-cased.
    EXPECT_EQ(st.msSkipType, "NONESUCH");
    EXPECT_EQ(s.priceLines[0].desc, "Grab Lorry");
}

} // namespace

namespace {

// Adds an account customer and one saved order to the rules fixture for the payment cases.
class PaymentUpdateTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        db().Execute("INSERT INTO Customers (CuRef, Account, Bal) VALUES ('ACC1', True, 500)");
        // Order 41 starts with 20 paid and status 15, so each case's balance change is measured
        // from a paid amount of 20.
        db().Execute("INSERT INTO So (SoNo, CuRef, Active, PaidAmt, PmtStatus, PmtTypesNo) VALUES (41, 'ACC1', 41, 20, 15, 1)");
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (41, 1, 'S', 105, 21)");
    }
    // Returns the id held in the LOCK table; empty means no lock was left behind.
    QString lockHolder() { return scalar("SELECT iD FROM [LOCK]").toString(); }
};

using PaymentUpdateTestBoth = testsupport::OnBothBackends<PaymentUpdateTest>;
CV_BOTH_BACKENDS(PaymentUpdateTestBoth);

// Saving a payment alone moves the customer balance by the change in the paid amount against the
// one loaded. Paying 120 after 20 takes 100 off 500, leaving 400. 1,200.00 is capped at the 126
// total, a change of 106 that gives 394, and 0 gives the 20 back, making 520. The stored Paid flag
// and the screen tick follow status 4, not the tick typed.
TEST_P(PaymentUpdateTestBoth, SavedAloneMovingTheBalanceByTheChangeInPaid)
{
    struct Case {
        const char *paid, *type;
        bool tick;
        int status;
        double storedPaid;
        int storedType;
        double balance;
    };
    const Case cases[] = {
        {"120.00", "Card", true, 2, 120, 3, 400}, // part paid, 100 more: owes 100 less; ticked, but not paid in full
        {"1,200.00", "", true, 4, 126, 0, 394}, // above the total of 126: stored as the total, paid: owes nothing
        {"0", "Cash", false, -1, 0, 1, 520},
    };
    for (const Case& c : cases) {
        // Each case starts from the same order row and balance, since the case before has written
        // both.
        db().Execute("UPDATE So SET PaidAmt = 20, PmtStatus = 15 WHERE SoNo = 41");
        db().Execute("UPDATE Customers SET Bal = 500");
        OrderScreen s;
        OrderState st;
        st.mLoadedPaidAmt = 20;
        s.txtBTicket = 41;
        s.txtBCustRef = "ACC1";
        s.txtGTotal = 126.00;
        s.txtPPaidAmount = sales::AmountOf(c.paid);
        s.txtPPaidDt = sales::DateOf("10/03/2026");
        s.cboPType = c.type;
        s.chkPPaid = c.tick;
        s.cboPmtStatus = c.status;
        SCOPED_TRACE(c.paid);
        EXPECT_TRUE(cmdUpdPymt_Click(db(), LoadedOrderSettings(), s, st));
        auto row = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 41");
        EXPECT_DOUBLE_EQ((*row)["PaidAmt"].toDouble(), c.storedPaid);
        EXPECT_EQ((*row)["PmtTypesNo"].toInt(), c.storedType);
        EXPECT_EQ((*row)["Paid"].toBool(), c.status == 4); // the tick stored follows the money taken
        EXPECT_EQ(s.chkPPaid, c.status == 4);
        EXPECT_EQ((*row)["PaidDate"].toString(), "10/03/2026");
        // The status box index is stored through StatusIndexConv.
        EXPECT_EQ((*row)["PmtStatus"].toInt(), core::StatusIndexConv(c.status, false));
        EXPECT_FALSE((*row)["Updated"].isNull());
        EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACC1'").toDouble(), c.balance);
        EXPECT_EQ(s.lblPBalance, vb::CStr(c.balance));
        // The loaded amount becomes the stored one, so a later save moves the balance only by what
        // changes after this.
        EXPECT_DOUBLE_EQ(st.mLoadedPaidAmt, c.storedPaid);
        EXPECT_EQ(lockHolder(), "");
    }
}

// A ticket of zero or below, or one with no order row, is refused with nothing written and no lock
// left.
TEST_P(PaymentUpdateTestBoth, NoTicketOrNoRowWritesNothing)
{
    for (const int32_t ticket : {0, -4, 99}) {
        OrderScreen s;
        OrderState st;
        s.txtBTicket = ticket;
        s.txtBCustRef = "ACC1";
        s.txtPPaidAmount = 50.0;
        s.txtGTotal = 126.00;
        EXPECT_FALSE(cmdUpdPymt_Click(db(), LoadedOrderSettings(), s, st)) << ticket;
        EXPECT_EQ(lockHolder(), "");
    }
    EXPECT_DOUBLE_EQ(scalar("SELECT PaidAmt FROM So WHERE SoNo = 41").toDouble(), 20);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACC1'").toDouble(), 500);
}

// The collection request button adds one to the request count, an empty count becoming 1. It
// brings an empty or later collection date to today, while a date already today or earlier, and
// text that is no date, stay.
TEST_P(PaymentUpdateTestBoth, CollectionRequest)
{
    const QDate today(2026, 3, 10);
    struct Case {
        const char *req, *col, *reqAfter, *colAfter;
    };
    const Case cases[] = {
        {"", "", "1", "10/03/2026"},
        {"2", "17/03/2026", "3", "10/03/2026"},
        {"0", "09/03/2026", "1", "09/03/2026"},
        {"4", "10/03/2026", "5", "10/03/2026"},
        {"1", "31/02/2026", "2", "31/02/2026"}, // not a date: left for the date box's own check
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.txtReq = core::NumberBoxOf(c.req, kCountBox);
        s.txtSColDt = sales::DateOf(c.col);
        cmdPU_Click(s, today);
        EXPECT_EQ(core::BoxText(s.txtReq, kCountBox), c.reqAfter) << c.req;
        EXPECT_EQ(s.txtSColDt, sales::DateOf(c.colAfter)) << c.col;
    }
}

// Pasting notes takes the clipboard's first two caret-separated parts: the first goes to the
// ticket notes and the second to the office notes. Each goes on a new line under any text already
// there. An empty part, text with no caret and empty text add nothing, and anything past a second
// caret is dropped.
TEST_P(PaymentUpdateTestBoth, NotesThroughTheClipboard)
{
    struct Case {
        const char *ticket, *office, *clip;
        QString ticketAfter, officeAfter;
        bool refused;
    };
    const Case cases[] = {
        {"", "", "gate^keys", "gate", "keys", false},
        {"old", "desk", "gate^keys", "old\ngate", "desk\nkeys", false},
        {"old", "desk", "gate^", "old\ngate", "desk", false},
        {"old", "desk", "no caret", "old", "desk", false},
        {"old", "desk", "a^b^c", "old\na", "desk\nb", false},
        {"old", "desk", "", "old", "desk", false},
        {"", "", nullptr, "", "", true}, // 500 characters: nothing pasted
    };
    // 500 characters, a caret and one more character, so the paste is refused whole.
    const QString longText = QString(500, 'x') + "^" + "y";
    for (const Case& c : cases) {
        OrderScreen s;
        s.txtBNotes = c.ticket;
        s.txtCNotes = c.office;
        // A case with no clip text pastes the long text instead.
        const QString problem = PasteNotes(s, c.clip ? QString(c.clip) : longText);
        EXPECT_EQ(!problem.isEmpty(), c.refused);
        EXPECT_EQ(s.txtBNotes, c.ticketAfter);
        EXPECT_EQ(s.txtCNotes, c.officeAfter);
    }
    OrderScreen s;
    s.txtBNotes = "a";
    s.txtCNotes = "b";
    // Copying joins the two notes with a caret, the form that pasting reads.
    EXPECT_EQ(NotesClipboardText(s), "a^b");
}

} // namespace
