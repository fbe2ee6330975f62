// A company file the program wrote always moves to a server: texts pasted with control characters
// into the order form's notes, typed into the customer history's notes, or handed to the order
// and customer saves in a record are stored by the one rule, which a server's texts can hold.
#include "sales/tests/orders_fixture.h"

#include "customers/custdata.h"
#include "customers/sorecs.h"
#include "maintenance/movecompany.h"
#include "sales/frmBilling.h"
#include "sales/saveso.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"

#include <QPlainTextEdit>

namespace {

class WrittenMoveTest : public OrdersTest {};

TEST_F(WrittenMoveTest, ACompanyWrittenWithControlCharactersMovesToAServer)
{
    const QString hostile = QStringLiteral("Gate") + QChar(0) + QStringLiteral(" 12") + QChar(27) + QStringLiteral("[2J\r\nRing") + QChar(7);

    // The order form: notes pasted into its boxes of several lines, saved by the order save.
    sales::OrderState st;
    int32_t ticket = 0;
    {
        ui::ScriptedModals modals;
        sales::frmBilling f;
        f.ShowScreen(newOrder(QStringLiteral("MOVE1")));
        f.txtBNotes->setPlainText(hostile);
        f.txtCNotes->setPlainText(hostile);
        sales::OrderScreen s = f.ReadScreen();
        ticket = sales::SaveSO(db(), settings, s, st).ticket;
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    }
    ASSERT_GT(ticket, 0);
    // The saves given records that hold them.
    sales::OrderScreen s = newOrder(QStringLiteral("MOVE2"));
    s.txtBContactName = hostile;
    s.txtBCompany = QStringLiteral("Name") + QChar(0);
    sales::OrderState second;
    EXPECT_GT(sales::SaveSO(db(), settings, s, second).ticket, ticket);
    customers::CustomerDetails c;
    c.cuRef = QStringLiteral("MOVE3");
    c.bName = QStringLiteral("Acme") + QChar(0);
    c.msg = hostile;
    EXPECT_EQ(customers::SaveCustomer(db(), QStringLiteral("STN1"), c, true).outcome, customers::SaveOutcome::Saved);
    // The customer history's notes.
    EXPECT_TRUE(customers::UpdateOrderNotes(db(), ticket, hostile));

    // What was stored holds its words and line breaks, and nothing else below a blank.
    for (const char* sql : {"SELECT DNotes FROM So WHERE SoNo = ?", "SELECT CNotes FROM So WHERE SoNo = ?"}) {
        const QString stored = text(QLatin1String(sql), {ticket});
        EXPECT_TRUE(stored.startsWith(QStringLiteral("Gate 12[2J")) && stored.endsWith(QStringLiteral("Ring"))) << stored.toStdString();
        for (const QChar ch : stored)
            EXPECT_TRUE(ch >= QLatin1Char(' ') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) << sql << int(ch.unicode());
    }

    testsupport::ScratchServerDatabase server;
    QStringList said;
    EXPECT_EQ(maintenance::MoveCompanyDatabase(co->cvPath(), server.uri(), [&](const QString& l) { said << l; }).toStdString(), "")
        << said.join('\n').toStdString();
}

} // namespace
