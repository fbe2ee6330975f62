#include "maintenance/rebuilds.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "db/transaction.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <stdexcept>

using namespace core;

namespace maintenance {

namespace {

QString money(double v)
{
    return vb::Format(v, QStringLiteral("Currency"));
}

void writeFile(const QString& path, const QString& text)
{
    if (!vb::WriteTextFile(path, text))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

QString text(db::Recordset& rs, const char* column)
{
    const vb::Variant v = rs.Fields()[QString::fromLatin1(column)].Value();
    return v.isNull() ? QString() : v.toString();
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
        const double current = vb::Val(text(*customers, "Bal"));
        double total = 0, paid = 0;
        QStringList tickets;
        auto orders = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CuRef = ? AND (PmtStatus <> 25 AND "
                                                     "PmtStatus <> 10 AND PmtStatus <> 20)"),
                                      {cuRef});
        for (; !orders->Eof(); orders->MoveNext()) {
            const int32_t soNo = int32_t(orders->Fields()[QStringLiteral("SoNo")].toLong());
            total += refdata::GetOrderTotals(d, soNo, true);
            paid += orders->Fields()[QStringLiteral("PaidAmt")].toDouble(); // Null counts as nothing paid
            tickets << QString::number(soNo);
        }
        orders->Close();
        const double outstanding = total - paid;
        const double balance = outstanding < 0 ? 0.0 : outstanding;
        if (total + paid + outstanding + balance != 0) {
            out += (balance != current ? QStringLiteral("* ") : QStringLiteral("  ")) + PadRight(cuRef, 10) +
                   QLatin1Char(' ') + PadRight(text(*customers, "BName"), 50);
            for (double v : {current, total, paid, outstanding, balance})
                out += QLatin1Char(' ') + PadLeft(money(v), 10);
            out += QLatin1Char(' ') + tickets.join(QStringLiteral(", ")) + QLatin1Char('\n');
        }
        if (!dummyRun) {
            customers->Edit();
            customers->Fields()[QStringLiteral("Bal")] = vb::Variant(balance);
            customers->Update();
        }
    }
    customers->Close();
    const QString path = ProgramFolder() + QStringLiteral("cust_bal.txt");
    writeFile(path, out);
    tx.Commit();
    OpenInNotepad(path);
}

void RebuildPrevAddresses(db::Database& d)
{
    QString log;
    db::Transaction tx(d);
    auto customers = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers ORDER BY CuRef"));
    for (; !customers->Eof(); customers->MoveNext()) {
        const QString cuRef = text(*customers, "CuRef");
        log += QStringLiteral("Processing Customer - ") + cuRef + QStringLiteral(":\n");
        auto orders = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CuRef = ?"), {cuRef});
        if (orders->Eof())
            log += QStringLiteral("No Tickets!\n");
        for (; !orders->Eof(); orders->MoveNext()) {
            const QString soNo = text(*orders, "SoNo");
            const bool own = orders->Fields()[QStringLiteral("DDAdr")].toBool();
            const char* const cols[] = {"Contact", "Name", "Adr", "Pc", "Tel", "Fax", "Mob"};
            QStringList v;
            for (const char* c : cols)
                v << text(*orders, QByteArray(own ? "D" : "B").append(c).constData());
            const QStringList parts = (QString(v[2]).replace(QStringLiteral(", "), QStringLiteral(",")) +
                                       QString(11, QLatin1Char(',')))
                                          .split(QLatin1Char(','));
            const QString ln1 = parts[0], ln2 = parts[1], ln3 = parts[2];
            auto prev = d.OpenRecordset(QStringLiteral("SELECT * FROM PrevAddr WHERE CuRef = ? AND "
                                                       "UCase(AddressLn1) = ?"),
                                        {cuRef, ln1.toUpper()});
            if (!prev->Eof()) {
                log += QStringLiteral("Ticket: ") + soNo + QStringLiteral(" Address already present\n");
            } else {
                prev->AddNew();
                // Each value as long as its column holds.
                auto set = [&](const char* column, const QString& value) {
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
