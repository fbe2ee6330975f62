// Each maintenance screen with a Save button, opened on each kind of row the program stores and
// saved with nothing changed, leaves every table of the company as it was (a Null and "" being
// one value): rows added by the screen itself, by the other screens that write the same table,
// the demonstration company's rows, and rows written before their texts were filled.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/settings.h"
#include "customers/frmCust.h"
#include "customers/frmSupplier.h"
#include "db/db.h"
#include "freetext/ftorder.h"
#include "printing/frmPrnOptions.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWTxfr.h"
#include "refdata/frmWaste.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/frmButtons.h"
#include "sales/orderscreen.h"
#include "sales/pricing.h"
#include "sales/saveso.h"
#include "shell/frmCfg.h"
#include "shell/startup.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/frmTippChrg.h"
#include "officeday/tests/dbdump.h"
#include "officeday/tests/office.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using officeday::Difference;
using officeday::Dump;
using officeday::Nulls;
using testsupport::click;
using testsupport::leave;

namespace {

using Open = std::function<std::unique_ptr<QWidget>()>;
using Save = std::function<void(QWidget*)>;

class UnchangedScreens : public testsupport::CompanyTest {
protected:
    UnchangedScreens() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder(), QString());
        m_launch = sys::SetLaunchHook([](const sys::Launch&) { return true; }); // no browser opens
        // The settings as start-up loads them: the station is the computer's, as every save
        // that reloads them takes it.
        core::LoadSettings();
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_launch);
        CompanyTest::TearDown();
    }

    // The form opened on the row and saved with nothing changed leaves the company's files as
    // they were and shows no box. A first opening may add the settings rows it reads (with their
    // defaults), so the form is opened once before the files are read. A save that reloads the
    // settings reads the computer's station ID; the test's is kept.
    void expectSavedUnchanged(const Open& open, const Save& save, testsupport::TempCompany* company = nullptr)
    {
        testsupport::TempCompany& c = company ? *company : *co;
        const QString station = core::gStationID;
        {
            ui::ScriptedModals any;
            any.expectMsg(QString());
            open();
        }
        ui::ScriptedModals boxes;
        std::unique_ptr<QWidget> f = open();
        const QStringList cv = Dump(c.cvPath(), Nulls::AsEmpty), misc = Dump(c.miscPath(), Nulls::AsEmpty);
        save(f.get());
        f.reset();
        core::gStationID = station;
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_EQ(Difference(cv, Dump(c.cvPath(), Nulls::AsEmpty)), QString());
        EXPECT_EQ(Difference(misc, Dump(c.miscPath(), Nulls::AsEmpty)), QString());
    }

    // A row stamped some time ago, so that a save stamping it now shows.
    void stampedEarlier(const QString& table, const QString& where, const QStringList& columns)
    {
        for (const QString& c : columns)
            db().Execute(QStringLiteral("UPDATE %1 SET [%2] = '02/02/2024 14:05' WHERE %3 AND [%2] IS NOT NULL").arg(table, c, where));
    }

    sys::LaunchHook m_launch;
};

using UnchangedScreensBoth = testsupport::OnBothBackends<UnchangedScreens>;
CV_BOTH_BACKENDS(UnchangedScreensBoth);

// The program's company for a while: a second company the screens read and write.
class Pointed {
public:
    explicit Pointed(testsupport::TempCompany& c)
        : m_db(core::gDB), m_file(core::gDBFile), m_misc(core::gMiscDBFile), m_dir(core::gDataDir)
    {
        core::gDB = c.dbPtr();
        core::gDBFile = c.cvPath();
        core::gMiscDBFile = c.miscPath();
        core::gDataDir = c.folder();
        core::LoadSettings(); // as Select Company does
    }
    ~Pointed()
    {
        core::gDB = m_db;
        core::gDBFile = m_file;
        core::gMiscDBFile = m_misc;
        core::gDataDir = m_dir;
        core::LoadSettings();
    }

private:
    std::shared_ptr<db::Database> m_db;
    QString m_file, m_misc, m_dir;
};

// ---- Customers ------------------------------------------------------------------------------------

TEST_P(UnchangedScreensBoth, CustomersSavedUnchangedWriteNothing)
{
    // A customer typed into the Customers form and saved.
    auto byCustomersForm = [](const QString& ref, const std::function<void(customers::frmCust&)>& more) {
        customers::frmCust f;
        f.cboCustRef->setEditText(ref);
        leave(f.cboCustRef);
        ASSERT_TRUE(f.IsNewCustomer());
        f.txtBContact->setText(QStringLiteral("Jo Field"));
        f.txtBCompany->setText(QStringLiteral("Field Works"));
        f.txtBAdr1->setText(QStringLiteral("1 Field Lane"));
        f.txtBAdr3->setText(QStringLiteral("Kent"));
        f.txtBPc->setText(QStringLiteral("NB1 2FW"));
        leave(f.txtBPc);
        f.txtBTel->setText(QStringLiteral("01632 960 111"));
        f.txtBEmail->setText(QStringLiteral("jo@field.example"));
        if (more)
            more(f);
        ui::ScriptedModals none;
        click(&f, "cmdOkay");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    };
    byCustomersForm(QStringLiteral("FORM1"), nullptr);
    byCustomersForm(QStringLiteral("ACCT1"), [](customers::frmCust& f) {
        f.chkAccount->setChecked(true);
        f.txtCrdLmt->setText(QStringLiteral("2500"));
        f.cboPType->setCurrentIndex(f.cboPType->findText(QStringLiteral("Account")));
    });
    byCustomersForm(QStringLiteral("HOLD1"), [](customers::frmCust& f) {
        f.chkOnHold->setChecked(true);
        f.txtMsg->setText(QStringLiteral("Stop: unpaid since March"));
    });
    byCustomersForm(QStringLiteral("NULLS1"), nullptr);

    // A customer added by the order form's save.
    {
        sales::OrderScreen s;
        s.txtBCustRef = QStringLiteral("ORDER1");
        s.txtBContactName = QStringLiteral("Al Order");
        s.txtBCompany = QStringLiteral("Order Ltd");
        s.txtBPostCode = QStringLiteral("NB2 3OR");
        s.txtBAddress1 = QStringLiteral("2 Order Road");
        s.cboBAddress2 = QStringLiteral("Northbridge");
        s.txtBTelephone = QStringLiteral("01632 960 222");
        s.cboPrBand = QStringLiteral("A");
        s.cboSType = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' ORDER BY TypesNo").toString();
        s.cboStatus = 0;
        s.txtSDelDt = sales::DateOf(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        s.priceLines[0].code = QStringLiteral("S");
        s.priceLines[0].desc = QStringLiteral("Skip hire");
        s.priceLines[0].net = sales::AmountOf(QStringLiteral("100.00"));
        s.priceLines[0].vat = sales::AmountOf(QStringLiteral("20.00"));
        s.priceLines[0].total = sales::AmountOf(QStringLiteral("120.00"));
        s.txtPNTot = s.priceLines[0].net;
        s.txtPVTot = s.priceLines[0].vat;
        s.txtGTotal = s.priceLines[0].total;
        sales::OrderState st;
        ui::ScriptedModals none;
        EXPECT_GT(sales::SaveSO(db(), sales::LoadedOrderSettings(), s, st).ticket, 0);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    // A customer added by the free-text order form's save.
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = QStringLiteral("FREE1");
        s.txtBContactName = QStringLiteral("Fay Free");
        s.txtBCompany = QStringLiteral("Free Goods");
        s.txtBPostCode = QStringLiteral("NB3 4FG");
        s.txtBAddress1 = QStringLiteral("3 Free Street");
        s.cboBAddress2 = QStringLiteral("Northbridge");
        s.txtBTelephone = QStringLiteral("01632 960 333");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("60.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        freetext::FreeTextState st;
        ui::ScriptedModals none;
        EXPECT_GT(freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell).ticket, 0);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_EQ(count("Customers", "CuRef IN ('FORM1', 'ACCT1', 'HOLD1', 'NULLS1', 'ORDER1', 'FREE1')"), 6);
    ASSERT_EQ(count("Customers", "CuRef = 'ACCT1' AND Account <> 0"), 1);
    ASSERT_EQ(count("Customers", "CuRef = 'HOLD1' AND OnHold <> 0"), 1);
    // Rows written before their texts were filled: the form's row and the order form's.
    emptyTextsToNull("Customers", "CuRef = 'NULLS1'");
    db().Execute("UPDATE Customers SET BFax = NULL, BMob = NULL, DContact = NULL, DAdr = NULL, Msg = NULL, "
                 "CreditLimit = NULL, VATCode = NULL, PrBand = NULL WHERE CuRef = 'NULLS1'");
    db().Execute("INSERT INTO Customers (CuRef, Created) SELECT 'NULLS2', Created FROM Customers WHERE CuRef = 'ORDER1'");
    stampedEarlier("Customers", "1 = 1", {"Upd"});

    QStringList refs = {"FORM1", "ACCT1", "HOLD1", "NULLS1", "NULLS2", "ORDER1", "FREE1"};
    // The demonstration customers.
    for (auto rs = db().OpenRecordset("SELECT CuRef FROM Customers WHERE CuRef <> '' ORDER BY CuRef"); !rs->Eof(); rs->MoveNext())
        if (!refs.contains((*rs)[0].toString()))
            refs << (*rs)[0].toString();
    for (const QString& ref : refs) {
        SCOPED_TRACE(ref.toStdString());
        expectSavedUnchanged(
            [ref]() -> std::unique_ptr<QWidget> {
                auto f = std::make_unique<customers::frmCust>();
                f->cboCustRef->setEditText(ref);
                leave(f->cboCustRef);
                EXPECT_FALSE(f->IsNewCustomer());
                return f;
            },
            [](QWidget* f) {
                click(f, "cmdOkay");
                EXPECT_EQ(static_cast<customers::frmCust*>(f)->lblBNotice->text(), QStringLiteral("Saved!"));
            });
    }
}

// ---- Suppliers ------------------------------------------------------------------------------------

TEST_P(UnchangedScreensBoth, SuppliersSavedUnchangedWriteNothing)
{
    struct Typed {
        const char* ref;
        const char* contact;
        const char* adr1;
        const char* pc;
        const char* limit;
        const char* msg;
    };
    const Typed typed[] = {
        {"TIP1", "Bea O'Hara", "Quay", "LS2 7CD", "500.5", "Line one\nLine two"},
        {"TIP2", "", "", "", "", ""}, // the reference alone
        {"TIP3", "Al Road", "Station Road", "ls1 4ab", "", ""},
    };
    for (const Typed& t : typed) {
        customers::frmSupplier f;
        f.cboSuppRef->setEditText(QLatin1String(t.ref));
        leave(f.cboSuppRef);
        ASSERT_TRUE(f.IsNewRecord());
        f.txtBContact->setText(QString::fromUtf8(t.contact));
        f.txtBAdr1->setText(QLatin1String(t.adr1));
        f.txtBPc->setText(QLatin1String(t.pc));
        leave(f.txtBPc);
        f.txtLimit->setText(QLatin1String(t.limit));
        f.txtMsg->setPlainText(QLatin1String(t.msg));
        ui::ScriptedModals none;
        click(&f, "cmdOkay");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_EQ(count("Suppliers"), 3);
    // Written before its texts were filled.
    emptyTextsToNull("Suppliers", "SupplierRef = 'TIP3'");
    db().Execute("UPDATE Suppliers SET Fax = NULL, Mob = NULL, TxfrID = NULL, PrBand = NULL WHERE SupplierRef = 'TIP3'");
    stampedEarlier("Suppliers", "1 = 1", {"Upd"});
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.ref);
        const QString ref = QLatin1String(t.ref);
        expectSavedUnchanged(
            [ref]() -> std::unique_ptr<QWidget> {
                auto f = std::make_unique<customers::frmSupplier>();
                f->cboSuppRef->setEditText(ref);
                leave(f->cboSuppRef);
                EXPECT_FALSE(f->IsNewRecord());
                return f;
            },
            [](QWidget* f) { click(f, "cmdOkay"); });
    }
}

// ---- Reference forms ----------------------------------------------------------------------------

// A reference form: how a row is added by it, how the row of an ID is opened, the table and its
// key.
struct RefForm {
    const char* name;
    const char* table;
    const char* key;
    std::function<QWidget*()> make;
    // Types a new row into a fresh form and stores it; nullptr for a form that adds none.
    std::function<void(QWidget*)> add;
    std::function<void(QWidget*, int)> show;
    // The columns an older row holds Null in, besides its empty texts.
    const char* nulls;
    // The rows the form lists.
    const char* listed = "1 = 1";
};

void setText(QWidget* f, const char* name, const QString& text)
{
    if (auto* e = f->findChild<QLineEdit*>(QLatin1String(name))) {
        e->setText(text);
        return;
    }
    auto* c = f->findChild<QComboBox*>(QLatin1String(name));
    ASSERT_NE(c, nullptr) << name;
    c->setEditText(text);
}

// The list forms: the row's line picked for Modify.
void showListLine(QWidget* f, int key)
{
    QTreeWidget* l = testsupport::lvw(f);
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->data(0, Qt::UserRole).toInt() == key)
            l->setCurrentItem(l->topLevelItem(i));
    ASSERT_NE(l->currentItem(), nullptr) << "no line for " << key;
    QPushButton* modify = f->findChild<QPushButton*>("cmdNew");
    if (!modify)
        modify = f->findChild<QPushButton*>("cmdModify");
    modify->click();
}

// The number-and-reference forms: the row's number picked.
void showNumber(QWidget* f, int id)
{
    auto* no = f->findChild<QComboBox*>("cboNo");
    no->setCurrentIndex(-1);
    no->setCurrentIndex(no->findText(QString::number(id)));
    ASSERT_EQ(no->currentText(), QString::number(id));
}

TEST_P(UnchangedScreensBoth, ReferenceFormsSavedUnchangedWriteNothing)
{
    auto typeAndClick = [](std::vector<std::pair<const char*, QString>> fields, const char* button) {
        return [fields, button](QWidget* f) {
            for (const auto& [name, text] : fields)
                setText(f, name, text);
            click(f, button);
        };
    };
    const RefForm forms[] = {
        {"Skip Types", "Types", "TypesNo", [] { return new refdata::frmSkipsTypes; },
         typeAndClick({{"txtSDesc", "9 YD"}, {"txtDesc", "9 yard skip"}, {"txtCost", "150"}}, "cmdSave"), showListLine, "VATCode = NULL, DelCol = NULL"},
        {"Lorries", "Lorries", "LorriesNo", [] { return new refdata::frmLorry; },
         typeAndClick({{"txtReg", "NB19 LRY"}, {"txtIn", "JS"}}, "cmdSave"), showListLine, "[In] = NULL, Name = NULL", "LorriesNo > 1"},
        {"Disposal Sites", "DisposalSites", "ID", [] { return new refdata::frmDisposalSite; },
         typeAndClick({{"txtSiteName", "Eastmere Landfill"}}, "cmdSave"), showListLine, "LicenseNo = NULL"},
        {"Tare Weights", "TareWeights", "ID", [] { return new refdata::frmTareW; },
         typeAndClick({{"cboRef", "RO40"}, {"txtDesc", "Roll-on 40 yard"}, {"txtWeight", "3,450"}}, "cmdNew"), showNumber, "Lorry = NULL, [Desc] = NULL"},
        {"Waste Types", "WasteList", "ID", [] { return new refdata::frmWaste; }, nullptr, showNumber, "[Desc] = NULL", "EEC"},
        {"Waste Transfer Stations", "WTS", "ID", [] { return new refdata::frmWStn; },
         typeAndClick({{"cboRef", "WTS9"}, {"txtDesc", "Quay transfer station"}}, "cmdNew"), showNumber, "PrBand = NULL, TxfrID = NULL"},
    };
    for (const RefForm& form : forms) {
        SCOPED_TRACE(form.name);
        const QString table = QLatin1String(form.table), key = QLatin1String(form.key);
        const long highest = scalar(QStringLiteral("SELECT Max(%1) FROM %2").arg(key, table)).toLong();
        struct Row {
            QString kind;
            int key;
        };
        std::vector<Row> rows;
        // The demonstration rows (the first few of a long list).
        for (auto rs = db().OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(key, table, QLatin1String(form.listed))); !rs->Eof() && rows.size() < 4;
             rs->MoveNext())
            rows.push_back({QStringLiteral("demonstration"), int((*rs)[0].toLong())});
        if (form.add) {
            // Two rows added by the form; the second as a row written before its texts were filled.
            for (int n = 0; n < 2; ++n) {
                ui::ScriptedModals none;
                std::unique_ptr<QWidget> f(form.make());
                form.add(f.get());
                EXPECT_TRUE(none.ok()) << none.report().toStdString();
            }
            std::vector<int> added;
            for (auto rs = db().OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ? ORDER BY %1").arg(key, table), {highest});
                 !rs->Eof(); rs->MoveNext())
                added.push_back(int((*rs)[0].toLong()));
            ASSERT_EQ(added.size(), 2u);
            rows.push_back({QStringLiteral("added by the form"), added[0]});
            emptyTextsToNull(table, QStringLiteral("%1 = ?").arg(key), {added[1]});
            rows.push_back({QStringLiteral("added, then its empty texts Null"), added[1]});
        }
        // A demonstration row with Null where it has "".
        if (!rows.empty()) {
            emptyTextsToNull(table, QStringLiteral("%1 = ?").arg(key), {rows.front().key});
            db().Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, QLatin1String(form.nulls), key), {rows.front().key});
            shell::RebuildLorries2(db()); // the copy start-up makes of the lorries as they now are
            rows.front().kind = QStringLiteral("demonstration, Null texts");
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.kind).arg(r.key).toStdString());
            expectSavedUnchanged(
                [&form, &r]() -> std::unique_ptr<QWidget> {
                    std::unique_ptr<QWidget> f(form.make());
                    form.show(f.get(), r.key);
                    return f;
                },
                [](QWidget* f) { click(f, "cmdSave"); });
        }
    }

    // Common Products: the ten lines on one form, as the demonstration company has them, as the
    // form saved them once changed, and with Null texts.
    auto products = [] { return std::unique_ptr<QWidget>(new refdata::frmProds); };
    {
        SCOPED_TRACE("Common Products, demonstration");
        expectSavedUnchanged(products, [](QWidget* f) { click(f, "cmdSave"); });
    }
    {
        ui::ScriptedModals none;
        auto f = products();
        setText(f.get(), "txtDesc_9", QStringLiteral("Wait and load, per 15 minutes"));
        setText(f.get(), "txtCost_9", QStringLiteral("12.5"));
        click(f.get(), "cmdSave");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    {
        SCOPED_TRACE("Common Products, saved by the form");
        expectSavedUnchanged(products, [](QWidget* f) { click(f, "cmdSave"); });
    }
    emptyTextsToNull("Prods", "1 = 1");
    db().Execute("UPDATE Prods SET VATCd = NULL WHERE ID = 8");
    {
        SCOPED_TRACE("Common Products, Null texts");
        expectSavedUnchanged(products, [](QWidget* f) { click(f, "cmdSave"); });
    }

    // Waste Transfer Out: its Save stores nothing.
    {
        SCOPED_TRACE("Waste Transfer Out");
        expectSavedUnchanged([] { return std::unique_ptr<QWidget>(new refdata::frmWTxfr); }, [](QWidget* f) { click(f, "cmdSave"); });
    }

    // Tipping Charges: each tariff, the demonstration ones, one added by the form and one with
    // Null texts.
    {
        ui::ScriptedModals none;
        const long before = count("TippChrg");
        weighbridge::frmTippChrg f;
        click(&f, "cmdNew");
        setText(&f, "cboRef", QStringLiteral("GLASS"));
        setText(&f, "txtMatCode", QStringLiteral("170202"));
        click(&f, "cmdSave");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(count("TippChrg"), before + 1);
    }
    std::vector<int> tariffs;
    for (auto rs = db().OpenRecordset("SELECT ID FROM TippChrg ORDER BY ID"); !rs->Eof(); rs->MoveNext())
        tariffs.push_back(int((*rs)[0].toLong()));
    ASSERT_GE(tariffs.size(), 2u);
    emptyTextsToNull("TippChrg", "ID = ?", {tariffs.front()});
    for (int id : tariffs) {
        SCOPED_TRACE(QStringLiteral("Tipping Charges %1").arg(id).toStdString());
        expectSavedUnchanged(
            [id]() -> std::unique_ptr<QWidget> {
                auto f = std::make_unique<weighbridge::frmTippChrg>();
                f->LoadTariff(id);
                return f;
            },
            [](QWidget* f) { click(f, "cmdSave"); });
    }
}

// ---- Settings screens ---------------------------------------------------------------------------

// Configuration, Printing Options and Sales Buttons, each on a fresh company, on one whose
// settings the form saved once changed, and on the demonstration company.
TEST_P(UnchangedScreensBoth, SettingsScreensSavedUnchangedWriteNothing)
{
    const struct {
        const char* name;
        Open open;
        std::function<void(QWidget*)> change; // a change the user makes, saved once
        bool stationFirstSave = false; // a station's first Save stores what the screen shows
    } screens[] = {
        {"Configuration", [] { return std::unique_ptr<QWidget>(new shell::frmCfg); },
         [](QWidget* f) {
             setText(f, "txtBakUpLoc", QStringLiteral("/srv/backups"));
             setText(f, "txtDespRefresh", QStringLiteral("5"));
         }},
        {"Printing Options", [] { return std::unique_ptr<QWidget>(new printing::frmPrnOptions); },
         [](QWidget* f) {
             for (QCheckBox* c : f->findChildren<QCheckBox*>())
                 if (c->isEnabled()) {
                     c->setChecked(!c->isChecked());
                     break;
                 }
         },
         true},
        {"Sales Buttons", [] { return std::unique_ptr<QWidget>(new sales::frmButtons); },
         [](QWidget* f) { setText(f, "txtCaption_4", QStringLiteral("Re&peat")); }},
    };
    auto save = [](QWidget* f) { click(f, "cmdSave"); };
    testsupport::TempCompany fresh(false, backend());
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // Printing Options at a station that has none stored: the first Save stores the print
        // records the screen shows, in the station's row and the "#" row (on a server the
        // settings' counter moves with them), and nothing else.
        auto firstSave = [&](testsupport::TempCompany& c) {
            if (!screen.stationFirstSave)
                return;
            const QStringList before = Dump(c.cvPath(), Nulls::AsEmpty);
            {
                ui::ScriptedModals none;
                auto f = screen.open();
                save(f.get());
                EXPECT_TRUE(none.ok()) << none.report().toStdString();
            }
            const QRegularExpression printRow(
                QStringLiteral("^(was|now): (Opts: (#|%1) \\| (PrintMode|Prn(Del|Col)Cfg[123]|PrnTipCfg|DelNo|ColNo|PrintCaps|PageEject|PrDel|PrCol|"
                               "DComand|CComand) \\| |counter Opts_)")
                    .arg(QRegularExpression::escape(core::gStationID)));
            const QString written = Difference(before, Dump(c.cvPath(), Nulls::AsEmpty));
            EXPECT_FALSE(written.isEmpty());
            for (const QString& line : written.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                EXPECT_TRUE(printRow.match(line).hasMatch()) << line.toStdString();
        };
        {
            SCOPED_TRACE("a fresh company");
            Pointed on(fresh);
            firstSave(fresh);
            expectSavedUnchanged(screen.open, save, &fresh);
        }
        {
            SCOPED_TRACE("the demonstration company");
            firstSave(*co);
            expectSavedUnchanged(screen.open, save);
        }
        for (testsupport::TempCompany* c : {&fresh, co.get()}) {
            SCOPED_TRACE(c == co.get() ? "the demonstration company, saved once changed" : "a fresh company, saved once changed");
            Pointed on(*c);
            {
                ui::ScriptedModals any;
                any.expectMsg(QString());
                const QString station = core::gStationID;
                auto f = screen.open();
                screen.change(f.get());
                save(f.get());
                core::gStationID = station;
            }
            expectSavedUnchanged(screen.open, save, c);
        }
    }
}

} // namespace
