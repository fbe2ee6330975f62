// Printing the notes of the Despatch Manager's ticked jobs: a collection job's collection note,
// any other job's delivery note, each order first marked collected or delivered when the
// company's print settings ask for it.
#pragma once

#include <cstdint>
#include <vector>

namespace despatch {

struct PrintJob {
    char kind; // 'C' collection, anything else delivery
    int32_t soNo;
};

// Marks the order for the print of its note: with SetColOnPrint a collection marks it
// collected (skip back in the yard), with SetDelOnPrint a delivery marks it delivered (skip out).
// Only a real change moves the skip: an order whose skip is already in (or already out) is
// left as it is, so a reprint moves no stock and never makes a collected order live again.
// Under the save lock, in one transaction. True when the order was changed.
bool MarkOnPrint(const PrintJob& job);

// For each job in turn: MarkOnPrint, then its note printed in the station's print mode. Printing
// problems are reported by the printing and the next job goes on; a job without a ticket (0) is
// passed over.
void PrintJobs(const std::vector<PrintJob>& jobs);

} // namespace despatch
