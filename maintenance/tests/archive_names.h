// The entry names of a backup archive, sorted, for the backup tests.
#pragma once

#include <QFile>
#include <QStringList>
#include <zip.h>

inline QStringList ArchiveEntryNames(const QString& archivePath)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {QStringLiteral("<does not open>")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_discard(z);
    names.sort();
    return names;
}
