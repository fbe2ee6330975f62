// Every box a form binds to a text column takes no more than that column holds: what is typed
// always fits where it is stored, and a save never fails on a column the user never sees.
#include "core/globals.h"
#include "core/recordform.h"
#include "customers/custdata.h"
#include "customers/frmCust.h"
#include "db/db.h"
#include "freetext/frmBFreeTxt.h"
#include "freetext/ftorder.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"
#include "refdata/lookups.h"
#include "refdata/products.h"
#include "refdata/refrecords.h"
#include "refdata/vat.h"
#include "sales/frmBilling.h"
#include "sales/orderscreen.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "weighbridge/frmTipping.h"
#include "weighbridge/ticket.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace {

// Each test gets a fresh company from CompanyTest; the form tests below depend on the globals and
// tables that SetUp prepares.
class BoxLimitsTest : public testsupport::CompanyTest {
protected:
    BoxLimitsTest() : CompanyTest(true) {}
    void SetUp() override
    {
        // The base SetUp must run first, since the globals below read co and the two loads read
        // db().
        CompanyTest::SetUp();
        // Points the application globals at this test company's files, so each form built in the
        // test works on the same data that db() queries.
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("STN1");
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        core::gOrderStatusList = QLatin1String(core::kOrderStatusList);
        core::gPaymentStatusList = QLatin1String(core::kPaymentStatusList);
        // The VAT and product tables are loaded from the company before any form is constructed.
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
    }

    // The declared text columns of a form's record whose control is a box, each with the box's
    // limit and the column's size; a line per box that takes more than its column holds.
    template <class Rec>
    QStringList overflows(QWidget* form, const core::RecordColumns<Rec>& columns, const QString& table, const QString& line = QString())
    {
        QStringList out;
        for (const core::RecordColumn<Rec>& c : columns) {
            // Only a writable text field held as a QString member and bound both to a column and
            // to a control is checked; every other entry is skipped.
            if (!c.column || !c.control || c.readOnly || c.stored != core::StoredAs::Text ||
                !std::holds_alternative<QString Rec::*>(c.field))
                continue;
            // The size comes from the live table definition rather than from the record
            // description, so the check follows the database as it really is.
            const int size = core::TextColumnSize(db(), table, QString::fromLatin1(c.column));
            if (size == 0)
                continue; // a memo holds any text
            // The line suffix picks out one copy of a repeated control; frmProds passes "_0" and
            // "_9".
            const QString name = c.controlName() + line;
            QWidget* box = form->findChild<QWidget*>(name);
            // A missing control is reported rather than skipped, so renaming a control makes the
            // test fail.
            if (!box) {
                out << name + QStringLiteral(": no such control");
                continue;
            }
            // Labels, fixed lists and tick boxes take no typing.
            const bool typed = qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box) ||
                               (qobject_cast<QComboBox*>(box) && qobject_cast<QComboBox*>(box)->isEditable());
            if (!typed)
                continue;
            const int limit = core::BoxLimit(box);
            // A limit of 0 means the box takes any length and always counts as an overflow; for
            // example, a 30-character column behind a box limited to 50 gives "... (Prods.X, 30
            // characters) takes 50".
            if (limit == 0 || limit > size)
                out << QStringLiteral("%1 (%2.%3, %4 characters) takes %5").arg(name, table, QLatin1String(c.column)).arg(size).arg(limit == 0 ? QStringLiteral("any length") : QString::number(limit));
        }
        return out;
    }
};

TEST_F(BoxLimitsTest, EveryBoundBoxTakesNoMoreThanItsColumnHolds)
{
    // Any message box a form raises while it is being built goes through this script; the check
    // after the loop reports any that were not expected.
    ui::ScriptedModals modals;
    struct Case {
        const char* form;
        std::function<QStringList()> check;
    };
    // Each lambda builds its form, checks it, and destroys it again, so forms never overlap.
    const Case cases[] = {
        {"frmCust", [&] { customers::frmCust f; return overflows(&f, customers::CustomerDetailsColumns(), "Customers"); }},
        {"frmBilling", [&] { sales::frmBilling f; return overflows(&f, sales::OrderColumns(), "So"); }},
        {"frmBFreeTxt", [&] { freetext::frmBFreeTxt f; return overflows(&f, freetext::FreeTextColumns(), "So"); }},
        {"frmTipping", [&] { weighbridge::frmTipping f; return overflows(&f, weighbridge::TicketColumns(), "Tipping"); }},
        {"frmLorry", [&] { refdata::frmLorry f(nullptr, db()); return overflows(&f, refdata::LorryColumns(), "Lorries"); }},
        {"frmSkipsTypes", [&] { refdata::frmSkipsTypes f(nullptr, db()); return overflows(&f, refdata::SkipTypeColumns(), "Types"); }},
        {"frmDisposalSite",
         [&] { refdata::frmDisposalSite f(nullptr, db()); return overflows(&f, refdata::DisposalSiteColumns(), "DisposalSites"); }},
        {"frmWaste", [&] { refdata::frmWaste f(nullptr, db()); return overflows(&f, refdata::WasteTypeColumns(), "WasteList"); }},
        {"frmWStn", [&] { refdata::frmWStn f(nullptr, db()); return overflows(&f, refdata::TransferStationColumns(), "WTS"); }},
        {"frmTareW", [&] { refdata::frmTareW f(nullptr, db()); return overflows(&f, refdata::TareWeightColumns(), "TareWeights"); }},
        {"frmProds",
         [&] {
             refdata::frmProds f;
             QStringList out;
             // The product form's per-line boxes are checked at both suffixes, and their overflows
             // are gathered into one list.
             for (const char* line : {"_0", "_9"})
                 out << overflows(&f, refdata::ProductColumns(), "Prods", QLatin1String(line));
             return out;
         }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the form in any failure.
        SCOPED_TRACE(c.form);
        // Comparing the joined list with "" makes a failure print every offending box at once.
        EXPECT_EQ(c.check().join(QLatin1Char('\n')).toStdString(), "");
    }
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

} // namespace
