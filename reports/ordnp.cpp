/*
 * Builds and renders the orders paid and not paid report from the company database.
 * BuildOrdNPTable copies the station's orders delivered in the range into the OrdNP work table in
 * one transaction, then overwrites some copied columns with report values: price, lorry
 * registration, skip type name and details. WriteOrdNPHtml reads those rows back in ticket order
 * and writes one HTML page, a table per lorry, with running totals, so it needs the table built
 * first. Both call yield at every row so a long run can be stopped.
 */
#include "reports/ordnp.h"

#include "core/dates.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "reports/common.h"
#include "reports/htmlpage.h"
#include "vb/vb.h"

#include <QHash>

using namespace core;
using vb::Variant;

namespace reports {

long BuildOrdNPTable(const ReportPlace& place, const OrdNPChoice& c, const std::function<void()>& yield)
{
    db::Database& d = place.db;
    EnsureOrderCopyTable(d, QStringLiteral("OrdNP"), QString());
    const QString& stn = place.station;
    db::Transaction tx(d);
    d.Execute(QStringLiteral("DELETE FROM OrdNP WHERE Stn = ?"), {stn});
    // An INSERT without a column list takes SELECT *'s columns by position, so OrdNP must hold
    // So's columns in So's order, with Stn last.
    QString sql = QStringLiteral("INSERT INTO OrdNP SELECT *, ? AS Stn FROM [So] WHERE CDate([DDate]) >= ? AND CDate([DDate]) <= ?");
    // None and Both add no condition, so each takes paid and unpaid orders alike.
    if (c.paid == PaidChoice::Paid)
        sql += QStringLiteral(" AND [Paid]");
    else if (c.paid == PaidChoice::Unpaid)
        sql += QStringLiteral(" AND NOT [Paid]");
    d.Execute(sql, {stn, Variant::fromDate(vb::DateToSerial(c.from)), Variant::fromDate(vb::DateToSerial(c.to))});
    // This update touches every row just copied for the station, so its count is the number of
    // orders copied and is what the function returns.
    const long rows = d.Execute(QStringLiteral("UPDATE OrdNP SET BPcFind = 'D', Active = 0 WHERE Stn = ?"), {stn});

    // Values and registrations are read once, before the loop, and looked up per row by order and
    // lorry number.
    const auto values = OrderValues(d, QStringLiteral("SELECT SoNo FROM OrdNP WHERE Stn = ?"), {stn});
    const auto regs = LorryRegistrations(d);

    // The columns read below only: a recordset keeps what it reads, and an order is some eighty.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT Types.[Desc] AS TypeDesc, OrdNP.SoNo, OrdNP.DLorry, OrdNP.DContact, "
                                             "OrdNP.DName, OrdNP.DAdr, OrdNP.DPc, OrdNP.DTel, OrdNP.DMob FROM (OrdNP LEFT JOIN "
                                             "Types ON OrdNP.TypesNo = Types.TypesNo) WHERE OrdNP.Stn = ? AND "
                                             "(Types.TypesNo Is Not Null OR Nz(OrdNP.TypesNo, 0) = 0)"),
                              {stn});
    // Only orders whose type exists in Types, or that have no type (Null or 0), are visited; an
    // order with an unknown type number keeps its copied columns as they were.
    for (; !rs->Eof(); rs->MoveNext()) {
        if (yield)
            yield();
        // Leading spaces are trimmed from each part before it is joined.
        auto text = [&](const char* column) { return vb::LTrim((*rs)[QLatin1String(column)].toString()); };
        const int64_t soNo = (*rs)[QStringLiteral("SoNo")].toLong();
        const int64_t lorry = (*rs)[QStringLiteral("DLorry")].toLong();
        QString details;
        // Parts join with ", " in a fixed order: contact, name, address, postcode, telephone,
        // mobile; each option adds its pair.
        auto add = [&](const char* column) { details = JoinNonEmpty(details, text(column), QStringLiteral(", ")); };
        if (c.contact) {
            add("DContact");
            add("DName");
        }
        if (c.address) {
            add("DAdr");
            add("DPc");
        }
        if (c.tel) {
            add("DTel");
            add("DMob");
        }
        // A lorry number of 0 or less gets an empty registration, and an order absent from values
        // gets 0.0.
        d.Execute(QStringLiteral("UPDATE OrdNP SET SkipPr = ?, BTelFind = ?, BMobFind = ?, DAdr = ?, CustomersNo = 1 "
                                 "WHERE Stn = ? AND SoNo = ?"),
                  {values.value(soNo, 0.0), lorry > 0 ? regs.value(lorry) : QString(),
                   (*rs)[QStringLiteral("TypeDesc")].toString(), ProperCaseAddress(details), stn, soNo});
    }
    // A final call before Commit, so that a stop after the last row still rolls back every row.
    if (yield)
        yield();
    tx.Commit();
    return rows;
}

namespace {

QString HtmlTotalRow(const QString& label, double sum, double paid, double outstanding)
{
    QString t = QStringLiteral("<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>") +
                (label.isEmpty() ? QStringLiteral("Total:") : label) + QStringLiteral("</TD><TD CLASS='total'>&pound;&nbsp;") +
                PageMoney(sum, "#,###.00") + QStringLiteral("</TD><TD CLASS='total'> Paid: &pound; ") + PageMoney(paid, "#,###.00");
    // Outstanding is shown only above zero, so a fully paid group shows just its sum and paid
    // amount.
    if (outstanding > 0)
        t += QStringLiteral(" Outstanding: &pound; ") + PageMoney(outstanding, "#,###.00");
    return t + QStringLiteral("</TD></TR>");
}

} // namespace

QString WriteOrdNPHtml(const ReportPlace& place, const OrdNPPageChoice& c, const std::function<void()>& yield)
{
    // The four entries follow PaidChoice's declaration order; None gives an empty word, so the
    // title reads "List of  Orders".
    static const char* const selections[] = {"", "Paid", "Unpaid", "Paid and Unpaid"};
    const QString selection = QString::fromLatin1(selections[int(c.paid)]);
    HtmlPage page(place, QString::fromLatin1(kProductName) + QStringLiteral(" Day Book"), QStringLiteral("NP_"));
    auto titleAndHeader = [&](const QString& reg) {
        return QStringLiteral("<DIV CLASS='title'>List of ") + selection + QStringLiteral(" Orders: ") + PageWeekday(c.from) +
               QLatin1Char(' ') + Esc(c.fromText) + QStringLiteral(" - ") + PageWeekday(c.to) + QLatin1Char(' ') + Esc(c.toText) +
               (reg.isEmpty() ? QStringLiteral(" No Lorry") : QLatin1Char(' ') + Esc(reg)) +
               QStringLiteral("</DIV><TABLE CLASS='db'><TR><TH ALIGN='right'>No</TH><TH>Srv</TH><TH ALIGN='center'>Ticket</TH>"
                              "<TH>Date</TH><TH>Skip</TH><TH ALIGN='center'>Price</TH><TH>Details</TH></TR>");
    };

    int rowNo = 0;
    LorryTables tables(page, titleAndHeader, HtmlTotalRow);
    // Read as it is written: the rows of a whole history are never held.
    enum { SoNo, BTelFind, BPcFind, SkipPr, Paid, PaidAmt, DDate, BMobFind, DAdr };
    place.db.ReadRows(QStringLiteral("SELECT SoNo, BTelFind, BPcFind, SkipPr, Paid, PaidAmt, DDate, BMobFind, DAdr FROM OrdNP "
                                     "WHERE Stn = ? ORDER BY SoNo"),
                      {place.station}, [&](const db::RowView& r) {
                          if (yield)
                              yield();
                          ++rowNo;
                          // Each row hands its lorry registration to tables.Row before the row
                          // itself is written, and TallyPrice updates tables.sum and tables.paid.
                          tables.Row(r.Text(BTelFind).trimmed());
                          const QString cls = RowClass(rowNo);
                          // BuildOrdNPTable sets BPcFind to "D" on every row, so rows it built
                          // show "Del".
                          const bool delivery = r.Text(BPcFind) == QLatin1String("D");
                          const double value = vb::Val(r.Text(SkipPr));
                          const PriceCell price = TallyPrice(delivery, value, r.Bool(Paid), r.Number(PaidAmt), cls, tables.sum, tables.paid);
                          const QString ddateText = r.Text(DDate);
                          // A date that cannot be read shows its raw text, escaped, with no
                          // weekday.
                          const auto ddate = ReadDate(ddateText);
                          QString row = QStringLiteral("<TR><TD ALIGN='right'%1>%2</TD>").arg(cls).arg(rowNo);
                          row += QStringLiteral("<TD%1>").arg(cls) + (delivery ? QStringLiteral("Del") : QStringLiteral("Col")) +
                                 QStringLiteral("</TD>");
                          row += QStringLiteral("<TD ALIGN='right'%1>%2</TD>").arg(cls, Esc(r.Text(SoNo)));
                          row += QStringLiteral("<TD ALIGN='center'%1>").arg(cls) + (ddate ? PageWeekday(*ddate) : QString()) +
                                 QStringLiteral("&nbsp;") + (ddate ? DayText(*ddate) : Esc(ddateText)) + QStringLiteral("</TD>");
                          row += QStringLiteral("<TD%1>").arg(cls) + EscNbsp(r.Text(BMobFind).trimmed()) + QStringLiteral("</TD>");
                          row += QStringLiteral("<TD ALIGN='right'%1>&pound;&nbsp;").arg(price.cls) + PageMoney(value, "#.00") +
                                 price.marker + QStringLiteral("</TD>");
                          row += QStringLiteral("<TD%1>").arg(cls) + Esc(r.Text(DAdr)) + QStringLiteral("</TD></TR>");
                          page.Line(row);
                      });
    // With no rows, tables.End and page.Finish are never called and an empty path is returned.
    if (rowNo == 0)
        return QString();
    tables.End();
    return page.Finish(QStringLiteral("<A HREF='http://www.corvane.example'>") + QString::fromLatin1(kProductName) +
                       QStringLiteral("</A>, Ver ") + Esc(AppVersion()) + QStringLiteral(", ") +
                       OwnerNotice(QString::fromLatin1(kOwnerNoticeHtml)),
                       yield);
}

} // namespace reports
