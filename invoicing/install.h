#pragma once

#include "core/subsystems.h"

namespace invoicing {

// The Invoices menu commands: generating, re-building, printing, exporting, browsing and paying
// invoices.
void Install(core::Registry& reg);

} // namespace invoicing
