// A day in the office on the demonstration company, through the routines the forms call: orders
// taken, a skip delivered from the Despatch Manager, collected and paid at another station, a
// weighbridge entry, a free-text cash sale, the invoice run, export and payment, the Day Book and
// a retired ticket. After every step the figures kept in two places must agree with what the
// stored rows imply: every customer's balance with Tools > Re-calculate Balances, every skip
// type's yard and road counts with Re-count Skips, invoices with their orders and lines.
#include "core/globals.h"
#include "core/orderrow.h"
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
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "vb/vb.h"
#include "weighbridge/wbentry.h"

#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class OfficeDay : public testsupport::CompanyTest {
protected:
    OfficeDay() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("OFFICE1");
        core::gDataDir = co->folder();
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
        core::gOrderStatusList = QLatin1String(core::kOrderStatusList);
        core::gPaymentStatusList = QLatin1String(core::kPaymentStatusList);
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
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
    EXPECT_EQ(despatch::UpdateJobs(db(), delivered, {t1}).message, QString());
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
        EXPECT_TRUE(despatch::SaveCollectionOrder(db(), v, loaded->loaded, QDate::currentDate()));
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
        const auto r = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false);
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
        EXPECT_TRUE(despatch::SaveCollectionOrder(db(), v, loaded->loaded, QDate::currentDate()));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    checkDay("the first collected and paid at the weighbridge");

    core::gStationID = QStringLiteral("OFFICE1");
    despatch::JobEdit delivered;
    delivered.statusIndex = statusIndex(15);
    const despatch::UpdateResult r = despatch::UpdateJobs(db(), delivered, {t1, t2});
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

// Every row of every table of a database file, as text, read past the program's layer.
QStringList DumpFile(const QString& file)
{
    QStringList out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {"cannot open " + file};
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        const QByteArray sql = "SELECT * FROM \"" + t.toUtf8() + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            // a table without rowid
            const QByteArray plain = "SELECT * FROM \"" + t.toUtf8() + "\"";
            sqlite3_prepare_v2(h, plain.constData(), -1, &st, nullptr);
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                              ? QStringLiteral("<null>")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            out << t + ": " + cells.join(" | ");
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// Every row of every table of a server database and where each counter stands, as text, read
// past the program's layer through a connection of its own (the hidden row key left out, as a
// file's is).
QStringList DumpServer(const QString& uri)
{
    std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdb(uri.toUtf8().constData()), PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        return {"cannot open " + uri};
    auto query = [&](const QByteArray& sql) {
        return std::unique_ptr<PGresult, void (*)(PGresult*)>(PQexec(c.get(), sql.constData()), PQclear);
    };
    QStringList out;
    auto tables = query("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE n.nspname = 'main' AND c.relkind = 'r' ORDER BY c.relname");
    for (int t = 0; t < PQntuples(tables.get()); ++t) {
        const QByteArray name = PQgetvalue(tables.get(), t, 0);
        auto rows = query("SELECT * FROM main.\"" + name + "\" ORDER BY rowid");
        if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
            rows = query("SELECT * FROM main.\"" + name + "\"");
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            QStringList cells;
            for (int i = 0; i < PQnfields(rows.get()); ++i)
                if (qstrcmp(PQfname(rows.get(), i), "rowid") != 0)
                    cells << (PQgetisnull(rows.get(), r, i) ? QStringLiteral("<null>") : QString::fromUtf8(PQgetvalue(rows.get(), r, i)));
            out << QString::fromUtf8(name) + ": " + cells.join(" | ");
        }
    }
    auto counters = query("SELECT sequencename, last_value FROM pg_sequences WHERE schemaname = 'main' ORDER BY sequencename");
    for (int r = 0; r < PQntuples(counters.get()); ++r)
        out << QStringLiteral("counter %1: %2").arg(QString::fromUtf8(PQgetvalue(counters.get(), r, 0)),
                                                   PQgetisnull(counters.get(), r, 1) ? QStringLiteral("<unused>")
                                                                                      : QString::fromUtf8(PQgetvalue(counters.get(), r, 1)));
    return out;
}

QStringList Dump(const QString& database) { return db::IsServerName(database) ? DumpServer(database) : DumpFile(database); }

// The lines of b that a lacks, and of a that b lacks.
QString Difference(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& l : a)
        if (!b.contains(l))
            out << "was: " + l;
    for (const QString& l : b)
        if (!a.contains(l))
            out << "now: " + l;
    return out.join("\n");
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

} // namespace
