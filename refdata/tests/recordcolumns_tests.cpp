// Each record of the reference tables against its table in the company's own schema: every column
// is declared by the record or listed here as left out on purpose, with the reason, and every name
// declared is a column. A column added to a table and forgotten by its record, or a declaration
// naming a column that is gone, fails here.
#include "refdata/customercache.h"
#include "refdata/products.h"
#include "refdata/refrecords.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <gtest/gtest.h>

using namespace refdata;

namespace {

class RecordColumnsTest : public testsupport::CompanyTest {};

using RecordColumnsTestBoth = testsupport::OnBothBackends<RecordColumnsTest>;
CV_BOTH_BACKENDS(RecordColumnsTestBoth);

TEST_P(RecordColumnsTestBoth, EveryColumnIsDeclaredOrLeftOutWithAReason)
{
    const struct Case {
        const char* table;
        QStringList declared;
        std::vector<core::UnboundColumn> unbound;
    } cases[] = {
        {"Types", core::DeclaredColumns(SkipTypeColumns()), {}},
        {"Lorries", core::DeclaredColumns(LorryColumns()), {}},
        {"DisposalSites", core::DeclaredColumns(DisposalSiteColumns()), {}},
        {"TareWeights", core::DeclaredColumns(TareWeightColumns()), {}},
        {"WasteList",
         core::DeclaredColumns(WasteTypeColumns()),
         {{"EEC", "marks the types the Waste Types form lists; no form changes it"},
          {"Haz", "read by an order's waste lines; no form changes it"},
          {"Notes1", "read by an order's waste lines; no form changes it"},
          {"Notes2", "read by an order's waste lines; no form changes it"},
          {"NoteID", "read by an order's waste lines; no form changes it"}}},
        {"WTS", core::DeclaredColumns(TransferStationColumns()), {}},
        {"Prods", core::DeclaredColumns(ProductColumns()), {}},
        {"Customers",
         core::DeclaredColumns(CustomerColumns()),
         {{"CustomerRef", "an older copy of the reference, mended by the repairs alone"},
          {"PriceBand", "an older copy of the price band that nothing reads"},
          {"UseWB", "the weighbridge reads it; the order forms do not"},
          {"PremiseLic", "the weighbridge reads it; the order forms do not"},
          {"Msg", "the order forms read the message straight from the row"},
          {"TxfrID", "the weighbridge reads it; the order forms do not"},
          {"BEmail", "the order forms read the e-mail addresses straight from the row"},
          {"DEmail", "the order forms read the e-mail addresses straight from the row"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(core::UncoveredColumns(db(), c.table, c.declared, c.unbound), QStringList());
        for (const core::UnboundColumn& u : c.unbound)
            EXPECT_FALSE(c.declared.contains(QString::fromLatin1(u.column), Qt::CaseInsensitive))
                << u.column << " is both declared and left out";
    }
}

} // namespace
