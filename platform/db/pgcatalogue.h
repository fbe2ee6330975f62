// The SQL that makes the layer's catalogue and functions in an empty server database. Internal.
#pragma once

#include <QString>

namespace db::detail {

QString ServerCatalogueSql();
// The functions added since the first server databases were made, as CREATE OR REPLACE (part of
// ServerCatalogueSql; Open runs it on a database that lacks one of them). Marked by
// main.cv_nulls_first and main.cv_date: the open check asks for each.
QString ServerLaterFunctionsSql();

} // namespace db::detail
