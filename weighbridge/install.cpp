#include "weighbridge/install.h"

namespace weighbridge {

void Install(core::Registry& reg)
{
    (void)reg;
}

} // namespace weighbridge
