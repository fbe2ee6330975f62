// The main of every test program: one offscreen application for the whole run, so a test that
// builds a widget never depends on another test having made the application first. It is the
// program's own application class, so a handler that throws meets the same error boundary as in
// corvane.
#include "ui/guard.h"

#include <gtest/gtest.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    // ctest counts a program that skipped its tests as passed; a skip here is a test that did not
    // run, so it fails the run unless skips are allowed (CV_ALLOW_SKIPS=1, e.g. no print queue).
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (rc == 0 && skipped > 0 && qEnvironmentVariableIntValue("CV_ALLOW_SKIPS") != 1) {
        std::fprintf(stderr, "%d test(s) skipped: they did not run. Set CV_ALLOW_SKIPS=1 to accept this.\n", skipped);
        return 1;
    }
    return rc;
}
