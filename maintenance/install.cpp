#include "maintenance/install.h"

#include "core/subsystems.h"
#include "maintenance/orderdates.h"
#include "shell/station.h"

using namespace core;

namespace maintenance {

void Install(core::Registry& reg)
{
    reg.Set(shell::kFixOrderDates, &FixOrderDates);
}

} // namespace maintenance
