// A small company for the report tests: two skip types, three lorries (one off the road), three
// customer references (one shared by two customer rows), five orders in and around March 2024
// with their price lines, and five invoices. Station "ST1" unless a test changes it.
#pragma once

#include "core/globals.h"
#include "core/reports.h"
#include "core/settings.h"
#include "db/db.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <ostream>

namespace reports::testing {

// Base for the report tests: SetUp points the program's globals at the test company and station
// ST1 and catches launches. The orders and invoices are not added by SetUp; a test or subclass
// calls addOrders or addInvoices after it.
class ReportTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        // Runs first, because the lines below read the company's folder and file paths from co.
        CompanyTest::SetUp();
        // Day Book rows and page files are kept per station (DB_ST1.htm); a test that sets another
        // station afterwards gets rows and files of its own.
        core::gStationID = QStringLiteral("ST1");
        core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        core::gReportsDir = QStringLiteral(CV_REPORTS_SOURCE_DIR);
        // Each launch's target is appended to launched, so tests can check which page was opened,
        // or that none was; the hook it replaces is kept for TearDown.
        m_previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched.append(l.target);
            return true;
        });
    }
    void TearDown() override
    {
        // Put back before the company goes, so no later test sees this fixture's hook.
        sys::SetLaunchHook(m_previousHook);
        CompanyTest::TearDown();
    }

    void exec(const QString& sql, const std::vector<vb::Variant>& params = {}) { db().Execute(sql, params); }
    // Where this station's reports are built: the test's company, misc file and station.
    static core::ReportPlace place() { return core::ProgramReportPlace(); }

    // The orders and invoices every test of this folder starts from (see the header comment).
    void addOrders()
    {
        // Only types 1 and 2 exist; order 4 names type 99, so its own price and skip texts are
        // what the Day Book shows.
        exec("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (1, '6yd', 'Six Yard Skip')");
        exec("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (2, '8 yd', 'Eight Yard Skip')");
        exec("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (2, 'AB12 CDE', False)");
        exec("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (3, 'XY34 ZZZ', False)");
        // Lorry 4 is off the road and no order uses it.
        exec("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (4, 'OFF 1', True)");
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('ACME', 'Acme Ltd', True)");
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('HOUSE1', 'J Smith', False)");
        // Two customer rows share the reference DUP, which order 4 and invoice 2 name.
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('DUP', 'Dup One', True)");
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('DUP', 'Dup Two', True)");
        // SoNo, Date, CuRef, DDate, DLorry, CDate, CLorry, TypesNo, Paid, PmtTypesNo, InvNo, Status
        order(1, "01/03/2024", "ACME", "02/03/2024", 2, "05/03/2024", 3, 1, true, 1, 0, 25);
        // Order 2 has two price lines, 50+10 and 30+6, so its value is 96; it is not paid.
        order(2, "03/03/2024", "ACME", "04/03/2024", 2, "", 0, 2, false, 3, 0, 15);
        // The one-digit month in "10/3/2024" is kept as typed and comes back that way in the Day
        // Book.
        order(3, "10/3/2024", "HOUSE1", "10/3/2024", 0, "", 0, 1, false, 0, 0, 10);
        order(4, "15/02/2024", "DUP", "20/02/2024", 3, "03/03/2024", 2, 99, false, 99, 0, 20);
        // Order 5 has no delivery date and carries invoice number 7.
        order(5, "05/03/2024", "ACME", "", 0, "", 0, 1, false, 0, 7, 5);
        // Order 1's line, 100 net plus 20 VAT, gives the 120 that it is recorded as having paid.
        item(1, 100, 20);
        item(2, 50, 10);
        item(2, 30, 6);
        item(4, 80, 16);
        item(5, 10, 2);
        exec("UPDATE So SET DName = 'acme site', DContact = 'Bob Jones', DAdr = '1 High St, Leeds', DPc = 'LS1 1AA', "
             "BAdr = '9 Office Rd', BPc = 'LS9 9ZZ', DTel = '0113 000', DNotes = 'Gate <code> & key' WHERE SoNo = 1");
        exec("UPDATE So SET SkipPr = 7.5, BTelFind = 'OWN', BMobFind = 'own', DAdr = 'Own Address' WHERE SoNo = 4");
        exec("UPDATE So SET BAdr = 'flat 2, the mews' WHERE SoNo = 3");
        exec("UPDATE So SET PaidAmt = 120, PmtStatus = 25 WHERE SoNo = 1"); // paid in full
    }

    // Each order's billing name is "Name <SoNo>", so rows can be told apart.
    void order(int soNo, const char* date, const char* cuRef, const char* dDate, int dLorry, const char* cDate,
               int cLorry, int typesNo, bool paid, int pmtType, int invNo, int status)
    {
        exec("INSERT INTO So (SoNo, [Date], CuRef, DDate, DLorry, [CDate], CLorry, TypesNo, Paid, PmtTypesNo, InvNo, "
             "Status, BName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {soNo, date, cuRef, dDate, dLorry, cDate, cLorry, typesNo, paid, pmtType, invNo, status,
              QString("Name %1").arg(soNo)});
    }
    void item(int soNo, double net, double vat)
    {
        exec("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (?, ?, ?)", {soNo, net, vat});
    }
    void addInvoices()
    {
        invoice(1, "05/03/2024", "ACME", {{100, 20}});
        invoice(2, "06/03/2024", "DUP", {{10, 2}});
        // GONE matches no customer row.
        invoice(3, "7/3/2024", "GONE", {{40, 8}, {5, 1}});
        invoice(4, "10/04/2024", "ACME", {{1, 0.2}});
        // Invoice 5 has no item under its own number; its one item row has number -5 and OldInvNo
        // 5.
        invoice(5, "08/03/2024", "ACME", {});
        exec("INSERT INTO Inv_Items (InvoiceNumber, OldInvNo, Amount, VAT) VALUES (-5, 5, 60, 12)");
    }
    void invoice(int no, const char* date, const char* acRef, const std::vector<std::pair<double, double>>& lines)
    {
        exec("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, CompLink) VALUES (?, ?, ?, 1)", {no, date, acRef});
        for (const auto& [amount, vat] : lines)
            exec("INSERT INTO Inv_Items (InvoiceNumber, Amount, VAT) VALUES (?, ?, ?)", {no, amount, vat});
    }

    // Rows of a query as "a|b|c" texts.
    QStringList rows(db::Database& d, const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        QStringList out;
        auto rs = d.OpenRecordset(sql, params);
        // Each field is joined with '|' in column order; a null field gives an empty cell, as in
        // "99|".
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cells << rs->Fields()[i].toString();
            out << cells.join('|');
        }
        return out;
    }
    QStringList rows(const QString& sql, const std::vector<vb::Variant>& params = {}) { return rows(db(), sql, params); }

    static QString readFile(const QString& path)
    {
        QFile f(path);
        // Each byte becomes one character (Latin-1); a file that cannot be opened reads as "".
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // What the browser was asked to open for a page file.
    static QString pageUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    QStringList launched;

private:
    sys::LaunchHook m_previousHook;
};

} // namespace reports::testing
