/*
 * Lays out four note pages from one note row: a standard and a site-specific delivery note, and a
 * standard and a site-specific collection note. Each page function reads columns through
 * NoteValues, wraps long texts with TakeLine, places texts on the Page by line and column, and
 * returns the last line it used. The Print functions hand each page function to RunLayout together
 * with its print record key, note table prefix and eject rule. The two collection layouts also
 * read the company through ReadCollectionCompany. The site-specific layouts first check the left
 * margin and count their columns back from it, so their texts land at the same print positions
 * whatever the margin.
 */
#include "kelvry/layouts.h"

#include "core/text.h"
#include "schema/stationtables.h"
#include "vb/vb.h"

namespace kelvry {

namespace {

// Column values by name, Null as "", upper-cased when capitals is on and the layout lists them.
struct NoteValues {
    // The note row is only referenced, so it must outlive the values object.
    const db::RowValues& row;
    // Copied from the print record's capitals flag; it only affects caps() and up().
    bool capitals;
    // Control codes never reach the printer. The notes' lines are joined by each layout in its
    // own way; in any other value a line break reads as ", ", so the note keeps its lines.
    QString text(const char* column) const
    {
        QString t = vb::PlainText(row.Text(QLatin1String(column)));
        // Only the column named exactly "Notes" keeps its line breaks. In any other column, "Flat
        // 2\r\nHigh St" becomes "Flat 2, High St".
        if (qstrcmp(column, "Notes") != 0)
            t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
        return t;
    }
    // Upper-cases a column only when capitals is on; text() never changes case.
    QString caps(const char* column) const { return up(text(column)); }
    QString up(const QString& value) const { return capitals ? vb::UCase(value) : value; }
};

} // namespace

// Delivery note on the standard layout. Values start at column 56 on the right and columns 3 or 10
// on the left. Item lines start at 21, and the totals follow the last item.
int DeliveryNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)
{
    const NoteValues v{row, s.capitals};
    // Exch is padded with spaces and cut to exactly 22 characters: "Yes" gains 19 spaces, and a
    // longer value loses everything past 22.
    const QString exchange = v.up((v.text("Exch") + QString(22, QLatin1Char(' '))).left(22));

    QString name = v.caps("Name").trimmed();
    const QString company = v.caps("Company");
    // The company follows the name after " / " only when the Company column has text.
    if (!company.isEmpty())
        name += QStringLiteral(" / ") + company.trimmed();

    QString address = v.caps("Address");
    // TakeLine consumes the address as it goes: two lines of at most 40 characters are printed,
    // and any rest is dropped.
    const QString address1 = TakeLine(40, address);
    const QString address2 = TakeLine(40, address);

    const QString sep = QStringLiteral(", ");
    const QString contact =
        core::JoinNonEmpty(core::JoinNonEmpty(v.caps("PostCode").trimmed(), v.caps("Telephone"), sep), v.caps("Mobile"), sep);

    const QString onRoad = v.caps("OnRoad");
    QString status = core::JoinNonEmpty(v.caps("Paid").trimmed(), onRoad, sep);
    // The permit is shown in brackets only when OnRoad has text.
    if (!onRoad.isEmpty())
        status += QStringLiteral(" [") + v.caps("OnRdPermit").trimmed() + QStringLiteral("]");
    status = core::JoinNonEmpty(core::JoinNonEmpty(status, v.caps("SmallLorry"), sep), v.caps("Account"), sep);

    QString skip = core::JoinNonEmpty(core::JoinNonEmpty(v.caps("Skip"), v.caps("Serial"), sep), v.caps("PaymentTy"), sep);
    skip = core::JoinNonEmpty(skip, exchange, QStringLiteral(" "));

    // The waste reference and description are never upper-cased. The ": " is always there, even
    // when both are empty.
    QString waste = v.text("WasteRef").trimmed() + QStringLiteral(": ") + v.text("WasteDesc").trimmed();
    const QString waste1 = TakeLine(65, waste).trimmed();
    const QString waste2 = TakeLine(65, waste).trimmed();

    // Notes kept their line breaks in NoteValues; they are joined with ", " here before being
    // wrapped into two lines of 65.
    QString notes = v.caps("Notes").replace(QStringLiteral("\r\n"), sep);
    const QString notes1 = TakeLine(65, notes).trimmed();
    const QString notes2 = TakeLine(65, notes).trimmed();

    // DayDateText puts the weekday in front of a date it can parse and leaves any other text as it
    // is.
    const QString orderDate = DayDateText(v.caps("TicketDate"));
    const QString deliverOn = DayDateText(v.caps("Date"));

    // The company header is printed only on blank paper; otherwise the stationery is taken to
    // carry it.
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
    // Each right-hand label ends before column 56, where its value starts. For example, "Invoice
    // No:" is 11 characters at 44, so it fills 44 to 54.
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
    // Item lines appear only when FreeText is empty. Up to four items are printed, an empty item
    // name is skipped, and each printed item moves the totals down one line.
    if (v.text("FreeText").isEmpty()) {
        for (int n = 1; n <= 4; ++n) {
            const QString item = v.caps(QStringLiteral("Item%1").arg(n).toLatin1().constData());
            if (item.isEmpty())
                continue;
            const QString label = item.trimmed() + QLatin1Char(':');
            // The label is right-aligned to end at column 54: "Skip hire:" has 10 characters, so
            // it starts at 45.
            page.place(line, 55 - int(label.size()), label);
            page.place(line, 56, MoneyText(v.text(QStringLiteral("Item%1Net").arg(n).toLatin1().constData())));
            ++line;
        }
    }
    const QString net = v.up(MoneyText(v.text("OrderNet")));
    const QString vat = v.up(MoneyText(v.text("OrderVAT")));
    // The total is not read from a column; it is the sum of Val of OrderNet and OrderVAT, given to
    // two decimals.
    const QString total = v.up(MoneyText(QString::number(vb::Val(v.text("OrderNet")) + vb::Val(v.text("OrderVAT")), 'f', 2)));
    page.place(line, 3, QStringLiteral(" Sign: .  .  .  .  .  .  .  ."));
    page.place(line, 51, QStringLiteral("Net:"));
    page.place(line, 56, net);
    page.place(line + 1, 51, QStringLiteral("VAT:"));
    page.place(line + 1, 56, vat);
    page.place(line + 2, 3, QStringLiteral("Print: .  .  .  .  .  .  .  ."));
    page.place(line + 2, 49, QStringLiteral("Total:"));
    page.place(line + 2, 56, total);
    // The last line is two below the first totals line, so it lies between 23 (no items) and 27
    // (four items).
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

    // Unlike the delivery note, post code, telephone and mobile are never upper-cased here.
    const QString contact =
        core::JoinNonEmpty(core::JoinNonEmpty(v.text("PostCode").trimmed(), v.text("Telephone"), sep), v.text("Mobile"), sep);

    const QString onRoad = v.caps("OnRoad");
    // The status holds only the on-road text with its permit and SmallLorry; Paid and Account are
    // not shown on this note.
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

    // "Unknown" when there is no company row. Otherwise the one-line address, preceded by the
    // short name and a space when there is one.
    QString site = !c.found ? QStringLiteral("Unknown")
                   : c.shortName.isEmpty() ? c.oneLineAddr
                                           : c.shortName + QLatin1Char(' ') + c.oneLineAddr;
    // The site lines are not trimmed after wrapping, unlike the waste and note lines.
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
    // The sign and print lines are fixed at 25 and 28, so the page always ends at 28.
    return 28;
}

namespace {

// An amount as "0.00" right-aligned in 8 characters; a text that is not a number stays as it is
// (an empty amount prints blank) and a wider amount is shown whole.
QString CustomMoneyText(const QString& amount)
{
    // Differs from MoneyText in keeping non-numeric text: "12.5" gives "   12.50", "n/a" gives "
    // n/a", and an empty amount gives eight blanks.
    const QString text = vb::IsNumeric(amount) ? vb::Format(vb::Val(amount), QStringLiteral("0.00")) : amount;
    return text.size() >= 8 ? text : QString(8 - text.size(), QLatin1Char(' ')) + text;
}

// These layouts count their columns back from the left margin, so it must leave room for them.
void CheckLeftMargin(const NoteSettings& s, int most, const char* key)
{
    // The upper bound keeps the leftmost label at column 0 or more. With a margin of 6, the
    // delivery layout's a - 12 is exactly 0.
    if (s.leftMargin < 0 || s.leftMargin > most)
        throw NoteError(QStringLiteral("The left margin %1 of the print setting %2 must lie between 0 and %3 for the "
                                       "note layouts of site PLRN01.")
                            .arg(s.leftMargin)
                            .arg(QLatin1String(key))
                            .arg(most));
}

} // namespace

// Site-specific delivery note. Left texts are placed relative to a, and right texts relative to r.
// NoteBytes later prepends leftMargin blanks, so each text reaches the same print position for any
// margin from 0 to 6.
int CustomDeliveryNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)
{
    CheckLeftMargin(s, 6, "PrnDelCfg3");
    // With a margin of 2, a is 16; adding the two blanks of the margin brings it back to print
    // position 19.
    const int a = 18 - s.leftMargin; // print position 19
    const int r = 66 - s.leftMargin; // print position 67
    const NoteValues v{row, s.capitals};
    const QString sep = QStringLiteral(", ");

    QString name = v.caps("Name").trimmed();
    // The test is on the Company column as stored, but what is appended is its upper-cased form
    // when capitals is on.
    if (!v.text("Company").isEmpty())
        name += QStringLiteral(" / ") + v.caps("Company").trimmed();

    QString address = v.caps("Address");
    const QString address1 = TakeLine(40, address);
    const QString address2 = TakeLine(40, address);

    const QString contact =
        core::JoinNonEmpty(core::JoinNonEmpty(v.caps("PostCode").trimmed(), v.caps("Telephone"), sep), v.caps("Mobile"), sep);

    // The skip line joins SkipDesc, Account, Paid and PaymentTy with ", ".
    QString skip = core::JoinNonEmpty(v.caps("SkipDesc").trimmed(), v.caps("Account"), sep);
    skip = core::JoinNonEmpty(core::JoinNonEmpty(skip, v.caps("Paid"), sep), v.caps("PaymentTy"), sep);

    const QString onRoad = v.caps("OnRoad");
    QString site = onRoad.trimmed();
    if (!onRoad.isEmpty())
        site += QStringLiteral(" [") + v.caps("OnRdPermit").trimmed() + QStringLiteral("]");
    // The site line at 15 joins the on-road text and permit, SmallLorry and DeliveryA2Z.
    site = core::JoinNonEmpty(core::JoinNonEmpty(site, v.caps("SmallLorry"), sep), v.caps("DeliveryA2Z"), sep);

    const QString ticketDate = DayDateText(v.caps("TicketDate"));
    const QString deliverOn = DayDateText(v.caps("Date"));

    // This header is laid out relative to a and r instead of with placeCompanyHeader. The Waste
    // Stn value here is wTxfrID itself.
    if (s.blankPaper) {
        const QString left[] = {c.company, c.address1, c.address2, c.address3, c.address4, c.postCode};
        for (int i = 0; i < 6; ++i)
            page.place(i + 1, a, left[i]);
        static const struct {
            const char* label;
            int back;
        } labels[] = {{"Tel:", 4}, {"Fax:", 4}, {"VAT Reg No:", 11}, {"Co. Reg No:", 11}, {"Waste Stn:", 10}, {"Waste Permit:", 13}};
        // Each label's back equals its length, so the label ends at r - 1 and its value starts at
        // r + 1. For example, "Tel:" runs from r - 4 to r - 1.
        for (int i = 0; i < 6; ++i)
            page.place(i + 1, r - labels[i].back, QLatin1String(labels[i].label));
        const QString values[] = {c.telephone, c.fax, c.vatRegNo, c.coRegNo, c.wTxfrID, c.wMgmtPermit};
        for (int i = 0; i < 6; ++i)
            page.place(i + 1, r + 1, values[i]);
    }

    page.place(7, a - 12, QStringLiteral("Deliver To: "));
    int n = 8;
    if (!name.trimmed().isEmpty()) {
        page.place(8, a - 6, name);
        n = 9;
    }
    page.place(n, a - 6, address1);
    page.place(n + 1, a - 6, address2);
    page.place(n + 2, a - 6, contact);
    page.place(13, a - 12, QStringLiteral("Skip: "));
    page.place(13, a - 6, skip);
    page.place(15, a, site);
    page.place(8, r - 12, QStringLiteral("Invoice No: "));
    page.place(8, r, v.caps("Ticket"));
    page.place(9, r - 6, QStringLiteral("Date: "));
    page.place(9, r, ticketDate);
    page.place(10, r - 12, QStringLiteral("Deliver On: "));
    page.place(10, r, deliverOn);
    page.place(11, r - 6, QStringLiteral("Time: "));
    page.place(11, r, v.caps("Time"));
    page.place(12, r - 7, QStringLiteral("Lorry: "));
    page.place(12, r, v.caps("Registration"));
    page.place(13, r - 8, QStringLiteral("Driver: "));
    page.place(13, r, v.caps("Driver"));
    page.place(14, r - 10, QStringLiteral("Cust Ref: "));
    page.place(14, r, v.caps("Customer").trimmed());

    int line = 17;
    if (v.text("FreeText").isEmpty()) {
        for (int k = 1; k <= 4; ++k) {
            const QString item = v.caps(QStringLiteral("Item%1").arg(k).toLatin1().constData());
            if (item.isEmpty())
                continue;
            const QString label = item.trimmed() + QLatin1Char(':');
            // The label ends at r - 2, leaving one blank before the amount at r. A label longer
            // than r - 1 would start at a negative column, which place clamps to 0.
            page.place(line, r - int(label.size()) - 1, label); // a label too long for its line starts the line
            page.place(line, r, CustomMoneyText(v.text(QStringLiteral("Item%1Net").arg(k).toLatin1().constData())));
            ++line;
        }
    }
    // The total is again the sum of net and VAT, given to two decimals and then passed through
    // CustomMoneyText like the other amounts.
    const QString total = QString::number(vb::Val(v.text("OrderNet")) + vb::Val(v.text("OrderVAT")), 'f', 2);
    page.place(line, r - 5, QStringLiteral("Net: "));
    page.place(line, r, v.up(CustomMoneyText(v.text("OrderNet"))));
    page.place(line + 1, r - 5, QStringLiteral("VAT: "));
    page.place(line + 1, r, v.up(CustomMoneyText(v.text("OrderVAT"))));
    page.place(line + 2, r - 7, QStringLiteral("Total: "));
    page.place(line + 2, r, v.up(CustomMoneyText(total)));
    return line + 2;
}

// Site-specific collection note. Only the left block moves with t = 17 - margin; the right-hand
// texts sit at fixed columns, so the margin shifts them.
int CustomCollectionNotePage(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)
{
    // A margin of 5 makes t equal 12, so t - 12 for "Txfr St No: " is 0; this is why 5 is the most
    // this layout allows.
    CheckLeftMargin(s, 5, "PrnColCfg3");
    const int t = 17 - s.leftMargin; // print position 18
    const NoteValues v{row, s.capitals};
    const QString sep = QStringLiteral(", ");

    // Built before capitals apply: the waste text keeps its case.
    QString waste = v.text("WasteRef").trimmed() + QStringLiteral(": ") + v.text("WasteDesc").trimmed();

    // A space is always added before Exch, even when Exch is empty.
    QString ticket = v.caps("Customer").trimmed();
    if (!v.text("Company").isEmpty())
        ticket += QStringLiteral(" / ") + v.caps("Company").trimmed();
    ticket += QLatin1Char(' ') + v.caps("Exch").trimmed();

    // Address, post code, telephone and mobile are joined and then wrapped into three lines of at
    // most 40; any rest is dropped.
    QString customer = core::JoinNonEmpty(v.caps("Address").trimmed(), v.text("PostCode").trimmed(), sep);
    customer = core::JoinNonEmpty(core::JoinNonEmpty(customer, v.text("Telephone").trimmed(), sep), v.text("Mobile").trimmed(), sep);
    const QString customer1 = TakeLine(40, customer);
    const QString customer2 = TakeLine(40, customer);
    const QString customer3 = TakeLine(40, customer);

    const QString onRoad = v.caps("OnRoad");
    QString onRoadText = onRoad.trimmed();
    if (!onRoad.isEmpty())
        onRoadText += QStringLiteral(" [") + v.text("OnRdPermit").trimmed() + QStringLiteral("]");
    onRoadText = core::JoinNonEmpty(onRoadText, v.caps("SmallLorry").trimmed(), sep);

    const QString wasteLine = TakeLine(65, waste).trimmed();
    // In this layout the note's line breaks read as "; ", and only one line of 65 is printed.
    QString notes = v.caps("Notes").replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    const QString notesLine = TakeLine(65, notes).trimmed();

    const QString unknown = QStringLiteral("Unknown");
    // "Unknown" without a company row, otherwise the short name, or the company name when there is
    // no short name.
    const QString firm = !c.found ? unknown : c.shortName.isEmpty() ? c.company : c.shortName;
    const QString siteText = !c.found                ? unknown
                             : c.shortName.isEmpty() ? c.oneLineAddr
                                                     : c.shortName + QLatin1Char(' ') + c.oneLineAddr;

    if (s.blankPaper)
        page.placeCompanyHeader(c);

    page.place(8, t - 8, QStringLiteral("Ticket: "));
    page.place(8, t, ticket);
    page.place(9, t - 6, QStringLiteral("Cust: "));
    page.place(9, t, customer1);
    page.place(10, t, customer2);
    page.place(11, t, customer3);
    page.place(11, 61, QStringLiteral("SITE"));
    page.place(12, t, onRoadText);
    page.place(12, 56, firm.trimmed());
    page.place(14, 48, QStringLiteral("Lorry: "));
    page.place(14, 55, v.caps("Registration").trimmed());
    page.place(15, 49, QStringLiteral("Skip: "));
    page.place(15, 55, v.caps("Description").trimmed());
    page.place(21, t - 11, QStringLiteral("Trns Stat: "));
    // Trns Stat is always marked with "X"; Land Fill is left without a value.
    page.place(21, t, QStringLiteral("X"));
    page.place(22, t - 11, QStringLiteral("Land Fill: "));
    page.place(24, t - 11, QStringLiteral("Disp Site: "));
    page.place(24, t, siteText.trimmed());
    page.place(25, t - 12, QStringLiteral("Txfr St No: "));
    // wasteStation is wTxfrID from the company row, or the global WTxfrID option when there is no
    // company row.
    page.place(25, t, c.wasteStation.trimmed());
    page.place(27, t, wasteLine);
    page.place(28, t, notesLine);
    return 28;
}

void PrintCustomDeliveryNote(NoteRun& run)
{
    // The form feed, when page eject is on, goes on the last line of the note.
    RunLayout(run, QStringLiteral("PrnDelCfg3"), QString::fromLatin1(schema::kDeliveryNotePrefix), EjectAt::LastLine, CustomDeliveryNotePage);
}

void PrintCustomCollectionNote(NoteRun& run)
{
    // OwnLineAlways always ends this note with one more line, which holds a form feed when page
    // eject is on.
    RunLayout(run, QStringLiteral("PrnColCfg3"), QString::fromLatin1(schema::kCollectionNotePrefix), EjectAt::OwnLineAlways, CustomCollectionNotePage,
              ReadCollectionCompany);
}

void PrintCollectionNote(NoteRun& run)
{
    RunLayout(run, QStringLiteral("PrnColCfg3"), QString::fromLatin1(schema::kCollectionNotePrefix), EjectAt::LastLine, CollectionNotePage,
              ReadCollectionCompany);
}

void PrintDeliveryNote(NoteRun& run)
{
    RunLayout(run, QStringLiteral("PrnDelCfg3"), QString::fromLatin1(schema::kDeliveryNotePrefix), EjectAt::LastLine, DeliveryNotePage);
}

} // namespace kelvry
