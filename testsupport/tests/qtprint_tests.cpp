// Failure messages show Qt's texts as text, whole, in every test program.
#include "testsupport/qtprint.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(QtPrint, TextsPrintAsText)
{
    struct Case {
        const char* what;
        QString text;
        std::string printed;
    };
    const Case cases[] = {
        {"letters beyond ASCII", QStringLiteral("Säve"), "\"Säve\""},
        {"empty", QString(), "\"\""},
        {"a quote and a backslash", QStringLiteral("A \"B\" C\\D"), "\"A \\\"B\\\" C\\\\D\""},
        {"a NUL", QStringLiteral("AB") + QChar(0) + QStringLiteral("CD"), "\"AB\\0CD\""},
        {"tab and line ends", QStringLiteral("a\tb\r\n"), "\"a\\tb\\r\\n\""},
        {"another control character", QStringLiteral("x") + QChar(0x1B), "\"x\\x1B\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(::testing::PrintToString(c.text), c.printed) << c.what;
}

TEST(QtPrint, ListsPrintEveryText)
{
    EXPECT_EQ(::testing::PrintToString(QStringList{"Säve", "Name"}), "{ \"Säve\", \"Name\" }");
    EXPECT_EQ(::testing::PrintToString(QStringList()), "{}");

    // A table's column names run past the 32 items gtest prints of a container.
    QStringList columns;
    for (int i = 1; i <= 40; ++i)
        columns << QStringLiteral("Col%1").arg(i);
    const std::string printed = ::testing::PrintToString(columns);
    EXPECT_NE(printed.find("\"Col40\" }"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("..."), std::string::npos) << printed;
}

// What a reader of a failed comparison sees.
TEST(QtPrint, FailedComparisonsShowTheTexts)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QString("Save"), QString("Säve")), "Which is: \"Säve\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringList({"Name", "Säve"}), QStringList({"Name"})),
                            "Which is: { \"Name\", \"Säve\" }");
}

} // namespace
