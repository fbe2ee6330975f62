/*
 * Rebuilds customer balances and the previous-address list from what the orders and weighbridge
 * tickets hold. bookedBalance works out one customer's balance in pence from So and Tipping;
 * RecalcBalances reports it for every customer and may store it, while StoreBookedBalances only
 * stores it. RebuildPrevAddresses walks each customer's orders and adds the PrevAddr rows not held
 * yet. Each opens its transaction before reading and writes its report file before committing, so
 * a file that cannot be written throws before the commit; the file is opened in the editor only
 * after it.
 */
#include "maintenance/rebuilds.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/text.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "db/transaction.h"
#include "refdata/paidstate.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <stdexcept>

using namespace core;

namespace maintenance {

namespace {

// Callers pass pence divided by 100, so an amount of 2000 pence is shown as 20 pounds.
QString money(double v)
{
    return vb::Format(v, QStringLiteral("Currency"));
}

// A failed write becomes an exception, which leaves the caller before its tx.Commit.
void writeFile(const QString& path, const QString& text)
{
    if (!vb::WriteTextFile(path, text))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

// Null reads as the empty string, so a Null CuRef is skipped just like an empty one.
QString text(db::Recordset& rs, const char* column)
{
    const vb::Variant v = rs.Fields()[QString::fromLatin1(column)].Value();
    return v.isNull() ? QString() : v.toString();
}

} // namespace

namespace {

// A customer's balance as the saves book it, in pence: each order by what it owes
// (refdata::OrderOwed), each weighbridge ticket the customer is the partner of by its charges.
// value and paid cover the orders still owing something or open, and the tickets.
struct BookedBalance {
    int64_t value = 0;
    int64_t paid = 0;
    int64_t balance = 0;
    QStringList tickets;
};

// A Null status is not open; any other status is open unless it is written off, part written off
// or paid.
bool openStatus(const vb::Variant& status)
{
    if (status.isNull())
        return false;
    const int code = int(status.toLong());
    return code != refdata::kPmtWrittenOff && code != refdata::kPmtPartWrittenOff && code != refdata::kPmtPaid;
}

BookedBalance bookedBalance(db::Database& d, const QString& cuRef)
{
    BookedBalance b;
    std::vector<std::pair<int32_t, vb::Variant>> orders;
    // The orders are gathered before any is priced, so OrderOwed and GetOrderTotals run their own
    // queries on d outside the ReadRows callback.
    d.ReadRows(QStringLiteral("SELECT SoNo, PmtStatus FROM So WHERE CuRef = ? ORDER BY SoNo"), {cuRef},
               [&](const db::RowView& r) { orders.emplace_back(int32_t(r.Long(0)), r.Value(1)); });
    for (const auto& [soNo, status] : orders) {
        const int64_t owed = refdata::PenceOf(refdata::OrderOwed(d, soNo));
        // An order owing nothing with a closed status is left out. Example: worth 12000 pence and
        // owing 2000, it adds value 12000, paid 10000 and balance 2000; an overpaid one owing -500
        // adds paid value+500 and balance -500.
        if (owed == 0 && !openStatus(status))
            continue;
        const int64_t value = refdata::PenceOf(refdata::GetOrderTotals(d, soNo, true));
        b.value += value;
        b.paid += value - owed;
        b.balance += owed;
        b.tickets << QString::number(soNo);
    }
    // A weighbridge ticket puts its charges on its partner when saved and takes them off when
    // deleted; invoicing and payments leave them.
    d.ReadRows(QStringLiteral("SELECT ID, TChrg, DChrg, VATAmt FROM Tipping WHERE PType = 'C' AND PartnerRef = ? ORDER BY ID"),
               {cuRef}, [&](const db::RowView& r) {
                   // Charges are TChrg, DChrg and VATAmt summed, then turned to pence. They add to
                   // value and balance but never to paid; a ticket with no charges is neither
                   // counted nor listed.
                   const int64_t charges = refdata::PenceOf(r.Number(1) + r.Number(2) + r.Number(3));
                   if (charges == 0)
                       return;
                   b.value += charges;
                   b.balance += charges;
                   b.tickets << QStringLiteral("WB") + QString::number(r.Long(0));
               });
    return b;
}

} // namespace

void RecalcBalances(db::Database& d, bool dummyRun)
{
    QString out;
    if (dummyRun)
        out += QStringLiteral("## Dummy Mode - No records have been updated ##\n"
                              "In real mode, records marked with a * will be updated with the New Balance\n\n");
    out += QStringLiteral("  ") + PadRight(QStringLiteral("Cust Ref"), 10) + QLatin1Char(' ') +
           PadRight(QStringLiteral("Company"), 50);
    for (const char* h : {"Cur. Bal", "T Ord V NP", "T Paid", "Outs'g", "New Bal"})
        out += QLatin1Char(' ') + PadLeft(QString::fromLatin1(h), 10);
    out += QStringLiteral(" Tickets\n") + QString(134, QLatin1Char('-')) + QLatin1Char('\n');

    db::Transaction tx(d);
    auto customers = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers ORDER BY CuRef"));
    for (; !customers->Eof(); customers->MoveNext()) {
        const QString cuRef = text(*customers, "CuRef");
        if (cuRef.isEmpty())
            continue;
        // Compared in pence: a balance kept by many additions is equal to the penny, not to the bit.
        const int64_t current = refdata::PenceOf(customers->Fields()[QStringLiteral("Bal")].toDouble());
        const BookedBalance b = bookedBalance(d, cuRef);
        const bool changed = b.balance != current;
        // A customer whose three amounts are all zero is left out of the report, yet is still
        // stored when Bal was not zero, since changed compares against the current balance.
        if (b.value != 0 || b.paid != 0 || b.balance != 0) {
            out += (changed ? QStringLiteral("* ") : QStringLiteral("  ")) + PadRight(cuRef, 10) + QLatin1Char(' ') +
                   PadRight(text(*customers, "BName"), 50);
            // Both Outs'g and New Bal show the booked balance.
            for (int64_t v : {current, b.value, b.paid, b.balance, b.balance})
                out += QLatin1Char(' ') + PadLeft(money(double(v) / 100.0), 10);
            out += QLatin1Char(' ') + b.tickets.join(QStringLiteral(", ")) + QLatin1Char('\n');
        }
        // Only a real run writes, and only to customers whose balance differs in pence, so a rerun
        // with nothing changed edits no row.
        if (!dummyRun && changed) {
            customers->Edit();
            customers->Fields()[QStringLiteral("Bal")] = vb::Variant(double(b.balance) / 100.0);
            customers->Update();
        }
    }
    customers->Close();
    const QString path = ProgramFolder() + QStringLiteral("cust_bal.txt");
    writeFile(path, out);
    tx.Commit();
    OpenInNotepad(path);
}

// Uses the same comparison as RecalcBalances without the report: a customer is edited only when
// the booked balance in pence differs from Bal.
void StoreBookedBalances(db::Database& d)
{
    db::Transaction tx(d);
    auto customers = d.OpenRecordset(QStringLiteral("SELECT CuRef, Bal FROM Customers ORDER BY CuRef"));
    for (; !customers->Eof(); customers->MoveNext()) {
        const QString cuRef = text(*customers, "CuRef");
        if (cuRef.isEmpty())
            continue;
        const int64_t balance = bookedBalance(d, cuRef).balance;
        if (balance == refdata::PenceOf(customers->Fields()[QStringLiteral("Bal")].toDouble()))
            continue;
        customers->Edit();
        customers->Fields()[QStringLiteral("Bal")] = vb::Variant(double(balance) / 100.0);
        customers->Update();
    }
    customers->Close();
    tx.Commit();
}

void RebuildPrevAddresses(db::Database& d)
{
    QString log;
    db::Transaction tx(d);
    auto customers = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers ORDER BY CuRef"));
    // Unlike the balance rebuilds, a customer with an empty CuRef is not skipped: its orders are
    // looked up with an empty reference.
    for (; !customers->Eof(); customers->MoveNext()) {
        const QString cuRef = text(*customers, "CuRef");
        log += QStringLiteral("Processing Customer - ") + cuRef + QStringLiteral(":\n");
        auto orders = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CuRef = ?"), {cuRef});
        if (orders->Eof())
            log += QStringLiteral("No Tickets!\n");
        for (; !orders->Eof(); orders->MoveNext()) {
            const QString soNo = text(*orders, "SoNo");
            // DDAdr picks the D-prefixed columns (such as DAdr) over the B-prefixed ones; v keeps
            // the order of cols, so v[2] is the address and v[3] the post code.
            const bool own = orders->Fields()[QStringLiteral("DDAdr")].toBool();
            const char* const cols[] = {"Contact", "Name", "Adr", "Pc", "Tel", "Fax", "Mob"};
            QStringList v;
            for (const char* c : cols)
                v << text(*orders, QByteArray(own ? "D" : "B").append(c).constData());
            // The order's address on the three lines the order forms show it on: nothing dropped.
            const auto lines = customers::SplitAddress(v[2]);
            // The result of SplitAddress is indexed 0 to 2, so it must give at least three lines.
            const QString ln1 = lines[0], ln2 = lines[1], ln3 = lines[2];
            // Only the first line is matched, upper-cased on both sides, so an order whose first
            // line equals a stored one in any case counts as present even when its other lines
            // differ.
            auto prev = d.OpenRecordset(QStringLiteral("SELECT * FROM PrevAddr WHERE CuRef = ? AND "
                                                       "UCase(AddressLn1) = ?"),
                                        {cuRef, ln1.toUpper()});
            if (!prev->Eof()) {
                log += QStringLiteral("Ticket: ") + soNo + QStringLiteral(" Address already present\n");
            } else {
                prev->AddNew();
                // Each value as long as its column holds.
                auto set = [&](const char* column, const QString& value) {
                    // For example, with a Size of 30, a 40-character line keeps its first 30
                    // characters instead of being refused.
                    db::Field& f = prev->Fields()[QString::fromLatin1(column)];
                    f = vb::Variant(value.left(f.Size()));
                };
                set("CuRef", cuRef);
                set("Contact", v[0]);
                set("Company", v[1]);
                set("AddressLn1", ln1);
                set("AddressLn2", ln2);
                set("AddressLn3", ln3);
                set("PostCode", v[3]);
                set("Telephone", v[4]);
                set("Fax", v[5]);
                set("Mobile", v[6]);
                prev->Update();
                log += QStringLiteral("Ticket: ") + soNo + QStringLiteral(" Address Saved: ") + ln1 +
                       QStringLiteral(", ") + ln2 + QLatin1Char('\n');
            }
            prev->Close();
        }
        orders->Close();
    }
    customers->Close();
    const QString path = ProgramFolder() + QStringLiteral("pa.txt");
    writeFile(path, log);
    tx.Commit();
    OpenInNotepad(path);
}

} // namespace maintenance
