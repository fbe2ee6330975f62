#pragma once

#include "core/subsystems.h"

namespace reports {

// Commands mnuRptInvLst, mnuReports_DB, DayBook (toolbar), mnuReports_OrdNP, mnuInv_SONotInv,
// mnuReportWeekCustBal and mnuReportVATReport.
void Install(core::Registry& reg);

} // namespace reports
