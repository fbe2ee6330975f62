/*
 * Lists the map database's script resources and builds a new map database from them, adding the
 * demonstration rows only when withDemoData is set.
 */
#include "schema/mapdb.h"

#include "schema/schema.h"

namespace schema {

QStringList MapFiles() { return {QStringLiteral(":/schema/map.sql")}; }
QStringList MapDemoFiles() { return {QStringLiteral(":/schema/mapdemo.sql")}; }

void CreateMapDatabase(const QString& path, bool withDemoData)
{
    QStringList scripts = MapFiles();
    if (withDemoData)
        scripts += MapDemoFiles();
    CreateDatabase(path, scripts);
}

} // namespace schema
