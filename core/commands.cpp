// The edge of core's routines that ask or tell: each asks and tells in boxes around its
// routine, for the commands and forms that run it.
#include "core/compact.h"

#include "core/formhelpers.h"

namespace core {

int16_t DBCompact(const QString& dbPath, bool askFirst, bool reportSuccess, const QString& password)
{
    Q_UNUSED(password); // the files carry no password
    bool compacted = false;
    if (!TellRefusal([&] { compacted = CompactDatabase(dbPath, askFirst ? Ask(Tell) : Ask()); }))
        return 0;
    if (compacted && reportSuccess)
        Tell(CompactFinished());
    return 1;
}

} // namespace core
