#include "maintenance/install.h"

#include "core/subsystems.h"
#include "maintenance/orderdates.h"
#include "shell/station.h"

namespace maintenance {

void Install(core::Registry& reg)
{
    reg.Set(shell::kFixOrderDates, &FixOrderDates);
}

} // namespace maintenance
