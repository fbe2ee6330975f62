// The set-up of the PO batch entry tests: a fresh company with this station and a small set of
// orders of several customers, dates and delivery sites.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "db/transaction.h"
#include "testsupport/company_test.h"

#include <vector>

class POBatchTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("STN1");
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
    }

    struct Order {
        int soNo;
        const char* cuRef;
        const char* date; // as stored, day first
        const char* pc;
        const char* adr;
        const char* custom; // nullptr: Null
        int status;
    };

    // ACME's orders of February 2026 stand at four sites; the others are outside the month, of
    // other customers, or of none. Into the test's company unless another is given.
    void addOrders() { addOrders(db()); }
    void addOrders(db::Database& into)
    {
        static const Order orders[] = {
            {1, "ACME", "02/02/2026", "AB1 2CD", "12 High Street, Town", nullptr, 5},
            {2, "ACME", "03/02/2026", "AB1 2CD", "12 high street, Town", "", 30},
            {3, "ACME", "04/02/2026", "AB1 2CD", "12 High St", "PO-OLD", 15},
            {4, "ACME", "05/02/2026", "ZZ9 9ZZ", "1 Other Road", "PO-Z", 25},
            {5, "ACME", "01/02/2026", "AB1 2CD", "12 High Street, Town", nullptr, 10},
            {6, "ACME", "31/01/2026", "AB1 2CD", "12 High Street, Town", nullptr, 5},
            {7, "ACME", "28/02/2026", "AA1 1AA", "Depot", nullptr, 5},
            {8, "ACME", "01/03/2026", "AA1 1AA", "Depot", nullptr, 5},
            {9, "OTHER", "03/02/2026", "AB1 2CD", "12 High Street, Town", nullptr, 5},
            {10, "", "03/02/2026", "CC1 1CC", "No ref site", nullptr, 5},
            {11, "O'NEIL", "03/02/2026", "DD1 1DD", "Quote Lane", nullptr, 5},
            {12, "ACME", "10/2/2026", "BB1 1BB", "Mill Yard", "PO-B", 5},
            {13, "ACME", "02/03/2026", "AB1 2CD", "12 High Street, Town", nullptr, 5},
        };
        db::Transaction tr(into);
        for (const Order& o : orders) {
            into.Execute(QStringLiteral("INSERT INTO So (SoNo, Active, Ty, CuRef, BAdr, DDAdr, [Date], DPc, DAdr, Custom, Status) "
                                        "VALUES (?, ?, 'N', ?, ?, True, ?, ?, ?, ?, ?)"),
                         {vb::Variant(o.soNo), vb::Variant(o.soNo), vb::Variant(QString::fromUtf8(o.cuRef)),
                          vb::Variant(QStringLiteral("%1 Bill Street").arg(o.soNo)),
                          vb::Variant(QString::fromUtf8(o.date)), vb::Variant(QString::fromUtf8(o.pc)),
                          vb::Variant(QString::fromUtf8(o.adr)),
                          o.custom ? vb::Variant(QString::fromUtf8(o.custom)) : vb::Variant::null(),
                          vb::Variant(o.status)});
        }
        tr.Commit();
    }

    // The stored PO text of a ticket; "<Null>" for Null.
    QString po(int soNo)
    {
        const vb::Variant v = scalar(QStringLiteral("SELECT Custom FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
        return v.isNull() ? QStringLiteral("<Null>") : v.toString();
    }

    // Every order's stored PO text, by ticket.
    QStringList allPO()
    {
        QStringList out;
        auto rs = db().OpenRecordset(QStringLiteral("SELECT SoNo FROM So ORDER BY SoNo"));
        for (; !rs->Eof(); rs->MoveNext())
            out << po(int((*rs)["SoNo"].toLong()));
        return out;
    }

    QString lockHolder() { return scalar(QStringLiteral("SELECT iD FROM [LOCK]")).toString(); }
};
