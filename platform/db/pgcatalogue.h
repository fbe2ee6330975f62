// The SQL that makes the layer's catalogue and functions in an empty server database. Internal.
#pragma once

#include <QString>

namespace db::detail {

QString ServerCatalogueSql();

} // namespace db::detail
