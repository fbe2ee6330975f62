// Every subsystem library installs its commands, forms and hooks into the one registry, in build
// order, so the shell and the core can call up to the subsystems built after them. The desktop
// program and the test programs that start it as a user would share this one list.
#pragma once

#include "core/subsystems.h"
#include "customers/install.h"
#include "despatch/install.h"
#include "freetext/install.h"
#include "invoicing/install.h"
#include "maintenance/install.h"
#include "printing/install.h"
#include "refdata/install.h"
#include "reports/install.h"
#include "sales/install.h"
#include "shell/install.h"
#include "weighbridge/install.h"

inline void InstallSubsystems()
{
    core::Registry& reg = core::Subsystems();
    shell::Install(reg);
    refdata::Install(reg);
    customers::Install(reg);
    printing::Install(reg);
    weighbridge::Install(reg);
    sales::Install(reg);
    reports::Install(reg);
    despatch::Install(reg);
    freetext::Install(reg);
    maintenance::Install(reg);
    invoicing::Install(reg);
}
