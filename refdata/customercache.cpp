/*
 * Holds one customer's Customers row in gCustomer and answers single-value customer look-ups, each
 * with bound parameters. A column table maps each Customers column to its Customer member.
 * ReadCustomer uses the table to read and trim a row, LoadCustomerRecord caches it, and
 * CustomerField reads the cache by column name. Balances move through AdjustCustomerBalance. A
 * save takes StoredOrderOwing before its writes and passes the result to FollowOrderBalance
 * afterwards, which adjusts by the difference.
 */
#include "refdata/customercache.h"

#include "core/globals.h"
#include "db/db.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <QComboBox>
#include <stdexcept>

using namespace core;

namespace refdata {

Customer gCustomer;

const core::RecordColumns<Customer>& CustomerColumns()
{
    // Built once, on the first call; each entry pairs a Customers column with the Customer member
    // it fills, and the other routines here walk it in this order.
    static const core::RecordColumns<Customer> columns = {
        {"CustomersNo", &Customer::customersNo},
        {"CuRef", &Customer::cuRef},
        {"Created", &Customer::created},
        {"Upd", &Customer::upd},
        {"AcType", &Customer::acType},
        {"PymType", &Customer::pymType},
        {"OnHold", &Customer::onHold},
        {"Bal", &Customer::bal},
        {"BContact", &Customer::bContact},
        {"BName", &Customer::bName},
        {"BPC", &Customer::bPC},
        {"BPCFind", &Customer::bPCFind},
        {"BA2Z", &Customer::bA2Z},
        {"BDist", &Customer::bDist},
        {"BAdr1", &Customer::bAdr1},
        {"BAdr2", &Customer::bAdr2},
        {"BAdr3", &Customer::bAdr3},
        {"BAdr", &Customer::bAdr},
        {"BTel", &Customer::bTel},
        {"BTelFind", &Customer::bTelFind},
        {"BMob", &Customer::bMob},
        {"BMobFind", &Customer::bMobFind},
        {"BFax", &Customer::bFax},
        {"BNotes", &Customer::bNotes},
        {"DDAdr", &Customer::dDAdr},
        {"CreditLimit", &Customer::creditLimit},
        {"DContact", &Customer::dContact},
        {"DName", &Customer::dName},
        {"DPC", &Customer::dPC},
        {"DA2Z", &Customer::dA2Z},
        {"DDist", &Customer::dDist},
        {"DAdr1", &Customer::dAdr1},
        {"DAdr2", &Customer::dAdr2},
        {"DAdr3", &Customer::dAdr3},
        {"DAdr", &Customer::dAdr},
        {"DTel", &Customer::dTel},
        {"DMob", &Customer::dMob},
        {"DFax", &Customer::dFax},
        {"SmLorry", &Customer::smLorry},
        {"LastSO", &Customer::lastSO},
        {"AcCustRef", &Customer::acCustRef},
        {"AcNomCode", &Customer::acNomCode},
        {"Account", &Customer::account},
        {"VATCode", &Customer::vatCode},
        {"PrBand", &Customer::prBand},
        {"DiffDel", &Customer::diffDel},
    };
    return columns;
}

const char* CustomerColumn(QString Customer::*field)
{
    // A linear search comparing member pointers; a field with no entry throws std::logic_error
    // rather than naming a wrong column.
    for (const auto& c : CustomerColumns())
        if (const auto* member = std::get_if<QString Customer::*>(&c.field); member && *member == field)
            return c.column;
    throw std::logic_error("a field of the customer cache without a column");
}

std::optional<Customer> ReadCustomer(db::Database& d, const QString& cuRef)
{
    const auto row = d.Row(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    if (!row)
        return std::nullopt;
    Customer c = core::ReadRecord(*row, CustomerColumns());
    // Every column whose member is a QString is trimmed, so the cache holds no padding that the
    // database returned.
    for (const auto& column : CustomerColumns())
        if (auto* member = std::get_if<QString Customer::*>(&column.field))
            c.*(*member) = vb::Trim(c.*(*member));
    return c;
}

bool LoadCustomerRecord(db::Database& d, const QString& cuRef)
{
    const auto c = ReadCustomer(d, cuRef);
    // A miss resets the cache to an empty Customer, so no field of the customer cached before
    // survives.
    gCustomer = c.value_or(Customer());
    return c.has_value();
}

QString CustomerField(const QString& name)
{
    for (const auto& c : CustomerColumns())
        if (name == QLatin1String(c.column))
            return gCustomer.*std::get<QString Customer::*>(c.field);
    return name + QStringLiteral(" - Undefined");
}

bool GetCustomerAccount(db::Database& d, const QString& cuRef)
{
    return d.Value(QStringLiteral("SELECT Account FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)},
                   vb::Variant(false))
        .toBool();
}

int32_t GetCustomerNo(db::Database& d, const QString& cuRef)
{
    if (cuRef.isEmpty())
        return 0;
    return int32_t(d.Value(QStringLiteral("SELECT CustomersNo FROM Customers WHERE CuRef = ?"),
                           {vb::Variant(cuRef)}, vb::Variant(0))
                       .toLong());
}

double GetCustBal(db::Database& d, const QString& cuRef)
{
    if (cuRef.isEmpty())
        return 0;
    return d.Value(QStringLiteral("SELECT Bal FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)},
                   vb::Variant(0.0))
        .toDouble();
}

QString GetCustomerRef(db::Database& d, int32_t customersNo)
{
    if (customersNo <= 0)
        return QString();
    return d.Value(QStringLiteral("SELECT CuRef FROM Customers WHERE CustomersNo = ?"),
                   {vb::Variant(customersNo)}, vb::Variant(QString()))
        .toString();
}

void ListCustomerRefs(db::Database& d, QWidget*, QComboBox* combo, bool)
{
    combo->clear();
    auto rs = d.OpenRecordset(QStringLiteral("SELECT CuRef FROM Customers ORDER BY CuRef"));
    for (; !rs->Eof(); rs->MoveNext())
        combo->addItem((*rs)["CuRef"].toString());
}

void AdjustCustomerBalance(db::Database& d, const QString& cuRef, double amount)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT CustomersNo FROM Customers WHERE CuRef = ?"),
                              {vb::Variant(cuRef)});
    // No matching customer ends here; the update then targets the CustomersNo found, not the
    // reference.
    if (rs->Eof())
        return;
    // The addition happens in the database, so a change saved meanwhile by another station
    // is added to, not overwritten.
    d.Execute(QStringLiteral("UPDATE Customers SET Bal = Nz(Bal, 0) + ? WHERE CustomersNo = ?"),
              {vb::Variant(amount), (*rs)["CustomersNo"].Value()});
}

OrderOwing StoredOrderOwing(db::Database& d, int32_t soNo)
{
    const auto row = d.Row(QStringLiteral("SELECT CuRef FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    // An order with no row gives an empty reference and an amount of 0.
    if (!row)
        return {};
    OrderOwing owing;
    // A null or empty CuRef becomes "", so two orders without a customer compare as the same
    // customer.
    owing.cuRef = (*row)["CuRef"].isNullOrEmpty() ? QString() : (*row)["CuRef"].toString();
    owing.amount = OrderOwed(d, soNo);
    return owing;
}

void FollowOrderBalance(db::Database& d, int32_t soNo, const OrderOwing& before)
{
    const OrderOwing after = StoredOrderOwing(d, soNo);
    if (after.cuRef == before.cuRef) {
        // Same customer: only the net change moves the balance, rounded to two places; 100.00
        // before and 120.50 after add 20.50, and a change that rounds to 0 writes nothing.
        const double change = vb::Round(after.amount - before.amount, 2);
        if (change != 0)
            AdjustCustomerBalance(d, after.cuRef, change);
        return;
    }
    // Customer changed: with A owing 50 before and B owing 70 after, A gets -50 and B gets +70; a
    // zero share on either side adds nothing.
    if (before.amount != 0)
        AdjustCustomerBalance(d, before.cuRef, -before.amount);
    if (after.amount != 0)
        AdjustCustomerBalance(d, after.cuRef, after.amount);
}

} // namespace refdata
