// The merge-field catalogue and the ticket-data template: what the rebuild makes of the live
// tables, the menu command with its question, and a rebuild that fails keeping what was there.
#include "core/subsystems.h"
#include "printing/catalogue.h"
#include "printing/install.h"
#include "printing_fixture.h"
#include "testsupport/errorlog.h"
#include "ui/scripted.h"

#include <QTemporaryDir>

using namespace printing;

class CatalogueTest : public PrintingTest {
protected:
    std::optional<MergeField> byDataField(const std::vector<MergeField>& fields, const QString& dataField)
    {
        for (const MergeField& f : fields)
            if (f.dataField == dataField)
                return f;
        return std::nullopt;
    }
    QStringList ticketColumns()
    {
        auto misc = db::Database::Open(co->miscPath());
        QStringList names;
        if (db::TableDef* td = misc->TableDefs().Find(QStringLiteral("str_ticketdata")))
            for (db::Field& f : td->Fields())
                names << f.Name();
        misc->Close();
        return names;
    }
};

// On a company on a server the template table is in its database: the rebuild makes it there.
using CatalogueBoth = testsupport::OnBothBackends<CatalogueTest>;
CV_BOTH_BACKENDS(CatalogueBoth);

TEST_P(CatalogueBoth, EntriesFollowTheLiveColumns)
{
    const auto fields = MergeFieldsFromSchema(db());
    struct Case {
        const char* dataField;
        const char* ref; // nullptr: no entry
        const char* type;
        int width;
        int defW;
    };
    const Case cases[] = {
        {"CU_CuRef", "CuCuRef", "Text", 10, 10},
        {"CU_AcNomCode", "CuAcNomCode", "Text", 10, 6}, // six characters: width at least 10
        {"CU_BContact", "CuBContact", "Text", 50, 50},
        {"CU_Account", "CuAccount", "Text", 10, 1}, // yes/no: text "Yes"/"No"
        {"CU_Bal", "CuBal", "Double", 10, 8},
        {"CU_CustomersNo", nullptr, "", 0, 0}, // a counter
        {"CU_BPcFind", nullptr, "", 0, 0}, // a search copy
        {"SO_SoNo", "SOSoNo", "Long", 10, 4}, // the order's counter is catalogued
        {"SO_Created", "SOCreated", "Date/Time", 10, 8},
        {"SO_BTelFind", nullptr, "", 0, 0},
        {"SOI_SoNo", "SOI_SoNo", "Long", 10, 4}, // SOSoNo is taken: reachable by its own name
        {"SOI_id", nullptr, "", 0, 0},
        {"SOI_Net", "SONet", "Double", 10, 8},
        {"SOW_Net", "SOW_Net", "Double", 10, 8},
        {"SOW_Code", "SOCode", "Text", 10, 10},
        {"LO_Reg", "LoReg", "Text", 20, 20},
        {"LO2_Reg", "LO2_Reg", "Text", 20, 20},
        {"LO_LorriesNo", nullptr, "", 0, 0},
        {"LO2_LorriesNo", "LoLorriesNo", "Long", 10, 4}, // the copy's number is no counter
        {"TI_ID", "TiID", "Long", 10, 4},
        {"TI_RegFind", nullptr, "", 0, 0},
        {"TY_Description", "TyDescription", "Text", 50, 50},
        {"PT_Desc", "PmDesc", "Text", 50, 50},
        {"CO_DelTerms", "CoDelTerms", "Memo", 255, 255},
        {"CO_1LineAddr", "Co1LineAddr", "Text", 255, 255},
    };
    for (const Case& c : cases) {
        const auto f = byDataField(fields, QString::fromLatin1(c.dataField));
        if (!c.ref) {
            EXPECT_FALSE(f) << c.dataField;
            continue;
        }
        ASSERT_TRUE(f) << c.dataField;
        EXPECT_EQ(f->ref, QString::fromLatin1(c.ref)) << c.dataField;
        EXPECT_EQ(f->type, QString::fromLatin1(c.type)) << c.dataField;
        EXPECT_EQ(f->width, c.width) << c.dataField;
        EXPECT_EQ(f->defW, c.defW) << c.dataField;
    }
    // Numbered in order, display orders in tens, the order totals last; every Ref and every
    // DataField unique.
    QSet<QString> refs, dataFields;
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].field, int(i + 1));
        EXPECT_EQ(fields[i].dispOrd, int(10 * (i + 1)));
        refs.insert(fields[i].ref.toUpper());
        dataFields.insert(fields[i].dataField.toUpper());
    }
    EXPECT_EQ(refs.size(), int(fields.size()));
    EXPECT_EQ(dataFields.size(), int(fields.size()));
    ASSERT_GE(fields.size(), 3u);
    const MergeField& last = fields.back();
    EXPECT_EQ(last.ref, QStringLiteral("SOOrderTotal"));
    EXPECT_EQ(last.description, QStringLiteral("Total Order Value"));
    EXPECT_EQ(last.width, 20);
    EXPECT_EQ(last.defW, 10);
    EXPECT_EQ(fields[fields.size() - 3].ref, QStringLiteral("SOOrderNet"));
    EXPECT_EQ(fields[fields.size() - 2].dataField, QStringLiteral("SO_OrderVAT"));
    EXPECT_EQ(byDataField(fields, QStringLiteral("TY_Desc"))->description, QStringLiteral("Type: Desc"));
}

TEST_P(CatalogueBoth, DescriptionsAndTableNamesDecide)
{
    db().TableDefs()[QStringLiteral("Customers")].Fields()[QStringLiteral("Msg")].SetDescription(QStringLiteral("Note [DNI]"));
    db().TableDefs()[QStringLiteral("Customers")].Fields()[QStringLiteral("Upd")].SetDescription(QStringLiteral("Changed [dni]"));
    db().TableDefs()[QStringLiteral("Customers")].Fields()[QStringLiteral("BName")].SetDescription(QStringLiteral("Billing name"));
    auto fields = MergeFieldsFromSchema(db());
    EXPECT_FALSE(byDataField(fields, QStringLiteral("CU_Msg")));
    EXPECT_EQ(byDataField(fields, QStringLiteral("CU_Upd"))->description, QStringLiteral("Cust: Changed [dni]"));
    EXPECT_EQ(byDataField(fields, QStringLiteral("CU_BName"))->description, QStringLiteral("Cust: Billing name"));

    // Tables stored under other letter cases or names take no part.
    QTemporaryDir dir;
    auto other = db::Database::Create(dir.filePath(QStringLiteral("x.mdb")));
    other->Execute(QStringLiteral("CREATE TABLE So (SoNo COUNTER PRIMARY KEY, CuRef TEXT(10))"));
    other->Execute(QStringLiteral("CREATE TABLE Tip_History (TR_ID LONG)"));
    other->Execute(QStringLiteral("CREATE TABLE Types (TypesNo COUNTER PRIMARY KEY, [Desc] TEXT(6))"));
    fields = MergeFieldsFromSchema(*other);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].dataField, QStringLiteral("TY_Desc"));
    EXPECT_EQ(fields[0].width, 10);
    EXPECT_EQ(fields[0].defW, 6);
    other->Close();
}

TEST_P(CatalogueBoth, TheMenuRebuildsTheCatalogueAndAsksAboutTheTemplateTable)
{
    printing::Install(core::Subsystems());
    auto run = core::Subsystems().FindCommand(QStringLiteral("mnuDEV_ReBMMF"));
    ASSERT_TRUE(run);
    const QStringList delivered = ticketColumns();
    const long entries = count(QStringLiteral("MM_Fields"));
    ASSERT_GT(entries, 200);

    // No: the catalogue is made again (the same entries), the template table stays.
    db().Execute(QStringLiteral("DELETE * FROM MM_Fields WHERE DataField = 'CU_BName'"));
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->Execute(QStringLiteral("ALTER TABLE str_ticketdata ADD COLUMN Extra TEXT(5)"));
        misc->Close();
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Do you want to create a new Mail Merge Template Table (str_ticketdata)?"), ui::vbNo,
                         QStringLiteral("Corvane"), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        modals.expectMsg(QStringLiteral("Finished"));
        run();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("MM_Fields")), entries);
    EXPECT_EQ(count(QStringLiteral("MM_Fields"), QStringLiteral("DataField = 'CU_BName' AND Ref = 'CuBName'")), 1);
    EXPECT_EQ(ticketColumns(), delivered + QStringList{QStringLiteral("Extra")});

    // Yes: the template table is made again from the catalogue.
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Do you want to create a new Mail Merge Template Table"), ui::vbYes);
        modals.expectMsg(QStringLiteral("Finished"));
        run();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(ticketColumns(), delivered);
    EXPECT_EQ(ticketColumns().size(), entries);
}

// The rebuild itself opens no box: its question goes to the caller's ask, once, and the answer
// decides whether the template table is made again (No keeps the changed one).
TEST_P(CatalogueBoth, TheRebuildAsksItsCallerAboutTheTemplateTable)
{
    const QStringList delivered = ticketColumns();
    const core::Notice question{QStringLiteral("Do you want to create a new Mail Merge Template Table (str_ticketdata)?"),
                                ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("Corvane")};
    const struct {
        int answer;
        QStringList columns;
    } cases[] = {
        {ui::vbNo, delivered + QStringList{QStringLiteral("Extra")}},
        {ui::vbYes, delivered},
    };
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->Execute(QStringLiteral("ALTER TABLE str_ticketdata ADD COLUMN Extra TEXT(5)"));
        misc->Close();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        int asked = 0;
        ui::ScriptedModals none;
        RebuildMergeCatalogue(db(), co->miscPath(), [&](const core::Notice& n) {
            ++asked;
            EXPECT_TRUE(n == question) << n.text.toStdString();
            return c.answer;
        });
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ticketColumns(), c.columns);
    }
}

TEST_P(CatalogueBoth, AFailedRebuildKeepsTheOldTemplateTable)
{
    const QStringList delivered = ticketColumns();
    // Two entries naming one column: the new table cannot be made.
    db().Execute(QStringLiteral("UPDATE MM_Fields SET DataField = 'CU_CuRef' WHERE DataField = 'CU_BName'"));
    auto misc = db::Database::Open(co->miscPath());
    EXPECT_THROW(BuildTicketDataTemplate(db(), *misc), db::DbError);
    misc->Close();
    EXPECT_EQ(ticketColumns(), delivered);

    // A catalogue write that fails part way (a column too narrow for the later entries) is
    // told and logged at the error boundary and leaves the catalogue as it was, and neither the
    // question nor "Finished" is shown.
    db().Execute(QStringLiteral("DROP TABLE MM_Fields"));
    db().Execute(QStringLiteral("CREATE TABLE MM_Fields ([Field] SHORT, Ref TEXT(64), Description TEXT(255), TableName TEXT(50), "
                                "FieldName TEXT(64), DataField TEXT(8), [Type] TEXT(20), Width LONG, DispOrd SHORT, DefW LONG, "
                                "DefFmt TEXT(20))"));
    db().Execute(QStringLiteral("INSERT INTO MM_Fields ([Field], Ref, DataField, DispOrd) VALUES (1, 'Old', 'OLD_X', 10)"));
    testsupport::ErrorLog log;
    ui::ScriptedModals modals;
    modals.expectMsg("Rebuild MM_Fields could not be completed:", ui::vbOK, "Corvane: Error", ui::vbCritical);
    RebuildMergeFields(db(), co->miscPath());
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(log.count("Rebuild MM_Fields"), 1) << log.text().toStdString();
    EXPECT_FALSE(modals.log().join(QLatin1Char(' ')).contains(QStringLiteral("Mail Merge")));
    EXPECT_EQ(count(QStringLiteral("MM_Fields")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Ref FROM MM_Fields")).toString(), QStringLiteral("Old"));
    EXPECT_EQ(ticketColumns(), delivered);
}
