// What a new installation of the printing subsystem is delivered with: the text templates of
// the Layouts folder, the merge-field catalogue and ticket-data template of each new company,
// and the demonstration company's print configuration.
#pragma once

#include "printing/printcfg.h"

#include <QString>
#include <QStringList>

namespace printing {

// The shipped templates' file names.
QStringList ShippedLayouts();
// The bytes of a shipped template.
QByteArray ShippedLayout(const QString& fileName);
// Writes every shipped template missing from folder (made when missing); a template already
// there is never overwritten. Returns the files written.
QStringList InstallLayouts(const QString& folder);

// The demonstration configuration: text templates (delivery, collection and weighbridge
// tickets from the Layouts folder of the program folder, pages written beside the program), the
// note-printing program kelvry of the program folder with its own output files, one copy. Every
// path is stored relative to the program folder (ProgramPath resolves it).
PrintOptions DemoPrintOptions();

// For a company just made in its data folder: the catalogue and str_ticketdata; with demo also
// the demonstration configuration as the "#" rows (only when no "#" PrintMode row is there). The
// company database is the one iniFile (corvane.ini of the program folder when not given) names
// for that folder: its server database, else cv.mdb there.
void DeliverCompany(const QString& dataFolder, bool demo, const QString& iniFile = QString());

} // namespace printing
