// Invoice runs over sales orders: the orders of a period not yet invoiced become invoices, the
// orders are marked, and the run's report is returned as log lines. Four generators share one
// run (select the orders, group them into invoices, write each header and its lines, mark the
// orders, log); each states only its own rules (generators.cpp).
//
// A real run is worked out under the system save lock and then written in one transaction: it
// writes everything or nothing, holds the file's write lock only while it writes, and a station
// that starts while another runs waits for the lock and then finds the orders taken.
// A dummy run writes nothing and shows the numbers a real run would give.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

enum class GeneratorKind {
    AccountByCustomer, // one invoice per credit-account customer
    AccountPerOrder, // one invoice per order of a credit-account customer
    HouseForPeriod, // one invoice to the house account for every non-account order
    HousePerOrder, // one invoice per non-account order, made out to its customer
    Tickets, // weighbridge tickets of customer partners: one invoice per direction and partner
    AccountByDelivery, // as AccountByCustomer, the lines in order of delivery postcode and address
    DeliverySites, // the chosen orders: one invoice per customer and delivery postcode
};

// Credit A/C or House A/C, and one invoice per order or not.
GeneratorKind GeneratorFor(bool creditAccounts, bool perOrder);

struct RunParams {
    QString from; // the period as typed
    QString to;
    QString invoiceDate; // as typed; today when empty or not a date
    QString customer; // a customer reference, "" for all
    bool excludePaid = true;
    bool dummy = false;
    double now = 0; // the time of the run as a date serial; 0 takes the clock
    QString direction; // weighbridge tickets: "I" goods in, "O" goods out, "" both
    // DeliverySites: the orders to invoice (the period and customer above only head the log),
    // and whether orders already invoiced may be invoiced again (taken off their old invoice).
    std::vector<int32_t> orders;
    bool reinvoice = false;
};

struct RunResult {
    bool ran = false; // the run counts as done (the form then keeps its log)
    QStringList log; // lines to append to the run log
    std::vector<int32_t> invoices; // the numbers made, or in a dummy run foreseen
};

// The progress of a run: the order being processed (status line) and what was done (notice line).
struct Progress {
    std::function<void(const QString&)> status;
    std::function<void(const QString&)> notice;
};

// Why a run of chosen orders that are already invoiced is refused unless re-invoicing is asked for.
inline const QString kAlreadyInvoiced = QStringLiteral(
    "Some Tickets has already been invoiced, if you are sure you want to re-invoice these tickets, tick the Reinvoice "
    "option and try again.");

// A run refused before anything was written; the text is for the user.
class RunRefused : public std::runtime_error {
public:
    explicit RunRefused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Where a run works and the program settings it reads: the company database, the station it runs
// as (the save lock and other stations' waits name it), and the house account reference of the
// configuration ("" reads as "HOUSE").
struct RunPlace {
    db::Database& db;
    QString station;
    QString houseRef;
};

// Runs a generator. Failures throw (db::DbError, RunRefused) with nothing written.
RunResult Generate(const RunPlace& place, GeneratorKind kind, const RunParams& params, const Progress& progress = {});

} // namespace invoicing
