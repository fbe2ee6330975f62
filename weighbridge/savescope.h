// The system save lock held for the length of one save, released however the save ends.
#pragma once

#include "core/globals.h"
#include "core/savelock.h"

namespace weighbridge {

class SaveLockScope {
public:
    SaveLockScope() { core::SetSystemLock(core::gStationID); }
    ~SaveLockScope()
    {
        try {
            core::ClearSystemLock(core::gStationID);
        } catch (...) {
            // The save's own outcome is what the caller hears of; a lock row left behind is this
            // station's, which its next save takes as its own.
        }
    }
    SaveLockScope(const SaveLockScope&) = delete;
    SaveLockScope& operator=(const SaveLockScope&) = delete;
};

} // namespace weighbridge
