#include "schema/stationtables.h"

#include "db/quoting.h"

namespace schema {

QString StationTableName(const char* prefix, const QString& station)
{
    return QString::fromLatin1(prefix) + db::SqlNamePart(station);
}

bool IsStationTable(const QString& table)
{
    for (const char* prefix : {kJobListPrefix, kDiaryPrefix, kDeliveryNotePrefix, kCollectionNotePrefix, kMenuListPrefix}) {
        const QString p = QString::fromLatin1(prefix);
        if (table.size() > p.size() && table.startsWith(p, Qt::CaseInsensitive)) {
            const QString station = table.mid(p.size());
            return station.compare(QLatin1String("template"), Qt::CaseInsensitive) != 0;
        }
    }
    return false;
}

} // namespace schema
