#include "core/text.h"
#include "reports/frmSONotInv.h"
#include "reports/sonotinv.h"
#include "reports/tests/fixture.h"
#include "db/transaction.h"
#include "testsupport/vmsteps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <sqlite3.h>

using namespace reports;
using namespace reports::testing;
using core::PadLeft;
using core::PadRight;

namespace {

class SONotInvTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        addOrders();
        exec("UPDATE So SET BAdr = '9 office rd, a very long street name' WHERE SoNo = 1");
        order(6, "12/03/2024", "ACME", "", 0, "", 0, 2, false, 0, 0, 5);
    }
    static QString line(int n, const QString& ref, int ticket, const QString& date, const QString& skip,
                        const QString& status, const QString& amount, const QString& address)
    {
        const QString t = QString::number(ticket);
        return PadLeft(QString::number(n), 4) + ". " + (ref.isEmpty() ? PadLeft(t, 18) : PadRight(ref, 10) + PadLeft(t, 8)) +
               " " + PadRight(date, 10) + " " + PadRight(skip, 10) + " " + PadRight(status, 10) + " " + PadLeft(amount, 10) +
               " " + PadRight(address, 25) + " ";
    }
    static QString block(const QString& description, const QStringList& lines)
    {
        const QString h = SONotInvHeader();
        return "\n" + QString(95, '=') + "\n\n" + description + "\n" + h + "\n" + QString(95, '-') + "\n" + lines.join("\n") + "\n";
    }
};

using SONotInvTestBoth = testsupport::OnBothBackends<SONotInvTest>;
CV_BOTH_BACKENDS(SONotInvTestBoth);

TEST_P(SONotInvTestBoth, ListingsOfOrdersNotInvoiced)
{
    EXPECT_EQ(SONotInvHeader().size(), 95);
    SONotInvChoice credit;
    EXPECT_EQ(SONotInvListing(db(), credit),
              block("From: Start, To: End, Don't Show Blank Del Dates",
                    {line(1, "ACME", 1, "02/03/2024", "6yd", "Collected", "120.00", "9 Office Rd, A Very Long"),
                     line(2, "", 2, "04/03/2024", "8 yd", "Delivered", "96.00", ""),
                     // a reference two customers share: its order once
                     line(3, "DUP", 4, "20/02/2024", "", "Collection", "96.00", "")}));

    SONotInvChoice march{QDate(2024, 3, 1), QDate(2024, 3, 31), "01/03/2024", "31/03/2024", "acme", false, true};
    EXPECT_EQ(SONotInvListing(db(), march),
              block("From: 01/03/2024, To: 31/03/2024, Ref: ACME, Show Tickets With Blank Del Dates",
                    {line(1, "ACME", 1, "02/03/2024", "6yd", "Collected", "120.00", "9 Office Rd, A Very Long"),
                     line(2, "", 2, "04/03/2024", "8 yd", "Delivered", "96.00", ""),
                     line(3, "", 6, "", "8 yd", "Ordered", ".00", "")}));

    SONotInvChoice house;
    house.house = true;
    house.from = QDate(2024, 3, 10);
    house.fromText = "10/03/2024";
    EXPECT_EQ(SONotInvListing(db(), house),
              block("From: 10/03/2024, To: End, Don't Show Blank Del Dates",
                    {line(1, "HOUSE1", 3, "10/3/2024", "6yd", "Delivery A", ".00", "Flat 2, The Mews")}));

    house.ref = "ACME";
    EXPECT_EQ(SONotInvListing(db(), house), "\n" + QString(95, '=') + "\n\nFrom: 10/03/2024, To: End, Ref: ACME, Don't Show "
                                                                "Blank Del Dates\nNothing to Invoice !\n");
}

// The form's log fills a part at a time while the window answers, the bar counting the orders
// listed of those found; Esc stops the run with the lines so far kept, and the next run is whole.
TEST_P(SONotInvTestBoth, TheFormFillsItsLogAPartAtATimeAndEscStopsIt)
{
    const int many = int(kSONotInvPart) + 500;
    {
        db::Transaction t(db());
        auto order = db().Prepare("INSERT INTO So (CuRef, [Date], DDate, TypesNo, Status) VALUES ('ACME', '01/04/2024', '02/04/2024', 1, 5)");
        for (int i = 0; i < many; ++i)
            order->Execute({});
        t.Commit();
    }
    SONotInvChoice all;
    const QString whole = SONotInvListing(db(), all);
    const long found = long(whole.count(QRegularExpression(QStringLiteral("^ *\\d+\\. "), QRegularExpression::MultilineOption)));
    ASSERT_GT(found, kSONotInvPart);

    frmSONotInv form;
    form.txtFrom->clear();
    form.txtTo->clear();
    form.optTrade->setChecked(true);
    QString barWhenStopped;
    bool stopped = false;
    QObject::connect(form.txtLog, &QPlainTextEdit::textChanged, &form, [&] {
        if (stopped || !form.txtLog->toPlainText().contains(QStringLiteral("\n1000. ")))
            return;
        stopped = true;
        barWhenStopped = form.pb->isVisible() ? form.pb->format() : QStringLiteral("hidden");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &esc);
    });
    form.show();
    form.cmdRun->click();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(barWhenStopped, QStringLiteral("%1 of %2 orders").arg(kSONotInvPart).arg(found));
    const QString partial = form.txtLog->toPlainText();
    EXPECT_FALSE(partial.contains(QStringLiteral("\n1001. ")));
    EXPECT_TRUE(partial.endsWith(QStringLiteral("Stopped.\n")));
    EXPECT_FALSE(form.Running());
    EXPECT_TRUE(form.cmdRun->isEnabled());
    EXPECT_FALSE(form.pb->isVisible());

    // Esc with no run under way zaps the log, as before; the next run lists every order.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_EQ(form.txtLog->toPlainText(), "");
    form.cmdRun->click();
    EXPECT_EQ(form.txtLog->toPlainText(), whole);
}

// A month's orders are found through the date indexes (the delivery date's, and the order
// date's for an order without one): years of older orders add next to nothing to the listing's work.
// File only: it counts the steps of SQLite's own engine.
TEST_F(SONotInvTest, AMonthCostsWhatItHoldsNotTheYearsBefore)
{
    SONotInvChoice march{QDate(2024, 3, 1), QDate(2024, 3, 31), "01/03/2024", "31/03/2024", "", false, true};
    QString listing;
    auto steps = [&] { return testsupport::VmSteps(db().handle(), [&] { listing = SONotInvListing(db(), march); }); };
    const long long few = steps();
    const QString month = listing;
    {
        // Three years of uninvoiced orders before the month, a third of them without a delivery date.
        db::Transaction t(db());
        auto order = db().Prepare("INSERT INTO So (CuRef, [Date], DDate, TypesNo, Status) VALUES ('ACME', ?, ?, 1, 5)");
        for (int i = 0; i < 3000; ++i) {
            const QString day = QDate(2021, 1, 1).addDays(i / 3).toString("dd/MM/yyyy");
            order->Execute({day, i % 3 == 0 ? QString() : day});
        }
        t.Commit();
    }
    const long long many = steps();
    EXPECT_EQ(listing, month);
    EXPECT_LT(many - few, 1000) << few << " steps with the month alone, " << many << " with three years before it";
}

// Every order of a kind, however many years of them: the listing reads its first lines, counts
// its orders and reads every line from the index of orders by customer alone, in its order, so
// the first lines come at once and no read sorts the orders first. File only: SQLite's plans.
TEST_F(SONotInvTest, EveryOrderOfAKindIsReadInItsOrderFromTheIndex)
{
    SONotInvChoice credit, house, blanks, oneCustomer;
    house.house = true;
    blanks.showBlank = true;
    oneCustomer.ref = "acme";
    const struct {
        const char* name;
        SONotInvChoice choice;
    } cases[] = {{"credit accounts", credit}, {"house accounts", house}, {"blank dates too", blanks}, {"one customer", oneCustomer}};
    const char* reads[] = {"the first lines", "the count", "every line"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList sql = SONotInvReads(c.choice);
        ASSERT_EQ(sql.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(reads[i]);
            const QString translated = db().TranslateForTest(sql[i]);
            SCOPED_TRACE(translated.toStdString());
            const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + translated).toUtf8();
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db().handle(), explain.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db().handle());
            QStringList plan;
            while (sqlite3_step(st) == SQLITE_ROW)
                plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
            const QString text = plan.join(QLatin1Char('\n'));
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(SCAN|SEARCH) (main\\.)?So USING COVERING INDEX So__SoNotInvoiced\\b"),
                                                         QRegularExpression::CaseInsensitiveOption)))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("TEMP B-TREE"))) << text.toStdString();
        }
    }
}

} // namespace
