#include "maintenance/demodata.h"

#include "db/db.h"
#include "maintenance/rebuilds.h"
#include "schema/schema.h"

namespace maintenance {

void AddDemoTicketsAndOrders(db::Database& cv)
{
    db::Transaction tx(cv);
    schema::RunScripts(cv, schema::DemoTicketFiles());
    schema::AddDemoOrders(cv);
    // Written by statements, not by the screens: the balances they would have booked.
    StoreBookedBalances(cv);
    tx.Commit();
}

} // namespace maintenance
