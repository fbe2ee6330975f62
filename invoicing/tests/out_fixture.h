// Invoices on file for the output tests (printing, export, payments, the ticket browser): headers
// and lines put in as invoice generation writes them, with the marks each test needs.
#pragma once

#include "inv_fixture.h"

#include <QFile>
#include <vector>

namespace invtest {

struct InvLine {
    int soNo;
    QString skip;
    QString date;
    QString address;
    double amount;
    double vat;
};

struct NewInvoice {
    int number;
    QString date;
    QString sageAcRef;
    QString acRef;
    std::vector<InvLine> lines;
    bool printed = false;
    bool exported = false;
    QString name = QStringLiteral("Acme Ltd");
};

class OutputTest : public InvoicingTest {
protected:
    using InvoicingTest::InvoicingTest;

    void SetUp() override
    {
        InvoicingTest::SetUp();
        core::gDBFile = co->cvPath(); // where the invoice report's tables read
    }

    void invoice(const NewInvoice& inv)
    {
        db().Execute(QStringLiteral("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, Address1, Address2, PostCode, ACRef, "
                                    "SageACRef, Printed, Exported) VALUES (?, ?, ?, '1 Road', 'NB1 1AA', ?, ?, ?, ?)"),
                     {vb::Variant(inv.number), inv.date, inv.name, inv.acRef, inv.sageAcRef, vb::Variant(inv.printed),
                      vb::Variant(inv.exported)});
        int item = 0;
        for (const InvLine& l : inv.lines)
            db().Execute(QStringLiteral("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {vb::Variant(inv.number), vb::Variant(++item), l.date, l.skip, vb::Variant(l.soNo), l.address,
                          vb::Variant(l.amount), vb::Variant(l.vat)});
    }

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeBytes(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Invoice numbers with the mark set, in order ("Exported", "Printed", "Paid").
    QList<int> marked(const QString& column)
    {
        QList<int> out;
        auto rs = db().OpenRecordset(QStringLiteral("SELECT InvoiceNumber FROM Inv_Hdr WHERE ") + column
                                     + QStringLiteral(" ORDER BY InvoiceNumber"));
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Fields()[0].toInt();
        return out;
    }
};

} // namespace invtest
