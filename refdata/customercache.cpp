#include "refdata/customercache.h"

#include "core/globals.h"
#include "db/db.h"
#include "vb/vb.h"

#include <QComboBox>

std::array<QString, kCustRecSize> gCustRec;

const std::array<const char*, 46>& CustomerCacheColumns()
{
    static const std::array<const char*, 46> columns = {
        "CustomersNo", "CuRef", "Created", "Upd", "AcType", "PymType", "OnHold", "Bal",
        "BContact", "BName", "BPC", "BPCFind", "BA2Z", "BDist", "BAdr1", "BAdr2",
        "BAdr3", "BAdr", "BTel", "BTelFind", "BMob", "BMobFind", "BFax", "BNotes",
        "DDAdr", "CreditLimit", "DContact", "DName", "DPC", "DA2Z", "DDist", "DAdr1",
        "DAdr2", "DAdr3", "DAdr", "DTel", "DMob", "DFax", "SmLorry", "LastSO",
        "AcCustRef", "AcNomCode", "Account", "VATCode", "PrBand", "DiffDel",
    };
    return columns;
}

bool LoadCustomerRecord(const QString& cuRef)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    gCustRec.fill(QString());
    if (rs->Eof())
        return false;
    const auto& columns = CustomerCacheColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        gCustRec[i] = vb::Trim((*rs)[QLatin1String(columns[i])].toString());
    return true;
}

QString CustomerField(const QString& name)
{
    const auto& columns = CustomerCacheColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (name == QLatin1String(columns[i]))
            return gCustRec[i];
    }
    return name + QStringLiteral(" - Undefined");
}

bool GetCustomerAccount(const QString& cuRef)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT Account FROM Customers WHERE CuRef = ?"),
                                 {vb::Variant(cuRef)});
    return !rs->Eof() && (*rs)["Account"].toBool();
}

int32_t GetCustomerNo(const QString& cuRef)
{
    if (cuRef.isEmpty())
        return 0;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE CuRef = ?"),
                                 {vb::Variant(cuRef)});
    return rs->Eof() ? 0 : int32_t((*rs)["CustomersNo"].toLong());
}

double GetCustBal(const QString& cuRef)
{
    if (cuRef.isEmpty())
        return 0;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT Bal FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    return rs->Eof() ? 0 : (*rs)["Bal"].toDouble();
}

QString GetCustomerRef(int32_t customersNo)
{
    if (customersNo <= 0)
        return QString();
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE CustomersNo = ?"),
                                 {vb::Variant(customersNo)});
    return rs->Eof() ? QString() : (*rs)["CuRef"].toString();
}

void ListCustomerRefs(QWidget*, QComboBox* combo, bool)
{
    combo->clear();
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CuRef FROM Customers ORDER BY CuRef"));
    for (; !rs->Eof(); rs->MoveNext())
        combo->addItem((*rs)["CuRef"].toString());
}

void AdjustCustomerBalance(const QString& cuRef, double amount)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT CustomersNo FROM Customers WHERE CuRef = ?"),
                                 {vb::Variant(cuRef)});
    if (rs->Eof())
        return;
    // The addition happens in the database, so a change saved meanwhile by another station
    // is added to, not overwritten.
    gDB->Execute(QStringLiteral("UPDATE Customers SET Bal = Nz(Bal, 0) + ? WHERE CustomersNo = ?"),
                 {vb::Variant(amount), (*rs)["CustomersNo"].Value()});
}
