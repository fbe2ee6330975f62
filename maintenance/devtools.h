// Developer and Tools commands that work on whole databases: allowing zero-length values in the
// company database's text fields, and copying the open company's database over the
// demonstration company's.
#pragma once

#include "core/notice.h"

#include <QString>

namespace db {
class Database;
}

namespace maintenance {

// Lets every text and memo field of the database's own tables (not the MSys catalogue, not
// links) hold "", in one transaction.
void AllowZeroLengthTexts(db::Database& d);

// The open company's cv.mdb replaces the demonstration company's (the data location's cv.mdb),
// whose company name then begins with "Demo". Refused, with nothing changed, when the
// demonstration company is the open one or another station has it open; then agree is asked,
// and an answer other than Yes leaves it (false).
bool CopyLiveDataToDemo(const core::Ask& agree);
// What the command tells after the copy.
core::Notice LiveDataCopied();

// The commands (commands.cpp), asking and telling in boxes around the routines above.
// Dev > Set Allow Zero Lengths: asks, then AllowZeroLengthTexts on the company database.
void SetAllowZeroLength();
// Tools > Copy Live Data to Demo Co.
void CopyLiveToDemo();

} // namespace maintenance
