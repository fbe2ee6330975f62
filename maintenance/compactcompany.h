// Tools > Database Maintenance: the company database compacted (after the user agrees), with
// the program's connection closed meanwhile and opened again afterwards.
#pragma once

namespace maintenance {

// The command (commands.cpp): closes gDB, runs DBCompact on gDBFile asking first and reporting success ("error" when it
// finds no database), and opens gDBFile again, whatever happened. DBCompact itself refuses to
// run while other stations are logged on.
void CompactCompanyDB();

} // namespace maintenance
