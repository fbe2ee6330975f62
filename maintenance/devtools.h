// Developer and Tools commands that work on whole databases: allowing zero-length values in the
// company database's text fields, and copying the open company's database over the
// demonstration company's.
#pragma once

#include <QString>

namespace maintenance {

// Dev > Set Allow Zero Lengths: asks, then lets every text and memo field of the company
// database's own tables (not the MSys catalogue, not links) hold "".
void SetAllowZeroLength();

// Tools > Copy Live Data to Demo Co: after the user agrees, the open company's cv.mdb replaces
// the demonstration company's (the data location's cv.mdb), whose company name then begins with
// "Demo". Never copies onto the open company itself, nor onto a demonstration company another
// station has open.
void CopyLiveToDemo();

} // namespace maintenance
