// The order row and stamp routines work in the company database they are given: a second
// company's rows are stamped and taken over, the program's company, holding rows of the same
// tickets with other values, is neither read nor changed.
#include "core/orderrow.h"
#include "core/storedstamp.h"

#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

class GivenDatabaseTest : public testsupport::CompanyTest {
protected:
    // Order 501 with one price line, and ticket 502 retired for reuse; the names tell the two
    // companies apart.
    static void seed(db::Database& in, const QString& mark)
    {
        in.Execute("INSERT INTO So (SoNo, BName, Active) VALUES (501, ?, 501)", {mark + " Ltd"});
        in.Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (501, 1, 100, 20)");
        in.Execute("INSERT INTO So (SoNo, BName, Active, Cleared, InvNo) VALUES (502, ?, 0, 'Y', 77)", {mark + " Ltd"});
    }
};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

TEST_P(GivenDatabaseTestBoth, TheOrderRowAndStampRoutinesWorkInTheDatabaseTheyAreGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db(), "Program");
    seed(d, "Other");
    const auto programRows = [this] {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT BName FROM So WHERE SoNo = 501",
                                "SELECT Active FROM So WHERE SoNo = 502", "SELECT InvNo FROM So WHERE SoNo = 502",
                                "SELECT Count(*) FROM SOItems"})
            f << db().Value(QString::fromLatin1(sql)).toString();
        return f.join(" / ");
    };
    const QString programBefore = programRows();
    const QString programStamp = OrderStamp(db(), 501);

    struct Case {
        const char* routine;
        std::function<QString()> run; // what it gives, or what it stored
        QString expected;
    };
    const Case cases[] = {
        // The stamp is the given company's: it follows a change there and differs from the
        // program's stamp of the same ticket.
        {"OrderStamp",
         [&] {
             const QString before = OrderStamp(d, 501);
             d.Execute("UPDATE SOItems SET Net = 90 WHERE SoNo = 501");
             const QString after = OrderStamp(d, 501);
             return QStringList{before.isEmpty() ? "empty" : "stamped", before == programStamp ? "same" : "own",
                                after == before ? "unchanged" : "changed"}
                 .join(" ");
         },
         "stamped own changed"},
        {"OrderStamp of no row", [&] { return OrderStamp(d, 999); }, ""},
        {"StoredStamp",
         [&] {
             const std::vector<QString> q = {"SELECT BName FROM So WHERE SoNo = ?"};
             const QString given = StoredStamp(d, q, {vb::Variant(501)});
             return given == StoredStamp(db(), q, {vb::Variant(501)}) ? QString("the program's") : QString("its own");
         },
         "its own"},
        {"TakeOrderRow existing",
         [&] {
             OrderRow row = TakeOrderRow(d, 501, "01/02/2026");
             const QString name = (*row.rs)["BName"].toString();
             row.rs->CancelUpdate();
             return QString(row.existing ? "existing " : "new ") + name;
         },
         "existing Other Ltd"},
        // A new order takes the retired ticket of the given company, and only there.
        {"TakeOrderRow retired",
         [&] {
             OrderRow row = TakeOrderRow(d, 0, "01/02/2026");
             (*row.rs)["BName"] = vb::Variant(QString("New Co"));
             row.rs->Update();
             return QString(row.existing ? "existing " : "new ") +
                    d.Value("SELECT BName FROM So WHERE SoNo = 502").toString() + " " +
                    d.Value("SELECT InvNo FROM So WHERE SoNo = 502").toString() + " " +
                    d.Value("SELECT Active FROM So WHERE SoNo = 502").toString();
         },
         "new New Co 0 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
    }
    EXPECT_EQ(programRows(), programBefore);
    EXPECT_EQ(OrderStamp(db(), 501), programStamp);
}

} // namespace
