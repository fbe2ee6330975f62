// The batch edit's, the ticket browser's and the free-text order's routines work in the company
// database they are given: a second company's order is listed, found and loaded with its own
// skip type, lorry, customer and VAT rate, never the program's company's order of the same
// ticket, and the program's company is left as it was.
#include "freetext/batchedit.h"
#include "freetext/ftlookups.h"
#include "freetext/ftorder.h"
#include "freetext/tickets.h"

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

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

class GivenDatabaseOrderTest : public testsupport::CompanyTest {
protected:
    // A credit customer ACME whose last order is the free-text order 501 (skip type 4, paid by
    // payment type 4, one line at T1), and the VAT rate of T1; the names, the figures and the
    // rate tell the two companies apart. CuRef PROGONLY is in the program's company alone.
    static void seed(db::Database& in, const QString& mark, double rate)
    {
        in.Execute("INSERT INTO Types (TypesNo, [Desc]) VALUES (4, ?)", {mark.left(5)});
        in.Execute("UPDATE PmtTypes SET [Desc] = ? WHERE PmtTypesNo = 4", {mark + " Pay"});
        in.Execute("UPDATE VAT SET VATRate = ? WHERE VATCode = 'T1'", {rate});
        in.Execute("INSERT INTO Customers (CuRef, Account, BName, BContact, Bal, LastSO) VALUES ('ACME', True, ?, ?, ?, 501)",
                   {mark + " Ltd", mark + " Contact", rate});
        in.Execute("INSERT INTO So (SoNo, Ty, [Date], CuRef, BName, TypesNo, PmtTypesNo, Active) "
                   "VALUES (501, 'F', '10/01/2026', 'ACME', ?, 4, 4, 501)",
                   {mark + " Ltd"});
        in.Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATCd) VALUES (501, 1, 'F', ?, 100, 'T1')",
                   {mark + " sand"});
    }
};

using GivenDatabaseOrderTestBoth = testsupport::OnBothBackends<GivenDatabaseOrderTest>;
CV_BOTH_BACKENDS(GivenDatabaseOrderTestBoth);

TEST_P(GivenDatabaseOrderTestBoth, TheOrderLookupsWorkInTheDatabaseTheyAreGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db(), "Program", 20);
    seed(d, "Other", 17.5);
    db().Execute("INSERT INTO Customers (CuRef) VALUES ('PROGONLY')");
    const auto programRows = [this] {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT Count(*) FROM SOItems", "SELECT Count(*) FROM Customers",
                                "SELECT Bal FROM Customers WHERE CuRef = 'ACME'", "SELECT BName FROM So WHERE SoNo = 501"})
            f << db().Value(QString::fromLatin1(sql)).toString();
        return f.join(" / ");
    };
    const QString programBefore = programRows();
    const FreeTextSettings settings{"HOUSE", "STN1"};
    const auto shown = [](const FreeTextScreen& s) {
        return QStringList{s.txtBCompany, s.txtPDesc, s.cboPType, s.txtPVTot}.join(" | ");
    };

    struct Case {
        const char* routine;
        std::function<QString()> run;
        QString expected;
    };
    const Case cases[] = {
        {"FindFreeTextCustomer",
         [&] {
             FreeTextScreen s;
             s.txtBCustRef = "ACME";
             FreeTextState st;
             const FindResult r = FindFreeTextCustomer(d, settings, s, st);
             return QString(r.found ? "found " : "none ") + s.txtBCompany + " " + s.txtBContactName;
         },
         "found Other Ltd Other Contact"},
        {"DuplicateLastOrder",
         [&] {
             FreeTextScreen s;
             s.txtBCustRef = "ACME";
             FreeTextState st;
             return DuplicateLastOrder(d, LoadedFreeTextSettings(), s, st) == Duplicate::Duplicated ? shown(s) : QString("<none>");
         },
         "Other Ltd | Other sand | Other Pay | 17.50"},
        {"EnterTicket",
         [&] {
             FreeTextScreen s;
             s.txtBTicket = "501";
             FreeTextState st;
             return EnterTicket(d, settings, s, st) == TicketEntry::Loaded ? shown(s) : QString("<none>");
         },
         "Other Ltd | Other sand | Other Pay | 17.50"},
        {"CheckExchangeTicket",
         [&] {
             FreeTextScreen s;
             s.txtBExchSO = "501";
             return CheckExchangeTicket(d, s).found ? s.txtBSkip : QString("<none>");
         },
         "Other"},
        // A reference only the program's company knows is no customer here: no picker opens.
        {"PickCustomerOrder", [&] { return QString::number(PickCustomerOrder(d, "PROGONLY")); }, "-1"},
        {"CalcFreeTextTotals",
         [&] {
             FreeTextScreen s;
             s.txtPNTot = "100";
             s.cboVATCd = "T1";
             CalcFreeTextTotals(d, s);
             return s.txtPVTot + " " + s.txtGTotal;
         },
         "17.50 117.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ui::ScriptedModals none;
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_EQ(programRows(), programBefore);
}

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
