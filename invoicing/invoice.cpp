#include "invoicing/invoice.h"

#include "core/text.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "vb/vb.h"

#include <algorithm>

namespace invoicing {

namespace {

// Recordsets that select no row: they serve only to add rows.
const QString kHeaderSource = QStringLiteral("SELECT * FROM Inv_Hdr WHERE InvoiceNumber < 1 ORDER BY InvoiceNumber");

// A firm accounts for every invoice number, so the numbers issued run on without a gap. A file's
// counter is undone with the transaction that took it. A server's sequence is not: a number taken
// by a run that never finished (its station killed, its connection cut) stays taken, and a server
// stopped at once comes back with its sequences up to 32 further on. So on a server an invoice
// takes the number after the highest on file, read under the writers' lock the run's transaction
// holds.
bool NumbersFromTheTable(const db::Database& database) { return database.IsServer(); }

} // namespace

InvoiceWriter::InvoiceWriter(db::Database& database) : m_db(database) {}

InvoiceWriter::~InvoiceWriter() = default;

int32_t InvoiceWriter::AddHeader(const InvoiceHeader& h)
{
    // The columns a header leaves unset keep their defaults.
    std::vector<vb::Variant> values{vb::Variant(h.invoiceDate), vb::Variant(h.address[0]), vb::Variant(h.address[1]),
                                    vb::Variant(h.address[2]),  vb::Variant(h.address[3]), vb::Variant(h.address[4]),
                                    vb::Variant(h.postCode),    vb::Variant(h.acRef),      vb::Variant(h.sageAcRef),
                                    vb::Variant(1)};
    int shape = 0;
    int32_t number = 0;
    if (NumbersFromTheTable(m_db)) {
        number = HighestInvoiceNumber(m_db) + 1;
        values.emplace(values.begin(), number);
        shape |= 8;
    }
    if (h.custom) {
        values.emplace_back(*h.custom);
        shape |= 1;
    }
    if (h.soNo != 0) {
        values.emplace_back(h.soNo);
        shape |= 2;
    }
    if (h.status) {
        values.emplace_back(*h.status);
        shape |= 4;
    }
    std::unique_ptr<db::Command>& kept = m_headers[shape];
    if (!kept) {
        QString columns = QLatin1String(shape & 8 ? "InvoiceNumber, " : "")
            + QStringLiteral("InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, SageACRef, CompLink");
        if (shape & 1)
            columns += QStringLiteral(", Custom");
        if (shape & 2)
            columns += QStringLiteral(", SoNo");
        if (shape & 4)
            columns += QStringLiteral(", Status");
        kept = m_db.Prepare(QStringLiteral("INSERT INTO Inv_Hdr (%1) VALUES (%2)")
                                .arg(columns, QStringLiteral("?, ").repeated(int(values.size()) - 1) + QStringLiteral("?")));
    }
    kept->Execute(values);
    if (shape & 8)
        return number;
    // The counter numbers a new header above every one on file; the caller's transaction keeps
    // other stations from adding one meanwhile.
    m_db.ReadRows(QStringLiteral("SELECT Max(InvoiceNumber) FROM Inv_Hdr"), {},
                  [&](const db::RowView& r) { number = int32_t(r.Long(0)); });
    return number;
}

void InvoiceWriter::RewriteHeader(int32_t number, const InvoiceHeader& h)
{
    const long n = m_db.Execute(QStringLiteral("UPDATE Inv_Hdr SET InvoiceDate = ?, Address1 = ?, Address2 = ?, Address3 = ?, "
                                               "Address4 = ?, Address5 = ?, PostCode = ?, ACRef = ?, SageACRef = ?, CompLink = 1 "
                                               "WHERE InvoiceNumber = ?"),
                                {vb::Variant(h.invoiceDate), vb::Variant(h.address[0]), vb::Variant(h.address[1]),
                                 vb::Variant(h.address[2]), vb::Variant(h.address[3]), vb::Variant(h.address[4]),
                                 vb::Variant(h.postCode), vb::Variant(h.acRef), vb::Variant(h.sageAcRef), vb::Variant(number)});
    if (n != 1)
        throw db::DbError(QStringLiteral("Invoice %1 is no longer on file: nothing was written.").arg(number));
}

void InvoiceWriter::AddLine(int32_t number, int itemNo, const InvoiceLine& l)
{
    AddLines({{number, itemNo, l}});
}

void InvoiceWriter::AddLines(const std::vector<NumberedLine>& lines)
{
    // Up to 32 rows to a statement: each statement is checked and journalled as a whole, so
    // fewer statements write the same rows with less work.
    constexpr size_t kBatch = 32;
    for (size_t from = 0; from < lines.size(); from += kBatch) {
        const size_t n = std::min(kBatch, lines.size() - from);
        std::vector<vb::Variant> params;
        params.reserve(9 * n);
        for (size_t i = from; i < from + n; ++i) {
            const InvoiceLine& l = lines[i].line;
            params.insert(params.end(), {vb::Variant(lines[i].number), vb::Variant(lines[i].itemNo), vb::Variant(l.date), vb::Variant(l.skip),
                                         vb::Variant(l.soNo), vb::Variant(l.address), vb::Variant(l.amount), vb::Variant(l.vat),
                                         l.custom ? vb::Variant(*l.custom) : vb::Variant::null()});
        }
        std::unique_ptr<db::Command>& kept = m_lines[n];
        if (!kept)
            kept = m_db.Prepare(QStringLiteral("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, "
                                               "Custom) VALUES %1")
                                    .arg(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?), ").repeated(int(n) - 1)
                                         + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)")));
        kept->Execute(params);
    }
}

void InvoiceWriter::MarkOrders(const std::vector<int32_t>& soNos, int32_t number, const QString& invDate)
{
    std::vector<OrderMark> marks;
    marks.reserve(soNos.size());
    for (const int32_t soNo : soNos)
        marks.push_back({soNo, number});
    MarkOrders(std::move(marks), invDate);
}

void InvoiceWriter::MarkOrders(std::vector<OrderMark> marks, const QString& invDate)
{
    // In ticket order, at most 64 at a time whatever their invoices, each order given its own
    // number: few statements, each kept prepared, and each page of orders written once. The test
    // of InvNo goes through Nz so that the orders are found by their ticket numbers, not through
    // the index of InvNo, which would read every order not yet invoiced.
    std::sort(marks.begin(), marks.end(), [](const OrderMark& a, const OrderMark& b) { return a.soNo < b.soNo; });
    constexpr size_t kBatch = 64;
    for (size_t from = 0; from < marks.size(); from += kBatch) {
        const size_t n = std::min(kBatch, marks.size() - from);
        std::vector<vb::Variant> params;
        params.reserve(3 * n + 1);
        for (size_t i = 0; i < n; ++i) {
            params.emplace_back(marks[from + i].soNo);
            params.emplace_back(marks[from + i].number);
        }
        params.emplace_back(invDate);
        for (size_t i = 0; i < n; ++i)
            params.emplace_back(marks[from + i].soNo);
        std::unique_ptr<db::Command>& kept = m_marks[n];
        if (!kept)
            kept = m_db.Prepare(QStringLiteral("UPDATE So SET InvNo = Switch(%1), InvDate = ? WHERE SoNo IN (%2) AND Nz(InvNo, 0) = 0")
                                    .arg(QStringLiteral("SoNo = ?, ?, ").repeated(int(n) - 1) + QStringLiteral("SoNo = ?, ?"),
                                         QStringLiteral("?, ").repeated(int(n) - 1) + QStringLiteral("?")));
        if (kept->Execute(params) != long(n))
            throw db::DbError(QStringLiteral("An order has been invoiced by another station: nothing was invoiced."));
    }
}

std::vector<InvoiceWriter::LinePayment> InvoiceWriter::TakeOrderOff(int32_t soNo, int32_t number)
{
    const long moved = m_db.Execute(QStringLiteral("UPDATE So SET OldInvNo = InvNo, OldInvDate = Nz(InvDate, ''), InvNo = 0, "
                                                   "InvDate = '' WHERE SoNo = ? AND InvNo = ?"),
                                    {vb::Variant(soNo), vb::Variant(number)});
    if (moved != 1)
        throw db::DbError(QStringLiteral("Ticket %1 is no longer on invoice %2: nothing was invoiced.").arg(soNo).arg(number));
    std::vector<LinePayment> paid;
    m_db.ReadRows(QStringLiteral("SELECT AmtPaid, WriteOffBal FROM Inv_Items WHERE InvoiceNumber = ? AND SoNo = ? ORDER BY ItemNo"),
                  {vb::Variant(number), vb::Variant(soNo)},
                  [&](const db::RowView& r) { paid.push_back({r.Value(0), r.Value(1)}); });
    // The payment goes with the order: the old lines keep their amounts but no longer count it.
    m_db.Execute(QStringLiteral("UPDATE Inv_Items SET InvoiceNumber = -InvoiceNumber, OldInvNo = InvoiceNumber, AmtPaid = 0, "
                                "WriteOffBal = False WHERE InvoiceNumber = ? AND SoNo = ?"),
                 {vb::Variant(number), vb::Variant(soNo)});
    return paid;
}

bool InvoiceWriter::CarryPayments(int32_t soNo, int32_t number, const std::vector<LinePayment>& payments)
{
    std::vector<int> items;
    m_db.ReadRows(QStringLiteral("SELECT ItemNo FROM Inv_Items WHERE InvoiceNumber = ? AND SoNo = ? ORDER BY ItemNo"),
                  {vb::Variant(number), vb::Variant(soNo)}, [&](const db::RowView& r) { items.push_back(int(r.Long(0))); });
    const auto paidSomething = [](const LinePayment& p) {
        return (!p.amount.isNullOrEmpty() && p.amount.toDouble() != 0) || (!p.writeOff.isNullOrEmpty() && p.writeOff.toBool());
    };
    for (size_t k = items.size(); k < payments.size(); ++k)
        if (paidSomething(payments[k]))
            return false;
    for (size_t k = 0; k < payments.size() && k < items.size(); ++k)
        m_db.Execute(QStringLiteral("UPDATE Inv_Items SET AmtPaid = ?, WriteOffBal = ? WHERE InvoiceNumber = ? AND ItemNo = ?"),
                     {payments[k].amount, core::VarOrDefault(payments[k].writeOff, vb::Variant(false)),
                      vb::Variant(number), vb::Variant(items[k])});
    return true;
}

void InvoiceWriter::MarkTicket(int32_t ticket, int32_t number, int itemNo, const QString& invDate)
{
    const long marked = m_db.Execute(
        QStringLiteral("UPDATE Tipping SET InvNo = ?, ItemNo = ?, InvDate = ? WHERE ID = ? AND (InvNo < 1 OR InvNo Is Null)"),
        {vb::Variant(number), vb::Variant(itemNo), vb::Variant(invDate), vb::Variant(ticket)});
    if (marked != 1)
        throw db::DbError(QStringLiteral("Ticket %1 has been invoiced by another station: nothing was invoiced.").arg(ticket));
}

std::optional<QStringList> FitLines(const QStringList& parts, int count, int width, const QString& sep)
{
    if (count <= 0 || width <= 0)
        return std::nullopt;
    QStringList lines = parts.mid(0, count - 1);
    if (parts.size() >= count)
        lines << parts.mid(count - 1).join(sep);
    if (std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return l.size() <= width; }))
        return lines;
    // Run on: parts share a line while they fit; a part too long is carried over, broken at the
    // last blank that leaves a line within width (the blank gives way to the line's end), or
    // cut at width when there is none or breaking at blanks takes too many lines.
    for (const bool atBlanks : {true, false}) {
        lines.clear();
        QString line;
        for (QString part : parts) {
            const QString joined = line.isEmpty() ? part : line + sep + part;
            if (joined.size() <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            while (part.size() > width) {
                const qsizetype blank = atBlanks ? part.left(width + 1).lastIndexOf(QLatin1Char(' ')) : -1;
                if (blank > 0) {
                    lines << part.left(blank);
                    part = part.mid(blank + 1);
                } else {
                    lines << part.left(width);
                    part = part.mid(width);
                }
            }
            line = part;
        }
        if (!line.isEmpty())
            lines << line;
        if (lines.size() <= count)
            return lines;
    }
    return std::nullopt;
}

QStringList AddressParts(const QString& address)
{
    QStringList parts;
    if (!address.isEmpty())
        for (const QString& p : address.split(QLatin1Char(',')))
            parts << core::ProperCaseAddress(vb::Trim(p));
    return parts;
}

std::optional<QStringList> AddressLines(const QString& address, int count, int width)
{
    return FitLines(AddressParts(address), count, width, QStringLiteral(", "));
}

int32_t NextInvoiceNumber(db::Database& database)
{
    if (NumbersFromTheTable(database))
        return HighestInvoiceNumber(database) + 1;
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

std::unique_ptr<core::RowListing<InvoiceHeadline>> InvoicesNewestFirst(db::Database& database)
{
    return std::make_unique<core::RowListing<InvoiceHeadline>>(
        database.OpenRecordset(QStringLiteral("SELECT InvoiceNumber, InvoiceDate, ACRef, Address1, Address2 FROM Inv_Hdr ORDER BY InvoiceNumber DESC")),
        [](db::Recordset& rs) {
            const auto text = [&](int c) {
                const vb::Variant v = rs.Fields()[c].Value();
                return v.isNullOrEmpty() ? QString() : v.toString();
            };
            return InvoiceHeadline{text(0), text(1), text(2), text(3), text(4)};
        });
}

std::vector<InvoiceHeadline> ListInvoicesNewestFirst(db::Database& database)
{
    return InvoicesNewestFirst(database)->next();
}

std::optional<int32_t> InvoiceRangeBound(const QString& text)
{
    if (const std::optional<int32_t> n = core::WholeTicketNumber(text))
        return n;
    // The range boxes hold "0" when there is no invoice to bound them by.
    if (!core::HasLookAlikeCharacters(text) && text.trimmed() == QLatin1String("0"))
        return 0;
    return std::nullopt;
}

QString NotAnInvoiceNumber(const QString& typed)
{
    const auto plainBlank = [](QChar c) { return c.unicode() < 0x80 && c.isSpace(); };
    qsizetype from = 0;
    qsizetype to = typed.size();
    while (from < to && plainBlank(typed.at(from)))
        ++from;
    while (to > from && plainBlank(typed.at(to - 1)))
        --to;
    return QStringLiteral("%1 is not an invoice number !").arg(typed.mid(from, to - from));
}

} // namespace invoicing
