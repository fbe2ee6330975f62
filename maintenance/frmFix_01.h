// The account reference fix (Dev > Cust Ref: Remove Spaces, Dev > Cust Ref 2: Remove H_*),
// dialog "Data Fix". Mode 1 removes spaces from the references of customers, orders and invoices
// and upper-cases them, filling in empty account types; mode 2 gives each house-reference
// customer ("H_...") a reference made from its billing address, then puts a space after a
// leading house number in every reference, logging to FixLog.txt in the program folder.
//
// The dialog shows the run; its writes are the fix's routines (repairs.h): a customer's reference
// is only rewritten to one no other customer holds, its orders and invoices moving with it in the
// same transaction, and an order or invoice reference that belongs to a customer is only changed
// with that customer.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class Database;
}

namespace maintenance {

// The mode the developer menu sets before it shows the dialog: 1 or 2.
extern int16_t gFixMode;

// The text with a space after a leading house number ("12A Road" -> "12 A Road"; "-" and "/"
// may be part of the number); anything else unchanged.
QString SpaceAfterNumber(const QString& text);

class frmFix_01 : public QDialog {
    Q_OBJECT
public:
    // The fix works in the company database given (the menu gives the program's).
    explicit frmFix_01(QWidget* parent = nullptr);
    frmFix_01(QWidget* parent, db::Database& d);

    void FixCuRefSpaces();
    void FixHouseCuRefs();

private:
    void logLine(const QString& line);
    void separateNumbers();

    db::Database& m_db;

    QLineEdit* txtT1;
    QLineEdit* txtT2;
    QLineEdit* txtT3;
    QPlainTextEdit* txtLog;
    QPushButton* cmdOK;
    QPushButton* cmdClose;
    QString m_logFile;
    QString m_log;
};

} // namespace maintenance
