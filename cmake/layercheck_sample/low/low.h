#pragma once
// In angle brackets, as the include path finds it.
#include <high/high.h>
int Low();
