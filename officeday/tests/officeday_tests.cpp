// A day in the office on the demonstration company, through the routines the forms call: orders
// taken, a skip delivered from the Despatch Manager, collected and paid at another station, a
// weighbridge entry, a free-text cash sale, the invoice run, export and payment, the Day Book and
// a retired ticket. After every step the figures kept in two places must agree with what the
// stored rows imply: every customer's balance with Tools > Re-calculate Balances, every skip
// type's yard and road counts with Re-count Skips, invoices with their orders and lines.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "despatch/collect.h"
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "freetext/ftorder.h"
#include "invoicing/export.h"
#include "invoicing/generate.h"
#include "invoicing/runform.h"
#include "invoicing/payments.h"
#include "maintenance/rebuilds.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "refdata/totals.h"
#include "refdata/vat.h"
#include "reports/daybook.h"
#include "reports/ordnp.h"
#include "sales/custonform.h"
#include "sales/loadorder.h"
#include "sales/orderscreen.h"
#include "sales/pricing.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/ticket.h"
#include "weighbridge/wbentry.h"
#include "officeday/tests/dbdump.h"
#include "officeday/tests/office.h"

#include "despatch/frmCollect.h"
#include "despatch/frmMgrScr.h"
#include "freetext/frmBFreeTxt.h"
#include "freetext/frmPOBatch.h"
#include "freetext/frmQuikUpd.h"
#include "printing/frmPrnOptions.h"
#include "sales/frmBilling.h"
#include "sales/frmButtons.h"
#include "weighbridge/frmTippChrg.h"
#include "weighbridge/frmTipping.h"
#include "weighbridge/frmWBEntry.h"

#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QFile>
#include <QMap>
#include <functional>
#include <map>
#include <tuple>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

using officeday::Difference;
using officeday::Dump;

namespace {

class OfficeDay : public testsupport::CompanyTest {
protected:
    OfficeDay() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder());
        m_launch = sys::SetLaunchHook([](const sys::Launch&) { return true; }); // no editor opens
        today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // The day starts from figures that agree with the rows.
        ui::ScriptedModals boxes;
        boxes.expectMsg(QStringLiteral("Skip Re-count completed successfully"));
        maintenance::RecalcBalances(db(), false);
        refdata::RecountSkips();
        ASSERT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_launch);
        CompanyTest::TearDown();
    }

    // What the two rebuilds would store, worked out in a transaction that is rolled back: "" when
    // every balance and skip count already is that, else each difference.
    QString drift()
    {
        QMap<QString, QString> before, after;
        auto read = [this](QMap<QString, QString>& into) {
            for (auto rs = db().OpenRecordset("SELECT CuRef, Bal FROM Customers WHERE CuRef <> '' ORDER BY CuRef"); !rs->Eof(); rs->MoveNext())
                into["balance " + (*rs)["CuRef"].toString()] = vb::Format((*rs)["Bal"].Value(), "0.00");
            for (auto rs = db().OpenRecordset("SELECT [Desc], InYard, OnRoad, OffRoad FROM Types WHERE [Desc] <> '' ORDER BY [Desc]");
                 !rs->Eof(); rs->MoveNext())
                into["skips " + (*rs)["Desc"].toString()] = QStringLiteral("%1 in yard, %2 on road, %3 off road")
                                                                 .arg((*rs)["InYard"].toLong())
                                                                 .arg((*rs)["OnRoad"].toLong())
                                                                 .arg((*rs)["OffRoad"].toLong());
        };
        read(before);
        {
            db::Transaction tx(db());
            ui::ScriptedModals boxes;
            boxes.expectMsg(QStringLiteral("Skip Re-count completed successfully"));
            maintenance::RecalcBalances(db(), false);
            refdata::RecountSkips();
            read(after);
        } // rolled back
        QStringList out;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value())
                out << it.key() + ": kept " + before.value(it.key()) + ", the rows say " + it.value();
        return out.join("; ");
    }

    // Each invoice's lines add up to the orders they bill, and a paid invoice's orders are paid.
    QString invoiceDrift()
    {
        QStringList out;
        for (auto h = db().OpenRecordset("SELECT InvoiceNumber, Paid FROM Inv_Hdr ORDER BY InvoiceNumber"); !h->Eof(); h->MoveNext()) {
            const int32_t inv = int32_t((*h)["InvoiceNumber"].toLong());
            double lines = 0, orders = 0;
            for (auto l = db().OpenRecordset("SELECT SoNo, Amount, VAT FROM Inv_Items WHERE InvoiceNumber = ?", {inv}); !l->Eof(); l->MoveNext()) {
                lines += (*l)["Amount"].toDouble() + (*l)["VAT"].toDouble();
                const int32_t so = int32_t((*l)["SoNo"].toLong());
                if (db().Value("SELECT InvNo FROM So WHERE SoNo = ?", {so}, 0).toLong() != inv)
                    continue; // a weighbridge ticket's or a re-invoiced order's line
                orders += refdata::GetOrderTotals(db(), so, true);
                if ((*h)["Paid"].toBool() && db().Value("SELECT PmtStatus FROM So WHERE SoNo = ?", {so}).toLong() != 25)
                    out << QStringLiteral("invoice %1 is paid, order %2 is not").arg(inv).arg(so);
            }
            if (std::abs(lines - orders) > 0.005)
                out << QStringLiteral("invoice %1: lines %2, orders %3").arg(inv).arg(lines, 0, 'f', 2).arg(orders, 0, 'f', 2);
        }
        return out.join("; ");
    }

    void checkDay(const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(drift(), QString());
        EXPECT_EQ(invoiceDrift(), QString());
    }

    // An order for an account customer as the order form fills it in from the customer's row.
    sales::OrderScreen order(const QString& cuRef, const QString& type, double net)
    {
        sales::OrderScreen s;
        const auto c = db().Row("SELECT * FROM Customers WHERE CuRef = ?", {cuRef});
        EXPECT_TRUE(c.has_value());
        s.txtBCustRef = cuRef;
        s.txtBContactName = (*c)["BContact"].toString();
        s.txtBCompany = (*c)["BName"].toString();
        s.txtBPostCode = (*c)["BPc"].toString();
        const QStringList adr = (*c)["BAdr"].toString().split(QStringLiteral(", "));
        s.txtBAddress1 = adr.value(0);
        s.cboBAddress2 = adr.value(1);
        s.cboBAddress3 = adr.mid(2).join(QStringLiteral(", "));
        s.cboPrBand = QStringLiteral("A");
        s.cboSType = type;
        s.cboStatus = 0;
        s.txtSDelDt = sales::DateOf(today);
        s.cboPType = QStringLiteral("Cash");
        s.priceLines[0].code = QStringLiteral("S");
        s.priceLines[0].desc = type + QStringLiteral(" skip hire");
        s.priceLines[0].net = sales::AmountOf(vb::Format(net, "0.00"));
        s.priceLines[0].vat = sales::AmountOf(vb::Format(net * 0.2, "0.00"));
        s.priceLines[0].total = sales::AmountOf(vb::Format(net * 1.2, "0.00"));
        s.txtPNTot = s.priceLines[0].net;
        s.txtPVTot = s.priceLines[0].vat;
        s.txtGTotal = s.priceLines[0].total;
        s.cboSW[0] = QStringLiteral("170904");
        s.wasteDesc[0] = QStringLiteral("Mixed construction and demolition wastes");
        return s;
    }

    int32_t save(sales::OrderScreen& s, sales::OrderState& st)
    {
        ui::ScriptedModals none;
        const sales::SaveOutcome out = sales::SaveSO(db(), sales::LoadedOrderSettings(), s, st);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return out.ticket;
    }

    int statusIndex(int code) const { return code / 5 - 1; }

    void savedUnchanged(const std::function<std::unique_ptr<QWidget>()>& open, const std::function<void(QWidget*)>& save);

    QString today;

private:
    sys::LaunchHook m_launch;
};

using OfficeDayBoth = testsupport::OnBothBackends<OfficeDay>;
CV_BOTH_BACKENDS(OfficeDayBoth);

TEST_P(OfficeDayBoth, EveryFigureAgreesWithTheRowsAfterEveryStep)
{
    checkDay("the day's start");
    const QString account = db().Value("SELECT CuRef FROM Customers WHERE Account <> 0 ORDER BY CuRef").toString();
    ASSERT_FALSE(account.isEmpty());
    const QString type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
    ASSERT_FALSE(type.isEmpty());

    // Two orders taken in the office.
    sales::OrderScreen first = order(account, type, 230);
    sales::OrderState firstState;
    const int32_t t1 = save(first, firstState);
    ASSERT_GT(t1, 0);
    sales::OrderScreen second = order(account, type, 150);
    second.chkSOnRoad = true;
    sales::OrderState secondState;
    const int32_t t2 = save(second, secondState);
    ASSERT_GT(t2, t1);
    checkDay("two orders taken");

    // The first goes out from the Despatch Manager, the second from its own form.
    despatch::JobEdit delivered;
    delivered.statusIndex = statusIndex(15);
    EXPECT_EQ(despatch::UpdateJobs(db(), core::gStationID, delivered, {t1}).message, QString());
    second.cboStatus = statusIndex(15);
    save(second, secondState);
    checkDay("both delivered");

    // Collected and paid by card at the weighbridge station.
    core::gStationID = QStringLiteral("WB1");
    {
        auto loaded = despatch::LoadCollectionOrder(*core::gDB, t1);
        ASSERT_TRUE(loaded.has_value());
        despatch::CollectionOrder v = loaded->values;
        v.status = 25;
        v.colDate = today;
        v.paid = true;
        v.paidAmt = vb::Format(loaded->loaded.orderValue, "0.00");
        v.paidDate = today;
        v.pmtStatus = 25;
        v.pmtType = QStringLiteral("Card");
        ui::ScriptedModals none;
        EXPECT_TRUE(despatch::SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded, QDate::currentDate()));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(db().Value("SELECT PmtTypesNo FROM So WHERE SoNo = ?", {t1}).toLong(),
                  db().Value("SELECT PmtTypesNo FROM PmtTypes WHERE [Desc] = 'Card'").toLong());
    }
    checkDay("the first collected and paid");

    // A weighbridge entry for the same customer.
    {
        weighbridge::WBEntry e;
        e.cboCuRef = account;
        e.cboSType = type;
        e.cboSW = QStringLiteral("170504");
        e.txtDesc = QStringLiteral("Soil and stones");
        e.txtSDelDt = today;
        e.txtVReg = QStringLiteral("NB12 ABC");
        e.txtOp = QStringLiteral("Sam");
        e.txtSTareWeight = QStringLiteral("1,500");
        e.txtSLadenWeight = QStringLiteral("4200");
        e.txtSWasteWt = QStringLiteral("2,700");
        e.chkCharges = true;
        e.cboVATCd = QStringLiteral("T1");
        e.txtNet = QStringLiteral("150.00");
        e.txtVAT = QStringLiteral("30.00");
        e.txtGT = QStringLiteral("180.00");
        ui::ScriptedModals none;
        const int32_t wb = weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), e);
        EXPECT_GT(wb, 0);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    checkDay("a weighbridge entry");

    // A free-text cash sale to the house account, paid at the counter.
    core::gStationID = QStringLiteral("OFFICE1");
    int32_t cashSale = 0;
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = core::gDefNonAcCuRef;
        s.txtBContactName = QStringLiteral("Walk-in");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("60.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        freetext::SetFreeTextPaid(s, true);
        freetext::FreeTextState st;
        ui::ScriptedModals none;
        const auto r = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
        EXPECT_TRUE(r.saved);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        cashSale = r.ticket;
    }
    ASSERT_GT(cashSale, 0);
    checkDay("a free-text cash sale");

    // Every order of the day is on the Day Book.
    {
        reports::DayBookChoice c;
        c.from = c.to = QDate::currentDate();
        reports::BuildDayBookTable(core::ProgramReportPlace(), c);
        // The first is there twice: delivered and collected today.
        for (const int32_t t : {t1, t2, cashSale})
            EXPECT_EQ(db().Value("SELECT Count(*) FROM DayBook WHERE SoNo = ? AND Stn = ?", {t, core::gStationID}).toLong(),
                      t == t1 ? 2 : 1)
                << "ticket " << t << " on the Day Book";
    }

    // The month's invoice run for the credit accounts, its export and the customer paying.
    invoicing::RunParams run;
    run.from = QDate::currentDate().addDays(-31).toString("dd/MM/yyyy");
    run.to = today;
    run.customer = account;
    run.excludePaid = false;
    const invoicing::RunResult made = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountByCustomer, run);
    ASSERT_FALSE(made.invoices.empty()) << made.log.join("\n").toStdString();
    checkDay("the invoice run");

    {
        invoicing::ExportRequest x;
        x.from = QString::number(made.invoices.front());
        x.to = QString::number(made.invoices.back());
        x.file = co->folder() + "export.csv";
        x.nominal = QStringLiteral("4000");
        const invoicing::ExportResult r = invoicing::ExportInvoices(db(), x);
        EXPECT_EQ(r.outcome, invoicing::ExportResult::Exported) << r.message.toStdString();
        long lines = 0;
        for (const int32_t inv : made.invoices)
            lines += db().Value("SELECT Count(*) FROM Inv_Items WHERE InvoiceNumber = ?", {inv}).toLong();
        EXPECT_EQ(r.lines, lines);
        QFile f(x.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts).size(), lines);
    }

    invoicing::MarkInvoicesPaid(db(), made.invoices, today, core::gStationID);
    checkDay("the invoices paid");

    // A mistaken order taken and retired again.
    sales::OrderScreen third = order(account, type, 99);
    sales::OrderState thirdState;
    const int32_t t3 = save(third, thirdState);
    ASSERT_GT(t3, 0);
    QString refusal;
    EXPECT_TRUE(sales::ClearTicket(db(), sales::LoadedOrderSettings(), third, thirdState, &refusal)) << refusal.toStdString();
    checkDay("a ticket retired");
}

// A despatch update racing a collection at a second station: the office lists two deliveries in
// its Despatch Manager, the weighbridge collects the first and takes the card payment, then the
// office marks both Delivered. The collection stands and the office is told; the other order is
// delivered; every figure still agrees with the rows.
TEST_P(OfficeDayBoth, ADespatchUpdateRacingACollectionAtASecondStationKeepsTheCollection)
{
    const QString account = db().Value("SELECT CuRef FROM Customers WHERE Account <> 0 ORDER BY CuRef").toString();
    const QString type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
    ASSERT_FALSE(account.isEmpty());
    ASSERT_FALSE(type.isEmpty());
    sales::OrderScreen first = order(account, type, 180);
    first.cboStatus = statusIndex(15);
    sales::OrderState firstState;
    const int32_t t1 = save(first, firstState);
    sales::OrderScreen second = order(account, type, 120);
    sales::OrderState secondState;
    const int32_t t2 = save(second, secondState);
    ASSERT_GT(t2, t1);
    despatch::BuildDespatchList(db(), core::gStationID);
    checkDay("two deliveries listed at the office");

    core::gStationID = QStringLiteral("WB1");
    {
        auto loaded = despatch::LoadCollectionOrder(*core::gDB, t1);
        ASSERT_TRUE(loaded.has_value());
        despatch::CollectionOrder v = loaded->values;
        v.status = 25;
        v.colDate = today;
        v.paid = true;
        v.paidAmt = vb::Format(loaded->loaded.orderValue, "0.00");
        v.paidDate = today;
        v.pmtStatus = 25;
        v.pmtType = QStringLiteral("Card");
        ui::ScriptedModals none;
        EXPECT_TRUE(despatch::SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded, QDate::currentDate()));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    checkDay("the first collected and paid at the weighbridge");

    core::gStationID = QStringLiteral("OFFICE1");
    despatch::JobEdit delivered;
    delivered.statusIndex = statusIndex(15);
    const despatch::UpdateResult r = despatch::UpdateJobs(db(), core::gStationID, delivered, {t1, t2});
    EXPECT_EQ(r.message, QString());
    EXPECT_EQ(r.changedElsewhere, std::vector<int32_t>{t1});
    EXPECT_TRUE(core::ListedOrdersChangedMessage(r.changedElsewhere).contains(QStringLiteral("Ticket %1.").arg(t1)));
    const auto stored = [&](int32_t t, const char* column) {
        return db().Value(QStringLiteral("SELECT %1 FROM So WHERE SoNo = ?").arg(QLatin1String(column)), {t}).toString();
    };
    EXPECT_EQ(stored(t1, "Status"), "25");
    EXPECT_EQ(stored(t1, "PmtStatus"), "25");
    EXPECT_EQ(stored(t1, "Active"), QString::number(-t1));
    EXPECT_EQ(stored(t2, "Status"), "15");
    EXPECT_EQ(stored(t2, "Active"), QString::number(t2));
    checkDay("the office's update after the collection");

    // The collection and the delivery are on the Day Book.
    reports::DayBookChoice c;
    c.from = c.to = QDate::currentDate();
    reports::BuildDayBookTable(core::ProgramReportPlace(), c);
    for (const int32_t t : {t1, t2})
        EXPECT_EQ(db().Value("SELECT Count(*) FROM DayBook WHERE SoNo = ? AND Stn = ?", {t, core::gStationID}).toLong(),
                  t == t1 ? 2 : 1)
            << "ticket " << t << " on the Day Book";
}

// An address typed with several ", " through every form that shows it: the customer form gives
// the lines back as typed, the order form, Collections and the free-text form show it and save
// it unchanged as it was, and the invoice and the Day Book hold every part of it.
TEST_P(OfficeDayBoth, AnAddressWithSeveralSeparatorsIsKeptWholeOnEveryForm)
{
    const std::array<QString, 3> typed = {QStringLiteral("Flat 3, Wiśniowa Court"), QStringLiteral("17 Długa Street"),
                                          QStringLiteral("Old Market Quarter, Eastmere")};
    const QString whole = QStringLiteral("Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere");
    const QString ref = QStringLiteral("WISNIOWA");
    const QString type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
    ASSERT_FALSE(type.isEmpty());
    auto stored = [this](const char* sql, const vb::Variant& key) { return db().Value(sql, {key}).toString(); };
    ui::ScriptedModals none; // no box is expected anywhere

    // The customer form: a new account customer with both addresses typed so, found again.
    {
        customers::CustomerDetails c;
        c.cuRef = ref;
        c.bName = QStringLiteral("Wiśniowa Court Lettings");
        c.bContact = QStringLiteral("Ola");
        c.bPc = c.dPc = QStringLiteral("EM1 3WC");
        c.bAdr = c.dAdr = typed;
        c.account = true;
        EXPECT_EQ(customers::SaveCustomer(db(), core::gStationID, c, true).outcome, customers::SaveOutcome::Saved);
        const auto back = customers::LoadCustomer(db(), ref);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->bAdr, typed);
        EXPECT_EQ(back->dAdr, typed);
        EXPECT_EQ(stored("SELECT BAdr FROM Customers WHERE CuRef = ?", ref), whole);
        EXPECT_EQ(stored("SELECT DAdr FROM Customers WHERE CuRef = ?", ref), whole);
    }

    // The order form: the customer found onto it shows the same lines, and the order keeps them.
    sales::OrderSettings settings = sales::LoadedOrderSettings();
    sales::OrderScreen s = order(ref, type, 180);
    {
        auto c = db().OpenRecordset("SELECT * FROM Customers WHERE CuRef = ?", {ref});
        sales::LoadCustomer(db(), settings, s, *c);
    }
    EXPECT_EQ((std::array<QString, 3>{s.txtBAddress1, s.cboBAddress2, s.cboBAddress3}), typed);
    EXPECT_EQ((std::array<QString, 3>{s.txtDAddress1, s.txtDAddress2, s.txtDAddress3}), typed);
    s.chkBIsDelAdr = true;
    s.cboStatus = statusIndex(15);
    sales::OrderState st;
    const int32_t ticket = save(s, st);
    ASSERT_GT(ticket, 0);
    EXPECT_EQ(stored("SELECT BAdr FROM So WHERE SoNo = ?", ticket), whole);
    EXPECT_EQ(stored("SELECT DAdr FROM So WHERE SoNo = ?", ticket), whole);
    {
        sales::OrderScreen again;
        again.txtBTicket = ticket; // the ticket box, as the form loads it
        sales::OrderState againState;
        ASSERT_TRUE(sales::LoadOrder(db(), settings, again, againState, ticket).found);
        EXPECT_EQ(customers::JoinAddressLines(again.txtDAddress1, again.txtDAddress2, again.txtDAddress3), whole);
        save(again, againState);
    }
    EXPECT_EQ(stored("SELECT BAdr FROM So WHERE SoNo = ?", ticket), whole);
    EXPECT_EQ(stored("SELECT DAdr FROM So WHERE SoNo = ?", ticket), whole);

    // Collections: loaded and saved with nothing changed.
    {
        auto loaded = despatch::LoadCollectionOrder(db(), ticket);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(customers::JoinAddressLines(loaded->values.address1, loaded->values.address2, loaded->values.address3), whole);
        EXPECT_TRUE(despatch::SaveCollectionOrder(db(), core::gStationID, loaded->values, loaded->loaded, QDate::currentDate()));
    }
    EXPECT_EQ(stored("SELECT DAdr FROM So WHERE SoNo = ?", ticket), whole);

    // The free-text form shows the customer's lines as typed.
    {
        freetext::FreeTextScreen f;
        auto c = db().OpenRecordset("SELECT * FROM Customers WHERE CuRef = ?", {ref});
        freetext::LoadFreeTextCustomer(db(), f, *c, freetext::LoadedFreeTextSettings().distance);
        EXPECT_EQ((std::array<QString, 3>{f.txtBAddress1, f.cboBAddress2, f.cboBAddress3}), typed);
    }

    // The Day Book lists the order with its whole delivery address.
    {
        reports::DayBookChoice c;
        c.from = c.to = QDate::currentDate();
        reports::BuildDayBookTable(core::ProgramReportPlace(), c);
        EXPECT_TRUE(stored("SELECT DAdr FROM DayBook WHERE SoNo = ?", ticket).contains(QStringLiteral("Eastmere")))
            << stored("SELECT DAdr FROM DayBook WHERE SoNo = ?", ticket).toStdString();
    }

    // The invoice: its header's lines and its line hold every part, the town included.
    {
        invoicing::RunParams run;
        run.from = QDate::currentDate().addDays(-31).toString("dd/MM/yyyy");
        run.to = today;
        run.customer = ref;
        run.excludePaid = false;
        const invoicing::RunResult made = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountPerOrder, run);
        ASSERT_EQ(made.invoices.size(), 1u) << made.log.join("\n").toStdString();
        const auto h = db().Row("SELECT Address2, Address3, Address4, Address5 FROM Inv_Hdr WHERE InvoiceNumber = ?",
                                {made.invoices.front()});
        ASSERT_TRUE(h.has_value());
        QStringList lines;
        for (int i = 0; i < h->Count(); ++i)
            lines << h->At(i).toString();
        for (const QString& part : whole.split(QStringLiteral(", ")))
            EXPECT_TRUE(lines.join(QStringLiteral(", ")).contains(part, Qt::CaseInsensitive)) << part.toStdString();
        EXPECT_TRUE(stored("SELECT Address FROM Inv_Items WHERE SoNo = ?", ticket).contains(QStringLiteral("Eastmere")));
    }
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    checkDay("an address with several separators");
}

using Open = std::function<std::unique_ptr<QWidget>()>;
using Save = std::function<void(QWidget*)>;

// A form opened and saved with nothing changed leaves the company's files as they were, and shows
// no box. A first opening may add the settings rows it reads (with their defaults), and an
// opening rebuilds the station's work tables: the files are read once the form shows its row.
void OfficeDay::savedUnchanged(const Open& open, const Save& save)
{
    {
        ui::ScriptedModals any;
        any.expectMsg(QString());
        open();
    }
    auto dump = [](const QString& database) { return Dump(database); };
    ui::ScriptedModals boxes;
    std::unique_ptr<QWidget> f = open();
    const QStringList cv = dump(co->cvPath()), misc = dump(co->miscPath());
    ui::Wait(1000); // a time stamp the save writes differs from the one stored
    save(f.get());
    f.reset();
    EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
    EXPECT_EQ(Difference(cv, dump(co->cvPath())), QString());
    EXPECT_EQ(Difference(misc, dump(co->miscPath())), QString());
}

// Each reference form with a Save button, opened on a stored row and saved with nothing changed,
// leaves the company's files as they were.
TEST_P(OfficeDayBoth, ReferenceFormsSavedUnchangedWriteNothing)
{
    using Open = std::function<std::unique_ptr<QWidget>()>;
    // The list forms: the first line picked for Modify, then Save.
    auto listForm = [](auto make) -> Open {
        return [make] {
            std::unique_ptr<QWidget> f(make());
            testsupport::selectLine(f.get(), 0);
            QPushButton* modify = f->findChild<QPushButton*>("cmdNew");
            if (!modify)
                modify = f->findChild<QPushButton*>("cmdModify");
            if (modify)
                modify->click();
            return f;
        };
    };
    // The number-and-reference forms: the first number picked.
    auto numberForm = [](auto make) -> Open {
        return [make] {
            std::unique_ptr<QWidget> f(make());
            if (auto* no = f->findChild<QComboBox*>("cboNo"); no && no->count() > 0) {
                no->setCurrentIndex(-1);
                no->setCurrentIndex(0);
            }
            return f;
        };
    };
    const struct {
        const char* name;
        Open open;
    } forms[] = {
        {"Common Products", [] { return std::unique_ptr<QWidget>(new refdata::frmProds); }},
        {"Skip Types", listForm([] { return new refdata::frmSkipsTypes; })},
        {"Lorries", listForm([] { return new refdata::frmLorry; })},
        {"Disposal Sites", listForm([] { return new refdata::frmDisposalSite; })},
        {"Tare Weights", numberForm([] { return new refdata::frmTareW; })},
        {"Waste", numberForm([] { return new refdata::frmWaste; })},
        {"Weighbridge Stations", numberForm([] { return new refdata::frmWStn; })},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        form.open(); // a first opening may add the settings rows it reads (with their defaults)
        const QStringList cv = Dump(co->cvPath()), misc = Dump(co->miscPath());
        ui::ScriptedModals boxes;
        {
            auto f = form.open();
            testsupport::click(f.get(), "cmdSave");
        }
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_EQ(Difference(cv, Dump(co->cvPath())), QString());
        EXPECT_EQ(Difference(misc, Dump(co->miscPath())), QString());
    }
}

// Each form of the day's work with a Save button, opened on what the office stored today and
// saved with nothing changed, leaves the company's files as they were.
TEST_P(OfficeDayBoth, WorkFormsSavedUnchangedWriteNothing)
{
    const QString account = db().Value("SELECT CuRef FROM Customers WHERE Account <> 0 ORDER BY CuRef").toString();
    const QString type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
    ASSERT_FALSE(account.isEmpty());
    ASSERT_FALSE(type.isEmpty());

    // An order taken and delivered, a free-text sale and a weighbridge entry.
    sales::OrderScreen o = order(account, type, 230);
    o.txtBNotes = QStringLiteral("Side gate, ring first");
    sales::OrderState ost;
    const int32_t ticket = save(o, ost);
    ASSERT_GT(ticket, 0);
    o.cboStatus = statusIndex(15);
    save(o, ost);
    int32_t cashSale = 0;
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = core::gDefNonAcCuRef;
        s.txtBContactName = QStringLiteral("Walk-in");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("60.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        freetext::FreeTextState st;
        ui::ScriptedModals none;
        cashSale = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell).ticket;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_GT(cashSale, 0);
    int32_t entry = 0;
    {
        weighbridge::WBEntry e;
        e.cboCuRef = account;
        e.cboSType = type;
        e.cboSW = QStringLiteral("170504");
        e.txtDesc = QStringLiteral("Soil and stones");
        e.txtSDelDt = today;
        e.txtVReg = QStringLiteral("NB12 ABC");
        e.txtOp = QStringLiteral("Sam");
        e.txtSTareWeight = QStringLiteral("1,500");
        e.txtSLadenWeight = QStringLiteral("4200");
        e.txtSWasteWt = QStringLiteral("2,700");
        e.chkCharges = true;
        e.cboVATCd = QStringLiteral("T1");
        e.txtNet = QStringLiteral("150.00");
        e.txtVAT = QStringLiteral("30.00");
        e.txtGT = QStringLiteral("180.00");
        ui::ScriptedModals none;
        entry = weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), e);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_GT(entry, 0);
    // A load over the weighbridge on today's ticket, priced by its tariff: the Tipping screen
    // lists it and loads it (a screen with no ticket to load saves nothing, whatever its save does).
    int32_t tipTicket = 0;
    {
        weighbridge::TicketEntry t;
        t.txtDate = today;
        t.cboPartRef = account;
        t.cboRegNo = QStringLiteral("NB12 ABC");
        t.txtCarrier = QStringLiteral("CBDU1234");
        t.optSingle = true;
        t.cboMatCode = QStringLiteral("170504");
        t.txtMatDesc = QStringLiteral("Soil and stones");
        t.txt1stWeight = QStringLiteral("15,200");
        t.txt2ndWeight = QStringLiteral("9,050");
        t.txtNettWeight = QStringLiteral("6,150");
        t.cboTippChrg = QStringLiteral("SOIL");
        t.txtTNett = QStringLiteral("168.00");
        t.txtDNett = QStringLiteral("10.00");
        t.txtVAT = QStringLiteral("35.60");
        t.txtGTotal = QStringLiteral("213.60");
        weighbridge::TicketState ts;
        ui::ScriptedModals none;
        tipTicket = weighbridge::SaveTicket(db(), core::gStationID, t, ts).ticketNo;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_GT(tipTicket, 0);

    auto button = [](const char* name) -> Save { return [name](QWidget* f) { testsupport::userClick(testsupport::ctl<QPushButton>(f, name)); }; };
    // The tipping ticket on the screen's list, loaded by its row.
    auto tippingTicket = [tipTicket] {
        auto f = std::make_unique<weighbridge::frmTipping>();
        f->ListTickets();
        if (f->lvw->topLevelItemCount() > 0) {
            f->lvw->setCurrentItem(f->lvw->topLevelItem(0));
            f->LoadTicket();
        }
        EXPECT_EQ(f->lblTicketNo->text(), QString::number(tipTicket)) << "the screen shows the day's ticket";
        return f;
    };
    const struct {
        const char* name;
        Open open;
        Save save;
        bool savedFirst; // rows a script made are first saved once as the program keeps them
    } forms[] = {
        {"Collections",
         [ticket] {
             auto f = std::make_unique<despatch::frmCollect>();
             f->txtBTicket->setText(QString::number(ticket));
             f->LookUpTicket();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         button("cmdSave"), false},
        {"Despatch Manager",
         [ticket] {
             auto f = std::make_unique<despatch::frmMgrScr>();
             f->RefreshJobSchedule();
             for (int i = 0; i < f->lvw->topLevelItemCount(); ++i)
                 if (f->lvw->topLevelItem(i)->text(5).toInt() == ticket)
                     f->lvw->topLevelItem(i)->setCheckState(0, Qt::Checked);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         button("cmdUpdateTicket"), false},
        {"Sales Orders",
         [ticket] {
             auto f = std::make_unique<sales::frmBilling>();
             f->txtBTicket->setText(QString::number(ticket));
             testsupport::leave(f->txtBTicket);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         [](QWidget* f) { testsupport::userClick(static_cast<sales::frmBilling*>(f)->cmdB[0]); }, false},
        {"Free-Text Orders",
         [cashSale] {
             auto f = std::make_unique<freetext::frmBFreeTxt>();
             f->txtBTicket->setText(QString::number(cashSale));
             testsupport::leave(f->txtBTicket);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         [](QWidget* f) { testsupport::userClick(static_cast<freetext::frmBFreeTxt*>(f)->cmdB[0]); }, false},
        {"Weighbridge Entries",
         [entry, this] {
             auto f = std::make_unique<weighbridge::frmWBEntry>();
             if (const auto e = weighbridge::LoadWBEntry(db(), entry))
                 f->showEntry(*e);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         button("cmdSave"), false},
        {"Tipping", [&] { return std::unique_ptr<QWidget>(tippingTicket()); }, button("cmdSaveNew"), true},
        {"Tipping Charges",
         [] {
             auto f = std::make_unique<weighbridge::frmTippChrg>();
             f->LoadTariff(int32_t(core::gDB->Value("SELECT Min(ID) FROM TippChrg").toLong()));
             return std::unique_ptr<QWidget>(std::move(f));
         },
         button("cmdSave"), false},
        {"PO Batch Entry",
         [account, this] {
             auto f = std::make_unique<freetext::frmPOBatch>();
             f->cboCustRef->setEditText(account);
             f->txtStartDt->setText(today);
             f->txtEndDt->setText(today);
             f->cmdRun_Click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         button("cmdSave"), false},
        {"Quick Update",
         [ticket] {
             auto f = std::make_unique<freetext::frmQuikUpd>();
             f->txtFrom->setText(QString::number(ticket));
             f->txtTo->setText(QString::number(ticket));
             f->cmdFilter_Click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         [](QWidget* f) { testsupport::userClick(static_cast<freetext::frmQuikUpd*>(f)->Command2); }, false},
        {"Sales Buttons Config", [] { return std::unique_ptr<QWidget>(new sales::frmButtons); }, button("cmdSave"), false},
        // A station's first Save stores the print rows it has not got yet.
        {"Printing Options", [] { return std::unique_ptr<QWidget>(new printing::frmPrnOptions); }, button("cmdSave"), true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        if (form.savedFirst) {
            ui::ScriptedModals any;
            any.expectMsg(QString());
            // A save that reloads the settings reads the computer's station ID; the day's is kept.
            const QString station = core::gStationID;
            auto f = form.open();
            form.save(f.get());
            core::gStationID = station;
        }
        savedUnchanged(form.open, form.save);
    }

    // The order and the ticket as rows written before their texts were filled hold them (a Null
    // where the program writes ""), the order with no payment type as the payment update stores
    // it: saved twice as they stand, still nothing changes.
    {
        sales::OrderSettings settings = sales::LoadedOrderSettings();
        sales::OrderScreen s;
        sales::OrderState st;
        s.txtBTicket = ticket;
        ASSERT_TRUE(sales::LoadOrder(db(), settings, s, st, ticket).found);
        s.cboPType.clear();
        ui::ScriptedModals none;
        EXPECT_TRUE(sales::cmdUpdPymt_Click(db(), settings, s, st));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_EQ(db().Value("SELECT PmtTypesNo FROM So WHERE SoNo = ?", {ticket}).toLong(), 0);
    emptyTextsToNull("So", "SoNo = ?", {ticket});
    emptyTextsToNull("Customers", "CuRef = ?", {account});
    emptyTextsToNull("Tipping", "ID = ?", {tipTicket});
    for (const auto& form : forms) {
        if (QString(form.name) != "Sales Orders" && QString(form.name) != "Tipping")
            continue;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(QString("%1 over older rows, save %2").arg(form.name).arg(round).toStdString());
            savedUnchanged(form.open, form.save);
        }
    }
}

// Dup L with a delivered and paid order on the form, then Save: a new ticket is made and the
// order that was loaded keeps its status, payment, balance and skip as stored.
TEST_P(OfficeDayBoth, DupLAndSaveMakesANewTicketAndLeavesTheLoadedOrderAlone)
{
    checkDay("the day's start");
    const QString account = db().Value("SELECT CuRef FROM Customers WHERE Account <> 0 ORDER BY CuRef").toString();
    const QString type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
    ASSERT_FALSE(account.isEmpty());
    ASSERT_FALSE(type.isEmpty());
    sales::OrderScreen s = order(account, type, 309);
    sales::OrderState st;
    const int32_t first = save(s, st);
    ASSERT_GT(first, 0);
    s.cboStatus = statusIndex(15);
    s.chkPPaid = true;
    s.txtPPaidAmount = 370.80;
    s.txtPPaidDt = sales::DateOf(today);
    s.cboPmtStatus = statusIndex(25);
    save(s, st);
    ASSERT_EQ(db().Value("SELECT Status FROM So WHERE SoNo = ?", {first}).toLong(), 15);
    ASSERT_EQ(db().Value("SELECT PmtStatus FROM So WHERE SoNo = ?", {first}).toLong(), 25);
    checkDay("an order delivered and paid");
    auto row = [this](int32_t ticket) {
        QStringList cells;
        auto rs = db().OpenRecordset("SELECT * FROM So WHERE SoNo = ?", {ticket});
        for (int i = 0; i < rs->Fields().Count(); ++i)
            cells << rs->Fields()[i].Name() + "=" + (*rs)[i].toString();
        return cells.join("; ");
    };
    const QString stored = row(first);
    const double balance = db().Value("SELECT Bal FROM Customers WHERE CuRef = ?", {account}).toDouble();

    // The order loaded again; its customer's last order (itself) duplicated and saved.
    sales::OrderSettings settings = sales::LoadedOrderSettings();
    sales::OrderScreen shown;
    sales::OrderState shownState;
    shown.txtBTicket = first;
    ASSERT_TRUE(sales::LoadOrder(db(), settings, shown, shownState, first).found);
    const int32_t last = int32_t(db().Value("SELECT LastSO FROM Customers WHERE CuRef = ?", {account}).toLong());
    ASSERT_EQ(last, first);
    ASSERT_TRUE(sales::DuplicateOrder(db(), settings, shown, shownState, last).found);
    const int32_t copy = save(shown, shownState);
    EXPECT_GT(copy, first);
    EXPECT_EQ(row(first), stored);
    EXPECT_EQ(db().Value("SELECT Status FROM So WHERE SoNo = ?", {copy}).toLong(), 5);
    EXPECT_NEAR(db().Value("SELECT Bal FROM Customers WHERE CuRef = ?", {account}).toDouble(), balance + 370.80, 0.005);
    checkDay("the last order duplicated and saved");
}

} // namespace

// ---- Money taken: one paid state, reports that add up what was taken, balances that stand -------

namespace {

class MoneyTaken : public OfficeDay {
public:
    using OfficeDay::db;
    using OfficeDay::save;
    using OfficeDay::statusIndex;
    using OfficeDay::today;

    // A credit customer of its own for each piece of work, so that one's money is not another's.
    QString customer(const QString& ref)
    {
        db().Execute("INSERT INTO Customers (CuRef, BName, BContact, BAdr, BPc, Account) VALUES (?, ?, 'Pat', "
                     "'1 Yard Road, Eastmere', 'EM1 1AA', True)",
                     {ref, ref + " Ltd"});
        return ref;
    }
    QString skipType() { return db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString(); }
    // An order taken on the form and saved, worth net with VAT at 20%.
    int32_t taken(const QString& ref, double net, sales::OrderScreen& s, sales::OrderState& st)
    {
        s = order(ref, skipType(), net);
        return save(s, st);
    }
    // The amount typed into Paid Amount and the box left, then the order saved.
    void typedAndSaved(sales::OrderScreen& s, sales::OrderState& st, const QString& amount)
    {
        s.txtPPaidAmount = sales::AmountOf(amount);
        ui::ScriptedModals none;
        sales::CheckPaidAmount(s);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        save(s, st);
    }
    // A collection at the counter with the amount typed, as Collections leaves its boxes when the
    // amount is left: the status from the amount, the Paid tick as it was.
    void collectedWith(int32_t ticket, const QString& amount) { EXPECT_TRUE(officeday::CollectAtCounter(db(), ticket, amount)); }
    QString paidState(int32_t ticket)
    {
        const auto r = db().Row("SELECT PmtStatus, Paid, PaidAmt FROM So WHERE SoNo = ?", {ticket});
        return r ? QStringLiteral("%1 %2 %3")
                       .arg((*r)["PmtStatus"].toLong())
                       .arg((*r)["Paid"].toBool() ? "paid" : "unpaid")
                       .arg(vb::Format((*r)["PaidAmt"], "0.00"))
                 : QStringLiteral("no row");
    }
    std::map<QString, double> balances()
    {
        std::map<QString, double> out;
        for (auto rs = db().OpenRecordset("SELECT CuRef, Bal FROM Customers WHERE CuRef <> ''"); !rs->Eof(); rs->MoveNext())
            out[(*rs)["CuRef"].toString()] = (*rs)["Bal"].toDouble();
        return out;
    }
};

using MoneyTakenBoth = testsupport::OnBothBackends<MoneyTaken>;
CV_BOTH_BACKENDS(MoneyTakenBoth);

// Every path that sets an order's payment leaves its status, Paid tick and paid amount agreeing
// with each other and with the money taken, and the balances with what re-calculating gives.
TEST_P(MoneyTakenBoth, EveryPaymentPathLeavesOnePaidState)
{
    struct Path {
        const char* name;
        std::function<int32_t(MoneyTaken&, const QString& ref)> pay;
        QString after; // status, tick, amount
    };
    const Path paths[] = {
        {"the full amount typed in Paid Amount",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.typedAndSaved(s, st, "120.00");
             return no;
         },
         "25 paid 120.00"},
        {"a part payment typed in Paid Amount",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.typedAndSaved(s, st, "50.00");
             return no;
         },
         "15 unpaid 50.00"},
        {"Paid ticked",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             s.chkPPaid = true;
             sales::chkPPaid_Click(s, QDate::currentDate());
             t.save(s, st);
             return no;
         },
         "25 paid 120.00"},
        {"Paid ticked over a part payment",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.typedAndSaved(s, st, "50.00");
             s.chkPPaid = true;
             sales::chkPPaid_Click(s, QDate::currentDate());
             t.save(s, st);
             return no;
         },
         "25 paid 120.00"},
        {"a payment type chosen",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             s.cboPType = QStringLiteral("Cheque");
             sales::cboPType_Click(sales::LoadedOrderSettings(), s, QDate::currentDate());
             t.save(s, st);
             return no;
         },
         "25 paid 120.00"},
        {"Paid chosen in the status list with nothing taken",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             s.cboPmtStatus = t.statusIndex(25);
             t.save(s, st);
             return no;
         },
         "5 unpaid 0.00"},
        {"the payment details updated alone",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             s.txtPPaidAmount = sales::AmountOf("120.00");
             s.cboPmtStatus = t.statusIndex(25); // as the check leaves it, the tick not yet following
             ui::ScriptedModals none;
             EXPECT_TRUE(sales::cmdUpdPymt_Click(t.db(), sales::LoadedOrderSettings(), s, st));
             EXPECT_TRUE(none.ok()) << none.report().toStdString();
             EXPECT_TRUE(s.chkPPaid);
             return no;
         },
         "25 paid 120.00"},
        {"paid in full at collection",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.collectedWith(no, "120.00");
             return no;
         },
         "25 paid 120.00"},
        {"part paid at collection",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.collectedWith(no, "50");
             return no;
         },
         "15 unpaid 50.00"},
        {"overpaid at collection",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.collectedWith(no, "150");
             return no;
         },
         "25 paid 150.00"},
        {"a free-text sale paid at the counter",
         [](MoneyTaken& t, const QString& ref) {
             freetext::FreeTextScreen s;
             s.txtBCustRef = ref;
             s.txtBContactName = QStringLiteral("Pat");
             s.cboPCd = QStringLiteral("Free Text");
             s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
             s.txtPNTot = QStringLiteral("100.00");
             s.cboVATCd = QStringLiteral("T1");
             freetext::CalcFreeTextTotals(t.db(), s);
             freetext::SetFreeTextPaid(s, true);
             freetext::FreeTextState st;
             st.newCustomer = false; // the account customer found by its reference
             ui::ScriptedModals none;
             const auto r = freetext::SaveFreeTextOrder(t.db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
             EXPECT_TRUE(r.saved);
             EXPECT_TRUE(none.ok()) << none.report().toStdString();
             return r.ticket;
         },
         "25 paid 120.00"},
        {"a weighbridge entry paid",
         [](MoneyTaken& t, const QString& ref) {
             weighbridge::WBEntry e;
             e.cboCuRef = ref;
             e.cboSType = t.skipType();
             e.cboSW = QStringLiteral("170504");
             e.txtDesc = QStringLiteral("Soil and stones");
             e.txtSDelDt = t.today;
             e.chkCharges = true;
             e.cboVATCd = QStringLiteral("T1");
             e.txtNet = QStringLiteral("100.00");
             e.txtVAT = QStringLiteral("20.00");
             e.txtGT = QStringLiteral("120.00");
             e.chkPaid = true;
             ui::ScriptedModals none;
             const int32_t no = weighbridge::SaveWBEntry(t.db(), weighbridge::LoadedWBEntrySettings(), e);
             EXPECT_TRUE(none.ok()) << none.report().toStdString();
             return no;
         },
         "25 paid 120.00"},
        {"its invoice paid",
         [](MoneyTaken& t, const QString& ref) {
             sales::OrderScreen s;
             sales::OrderState st;
             const int32_t no = t.taken(ref, 100, s, st);
             t.typedAndSaved(s, st, "50.00");
             invoicing::RunParams run;
             run.from = QDate::currentDate().addDays(-31).toString("dd/MM/yyyy");
             run.to = t.today;
             run.customer = ref;
             run.excludePaid = false;
             const auto made = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountByCustomer, run);
             EXPECT_EQ(made.invoices.size(), 1u) << made.log.join("\n").toStdString();
             invoicing::MarkInvoicesPaid(t.db(), made.invoices, t.today, core::gStationID);
             return no;
         },
         "25 paid 120.00"},
    };
    int n = 0;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        const QString ref = customer(QStringLiteral("PAY%1").arg(++n));
        const int32_t ticket = p.pay(*this, ref);
        ASSERT_GT(ticket, 0);
        EXPECT_EQ(paidState(ticket), p.after);
        EXPECT_EQ(drift(), QString());
    }
    // The overpaid customer keeps the 30.00 taken beyond the order's value as a credit.
    EXPECT_DOUBLE_EQ(vb::Round(db().Value("SELECT Bal FROM Customers WHERE CuRef = 'PAY10'").toDouble(), 2), -30);
}

// A week's money as the office takes it: orders paid in full and in part in cash, one unpaid,
// weighbridge tickets on account and a customer who paid too much. Orders NOT Paid and the Day
// Book's Paid total add up the money taken, and Re-calculate Balances then changes nobody.
TEST_P(MoneyTakenBoth, ReportsAddUpTheMoneyTakenAndRecalculatingChangesNobody)
{
    const QString cash = customer("CASH");
    struct Taking {
        double net;
        QString amount; // typed in Paid Amount, "" for none
        int32_t ticket = 0;
    };
    Taking takings[] = {{120, "144.00"}, {165, "198.00"}, {200, "100.00"}, {150, "50.00"}, {100, ""}};
    for (Taking& t : takings) {
        sales::OrderScreen s;
        sales::OrderState st;
        t.ticket = taken(cash, t.net, s, st);
        if (!t.amount.isEmpty())
            typedAndSaved(s, st, t.amount);
    }
    checkDay("cash taken");

    // Orders NOT Paid: the part paid and the unpaid ones, with what was paid on them.
    const core::ReportPlace place = core::ProgramReportPlace();
    const QDate day = QDate::currentDate();
    reports::BuildOrdNPTable(place, {day, day, reports::PaidChoice::Unpaid, true, true, true});
    QStringList listed;
    for (auto rs = db().OpenRecordset("SELECT SoNo FROM OrdNP WHERE Stn = ? ORDER BY SoNo", {core::gStationID}); !rs->Eof(); rs->MoveNext())
        listed << (*rs)["SoNo"].toString();
    EXPECT_EQ(listed, QStringList({QString::number(takings[2].ticket), QString::number(takings[3].ticket),
                                   QString::number(takings[4].ticket)}));
    const QString notPaid = reports::WriteOrdNPHtml(place, {today, today, day, day, reports::PaidChoice::Unpaid});
    QFile page(notPaid);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << notPaid.toStdString();
    const QStringList grand = QString::fromLatin1(page.readAll()).split("\r\n").filter("Grand Totals:");
    ASSERT_EQ(grand.size(), 1);
    EXPECT_TRUE(grand[0].contains("&pound;&nbsp;540.00</TD><TD CLASS='total'> Paid: &pound; 150.00 Outstanding: &pound; 390.00<"))
        << grand[0].toStdString();

    // The Day Book's Paid total is every penny taken on the day's deliveries.
    reports::DayBookChoice c;
    c.from = c.to = day;
    reports::BuildDayBookTable(place, c);
    reports::DayBookPageChoice pc;
    pc.fromText = pc.toText = today;
    pc.from = pc.to = day;
    QFile book(reports::WriteDayBookHtml(place, pc));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QStringList bookGrand = QString::fromLatin1(book.readAll()).split("\r\n").filter("Grand Totals:");
    ASSERT_EQ(bookGrand.size(), 1);
    EXPECT_TRUE(bookGrand[0].contains("&pound;&nbsp;882.00</TD><TD CLASS='total'> Paid: &pound; 492.00<"))
        << bookGrand[0].toStdString();

    // Weighbridge tickets on account: 667.80 on top of 576.00 of orders.
    const QString tipper = customer("TIPPER");
    {
        sales::OrderScreen s;
        sales::OrderState st;
        taken(tipper, 480, s, st);
    }
    for (const auto& [tipping, doc, vat] : {std::tuple{"450.50", "5.00", "91.10"}, std::tuple{"91.00", "", "30.20"}}) {
        weighbridge::TicketEntry e;
        e.txtDate = today;
        e.txtPartner = QStringLiteral("C");
        e.cboPartRef = tipper;
        e.cboRegNo = QStringLiteral("TP12 ABC");
        e.cboMatCode = QStringLiteral("170904");
        e.txt1stWeight = QStringLiteral("12,340");
        e.txt2ndWeight = QStringLiteral("4,120");
        e.txtTNett = tipping;
        e.txtDNett = doc;
        e.txtVAT = vat;
        weighbridge::TicketState ts;
        const weighbridge::SaveResult r = weighbridge::SaveTicket(db(), core::gStationID, e, ts);
        EXPECT_GT(r.ticketNo, 0);
        EXPECT_EQ(r.message.value_or(QString()), QString());
    }
    // A customer who paid 150.00 at collection for an order worth 120.00.
    const QString over = customer("OVERPAID");
    {
        sales::OrderScreen s;
        sales::OrderState st;
        const int32_t t = taken(over, 100, s, st);
        collectedWith(t, "150.00");
    }
    checkDay("the week's tickets and collections");
    EXPECT_DOUBLE_EQ(vb::Round(balances().at(tipper), 2), 1243.80);
    EXPECT_DOUBLE_EQ(vb::Round(balances().at(over), 2), -30);

    // Re-calculating at the week's end marks nobody and changes nobody, to the last bit.
    const auto kept = balances();
    maintenance::RecalcBalances(db(), true);
    QFile report(core::ProgramFolder() + "cust_bal.txt");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_FALSE(text.contains("\n* ")) << text.toStdString();
    maintenance::RecalcBalances(db(), false);
    EXPECT_EQ(balances(), kept);
}

} // namespace
