// Every kind of order the program stores, made by the routine that makes it in the office (the
// order form, Weigh Bridge Entries, Free-Text Orders, PO Batch Entry, the Despatch Manager,
// Collections, the payment and invoice runs, de-invoicing, retiring a ticket, the demonstration
// set-up, a move to a server), opened in each order screen and saved with nothing changed: the
// company's files stay as they were, but for the values the order form works out from what is
// stored where the row has none. A screen that does not hold a kind whole refuses it with a box
// naming the screen to use, and writes nothing.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "despatch/collect.h"
#include "despatch/jobs.h"
#include "freetext/ftorder.h"
#include "freetext/pobatch.h"
#include "invoicing/generate.h"
#include "invoicing/invtickets.h"
#include "invoicing/payments.h"
#include "invoicing/runform.h"
#include "maintenance/demodata.h"
#include "maintenance/movecompany.h"
#include "maintenance/rebuilds.h"
#include "officeday/tests/dbdump.h"
#include "officeday/tests/office.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/custonform.h"
#include "sales/exchange.h"
#include "sales/orderscreen.h"
#include "sales/pricing.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "schema/schema.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/wbentry.h"

#include "freetext/frmBFreeTxt.h"
#include "sales/frmBilling.h"
#include "weighbridge/frmWBEntry.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using officeday::Dump;
using officeday::Nulls;

// The values the order form works out from what is stored and may fill where the row has none
// (docs/mends.md, Screens), by table and column. Every other column of every table stays. None
// now: Sales Order Entry writes a column only where the screen differs from what it loaded.
const std::map<QString, QStringList>& Derived()
{
    static const std::map<QString, QStringList> columns = {
        {QStringLiteral("So"), {}},
        {QStringLiteral("Customers"), {}},
    };
    return columns;
}

// The columns of a table in the order a dump gives its cells.
QStringList ColumnsOf(db::Database& d, const QString& table)
{
    QStringList names;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE 1 = 0").arg(table));
    for (int i = 0; i < rs->Fields().Count(); ++i)
        names << rs->Fields()[i].Name();
    return names;
}

// What changed between two dumps ("was: " and "now: " lines), less a row whose only changes are
// derived columns filled where it held none ("" or 0); "" when nothing else changed.
QString Changes(db::Database& d, const QStringList& before, const QStringList& after, bool derivedAllowed)
{
    QStringList was, now;
    for (const QString& l : before)
        if (!after.contains(l))
            was << l;
    for (const QString& l : after)
        if (!before.contains(l))
            now << l;
    if (derivedAllowed) {
        for (qsizetype w = 0; w < was.size();) {
            const QString table = was[w].section(QStringLiteral(": "), 0, 0);
            const auto derived = Derived().find(table);
            bool paired = false;
            if (derived != Derived().end() && !derived->second.isEmpty()) {
                const QStringList columns = ColumnsOf(d, table);
                const QStringList old = was[w].mid(table.size() + 2).split(QStringLiteral(" | "));
                for (qsizetype n = 0; n < now.size() && !paired && old.size() == columns.size(); ++n) {
                    if (now[n].section(QStringLiteral(": "), 0, 0) != table)
                        continue;
                    const QStringList cells = now[n].mid(table.size() + 2).split(QStringLiteral(" | "));
                    bool same = cells.size() == old.size();
                    for (qsizetype i = 0; same && i < cells.size(); ++i)
                        same = cells[i] == old[i] ||
                               (derived->second.contains(columns[i]) && (old[i].isEmpty() || vb::Val(old[i]) == 0));
                    if (same) {
                        now.removeAt(n);
                        paired = true;
                    }
                }
            }
            if (paired)
                was.removeAt(w);
            else
                ++w;
        }
    }
    // A setting read for the first time is added with its default (on a server its row counter
    // moves on), as at a form's first opening.
    const auto settingAdded = now.removeIf([&was](const QString& l) {
        return l.startsWith(QLatin1String("Opts: ")) &&
               !std::any_of(was.begin(), was.end(), [&l](const QString& w) { return w.section(QStringLiteral(" | "), 0, 1) == l.section(QStringLiteral(" | "), 0, 1); });
    });
    if (settingAdded > 0)
        for (QStringList* lines : {&was, &now})
            lines->removeIf([](const QString& l) { return l.startsWith(QLatin1String("counter Opts_")); });
    QStringList out;
    for (const QString& l : was)
        out << QStringLiteral("was: ") + l;
    for (const QString& l : now)
        out << QStringLiteral("now: ") + l;
    return out.join(QLatin1Char('\n'));
}

enum class Screen { SalesOrders, FreeText, WBEntry };

// An order as stored, made by one of the program's routines.
struct Made {
    QString name;
    int32_t ticket = 0;
    QString ty; // the kind: "N" sales order, "W" weighbridge entry, "F" free-text order
    bool retired = false; // a ticket given back for reuse
    bool invoiced = false; // on an invoice, which bills it as it stands
    bool blankBilling = false; // no billing address or postcode (the house account's)
};

// The boxes a kind of order gives on a screen: opened (a refusal naming the screen to use), then
// saved. A screen showing nothing to save refuses that too.
struct Expected {
    bool holds = false; // the screen holds the kind whole: its save writes what it loaded
    QStringList boxes;
};

const QString kBlankBilling = QStringLiteral("Billing Address is Blank");
const QString kInvoiced = QStringLiteral("has already been invoiced");
const QString kNotSaved = QStringLiteral("Details NOT Saved");

Expected ExpectedOn(Screen screen, const Made& m)
{
    switch (screen) {
    case Screen::SalesOrders:
        // Refused, the form is emptied: its Save then has nothing to save.
        if (m.ty == QLatin1String("W"))
            return {false, {QStringLiteral("Weigh Bridge Entries")}};
        if (m.ty == QLatin1String("F"))
            return {false, {QStringLiteral("Free-Text Orders")}};
        if (m.retired || m.blankBilling)
            return {false, {kBlankBilling}};
        if (m.invoiced)
            return {false, {kInvoiced}};
        return {true, {}};
    case Screen::FreeText:
        // A retired sales order holds no customer: the form has nothing to save.
        if (m.retired && m.ty == QLatin1String("N"))
            return {false, {}};
        // Refused, the form is emptied, and its Save refuses the empty form.
        if (m.ty == QLatin1String("N"))
            return {false, {QStringLiteral("is Sales Order"), kNotSaved}};
        if (m.ty == QLatin1String("W"))
            return {false, {QStringLiteral("Weigh Bridge Entries"), kNotSaved}};
        if (m.retired)
            return {false, {kNotSaved}};
        return {true, {}};
    case Screen::WBEntry:
        return {true, {}};
    }
    return {};
}

class UnchangedOrders : public testsupport::CompanyTest {
protected:
    UnchangedOrders() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder());
        m_launch = sys::SetLaunchHook([](const sys::Launch&) { return true; }); // no editor opens
        today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        m_cv = co->cvPath();
        m_misc = co->miscPath();
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_launch);
        CompanyTest::TearDown();
    }

    db::Database& company() { return *core::gDB; }

    // ---- The writers -------------------------------------------------------------------------

    // An account customer added on the Customers form, with every detail an order copies.
    QString customer(const QString& ref)
    {
        customers::CustomerDetails c;
        c.cuRef = ref;
        c.bName = ref + QStringLiteral(" Builders Ltd");
        c.bContact = QStringLiteral("Pat Reed");
        c.bAdr = {QStringLiteral("Unit 4"), QStringLiteral("Mill Lane"), QStringLiteral("Northbridge")};
        c.bPc = QStringLiteral("NB1 4ML");
        c.bTel = QStringLiteral("01632 960123");
        c.bMob = QStringLiteral("07700 900123");
        c.bFax = QStringLiteral("01632 960124");
        c.bEmail = QStringLiteral("office@") + ref.toLower() + QStringLiteral(".example");
        c.account = true;
        c.pymType = 2;
        EXPECT_EQ(customers::SaveCustomer(company(), core::gStationID, c, true).outcome, customers::SaveOutcome::Saved);
        return ref;
    }

    QString skipType()
    {
        return company().Value(QStringLiteral("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo")).toString();
    }

    // An order taken on the order form for a customer found onto it, saved; its ticket.
    int32_t taken(const QString& ref, int status = 5, const std::function<void(sales::OrderScreen&)>& more = {})
    {
        sales::OrderSettings settings = sales::LoadedOrderSettings();
        sales::OrderScreen s;
        s.txtBCustRef = ref;
        {
            auto c = company().OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {ref});
            sales::LoadCustomer(company(), settings, s, *c);
        }
        s.cboPrBand = QStringLiteral("A");
        s.cboSType = skipType();
        s.cboStatus = status / 5 - 1;
        s.txtSDelDt = sales::DateOf(today);
        s.cboPType = QStringLiteral("Cash");
        s.priceLines[0].code = QStringLiteral("S");
        s.priceLines[0].desc = QStringLiteral("Skip hire");
        s.priceLines[0].net = sales::AmountOf(QStringLiteral("180.00"));
        s.cboSW[0] = QStringLiteral("170904");
        s.wasteDesc[0] = QStringLiteral("Mixed construction and demolition wastes");
        s.txtBNotes = QStringLiteral("Side gate, ring first");
        if (more)
            more(s);
        sales::AgreeLineVAT(company(), settings, s);
        sales::OrderState st;
        ui::ScriptedModals none;
        const int32_t ticket = sales::SaveSO(company(), settings, s, st).ticket;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_GT(ticket, 0);
        return ticket;
    }

    // A load over the weighbridge for the customer, with its charges or without.
    int32_t weighed(const QString& ref, bool charges, bool paid = false)
    {
        weighbridge::WBEntry e;
        e.cboCuRef = ref;
        e.cboSType = skipType();
        e.cboSW = QStringLiteral("170107");
        e.txtDesc = QStringLiteral("Mixtures of concrete, bricks, tiles and ceramics");
        e.txtSDelDt = today;
        e.txtVReg = QStringLiteral("NB12 ABC");
        e.txtOp = QStringLiteral("Sam");
        e.txtSTareWeight = QStringLiteral("1,500");
        e.txtSLadenWeight = QStringLiteral("4200");
        e.txtSWasteWt = QStringLiteral("2,700");
        e.chkCharges = charges;
        if (charges) {
            e.cboVATCd = QStringLiteral("T1");
            e.txtNet = QStringLiteral("95.00");
            e.txtVAT = QStringLiteral("19.00");
            e.txtGT = QStringLiteral("114.00");
        }
        e.chkPaid = paid;
        ui::ScriptedModals none;
        const int32_t ticket = weighbridge::SaveWBEntry(company(), weighbridge::LoadedWBEntrySettings(), e);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_GT(ticket, 0);
        return ticket;
    }

    // A free-text sale for the customer found onto the free-text form.
    int32_t freeText(const QString& ref, bool paid = false)
    {
        freetext::FreeTextScreen s;
        freetext::FreeTextState st;
        s.txtBCustRef = ref;
        {
            auto c = company().OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {ref});
            freetext::LoadFreeTextCustomer(company(), s, *c, freetext::LoadedFreeTextSettings().distance);
        }
        st.newCustomer = false;
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("100.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(company(), s);
        if (paid)
            freetext::SetFreeTextPaid(s, true);
        ui::ScriptedModals none;
        const auto r = freetext::SaveFreeTextOrder(company(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
        EXPECT_TRUE(r.saved);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return r.ticket;
    }

    // The customer's orders invoiced, one invoice each; the invoices made.
    std::vector<int32_t> invoiced(const QString& ref)
    {
        invoicing::RunParams run;
        run.from = QDate::currentDate().addDays(-31).toString(QStringLiteral("dd/MM/yyyy"));
        run.to = today;
        run.customer = ref;
        run.excludePaid = false;
        const auto made = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountPerOrder, run);
        EXPECT_FALSE(made.invoices.empty()) << made.log.join(QLatin1Char('\n')).toStdString();
        return made.invoices;
    }

    void deInvoiced(int32_t ticket)
    {
        const int32_t invoice = int32_t(company().Value(QStringLiteral("SELECT InvNo FROM So WHERE SoNo = ?"), {ticket}).toLong());
        ASSERT_GT(invoice, 0);
        EXPECT_TRUE(invoicing::DeInvoiceTicket(company(), QStringLiteral("R"), invoice, ticket));
    }

    // Collected at the counter with the amount typed, as Collections saves it.
    void collected(int32_t ticket, const QString& amount) { EXPECT_TRUE(officeday::CollectAtCounter(company(), ticket, amount)); }

    // The order's payment updated alone on the order form (Update Payment), with the amount paid
    // and the payment type as given ("" leaves the type box empty).
    void paymentUpdated(int32_t ticket, const QString& amount, const QString& type)
    {
        sales::OrderSettings settings = sales::LoadedOrderSettings();
        sales::OrderScreen s;
        sales::OrderState st;
        s.txtBTicket = ticket;
        ASSERT_TRUE(sales::LoadOrder(company(), settings, s, st, ticket).found);
        if (!amount.isEmpty()) {
            s.txtPPaidAmount = sales::AmountOf(amount);
            sales::CheckPaidAmount(s);
        }
        s.cboPType = type;
        ui::ScriptedModals none;
        EXPECT_TRUE(sales::cmdUpdPymt_Click(company(), settings, s, st));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }

    Made made(const QString& name, int32_t ticket)
    {
        const auto row = company().Row(QStringLiteral("SELECT Ty, Cleared, InvNo, BAdr, BPc FROM So WHERE SoNo = ?"), {ticket});
        EXPECT_TRUE(row.has_value()) << name.toStdString();
        Made m;
        m.name = name;
        m.ticket = ticket;
        if (row) {
            m.ty = (*row)["Ty"].toString().trimmed();
            m.retired = (*row)["Cleared"].toString().trimmed() == QLatin1String("Y");
            m.invoiced = (*row)["InvNo"].toLong() > 0;
            m.blankBilling = (*row)["BAdr"].toString().trimmed().isEmpty() && (*row)["BPc"].toString().trimmed().isEmpty();
        }
        return m;
    }

    // One order of every kind the program stores, each for a customer of its own but the
    // demonstration orders, made by the routine that makes it.
    std::vector<Made> everyKind()
    {
        std::vector<Made> out;
        // The demonstration orders, as set-up makes them, on the new company.
        const int32_t firstDemo = int32_t(company().Value(QStringLiteral("SELECT Nz(Max(SoNo), 0) FROM So")).toLong()) + 1;
        schema::AddDemoOrders(company());
        for (auto rs = company().OpenRecordset(QStringLiteral("SELECT SoNo, CuRef FROM So WHERE SoNo >= ? ORDER BY SoNo"), {firstDemo});
             !rs->Eof(); rs->MoveNext())
            out.push_back(made(QStringLiteral("the demonstration order of ") + (*rs)["CuRef"].toString(), int32_t((*rs)["SoNo"].toLong())));

        out.push_back(made(QStringLiteral("a sales order saved by the form"), taken(customer(QStringLiteral("FORM")))));
        {
            const QString ref = customer(QStringLiteral("EXCH"));
            const int32_t first = taken(ref, 15);
            const int32_t exchange = taken(ref, 5, [first](sales::OrderScreen& s) {
                s.txtBExchSO = QString::number(first);
                s.txtBSkip = s.cboSType;
            });
            EXPECT_TRUE(sales::CollectOnExchangeDay(company(), exchange, first));
            out.push_back(made(QStringLiteral("an exchange saved by the form"), exchange));
            out.push_back(made(QStringLiteral("the order an exchange collects"), first));
        }
        out.push_back(made(QStringLiteral("a weighbridge entry with charges"), weighed(customer(QStringLiteral("WBCHRG")), true)));
        out.push_back(made(QStringLiteral("a weighbridge entry without charges"), weighed(customer(QStringLiteral("WBNONE")), false)));
        out.push_back(made(QStringLiteral("a weighbridge entry paid"), weighed(customer(QStringLiteral("WBPAID")), true, true)));
        out.push_back(made(QStringLiteral("a free-text order"), freeText(customer(QStringLiteral("FREE")))));
        out.push_back(made(QStringLiteral("a free-text order paid"), freeText(customer(QStringLiteral("FREEPAID")), true)));
        {
            const QString ref = customer(QStringLiteral("POBATCH"));
            const int32_t ticket = taken(ref);
            const double day = vb::Today();
            std::vector<freetext::POLine> lines = freetext::ListPOOrders(company(), ref, day, day, false);
            EXPECT_EQ(lines.size(), 1u);
            for (freetext::POLine& l : lines)
                l.poDetails = QStringLiteral("PO 4471/B");
            EXPECT_EQ(freetext::SavePOLines(company(), core::gStationID, lines), 1);
            out.push_back(made(QStringLiteral("an order given its PO in PO Batch Entry"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("DESPATCH")));
            despatch::JobEdit delivered;
            delivered.statusIndex = 15 / 5 - 1;
            EXPECT_EQ(despatch::UpdateJobs(company(), core::gStationID, delivered, {ticket}).message, QString());
            out.push_back(made(QStringLiteral("an order delivered in the Despatch Manager"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("COLLECT")), 15);
            collected(ticket, QString());
            out.push_back(made(QStringLiteral("an order collected in Collections"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("COLPAID")), 15);
            collected(ticket, QStringLiteral("216.00"));
            out.push_back(made(QStringLiteral("an order collected and paid in full"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("PART")));
            paymentUpdated(ticket, QStringLiteral("50.00"), QStringLiteral("Cash"));
            out.push_back(made(QStringLiteral("an order paid in part (Update Payment)"), ticket));
        }
        {
            const QString ref = customer(QStringLiteral("INVOICED"));
            const int32_t ticket = taken(ref, 15);
            const int32_t entry = weighed(ref, true);
            const int32_t sale = freeText(ref);
            invoiced(ref);
            out.push_back(made(QStringLiteral("an order invoiced"), ticket));
            out.push_back(made(QStringLiteral("a weighbridge entry invoiced"), entry));
            out.push_back(made(QStringLiteral("a free-text order invoiced"), sale));
        }
        {
            const QString ref = customer(QStringLiteral("INVPAID"));
            const int32_t ticket = taken(ref, 15);
            invoicing::MarkInvoicesPaid(company(), invoiced(ref), today, core::gStationID);
            out.push_back(made(QStringLiteral("an order paid in full by its invoice"), ticket));
        }
        {
            const QString ref = customer(QStringLiteral("DEINV"));
            const int32_t ticket = taken(ref, 15);
            const int32_t entry = weighed(ref, true);
            const int32_t sale = freeText(ref);
            invoiced(ref);
            for (int32_t t : {ticket, entry, sale})
                deInvoiced(t);
            out.push_back(made(QStringLiteral("an order de-invoiced"), ticket));
            out.push_back(made(QStringLiteral("a weighbridge entry de-invoiced"), entry));
            out.push_back(made(QStringLiteral("a free-text order de-invoiced"), sale));
        }
        // Rows written before their texts were filled, and with the numbers older saves left.
        {
            const int32_t ticket = taken(customer(QStringLiteral("NULLS")));
            emptyTextsToNull(QStringLiteral("So"), QStringLiteral("SoNo = ?"), {ticket});
            emptyTextsToNull(QStringLiteral("Customers"), QStringLiteral("CuRef = 'NULLS'"));
            out.push_back(made(QStringLiteral("a sales order with Null texts"), ticket));
        }
        {
            const int32_t ticket = weighed(customer(QStringLiteral("WBNULLS")), true);
            emptyTextsToNull(QStringLiteral("So"), QStringLiteral("SoNo = ?"), {ticket});
            emptyTextsToNull(QStringLiteral("SO_WBEntry"), QStringLiteral("SoNo = ?"), {ticket});
            out.push_back(made(QStringLiteral("a weighbridge entry with Null texts"), ticket));
        }
        {
            const int32_t ticket = freeText(customer(QStringLiteral("FTNULLS")));
            emptyTextsToNull(QStringLiteral("So"), QStringLiteral("SoNo = ?"), {ticket});
            out.push_back(made(QStringLiteral("a free-text order with Null texts"), ticket));
        }
        {
            // No exchange ticket stored at all: a blank exchange box keeps it so.
            const int32_t sale = freeText(customer(QStringLiteral("FTEXCH")));
            const int32_t ticket = taken(customer(QStringLiteral("EXCHNULL")));
            company().Execute(QStringLiteral("UPDATE So SET Exch = Null WHERE SoNo = ? OR SoNo = ?"), {sale, ticket});
            out.push_back(made(QStringLiteral("a free-text order with exchange ticket Null"), sale));
            out.push_back(made(QStringLiteral("a sales order with exchange ticket Null"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("PMT0")));
            paymentUpdated(ticket, QString(), QString());
            EXPECT_EQ(company().Value(QStringLiteral("SELECT PmtTypesNo FROM So WHERE SoNo = ?"), {ticket}).toLong(), 0);
            out.push_back(made(QStringLiteral("a sales order with payment type 0"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("PMTNULL")));
            company().Execute(QStringLiteral("UPDATE So SET PmtTypesNo = Null WHERE SoNo = ?"), {ticket});
            out.push_back(made(QStringLiteral("a sales order with payment type Null"), ticket));
        }
        {
            const int32_t ticket = taken(customer(QStringLiteral("LORRY0")), 15);
            company().Execute(QStringLiteral("UPDATE So SET DLorry = 0, CLorry = 0 WHERE SoNo = ?"), {ticket});
            out.push_back(made(QStringLiteral("a sales order with lorries 0"), ticket));
        }
        // Tickets retired for reuse, last: every save after would take one again.
        {
            sales::OrderSettings settings = sales::LoadedOrderSettings();
            const int32_t sale = freeText(customer(QStringLiteral("FTCLEAR")));
            const int32_t ticket = taken(customer(QStringLiteral("CLEARED")));
            freetext::FreeTextScreen f;
            freetext::FreeTextState fst;
            f.txtBTicket = QString::number(sale);
            EXPECT_EQ(freetext::ClearFreeTextOrder(company(), freetext::LoadedFreeTextSettings(), f, fst), freetext::ClearOutcome::Cleared);
            sales::OrderScreen s;
            sales::OrderState st;
            s.txtBTicket = ticket;
            EXPECT_TRUE(sales::LoadOrder(company(), settings, s, st, ticket).found);
            QString refusal;
            EXPECT_TRUE(sales::ClearTicket(company(), settings, s, st, &refusal)) << refusal.toStdString();
            out.push_back(made(QStringLiteral("a free-text ticket retired"), sale));
            out.push_back(made(QStringLiteral("a ticket retired on the order form"), ticket));
        }
        return out;
    }

    // The company moved to a new server database by the move routine, then opened there as the
    // program opens a server company (its misc tables in it).
    void movedToAServer()
    {
        m_server = std::make_unique<testsupport::ScratchServerDatabase>();
        const QString said = maintenance::MoveCompanyDatabase(m_cv, m_server->uri(), [](const QString&) {});
        ASSERT_EQ(said, QString());
        std::shared_ptr<db::Database> moved = db::Database::Open(m_server->uri());
        schema::AddMissingMiscTables(*moved);
        core::gDB = moved;
        core::gDBFile = core::gMiscDBFile = m_cv = m_misc = m_server->uri();
    }

    // ---- The screens -------------------------------------------------------------------------

    std::unique_ptr<QWidget> open(Screen screen, int32_t ticket)
    {
        switch (screen) {
        case Screen::SalesOrders: {
            auto f = std::make_unique<sales::frmBilling>();
            f->txtBTicket->setText(QString::number(ticket));
            testsupport::leave(f->txtBTicket);
            return f;
        }
        case Screen::FreeText: {
            auto f = std::make_unique<freetext::frmBFreeTxt>();
            f->txtBTicket->setText(QString::number(ticket));
            testsupport::leave(f->txtBTicket);
            return f;
        }
        case Screen::WBEntry: {
            // The screen shows an entry as its save leaves it.
            auto f = std::make_unique<weighbridge::frmWBEntry>();
            const auto e = weighbridge::LoadWBEntry(company(), ticket);
            EXPECT_TRUE(e.has_value()) << "no weighbridge entry " << ticket;
            if (e)
                f->showEntry(*e);
            return f;
        }
        }
        return nullptr;
    }

    void save(Screen screen, QWidget* f)
    {
        switch (screen) {
        case Screen::SalesOrders: testsupport::userClick(static_cast<sales::frmBilling*>(f)->cmdB[0]); return;
        case Screen::FreeText: testsupport::userClick(static_cast<freetext::frmBFreeTxt*>(f)->cmdB[0]); return;
        case Screen::WBEntry: testsupport::userClick(static_cast<weighbridge::frmWBEntry*>(f)->cmdSave); return;
        }
    }

    QStringList dump()
    {
        QStringList all = Dump(m_cv, Nulls::AsEmpty);
        if (m_misc != m_cv)
            all += Dump(m_misc, Nulls::AsEmpty);
        return all;
    }

    // Each order the screen is given opened in it and saved as it shows: the boxes it gives are
    // those expected, and nothing changes but the derived values of an order the screen holds.
    void savedUnchanged(Screen screen, const std::vector<Made>& orders)
    {
        // A time stamp a save writes differs from every one stored.
        ui::Wait(1100);
        for (const Made& m : orders) {
            if (screen == Screen::WBEntry && m.ty != weighbridge::kWBEntryType)
                continue; // the screen shows only the entries it saved
            SCOPED_TRACE(m.name.toStdString() + ", ticket " + std::to_string(m.ticket));
            const Expected expected = ExpectedOn(screen, m);
            {
                // A first opening may add the settings rows it reads (with their defaults).
                ui::ScriptedModals any;
                any.expectMsg(QString()).expectMsg(QString());
                open(screen, m.ticket);
            }
            ui::ScriptedModals boxes;
            for (const QString& box : expected.boxes)
                boxes.expectMsg(box);
            std::unique_ptr<QWidget> f = open(screen, m.ticket);
            const QStringList before = dump();
            save(screen, f.get());
            f.reset();
            EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString() << "\nboxes: "
                                                           << boxes.log().join(QStringLiteral("; ")).toStdString();
            const QStringList after = dump();
            EXPECT_EQ(Changes(company(), before, after, expected.holds), QString());
            if (before != after)
                ui::Wait(1100); // the next save's stamps differ from this one's
        }
    }

    QString today;

private:
    sys::LaunchHook m_launch;
    QString m_cv, m_misc;
    std::unique_ptr<testsupport::ScratchServerDatabase> m_server;
};

using UnchangedOrdersBoth = testsupport::OnBothBackends<UnchangedOrders>;
CV_BOTH_BACKENDS(UnchangedOrdersBoth);

TEST_P(UnchangedOrdersBoth, SalesOrderEntrySavedUnchangedChangesNothing)
{
    savedUnchanged(Screen::SalesOrders, everyKind());
}

TEST_P(UnchangedOrdersBoth, FreeTextOrdersSavedUnchangedChangesNothing)
{
    savedUnchanged(Screen::FreeText, everyKind());
}

TEST_P(UnchangedOrdersBoth, WeighBridgeEntriesSavedUnchangedChangeNothing)
{
    savedUnchanged(Screen::WBEntry, everyKind());
}

// The same over a company moved to a server by cvmove's routine: every kind made before the move.
TEST_P(UnchangedOrdersBoth, AfterAMoveToAServerEveryScreenSavedUnchangedChangesNothing)
{
    const std::vector<Made> orders = everyKind();
    movedToAServer();
    for (Screen screen : {Screen::SalesOrders, Screen::FreeText, Screen::WBEntry}) {
        SCOPED_TRACE(screen == Screen::SalesOrders ? "Sales Order Entry" : screen == Screen::FreeText ? "Free-Text Orders" : "Weigh Bridge Entries");
        savedUnchanged(screen, orders);
    }
}

// The demonstration company as set-up makes it adds up, on a file and moved to a server: each
// customer's balance is what Re-calculate Balances works out (the unpaid orders and the weighbridge
// tickets), and each of its orders opens in Sales Order Entry and saves unchanged, writing nothing.
TEST_P(UnchangedOrdersBoth, TheDemonstrationCompanyAddsUpAndItsOrdersSaveUnchanged)
{
    ASSERT_EQ(company().Value(QStringLiteral("SELECT Count(*) FROM So")).toLong(), 0);
    maintenance::AddDemoTicketsAndOrders(company());
    std::vector<Made> orders;
    for (auto rs = company().OpenRecordset(QStringLiteral("SELECT SoNo, CuRef FROM So ORDER BY SoNo")); !rs->Eof(); rs->MoveNext())
        orders.push_back(made(QStringLiteral("the demonstration order of ") + (*rs)["CuRef"].toString(), int32_t((*rs)["SoNo"].toLong())));
    ASSERT_EQ(orders.size(), 7u);
    auto balances = [this] {
        QStringList out;
        for (auto rs = company().OpenRecordset(QStringLiteral("SELECT CuRef, Bal FROM Customers WHERE CuRef <> '' ORDER BY CuRef"));
             !rs->Eof(); rs->MoveNext())
            out << (*rs)["CuRef"].toString() + QStringLiteral(" ") + vb::Format((*rs)["Bal"].Value(), QStringLiteral("0.00"));
        return out;
    };
    // What Re-calculate Balances would store, in a transaction that is rolled back.
    auto recalculated = [&] {
        db::Transaction tx(company());
        maintenance::RecalcBalances(company(), false);
        return balances();
    };
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved to a server" : "as made");
        if (moved)
            movedToAServer();
        EXPECT_EQ(balances(), QStringList({"ACME01 1295.40", "HILLF01 459.60", "HOUSE 198.00", "JONESR 342.00", "OAKWOOD 436.08"}));
        EXPECT_EQ(balances(), recalculated());
        for (const Made& m : orders)
            EXPECT_TRUE(ExpectedOn(Screen::SalesOrders, m).holds) << m.name.toStdString() << " is not an order Sales Order Entry saves";
        savedUnchanged(Screen::SalesOrders, orders);
    }
}

} // namespace
