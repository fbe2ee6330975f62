// A small company for the invoice runs: customers on account and not, the house customer, and
// orders with their price lines, put in directly as the order form would have saved them.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "invoicing/invoice.h"
#include "invoicing/runform.h"
#include "testsupport/company_test.h"
#include "vb/vb.h"

#include <QStringList>
#include <vector>

namespace invtest {

// One price line of an order; order() writes it to SOItems with an ItemNo taken from its place in
// NewOrder::lines, counting from 1.
struct Line {
    QString desc;
    vb::Variant net;
    vb::Variant vat;
};

// An order as order() saves it to So, always as active; tests set the first four fields in order
// and leave the rest at their defaults, and an empty custom is stored as Null rather than as an
// empty text.
struct NewOrder {
    QString cuRef;
    QString date;
    QString dDate;
    std::vector<Line> lines;
    QString dAdr = QString();
    QString custom = QString();
    bool paid = false;
    vb::Variant invNo = vb::Variant(0);
    QString bName = QString();
    QString bAdr = QString();
    QString bPc = QString();
};

// The time every run of the tests happens at: Tuesday 07/04/2026 10:15:30.
inline double RunTime() { return vb::DateTimeToSerial(QDateTime(QDate(2026, 4, 7), QTime(10, 15, 30))); }

class InvoicingTest : public testsupport::CompanyTest {
protected:
    explicit InvoicingTest(bool withDemoData = false) : CompanyTest(withDemoData) {}

    // The base set-up runs first because co->folder() needs the company it makes; the globals set
    // after it are process-wide, so a derived fixture that wants another house account sets
    // gDefNonAcCuRef after calling this.
    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gStationID = QStringLiteral("STN1");
        core::gDataDir = co->folder();
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
    }

    void customer(const QString& ref, bool account, const QString& name, const QString& adr, const QString& pc,
                  const vb::Variant& acCustRef)
    {
        // The reference goes in as both CuRef and CustomerRef, and account is stored as a Boolean
        // Variant.
        db().Execute(QStringLiteral("INSERT INTO Customers (CuRef, CustomerRef, Account, BName, BAdr, BPc, AcCustRef) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {ref, ref, vb::Variant(account), name, adr, pc, acCustRef});
    }

    // The order's ticket number.
    int order(const NewOrder& o)
    {
        db().Execute(QStringLiteral("INSERT INTO So (CuRef, [Date], DDate, BName, BAdr, BPc, DAdr, Custom, Paid, InvNo, Active) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                     {o.cuRef, o.date, o.dDate, o.bName, o.bAdr, o.bPc, o.dAdr,
                      o.custom.isEmpty() ? vb::Variant::null() : vb::Variant(o.custom), vb::Variant(o.paid), o.invNo});
        // The new order's number is read back as the highest SoNo, so this holds only while no
        // order with a higher number is already on file.
        const int soNo = int(scalar(QStringLiteral("SELECT Max(SoNo) FROM So")).toLong());
        // Items are numbered 1, 2, 3 in list order; an order with no lines gets no SOItems rows.
        int item = 0;
        for (const Line& l : o.lines)
            db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, Description, Net, VATAmt) VALUES (?, ?, ?, ?, ?)"),
                         {vb::Variant(soNo), vb::Variant(++item), l.desc, l.net, l.vat});
        return soNo;
    }

    invoicing::RunResult run(invoicing::GeneratorKind kind, const QString& from, const QString& to, bool dummy = false,
                             const QString& customer = QString(), bool excludePaid = false,
                             const QString& invDate = QStringLiteral("31/03/2026"))
    {
        invoicing::RunParams p;
        p.from = from;
        p.to = to;
        p.invoiceDate = invDate;
        p.customer = customer;
        p.excludePaid = excludePaid;
        p.dummy = dummy;
        // The clock is fixed at RunTime, so anything a run stamps with the time is the same on
        // every run.
        p.now = RunTime();
        return invoicing::Generate(invoicing::ProgramPlace(), kind, p);
    }

    // Rows of a query as "a|b|c" texts (Null shows as "<null>").
    QStringList rows(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        QStringList out;
        auto rs = db().OpenRecordset(sql, params);
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList cols;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const vb::Variant v = (*rs)[i].Value();
                // Null is spelled out so it differs from an empty text, which shows as nothing
                // between two bars.
                cols << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // Everything the runs may write, to show that a run wrote nothing.
    QStringList snapshot()
    {
        // Headers, lines, the orders' invoice marks, the next number and the save lock are each
        // read in a fixed order, so two snapshots compare row for row.
        return rows(QStringLiteral("SELECT * FROM Inv_Hdr ORDER BY InvoiceNumber"))
            + rows(QStringLiteral("SELECT * FROM Inv_Items ORDER BY InvoiceNumber, ItemNo"))
            + rows(QStringLiteral("SELECT SoNo, InvNo, InvDate FROM So ORDER BY SoNo"))
            + QStringList{QStringLiteral("next invoice %1").arg(invoicing::NextInvoiceNumber(db()))}
            + rows(QStringLiteral("SELECT * FROM LOCK"));
    }

    // Invoices 1 .. n on file.
    void invoicesOnFile(int n)
    {
        // Each header is dated 01/01/2026 on account OLD and has no lines; an n of zero or less
        // adds none.
        for (int i = 1; i <= n; ++i)
            db().Execute(QStringLiteral("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef) VALUES (?, '01/01/2026', 'OLD')"),
                         {vb::Variant(i)});
    }
};

} // namespace invtest
