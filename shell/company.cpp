/*
 * Reads and writes the company's own tables in gDB: the Comp row, the ten VAT lines and the ten
 * payment-type lines. It also fills VAT code boxes with a drop-down that shows each code's rate.
 * Every call reaches the database through database(), so any call made before gDB is open throws
 * DbError. Reads return ten-slot arrays indexed by row number minus one, each with the row's
 * stamp. Writes update only the slots marked present and never add a VAT or payment row. The
 * company save writes Comp first, then rereads it, so the INI name and the uncut mirror keys
 * follow the row as stored.
 */
#include "shell/company.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/cfgkeys.h"
#include "vb/vb.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <algorithm>

using namespace core;

namespace shell {

namespace {

// Item data role that holds each entry's rate beside its code; VatListEntryText reads it back for
// drawing.
constexpr int kVatRateRole = Qt::UserRole + 1;

// Throws instead of returning null, so every caller below may use the reference without checking
// it.
db::Database& database()
{
    if (!gDB)
        throw db::DbError(QStringLiteral("The company database is not open."));
    return *gDB;
}

// A missing column or a Null value both give "", so callers never see a null text.
QString textOf(db::Recordset& rs, const QString& column)
{
    db::Field* f = rs.Fields().Find(column);
    return f && !f->isNull() ? f->toString() : QString();
}

} // namespace

// Example: addr1 "", addr2 "High St", postcode "AB1" builds ", High St, AB1", and the leading ", "
// is then dropped, giving "High St, AB1".
QString OneLineAddress(const QString& addr1, const QString& addr2, const QString& addr3,
                       const QString& addr4, const QString& postcode)
{
    QString s = addr1;
    for (const QString* t : {&addr2, &addr3, &addr4, &postcode})
        if (!t->isEmpty())
            s += QStringLiteral(", ") + *t;
    if (s.startsWith(QLatin1Char(',')))
        s = s.mid(2);
    return s;
}

bool ReadCompanyRow(CompanyTexts* texts)
{
    // Only the first row counts, and only CompanyFields' columns are set; other entries of texts
    // are left as they were.
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM Comp"));
    if (rs->Eof())
        return false;
    for (const CompanyField& f : CompanyFields())
        (*texts)[f.column] = textOf(*rs, f.column);
    return true;
}

int TextColumnWidth(const QString& table, const QString& column)
{
    // The condition matches no rows: only the field definitions are wanted, to read the column's
    // type and size.
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 1 = 0").arg(table));
    db::Field* field = rs->Fields().Find(column);
    return field && field->Type() == db::dbText ? field->Size() : 0;
}

void WriteIniCompanyName(const QString& companyName)
{
    // The section of the company that is open; the demonstration company has none.
    if (gCompanyNo <= 0)
        return;
    IniWrite(QStringLiteral("Company %1").arg(gCompanyNo), QStringLiteral("Company Name"), companyName, gIniFile);
}

// Every listed column is given, with "" for those texts lacks, so all of them are written and
// mirrored.
void WriteCompanyDetails(const CompanyTexts& texts)
{
    CompanyTexts all;
    for (const CompanyField& f : CompanyFields())
        all[f.column] = texts.value(f.column);
    WriteCompanyColumns(all);
}

void WriteCompanyColumns(const CompanyTexts& texts)
{
    if (texts.isEmpty())
        return;
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM Comp"));
    // An empty table gets its first row here; otherwise the existing first row is edited.
    if (rs->Eof())
        rs->AddNew();
    else
        rs->Edit();
    for (const CompanyField& f : CompanyFields()) {
        if (!texts.contains(f.column))
            continue;
        const QString t = texts.value(f.column);
        (*rs)[f.column] = vb::Variant(f.cut > 0 ? t.left(f.cut) : t);
    }
    rs->Update();
    rs->Close();

    // Reread after Update, so the INI name and the uncut mirror keys take the stored values,
    // including columns this call did not write.
    CompanyTexts row;
    ReadCompanyRow(&row);
    WriteIniCompanyName(row.value(QStringLiteral("Company")));
    for (const CompanyField& f : CompanyFields()) {
        if (!*f.mirrorKey)
            continue;
        // A cut column's key keeps the whole text, which only its own box gives.
        if (f.cut > 0) {
            if (texts.contains(f.column))
                SetOpt(QStringLiteral("#Global"), f.mirrorKey, texts.value(f.column), false);
        } else if (GetOptFrom(database(), QStringLiteral("#Global"), f.mirrorKey) != row.value(f.column)) {
            SetOpt(QStringLiteral("#Global"), f.mirrorKey, row.value(f.column), false);
        }
    }
}

// ---- VAT codes ------------------------------------------------------------------------------

QString FormatVatRate(double rate)
{
    // Example: 17.5 gives "17.50", which reads back as 17.5 and is kept. A rate whose two-place
    // text reads back as a different number is written in full by CStr instead.
    if (rate == 0)
        return QString();
    // Two decimals, or as many as the rate needs, so the box saves back the rate stored.
    const QString twoPlaces = vb::Format(rate, QStringLiteral("#.00"));
    return vb::Val(twoPlaces) == rate ? twoPlaces : vb::CStr(rate);
}

VatLines ReadVatLines()
{
    VatLines lines;
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM VAT ORDER BY VATNo"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const int64_t n = (*rs)["VATNo"].toLong();
        // Rows numbered outside 1..10 have no line and are skipped; if a VATNo is repeated, the
        // later row overwrites the earlier one.
        if (n < 1 || n > 10)
            continue;
        VatLine& l = lines[size_t(n - 1)];
        l.present = true;
        l.code = textOf(*rs, QStringLiteral("VATCode"));
        l.rate = FormatVatRate((*rs)["VATRate"].isNull() ? 0.0 : (*rs)["VATRate"].toDouble());
        l.stamp = RowStamp(*rs);
    }
    return lines;
}

QString VatLineStamp(int n)
{
    // n is 0-based, so line n looks up the row numbered n + 1.
    return StoredStamp(database(), {QStringLiteral("SELECT * FROM VAT WHERE VATNo = ?")}, {vb::Variant(int32_t(n + 1))});
}

void WriteVatLines(const VatLines& lines)
{
    // Each line goes back into the row it came from, so a code changed in its box and its rate
    // both land in that row, at this save and every later one.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].present)
            continue;
        // The rate box's text goes through Val, so an empty box stores 0.
        database().Execute(QStringLiteral("UPDATE VAT SET VATCode = ?, VATRate = ? WHERE VATNo = ?"),
                           {vb::Variant(lines[i].code), vb::Variant(vb::Val(lines[i].rate)),
                            vb::Variant(int32_t(i + 1))});
    }
}

QStringList VatCodeList()
{
    QStringList codes;
    auto rs = database().OpenRecordset(QStringLiteral("SELECT VATCode FROM VAT ORDER BY VATNo"));
    for (; !rs->Eof(); rs->MoveNext())
        codes << textOf(*rs, QStringLiteral("VATCode"));
    return codes;
}

namespace {

// Draws each entry of a VAT code list as its code and rate; the entry's text stays the code.
class VatRateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the drawn text changes; the model's display data stays the code, so the box's current
    // text is still the code.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = VatListEntryText(index);
    }
};

} // namespace

QString VatRateText(double rate)
{
    // Rounded to four places, with the trailing zeros dropped by CStr: 20 gives "20%" and 17.5
    // gives "17.5%".
    return vb::CStr(vb::Round(rate, 4)) + QLatin1Char('%');
}

QString VatListEntryText(const QModelIndex& entry)
{
    const QString code = entry.data(Qt::DisplayRole).toString();
    const QVariant rate = entry.data(kVatRateRole);
    // An entry without rate data, such as one added by other code, shows its code alone.
    return rate.isValid() ? code + QStringLiteral("  ") + VatRateText(rate.toDouble()) : code;
}

void FillVatCodeList(db::Database& d, QComboBox* combo)
{
    combo->clear();
    int widest = 0;
    const QFontMetrics fm(combo->font());
    auto rs = d.OpenRecordset(QStringLiteral("SELECT VATCode, VATRate FROM VAT ORDER BY VATNo"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString code = textOf(*rs, QStringLiteral("VATCode"));
        const double rate = (*rs)["VATRate"].isNull() ? 0.0 : (*rs)["VATRate"].toDouble();
        combo->addItem(code);
        // count() - 1 is the entry just added, so each rate sits on its own code.
        combo->setItemData(combo->count() - 1, rate, kVatRateRole);
        widest = std::max(widest, fm.horizontalAdvance(code + QStringLiteral("  ") + VatRateText(rate)));
    }
    // The delegate is set once per view, so filling the same box again reuses it.
    if (!dynamic_cast<VatRateDelegate*>(combo->view()->itemDelegate()))
        combo->view()->setItemDelegate(new VatRateDelegate(combo->view()));
    // The drop-down is wide enough for the rates even where the box holds only a code.
    combo->view()->setMinimumWidth(widest + fm.horizontalAdvance(QStringLiteral("xxxx")));
}

// ---- Payment types --------------------------------------------------------------------------

PmtTypeLines ReadPaymentTypes()
{
    PmtTypeLines lines;
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM PmtTypes ORDER BY PmtTypesNo"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const int64_t n = (*rs)["PmtTypesNo"].toLong();
        // The same 1..10 rule as the VAT lines; a repeated number keeps the later row.
        if (n < 1 || n > 10)
            continue;
        lines[size_t(n - 1)].present = true;
        lines[size_t(n - 1)].desc = textOf(*rs, QStringLiteral("Desc"));
        lines[size_t(n - 1)].stamp = RowStamp(*rs);
    }
    return lines;
}

QString PaymentTypeStamp(int n)
{
    return StoredStamp(database(), {QStringLiteral("SELECT * FROM PmtTypes WHERE PmtTypesNo = ?")}, {vb::Variant(int32_t(n + 1))});
}

void WritePaymentTypes(const PmtTypeLines& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].present)
            continue;
        // CompLink is set to 1 on every row this call writes, whatever it held before.
        database().Execute(QStringLiteral("UPDATE PmtTypes SET [Desc] = ?, CompLink = 1 WHERE PmtTypesNo = ?"),
                           {vb::Variant(lines[i].desc), vb::Variant(int32_t(i + 1))});
    }
}

QStringList PaymentTypeList()
{
    QStringList list;
    auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM PmtTypes ORDER BY PmtTypesNo"));
    for (; !rs->Eof(); rs->MoveNext())
        list << textOf(*rs, QStringLiteral("Desc"));
    return list;
}

} // namespace shell
