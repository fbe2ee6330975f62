// The set-up of the printing tests: the demonstration company made the program's company as a
// new installation delivers it (merge-field catalogue, ticket-data template, the shipped
// templates in the program folder's Layouts and the demonstration print records), this station,
// and helpers that save an order through the order save and a weighbridge ticket row.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "printing/defaults.h"
#include "printing/dispatch.h"
#include "printing/merge.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "sys/ini.h"
#include "testsupport/company_test.h"
#include "vb/vb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class PrintingTest : public testsupport::CompanyTest {
protected:
    PrintingTest() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("STN1");
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
        core::gOrderStatusList = QLatin1String(core::kOrderStatusList);
        core::gPaymentStatusList = QLatin1String(core::kPaymentStatusList);
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
        printing::ResetTemplateState();
        // A company on a server is found as the program finds it: corvane.ini names its database.
        if (co->onServer()) {
            sys::WriteProfileString("Company 1", "Data Directory", co->folder(), core::gIniFile);
            sys::WriteProfileString("Company 1", "Database", co->cvPath(), core::gIniFile);
        }
        printing::DeliverCompany(co->folder(), true);
        printing::InstallLayouts(layouts());
    }
    void TearDown() override
    {
        printing::ResetTemplateState();
        CompanyTest::TearDown();
    }

    // Where this station prints from: the test's company, misc file, station, folder and site.
    static printing::PrintPlace place() { return printing::ProgramPrintPlace(); }
    QString layouts() const { return core::gAppPath + QStringLiteral("Layouts/"); }
    QString file(const QString& name) const { return co->folder() + name; }

    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A template written as the system keeps them: Windows-1252, CR LF after every line.
    void writeTemplate(const QString& path, const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += vb::ToCp1252(l) + "\r\n";
        writeBytes(path, bytes);
    }

    // A delivered order for a new customer: a 6 yard skip hired with a mattress taken away, paid
    // in cash, delivered by WX19 KLM and collected by YK68 PTR, one waste line.
    static sales::OrderScreen demoOrder()
    {
        sales::OrderScreen s;
        s.txtBCustRef = QStringLiteral("PRT01");
        s.txtBContactName = QStringLiteral("Ann Other");
        s.txtBCompany = QStringLiteral("Other Builders");
        s.txtBPostCode = QStringLiteral("NB3 8RJ");
        s.txtBAddress1 = QStringLiteral("4 Mill Row");
        s.cboBAddress2 = QStringLiteral("Eastside");
        s.cboBAddress3 = QStringLiteral("Northbridge");
        s.txtBTelephone = QStringLiteral("01632 960555");
        s.txtBMobile = QStringLiteral("07700 900555");
        s.chkBIsDelAdr = true;
        s.txtDContactName = QStringLiteral("Site Office");
        s.txtDCompany = QStringLiteral("Other Builders");
        s.txtDPostCode = QStringLiteral("NB2 4LP");
        s.txtDAddress1 = QStringLiteral("Plot 7, Canal Wharf");
        s.txtDAddress2 = QStringLiteral("Canal Road");
        s.txtDAddress3 = QStringLiteral("Northbridge");
        s.txtDTelephone = QStringLiteral("01632 960777");
        s.txtDMobile = QStringLiteral("07700 900777");
        s.cboPrBand = QStringLiteral("A");
        s.txtCNotes = QStringLiteral("Office only");
        s.txtBNotes = QStringLiteral("Place on the drive, gate code 1234");
        s.cboSType = QStringLiteral("6yd");
        s.cboStatus = 2;
        s.txtSDelDt = sales::DateOf(QStringLiteral("10/06/2026"));
        s.txtSDelTm = QStringLiteral("AM");
        s.cboSDelLorry = QStringLiteral("WX19 KLM");
        s.txtSColDt = sales::DateOf(QStringLiteral("24/06/2026"));
        s.txtSColTm = QStringLiteral("PM");
        s.cboSColLorry = QStringLiteral("YK68 PTR");
        s.cboPType = QStringLiteral("Cash");
        s.chkPPaid = true;
        s.txtPPaidDt = sales::DateOf(QStringLiteral("01/06/2026"));
        s.txtPPaidAmount = 276.0;
        s.cboPmtStatus = 4;
        s.priceLines[0] = {QStringLiteral("S"), QStringLiteral("6 Yard Builders Skip"), 205.0, 41.0, 246.0};
        s.priceLines[1] = {QStringLiteral("1"), QStringLiteral("Mattress disposal"), 25.0, 5.0, 30.0};
        s.txtPNTot = 230.0;
        s.txtPVTot = 46.0;
        s.txtGTotal = 276.0;
        s.cboSW[0] = QStringLiteral("170904");
        s.wasteDesc[0] = QStringLiteral("Mixed construction and demolition wastes");
        return s;
    }

    // Saves the order through the order save; its order date is then set to 01/06/2026 so the
    // pages do not depend on the day the test runs.
    int32_t saveOrder(sales::OrderScreen s = demoOrder())
    {
        sales::OrderState st;
        const int32_t ticket = sales::SaveSO(*core::gDB, sales::LoadedOrderSettings(), s, st).ticket;
        db().Execute(QStringLiteral("UPDATE SO SET [Date] = '01/06/2026' WHERE SoNo = ?"), {ticket});
        return ticket;
    }

    // A goods-in weighbridge ticket of supplier ACME01, whose reference a customer has too.
    int32_t saveTipTicket()
    {
        db().Execute(QStringLiteral("INSERT INTO Suppliers (SupplierRef, Contact, Name, Adr, Pc, Tel) VALUES "
                                    "('ACME01', 'Dan Steel', 'Acme Metals Recycling', '3 Foundry Lane, Eastmere', 'NB9 1XX', '01632 960900')"));
        db().Execute(QStringLiteral(
            "INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, PartnerDtl, RegNo, RegFind, CarrierDtl, MatCode, MatDesc, "
            "Haz, Units, [1stWeight], [2ndWeight], NetWeight, TChrg, DChrg, VATAmt, Total) VALUES "
            "('03/06/2026', 'I', 'S', 'ACME01', 'Acme Metals Recycling', 'AB12 CDE', 'AB12CDE', 'Acme Haulage', '170405', "
            "'Iron and steel', 'N', 'K', 18240, 9120, 9120, 91.2, 10, 20.24, 121.44)"));
        return int32_t(scalar(QStringLiteral("SELECT Max(ID) FROM Tipping")).toLong());
    }

    // Merges a template of these lines with the ticket and returns the page.
    QString mergeLines(const QStringList& lines, int32_t ticket, const QString& mode = QStringLiteral("B"),
                       const printing::MergeOptions& options = {})
    {
        printing::SetTemplateLines(lines);
        return printing::MergeTemplate(place(), ticket, mode, options);
    }
};
