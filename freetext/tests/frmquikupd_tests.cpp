// Quick Update on a fresh company: the range it offers on opening, the tickets a range lists
// (highest first), ranges refused with a message, nothing written whatever is clicked, and the
// hidden Modules menu item that shows it modally after closing the active child.
#include "freetext/frmQuikUpd.h"
#include "freetext/install.h"

#include "core/globals.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "db/transaction.h"
#include "shell/frmMain.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

using namespace core;
using namespace freetext;

namespace {

class QuickUpdateTest : public testsupport::CompanyTest {
protected:
    // Tickets 1..n; ticket t is delivered on day 1 + t % 28 by lorry t % 3 (0 is none), collected
    // by lorry 7, with status t % 5.
    void addTickets(int n)
    {
        db::Transaction tr(db());
        for (int t = 1; t <= n; ++t) {
            // The day is zero-padded to two digits and stays within 1..28. For example, ticket 4
            // gives "05/03/2026", ticket 27 gives "28/03/2026" and ticket 28 wraps to
            // "01/03/2026".
            const QString day = QStringLiteral("%1/03/2026").arg(1 + t % 28, 2, 10, QLatin1Char('0'));
            // Values are bound through the placeholders in the order SoNo, DDate, DLorry, Status.
            // CDate is always 30/03/2026 and CLorry always 7.
            db().Execute(QStringLiteral("INSERT INTO So (SoNo, Ty, DDate, [CDate], DLorry, CLorry, Status) "
                                        "VALUES (?, 'S', ?, '30/03/2026', ?, 7, ?)"),
                         {vb::Variant(t), vb::Variant(day), vb::Variant(t % 3), vb::Variant(t % 5)});
        }
        tr.Commit();
    }

    // Every ticket's listed columns, to show nothing was written.
    QStringList snapshot()
    {
        QStringList out;
        // Ordering by SoNo makes two snapshots of the same data compare equal row for row.
        auto rs = db().OpenRecordset(QStringLiteral("SELECT SoNo, DDate, [CDate], DLorry, CLorry, Status FROM So ORDER BY SoNo"));
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList row;
            for (const char* f : {"SoNo", "DDate", "CDate", "DLorry", "CLorry", "Status"})
                row << (*rs)[QString::fromLatin1(f)].toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // Items are read in the order the list shows them, so a comparison also checks the
    // highest-first order.
    static QStringList listed(const frmQuikUpd& f)
    {
        QStringList out;
        for (int i = 0; i < f.lvwTickets->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* line = f.lvwTickets->topLevelItem(i);
            QStringList cols;
            for (int c = 0; c < f.lvwTickets->columnCount(); ++c)
                cols << line->text(c);
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
};

using QuickUpdateTestBoth = testsupport::OnBothBackends<QuickUpdateTest>;
CV_BOTH_BACKENDS(QuickUpdateTestBoth);

TEST_P(QuickUpdateTestBoth, RangesListHighestFirstAndBadRangesAreRefused)
{
    addTickets(250);
    const QStringList before = snapshot();

    // A refused case expects the message and no range. An accepted one gives the tickets it should
    // list, in the order listed.
    struct Case {
        const char* from;
        const char* to;
        bool refused;
        std::vector<int32_t> tickets;
    };
    // Spaces around a number are accepted. A "to" past ticket 250 just stops at 250, and a
    // reversed range lists nothing without a message. Blanks, letters, decimals and any trailing
    // text are refused.
    const Case cases[] = {
        {"10", "12", false, {12, 11, 10}},
        {" 249", "300 ", false, {250, 249}},
        {"12", "10", false, {}},
        {"251", "260", false, {}},
        {"", "12", true, {}},
        {"10", "", true, {}},
        {"abc", "12", true, {}},
        {"1.5", "12", true, {}},
        {"10", "12 OR 1=1", true, {}},
        {"10'", "12", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        ui::ScriptedModals modals;
        if (c.refused)
            modals.expectMsg(QStringLiteral("Enter whole ticket numbers for the range to show."));
        const auto range = ReadTicketRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(range.has_value(), !c.refused);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        // A refused range gives nothing to list, so only its message is checked.
        if (!range)
            continue;
        std::vector<int32_t> got;
        for (const QuickTicket& t : ListTicketRange(range->first, range->second))
            got.push_back(t.soNo);
        EXPECT_EQ(got, c.tickets);
    }

    // The columns of one ticket: its dates as stored, the delivery lorry, else the collection one.
    const auto three = ListTicketRange(3, 4);
    // Ticket 4 comes first: day 1 + 4 = 5, lorry 4 % 3 = 1, status 4 % 5 = 4. Ticket 3 has DLorry
    // 3 % 3 = 0, so its lorry column shows the collection lorry 7.
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].soNo, 4);
    EXPECT_EQ(three[0].delDate, "05/03/2026");
    EXPECT_EQ(three[0].colDate, "30/03/2026");
    EXPECT_EQ(three[0].lorry, "1");
    EXPECT_EQ(three[0].status, "4");
    EXPECT_EQ(three[1].lorry, "7");
    // Reading and listing ranges left every ticket's columns unchanged.
    EXPECT_EQ(snapshot(), before);
}

// Opening offers "1" as the start; the end is "250" once 250 tickets exist.
TEST_P(QuickUpdateTestBoth, FormOffersTheWholeRangeListsOnFilterAndWritesNothing)
{
    {
        // No tickets: the "to" box stays empty.
        frmQuikUpd f;
        EXPECT_EQ(f.txtFrom->text(), "1");
        EXPECT_EQ(f.txtTo->text(), "");
    }
    addTickets(250);
    const QStringList before = snapshot();
    frmQuikUpd f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Quick Update");
    EXPECT_EQ(f.txtFrom->text(), "1");
    EXPECT_EQ(f.txtTo->text(), "250");
    EXPECT_EQ(f.lvwTickets->topLevelItemCount(), 0);
    EXPECT_EQ(f.cboLorry->count(), 0);
    EXPECT_EQ(f.cboStatus->count(), 0);

    ui::ScriptedModals none;
    f.txtFrom->setText(QStringLiteral("10"));
    f.txtTo->setText(QStringLiteral("12"));
    f.cmdFilter->click();
    // Ticket 12 has day 13, DLorry 0 so lorry 7, and status 2. Ticket 11 has day 12, lorry 2,
    // status 1. Ticket 10 has day 11, lorry 1, status 0.
    EXPECT_EQ(listed(f), QStringList({"12|13/03/2026|30/03/2026|7|2", "11|12/03/2026|30/03/2026|2|1",
                                      "10|11/03/2026|30/03/2026|1|0"}));

    // The editing controls and their buttons do nothing, and Close leaves the window open.
    f.txtDelDate->setText(QStringLiteral("01/04/2026"));
    f.txtColDate->setText(QStringLiteral("02/04/2026"));
    // After these clicks the window is still open and the three lines are still listed, with no
    // message shown.
    for (QPushButton* b : {f.Command1, f.Command2, f.Command3})
        b->click();
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(listed(f).size(), 3);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    // A range above the last ticket empties the list; a bad one empties it with a message.
    f.txtFrom->setText(QStringLiteral("300"));
    f.txtTo->setText(QStringLiteral("400"));
    f.cmdFilter->click();
    EXPECT_TRUE(listed(f).isEmpty());
    f.txtFrom->setText(QStringLiteral("10"));
    f.txtTo->setText(QStringLiteral("12"));
    f.cmdFilter->click();
    ASSERT_EQ(listed(f).size(), 3);
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Enter whole ticket numbers for the range to show."));
        f.txtTo->setText(QStringLiteral("x"));
        f.cmdFilter->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_TRUE(listed(f).isEmpty());
    // Every filter and button click above left the stored tickets as they were.
    EXPECT_EQ(snapshot(), before);
}

TEST_P(QuickUpdateTestBoth, HiddenMenuItemClosesTheChildAndShowsTheWindowModally)
{
    addTickets(5);
    gDBFile = co->cvPath();
    freetext::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    QAction* item = w->menuControl(QStringLiteral("mnuModulesQuickUpdate"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Quick Update");
    // The item starts hidden and disabled, so the test makes it reachable itself before triggering
    // it.
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());

    // Made reachable, it closes the active child first and keeps the help topic.
    item->setVisible(true);
    item->setEnabled(true);
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("frmChild"));
    QPointer<QMdiSubWindow> sub = w->mdiArea()->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    w->mdiArea()->setActiveSubWindow(sub);
    gHelpTopic = QStringLiteral("Billing");
    QStringList seen;
    bool childGone = false;
    {
        ui::ScriptedModals modals;
        // The callback runs while the form is shown modally, so childGone records whether the
        // child was already closed before the form appeared. Returning 0 ends the modal.
        modals.expectForm(QStringLiteral("frmQuikUpd"), [&](QDialog* d) {
            auto* f = qobject_cast<frmQuikUpd*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return 0;
            childGone = !sub || sub->isHidden();
            EXPECT_EQ(f->parentWidget(), w.get());
            // The end box still holds the offered "5", so the range 4..5 lists ticket 5 (day 6,
            // lorry 2, status 0) and then ticket 4 (day 5, lorry 1, status 4).
            f->txtFrom->setText(QStringLiteral("4"));
            f->cmdFilter->click();
            seen = listed(*f);
            return 0;
        });
        item->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_TRUE(childGone);
    EXPECT_EQ(seen, QStringList({"5|06/03/2026|30/03/2026|2|0", "4|05/03/2026|30/03/2026|1|4"}));
    EXPECT_EQ(gHelpTopic, "Billing");
    // The main-window pointer is cleared before w is destroyed at the end of the test.
    shell::SetMainWindow(nullptr);
}

} // namespace
