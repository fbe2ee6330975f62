// The printing commands and the place forms print from: the edge of the printing routines, which
// asks and tells in boxes.
#include "printing/allfields.h"
#include "printing/catalogue.h"
#include "printing/dispatch.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "ui/guard.h"
#include "ui/modal.h"

namespace printing {

PrintPlace ProgramPrintPlace()
{
    PrintPlace place{core::ProgramReportPlace(), core::gDataDir, core::gSiteCode};
    place.tell = core::Tell;
    return place;
}

void RebuildMergeFields(db::Database& cv, const QString& miscFile)
{
    // A failure ends the run at the boundary, without "Finished".
    ui::Guard(QStringLiteral("Rebuild MM_Fields"), [&] {
        RebuildMergeCatalogue(cv, miscFile, core::Tell);
        ui::MsgBox(QStringLiteral("Finished"), ui::vbOKOnly, QString());
    });
}

QString CreateAllFieldsTemplate(db::Database& cv)
{
    const AllFieldsTemplate made = WriteAllFieldsTemplate(cv);
    if (made.fields > 0)
        ui::MsgBox(QStringLiteral("Created ") + made.path, ui::vbOKOnly, QStringLiteral("Tools: Create Template - All Fields"));
    return made.path;
}

} // namespace printing
