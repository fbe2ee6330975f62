// Weighbridge ticket invoicing: the tickets of customer partners not yet invoiced become one
// invoice per direction and partner, each ticket a line and marked with it; dummy runs number as
// a real run would; all or nothing; and the form, offscreen.
#include "core/settings.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "inv_fixture.h"
#include "invoicing/frmGenTInv.h"
#include "invoicing/install.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace invtest;
using core::PadLeft;
using core::PadRight;
using testsupport::click;
using vb::Variant;

namespace {

// One Tipping row as these tests insert it. The fields feed the INSERT in declaration order, and
// invNo defaults to 0, so a ticket is open unless a case gives it a number, as the fourth excluded
// ticket does with 1.
struct Ticket {
    const char* date;
    const char* inOut;
    const char* pType;
    const char* partner;
    double net;
    // Charges and VAT are Variants so a ticket can hold Null. t2 leaves DChrg Null, and its line
    // amount is still 50, the tipping charge alone.
    Variant tChrg, dChrg, vat;
    const char* matCode;
    const char* matDesc;
    const char* docDesc;
    const char* regNo;
    Variant invNo = Variant(0);
};

class Tickets : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        // ACME is inserted directly so it carries three address lines and an AcCustRef. Invoice
        // headers show these as Address2 to Address4 and as SageACRef ACME-S.
        db().Execute("INSERT INTO Customers (CuRef, CustomerRef, Account, BName, BAdr1, BAdr2, BAdr3, BPc, AcCustRef) "
                     "VALUES ('ACME', 'ACME', 1, 'Acme Ltd', '1 Road', 'Newtown', 'Kent', 'NB1 1AA', 'ACME-S')");
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        // The Form test finds this supplier as the only entry listed while Goods Out is chosen.
        db().Execute("INSERT INTO Suppliers (SupplierRef, Name) VALUES ('TIPCO', 'Tip Co')");
        // With two invoices already on file, the first real run numbers from 3.
        invoicesOnFile(2);
        // t1 to t4 are the four tickets a March run takes; t3 is the only goods-out one.
        t1 = ticket({"10/03/2026", "I", "C", "ACME", 1000, 100.0, 10.0, 22.0, "170101", "Concrete", "", "ab12 cde"});
        t2 = ticket({"11/03/2026", "I", "C", "ACME", 500, 50.0, Variant::null(), 10.0, "170504", "Soil", "WTN", "xy99 zzz"});
        t3 = ticket({"12/03/2026", "O", "C", "ACME", 800, 40.0, 0.0, 8.0, "170101", "Concrete", "", "ab12 cde"});
        t4 = ticket({"13/03/2026", "I", "C", "BETA", 300, 20.0, 0.0, 4.0, "200301", "Mixed", "", "bb1"});
        // Never taken: no partner, no weight, a supplier, invoiced, after the period.
        ticket({"10/03/2026", "I", "C", "", 100, 1.0, 0.0, 0.0, "X", "X", "", "r"});
        ticket({"10/03/2026", "I", "C", "ACME", 0, 1.0, 0.0, 0.0, "X", "X", "", "r"});
        ticket({"10/03/2026", "I", "S", "ACME", 100, 1.0, 0.0, 0.0, "X", "X", "", "r"});
        ticket({"10/03/2026", "I", "C", "ACME", 100, 1.0, 0.0, 0.0, "X", "X", "", "r", Variant(1)});
        // This is the only one of these that is taken once the date limits are left open, as
        // DirectionPartnerAndDummyRuns shows.
        ticket({"05/04/2026", "I", "C", "ACME", 100, 1.0, 0.0, 0.0, "X", "X", "", "r"});
    }

    int ticket(const Ticket& t)
    {
        db().Execute("INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, NetWeight, TChrg, DChrg, VATAmt, MatCode, MatDesc, "
                     "DocDesc, RegNo, InvNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {t.date, t.inOut, t.pType, t.partner, t.net, t.tChrg, t.dChrg, t.vat, t.matCode, t.matDesc, t.docDesc,
                      t.regNo, t.invNo});
        // The newest row has the highest ID, so Max(ID) is the ticket just inserted.
        return int(scalar("SELECT Max(ID) FROM Tipping").toLong());
    }

    // Every run is stamped with RunTime(), and the invoice dates and log heading expected below
    // all read 07/04/2026.
    invoicing::RunResult runTickets(const QString& direction, const QString& partner = QString(), bool dummy = false,
                                    const QString& from = "01/03/2026", const QString& to = "31/03/2026",
                                    const invoicing::Progress& progress = {})
    {
        invoicing::RunParams p;
        p.from = from;
        p.to = to;
        p.direction = direction;
        p.customer = partner;
        p.dummy = dummy;
        p.now = RunTime();
        return invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::Tickets, p, progress);
    }

    // Snapshot plus every ticket's mark columns, so a comparison catches new invoice rows and any
    // ticket marked as well.
    QStringList all() { return snapshot() + rows("SELECT ID, InvNo, ItemNo, InvDate FROM Tipping ORDER BY ID"); }

    // Rebuilds one log row with the report's widths: invoice number in 6, item in 3, reference
    // padded to 10, ticket ID in 8 and gross in 10.
    QString line(int number, int item, const char* kind, const char* ref, int id, const char* date, const char* gross)
    {
        return PadLeft(QString::number(number), 6) + " " + PadLeft(QString::number(item), 3) + "  " + kind + "  "
            + PadRight(ref, 10) + PadLeft(QString::number(id), 8) + " " + date + " " + PadLeft(gross, 10);
    }

    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
};

using TicketsBoth = testsupport::OnBothBackends<Tickets>;
CV_BOTH_BACKENDS(TicketsBoth);

// Both directions over March: goods in first, by partner (ACME, BETA), then ACME's goods out.
TEST_P(TicketsBoth, OneInvoicePerDirectionAndPartner)
{
    // With both directions the partner is not applied: BETA is passed, yet ACME's tickets are
    // invoiced too and the log names no Ref.
    const invoicing::RunResult r = runTickets("", "BETA");
    EXPECT_EQ(r.invoices, std::vector<int32_t>({3, 4, 5}));
    // BETA's AcCustRef was given empty, and its SageACRef falls back to its own reference.
    EXPECT_EQ(rows("SELECT InvoiceNumber, InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, "
                   "SageACRef, CompLink FROM Inv_Hdr WHERE InvoiceNumber > 2 ORDER BY InvoiceNumber"),
              QStringList({"3|07/04/2026|Acme Ltd|1 Road|Newtown|Kent||NB1 1AA|ACME|ACME-S|1",
                           "4|07/04/2026|Beta Ltd|||||NB2 2AA|BETA|BETA|1",
                           "5|07/04/2026|Acme Ltd|1 Road|Newtown|Kent||NB1 1AA|ACME|ACME-S|1"}));
    // Amount is TChrg plus DChrg (t1: 100 + 10 = 110), and VAT is VATAmt. The description is the
    // ticket date, direction, material code and name, the document description when set, and the
    // registration in capitals.
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT FROM Inv_Items ORDER BY InvoiceNumber, ItemNo"),
              QStringList({QString("3|1|07/04/2026|WBridge|%1|10/03/2026 Goods In: 170101, Concrete, AB12 CDE|110|22").arg(t1),
                           QString("3|2|07/04/2026|WBridge|%1|11/03/2026 Goods In: 170504, Soil, WTN, XY99 ZZZ|50|10").arg(t2),
                           QString("4|1|07/04/2026|WBridge|%1|13/03/2026 Goods In: 200301, Mixed, BB1|20|4").arg(t4),
                           QString("5|1|07/04/2026|WBridge|%1|12/03/2026 Goods Out: 170101, Concrete, AB12 CDE|40|8").arg(t3)}));
    EXPECT_EQ(rows("SELECT ID, InvNo, ItemNo, InvDate FROM Tipping WHERE InvNo > 1 ORDER BY ID"),
              QStringList({QString("%1|3|1|07/04/2026").arg(t1), QString("%1|3|2|07/04/2026").arg(t2),
                           QString("%1|5|1|07/04/2026").arg(t3), QString("%1|4|1|07/04/2026").arg(t4)}));
    const QString columns = " InvNo Itm Type Ref        Ticket    Date        Amount   Tue 07/04/2026 10:15:30";
    // The log's column is amount plus VAT: t1 gives 110 + 22 = 132 and t2 gives 50 + 10 = 60, so
    // invoice 3 totals 192. The grand total is 192 + 24 + 48 = 264.
    EXPECT_EQ(r.log, QStringList({"", QString(columns.size(), '='), "",
                                  "From: 01/03/2026, To: 31/03/2026, Type: Goods In & Out", columns,
                                  QString(columns.size(), '-'), line(3, 1, "GI", "ACME", t1, "10/03/2026", "132.00"),
                                  line(3, 2, "GI", "ACME", t2, "11/03/2026", "60.00"), PadLeft("Invoice 3 Total: 192.00", 55), "",
                                  line(4, 1, "GI", "BETA", t4, "13/03/2026", "24.00"), PadLeft("Invoice 4 Total: 24.00", 55), "",
                                  line(5, 1, "GO", "ACME", t3, "12/03/2026", "48.00"),
                                  PadLeft("Generated 3 Invoices, Grand Total: ", 45) + PadLeft("264.00", 10)}));
    // Nothing is left to invoice.
    const invoicing::RunResult again = runTickets("");
    EXPECT_TRUE(again.invoices.empty());
    EXPECT_EQ(again.log.last(), "Nothing to Invoice !");
}

// One direction and one partner; a dummy run numbers from where a real run would and writes nothing.
TEST_P(TicketsBoth, DirectionPartnerAndDummyRuns)
{
    struct Case {
        const char* direction;
        const char* partner;
        bool dummy;
        std::vector<int32_t> invoices;
        QString description;
    };
    // The cases run in order on the same data. The three dummy runs write nothing, so each numbers
    // from 3. The last run is real and uses "acme" in lower case; it still takes ACME's goods in
    // as invoice 3.
    const Case cases[] = {
        {"I", "ACME", true, {3}, "From: 01/03/2026, To: 31/03/2026, Type: Goods In, Ref: ACME"},
        {"O", "", true, {3}, "From: 01/03/2026, To: 31/03/2026, Type: Goods Out"},
        {"", "", true, {3, 4, 5}, "From: 01/03/2026, To: 31/03/2026, Type: Goods In & Out"},
        {"I", "acme", false, {3}, "From: 01/03/2026, To: 31/03/2026, Type: Goods In, Ref: acme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        const QStringList before = all();
        const invoicing::RunResult r = runTickets(c.direction, c.partner, c.dummy);
        EXPECT_EQ(r.invoices, c.invoices);
        // Index 3 is the description line, after a blank, a rule and another blank.
        EXPECT_EQ(r.log[3], c.description);
        if (c.dummy) {
            EXPECT_EQ(all(), before);
        }
    }
    // Only the real run marked tickets: t1 and t2, both as invoice 3.
    EXPECT_EQ(rows("SELECT ID FROM Tipping WHERE InvNo = 3 ORDER BY ID"), QStringList({QString::number(t1), QString::number(t2)}));
    // An open limit takes every date: the April ticket of ACME comes in too.
    EXPECT_EQ(runTickets("I", "ACME", false, "", "").log[3], ", Type: Goods In, Ref: ACME");
    // The April ticket is the only ACME goods-in ticket left open, so it becomes invoice 4.
    EXPECT_EQ(count("Tipping", "InvNo = 4"), 1);
}

// A run that fails half-way, or finds a ticket another station invoiced meanwhile, leaves nothing.
TEST_P(TicketsBoth, AllOrNothing)
{
    const QStringList before = all();
    for (int failAt : {2, 4}) {
        SCOPED_TRACE(failAt);
        int seen = 0;
        invoicing::Progress progress;
        // The run is made to throw from its second, then its fourth progress notice, partway
        // through.
        progress.notice = [&](const QString&) {
            if (++seen == failAt)
                throw std::runtime_error("stopped");
        };
        EXPECT_ANY_THROW(runTickets("", "", false, "01/03/2026", "31/03/2026", progress));
        EXPECT_EQ(all(), before);
        // After each failure the LOCK row's iD reads empty again.
        EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
    }
    invoicing::Progress meanwhile;
    // At each notice the other station marks t4 with 99. The run's own marking of t4 then meets a
    // non-zero mark and throws DbError.
    meanwhile.notice = [&](const QString&) { db().Execute("UPDATE Tipping SET InvNo = 99 WHERE ID = ?", {Variant(t4)}); };
    EXPECT_THROW(runTickets("", "", false, "01/03/2026", "31/03/2026", meanwhile), db::DbError);
    // The other station's mark stands (the run works out its invoices before it writes); the
    // run left nothing of its own.
    EXPECT_EQ(scalar("SELECT InvNo FROM Tipping WHERE ID = ?", {Variant(t4)}).toInt(), 99);
    // Reopening t4 lets all() compare against the state before the runs.
    db().Execute("UPDATE Tipping SET InvNo = 0 WHERE ID = ?", {Variant(t4)});
    EXPECT_EQ(all(), before);
    try {
        // 31 February is refused with RunRefused, and nothing is written.
        runTickets("", "", false, "31/02/2026");
        ADD_FAILURE() << "not refused";
    } catch (const invoicing::RunRefused& e) {
        EXPECT_EQ(e.text(), "31/02/2026 is not a date !");
    }
    EXPECT_EQ(all(), before);
}

// The form: its settings, partner lists, runs, log and menu item.
TEST_P(TicketsBoth, Form)
{
    // Type "2" opens the form with Goods Out ticked; after Goods In & Out is chosen and the form
    // exits, the stored type reads "3".
    core::SetOpt("#Global", "GenTInvType", "2");
    core::SetOpt("#Global", "GenTInvFrom", "01/03/2026");
    core::SetOpt("#Global", "GenTInvTo", "31/03/2026");
    const QString logFile = co->folder() + "GenTipInv.Log";
    // Install registers the menu commands, so FindCommand below can find mnuInv_InvTip.
    invoicing::Install(core::Subsystems());
    ui::ScriptedModals m;
    m.expectForm("frmGenTInv", [&](QDialog* d) {
        auto* f = static_cast<invoicing::frmGenTInv*>(d);
        EXPECT_TRUE(f->windowTitle().endsWith("Generate Invoices for Weighbridge Tickets"));
        EXPECT_TRUE(f->optOut->isChecked());
        // Goods Out lists only the supplier TIPCO, while Goods In lists the two customers. With
        // both directions nothing is listed, in line with the partner being ignored there.
        EXPECT_EQ(f->cboRef->count(), 1);
        EXPECT_EQ(f->cboRef->itemText(0), "TIPCO");
        f->optIn->click();
        EXPECT_EQ(f->cboRef->count(), 2);
        f->optBoth->click();
        EXPECT_EQ(f->cboRef->count(), 0);
        // Nothing found: the log is not written back for it.
        f->txtFrom->setText("01/01/2025");
        f->txtTo->setText("31/01/2025");
        click(f, "cmdRun");
        EXPECT_TRUE(f->txtLog->toPlainText().contains("Nothing to Invoice !"));
        f->txtFrom->setText("30/02/2026");
        // The expected message box is queued before the click that raises it.
        m.expectMsg("From: 30/02/2026 is not a date !", ui::vbOK, "Generate Tipping Invoices");
        click(f, "cmdRun");
        f->txtFrom->setText("01/03/2026");
        f->txtTo->setText("31/03/2026");
        // The dummy run reports three invoices but writes no header, so Inv_Hdr still counts 2
        // afterwards.
        f->chkDummyR->setChecked(true);
        click(f, "cmdRun");
        EXPECT_TRUE(f->txtLog->toPlainText().contains("Generated 3 Invoices, Grand Total:"));
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_InvTip")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(count("Inv_Hdr"), 2);
    EXPECT_EQ(core::GetOpt("#Global", "GenTInvType"), "3");
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The log file holds the dummy run's Goods In & Out heading, not the empty 2025 run's.
    EXPECT_TRUE(QString::fromLatin1(file.readAll()).contains("Type: Goods In & Out"));
}

} // namespace
