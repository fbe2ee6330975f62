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

} // namespace
