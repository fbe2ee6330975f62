/*
 * Turns stored rows and files into SHA-1 hex stamps, and uses them to let a save write only what
 * is still stored as it was read. addRow hashes each column's text with a 0x01 before each value
 * and a 0x02 after the row, and StoredStamp and RowStamp close each query with 0x03, so a
 * recordset's RowStamp equals StoredStamp of one query returning just that row. WriteUnlessChanged
 * takes the save lock and a transaction, compares every item's stamp as stored now with its stamp
 * as read, and runs the writes only when none differs. WriteRowUnlessChanged fits one recordset
 * row into that scheme, and the message functions word the refusals.
 */
#include "core/storedstamp.h"

#include "core/savelock.h"
#include "db/db.h"
#include "db/transaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

void addRow(QCryptographicHash& hash, db::Recordset& rs)
{
    db::Fields& fields = rs.Fields();
    // A Null and "" are one value: a save that writes "" over a column a row was written without
    // has changed nothing.
    for (int i = 0; i < fields.Count(); ++i) {
        const vb::Variant v = fields[i].Value();
        // The 0x01 before each value keeps the column boundaries in the hash, so text moved from
        // one column into the next one changes the stamp.
        hash.addData(QByteArrayView("\x01"));
        hash.addData(v.isNull() ? QByteArray() : v.toString().toUtf8());
    }
    // The 0x02 after each row makes a different number of rows give a different stamp.
    hash.addData(QByteArrayView("\x02"));
}

} // namespace

// Each query runs with the same params. The stamp is "" only when no query returns a row: two
// queries with no rows still hash two 0x03 markers, but any stays false, so the result is "".
QString StoredStamp(db::Database& d, const std::vector<QString>& queries, const std::vector<vb::Variant>& params)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    bool any = false;
    for (const QString& sql : queries) {
        auto rs = d.OpenRecordset(sql, params);
        for (; !rs->Eof(); rs->MoveNext()) {
            any = true;
            addRow(hash, *rs);
        }
        // The 0x03 closes each query's rows, so a row that moves from one query's results to the
        // next changes the stamp.
        hash.addData(QByteArrayView("\x03"));
    }
    // A SHA-1 result is 20 bytes, so a stamp is 40 hex characters and never equals "" or "-".
    return any ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// Hashes the row the recordset is on, then the same 0x03 StoredStamp adds after a query, without
// moving the recordset.
QString RowStamp(db::Recordset& rs)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    addRow(hash, rs);
    hash.addData(QByteArrayView("\x03"));
    return QString::fromLatin1(hash.result().toHex());
}

QString FileStamp(const QString& path)
{
    // A missing file gives "", which no hashed content, always 40 characters, can equal.
    if (!QFileInfo::exists(path))
        return QString();
    QFile file(path);
    // One that cannot be read is told apart from one that is not there and from every content.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Reads the open file to its end into the hash.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString ChangedElsewhereMessage(const QString& what)
{
    return what + QStringLiteral(" has been changed by another station since it was loaded, so nothing was saved. "
                                 "Load the stored details again?");
}

QString DeletedElsewhereMessage(const QString& what)
{
    return what + QStringLiteral(" has been deleted by another station since it was loaded, so nothing was saved.");
}

QString ChangedElsewhereMessage(const QStringList& what)
{
    // A single name takes the singular wording.
    if (what.size() < 2)
        return ChangedElsewhereMessage(what.value(0));
    // For {"Product 1", "Product 2", "Product 3"} this gives "Product 1, Product 2 and Product 3".
    const QString names = what.mid(0, what.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + what.last();
    return names + QStringLiteral(" have been changed by another station since they were loaded, so nothing was saved. "
                                  "Load the stored details again?");
}

QStringList WriteUnlessChanged(db::Database& d, const QString& station, const std::vector<ReadBack>& changed,
                               const std::function<void()>& then)
{
    // With nothing to write, the lock and the transaction are not taken at all.
    if (changed.empty() && !then)
        return {};
    // The stamps are compared and the writes made under one lock and one transaction, so the check
    // and the writes see the same stored state.
    SystemLockScope lock(d, station);
    db::Transaction tx(d);
    QStringList stale;
    // Every item is checked before any is written, and every stale one is named, not just the
    // first.
    for (const ReadBack& item : changed)
        if (item.storedStamp() != item.stampAsRead)
            stale << item.name;
    // Returns before any item's write or then() runs, and before Commit.
    if (!stale.isEmpty())
        return stale;
    for (const ReadBack& item : changed)
        item.write();
    // then() runs after all the items' writes, inside the same transaction.
    if (then)
        then();
    tx.Commit();
    return {};
}

RowWrite WriteRowUnlessChanged(db::Database& d, const QString& station, const QString& stampAsRead,
                               const std::function<std::unique_ptr<db::Recordset>()>& read,
                               const std::function<void(db::Recordset&)>& write, const std::function<void()>& then)
{
    // Both lambdas capture rs and gone by reference: storedStamp opens the row under the lock, and
    // write edits that same recordset. This works only because WriteUnlessChanged calls
    // storedStamp before write.
    std::unique_ptr<db::Recordset> rs;
    bool gone = false;
    const ReadBack row{QString(), stampAsRead,
                       [&] {
                           rs = read();
                           gone = rs->Eof();
                           // No stamp read is this one: a row gone refuses the save even where
                           // none was read.
                           return gone ? QStringLiteral("-") : RowStamp(*rs);
                       },
                       [&] {
                           rs->Edit();
                           write(*rs);
                           rs->Update();
                       }};
    // With one item, a non-empty result can only mean this row was refused, and gone tells a
    // deleted row from a changed one.
    if (WriteUnlessChanged(d, station, {row}, then).isEmpty())
        return RowWrite::Written;
    return gone ? RowWrite::Gone : RowWrite::Changed;
}

QString ChangedElsewhereInListMessage(const QStringList& what)
{
    // For {"Ticket 12", "Ticket 15"} the list reads "... left as stored: Ticket 12, Ticket 15.
    // Everything else was saved. ...".
    return QStringLiteral("Changed by another station since the list was loaded, so left as stored: ") + what.join(QStringLiteral(", ")) +
           QStringLiteral(". Everything else was saved. Load the stored details again?");
}

} // namespace core
