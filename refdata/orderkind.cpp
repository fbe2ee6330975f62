/*
 * Decides whether an order form may open, save over or clear a ticket, from the Ty, Cleared and
 * Active columns of its So row. A missing or retired row yields an empty notice, so any form may
 * proceed. Ty "N" belongs to Sales Order Entry and "W" to Weigh Bridge Entries; an untyped row
 * counts as a sales order only when salesFormHoldsWhole accepts its lines. A refusal is an
 * information box titled with the application title, naming the kind of order the ticket holds.
 */
#include "refdata/orderkind.h"

#include "core/globals.h"
#include "db/db.h"
#include "refdata/products.h"
#include "ui/ui.h"
#include "vb/vb.h"

namespace refdata {

namespace {

// A row with no type that Sales Order Entry can hold whole: its price lines are all products and
// its waste lines carry no money (the form stores none on them).
bool salesFormHoldsWhole(db::Database& d, int32_t ticket)
{
    // Each item Type is trimmed and upper-cased before matching, so " a" counts as code A; the
    // first non-product line ends the check, and a ticket with no items passes.
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT [Type] FROM SOItems WHERE SoNo = ?"), {vb::Variant(ticket)}); !rs->Eof();
         rs->MoveNext())
        if (ProductSlotOf((*rs)["Type"].toString().trimmed().toUpper()) < 0)
            return false;
    // Counts waste lines carrying any Net or VAT; the default 0 is used when the query returns
    // nothing.
    const vb::Variant money = d.Value(QStringLiteral("SELECT Count(*) FROM SO_Waste WHERE SoNo = ? AND (Net <> 0 OR VATAmt <> 0)"),
                                      {vb::Variant(ticket)}, vb::Variant(0));
    return money.toLong() == 0;
}

core::Notice box(const QString& text)
{
    return {text, ui::vbInformation, core::AppTitle()};
}

} // namespace

QString SalesOrderKindMessage(int32_t ticket)
{
    return QStringLiteral("Ticket %1 is Sales Order, please use the Sales Order option from the 'Windows' Menu.").arg(ticket);
}

QString FreeTextKindMessage(int32_t ticket)
{
    return QStringLiteral("Ticket %1 is a Free-Text Order, please use the Free-Text Orders option from the 'Modules' Menu.").arg(ticket);
}

QString WBEntryKindMessage(int32_t ticket)
{
    return QStringLiteral("Ticket %1 is a Weigh Bridge Entry, please use the Weigh Bridge Entries option from the 'Modules' Menu.").arg(ticket);
}

core::Notice OrderKindRefusal(db::Database& d, OrderForm form, int32_t ticket)
{
    const auto row = d.Row(QStringLiteral("SELECT Ty, Cleared, Active FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    if (!row)
        return {};
    if ((*row)["Cleared"].toString().trimmed() == QLatin1String("Y") && (*row)["Active"].toLong() == 0)
        return {};
    const QString ty = (*row)["Ty"].toString().trimmed();
    const bool sales = ty == QLatin1String("N");
    const bool entry = ty == QLatin1String("W");
    switch (form) {
    case OrderForm::SalesOrders:
        // An untyped row is accepted only when its contents fit this form; otherwise the message
        // names Weigh Bridge for "W" and Free-Text for everything else.
        if (sales || (ty.isEmpty() && salesFormHoldsWhole(d, ticket)))
            return {};
        return box(entry ? WBEntryKindMessage(ticket) : FreeTextKindMessage(ticket));
    case OrderForm::FreeText:
        if (sales)
            return box(SalesOrderKindMessage(ticket));
        // Untyped rows and any other codes stay with Free-Text, so only "N" and "W" are refused.
        return entry ? box(WBEntryKindMessage(ticket)) : core::Notice();
    case OrderForm::WBEntry:
        if (entry)
            return {};
        // An untyped row is pointed at Sales Order Entry only when that form could hold it whole,
        // and at Free-Text otherwise.
        return box(sales || (ty.isEmpty() && salesFormHoldsWhole(d, ticket)) ? SalesOrderKindMessage(ticket) : FreeTextKindMessage(ticket));
    }
    // Reached only for a form value outside the three enumerators.
    return {};
}

} // namespace refdata
