// The merge-field catalogue MM_Fields (cv.mdb): one row per value a text template can show,
// made from the live columns of Comp, Customers, Lorries, Lorries2, PmtTypes, SO, SOItems,
// SO_Waste, Types and Tipping (tables taken by these exact names) and the three order totals;
// and the ticket-data template table str_ticketdata (cv_misc.mdb), one column per entry.
//
// A marker names an entry by Ref: the first two letters of the table and the column name. Where
// two tables give the same Ref (Lorries and Lorries2, or SO, SOItems and SO_Waste sharing a
// column) the later entry takes its DataField as its Ref (LO2_Reg, SOI_SoNo), so every entry
// can be reached by a marker of its own.
#pragma once

#include "core/notice.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Database;
}

namespace printing {

struct MergeField {
    int16_t field = 0; // 1, 2, 3 ...
    QString ref; // marker name
    QString description; // "<first four letters of the table>: <column description or name>"
    QString tableName; // "" for an order total
    QString fieldName;
    QString dataField; // "<prefix>_<column>": the ticket-data column
    QString type; // type name; "Text" for a yes/no column
    int32_t width = 0; // ticket-data column width: the column's size, at least 10
    int16_t dispOrd = 0; // 10, 20, 30 ...
    int32_t defW = 0; // the column's size (a memo counts as 255)
};

// The tables the catalogue covers with their DataField prefixes, in catalogue order.
struct CatalogueTable {
    const char* name;
    const char* prefix;
};
const std::vector<CatalogueTable>& CatalogueTables();

// The entries the live tables of cv give. DbError past 3,276 entries (the display order's limit).
std::vector<MergeField> MergeFieldsFromSchema(db::Database& cv);
// Replaces MM_Fields' rows with the entries, in one transaction: a failure leaves the old
// catalogue whole.
void WriteMergeFields(db::Database& cv, const std::vector<MergeField>& fields);
// The entries MM_Fields holds, in Field order.
std::vector<MergeField> ReadMergeFields(db::Database& cv);
// Builds str_ticketdata in misc from MM_Fields of cv: the new table is defined whole (a fault
// such as a duplicate column is found) before the old one is dropped, and the drop and the
// create are one transaction, so a failure keeps the old table.
void BuildTicketDataTemplate(db::Database& cv, db::Database& misc);

// Both, for a company just made: the catalogue from its tables and str_ticketdata from it.
void DeliverMergeFields(const QString& cvPath, const QString& miscPath);

// The catalogue of company cv rebuilt, then newTemplateTable asked whether to make a new
// str_ticketdata in its misc database (Yes makes it).
void RebuildMergeCatalogue(db::Database& cv, const QString& miscFile, const core::Ask& newTemplateTable);
// The developer menu's "Rebuild MM_Fields" (commands.cpp): RebuildMergeCatalogue asking in a
// box, then "Finished". A failure is shown as its message and ends the run with what was there
// before kept.
void RebuildMergeFields(db::Database& cv, const QString& miscFile);

} // namespace printing
