// The statements the system runs, shape for shape, against a company made from the project's
// own schema: each must translate, run, and give the answer Jet gives.
//
// Every case starts from a fresh copy of one company (cv.mdb with the rows below, cv_misc.mdb),
// runs its preparation statements, then its statement, and compares the rendered rows (or, for
// an action query, the rows affected and then a check query). %CV% and %MISC% stand for the
// two files' paths; a statement that starts "misc:" runs on cv_misc.mdb.
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "vb/vb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// The rows every case starts with (the schema's base rows are there too: lorry 1 "no lorry",
// VAT codes T0-T9, payment types 1-10), and the tables of other subsystems' Parts that the
// schema does not hold yet, with only the columns the statements name.
const char* const kRows[] = {
    "CREATE TABLE Tipping (ID COUNTER PRIMARY KEY, [Date] TEXT(10), InOut TEXT(1), PartnerRef TEXT(10), "
    "RegFind TEXT(20), RegNo TEXT(20), Location TEXT(50), Weight DOUBLE)",
    "CREATE TABLE FS (Form TEXT(50), Control TEXT(50), L LONG)",
    "CREATE TABLE WAudit (ID LONG, Note TEXT(50))",
    "CREATE TABLE EA_Hazard ([No] LONG, [Desc] TEXT(50))",
    "CREATE TABLE DOS_Prn (ID COUNTER PRIMARY KEY, F_Name TEXT(50))",
    "CREATE TABLE MM_Fields (Field LONG, DispOrd SHORT, Name TEXT(50))",
    "CREATE TABLE DiaryTmp (RecNo LONG, [Day] LONG, SkipType TEXT(10))",
    "CREATE TABLE TipSum ([Date] TEXT(10), Weight DOUBLE)",
    "CREATE TABLE _MenuList (ID LONG, Caption TEXT(50))",
    "CREATE TABLE Tip_History (CustRef TEXT(10), LorryReg TEXT(20))",
    "CREATE TABLE WasteTxfr (EEC TEXT(10))",
    "CREATE TABLE dn_PC01 (SoNo LONG, Line TEXT(100))",
    "CREATE TABLE rptWeekCustBal (SoNo LONG, Net DOUBLE)",
    // the map book's pages live in the map database; the statement is the same there
    "CREATE TABLE Pg (PgNo COUNTER PRIMARY KEY, X0 LONG DEFAULT 0, X1 LONG DEFAULT 0, Y0 LONG DEFAULT 0, "
    "PgW SHORT DEFAULT 0, PgH SHORT DEFAULT 0, GridSz SHORT DEFAULT 0, Area TEXT(10))",
    "INSERT INTO Types (TypesNo, [Desc], Description, Cost, InYard, OnRoad, OffRoad, VATCode) "
    "VALUES (1, '8', '8 yard skip', 100, 3, 2, 0, 'T1')",
    "INSERT INTO Types (TypesNo, [Desc], Description, Cost, InYard, OnRoad, OffRoad, VATCode) "
    "VALUES (2, '12', '12 yard skip', 150, 1, 1, 1, 'T1')",
    "INSERT INTO Types (TypesNo, [Desc], Description, Cost, InYard, OnRoad, OffRoad, VATCode) "
    "VALUES (3, '4', '4 yard skip', 80, 0, 0, 0, 'T1')",
    "INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (2, 'AB12 CDE', 'Bob', False)",
    "INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (3, 'XY99 ZZZ', '', True)",
    "INSERT INTO Lorries2 SELECT * FROM Lorries WHERE LorriesNo > 1",
    "INSERT INTO Customers (CuRef, CustomerRef, AcCustRef, Account, UseWB, BName, BAdr, Bal) "
    "VALUES ('A1', 'A1', 'ALPHA', True, True, 'Alpha Ltd', 'High St', 10)",
    "INSERT INTO Customers (CuRef, CustomerRef, AcCustRef, Account, UseWB, BName, BAdr, Bal) "
    "VALUES ('B2', 'B2', 'BETA', False, False, 'Beta', '', 0)",
    "INSERT INTO Customers (CuRef, CustomerRef, AcCustRef, Account, UseWB, BName, BAdr, Bal) "
    "VALUES ('H_C3', 'C3', 'HOUSE', True, False, 'Cash', 'Low Rd', 0)",
    // Orders: dates are dd/MM/yyyy text, as the system stores them.
    "INSERT INTO So (SoNo, CuRef, [Date], DDate, [CDate], Active, Cleared, Status, TypesNo, DLorry, CLorry, "
    "PmtTypesNo, Paid, InvNo, DPc, DAdr, BPcFind, BTelFind, ColReq, PmtStatus, CustRef, BAdr, BName, DTime, CTime) "
    "VALUES (1, 'A1', '01/03/2024', '05/03/2024', '', 1, 'N', 15, 1, 2, 1, 1, False, 0, 'LS1 1AA', 'b street', "
    "'LS11AA', '0113', 0, 0, 'H_A1', 'High St', 'Alpha Ltd', '9am', '')",
    "INSERT INTO So (SoNo, CuRef, [Date], DDate, [CDate], Active, Cleared, Status, TypesNo, DLorry, CLorry, "
    "PmtTypesNo, Paid, InvNo, DPc, DAdr, BPcFind, BTelFind, ColReq, PmtStatus, CustRef, BAdr, BName, DTime, CTime) "
    "VALUES (2, 'A1', '15/02/2024', '', '20/03/2024', 1, 'N', 20, 2, 1, 3, 2, True, 5, '', 'A street', "
    "'LS11AA', '0112', 2, 10, '', 'High St', 'Alpha Ltd', '', 'pm')",
    "INSERT INTO So (SoNo, CuRef, [Date], DDate, [CDate], Active, Cleared, Status, TypesNo, DLorry, CLorry, "
    "PmtTypesNo, Paid, InvNo, DPc, DAdr, BPcFind, BTelFind, ColReq, PmtStatus, CustRef, BAdr) "
    "VALUES (3, 'B2', '02/03/2024', Null, Null, 0, 'Y', 25, 1, 2, 2, 1, False, Null, 'YO1 2BB', 'c lane', "
    "'YO12BB', '0190', 0, 0, Null, '')",
    "INSERT INTO So (SoNo, CuRef, [Date], DDate, [CDate], Active, Cleared, Status, TypesNo, DLorry, CLorry, "
    "PmtTypesNo, Paid, InvNo, DPc, DAdr, BPcFind, BTelFind, ColReq, PmtStatus, CustRef, BAdr) "
    "VALUES (4, 'B2', '10/01/2024', '12/01/2024', '', 2, 'N', 10, 3, 3, 1, 3, False, 0, 'YO1 2BB', 'D Lane', "
    "'YO12BB', '0191', 0, 25, 'H_B2', 'Low Rd')",
    "INSERT INTO So (SoNo, CuRef, [Date], Active, Status, TypesNo, DLorry, CLorry, PmtTypesNo, BPcFind) "
    "VALUES (5, 'Z9', Null, 0, 0, 9, 1, 1, 1, 'X')",
    "INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (1, 1, 100, 20)",
    "INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (1, 2, 10, 2)",
    "INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (2, 1, 50, 10)",
    "INSERT INTO So_Waste (SoNo, LineNo, Code, [Desc]) VALUES (1, 2, '170201', 'Wood')",
    "INSERT INTO So_Waste (SoNo, LineNo, Code, [Desc]) VALUES (1, 1, '170101', 'Concrete')",
    "INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, SageACRef, Paid, Exported, Printed, CompLink, Status, "
    "Address1) VALUES (1, '29/02/2024', 'A1', 'ALPHA', False, False, False, 1, 10, 'High St')",
    "INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, SageACRef, Paid, Exported, Printed, CompLink, Status, "
    "Address1) VALUES (2, '05/03/2024', 'B2', 'HOUSE', True, True, True, 1, 25, '')",
    "INSERT INTO Inv_Items (InvoiceNumber, ItemNo, SoNo, Amount, VAT, AmtPaid, [Date], Skip) "
    "VALUES (1, 1, 1, 100, 20, 0, '01/03/2024', '8')",
    "INSERT INTO Inv_Items (InvoiceNumber, ItemNo, SoNo, Amount, VAT, AmtPaid, [Date], Skip) "
    "VALUES (1, 2, 1, 0.125, 0, 0, '01/03/2024', '8')",
    "INSERT INTO Inv_Items (InvoiceNumber, ItemNo, SoNo, Amount, VAT, AmtPaid, [Date], Skip) "
    "VALUES (2, 1, 3, 50, 10, 60, '02/03/2024', '8')",
    "INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (1, '170101', 'Concrete', True, 'N')",
    "INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (2, '170201', 'Wood', False, 'N')",
    "INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (3, '200138', 'wood waste', True, 'Y')",
    "INSERT INTO TippChrg (ID, Ref, EEC, [Desc]) VALUES (1, 'GEN', '170201', 'General')",
    "INSERT INTO TippChrg (ID, Ref, EEC, [Desc]) VALUES (2, 'ASB', '999999', 'Asbestos')",
    "INSERT INTO Pg (X0, X1, Y0, PgH, GridSz, Area) VALUES (100, 200, 300, 10, 5, 'LS')",
    "INSERT INTO Pg (X0, X1, Y0, PgH, GridSz, Area) VALUES (100, 200, 300, 10, 5, 'YO')",
    "INSERT INTO Pg (X0, X1, Y0, PgH, GridSz, Area) VALUES (100, 200, 300, 1, 5, 'HX')",
    "INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'Leeds')",
    "INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'leeds')",
    "INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'Bradford')",
    "INSERT INTO AddrHist (Ln, [Text]) VALUES (3, 'York')",
    "INSERT INTO PrevAddr (CuRef, AddressLn1, PostCode) VALUES ('A1', 'High St', 'LS1 1AA')",
    "INSERT INTO PrevAddr (CuRef, AddressLn1, PostCode) VALUES ('B2', 'high st', 'YO1 2BB')",
    "INSERT INTO CBOHistory (cbo, valu) VALUES ('frmSO.cboX', 'c')",
    "INSERT INTO CBOHistory (cbo, valu) VALUES ('frmSO.cboX', 'a')",
    "INSERT INTO CBOHistory (cbo, valu) VALUES ('frmSO.cboX', 'B')",
    "INSERT INTO Connections (StnID) VALUES ('PC01')",
    "INSERT INTO Connections (StnID) VALUES ('PC02')",
    "INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('Tip A', 'L-1')",
    "INSERT INTO Tipping ([Date], InOut, PartnerRef, RegFind, RegNo, Location, Weight) "
    "VALUES ('01/02/2024', 'I', 'A1', 'AB12CDE', 'AB12 CDE', 'Yard', 1.5)",
    "INSERT INTO Tipping ([Date], InOut, PartnerRef, RegFind, RegNo, Location, Weight) "
    "VALUES ('15/02/2024', 'O', 'S1', 'XY99ZZZ', 'XY99 ZZZ', 'Road', 2.5)",
    "INSERT INTO Tipping ([Date], InOut, PartnerRef, RegFind, RegNo, Location, Weight) "
    "VALUES ('29/02/2024', 'I', 'A1', 'AB12CDE', 'AB12 CDE', 'Yard', 0.5)",
    "INSERT INTO Tipping ([Date], InOut, PartnerRef, RegFind, RegNo, Location, Weight) "
    "VALUES ('01/03/2024', 'I', 'B2', 'AB12CDE', 'AB12 CDE', 'Tip', 3)",
    "INSERT INTO TipSum ([Date], Weight) VALUES ('10/02/2024', 1)",
    "INSERT INTO TipSum ([Date], Weight) VALUES ('10/03/2024', 2)",
    "INSERT INTO Suppliers (SupplierRef, Bal, Msg) VALUES ('S1', 5, 'hi')",
    "INSERT INTO FS (Form, Control, L) VALUES ('frmSO', 'txtB', 2)",
    "INSERT INTO FS (Form, Control, L) VALUES ('FRMSO', 'txtA', 1)",
    "INSERT INTO WAudit (ID, Note) VALUES (0, 'new')",
    "INSERT INTO WAudit (ID, Note) VALUES (3, 'old')",
    "INSERT INTO EA_Hazard ([No], [Desc]) VALUES (2, 'H2')",
    "INSERT INTO EA_Hazard ([No], [Desc]) VALUES (1, 'H1')",
    "INSERT INTO DOS_Prn (F_Name) VALUES ('Epson')",
    "INSERT INTO DOS_Prn (F_Name) VALUES ('')",
    "INSERT INTO DOS_Prn (F_Name) VALUES (Null)",
    "INSERT INTO DOS_Prn (F_Name) VALUES ('Canon')",
    "INSERT INTO MM_Fields (Field, DispOrd, Name) VALUES (1, 2, 'Two')",
    "INSERT INTO MM_Fields (Field, DispOrd, Name) VALUES (2, 0, 'Off')",
    "INSERT INTO MM_Fields (Field, DispOrd, Name) VALUES (3, 1, 'One')",
    "INSERT INTO DiaryTmp (RecNo, [Day], SkipType) VALUES (1, 3, '8')",
    "INSERT INTO _MenuList (ID, Caption) VALUES (1, 'File')",
    "INSERT INTO Tip_History (CustRef, LorryReg) VALUES ('A1', 'XY99')",
    "INSERT INTO Tip_History (CustRef, LorryReg) VALUES ('A1', 'AB12')",
    "INSERT INTO Tip_History (CustRef, LorryReg) VALUES ('B2', 'ab12')",
    "INSERT INTO WasteTxfr (EEC) VALUES ('170201')",
    "INSERT INTO WasteTxfr (EEC) VALUES ('170101')",
    "INSERT INTO WasteTxfr (EEC) VALUES ('170201')",
    "INSERT INTO dn_PC01 (SoNo, Line) VALUES (1, 'x')",
    "INSERT INTO rptWeekCustBal (SoNo, Net) VALUES (1, 2)",
};

const char* const kMiscRows[] = {
    "CREATE TABLE DD_PC01 (RecNo LONG, [Day] LONG, SkipType TEXT(10))",
    "INSERT INTO DD_PC01 VALUES (1, 3, '8')",
    "INSERT INTO DD_PC01 VALUES (2, -1, '12')",
    "INSERT INTO DD_PC01 VALUES (3, 3, '12')",
    "INSERT INTO DD_PC01 VALUES (4, -200, '4')",
    "CREATE TABLE R_DrvDay (Ticket LONG, [Date] DATETIME, [Time] TEXT(15), Details TEXT(255), Skip TEXT(10), "
    "[Type] TEXT(1), Registration TEXT(20), Driver TEXT(50))",
    "INSERT INTO R_DrvDay (Ticket) VALUES (9)",
    "CREATE TABLE rptVATReport (SoNo LONG, Net DOUBLE)",
    "INSERT INTO rptVATReport VALUES (1, 1)",
};

struct Case {
    const char* name;
    std::vector<QString> prep; // run first, in order
    QString sql; // the statement under test
    QString expect; // SELECT: rows "a|b;c|d" of the named columns; action: rows affected
    QString columns = {}; // "SoNo,CuRef"; empty: every column
    QString check = {}; // after an action: a SELECT whose rows must give checkExpect
    QString checkExpect = {};
    bool unordered = false; // the statement gives no order: compare the rows sorted
};

// The demonstration dates of the cases: days before today by whole numbers.
QString DaysAgo(const QString& ddMMyyyy)
{
    return QString::number(QDate::fromString(ddMMyyyy, QStringLiteral("dd/MM/yyyy")).daysTo(QDate::currentDate()));
}

std::vector<Case> Cases()
{
    const QString dm = QStringLiteral(
        "SELECT * INTO DM_PC01 FROM [So] WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) "
        ">= #03/01/2024# OR Status < 15");
    const QString dmD = QStringLiteral("UPDATE DM_PC01 SET BPcFind = 'D', Active = 0");
    const QString dmIns = QStringLiteral(
        "INSERT INTO DM_PC01 SELECT * FROM [So] WHERE Status >= 15 AND "
        "CDate(IIF([CDate] = '' or [CDate] Is Null, '29/02/2024', [CDate])) >= #03/01/2024#");
    const QString dmC = QStringLiteral(
        "UPDATE DM_PC01 SET [BPcFind] = 'C', [Active] = 0, [DDate] = [CDate] WHERE [BPcFind] <> 'D'");
    const QString diary = QStringLiteral(
        "SELECT *, 0 as DBLink INTO R_Diary FROM [So] WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, "
        "'01/01/1900', [DDate])) >= #03/01/2024# AND CDate(IIF([DDate] = '' or [DDate] Is Null, '01/01/1900', "
        "[DDate])) <= #03/31/2024#");
    const QString solInto = QStringLiteral(
        "SELECT SoNo, CuRef, BTel, BMob, DContact, DName, DAdr, DPc, DTel, DMob, DDate, Exch, so.TypesNo, "
        "Types.Description as TypesDesc, DateDiff('d', CDate(DDate), Date()) as DaysOut INTO SOL_RPT IN '%MISC%' "
        "FROM so INNER JOIN Types ON so.TypesNo = Types.TypesNo WHERE Status = 15 AND so.TypesNo = 1 AND "
        "DateDiff('d', CDate(DDate), Date()) >= 5 ORDER BY SoNo");
    const QString deliveries = QStringLiteral(
        "SELECT SO.SoNo, IIf([DDate]='' Or [DDate] Is Null,#03/01/2024#,CDate([DDate])) AS Expr1, SO.DTime, "
        "SO.DAdr, SO.DPC, Lorries.Reg, Lorries.Name, Types.Desc FROM ((SO INNER JOIN Types ON SO.TypesNo = "
        "Types.TypesNo) INNER JOIN Customers ON SO.CuRef = Customers.CuRef) INNER JOIN Lorries ON SO.DLorry = "
        "Lorries.LorriesNo WHERE (((IIf([DDate]='' Or [DDate] Is Null,#03/01/2024#,CDate([DDate]))) Between "
        "#02/01/2024# And #03/31/2024#) AND ((SO.Status)<=15)) ORDER BY IIf([DDate]='' Or [DDate] Is Null,"
        "#03/01/2024#,CDate([DDate]))");
    const QString collections = QStringLiteral(
        "SELECT SO.SoNo, IIf([CDate]='' Or [CDate] Is Null,#03/01/2024#,CDate([CDate])) AS Expr1, SO.CTime, "
        "SO.DAdr, SO.DPC, Lorries.Reg, Lorries.Name, Types.Desc FROM ((SO INNER JOIN Types ON SO.TypesNo = "
        "Types.TypesNo) INNER JOIN Customers ON SO.CuRef = Customers.CuRef) INNER JOIN Lorries ON SO.CLorry = "
        "Lorries.LorriesNo WHERE (((IIf([CDate]='' Or [CDate] Is Null,#03/01/2024#,CDate([CDate]))) Between "
        "#02/01/2024# And #03/31/2024#) AND ((SO.Status)>15)) ORDER BY IIf([CDate]='' Or [CDate] Is Null,"
        "#03/01/2024#,CDate([CDate]))");

    // The rights catalogue cut down to four rows.
    const std::vector<QString> modules = {
        "DELETE * FROM Modules", "INSERT INTO Modules (A, B, H) VALUES (2, 'Sales', False)",
        "INSERT INTO Modules (A, B, H) VALUES (1, 'Diary', False)", "INSERT INTO Modules (A, B, H) VALUES (3, '', False)",
        "INSERT INTO Modules (A, B, H) VALUES (4, 'Hidden', True)"};

    return {
        // ---- start-up, settings, users, reference lists
        {"opts by station and key", {}, "SELECT * FROM Opts WHERE Stn='PC01' AND Form='Nothing'", ""},
        {"date is null", {}, "SELECT * FROM [So] WHERE [Date] Is Null ORDER BY SoNo", "5", "SoNo"},
        {"count of a bracketed table with ;", {}, "SELECT Count(*) as Total FROM [So];", "5", "Total"},
        {"count of a qualified column", modules, "SELECT Count(Modules.A) as Total FROM Modules;", "4", "Total"},
        {"copy a table into the misc file", {}, "SELECT * INTO Lorries3 IN '%MISC%' FROM Lorries", "3", {}, "misc:SELECT LorriesNo, Reg FROM Lorries3 ORDER BY LorriesNo", "1|;2|AB12 CDE;3|XY99 ZZZ"},
        {"drop and copy Lorries2", {"DROP TABLE Lorries2"}, "SELECT * INTO Lorries2 FROM Lorries", "3", {}, "SELECT LorriesNo, Reg FROM Lorries2 WHERE LorriesNo > 1 ORDER BY LorriesNo", "2|AB12 CDE;3|XY99 ZZZ"},
        {"other stations", {}, "SELECT * FROM Connections WHERE StnID <> 'pc01'", "PC02", "StnID"},
        {"delete other stations", {}, "DELETE FROM Connections WHERE StnID <> 'PC01'", "1", {}, "SELECT StnID FROM Connections", "PC01"},
        {"modules not hidden with a name", modules, "SELECT * FROM Modules WHERE NOT H AND B > '' ORDER BY A",
         "1|Diary;2|Sales", "A,B"},
        {"users above 9", {"INSERT INTO Sec (ID) VALUES (12)", "INSERT INTO Sec (ID) VALUES (10)"}, "SELECT ID FROM Sec WHERE ID > 9 ORDER BY ID", "10;12"},
        {"VAT code built from a digit", {}, "SELECT * FROM VAT WHERE VATCode = 'T1'", "T1|20", "VATCode,VATRate"},
        {"payment type by number", {}, "SELECT * FROM PmtTypes WHERE PmtTypesNo = 3", "3", "PmtTypesNo"},
        {"delete a type", {}, "DELETE * FROM Types WHERE TypesNo=3", "1", {}, "SELECT Count(*) FROM Types", "2"},
        {"lorries above 1", {}, "SELECT * FROM Lorries WHERE LorriesNo > 1 ORDER BY LorriesNo", "2;3", "LorriesNo"},
        {"bare yes/no condition", {}, "SELECT * FROM WasteList WHERE EEC ORDER BY ID", "1;3", "ID"},
        {"bracketed Desc equals", {}, "SELECT * FROM Types WHERE [Desc]='12'", "2", "TypesNo"},
        {"bare Desc in select and where", {}, "SELECT TypesNo, Desc, Description FROM Types WHERE Desc='8'", "1|8|8 yard skip"},
        {"waste code with Haz and Desc", {}, "SELECT WRef, Haz, Desc FROM WasteList WHERE WRef = '200138'", "200138|Y|wood waste"},
        {"top n of combo history", {}, "SELECT TOP 2 * FROM CBOHistory WHERE cbo = 'frmso.cbox' ORDER BY valu", "a;B", "valu"},
        {"combo history value", {}, "SELECT * FROM CBOHistory WHERE cbo = 'frmSO.cboX' AND valu = 'b'", "B", "valu"},
        {"status of a ticket", {}, "SELECT Status FROM SO WHERE SoNo = 2", "20"},
        {"amounts of an invoice", {}, "SELECT Amount, VAT FROM Inv_Items WHERE InvoiceNumber=1 ORDER BY ItemNo", "100|20;0.125|0"},

        // ---- customers, orders
        {"distinct address lines ignore case", {}, "SELECT DISTINCT Text FROM AddrHist WHERE Ln=2 ORDER BY Text", "Bradford;Leeds"},
        {"address line by text", {}, "SELECT Ln, Text FROM AddrHist WHERE Ln=3 AND Text='YORK'", "3|York"},
        {"purchase order on a ticket", {}, "UPDATE [SO] SET [Custom] = 'PO 12' WHERE [SoNo] = 1", "1", {}, "SELECT Custom FROM So WHERE SoNo = 1", "PO 12"},
        {"supplier balance", {}, "SELECT Bal, Upd FROM Suppliers WHERE SupplierRef ='s1'", "5|NULL"},
        {"mark an order paid", {}, "UPDATE so SET Paid=1, PaidAmt = 12.5, PmtStatus=25 WHERE sono = 1", "1", {}, "SELECT Paid, PaidAmt, PmtStatus FROM So WHERE SoNo = 1", "True|12.5|25"},
        {"placeholder reference holding #", {"INSERT INTO Customers (CuRef) VALUES ('#NewRef#')"}, "SELECT CustomersNo, CuRef, Created FROM Customers WHERE CuRef='#NewRef#' ORDER By CustomersNo", "#NewRef#", "CuRef"},
        {"Left of a column", {}, "SELECT * FROM Customers WHERE Left(BName, 2)='al' ORDER BY BName", "A1", "CuRef"},
        {"map pages", {}, "SELECT * FROM Pg WHERE 150 >= X0 AND 150 <= X1 AND 320 >= Y0 AND 320 <= (Y0 + (PgH * GridSz)) AND "
                          "Instr('LS,HX', Area)",
         "LS",
         "Area"},
        {"tickets at a status", {}, "SELECT SoNo, DAdr, DDate, Exch FROM SO WHERE Status = 15", "1|b street|05/03/2024|0"},
        {"waste lines by line", {}, "SELECT * FROM So_Waste WHERE SoNo = 1 ORDER By LineNo", "1;2", "LineNo"},
        {"UCase against upper text", {}, "SELECT * FROM PrevAddr WHERE UCase(AddressLn1) = 'HIGH ST' ORDER BY PostCode", "A1;B2", "CuRef"},
        {"customer's tickets newest date first", {}, "SELECT * FROM So WHERE CuRef = 'A1' AND SoNo <> 3 ORDER BY Date DESC", "2;1", "SoNo"},
        {"exchange candidates", {}, "SELECT So.*, Types.Desc FROM So INNER JOIN Types ON So.TypesNo = Types.TypesNo WHERE SoNo <> 4 AND "
                                    "Active > 0 AND Status = 15 AND DPC NOT LIKE ''",
         "1|8",
         "SoNo,Desc"},
        {"form settings", {}, "SELECT * FROM FS WHERE Form='frmSO' ORDER BY Control", "txtA;txtB", "Control"},
        {"distinct waste codes", {}, "SELECT DISTINCT EEC FROM WasteTxfr ORDER BY EEC", "170101;170201"},

        // ---- printing
        {"delivery columns", {}, "SELECT DContact, DName, DPc, DA2Z, DAdr, DTel, DMob, DFax, DEmail FROM So WHERE SoNo = 4", "NULL|NULL|YO1 2BB|NULL|D Lane|NULL|NULL|NULL|NULL"},
        {"sums with aliases", {}, "SELECT sum(net) as nett, sum(vatamt) as vat, sum(net + vatamt) as gross FROM SOItems WHERE SoNo = 1", "110|22|132"},
        {"merge fields in order", {}, "SELECT * FROM MM_Fields WHERE DispOrd > 0 ORDER BY DispOrd", "One;Two", "Name"},
        {"printer drivers with a name", {}, "SELECT * FROM DOS_Prn WHERE F_Name <> '' AND NOT F_Name is Null ORDER BY F_Name", "Canon;Epson", "F_Name"},
        {"waste search built from words", {}, "SELECT * FROM WasteList WHERE  left(WRef, 2)=\"20\" AND Instr(Desc, \"WOOD\")", "3", "ID"},
        {"empty a station's note table", {}, "DELETE * FROM dn_PC01", "1"},

        // ---- despatch: the station's work table
        {"work table from the orders", {}, dm, "4", {}, "SELECT SoNo FROM DM_PC01 ORDER BY SoNo", "1;3;4;5"},
        {"collections added to the work table", {dm, dmD}, dmIns, "1", {}, "SELECT SoNo FROM DM_PC01 ORDER BY SoNo", "1;2;3;4;5"},
        {"collections marked", {dm, dmD, dmIns}, dmC, "1", {}, "SELECT SoNo, BPcFind, DDate FROM DM_PC01 WHERE BPcFind = 'C'", "2|C|20/03/2024"},
        {"deliveries due", {dm, dmD, dmIns, dmC}, "SELECT * FROM DM_PC01 WHERE [BPcFind] = 'D' AND [Status] <= 10 AND CDate(IIF([DDate] = '' or [DDate] Is "
                                                  "Null, [Date], [DDate])) <= #03/01/2024# AND ([DDate] <> '' AND NOT [DDate] Is Null) ORDER BY "
                                                  "CDate([DDate]), [SoNo]",
         "4",
         "SoNo"},
        {"collections requested", {dm, dmD, dmIns, dmC}, "SELECT * FROM DM_PC01 WHERE [BPcFind] = 'C' AND [Status] <= 20 AND [ColReq] > 1 ORDER BY (99 - "
                                                         "[ColReq]), CDate([DDate]), [SoNo]",
         "2",
         "SoNo"},
        {"collections due", {dm, dmD, dmIns, dmC}, "SELECT * FROM DM_PC01 WHERE [BPcFind] = 'C' AND [Status] <= 20 AND IIF([ColReq] is null, 0, [ColReq]) < 3 "
                                                   "AND CDate(IIF([CDate] = '' or [CDate] Is Null, '02/03/2024', [CDate])) <= #03/31/2024# ORDER BY "
                                                   "[ColReq], CDate([CDate]), [SoNo]",
         "2",
         "SoNo"},
        {"dated work rows by date", {dm, dmD, dmIns, dmC}, "SELECT * FROM DM_PC01 WHERE [Active] = 0 AND ([DDate] <> '' AND NOT [DDate] Is Null) ORDER BY "
                                                           "CDate([DDate]), [SoNo]",
         "4;1;2",
         "SoNo"},
        {"work rows by date text, Nulls first", {dm, dmD, dmIns, dmC}, "SELECT * FROM DM_PC01 WHERE [Active] = 0 ORDER BY [DDate], [SoNo]", "3;5;1;4;2", "SoNo"},
        {"lorries on the road by registration", {}, "SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY Reg", "1;2", "LorriesNo"},
        {"diary over comma joins", {}, "Select SoNo, Active, BName, DPc, DA2Z, DDist, DLorry, SmLorry, CLorry, Paid, Status, So.TypesNo, [Desc], "
                                       "DDate, CDate, DLorry, CLorry, So.OnRoad, Lorries.Reg AS DelReg, Lorries2.Reg AS ColReg FROM So, Types, "
                                       "Lorries, Lorries2 WHERE Active > -1 AND Status <> 25 AND So.TypesNo = Types.TypesNo AND "
                                       "So.DLorry=Lorries.LorriesNo AND So.CLorry=Lorries2.LorriesNo",
         "1|8||AB12 CDE|;2|12|20/03/2024||XY99 ZZZ;4|4||XY99 ZZZ|",
         "SoNo,Desc,CDate,DelReg,ColReg",
         {},
         {},
         true},
        {"skips out with every name", {}, "Select So.*, [Types.Desc] as SkipRef, Description, Cost, InYard, Types.OnRoad AS TyOnRd, Types.OffRoad AS "
                                          "TyOffRd, Lorries.Reg AS DelReg, Lorries2.Reg AS ColReg, PmtTypes.Desc as PaidDesc FROM So, Types, "
                                          "Lorries, Lorries2, PmtTypes WHERE Active > -1 AND So.TypesNo = Types.TypesNo AND "
                                          "So.DLorry=Lorries.LorriesNo AND So.CLorry=Lorries2.LorriesNo AND So.PmtTypesNo=PmtTypes.PmtTypesNo "
                                          "ORDER BY SoNo",
         "1|8|100|3|2|0;2|12|150|1|1|1;3|8|100|3|2|0;4|4|80|0|0|0",
         "SoNo,SkipRef,Cost,InYard,TyOnRd,TyOffRd"},
        {"diary work table from a template in the company file", {"misc:DROP TABLE DD_PC01"}, "misc:SELECT * INTO DD_PC01 FROM DiaryTmp IN '%CV%' WHERE RecNo =-1", "0", {}, "misc:SELECT Count(*) FROM DD_PC01", "0"},
        {"types from the company file by number", {}, "misc:SELECT * FROM Types IN '%CV%' ORDER BY VAL(Desc)", "4;8;12", "Desc"},
        {"distinct day column", {}, "misc:SELECT DISTINCT Day FROM DD_PC01 WHERE Day > -100 ORDER BY Day", "-1;3"},
        {"diary rows by type and day", {}, "misc:SELECT * FROM DD_PC01 ORDER BY SkipType, Day", "2;3;4;1", "RecNo"},
        {"driver's day: deliveries", {}, deliveries, "1|05/03/2024|AB12 CDE|Bob|8", "SoNo,Expr1,Reg,Name,Desc"},
        {"driver's day: collections", {}, collections, "3|01/03/2024|AB12 CDE;2|20/03/2024|XY99 ZZZ", "SoNo,Expr1,Reg"},
        {"driver's day: empty the report table", {}, "misc:DELETE * FROM R_DrvDay", "1"},
        {"skips out report into the misc file", {}, solInto, "1", {}, "misc:SELECT SoNo, TypesDesc, DaysOut FROM SOL_RPT", "1|8 yard skip|" + DaysAgo("05/03/2024")},
        {"skips out report added to", {solInto}, "INSERT INTO SOL_RPT (SoNo, CuRef, BTel, BMob, DContact, DName, DAdr, DPC, DTel, DMob, DDate, Exch, "
                                                 "TypesNo, TypesDesc, DaysOut) IN '%MISC%' SELECT SoNo, CuRef, BTel, BMob, DContact, DName, DAdr, DPc, "
                                                 "DTel, DMob, DDate, Exch, so.TypesNo, Types.Description, DateDiff('d', CDate(DDate), Date()) FROM so "
                                                 "INNER JOIN Types ON so.TypesNo = Types.TypesNo WHERE Status = 15 ORDER BY SoNo",
         "1",
         {},
         "misc:SELECT Count(*) FROM SOL_RPT",
         "2"},
        {"index on the report table", {solInto}, "misc:CREATE INDEX TypesNo ON SOL_RPT (TypesNo);", "0", {}, "misc:SELECT SoNo FROM SOL_RPT WHERE TypesNo = 1", "1"},

        // ---- orders, weighbridge
        {"tariff's waste through a join", {}, "SELECT TippChrg.ID, WasteList.WRef, WasteList.HAZ, WasteList.DESC FROM TippChrg  INNER JOIN WasteList ON "
                                              "TippChrg.EEC = WasteList.WRef WHERE ((TippChrg.ID)=1)",
         "1|170201|N|Wood"},
        {"audit rows of a ticket", {}, "SELECT * FROM WAudit WHERE ID =0 ORDER BY ID", "new", "Note"},
        {"purchase order batch, blanks only", {}, "SELECT [Custom], [SoNo], [Date], [DPc], [DAdr] FROM [SO] WHERE CuRef = 'A1' And [Date] Between "
                                                  "#02/01/2024# And #03/31/2024# AND ([Custom] = '' OR [Custom] Is Null) ORDER BY [DPc], [DAdr], [SoNo]",
         "2;1",
         "SoNo"},
        {"list of deliveries", {}, "SELECT SO.Status, SO.SoNo, SO.DAdr, SO.DPc, SO.DTel, SO.TypesNo, SO.SkipPr, SO.OnRoad, SO.DLorry, "
                                   "SO.CLorry FROM So WHERE (((SO.Status)<=15) AND ((CDate(IIf([ddate]='',[date],[ddate]))) Between "
                                   "#01/01/2024# And #03/31/2024#)) ORDER BY SoNo",
         "1;4",
         "SoNo"},
        {"list of both", {}, "SELECT SO.Status, SO.SoNo FROM So WHERE (((So.Status)=15) AND ((CDate(IIf([ddate]='',[date],[ddate]))) "
                             "Between #03/01/2024# And #03/31/2024#)) OR (((So.Status)=5) AND ((CDate(IIf([cdate]='',CDate(IIf("
                             "[ddate]='',[date],[ddate])),[cdate]))) Between #03/01/2024# And #03/31/2024#)) ORDER BY SoNo",
         "1",
         "SoNo"},
        {"range of tickets with a bare CDate column", {}, "SELECT SoNo, DDate, CDate, DLorry, CLorry, Status FROM So WHERE SoNo >= 1 AND SoNo <= 3 ORDER BY SoNo DESC", "3|NULL|NULL;2||20/03/2024;1|05/03/2024|", "SoNo,DDate,CDate"},
        {"new weighbridge ticket", {}, "SELECT * FROM Tipping WHERE ID = 0 ORDER BY CDate([Date])", ""},
        {"tickets from a date, text joined to empty", {}, "SELECT * FROM Tipping WHERE CDate(\"\" & [Date]) >= #02/15/2024# AND InOut='I' AND PartnerRef='a1' "
                                                          "ORDER BY ID",
         "3",
         "ID"},
        {"ticket list with a bare Date column", {}, "SELECT ID, Date FROM Tipping  WHERE InOut='O' ORDER BY ID", "2|15/02/2024"},
        {"weighbridge customers", {}, "SELECT CustomersNo, CuRef FROM Customers WHERE UseWB ORDER BY CuRef", "A1", "CuRef"},
        {"distinct lorries ignore case", {}, "SELECT DISTINCT LorryReg FROM Tip_History ORDER BY LorryReg", "AB12;XY99"},
        {"tariffs by reference", {}, "SELECT ID, Ref FROM TippChrg ORDER BY Ref", "2|ASB;1|GEN"},
        {"delete a ticket's lines", {}, "DELETE * FROM SOItems WHERE SONO = 1", "2"},

        // ---- weighbridge reports, invoicing
        {"hazard list by a bracketed No", {}, "SELECT * FROM EA_Hazard ORDER BY [No]", "H1;H2", "Desc"},
        {"licence of a site", {}, "SELECT LicenseNo FROM DisposalSites WHERE DisposalSite = 'tip a'", "L-1"},
        {"distinct registrations", {}, "SELECT DISTINCT RegFind, RegNo FROM Tipping ORDER BY RegFind", "AB12CDE|AB12 CDE;XY99ZZZ|XY99 ZZZ"},
        {"tickets into the misc file", {}, "SELECT * INTO R_Tipp IN '%MISC%' FROM Tipping  WHERE CDate([Date]) >= #02/01/2024# AND "
                                           "CDate([Date]) <= #02/29/2024# AND [InOut]='I'",
         "2",
         {},
         "misc:SELECT ID FROM R_Tipp ORDER BY ID",
         "1;3"},
        {"a table copied into the misc file under its own name", {}, "SELECT * INTO TipSum IN '%MISC%' FROM TipSum WHERE CDate([Date]) >= #02/01/2024# AND CDate([Date]) <= "
                                                                     "#02/29/2024#",
         "1",
         {},
         "misc:SELECT Weight FROM TipSum",
         "1"},
        {"return rows in date order", {"SELECT * INTO R_EAWR IN '%MISC%' FROM Tipping  WHERE InOut = 'I'"}, "misc:SELECT * FROM R_EAWR ORDER BY [Date]", "1;4;3", "ID"},
        {"last invoice number", {}, "SELECT TOP 1 InvoiceNumber FROM Inv_Hdr ORDER BY InvoiceNumber DESC", "2"},
        {"account customers", {}, "SELECT CustomersNo, CuRef FROM Customers WHERE Account ORDER BY CuRef", "A1;H_C3", "CuRef"},
        {"orders to invoice", {}, "SELECT So.SoNo, IIf(So.DDate='' Or So.DDate Is Null,So.Date,CDate(So.DDate)) AS DelDate,So.BName,So.BAdr,"
                                  "So.BPc,So.DAdr, So.DPC, So.TypesNo, So.InvNo, So.InvDate, Customers.CustomersNo, Customers.CuRef, "
                                  "Customers.AcCustRef FROM So INNER JOIN Customers ON So.CuRef = Customers.CuRef WHERE (So.InvNo=0 Or "
                                  "So.InvNo Is Null) AND NOT Paid  AND  ((IIf(So.DDate='' Or So.DDate Is Null, So.Date, CDate(So.DDate)))"
                                  "BETWEEN #02/01/2024# AND #03/31/2024#) AND Customers.Account ORDER BY Customers.CuRef, So.SoNo",
         "1|05/03/2024|ALPHA",
         "SoNo,DelDate,AcCustRef"},
        {"house orders to invoice", {}, "SELECT So.SoNo FROM So INNER JOIN Customers ON So.CuRef = Customers.CuRef WHERE (So.InvNo=0 Or "
                                        "So.InvNo Is Null) AND  ((IIf(So.DDate='' Or So.DDate Is Null, So.Date, CDate(So.DDate)))"
                                        "BETWEEN #01/01/2024# AND #03/31/2024#) AND NOT Customers.Account ORDER BY Customers.CuRef, So.SoNo",
         "3;4"},
        {"a date expression copied into a table stays a date", {}, "SELECT So.SoNo, IIf(So.DDate='' Or So.DDate Is Null,So.Date,CDate(So.DDate)) AS DelDate, CDate(DDate) AS D "
                                                                   "INTO R_Dates FROM So WHERE SoNo = 1",
         "1",
         {},
         "SELECT DelDate, D FROM R_Dates",
         "05/03/2024|05/03/2024"},
        {"uninvoiced orders of a period", {}, "SELECT * FROM So WHERE (InvNo = 0 OR InvNo Is Null) AND IIF(DDate = '' OR DDate Is Null, CDate([Date]), "
                                              "CDate(DDate)) BETWEEN #02/01/2024# AND #03/31/2024# ORDER BY SoNo",
         "1;3",
         "SoNo"},
        {"invoice with its customer", {}, "SELECT Inv_Hdr.InvoiceNumber, Inv_Hdr.InvoiceDate, Customers.BName, Inv_Hdr.ACRef, Customers.CustomerRef "
                                          "FROM Inv_Hdr INNER JOIN Customers ON Inv_Hdr.ACRef = Customers.CuRef WHERE InvoiceNumber =1",
         "1|29/02/2024|Alpha Ltd|A1|A1"},
        {"orders of an invoice", {}, "Select SoNo, InvNo, InvDate, OldInvNo, OldInvDate FROM SO WHERE InvNo = 5", "2|5|NULL|0|NULL"},
        {"delete an invoice's lines", {}, "DELETE FROM Inv_Items WHERE InvoiceNumber = 2", "1"},
        {"monthly invoicing over a left outer join", {}, "SELECT So.*, Customers.Account FROM [so] LEFT OUTER JOIN Customers ON customers.CuRef = so.CuRef WHERE "
                                                         "So.Date Between #02/01/2024# AND #03/31/2024# AND So.CuRef = 'a1'  AND SO.Active > 0 AND "
                                                         "Customers.Account = True ORDER BY So.[CuRef], So.[DPc], LCase(So.DAdr), So.SoNo",
         "2|True;1|True",
         "SoNo,Account"},
        {"monthly invoicing, unpaid", {}, "SELECT So.*, Customers.Account FROM [so] LEFT OUTER JOIN Customers ON customers.CuRef = so.CuRef WHERE "
                                          "So.Date Between #02/01/2024# AND #03/31/2024# AND NOT So.Paid  AND SO.Active > 0 AND "
                                          "Customers.Account = True ORDER BY So.[CuRef], So.[DPc], LCase(So.DAdr), So.SoNo",
         "1",
         "SoNo"},
        {"order marked invoiced", {}, "UPDATE [so] SET [InvNo] = 7, [InvDate] = '05/03/2024' WHERE [SoNo] = 1", "1", {}, "SELECT InvNo, InvDate FROM So WHERE SoNo = 1", "7|05/03/2024"},
        {"empty invoice recordset", {}, "SELECT * FROM Inv_Hdr WHERE InvoiceNumber = -1", ""},

        // ---- accounts, maintenance
        {"latest unpaid invoice date", {}, "SELECT TOP 1 InvoiceDate FROM Inv_Hdr WHERE NOT Paid ORDER BY CDate(InvoiceDate) DESC", "29/02/2024"},
        {"invoices to pay with counted tickets", {}, "SELECT ih.InvoiceNumber, ih.InvoiceDate, ih.ACRef, (SELECT DISTINCT COUNT(ii.SoNo) FROM Inv_Items ii WHERE "
                                                     "ii.InvoiceNumber = ih.InvoiceNumber) AS Tickets,        ih.Address1, ih.Address2, (SELECT "
                                                     "Round(SUM((ii.Amount + ii.VAT) - ii.AmtPaid), 2) FROM Inv_Items ii WHERE ii.InvoiceNumber = "
                                                     "ih.InvoiceNumber) AS Amount, ih.Printed,        ih.Exported, ih.Paid, ih.PaidDate FROM Inv_Hdr ih WHERE "
                                                     "CDate(ih.InvoiceDate) Between #15/02/2024# AND #03/31/2024# ORDER BY ih.InvoiceNumber, "
                                                     "CDate(ih.InvoiceDate)",
         "1|2|120.12|False;2|1|0|True",
         "InvoiceNumber,Tickets,Amount,Paid"},
        {"distinct tickets of an invoice", {}, "SELECT DISTINCT InvoiceNumber, SoNo FROM Inv_items ii WHERE InvoiceNumber = 1", "1|1"},
        {"order total", {}, "SELECT SUM(Net + VatAmt) as Amount FROM SOItems WHERE sono = 1", "132"},
        {"invoice paid", {}, "UPDATE Inv_hdr SET Paid=1, PaidDate = '06/03/2024' WHERE InvoiceNumber = 1", "1", {}, "SELECT Paid, PaidDate FROM Inv_Hdr WHERE InvoiceNumber = 1", "True|06/03/2024"},
        {"distinct account references", {}, "SELECT DISTINCT SageACRef FROM Inv_Hdr ORDER BY SageACRef", "ALPHA;HOUSE"},
        {"invoice lines with their headers", {}, "SELECT Inv_Hdr.InvoiceNumber, Inv_Hdr.InvoiceDate, Inv_Hdr.SageACRef, Inv_Hdr.Status, Inv_Hdr.Printed, "
                                                 "Inv_Hdr.Exported, Inv_Items.Date, Inv_Items.Amount, Inv_Items.Skip, Inv_Items.Address, Inv_Items.SoNo "
                                                 "FROM Inv_Hdr INNER JOIN Inv_Items ON Inv_Hdr.InvoiceNumber = Inv_Items.InvoiceNumber  WHERE "
                                                 "Inv_Hdr.InvoiceNumber >= 1 AND Inv_Hdr.Status < 25 AND SageACRef <> 'HOUSE' AND CDate(InvoiceDate) >= "
                                                 "#02/01/2024# ORDER BY Inv_Hdr.InvoiceNumber, Inv_Items.SoNo",
         "1|01/03/2024|100;1|01/03/2024|0.125",
         "InvoiceNumber,Date,Amount"},
        {"invoice print range", {}, "SELECT InvoiceNumber, InvoiceDate FROM Inv_Hdr WHERE SageACRef <> 'HOUSE'  AND NOT Printed ORDER BY "
                                    "InvoiceNumber",
         "1|29/02/2024"},
        {"count of invoices in a period", {}, "SELECT COUNT(InvoiceNumber) as Records FROM Inv_Hdr WHERE CDate([InvoiceDate]) >= #02/01/2024# AND "
                                              "CDate([InvoiceDate]) <= #02/29/2024#",
         "1"},
        {"invoice list into the misc file", {}, "SELECT Inv_Hdr.InvoiceNumber, Inv_Hdr.InvoiceDate AS InvDate, Inv_Hdr.ACRef, Customers.BName, (select "
                                                "round(sum(Amount + VAT), 2) FROM Inv_items WHERE InvoiceNumber = Inv_hdr.InvoiceNumber) AS Total, "
                                                "Inv_Hdr.CompLink INTO InvList IN '%MISC%' FROM Inv_Hdr INNER JOIN Customers ON Inv_Hdr.ACRef = "
                                                "Customers.CuRef WHERE CDate([InvoiceDate]) >= #02/01/2024# AND CDate([InvoiceDate]) <= #03/31/2024# "
                                                "ORDER BY Inv_Hdr.InvoiceNumber DESC",
         "2",
         {},
         "misc:SELECT InvoiceNumber, InvDate, BName, Total FROM InvList",
         "2|05/03/2024|Beta|60;1|29/02/2024|Alpha Ltd|120.12"},
        {"diary copy with a link column", {}, diary, "1", {}, "SELECT SoNo, DBLink FROM R_Diary ORDER BY SoNo", "1|0"},
        {"diary copy joined to types", {diary}, "SELECT Types.Desc, R_Diary.* FROM (R_Diary INNER JOIN Types ON R_Diary.TypesNo = Types.TypesNo) ORDER BY "
                                                "R_Diary.SoNo",
         "8|1",
         "Desc,SoNo"},
        {"diary copy linked", {diary, "INSERT INTO R_Diary SELECT *, 0 AS DBLink FROM So WHERE SoNo = 2"}, "UPDATE R_Diary SET DBLink = 1", "2", {}, "SELECT SoNo FROM R_Diary ORDER BY BTelFind, DDate, SoNo", "2;1"},
        {"weekly balances", {}, "SELECT [SoNo], [CuRef], [Date], [DAdr], [DPc], [TypesNo], [Paid] FROM SO WHERE [Date] Between "
                                "#02/01/2024# And #03/31/2024# AND [CuRef] >= 'A' AND [CuRef] <= 'b2' and NOT [Paid] ORDER BY [Date]",
         "1;3",
         "SoNo"},
        {"payment types in use", {"UPDATE PmtTypes SET [Desc] = 'Unused' WHERE PmtTypesNo > 2"}, "SELECT * FROM PmtTypes WHERE [desc] <> 'unused' ORDER BY PmtTypesNo", "1;2", "PmtTypesNo"},
        {"VAT report orders", {}, "SELECT * FROM [so] WHERE [Date] Between #02/01/2024# AND #03/31/2024# AND [Paid] = False ORDER BY [SoNo]", "1;3", "SoNo"},
        {"VAT report lines", {}, "SELECT * FROM [SOItems] WHERE [SoNo] = 2", "50", "Net"},
        {"empty the VAT report", {}, "misc:DELETE * FROM rptVATReport", "1"},
        {"orders not settled", {}, "SELECT * FROM So WHERE CuRef = 'B2' AND (PmtStatus <> 25 AND PmtStatus <> 10 AND PmtStatus <> 20)", "3", "SoNo"},
        {"previous address by line", {}, "SELECT * FROM PrevAddr WHERE CuRef = 'A1' AND UCase(AddressLn1) = 'HIGH ST'", "LS1 1AA", "PostCode"},
        {"delete customers without an address", {}, "DELETE * FROM Customers WHERE BAdr = '' OR BAdr Is Null", "1", {}, "SELECT CuRef FROM Customers ORDER BY CuRef", "A1;H_C3"},
        {"house orders by reference prefix", {}, "SELECT * FROM So WHERE Left(CustRef, 2) = 'H_' AND BAdr <> '' ORDER BY SoNo", "1;4", "SoNo"},
        {"orders without a customer reference", {}, "SELECT * FROM So WHERE CustRef = '' OR CustRef Is Null ORDER BY SoNo", "2;3;5", "SoNo"},
        {"customers by their other reference", {}, "SELECT * FROM Customers ORDER BY CustomerRef", "A1;B2;H_C3", "CuRef"},
        {"house customer by UCase", {}, "SELECT * FROM Customers WHERE UCase(BAdr) = 'LOW RD'", "H_C3", "CuRef"},
        {"reference renamed on invoices", {}, "UPDATE Inv_Hdr SET Inv_Hdr.ACRef = 'A9' WHERE (((Inv_Hdr.ACRef)='A1'))", "1", {}, "SELECT AcRef FROM Inv_Hdr ORDER BY InvoiceNumber", "A9;B2"},
        {"menu list copied under a name with an underscore", {}, "SELECT * INTO _MenuList_PC01 FROM _MenuList", "1", {}, "SELECT Caption FROM _MenuList_PC01", "File"},
        {"menu list copy dropped", {"SELECT * INTO _MenuList_PC01 FROM _MenuList"}, "DROP TABLE _MenuList_PC01", "0", {}, "SELECT Count(*) FROM _MenuList", "1"},
        {"menu list emptied", {}, "DELETE * FROM _MenuList", "1"},
        {"weekly balance table emptied", {}, "DELETE * FROM rptWeekCustBal", "1"},
    };
}

class SystemSql : public ::testing::TestWithParam<Case> {
protected:
    // One company with the rows above, made once; every case works on a copy of its files.
    // A stand-in table replaces the schema's table of that name, so the statements meet the
    // columns they name whatever the schema has grown since. A set-up failure fails every case
    // (a failed suite set-up would only skip them).
    static void SetUpTestSuite()
    {
        try {
            s_company = new testsupport::TempCompany(false);
            db::Database& cv = s_company->db();
            const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) "));
            for (const char* sql : kRows) {
                const QString text = QString::fromUtf8(sql);
                const QRegularExpressionMatch m = create.match(text);
                if (m.hasMatch() && cv.TableDefs().Contains(m.captured(1)))
                    cv.Execute(QStringLiteral("DROP TABLE [%1]").arg(m.captured(1)));
                cv.Execute(text);
            }
            s_company->closeDb();
            auto misc = db::Database::Open(s_company->miscPath());
            for (const char* sql : kMiscRows)
                misc->Execute(QString::fromUtf8(sql));
            misc->Close();
        } catch (const std::exception& e) {
            s_setupError = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_company;
        s_company = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_setupError.empty()) << s_setupError;
        ASSERT_TRUE(m_dir.isValid());
        m_cvPath = m_dir.filePath(QStringLiteral("cv.mdb"));
        m_miscPath = m_dir.filePath(QStringLiteral("cv_misc.mdb"));
        ASSERT_TRUE(QFile::copy(s_company->cvPath(), m_cvPath));
        ASSERT_TRUE(QFile::copy(s_company->miscPath(), m_miscPath));
        m_cv = db::Database::Open(m_cvPath);
        m_misc = db::Database::Open(m_miscPath);
    }

    // The connection a statement names ("misc:" prefix) and its text with the paths put in.
    std::pair<db::Database*, QString> target(QString sql)
    {
        db::Database* d = m_cv.get();
        if (sql.startsWith(QLatin1String("misc:"))) {
            d = m_misc.get();
            sql = sql.mid(5);
        }
        sql.replace(QLatin1String("%CV%"), m_cvPath).replace(QLatin1String("%MISC%"), m_miscPath);
        return {d, sql};
    }

    static bool IsSelect(const QString& sql)
    {
        return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
               !sql.contains(QLatin1String(" INTO "), Qt::CaseInsensitive);
    }

    static QString Render(db::Recordset& rs, const QString& columns, bool sorted)
    {
        QStringList rows;
        const QStringList names = columns.isEmpty() ? QStringList() : columns.split(QLatin1Char(','));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            auto cell = [](const vb::Variant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
            if (names.isEmpty()) {
                for (int i = 0; i < rs.Fields().Count(); ++i)
                    cells << cell(rs[i].Value());
            } else {
                for (const QString& n : names)
                    cells << cell(rs[n].Value());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        if (sorted)
            rows.sort();
        return rows.join(QLatin1Char(';'));
    }

    QString run(const QString& text, const QString& columns, bool sorted)
    {
        auto [d, sql] = target(text);
        if (IsSelect(sql)) {
            auto rs = d->OpenRecordset(sql);
            return Render(*rs, columns, sorted);
        }
        return QString::number(d->Execute(sql));
    }

    static testsupport::TempCompany* s_company;
    static inline std::string s_setupError;
    QTemporaryDir m_dir;
    QString m_cvPath, m_miscPath;
    std::shared_ptr<db::Database> m_cv, m_misc;
};

testsupport::TempCompany* SystemSql::s_company = nullptr;

TEST_P(SystemSql, RunsWithJetsAnswer)
{
    const Case& c = GetParam();
    try {
        for (const QString& p : c.prep)
            run(p, {}, false);
        EXPECT_EQ(run(c.sql, c.columns, c.unordered).toStdString(), c.expect.toStdString()) << c.sql.toStdString();
        if (!c.check.isEmpty()) {
            EXPECT_EQ(run(c.check, {}, false).toStdString(), c.checkExpect.toStdString()) << c.check.toStdString();
        }
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.what();
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Statements, SystemSql, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
