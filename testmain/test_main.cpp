// The main of every test program: one offscreen application for the whole run, so a test that
// builds a widget never depends on another test having made the application first. It is the
// program's own application class, so a handler that throws meets the same error boundary as in
// corvane.
#include "ui/guard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
