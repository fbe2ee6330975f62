/*
 * Defines Low, which returns whatever High returns.
 */
#include "low.h"
#include "high/high.h"
#include "testsupport/fixture.h"

int Low() { return High(); }
