/*
 * Tests for the customer-reference fix on both backends: the dialog run in its space-removal mode
 * (1) and its house-reference mode (2), the SpaceAfterNumber helper, and the routines the fix
 * writes through. The fixture seeds Customers, So and Inv_Hdr rows with small helpers. It sets the
 * global fix mode, builds frmFix_01, clicks cmdOK and returns the text of txtLog, so each test
 * seeds rows, calls run and then reads the tables back. The last test refuses the update of one
 * row late in each routine and expects the throw to leave every row as it was.
 */
#include "maintenance/frmFix_01.h"
#include "maintenance/repairs.h"

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "vb/vb.h"

#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>

using namespace core;
using maintenance::frmFix_01;

namespace {

class FixRefTest : public testsupport::CompanyTest {
protected:
    // Inserts one customer and returns Max(CustomersNo), which the tests take as the number of the
    // row just inserted. AcType defaults to "T" and CustomerRef to empty.
    int32_t customer(const QString& cuRef, const QString& adr = QString(), const QString& acType = "T",
                     const QString& acRef = QString())
    {
        db().Execute("INSERT INTO Customers (CuRef, BAdr, AcType, CustomerRef) VALUES (?, ?, ?, ?)",
                     {cuRef, adr, acType, acRef});
        return int32_t(scalar("SELECT Max(CustomersNo) FROM Customers").toLong());
    }
    // The same reference goes into both CuRef and CustRef, so orderRefs can show that the fix
    // moves both fields.
    void order(int soNo, const QString& ref) { db().Execute("INSERT INTO So (SoNo, CuRef, CustRef) VALUES (?, ?, ?)", {soNo, ref, ref}); }
    void invoice(const QString& ref) { db().Execute("INSERT INTO Inv_Hdr (ACRef) VALUES (?)", {ref}); }
    QString ref(int32_t no) { return scalar("SELECT CuRef FROM Customers WHERE CustomersNo = ?", {no}).toString(); }
    QStringList orderRefs(int soNo)
    {
        auto rs = db().OpenRecordset("SELECT CuRef, CustRef FROM So WHERE SoNo = ?", {soNo});
        // Reads only the first row of the order and returns {CuRef, CustRef} in that order.
        return {rs->Fields()["CuRef"].toString(), rs->Fields()["CustRef"].toString()};
    }
    long invoices(const QString& ref) { return count("Inv_Hdr", "ACRef = ?", {ref}); }
    // The dialog in a mode, run as the user runs it.
    QString run(int mode)
    {
        // The mode reaches the form only through the global gFixMode, so it is set before the form
        // is built.
        maintenance::gFixMode = int16_t(mode);
        frmFix_01 form;
        testsupport::click(&form, "cmdOK");
        return form.findChild<QPlainTextEdit*>("txtLog")->toPlainText();
    }
};

using FixRefTestBoth = testsupport::OnBothBackends<FixRefTest>;
CV_BOTH_BACKENDS(FixRefTestBoth);

TEST_P(FixRefTestBoth, SpaceAfterNumber)
{
    struct Case {
        const char *in, *out;
    };
    // Only a leading run of digits, '-' and '/' followed at once by text gets a space, as in
    // "12-14/2Oak" to "12-14/2 Oak". Text that is already spaced, starts with a letter, is all
    // digits or is empty comes back unchanged, and so does "-A", whose leading '-' has no digit.
    for (const Case c : {Case{"12High", "12 High"}, Case{"12-14/2Oak", "12-14/2 Oak"}, Case{"12 High", "12 High"},
                         Case{"High 12", "High 12"}, Case{"1234", "1234"}, Case{"", ""}, Case{"-A", "-A"}})
        EXPECT_EQ(maintenance::SpaceAfterNumber(c.in), c.out) << c.in;
}

// House references become references from the billing address; the customer's orders and
// invoices follow in the same step; a reference held by another customer is never given.
TEST_P(FixRefTestBoth, HouseReferencesReplacedWithOrdersAndInvoicesMovingAlong)
{
    // "12 High Street, Town" gives "12 HIGH ST". "12 High Stores" would give the same, so the
    // second customer gets "12 HIGH SA" and a "Dup" mark in the log.
    const int32_t a = customer("H_1", "12 High Street, Town");
    const int32_t b = customer("H_2", "12 High Stores");
    const int32_t c = customer("7ELM", "7 Elm Rd");
    const int32_t d = customer("5ASH", "5 Ash Rd");
    // This customer holds "5 ASH", so customer d, whose cleaned reference would be the same, keeps
    // "5ASH".
    customer("5 ASH", "elsewhere");
    order(1, "H_1");
    order(2, "H_2");
    order(3, "7ELM");
    // Orders and invoices whose reference names no customer are still cleaned, in their own
    // passes: "9oak" becomes "9 OAK" and "abc" becomes "ABC".
    order(4, "9oak"); // of no customer
    invoice("H_1");
    // The lower-case "h_1" still belongs to customer a, so it moves with that customer and the
    // count under "12 HIGH ST" is 2.
    invoice("h_1");
    invoice("abc"); // of no customer

    const QString log = run(2);

    EXPECT_EQ(ref(a), "12 HIGH ST");
    EXPECT_EQ(ref(b), "12 HIGH SA");
    EXPECT_EQ(orderRefs(1), QStringList({"12 HIGH ST", "12 HIGH ST"}));
    EXPECT_EQ(orderRefs(2), QStringList({"12 HIGH SA", "12 HIGH SA"}));
    EXPECT_EQ(invoices("12 HIGH ST"), 2) << "both invoices of the customer, whatever their letter case";
    EXPECT_EQ(ref(c), "7 ELM");
    EXPECT_EQ(orderRefs(3), QStringList({"7 ELM", "7 ELM"}));
    EXPECT_EQ(ref(d), "5ASH") << "5 ASH is another customer's";
    EXPECT_EQ(orderRefs(4)[0], "9 OAK");
    EXPECT_EQ(invoices("ABC"), 1);
    EXPECT_EQ(count("So", "CuRef LIKE 'H_*'"), 0);

    // The log file is in the company folder. value_or makes a missing file fail the checks below
    // with a readable text rather than an empty one.
    const QString file = vb::ReadTextFile(co->folder() + "FixLog.txt").value_or("<missing>");
    EXPECT_TRUE(file.startsWith("Customer A/C Ref Fix: ")) << file.toStdString();
    for (const QString& l : {QString("\n1. %1, H_1, 12 HIGH ST     SO: H_1 -> 12 HIGH ST\n").arg(a),
                             QString("\n2. %1, H_2, 12 HIGH SA Dup SO: H_2 -> 12 HIGH SA\n").arg(b),
                             QString("\n") + QString(80, '-') + "\nCustomers Table, A/C Refrences:\n",
                             QString("\n7ELM => 7 ELM\n"), QString("\n5ASH kept: 5 ASH belongs to another customer\n"),
                             QString("\nSO Table, A/C Refrences:\n9oak => 9 OAK\n"),
                             QString("\nInv_Hdr Table, A/C Refrences:\nabc => ABC\n")})
        EXPECT_TRUE(file.contains(l)) << l.toStdString() << "\n" << file.toStdString();
    // The dialog's log is shown newest first, so the last pass, Inv_Hdr, is at the top, with its
    // line above its heading, the reverse of the file's order.
    EXPECT_TRUE(log.startsWith("abc => ABC\nInv_Hdr Table, A/C Refrences:\n")) << "newest first: " << log.toStdString();
}

TEST_P(FixRefTestBoth, SpacesRemovedKeepingLinks)
{
    // In mode 1 an empty AcType becomes "T", or "H" for a customer whose reference starts with
    // "H_", and CustomerRef is cleaned as well: "ac 1" becomes "AC1".
    const int32_t a = customer("X Y", "", "", "ac 1");
    const int32_t b = customer("A B", "", "T");
    customer("AB", "", "T");
    const int32_t h = customer("H_5", "", "", "HOUSE");
    // A customer whose reference is already clean is left as it is.
    const int32_t same = customer("SAME", "", "T", "SAME");
    order(1, "X Y");
    order(2, "A B");
    order(3, "o r"); // of no customer
    invoice("x y");

    const QString log = run(1);

    EXPECT_EQ(ref(a), "XY");
    EXPECT_EQ(scalar("SELECT CustomerRef FROM Customers WHERE CustomersNo = ?", {a}).toString(), "AC1");
    EXPECT_EQ(scalar("SELECT AcType FROM Customers WHERE CustomersNo = ?", {a}).toString(), "T");
    EXPECT_EQ(scalar("SELECT AcType FROM Customers WHERE CustomersNo = ?", {h}).toString(), "H");
    EXPECT_EQ(orderRefs(1), QStringList({"XY", "XY"}));
    EXPECT_EQ(invoices("XY"), 1);
    EXPECT_EQ(ref(b), "A B") << "AB is another customer's";
    EXPECT_EQ(orderRefs(2), QStringList({"A B", "A B"})) << "its orders stay with it";
    EXPECT_TRUE(log.contains("A B kept: AB belongs to another customer")) << log.toStdString();
    EXPECT_EQ(orderRefs(3)[0], "OR");
    EXPECT_EQ(ref(same), "SAME");
}

// Each of the fix's writes is whole or none: a customer's reference with its orders and invoices,
// a customer of the space removal, a pass over the orders of no customer. A row refused part way
// leaves every row as it was.
TEST_P(FixRefTestBoth, AWriteRefusedPartWayLeavesEveryRowAsItWas)
{
    const int32_t a = customer("X Y", "", "", "ac 1");
    order(1, "X Y");
    order(2, "o r"); // of no customer
    order(3, "p q"); // of no customer
    invoice("X Y");
    // A snapshot of every row of the three tables as one string, so one comparison covers all of
    // them.
    const auto rows = [this] {
        QStringList seen;
        for (auto rs = db().OpenRecordset("SELECT CuRef, CustomerRef, AcType FROM Customers ORDER BY CustomersNo"); !rs->Eof();
             rs->MoveNext())
            seen << (*rs)["CuRef"].toString() + ":" + (*rs)["CustomerRef"].toString() + ":" + (*rs)["AcType"].toString();
        for (auto rs = db().OpenRecordset("SELECT SoNo, CuRef, CustRef FROM So ORDER BY SoNo"); !rs->Eof(); rs->MoveNext())
            seen << (*rs)["SoNo"].toString() + ":" + (*rs)["CuRef"].toString() + ":" + (*rs)["CustRef"].toString();
        for (auto rs = db().OpenRecordset("SELECT ACRef FROM Inv_Hdr ORDER BY ACRef"); !rs->Eof(); rs->MoveNext())
            seen << (*rs)["ACRef"].toString();
        return seen.join(" | ").toStdString();
    };
    // Returns nullopt when the reference is already clean, so the loose pass leaves that row
    // alone; for example, "o r" gives "OR", while "OR" gives nullopt.
    const auto clean = [](const QString& ref) -> std::optional<QString> {
        const QString c = QString(ref).remove(' ').toUpper();
        return c == ref ? std::nullopt : std::optional(c);
    };
    struct Case {
        const char* routine;
        const char* table; // the table whose row is refused
        const char* refused; // which row
        std::function<void()> run;
    };
    // Each case refuses a row that the routine writes after at least one other row: the invoice
    // after the customer and its orders, order 1 in the full rewrite, and order 3 after order 2 in
    // the loose pass. The earlier writes must then be undone with it.
    const Case cases[] = {
        {"MoveCustomerRef", "Inv_Hdr", "OLD.\"ACRef\" = 'X Y'", [&] { maintenance::MoveCustomerRef(db(), a, "X Y", "XY"); }},
        {"RewriteCustomerRefs", "SO", "OLD.\"SoNo\" = 1", [&] { maintenance::RewriteCustomerRefs(db(), a, "X Y", "XY", "AC1", "T"); }},
        {"RewriteLooseRefs", "SO", "OLD.\"SoNo\" = 3",
         [&] { maintenance::RewriteLooseRefs(db(), {"SELECT SoNo, CuRef FROM So ORDER BY SoNo", "CuRef", "SoNo", clean, {}, {}}); }},
    };
    const std::string before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        refuseUpdates(c.table, "", c.refused);
        EXPECT_ANY_THROW(c.run());
        // Every case is compared with the single snapshot taken before the loop.
        EXPECT_EQ(rows(), before);
    }
}

} // namespace
