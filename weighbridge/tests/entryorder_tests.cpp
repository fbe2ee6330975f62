// The weighbridge entry's So row against the company's own So table and the one classification of
// So's columns: each column is the entry's declared column, one the row's taking writes, or
// another order kind's that the entry leaves at its default.
#include "core/ordercolumns.h"
#include "testsupport/backends.h"
#include "testsupport/coverage.h"
#include "weighbridge/wbentry.h"
#include "wb_fixture.h"

#include <gtest/gtest.h>

using namespace weighbridge;

namespace {

class EntryOrderTest : public WeighbridgeTest {};

} // namespace

using EntryOrderTestBoth = testsupport::OnBothBackends<EntryOrderTest>;
CV_BOTH_BACKENDS(EntryOrderTestBoth);

TEST_P(EntryOrderTestBoth, EveryColumnOfSoIsTheEntrysOrAnotherKinds)
{
    const QStringList all = core::UncoveredColumns(db(), "SO", {}, {});
    const QStringList others = core::ColumnsLeftByKind(all, core::kWeighbridgeEntry);
    std::vector<QByteArray> names;
    for (const QString& c : others)
        names.push_back(c.toLatin1());
    std::vector<core::UnboundColumn> unbound = EntryOrderUnboundColumns();
    QStringList own;
    for (const core::UnboundColumn& u : unbound)
        own << QString::fromLatin1(u.column);
    for (const QByteArray& n : names)
        unbound.push_back({n.constData(), "another order kind's, left at its default"});
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SO", EntryOrderColumns(), unbound), QStringList());
    // What the entry's save writes is classified the entry's.
    EXPECT_EQ(core::ColumnsLeftByKind(core::DeclaredColumns(EntryOrderColumns()) + own, core::kWeighbridgeEntry),
              QStringList());
}
