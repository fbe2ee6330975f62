// The splash screen, the thought for the day and the About box.
#include "shell/frmSplash.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "shell/tftd.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace core;

using namespace shell;

namespace {

class Splash : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = "STN1";
        w = std::make_unique<frmMain>();
        SetMainWindow(w.get());
        w->resize(1024, 768);
    }
    void TearDown() override
    {
        frmSplash::Unload();
        w.reset();
        SetMainWindow(nullptr);
        CompanyTest::TearDown();
    }
    std::unique_ptr<frmMain> w;
};

using SplashBoth = testsupport::OnBothBackends<Splash>;
CV_BOTH_BACKENDS(SplashBoth);

TEST_P(SplashBoth, ShowsTheCompanyWithTheAddressLinesThatAreThere)
{
    gDB->Execute("DELETE FROM Comp");
    gDB->Execute("INSERT INTO Comp (Company, Address1, Address2, Address3, Address4, PostCode) "
                 "VALUES ('Hilltop Skips Ltd', '', 'Unit 4, Mill Lane', NULL, 'Leeds', 'LS1 4AB')");
    frmSplash* s = frmSplash::Load();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frmSplash::Load(), s); // one splash screen only
    EXPECT_EQ(s->lblCompany->text(), "Hilltop Skips Ltd");
    EXPECT_EQ(s->lblAddress->text(), "Unit 4, Mill Lane\nLeeds\nLS1 4AB");
    EXPECT_EQ(s->lblProduct->text(), "Corvane");
    EXPECT_EQ(s->lblMaker->text(), "Orbeck");
    EXPECT_EQ(s->lblTFTD->text(), "");
    EXPECT_TRUE(s->showsBuiltInArtwork());
    EXPECT_FALSE(s->imgBackG->pixmap().isNull());

    // It fills the work area, and the maker's and product's names sit inside its right edge.
    QMdiSubWindow* sub = w->mdiArea()->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->widget(), s);
    EXPECT_EQ(sub->geometry(), w->mdiArea()->viewport()->rect());
    EXPECT_LE(s->lblProduct->geometry().right(), s->width());
    EXPECT_LE(s->lblMaker->geometry().right(), s->width());
    EXPECT_GT(s->lblAddress->y(), s->lblCompany->y());

    frmSplash::Unload();
    EXPECT_EQ(frmSplash::Instance(), nullptr);
}

TEST_P(SplashBoth, OwnPictureReplacesTheArtwork)
{
    QPixmap pm(40, 30);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(gAppPath + "corvane_splash.jpg", "JPG"));
    frmSplash* s = frmSplash::Load();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->showsBuiltInArtwork());
}

TEST_P(SplashBoth, ThoughtForTheDayAdvancesAndWraps)
{
    gDB->Execute("DELETE FROM TFTD");
    for (int id : {0, 1, 1000})
        gDB->Execute("INSERT INTO TFTD (ID, F1) VALUES (?, ?)",
                     {vb::Variant(id), vb::Variant(QString("  Thought %1  ").arg(id))});
    frmSplash* s = frmSplash::Load();
    ASSERT_NE(s, nullptr);

    struct Case {
        QString stored;
        QString shown;
        QString next;
    };
    const QList<Case> cases{
        {"", "Thought 0", "1"},
        {"1000", "Thought 1000", "1"},
        {"-5", "Thought 1", "2"},
        {"1abc", "Thought 1", "2"},
        {"7", "Thought 1", "8"}, // no thought 7: the label keeps the last one
    };
    for (const Case& c : cases) {
        SetOpt(gStationID, "TFTD", c.stored);
        ShowTFTD();
        EXPECT_EQ(s->lblTFTD->text(), c.shown) << c.stored.toStdString();
        EXPECT_GE(s->lblTFTD->height(), s->lblTFTD->fontMetrics().height()); // tall enough to read
        EXPECT_EQ(GetOpt(gStationID, "TFTD"), c.next);
        EXPECT_EQ(GetOptFrom(*gDB, "#", "TFTD"), c.next); // the default moves on too
    }
    SetOpt(gStationID, "TFTD", "1000");
    ShowTFTD();
    EXPECT_EQ(s->lblTFTD->toolTip(), " Thought for the Day (1000) ");
}

TEST_P(SplashBoth, ThoughtWithoutSplashStillAdvances)
{
    SetOpt(gStationID, "TFTD", "3");
    ShowTFTD();
    EXPECT_EQ(GetOpt(gStationID, "TFTD"), "4");
}

TEST_P(SplashBoth, AboutShowsVersionAndLowerCasePaths)
{
    gDataDir = "/Data/Co1/";
    gReportsDir = "/Data/Reports";
    gDataLocation = "/Data/";
    gMapFile = "";
    IniWrite("Locations", "Map File", "/Maps/UK.MDB", gIniFile);
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), "Corvane: About");
    EXPECT_TRUE(box.lblVersion->text().startsWith("Ver: "));
    const QStringList lines = box.txtInfo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], " System Information: ");
    EXPECT_EQ(lines[1], " Database Location: /data/co1/");
    EXPECT_EQ(lines[2], "          Map Data: /maps/uk.mdb *** Missing ***");
    EXPECT_EQ(lines[3], "           Reports: /data/reports");
    EXPECT_EQ(lines[4], "         .INI File: " + gIniFile.toLower());
    EXPECT_EQ(lines[5], "       Data Folder: /data/");
    EXPECT_EQ(lines[6], "        App Folder: " + gAppPath.toLower());

    gMapFile = "/Maps/UK.MDB";
    EXPECT_EQ(frmAbout::InfoText().split('\n')[2], "          Map Data: /maps/uk.mdb");
}

} // namespace
