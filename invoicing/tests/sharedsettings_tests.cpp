// The invoice forms' choices kept for every station ("#Global" settings), on a file company and on
// a server, with a second connection as another station that stores its own choice while the form
// is open: Close, List or Print writes back only what was changed on screen, never over the other
// station's change; the same choice changed on both is refused with the stale-save question.
#include "inv_fixture.h"
#include "invoicing/frmExpInv.h"
#include "invoicing/frmGenInv2.h"
#include "invoicing/frmGenInv3.h"
#include "invoicing/frmGenInv4.h"
#include "invoicing/frmGenTInv.h"
#include "invoicing/frmPrnInv.h"
#include "testsupport/backends.h"
#include "testsupport/sharedchoices.h"
#include "testsupport/user.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace invtest;
using namespace testsupport;

namespace {

// Casts the widget a case's factory built back to its form class with a static_cast, so each
// lambda in a case must only be handed the widget that case's own factory made; nothing checks a
// mismatch at run time.
template <class F>
F* as(QWidget* w)
{
    return static_cast<F*>(w);
}

// Renders a tick box as "1" or "0", the same text the Export Invoices case stores under
// ExpInvPayments, so the value read off the screen compares directly with the stored setting.
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// A tick box or an option chosen from the keyboard, as Space does it.
void tick(QWidget* box)
{
    // Focus comes first so the Space press lands on this box or option button rather than on
    // whichever widget held focus before.
    focusOn(box);
    pressKey(Qt::Key_Space);
}

// Fixture for the shared-settings race: InvoicingTest's company plus two customers, and the table
// of form cases handed to RaceSharedChoices.
class SharedSettingsTest : public InvoicingTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it opens the company the customers below are written
        // into.
        InvoicingTest::SetUp();
        // ACME is the reference the "Invoice by Del. Addr." case keeps inside its GInvParams
        // string.
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", vb::Variant("ACME-S"));
        customer("HOUSE", false, "Cash Sales", "Yard, Town", "NB9 9ZZ", vb::Variant(""));
    }

    // In every case the first edit changes the very field whose setting the other station changes,
    // and the reader returns that field. The second edit changes a different setting. The two
    // trailing maps differ only in that second setting; for example, GenInv2DummyRun goes from 0
    // to 1 and GenTInvType from 1 to 3.
    std::vector<SharedChoices> forms()
    {
        // The Print case's stored parameters end with a template path under this folder, so both
        // its values are built from the same root.
        const QString tpl = core::gAppPath + "reports/";
        // Seven cases, with Export Invoices appearing twice: once for its tick boxes and once for
        // its file name. In the file-name case the second edit ticks an option that has no
        // setting, so both trailing maps are the same.
        return {
            {"Generate Invoices",
             {{"GenInv2From", "01/03/2026"}, {"GenInv2To", "31/03/2026"}, {"GenInv2DummyRun", "0"}},
             {"GenInv2From", "01/02/2026"},
             []() -> QWidget* { return new invoicing::frmGenInv2; },
             [](QWidget* d) { retype(as<invoicing::frmGenInv2>(d)->txtFrom, "01/01/2026"); },
             [](QWidget* d) { tick(as<invoicing::frmGenInv2>(d)->chkDummyR); },
             [](QWidget* d) { return as<invoicing::frmGenInv2>(d)->txtFrom->text(); },
             "01/01/2026",
             "01/02/2026",
             [](QWidget* d) { clickOn(as<invoicing::frmGenInv2>(d)->cmdExit); },
             true,
             "From",
             "Generate Invoices",
             {{"GenInv2From", "01/02/2026"}, {"GenInv2To", "31/03/2026"}, {"GenInv2DummyRun", "0"}},
             {{"GenInv2From", "01/02/2026"}, {"GenInv2To", "31/03/2026"}, {"GenInv2DummyRun", "1"}}},
            {"Invoice Account Tickets",
             {{"InvAccTikFrom", "01/03/2026"}, {"InvAccTikTo", "31/03/2026"}},
             {"InvAccTikFrom", "01/02/2026"},
             []() -> QWidget* { return new invoicing::frmGenInv3; },
             [](QWidget* d) { retype(as<invoicing::frmGenInv3>(d)->txtFrom, "01/01/2026"); },
             [](QWidget* d) { retype(as<invoicing::frmGenInv3>(d)->txtTo, "30/04/2026"); },
             [](QWidget* d) { return as<invoicing::frmGenInv3>(d)->txtFrom->text(); },
             "01/01/2026",
             "01/02/2026",
             [](QWidget* d) { clickOn(as<invoicing::frmGenInv3>(d)->cmdExit); },
             true,
             "From",
             "Generate Invoices",
             {{"InvAccTikFrom", "01/02/2026"}, {"InvAccTikTo", "31/03/2026"}},
             {{"InvAccTikFrom", "01/02/2026"}, {"InvAccTikTo", "30/04/2026"}}},
            {"Generate Tipping Invoices",
             {{"GenTInvFrom", "01/03/2026"}, {"GenTInvTo", "31/03/2026"}, {"GenTInvType", "1"}},
             {"GenTInvFrom", "01/02/2026"},
             []() -> QWidget* { return new invoicing::frmGenTInv; },
             [](QWidget* d) { retype(as<invoicing::frmGenTInv>(d)->txtFrom, "01/01/2026"); },
             [](QWidget* d) { tick(as<invoicing::frmGenTInv>(d)->optBoth); },
             [](QWidget* d) { return as<invoicing::frmGenTInv>(d)->txtFrom->text(); },
             "01/01/2026",
             "01/02/2026",
             [](QWidget* d) { clickOn(as<invoicing::frmGenTInv>(d)->cmdExit); },
             true,
             "From",
             "Generate Tipping Invoices",
             {{"GenTInvFrom", "01/02/2026"}, {"GenTInvTo", "31/03/2026"}, {"GenTInvType", "1"}},
             {{"GenTInvFrom", "01/02/2026"}, {"GenTInvTo", "31/03/2026"}, {"GenTInvType", "3"}}},
            {"Invoice by Del. Addr.",
             {{"GInvParams", "01/03/2026;31/03/2026;ACME;Y;N;"}},
             {"GInvParams", "01/02/2026;31/03/2026;ACME;Y;N;"},
             []() -> QWidget* { return new invoicing::frmGenInv4; },
             [](QWidget* d) { retype(as<invoicing::frmGenInv4>(d)->txtFrom, "01/01/2026"); },
             [](QWidget* d) { tick(as<invoicing::frmGenInv4>(d)->chkIgnZero); },
             [](QWidget* d) { return as<invoicing::frmGenInv4>(d)->txtFrom->text(); },
             "01/01/2026",
             "01/02/2026",
             [](QWidget* d) { clickOn(as<invoicing::frmGenInv4>(d)->cmdLoadTkts); },
             false,
             "From",
             "",
             {{"GInvParams", "01/02/2026;31/03/2026;ACME;Y;N;"}},
             {{"GInvParams", "01/02/2026;31/03/2026;ACME;Y;Y;"}}},
            {"Export Invoices",
             {{"ExportPayments", "1"}, {"ExpInvPayments", "1"}, {"ExpInvLumpSum", "0"}},
             {"ExpInvPayments", "0"},
             []() -> QWidget* { return new invoicing::frmExpInv; },
             [](QWidget* d) { tick(as<invoicing::frmExpInv>(d)->chkExpPayments); },
             [](QWidget* d) { tick(as<invoicing::frmExpInv>(d)->chkLumpSum); },
             [](QWidget* d) { return flag(as<invoicing::frmExpInv>(d)->chkExpPayments->isChecked()); },
             "0",
             "0",
             [](QWidget* d) { clickOn(as<invoicing::frmExpInv>(d)->cmdExit); },
             true,
             "Export Payments",
             "Export Invoices",
             {{"ExpInvPayments", "0"}, {"ExpInvLumpSum", "0"}},
             {{"ExpInvPayments", "0"}, {"ExpInvLumpSum", "1"}}},
            {"Export Invoices, its file",
             {{"ExportFile", "/x/mine.csv"}},
             {"ExportFile", "/x/theirs.csv"},
             []() -> QWidget* { return new invoicing::frmExpInv; },
             [](QWidget* d) { retype(as<invoicing::frmExpInv>(d)->txtFilename, "/x/typed.csv"); },
             [](QWidget* d) { tick(as<invoicing::frmExpInv>(d)->optPrnReprint); }, // no setting
             [](QWidget* d) { return as<invoicing::frmExpInv>(d)->txtFilename->text(); },
             "/x/typed.csv",
             "/x/theirs.csv",
             [](QWidget* d) { clickOn(as<invoicing::frmExpInv>(d)->cmdRun); }, // Export: no invoices to export
             false,
             "Export File",
             "Export Invoices",
             {{"ExportFile", "/x/theirs.csv"}},
             {{"ExportFile", "/x/theirs.csv"}}},
            {"Print Invoices",
             {{"PrnInvParams", "1;2;N;/pdf/;Mine;01/01/2026 at 10:00;" + tpl + "invoice.rpt;"}},
             {"PrnInvParams", "1;2;N;/pdf/;Theirs;02/01/2026 at 11:00;" + tpl + "invoice.rpt;"},
             []() -> QWidget* { return new invoicing::frmPrnInv; },
             [](QWidget* d) { retype(as<invoicing::frmPrnInv>(d)->cboPrinter, "Typed"); },
             [](QWidget* d) { tick(as<invoicing::frmPrnInv>(d)->chkPDF); },
             [](QWidget* d) { return as<invoicing::frmPrnInv>(d)->cboPrinter->currentText(); },
             "Typed",
             "Theirs",
             [](QWidget* d) { clickOn(as<invoicing::frmPrnInv>(d)->cmdRun); },
             false,
             "Printer",
             "Print Invoices",
             // The range and the time are the print's own, written by every print.
             {{"PrnInvParams", "0;0;N;/pdf/;Theirs;"}},
             {{"PrnInvParams", "0;0;Y;/pdf/;Theirs;"}}},
        };
    }
};

using SharedSettingsTestBoth = testsupport::OnBothBackends<SharedSettingsTest>;
// Instantiates the suite once per backend, so the race runs on a file company and on a server.
CV_BOTH_BACKENDS(SharedSettingsTestBoth);

TEST_P(SharedSettingsTestBoth, AFormWritesBackOnlyItsOwnChangesAndNeverOverAnotherStations)
{
    // The company's path is passed along with the cases; RaceSharedChoices drives every case in
    // the list against it.
    RaceSharedChoices(co->cvPath(), forms());
}

} // namespace
