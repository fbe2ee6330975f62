/*
 * An inline helper that calls high::Install and then low::Install with reg, in the same order as
 * main.
 */
#include "high/high.h"
#include "low/low.h"

inline void InstallSubsystems()
{
    high::Install(reg);
    low::Install(reg);
}
