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

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <iterator>
#include <string>
#include <thread>

using namespace core;
using vb::Variant;

namespace reports {

namespace {

// VB's LTrim and Trim: blanks only.
QStringView LTrimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.sliced(1);
    return s;
}

QStringView TrimBlanks(QStringView s)
{
    s = LTrimBlanks(s);
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

bool IsAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The two texts alike once raised to capitals.
bool SameInCapitals(const QString& a, const QString& b)
{
    if (!IsAscii(a) || !IsAscii(b))
        return a.toUpper() == b.toUpper();
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name, with the contact after it when it is another person; the contact alone without one.
// Each is tidied (leading blanks gone, title case); the name and a lone contact are trimmed too.
QString NameAndContact(const QString& name, const QString& contact)
{
    QString text;
    if (name.isEmpty()) {
        AppendProperCase(text, TrimBlanks(contact));
        return text;
    }
    AppendProperCase(text, TrimBlanks(name));
    if (!contact.isEmpty() && !SameInCapitals(contact, name)) {
        text += QStringLiteral(", ");
        AppendProperCase(text, LTrimBlanks(contact));
    }
    return text;
}

// Pieces joined as JoinNonEmpty joins them one after another (the text so far trimmed, ", " and
// the piece when both have something), written into one text rather than copied at each piece.
class JoinedText {
public:
    explicit JoinedText(QString start) : m_text(std::move(start)) { m_text.reserve(256); }
    // The piece given trimmed: it is empty exactly when it was blank.
    void Add(QStringView piece)
    {
        if (m_text.isEmpty()) {
            m_text.append(piece);
            return;
        }
        qsizetype end = m_text.size();
        while (end > 0 && m_text.at(end - 1) == u' ')
            --end;
        m_text.truncate(end);
        qsizetype lead = 0;
        while (lead < m_text.size() && m_text.at(lead) == u' ')
            ++lead;
        m_text.remove(0, lead);
        if (!piece.isEmpty()) {
            m_text += QStringLiteral(", ");
            m_text += piece;
        }
    }
    QString Take() { return std::move(m_text); }

private:
    QString m_text;
};

QString AddressKey(const QString& address)
{
    // Upper-cased, the tidy form of a text of plain ASCII letters is the text's own: the tidying
    // is skipped for such a text (most addresses), not for one whose letters case-map otherwise,
    // and its commas and blanks are dropped and its letters raised in one pass.
    if (!IsAscii(address))
        return TranslateChars(ProperCase(vb::LTrim(address)), QStringLiteral(", ")).toUpper();
    QString key(address.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u != u',' && u != u' ')
            key[n++] = QChar(u >= u'a' && u <= u'z' ? char16_t(u - 32) : u);
    }
    key.truncate(n);
    return key;
}

// One address whatever its case, commas and blanks: AddressKey of each alike, compared without
// making the keys when both are plain ASCII (most addresses).
bool SameAddress(const QString& a, const QString& b)
{
    if (!IsAscii(a) || !IsAscii(b))
        return AddressKey(a) == AddressKey(b);
    const auto kept = [](char16_t u) { return u != u',' && u != u' '; };
    const auto upper = [](char16_t u) { return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u; };
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !kept(a.at(i).unicode()))
            ++i;
        while (j < b.size() && !kept(b.at(j).unicode()))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (upper(a.at(i).unicode()) != upper(b.at(j).unicode()))
            return false;
        ++i;
        ++j;
    }
}

Variant DateValue(const QDate& d)
{
    return Variant::fromDate(vb::DateToSerial(d));
}

} // namespace

QString DayBookDetails(const OrderParties& o, const DayBookChoice& c)
{
    QString start;
    if (c.contact) {
        start = NameAndContact(o.dName, o.dContact);
        if (start.isEmpty())
            start = NameAndContact(o.bName, o.bContact);
    }
    JoinedText text(std::move(start));
    const bool differ = !SameAddress(o.dAdr, o.bAdr);
    QString piece;
    piece.reserve(128);
    if (c.billingAddress && differ) {
        piece += QStringLiteral("B: ");
        AppendProperCaseAddress(piece, LTrimBlanks(o.bAdr));
        text.Add(TrimBlanks(piece));
        text.Add(TrimBlanks(o.bPc));
    }
    if (c.address) {
        piece.clear();
        if (differ)
            piece += QStringLiteral("D: ");
        AppendProperCaseAddress(piece, LTrimBlanks(o.dAdr));
        text.Add(TrimBlanks(piece));
        text.Add(TrimBlanks(o.dPc));
    }
    if (c.tel) {
        for (const QString* tel : {&o.dTel, &o.dMob}) {
            piece.clear();
            AppendProperCase(piece, TrimBlanks(*tel));
            text.Add(piece);
        }
    }
    return text.Take();
}

namespace {

// The columns a Day Book row holds in place of the order's own.
const char* const kOwnColumns[] = {"BPcFind", "Active", "DDate", "SkipPr", "BTelFind", "BMobFind", "DAdr"};

// Copies each order of the session table DayBookRows into the work table as a row of the station
// (the one parameter): its kind, the date of that kind, and the value, lorry, type name and
// details worked out for it, or the order's own four where Own is 1.
QString CopyOrdersSql(const QStringList& orderColumns)
{
    QStringList into, values;
    for (const QString& column : orderColumns) {
        if (std::none_of(std::begin(kOwnColumns), std::end(kOwnColumns),
                         [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; })) {
            into << db::SqlName(column);
            values << QStringLiteral("So.") + db::SqlName(column);
        }
    }
    into << QStringLiteral("BPcFind, Active, DDate, SkipPr, BTelFind, BMobFind, DAdr, DBLink, Stn");
    // Switch rather than IIf: the chosen value alone is read, and neither is copied through a call.
    values << QStringLiteral("r.Kind, 0, Switch(r.Kind = 'C', So.[CDate], True, So.DDate), Switch(r.Own = 1, So.SkipPr, True, r.Price), "
                             "Switch(r.Own = 1, So.BTelFind, True, r.Reg), Switch(r.Own = 1, So.BMobFind, True, r.TypeName), "
                             "Switch(r.Own = 1, So.DAdr, True, r.Details), 1, ?");
    return QStringLiteral("INSERT INTO DayBook (%1) SELECT %2 FROM DayBookRows AS r INNER JOIN [So] ON So.SoNo = r.SoNo")
        .arg(into.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace

long BuildDayBookTable(const ReportPlace& place, const DayBookChoice& c)
{
    db::Database& d = place.db;
    EnsureOrderCopyTable(d, QStringLiteral("DayBook"), QStringLiteral("DBLink LONG"));
    const QString& stn = place.station;
    // A station whose rows are all the table holds empties it whole, in a transaction of its own:
    // a file then frees the table's pages at once, and the new rows, written into pages freed by
    // an earlier transaction, are neither read nor journalled first (pages freed in the same
    // transaction would be, some 10 MB for a month at 1M orders). Until the new rows are in, the
    // station has no Day Book rows rather than the last period's, which nothing reads meanwhile.
    // Any other row (another station's, or one without a station) keeps the table to the
    // station's own rows, deleted with the new rows' writing as before; the look for one is asked
    // as ranges either side of the station so that it seeks in the station index.
    if (!d.IsServer()) {
        db::Transaction clear(d);
        if (d.Value(QStringLiteral("SELECT Count(*) FROM DayBook WHERE Stn < ? OR Stn > ? OR Stn Is Null"), {stn, stn}).toLong() == 0)
            d.Execute(QStringLiteral("DELETE FROM DayBook"));
        clear.Commit();
    }
    db::Transaction tx(d);
    d.Execute(QStringLiteral("DELETE FROM DayBook WHERE Stn = ?"), {stn});

    QString skipFilter;
    std::vector<Variant> skipParams;
    if (!c.skip.trimmed().isEmpty()) {
        skipFilter = QStringLiteral(" AND TypesNo = ?");
        // A name that no skip type has matches nothing, not the orders without a skip type.
        const int typesNo = refdata::FindTypeNo(d, c.skip.trimmed());
        skipParams.push_back(typesNo > 0 ? typesNo : -1);
    }
    const bool byLorry = !c.lorry.trimmed().isEmpty();
    // Likewise a registration that no lorry has matches nothing, not the orders without a lorry.
    const int32_t found = byLorry ? refdata::GetLorryNo(d, c.lorry.trimmed()) : 0;
    const int lorryNo = found > 0 ? found : -1;

    QStringList orderColumns;
    for (db::Field& f : d.TableDefs()[QStringLiteral("So")].Fields())
        orderColumns << f.Name();
    QHash<int64_t, QString> typeNames;
    d.ReadRows(QStringLiteral("SELECT TypesNo, [Desc] FROM Types"), {},
               [&](const db::RowView& r) { typeNames.insert(r.Long(0), r.Value(1).toString()); });
    const auto regs = LorryRegistrations(d);

    // Deliveries by their delivery date, collections by their collection date (an empty date is in
    // no range). Which orders are of each kind is asked of the dates' indexes alone (with the
    // kind's skip type and lorry); each order is then read once, whichever kinds it is of, for
    // what its rows are made of: its value summed from one look-up of its lines, and its names and
    // addresses, from which the details are made once for both its rows. Rows of a known skip
    // type, and of an order without a skip (a free-text sale, say), get the order's value, the
    // lorry, the type's name and the details; an order of a skip type no longer known keeps its
    // own. What is worked out here goes into a small table of the session, and every order is
    // then copied whole in one statement: a statement per row of some seventy columns cost twice
    // the copy itself. Deliveries go in order number order, then collections likewise: the copy
    // then reads the orders and fills the work table's index in key order.
    QString where[2];
    std::vector<Variant> kindParams[2];
    std::vector<int64_t> ofKind[2]; // order numbers, sorted
    for (const int kind : {0, 1}) {
        const bool collection = kind == 1;
        const QString lorryColumn = collection ? QStringLiteral("CLorry") : QStringLiteral("DLorry");
        where[kind] = QStringLiteral("CDate(%1) Between ? And ?").arg(collection ? QStringLiteral("[CDate]") : QStringLiteral("DDate"));
        kindParams[kind] = {DateValue(c.from), DateValue(c.to)};
        where[kind] += skipFilter;
        kindParams[kind].insert(kindParams[kind].end(), skipParams.begin(), skipParams.end());
        if (byLorry) {
            where[kind] += QStringLiteral(" AND %1 = ?").arg(lorryColumn);
            kindParams[kind].push_back(lorryNo);
        }
        d.ReadRows(QStringLiteral("SELECT SoNo FROM [So] WHERE ") + where[kind], kindParams[kind],
                   [&](const db::RowView& r) { ofKind[kind].push_back(r.Long(0)); }, db::Database::RowOrder::Any);
        std::sort(ofKind[kind].begin(), ofKind[kind].end());
    }

    struct Order {
        int64_t soNo;
        bool of[2]; // delivered, collected in the range
        bool own;   // of a skip type no longer known
        int64_t lorry[2];
        Variant typeName;
        double value;
        int parties; // its names and addresses (and its details), when not own
    };
    std::vector<Order> orders;
    // The names and addresses of each order, as the read gave them (UTF-8, each part's end kept),
    // in batches: a batch full, its details are made on another thread while the read goes on.
    struct Batch {
        std::string bytes;
        std::vector<std::array<int, 11>> ends; // where each order's parts start, then each part's end
        std::vector<QString> details;
        std::exception_ptr failed;
    };
    constexpr size_t kBatch = 1024;
    std::deque<Batch> batches;
    // Declared after the batches so that, whatever ends this, each thread ends before they go.
    std::vector<std::jthread> makers;
    auto makeDetails = [&c](Batch& b) {
        try {
            b.details.resize(b.ends.size());
            for (size_t i = 0; i < b.ends.size(); ++i) {
                const auto& ends = b.ends[i];
                QString part[10];
                for (size_t p = 0; p < 10; ++p)
                    part[p] = QString::fromUtf8(b.bytes.data() + ends[p], ends[p + 1] - ends[p]);
                b.details[i] = DayBookDetails({part[0], part[1], part[2], part[3], part[4], part[5], part[6], part[7], part[8], part[9]}, c);
            }
        } catch (...) {
            b.failed = std::current_exception();
        }
    };
    if (!ofKind[0].empty() || !ofKind[1].empty()) {
        orders.reserve(ofKind[0].size() + ofKind[1].size());
        size_t withParties = 0;
        std::vector<Variant> params = kindParams[0];
        params.insert(params.end(), kindParams[1].begin(), kindParams[1].end());
        const QString sql = QStringLiteral("SELECT SoNo, TypesNo, DLorry, CLorry, DName, DContact, BName, BContact, BAdr, BPc, DAdr, DPc, "
                                           "DTel, DMob, (SELECT Nz(Sum(Net), 0) + Nz(Sum(VATAmt), 0) FROM SOItems "
                                           "WHERE SOItems.SoNo = So.SoNo) AS NV FROM [So] WHERE (%1) OR (%2)")
                                .arg(where[0], where[1]);
        d.ReadRows(sql, params, [&](const db::RowView& r) {
            Order o{r.Long(0), {}, false, {}, Variant(), 0, -1};
            for (const int kind : {0, 1})
                o.of[kind] = std::binary_search(ofKind[kind].begin(), ofKind[kind].end(), o.soNo);
            if (!o.of[0] && !o.of[1])
                return;
            const bool noType = r.IsNull(1) || r.Long(1) == 0;
            if (!noType && !typeNames.contains(r.Long(1))) {
                o.own = true;
                orders.push_back(std::move(o));
                return;
            }
            o.lorry[0] = r.Long(2);
            o.lorry[1] = r.Long(3);
            o.typeName = Variant(r.IsNull(1) ? QString() : typeNames.value(r.Long(1)));
            o.value = r.Number(14);
            if (batches.empty() || batches.back().ends.size() == kBatch) {
                if (!batches.empty())
                    makers.emplace_back([&makeDetails, &b = batches.back()] { makeDetails(b); });
                batches.emplace_back();
                batches.back().bytes.reserve(kBatch * 160);
                batches.back().ends.reserve(kBatch);
            }
            Batch& b = batches.back();
            std::array<int, 11> ends;
            ends[0] = int(b.bytes.size());
            for (int i = 0; i < 10; ++i) {
                r.AppendUtf8(4 + i, b.bytes);
                ends[size_t(i) + 1] = int(b.bytes.size());
            }
            b.ends.push_back(ends);
            o.parties = int(withParties++);
            orders.push_back(std::move(o));
        }, db::Database::RowOrder::Any);
    }
    if (!batches.empty())
        makeDetails(batches.back());
    for (std::jthread& t : makers)
        t.join();
    for (const Batch& b : batches)
        if (b.failed)
            std::rethrow_exception(b.failed);
    std::sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) { return a.soNo < b.soNo; });
    std::vector<std::vector<Variant>> made;
    made.reserve(ofKind[0].size() + ofKind[1].size());
    for (const int kind : {0, 1}) {
        const Variant kindCode(kind == 1 ? QStringLiteral("C") : QStringLiteral("D"));
        for (const Order& o : orders) {
            if (!o.of[kind])
                continue;
            if (o.own) {
                made.push_back({Variant(o.soNo), kindCode, Variant(1), Variant(), Variant(), Variant(), Variant()});
                continue;
            }
            const int64_t lorry = o.lorry[kind];
            made.push_back({Variant(o.soNo), kindCode, Variant(0), Variant(o.value), Variant(lorry > 0 ? regs.value(lorry) : QString()),
                            o.typeName, Variant(batches[size_t(o.parties) / kBatch].details[size_t(o.parties) % kBatch])});
        }
    }
    long rows = 0;
    if (!made.empty()) {
        const auto worked = d.CreateSessionTable(QStringLiteral("DayBookRows"), {{QStringLiteral("SoNo"), db::dbLong},
                                                                                 {QStringLiteral("Kind"), db::dbText},
                                                                                 {QStringLiteral("Own"), db::dbLong},
                                                                                 {QStringLiteral("Price"), db::dbDouble},
                                                                                 {QStringLiteral("Reg"), db::dbText},
                                                                                 {QStringLiteral("TypeName"), db::dbText},
                                                                                 {QStringLiteral("Details"), db::dbMemo}});
        worked->Append(made);
        // The order's columns go in as stored, checked once already; the worked-out ones are checked.
        rows = d.CopyRows(CopyOrdersSql(orderColumns), {stn});
    }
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

QString WriteDayBookHtml(const ReportPlace& place, const DayBookPageChoice& c)
{
    auto rs = place.db.OpenRecordset(
        QStringLiteral("SELECT * FROM DayBook WHERE Stn = ? ORDER BY BTelFind, CDate([DDate]), SoNo"), {place.station});
    if (rs->Eof())
        return QString();

    const bool hst = place.siteCode == QLatin1String("HSTR01");
    HtmlPage page(place, QString::fromLatin1(kProductName) + QStringLiteral(" Day Book"), QStringLiteral("DB_"));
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
