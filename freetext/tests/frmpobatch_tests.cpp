// The PO Batch Entry window driven offscreen as the user drives it: opened from its menu item as
// the one child window, the list loaded with ">", PO texts typed into the grid's editor and
// filled down by site, the text still in the editor when Save is clicked saved with the rest,
// edits left by the focus dropped, Clear List and Close writing nothing, dates that are no dates
// refused with a message and the "..." date buttons.
#include "freetext/frmPOBatch.h"
#include "freetext/install.h"
#include "freetext/pobatchgrid.h"
#include "freetext/tests/gridinput.h"
#include "freetext/tests/pobatch_fixture.h"

#include "core/settings.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "despatch/orderinfo.h"
#include "shell/frmMain.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <memory>
#include <utility>

using namespace freetext;

namespace {

class POBatchFormTest : public POBatchTest {
protected:
    void TearDown() override
    {
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        POBatchTest::TearDown();
    }

    // A form of its own, shown and active so that the focus moves as the user moves it.
    frmPOBatch* open()
    {
        form = new frmPOBatch;
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        QApplication::processEvents();
        return form;
    }

    void load(const char* ref, const char* start, const char* end)
    {
        form->cboCustRef->setCurrentText(QString::fromUtf8(ref));
        form->txtStartDt->setText(QString::fromUtf8(start));
        form->txtEndDt->setText(QString::fromUtf8(end));
        testsupport::userClick(form->cmdRun);
    }

    // The rows of the grid, one text per row with its cells joined by "|".
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < form->grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < form->grid->columnCount(); ++c)
                cells << GridCell(form->grid, r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 0; r < form->grid->rowCount(); ++r)
            out << GridCell(form->grid, r, col);
        return out;
    }

    void clickCell(int row, int col) { gridinput::clickCell(form->grid, row, col); }
    void doubleClickCell(int row, int col) { gridinput::doubleClickCell(form->grid, row, col); }
    // A click as a real mouse press gives it: the focus moves to the button, then it is clicked.
    static void pressWithFocus(QPushButton* button)
    {
        button->setFocus(Qt::MouseFocusReason);
        testsupport::userClick(button);
    }
    static void key(QWidget* w, int k, const QString& text = QString()) { gridinput::key(w, k, text); }
    static void type(QWidget* w, const QString& text) { gridinput::type(w, text); }

    // The summary box's text for an order.
    static QString summaryOf(int32_t soNo)
    {
        QPlainTextEdit box;
        box.setPlainText(despatch::OrderInfoText(*core::gDB, soNo));
        return box.toPlainText();
    }

    QPointer<frmPOBatch> form;
};

const QStringList kFebruary{
    "7|AA1 1AA|Depot|28/02/2026|",
    "3|AB1 2CD|12 High St|04/02/2026|PO-OLD",
    "1|AB1 2CD|12 High Street, Town|02/02/2026|",
    "2|AB1 2CD|12 high street, Town|03/02/2026|",
    "5|AB1 2CD|12 High Street, Town|01/02/2026|",
    "12|BB1 1BB|Mill Yard|10/02/2026|PO-B",
    "4|ZZ9 9ZZ|1 Other Road|05/02/2026|PO-Z",
};

using POBatchFormTestBoth = testsupport::OnBothBackends<POBatchFormTest>;
CV_BOTH_BACKENDS(POBatchFormTestBoth);

TEST_P(POBatchFormTestBoth, TheMenuItemOpensTheFormAsTheOneChildWindow)
{
    addOrders();
    freetext::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    QAction* item = w->menuControl(QStringLiteral("mnuModulesPOBatch"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "PO Batch Entry");
    EXPECT_TRUE(item->isEnabled());

    // It closes the active child first and keeps the help topic.
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("frmChild"));
    QPointer<QMdiSubWindow> sub = w->mdiArea()->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    w->mdiArea()->setActiveSubWindow(sub);
    core::gHelpTopic = QStringLiteral("Billing");
    {
        ui::ScriptedModals none;
        item->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_TRUE(!sub || sub->isHidden());
    QPointer<frmPOBatch> f = frmPOBatch::Instance();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(f->parentWidget()), nullptr);
    EXPECT_EQ(f->windowTitle(), "PO Batch Entry");
    EXPECT_EQ(core::gHelpTopic, "Billing");

    // First use: no reference, the last seven days, an empty grid with its five headers.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f->cboCustRef->currentText(), "");
    EXPECT_EQ(f->txtStartDt->text(), today.addDays(-7).toString("dd/MM/yyyy"));
    EXPECT_EQ(f->txtEndDt->text(), today.toString("dd/MM/yyyy"));
    EXPECT_FALSE(f->chkBlankOnly->isChecked());
    EXPECT_EQ(f->grid->rowCount(), 0);
    ASSERT_EQ(f->grid->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << f->grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"Ticket", "Del. PCode", "Del. Address", "Ord. Date", "PO Details"}));
    EXPECT_GT(f->grid->columnWidth(2), f->grid->columnWidth(4));
    EXPECT_FALSE(f->txtEdit->isVisible());

    // Chosen again: the menu closes the form, and a fresh one is the only one open.
    {
        ui::ScriptedModals none;
        item->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_EQ(f, nullptr);
    ASSERT_NE(frmPOBatch::Instance(), nullptr);
    EXPECT_TRUE(frmPOBatch::Instance()->isVisible());
    int forms = 0;
    for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
        forms += qobject_cast<frmPOBatch*>(s->widget()) != nullptr;
    EXPECT_EQ(forms, 1);
    shell::SetMainWindow(nullptr);
}

TEST_P(POBatchFormTestBoth, TypedTextsFillDownAndTheOneStillInTheEditorIsSaved)
{
    addOrders();
    core::SetOpt(QStringLiteral("STN1"), QStringLiteral("POBEParams"), QStringLiteral("ACME;1/2/2026;28/02/2026;N;"));
    open();
    EXPECT_EQ(form->cboCustRef->currentText(), "ACME");
    EXPECT_EQ(form->txtStartDt->text(), "01/02/2026");
    EXPECT_EQ(form->grid->rowCount(), 0);
    ui::ScriptedModals none;
    testsupport::userClick(form->cmdRun);
    ASSERT_EQ(rows(), kFebruary);

    // Releasing the mouse over a row shows its order's summary.
    clickCell(1, 2);
    EXPECT_EQ(form->txtOrdInfo->toPlainText(), summaryOf(3));
    EXPECT_TRUE(form->txtOrdInfo->toPlainText().contains("3 Bill Street"));
    EXPECT_FALSE(form->txtEdit->isVisible());

    // A click on an empty PO cell opens the editor over it; Enter commits, fills down over its
    // site (a site of one row here) and moves to the next row.
    clickCell(0, frmPOBatch::colPODetails);
    ASSERT_TRUE(form->txtEdit->isVisible());
    const QRect cell = form->grid->visualRect(form->grid->model()->index(0, frmPOBatch::colPODetails));
    EXPECT_EQ(form->txtEdit->geometry(), QRect(form->grid->viewport()->mapTo(form, cell.topLeft()), cell.size()));
    EXPECT_TRUE(form->txtEdit->hasFocus());
    type(form->txtEdit, "PO-77");
    key(form->txtEdit, Qt::Key_Return);
    EXPECT_FALSE(form->txtEdit->isVisible());
    EXPECT_TRUE(form->grid->hasFocus());
    EXPECT_EQ(form->grid->currentRow(), 1);
    EXPECT_EQ(form->grid->currentColumn(), int(frmPOBatch::colPODetails));
    EXPECT_EQ(column(4), QStringList({"PO-77", "PO-OLD", "", "", "", "PO-B", "PO-Z"}));

    // A cell with text opens on a double click only, with its text all selected; Down commits
    // and fills the four rows of the one site, the old text overwritten.
    clickCell(1, frmPOBatch::colPODetails);
    EXPECT_FALSE(form->txtEdit->isVisible());
    doubleClickCell(1, frmPOBatch::colPODetails);
    ASSERT_TRUE(form->txtEdit->isVisible());
    EXPECT_EQ(form->txtEdit->text(), "PO-OLD");
    EXPECT_EQ(form->txtEdit->selectedText(), "PO-OLD");
    type(form->txtEdit, "NEW");
    key(form->txtEdit, Qt::Key_Down);
    EXPECT_EQ(column(4), QStringList({"PO-77", "NEW", "NEW", "NEW", "NEW", "PO-B", "PO-Z"}));
    EXPECT_EQ(form->grid->currentRow(), 5);

    // A key on a PO cell opens the editor without typing itself; leaving the editor drops it.
    key(form->grid, Qt::Key_X, "x");
    ASSERT_TRUE(form->txtEdit->isVisible());
    EXPECT_EQ(form->txtEdit->text(), "PO-B");
    type(form->txtEdit, "DROPPED");
    form->txtStartDt->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form->txtEdit->isVisible());
    EXPECT_EQ(GridCell(form->grid, 5, 4), "PO-B");

    // A key in another column shows the summary of the row it went down on, and moves on.
    form->grid->setFocus();
    form->grid->setCurrentCell(6, 0);
    form->txtOrdInfo->clear();
    key(form->grid, Qt::Key_Up);
    EXPECT_EQ(form->txtOrdInfo->toPlainText(), summaryOf(4));
    EXPECT_TRUE(form->txtOrdInfo->toPlainText().contains("4 Bill Street"));
    EXPECT_EQ(form->grid->currentRow(), 5);

    // The last row: typed, and Save clicked with the editor still open. The text is saved with
    // the rest and the form closes. The editor takes no more than the column holds.
    doubleClickCell(6, frmPOBatch::colPODetails);
    ASSERT_TRUE(form->txtEdit->isVisible());
    type(form->txtEdit, "LAST-ORDER-OF-THE-MONTH");
    EXPECT_EQ(form->txtEdit->text(), "LAST-ORDER-OF-T");
    pressWithFocus(form->cmdSave);
    QApplication::processEvents();
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(allPO(), QStringList({"NEW", "NEW", "NEW", "LAST-ORDER-OF-T", "NEW", "<Null>", "PO-77", "<Null>", "<Null>", "<Null>",
                                    "<Null>", "PO-B", "<Null>"}));
    EXPECT_EQ(lockHolder(), "");

    // The reference joined the history: the next form lists it.
    delete form.data();
    open();
    EXPECT_EQ(form->cboCustRef->findText("ACME"), 0);
}

// A line whose order another station changed after the list was loaded is left as stored, the
// rest saved; the question's default is No, so Enter keeps the list on screen as typed; Yes lists
// the orders as stored.
TEST_P(POBatchFormTestBoth, ALineChangedByAnotherStationKeepsItsTypingAtEnter)
{
    addOrders();
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "Enter" : "Yes");
        db().Execute("UPDATE So SET Custom = '' WHERE SoNo = 7");
        db().Execute("UPDATE So SET Custom = 'PO-B' WHERE SoNo = 12");
        ui::ScriptedModals modals;
        open();
        load("ACME", "01/02/2026", "28/02/2026");
        ASSERT_EQ(rows(), kFebruary);
        // An empty cell opens its editor at a click, one holding text at a double click.
        for (const auto& [row, typed] : {std::pair{0, "MINE"}, std::pair{5, "NEW12"}}) {
            if (GridCell(form->grid, row, frmPOBatch::colPODetails).isEmpty())
                clickCell(row, frmPOBatch::colPODetails);
            else
                doubleClickCell(row, frmPOBatch::colPODetails);
            ASSERT_TRUE(form->txtEdit->isVisible());
            form->txtEdit->selectAll();
            type(form->txtEdit, typed);
            key(form->txtEdit, Qt::Key_Return);
        }
        ASSERT_EQ(GridCell(form->grid, 0, frmPOBatch::colPODetails), "MINE");
        other->Execute("UPDATE So SET Custom = 'THEIRS' WHERE SoNo = 7");
        modals.expectMsg("Changed by another station since the list was loaded, so left as stored: Ticket 7. Everything else was "
                         "saved. Load the stored details again?",
                         answer, "PO Batch Entry", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        pressWithFocus(form->cmdSave);
        QApplication::processEvents();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(po(7), "THEIRS");
        EXPECT_EQ(po(12), "NEW12");
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(GridCell(form->grid, 0, frmPOBatch::colPODetails), answer == ui::vbNo ? "MINE" : "THEIRS");
        EXPECT_EQ(GridCell(form->grid, 5, frmPOBatch::colPODetails), "NEW12");
        delete form.data();
    }
    other->Close();
}

TEST_P(POBatchFormTestBoth, EditsLeftByTheFocusAndListsClearedOrClosedWriteNothing)
{
    addOrders();
    const QStringList before = allPO();
    ui::ScriptedModals none;
    open();
    load("ACME", "01/02/2026", "28/02/2026");
    ASSERT_EQ(rows(), kFebruary);

    // The focus reaching Save keeps the edit for Save's click; moving on from there drops it.
    clickCell(2, frmPOBatch::colPODetails);
    ASSERT_TRUE(form->txtEdit->isVisible());
    type(form->txtEdit, "GONE");
    form->cmdSave->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(form->editor()->isOpen());
    form->cmdClose->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(form->editor()->isOpen());
    EXPECT_FALSE(form->txtEdit->isVisible());
    EXPECT_EQ(GridCell(form->grid, 2, 4), "");

    // An edit committed and then the list loaded again: the edit is gone.
    clickCell(2, frmPOBatch::colPODetails);
    type(form->txtEdit, "RELOADED");
    key(form->txtEdit, Qt::Key_Enter);
    EXPECT_EQ(GridCell(form->grid, 4, 4), "RELOADED");
    load("ACME", "01/02/2026", "28/02/2026");
    EXPECT_EQ(rows(), kFebruary);

    // Show Blanks Only lists the orders without text.
    form->chkBlankOnly->setChecked(true);
    testsupport::userClick(form->cmdRun);
    EXPECT_EQ(column(0), QStringList({"7", "1", "2", "5"}));
    EXPECT_EQ(core::GetOptFrom(db(), QStringLiteral("STN1"), QStringLiteral("POBEParams")), "ACME;01/02/2026;28/02/2026;Y;");

    // Clear List, then Save: nothing is written and the form closes.
    clickCell(0, frmPOBatch::colPODetails);
    type(form->txtEdit, "CLEARED");
    key(form->txtEdit, Qt::Key_Return);
    testsupport::userClick(form->cmdClearLst);
    EXPECT_EQ(form->grid->rowCount(), 0);
    testsupport::userClick(form->cmdSave);
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(allPO(), before);

    // Close writes nothing either.
    delete form.data();
    open();
    EXPECT_TRUE(form->chkBlankOnly->isChecked());
    load("ACME", "01/02/2026", "28/02/2026");
    clickCell(0, frmPOBatch::colPODetails);
    type(form->txtEdit, "CLOSED");
    key(form->txtEdit, Qt::Key_Return);
    EXPECT_EQ(GridCell(form->grid, 0, 4), "CLOSED");
    testsupport::userClick(form->cmdClose);
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(allPO(), before);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
}

TEST_P(POBatchFormTestBoth, AnImpossibleDateGivesAMessageAndTheDateButtonsPick)
{
    addOrders();
    open();
    {
        ui::ScriptedModals none;
        load("ACME", "01/02/2026", "28/02/2026");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_EQ(rows(), kFebruary);
    const QString stored = core::GetOptFrom(db(), QStringLiteral("STN1"), QStringLiteral("POBEParams"));

    // The list stays as it was, the parameters are not stored, the box gets the focus.
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        bool startBox;
    };
    const Case cases[] = {
        {"31/02/2026", "28/02/2026", "The start date \"31/02/2026\" is not a date. Enter it as dd/mm/yyyy.", true},
        {"01/02/2026", "30/02/2026", "The end date \"30/02/2026\" is not a date.", false},
        {"01/02/2026", "", "The end date \"\" is not a date.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        ui::ScriptedModals modals;
        modals.expectMsg(QString::fromUtf8(c.message), ui::vbOK, QStringLiteral("Corvane"));
        form->cmdClose->setFocus();
        load("ACME", c.start, c.end);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(rows(), kFebruary);
        EXPECT_TRUE((c.startBox ? form->txtStartDt : form->txtEndDt)->hasFocus());
    }
    EXPECT_EQ(core::GetOptFrom(db(), QStringLiteral("STN1"), QStringLiteral("POBEParams")), stored);

    // "...": the picker opens on the box's date, or on today when the box holds no date; a
    // picked date replaces the text, a cancelled picker leaves it.
    struct Pick {
        QPushButton* button;
        QLineEdit* box;
        const char* before;
        QDate opensOn;
        QDate picked; // invalid: cancel
        const char* after;
    };
    const Pick picks[] = {
        {form->cmdStartDt, form->txtStartDt, "05/02/2026", QDate(2026, 2, 5), QDate(2026, 2, 9), "09/02/2026"},
        {form->cmdEndDt, form->txtEndDt, "31/02/2026", QDate::currentDate(), QDate(), "31/02/2026"},
        {form->cmdEndDt, form->txtEndDt, "", QDate::currentDate(), QDate(2026, 3, 1), "01/03/2026"},
        {form->cmdStartDt, form->txtStartDt, "10/02/2026", QDate(2026, 2, 10), QDate(), "10/02/2026"},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.before);
        p.box->setText(QString::fromUtf8(p.before));
        QDate shown;
        ui::ScriptedModals modals;
        modals.expectForm(QStringLiteral("frmDtLu"), [&](QDialog* d) {
            auto* mvw = d->findChild<QCalendarWidget*>(QStringLiteral("mvw"));
            EXPECT_NE(mvw, nullptr);
            if (!mvw)
                return int(QDialog::Rejected);
            shown = mvw->selectedDate();
            if (!p.picked.isValid())
                return int(QDialog::Rejected);
            mvw->setSelectedDate(p.picked);
            emit mvw->activated(p.picked);
            return int(QDialog::Accepted);
        });
        testsupport::userClick(p.button);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(shown, p.opensOn);
        EXPECT_EQ(p.box->text(), p.after);
    }
}

} // namespace
