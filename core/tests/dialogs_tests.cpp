/*
 * Drives the program's dialogs the way a user would: the date lookup, the message window, the
 * browser window, help shown in a window and the report viewer. Modal forms are intercepted by
 * ui::ScriptedModals, which runs a script on the live dialog and supplies the exec result, so each
 * test scripts its clicks and keys and then checks the returned value. Modeless windows are shown
 * for real, and QPointer together with a flush of deferred deletes is used to see when they are
 * gone. The fixture creates one QApplication for the suite, resets program state around each test
 * and points the developer-mode marker at a file that is never created.
 */
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/winapi.h"
#include "sys/system.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace core;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::EnsureApplication(); }
    void SetUp() override
    {
        ResetProgramState();
        // The marker path lies inside the temporary folder and is never created, so no marker is
        // found during a test.
        SetDeveloperModeMarker(dir.filePath("no-marker"));
    }
    void TearDown() override
    {
        // The marker path is cleared before the temporary folder is removed, so later tests do not
        // see a stale path.
        SetDeveloperModeMarker(QString());
        ResetProgramState();
    }
    QTemporaryDir dir;
};

// Clicks the calendar's cell of day `day` of the month shown, as the user would.
void clickDay(QCalendarWidget* cal, int day)
{
    // The calendar's day grid is its item view child, and clicks are delivered to that view's
    // viewport.
    auto* view = cal->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    QModelIndex target;
    // The month's own days come after the first row that holds its day 1.
    bool inMonth = false;
    // Cells before day 1 belong to the previous month. In February 2024, for example, 29 to 31
    // January come first, and without the flag a click on 29 would land on January's cell. The
    // loops stop at the first match, so next month's days at the end of the grid are never
    // reached.
    for (int r = 0; r < model->rowCount() && !target.isValid(); ++r)
        for (int c = 0; c < model->columnCount() && !target.isValid(); ++c) {
            const int n = model->index(r, c).data().toInt();
            if (n == 1)
                inMonth = true;
            if (inMonth && n == day)
                target = model->index(r, c);
        }
    ASSERT_TRUE(target.isValid());
    const QPoint at = view->visualRect(target).center();
    // Both a press and a release are sent straight to the viewport, completing a click without any
    // real pointer.
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
}

TEST_F(DialogsTest, GetDateClickedDay)
{
    ui::ScriptedModals modals;
    QString caption;
    // The script records the caption, checks that the start date is preselected, moves to another
    // date of the month and clicks the 29th.
    modals.expectForm("frmDtLu", [&](QDialog* d) {
        caption = d->windowTitle();
        auto* cal = d->findChild<QCalendarWidget*>("mvw");
        EXPECT_EQ(cal->selectedDate(), QDate(2024, 2, 29));
        cal->setSelectedDate(QDate(2024, 2, 1));
        clickDay(cal, 29);
        return QDialog::Rejected; // the click has already closed it
    });
    // The result comes from the click even though the script returned Rejected, so the date chosen
    // decides the result and not the exec code.
    EXPECT_EQ(frmDtLu::GetDate(nullptr, QDate(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(caption, "Date Lookup");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

// The three scripts are used by the three GetDate calls in order. Enter accepts the date shown,
// while Cancel and the close box both give "" even though their scripts return Accepted.
TEST_F(DialogsTest, GetDateEnterCancelAndCloseBox)
{
    ui::ScriptedModals modals;
    modals.expectForm("frmDtLu", [](QDialog* d) {
        auto* cal = d->findChild<QCalendarWidget*>("mvw");
        auto* view = cal->findChild<QAbstractItemView*>();
        cal->setSelectedDate(QDate(2025, 12, 31));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(view, &enter);
        return QDialog::Rejected;
    });
    modals.expectForm("frmDtLu", [](QDialog* d) {
        d->findChild<QPushButton*>("cmdCancel")->click();
        return QDialog::Accepted;
    });
    modals.expectForm("frmDtLu", [](QDialog* d) {
        d->close();
        return QDialog::Accepted;
    });
    EXPECT_EQ(frmDtLu::GetDate(nullptr, QDate(2025, 1, 1)), "31/12/2025");
    EXPECT_EQ(frmDtLu::GetDate(nullptr, QDate(2025, 1, 1)), "");
    // An invalid start date still opens the form.
    EXPECT_EQ(frmDtLu::GetDate(nullptr, QDate()), "");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(DialogsTest, MessageWindowShowsReplacesAndGoes)
{
    QWidget owner;
    owner.show();
    // StartUp shows one message window without a close button and puts up a wait cursor.
    frmShowMsg::StartUp("Compiling the Job Schedule...", "Message", &owner);
    frmShowMsg* w = frmShowMsg::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Message");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    auto* txt = w->findChild<QTextEdit*>("txtMessage");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->toPlainText(), "Compiling the Job Schedule...");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second StartUp reuses the same window and only replaces its text, so exactly one override
    // cursor remains to restore.
    frmShowMsg::StartUp("Applying Fix....Please Wait", "Message", &owner);
    EXPECT_EQ(frmShowMsg::Instance(), w);
    EXPECT_EQ(txt->toPlainText(), "Applying Fix....Please Wait");

    frmShowMsg::ShutDown();
    EXPECT_EQ(frmShowMsg::Instance(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // one hourglass, one restore
    // ShutDown is called again after the window is gone, to check that this does nothing.
    frmShowMsg::ShutDown(); // a second one does no harm
}

TEST_F(DialogsTest, MessageWindowCannotBeClosedByTheUser)
{
    frmShowMsg::StartUp("Database Maintenance in progress, Please Wait...", "Message", nullptr);
    QPointer<frmShowMsg> w = frmShowMsg::Instance();
    ASSERT_TRUE(w);

    // Neither Escape nor a close request may dismiss the window, because only ShutDown ends it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    w->close(); // the window manager's close (Alt+F4)
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(frmShowMsg::Instance(), w.data());

    frmShowMsg::ShutDown();
    // The window is deleted later, so posted deferred deletes are flushed before the QPointer is
    // checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w) << "ShutDown still closes it";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DialogsTest, BrowserWindowShowsLocalPagesAndSendsWebAddressesOut)
{
    // An empty address opens nothing.
    EXPECT_EQ(frmBrrowser::ShowURL(""), nullptr);

    QFile page(dir.filePath("eaw_doc.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Waste codes</h1><a name=\"note_h1\">Hazardous</a></body></html>");
    page.close();

    // A local file address with an anchor opens a modeless window with the caption given.
    QPointer<frmBrrowser> w = frmBrrowser::ShowURL("file:" + dir.path() + "/eaw_doc.html#note_h1", "EA Docs");
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "EA Docs");
    auto* wb = w->findChild<QTextBrowser*>("wb");
    ASSERT_NE(wb, nullptr);
    EXPECT_TRUE(wb->toPlainText().contains("Waste codes"));
    w->close();
    // Closing leads to deletion, which the flush completes so the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());

    QStringList opened;
    // The launch hook records what would be opened instead of starting a real browser, and the
    // previous hook is put back afterwards.
    const sys::LaunchHook previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        opened << l.target;
        return true;
    });
    // A web address goes to the system launcher and no window is returned.
    EXPECT_EQ(frmBrrowser::ShowURL("https://example.com/help", "Help"), nullptr);
    sys::SetLaunchHook(previous);
    EXPECT_EQ(opened, QStringList{"https://example.com/help"});

    // Modal: through the seam, with the caption left as designed when none is given.
    ui::ScriptedModals modals;
    modals.expectForm("frmBrrowser", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Web Browser");
        EXPECT_TRUE(d->findChild<QTextBrowser*>("wb")->toPlainText().contains("Hazardous"));
        return QDialog::Accepted;
    });
    EXPECT_EQ(frmBrrowser::ShowURL(dir.filePath("eaw_doc.html"), "", true), nullptr);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(DialogsTest, HelpInAWindowOpensTheBrowserWindow)
{
    // gAppPath is set to the temporary folder, and the page is placed in its help subfolder, where
    // ShowHelp is expected to look.
    gAppPath = dir.path() + "/";
    QDir(dir.path()).mkpath("help");
    QFile page(dir.filePath("help/eaw_doc.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>EA waste documentation</p>");
    page.close();
    ShowHelp("eaw_doc.html", true, true, "Corvane: Help & Frequently Asked Questions");
    frmBrrowser* found = nullptr;
    // The browser window is found among the visible top-level widgets, since ShowHelp returns
    // nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<frmBrrowser*>(w); b && b->isVisible())
            found = b;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->windowTitle(), "Corvane: Help & Frequently Asked Questions");
    EXPECT_TRUE(found->browser()->toPlainText().contains("EA waste documentation"));
    found->close();
}

TEST_F(DialogsTest, ReportViewerPagesAndZoom)
{
    QVector<QImage> pages;
    for (int i = 0; i < 3; ++i) {
        QImage img(200, 300, QImage::Format_RGB32);
        img.fill(QColor(i * 50, 100, 100));
        pages << img;
    }
    // The title is cleared, yet the caption is still expected as "Corvane: Preview Report".
    gAppTitle.clear();
    ui::ScriptedModals modals;
    modals.expectForm("frmRViewer", [](QDialog* d) {
        auto* v = static_cast<frmRViewer*>(d);
        EXPECT_EQ(d->windowTitle(), "Corvane: Preview Report");
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        EXPECT_NE(d->findChild<QWidget*>("crv"), nullptr);
        auto* lbl = d->findChild<QLabel*>("lblPage");
        EXPECT_EQ(v->pageCount(), 3);
        EXPECT_EQ(lbl->text(), "1 of 3");
        // On the first page Previous is disabled, and after Last, Next is disabled.
        EXPECT_FALSE(d->findChild<QPushButton*>("cmdPrev")->isEnabled());
        d->findChild<QPushButton*>("cmdNext")->click();
        EXPECT_EQ(v->currentPage(), 1);
        d->findChild<QPushButton*>("cmdLast")->click();
        EXPECT_EQ(lbl->text(), "3 of 3");
        EXPECT_FALSE(d->findChild<QPushButton*>("cmdNext")->isEnabled());
        d->findChild<QPushButton*>("cmdFirst")->click();
        EXPECT_EQ(v->currentPage(), 0);
        v->setZoom(200);
        // Zoom scales the page image: a 200-pixel-wide page at 200% is 400 pixels wide.
        EXPECT_EQ(d->findChild<QLabel*>("picPage")->pixmap().width(), 400);
        EXPECT_EQ(d->findChild<QComboBox*>("cboZoom")->currentText(), "200%");
        return QDialog::Accepted;
    });
    EXPECT_EQ(frmRViewer::Preview(pages), QDialog::Accepted);
    // Preview sets the help topic to "rviewer".
    EXPECT_EQ(gHelpTopic, "rviewer");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();

    frmRViewer empty;
    // A viewer with no pages has current page -1 and shows "No pages" when asked for any page.
    EXPECT_EQ(empty.currentPage(), -1);
    empty.showPage(2);
    EXPECT_EQ(empty.findChild<QLabel*>("lblPage")->text(), "No pages");
}

} // namespace
