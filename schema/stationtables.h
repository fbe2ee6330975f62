// The tables each station makes for itself, named after it, and makes afresh (or empties) at
// each use: the despatch job list, the diary rows, the delivery and collection notes and the
// developer's menu list copy. Only their own station reads them, so a server database's backup
// leaves them out: a backup's reads must never hold up a station remaking its table, and every
// one of them is made again before it is next read.
#pragma once

#include <QString>

namespace schema {

inline constexpr const char* kJobListPrefix = "DM_";
inline constexpr const char* kDiaryPrefix = "DD_";
inline constexpr const char* kDeliveryNotePrefix = "dn_";
inline constexpr const char* kCollectionNotePrefix = "cn_";
inline constexpr const char* kMenuListPrefix = "_MenuList_";

// The prefix and the station ID; DbError when the ID cannot name a table.
QString StationTableName(const char* prefix, const QString& station);

// Whether a table of a company database is one station's own (case as the database ignores it);
// the note templates (dn_template, cn_template) are the company's.
bool IsStationTable(const QString& table);

} // namespace schema
