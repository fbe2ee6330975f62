// Printing the notes of the Despatch Manager's ticked jobs: a collection job's collection note,
// any other job's delivery note, each order first marked collected or delivered when the
// company's print settings ask for it.
#pragma once

#include "printing/dispatch.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace despatch {

struct PrintJob {
    char kind; // 'C' collection, anything else delivery
    int32_t soNo;
};

// What marking a printed note reads of the program's settings.
struct PrintMarking {
    bool setDelOnPrint = false; // a delivery note's print marks the order delivered
    bool setColOnPrint = false; // a collection note's print marks it collected
    QString station; // whose save lock the marking takes
};
// The program's own (gSetDelOnPrint, gSetColOnPrint, gStationID).
PrintMarking LoadedPrintMarking();

// Marks the order in d for the print of its note: with setColOnPrint a collection marks it
// collected (skip back in the yard), with setDelOnPrint a delivery marks it delivered (skip out).
// Only a real change moves the skip: an order whose skip is already in (or already out) is
// left as it is, so a reprint moves no stock and never makes a collected order live again.
// Under d's save lock, in one transaction. An order that the station's list shows otherwise than
// it is stored (ListedOrders) is not marked: leftAsStored, when given, says so. True when the
// order was changed.
bool MarkOnPrint(db::Database& d, const PrintMarking& settings, const PrintJob& job, bool* leftAsStored = nullptr);

// For each job in turn: MarkOnPrint in the place's company with the settings, then its note
// printed from that company in the station's print mode. Printing problems are reported by the
// printing and the next job goes on; a job without a ticket (0) is passed over. Returns the
// tickets left unmarked as changed by another station since they were listed.
std::vector<int32_t> PrintJobs(const printing::PrintPlace& place, const PrintMarking& settings, const std::vector<PrintJob>& jobs);

} // namespace despatch
