// The note tables of the note-printing program kelvry: just before kelvry is started for a
// note, the order is written as the one row of the printing station's own table in the
// company's misc database, dn_<station> for a delivery note and cn_<station> for a collection
// note. A station's table is made from dn_template / cn_template at its first note of that kind
// and afterwards emptied and given the new row, in one transaction, so kelvry finds the whole
// note or the previous one, never half of one. Each station writes only its own tables.
//
// Every column is text. Money is "0.00" text summed in whole pence (exact at any size); the
// collection note's Nett, VAT and gross are plain number text ("1000000.01", "250"), Null
// when the order has no price lines.
#pragma once

#include "core/reports.h"

#include <cstdint>

namespace printing {

// The delivery note of the order of the place's company into dn_<station> of its misc database;
// true when the order's row was written.
// A ticket below 1 or an order that does not exist leaves the table empty, so the station's
// previous note is never printed in its place. With neither the table nor its template in the
// misc database it is Refused (CompileFailed) and writes nothing. A failed write throws, with
// the table as it was.
bool FillDeliveryNote(const core::ReportPlace& place, int32_t soNo);
// The collection note into cn_<station>, the same way.
bool FillCollectionNote(const core::ReportPlace& place, int32_t soNo);

} // namespace printing
