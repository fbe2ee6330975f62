// The reference-data routines work in the company database they are given: a second company's
// rows are looked up, added up, cached and written, the program's company, holding rows of the
// same keys with other values, is neither read nor changed.
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/stock.h"
#include "refdata/totals.h"
#include "refdata/vat.h"

#include "refdata_company.h"
#include "shell/company.h"
#include "testsupport/backends.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDate>
#include <functional>

using namespace refdata;

namespace {

// seed is static and takes the database as an argument, so the same keys can be written both into
// the program's company (db()) and into a second one. n is 1 for the program and 2 for the other
// company, and every figure below is derived from it.
class RoutinesGivenDatabaseTest : public RefdataCompanyTest {
protected:
    // Skip type 4, lorry 2, waste 170904, payment type 4 and VAT code T1 renamed or repriced; a
    // customer ACME with order 501, delivered days ago, and invoice 7. The marks, the figures and
    // the dates tell the two companies apart.
    static void seed(db::Database& in, const QString& mark, int n)
    {
        // Desc takes the first five characters of the mark and VATCode the first two: "Other"
        // gives "Other" and "Ot", while "Program" gives "Progr" and "Pr". Stock is n + 4, which is
        // 6 in the second company.
        in.Execute("INSERT INTO Types (TypesNo, [Desc], Description, VATCode, Stock) VALUES (4, ?, ?, ?, ?)",
                   {mark.left(5), mark + " Skip", mark.left(2), n + 4});
        in.Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, ?)", {mark.toUpper()});
        // Haz is "N" in the program's company and "Y" in the other, so the GetWasteDesc case
        // expects the "Y" in front of "Other waste".
        in.Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170904', ?, ?)",
                   {mark + " waste", n == 1 ? "N" : "Y"});
        // These two rows are updated, not inserted, so the results rely on the company already
        // holding payment type 4 and VAT code T1. The rate, 17.5 against 20, is what shows which
        // company the VAT routines read.
        in.Execute("UPDATE PmtTypes SET [Desc] = ? WHERE PmtTypesNo = 4", {mark + " Pay"});
        in.Execute("UPDATE VAT SET VATRate = ? WHERE VATCode = 'T1'", {n == 1 ? 20.0 : 17.5});
        // In the second company ACME is number 12, an account customer with a balance of 20. In
        // the program's company it is number 11, not an account, with a balance of 10.
        in.Execute("INSERT INTO Customers (CustomersNo, CuRef, BName, Account, Bal) VALUES (?, 'ACME', ?, ?, ?)",
                   {10 + n, mark + " Ltd", n != 1, n * 10.0});
        // This customer's reference is the upper-cased mark, PROGRAM or OTHER, so looking up
        // PROGRAM in the second company must find nothing.
        in.Execute("INSERT INTO Customers (CustomersNo, CuRef) VALUES (?, ?)", {20 + n, mark.toUpper()});
        // Order 502 has status 15 and a delivery date two days back, written as dd/MM/yyyy text.
        // PaidAmt is 0, so the whole order total is owed.
        in.Execute("INSERT INTO So (SoNo, CuRef, Status, TypesNo, DDate, PaidAmt, PmtStatus) "
                   "VALUES (?, 'ACME', ?, 4, ?, 0, 0)",
                   {500 + n, n == 1 ? 25 : 15, QDate::currentDate().addDays(-n).toString("dd/MM/yyyy")});
        // Order 502 gets net 200 and VAT 20, so the totals case expects 200 without VAT and 220
        // with it, and OrderOwed expects 220.
        in.Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (?, 1, ?, ?)", {500 + n, n * 100.0, n * 10.0});
        // In the second company invoice 7 gets one item of 100 with VAT 10, which gives the
        // expected "1;110.00;100.00;10.00".
        in.Execute("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, Amount, VAT) VALUES (7, 1, ?, ?)", {n * 50.0, n * 5.0});
    }
};

using RoutinesGivenDatabaseTestBoth = testsupport::OnBothBackends<RoutinesGivenDatabaseTest>;
CV_BOTH_BACKENDS(RoutinesGivenDatabaseTestBoth);

TEST_P(RoutinesGivenDatabaseTestBoth, EveryReferenceRoutineWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db(), "Program", 1);
    seed(d, "Other", 2); // order 502, two days out
    // Reads the values that the writing routines (the balance adjustment and the skip recount)
    // could touch in the program's company. They are joined into one string, so a single
    // comparison after all the cases shows whether anything there moved.
    const auto programRows = [this] {
        QStringList f;
        for (const char* sql : {"SELECT Bal FROM Customers WHERE CuRef = 'ACME'", "SELECT Count(*) FROM Customers",
                                "SELECT InYard FROM Types WHERE TypesNo = 4", "SELECT OffRoad FROM Types WHERE TypesNo = 4",
                                "SELECT Count(*) FROM So"})
            f << db().Value(QString::fromLatin1(sql)).toString();
        return f.join(" / ");
    };
    const QString programBefore = programRows();
    // QString::number prints the shortest form, so 200.0 becomes "200" and 17.5 stays "17.5",
    // which is how the expected strings are written.
    const auto number = [](double v) { return QString::number(v); };

    struct Case {
        const char* routine;
        std::function<QString()> run; // what it gives, or what it stored
        QString expected;
    };
    // Several cases read state that their own first call has just loaded: VATRateOf reads what
    // LoadVATTable loaded, and CustomerField reads what LoadCustomerRecord loaded.
    // AdjustCustomerBalance starts from the balance of 20 that seed wrote.
    const Case cases[] = {
        {"GetTypeDesc", [&] { return GetTypeDesc(d, 4) + " | " + GetTypeDesc(d, 4, true); }, "Other | Other Skip"},
        {"GetTypeVATCode", [&] { return GetTypeVATCode(d, 4); }, "Ot"},
        {"GetTypeNo", [&] { return number(GetTypeNo(d, "Other")); }, "4"},
        {"FindTypeNo", [&] { return number(FindTypeNo(d, "Other")); }, "4"},
        {"GetLorryReg", [&] { return GetLorryReg(d, 2); }, "OTHER"},
        {"GetLorryNo", [&] { return number(GetLorryNo(d, "OTHER")); }, "2"},
        {"GetPmtTypeDesc", [&] { return GetPmtTypeDesc(d, 4); }, "Other Pay"},
        {"GetPmtTypeNo", [&] { return number(GetPmtTypeNo(d, "Other Pay")); }, "4"},
        {"GetOrderStatusName", [&] { return GetOrderStatusName(d, "O;DA;Given Delivered;CA;C;X", 502); }, "Given Delivered"},
        {"GetWasteDesc", [&] { return GetWasteDesc(d, "170904"); }, "YOther waste"},
        {"GetLastOrderNo", [&] { return GetLastOrderNo(d); }, "502"},
        {"DaysOut", [&] { return number(DaysOut(d, 502)); }, "2"},
        {"GetOrderTotals", [&] { return number(GetOrderTotals(d, 502, false)) + " " + number(GetOrderTotals(d, 502, true)); }, "200 220"},
        {"OrderOwed", [&] { return number(OrderOwed(d, 502)); }, "220"},
        {"GetInvoiceTotals", [&] { return GetInvoiceTotals(d, 7); }, "1;110.00;100.00;10.00"},
        {"GetVATRate", [&] { return number(GetVATRate(d, "T1")); }, "17.5"},
        {"LoadVATTable",
         [&] {
             // The expected 17.5, not the program's 20, shows that the table was filled from the
             // given database.
             LoadVATTable(d);
             return number(VATRateOf("T1"));
         },
         "17.5"},
        {"FillVATCombo",
         [&] {
             QComboBox codes, rates;
             FillVATCombo(d, &codes, "VATCode");
             FillVATCombo(d, &rates, "VATRate");
             // Row 1 of each combo is compared: the code box's entry text pairs the code with its
             // rate, and the rate box holds the rate alone.
             return shell::VatListEntryText(codes.model()->index(1, 0)) + " | " + rates.itemText(1);
         },
         "T1  17.5% | 17.5"},
        {"LoadCustomerRecord",
         [&] { return LoadCustomerRecord(d, "ACME") ? CustomerField("BName") + " " + CustomerField("CustomersNo") : QString("<none>"); },
         "Other Ltd 12"},
        {"LoadCustomerRecord of a reference only the program's company has",
         [&] { return LoadCustomerRecord(d, "PROGRAM") ? QString("found") : QString("none"); }, "none"},
        {"GetCustomerNo", [&] { return number(GetCustomerNo(d, "ACME")) + " " + number(GetCustomerNo(d, "PROGRAM")); }, "12 0"},
        {"GetCustomerAccount", [&] { return GetCustomerAccount(d, "ACME") ? QString("account") : QString("cash"); }, "account"},
        {"GetCustBal", [&] { return number(GetCustBal(d, "ACME")); }, "20"},
        {"GetCustomerRef", [&] { return GetCustomerRef(d, 22); }, "OTHER"},
        {"ListCustomerRefs",
         [&] {
             QComboBox combo;
             ListCustomerRefs(d, nullptr, &combo);
             QStringList refs;
             for (int i = 0; i < combo.count(); ++i)
                 refs << combo.itemText(i);
             return refs.join(",");
         },
         "ACME,OTHER"},
        {"AdjustCustomerBalance",
         [&] {
             AdjustCustomerBalance(d, "ACME", 2.5);
             return number(GetCustBal(d, "ACME"));
         },
         "22.5"},
        {"RecountSkips",
         [&] {
             // The second company's type 4 has a Stock of 6 and one order of that type with status
             // 15; after the recount the test expects 5 in the yard and 1 off road.
             RecountSkips(d);
             return d.Value("SELECT InYard FROM Types WHERE TypesNo = 4").toString() + " " +
                    d.Value("SELECT OffRoad FROM Types WHERE TypesNo = 4").toString();
         },
         "5 1"},
    };
    // SCOPED_TRACE names the routine in any failure, and comparing std::string values lets gtest
    // print both texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
    }
    EXPECT_EQ(programRows(), programBefore);
}

} // namespace
