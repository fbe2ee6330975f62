/*
 * Reads orders from So for the customer history and skips overview lists, builds one order's
 * details panel from So, SoItems, Customers and the reference look-ups, and stores an order's
 * office notes. lineOf turns a row of the shared four-column select into an OrderLine for both
 * lists. Saving notes is checked against a stamp: ReadOrderDetails stamps CNotes before reading,
 * and SaveOrderNotes hands that stamp to core::WriteUnlessChanged, which compares it with a fresh
 * OrderNotesStamp before UpdateOrderNotes writes and the stamp is taken again.
 */
#include "customers/sorecs.h"

#include "core/dates.h"
#include "core/records.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "vb/vb.h"

using namespace core;

namespace customers {

namespace {

OrderLine lineOf(db::Recordset& rs)
{
    OrderLine l;
    l.ticket = int32_t(rs["SoNo"].toLong());
    // Any Exch above 0 marks the line "ex".
    l.exchange = rs["Exch"].toLong() > 0 ? QStringLiteral("ex") : QString();
    l.address = ShortAddress(rs["DAdr"].toString());
    l.deliveryDate = rs["DDate"].toString();
    l.days = DaysOut(l.deliveryDate);
    return l;
}

// For example 1234.5 gives "1,234.50".
QString money(double amount) { return vb::Format(amount, QStringLiteral("#,0.00")); }

} // namespace

QString ShortAddress(const QString& dAdr)
{
    const QStringList pieces = dAdr.split(QStringLiteral(", "));
    // A missing piece reads as empty: "12 High St, Town, County" gives "12 High St, Town", and
    // "Farm" gives "Farm, ".
    return pieces.value(0) + QStringLiteral(", ") + pieces.value(1);
}

// Blank or unparsable text gives ""; a date three days ago gives "3".
QString DaysOut(const QString& date, const QDate& today)
{
    if (date.trimmed().isEmpty())
        return QString();
    const auto serial = vb::ParseDate(date);
    if (!serial)
        return QString();
    return QString::number(vb::DateDiff(QStringLiteral("d"), *serial, vb::DateToSerial(today)));
}

std::vector<OrderLine> CustomerOrderLines(db::Database& d, const QString& cuRef)
{
    std::vector<OrderLine> out;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT SoNo, DAdr, DDate, Exch FROM SO WHERE CuRef = ? ORDER BY SoNo DESC"),
                              {vb::Variant(cuRef)});
    for (; !rs->Eof(); rs->MoveNext())
        out.push_back(lineOf(*rs));
    return out;
}

SkipsOut DeliveredSkips(db::Database& d, int32_t typesNo)
{
    SkipsOut out;
    QString sql = QStringLiteral("SELECT SoNo, DAdr, DDate, Exch FROM SO WHERE Status = 15");
    std::vector<vb::Variant> params;
    // typesNo 0 leaves out the type filter, so every type is listed.
    if (typesNo != 0) {
        sql += QStringLiteral(" AND TypesNo = ?");
        params.push_back(vb::Variant(typesNo));
    }
    auto rs = d.OpenRecordset(sql + QStringLiteral(" ORDER BY SoNo"), params);
    for (; !rs->Eof(); rs->MoveNext()) {
        // Counted before the address test, so found can exceed the number of lines.
        ++out.found;
        // Orders without a delivery address are counted but not listed.
        if (!(*rs)["DAdr"].toString().split(QStringLiteral(", ")).value(0).isEmpty())
            out.lines.push_back(lineOf(*rs));
    }
    return out;
}

std::optional<OrderDetails> ReadOrderDetails(db::Database& database, const QString& statusNames, int32_t ticket)
{
    // Stamped before it is read: a change in between refuses a save rather than passing unseen.
    const QString notesStamp = OrderNotesStamp(database, ticket);
    const auto so = database.Row(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    if (!so)
        return std::nullopt;
    const db::RowValues& o = *so;
    OrderDetails d;
    const QString cuRef = o.Text(QStringLiteral("CuRef"));
    // The balance is shown even when no Customers row exists; only accountType depends on one.
    const double balance = refdata::GetCustBal(database, cuRef);
    if (const auto cust = database.Row(QStringLiteral("SELECT Account FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)})) {
        d.customerFound = true;
        d.accountType = (*cust)[QStringLiteral("Account")].toBool() ? QStringLiteral("Trade") : QStringLiteral("Cash A/C");
    }
    // A zero balance shows "Nil"; any other shows "£ " before the formatted amount.
    d.balance = balance == 0 ? QStringLiteral("Nil") : QStringLiteral("\u00A3 ") + money(balance);
    d.soNo = o.Text(QStringLiteral("SoNo"));
    d.acRef = cuRef;

    const QString name = o.Text(QStringLiteral("BName"));
    const QString contact = o.Text(QStringLiteral("BContact"));
    d.company = name;
    // No contact keeps the name; no name takes the contact; a name and contact that differ,
    // ignoring case, give "name, contact"; "Acme" with "ACME" stays "Acme".
    if (!contact.isEmpty()) {
        if (name.isEmpty())
            d.company = contact;
        else if (name.toUpper() != contact.toUpper())
            d.company = name + QStringLiteral(", ") + contact;
    }
    // An empty address gives an empty text even when a postcode is stored; otherwise the trimmed
    // address is followed by ", " and the postcode.
    auto address = [&](const char* adr, const char* pc) {
        const QString a = o.Text(QLatin1String(adr));
        return a.isEmpty() ? QString() : vb::Trim(a) + QStringLiteral(", ") + o.Text(QLatin1String(pc));
    };
    d.deliveryAddress = address("DAdr", "DPc");
    d.notes = o.Text(QStringLiteral("CNotes"));
    d.notesStamp = notesStamp;
    d.billingAddress = address("BAdr", "BPc");
    d.billingTel = o.Text(QStringLiteral("BTel"));
    d.billingMob = o.Text(QStringLiteral("BMob"));
    d.deliveryTel = o.Text(QStringLiteral("DTel"));
    d.deliveryMob = o.Text(QStringLiteral("DMob"));
    d.skipType = refdata::GetTypeDesc(database, int32_t(o[QStringLiteral("TypesNo")].toLong()));
    d.skipNo = o.Text(QStringLiteral("SkipSNo"));
    d.dDate = o.Text(QStringLiteral("DDate"));
    d.dTime = o.Text(QStringLiteral("DTime"));
    d.dLorry = refdata::GetLorryReg(database, int32_t(o[QStringLiteral("DLorry")].toLong()));
    d.cDate = o.Text(QStringLiteral("CDate"));
    d.cTime = o.Text(QStringLiteral("CTime"));
    d.cLorry = refdata::GetLorryReg(database, int32_t(o[QStringLiteral("CLorry")].toLong()));
    const vb::Variant paid = o[QStringLiteral("PaidAmt")];
    // A null or empty PaidAmt shows blank rather than 0.00.
    d.paid = paid.isNullOrEmpty() ? QString() : money(paid.toDouble());
    d.paidDate = o.Text(QStringLiteral("PaidDate"));
    d.status = StatusLongName(statusNames, int(o[QStringLiteral("Status")].toLong()));

    const int32_t exch = int32_t(o[QStringLiteral("Exch")].toLong());
    // When the exchanged ticket has no row, the text is only "Exchanged with: N"; its delivery
    // address is cut to 50 characters.
    if (exch > 0) {
        d.exchange = QStringLiteral("Exchanged with: ") + QString::number(exch);
        if (const auto other = database.Row(QStringLiteral("SELECT TypesNo, DAdr FROM So WHERE SoNo = ?"), {vb::Variant(exch)})) {
            d.exchange += QStringLiteral(", ") + refdata::GetTypeDesc(database, int32_t((*other)[QStringLiteral("TypesNo")].toLong()));
            const QString dAdr = other->Text(QStringLiteral("DAdr"));
            if (!dAdr.isEmpty())
                d.exchange += QStringLiteral(", ") + dAdr.left(50);
        }
    }
    d.invNo = o.Text(QStringLiteral("InvNo"));
    d.invDate = o.Text(QStringLiteral("InvDate"));

    // Money summed in whole pence, so the total is exact.
    int64_t pence = 0;
    auto items = database.OpenRecordset(QStringLiteral("SELECT Net, VATAmt FROM SoItems WHERE SoNo = ?"), {vb::Variant(ticket)});
    for (; !items->Eof(); items->MoveNext())
        pence += vb::CLng((*items)["Net"].toDouble() * 100) + vb::CLng((*items)["VATAmt"].toDouble() * 100);
    // A total of zero or less shows blank.
    d.cost = pence > 0 ? money(double(pence) / 100) : QString();
    return d;
}

bool UpdateOrderNotes(db::Database& d, int32_t ticket, const QString& notes)
{
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)});
    if (rs->Eof())
        return false;
    rs->Edit();
    (*rs)["CNotes"] = vb::Variant(core::StorableText(notes).left(255));
    rs->Update();
    return true;
}

QString OrderNotesStamp(db::Database& d, int32_t ticket)
{
    return core::StoredStamp(d, {QStringLiteral("SELECT CNotes FROM So WHERE SoNo = ?")}, {vb::Variant(ticket)});
}

NotesSave SaveOrderNotes(db::Database& d, const QString& station, int32_t ticket, const QString& stampAsRead,
                         const QString& notes)
{
    NotesSave saved;
    // The label "Ticket N" is what refused lists when the stored notes no longer match
    // stampAsRead.
    saved.refused = core::WriteUnlessChanged(
        d, station,
        {{QStringLiteral("Ticket %1").arg(ticket), stampAsRead, [&] { return OrderNotesStamp(d, ticket); },
          [&] {
              UpdateOrderNotes(d, ticket, notes);
              // Taken again after the write, so the window can make a later save against the notes
              // it just stored; it stays empty unless the write runs.
              saved.stamp = OrderNotesStamp(d, ticket);
          }}});
    return saved;
}

} // namespace customers
