// The invoices the print run offers and marks: the cash-sale invoices (those of the house
// account) or the account ones, every one or only those not yet printed.
#pragma once

#include "core/rowlisting.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

struct PrintChoice {
    QString houseAccount; // the cash-sale account; a Null SageACRef counts as ""
    bool cashSales = false; // the house account's invoices, else every other
    bool newOnly = false; // only those not yet printed
};

// The lowest and highest numbers of the chosen invoices with their dates, and how many there
// are; all 0 and "" when there are none.
struct PrintRange {
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t count = 0;
    QString lowestDate;
    QString highestDate;
};
PrintRange InvoicePrintRange(db::Database& d, const PrintChoice& choice);

struct PrintListRow {
    int32_t number = 0;
    QString date;
    QString sageRef;
    QString acRef;
    bool printed = false;
    bool exported = false;
};
// The chosen invoices numbered from to (a side of 0 or less is open), by number: read as they are
// asked for, or all at once.
std::unique_ptr<core::RowListing<PrintListRow>> InvoicesToPrint(db::Database& d, const PrintChoice& choice, double from, double to);
std::vector<PrintListRow> ListInvoicesToPrint(db::Database& d, const PrintChoice& choice, double from, double to);

// Whether an invoice of that number is stored.
bool InvoiceStored(db::Database& d, int32_t number);
void MarkInvoicePrinted(db::Database& d, int32_t number);

} // namespace invoicing
