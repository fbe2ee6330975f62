// The Tipping screen saved with nothing changed, over every kind of stored ticket it loads: made
// by the screen's own save, the demonstration tickets, a ticket stored without its load option, a
// registration with letters outside ASCII, a row written before its texts were filled. Each is
// loaded on the real screen and saved as it stands; the company's files stay as they were (a Null
// and "" one value).
#include "core/globals.h"
#include "db/db.h"
#include "officeday/tests/dbdump.h"
#include "refdata/vat.h"
#include "schema/schema.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "weighbridge/frmTipping.h"
#include "weighbridge/ticket.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using officeday::Difference;
using officeday::Dump;
using officeday::Nulls;

namespace {

class TippingUnchanged : public testsupport::CompanyTest {
protected:
    TippingUnchanged() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("WB1");
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        refdata::LoadVATTable(db());
    }

    // The company's files as text, a Null read as "".
    QStringList files() { return Dump(co->cvPath(), Nulls::AsEmpty) + Dump(co->miscPath(), Nulls::AsEmpty); }

    // A load over the weighbridge as the screen's save stores it.
    int32_t saved(const std::function<void(weighbridge::TicketEntry&)>& fill)
    {
        weighbridge::TicketEntry t;
        t.txtDate = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        t.cboPartRef = QStringLiteral("ACME01");
        t.cboRegNo = QStringLiteral("NB19 KLM");
        t.txtCarrier = QStringLiteral("CBDU1234");
        t.optSingle = true;
        t.cboMatCode = QStringLiteral("170504");
        t.txtMatDesc = QStringLiteral("Soil and stones");
        t.txt1stWeight = QStringLiteral("15,200");
        t.txt2ndWeight = QStringLiteral("9,050");
        t.txtNettWeight = QStringLiteral("6,150");
        t.cboTippChrg = QStringLiteral("SOIL");
        t.txtTNett = QStringLiteral("168.00");
        t.txtDNett = QStringLiteral("10.00");
        t.txtVAT = QStringLiteral("35.60");
        t.txtGTotal = QStringLiteral("213.60");
        fill(t);
        weighbridge::TicketState ts;
        ui::ScriptedModals none;
        const int32_t id = weighbridge::SaveTicket(db(), core::gStationID, t, ts).ticketNo;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_GT(id, 0);
        return id;
    }
};

using TippingUnchangedBoth = testsupport::OnBothBackends<TippingUnchanged>;
CV_BOTH_BACKENDS(TippingUnchangedBoth);

TEST_P(TippingUnchangedBoth, EveryKindOfStoredTicketSavedAsLoadedWritesNothing)
{
    // Each kind of ticket, and how it comes to be stored.
    const struct {
        const char* kind;
        std::function<QList<int32_t>()> make;
    } kinds[] = {
        {"goods in, single load, saved by the screen", [&] { return QList<int32_t>{saved([](auto&) {})}; }},
        {"goods out, multiple loads, saved by the screen",
         [&] {
             return QList<int32_t>{saved([](weighbridge::TicketEntry& t) {
                 t.chkGoodsOut = true;
                 t.optSingle = false;
                 t.optMultiple = true;
                 t.txtComments = QStringLiteral("Back load");
             })};
         }},
        {"the demonstration tickets",
         [&] {
             const int32_t from = int32_t(db().Value(QStringLiteral("SELECT Max(ID) FROM Tipping"), {}, 0).toLong());
             schema::RunScripts(db(), schema::DemoTicketFiles());
             QList<int32_t> ids;
             for (auto rs = db().OpenRecordset(QStringLiteral("SELECT ID FROM Tipping WHERE ID > ? ORDER BY ID"), {from}); !rs->Eof();
                  rs->MoveNext())
                 ids << int32_t((*rs)[QStringLiteral("ID")].toLong());
             EXPECT_FALSE(ids.isEmpty());
             return ids;
         }},
        {"stored without its load option",
         [&] {
             const int32_t id = saved([](auto&) {});
             db().Execute(QStringLiteral("UPDATE Tipping SET SM = NULL WHERE ID = ?"), {id});
             return QList<int32_t>{id};
         }},
        {"a registration with letters outside ASCII, typed in lower case",
         [&] {
             return QList<int32_t>{saved([](weighbridge::TicketEntry& t) {
                 t.cboRegNo = QStringLiteral("öx12 äbc");
                 t.txtCarrier = QStringLiteral("straße 7");
             })};
         }},
        {"written before its texts were filled",
         [&] {
             const int32_t id = saved([](auto&) {});
             emptyTextsToNull(QStringLiteral("Tipping"), QStringLiteral("ID = ?"), {id});
             db().Execute(QStringLiteral("UPDATE Tipping SET SM = NULL, Updated = NULL WHERE ID = ?"), {id});
             emptyTextsToNull(QStringLiteral("Tip_History"), QStringLiteral("TR_ID = ?"), {id});
             return QList<int32_t>{id};
         }},
    };

    // A first opening may add the settings rows it reads.
    {
        ui::ScriptedModals any;
        any.expectMsg(QString());
        weighbridge::frmTipping f;
    }
    QList<std::pair<const char*, int32_t>> tickets;
    for (const auto& kind : kinds)
        for (const int32_t id : kind.make())
            tickets.append({kind.kind, id});
    ui::Wait(1100); // a time stamp a save writes differs from every one stored
    for (const auto& [kind, id] : tickets) {
        SCOPED_TRACE(QStringLiteral("%1, ticket %2").arg(QString::fromUtf8(kind)).arg(id).toStdString());
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ui::ScriptedModals none;
            weighbridge::frmTipping f;
            f.optBoth->setChecked(true);
            f.txtFrom->setText(QStringLiteral("01/01/2000"));
            f.ListTickets();
            QTreeWidgetItem* row = nullptr;
            for (int i = 0; i < f.lvw->topLevelItemCount() && !row; ++i)
                if (f.lvw->topLevelItem(i)->text(0) == QString::number(id))
                    row = f.lvw->topLevelItem(i);
            ASSERT_NE(row, nullptr);
            f.lvw->setCurrentItem(row);
            f.LoadTicket();
            ASSERT_EQ(f.lblTicketNo->text(), QString::number(id));
            const QStringList before = files();
            testsupport::userClick(f.cmdSaveNew);
            EXPECT_EQ(f.txtMsg->text(), QStringLiteral("Ticket %1 Saved!").arg(id));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(Difference(before, files()), QString());
        }
    }
}

} // namespace
