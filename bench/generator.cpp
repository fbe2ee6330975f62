/*
 * Builds a large made-up company for the benchmarks and then reshapes its newest orders.
 * OrderMaker's Impl loads the company's reference rows, makes every customer up front from one
 * seeded stream, and next() draws one So row from a second stream in OrderColumns' order. After
 * each next() it leaves what that order was made of in Impl's last* fields. MakeLargeCompany calls
 * next() once per order and reads those fields straight away to add item, waste, customer and
 * invoice rows through prepared Insert statements, all in one transaction. LargeCompanyFile reuses
 * or remakes the company, and MakeOrdersLive and DayWithWork work on the orders already in it.
 */
#include "bench/generator.h"

#include "db/database.h"
#include "db/transaction.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <random>
#include <sqlite3.h>

namespace bench {

// Chooses the bind call from the Variant's type: Empty and Null become SQL NULL, Boolean becomes 0
// or 1, Date becomes its serial number as a REAL rather than text, and Text is bound as UTF-8.
void BindRaw(sqlite3_stmt* st, int i, const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        sqlite3_bind_null(st, i);
        break;
    case vb::VarType::Boolean:
        sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
        break;
    case vb::VarType::Long:
        sqlite3_bind_int64(st, i, v.toLong());
        break;
    case vb::VarType::Double:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case vb::VarType::Date:
        sqlite3_bind_double(st, i, v.toDateSerial());
        break;
    case vb::VarType::Text: {
        const QByteArray u = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
        // when this case ends, before the statement is stepped.
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

namespace {

using vb::Variant;

// ---- made-up but plausible UK values ------------------------------------------------------

const char* const kFirstNames[] = {
    "James", "Oliver", "Jack", "Harry", "George", "Thomas", "William", "Daniel", "Michael", "David",
    "Peter", "Robert", "Paul", "Mark", "Andrew", "Stephen", "Richard", "Simon", "Gary", "Ian",
    "Sarah", "Emma", "Claire", "Rachel", "Helen", "Laura", "Karen", "Susan", "Julie", "Amy",
    "Sophie", "Charlotte", "Emily", "Hannah", "Lucy", "Jessica", "Rebecca", "Joanne", "Nicola", "Amanda"};
const char* const kSurnames[] = {
    "Smith", "Jones", "Taylor", "Brown", "Williams", "Wilson", "Johnson", "Davies", "Robinson", "Wright",
    "Thompson", "Evans", "Walker", "White", "Roberts", "Green", "Hall", "Wood", "Jackson", "Clarke",
    "Patel", "Khan", "Lewis", "Harrison", "Baker", "Edwards", "Turner", "Hill", "Cooper", "Ward",
    "Morris", "Moore", "Clark", "Lee", "King", "Harris", "Watson", "Parker", "Bennett", "Cook",
    "Bailey", "Allen", "Mitchell", "Shaw", "Young", "Hughes", "Barker", "Marshall", "Fletcher", "Hudson",
    "Holmes", "Atkinson", "Pearson", "Sutcliffe", "Ramsbottom", "Ackroyd", "Whitehead", "Fairbairn", "Oldroyd",
    "Butterworth"};
const char* const kStreets[] = {
    "Station", "Church", "Mill", "Park", "Victoria", "Queens", "Kings", "Manor", "Green", "Chapel",
    "Moor", "Town", "Albert", "York", "Bridge", "Cross", "Orchard", "Meadow", "Oak", "Beech",
    "Willow", "Elm", "Highfield", "Windmill", "Springfield", "Castle", "Hollins", "Brook", "Cliffe", "Stone"};
const char* const kStreetKinds[] = {"Road", "Street", "Lane", "Close", "Avenue", "Drive", "Way",
                                    "Crescent", "Gardens", "Terrace", "Grove", "View"};
struct Town {
    const char* name;
    const char* area; // postcode area
    const char* county;
    const char* phone; // a dialling code with its fiction range
};
const Town kTowns[] = {
    {"Leeds", "LS", "West Yorkshire", "0113 496 0"},
    {"Bradford", "BD", "West Yorkshire", "0113 496 0"},
    {"Wakefield", "WF", "West Yorkshire", "0113 496 0"},
    {"Huddersfield", "HD", "West Yorkshire", "0113 496 0"},
    {"Halifax", "HX", "West Yorkshire", "0113 496 0"},
    {"Harrogate", "HG", "North Yorkshire", "0113 496 0"},
    {"York", "YO", "North Yorkshire", "0113 496 0"},
    {"Sheffield", "S", "South Yorkshire", "0114 496 0"},
    {"Doncaster", "DN", "South Yorkshire", "0114 496 0"},
    {"Nottingham", "NG", "Nottinghamshire", "0115 496 0"},
    {"Leicester", "LE", "Leicestershire", "0116 496 0"},
    {"Bristol", "BS", "Avon", "0117 496 0"},
    {"Reading", "RG", "Berkshire", "0118 496 0"},
    {"Birmingham", "B", "West Midlands", "0121 496 0"},
    {"Manchester", "M", "Greater Manchester", "0161 496 0"},
    {"Oldham", "OL", "Greater Manchester", "0161 496 0"},
    {"Liverpool", "L", "Merseyside", "0151 496 0"},
    {"Northbridge", "NB", "Westshire", "01632 960"},
};
const char* const kTradeKinds[] = {"Builders Ltd", "& Sons", "Roofing Ltd", "Landscapes", "Property Services Ltd",
                                   "Construction Ltd", "Plumbing & Heating", "Groundworks Ltd", "Joinery",
                                   "Developments Ltd"};
const char* const kNotes[] = {"", "", "", "", "Place on drive", "Ring before delivery", "Gate code 1234",
                              "Access via rear lane", "Leave on road, permit arranged", "Customer on site from 8am",
                              "Narrow access: small lorry"};
const char* const kTimes[] = {"AM", "PM", "Any time", "08:00", "09:30", "11:00", "13:30", "15:00", "First drop"};
const char kPcLetters[] = "ABDEFGHJLNPQRSTUWXYZ";

// Rounds to whole pence, e.g. 49.996 → 4999.6 → 5000 → 50.00.
double Money(double v) { return std::round(v * 100.0) / 100.0; }

// Keeps only the digit characters, e.g. "01632 960123" → "01632960123". The *Find columns are
// filled from it.
QString DigitsOf(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// Wraps mt19937, so a given seed always yields the same sequence of draws and so the same company.
// chance(p) is true with probability p, because real() is uniform in [0, 1).
class Rng {
public:
    explicit Rng(unsigned seed) : m_g(seed) {}
    int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_g); } // both ends
    double real() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_g); }
    bool chance(double p) { return real() < p; }
    // N is deduced from the array's type, so pick works only on built-in arrays such as the tables
    // above, never on a pointer. Each element is equally likely.
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[in(0, int(N) - 1)]; }

private:
    std::mt19937 m_g;
};

// home points into kTowns, which has static storage, so the pointer stays valid for as long as the
// customer does.
struct Customer {
    QString ref, contact, name, adr1, town, county, pc, tel, mob, email, prBand;
    bool account = false;
    int pymType = 1;
    const Town* home = nullptr;
};

struct SkipType {
    int no;
    QString description;
    // The prices from Cost, CostB and CostC. next() indexes them by the customer's price band: A
    // 0, B 1, C 2.
    double cost[3];
};

struct Product {
    QString code; // "1".."9", "A"
    QString desc;
    double cost;
};

struct Waste {
    QString code, desc;
};

// Gives the town's area letters, a district from 1 to 24, a space, a digit and two letters drawn
// from the 20 in kPcLetters, e.g. "LS12 3AB".
QString Postcode(Rng& r, const Town& t)
{
    return QStringLiteral("%1%2 %3%4%5")
        .arg(QLatin1String(t.area))
        .arg(r.in(1, 24))
        .arg(r.in(1, 9))
        .arg(QLatin1Char(kPcLetters[r.in(0, 19)]))
        .arg(QLatin1Char(kPcLetters[r.in(0, 19)]));
}

// Numbers from the ranges kept for fiction.
QString Phone(Rng& r, const Town& t)
{
    // The three-digit suffix is zero-padded, so a draw of 7 gives "007".
    return QLatin1String(t.phone) + QStringLiteral("%1").arg(r.in(0, 999), 3, 10, QLatin1Char('0'));
}

QString Mobile(Rng& r) { return QStringLiteral("07700 900%1").arg(r.in(0, 999), 3, 10, QLatin1Char('0')); }

QString Street(Rng& r)
{
    // A house number from 1 to 180, then a street name and a kind, e.g. "42 Mill Lane".
    return QStringLiteral("%1 %2 %3").arg(r.in(1, 180)).arg(QLatin1String(r.pick(kStreets)), QLatin1String(r.pick(kStreetKinds)));
}

// The dd/MM/yyyy text form that the order, customer and invoice date columns are given.
QString DateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// ---- orders ---------------------------------------------------------------------------------

const QStringList& OrderColumns()
{
    // The So columns in exactly the order of the values next() returns. MakeLargeCompany puts SoNo
    // in front of both, so a column added here needs its value at the same place in next().
    static const QStringList cols = {
        "Ty", "Date", "Active", "Cleared", "Created", "Updated", "CuRef", "BContact", "BName", "BAdr", "BPc",
        "BPcFind", "BA2Z", "BDist", "BTel", "BTelFind", "BMob", "BMobFind", "BEmail", "PrBand", "DDAdr",
        "DContact", "DName", "DAdr", "DPc", "DA2Z", "DDist", "DTel", "DMob", "DNotes", "Exch", "TypesNo",
        "DisposalSite", "LicenseNo", "OnRoad", "OnRdPermit", "SmLorry", "DDate", "DTime", "DLorry", "CDate",
        "CTime", "CLorry", "ColReq", "Status", "PmtTypesNo", "Paid", "PaidDate", "PaidAmt", "PmtStatus",
        "SkipPr", "CustomersNo", "CustRef"};
    return cols;
}

// custRng and orderRng are separate generators, so the orders' draws do not depend on how many
// draws the customers took.
struct OrderMaker::Impl {
    Impl(db::Database& company, const CompanySize& size, unsigned seed);

    Rng custRng;
    Rng orderRng;
    CompanySize size;
    std::vector<Customer> customers;
    // Counts customers per surname stem so that each reference is unique.
    QHash<QString, int> refCounts;
    std::vector<SkipType> types;
    std::vector<int> lorries;
    std::vector<std::pair<QString, QString>> sites; // disposal site, licence
    std::vector<Product> products;
    std::vector<Waste> wastes;
    // The ten-year window that orders are spread over. days counts it inclusively.
    QDate first;
    int days = 0;
    // One past the highest CustomersNo already present, so the made customers follow the company's
    // existing rows.
    int firstCustomerNo = 1;

    // What the last order was made of, for its lines.
    int lastType = 0;
    // Written by next() and read by MakeLargeCompany right after each call. Between calls they
    // describe only the latest order.
    double lastNet = 0;
    int lastCustomer = 0;
    QDate lastDate;
    int lastStatus = 0;

    Customer makeCustomer();
    int customerFor();
};

// orderRng gets a seed derived differently from custRng's, so the two streams differ for the same
// seed.
OrderMaker::Impl::Impl(db::Database& company, const CompanySize& s, unsigned seed)
    : custRng(seed), orderRng(seed * 7919u + 1u), size(s)
{
    // The window ends on kLastOrderDate. For example, if that date were 31/12/2020, first would be
    // 01/01/2011 and days would be 3,653.
    first = kLastOrderDate.addYears(-10).addDays(1);
    days = int(first.daysTo(kLastOrderDate)) + 1;
    {
        auto rs = company.OpenRecordset(QStringLiteral("SELECT TypesNo, Description, Cost, CostB, CostC FROM Types ORDER BY TypesNo"));
        for (; !rs->Eof(); rs->MoveNext())
            types.push_back({int((*rs)[0].toLong()), (*rs)[1].toString(), {(*rs)[2].toDouble(), (*rs)[3].toDouble(), (*rs)[4].toDouble()}});
    }
    {
        // Lorry 1 is left out of the pool. next() gives it to orders that have no delivery or
        // collection lorry yet.
        auto rs = company.OpenRecordset(QStringLiteral("SELECT LorriesNo FROM Lorries WHERE LorriesNo > 1 ORDER BY LorriesNo"));
        for (; !rs->Eof(); rs->MoveNext())
            lorries.push_back(int((*rs)[0].toLong()));
    }
    {
        auto rs = company.OpenRecordset(QStringLiteral("SELECT DisposalSite, LicenseNo FROM DisposalSites ORDER BY ID"));
        for (; !rs->Eof(); rs->MoveNext())
            sites.emplace_back((*rs)[0].toString(), (*rs)[1].toString());
    }
    {
        auto rs = company.OpenRecordset(QStringLiteral("SELECT ID, [Desc], Cost FROM Prods WHERE [Desc] <> '' ORDER BY ID"));
        for (; !rs->Eof(); rs->MoveNext()) {
            const int id = int((*rs)[0].toLong());
            // Product ID 9 gets the code "A" and every other ID its number plus one, so IDs 0 to 8
            // give "1" to "9".
            products.push_back({id == 9 ? QStringLiteral("A") : QString::number(id + 1), (*rs)[1].toString(),
                                (*rs)[2].toDouble()});
        }
    }
    {
        // Only wastes whose Haz is not 'Y' go into the pool.
        auto rs = company.OpenRecordset(QStringLiteral("SELECT WRef, [Desc] FROM WasteList WHERE Haz <> 'Y' ORDER BY ID"));
        for (; !rs->Eof(); rs->MoveNext())
            wastes.push_back({(*rs)[0].toString(), (*rs)[1].toString()});
    }
    // Every list must hold at least one row, because next() and MakeLargeCompany draw indexes with
    // in(0, size - 1), which needs a non-empty range.
    if (types.empty() || lorries.empty() || sites.empty() || products.empty() || wastes.empty())
        throw db::DbError(QStringLiteral("The company lacks the demonstration reference rows"));
    {
        auto rs = company.OpenRecordset(QStringLiteral("SELECT Max(CustomersNo) FROM Customers"));
        firstCustomerNo = int((*rs)[0].toLong()) + 1;
    }
    customers.reserve(size_t(size.customers));
    // All customers are made here, before any order, and only from custRng.
    for (int i = 0; i < size.customers; ++i)
        customers.push_back(makeCustomer());
}

Customer OrderMaker::Impl::makeCustomer()
{
    Rng& r = custRng;
    Customer c;
    const Town& t = r.pick(kTowns);
    c.home = &t;
    const QString first = QLatin1String(r.pick(kFirstNames));
    const QString last = QLatin1String(r.pick(kSurnames));
    c.contact = first + QLatin1Char(' ') + last;
    // About 40% of customers are trades. Only trades get a business name; private customers leave
    // name empty.
    const bool trade = r.chance(0.4);
    if (trade)
        c.name = (r.chance(0.3) ? QLatin1String(t.name) : last) + QLatin1Char(' ') + QLatin1String(r.pick(kTradeKinds));
    // The stem is up to six capital letters of the surname, and its count gives the suffix: two
    // digits below 100, four from then on. The third Smith is SMITH03, the hundredth SMITH0100,
    // and a Ramsbottom starts at RAMSBO01.
    QString stem = last.toUpper().left(6);
    const int n = ++refCounts[stem];
    c.ref = stem + QStringLiteral("%1").arg(n, n < 100 ? 2 : 4, 10, QLatin1Char('0'));
    c.adr1 = Street(r);
    c.town = QLatin1String(t.name);
    c.county = QLatin1String(t.county);
    c.pc = Postcode(r, t);
    c.tel = Phone(r, t);
    c.mob = r.chance(0.7) ? Mobile(r) : QString();
    c.email = r.chance(0.6) ? QStringLiteral("%1.%2@example.co.uk").arg(first.toLower(), last.toLower()) : QString();
    // A draw below 7 of 0 to 9 (70%) gives band A. Otherwise in(1, 2) picks B or C, about 15%
    // each.
    c.prBand = QStringLiteral("ABC").mid(r.in(0, 9) < 7 ? 0 : r.in(1, 2), 1);
    // Only trade customers can hold an account, three in four of them. An account customer's
    // payment type is 4, which kPayments never gives.
    c.account = trade && r.chance(0.75);
    static const int kPayments[] = {1, 1, 2, 3, 3, 3, 5, 8};
    c.pymType = c.account ? 4 : r.pick(kPayments);
    return c;
}

// Some customers order often, most now and then.
int OrderMaker::Impl::customerFor()
{
    const double u = orderRng.real();
    return std::min(size.customers - 1, int(size.customers * u * u * u * 0.6 + size.customers * 0.4 * orderRng.real()));
}

OrderMaker::OrderMaker(db::Database& company, const CompanySize& size, unsigned seed)
    : d(new Impl(company, size, seed))
{
}

// The OrderMaker owns its Impl and deletes it here.
OrderMaker::~OrderMaker() { delete d; }

std::vector<Variant> OrderMaker::next(int index, int soNo)
{
    Rng& r = d->orderRng;
    const int ci = d->customerFor();
    const Customer& c = d->customers[size_t(ci)];
    // Spreads the order indexes evenly over the window, with integer division. With 100,000 orders
    // and 3,653 days, index 50,000 falls on day 50,000 × 3,652 / 99,999 = 1,826, and the last
    // index falls on kLastOrderDate. std::max guards a single order from a division by zero.
    const QDate date = d->first.addDays(qint64(index) * (d->days - 1) / std::max(1, d->size.orders - 1));
    const qint64 age = date.daysTo(kLastOrderDate);
    static const int kRecent[] = {5, 5, 10, 10, 15, 15, 20, 25};
    static const int kLastWeeks[] = {15, 20, 25, 25, 30, 30, 30};
    static const int kTypeMix[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 5}; // the builders' skips most
    // The status follows the order's age. Past 45 days it is 30 for about 93% of orders and 25 for
    // the rest. From 15 to 45 days it comes from kLastWeeks, and for the last fortnight from
    // kRecent.
    int status;
    if (age > 45)
        status = r.chance(0.93) ? 30 : 25;
    else if (age > 14)
        status = r.pick(kLastWeeks);
    else
        status = r.pick(kRecent);
    // The modulo keeps the pick inside types even when the company has fewer than the six types
    // kTypeMix refers to.
    const SkipType& t = d->types[size_t(r.pick(kTypeMix)) % d->types.size()];
    const int band = c.prBand == QLatin1String("B") ? 1 : c.prBand == QLatin1String("C") ? 2
                                                                                         : 0;
    // The band's cost is raised by 0 to 10% in steps of 2%, e.g. a cost of 200 with a draw of 3
    // gives 212.00.
    const double price = Money(t.cost[band] * (1.0 + 0.02 * r.in(0, 5)));
    const bool ownDelivery = r.chance(0.3);
    // About 30% of orders are delivered to a random town and street. The rest go to the customer's
    // own address.
    const Town& dt = ownDelivery ? r.pick(kTowns) : *c.home;
    const QString dAdr = ownDelivery ? Street(r) + QStringLiteral(", ") + QLatin1String(dt.name) : c.adr1 + QStringLiteral(", ") + c.town;
    const QString dPc = ownDelivery ? Postcode(r, dt) : c.pc;
    const QDate dDate = date.addDays(r.in(0, 3));
    const QDate cDate = dDate.addDays(r.in(5, 21));
    // The creation time falls between 07:30 and 17:30 on the order date, as a fraction of a day
    // added to the date serial.
    const double created = vb::DateToSerial(date) + (7.5 + 10.0 * r.real()) / 24.0;
    // Orders of status 25 or more were last updated on their collection date, between 08:00 and
    // 17:00. The others keep their creation time.
    const double updated = status >= 25 ? vb::DateToSerial(cDate) + (8.0 + 9.0 * r.real()) / 24.0 : created;
    // Only orders of status 15 or more can be paid: 80% of account customers' orders and 97% of
    // the others.
    const bool paid = status >= 15 && (c.account ? r.chance(0.8) : r.chance(0.97));
    const auto& site = d->sites[size_t(r.in(0, int(d->sites.size()) - 1))];
    const int dLorry = status >= 10 ? d->lorries[size_t(r.in(0, int(d->lorries.size()) - 1))] : 1;
    const int cLorry = status >= 20 ? d->lorries[size_t(r.in(0, int(d->lorries.size()) - 1))] : 1;
    const bool onRoad = r.chance(0.15);
    // Active holds the order number for statuses below 25, its negative at 25, and 0 above. Order
    // 42 at status 25 gets −42.
    const int active = status < 25 ? soNo : status == 25 ? -soNo
                                                         : 0;

    // The index of the chosen type, found from the pointer's distance from the start of types.
    d->lastType = int(&t - d->types.data());
    d->lastNet = price;
    d->lastCustomer = ci;
    d->lastDate = date;
    d->lastStatus = status;

    const Variant null = Variant::null();
    auto text = [&](const QString& s) { return s.isEmpty() ? Variant(QString()) : Variant(s); };
    // A braced list evaluates its elements left to right, so the draws made inside it always
    // happen in the same order, and one seed gives the same rows every time.
    return {
        Variant("N"), Variant(DateText(date)), Variant(active), Variant(status == 30 ? "Y" : ""),
        Variant::fromDate(created), Variant::fromDate(updated), Variant(c.ref), Variant(c.contact), text(c.name),
        Variant(c.adr1 + QStringLiteral(", ") + c.town + QStringLiteral(", ") + c.county), Variant(c.pc),
        Variant(QString(c.pc).remove(QLatin1Char(' '))), Variant(QStringLiteral("%1 %2").arg(r.in(10, 99)).arg(QLatin1Char('A' + r.in(0, 7)))),
        Variant(Money(r.real() * 25.0)), Variant(c.tel), Variant(DigitsOf(c.tel)), text(c.mob), text(DigitsOf(c.mob)),
        text(c.email), Variant(c.prBand), Variant(ownDelivery),
        Variant(ownDelivery ? QLatin1String(r.pick(kFirstNames)) + QLatin1Char(' ') + QLatin1String(r.pick(kSurnames)) : c.contact),
        text(c.name), Variant(dAdr), Variant(dPc), Variant(QStringLiteral("%1 %2").arg(r.in(10, 99)).arg(QLatin1Char('A' + r.in(0, 7)))),
        Variant(Money(r.real() * 30.0)), Variant(c.tel), text(c.mob), Variant(QLatin1String(r.pick(kNotes))),
        Variant(0), Variant(t.no), Variant(site.first), Variant(site.second), Variant(onRoad),
        Variant(onRoad ? QStringLiteral("P%1").arg(r.in(10000, 99999)) : QString()), Variant(r.chance(0.05)),
        Variant(DateText(dDate)), Variant(QLatin1String(r.pick(kTimes))), Variant(dLorry),
        status >= 20 ? Variant(DateText(cDate)) : Variant(QString()), status >= 20 ? Variant(QLatin1String(r.pick(kTimes))) : Variant(QString()),
        Variant(cLorry), status >= 20 ? Variant(r.in(1, 2)) : null, Variant(status), Variant(c.pymType), Variant(paid),
        paid ? Variant(DateText(dDate)) : Variant(QString()), Variant(paid ? Money(price * 1.2) : 0.0),
        Variant(paid ? 25 : 5), Variant(price), Variant(d->firstCustomerNo + ci),
        r.chance(0.2) ? Variant(QStringLiteral("PO%1").arg(r.in(1000, 99999))) : Variant(QString())};
}

// ---- the whole company ----------------------------------------------------------------------

namespace {

// Prepares one INSERT with a quoted name and a ? for each column. run() binds the values by
// position from 1, steps once, then resets so the statement is reused for the next row. Any
// failure throws DbError with SQLite's message.
class Insert {
public:
    Insert(sqlite3* db, const QString& table, const QStringList& cols) : m_db(db)
    {
        QStringList names, marks;
        for (const QString& c : cols) {
            names << QLatin1Char('"') + c + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // The statement is owned and finalized here, which is why copying is deleted: a copy would
    // finalize it a second time.
    ~Insert() { sqlite3_finalize(m_st); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    void run(const std::vector<Variant>& values)
    {
        // values must come in the constructor's column order, because they are bound by position
        // alone.
        for (size_t i = 0; i < values.size(); ++i)
            bind(int(i) + 1, values[i]);
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fail(sqlite3_sql(m_st));
        sqlite3_reset(m_st);
    }

private:
    void bind(int i, const Variant& v) { BindRaw(m_st, i, v); }
    [[noreturn]] void fail(const QByteArray& sql)
    {
        throw db::DbError(QStringLiteral("Cannot fill the large company: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))),
                          QString::fromUtf8(sql));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// Throws DbError instead of ending the program, so that MakeLargeCompany's catch can roll back.
void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::DbError(QStringLiteral("Cannot fill the large company: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))),
                          QString::fromUtf8(sql));
}

// What an order's invoice needs, collected during the order loop so the invoices are made without
// reading the orders back.
struct Invoiceable {
    int soNo;
    int customer;
    int type;
    double net;
    QDate date;
    QString dAdr;
};

} // namespace

// A missing company file means the whole folder is deleted and then made afresh, so nothing left
// from an earlier attempt stays beside the new files. A company that exists only gains any indexes
// it lacks.
QString LargeCompanyFile(const QString& folder, const CompanySize& size)
{
    const QString cv = QDir(folder).filePath(schema::CvFileName);
    if (!QFileInfo::exists(cv)) {
        QDir(folder).removeRecursively();
        MakeLargeCompany(folder, size);
    } else {
        // A company kept from before an index was added gets it as Update Database gives it.
        auto company = db::Database::Open(cv);
        schema::AddMissingIndexes(*company);
    }
    return cv;
}

void MakeLargeCompany(const QString& folder, const CompanySize& size, unsigned seed)
{
    // Makes empty company databases in folder, and OrderMaker then reads its reference rows.
    schema::CreateCompanyDatabases(folder, true);
    auto company = db::Database::Open(QDir(folder).filePath(schema::CvFileName));
    OrderMaker maker(*company, size, seed);
    OrderMaker::Impl& m = *maker.d;
    Rng r(seed * 31u + 7u);
    sqlite3* h = company->handle();
    // One IMMEDIATE transaction takes the write lock at the start and holds every row until the
    // single COMMIT.
    Exec(h, "BEGIN IMMEDIATE");
    try {
        // Orders first in memory only as far as the customers need them: the last order of each.
        QStringList soCols = OrderColumns();
        soCols.prepend(QStringLiteral("SoNo"));
        Insert so(h, QStringLiteral("So"), soCols);
        Insert item(h, QStringLiteral("SOItems"),
                    {"SoNo", "ItemNo", "Type", "Description", "Qty", "Net", "VATCd", "VATRate", "VATAmt"});
        Insert waste(h, QStringLiteral("So_Waste"),
                     {"SoNo", "LineNo", "Code", "Desc", "Per", "Wt", "Net", "VATCd", "VATRate", "VATAmt"});
        // Both are indexed by customer: the number of the customer's latest order, and the date of
        // their first.
        std::vector<int> lastSo(size_t(size.customers), 0);
        std::vector<QDate> firstDate(size_t(size.customers));
        std::vector<Invoiceable> invoiceable;
        // The index is taken from OrderColumns before SoNo is put in front, which is why DAdr is
        // read before the insert on the next lines.
        const int dAdrCol = int(OrderColumns().indexOf(QStringLiteral("DAdr")));
        for (int i = 0; i < size.orders; ++i) {
            const int soNo = i + 1;
            std::vector<Variant> values = maker.next(i, soNo);
            const QString dAdr = values[size_t(dAdrCol)].toString();
            values.insert(values.begin(), Variant(soNo));
            so.run(values);
            const int ci = m.lastCustomer;
            lastSo[size_t(ci)] = soNo;
            // Order dates rise with the index, so the first date stored for a customer is their
            // earliest.
            if (!firstDate[size_t(ci)].isValid())
                firstDate[size_t(ci)] = m.lastDate;
            const SkipType& t = m.types[size_t(m.lastType)];
            double net = m.lastNet;
            const auto vat = [](double n) { return Money(n * 0.2); };
            // About 4% of orders are a grab-hire line instead of a skip. Its value replaces the
            // skip's price as the net that any invoice uses.
            if (r.chance(0.04)) {
                const double v = Money(80 + r.in(0, 400));
                item.run({Variant(soNo), Variant(1), Variant("F"),
                          Variant(QStringLiteral("Grab lorry hire, %1 loads of muck away from site").arg(r.in(1, 6))),
                          Variant(1), Variant(v), Variant("T1"), Variant(20.0), Variant(vat(v))});
                net = v;
            } else {
                item.run({Variant(soNo), Variant(1), Variant("S"), Variant(t.description), Variant(1),
                          Variant(m.lastNet), Variant("T1"), Variant(20.0), Variant(vat(m.lastNet))});
                // About 30% of skip orders get one to three extra product lines, numbered from 2,
                // and each line's value is added to the net.
                const int extra = r.chance(0.3) ? r.in(1, 3) : 0;
                for (int k = 0; k < extra; ++k) {
                    const Product& p = m.products[size_t(r.in(0, int(m.products.size()) - 1))];
                    const int qty = r.in(1, 4);
                    const double v = Money(p.cost * qty);
                    item.run({Variant(soNo), Variant(k + 2), Variant(p.code), Variant(p.desc), Variant(qty), Variant(v),
                              Variant("T1"), Variant(20.0), Variant(vat(v))});
                    net += v;
                }
            }
            // Only orders of status 25 or more get waste lines.
            if (m.lastStatus >= 25) {
                const int lines = r.chance(0.7) ? 1 : r.in(2, 3);
                int left = 100;
                for (int k = 1; k <= lines; ++k) {
                    const Waste& w = m.wastes[size_t(r.in(0, int(m.wastes.size()) - 1))];
                    // The percentages add up to 100. Each line before the last leaves at least 10
                    // for every line still to come. With three lines: the first draws from 10 to
                    // 80, say 50; the second from 10 to 40, say 30; the third takes the 20 left.
                    const int per = k == lines ? left : r.in(10, left - 10 * (lines - k));
                    left -= per;
                    const int wt = r.in(300, 6000);
                    // The value is the weight × 0.012, halved for every line after the first:
                    // 1,000 on the first line gives 12.00.
                    const double v = Money(wt * 0.012 * (k == 1 ? 1 : 0.5));
                    waste.run({Variant(soNo), Variant(k), Variant(w.code), Variant(w.desc),
                               k == 1 ? Variant::null() : Variant(double(per)), Variant(wt), Variant(v), Variant("T1"),
                               Variant(20.0), Variant(vat(v))});
                }
            }
            // Only account customers' orders of status 15 or more can be invoiced later.
            if (m.customers[size_t(ci)].account && m.lastStatus >= 15)
                invoiceable.push_back({soNo, ci, m.lastType, net, m.lastDate, dAdr});
        }

        // Customers, with the ticket of their last order; exactly kStopCount carry kStopMessage.
        Insert cust(h, QStringLiteral("Customers"),
                    {"CustomersNo", "CuRef", "CustomerRef", "AcType", "AcCustRef", "AcNomCode", "Account", "OnHold",
                     "CreditLimit", "Bal", "PymType", "VATCode", "PrBand", "UseWB", "Msg", "LastSO", "Created", "Upd",
                     "BContact", "BName", "BAdr", "BAdr1", "BAdr2", "BAdr3", "BPc", "BPcFind", "BTel", "BTelFind",
                     "BMob", "BMobFind", "BEmail", "BA2Z", "BDist", "DiffDel", "DDAdr", "SmLorry"});
        // Divides the customers into blocks of stopEvery, and the middle customer of each block is
        // put on hold, up to kStopCount of them. If stopEvery comes to 2,000, customers 1,000,
        // 3,000, 5,000 and so on are stopped.
        const int stopEvery = std::max(1, size.customers / kStopCount);
        for (int i = 0; i < size.customers; ++i) {
            const Customer& c = m.customers[size_t(i)];
            // A customer is created 0 to 30 days before their first order. One who never ordered
            // gets a random day in the window.
            QDate since = firstDate[size_t(i)].isValid() ? firstDate[size_t(i)].addDays(-r.in(0, 30))
                                                         : m.first.addDays(r.in(0, m.days - 1));
            // The stamp is the date followed by a time from 08:00 to 17:59, as HH:mm.
            const QString stamp = DateText(since) + QStringLiteral(" %1:%2").arg(r.in(8, 17), 2, 10, QLatin1Char('0')).arg(r.in(0, 59), 2, 10, QLatin1Char('0'));
            const bool stop = i % stopEvery == stopEvery / 2 && i / stopEvery < kStopCount;
            cust.run({Variant(m.firstCustomerNo + i), Variant(c.ref), Variant(c.ref), Variant(c.account ? "T" : "H"),
                      Variant(c.ref), Variant("4000"), Variant(c.account), Variant(stop),
                      Variant(c.account ? QString::number(r.in(1, 10) * 500) : QString()),
                      Variant(c.account ? Money(r.real() * 1500) : 0.0), Variant(c.pymType), Variant("T1"),
                      Variant(c.prBand), Variant(r.chance(0.1)), Variant(stop ? QString::fromLatin1(kStopMessage) : QString()),
                      Variant(lastSo[size_t(i)]), Variant(stamp), Variant(stamp), Variant(c.contact), Variant(c.name),
                      Variant(c.adr1 + QStringLiteral(", ") + c.town + QStringLiteral(", ") + c.county), Variant(c.adr1),
                      Variant(c.town), Variant(c.county), Variant(c.pc), Variant(QString(c.pc).remove(QLatin1Char(' '))),
                      Variant(c.tel), Variant(DigitsOf(c.tel)), Variant(c.mob), Variant(DigitsOf(c.mob)), Variant(c.email),
                      Variant(QStringLiteral("%1 %2").arg(r.in(10, 99)).arg(QLatin1Char('A' + r.in(0, 7)))),
                      Variant(Money(r.real() * 25.0)), Variant(false), Variant(false), Variant(r.chance(0.05))});
        }

        // Invoices: spread evenly over the delivered orders of account customers.
        Insert hdr(h, QStringLiteral("Inv_Hdr"),
                   {"InvoiceNumber", "InvoiceDate", "Address1", "Address2", "Address3", "Address4", "Address5",
                    "PostCode", "ACRef", "SageACRef", "CompLink", "Custom", "SoNo", "Status", "Printed", "Exported",
                    "Paid", "PaidDate"});
        Insert line(h, QStringLiteral("Inv_Items"),
                    {"InvoiceNumber", "ItemNo", "Date", "Skip", "SoNo", "Address", "Amount", "VAT", "Custom", "AmtPaid",
                     "OldInvNo", "WriteOffBal"});
        // Marks each invoiced order with its invoice number and date.
        sqlite3_stmt* mark = nullptr;
        sqlite3_prepare_v2(h, "UPDATE So SET InvNo = ?, InvDate = ? WHERE SoNo = ?", -1, &mark, nullptr);
        // There are never more invoices than orders that can be invoiced.
        const int invoices = std::min<int>(size.invoices, int(invoiceable.size()));
        for (int k = 0; k < invoices; ++k) {
            // Spreads the invoices evenly over the invoiceable orders: 2,000 invoices over 10,000
            // orders take every fifth one. qint64 keeps the product from overflowing int.
            const Invoiceable& o = invoiceable[size_t(qint64(k) * qint64(invoiceable.size()) / std::max(1, invoices))];
            const Customer& c = m.customers[size_t(o.customer)];
            const int invNo = k + 1;
            const QDate invDate = o.date.addDays(r.in(1, 14));
            // Invoices more than 60 days before kLastOrderDate are paid 95% of the time, newer
            // ones 30%.
            const bool paid = invDate.daysTo(kLastOrderDate) > 60 ? r.chance(0.95) : r.chance(0.3);
            const QString invText = DateText(invDate);
            hdr.run({Variant(invNo), Variant(invText), Variant(c.name.isEmpty() ? c.contact : c.name), Variant(c.adr1),
                     Variant(c.town), Variant(c.county), Variant(QString()), Variant(c.pc), Variant(c.ref), Variant(c.ref),
                     Variant(1), Variant(QString()), Variant(o.soNo), Variant(0), Variant(true), Variant(r.chance(0.8)),
                     Variant(paid), paid ? Variant(DateText(invDate.addDays(r.in(7, 45)))) : Variant(QString())});
            const double vat = Money(o.net * 0.2);
            line.run({Variant(invNo), Variant(1), Variant(DateText(o.date)), Variant(m.types[size_t(o.type)].description),
                      Variant(o.soNo), Variant(o.dAdr), Variant(o.net), Variant(vat), Variant(QString()),
                      Variant(paid ? Money(o.net + vat) : 0.0), Variant(0), Variant(false)});
            sqlite3_bind_int(mark, 1, invNo);
            const QByteArray t = invText.toUtf8();
            sqlite3_bind_text(mark, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(mark, 3, o.soNo);
            // The statement is reset before rc is checked, so its next use starts clean. On
            // failure it is finalized before the throw, because the catch only rolls back.
            const int rc = sqlite3_step(mark);
            sqlite3_reset(mark);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(mark);
                throw db::DbError(QStringLiteral("Cannot mark an invoiced order: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
            }
        }
        sqlite3_finalize(mark);
        Exec(h, "COMMIT");
    } catch (...) {
        // Rolls back everything this function wrote, then passes on the same exception.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    company->Close();
}

// Returns preferred when an older order that can be invoiced is delivered that day. Otherwise it
// returns the delivery date of the highest-numbered such order. If there is none, the empty
// default parses to an invalid QDate.
QDate DayWithWork(db::Database& company, int live, const QDate& preferred)
{
    // The order numbers above lastQuiet are the live orders, which are left out of the search.
    const auto lastQuiet = int64_t(company.Value(QStringLiteral("SELECT Max(SoNo) FROM So")).toLong() - live);
    // Such an order is not yet invoiced and not paid, and belongs to an account customer.
    const QString invoiceable = QStringLiteral("SoNo <= ? AND Nz(InvNo, 0) = 0 AND NOT Paid AND EXISTS (SELECT * FROM Customers "
                                               "AS A WHERE A.CuRef = So.CuRef AND A.Account)");
    const Variant day = Variant::fromDate(vb::DateToSerial(preferred));
    // Both bounds are the same day, so this counts that day's deliveries only.
    if (company.Value(QStringLiteral("SELECT Count(*) FROM So WHERE ") + invoiceable + QStringLiteral(" AND CDate(DDate) Between ? And ?"),
                      {Variant(lastQuiet), day, day})
            .toLong() > 0)
        return preferred;
    // The highest SoNo is taken, which for orders made by next() is also the latest date.
    const QString last = company.Value(QStringLiteral("SELECT TOP 1 DDate FROM So WHERE ") + invoiceable +
                                           QStringLiteral(" AND DDate <> '' ORDER BY SoNo DESC"),
                                       {Variant(lastQuiet)}, Variant(QString()))
                             .toString();
    return QDate::fromString(last, QStringLiteral("dd/MM/yyyy"));
}

// Rewrites the last `live` orders so that they fall around today. The status comes from SoNo % 8
// and the day offset, from −7 to 7, from SoNo % 15 − 7. Order 99,999 gets status 20 and offset +2.
// Because 20 is at least 15 it is out: delivered eight days before today and due for collection in
// two days. It is divisible by 3 but not by 7, so ColReq is 1.
void MakeOrdersLive(db::Database& company, int live, const QDate& today)
{
    const int last = int(company.Value(QStringLiteral("SELECT Max(SoNo) FROM So")).toLong());
    static const int kStatus[] = {5, 10, 15, 20, 15, 10, 15, 20};
    db::Transaction tx(company);
    // std::max keeps the first order at 1 when `live` exceeds the number of orders.
    for (int soNo = std::max(1, last - live + 1); soNo <= last; ++soNo) {
        const int status = kStatus[soNo % 8];
        const int day = soNo % 15 - 7;
        const bool out = status >= 15;
        // Only orders already out can have a collection request: 2 for multiples of 7, otherwise 1
        // for multiples of 3, and 0 for the rest.
        const int colReq = !out ? 0 : soNo % 7 == 0 ? 2 : soNo % 3 == 0 ? 1 : 0;
        company.Execute(QStringLiteral("UPDATE So SET Status = ?, Active = ?, DDate = ?, [CDate] = ?, ColReq = ? WHERE SoNo = ?"),
                        {Variant(status), Variant(soNo), Variant(DateText(today.addDays(out ? day - 10 : day))),
                         Variant(out ? DateText(today.addDays(day)) : QString()), Variant(colReq), Variant(soNo)});
    }
    // All the updates become visible together at this commit.
    tx.Commit();
}

} // namespace bench
