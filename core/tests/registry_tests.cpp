/*
 * Tests clsKVMXRegistry's keys, values, navigation and sorting. Each test points the settings
 * folder at its own temporary directory and clears it afterwards, so tests start from an empty
 * store. A second instance is used to check that writes are visible beyond the instance that made
 * them.
 */
#include "core/registry.h"
#include "core/formhelpers.h"
#include "sys/settings.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

namespace {

class RegistryClass : public ::testing::Test {
protected:
    // Builds one QApplication for the whole suite, and only if none exists yet. argc and argv are
    // static because QApplication keeps references to them for its whole lifetime.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "registry_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    // m_tmp is a new QTemporaryDir for each test, so no test sees another's keys; TearDown resets
    // the folder to an empty string.
    void SetUp() override { sys::SetSettingsFolder(m_tmp.path()); }
    void TearDown() override { sys::SetSettingsFolder(QString()); }

    static constexpr uint32_t HKCU = clsKVMXRegistry::HKEY_CURRENT_USER;
    QTemporaryDir m_tmp;
};

TEST_F(RegistryClass, KeysAndValuesRoundTrip)
{
    clsKVMXRegistry reg;
    // Opening a missing path fails, yet SubDirectory and RegistryRootKey still report the path and
    // root that were asked for.
    EXPECT_FALSE(reg.OpenRegistry(HKCU, "Software\\Corvane"));
    EXPECT_FALSE(reg.IsRegistryOpen());
    EXPECT_EQ(reg.SubDirectory(), "Software\\Corvane");
    EXPECT_EQ(reg.RegistryRootKey(), HKCU);

    // An empty path opens the root key itself, where the first level can be created.
    ASSERT_TRUE(reg.OpenRegistry(HKCU, ""));
    EXPECT_TRUE(reg.CreateDirectory("Software\\Corvane\\Config"));
    // The path keeps the case it was opened with: after one step back it reads "SOFTWARE", not
    // "Software".
    ASSERT_TRUE(reg.OpenRegistry(HKCU, "SOFTWARE\\corvane")); // levels match without case

    EXPECT_TRUE(reg.CreateValue("Title", QString::fromUtf8("Skips £"), clsKVMXRegistry::REG_SZ));
    EXPECT_TRUE(reg.CreateValue("Count", 42, clsKVMXRegistry::REG_DWORD));
    // The first value is followed by the list items. Read back, the empty, NUL and null items are
    // gone and one empty string ends the list: {"a", "b", "c", ""}.
    EXPECT_TRUE(reg.CreateValue("List", "a", clsKVMXRegistry::REG_MULTI_SZ,
                                QVariantList{"b", QString(), QString(QChar(0)), QVariant::fromValue(nullptr), "c"}));
    EXPECT_TRUE(reg.CreateValue("Path/with\\sep", "x", clsKVMXRegistry::REG_EXPAND_SZ));

    EXPECT_EQ(reg.GetValue("title"), QString::fromUtf8("Skips £"));
    // 42 is 0x2A. A DWORD reads back as hex bytes, each followed by a space; a raw read gives four
    // characters, and '*' is 0x2A.
    EXPECT_EQ(reg.GetValue("Count"), "2A 00 00 00 "); // stored order, low byte first
    EXPECT_EQ(reg.GetValue("Count", true), QString::fromLatin1("*\0\0\0", 4));
    EXPECT_EQ(reg.GetValue("List"), (QStringList{"a", "b", "c", ""}));
    EXPECT_EQ(reg.GetValue("Path/with\\sep"), "x");
    EXPECT_FALSE(reg.GetValue("Absent").isValid()); // the empty value
    // Names come back in alphabetical order, and separators inside a value name are kept.
    EXPECT_EQ(reg.GetAllValues().toStringList(), (QStringList{"Count", "List", "Path/with\\sep", "Title"}));

    EXPECT_TRUE(reg.DeleteValue("COUNT"));
    EXPECT_FALSE(reg.DeleteValue("Count"));
    EXPECT_EQ(reg.GetAllValues().toStringList(), (QStringList{"List", "Path/with\\sep", "Title"}));

    EXPECT_TRUE(reg.DoesDirExist("config"));
    EXPECT_FALSE(reg.DoesDirExist("Other"));
    EXPECT_TRUE(reg.CreateDirectory("Empty"));
    EXPECT_EQ(reg.GetAllSubDirectories().toStringList(), (QStringList{"Config", "Empty"}));
    EXPECT_TRUE(reg.DeleteDirectory("empty"));
    EXPECT_FALSE(reg.DeleteDirectory("Empty"));

    // Another instance sees what was written.
    clsKVMXRegistry other;
    ASSERT_TRUE(other.OpenRegistry(HKCU, "Software"));
    // A key that still has subkeys is not deleted.
    EXPECT_FALSE(other.DeleteDirectory("Corvane")); // it has subkeys
    EXPECT_EQ(other.GetAllSubDirectories().toStringList(), QStringList{"Corvane"});

    reg.OneBackOnKey();
    EXPECT_EQ(reg.SubDirectory(), "SOFTWARE");
    EXPECT_TRUE(reg.DoesDirExist("Corvane"));
    // From a one-level path, OneBackOnKey reaches the root, whose path is empty.
    reg.OneBackOnKey(); // one level: the root itself
    EXPECT_EQ(reg.SubDirectory(), "");
    EXPECT_TRUE(reg.DoesDirExist("software"));

    EXPECT_TRUE(reg.CloseRegistry());
    // The second close fails because the first one already closed the instance.
    EXPECT_FALSE(reg.CloseRegistry());
}

TEST_F(RegistryClass, ClosedInstanceAnswersNothing)
{
    clsKVMXRegistry reg;
    EXPECT_EQ(reg.RegistryRootKey(), 0u);
    // A new instance has root 0, and opening with root 0 fails, so every later call runs on a
    // closed instance.
    EXPECT_FALSE(reg.OpenRegistry(0, "Software"));
    EXPECT_FALSE(reg.GetAllSubDirectories().isValid());
    EXPECT_FALSE(reg.GetAllValues().isValid());
    EXPECT_FALSE(reg.GetValue("x").isValid());
    EXPECT_FALSE(reg.CreateDirectory("x"));
    EXPECT_FALSE(reg.DeleteDirectory("x"));
    EXPECT_FALSE(reg.CreateValue("x", "y", clsKVMXRegistry::REG_SZ));
    EXPECT_FALSE(reg.DeleteValue("x"));
    EXPECT_FALSE(reg.DoesDirExist("x"));
}

TEST_F(RegistryClass, UnsupportedTypeIsRefusedWithAMessage)
{
    clsKVMXRegistry reg;
    ASSERT_TRUE(reg.OpenRegistry(HKCU, ""));
    ui::ScriptedModals modals;
    modals.expectMsg("Unable to process that Type of data.", ui::vbOK, QString(), ui::vbOKOnly);
    // REG_BINARY is refused with the scripted message box. TellRefusal yields false for the
    // refused call, and nothing is stored.
    EXPECT_FALSE(core::TellRefusal([&] { reg.CreateValue("Blob", "x", clsKVMXRegistry::REG_BINARY); })) << "told at the edge";
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_FALSE(reg.GetValue("Blob").isValid());
}

TEST(RegistryClassSort, SortArrayAscending)
{
    struct Case {
        QVariant in;
        QVariant out;
    };
    // Numbers compare by value and come before strings. A list holding an invalid QVariant, or a
    // value that is not a list, comes back unchanged.
    const Case cases[] = {
        {QStringList{"pear", "Apple", "fig"}, QStringList{"Apple", "fig", "pear"}},
        {QVariantList{10, 9.5, "b", 2, "a"}, QVariantList{2, 9.5, 10, "a", "b"}},
        {QVariantList{3, QVariant(), 1}, QVariantList{3, QVariant(), 1}}, // cannot compare: unchanged
        {QVariant("not a list"), QVariant("not a list")},
        {QVariantList{}, QVariantList{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsKVMXRegistry::SortArrayAscending(c.in), c.out) << c.in.toString().toStdString();
}

} // namespace
