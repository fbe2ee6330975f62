/*
 * Tests how a company's databases are built from SQL scripts: splitting script text into
 * statements, creating cv.mdb, cv_misc.mdb and cv_update.mdb in a folder, and loading base and
 * demo rows. ScriptTables parses the scripts' own CREATE TABLE statements so the built tables can
 * be compared with what is declared. CvTables is a fixed list of the columns the system uses,
 * checked against the same build. The CompanyFolder fixture gives each test a fresh temporary
 * folder that QTemporaryDir removes afterwards, so every test runs CreateCompanyDatabases first
 * and then opens the files through db::Database. Further tests cover column types, counters and
 * defaults, folder handling, and how a failing script reports its error and cleans up.
 */
#include "schema/schema.h"

#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using db::Database;

// The tables of cv.mdb as its scripts (CvFiles()) declare them: each CREATE TABLE's columns, one a
// line, by the names written there.
std::map<QString, QStringList> ScriptTables()
{
    // Anchored at both ends, with dot matching newlines, so the whole multi-line column list is
    // captured. The greedy (.*) runs to the last closing parenthesis, so sizes such as TEXT(10)
    // stay inside. For example, "CREATE TABLE [SO] (\n SoNo COUNTER,\n Date TEXT(10)\n)" captures
    // "SO" and the two column lines. Static, so it is compiled only once.
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+\\[?(\\w+)\\]?\\s*\\((.*)\\)$"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    // Takes the first word of a line, bracketed or not, followed by whitespace. Lines that do not
    // start with a word character, such as a lone ")" or an empty line, do not match.
    static const QRegularExpression columnName(QStringLiteral("^\\[?(\\w+)\\]?\\s"));
    // std::map orders keys by case-sensitive QString comparison, so callers re-sort where order
    // matters.
    std::map<QString, QStringList> tables;
    // Covers only the cv.mdb scripts; statements other than CREATE TABLE are skipped below.
    for (const QString& script : schema::CvFiles())
        for (const QString& statement : schema::ReadStatements(script)) {
            const QRegularExpressionMatch table = createTable.match(statement);
            if (!table.hasMatch())
                continue;
            // operator[] creates the entry, so a table declared in two statements gets both column
            // lists appended in script order.
            QStringList& columns = tables[table.captured(1)];
            for (const QString& line : table.captured(2).split(QLatin1Char('\n'))) {
                // The appended space lets a bare column name with no type after it still match the
                // trailing \s.
                const QRegularExpressionMatch column = columnName.match(line.trimmed() + QLatin1Char(' '));
                if (column.hasMatch())
                    columns << column.captured(1);
            }
        }
    return tables;
}

// Tables of cv.mdb with every column the system reads or writes: a column added to a script
// need not be named here, one taken out that is named fails.
const std::map<QString, QStringList>& CvTables()
{
    // Built once, on first call, and returned by reference; the test checks it has as many tables
    // as the scripts declare.
    static const std::map<QString, QStringList> t = {
        {"Opts", {"Stn", "Form", "Opts"}},
        {"LOCK", {"iD"}},
        {"Connections", {"StnID"}},
        {"TFTD", {"ID", "F1"}},
        {"Sec", {"ID", "A"}},
        {"Modules", {"A", "B", "M", "K", "H"}},
        {"Comp", {"Company", "ShortName", "Address1", "Address2", "Address3", "Address4", "PostCode", "1LineAddr", "Notes1", "Notes2", "Notes3", "Telephone", "Fax", "Mobile", "CoRegNo", "VATRegNo", "DelBottomLine", "DelTerms", "ColBottomLine", "ColTerms", "InvFooter", "WTxfrID", "WMgmtPermit", "CompLink"}},
        {"VAT", {"VATNo", "VATCode", "VATRate"}},
        {"PmtTypes", {"PmtTypesNo", "Desc", "CompLink"}},
        {"Types", {"TypesNo", "Desc", "Description", "Cost", "CostB", "CostC", "InYard", "OnRoad", "OffRoad", "Stock", "HirePrd", "DelCol", "VATCode", "TippChrgID", "TippChrgRef", "UA", "AcNomCode", "AddTipChrg"}},
        {"Lorries", {"LorriesNo", "Reg", "In", "Name", "OffRoad", "CompLink"}},
        {"Lorries2", {"LorriesNo", "Reg", "In", "Name", "OffRoad", "CompLink"}},
        {"TareWeights", {"ID", "Ref", "Desc", "Lorry", "Weight"}},
        {"Prods", {"ID", "Desc", "Cost", "VATCd"}},
        {"WasteList", {"ID", "WRef", "Desc", "EEC", "Haz", "Notes1", "Notes2", "NoteID"}},
        {"WTS", {"ID", "WTSTNRef", "Description", "PrBand", "TxfrID"}},
        {"DisposalSites", {"ID", "DisposalSite", "LicenseNo"}},
        {"CBOHistory", {"cbo", "valu"}},
        {"Customers", {"CustomersNo", "CuRef", "CustomerRef", "AcType", "AcCustRef", "AcNomCode", "Account", "OnHold", "CreditLimit", "Bal", "PymType", "VATCode", "PrBand", "PriceBand", "UseWB", "PremiseLic", "Msg", "TxfrID", "LastSO", "Created", "Upd", "BContact", "BName", "BAdr", "BAdr1", "BAdr2", "BAdr3", "BPc", "BPcFind", "BTel", "BTelFind", "BMob", "BMobFind", "BFax", "BEmail", "BA2Z", "BDist", "BNotes", "DiffDel", "DDAdr", "DContact", "DName", "DAdr", "DAdr1", "DAdr2", "DAdr3", "DPc", "DTel", "DMob", "DFax", "DEmail", "DA2Z", "DDist", "SmLorry"}},
        {"Suppliers", {"SupplierNo", "SupplierRef", "Contact", "Name", "Adr", "Pc", "PcFind", "Tel", "TelFind", "Fax", "Mob", "MobFind", "CreditLimit", "Bal", "Msg", "TxfrID", "PrBand", "Created", "Upd"}},
        {"SO", {"SoNo", "Ty", "Date", "Active", "Cleared", "Created", "Updated", "CuRef", "BContact", "BName", "BAdr", "BPc", "BPcFind", "BA2Z", "BDist", "BTel", "BTelFind", "BFax", "BMob", "BMobFind", "BEmail", "PrBand", "DDAdr", "DContact", "DName", "DPc", "DA2Z", "DTel", "DFax", "DMob", "DEmail", "DAdr", "DDist", "DNotes", "CNotes", "Exch", "ExcSkipType", "TypesNo", "SkipSNo", "DisposalSite", "LicenseNo", "OnRoad", "OnRdPermit", "SmLorry", "DDate", "DTime", "DLorry", "CDate", "CTime", "CLorry", "ColReq", "TWRef", "TWDesc", "TWt", "Lwt", "Status", "PmtTypesNo", "Paid", "PaidDate", "PaidAmt", "PmtStatus", "Custom", "InvNo", "InvDate", "OldInvNo", "OldInvDate", "SkipPr", "CustomersNo", "CustRef", "C2BConfirmed", "PhoneIn", "PaidText"}},
        {"SOItems", {"id", "SoNo", "ItemNo", "Type", "Description", "Qty", "Net", "VATCd", "VATRate", "VATAmt"}},
        {"SO_Waste", {"SoNo", "LineNo", "Code", "Desc", "Per", "Wt", "Net", "VATCd", "VATRate", "VATAmt"}},
        {"PrevAddr", {"CuRef", "Contact", "Company", "AddressLn1", "AddressLn2", "AddressLn3", "PostCode", "Telephone", "Fax", "Mobile"}},
        {"AddrHist", {"Ln", "Text"}},
        {"FS", {"Form", "Control", "Value", "HelpText", "ToolTip"}},
        {"WasteTxfr", {"EEC"}},
        {"Inv_Hdr", {"InvoiceNumber", "InvoiceDate", "Address1", "Address2", "Address3", "Address4", "Address5", "PostCode", "ACRef", "SageACRef", "CompLink", "Custom", "SoNo", "Status", "Printed", "Exported", "Paid", "PaidDate"}},
        {"Inv_Items", {"InvoiceNumber", "ItemNo", "Date", "Skip", "SoNo", "Address", "Amount", "VAT", "Custom", "AmtPaid", "OldInvNo", "WriteOffBal"}},
        {"TippChrg", {"ID", "Ref", "EEC", "Desc", "Haz", "VCd", "VRate", "DChrg", "DVCd", "DVRate", "DDesc", "SARoundD", "SBRoundD", "SCRoundD", "SARoundU", "SBRoundU", "SCRoundU", "SAMinChrg", "SBMinChrg", "SCMinChrg", "SAWtIncr", "SBWtIncr", "SCWtIncr", "SAProRata", "SBProRata", "SCProRata", "SAMCWt", "SBMCWt", "SCMCWt"}},
        {"Tipping", {"ID", "Date", "Created", "Updated", "InOut", "PType", "PartnerRef", "PartnerDtl", "PremiseLicNo", "PremisePC", "RegNo", "RegFind", "CarrierRef", "CarrierDtl", "ConsignmentNo", "SM", "Location", "Comments", "MatCode", "MatDesc", "Haz", "Hazards", "PhysicalForm", "Disposal", "Units", "1stWeight", "2ndWeight", "NetWeight", "ChargeRef", "ChargeDesc", "TChrg", "DocDesc", "DChrg", "VATAmt", "Total", "DisposalSite", "SiteLicense", "CompLink", "LWAudit", "TWAudit", "InvNo", "ItemNo", "InvDate"}},
        {"WAudit", {"ID", "DateTime", "Type", "Weight", "Ticket"}},
        {"Tip_History", {"TR_ID", "CustRef", "LorryReg", "EWCCode", "SM", "1stWeight", "2ndWeight", "CarrierRef", "CarrierDtl", "Supplier", "PremiseLic", "ProdPC", "Consignment", "Location", "Hazards", "PhysicalForm", "Disposal", "TipChrg", "Count"}},
        {"SO_WBEntry", {"SoNo", "VReg", "Operator"}},
        {"EA_Hazard", {"No", "Code", "Description"}},
        {"EA_Physical", {"Code", "Description"}},
        {"EA_ModeOfDisposal", {"Code", "Description"}},
        {"DOS_Prn", {"ID", "S_Name", "F_Name", "ESCCodes"}},
        {"DiaryTmp", {"SkipType", "Day", "DelCount", "DelCountNL", "ColCount", "ColCountNL", "ColCountOR", "ColCountORNL", "DelDetails", "DelDetailsNL", "ColDetails", "ColDetailsNL", "ColDetailsOR", "ColDetailsORNL", "RecNo"}},
        {"MM_Fields", {"Field", "Ref", "Description", "TableName", "FieldName", "DataField", "Type", "Width", "DispOrd", "DefW", "DefFmt"}},
    };
    return t;
}

// Returns the sorted names of a database's tables, leaving out those starting with MSys in any
// case.
QStringList UserTables(Database& d)
{
    QStringList names;
    for (auto& td : d.TableDefs())
        if (!td->Name().startsWith("MSys", Qt::CaseInsensitive))
            names << td->Name();
    // Sorted case-insensitively so two lists compare equal regardless of how each source orders
    // names differing only in case.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Reads the first column of the first row as a long. It serves both COUNT(*) queries and
// single-value selects such as a VAT rate or a PmtTypesNo, so the query must return at least one
// row.
long Count(Database& d, const QString& sql)
{
    auto rs = d.OpenRecordset(sql);
    return rs->Fields()[0].toLong();
}

// Each test gets its own empty temporary folder; path() joins a file name onto it.
class CompanyFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& f) const { return QDir(dir.path()).filePath(f); }
};

// ---- script splitting ----

TEST(SplitStatements, CommentsLineEndsAndInnerSemicolons)
{
    // Covers CRLF and LF endings, whole comment lines (indented too), a trailing "--" after code
    // that must stay, a semicolon inside a quoted value, a lone ";" that yields nothing, and a
    // final statement with no terminator.
    const QString text =
        "-- heading\r\n"
        "CREATE TABLE A (\r\n"
        "  X TEXT(5) -- not a comment line, stays\r\n"
        ");\r\n"
        "   -- indented comment\n"
        "\n"
        "INSERT INTO A (X) VALUES ('a;b');   \n"
        ";\n"
        "INSERT INTO A (X) VALUES ('c')";
    const QStringList s = schema::SplitStatements(text);
    // On failure the message lists the statements found, separated by " | ".
    ASSERT_EQ(s.size(), 3) << s.join(" | ").toStdString();
    EXPECT_TRUE(s[0].startsWith("CREATE TABLE A ("));
    EXPECT_TRUE(s[0].endsWith(")"));
    EXPECT_TRUE(s[0].contains("-- not a comment line"));
    // Trailing spaces before the terminator are trimmed and the quoted "a;b" stays whole.
    EXPECT_EQ(s[1], "INSERT INTO A (X) VALUES ('a;b')");
    EXPECT_EQ(s[2], "INSERT INTO A (X) VALUES ('c')");
}

TEST(SplitStatements, EveryScriptReadsAndHoldsStatements)
{
    // Every script in the cv, base-data and demo-data lists must be readable and hold at least one
    // statement. Only the first misc file is checked.
    for (const QString& f : schema::CvFiles() + schema::BaseDataFiles() + schema::DemoDataFiles())
        EXPECT_FALSE(schema::ReadStatements(f).isEmpty()) << f.toStdString();
    EXPECT_FALSE(schema::ReadStatements(schema::MiscFiles().first()).isEmpty());
    // A resource path with no file behind it must throw db::DbError rather than return an empty
    // list.
    EXPECT_THROW(schema::ReadStatements(":/schema/none.sql"), db::DbError);
}

// ---- creating a company ----

TEST_F(CompanyFolder, CvHasEveryTableWithItsColumns)
{
    schema::CreateCompanyDatabases(dir.path());
    auto d = Database::Open(path("cv.mdb"));

    // Every table and column the scripts declare is made, each name keeping its case, and no other.
    const std::map<QString, QStringList> declared = ScriptTables();
    QStringList expected;
    for (const auto& [name, cols] : declared)
        expected << name;
    // Same case-insensitive order as UserTables, so the two lists are comparable.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(UserTables(*d), expected);
    for (const auto& [name, cols] : declared) {
        // Each declared table is fetched by its declared name.
        db::TableDef& td = d->TableDefs()[name];
        EXPECT_EQ(td.Name(), name) << "table name keeps its case";
        QStringList made;
        for (db::Field& f : td.Fields())
            made << f.Name();
        // Compared as whole lists, so order, count and case of the columns must all match the
        // script.
        EXPECT_EQ(made, cols) << name.toStdString() << ": columns in the script's order, names keeping their case";
    }

    // And among them the tables and columns the system reads or writes.
    for (const auto& [name, cols] : CvTables()) {
        // ASSERT stops here, because the lookups below need the table to exist.
        ASSERT_TRUE(declared.count(name)) << name.toStdString();
        db::TableDef& td = d->TableDefs()[name];
        for (const QString& c : cols) {
            // Find returns null when there is no such column, and the ASSERT stops the loop before
            // the dereference.
            db::Field* f = td.Fields().Find(c);
            ASSERT_NE(f, nullptr) << name.toStdString() << "." << c.toStdString();
            EXPECT_EQ(f->Name(), c) << "column name keeps its case";
        }
    }
    // Every CvTables name was shown to be declared above, so equal sizes mean the two sets of
    // tables are the same.
    EXPECT_EQ(CvTables().size(), declared.size());
}

TEST_F(CompanyFolder, ColumnTypesSizesCountersAndDefaults)
{
    schema::CreateCompanyDatabases(dir.path());
    auto d = Database::Open(path("cv.mdb"));
    // One expected column: its type, its size (checked only for text), and whether it is an
    // auto-increment counter.
    struct Case {
        const char* table;
        const char* column;
        int type;
        int size;
        bool counter;
    };
    // "So" is written differently from the declared "SO", so these lookups expect table names to
    // be found whatever their case.
    const Case cases[] = {
        {"So", "SoNo", db::dbLong, 4, true},
        {"So", "Created", db::dbDate, 8, false},
        {"So", "Date", db::dbText, 10, false},
        {"So", "CDate", db::dbText, 10, false},
        {"So", "Status", db::dbInteger, 2, false},
        {"So", "OnRoad", db::dbBoolean, 1, false},
        {"So", "DNotes", db::dbText, 225, false},
        {"So", "Custom", db::dbText, 15, false},
        {"So", "PaidAmt", db::dbDouble, 8, false},
        {"Customers", "CustomersNo", db::dbLong, 4, true},
        {"Customers", "BEmail", db::dbText, 60, false},
        {"Customers", "AcNomCode", db::dbText, 6, false},
        {"Customers", "Bal", db::dbDouble, 8, false},
        {"Comp", "DelTerms", db::dbMemo, 0, false},
        {"Comp", "1LineAddr", db::dbText, 255, false},
        {"Comp", "InvFooter", db::dbText, 250, false},
        {"Types", "Desc", db::dbText, 10, false},
        {"Types", "TypesNo", db::dbLong, 4, true},
        {"Lorries2", "LorriesNo", db::dbLong, 4, false},
        {"Modules", "A", db::dbInteger, 2, false},
        {"Modules", "H", db::dbBoolean, 1, false},
        {"TippChrg", "SARoundD", db::dbInteger, 2, false},
        {"TippChrg", "SAProRata", db::dbDouble, 8, false},
        {"Inv_Hdr", "InvoiceNumber", db::dbLong, 4, true},
        {"Inv_Items", "WriteOffBal", db::dbBoolean, 1, false},
        {"SOItems", "Description", db::dbText, 150, false},
        {"Inv_Items", "Skip", db::dbText, 150, false},
        {"Inv_Items", "Custom", db::dbText, 100, false},
        {"Sec", "ID", db::dbLong, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        db::Field& f = d->TableDefs()[c.table].Fields()[c.column];
        EXPECT_EQ(f.Type(), c.type);
        // Size is compared only for text columns; the sizes listed for other types are not
        // checked.
        if (c.type == db::dbText) {
            EXPECT_EQ(f.Size(), c.size);
        }
        // The counter flag is read from the dbAutoIncrField bit of the field's attributes.
        EXPECT_EQ((f.Attributes() & db::dbAutoIncrField) != 0, c.counter);
    }
    // A new customer takes the defaults the system relies on: Bal 0, flags No, texts Null.
    d->Execute("INSERT INTO Customers (CuRef) VALUES ('NEW1')");
    auto rs = d->OpenRecordset("SELECT * FROM Customers WHERE CuRef = 'NEW1'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_FALSE((*rs)["Bal"].isNull());
    EXPECT_EQ((*rs)["Bal"].toDouble(), 0.0);
    EXPECT_FALSE((*rs)["Account"].isNull());
    EXPECT_FALSE((*rs)["Account"].toBool());
    EXPECT_TRUE((*rs)["BName"].isNull());
    // The counter fills in CustomersNo even though the insert does not name it.
    EXPECT_GT((*rs)["CustomersNo"].toLong(), 0);
    // A free-text order's line holds its whole 150-character text, and so does the invoice line
    // that copies it.
    const QString freeText(150, QLatin1Char('x'));
    // Each target is "Table.Column", split on the dot into tc[0] and tc[1].
    for (const char* target : {"SOItems.Description", "Inv_Items.Skip"}) {
        SCOPED_TRACE(target);
        const QStringList tc = QString::fromLatin1(target).split(QLatin1Char('.'));
        // SELECT * opens the whole table, only so that AddNew can append a row to it.
        auto line = d->OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(tc[0]));
        line->AddNew();
        // Assigning and saving the full 150 characters must not throw, which shows the column's
        // width holds the text.
        EXPECT_NO_THROW({
            (*line)[tc[1]] = freeText;
            line->Update();
        });
    }
    // Line 1 of a waste list leaves Per empty.
    d->Execute("INSERT INTO So_Waste (SoNo, LineNo) VALUES (1, 1)");
    auto w = d->OpenRecordset("SELECT * FROM So_Waste");
    EXPECT_TRUE((*w)["Per"].isNull());
    EXPECT_EQ((*w)["Wt"].toLong(), 0);
}

TEST_F(CompanyFolder, BaseRowsWithoutDemoData)
{
    // Without the second argument no demo rows load, so only base-data rows are present.
    schema::CreateCompanyDatabases(dir.path());
    auto d = Database::Open(path("cv.mdb"));
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM VAT"), 10);
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM PmtTypes"), 10);
    // The base data leaves Customers and Types empty.
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Customers"), 0);
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Types"), 0);
    auto rs = d->OpenRecordset("SELECT * FROM Lorries");
    // The base data holds a single lorry, number 1 with an empty Reg, mirrored in Lorries2.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)["LorriesNo"].toLong(), 1);
    EXPECT_EQ((*rs)["Reg"].toString(), "");
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Lorries2 WHERE LorriesNo = 1"), 1);
    // The next lorry added gets number 2: the counter stands after the "no lorry" row.
    auto add = d->OpenRecordset("SELECT * FROM Lorries WHERE LorriesNo < 0");
    add->AddNew();
    (*add)["Reg"] = vb::Variant("AB12 CDE");
    // The counter value is visible straight after AddNew, before Update: the base row took 1, so
    // the next is 2.
    EXPECT_EQ((*add)["LorriesNo"].toLong(), 2);
    add->Update();
}

TEST_F(CompanyFolder, MiscAndUpdateFiles)
{
    // The demo flag is on, so cv.mdb holds rows; the update source must still be empty.
    schema::CreateCompanyDatabases(dir.path(), true);
    auto misc = Database::Open(path("cv_misc.mdb"));
    // The misc database holds exactly these two tables.
    EXPECT_EQ(UserTables(*misc), QStringList({"cn_template", "dn_template"}));

    // The update source has cv.mdb's tables and columns, and no rows.
    auto cv = Database::Open(path("cv.mdb"));
    auto up = Database::Open(path("cv_update.mdb"));
    // Same table names as cv.mdb, then, per table, the same column count and zero rows.
    EXPECT_EQ(UserTables(*up), UserTables(*cv));
    for (const QString& t : UserTables(*up)) {
        EXPECT_EQ(up->TableDefs()[t].Fields().Count(), cv->TableDefs()[t].Fields().Count()) << t.toStdString();
        // Brackets quote table names that would not parse bare.
        EXPECT_EQ(Count(*up, "SELECT COUNT(*) FROM [" + t + "]"), 0) << t.toStdString();
    }
}

TEST_F(CompanyFolder, DemoDataLoads)
{
    schema::CreateCompanyDatabases(dir.path(), true);
    auto d = Database::Open(path("cv.mdb"));

    auto comp = d->OpenRecordset("SELECT * FROM Comp");
    // The demo data holds exactly one company row.
    ASSERT_EQ(comp->RecordCount(), 1);
    EXPECT_EQ((*comp)["Company"].toString(), "Demo Skip Hire Ltd");
    EXPECT_EQ((*comp)["CompLink"].toLong(), 1);

    // Ordered by VATNo, so the codes must come back as T0 to T9 in that order.
    auto vat = d->OpenRecordset("SELECT * FROM VAT ORDER BY VATNo");
    QStringList codes;
    for (; !vat->Eof(); vat->MoveNext())
        codes << (*vat)["VATCode"].toString();
    EXPECT_EQ(codes, QStringList({"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"}));
    // Count returns the first value of the row, here the rate itself rather than a count.
    EXPECT_EQ(Count(*d, "SELECT VATRate FROM VAT WHERE VATCode = 'T1'"), 20);
    EXPECT_EQ(Count(*d, "SELECT VATRate FROM VAT WHERE VATCode = 'T5'"), 5);
    // Desc is bracketed because DESC is an SQL keyword.
    EXPECT_EQ(Count(*d, "SELECT PmtTypesNo FROM PmtTypes WHERE [Desc] = 'Cash'"), 1);

    // Skip stock agrees with a recount: nothing is out, so every skip is in the yard.
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM Types"), 6);
    // For each skip type, InYard + OnRoad + OffRoad must equal Stock.
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Types WHERE InYard + OnRoad + OffRoad <> Stock"), 0);
    // No demo description is longer than the 10 characters that Types.Desc allows.
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Types WHERE Len([Desc]) > 10"), 0);

    // Three lorries besides the number-1 row, and Lorries2 holds as many rows as Lorries.
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Lorries WHERE LorriesNo > 1"), 3);
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Lorries2"), Count(*d, "SELECT COUNT(*) FROM Lorries"));
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM Prods"), 10);
    // Ten rows whose highest ID is 9.
    EXPECT_EQ(Count(*d, "SELECT MAX(ID) FROM Prods"), 9);
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM TareWeights"), 2);
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM WTS"), 1);
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM DisposalSites"), 1);
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM Customers"), 3);
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM TFTD"), 1);

    // The waste-code search's own query shape finds wood under chapter 17.
    auto w = d->OpenRecordset("SELECT * FROM WasteList WHERE left(WRef, 2)=\"17\" AND Instr(Desc, \"wood\")");
    ASSERT_EQ(w->RecordCount(), 1);
    EXPECT_EQ((*w)["WRef"].toString(), "170201");
    // WHERE EEC treats the column as a truth value; at least 15 rows must have it set.
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM WasteList WHERE EEC"), 15);
    // Every waste code is six characters long, and exactly one row is marked hazardous.
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM WasteList WHERE Len(WRef) <> 6"), 0);
    EXPECT_EQ(Count(*d, "SELECT COUNT(*) FROM WasteList WHERE Haz = 'Y'"), 1);
}

TEST(CreateCompany, TwoFoldersAreIndependent)
{
    // Two separate folders, each built with demo data.
    QTemporaryDir a, b;
    schema::CreateCompanyDatabases(a.path(), true);
    schema::CreateCompanyDatabases(b.path(), true);
    auto da = Database::Open(QDir(a.path()).filePath("cv.mdb"));
    auto dbb = Database::Open(QDir(b.path()).filePath("cv.mdb"));
    // Execute returns the number of rows deleted, which must equal b's customer count, since both
    // folders loaded the same demo rows.
    EXPECT_EQ(da->Execute("DELETE * FROM Customers"), Count(*dbb, "SELECT COUNT(*) FROM Customers"));
    da->Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('PC01', 'ShowTFTD', 'True')");
    // Changes in a, both the deletes and the new Opts row, must not show in b.
    EXPECT_EQ(Count(*da, "SELECT COUNT(*) FROM Customers"), 0);
    EXPECT_GE(Count(*dbb, "SELECT COUNT(*) FROM Customers"), 3);
    EXPECT_EQ(Count(*dbb, "SELECT COUNT(*) FROM Opts WHERE Stn = 'PC01'"), 0);
}

TEST_F(CompanyFolder, MakesAMissingFolderAndRefusesToOverwrite)
{
    // Neither Companies nor Co1 exists yet; CreateCompanyDatabases must make the whole path.
    const QString folder = path("Companies/Co1");
    schema::CreateCompanyDatabases(folder, true);
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath("cv.mdb")));

    // A second run in the same folder must not touch the company there.
    EXPECT_THROW(schema::CreateCompanyDatabases(folder), db::DbError);
    auto d = Database::Open(QDir(folder).filePath("cv.mdb"));
    EXPECT_GE(Count(*d, "SELECT COUNT(*) FROM Customers"), 3);

    // Only cv_update.mdb there: still refused, and no cv.mdb made.
    const QString other = path("Co2");
    // A folder holding only an empty cv_update.mdb must also be refused.
    QDir().mkpath(other);
    QFile f(QDir(other).filePath("cv_update.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(schema::CreateCompanyDatabases(other), db::DbError);
    // The refusal comes before anything is written, so no cv.mdb appears.
    EXPECT_FALSE(QFileInfo::exists(QDir(other).filePath("cv.mdb")));
}

TEST_F(CompanyFolder, FailingStatementNamesScriptAndRemovesTheFile)
{
    // A script on disk rather than a resource. Its second statement uses a type that does not
    // exist, so the first statement succeeds and the second fails.
    const QString script = path("bad.sql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE Good (A LONG);\n-- next one is wrong\nCREATE TABLE Bad (A NOSUCHTYPE);\n");
    f.close();

    const QString target = path("x.mdb");
    try {
        // The target does not exist yet; a throw is expected, so reaching FAIL means the bad
        // statement went through.
        schema::CreateDatabase(target, {script});
        FAIL() << "a bad statement must fail";
    } catch (const db::DbError& e) {
        // The message gives the script's file name and the 1-based statement number; the comment
        // line between the statements is not counted.
        EXPECT_TRUE(e.message().startsWith("bad.sql, statement 2:")) << e.message().toStdString();
        // The error also carries the text of the failing statement.
        EXPECT_TRUE(e.sql().contains("NOSUCHTYPE"));
    }
    // The partly built database is removed after the failure, even though its first table had been
    // made.
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
