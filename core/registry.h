// clsKVMXRegistry: one open key of a registry, kept here in the per-user settings store
// (registry.ini beside the other settings; one top-level group per root key). Keys are groups,
// each value keeps its registry type and its data bytes as the registry holds them (text in
// Windows-1252 with its closing NUL, numbers low byte first), so reading answers as before.
//
// Results that were Variants: QVariant() is the empty value, a QVariant holding nullptr is
// Null, texts are QString and lists QStringList.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace core {

class clsKVMXRegistry {
public:
    // Root keys, by their registry handle numbers.
    static constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
    static constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
    static constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
    static constexpr uint32_t HKEY_USERS = 0x80000003u;
    static constexpr uint32_t HKEY_CURRENT_CONFIG = 0x80000005u;

    // Value types.
    enum : int32_t {
        REG_NONE = 0,
        REG_SZ = 1,
        REG_EXPAND_SZ = 2,
        REG_BINARY = 3,
        REG_DWORD = 4,
        REG_DWORD_BIG_ENDIAN = 5,
        REG_LINK = 6,
        REG_MULTI_SZ = 7,
        REG_RESOURCE_LIST = 8,
        REG_FULL_RESOURCE_DESCRIPTOR = 9,
        REG_RESOURCE_REQUIREMENTS_LIST = 10,
    };

    clsKVMXRegistry() = default;
    ~clsKVMXRegistry();
    clsKVMXRegistry(const clsKVMXRegistry&) = delete;
    clsKVMXRegistry& operator=(const clsKVMXRegistry&) = delete;

    QVariant GetAllSubDirectories() const; // QStringList; empty value when closed
    bool CreateDirectory(const QString& sNewDirName);
    bool DeleteDirectory(const QString& sKeyName); // False when it has subkeys of its own
    QVariant GetAllValues() const; // names, not data; empty value when closed
    // Types 1, 2 (text), 4 (32-bit number) and 7 (texts: vWriteThis, then each additional text
    // that is neither empty nor a single NUL). Other types are Refused: "Unable to process that
    // Type of data."
    bool CreateValue(const QString& sValueName, const QVariant& vWriteThis, int32_t ldValueDataType,
                     const QVariant& Multi_SZ_AddtlStrings = QVariant());
    bool DeleteValue(const QString& sValueName);
    QVariant GetValue(const QString& VarName, bool ReturnBinStr = false) const;

    uint32_t RegistryRootKey() const { return m_root; }
    QString SubDirectory() const { return m_subDirectory; }
    bool IsRegistryOpen() const { return m_open; }

    bool OpenRegistry(uint32_t RtHKey, const QString& SbDr);
    // Drops the last level of the path and opens the shorter one; a path of one level opens
    // the root key itself.
    void OneBackOnKey();
    bool CloseRegistry();

    // Insertion sort of a list (QStringList or QVariantList), ascending: numbers by value,
    // texts by their characters, numbers before texts. Anything else comes back unchanged, as
    // does a list holding a value that cannot be compared (Null, Empty, a nested list).
    static QVariant SortArrayAscending(const QVariant& ValueList);
    bool DoesDirExist(const QString& sDirName) const;

private:
    uint32_t m_root = 0;
    QString m_subDirectory;
    QString m_group; // the open key's group as stored (letter case of the store)
    bool m_open = false;
};

} // namespace core
