#include "low/low.h"
#include "testsupport/fixture.h"
#include "high/high.h"
