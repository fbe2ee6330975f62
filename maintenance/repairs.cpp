/*
 * Repairs customer and order data in one company database. RepairCustomers runs its steps in a
 * fixed order: it deletes customers with no billing address, then duplicate customers, then fixes
 * apostrophes in SO and Customers, and last links the "H_" orders. Each deletion first passes
 * through HasOrders and then a Yes answer from agree. Whenever a customer's CuRef changes
 * (MoveCustomerRef, LinkHouseOrders), the same statements also rewrite So.CuRef, So.CustRef and
 * Inv_Hdr.ACRef inside the caller's transaction.
 */
#include "maintenance/repairs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "db/transaction.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QDateTime>

using namespace core;

namespace maintenance {

namespace {

QString text(db::Recordset& rs, const QString& column)
{
    // A null field reads as an empty string, so callers treat null and "" the same.
    const vb::Variant v = rs.Fields()[column].Value();
    return v.isNull() ? QString() : v.toString();
}

QString text(db::Recordset& rs, const char* column)
{
    return text(rs, QString::fromLatin1(column));
}

void setPanel(int panel, const QString& value)
{
    // The status panel is updated only when a kSetStatusPanel handler is registered; otherwise
    // nothing happens.
    if (auto set = core::Subsystems().Get(kSetStatusPanel))
        set(panel, value);
}

// Customers matching the condition that have no orders, by number.
QList<int32_t> deletable(db::Database& d, const QString& sql)
{
    QList<int32_t> out;
    auto rs = d.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        const int32_t no = int32_t(rs->Fields()[QStringLiteral("CustomersNo")].toLong());
        // A null CuRef reads as empty, so only the customer-number check in HasOrders applies to
        // it.
        if (!HasOrders(d, no, text(*rs, "CuRef")))
            out << no;
    }
    return out;
}

// Deletes the customers when agree answers Yes; how many went.
int deleteAfterAsking(db::Database& d, const QList<int32_t>& nos, const QString& question, const core::Ask& agree)
{
    // An empty list returns 0 without asking. The count fills %1 (3 gives "3 customer(s) ..."),
    // and No is the default button, so any answer but Yes deletes nothing.
    if (nos.isEmpty() || agree({question.arg(nos.size()), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, AppTitle()}) != ui::vbYes)
        return 0;
    int n = 0;
    // All deletions share one transaction, and only those DeleteCustomer reports as done are
    // counted.
    db::Transaction tx(d);
    for (int32_t no : nos)
        n += customers::DeleteCustomer(d, no) ? 1 : 0;
    tx.Commit();
    return n;
}

// The first apostrophe of each billing address becomes "~".
void repairApostrophes(db::Database& d, const QString& table, const QString& key)
{
    db::Transaction tx(d);
    // The "'" is passed as a parameter, so the quote never has to be escaped inside the SQL text.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT %1, BAdr FROM %2 WHERE Instr(BAdr, ?) > 0").arg(key, table),
                              {QStringLiteral("'")});
    for (; !rs->Eof(); rs->MoveNext()) {
        QString adr = text(*rs, "BAdr");
        // Only the first apostrophe changes: "O'Neil's" becomes "O~Neil's", and a second run would
        // then change the other one.
        adr[adr.indexOf(QLatin1Char('\''))] = QLatin1Char('~');
        rs->Edit();
        rs->Fields()[QStringLiteral("BAdr")] = vb::Variant(adr);
        rs->Update();
    }
    tx.Commit();
}

} // namespace

bool HasOrders(db::Database& d, int32_t customersNo, const QString& cuRef)
{
    if (customers::CustomerHasOrders(d, customersNo))
        return true;
    // An empty reference skips the So query, since it would match every order whose reference is
    // blank.
    return !cuRef.isEmpty() &&
           d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE CuRef = ? OR CustRef = ?"), {cuRef, cuRef}).toLong() > 0;
}

bool CustomerHoldsRef(db::Database& d, const QString& ref)
{
    return d.Value(QStringLiteral("SELECT Count(*) FROM Customers WHERE CuRef = ?"), {ref}).toLong() > 0;
}

bool MoveCustomerRef(db::Database& d, int32_t customersNo, const QString& oldRef, const QString& newRef)
{
    db::Transaction tx(d);
    // The check comes before any write, so returning false leaves nothing to undo.
    if (d.Value(QStringLiteral("SELECT Count(*) FROM Customers WHERE CuRef = ? AND CustomersNo <> ?"), {newRef, customersNo})
            .toLong() > 0)
        return false;
    d.Execute(QStringLiteral("UPDATE Customers SET CuRef = ? WHERE CustomersNo = ?"), {newRef, customersNo});
    // An empty oldRef would match every order and invoice with a blank reference, and an unchanged
    // one has nothing to move.
    if (!oldRef.isEmpty() && oldRef != newRef) {
        d.Execute(QStringLiteral("UPDATE So SET CuRef = ? WHERE CuRef = ?"), {newRef, oldRef});
        d.Execute(QStringLiteral("UPDATE So SET CustRef = ? WHERE CustRef = ?"), {newRef, oldRef});
        d.Execute(QStringLiteral("UPDATE Inv_Hdr SET ACRef = ? WHERE ACRef = ?"), {newRef, oldRef});
    }
    tx.Commit();
    return true;
}

bool RewriteCustomerRefs(db::Database& d, int32_t customersNo, const QString& oldCuRef, const QString& newCuRef,
                         const QString& acRef, const QString& acType)
{
    db::Transaction tx(d);
    // When the move fails, the function returns before CustomerRef and AcType are written.
    if (newCuRef != oldCuRef && !MoveCustomerRef(d, customersNo, oldCuRef, newCuRef))
        return false;
    d.Execute(QStringLiteral("UPDATE Customers SET CustomerRef = ?, AcType = ? WHERE CustomersNo = ?"),
              {acRef, acType, customersNo});
    tx.Commit();
    return true;
}

void RewriteLooseRefs(db::Database& d, const LooseRefPass& pass)
{
    auto rs = d.OpenRecordset(pass.sql);
    // No rows means started is never called and no transaction is opened.
    if (rs->Eof())
        return;
    if (pass.started)
        pass.started();
    db::Transaction tx(d);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString old = text(*rs, pass.refColumn);
        const std::optional<QString> now = pass.rewrite(old);
        // A reference that a customer still holds is skipped, because it must move only with that
        // customer through MoveCustomerRef.
        if (!now || CustomerHoldsRef(d, old))
            continue;
        rs->Edit();
        rs->Fields()[pass.refColumn] = vb::Variant(*now);
        rs->Update();
        if (pass.changed)
            pass.changed(pass.keyColumn.isEmpty() ? QString() : text(*rs, pass.keyColumn), old, *now);
    }
    tx.Commit();
}

int DeleteDuplicateCustomers(db::Database& d, const core::Ask& agree)
{
    QList<int32_t> dups;
    {
        auto rs = d.OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef, BAdr FROM Customers ORDER BY BAdr"));
        // "#" is a starting value that no uppercased address is expected to equal, so the first
        // row always begins a run.
        QString previous = QStringLiteral("#");
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString adr = text(*rs, "BAdr").toUpper();
            const int32_t no = int32_t(rs->Fields()[QStringLiteral("CustomersNo")].toLong());
            // Within a run of equal uppercased addresses the first row is kept. For "1 High St"
            // then "1 HIGH ST", only the second is collected, and only if it has no orders.
            if (adr == previous) {
                if (!HasOrders(d, no, text(*rs, "CuRef")))
                    dups << no;
            } else {
                previous = adr;
            }
        }
    }
    return deleteAfterAsking(d, dups,
                             QStringLiteral("%1 customer(s) repeat another customer's billing address and "
                                            "have no orders. Delete them?"),
                             agree);
}

core::Notice DuplicatesDeleted(int n)
{
    return {QStringLiteral("%1 duplicate Address(es) deleted from Customers").arg(n), ui::vbInformation | ui::vbOKOnly, AppTitle()};
}

HouseOrderCounts LinkHouseOrders(db::Database& d, const QString& houseAccount)
{
    HouseOrderCounts c;
    // One time stamp is shared by every customer written in this run.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    auto orders = d.OpenRecordset(
        QStringLiteral("SELECT * FROM So WHERE Left(CustRef, 2) = 'H_' AND BAdr <> '' ORDER BY SoNo"));
    for (; !orders->Eof(); orders->MoveNext()) {
        // Each order has its own transaction, so a failed order rolls back only its own changes,
        // including a customer NewCustomerNo made for it.
        db::Transaction tx(d);
        const QString adr = text(*orders, "BAdr");
        // The lowest-numbered customer whose uppercased address matches is used; 0 is the default
        // when none does.
        int32_t no = int32_t(d.Value(QStringLiteral("SELECT CustomersNo FROM Customers WHERE UCase(BAdr) = ? ORDER BY "
                                                    "CustomersNo"),
                                     {adr.toUpper()}, 0)
                                 .toLong());
        const bool found = no > 0;
        if (!found)
            no = customers::NewCustomerNo(d);
        // Customer 42 gives "H_42".
        const QString ref = QStringLiteral("H_") + QString::number(no);
        auto cust = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CustomersNo = ?"), {no});
        // A reference that does not fit, or that another customer holds, would break links.
        const bool fits = ref.size() <= cust->Fields()[QStringLiteral("CuRef")].Size();
        const bool taken =
            d.Value(QStringLiteral("SELECT Count(*) FROM Customers WHERE CuRef = ? AND CustomersNo <> ?"), {ref, no})
                .toLong() > 0;
        // An order that fails any of these checks is counted in errors and left unchanged.
        if (no < 1 || cust->Eof() || !fits || taken) {
            ++c.errors;
            continue; // the transaction rolls back a customer made for it
        }
        const QString old = text(*cust, "CuRef");
        cust->Edit();
        cust->Fields()[QStringLiteral("CustomerRef")] = vb::Variant(houseAccount);
        for (const char* col : {"BAdr", "BContact", "BFax", "BMob", "BMobFind", "BName", "BPc", "BPcFind", "BTel", "BTelFind"})
            cust->Fields()[QString::fromLatin1(col)] = orders->Fields()[QString::fromLatin1(col)].Value();
        cust->Fields()[QStringLiteral("CuRef")] = vb::Variant(ref);
        cust->Fields()[QStringLiteral("Upd")] = vb::Variant(stamp);
        cust->Update();
        // The customer's orders and invoices go with its new reference.
        if (!old.isEmpty() && old.compare(ref, Qt::CaseInsensitive) != 0) {
            d.Execute(QStringLiteral("UPDATE So SET CuRef = ? WHERE CuRef = ?"), {ref, old});
            d.Execute(QStringLiteral("UPDATE So SET CustRef = ? WHERE CustRef = ?"), {ref, old});
            d.Execute(QStringLiteral("UPDATE Inv_Hdr SET ACRef = ? WHERE ACRef = ?"), {ref, old});
        }
        orders->Edit();
        orders->Fields()[QStringLiteral("CustomersNo")] = vb::Variant(no);
        orders->Fields()[QStringLiteral("CustRef")] = vb::Variant(ref);
        orders->Update();
        tx.Commit();
        // A found customer counts as updated, a new one as created.
        ++(found ? c.updated : c.created);
        setPanel(3, text(*orders, "SoNo"));
        setPanel(4, QStringLiteral("N: %1 U: %2").arg(c.created).arg(c.updated));
        // Events are processed after each order so the status panels repaint during a long run.
        ui::DoEvents();
    }
    return c;
}

CustomerRepair RepairCustomers(db::Database& d, const QString& houseAccount, const core::Ask& agree)
{
    CustomerRepair r;
    // The count from this first deletion is not kept in the result; only duplicatesDeleted is
    // reported.
    deleteAfterAsking(d, deletable(d, QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE BAdr = '' OR BAdr Is Null")),
                      QStringLiteral("%1 customer(s) have no billing address and no orders. Delete them?"), agree);
    r.duplicatesDeleted = DeleteDuplicateCustomers(d, agree);
    repairApostrophes(d, QStringLiteral("SO"), QStringLiteral("SoNo"));
    repairApostrophes(d, QStringLiteral("Customers"), QStringLiteral("CustomersNo"));
    // Linking runs after the deletions, so customers deleted above are not matched by address.
    r.house = LinkHouseOrders(d, houseAccount);
    return r;
}

core::Notice CustomerRepairDone(const CustomerRepair& r)
{
    return {QStringLiteral("Procedure completed with %1 errors.").arg(r.house.errors), ui::vbInformation | ui::vbOKOnly, AppTitle()};
}

void FixOrderCustRefs(db::Database& d)
{
    db::Transaction tx(d);
    auto orders = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CustRef = '' OR CustRef Is Null ORDER BY SoNo"));
    for (; !orders->Eof(); orders->MoveNext()) {
        const vb::Variant ref = d.Value(QStringLiteral("SELECT CuRef FROM Customers WHERE CustomersNo = ?"),
                                        {int32_t(orders->Fields()[QStringLiteral("CustomersNo")].toLong())});
        // Orders whose customer lookup gives null or an empty reference keep their empty CustRef.
        if (ref.isNullOrEmpty() || ref.toString().isEmpty())
            continue;
        orders->Edit();
        orders->Fields()[QStringLiteral("CustRef")] = ref;
        orders->Update();
    }
    tx.Commit();
}

} // namespace maintenance
