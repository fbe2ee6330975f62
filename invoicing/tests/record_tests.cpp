// The invoice record: headers numbered by their counter, lines under them, and the marks on
// orders and weighbridge tickets, never set twice.
#include "inv_fixture.h"
#include "invoicing/invoice.h"
#include "testsupport/backends.h"

#include <algorithm>

using namespace invtest;
using vb::Variant;

namespace {

class Record : public InvoicingTest {};

using RecordBoth = testsupport::OnBothBackends<Record>;
CV_BOTH_BACKENDS(RecordBoth);

TEST_P(RecordBoth, HeadersTakeTheCounterAndLinesFollow)
{
    invoicing::InvoiceWriter w(db());
    invoicing::InvoiceHeader h;
    h.invoiceDate = "31/03/2026";
    h.address[0] = "Acme Ltd";
    h.address[1] = "12 Station Road";
    h.postCode = "NB1 2AB";
    h.acRef = "ACME";
    h.sageAcRef = "ACME-S";
    EXPECT_EQ(w.AddHeader(h), 1);
    h.custom = "PO: 77";
    h.soNo = 12;
    EXPECT_EQ(w.AddHeader(h), 2);
    invoicing::InvoiceLine l;
    l.date = "05/03/2026";
    l.skip = "Skip hire";
    l.soNo = 12;
    l.amount = 150;
    l.vat = 30;
    w.AddLine(2, 1, l);
    l.custom = "77";
    w.AddLine(2, 2, l);
    EXPECT_EQ(rows("SELECT InvoiceNumber, Address1, Address2, Address3, PostCode, ACRef, SageACRef, CompLink, Custom, SoNo FROM Inv_Hdr "
                   "ORDER BY InvoiceNumber"),
              QStringList({"1|Acme Ltd|12 Station Road||NB1 2AB|ACME|ACME-S|1|<null>|0",
                           "2|Acme Ltd|12 Station Road||NB1 2AB|ACME|ACME-S|1|PO: 77|12"}));
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Amount, VAT, Custom FROM Inv_Items ORDER BY ItemNo"),
              QStringList({"2|1|05/03/2026|Skip hire|12|150|30|<null>", "2|2|05/03/2026|Skip hire|12|150|30|77"}));
    // A line number the column cannot hold is refused, not wrapped round.
    EXPECT_THROW(w.AddLine(2, 32768, l), db::DbError);
}

TEST_P(RecordBoth, NextNumberIsForeseenWithoutWriting)
{
    EXPECT_EQ(invoicing::NextInvoiceNumber(db()), 1);
    invoicesOnFile(57);
    const QStringList before = snapshot();
    EXPECT_EQ(invoicing::NextInvoiceNumber(db()), 58);
    EXPECT_EQ(invoicing::NextInvoiceNumber(db()), 58);
    EXPECT_EQ(snapshot(), before);
    // The newest invoices deleted by hand: a file's counter stands above them; on a server the
    // numbers run on from the highest on file, as the sequence there cannot be trusted to.
    db().Execute("DELETE FROM Inv_Hdr WHERE InvoiceNumber > 55");
    EXPECT_EQ(invoicing::HighestInvoiceNumber(db()), 55);
    const int32_t next = backend() == testsupport::Backend::File ? 58 : 56;
    EXPECT_EQ(invoicing::NextInvoiceNumber(db()), next);
    invoicing::InvoiceWriter w(db());
    EXPECT_EQ(w.AddHeader({}), next);
    EXPECT_EQ(w.AddHeader({}), next + 1);
}

// An order or ticket is marked once: Null and 0 both mean not invoiced, anything else refuses.
TEST_P(RecordBoth, MarksAreSetOnce)
{
    customer("ACME", true, "Acme Ltd", "", "", Variant(""));
    const int a = order({"ACME", "01/03/2026", "", {}});
    const int b = order({"ACME", "01/03/2026", "", {}, "", "", false, Variant::null()});
    const int c = order({"ACME", "01/03/2026", "", {}, "", "", false, Variant(4)});
    invoicing::InvoiceWriter w(db());
    w.MarkOrder(a, 7, "31/03/2026");
    w.MarkOrder(b, 7, "31/03/2026");
    EXPECT_THROW(w.MarkOrder(c, 7, "31/03/2026"), db::DbError);
    EXPECT_THROW(w.MarkOrder(a, 8, "31/03/2026"), db::DbError);
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So ORDER BY SoNo"),
              QStringList({QString("%1|7|31/03/2026").arg(a), QString("%1|7|31/03/2026").arg(b), QString("%1|4|<null>").arg(c)}));

    db().Execute("INSERT INTO Tipping ([Date], PType, PartnerRef, InvNo) VALUES ('02/03/2026', 'C', 'ACME', 0)");
    db().Execute("INSERT INTO Tipping ([Date], PType, PartnerRef, InvNo) VALUES ('02/03/2026', 'C', 'ACME', -3)");
    w.MarkTicket(1, 9, 2, "07/04/2026");
    w.MarkTicket(2, 9, 3, "07/04/2026");
    EXPECT_THROW(w.MarkTicket(1, 10, 1, "07/04/2026"), db::DbError);
    EXPECT_EQ(rows("SELECT ID, InvNo, ItemNo, InvDate FROM Tipping ORDER BY ID"),
              QStringList({"1|9|2|07/04/2026", "2|9|3|07/04/2026"}));
}

} // namespace

namespace {

// Many orders on one invoice are marked in batches; one already invoiced among them fails the
// whole marking, and the run's transaction takes back what went before.
TEST_P(RecordBoth, ManyOrdersMarkedTogether)
{
    customer("ACME", true, "Acme Ltd", "", "", Variant(""));
    std::vector<int32_t> soNos;
    for (int i = 0; i < 150; ++i)
        soNos.push_back(order({"ACME", "01/03/2026", "", {}}));
    db().Execute("UPDATE So SET InvNo = 3 WHERE SoNo = ?", {Variant(soNos[100])});
    invoicing::InvoiceWriter w(db());
    {
        db::Transaction tx(db());
        EXPECT_THROW(w.MarkOrders(soNos, 7, "31/03/2026"), db::DbError);
    }
    EXPECT_EQ(count("So", "InvNo = 7"), 0);
    soNos.erase(soNos.begin() + 100);
    w.MarkOrders(soNos, 7, "31/03/2026");
    EXPECT_EQ(count("So", "InvNo = 7 AND InvDate = '31/03/2026'"), 149);
}

} // namespace

namespace {

// The orders of several invoices marked together, in any order given: each takes its own
// invoice's number; one already invoiced among them fails the whole marking.
TEST_P(RecordBoth, OrdersOfSeveralInvoicesMarkedTogether)
{
    customer("ACME", true, "Acme Ltd", "", "", Variant(""));
    std::vector<invoicing::InvoiceWriter::OrderMark> marks;
    for (int i = 0; i < 150; ++i)
        marks.push_back({order({"ACME", "01/03/2026", "", {}}), 100 + (i * 7) % 13});
    std::reverse(marks.begin(), marks.end());
    const int32_t taken = marks[40].soNo;
    db().Execute("UPDATE So SET InvNo = 3 WHERE SoNo = ?", {Variant(taken)});
    invoicing::InvoiceWriter w(db());
    {
        db::Transaction tx(db());
        EXPECT_THROW(w.MarkOrders(marks, "31/03/2026"), db::DbError);
    }
    EXPECT_EQ(count("So", "InvNo >= 100"), 0);
    marks.erase(marks.begin() + 40);
    w.MarkOrders(marks, "31/03/2026");
    std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.soNo < b.soNo; });
    QStringList expected;
    for (const auto& m : marks)
        expected << QString("%1|%2|31/03/2026").arg(m.soNo).arg(m.number);
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So WHERE SoNo <> ? ORDER BY SoNo", {Variant(taken)}), expected);
}

} // namespace

namespace {

// Lines of several invoices written together, more than one statement takes: each row as given;
// a value the file refuses anywhere among them fails the whole writing.
TEST_P(RecordBoth, LinesOfSeveralInvoicesWrittenTogether)
{
    std::vector<invoicing::InvoiceWriter::NumberedLine> lines;
    QStringList expected;
    for (int i = 0; i < 70; ++i) {
        invoicing::InvoiceLine l;
        l.date = "05/03/2026";
        l.skip = i % 2 ? QString() : QString("Skip %1").arg(i);
        l.soNo = 100 + i;
        l.address = QString("Line %1").arg(i);
        l.amount = i + 0.5;
        l.vat = i % 3;
        if (i % 5 == 0)
            l.custom = QString("PO%1").arg(i);
        const int32_t number = 1 + i / 25;
        lines.push_back({number, i % 25 + 1, l});
        expected << QString("%1|%2|05/03/2026|%3|%4|Line %5|%6|%7|%8")
                        .arg(number)
                        .arg(i % 25 + 1)
                        .arg(l.skip)
                        .arg(l.soNo)
                        .arg(i)
                        .arg(vb::CStr(l.amount))
                        .arg(i % 3)
                        .arg(l.custom ? *l.custom : QString("<null>"));
    }
    invoicing::InvoiceWriter w(db());
    auto refused = lines;
    refused[50].line.address = QString(256, 'x'); // Address holds 255
    {
        db::Transaction tx(db());
        EXPECT_THROW(w.AddLines(refused), db::DbError);
    }
    EXPECT_EQ(count("Inv_Items"), 0);
    w.AddLines(lines);
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, Custom FROM Inv_Items "
                   "ORDER BY InvoiceNumber, ItemNo"),
              expected);
}

} // namespace
