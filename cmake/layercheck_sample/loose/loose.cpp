// A folder the layer list leaves out: its includes would go unchecked.
#include "high/high.h"
