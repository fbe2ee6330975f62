// The database layer in one include: Database, Recordset, Field, TableDef and the quoting helpers.
#pragma once

#include "db/database.h"
#include "db/jettypes.h"
#include "db/quoting.h"
#include "db/recordset.h"
#include "db/tabledef.h"
#include "db/transaction.h"
