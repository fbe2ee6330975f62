// The order form's addresses driven offscreen: postcodes give a map reference, a straight-line
// distance and the road distance from a local HTTP server answering recorded replies; the
// delivery address is copied; the web map opens; the nearby list fills in distance
// order; Enter at the end of a section moves to the next one.
#include "sales/addresses.h"
#include "sales/frmBilling.h"

#include "core/globals.h"
#include "customers/distance.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "schema/mapdb.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/httpstub.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <gtest/gtest.h>

using namespace core;
using namespace sales;
using testsupport::HttpStub;
using testsupport::leave;

namespace {

// Builds an OK reply whose destination, duration text and distance text vary; the numeric values
// stay fixed, so cases differ only in the text the form shows.
QByteArray distanceReply(const QString& matched, const QString& time, const QString& distance)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DistanceMatrixResponse>\n <status>OK</status>\n"
                          " <origin_address>Leeds LS1 1AA, UK</origin_address>\n"
                          " <destination_address>%1</destination_address>\n <row>\n  <element>\n   <status>OK</status>\n"
                          "   <duration><value>2712</value><text>%2</text></duration>\n"
                          "   <distance><value>25431</value><text>%3</text></distance>\n  </element>\n </row>\n"
                          "</DistanceMatrixResponse>\n")
        .arg(matched, time, distance)
        .toUtf8();
}

// A reply whose element status is NOT_FOUND and whose destination is empty, for a postcode that
// cannot be placed.
const QByteArray kNotFound = R"(<?xml version="1.0" encoding="UTF-8"?>
<DistanceMatrixResponse><status>OK</status><origin_address>Leeds LS1 1AA, UK</origin_address>
<destination_address></destination_address><row><element><status>NOT_FOUND</status></element></row>
</DistanceMatrixResponse>)";

// The tooltip expected when the matched address carries the typed postcode.
const QString kExactTip = QStringLiteral("Google's interpretation of the Address derived from the entered Post Code");
// The tooltip expected when it carries a different one, as HG1 2RE does for HG1 2RD.
const QString kNearestTip = QStringLiteral(
    "Google's interpretation of the Address derived from the entered Post Code (NEAREST MATCH, possible incorrect Post Code)");

// Fixture with a company database, a small map database, a local HTTP stub serving recorded
// distance replies, and two skip types.
class AddressFormTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPaymentStatusList = QString::fromLatin1(kPaymentStatusList);

        ASSERT_TRUE(mapDir.isValid());
        // The map database lives in a temporary directory that goes with the fixture.
        const QString path = mapDir.filePath("cvmap.mdb");
        schema::CreateMapDatabase(path, false);
        auto map = db::Database::Open(path);
        const struct {
            const char* pc;
            int32_t x, y;
        } points[] = {
            {"LS1 1AA", 430000, 433000}, // the yard
            {"HG1 2RD", 433000, 437000}, // 5 km from it
            {"LS3 3CC", 430012, 433030},
            {"LS4 4DD", 442000, 433000},
            {"LS7 7GG", 431000, 433000},
        };
        for (const auto& p : points) {
            // The row stores x and y as EncodeGridPoint leaves them, not the literal values.
            int32_t x = p.x, y = p.y;
            customers::EncodeGridPoint(p.pc, x, y);
            map->Execute("INSERT INTO Grid (PC, X, Y) VALUES (?, ?, ?)", {p.pc, x, y});
        }
        // 1 km squares, 4 x 10 to a page, pages from 1 eastwards from 400000.
        map->Execute("INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (400000, 499999, 430000, 4, 10, 1000, 1, 0, 'SE')");
        map->Close();
        gMapFile = path;
        gMapBooks = QStringLiteral("OS");
        gMapBookList = QStringLiteral("SE;");
        gBasePC = QStringLiteral("LS1 1AA");
        gBaseX = 430000;
        // The base matches LS1 1AA's row. HG1 2RD lies 3000 east and 4000 north of it, so the
        // straight-line distance is sqrt(3000² + 4000²) = 5000 m, the 5.0 km the tests expect.
        gBaseY = 433000;
        // "K" gives kilometres: "5.00 Km" when no road distance comes, and units=metric in the
        // request.
        gDistUnit = QStringLiteral("K");
        // The form fills <base>, <destination> and <units>; each request target is checked for
        // them.
        gMapURL = stub.url("/maps/api/distancematrix/xml?origins=<base>&destinations=<destination>&mode=driving&units=<units>");
        // The previous check and time-out are kept so TearDown can put them back for later tests.
        previousCheck = customers::SetOnlineCheck([this] { return online; });
        // The stub answers at once, but a busy machine may answer later: the wait is generous,
        // and only a stub that never answers times out (kNeverAnswered).
        previousTimeout = customers::SetDistanceTimeoutMs(kAnsweredWithinMs);

        // Types 1 and 2 are the 6YD and 8YD names shown in the nearby list.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (1, '6YD', 'Six yard skip')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (2, '8YD', 'Eight yard skip')");
    }
    void TearDown() override
    {
        customers::SetOnlineCheck(previousCheck);
        customers::SetDistanceTimeoutMs(previousTimeout);
        CompanyTest::TearDown();
    }

    // Lets events run until cond holds; the bound only ends a test whose answer never comes.
    static bool waitUntil(const std::function<bool()>& cond) { return QTest::qWaitFor(cond, 2 * kAnsweredWithinMs); }

    // The time-out while the stub answers, and while it never does.
    static constexpr int kAnsweredWithinMs = 60000;
    // Short, so a reply that never comes ends its case quickly with the "0.3 seconds" notice.
    static constexpr int kNeverAnsweredMs = 300;

    // Adds an SO row with Active equal to soNo, delivery date 02/03/2026 and fixed contacts. The
    // address defaults to "<soNo> High St, Leeds", and a null a2z writes an empty Variant.
    void addOrder(int soNo, int status, int typesNo, const QString& dpc, const QString& dadr = QString(),
                  const QVariant& a2z = QVariant())
    {
        db().Execute("INSERT INTO So (SoNo, Active, Status, TypesNo, DPc, DDate, DAdr, DA2Z, DTel, DMob, DFax, DEmail, "
                     "DContact, DName) VALUES (?, ?, ?, ?, ?, '02/03/2026', ?, ?, '0113 496000', '07700 900123', "
                     "'0113 496001', 'site@example.com', 'Ann Lee', 'Lee Builders')",
                     {soNo, soNo, status, typesNo, dpc, dadr.isEmpty() ? QStringLiteral("%1 High St, Leeds").arg(soNo) : dadr,
                      a2z.isNull() ? vb::Variant() : vb::Variant(a2z.toString())});
    }

    HttpStub stub;
    QTemporaryDir mapDir;
    // Read by the online check installed in SetUp; a test sets it false to go offline.
    bool online = true;
    customers::OnlineCheck previousCheck;
    int previousTimeout = 0;
};

// The colour the service address label's text is drawn in.
QColor textColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

using AddressFormTestBoth = testsupport::OnBothBackends<AddressFormTest>;
// Each TEST_P below runs once on each database backend.
CV_BOTH_BACKENDS(AddressFormTestBoth);

// One form serves every case. Each case resets the service label to "stale" and clears the notice,
// then waits until both show the case's answer.
TEST_P(AddressFormTestBoth, APostcodeGivesTheMapReferenceAndBothDistances)
{
    struct Case {
        const char* name;
        bool delivery;
        const char* typed;
        HttpStub::Reply reply;
        const char* postcode; // the box afterwards
        const char* mapRef;
        double km;
        const char* distanceLabel;
        const char* serviceAddress;
        QColor colour;
        QString tip;
        const char* notice;
    };
    // The "not found" cases expect map reference "NF" and 0 km. Slow and failing replies keep the
    // straight-line "5.00 Km" with a notice.
    const Case cases[] = {
        {"found", false, "hg1 2rd", {200, distanceReply("Harrogate HG1 2RD, UK", "45 mins", "25.4 km")}, "HG1 2RD",
         "SE 9 A7 00", 5.0, "25.4 km, 45 mins", "Harrogate HG1 2RD, UK", QColor(0, 0, 128), kExactTip, ""},
        // An unknown postcode never keeps the last postcode's distances, and the service's answer is said.
        {"not found", false, "ZZ1 1ZZ", {200, kNotFound}, "ZZ1 1ZZ", "NF", 0.0, "", "", QColor(), QString(),
         "The distance service answered NOT_FOUND (the postcode was not found), no road distance !"},
        {"nearest match", false, "HG1 2RD", {200, distanceReply("Harrogate HG1 2RE, UK", "46 mins", "25.9 km")},
         "HG1 2RD", "SE 9 A7 00", 5.0, "25.9 km, 46 mins", "Harrogate HG1 2RE, UK", QColor(255, 0, 0), kNearestTip, ""},
        {"slow service", false, "HG1 2RD", {200, distanceReply("x", "1 min", "1 km"), 0, true}, "HG1 2RD", "SE 9 A7 00",
         5.0, "5.00 Km", "", QColor(), QString(), "The distance service did not answer in 0.3 seconds, no road distance !"},
        {"service error", false, "HG1 2RD", {500, QByteArray("<html/>")}, "HG1 2RD", "SE 9 A7 00", 5.0, "5.00 Km", "",
         QColor(), QString(), "The distance service is not available, no road distance !"},
        {"time only", true, "hg1 2rd", {200, distanceReply("Harrogate HG1 2RD, UK", "45 mins", "")}, "HG1 2RD",
         "SE 9 A7 00", 5.0, "5.00 Km, 45 mins", "Harrogate HG1 2RD, UK", QColor(0, 0, 128), kExactTip, ""},
        {"delivery not found", true, "ZZ1 1ZZ", {200, kNotFound}, "ZZ1 1ZZ", "NF", 0.0, "", "", QColor(), QString(),
         "The distance service answered NOT_FOUND (the postcode was not found), no road distance !"},
    };
    frmBilling f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* box = c.delivery ? f.txtDPostCode : f.txtBPostCode;
        QPlainTextEdit* mapRef = c.delivery ? f.txtDAtoZ : f.txtBAtoZ;
        QLabel* distance = c.delivery ? f.lblDSlDist : f.lblBSlDist;
        QLabel* service = c.delivery ? f.lblDGDest : f.lblGDest;
        stub.answer(c.reply);
        // Only a reply marked never gets the short time-out.
        customers::SetDistanceTimeoutMs(c.reply.never ? kNeverAnsweredMs : kAnsweredWithinMs);
        service->setText("stale");
        f.lblBNotice->clear();
        // Requests are counted first, so each case can check exactly one new request.
        const int asked = int(stub.targets().size());

        box->setText(QString::fromUtf8(c.typed));
        leave(box);
        // The straight-line part is there at once.
        EXPECT_EQ(box->text(), c.postcode);
        EXPECT_EQ((c.delivery ? f.lblDPostCodeDisp : f.lblBPostCodeDisp)->text(), c.postcode);
        EXPECT_EQ(mapRef->toPlainText(), c.mapRef);
        // 5.0 km is the straight-line distance worked out from the SetUp grid points.
        EXPECT_DOUBLE_EQ(c.delivery ? f.ReadScreen().dDist : f.ReadScreen().bDist, c.km);

        EXPECT_TRUE(waitUntil([&] { return service->text() != "stale" && f.lblBNotice->text() == c.notice; }))
            << service->text().toStdString() << " / " << f.lblBNotice->text().toStdString();
        EXPECT_EQ(distance->text(), c.distanceLabel);
        EXPECT_EQ(service->text(), c.serviceAddress);
        if (c.colour.isValid()) {
            EXPECT_EQ(textColour(service), c.colour);
            EXPECT_EQ(service->toolTip(), c.tip);
        }
        ASSERT_EQ(stub.targets().size(), asked + 1);
        // The postcode is percent-encoded in the target, so the space in HG1 2RD becomes %20.
        EXPECT_TRUE(stub.targets().last().contains(
            QStringLiteral("origins=LS1%201AA&destinations=%1&mode=driving&units=metric")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(c.postcode)))))
            << stub.targets().last().toStdString();
    }
}

TEST_P(AddressFormTestBoth, OfflineOrEmptyPostcodesAskNoService)
{
    frmBilling f;
    stub.answer({200, distanceReply("Harrogate HG1 2RD, UK", "45 mins", "25.4 km")});
    // Offline, the map reference and straight-line distance still come from the map file, but no
    // request is made.
    online = false;
    f.lblGDest->setText("earlier");
    f.txtBPostCode->setText("HG1 2RD");
    leave(f.txtBPostCode);
    // A fixed wait, since no reply should come to wait for.
    ui::Wait(100);
    EXPECT_EQ(f.lblBSlDist->text(), "5.00 Km");
    EXPECT_EQ(f.txtBAtoZ->toPlainText(), "SE 9 A7 00");
    EXPECT_EQ(f.lblGDest->text(), "earlier") << "offline the service address is left as it was";
    EXPECT_TRUE(stub.targets().isEmpty());

    // Emptying the postcode while the map reference holds text changes nothing.
    online = true;
    f.txtBPostCode->clear();
    leave(f.txtBPostCode);
    ui::Wait(50);
    EXPECT_EQ(f.txtBAtoZ->toPlainText(), "SE 9 A7 00");
    EXPECT_EQ(f.lblBPostCodeDisp->text(), "HG1 2RD");
    EXPECT_TRUE(stub.targets().isEmpty());

    // With the map reference empty too, everything of the old postcode goes, the distance
    // included, and the service is not asked about nothing.
    f.txtBAtoZ->clear();
    // Leaving the empty postcode again, now with the map reference empty too, clears the old
    // postcode's values.
    leave(f.txtBPostCode);
    EXPECT_TRUE(waitUntil([&] { return f.lblGDest->text().isEmpty(); }));
    EXPECT_EQ(f.lblBPostCodeDisp->text(), "");
    EXPECT_EQ(f.lblBSlDist->text(), "");
    EXPECT_EQ(f.ReadScreen().bDist, 0.0);
    EXPECT_TRUE(stub.targets().isEmpty());
}

TEST_P(AddressFormTestBoth, CopyAdrTakesTheExchangedOrdersWholeDeliveryAddress)
{
    // Order 20's four comma parts fill three lines, with the last line holding the rest.
    addOrder(20, 15, 1, "HG1 2RD", "Unit 4, Mill Lane, Leeds, West Yorkshire");
    addOrder(21, 15, 1, "HG1 2RD", "Farm, Leeds", QStringLiteral("XX 1 B2 34"));
    // Answered late, as a busy machine answers: the copy still waits for the distance.
    stub.answer({200, distanceReply("Harrogate HG1 2RD, UK", "45 mins", "25.4 km"), 1000});
    struct Case {
        const char* ticket;
        bool copies;
        const char* lines[3];
        const char* mapRef;
        double km;
    };
    const Case cases[] = {
        {"20", true, {"Unit 4", "Mill Lane", "Leeds, West Yorkshire"}, "SE 9 A7 00", 5.0},
        // A stored map reference is kept, and the distance is not worked out again.
        {"21", true, {"Farm", "Leeds", ""}, "XX 1 B2 34", 7.5},
        {"0", false, {"", "", ""}, "", 7.5},
        {"99", false, {"", "", ""}, "", 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticket);
        // A fresh form each case, with dDist preset to 7.5 to show whether a case works the
        // distance out again.
        frmBilling f;
        OrderScreen shown = f.ReadScreen();
        shown.dDist = 7.5;
        f.ShowScreen(shown);
        const int asked = int(stub.targets().size());
        f.txtBExchSO->setText(c.ticket);
        f.cmdCopyDelAdr->click();
        EXPECT_EQ(f.chkBIsDelAdr->isChecked(), c.copies);
        EXPECT_EQ(f.sstBilling->isTabEnabled(1), c.copies);
        EXPECT_EQ(f.txtDAddress1->text(), c.lines[0]);
        EXPECT_EQ(f.txtDAddress2->text(), c.lines[1]);
        EXPECT_EQ(f.txtDAddress3->text(), c.lines[2]);
        EXPECT_EQ(f.txtDAtoZ->toPlainText(), c.mapRef);
        EXPECT_DOUBLE_EQ(f.ReadScreen().dDist, c.km);
        // Every copy asks the service once, order 21 included, even though its straight-line
        // distance stays 7.5.
        EXPECT_EQ(int(stub.targets().size()), asked + (c.copies ? 1 : 0));
        if (!c.copies)
            continue;
        EXPECT_EQ(f.txtDPostCode->text(), "HG1 2RD");
        EXPECT_EQ(f.lblDPostCodeDisp->text(), "HG1 2RD");
        EXPECT_EQ(f.txtDContactName->text(), "Ann Lee");
        EXPECT_EQ(f.txtDCompany->text(), "Lee Builders");
        EXPECT_EQ(f.txtDTelephone->text(), "0113 496000");
        EXPECT_EQ(f.txtDMobile->text(), "07700 900123");
        EXPECT_EQ(f.txtDFax->text(), "0113 496001");
        EXPECT_EQ(f.txtDEmail->text(), "site@example.com");
        EXPECT_EQ(f.lblDSlDist->text(), "25.4 km, 45 mins");
        EXPECT_EQ(f.lblDGDest->text(), "Harrogate HG1 2RD, UK");
    }
}

TEST_P(AddressFormTestBoth, TheMapButtonsOpenTheAddressInTheBrowser)
{
    gIniMapURL = QStringLiteral("https://maps.example/maps?hl=en");
    gMapZoom = QStringLiteral("12");
    QStringList opened;
    // The hook records each launch target and returns true, so no browser opens.
    auto previous = sys::SetLaunchHook([&opened](const sys::Launch& l) {
        opened << l.target;
        return true;
    });
    frmBilling f;
    f.txtBPostCode->setText(" HG1 2RD ");
    f.cmdBMap->click();
    f.chkBIsDelAdr->setChecked(true);
    f.txtDPostCode->setText("HG1");
    f.txtDAddress1->setText(" Unit 4 ");
    f.txtDAddress3->setText("Leeds");
    f.cmdDMap->click();
    f.txtDAddress3->setText("Duke St, Hull");
    f.cmdDMap->click();
    // Restored before the checks, so a failed expectation still leaves the hook as it was.
    sys::SetLaunchHook(previous);
    // The billing query is the trimmed postcode with ",UK". The delivery query joins the filled
    // address lines, not the postcode, and gets no ",UK" when the last line already holds a comma.
    EXPECT_EQ(opened, (QStringList{"https://maps.example/maps?hl=en&q=HG1+2RD%2cUK&z=12",
                                   "https://maps.example/maps?hl=en&q=Unit+4%2cLeeds%2cUK&z=12",
                                   "https://maps.example/maps?hl=en&q=Unit+4%2cDuke+St%2c+Hull&z=12"}));
}

TEST_P(AddressFormTestBoth, TheNearbyListShowsTheDeliveredSkipsNearestTheOrdersPostcode)
{
    addOrder(1, 15, 1, "HG1 2RD");
    addOrder(2, 15, 2, "LS3 3CC");
    addOrder(3, 15, 1, "LS4 4DD");
    // Status 20 (collection assigned) is left out of the list.
    addOrder(4, 20, 1, "LS3 3CC"); // collection assigned
    // The ticket on screen is left out too.
    addOrder(13, 15, 1, "LS7 7GG"); // the ticket on screen
    frmBilling f;
    f.txtBTicket->setText("13");
    f.txtBPostCode->setText("ls1 1aa");
    f.txtDPostCode->setText("LS4 4DD");

    f.SSTab1->setCurrentIndex(1);
    // cmdSUpdate is off while the nearby tab is current.
    EXPECT_FALSE(f.cmdSUpdate->isEnabled());
    auto rows = [&f] {
        QStringList out;
        for (int i = 0; i < f.lvwSNear->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = f.lvwSNear->topLevelItem(i);
            out << QStringList{it->text(0), it->text(1), it->text(2), it->text(3)}.join('|');
        }
        return out;
    };
    // Measured from LS1 1AA: LS3 3CC is 12 east and 30 north, about 32 m, shown as 000.0; HG1 2RD
    // is 005.0; LS4 4DD, 12000 east, is 012.0.
    EXPECT_EQ(rows(), (QStringList{"8YD|000.0|02/03/2026|2 High St, Leeds", "6YD|005.0|02/03/2026|1 High St, Leeds",
                                   "6YD|012.0|02/03/2026|3 High St, Leeds"}));
    EXPECT_EQ(f.lvwSNear->topLevelItem(0)->data(0, Qt::UserRole).toString(), "2S");

    // A different delivery address measures from the delivery postcode.
    f.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(f.cmdSUpdate->isEnabled());
    // With the tick, LS4 4DD becomes the origin, so order 3 moves to the top at 000.0.
    f.chkBIsDelAdr->setChecked(true);
    f.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(rows().value(0), "6YD|000.0|02/03/2026|3 High St, Leeds");
    EXPECT_EQ(rows().size(), 3);

    // An empty postcode leaves the list as it was.
    f.SSTab1->setCurrentIndex(0);
    f.txtDPostCode->clear();
    f.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(rows().size(), 3);

    // Choosing a row shows its details until the next notice; a key released on it does too.
    QTreeWidgetItem* second = f.lvwSNear->topLevelItem(1);
    f.lvwSNear->setCurrentItem(second);
    // Emitted directly, as a mouse click would emit it.
    emit f.lvwSNear->itemClicked(second, 0);
    EXPECT_EQ(f.lblBNotice->text(), second->text(4));
    // The notice timer is not running, so the details stay until another notice replaces them.
    EXPECT_FALSE(f.tmrNotice->isActive());
    f.lvwSNear->setCurrentItem(f.lvwSNear->topLevelItem(0));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(f.lvwSNear, &up);
    EXPECT_EQ(f.lblBNotice->text(), f.lvwSNear->topLevelItem(0)->text(4));
}

TEST_P(AddressFormTestBoth, NrTakesTheChosenNearbySkipAsTheExchange)
{
    addOrder(2, 15, 2, "LS3 3CC");
    frmBilling f;
    f.txtBPostCode->setText("LS1 1AA");
    f.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(f.lvwSNear->topLevelItemCount(), 1);
    f.lvwSNear->setCurrentItem(f.lvwSNear->topLevelItem(0));
    emit f.lvwSNear->itemClicked(f.lvwSNear->topLevelItem(0), 0);

    f.txtDPostCode->setText("LS3 3CC");
    f.cmdBNear->click();
    EXPECT_EQ(f.txtBExchSO->text(), "2");
    EXPECT_EQ(f.txtBSkip->text(), "8YD");
    // The exchange takes the chosen row's ticket and skip type.
    EXPECT_EQ(f.lblBNotice2->text(), "") << "same delivery postcode: no warning";

    // The comparison is case-sensitive, so the same postcode in lower case still warns.
    f.txtDPostCode->setText("ls3 3cc"); // exact comparison
    f.cmdBNear->click();
    EXPECT_EQ(f.lblBNotice2->text(), "Exchange Delivery Address Different !");

    // A notice that does not begin with a number gives ticket 0, which no order has.
    f.ShowNotice("Payment Details Updated!", 10);
    // Answers the "not found" message box that the click raises.
    ui::ScriptedModals modals;
    modals.expectMsg("Sales Order NOT found!", ui::vbOK, "Corvane", ui::vbInformation);
    f.cmdBNear->click();
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(f.txtBExchSO->text(), "0");
}

TEST_P(AddressFormTestBoth, EnterAtTheEndOfASectionMovesToTheNextTab)
{
    struct Case {
        const char* box;
        bool differentDelivery;
        int16_t enterKey;
        int tab;
        const char* focus;
    };
    const Case cases[] = {
        {"txtBFax", false, 13, 2, "cboSType"},
        {"txtBFax", true, 13, 1, "txtDContactName"},
        {"txtBAtoZ", false, 13, 2, "cboSType"},
        {"txtBAtoZ", true, 13, 1, "txtDContactName"},
        {"txtDAtoZ", true, 13, 2, "cboSType"},
        {"txtSFreeText", false, 13, 3, "cboPType"},
        {"txtBFax", false, 0, 0, nullptr}, // left without Enter: no jump
    };
    frmBilling f;
    f.show();
    // Made active so focus moves can be checked below.
    QApplication::setActiveWindow(&f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.differentDelivery ? " ticked" : ""));
        f.chkBIsDelAdr->setChecked(c.differentDelivery);
        f.sstBilling->setCurrentIndex(0);
        ui::Wait(20);
        const int before = f.sstBilling->currentIndex();
        QWidget* box = f.findChild<QWidget*>(c.box);
        ASSERT_NE(box, nullptr);
        // Set as if Enter had been pressed just before leaving the box.
        f.miEnterKey = c.enterKey;
        leave(box);
        ui::Wait(20);
        EXPECT_EQ(f.sstBilling->currentIndex(), c.focus ? c.tab : before);
        // Every leave resets the Enter flag to 0.
        EXPECT_EQ(f.miEnterKey, 0);
        // Focus is checked only when the window really is active, which an offscreen run may not
        // give.
        if (c.focus && f.isActiveWindow()) {
            EXPECT_EQ(QApplication::focusWidget(), f.findChild<QWidget*>(c.focus));
        }
    }
    f.close();
}

TEST_P(AddressFormTestBoth, TheDeliveryTabFollowsTheTick)
{
    frmBilling f;
    EXPECT_FALSE(f.sstBilling->isTabEnabled(1));
    // A partial tick enables the delivery tab as well; only Unchecked disables it.
    for (const Qt::CheckState state : {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked, Qt::Unchecked}) {
        f.chkBIsDelAdr->setCheckState(state);
        EXPECT_EQ(f.sstBilling->isTabEnabled(1), state != Qt::Unchecked) << int(state);
    }
}

TEST(AddressLines, DeliveryLinesKeepEveryPiece)
{
    const struct {
        const char* stored;
        std::array<const char*, 3> lines;
    } cases[] = {
        {"", {"", "", ""}},
        {"Unit 4", {"Unit 4", "", ""}},
        {"Unit 4, Mill Lane", {"Unit 4", "Mill Lane", ""}},
        {"Unit 4, Mill Lane, Leeds", {"Unit 4", "Mill Lane", "Leeds"}},
        {"Unit 4, Mill Lane, Leeds, West Yorkshire, UK", {"Unit 4", "Mill Lane", "Leeds, West Yorkshire, UK"}},
    };
    for (const auto& c : cases) {
        const auto lines = DeliveryLinesOf(c.stored);
        EXPECT_EQ(lines[0], c.lines[0]) << c.stored;
        EXPECT_EQ(lines[1], c.lines[1]) << c.stored;
        EXPECT_EQ(lines[2], c.lines[2]) << c.stored;
    }
    // The leading ticket number of a nearby-row notice, or "0" when the notice begins with no
    // number.
    EXPECT_EQ(LeadingTicket("2: LS3 3CC, Tel: 1"), "2");
    EXPECT_EQ(LeadingTicket("Payment Details Updated!"), "0");
}

} // namespace
