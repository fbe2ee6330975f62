// The reference-data commands that tell the user: the edge of the stock routines.
#include "refdata/stock.h"

#include "core/globals.h"
#include "ui/ui.h"

using namespace core;

namespace refdata {

void RecountSkips()
{
    ui::WaitCursor wait;
    RecountSkips(*gDB);
    wait.restore();
    ui::MsgBox(QStringLiteral("Skip Re-count completed successfully"), ui::vbInformation,
               QStringLiteral("Re-count Skips"));
}

} // namespace refdata
