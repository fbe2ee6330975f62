/*
 * Keeps a tree of registry-style keys and typed values in an INI settings file. Each root key is a
 * top-level group, and each key level is a nested group holding a "." marker. Each value is a
 * "=name" key whose text is "type,HEX-bytes". OpenRegistry resolves the root and path to the
 * stored group in m_group. Every other member needs m_open and works under that group through a
 * fresh QSettings from store(), so no settings object outlives a call.
 */
#include "registry.h"

#include "core/notice.h"

#include "sys/settings.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace core {

namespace {

// Key levels are groups and values are keys "=<name>" beside the marker "." that keeps an
// empty key in the store; "/", "\" and "%" in names are escaped so a name stays one level.
const QString kMarker = QStringLiteral(".");

// '%' is escaped first; otherwise the '%' that the later escapes add would be escaped again, and
// "a/b" would become "a%252F" instead of "a%2Fb".
QString encode(const QString& name)
{
    QString e = name;
    e.replace(QLatin1Char('%'), QLatin1String("%25"));
    e.replace(QLatin1Char('/'), QLatin1String("%2F"));
    e.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return e;
}

// "%25" is undone last. For example, the stored "%252F" holds no "%2F" or "%5C", so it becomes
// "%2F", the name as given.
QString decode(const QString& stored)
{
    QString d = stored;
    d.replace(QLatin1String("%2F"), QLatin1String("/"));
    d.replace(QLatin1String("%5C"), QLatin1String("\\"));
    d.replace(QLatin1String("%25"), QLatin1String("%"));
    return d;
}

// The "=" keeps value keys apart from the "." marker, and GetAllValues lists only keys that start
// with it.
QString valueKey(const QString& name)
{
    return QLatin1Char('=') + encode(name);
}

// Any other handle gives an empty name, which OpenRegistry takes as failure.
QString rootName(uint32_t root)
{
    switch (root) {
    case clsKVMXRegistry::HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case clsKVMXRegistry::HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case clsKVMXRegistry::HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case clsKVMXRegistry::HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case clsKVMXRegistry::HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    default:
        return QString();
    }
}

// The folder is made first so the INI file can be written. The QSettings writes pending changes
// when it is destroyed.
std::unique_ptr<QSettings> store()
{
    QDir().mkpath(sys::SettingsFolder());
    return std::make_unique<QSettings>(sys::SettingsFile(QStringLiteral("registry")), QSettings::IniFormat);
}

// SkipEmptyParts turns "a\\\\b\\" into ["a","b"] and an empty path into no levels, so an empty
// path resolves to the starting group itself.
QStringList levelsOf(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The stored group of path below group, matching levels without case; nullopt when a level is
// missing. With create, missing levels are made (each with its marker).
std::optional<QString> resolve(QSettings& s, const QString& group, const QString& path, bool create)
{
    QString current = group;
    for (const QString& level : levelsOf(path)) {
        s.beginGroup(current);
        // Gives the level's spelling as stored when a group matches, so later steps use the stored
        // letter case.
        const QString stored = sys::MatchGroup(s, encode(level));
        const bool exists = s.childGroups().contains(stored);
        s.endGroup();
        current += QLatin1Char('/') + stored;
        if (!exists) {
            if (!create)
                return std::nullopt;
            // An INI group exists only through its keys, so writing the marker is what creates the
            // new level.
            s.setValue(current + QLatin1Char('/') + kMarker, QString());
        }
    }
    return current;
}

// For example, "4,01000000" gives type 4 and the bytes 01 00 00 00.
QByteArray dataOf(const QString& stored, int* type)
{
    const qsizetype comma = stored.indexOf(QLatin1Char(','));
    *type = stored.left(comma).toInt();
    return QByteArray::fromHex(stored.mid(comma + 1).toLatin1());
}

QString storedOf(int type, const QByteArray& data)
{
    return QString::number(type) + QLatin1Char(',') + QString::fromLatin1(data.toHex().toUpper());
}

// -1, 0, 1; nullopt when the two cannot be compared.
std::optional<int> compareValues(const QVariant& a, const QVariant& b)
{
    // 1 for numbers (bool included), 2 for text, and 0 for anything else, which cannot be
    // compared.
    auto kind = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return 1;
        case QMetaType::QString:
            return 2;
        default:
            return 0;
        }
    };
    const int ka = kind(a), kb = kind(b);
    if (ka == 0 || kb == 0)
        return std::nullopt;
    if (ka != kb)
        return ka < kb ? -1 : 1; // numbers before texts
    if (ka == 1) {
        // Numbers compare as doubles, so true and 1 are equal.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The comparison is case-sensitive, so "B" sorts before "a".
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

clsKVMXRegistry::~clsKVMXRegistry()
{
    // Clears only this object's state; the store is untouched.
    CloseRegistry();
}

bool clsKVMXRegistry::OpenRegistry(uint32_t RtHKey, const QString& SbDr)
{
    // Root and path are recorded before any check, so even a failed open keeps the requested key,
    // which OneBackOnKey reads. A failure leaves the object closed.
    m_root = RtHKey;
    m_subDirectory = SbDr;
    if (m_open)
        CloseRegistry();
    const QString root = rootName(RtHKey);
    if (root.isEmpty())
        return false;
    auto s = store();
    const auto group = resolve(*s, root, SbDr, false);
    if (!group)
        return false;
    m_group = *group;
    m_open = true;
    return true;
}

void clsKVMXRegistry::OneBackOnKey()
{
    // "a\\b\\c" gives "a\\b", and "a" gives "", the root. "a\\b\\" cuts only the trailing
    // separator and reopens the same key. A failed reopen leaves the object closed.
    const qsizetype cut = m_subDirectory.lastIndexOf(QLatin1Char('\\'));
    const QString shorter = cut < 0 ? QString() : m_subDirectory.left(cut);
    CloseRegistry();
    OpenRegistry(m_root, shorter);
}

bool clsKVMXRegistry::CloseRegistry()
{
    // Returns false when already closed. m_root and m_subDirectory are kept.
    if (!m_open)
        return false;
    m_open = false;
    m_group.clear();
    return true;
}

// Names are decoded. A single name over 255 characters turns the whole answer into Null.
QVariant clsKVMXRegistry::GetAllSubDirectories() const
{
    if (!m_open)
        return QVariant();
    auto s = store();
    s->beginGroup(m_group);
    QStringList names;
    for (const QString& g : s->childGroups()) {
        const QString name = decode(g);
        if (name.size() > 255)
            return QVariant::fromValue(nullptr); // would not fit the 256-character buffer
        names << name;
    }
    return names;
}

bool clsKVMXRegistry::CreateDirectory(const QString& sNewDirName)
{
    if (!m_open)
        return false;
    // Every level is checked before anything is written, so a level that is too long leaves no
    // partly made path. Levels that already exist are reused.
    for (const QString& level : levelsOf(sNewDirName)) {
        if (level.size() > 255)
            return false;
    }
    auto s = store();
    return resolve(*s, m_group, sNewDirName, true).has_value();
}

bool clsKVMXRegistry::DeleteDirectory(const QString& sKeyName)
{
    // An empty path is refused, so the open key itself is never removed.
    if (!m_open || levelsOf(sKeyName).isEmpty())
        return false;
    auto s = store();
    const auto group = resolve(*s, m_group, sKeyName, false);
    if (!group)
        return false;
    s->beginGroup(*group);
    const bool hasSubkeys = !s->childGroups().isEmpty();
    s->endGroup();
    if (hasSubkeys)
        return false;
    // Removes the group with its marker and values.
    s->remove(*group);
    return true;
}

QVariant clsKVMXRegistry::GetAllValues() const
{
    if (!m_open)
        return QVariant();
    auto s = store();
    s->beginGroup(m_group);
    QStringList names;
    for (const QString& k : s->childKeys()) {
        // Skips the "." marker and any other key without the "=" prefix.
        if (!k.startsWith(QLatin1Char('=')))
            continue;
        const QString name = decode(k.mid(1));
        int type = 0;
        const QByteArray data = dataOf(s->value(k).toString(), &type);
        if (name.size() >= 240 || data.size() > 240)
            break; // the first value that does not fit the 240-character buffers ends the list
        names << name;
    }
    return names;
}

bool clsKVMXRegistry::CreateValue(const QString& sValueName, const QVariant& vWriteThis, int32_t ldValueDataType,
                                  const QVariant& Multi_SZ_AddtlStrings)
{
    if (!m_open)
        return false;
    QByteArray data;
    switch (ldValueDataType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        data = vb::ToCp1252(vWriteThis.toString()) + '\0';
        break;
    case REG_DWORD: {
        // For example, 258 gives the bytes 02 01 00 00, stored as "4,02010000".
        const auto n = static_cast<uint32_t>(vb::CLng(vWriteThis.toDouble()));
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((n >> (8 * i)) & 0xFF);
        break;
    }
    case REG_MULTI_SZ: {
        data = vb::ToCp1252(vWriteThis.toString()) + '\0';
        QVariantList more;
        // A plain string counts as one extra text, not as a list to convert.
        if (Multi_SZ_AddtlStrings.canConvert<QVariantList>() && Multi_SZ_AddtlStrings.typeId() != QMetaType::QString)
            more = Multi_SZ_AddtlStrings.toList();
        else if (Multi_SZ_AddtlStrings.isValid())
            more << Multi_SZ_AddtlStrings;
        for (const QVariant& v : more) {
            if (v.isNull() || !v.isValid())
                continue;
            const QString t = v.toString();
            if (t.isEmpty() || t == QString(QChar(0)))
                continue;
            data += vb::ToCp1252(t) + '\0';
        }
        // The list ends with an empty string: "a" and "b" give "a\0b\0\0".
        data += '\0';
        break;
    }
    default:
        throw Refused({QStringLiteral("Unable to process that Type of data."), ui::vbOKOnly});
    }
    auto s = store();
    s->beginGroup(m_group);
    // MatchKey reuses the stored spelling of an existing name, so writing the same name again
    // overwrites that value instead of adding a second key.
    s->setValue(sys::MatchKey(*s, valueKey(sValueName)), storedOf(ldValueDataType, data));
    s->endGroup();
    // Writes now so that status() reports a failed write as false.
    s->sync();
    return s->status() == QSettings::NoError;
}

bool clsKVMXRegistry::DeleteValue(const QString& sValueName)
{
    if (!m_open)
        return false;
    auto s = store();
    s->beginGroup(m_group);
    const QString key = sys::MatchKey(*s, valueKey(sValueName));
    // Returns false when no such value exists, leaving the store unchanged.
    if (!s->contains(key))
        return false;
    s->remove(key);
    return true;
}

QVariant clsKVMXRegistry::GetValue(const QString& VarName, bool ReturnBinStr) const
{
    if (!m_open)
        return QVariant();
    auto s = store();
    s->beginGroup(m_group);
    const QString key = sys::MatchKey(*s, valueKey(VarName));
    if (!s->contains(key))
        return QVariant();
    int type = 0;
    const QByteArray data = dataOf(s->value(key).toString(), &type);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // Drops the closing NUL that CreateValue added.
        return vb::FromCp1252(data.endsWith('\0') ? data.chopped(1) : data);
    case REG_BINARY:
    case REG_DWORD: {
        if (ReturnBinStr)
            return vb::FromCp1252(data);
        QString hex;
        for (const char c : data)
            hex += QStringLiteral("%1 ").arg(static_cast<uint8_t>(c), 2, 16, QLatin1Char('0')).toUpper();
        return hex;
    }
    case REG_DWORD_BIG_ENDIAN:
        return vb::FromCp1252(data);
    case REG_MULTI_SZ:
        // Only one NUL is chopped, so "a\0b\0\0" splits into "a", "b" and a final empty string.
        return vb::FromCp1252(data.endsWith('\0') ? data.chopped(1) : data).split(QChar(0));
    case REG_NONE:
        return QStringLiteral("Not defined value_type=REG_NONE");
    case REG_LINK:
        return QStringLiteral("Not defined value_type=REG_LINK");
    case REG_RESOURCE_LIST:
        return QStringLiteral("Not defined value_type=REG_RESOURCE_LIST");
    case REG_FULL_RESOURCE_DESCRIPTOR:
        return QStringLiteral("Not defined value_type=REG_FULL_RESOURCE_DESCRIPTOR");
    case REG_RESOURCE_REQUIREMENTS_LIST:
        return QStringLiteral("Not defined value_type=REG_RESOURCE_REQUIREMENTS_LIST");
    default:
        return QStringLiteral("value_type=") + QString::number(type);
    }
}

QVariant clsKVMXRegistry::SortArrayAscending(const QVariant& ValueList)
{
    // A QStringList comes back as a QStringList; anything that is neither list type is returned as
    // given.
    const bool strings = ValueList.typeId() == QMetaType::QStringList;
    if (!strings && ValueList.typeId() != QMetaType::QVariantList)
        return ValueList;
    QVariantList list = ValueList.toList();
    for (qsizetype i = 1; i < list.size(); ++i) {
        const QVariant item = list[i];
        qsizetype j = i - 1;
        while (j >= 0) {
            const auto c = compareValues(list[j], item);
            // One pair that cannot be compared returns the whole input unsorted.
            if (!c)
                return ValueList;
            // Equal items stop the shift, so they keep their order.
            if (*c <= 0)
                break;
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = item;
    }
    if (strings) {
        QStringList out;
        for (const QVariant& v : list)
            out << v.toString();
        return out;
    }
    return list;
}

bool clsKVMXRegistry::DoesDirExist(const QString& sDirName) const
{
    if (!m_open)
        return false;
    auto s = store();
    s->beginGroup(m_group);
    for (const QString& g : s->childGroups()) {
        // Looks only at the open key's direct subkeys, decoded and compared without case; a path
        // with levels never matches.
        if (decode(g).compare(sDirName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace core
