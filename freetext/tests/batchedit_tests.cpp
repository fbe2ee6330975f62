// Batch Edit on a fresh demonstration company: the orders each selection lists over a small set
// of orders (and the cells shown), an empty range, date boxes holding no date, the in-place
// editor that changes the grid and never the database, the date pickers, printing the selected rows' notes, a load started while another fills,
// and the Modules menu item (leaves the active child open) against the toolbar's Batch button
// (closes it first).
#include "freetext/batchedit.h"
#include "freetext/frmBEdit.h"
#include "freetext/install.h"
#include "freetext/pobatchgrid.h"
#include "freetext/tests/gridinput.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "db/transaction.h"
#include "printing/defaults.h"
#include "printing/printcfg.h"
#include "shell/frmMain.h"
#include "sys/ini.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "testsupport/queryplan.h"
#include "testsupport/vmsteps.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace core;
using namespace freetext;

namespace {

class BatchEditTest : public testsupport::CompanyTest {
protected:
    BatchEditTest() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        gAppTitle = QStringLiteral("Corvane");
        gStationID = QStringLiteral("STN1");
    }

    struct Order {
        int32_t soNo;
        int status;
        const char* date;
        vb::Variant dDate;
        vb::Variant cDate;
        const char* dAdr = "";
        const char* dPc = "";
        const char* dTel = "";
        int typesNo = 0;
        double skipPr = 0;
        bool onRoad = false;
        int dLorry = 0;
        int cLorry = 0;
    };
    void add(const std::vector<Order>& orders)
    {
        db::Transaction tr(db());
        for (const Order& o : orders)
            db().Execute(QStringLiteral("INSERT INTO So (SoNo, Ty, Status, [Date], DDate, [CDate], DAdr, DPc, DTel, TypesNo, SkipPr, "
                                        "OnRoad, DLorry, CLorry) VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {vb::Variant(o.soNo), vb::Variant(o.status), vb::Variant(o.date), o.dDate, o.cDate,
                          vb::Variant(o.dAdr), vb::Variant(o.dPc), vb::Variant(o.dTel), vb::Variant(o.typesNo),
                          vb::Variant(o.skipPr), vb::Variant(o.onRoad), vb::Variant(o.dLorry), vb::Variant(o.cLorry)});
        tr.Commit();
    }

    // The orders of March 2026 and around it. An empty date stands in for a missing one; Null too.
    void addMarch()
    {
        const vb::Variant none = vb::Variant::null();
        add({
            {1, 5, "01/02/2026", "05/03/2026", "", "12 High Street, Town", "AB1 2CD", "01632 960111", 3, 205, true, 2, 0},
            {2, 10, "10/03/2026", "", "", "", "NB1 1AA"}, // no delivery date: the order date decides
            {3, 15, "01/03/2026", "31/03/2026", "", "The Yard", "NB2 2BB", "", 1, 120, false, 3, 0}, // the last day
            {4, 15, "01/03/2026", "01/04/2026", ""}, // a day late
            {5, 20, "01/03/2026", "05/03/2026", "20/03/2026"}, // collection assigned: neither
            {6, 25, "01/02/2026", "20/02/2026", "15/03/2026", "3 Mill Row, Eastside, Northbridge", "NB3 8RJ", "07700 900555", 6,
             117.5, true, 4, 3},
            {7, 25, "01/03/2026", "28/02/2026", ""}, // collected, no collection date: the order date decides
            {8, 25, "28/02/2026", "05/03/2026", ""}, // ... and here it lies before the range
            {9, 30, "01/03/2026", "05/03/2026", "15/03/2026"}, // closed
            {10, 25, "01/03/2026", "05/03/2026", "15/04/2026"}, // collected after the range
            {11, 5, "01/03/2026", "28/02/2026", "10/03/2026"}, // ordered, due before the range
            {12, 10, "12/03/2026", none, none}, // Null dates
        });
    }

    static std::vector<int32_t> tickets(const std::vector<BatchRow>& rows)
    {
        std::vector<int32_t> out;
        for (const BatchRow& r : rows)
            out.push_back(r.soNo);
        return out;
    }
    static QString joined(const BatchRow& r)
    {
        QStringList cells;
        for (const QString& c : r.cells)
            cells << c;
        return cells.join(QLatin1Char('|'));
    }
    static QStringList shown(const frmBEdit& f)
    {
        QStringList out;
        for (int r = 0; r < f.grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < f.grid->columnCount(); ++c)
                cells << (f.grid->item(r, c) ? f.grid->item(r, c)->text() : QStringLiteral("<none>"));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList shownTickets(const frmBEdit& f)
    {
        QStringList out;
        for (int r = 0; r < f.grid->rowCount(); ++r)
            out << f.grid->item(r, bcTicket)->text();
        return out;
    }
    static void setRange(frmBEdit& f, const char* from, const char* to)
    {
        f.txtStartDt->setText(QString::fromLatin1(from));
        f.txtEndDt->setText(QString::fromLatin1(to));
    }
};

const QDate kFirst(2026, 3, 1), kLast(2026, 3, 31);

using BatchEditTestBoth = testsupport::OnBothBackends<BatchEditTest>;
CV_BOTH_BACKENDS(BatchEditTestBoth);

TEST_P(BatchEditTestBoth, EachSelectionListsItsOrdersInTicketOrder)
{
    addMarch();
    struct Case {
        BatchSelection selection;
        std::vector<int32_t> tickets;
    };
    const Case cases[] = {
        {BatchSelection::Deliveries, {1, 2, 3, 12}},
        {BatchSelection::Collections, {6, 7}},
        // Both: the deliveries and the collections together.
        {BatchSelection::Both, {1, 2, 3, 6, 7, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.selection));
        EXPECT_EQ(tickets(LoadBatchRows(db(), c.selection, kFirst, kLast)), c.tickets);
    }
    // One day: the range includes both ends.
    EXPECT_EQ(tickets(LoadBatchRows(db(), BatchSelection::Both, QDate(2026, 3, 31), QDate(2026, 3, 31))), std::vector<int32_t>{3});
    EXPECT_EQ(tickets(LoadBatchRows(db(), BatchSelection::Both, QDate(2026, 3, 1), QDate(2026, 3, 1))), std::vector<int32_t>{7});
    // A range with no orders, and one the wrong way round.
    EXPECT_TRUE(LoadBatchRows(db(), BatchSelection::Both, QDate(2027, 1, 1), QDate(2027, 1, 31)).empty());
    EXPECT_TRUE(LoadBatchRows(db(), BatchSelection::Both, kLast, kFirst).empty());

    // The cells: the address up to its first ", " with the postcode; names for the skip type and
    // lorries (none for 0); the price as stored; the on-road mark.
    const auto both = LoadBatchRows(db(), BatchSelection::Both, kFirst, kLast);
    ASSERT_EQ(both.size(), 6u);
    EXPECT_EQ(joined(both[0]), "1|12 High Street, AB1 2CD|01632 960111|6yd|205|Yes|WX19 KLM|");
    EXPECT_EQ(joined(both[1]), "2|, NB1 1AA|||0|No||");
    EXPECT_EQ(joined(both[2]), "3|The Yard, NB2 2BB||2yd|120|No|YK68 PTR|");
    EXPECT_EQ(joined(both[3]), "6|3 Mill Row, NB3 8RJ|07700 900555|RoRo 20yd|117.5|Yes|BD21 HXN|YK68 PTR");
    EXPECT_EQ(joined(both[5]), "12|, |||0|No||");
}

// A month's rows are found through the date indexes (the delivery, collection and order dates'):
// years of older orders add next to nothing to the load's work, counted as SQLite's own steps.
// File only: the steps are SQLite's.
TEST_F(BatchEditTest, AMonthCostsWhatItHoldsNotTheYearsBefore)
{
    addMarch();
    std::vector<BatchRow> rows;
    auto steps = [&] {
        return testsupport::VmSteps(gDB->handle(), [&] { rows = LoadBatchRows(db(), BatchSelection::Both, kFirst, kLast); });
    };
    const long long few = steps();
    const auto month = tickets(rows);
    {
        // Three years of deliveries and collections before the month, some without their own date.
        db::Transaction t(*gDB);
        auto order = gDB->Prepare("INSERT INTO So (CuRef, [Date], DDate, [CDate], TypesNo, Status) VALUES ('ACME', ?, ?, ?, 1, ?)");
        for (int i = 0; i < 3000; ++i) {
            const QString day = QDate(2021, 1, 1).addDays(i / 3).toString("dd/MM/yyyy");
            order->Execute({day, i % 3 == 0 ? QString() : day, i % 4 == 0 ? QString() : day, i % 2 ? 25 : 5});
        }
        t.Commit();
    }
    const long long many = steps();
    EXPECT_EQ(tickets(rows), month);
    EXPECT_LT(many - few, 1000) << few << " steps with the month alone, " << many << " with three years before it";
}

// A period's orders are found through the partial indexes of the live and the collected orders
// by the date they fall in, never through a run of every live or collected order (SoSchedule,
// SoStatus) or a date index over the whole history. File only: SQLite's plans.
TEST_F(BatchEditTest, APeriodIsFoundThroughTheLiveAndCollectedOrdersIndexes)
{
    const QStringList live{"SoLive", "SoLiveUndated"}, collected{"SoCollected", "SoCollectedUndated"};
    const struct {
        BatchSelection selection;
        QStringList indexes;
    } cases[] = {
        {BatchSelection::Deliveries, live},
        {BatchSelection::Collections, collected},
        {BatchSelection::Both, live + collected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.selection));
        const QString plan = testsupport::QueryPlan(db(), BatchRowsStatement(c.selection, kFirst, kLast).sql);
        for (const QString& index : c.indexes)
            EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("SEARCH So USING INDEX SO__%1 \\(").arg(index),
                                                         QRegularExpression::CaseInsensitiveOption)))
                << index.toStdString() << "\n" << plan.toStdString();
        for (const char* other : {"SoSchedule", "SoStatus \\(Status.\\?\\)", "SO__So[CD]?Date ", "SCAN So\\b"})
            EXPECT_FALSE(plan.contains(QRegularExpression(QLatin1String(other), QRegularExpression::CaseInsensitiveOption)))
                << other << "\n" << plan.toStdString();
    }
}

// A slice's rows are read by ticket through the orders' own key, the selection asked again of
// each: never a search of the date indexes again, nor a walk of So. File only: SQLite's plans.
TEST_F(BatchEditTest, ASlicesRowsAreReadByTicket)
{
    for (const BatchSelection selection : {BatchSelection::Deliveries, BatchSelection::Collections, BatchSelection::Both}) {
        SCOPED_TRACE(int(selection));
        const BatchStatement read = BatchSliceStatement(selection, kFirst, kLast, {4, 9, 12});
        EXPECT_EQ(read.sql.count(QLatin1Char('?')), qsizetype(read.params.size()));
        const QString plan = testsupport::QueryPlan(db(), read.sql);
        EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("SEARCH So USING INTEGER PRIMARY KEY \\(rowid=\\?\\)"),
                                                     QRegularExpression::CaseInsensitiveOption)))
            << plan.toStdString();
        for (const char* other : {"SEARCH So USING INDEX", "SEARCH So USING COVERING INDEX", "MULTI-INDEX OR", "SCAN So\\b"})
            EXPECT_FALSE(plan.contains(QRegularExpression(QLatin1String(other), QRegularExpression::CaseInsensitiveOption)))
                << other << "\n" << plan.toStdString();
    }
}

// More rows than one read takes: every row once, in ticket order, whatever the slice, each slice
// whole but the last; the orders of the selection lie among others, a collected order's ticket
// below a live one's.
TEST_P(BatchEditTestBoth, AReadOfManySlicesHandsEveryRowOnceInTicketOrder)
{
    std::vector<Order> orders;
    std::vector<int32_t> expected;
    for (int32_t t = 1; t <= 2 * kBatchTicketsARead + 70; ++t) {
        const bool collected = t % 3 == 0, out = t % 7 == 0;
        const QString day = QStringLiteral("%1/03/2026").arg(1 + t % 31, 2, 10, QLatin1Char('0'));
        orders.push_back({t, collected ? 25 : 15, "01/02/2026", vb::Variant(collected ? QStringLiteral("02/02/2026") : day),
                          vb::Variant(collected ? day : QString()), "1 Long Lane", "NB1 1AA"});
        if (out)
            orders.back().status = 30; // closed: neither
        else
            expected.push_back(t);
    }
    add(orders);
    ASSERT_EQ(tickets(LoadBatchRows(db(), BatchSelection::Both, kFirst, kLast)), expected);
    for (const int slice : {1, 7, kBatchSlice, kBatchTicketsARead + 1, int(expected.size()), 5000}) {
        SCOPED_TRACE(slice);
        std::vector<size_t> sizes;
        std::vector<BatchRow> all;
        ReadBatchRows(db(), BatchSelection::Both, kFirst, kLast, slice, [&](std::vector<BatchRow>&& rows) {
            sizes.push_back(rows.size());
            all.insert(all.end(), rows.begin(), rows.end());
        });
        EXPECT_EQ(tickets(all), expected);
        ASSERT_FALSE(sizes.empty());
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], size_t(slice)) << i;
        EXPECT_EQ(sizes.back(), expected.size() - size_t(slice) * (sizes.size() - 1));
        EXPECT_EQ(joined(all.front()), "1|1 Long Lane, NB1 1AA|||0|No||");
    }
}

// An order written on another station while a load goes on: rows already handed stay as read;
// a row still to come shows as it stands then, and only while it still belongs to the selection;
// an order that has come into it since the load began is not found.
TEST_P(BatchEditTestBoth, AnOrderWrittenBetweenSlicesShowsAsItStandsWhenRead)
{
    std::vector<Order> orders;
    for (int32_t t = 1; t <= 2 * kBatchTicketsARead; ++t)
        orders.push_back({t, 15, "01/03/2026", vb::Variant(QStringLiteral("10/03/2026")), "", "Old Road", "NB1 1AA"});
    add(orders);
    const int32_t later = kBatchTicketsARead + 50;
    struct Write {
        const char* sql;
        int32_t soNo;
        bool listed;
        const char* address; // as shown, when listed
    };
    const Write writes[] = {
        {"UPDATE So SET DAdr = 'New Road' WHERE SoNo = ?", 5, true, "Old Road"}, // handed before
        {"UPDATE So SET DAdr = 'New Road' WHERE SoNo = ?", later, true, "New Road"},
        {"UPDATE So SET Status = 30 WHERE SoNo = ?", later + 1, false, nullptr}, // closed
        {"UPDATE So SET DDate = '10/04/2026' WHERE SoNo = ?", later + 2, false, nullptr}, // moved out of the period
        {"UPDATE So SET Status = 25, [CDate] = '20/03/2026', DAdr = 'Yard' WHERE SoNo = ?", later + 3, true, "Yard"}, // collected in it
        {"UPDATE So SET Status = 25, [CDate] = '20/04/2026' WHERE SoNo = ?", later + 4, false, nullptr}, // collected after it
        {"DELETE FROM So WHERE SoNo = ?", later + 5, false, nullptr},
        {"INSERT INTO So (SoNo, Ty, Status, [Date], DDate) VALUES (?, 'N', 15, '01/03/2026', '10/03/2026')", 9000, false, nullptr},
    };
    std::vector<BatchRow> all;
    ReadBatchRows(db(), BatchSelection::Both, kFirst, kLast, kBatchSlice, [&](std::vector<BatchRow>&& rows) {
        if (all.empty()) {
            auto other = db::Database::Open(co->cvPath());
            db::Transaction tr(*other);
            for (const Write& w : writes)
                other->Execute(QString::fromLatin1(w.sql), {vb::Variant(w.soNo)});
            tr.Commit();
            other->Close();
        }
        all.insert(all.end(), rows.begin(), rows.end());
    });
    std::map<int32_t, QString> shownAt;
    for (const BatchRow& r : all)
        shownAt[r.soNo] = r.cells[bcAddress];
    EXPECT_EQ(shownAt.size(), all.size()) << "a ticket listed twice";
    EXPECT_EQ(all.size(), size_t(2 * kBatchTicketsARead - 4));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const BatchRow& a, const BatchRow& b) { return a.soNo < b.soNo; }));
    for (const Write& w : writes) {
        SCOPED_TRACE(w.sql);
        ASSERT_EQ(shownAt.count(w.soNo), w.listed ? 1u : 0u);
        if (w.listed) {
            EXPECT_EQ(shownAt[w.soNo], QString::fromLatin1(w.address) + QStringLiteral(", NB1 1AA"));
        }
    }
}

// The price is the order's value with VAT from its lines, which every saved order has (the order
// forms leave So.SkipPr at 0); an order without lines shows SkipPr as stored.
TEST_P(BatchEditTestBoth, PriceIsTheOrdersValueFromItsLines)
{
    addMarch();
    db::Transaction tr(db());
    const struct {
        int soNo;
        double net, vat;
    } lines[] = {{1, 150, 30}, {1, 25, 5}, {3, 100, 20}, {6, 0.1, 0.02}, {9, 500, 100}};
    for (const auto& l : lines)
        db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (?, ?, ?)"),
                     {vb::Variant(l.soNo), vb::Variant(l.net), vb::Variant(l.vat)});
    db().Execute(QStringLiteral("UPDATE So SET SkipPr = 0 WHERE SoNo IN (1, 3)"));
    tr.Commit();
    const auto both = LoadBatchRows(db(), BatchSelection::Both, kFirst, kLast);
    QStringList prices;
    for (const BatchRow& r : both)
        prices << QString::number(r.soNo) + "=" + r.cells[bcPrice];
    EXPECT_EQ(prices, QStringList({"1=210.00", "2=0", "3=120.00", "6=0.12", "7=0", "12=0"}));

    frmBEdit f;
    f.show();
    f.txtStartDt->setText(QStringLiteral("01/03/2026"));
    f.txtEndDt->setText(QStringLiteral("31/03/2026"));
    f.optBoth->click();
    ASSERT_GT(f.grid->rowCount(), 0);
    EXPECT_EQ(f.grid->item(0, bcPrice)->text(), "210.00");
}

TEST_P(BatchEditTestBoth, DateBoxesAreReadDayFirstAndNonDatesGiveAMessage)
{
    struct Case {
        const char* text;
        bool refused;
        QDate date; // invalid for an empty box
    };
    const Case cases[] = {
        {"", false, QDate()},
        {"   ", false, QDate()},
        {"05/03/2026", false, QDate(2026, 3, 5)},
        {" 5/3/26 ", false, QDate(2026, 3, 5)},
        {"31/12/2026", false, QDate(2026, 12, 31)},
        {"29/02/2028", false, QDate(2028, 2, 29)},
        {"31/02/2026", true, {}},
        {"29/02/2026", true, {}},
        {"32/01/2026", true, {}},
        {"13/13/2026", true, {}},
        {"00/01/2026", true, {}},
        {"10:30", true, {}},
        {"March", true, {}},
        {"05/03/2026' OR 1=1", true, {}},
        {"#03/05/2026#", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::ScriptedModals none; // the form tells, not the routine
        const auto date = ReadBatchDate(QString::fromLatin1(c.text));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        ASSERT_EQ(date.has_value(), !c.refused);
        if (date) {
            EXPECT_EQ(*date, c.date);
        }
    }
    EXPECT_EQ(NotADateMessage(QStringLiteral("end"), QStringLiteral(" 31/02/2026 ")),
              "The end date \"31/02/2026\" is not a date. Enter it as dd/mm/yyyy.");
    EXPECT_TRUE(NotADate(QStringLiteral("end"), QStringLiteral("x")) == (core::Notice{NotADateMessage(QStringLiteral("end"), QStringLiteral("x")), ui::vbExclamation}));
}

TEST_P(BatchEditTestBoth, FormListsEachSelectionAndEmptiesOnANewEmptyRange)
{
    addMarch();
    frmBEdit f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Corvane: Batch Edit");
    EXPECT_EQ(gHelpTopic, "bedit");
    EXPECT_EQ(f.txtStartDt->text(), "");
    EXPECT_EQ(f.txtEndDt->text(), "");
    EXPECT_TRUE(f.optDel->isChecked());
    EXPECT_EQ(f.grid->rowCount(), 0);
    ASSERT_EQ(f.grid->columnCount(), 8);
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << f.grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"Ticket", "Address", "Tel", "Skip", "Price", "On Road?", "Del. Lorry", "Col. Lorry"}));

    ui::ScriptedModals none;
    // With a date box empty neither ">" nor a selection loads.
    f.txtStartDt->setText(QStringLiteral("01/03/2026"));
    f.cmdRun->click();
    f.optBoth->click();
    EXPECT_EQ(f.grid->rowCount(), 0);
    EXPECT_EQ(f.lblRecs->text(), "");

    // Choosing a selection reloads at once.
    f.txtEndDt->setText(QStringLiteral("31/03/2026"));
    struct Step {
        QAbstractButton* press;
        QStringList tickets;
    };
    const Step steps[] = {
        {f.cmdRun, {"1", "2", "3", "6", "7", "12"}}, // Both, chosen above
        {f.optCol, {"6", "7"}},
        {f.optDel, {"1", "2", "3", "12"}},
        {f.optBoth, {"1", "2", "3", "6", "7", "12"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press->objectName().toStdString());
        s.press->click();
        EXPECT_EQ(shownTickets(f), s.tickets);
        EXPECT_EQ(f.lblRecs->text(), QString::number(s.tickets.size()));
        EXPECT_TRUE(f.optDel->isEnabled() && f.optCol->isEnabled() && f.optBoth->isEnabled());
        EXPECT_EQ(f.pb->value(), 0);
    }
    const QStringList rows = shown(f);
    EXPECT_EQ(rows[0], "1|12 High Street, AB1 2CD|01632 960111|6yd|205|Yes|WX19 KLM|");
    EXPECT_EQ(rows[3], "6|3 Mill Row, NB3 8RJ|07700 900555|RoRo 20yd|117.5|Yes|BD21 HXN|YK68 PTR");
    EXPECT_EQ(f.grid->item(0, bcTicket)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(f.grid->item(0, bcAddress)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(f.grid->item(0, bcPrice)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Registrations show whole; a larger window leaves the controls where they were.
    EXPECT_GE(f.grid->columnWidth(bcDelLorry), f.grid->fontMetrics().horizontalAdvance(QStringLiteral("BD21 HXN")));
    QApplication::processEvents();
    const QRect gridAt = f.grid->geometry(), closeAt = f.cmdClose->geometry();
    f.resize(f.width() + 300, f.height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(f.grid->geometry(), gridAt);
    EXPECT_EQ(f.cmdClose->geometry(), closeAt);

    // A range with no orders empties the grid and the count.
    setRange(f, "01/01/2027", "31/01/2027");
    f.cmdRun->click();
    EXPECT_EQ(f.grid->rowCount(), 0);
    EXPECT_EQ(f.lblRecs->text(), "0");
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    // A box holding no date: a message, the box gets the focus, and the grid stays as it was.
    setRange(f, "01/03/2026", "31/03/2026");
    f.cmdRun->click();
    ASSERT_EQ(f.grid->rowCount(), 6);
    struct Bad {
        const char* from;
        const char* to;
        const char* message;
        QLineEdit* box;
    };
    for (const Bad& b : {Bad{"31/02/2026", "31/03/2026", "The start date \"31/02/2026\" is not a date.", f.txtStartDt},
                         Bad{"01/03/2026", "3l/03/2026", "The end date \"3l/03/2026\" is not a date.", f.txtEndDt}}) {
        SCOPED_TRACE(b.message);
        setRange(f, b.from, b.to);
        for (QAbstractButton* press : {static_cast<QAbstractButton*>(f.cmdRun), static_cast<QAbstractButton*>(f.optCol)}) {
            ui::ScriptedModals modals;
            modals.expectMsg(QString::fromLatin1(b.message));
            press->click();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(shownTickets(f).size(), 6);
            EXPECT_EQ(QApplication::focusWidget(), b.box);
        }
    }
}

// A double click opens the editor over any cell with its text; Enter puts the text into the cell
// and moves one row down (the last row stays), Esc or leaving the editor keeps the cell as it
// was, other keys are typing. The orders in the database never change, and a load replaces
// the edits.
TEST_P(BatchEditTestBoth, ADoubleClickEditsAnyCellInTheGridAndNothingIsWritten)
{
    addMarch();
    const auto stored = [this] {
        QStringList rows;
        auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM So ORDER BY SoNo"));
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields()[i].Value().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList before = stored();
    frmBEdit f;
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    ui::ScriptedModals none;
    setRange(f, "01/03/2026", "31/03/2026");
    f.optBoth->click();
    ASSERT_EQ(shownTickets(f), QStringList({"1", "2", "3", "6", "7", "12"}));
    const QStringList loaded = shown(f);

    enum class End { Enter, KeypadEnter, Esc, FocusAway };
    struct Case {
        int row, col;
        const char* typed;
        End end;
        const char* cell; // the cell's text afterwards; nullptr: as it was
        int currentRow; // afterwards
    };
    const Case cases[] = {
        {0, bcTicket, "99", End::Enter, "99", 1},
        {1, bcAddress, "New Road, NB9 9ZZ", End::KeypadEnter, "New Road, NB9 9ZZ", 2},
        {3, bcPrice, "250", End::Enter, "250", 4},
        {5, bcColLorry, "LAST", End::Enter, "LAST", 5}, // the last row stays current
        {2, bcTel, "dropped", End::Esc, nullptr, 2},
        {4, bcOnRoad, "gone", End::FocusAway, nullptr, 4},
        {0, bcTicket, "", End::Enter, "", 1}, // an emptied cell stays empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.col) + " " + c.typed);
        const QString old = GridCell(f.grid, c.row, c.col);
        const int alignment = f.grid->item(c.row, c.col)->textAlignment();
        gridinput::doubleClickCell(f.grid, c.row, c.col);
        ASSERT_TRUE(f.txtEdit->isVisible());
        EXPECT_TRUE(f.txtEdit->hasFocus());
        const QRect cell = f.grid->visualRect(f.grid->model()->index(c.row, c.col));
        EXPECT_EQ(f.txtEdit->geometry(), QRect(f.grid->viewport()->mapTo(&f, cell.topLeft()), cell.size()));
        EXPECT_EQ(f.txtEdit->text(), old);
        EXPECT_EQ(f.txtEdit->selectedText(), old);
        if (*c.typed)
            gridinput::type(f.txtEdit, QString::fromUtf8(c.typed));
        else
            gridinput::key(f.txtEdit, Qt::Key_Delete);
        // Up and Down are typing here: the editor stays open.
        gridinput::key(f.txtEdit, Qt::Key_Down);
        EXPECT_TRUE(f.txtEdit->isVisible());
        switch (c.end) {
        case End::Enter:
            gridinput::key(f.txtEdit, Qt::Key_Return);
            break;
        case End::KeypadEnter:
            gridinput::key(f.txtEdit, Qt::Key_Enter);
            break;
        case End::Esc:
            gridinput::key(f.txtEdit, Qt::Key_Escape);
            break;
        case End::FocusAway:
            f.txtStartDt->setFocus();
            QApplication::processEvents();
            break;
        }
        EXPECT_FALSE(f.txtEdit->isVisible());
        EXPECT_FALSE(f.editor()->isOpen());
        EXPECT_EQ(GridCell(f.grid, c.row, c.col), c.cell ? QString::fromUtf8(c.cell) : old);
        EXPECT_EQ(f.grid->item(c.row, c.col)->textAlignment(), alignment);
        EXPECT_EQ(f.grid->currentRow(), c.currentRow);
        EXPECT_EQ(f.grid->currentColumn(), c.col);
        if (c.end != End::FocusAway) {
            EXPECT_TRUE(f.grid->hasFocus());
        }
        EXPECT_EQ(stored(), before);
    }
    QStringList edited = loaded;
    const auto put = [&edited](int row, int col, const QString& text) {
        QStringList cells = edited[row].split(QLatin1Char('|'));
        cells[col] = text;
        edited[row] = cells.join(QLatin1Char('|'));
    };
    put(0, bcTicket, "");
    put(1, bcAddress, "New Road, NB9 9ZZ");
    put(3, bcPrice, "250");
    put(5, bcColLorry, "LAST");
    EXPECT_EQ(shown(f), edited);
    // The grid's own editor never opens: the cell editor is the form's.
    EXPECT_EQ(f.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(f.grid->findChildren<QLineEdit*>().isEmpty());

    // A load puts the orders back as they are stored.
    f.cmdRun->click();
    EXPECT_EQ(shown(f), loaded);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
}

TEST_P(BatchEditTestBoth, DatePickersFillTheBoxAndCancellingEmptiesIt)
{
    addMarch();
    frmBEdit f;
    f.show();
    QDate opened;
    auto pick = [&opened](const QDate& day) {
        return [&opened, day](QDialog* d) {
            auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("mvw"));
            opened = cal->selectedDate();
            if (!day.isValid())
                return 0;
            emit cal->clicked(day);
            return 1;
        };
    };
    ui::ScriptedModals modals;
    // An empty box, and one holding no date, open on today.
    modals.expectForm(QStringLiteral("frmDtLu"), pick(QDate(2026, 3, 1)));
    f.cmdStartDt->click();
    EXPECT_EQ(opened, QDate::currentDate());
    EXPECT_EQ(f.txtStartDt->text(), "01/03/2026");
    f.txtEndDt->setText(QStringLiteral("30/02/2026"));
    modals.expectForm(QStringLiteral("frmDtLu"), pick(QDate(2026, 3, 31)));
    f.cmdEndDt->click();
    EXPECT_EQ(opened, QDate::currentDate());
    EXPECT_EQ(f.txtEndDt->text(), "31/03/2026");
    f.cmdRun->click();
    EXPECT_EQ(f.grid->rowCount(), 4);
    // A box's date is where the picker opens; cancelling empties the box, and ">" then does nothing.
    modals.expectForm(QStringLiteral("frmDtLu"), pick(QDate()));
    f.cmdEndDt->click();
    EXPECT_EQ(opened, QDate(2026, 3, 31));
    EXPECT_EQ(f.txtEndDt->text(), "");
    f.optCol->click();
    EXPECT_EQ(f.grid->rowCount(), 4);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(BatchEditTestBoth, PrintButtonsPrintTheNotesOfTheSelectedRows)
{
    addMarch();
    // The notes go to the station's note-printing program; each start records the note's kind
    // and the ticket in the station's note table at that moment.
    gDBFile = co->cvPath();
    gMiscDBFile = co->miscPath();
    // A company on a server is found as the program finds it: corvane.ini names its database.
    if (co->onServer()) {
        sys::WriteProfileString("Company 1", "Data Directory", co->folder(), gIniFile);
        sys::WriteProfileString("Company 1", "Database", co->cvPath(), gIniFile);
    }
    printing::DeliverCompany(co->folder(), true);
    const QString program = co->folder() + QStringLiteral("notes.sh");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList record(printing::kNoteRecordFields - 1);
    record[printing::kCfgProgram] = program;
    for (const char* key : {"PrnDelCfg3", "PrnColCfg3"})
        SetOpt(gStationID, QString::fromLatin1(key), printing::JoinRecord(record));
    SetOpt(gStationID, QString::fromLatin1(printing::kPrintMode), QStringLiteral("S"));
    QStringList printed;
    const auto previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        const QString kind = l.arguments.join(QLatin1Char(' ')).section(QLatin1Char(';'), 2, 2);
        auto misc = db::Database::Open(co->miscPath());
        const QString table = (kind == QLatin1String("D") ? QStringLiteral("dn_") : QStringLiteral("cn_")) + gStationID;
        printed << kind + misc->Value(QStringLiteral("SELECT Ticket FROM ") + table).toString();
        misc->Close();
        return true;
    });

    frmBEdit f;
    f.show();
    EXPECT_FALSE(f.cmdPrnDel->isEnabled());
    EXPECT_FALSE(f.cmdPrnCol->isEnabled());
    setRange(f, "01/03/2026", "31/03/2026");
    f.optBoth->click();
    ASSERT_EQ(f.grid->rowCount(), 6);
    f.grid->selectRow(3);
    f.grid->selectionModel()->select(f.grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(f.SelectedTickets(), (std::vector<int32_t>{1, 6}));
    ASSERT_TRUE(f.cmdPrnDel->isEnabled());
    ui::ScriptedModals none;
    f.cmdPrnDel->click();
    f.cmdPrnCol->click();
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(printed, QStringList({"D1", "D6", "C1", "C6"}));
    // A new load leaves nothing selected.
    f.optCol->click();
    EXPECT_FALSE(f.cmdPrnDel->isEnabled());
    sys::SetLaunchHook(previous);
}

TEST_P(BatchEditTestBoth, ALoadStartedWhileAnotherFillsReplacesItAndClosingStopsIt)
{
    // 400 deliveries in March, one a day in April.
    std::vector<Order> orders;
    for (int t = 1; t <= 400; ++t)
        orders.push_back({t, 15, "01/03/2026", vb::Variant(QStringLiteral("%1/03/2026").arg(1 + t % 31, 2, 10, QLatin1Char('0'))), ""});
    for (int t = 401; t <= 430; ++t)
        orders.push_back({t, 15, "01/03/2026", vb::Variant(QStringLiteral("%1/04/2026").arg(t - 400, 2, 10, QLatin1Char('0'))), ""});
    add(orders);

    // Runs what once, when the first slice of the load has gone in.
    auto onFirstSlice = [](frmBEdit& form, std::function<void()> what) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(&form, &frmBEdit::rowsAdded, &form, [once, what] {
            QObject::disconnect(*once);
            what();
        });
    };

    frmBEdit f;
    f.show();
    setRange(f, "01/03/2026", "31/03/2026");
    // While the March rows go in, the window stays live: the first slice is shown with its count,
    // the selections are off, the bar shows rows are coming, and a load of April started then
    // takes over the grid.
    int shownFirst = -1;
    QString countFirst;
    bool selectionsOff = false, busy = false;
    onFirstSlice(f, [&] {
        shownFirst = f.grid->rowCount();
        countFirst = f.lblRecs->text();
        selectionsOff = !f.optBoth->isEnabled();
        busy = f.Loading() && f.pb->maximum() == 0;
        setRange(f, "01/04/2026", "30/04/2026");
        f.cmdRun->click();
    });
    f.cmdRun->click();
    EXPECT_EQ(shownFirst, freetext::kBatchSlice);
    EXPECT_EQ(countFirst, QString::number(freetext::kBatchSlice));
    EXPECT_TRUE(selectionsOff);
    EXPECT_TRUE(busy);
    QStringList april;
    for (int t = 401; t <= 430; ++t)
        april << QString::number(t);
    EXPECT_EQ(shownTickets(f), april);
    EXPECT_EQ(f.lblRecs->text(), "30");
    EXPECT_TRUE(f.optBoth->isEnabled());
    EXPECT_FALSE(f.Loading());
    EXPECT_EQ(f.pb->value(), 0);

    // Esc stops the fill: the rows in so far stay, the selections stay off.
    setRange(f, "01/03/2026", "31/03/2026");
    onFirstSlice(f, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.grid, &esc);
    });
    f.cmdRun->click();
    EXPECT_EQ(f.grid->rowCount(), freetext::kBatchSlice);
    EXPECT_EQ(f.lblRecs->text(), QString::number(freetext::kBatchSlice));
    EXPECT_FALSE(f.Loading());
    EXPECT_FALSE(f.optBoth->isEnabled());
    // The next load runs whole.
    f.cmdRun->click();
    EXPECT_EQ(f.grid->rowCount(), 400);
    EXPECT_TRUE(f.optBoth->isEnabled());

    // Closing the window while it fills ends the fill.
    auto* closing = new frmBEdit;
    QPointer<frmBEdit> alive(closing);
    closing->show();
    setRange(*closing, "01/03/2026", "31/03/2026");
    int rowsWhenClosed = -1;
    onFirstSlice(*closing, [&] {
        rowsWhenClosed = closing->grid->rowCount();
        closing->close();
    });
    closing->cmdRun->click();
    EXPECT_EQ(rowsWhenClosed, freetext::kBatchSlice);
    if (alive) {
        EXPECT_FALSE(alive->isVisible());
        EXPECT_EQ(alive->grid->rowCount(), freetext::kBatchSlice); // stopped before the end
        EXPECT_FALSE(alive->optDel->isEnabled());
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_P(BatchEditTestBoth, MenuLeavesTheActiveChildOpenAndTheToolbarClosesItFirst)
{
    addMarch();
    freetext::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    QAction* item = w->menuControl(QStringLiteral("mnuModules_Batch"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Batch Data Entry");
    EXPECT_TRUE(item->isEnabled());
    ASSERT_NE(w->toolbarButton(QStringLiteral("Batch")), nullptr);
    EXPECT_TRUE(w->toolbarButton(QStringLiteral("Batch"))->isEnabled());

    auto openChild = [&] {
        auto* child = new QWidget;
        child->setObjectName(QStringLiteral("frmChild"));
        QPointer<QMdiSubWindow> sub = w->mdiArea()->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        w->mdiArea()->setActiveSubWindow(sub);
        return sub;
    };
    auto forms = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<frmBEdit*> out;
        for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
            if (auto* f = qobject_cast<frmBEdit*>(sub->widget()); f && !sub->isHidden())
                out << f;
        return out;
    };

    // The menu shows the form beside the open child.
    QPointer<QMdiSubWindow> child = openChild();
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms().size(), 1);
    EXPECT_TRUE(child && !child->isHidden());
    EXPECT_EQ(gHelpTopic, "bedit");
    frmBEdit* first = forms().front();
    setRange(*first, "01/03/2026", "31/03/2026");
    first->cmdRun->click();
    EXPECT_EQ(first->grid->rowCount(), 4);
    // A second time it brings the same form forward, its rows kept.
    w->mdiArea()->setActiveSubWindow(child);
    item->trigger();
    ASSERT_EQ(forms().size(), 1);
    EXPECT_EQ(forms().front(), first);
    EXPECT_EQ(first->grid->rowCount(), 4);
    EXPECT_TRUE(child && !child->isHidden());

    // The toolbar button closes the active child first: the other window ...
    w->mdiArea()->setActiveSubWindow(child);
    w->tbrMain_ButtonClick(QStringLiteral("Batch"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!child || child->isHidden());
    ASSERT_EQ(forms().size(), 1);
    EXPECT_EQ(forms().front()->grid->rowCount(), 4);
    // ... or the form itself, which then opens afresh.
    w->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(forms().front()->parentWidget()));
    w->tbrMain_ButtonClick(QStringLiteral("Batch"));
    ASSERT_EQ(forms().size(), 1);
    EXPECT_EQ(forms().front()->grid->rowCount(), 0);
    EXPECT_EQ(forms().front()->txtStartDt->text(), "");
    EXPECT_EQ(gHelpTopic, "bedit");

    for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::SetMainWindow(nullptr);
}

} // namespace

// Slices that came while the window was busy go in over the turns that follow, and the load ends
// only once the last is in: every row once, in order, as the routine reads them.
TEST_P(BatchEditTestBoth, SlicesReadWhileTheWindowWasBusyAllGoIn)
{
    std::vector<Order> orders;
    for (int32_t t = 1; t <= 10 * kBatchSlice + 17; ++t)
        orders.push_back({t, 15, "01/03/2026", vb::Variant(QStringLiteral("%1/03/2026").arg(1 + t % 31, 2, 10, QLatin1Char('0'))), "",
                          "Lane", "NB1 1AA", "", 0, double(t)});
    add(orders);
    QStringList expected;
    for (const BatchRow& r : LoadBatchRows(db(), BatchSelection::Deliveries, kFirst, kLast))
        expected << joined(r);

    frmBEdit f;
    f.show();
    setRange(f, "01/03/2026", "31/03/2026");
    std::vector<int> counts;
    QObject::connect(&f, &frmBEdit::rowsAdded, &f, [&](int shown) {
        // The window held up at the first slice while the read goes on to its end.
        if (counts.empty())
            QThread::msleep(400);
        counts.push_back(shown);
    });
    f.cmdRun->click();
    EXPECT_FALSE(f.Loading());
    EXPECT_EQ(shown(f), expected);
    EXPECT_EQ(f.lblRecs->text(), QString::number(expected.size()));
    EXPECT_TRUE(f.optBoth->isEnabled());
    ASSERT_EQ(counts.size(), 11u);
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], std::min(int(i + 1) * kBatchSlice, int(expected.size()))) << i;
}
