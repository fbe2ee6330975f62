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
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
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

// An order as the Day Book's read gives it, for its row of each kind.
struct DayBookOrder {
    int64_t soNo;
    bool own; // of a skip type no longer known: the row keeps the order's own values
    int64_t lorry[2]; // delivery, collection
    Variant typeName;
    double value;
};

// Orders in the order read, with their names and addresses (UTF-8, one order's after another)
// and the details made from them.
struct OrderBatch {
    std::vector<DayBookOrder> orders;
    std::string bytes;
    std::vector<std::array<int, 11>> ends; // per order: where its parts start, then each part's end
    std::vector<QString> details; // per order
    std::exception_ptr failed;
    bool ready = false;
    std::jthread maker; // declared last: it ends before the rest goes
};

// The Day Book's orders handed on in batches as they are read: each batch has its details made on
// a thread of its own, and the taker gets the batches in the order read, each once its details
// are made. The reader may be another thread, on a connection of its own.
class OrderFeed {
public:
    explicit OrderFeed(const DayBookChoice& c) : m_choice(c) {}

    void Add(std::unique_ptr<OrderBatch> b)
    {
        OrderBatch* batch = b.get();
        batch->maker = std::jthread([this, batch] {
            try {
                batch->details.resize(batch->ends.size());
                for (size_t i = 0; i < batch->ends.size(); ++i) {
                    const auto& ends = batch->ends[i];
                    QString part[10];
                    for (size_t p = 0; p < 10; ++p)
                        part[p] = QString::fromUtf8(batch->bytes.data() + ends[p], ends[p + 1] - ends[p]);
                    batch->details[i] =
                        DayBookDetails({part[0], part[1], part[2], part[3], part[4], part[5], part[6], part[7], part[8], part[9]}, m_choice);
                }
            } catch (...) {
                batch->failed = std::current_exception();
            }
            const std::lock_guard lock(m_mutex);
            batch->ready = true;
            m_changed.notify_all();
        });
        const std::lock_guard lock(m_mutex);
        m_batches.push_back(std::move(b));
        m_changed.notify_all();
    }
    // The reader has read its first row (or all there is): its snapshot is taken.
    void Started()
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
    }
    // No more batches come; failed is what ended the read, if anything did.
    void Finish(std::exception_ptr failed)
    {
        const std::lock_guard lock(m_mutex);
        m_started = m_done = true;
        m_failed = std::move(failed);
        m_changed.notify_all();
    }
    // Waits until the reader has started; false when it ended first with nothing read, failed.
    bool WaitStarted()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started; });
        return !(m_done && m_failed && m_batches.empty());
    }
    // The next batch with its details made; nullptr once every batch is taken. Throws what failed.
    OrderBatch* Next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return (m_taken < m_batches.size() && m_batches[m_taken]->ready) || (m_done && m_taken == m_batches.size()); });
        if (m_taken == m_batches.size()) {
            if (m_failed)
                std::rethrow_exception(m_failed);
            return nullptr;
        }
        OrderBatch* b = m_batches[m_taken++].get();
        if (b->failed)
            std::rethrow_exception(b->failed);
        return b;
    }
    // For a read again from the start, when the reader ended having handed on nothing.
    void Restart()
    {
        const std::lock_guard lock(m_mutex);
        m_started = m_done = false;
        m_failed = nullptr;
    }
    void Stop() { m_stop = true; }
    bool Stopped() const { return m_stop; }

private:
    const DayBookChoice& m_choice;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_done = false;
    std::exception_ptr m_failed;
    size_t m_taken = 0;
    // Last: each batch's maker ends before the feed goes.
    std::vector<std::unique_ptr<OrderBatch>> m_batches;
};

// What ends a read the taker no longer wants.
struct ReadStopped {};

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
    const bool callersTransaction = d.InTransaction();
    if (!d.IsServer()) {
        db::Transaction clear(d);
        if (d.Value(QStringLiteral("SELECT Count(*) FROM DayBook WHERE Stn < ? OR Stn > ? OR Stn Is Null"), {stn, stn}).toLong() == 0)
            d.Execute(QStringLiteral("DELETE FROM DayBook"));
        clear.Commit();
    }
    db::Transaction tx(d);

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
    // no range), each kind with its skip type and lorry. Which orders are of each kind is asked of
    // the dates' indexes alone; each order is read once, whichever kinds it is of, for what its
    // rows are made of: its value summed from one look-up of its lines, and its names and
    // addresses, from which the details are made once for both its rows. Rows of a known skip
    // type, and of an order without a skip (a free-text sale, say), get the order's value, the
    // lorry, the type's name and the details; an order of a skip type no longer known keeps its
    // own. What is worked out goes into a small table of the session, and the orders are then
    // copied whole by one statement for a batch: a statement per row of some seventy columns cost
    // twice the copy itself.
    QString where[2];
    std::vector<Variant> params[2];
    for (const int kind : {0, 1}) {
        const bool collection = kind == 1;
        where[kind] = QStringLiteral("CDate(%1) Between ? And ?").arg(collection ? QStringLiteral("[CDate]") : QStringLiteral("DDate"));
        params[kind] = {DateValue(c.from), DateValue(c.to)};
        where[kind] += skipFilter;
        params[kind].insert(params[kind].end(), skipParams.begin(), skipParams.end());
        if (byLorry) {
            where[kind] += collection ? QStringLiteral(" AND CLorry = ?") : QStringLiteral(" AND DLorry = ?");
            params[kind].push_back(lorryNo);
        }
    }
    const QString readSql = QStringLiteral("SELECT SoNo, TypesNo, DLorry, CLorry, DName, DContact, BName, BContact, BAdr, BPc, DAdr, DPc, "
                                           "DTel, DMob, (SELECT Nz(Sum(Net), 0) + Nz(Sum(VATAmt), 0) FROM SOItems "
                                           "WHERE SOItems.SoNo = So.SoNo) AS NV FROM [So] WHERE (%1) OR (%2)")
                                .arg(where[0], where[1]);
    std::vector<Variant> readParams = params[0];
    readParams.insert(readParams.end(), params[1].begin(), params[1].end());
    constexpr size_t kBatch = 1024;
    OrderFeed feed(c);
    auto readOrders = [&](db::Database& from) {
        std::unique_ptr<OrderBatch> b;
        from.ReadRows(readSql, readParams, [&](const db::RowView& r) {
            if (feed.Stopped())
                throw ReadStopped();
            if (!b) {
                feed.Started();
                b = std::make_unique<OrderBatch>();
                b->orders.reserve(kBatch);
                b->ends.reserve(kBatch);
                b->bytes.reserve(kBatch * 160);
            }
            DayBookOrder o{r.Long(0), false, {}, Variant(), 0};
            std::array<int, 11> ends;
            ends.fill(int(b->bytes.size()));
            const bool noType = r.IsNull(1) || r.Long(1) == 0;
            if (!noType && !typeNames.contains(r.Long(1))) {
                o.own = true;
            } else {
                o.lorry[0] = r.Long(2);
                o.lorry[1] = r.Long(3);
                o.typeName = Variant(r.IsNull(1) ? QString() : typeNames.value(r.Long(1)));
                o.value = r.Number(14);
                for (int i = 0; i < 10; ++i) {
                    r.AppendUtf8(4 + i, b->bytes);
                    ends[size_t(i) + 1] = int(b->bytes.size());
                }
            }
            b->orders.push_back(std::move(o));
            b->ends.push_back(ends);
            if (b->orders.size() == kBatch)
                feed.Add(std::move(b));
        }, db::Database::RowOrder::Any);
        if (b)
            feed.Add(std::move(b));
    };
    std::vector<int64_t> ofKind[2]; // order numbers, sorted
    for (const int kind : {0, 1}) {
        d.ReadRows(QStringLiteral("SELECT SoNo FROM [So] WHERE ") + where[kind], params[kind],
                   [&](const db::RowView& r) { ofKind[kind].push_back(r.Long(0)); }, db::Database::RowOrder::Any);
        std::sort(ofKind[kind].begin(), ofKind[kind].end());
    }
    // On a file, and outside a caller's transaction (whose writes only this connection sees), the
    // orders of more than a batch are read on a connection of its own while this one copies each
    // batch as it comes. It reads while this connection holds the write lock, so that nothing is
    // stored between the two, and starts before this one writes, so that a page this one must put
    // in the file early (which waits for every reader) never waits for it; opened to read only, it
    // never waits for this one's lock either.
    std::jthread reader;
    if (!d.IsServer() && !callersTransaction && ofKind[0].size() + ofKind[1].size() > kBatch) {
        reader = std::jthread([&, path = d.Name()] {
            try {
                readOrders(*db::Database::OpenToRead(path));
                feed.Finish(nullptr);
            } catch (...) {
                feed.Finish(std::current_exception());
            }
        });
    }
    // Whatever ends this, the reader stops at its next row and is waited for.
    const auto stopReader = qScopeGuard([&] {
        feed.Stop();
        if (reader.joinable())
            reader.join();
    });
    // The reader may not start (its connection not opened, say): then this one reads.
    if (reader.joinable() && !feed.WaitStarted()) {
        reader.join();
        feed.Restart();
    }
    const bool readHere = !reader.joinable();
    d.Execute(QStringLiteral("DELETE FROM DayBook WHERE Stn = ?"), {stn});
    if (readHere) {
        try {
            readOrders(d);
            feed.Finish(nullptr);
        } catch (...) {
            feed.Finish(std::current_exception());
        }
    }

    // Each batch's deliveries, then its collections, in order number order: the copy then reads
    // the orders and fills the work table's index in key order.
    const QString copySql = CopyOrdersSql(orderColumns);
    std::unique_ptr<db::SessionTable> worked;
    long rows = 0;
    while (OrderBatch* b = feed.Next()) {
        std::vector<size_t> byNo(b->orders.size());
        for (size_t i = 0; i < byNo.size(); ++i)
            byNo[i] = i;
        std::sort(byNo.begin(), byNo.end(), [&](size_t x, size_t y) { return b->orders[x].soNo < b->orders[y].soNo; });
        std::vector<std::vector<Variant>> made;
        made.reserve(2 * byNo.size());
        for (const int kind : {0, 1}) {
            const Variant kindCode(kind == 1 ? QStringLiteral("C") : QStringLiteral("D"));
            for (const size_t i : byNo) {
                const DayBookOrder& o = b->orders[i];
                if (!std::binary_search(ofKind[kind].begin(), ofKind[kind].end(), o.soNo))
                    continue;
                if (o.own) {
                    made.push_back({Variant(o.soNo), kindCode, Variant(1), Variant(), Variant(), Variant(), Variant()});
                    continue;
                }
                const int64_t lorry = o.lorry[kind];
                made.push_back({Variant(o.soNo), kindCode, Variant(0), Variant(o.value),
                                Variant(lorry > 0 ? regs.value(lorry) : QString()), o.typeName, Variant(b->details[i])});
            }
        }
        if (made.empty())
            continue;
        if (!worked)
            worked = d.CreateSessionTable(QStringLiteral("DayBookRows"), {{QStringLiteral("SoNo"), db::dbLong},
                                                                          {QStringLiteral("Kind"), db::dbText},
                                                                          {QStringLiteral("Own"), db::dbLong},
                                                                          {QStringLiteral("Price"), db::dbDouble},
                                                                          {QStringLiteral("Reg"), db::dbText},
                                                                          {QStringLiteral("TypeName"), db::dbText},
                                                                          {QStringLiteral("Details"), db::dbMemo}});
        else
            d.Execute(QStringLiteral("DELETE FROM DayBookRows"));
        worked->Append(made);
        // The order's columns go in as stored, checked once already; the worked-out ones are checked.
        rows += d.CopyRows(copySql, {stn});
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

QString WriteDayBookHtml(const ReportPlace& place, const DayBookPageChoice& c, const std::function<void()>& yield)
{
    // The columns the page shows, read once through: the table holds every column of the order,
    // and a month's rows read whole, a page of keys and values at a time, stalled the window.
    enum { SoNo, BTelFind, BPcFind, SkipPr, Paid, PaidAmt, DDate, Exch, BMobFind, DAdr, DNotes };
    struct Row {
        QString soNo, reg, kind, value, dDate, skip, details, notes;
        bool paid;
        double paidAmt;
        int64_t exch;
    };
    std::vector<Row> rows;
    place.db.ReadRows(QStringLiteral("SELECT SoNo, BTelFind, BPcFind, SkipPr, Paid, PaidAmt, DDate, Exch, BMobFind, DAdr, DNotes "
                                     "FROM DayBook WHERE Stn = ? ORDER BY BTelFind, CDate([DDate]), SoNo"),
                      {place.station}, [&](const db::RowView& r) {
                          rows.push_back({r.Text(SoNo), r.Text(BTelFind).trimmed(), r.Text(BPcFind), r.Text(SkipPr), r.Text(DDate),
                                          r.Text(BMobFind).trimmed(), r.Text(DAdr), r.Text(DNotes).trimmed(), r.Bool(Paid),
                                          r.Number(PaidAmt), r.Long(Exch)});
                      });
    if (rows.empty())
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
    LorryTables tables(page, titleAndHeader,
                       [&](const QString& label, double sum, double paid, double) { return DayBookTotalRow(label, sum, paid, c.itemNo); });
    for (const Row& r : rows) {
        ++rowNo;
        tables.Row(r.reg);
        const QString cls = RowClass(rowNo);
        const bool delivery = r.kind == QLatin1String("D");
        const double value = vb::Val(r.value);
        const PriceCell price = TallyPrice(delivery, value, r.paid, r.paidAmt, cls, tables.sum, tables.paid);
        const QString& priceClass = price.cls;
        const QString& marker = price.marker;
        const auto ddate = ReadDate(r.dDate);
        const int64_t exch = r.exch;
        QString row = QStringLiteral("<TR>");
        if (c.itemNo)
            row += QStringLiteral("<TD ALIGN='right'%1>%2</TD>").arg(cls).arg(rowNo);
        row += QStringLiteral("<TD ALIGN='right'%1>%2</TD>").arg(cls, Esc(r.soNo));
        row += QStringLiteral("<TD%1>").arg(cls) +
               (delivery ? (exch > 0 ? QStringLiteral("EX<br />") + QString::number(exch) : QStringLiteral("Del"))
                         : QStringLiteral("Col")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='center'%1>").arg(cls) + (ddate ? PageWeekday(*ddate) : QString()) +
               QStringLiteral("&nbsp;") + (ddate ? DayText(*ddate) : Esc(r.dDate)) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + EscNbsp(r.skip) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='right'%1>").arg(priceClass) +
               (delivery ? QStringLiteral("&pound;&nbsp;") + PageMoney(value, "#.00") + marker : QStringLiteral("&nbsp;")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + Esc(r.details) + QStringLiteral("</TD>");
        if (hst)
            for (int i = 0; i < 3; ++i)
                row += QStringLiteral("<TD ALIGN='center'>") + vb::Replace(vb::Space(15), QStringLiteral(" "), QStringLiteral("&nbsp;")) +
                       QStringLiteral("</TD>");
        page.Line(row + QStringLiteral("</TR>"));
        if (c.notes && !r.notes.isEmpty())
            page.Line(QStringLiteral("<TR><TD colspan='7'%1>Notes: ").arg(cls) + Esc(r.notes) + QStringLiteral("</TD></TR>"));
        if (yield && rowNo % kDayBookPageRows == 0)
            yield();
    }
    tables.End();
    return page.Finish(QStringLiteral("Ver ") + Esc(AppVersion()) + QStringLiteral(" , ") + OwnerNotice(QString::fromLatin1(kOwnerNoticeHtml)),
                       yield);
}

} // namespace reports
