// The Despatch Manager driven offscreen: the list as loaded, ticks, the summary of a clicked
// row, Update over the ticked rows, the refresh timer, a refresh asked for during a fill, and
// the menu and toolbar entries.
#include "despatch/frmMgrScr.h"
#include "despatch/install.h"
#include "despatch_fixture.h"

#include "core/settings.h"
#include "core/subsystems.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace despatch;
using namespace despatch_test;
using testsupport::cbo;
using testsupport::click;
using testsupport::txt;

namespace {

class ManagerTest : public DespatchTest {
protected:
    std::unique_ptr<frmMgrScr> open() { return std::make_unique<frmMgrScr>(); }
    static QStringList keys(frmMgrScr& f)
    {
        QStringList k;
        for (int i = 0; i < f.lvw->topLevelItemCount(); ++i)
            k << f.lvw->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return k;
    }
    static QTreeWidgetItem* row(frmMgrScr& f, int i) { return f.lvw->topLevelItem(i); }
    static void tick(frmMgrScr& f, int i) { row(f, i)->setCheckState(0, Qt::Checked); }
};

using ManagerTestBoth = testsupport::OnBothBackends<ManagerTest>;
CV_BOTH_BACKENDS(ManagerTestBoth);

TEST_P(ManagerTestBoth, ListTicksAndSummary)
{
    addOrder({1, 5, Day(-1), ""});
    addOrder({2, 10, Day(0), ""});
    addOrder({3, 20, Day(-9), Day(5), 3});
    addOrder({4, 25, Day(-9), Day(4)});
    db().Execute("UPDATE So SET BAdr = '1 mill lane', BTel = '0113 1' WHERE SoNo = 2");
    auto f = open();

    EXPECT_EQ(f->windowTitle(), "Corvane: Despatch Overview");
    EXPECT_EQ(keys(*f), (QStringList{"1S", "2S", "3S", "5S", "6S"}));
    EXPECT_EQ(f->lvw->currentItem(), row(*f, 0));
    EXPECT_EQ(f->txtBar->text(), "05"); // the row count in the format "0,#"
    // A delivery row and a collection row, column by column, and their icons.
    const QStringList first = {"D", " - ", Day(-1), "1", "1", "6yd", "AB12 CDE", "Ordered", "P12", "LS1 1AA, 12 High Street, Leeds"};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(row(*f, 0)->text(c + 1), first[c]) << c;
    EXPECT_EQ(row(*f, 0)->data(0, Qt::UserRole + 1).toString(), "Ord");
    EXPECT_EQ(row(*f, 2)->text(2), "3");
    EXPECT_EQ(row(*f, 2)->text(3), Day(5));
    EXPECT_EQ(row(*f, 2)->text(7), ""); // collection lorry: none
    EXPECT_EQ(row(*f, 2)->data(0, Qt::UserRole + 1).toString(), "ColAgn");
    EXPECT_EQ(row(*f, 4)->data(0, Qt::UserRole + 1).toString(), "Col");
    // The separator: dots, no tick box.
    QTreeWidgetItem* sep = row(*f, 3);
    EXPECT_EQ(sep->text(1), QString(15, '.'));
    EXPECT_EQ(sep->text(10), QString(80, '.'));
    EXPECT_FALSE(sep->flags() & Qt::ItemIsUserCheckable);

    // Ticks: by hand, All (never the separator), Swap, Clear.
    tick(*f, 1);
    EXPECT_EQ(f->TickCount(), 1);
    click(f.get(), "cmdAll");
    EXPECT_EQ(f->TickCount(), 4);
    EXPECT_NE(sep->checkState(0), Qt::Checked);
    row(*f, 0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f->TickCount(), 3);
    click(f.get(), "cmdSwap");
    EXPECT_EQ(f->TickCount(), 1);
    EXPECT_EQ(row(*f, 0)->checkState(0), Qt::Checked);
    click(f.get(), "cmdClear");
    EXPECT_EQ(f->TickCount(), 0);

    // A clicked job shows its order's summary; the separator shows nothing new.
    emit f->lvw->itemClicked(row(*f, 1), 1);
    EXPECT_TRUE(f->txtOrdInfo->toPlainText().startsWith("Bill: 1 Mill Lane, 0113 1, £0.00, Cr: "));
    emit f->lvw->itemClicked(sep, 1);
    EXPECT_TRUE(f->txtOrdInfo->toPlainText().startsWith("Bill: 1 Mill Lane"));

    // The lists of the edit row: the lorries on the road (the "no lorry" row's empty one first),
    // the six statuses, nothing chosen.
    EXPECT_EQ(f->cboDelLorry->count(), 3);
    EXPECT_EQ(f->cboDelLorry->itemText(1), "AB12 CDE");
    EXPECT_EQ(f->cboJobStatus->count(), 6);
    EXPECT_EQ(f->cboJobStatus->currentIndex(), -1);
}

TEST_P(ManagerTestBoth, UpdateActsOnTheTickedRows)
{
    addOrder({1, 5, Day(-1), ""});
    addOrder({2, 5, Day(0), ""});
    addOrder({3, 5, Day(1), ""});
    auto f = open();
    tick(*f, 0);
    tick(*f, 2);

    // A bad date: nothing written, the rows stay ticked, the edit row keeps its contents.
    f->txtColDt->setText("31/02/2024");
    f->cboDelLorry->setEditText("XY34 ZZZ");
    click(f.get(), "cmdUpdateTicket");
    EXPECT_EQ(f->lblErr->text(), "Invalid Collection Date; ");
    EXPECT_EQ(f->TickCount(), 2);
    EXPECT_EQ(scalar("SELECT Count(*) FROM So WHERE DLorry = 3").toLong(), 0);
    EXPECT_EQ(f->txtColDt->text(), "31/02/2024");

    f->txtColDt->clear();
    f->txtDelDt->setText("5/1/2027");
    f->cboJobStatus->setCurrentIndex(1);
    click(f.get(), "cmdUpdateTicket");
    EXPECT_EQ(f->lblErr->text(), "");
    for (int so : {1, 3}) {
        EXPECT_EQ(scalar("SELECT DLorry FROM So WHERE SoNo = ?", {so}).toLong(), 3);
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = ?", {so}).toLong(), 10);
        EXPECT_EQ(scalar("SELECT DDate FROM So WHERE SoNo = ?", {so}).toString(), "05/01/2027");
    }
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 2").toLong(), 5);
    // The rows show the change at once and are no longer ticked; the edit row is empty.
    EXPECT_EQ(row(*f, 0)->text(3), "05/01/2027");
    EXPECT_EQ(row(*f, 0)->text(7), "XY34 ZZZ");
    EXPECT_EQ(row(*f, 0)->text(8), "Del Asgn");
    EXPECT_EQ(row(*f, 0)->data(0, Qt::UserRole + 1).toString(), "DelAgn");
    EXPECT_EQ(row(*f, 1)->text(8), "Ordered");
    EXPECT_EQ(f->TickCount(), 0);
    EXPECT_EQ(row(*f, 2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(f->txtDelDt->text(), "");
    EXPECT_EQ(f->cboDelLorry->currentText(), "");
    EXPECT_EQ(f->cboJobStatus->currentIndex(), -1);
}

// A row whose order another station changed after the list was loaded is left as stored and
// stays ticked; the message names it, and Yes loads the list again.
TEST_P(ManagerTestBoth, UpdateLeavesARowChangedElsewhereAndOffersTheListAgain)
{
    addOrder({1, 5, Day(-1), ""});
    addOrder({2, 5, Day(0), ""});
    auto f = open();
    tick(*f, 0);
    tick(*f, 1);
    // Another station's order form assigns the second delivery to a lorry meanwhile.
    db().Execute("UPDATE So SET DLorry = 3, Status = 10, Updated = ? WHERE SoNo = 2", {vb::Variant::fromDate(vb::Now())});

    f->cboJobStatus->setCurrentIndex(2); // Delivered
    for (int answer : {ui::vbNo, ui::vbYes}) {
        ui::ScriptedModals boxes;
        boxes.expectMsg("Changed by another station since the list was loaded, so left as stored: Ticket 2. ", answer,
                        QString(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        click(f.get(), "cmdUpdateTicket");
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 1").toLong(), 15);
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 2").toLong(), 10);
        EXPECT_EQ(scalar("SELECT DLorry FROM So WHERE SoNo = 2").toLong(), 3);
        if (answer == ui::vbNo) {
            // The written row shows the change and is unticked; the other is as it was shown.
            EXPECT_EQ(row(*f, 0)->text(8), "Delivered");
            EXPECT_EQ(row(*f, 0)->checkState(0), Qt::Unchecked);
            EXPECT_EQ(row(*f, 1)->text(8), "Ordered");
            EXPECT_EQ(row(*f, 1)->checkState(0), Qt::Checked);
            EXPECT_EQ(f->TickCount(), 1);
            f->cboJobStatus->setCurrentIndex(2);
        }
    }
    // Loaded again: the other station's change shows, nothing is ticked.
    EXPECT_EQ(f->TickCount(), 0);
    EXPECT_EQ(row(*f, 0)->text(5), "2");
    EXPECT_EQ(row(*f, 0)->text(8), "Del Asgn");
    EXPECT_EQ(row(*f, 0)->text(7), "XY34 ZZZ");
}

TEST_P(ManagerTestBoth, TimerRefreshWaitsForTicksAndSavesTheAutoBox)
{
    core::SetOpt(core::gStationID, "DespRefresh", "2");
    core::SetOpt(core::gStationID, "DespAutoRefresh", "1");
    addOrder({1, 5, Day(0), ""});
    auto f = open();
    EXPECT_EQ(f->PanelText(), "2");
    EXPECT_EQ(f->PanelTip(), " Minutes to Screen Refresh ");
    EXPECT_EQ(f->lvw->topLevelItemCount(), 2);

    addOrder({2, 5, Day(0), ""});
    tick(*f, 0);
    EXPECT_EQ(f->PanelTip(), " Minutes to Screen Refresh (Suspended) ");
    f->tmrDataRefresh_Timer();
    f->tmrDataRefresh_Timer();
    f->tmrDataRefresh_Timer(); // due, but a row is ticked: waits
    EXPECT_EQ(f->Countdown(), 1);
    EXPECT_EQ(f->lvw->topLevelItemCount(), 2);
    row(*f, 0)->setCheckState(0, Qt::Unchecked);
    f->tmrDataRefresh_Timer();
    EXPECT_EQ(f->lvw->topLevelItemCount(), 3);
    EXPECT_EQ(f->Countdown(), 2);

    // Auto off: the timer does nothing, the panel says so, and closing keeps the choice.
    f->chkAutoRefresh->click();
    EXPECT_EQ(f->PanelText(), "");
    EXPECT_EQ(f->PanelTip(), " Auto Refresh (2 mins) Disabled ");
    addOrder({3, 5, Day(0), ""});
    for (int i = 0; i < 5; ++i)
        f->tmrDataRefresh_Timer();
    EXPECT_EQ(f->lvw->topLevelItemCount(), 3);
    f->close();
    EXPECT_EQ(core::GetOpt(core::gStationID, "DespAutoRefresh"), "0");
}

TEST_P(ManagerTestBoth, ARefreshDuringAFillWaits)
{
    for (int so = 1; so <= 70; ++so)
        addOrder({so, 5, Day(0), ""});
    auto f = open();
    ASSERT_EQ(f->lvw->topLevelItemCount(), 71);
    // Asked for while the list fills (the fill lets events run every 20 rows): it does not start
    // a second fill under the first, so no row is listed twice.
    int asked = 0;
    QTimer::singleShot(0, f.get(), [&] {
        ++asked;
        f->RefreshJobSchedule();
    });
    f->RefreshJobSchedule();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f->lvw->topLevelItemCount(), 71);
    QStringList k = keys(*f);
    k.removeDuplicates();
    EXPECT_EQ(k.size(), 71);
}

TEST_P(ManagerTestBoth, MenuAndToolbarShowOneManager)
{
    shell::frmMain w;
    shell::SetMainWindow(&w);
    despatch::Install(core::Subsystems());
    w.RefreshCommandStates();
    EXPECT_TRUE(w.menuControl("mnuModules_Despatch")->isEnabled());
    EXPECT_TRUE(w.toolbarButton("Despatch")->isEnabled());
    w.show();
    w.menuControl("mnuModules_Despatch")->trigger();
    w.tbrMain_ButtonClick("Despatch");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == "frmMgrScr" && !sub->isHidden()) {
            ++n;
            EXPECT_TRUE(sub->isMaximized());
        }
    EXPECT_EQ(n, 1);
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

} // namespace
