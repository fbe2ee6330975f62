// A server's sequences take no part in transactions: a counter taken by a write that is then
// rolled back would stay taken, leaving a gap a file does not leave (an invoice number skipped).
// So a writing transaction keeps the counters' values at its start and at each savepoint, and a
// rollback sets back those that moved. Writers hold the writers' lock meanwhile, so no other
// station moves them. Internal to the database objects.
#pragma once

#include <QString>

namespace db::detail {

class PgConn;

// Finds the counters' sequences once per catalogue version (one round trip, when not found yet).
void FindCounters(PgConn& c);
// Keeps the counters' values under a mark, for this transaction: a statement, or an expression of
// one, naming the mark as SQL (a quoted name, or a parameter, so that one text serves every
// savepoint). Only the sequences found read when the catalogue is still at their version, else
// all. The text changes only when the sequences are found again, so it is kept prepared.
QString KeepCountersSql(PgConn& c, const QString& markSql);
QString KeepCountersExpr(PgConn& c, const QString& markSql);
// Sets back the counters that moved since they were kept under mark.
QString RestoreCountersSql(const QString& mark);

} // namespace db::detail
