#include "testsupport/coverage.h"

#include <cstring>

namespace testsupport {

QStringList ColumnCoverageProblems(db::Database& d, const QString& table, const QStringList& declared,
                                   const std::vector<core::UnboundColumn>& unbound)
{
    QStringList problems = core::UncoveredColumns(d, table, declared, unbound);
    for (const core::UnboundColumn& u : unbound) {
        const QString column = QString::fromLatin1(u.column);
        if (declared.contains(column, Qt::CaseInsensitive))
            problems << column + QStringLiteral(" is both declared and left out");
        // A few words at least: the list is where the next reader learns why.
        if (!u.reason || std::strlen(u.reason) <= 10)
            problems << column + QStringLiteral(" has no reason");
    }
    return problems;
}

} // namespace testsupport
