// The printing subsystem's part of the wiring: the developer menu's catalogue rebuild and the
// Tools menu's all-fields sample template.
#pragma once

#include "core/subsystems.h"

namespace printing {

// Commands mnuDEV_ReBMMF and mnuTools_Tmpl.
void Install(core::Registry& reg);

} // namespace printing
