/*
 * Searches the WasteList table word by word and shows the matches in a form's pick list. It also
 * builds the semicolon-separated waste item records held in the program-wide gWasteItems slots.
 * SearchWaste produces the rows and FindWaste puts them into the form's lvwFind list.
 * StoreWasteItem finds a row by ID or WRef and hands it to WasteItemRecord, which formats it with
 * WasteItemText together with the weighbridge defaults.
 */
#include "weighbridge/waste.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "vb/vb.h"

#include <QTreeWidget>
#include <QWidget>
#include <stdexcept>

namespace weighbridge {

// Three slots shared by the whole program; each holds one waste line's record text.
std::array<QString, kWasteItemSlots> gWasteItems;

namespace {

// Null and Empty cells read as "".
QString text(db::Recordset& rs, const char* column)
{
    const vb::Variant v = rs[QString::fromLatin1(column)].Value();
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

} // namespace

// A text of blanks only lists every row. Otherwise each non-blank word adds one condition, joined
// by AND. For "17 metal", WRef must start with "17" (Left(WRef, 2) = "17") and Desc must contain
// "metal".
std::vector<WasteRow> SearchWaste(db::Database& d, const QString& searchText)
{
    const QString trimmed = vb::Trim(searchText);
    QString sql;
    std::vector<vb::Variant> params;
    if (trimmed.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM WasteList ORDER BY ID");
    } else {
        QStringList conditions;
        // Splitting at single blanks leaves empty parts where blanks repeat; those parts are
        // skipped.
        for (const QString& part : searchText.split(QLatin1Char(' '))) {
            const QString word = vb::Trim(part);
            if (word.isEmpty())
                continue;
            if (word.at(0).isDigit()) {
                // The word's length is bound before the word itself, matching the order of the two
                // placeholders.
                conditions << QStringLiteral("Left(WRef, ?) = ?");
                params.push_back(int32_t(word.size()));
                params.push_back(word);
            } else {
                conditions << QStringLiteral("Instr([Desc], ?) > 0");
                params.push_back(word);
            }
        }
        sql = QStringLiteral("SELECT * FROM WasteList WHERE ") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ID");
    }
    std::vector<WasteRow> rows;
    auto rs = d.OpenRecordset(sql, params);
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({text(*rs, "ID"), text(*rs, "WRef"), text(*rs, "Haz"), text(*rs, "Desc"), text(*rs, "NoteID")});
    return rows;
}

// Throws std::logic_error when the form has no lvwFind list.
void FindWaste(db::Database& d, QWidget* form, const QString& searchText, bool focusList)
{
    auto* list = form->findChild<QTreeWidget*>(QStringLiteral("lvwFind"));
    if (!list)
        throw std::logic_error("FindWaste: the form has no list lvwFind");
    const QString trimmed = vb::Trim(searchText);
    const std::vector<WasteRow> rows = SearchWaste(d, searchText);
    // The list is emptied first, so no result of an earlier search is left behind.
    list->clear();
    if (rows.empty()) {
        list->hide();
        list->setToolTip(QStringLiteral(" No Matching Records Found for: ") + trimmed + QLatin1Char(' '));
        return;
    }
    list->show();
    int n = 0;
    for (const WasteRow& r : rows) {
        auto* item = new QTreeWidgetItem(list, QStringList{r.id, r.wRef, r.haz, r.desc, r.noteID});
        // Keys count from 1 in row order. After the loop, n equals the number of rows, which the
        // tooltip reports.
        item->setData(0, Qt::UserRole, QStringLiteral("s%1").arg(++n));
    }
    list->setToolTip(QStringLiteral(" Found %1 Records for ").arg(n) + trimmed +
                     QStringLiteral(", Click to Select / Esc: to Close "));
    if (focusList)
        list->setFocus();
}

// Copies the core globals. A blank waste VAT code is replaced by the standard VAT code.
WasteDefaults ProgramWasteDefaults()
{
    using namespace core;
    return {gWDCNet, gWDCVATCd, gWVATCd.isEmpty() ? refdata::StandardVATCode() : gWVATCd,
            gWSellA, gWSellB, gWSellC, gWSellMnW, gWSellRD, gWSellRU,
            gWCostA, gWCostB, gWCostC, gWCostMnW, gWCostRD, gWCostRU};
}

QString WasteItemText(db::Recordset& row, const WasteDefaults& w)
{
    // The order of these fields must match WasteItemField. Each field gets its own ";", the last
    // one too, so splitting the record at ";" gives 23 parts, the last of them empty.
    const QStringList fields = {
        text(row, "ID"), text(row, "WRef"), text(row, "Haz"),
        vb::CStr(w.dcNet), w.dcVATCd, w.vatCd,
        vb::CStr(w.sellA), vb::CStr(w.sellB), vb::CStr(w.sellC),
        vb::CStr(w.sellMnW), vb::CStr(w.sellRD), vb::CStr(w.sellRU),
        vb::CStr(w.costA), vb::CStr(w.costB), vb::CStr(w.costC),
        vb::CStr(w.costMnW), vb::CStr(w.costRD), vb::CStr(w.costRU),
        text(row, "Desc"), text(row, "Notes1"), text(row, "Notes2"), text(row, "NoteID")};
    QString record;
    for (const QString& f : fields)
        record += f + QLatin1Char(';');
    return record;
}

void WasteItemRecord(int16_t slot, db::Recordset& row, const WasteDefaults& defaults)
{
    // Any slot outside 0 to 2 throws std::out_of_range, and gWasteItems is left untouched.
    if (slot < 0 || slot >= kWasteItemSlots)
        throw std::out_of_range("WasteItemRecord: there is no waste item slot " + std::to_string(slot));
    gWasteItems[size_t(slot)] = WasteItemText(row, defaults);
}

bool StoreWasteItem(db::Database& d, const WasteDefaults& defaults, int16_t slot, std::optional<int32_t> id,
                    const QString& wRef)
{
    std::unique_ptr<db::Recordset> rs;
    // An ID takes precedence over wRef. With no ID and a blank or look-alike wRef, no query runs
    // and the result is false.
    if (id)
        rs = d.OpenRecordset(QStringLiteral("SELECT * FROM WasteList WHERE ID = ?"), {vb::Variant(*id)});
    else if (!wRef.isEmpty() && !core::HasLookAlikeCharacters(wRef)) // a look-alike names no stored code
        rs = d.OpenRecordset(QStringLiteral("SELECT * FROM WasteList WHERE WRef = ?"), {vb::Variant(wRef)});
    if (!rs || rs->Eof())
        return false;
    // When several rows share a WRef, only the first one read is stored.
    WasteItemRecord(slot, *rs, defaults);
    return true;
}

} // namespace weighbridge
