// SQLite's own count of the steps every statement on a connection took while some work ran: what
// a test holds period work to, so that rows outside the period cannot add to it unnoticed.
#pragma once

#include <sqlite3.h>

#include <functional>

namespace testsupport {

inline long long VmSteps(sqlite3* h, const std::function<void()>& work)
{
    long long n = 0;
    sqlite3_trace_v2(
        h, SQLITE_TRACE_PROFILE,
        [](unsigned, void* sum, void* st, void*) {
            *static_cast<long long*>(sum) += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 1);
            return 0;
        },
        &n);
    work();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return n;
}

} // namespace testsupport
