// The registry the subsystems install into: commands, forms and typed hooks.
#include "core/subsystems.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Each key's template argument is the routine signature that Set takes and Get returns for that
// key: this one returns a value, and kLength writes its result through an out-parameter.
constexpr core::Hook<int(int)> kTwice{"Twice"};
constexpr core::Hook<void(const QString&, int&)> kLength{"Length"};

int twice(int n) { return 2 * n; }

class SubsystemsTest : public ::testing::Test {
protected:
    // Clear empties reg of commands, forms and hooks alike (the last test checks this), so each
    // test starts from an empty registry.
    void SetUp() override { reg.Clear(); }
    core::Registry reg;
};

} // namespace

TEST_F(SubsystemsTest, HooksAreEmptyUntilSetAndCallTheRoutineSet)
{
    EXPECT_FALSE(reg.Has(kTwice));
    // Get on an unset hook yields a routine that tests false rather than throwing, so a caller can
    // test it before calling.
    EXPECT_FALSE(reg.Get(kTwice));
    reg.Set(kTwice, &twice);
    ASSERT_TRUE(reg.Has(kTwice));
    EXPECT_EQ(reg.Get(kTwice)(21), 42);

    // Out-parameters and lambdas, replaced by a later Set, gone after Unset.
    reg.Set(kLength, [](const QString& s, int& n) { n = int(s.size()); });
    int n = 0;
    reg.Get(kLength)("skip", n);
    EXPECT_EQ(n, 4);
    reg.Set(kTwice, [](int x) { return x + x + 1; });
    EXPECT_EQ(reg.Get(kTwice)(1), 3);
    reg.Unset(kTwice);
    EXPECT_FALSE(reg.Has(kTwice));
    // Setting nullptr leaves Has false, so an empty routine has the same effect as Unset.
    reg.Set(kTwice, nullptr);
    EXPECT_FALSE(reg.Has(kTwice)) << "an empty routine counts as unset";
}

TEST_F(SubsystemsTest, CommandsAndFormsByName)
{
    int runs = 0;
    reg.AddCommand("mnuCfg_Lorries", [&] { ++runs; });
    EXPECT_TRUE(reg.HasCommand("mnuCfg_Lorries"));
    EXPECT_FALSE(reg.HasCommand("mnuCfg_Products"));
    reg.FindCommand("mnuCfg_Lorries")();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(reg.FindCommand("mnuCfg_Products"));
    EXPECT_EQ(reg.Commands(), QStringList{"mnuCfg_Lorries"});

    EXPECT_EQ(reg.MakeForm("frmTareW"), nullptr);
    reg.AddForm("frmTareW", [] {
        auto* w = new QWidget;
        w->setObjectName("frmTareW");
        return w;
    });
    // Each MakeForm runs the factory again and hands the new widget to the caller, so each
    // unique_ptr owns and deletes its own widget.
    std::unique_ptr<QWidget> a(reg.MakeForm("frmTareW")), b(reg.MakeForm("frmTareW"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "a new instance each time";
    EXPECT_EQ(a->objectName(), "frmTareW");

    reg.Set(kTwice, &twice);
    // ClearCommands drops only the commands; forms and hooks stay until Clear, as the checks that
    // follow confirm.
    reg.ClearCommands();
    EXPECT_FALSE(reg.HasCommand("mnuCfg_Lorries"));
    EXPECT_TRUE(reg.HasForm("frmTareW")) << "only the commands go";
    EXPECT_TRUE(reg.Has(kTwice));
    reg.Clear();
    EXPECT_FALSE(reg.HasForm("frmTareW"));
    EXPECT_FALSE(reg.Has(kTwice));
}
