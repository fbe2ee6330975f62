// The ticket data of one document: the merge values a template's markers read, in the table
// tmp_ticketdata of the company's misc database (one column per merge-field catalogue entry,
// named by its DataField; made from str_ticketdata the first time it is needed). A sales order
// gives one row per price line, a weighbridge ticket one row.
//
// Stations never see each other's data: every row carries the station that compiled it (Stn)
// and its place in the document (Ln). A compile replaces only its own station's rows, in one
// transaction, and readers take the rows of their station in Ln order (TicketDataSql). The
// weighbridge ticket's report file selects the rows of its station the same way.
#pragma once

#include "core/reports.h"

#include <QString>
#include <cstdint>

namespace printing {

// The columns tmp_ticketdata has besides the catalogue's.
inline constexpr const char* kTicketStationColumn = "Stn";
inline constexpr const char* kTicketLineColumn = "Ln";

// The rows of one station, in document order; bind the station ID.
QString TicketDataSql();

// Each compile reads the place's company and replaces its station's rows in its misc database.

// Compiles a sales order (by SoNo): per price line the company (CO_), customer (CU_), delivery
// and collection lorries (LO_, LO2_), payment type (PT_), order (SO_), the line (SOI_), the
// first waste line (SOW_), the skip type (TY_), and the order totals SO_OrderNet, SO_OrderVAT
// and SO_OrderTotal as plain decimal text summed exactly in pence. No order or no price lines:
// no rows. False, with no rows, when the misc database holds neither tmp_ticketdata nor
// str_ticketdata: the caller tells CompileFailed.
[[nodiscard]] bool CompileSOTicket(const core::ReportPlace& place, int32_t soNo);

// Compiles a weighbridge ticket (by Tipping.ID): the company (CO_), the ticket (TI_: yes/no as
// Yes/No, Haz "Y" as HAZARDOUS, Units "K" as Kg and anything else CuYd, texts cut to their
// column) and its partner (CU_): the Suppliers row of PartnerRef for a supplier ticket
// (PType "S"), the Customers row otherwise. False as CompileSOTicket.
[[nodiscard]] bool CompileTipTicket(const core::ReportPlace& place, int32_t ticketId);

} // namespace printing
