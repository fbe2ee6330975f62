/*
 * Writes invoices from Inv_Hdr and Inv_Items to a comma-separated file of SI lines in
 * Windows-1252, then marks them exported. ExportInvoices checks the number range and reads every
 * chosen header and its items into memory. It asks the caller before re-exporting invoices already
 * marked, then writes the file through QSaveFile while reporting progress and honouring Cancel.
 * Only after every line is written are the headers marked, inside one transaction. The file is
 * committed before that transaction, so a stop before the file's commit leaves the target file as
 * it was. importText cleans each field and sets change flags, which ChangeNotes turns into log
 * sentences.
 */
#include "invoicing/export.h"

#include "core/text.h"
#include "db/db.h"
#include "invoicing/invoice.h"
#include "vb/vb.h"

#include <QSaveFile>
#include <cstdint>
#include <optional>
#include <vector>

namespace invoicing {

namespace {

// Column heads of the log; their length also sets the width of the rule of = written above them.
const QString kColumns = QStringLiteral("   Invoice    Date    Customer   Details                   Nett       VAT");

// One invoice line as read, with its nominal code already chosen and its details text already
// built.
struct Item {
    int itemNo = 0;
    QString skip;
    QString details;
    double amount = 0;
    double vat = 0;
    QString nominal;
};

// exported holds the header's flag as it was before this run, and is used only to ask about
// re-export.
struct Invoice {
    int32_t number = 0;
    QString date;
    QString sageAcRef;
    QString acRef;
    bool exported = false;
    std::vector<Item> items;
};

QString LogDate(const QString& stored)
{
    const auto serial = vb::ParseDate(stored);
    // A stored date that does not parse goes to the log as stored.
    return serial ? vb::FormatDate(*serial, QStringLiteral("dd/mm/yyyy")) : stored;
}

// The value with each line break (CR LF, CR or LF) made one blank.
QString OneLine(const QString& value)
{
    QString v = value;
    // CR LF is replaced first, so the pair becomes one blank rather than two.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

// The notes of the log for a line whose values had to change.
QStringList ChangeNotes(int32_t invoice, int itemNo, unsigned changes)
{
    // Each flag set in changes gives one note, in this table's order, so one line can get several
    // notes.
    const struct {
        FieldChange change;
        const char* what;
    } notes[] = {
        {kLineBreak, "a line break in a value was written as a blank"},
        {kControl, "control characters in a value were left out"},
        {kFormula, "a value starting with = + - or @ was written after an apostrophe"},
        {kNotWindows1252, "letters the export file cannot hold were written as ?"},
    };
    QStringList out;
    for (const auto& n : notes)
        if (changes & n.change)
            out << QStringLiteral("Invoice %1 item %2: %3.").arg(invoice).arg(itemNo).arg(QLatin1String(n.what));
    return out;
}

QString importText(const QString& value, bool guardFormula, unsigned* changes)
{
    unsigned done = 0;
    QString v = OneLine(value);
    // Any difference from the input here can only come from OneLine, so it flags a line break.
    if (v != value)
        done |= kLineBreak;
    if (v.contains(QLatin1Char('\t'))) {
        v.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // A tab is flagged as a line break too.
        done |= kLineBreak;
    }
    const qsizetype before = v.size();
    // Drops C0 controls, DEL and the range 0x80 to 0x9F. Tabs and line breaks were already made
    // blanks above, so they survive as blanks instead of vanishing.
    v.removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); });
    if (v.size() != before)
        done |= kControl;
    // Counts the ? characters before and after conversion, so a ? the text already held is not
    // taken for a lost letter.
    if (vb::ToCp1252(v).count('?') != v.count(QLatin1Char('?')))
        done |= kNotWindows1252;
    // A spreadsheet runs a field that starts like a formula, blanks before it or not; the
    // apostrophe makes it text.
    if (guardFormula && core::ReadsAsFormula(v)) {
        // Runs after the controls are gone, so the test sees the field's final first character,
        // and before the quoting below.
        v.prepend(QLatin1Char('\''));
        done |= kFormula;
    }
    // Flags are OR-ed in, so one variable can gather them over several fields of a line.
    if (changes)
        *changes |= done;
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')))
        return QLatin1Char('"') + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
    return v;
}

} // namespace

QString ImportField(const QString& value, unsigned* changes)
{
    return importText(value, true, changes);
}

QString ImportReference(const QString& value, unsigned* changes)
{
    // Used for account references and nominal codes, which get every cleaning step except the
    // apostrophe guard.
    return importText(value, false, changes);
}

QString ExportDetails(const QString& sageAcRef, const QString& skip, const QString& date, const QString& address)
{
    const QString comma = QStringLiteral(",");
    // Account reference, skip, date and tokens 1 to 3 of the address split at commas, all joined
    // by blanks.
    return QStringList{sageAcRef, skip, date, core::Token(address, 1, comma), core::Token(address, 2, comma),
                       core::Token(address, 3, comma)}
        .join(QLatin1Char(' '));
}

std::pair<int32_t, int32_t> ExportRange(db::Database& database, bool newOnly)
{
    const auto row = database.Row(QStringLiteral("SELECT Min(InvoiceNumber) AS Lo, Max(InvoiceNumber) AS Hi FROM Inv_Hdr")
                                  + (newOnly ? QStringLiteral(" WHERE NOT Exported") : QString()));
    // Gives {0, 0} when no invoice matches, since Min is then Null.
    if (!row || (*row)[QStringLiteral("Lo")].isNull())
        return {0, 0};
    return {int32_t((*row)[QStringLiteral("Lo")].toLong()), int32_t((*row)[QStringLiteral("Hi")].toLong())};
}

ExportResult ExportInvoices(db::Database& database, const ExportRequest& request)
{
    ExportResult result;
    QString rangeText = vb::FormatDate(request.now, QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral(" Inv: ")
        + request.from + QStringLiteral(" - ") + request.to;

    // The range: whole numbers only, read as a ticket box is ("1,234" is 1234; a no-break space
    // is no blank). In New ONLY mode an empty box leaves that side open.
    const auto blank = [](const QString& text) { return text.trimmed().isEmpty() && !core::HasLookAlikeCharacters(text); };
    // A re-export needs both bounds; New ONLY lets either side be empty.
    if (!request.newOnly && (blank(request.from) || blank(request.to))) {
        result.outcome = ExportResult::BadRange;
        result.message = QStringLiteral("No Invoice Range Specified. Please enter a range of invoices to re-export.");
        return result;
    }
    std::vector<vb::Variant> params;
    QStringList where;
    for (const auto& [text, cond] : {std::pair{request.from, QStringLiteral("InvoiceNumber >= ?")},
                                     std::pair{request.to, QStringLiteral("InvoiceNumber <= ?")}}) {
        // Each bound given adds its condition and its parameter together, keeping the two in the
        // same order.
        if (blank(text))
            continue;
        const std::optional<int32_t> n = InvoiceRangeBound(text);
        if (!n) {
            result.outcome = ExportResult::BadRange;
            // A bound that is not a whole invoice number stops the run before anything is read.
            result.message = NotAnInvoiceNumber(text);
            return result;
        }
        where << cond;
        params.emplace_back(*n);
    }
    if (request.newOnly) {
        rangeText += QStringLiteral(" New Only ");
        where << QStringLiteral("NOT Exported");
    } else {
        rangeText += QStringLiteral(" Re-export");
    }

    // Everything is read first: the file is then written without holding the database.
    std::vector<Invoice> invoices;
    {
        // The block closes the header recordset before the item queries run.
        auto rs = database.OpenRecordset(QStringLiteral("SELECT InvoiceNumber, InvoiceDate, SageACRef, ACRef, Exported FROM Inv_Hdr")
                                             + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                                             + QStringLiteral(" ORDER BY InvoiceNumber"),
                                         params);
        for (; !rs->Eof(); rs->MoveNext()) {
            Invoice inv;
            inv.number = int32_t(rs->Fields()[0].toLong());
            inv.date = rs->Fields()[1].toString();
            inv.sageAcRef = rs->Fields()[2].toString();
            inv.acRef = rs->Fields()[3].toString();
            // A Null flag counts as not exported.
            inv.exported = !rs->Fields()[4].isNull() && rs->Fields()[4].toBool();
            invoices.push_back(inv);
        }
    }
    if (invoices.empty()) {
        result.outcome = ExportResult::NoInvoices;
        return result;
    }
    if (request.reexport) {
        std::vector<int32_t> before;
        for (const Invoice& inv : invoices)
            if (inv.exported)
                before.push_back(inv.number);
        // The caller is asked only when some chosen invoice is already marked, and is given their
        // numbers. Without a callback, they are exported again unasked.
        if (!before.empty() && !request.reexport(before)) {
            result.outcome = ExportResult::Declined;
            return result;
        }
    }
    for (Invoice& inv : invoices) {
        // The nominal code the order form shows: the customer's, else that of the order's skip
        // type, else the company's. A line's ticket is an order only when that order stands on
        // this invoice (a weighbridge ticket's number may be an unrelated order's).
        const QString customerCode =
            database
                .Value(QStringLiteral("SELECT TOP 1 AcNomCode FROM Customers WHERE CuRef = ? ORDER BY CustomersNo"),
                       {vb::Variant(inv.acRef)}, vb::Variant(QString()))
                .toString()
                .trimmed();
        auto rs = database.OpenRecordset(
            QStringLiteral("SELECT ii.ItemNo, ii.Skip, ii.[Date], ii.Address, ii.Amount, ii.VAT, Types.AcNomCode "
                           "FROM (Inv_Items ii LEFT JOIN So ON So.SoNo = ii.SoNo AND So.InvNo = ii.InvoiceNumber) "
                           "LEFT JOIN Types ON Types.TypesNo = So.TypesNo WHERE ii.InvoiceNumber = ? ORDER BY ii.ItemNo"),
            {vb::Variant(inv.number)});
        for (; !rs->Eof(); rs->MoveNext()) {
            Item it;
            it.itemNo = rs->Fields()[0].toInt();
            it.skip = rs->Fields()[1].toString();
            it.details = ExportDetails(inv.sageAcRef, it.skip, rs->Fields()[2].toString(), rs->Fields()[3].toString());
            it.amount = rs->Fields()[4].toDouble();
            it.vat = rs->Fields()[5].toDouble();
            // A line with no standing order, or an order with no type, gives "" here. For example,
            // customer code "" and type code "4000" choose "4000"; when both are empty, the line
            // falls back to request.nominal.
            const QString typeCode = rs->Fields()[6].isNull() ? QString() : rs->Fields()[6].toString().trimmed();
            it.nominal = !customerCode.isEmpty() ? customerCode : !typeCode.isEmpty() ? typeCode : request.nominal;
            inv.items.push_back(it);
        }
    }

    // The log opens with a rule of = as wide as the heads, then the run's title with the log path,
    // then the heads.
    result.log << QString(kColumns.size(), QLatin1Char('=')) << rangeText + QStringLiteral(" ") + request.logPath << kColumns;
    // QSaveFile writes aside until commit. cancelWriting drops what was written and leaves any
    // existing file untouched.
    QSaveFile file(request.file);
    if (!file.open(QIODevice::WriteOnly)) {
        result.outcome = ExportResult::Failed;
        result.message = QStringLiteral("The export file %1 cannot be written: %2").arg(request.file, file.errorString());
        result.log << QStringLiteral("Export failed: nothing exported.");
        return result;
    }
    QStringList changedNotes;
    int count = 0;
    // Each status goes to the form, whose answer is whether Cancel was pressed meanwhile.
    const auto cancelled = [&](const QString& status) {
        // No callback, or a false answer, means carry on.
        if (!request.progress || !request.progress(status))
            return false;
        file.cancelWriting();
        result.outcome = ExportResult::Cancelled;
        // Records the number of lines written so far, though none reach the file, along with the
        // change notes gathered up to now.
        result.lines = count;
        result.log << changedNotes << QStringLiteral("Export cancelled: no invoice marked exported, the file not replaced.");
        return true;
    };
    for (const Invoice& inv : invoices) {
        // Checked before each invoice and again after each of its lines.
        if (cancelled(QStringLiteral("Exporting Invoice: %1").arg(inv.number)))
            return result;
        for (const Item& it : inv.items) {
            unsigned changed = 0;
            // Ten fields: SI, account, nominal, 0, date, invoice number, details, net, T1 and VAT.
            // Only the text fields go through the cleaners, so their flags gather in changed.
            const QString line = QStringList{QStringLiteral("SI"), ImportReference(inv.sageAcRef, &changed),
                                             ImportReference(it.nominal, &changed), QStringLiteral("0"),
                                             ImportField(inv.date, &changed), QString::number(inv.number),
                                             ImportField(it.details, &changed), vb::CStr(it.amount), QStringLiteral("T1"),
                                             vb::CStr(it.vat)}
                                     .join(QLatin1Char(','));
            file.write(vb::ToCp1252(line) + "\r\n");
            ++count;
            // Details are made one line for the log only; the file got the cleaned text.
            result.log << core::PadLeft(vb::Format(double(inv.number), QStringLiteral("#,###")), 10) + QStringLiteral(" ")
                    + LogDate(inv.date) + QStringLiteral(" ") + core::PadRight(inv.sageAcRef, 10) + QStringLiteral(" ")
                    + core::PadRight(OneLine(it.details), 20) + QStringLiteral(" ")
                    + core::PadLeft(vb::Format(it.amount, QStringLiteral("#,###.00")), 10)
                    + core::PadLeft(vb::Format(it.vat, QStringLiteral("#,###.00")), 10);
            // Notes are held back so they follow all the item lines in the log.
            changedNotes << ChangeNotes(inv.number, it.itemNo, changed);
            if (cancelled(QStringLiteral("%1. %2 / %3%4, %5").arg(count).arg(inv.number).arg(inv.acRef).arg(it.itemNo).arg(it.skip)))
                return result;
        }
    }
    result.log << changedNotes;

    // Marking starts only once the whole file is written, and t is committed only after the file
    // is.
    db::Transaction t(database);
    for (const Invoice& inv : invoices) {
        // In New ONLY mode, an invoice marked elsewhere since it was read updates no row. marked
        // is then 0, and the run stops as a conflict.
        const long marked = database.Execute(
            QStringLiteral("UPDATE Inv_Hdr SET Exported = True WHERE InvoiceNumber = ?")
                + (request.newOnly ? QStringLiteral(" AND NOT Exported") : QString()),
            {vb::Variant(inv.number)});
        if (marked != 1) {
            file.cancelWriting();
            result.outcome = ExportResult::Conflict;
            result.message = QStringLiteral("Invoice %1 has been exported by another station meanwhile: nothing has been exported. "
                                            "Please run the export again.")
                                 .arg(inv.number);
            result.log << QStringLiteral("Export stopped: invoice %1 exported by another station meanwhile; nothing exported.")
                              .arg(inv.number);
            return result;
        }
    }
    // The file is committed first; if that fails, t is never committed.
    if (!file.commit()) {
        result.outcome = ExportResult::Failed;
        result.message = QStringLiteral("The export file %1 cannot be written: %2").arg(request.file, file.errorString());
        result.log << QStringLiteral("Export failed: nothing exported.");
        return result;
    }
    t.Commit();
    result.outcome = ExportResult::Exported;
    // Counts headers, including any that had no items, while lines counts the item lines written.
    result.invoices = int(invoices.size());
    result.lines = count;
    return result;
}

} // namespace invoicing
