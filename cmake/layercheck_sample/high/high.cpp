/*
 * Defines High, which returns whatever Low returns.
 */
#include "high/high.h"
#include "low/low.h"

int High() { return Low(); }
