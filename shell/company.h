// The company's own small tables, kept by System Configuration only: the company row Comp (with
// its "#Global" mirror keys and the company name in corvane.ini), the ten VAT codes of VAT and
// the ten payment types of PmtTypes, all in cv.mdb (gDB); and the one-line company address.
// The columns, their boxes and mirror keys are listed in cfgkeys.h (CompanyFields).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

class QComboBox;
class QModelIndex;

namespace db {
class Database;
}

namespace shell {

// Address lines and postcode as one line: the non-empty texts joined with ", " (a line of
// blanks counts as text), and a leading ", " dropped.
QString OneLineAddress(const QString& addr1, const QString& addr2, const QString& addr3,
                       const QString& addr4, const QString& postcode);

// Comp texts by column name (CompanyFields' columns), Null read as "".
using CompanyTexts = QHash<QString, QString>;

// The first Comp row; false (and texts untouched) when the table has no row.
bool ReadCompanyRow(CompanyTexts* texts);
// The width of a text column (0 for a memo or any other type, or a column that is not there).
int TextColumnWidth(const QString& table, const QString& column);

// The company save: the Comp row (added when there is none; the cut columns keep their first
// characters), then for the company that is open (gCompanyNo above 0) the key "Company Name" of
// section "Company <gCompanyNo>" in gIniFile, then the mirror keys ("#Global", no "#" copy)
// with the whole texts. texts: the boxes' texts by column; a missing column counts as "".
void WriteCompanyDetails(const CompanyTexts& texts);
// The same for the columns texts holds and no other: those columns of the Comp row (added when
// there is none), then the company name in gIniFile and the mirror keys of the uncut columns as
// the row now stands (they follow the row, whoever wrote it), and the mirror key of a cut column
// given with its whole text. Nothing when texts is empty.
void WriteCompanyColumns(const CompanyTexts& texts);
// The INI write on its own: nothing for the demonstration company or an unsettled number.
void WriteIniCompanyName(const QString& companyName);

// ---- VAT codes ------------------------------------------------------------------------------
// Line n (0-based here) of the Lists tab shows the VAT row numbered n + 1.
struct VatLine {
    bool present = false; // the row existed when the lines were read
    QString code;
    QString rate; // "#.00", "" for a rate of 0
    QString stamp; // the row as read (core::RowStamp)
};
using VatLines = std::array<VatLine, 10>;

QString FormatVatRate(double rate);
VatLines ReadVatLines();
// The stamp of the row of line n (0-based) as stored now, as ReadVatLines gives it; "" for none.
QString VatLineStamp(int n);
// Each present line into the row it was read from (VATNo n + 1): VATCode the code, VATRate the
// rate box's number (0 when empty). Absent lines are not written; no row is added.
void WriteVatLines(const VatLines& lines);
// VATCode of every VAT row in VATNo order (the VAT code boxes' list).
QStringList VatCodeList();
// Empties a VAT code box and lists every VAT row's code in VATNo order, each shown in the
// drop-down with its rate ("T1  20%"); the box's text, and what a form stores, stays the code.
void FillVatCodeList(db::Database& d, QComboBox* combo);
// The rate text a VAT code list shows beside a code: "20%", "17.5%".
QString VatRateText(double rate);
// What the drop-down of a box FillVatCodeList filled shows for an entry: "T1  20%".
QString VatListEntryText(const QModelIndex& entry);

// ---- Payment types --------------------------------------------------------------------------
struct PmtTypeLine {
    bool present = false;
    QString desc;
    QString stamp; // the row as read (core::RowStamp)
};
using PmtTypeLines = std::array<PmtTypeLine, 10>;

PmtTypeLines ReadPaymentTypes();
// The stamp of the row of line n (0-based) as stored now, as ReadPaymentTypes gives it; "" for none.
QString PaymentTypeStamp(int n);
// Each present line into its row: Desc the text, CompLink 1. No row is added.
void WritePaymentTypes(const PmtTypeLines& lines);
// Desc of every PmtTypes row in PmtTypesNo order.
QStringList PaymentTypeList();

} // namespace shell
