#include "sales/install.h"

namespace sales {

void Install(core::Registry& reg)
{
    (void)reg;
}

} // namespace sales
