// A record's column declaration held against a table of the company's own schema, for the tests
// that keep the two agreeing: every column is declared or left out with a reason, and none is
// both.
#pragma once

#include "core/records.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace testsupport {

// Where declared (the declaration's column names) and unbound disagree with the table: each
// column neither names, each name the table lacks ("no column X"), each column both name ("X is
// both declared and left out") and each reason too short to say why ("X has no reason"). Empty
// when they agree.
QStringList ColumnCoverageProblems(db::Database& d, const QString& table, const QStringList& declared,
                                   const std::vector<core::UnboundColumn>& unbound);

template <class Rec>
QStringList ColumnCoverageProblems(db::Database& d, const QString& table, const core::RecordColumns<Rec>& declaration,
                                   const std::vector<core::UnboundColumn>& unbound)
{
    return ColumnCoverageProblems(d, table, core::DeclaredColumns(declaration), unbound);
}

} // namespace testsupport
