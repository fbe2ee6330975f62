#include "invoicing/invoice.h"

#include "db/db.h"

namespace invoicing {

namespace {

// Recordsets that select no row: they serve only to add rows.
const QString kHeaderSource = QStringLiteral("SELECT * FROM Inv_Hdr WHERE InvoiceNumber < 1 ORDER BY InvoiceNumber");
const QString kLineSource = QStringLiteral("SELECT * FROM Inv_Items WHERE InvoiceNumber < 1 ORDER BY InvoiceNumber");

} // namespace

InvoiceWriter::InvoiceWriter(db::Database& database) : m_db(database) {}

InvoiceWriter::~InvoiceWriter() = default;

int32_t InvoiceWriter::AddHeader(const InvoiceHeader& h)
{
    if (!m_headers)
        m_headers = m_db.OpenRecordset(kHeaderSource);
    db::Recordset& rs = *m_headers;
    rs.AddNew();
    const auto number = int32_t(rs[QStringLiteral("InvoiceNumber")].toLong());
    rs[QStringLiteral("InvoiceDate")] = h.invoiceDate;
    static const QString names[5] = {QStringLiteral("Address1"), QStringLiteral("Address2"), QStringLiteral("Address3"),
                                     QStringLiteral("Address4"), QStringLiteral("Address5")};
    for (int i = 0; i < 5; ++i)
        rs[names[i]] = h.address[i];
    rs[QStringLiteral("PostCode")] = h.postCode;
    rs[QStringLiteral("ACRef")] = h.acRef;
    rs[QStringLiteral("SageACRef")] = h.sageAcRef;
    rs[QStringLiteral("CompLink")] = vb::Variant(1);
    if (h.custom)
        rs[QStringLiteral("Custom")] = *h.custom;
    if (h.soNo != 0)
        rs[QStringLiteral("SoNo")] = vb::Variant(h.soNo);
    rs.Update();
    return number;
}

void InvoiceWriter::AddLine(int32_t number, int itemNo, const InvoiceLine& l)
{
    if (!m_lines)
        m_lines = m_db.OpenRecordset(kLineSource);
    db::Recordset& rs = *m_lines;
    rs.AddNew();
    rs[QStringLiteral("InvoiceNumber")] = vb::Variant(number);
    rs[QStringLiteral("ItemNo")] = vb::Variant(itemNo);
    rs[QStringLiteral("Date")] = l.date;
    rs[QStringLiteral("Skip")] = l.skip;
    rs[QStringLiteral("SoNo")] = vb::Variant(l.soNo);
    rs[QStringLiteral("Address")] = l.address;
    rs[QStringLiteral("Amount")] = vb::Variant(l.amount);
    rs[QStringLiteral("VAT")] = vb::Variant(l.vat);
    if (l.custom)
        rs[QStringLiteral("Custom")] = *l.custom;
    rs.Update();
}

void InvoiceWriter::MarkOrder(int32_t soNo, int32_t number, const QString& invDate)
{
    const long marked = m_db.Execute(
        QStringLiteral("UPDATE So SET InvNo = ?, InvDate = ? WHERE SoNo = ? AND (InvNo = 0 OR InvNo Is Null)"),
        {vb::Variant(number), vb::Variant(invDate), vb::Variant(soNo)});
    if (marked != 1)
        throw db::DbError(QStringLiteral("Order %1 has been invoiced by another station: nothing was invoiced.").arg(soNo));
}

void InvoiceWriter::MarkTicket(int32_t ticket, int32_t number, int itemNo, const QString& invDate)
{
    const long marked = m_db.Execute(
        QStringLiteral("UPDATE Tipping SET InvNo = ?, ItemNo = ?, InvDate = ? WHERE ID = ? AND (InvNo < 1 OR InvNo Is Null)"),
        {vb::Variant(number), vb::Variant(itemNo), vb::Variant(invDate), vb::Variant(ticket)});
    if (marked != 1)
        throw db::DbError(QStringLiteral("Ticket %1 has been invoiced by another station: nothing was invoiced.").arg(ticket));
}

int32_t NextInvoiceNumber(db::Database& database)
{
    // The counter is reserved inside a transaction that is then rolled back, so the file is as it was.
    db::Transaction tx(database);
    auto rs = database.OpenRecordset(kHeaderSource);
    rs->AddNew();
    const auto number = int32_t((*rs)[QStringLiteral("InvoiceNumber")].toLong());
    rs->CancelUpdate();
    rs->Close();
    tx.Rollback();
    return number;
}

int32_t HighestInvoiceNumber(db::Database& database)
{
    return int32_t(database.Value(QStringLiteral("SELECT Max(InvoiceNumber) FROM Inv_Hdr"), {}, vb::Variant(0)).toLong());
}

} // namespace invoicing
