// The customer commands that tell the user: the edge of the customer routines.
#include "customers/custdata.h"

#include "core/globals.h"
#include "sys/system.h"
#include "ui/modal.h"

using namespace core;

namespace customers {

void ShowMapRoute(const QString& address)
{
    // Without a base the link would be a bare query no browser can open.
    if (gIniMapURL.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("No web map address is set (MapURL in the General section of corvane.ini) !"),
                   ui::vbExclamation, QStringLiteral("Map"));
        return;
    }
    sys::OpenUrl(MapRouteUrl(address));
}

} // namespace customers
