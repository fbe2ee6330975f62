// The batch edit's and the ticket browser's routines read the company database they are given:
// a second company's order is listed with its own skip type and lorry, never the program's
// company's order of the same ticket.
#include "freetext/batchedit.h"
#include "freetext/tickets.h"

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <functional>
#include <gtest/gtest.h>

using namespace freetext;

namespace {

class GivenDatabaseTest : public testsupport::CompanyTest {
protected:
    // Order 501, due for delivery on 15/01/2026 with skip type 4 on lorry 2; the names and the
    // address tell the two companies apart.
    static void seed(db::Database& in, const QString& mark)
    {
        in.Execute("INSERT INTO Types (TypesNo, [Desc]) VALUES (4, ?)", {mark.left(5)});
        in.Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, ?)", {mark.toUpper()});
        in.Execute("INSERT INTO So (SoNo, [Date], DDate, Status, TypesNo, DLorry, CLorry, DAdr, DPc, BName, BContact) "
                   "VALUES (501, '10/01/2026', '15/01/2026', 10, 4, 2, 2, ?, 'NB1 1AA', ?, ?)",
                   {mark + " Road, Town", mark + " Ltd", mark + " Contact"});
    }
};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

TEST_P(GivenDatabaseTestBoth, TheListingsReadTheDatabaseTheyAreGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db(), "Program");
    seed(d, "Other");
    const QDate from(2026, 1, 1), to(2026, 1, 31);
    const auto firstLine = [](TicketListing& listing) {
        const auto lines = ReadAll(listing);
        return lines.empty() ? QString("<none>") : QString::number(lines[0].soNo) + " " + lines[0].company;
    };
    struct Case {
        const char* routine;
        std::function<QString()> run;
        QString expected;
    };
    const Case cases[] = {
        {"LoadBatchRows",
         [&] {
             const auto rows = LoadBatchRows(d, BatchSelection::Deliveries, from, to);
             if (rows.empty())
                 return QString("<none>");
             const auto& c = rows[0].cells;
             return QStringList{c[bcAddress], c[bcSkip], c[bcDelLorry], c[bcColLorry]}.join(" | ");
         },
         "Other Road, NB1 1AA | Other | OTHER | OTHER"},
        // The lorry and the skip type are looked up by name in the same database.
        {"TicketListing::Filtered",
         [&] {
             TicketFilter f;
             f.from = from;
             f.to = to;
             f.dates = TicketDates::Delivery;
             f.lorry = "OTHER";
             f.skip = "Other";
             return firstLine(*TicketListing::Filtered(d, f));
         },
         "501 Other Ltd"},
        {"TicketListing::All", [&] { return firstLine(*TicketListing::All(d)); }, "501 Other Ltd"},
        {"ReadTicketDetails",
         [&] {
             const auto t = ReadTicketDetails(d, 501);
             return t ? t->company + " | " + t->skipType + " | " + t->deliveryAddress : QString("<none>");
         },
         "Other Ltd | Other | Other Road, Town, NB1 1AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
    }
}

} // namespace
