// The main of every test program: one offscreen application for the whole run, so a test that
// builds a widget never depends on another test having made the application first. It is the
// program's own application class, so a handler that throws meets the same error boundary as in
// corvane.
#include "ui/guard.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

// The one skip a machine may be excused: printing tests on a machine where no cups-pdf queue could
// be made. Their skip message starts with this.
constexpr const char* kPrintQueueSkip = "no cups-pdf print queue";

bool IsPrintQueueSkip(const testing::TestResult& r)
{
    for (int k = 0; k < r.total_part_count(); ++k) {
        const testing::TestPartResult& part = r.GetTestPartResult(k);
        if (part.skipped() && std::string(part.message()).rfind(kPrintQueueSkip, 0) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    // ctest counts a program that skipped its tests as passed; a skip here is a test that did not
    // run, so it fails the run. Only the print-queue skips may be allowed (CV_ALLOW_SKIPS=1, set by
    // make test when no queue could be made): anything else a test needs, make test installs.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const bool allowPrint = qEnvironmentVariableIntValue("CV_ALLOW_SKIPS") == 1;
    int refused = 0, excused = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& info = *suite.GetTestInfo(j);
            if (!info.result()->Skipped())
                continue;
            if (allowPrint && IsPrintQueueSkip(*info.result())) {
                ++excused;
                continue;
            }
            ++refused;
            std::fprintf(stderr, "skipped, so it did not run: %s.%s\n", suite.name(), info.name());
        }
    }
    if (excused > 0)
        std::fprintf(stderr, "%d printing test(s) skipped: no print queue on this machine.\n", excused);
    if (rc == 0 && refused > 0) {
        std::fprintf(stderr, "%d test(s) skipped: they did not run. Only a missing print queue may skip a test "
                             "(CV_ALLOW_SKIPS=1).\n", refused);
        return 1;
    }
    return rc;
}
