// The skip an exchange takes away: collected on the day, at the time and by the lorry that
// bring the new skip.
#pragma once

#include <cstdint>

namespace db {
class Database;
}

namespace sales {

// Gives the exchanged order (not yet collected) the stored delivery date, time and lorry of the
// exchange order as its collection, in one transaction on company database d. False, with nothing written, when either
// order is missing or the exchanged skip is collected already.
bool CollectOnExchangeDay(db::Database& d, int32_t exchange, int32_t exchanged);

} // namespace sales
