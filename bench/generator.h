// A large company for measuring the data layer: a firm that has run for ten years, made through
// the project's own schema (with the demonstration company's reference rows: skip types,
// lorries, waste codes, VAT codes) and filled with made-up but realistic customers, orders with
// their price and waste lines, and invoices. The same seed gives the same company.
//
//   bench::MakeLargeCompany(folder);                    // 20,000 / 100,000 / 10,000
//   bench::MakeLargeCompany(folder, {200, 1000, 100});  // a small one for a test
//
// The rows go in through bound prepared inserts in one transaction, so a full-size company takes
// seconds. Order dates run over the ten years before kLastOrderDate in ticket order.
#pragma once

#include "vb/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3_stmt;

namespace db {
class Database;
}

namespace bench {

// Binds a value to a raw SQLite statement as the layer would store it.
void BindRaw(sqlite3_stmt* st, int index1, const vb::Variant& v);

struct CompanySize {
    int customers = 20000;
    int orders = 100000;
    int invoices = 10000;
};

// The date of the last generated order; the first is ten years earlier.
inline const QDate kLastOrderDate = QDate(2026, 11, 30);
// Msg of exactly kStopCount customers, spread through the table (a criterion with few matches).
inline constexpr const char* kStopMessage = "Account closed: refer to manager";
inline constexpr int kStopCount = 7;

// Makes cv.mdb, cv_misc.mdb and cv_update.mdb in folder (created when missing; none of the three
// may exist yet) and fills cv.mdb. Throws db::DbError on failure.
void MakeLargeCompany(const QString& folder, const CompanySize& size = {}, unsigned seed = 1);
// The company file in folder, the large company made there first when the folder has none.
QString LargeCompanyFile(const QString& folder, const CompanySize& size = {});

// Makes the last `live` orders (by ticket) open work on the day given, the way a busy yard's
// schedule looks: deliveries ordered or assigned within a week either side of that day, and
// skips out with a collection due within a week either side, some asked for more than once.
void MakeOrdersLive(db::Database& company, int live, const QDate& today);

// A day for period work on a company whose last `live` orders were made live: `preferred` when an
// order other than those is one a one-day invoice run takes (a credit-account customer's, not
// invoiced nor paid, delivered that day), else the delivery date of the last such order; an
// invalid date when there is none. A smaller company's last years are its live orders, whose
// dates were moved to today, so a fixed day of the last year may hold no work at all.
QDate DayWithWork(db::Database& company, int live, const QDate& preferred);

// Made-up order rows as business code would save them: the columns of OrderColumns() in that
// order (Created and Updated as dates, yes/no columns as booleans). SoNo is not among them.
const QStringList& OrderColumns();
class OrderMaker {
public:
    // Reads the skip types, lorries, products, waste codes and disposal sites of company and makes
    // the customers of MakeLargeCompany with this size and seed (the orders belong to them).
    OrderMaker(db::Database& company, const CompanySize& size = {}, unsigned seed = 1);
    ~OrderMaker();
    OrderMaker(const OrderMaker&) = delete;
    OrderMaker& operator=(const OrderMaker&) = delete;
    // The values of order index (0-based) of size.orders spread over ten years; soNo is its
    // ticket (for Active).
    std::vector<vb::Variant> next(int index, int soNo);

private:
    friend void MakeLargeCompany(const QString&, const CompanySize&, unsigned);
    struct Impl;
    Impl* d;
};

} // namespace bench
