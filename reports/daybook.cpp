#include "reports/daybook.h"

#include "core/dates.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "reports/common.h"
#include "reports/htmlpage.h"
#include "vb/vb.h"

#include <QHash>

using namespace core;
using vb::Variant;

namespace reports {

namespace {

QString Tidy(const QString& s)
{
    return ProperCase(vb::LTrim(s));
}

// The name, with the contact after it when it is another person; the contact alone without one.
QString NameAndContact(const QString& name, const QString& contact)
{
    if (name.isEmpty() && contact.isEmpty())
        return QString();
    if (name.isEmpty())
        return vb::Trim(Tidy(contact));
    QString text = vb::Trim(Tidy(name));
    if (!contact.isEmpty() && contact.toUpper() != name.toUpper())
        text += QStringLiteral(", ") + Tidy(contact);
    return text;
}

QString AddressKey(const QString& address)
{
    return TranslateChars(Tidy(address), QStringLiteral(", ")).toUpper();
}

Variant DateValue(const QDate& d)
{
    return Variant::fromDate(vb::DateToSerial(d));
}

} // namespace

QString DayBookDetails(const OrderParties& o, const DayBookChoice& c)
{
    const QString sep = QStringLiteral(", ");
    QString text;
    if (c.contact) {
        text = NameAndContact(o.dName, o.dContact);
        if (text.isEmpty())
            text = NameAndContact(o.bName, o.bContact);
    }
    const bool differ = AddressKey(o.dAdr) != AddressKey(o.bAdr);
    if (c.billingAddress && differ) {
        text = JoinNonEmpty(text, QStringLiteral("B: ") + ProperCaseAddress(vb::LTrim(o.bAdr)), sep);
        text = JoinNonEmpty(text, vb::LTrim(o.bPc), sep);
    }
    if (c.address) {
        text = JoinNonEmpty(text, (differ ? QStringLiteral("D: ") : QString()) + ProperCaseAddress(vb::LTrim(o.dAdr)), sep);
        text = JoinNonEmpty(text, vb::LTrim(o.dPc), sep);
    }
    if (c.tel) {
        text = JoinNonEmpty(text, Tidy(o.dTel), sep);
        text = JoinNonEmpty(text, Tidy(o.dMob), sep);
    }
    return text;
}

long BuildDayBookTable(const DayBookChoice& c)
{
    EnsureOrderCopyTable(QStringLiteral("DayBook"), QStringLiteral("DBLink LONG"));
    const QString stn = StationRows();
    db::Transaction tx(gDB);
    gDB->Execute(QStringLiteral("DELETE FROM DayBook WHERE Stn = ?"), {stn});

    // Deliveries by their delivery date, collections (DBLink 2 until marked) by their collection
    // date; an empty date is in no range.
    QString skipFilter;
    std::vector<Variant> skipParams;
    if (!c.skip.trimmed().isEmpty()) {
        skipFilter = QStringLiteral(" AND TypesNo = ?");
        // A name that no skip type has matches nothing, not the orders without a skip type.
        const int typesNo = refdata::FindTypeNo(c.skip.trimmed());
        skipParams.push_back(typesNo > 0 ? typesNo : -1);
    }
    const bool byLorry = !c.lorry.trimmed().isEmpty();
    // Likewise a registration that no lorry has matches nothing, not the orders without a lorry.
    const int32_t found = byLorry ? refdata::GetLorryNo(c.lorry.trimmed()) : 0;
    const int lorryNo = found > 0 ? found : -1;
    for (const auto& [dateColumn, lorryColumn, link] :
         {std::tuple{"DDate", "DLorry", 0}, std::tuple{"CDate", "CLorry", 2}}) {
        QString sql = QStringLiteral("INSERT INTO DayBook SELECT *, %1 AS DBLink, ? AS Stn FROM [So] WHERE "
                                     "CDate([%2]) Between ? And ?")
                          .arg(link)
                          .arg(QLatin1String(dateColumn));
        std::vector<Variant> params{stn, DateValue(c.from), DateValue(c.to)};
        sql += skipFilter;
        params.insert(params.end(), skipParams.begin(), skipParams.end());
        if (byLorry) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(lorryColumn));
            params.push_back(lorryNo);
        }
        gDB->Execute(sql, params);
    }
    gDB->Execute(QStringLiteral("UPDATE DayBook SET BPcFind = 'D', Active = 0 WHERE Stn = ? AND DBLink = 0"), {stn});
    gDB->Execute(QStringLiteral("UPDATE DayBook SET BPcFind = 'C', Active = 0, DDate = [CDate] WHERE Stn = ? AND DBLink = 2"),
                 {stn});

    // Values, lorries and details of the rows of a known skip type and of orders without a skip
    // (a free-text sale, say).
    const auto values = OrderValues(QStringLiteral("SELECT SoNo FROM DayBook WHERE Stn = ?"), {stn});
    const auto regs = LorryRegistrations();

    auto rs = gDB->OpenRecordset(
        QStringLiteral("SELECT Types.[Desc] AS TypeDesc, DayBook.* FROM (DayBook LEFT JOIN Types ON "
                       "DayBook.TypesNo = Types.TypesNo) WHERE DayBook.Stn = ? AND (Types.TypesNo Is Not Null OR "
                       "Nz(DayBook.TypesNo, 0) = 0)"),
        {stn});
    long rows = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        auto text = [&](const char* column) { return (*rs)[QLatin1String(column)].toString(); };
        const int64_t soNo = (*rs)[QStringLiteral("SoNo")].toLong();
        const QString kind = text("BPcFind");
        const int64_t lorry = (*rs)[kind == QLatin1String("D") ? QStringLiteral("DLorry") : QStringLiteral("CLorry")].toLong();
        const OrderParties o{text("DName"), text("DContact"), text("BName"), text("BContact"), text("BAdr"),
                             text("BPc"), text("DAdr"), text("DPc"), text("DTel"), text("DMob")};
        gDB->Execute(QStringLiteral("UPDATE DayBook SET SkipPr = ?, BTelFind = ?, BMobFind = ?, DAdr = ? "
                                    "WHERE Stn = ? AND SoNo = ? AND BPcFind = ?"),
                     {values.value(soNo, 0.0), lorry > 0 ? regs.value(lorry) : QString(), text("TypeDesc"),
                      DayBookDetails(o, c), stn, soNo, kind});
    }
    rows = gDB->Execute(QStringLiteral("UPDATE DayBook SET DBLink = 1 WHERE Stn = ?"), {stn});
    tx.Commit();
    return rows;
}

namespace {

QString DayBookTotalRow(const QString& label, double sum, double paid, bool itemNo)
{
    return QStringLiteral("<TR><TD COLSPAN='%1' ALIGN='right' CLASS='total'>").arg(itemNo ? 5 : 4) +
           (label.isEmpty() ? QStringLiteral("Total:") : label) + QStringLiteral("</TD><TD CLASS='total'>&pound;&nbsp;") +
           PageMoney(sum, "#,###.00") + QStringLiteral("</TD><TD CLASS='total'> Paid: &pound; ") + PageMoney(paid, "#,###.00") +
           QStringLiteral("</TD></TR>");
}

} // namespace

QString WriteDayBookHtml(const DayBookPageChoice& c)
{
    auto rs = gDB->OpenRecordset(
        QStringLiteral("SELECT * FROM DayBook WHERE Stn = ? ORDER BY BTelFind, CDate([DDate]), SoNo"), {StationRows()});
    if (rs->Eof())
        return QString();

    const bool hst = gSiteCode == QLatin1String("HSTR01");
    HtmlPage page(QString::fromLatin1(kProductName) + QStringLiteral(" Day Book"), QStringLiteral("DB_"));
    auto titleAndHeader = [&](const QString& reg) {
        QString t = QStringLiteral("<DIV CLASS='title'>Day Book: ") + PageWeekday(c.from) + QLatin1Char(' ') + Esc(c.fromText) +
                    QStringLiteral(" - ") + PageWeekday(c.to) + QLatin1Char(' ') + Esc(c.toText);
        t += reg.isEmpty() ? QStringLiteral(" No Lorry") : QLatin1Char(' ') + Esc(reg);
        if (!c.skip.isEmpty() || !c.lorry.isEmpty())
            t += QStringLiteral(" [") + Esc(JoinNonEmpty(c.skip, c.lorry, QStringLiteral(", "))) + QLatin1Char(']');
        t += QStringLiteral("</DIV><TABLE CLASS='db'><TR>");
        if (c.itemNo)
            t += QStringLiteral("<TH ALIGN='right'>No</TH>");
        t += QStringLiteral("<TH ALIGN='center'>Ticket</TH><TH>Srv</TH><TH>Date</TH><TH>Skip</TH>"
                            "<TH ALIGN='center'>Price</TH><TH>Details</TH>");
        if (hst)
            t += QStringLiteral("<TH ALIGN='center'>Tip</TH><TH ALIGN='center'>&pound;</TH><TH ALIGN='center'>E/P</TH>");
        return t + QStringLiteral("</TR>");
    };

    int rowNo = 0;
    double sum = 0, paid = 0, grand = 0, grandPaid = 0;
    QString group = rs->Fields()[QStringLiteral("BTelFind")].toString().trimmed();
    page.Line(titleAndHeader(group));
    for (; !rs->Eof(); rs->MoveNext()) {
        auto text = [&](const char* column) { return (*rs)[QLatin1String(column)].toString(); };
        ++rowNo;
        const QString reg = text("BTelFind").trimmed();
        if (reg != group) {
            page.Line(DayBookTotalRow(QString(), sum, paid, c.itemNo) + QStringLiteral("</TABLE><BR><BR>"));
            grand += sum;
            grandPaid += paid;
            sum = paid = 0;
            group = reg;
            page.Line(titleAndHeader(group));
        }
        const QString cls = RowClass(rowNo);
        const bool delivery = text("BPcFind") == QLatin1String("D");
        const double value = vb::Val(text("SkipPr"));
        const PriceCell price = TallyPrice(delivery, value, (*rs)[QStringLiteral("Paid")].toBool(), cls, sum, paid);
        const QString& priceClass = price.cls;
        const QString& marker = price.marker;
        const auto ddate = ReadDate(text("DDate"));
        const int64_t exch = (*rs)[QStringLiteral("Exch")].toLong();
        QString row = QStringLiteral("<TR>");
        if (c.itemNo)
            row += QStringLiteral("<TD ALIGN='right'%1>%2</TD>").arg(cls).arg(rowNo);
        row += QStringLiteral("<TD ALIGN='right'%1>%2</TD>").arg(cls, Esc(text("SoNo")));
        row += QStringLiteral("<TD%1>").arg(cls) +
               (delivery ? (exch > 0 ? QStringLiteral("EX<br />") + QString::number(exch) : QStringLiteral("Del"))
                         : QStringLiteral("Col")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='center'%1>").arg(cls) + (ddate ? PageWeekday(*ddate) : QString()) +
               QStringLiteral("&nbsp;") + (ddate ? DayText(*ddate) : Esc(text("DDate"))) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + EscNbsp(text("BMobFind").trimmed()) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='right'%1>").arg(priceClass) +
               (delivery ? QStringLiteral("&pound;&nbsp;") + PageMoney(value, "#.00") + marker : QStringLiteral("&nbsp;")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + Esc(text("DAdr")) + QStringLiteral("</TD>");
        if (hst)
            for (int i = 0; i < 3; ++i)
                row += QStringLiteral("<TD ALIGN='center'>") + vb::Replace(vb::Space(15), QStringLiteral(" "), QStringLiteral("&nbsp;")) +
                       QStringLiteral("</TD>");
        page.Line(row + QStringLiteral("</TR>"));
        const QString notes = text("DNotes").trimmed();
        if (c.notes && !notes.isEmpty())
            page.Line(QStringLiteral("<TR><TD colspan='7'%1>Notes: ").arg(cls) + Esc(notes) + QStringLiteral("</TD></TR>"));
    }
    grand += sum;
    grandPaid += paid;
    page.Line(DayBookTotalRow(QString(), sum, paid, c.itemNo));
    page.Line(DayBookTotalRow(QStringLiteral("Grand Totals:"), grand, grandPaid, c.itemNo));
    return page.Finish(QStringLiteral("Ver ") + Esc(AppVersion()) + QStringLiteral(" , ") + OwnerNotice(QString::fromLatin1(kOwnerNoticeHtml)));
}

} // namespace reports
