// What a form loaded, as a stamp it can compare with what is stored when it saves: a save that
// finds the stamp changed knows another station saved the record since, and refuses rather than
// write over that station's work.
#pragma once

#include "vb/variant.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace core {

// A stamp of every column of every row the queries return, in order, a Null as "" (the two are
// one value to a save); "" when none returns a row. Each query takes the same bound values.
QString StoredStamp(db::Database& d, const std::vector<QString>& queries, const std::vector<vb::Variant>& params);

// The stamp StoredStamp gives for a query whose one row the recordset is on: a form stamps the
// row it shows from the very read it shows it from.
QString RowStamp(db::Recordset& rs);

// The refusal of a save over a record another station changed since it was loaded; what names
// the record ("Ticket 12"). Asked with Yes and No: Yes loads the stored record again.
QString ChangedElsewhereMessage(const QString& what);

// The same refusal for a save of many rows from a list: the rows another station changed since
// the list was loaded were left as stored, the rest written; what names each ("Ticket 12").
// Asked with Yes and No: Yes loads the list again.
QString ChangedElsewhereInListMessage(const QStringList& what);

} // namespace core
