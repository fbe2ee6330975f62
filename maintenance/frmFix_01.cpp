/*
 * Runs one of two account-reference repairs chosen by gFixMode, with three frameless read-only
 * boxes for progress and a log pane. The OK handler reads gFixMode when clicked and calls
 * FixCuRefSpaces for 1 or FixHouseCuRefs for 2; FixHouseCuRefs ends by calling separateNumbers.
 * Progress goes to txtT2 (the table) and txtT3 (a count or reference). logLine puts each line at
 * the top of the pane, keeps every line in m_log and, only while m_logFile is set, writes it to
 * that file. The database writes go through RewriteCustomerRefs, RewriteLooseRefs,
 * CustomerHoldsRef and MoveCustomerRef.
 */
#include "maintenance/frmFix_01.h"
#include "maintenance/repairs.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

using namespace core;

namespace maintenance {

// Left at 0, the dialog opens with an empty title line and OK does nothing; the menu commands set
// it before each dialog is built.
int16_t gFixMode = 0;

namespace {

// A null field reads as an empty string, so a null AcType counts as missing just as an empty one
// does.
QString text(db::Recordset& rs, const QString& column)
{
    const vb::Variant v = rs.Fields()[column].Value();
    return v.isNull() ? QString() : v.toString();
}

// Removes only the space character, not tabs, then upper-cases: "ab 12c" becomes "AB12C".
QString clean(const QString& ref)
{
    return QString(ref).remove(QLatin1Char(' ')).toUpper();
}

// A frameless, read-only line edit serves as a status label that the code can still write to.
QLineEdit* plainBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrame(false);
    b->setReadOnly(true);
    return b;
}

} // namespace

// Walks the characters up to the trimmed length. Digits set a flag, '-' and '/' are passed over,
// and the first other character decides the result. If no digit came before it, or it is already a
// space, the text comes back as it is; otherwise a space goes in front of it. "12A Road" gives "12
// A Road" and "1/2B" gives "1/2 B", while "Flat 3", "12 Road" and "12-14" come back unchanged.
QString SpaceAfterNumber(const QString& text)
{
    const int n = text.trimmed().size();
    bool digit = false;
    for (int i = 0; i < n && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            digit = true;
        } else if (c == QLatin1Char('-') || c == QLatin1Char('/')) {
            continue;
        } else {
            if (!digit || c == QLatin1Char(' '))
                return text;
            return text.left(i) + QLatin1Char(' ') + text.mid(i);
        }
    }
    return text;
}

// Delegates with the program-wide database *gDB, read when the dialog is built.
frmFix_01::frmFix_01(QWidget* parent) : frmFix_01(parent, *gDB) {}

frmFix_01::frmFix_01(QWidget* parent, db::Database& d) : QDialog(parent), m_db(d)
{
    setObjectName(QStringLiteral("frmFix_01"));
    setWindowTitle(QStringLiteral("Data Fix"));
    txtT1 = plainBox(this, "txtT1");
    txtT2 = plainBox(this, "txtT2");
    txtT3 = plainBox(this, "txtT3");
    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setMinimumSize(480, 240);
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* row = new QHBoxLayout;
    row->addWidget(txtT2);
    row->addWidget(txtT3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtT1);
    layout->addLayout(row);
    layout->addWidget(txtLog);
    layout->addLayout(buttons);

    // The title is fixed here; a later change to gFixMode only changes which routine OK runs.
    if (gFixMode == 1)
        txtT1->setText(QStringLiteral("Remove spaces from account references"));
    else if (gFixMode == 2)
        txtT1->setText(QStringLiteral("Replace the 2nd Account references, H_* with BAdr"));
    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (gFixMode == 1)
            FixCuRefSpaces();
        else if (gFixMode == 2)
            FixHouseCuRefs();
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The newest line goes on top of the pane, while m_log keeps the lines in the order written. A
// failed file write throws, which ends the running fix at that point.
void frmFix_01::logLine(const QString& line)
{
    txtLog->setPlainText(line + QLatin1Char('\n') + txtLog->toPlainText());
    m_log += line + QLatin1Char('\n');
    if (!m_logFile.isEmpty() && !vb::WriteTextFile(m_logFile, line + QLatin1Char('\n'), true))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(m_logFile).toStdString());
}

// Cleans each customer row, then the order and invoice references in passes. A row is skipped only
// when both references are already clean and it has an account type. A missing type becomes "H"
// when the cleaned CuRef starts "H_" or the cleaned account ref is "HOUSE", and "T" otherwise:
// CuRef "h_ 12" cleans to "H_12" and gets "H". A rewrite that RewriteCustomerRefs refuses is
// logged and not counted. OK stays disabled after this run.
void frmFix_01::FixCuRefSpaces()
{
    cmdOK->setEnabled(false);
    txtT1->setText(QStringLiteral("Removing spaces from account references ..."));
    int counter = 0;
    {
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Customers ORDER BY CustomerRef"));
        if (!rs->Eof()) {
            txtT2->setText(QStringLiteral("Customers"));
            txtT2->setToolTip(QStringLiteral(" Table being Updated "));
            txtT3->setToolTip(QStringLiteral("No of Records Updated & Account Reference being Updated"));
        }
        for (; !rs->Eof(); rs->MoveNext()) {
            const int32_t no = int32_t(rs->Fields()[QStringLiteral("CustomersNo")].toLong());
            const QString acRef = text(*rs, QStringLiteral("CustomerRef"));
            const QString cuRef = text(*rs, QStringLiteral("CuRef"));
            const QString acType = text(*rs, QStringLiteral("AcType"));
            const QString newAc = clean(acRef), newCu = clean(cuRef);
            if (newAc == acRef && newCu == cuRef && !acType.isEmpty())
                continue;
            QString type = acType;
            if (type.isEmpty())
                type = newCu.startsWith(QStringLiteral("H_")) || newAc == QLatin1String("HOUSE") ? QStringLiteral("H")
                                                                                                  : QStringLiteral("T");
            if (!RewriteCustomerRefs(m_db, no, cuRef, newCu, newAc, type)) {
                logLine(QStringLiteral("%1 kept: %2 belongs to another customer").arg(cuRef, newCu));
                continue;
            }
            ++counter;
            txtT3->setText(QStringLiteral("%1. %2").arg(counter).arg(newCu));
            // Lets the window repaint the counter between rows.
            ui::DoEvents();
        }
    }
    // Shows the final count with the last reference cleared.
    txtT3->setText(QStringLiteral("%1. ").arg(counter));

    // Orders and invoices whose reference belongs to a customer moved with it; the others are
    // cleaned on their own.
    struct Pass {
        const char* table;
        const char* sql;
        const char* refColumn;
        const char* keyColumn;
        const char* tip;
    };
    // Each pass gives RewriteLooseRefs its query, its reference and key columns, a cleaner, a
    // callback that labels the status boxes and a callback for each change.
    const Pass passes[] = {
        {"SO", "SELECT SoNo, CuRef FROM So ORDER BY SoNo", "CuRef", "SoNo",
         " No of Records Updated & Ticket Number being Updated "},
        {"Inv_Hdr", "SELECT InvoiceNumber, ACRef FROM Inv_Hdr ORDER BY InvoiceNumber", "ACRef", "InvoiceNumber",
         " No of Records Updated & Invoice Number being Updated "},
    };
    for (const Pass& p : passes) {
        RewriteLooseRefs(m_db, {QString::fromLatin1(p.sql), QString::fromLatin1(p.refColumn), QString::fromLatin1(p.keyColumn),
                                [](const QString& ref) -> std::optional<QString> {
                                    const QString cleaned = clean(ref);
                                    return cleaned == ref ? std::nullopt : std::optional(cleaned);
                                },
                                [&] {
                                    txtT2->setText(QString::fromLatin1(p.table));
                                    txtT3->setToolTip(QString::fromLatin1(p.tip));
                                },
                                [&](const QString& key, const QString&, const QString&) {
                                    ++counter;
                                    txtT3->setText(QStringLiteral("%1. %2").arg(counter).arg(key));
                                }});
        txtT3->setText(QStringLiteral("%1. ").arg(counter));
    }
    txtT3->setToolTip(QStringLiteral(" No of Records Updated "));
    txtT1->setText(QStringLiteral("Removing spaces from account references - DONE !"));
}

// Starts FixLog.txt empty in the program folder, failing the run if it cannot be written, and
// stamps it with the date and time. Each house customer gets a new reference built from its
// billing address. separateNumbers then runs with the same log file. Afterwards the file name is
// cleared, so later log lines appear on screen only, and OK is enabled again.
void frmFix_01::FixHouseCuRefs()
{
    cmdOK->setEnabled(false);
    m_logFile = ProgramFolder() + QStringLiteral("FixLog.txt");
    if (!vb::WriteTextFile(m_logFile, QString()))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(m_logFile).toStdString());
    logLine(QStringLiteral("Customer A/C Ref Fix: ") +
            QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    txtT1->setText(QStringLiteral("Replace H_* A/C Refs with BAdr ..."));
    txtLog->setToolTip(QStringLiteral(" Log File: %1 ").arg(m_logFile));

    // The customers first, then each one's change: rows move under the recordset otherwise.
    struct House {
        int32_t no;
        QString ref, adr, pc;
    };
    QList<House> houses;
    {
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE LEFT(CuRef, 2) = 'H_'"));
        for (; !rs->Eof(); rs->MoveNext())
            houses.append({int32_t(rs->Fields()[QStringLiteral("CustomersNo")].toLong()), text(*rs, QStringLiteral("CuRef")),
                           text(*rs, QStringLiteral("BAdr")), text(*rs, QStringLiteral("BPc"))});
    }
    if (!houses.isEmpty()) {
        txtT2->setText(QStringLiteral("Customers"));
        txtT2->setToolTip(QStringLiteral(" Table being Updated "));
        txtT3->setToolTip(QStringLiteral("No of Records Updated & Account Reference being Updated"));
    }
    int i = 0;
    for (const House& h : houses) {
        ++i;
        txtT3->setText(QStringLiteral("%1: %2").arg(h.ref).arg(i));
        // The base is the first 10 characters of BAdr, else the trimmed, upper-cased postcode,
        // else the old reference; leading spaces in BAdr count toward the 10 before the trim.
        QString base = h.adr.left(10);
        if (base.isEmpty())
            base = h.pc.trimmed().toUpper();
        base = base.left(10);
        if (base.isEmpty())
            base = h.ref;
        base = base.trimmed().toUpper();
        // k keeps each lettered candidate to 10 characters at most.
        const int k = std::min<int>(int(base.size()), 9);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QString candidate = base, newRef;
        bool dup = false;
        // Try 0 is the base itself; tries 1 to 26 put A to Z after the first k characters. For
        // BAdr "12 High Street" the base is "12 HIGH ST"; if that is taken, "12 HIGH SA" is tried,
        // then "12 HIGH SB" and so on. dup records that the base itself was taken.
        for (int j = 0; j <= 26; ++j) {
            if (j > 0)
                candidate = base.left(k) + letters.at(j - 1);
            if (!CustomerHoldsRef(m_db, candidate)) {
                newRef = candidate;
                break;
            }
            dup = true;
        }
        // When all 27 candidates are held, the old reference upper-cased is used instead.
        if (newRef.isEmpty())
            newRef = h.ref.toUpper();
        // Free by the test above; the move checks again inside its transaction.
        if (!MoveCustomerRef(m_db, h.no, h.ref, newRef))
            newRef = h.ref;
        // The log line reads "i. number, old, new", then " Dup " or five spaces, so the order
        // column lines up.
        logLine(QStringLiteral("%1. %2, %3, %4").arg(i).arg(h.no).arg(h.ref, newRef) +
                (dup ? QStringLiteral(" Dup ") : QStringLiteral("     ")) + QStringLiteral("SO: %1 -> %2").arg(h.ref, newRef));
        ui::DoEvents();
    }
    // Runs while m_logFile is still set, so its lines go to FixLog.txt too.
    separateNumbers();
    m_logFile.clear();
    cmdOK->setEnabled(true);
}

// Puts a space after a leading house number in every reference, then cuts it to 10 characters and
// upper-cases it. Customers are read into a list before any change and then moved one by one; a
// move refused because another customer holds the reference is logged and skipped. "12A Road"
// becomes "12 A ROAD".
void frmFix_01::separateNumbers()
{
    // Each table's section of the log opens with an 80-dash rule and a title; the customers'
    // section is written only when there are customers.
    auto heading = [&](const QString& table) {
        txtT2->setText(table);
        logLine(QString(80, QLatin1Char('-')));
        logLine(table + QStringLiteral(" Table, A/C Refrences:"));
    };
    // Customers: each change carries the customer's orders and invoices along, and only to a
    // reference nobody else holds.
    {
        QList<std::pair<int32_t, QString>> rows;
        auto rs = m_db.OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers"));
        for (; !rs->Eof(); rs->MoveNext())
            rows.append({int32_t(rs->Fields()[QStringLiteral("CustomersNo")].toLong()), text(*rs, QStringLiteral("CuRef"))});
        if (!rows.isEmpty())
            heading(QStringLiteral("Customers"));
        for (const auto& [no, old] : rows) {
            const QString spaced = SpaceAfterNumber(old);
            if (spaced == old)
                continue;
            const QString newRef = spaced.left(10).toUpper();
            if (!MoveCustomerRef(m_db, no, old, newRef)) {
                logLine(QStringLiteral("%1 kept: %2 belongs to another customer").arg(old, newRef));
                continue;
            }
            txtT3->setText(old + QStringLiteral(" => ") + newRef);
            logLine(old + QStringLiteral(" => ") + newRef);
            ui::DoEvents();
        }
    }
    // Orders and invoices of no customer.
    // Invoice references are also upper-cased and cut to 10 when they have no house number.
    struct Pass {
        const char* table;
        const char* sql;
        const char* column;
        bool always;
    };
    for (const Pass& p : {Pass{"SO", "SELECT CuRef FROM So", "CuRef", false},
                          Pass{"Inv_Hdr", "SELECT AcRef FROM Inv_Hdr", "AcRef", true}}) {
        // The key column is empty here, and the change callback ignores the key.
        RewriteLooseRefs(m_db, {QString::fromLatin1(p.sql), QString::fromLatin1(p.column), QString(),
                                [&p](const QString& old) -> std::optional<QString> {
                                    const QString spaced = SpaceAfterNumber(old);
                                    const QString newRef = spaced.left(10).toUpper();
                                    // For orders, a change needs SpaceAfterNumber to alter the
                                    // text; for invoices, any change from cutting or upper-casing
                                    // counts. An invoice ref "abc" becomes "ABC" while an order
                                    // ref "abc" is left, and "12abc" becomes "12 ABC" in both.
                                    if (p.always ? newRef == old : spaced == old)
                                        return std::nullopt;
                                    return newRef;
                                },
                                [&] { heading(QString::fromLatin1(p.table)); },
                                [&](const QString&, const QString& old, const QString& newRef) {
                                    txtT3->setText(old + QStringLiteral(" => ") + newRef);
                                    logLine(old + QStringLiteral(" => ") + newRef);
                                }});
    }
}

} // namespace maintenance
