#include "kelvry/layouts.h"

#include "core/text.h"
#include "vb/vb.h"

namespace kelvry {

namespace {

// Column values by name, Null as "", upper-cased when capitals is on and the layout lists them.
struct NoteValues {
    const db::RowValues& row;
    bool capitals;
    QString text(const char* column) const { return row.Text(QLatin1String(column)); }
    QString caps(const char* column) const { return up(text(column)); }
    QString up(const QString& value) const { return capitals ? vb::UCase(value) : value; }
};

} // namespace

int DeliveryNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)
{
    const NoteValues v{row, s.capitals};
    const QString exchange = v.up((v.text("Exch") + QString(22, QLatin1Char(' '))).left(22));

    QString name = v.caps("Name").trimmed();
    const QString company = v.caps("Company");
    if (!company.isEmpty())
        name += QStringLiteral(" / ") + company.trimmed();

    QString address = v.caps("Address");
    const QString address1 = TakeLine(40, address);
    const QString address2 = TakeLine(40, address);

    const QString sep = QStringLiteral(", ");
    const QString contact =
        core::JoinNonEmpty(core::JoinNonEmpty(v.caps("PostCode").trimmed(), v.caps("Telephone"), sep), v.caps("Mobile"), sep);

    const QString onRoad = v.caps("OnRoad");
    QString status = core::JoinNonEmpty(v.caps("Paid").trimmed(), onRoad, sep);
    if (!onRoad.isEmpty())
        status += QStringLiteral(" [") + v.caps("OnRdPermit").trimmed() + QStringLiteral("]");
    status = core::JoinNonEmpty(core::JoinNonEmpty(status, v.caps("SmallLorry"), sep), v.caps("Account"), sep);

    QString skip = core::JoinNonEmpty(core::JoinNonEmpty(v.caps("Skip"), v.caps("Serial"), sep), v.caps("PaymentTy"), sep);
    skip = core::JoinNonEmpty(skip, exchange, QStringLiteral(" "));

    QString waste = v.text("WasteRef").trimmed() + QStringLiteral(": ") + v.text("WasteDesc").trimmed();
    const QString waste1 = TakeLine(65, waste).trimmed();
    const QString waste2 = TakeLine(65, waste).trimmed();

    QString notes = v.caps("Notes").replace(QStringLiteral("\r\n"), sep);
    const QString notes1 = TakeLine(65, notes).trimmed();
    const QString notes2 = TakeLine(65, notes).trimmed();

    const QString orderDate = DayDateText(v.caps("TicketDate"));
    const QString deliverOn = DayDateText(v.caps("Date"));

    if (s.blankPaper)
        page.placeCompanyHeader(c);

    page.place(8, 1, QStringLiteral("Deliver To:"));
    page.place(9, 3, name);
    page.place(10, 3, address1);
    page.place(11, 3, address2);
    page.place(12, 3, contact);
    page.place(15, 4, status);
    page.place(16, 3, QStringLiteral(" Skip:"));
    page.place(16, 10, skip);
    page.place(17, 3, QStringLiteral("Waste:"));
    page.place(17, 10, waste1);
    page.place(18, 10, waste2);
    page.place(19, 3, notes1);
    page.place(20, 3, notes2);
    page.place(8, 44, QStringLiteral("Invoice No:"));
    page.place(8, 56, v.caps("Ticket"));
    page.place(9, 50, QStringLiteral("Date:"));
    page.place(9, 56, orderDate);
    page.place(10, 44, QStringLiteral("Deliver On:"));
    page.place(10, 56, deliverOn);
    page.place(11, 50, QStringLiteral("Time:"));
    page.place(11, 56, v.caps("Time"));
    page.place(12, 49, QStringLiteral("Lorry:"));
    page.place(12, 56, v.caps("Registration"));
    page.place(13, 48, QStringLiteral("Driver:"));
    page.place(13, 56, v.caps("Driver"));
    page.place(14, 46, QStringLiteral("Cust Ref:"));
    page.place(14, 56, v.caps("Customer").trimmed());

    int line = 21;
    if (v.text("FreeText").isEmpty()) {
        for (int n = 1; n <= 4; ++n) {
            const QString item = v.caps(QStringLiteral("Item%1").arg(n).toLatin1().constData());
            if (item.isEmpty())
                continue;
            const QString label = item.trimmed() + QLatin1Char(':');
            page.place(line, 55 - int(label.size()), label);
            page.place(line, 56, MoneyText(v.text(QStringLiteral("Item%1Net").arg(n).toLatin1().constData())));
            ++line;
        }
    }
    const QString net = v.up(MoneyText(v.text("OrderNet")));
    const QString vat = v.up(MoneyText(v.text("OrderVAT")));
    const QString total = v.up(MoneyText(QString::number(vb::Val(v.text("OrderNet")) + vb::Val(v.text("OrderVAT")), 'f', 2)));
    page.place(line, 3, QStringLiteral(" Sign: .  .  .  .  .  .  .  ."));
    page.place(line, 51, QStringLiteral("Net:"));
    page.place(line, 56, net);
    page.place(line + 1, 51, QStringLiteral("VAT:"));
    page.place(line + 1, 56, vat);
    page.place(line + 2, 3, QStringLiteral("Print: .  .  .  .  .  .  .  ."));
    page.place(line + 2, 49, QStringLiteral("Total:"));
    page.place(line + 2, 56, total);
    return line + 2;
}

int CollectionNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)
{
    const NoteValues v{row, s.capitals};
    const QString sep = QStringLiteral(", ");

    const QString customer = v.caps("Customer").trimmed();
    QString customerText = customer;
    const QString company = v.caps("Company");
    if (!company.isEmpty())
        customerText += QStringLiteral(" / ") + company.trimmed();

    QString address = v.caps("Address");
    const QString address1 = TakeLine(40, address);
    const QString address2 = TakeLine(40, address);

    const QString contact =
        core::JoinNonEmpty(core::JoinNonEmpty(v.text("PostCode").trimmed(), v.text("Telephone"), sep), v.text("Mobile"), sep);

    const QString onRoad = v.caps("OnRoad");
    QString status = onRoad.trimmed();
    if (!onRoad.isEmpty())
        status += QStringLiteral(" [") + v.text("OnRdPermit").trimmed() + QStringLiteral("]");
    status = core::JoinNonEmpty(status, v.caps("SmallLorry"), sep);

    const QString skip = core::JoinNonEmpty(v.caps("Description"), v.caps("Exch"), QStringLiteral(" "));

    QString waste = v.text("WasteRef").trimmed() + QStringLiteral(": ") + v.text("WasteDesc").trimmed();
    const QString waste1 = TakeLine(65, waste).trimmed();
    const QString waste2 = TakeLine(65, waste).trimmed();

    QString notes = v.caps("Notes").replace(QStringLiteral("\r\n"), sep);
    const QString notes1 = TakeLine(65, notes).trimmed();
    const QString notes2 = TakeLine(65, notes).trimmed();

    QString site = !c.found ? QStringLiteral("Unknown")
                   : c.shortName.isEmpty() ? c.oneLineAddr
                                           : c.shortName + QLatin1Char(' ') + c.oneLineAddr;
    const QString site1 = TakeLine(65, site);
    const QString site2 = TakeLine(65, site);

    const QString date = DayDateText(v.caps("Date"));

    if (s.blankPaper)
        page.placeCompanyHeader(c);

    page.place(8, 1, QStringLiteral("Collect From:"));
    page.place(9, 3, customerText);
    page.place(10, 3, address1);
    page.place(11, 3, address2);
    page.place(12, 3, contact);
    page.place(14, 3, status);
    page.place(16, 3, QStringLiteral(" Skip:"));
    page.place(16, 10, skip);
    page.place(17, 3, QStringLiteral("Waste:"));
    page.place(17, 10, waste1);
    page.place(18, 10, waste2);
    page.place(19, 3, QStringLiteral("Notes:"));
    page.place(19, 10, notes1);
    page.place(20, 10, notes2);
    page.place(21, 4, QStringLiteral("Txfr:"));
    page.place(21, 10, site1);
    page.place(22, 10, site2);
    page.place(25, 3, QStringLiteral(" Sign: .  .  .  .  .  .  .  .  .  .  ."));
    page.place(28, 3, QStringLiteral("Print: .  .  .  .  .  .  .  .  .  .  ."));
    page.place(8, 48, QStringLiteral("Ticket:"));
    page.place(8, 56, v.caps("Ticket"));
    page.place(9, 50, QStringLiteral("Date:"));
    page.place(9, 56, date);
    page.place(10, 49, QStringLiteral("Lorry:"));
    page.place(10, 56, v.caps("Registration"));
    page.place(11, 48, QStringLiteral("Driver:"));
    page.place(11, 56, v.text("Driver"));
    page.place(12, 46, QStringLiteral("Cust Ref:"));
    page.place(12, 56, customer);
    return 28;
}

void PrintCollectionNote(NoteRun& run)
{
    RunLayout(run, QStringLiteral("PrnColCfg3"), QStringLiteral("cn_"), EjectAt::LastLine, CollectionNotePage,
              ReadCollectionCompany);
}

void PrintDeliveryNote(NoteRun& run)
{
    RunLayout(run, QStringLiteral("PrnDelCfg3"), QStringLiteral("dn_"), EjectAt::LastLine, DeliveryNotePage);
}

} // namespace kelvry
