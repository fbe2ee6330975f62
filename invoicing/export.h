// The invoice export: the invoices of a number range written as the accounts package's sales
// invoice import lines ("SI", one per invoice line) into a comma-separated file, and marked
// exported. A run is all or nothing: the file is replaced and the invoices marked only when every
// line is written; a cancelled or failed run leaves the earlier file and marks nothing. Marking
// checks that no other station exported an invoice of the run meanwhile (New ONLY), so no
// invoice is exported twice.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

// What writing a value into the import file had to change, for the run's log.
enum FieldChange : unsigned {
    kLineBreak = 1, // a line break or tab became a blank
    kControl = 2, // a control character was dropped
    kFormula = 4, // a leading = + - @ was kept from a spreadsheet running it
    kNotWindows1252 = 8, // a letter the file's code page lacks became ?
};

// A text field of the import file: a value holding a comma or a double quote is put between
// double quotes with its quotes doubled, as the import reads it; line breaks, which would end
// the line, and tabs become blanks, other control characters are dropped, and a value that
// starts with = + - or @ is written after an apostrophe so that no spreadsheet opening the file
// runs it as a formula. Ordinary values are written as they are. changes collects what was done.
QString ImportField(const QString& value, unsigned* changes = nullptr);
// A field the import matches on (the account reference, the nominal code): written as ImportField
// writes it, but never after an apostrophe, so that it still matches its account. The customer
// form keeps a reference from starting like a formula.
QString ImportReference(const QString& value, unsigned* changes = nullptr);

// The details text: the account, the line's skip and date and the first three pieces of its
// address cut at ",", joined with single blanks (pieces keep their own blanks).
QString ExportDetails(const QString& sageAcRef, const QString& skip, const QString& date, const QString& address);

struct ExportRequest {
    QString from; // the range boxes as typed
    QString to;
    bool newOnly = false; // only invoices not yet exported; otherwise every invoice of the range
    QString file; // the export file
    QString nominal; // the nominal code of a line whose customer and skip type have none
    // Asked, with the numbers of the invoices of the run that were exported before, whether to
    // export them again; false ends the run with nothing done. Unset: they are exported again.
    std::function<bool(const std::vector<int32_t>&)> reexport;
    QString logPath; // named in the log's header
    double now = 0; // the run's time (a date serial)
    // Called after each line is written, with the status text; returns true to cancel.
    std::function<bool(const QString&)> progress;
};

struct ExportResult {
    enum Outcome {
        BadRange, // message says why; nothing done
        NoInvoices, // none in the range for the mode
        Exported,
        Cancelled,
        Conflict, // another station exported some of them meanwhile: nothing marked, file kept
        Failed, // the file could not be written: nothing marked
        Declined, // invoices exported before were not to be exported again: nothing done
    };
    Outcome outcome = NoInvoices;
    QString message;
    int invoices = 0;
    int lines = 0;
    QStringList log; // lines for the log box (header, one per item, closing notes)
};

ExportResult ExportInvoices(db::Database& database, const ExportRequest& request);

// Lowest and highest invoice numbers, of those not yet exported when newOnly (0, 0 when none).
std::pair<int32_t, int32_t> ExportRange(db::Database& database, bool newOnly);

} // namespace invoicing
