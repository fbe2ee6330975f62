/*
 * Calls high::Install and then low::Install, both with reg, when the program starts.
 */
#include "high/high.h"
#include "low/low.h"

int main()
{
    high::Install(reg);
    low::Install(reg);
}
