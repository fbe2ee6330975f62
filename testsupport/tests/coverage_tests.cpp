/*
 * Feeds ColumnCoverageProblems a three-column table under five sets of declared and left-out
 * columns, each case expecting exactly its listed problem texts, or none.
 */
#include "testsupport/company_fixture.h"
#include "testsupport/coverage.h"

#include "db/database.h"

#include <gtest/gtest.h>

namespace {

// The check the record tests lean on names each kind of disagreement, so none passes unseen.
TEST(ColumnCoverage, NamesEachDisagreement)
{
    testsupport::TempCompany co;
    co.db().Execute("CREATE TABLE Trial (A TEXT(10), B TEXT(10), C TEXT(10))");
    const char* kWhy = "kept by another routine";
    struct Case {
        const char* what;
        QStringList declared;
        std::vector<core::UnboundColumn> unbound;
        QStringList problems;
    };
    // Names match without regard to letter case: b counts as B, and c clashes with C. A reason of
    // "unused" counts as no reason at all.
    const Case cases[] = {
        {"agree, letter case aside", {"A", "b"}, {{"C", kWhy}}, {}},
        {"a column neither names", {"A"}, {{"C", kWhy}}, {"B"}},
        {"a name the table lacks", {"A", "B", "D"}, {{"C", kWhy}}, {"no column D"}},
        {"declared and left out", {"A", "B", "C"}, {{"c", kWhy}}, {"c is both declared and left out"}},
        {"a reason that says nothing", {"A", "B"}, {{"C", "unused"}}, {"C has no reason"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::ColumnCoverageProblems(co.db(), "Trial", c.declared, c.unbound), c.problems) << c.what;
}

} // namespace
