// What a form loaded, as a stamp it can compare with what is stored when it saves: a save that
// finds the stamp changed knows another station saved the record since, and refuses rather than
// write over that station's work.
#pragma once

#include "vb/variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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

// The stamp of a file as it stands now: "" when there is none. A screen that read a file other
// stations may write (a template, a run log in the company's folder) compares it at its save; it
// stamps before it reads, so a change in between refuses a save rather than passing unseen.
QString FileStamp(const QString& path);

// The refusal of a save over a record another station changed since it was loaded; what names
// the record ("Ticket 12"). Asked with Yes and No: Yes loads the stored record again.
QString ChangedElsewhereMessage(const QString& what);

// What a save says of a record another station deleted since it was loaded, where it stores
// nothing in its place: "Tare weight 2 has been deleted by another station since it was loaded,
// so nothing was saved."
QString DeletedElsewhereMessage(const QString& what);

// The same refusal where several things the screen read were changed: "Product 1 and Product 3
// have been changed ...". One name reads as ChangedElsewhereMessage.
QString ChangedElsewhereMessage(const QStringList& what);

// One thing a screen read and may write back (a line, a button, a setting, a user's row): its
// name as the refusal gives it ("Product 3"), its stamp as the screen read it, its stamp as
// stored now, and the write of the screen's value over it.
struct ReadBack {
    QString name;
    QString stampAsRead;
    std::function<QString()> storedStamp;
    std::function<void()> write;
};

// The save of a screen that writes back what it read: the items the user changed on screen are
// written, all in one transaction under the save lock, only while each is stored as the screen
// read it; then() writes what goes with them in the same transaction. When another station has
// changed any of them since, nothing at all is written and their names are returned. Decided from
// what is stored then.
QStringList WriteUnlessChanged(db::Database& d, const QString& station, const std::vector<ReadBack>& changed,
                               const std::function<void()>& then = {});

// What the save of one stored row came to: written; refused because another station changed the
// row since it was read; or because no row is stored there now (deleted meanwhile).
enum class RowWrite { Written,
                      Changed,
                      Gone };

// WriteUnlessChanged for one stored row a form shows: read() opens the row as stored then,
// write() writes the form's values into it, then() what goes with it; stampAsRead is the row's
// RowStamp as the form read it ("" when it read none). A row gone is never written, whatever
// was read.
RowWrite WriteRowUnlessChanged(db::Database& d, const QString& station, const QString& stampAsRead,
                               const std::function<std::unique_ptr<db::Recordset>()>& read,
                               const std::function<void(db::Recordset&)>& write, const std::function<void()>& then = {});

// The same refusal for a save of many rows from a list: the rows another station changed since
// the list was loaded were left as stored, the rest written; what names each ("Ticket 12").
// Asked with Yes and No: Yes loads the list again.
QString ChangedElsewhereInListMessage(const QStringList& what);

} // namespace core
