#include "core/ticketbox.h"

#include <gtest/gtest.h>

namespace {

// Every ticket box reads the ticket typed into it alike: thousands separators ignored, the
// leading whole number taken, and 0 for a box that names no ticket.
TEST(TicketBox, ReadsTheTicketTyped)
{
    struct Case {
        const char* typed;
        int32_t ticket;
    };
    const Case cases[] = {
        {"1234", 1234}, {"1,234", 1234}, {" 1,234 ", 1234}, {"12,345,678", 12345678}, {"7", 7},
        {"", 0},        {"   ", 0},      {"none", 0},       {"0", 0},                 {"-5", 0},
        {"99999999999", 0}, // no ticket has such a number
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::TicketNumberOf(c.typed), c.ticket) << c.typed;
}

// A save takes only an empty box or a whole number above 0: anything read loosely into another
// ticket (a new one, or the one a number starts with) is no ticket to save.
TEST(TicketBox, ASaveTakesOnlyAWholeNumber)
{
    struct Case {
        const char* typed;
        std::optional<int32_t> ticket;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"9", 9},
        {" 9 ", 9},
        {"1,234", 1234},
        {"2147483647", 2147483647},
        {"0", std::nullopt},
        {"-9", std::nullopt},
        {"-1", std::nullopt},
        {"'", std::nullopt},
        {"1e3", std::nullopt},
        {"9.5", std::nullopt},
        {"9 OR 1=1", std::nullopt},
        {"'; DROP TABLE So; --", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"+9", std::nullopt},
        {"12a", std::nullopt},
        // Commas only as thousands separators; no look-alike blanks.
        {"12,345,678", 12345678},
        {" 1,234 ", 1234},
        {"1,2", std::nullopt},
        {"12,34", std::nullopt},
        {"1,2345", std::nullopt},
        {",1", std::nullopt},
        {"1,", std::nullopt},
        {"1,,234", std::nullopt},
        {"1234,567", std::nullopt},
        {"1\u00A0", std::nullopt},
        {"\u00A01", std::nullopt},
        {"1\u2007", std::nullopt},
        {"1\u3000", std::nullopt},
        {"1\u1680", std::nullopt},
        {"1\u200B", std::nullopt},
        {"\uFF11", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::WholeTicketNumber(c.typed), c.ticket) << c.typed;
}

} // namespace
