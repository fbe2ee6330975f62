/*
 * Keeps a per-box history of combo values in table CBOHistory. LoadComboHistory appends a box's
 * stored values to its list, and SaveComboHistory stores the box's current text once per key.
 */
#include "refdata/combohistory.h"

#include "db/db.h"

#include <QComboBox>

namespace refdata {

namespace {

QString HistoryKey(const QComboBox* combo, const QString& formName)
{
    return formName + QLatin1Char('.') + combo->objectName();
}

} // namespace

void LoadComboHistory(db::Database& d, QComboBox* combo, const QString& formName, int16_t count)
{
    // A positive count limits the read: count 5 gives "SELECT TOP 5 * FROM ...", and 0 or less
    // reads every row.
    const QString top = count > 0 ? QStringLiteral("TOP %1 ").arg(count) : QString();
    auto rs = d.OpenRecordset(QStringLiteral("SELECT %1* FROM CBOHistory WHERE cbo = ? ORDER BY valu").arg(top),
                                 {vb::Variant(HistoryKey(combo, formName))});
    for (; !rs->Eof(); rs->MoveNext())
        combo->addItem((*rs)["valu"].toString());
}

void SaveComboHistory(db::Database& d, QComboBox* combo, const QString& formName)
{
    const QString key = HistoryKey(combo, formName);
    const QString value = combo->currentText();
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM CBOHistory WHERE cbo = ? AND valu = ?"),
                                 {vb::Variant(key), vb::Variant(value)});
    // A row that already holds this key and value ends the save, so each pair is stored once.
    if (!rs->Eof())
        return;
    d.Execute(QStringLiteral("INSERT INTO CBOHistory (cbo, valu) VALUES (?, ?)"),
                 {vb::Variant(key), vb::Variant(value)});
}

} // namespace refdata
