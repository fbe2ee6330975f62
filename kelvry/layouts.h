// The note layouts of kelvry. Each reads the station's print record and the note row that
// corvane wrote for it and writes the station's output file (see notepage.h).
#pragma once

#include "kelvry/notepage.h"

namespace kelvry {

// The standard delivery note, from dn_<station> with the record "PrnDelCfg3".
void PrintDeliveryNote(NoteRun& run);

// The page of the standard delivery note from its note row; returns the last line.
int DeliveryNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page);

// The standard collection note, from cn_<station> with the record "PrnColCfg3".
void PrintCollectionNote(NoteRun& run);
int CollectionNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page);

// Site PLRN01's delivery note, from dn_<station> with the record "PrnDelCfg3": every text at a
// fixed print position whatever the left margin (0 to 6).
void PrintCustomDeliveryNote(NoteRun& run);
int CustomDeliveryNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page);

// Site PLRN01's collection note, from cn_<station> with the record "PrnColCfg3": the customer
// block at a fixed print position whatever the left margin (0 to 5).
void PrintCustomCollectionNote(NoteRun& run);
int CustomCollectionNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page);

} // namespace kelvry
