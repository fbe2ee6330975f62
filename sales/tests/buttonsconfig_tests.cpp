// The Sales Order Buttons configuration with another station at work on the same definitions,
// on a file company and on a server, driven as its user drives it (a tab clicked, a caption
// typed key by key, Save clicked): a Save writes only the buttons changed on its tabs, never
// over another station's change to the same button, and asks before it shows what is stored.
#include "sales/buttondefs.h"
#include "sales/frmButtons.h"

#include "core/globals.h"
#include "core/passwords.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace sales;
using namespace testsupport;

namespace {

const QString kDelivery = QStringLiteral("Delivery;;0;0;1;1;0;0;0");
const QString kExchange = QStringLiteral("Ex&change;;0;0;1;0;0;1;0");

class ButtonsConfigTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("STN1");
        core::SetPasswordHashCost(1, 8192); // libsodium's least cost: fast tests
        core::SetOpt(db(), QStringLiteral("#Global"), ButtonDefKey(1), kDelivery);
        core::SetOpt(db(), QStringLiteral("#Global"), ButtonDefKey(3), kExchange);
        station2 = db::Database::Open(co->cvPath());
    }
    void TearDown() override
    {
        station2.reset();
        core::SetPasswordHashCost(0, 0);
        CompanyTest::TearDown();
    }

    QString stored(int index) { return core::GetOptFrom(db(), QStringLiteral("#Global"), ButtonDefKey(index)); }
    QStringList definitions() { return values("SELECT Stn, Form, Opts FROM Opts WHERE Form LIKE 'B?_Cfg' ORDER BY Stn, Form"); }

    // The other station saves the definitions through its own configuration's routine, with
    // button index changed as change says.
    void changeThere(int index, const std::function<void(ButtonDef&)>& change)
    {
        std::vector<ButtonDefOnScreen> tabs;
        for (const QString& text : ReadButtonDefTexts(*station2))
            tabs.push_back({text, ParseButtonDef(text)});
        change(tabs[size_t(index)].shown);
        QStringList elsewhere;
        ASSERT_TRUE(SaveButtonDefs(*station2, QStringLiteral("STN2"), tabs, nullptr, &elsewhere)) << elsewhere.join(", ").toStdString();
    }

    // The form opened, its tab for button index clicked and its caption typed over.
    void typeCaption(frmButtons& f, int index, const QString& caption)
    {
        QTabBar* bar = f.sstCFG->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(f.sstCFG->currentIndex(), index);
        retype(f.txtCaption[size_t(index)], caption);
    }

    std::shared_ptr<db::Database> station2; // the other station's connection
};

using ButtonsConfigTestBoth = OnBothBackends<ButtonsConfigTest>;
CV_BOTH_BACKENDS(ButtonsConfigTestBoth);

} // namespace

// Another station changes the definition of button B4 (Ex&change) after this screen read it.
// Saved here with B2's caption typed, or with nothing typed, B4 keeps the other station's
// definition, and nothing is asked.
TEST_P(ButtonsConfigTestBoth, AnotherStationsChangeToAButtonStaysAndOnlyTheTabsChangedHereAreWritten)
{
    struct Case {
        const char* name;
        const char* caption; // typed over B2's; nullptr: nothing typed
        QString b2; // what B2's row then holds
    };
    const Case cases[] = {
        {"B2's caption typed", "Del&ivery", QStringLiteral("Del&ivery;;0;0;1;1;0;0;0")},
        {"nothing typed", nullptr, kDelivery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmButtons f;
        showActive(&f);
        changeThere(3, [](ButtonDef& d) { d.printDelivery = true; });
        const QString there = stored(3);
        ASSERT_NE(there, kExchange);
        const QStringList before = definitions();
        if (c.caption)
            typeCaption(f, 1, QString::fromLatin1(c.caption));
        {
            ui::ScriptedModals none;
            clickOn(f.cmdSave);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(stored(3), there);
        EXPECT_EQ(stored(1), c.b2);
        if (!c.caption) {
            EXPECT_EQ(definitions(), before) << "saved unchanged: the settings as they were";
        }
        core::SetOpt(db(), QStringLiteral("#Global"), ButtonDefKey(1), kDelivery);
        core::SetOpt(db(), QStringLiteral("#Global"), ButtonDefKey(3), kExchange);
    }
}

// Another station changes button B4, whose caption is typed here too: nothing at all is written
// (neither B4 nor B2, typed as well), and the question is asked with No as its default. Enter
// keeps everything typed; Yes shows the definitions as stored, and a Save of them writes nothing.
TEST_P(ButtonsConfigTestBoth, ASaveOverAButtonChangedElsewhereIsRefusedAndAsks)
{
    struct Case {
        const char* name;
        int answer;
    };
    const Case cases[] = {{"Enter (No) keeps the typing", ui::vbNo}, {"Yes shows the definitions as stored", ui::vbYes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmButtons f;
        showActive(&f);
        changeThere(3, [](ButtonDef& d) { d.caption = QStringLiteral("S&wap"); });
        const QStringList there = definitions();
        typeCaption(f, 1, QStringLiteral("Del&ivery"));
        typeCaption(f, 3, QStringLiteral("E&xchange"));
        {
            ui::ScriptedModals modals;
            modals.expectMsg(core::ChangedElsewhereMessage(QStringLiteral("Button B4")), c.answer,
                             "Corvane: Configuration: Sales Order Buttons", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            clickOn(f.cmdSave);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(definitions(), there) << "nothing stored";
        EXPECT_TRUE(f.isVisible());
        const bool yes = c.answer == ui::vbYes;
        EXPECT_EQ(f.txtCaption[3]->text(), yes ? QStringLiteral("S&wap") : QStringLiteral("E&xchange"));
        EXPECT_EQ(f.txtCaption[1]->text(), yes ? QStringLiteral("Delivery") : QStringLiteral("Del&ivery"));
        EXPECT_EQ(f.cmdPvue->text(), f.txtCaption[size_t(f.sstCFG->currentIndex())]->text().trimmed());
        if (yes) {
            ui::ScriptedModals none;
            clickOn(f.cmdSave);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(f.result(), int(QDialog::Accepted));
            EXPECT_EQ(definitions(), there);
        }
        core::SetOpt(db(), QStringLiteral("#Global"), ButtonDefKey(3), kExchange);
    }
}
