// The number-box rules of the form kit and Confirm through the modal seam.
#include "core/formkit.h"

#include "core/globals.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(FormKit, NumberBoxesReadByKind)
{
    struct Case {
        const char* text;
        FieldKind kind;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"£99.99", FieldKind::Money, 99.99},
        {"1,250.00", FieldKind::Money, 1250},
        {"$ 12", FieldKind::Money, 12},
        {"-£3.50", FieldKind::Money, -3.5}, // "£" is ignored wherever it stands
        {"£-3.50", FieldKind::Money, -3.5},
        {"", FieldKind::Money, 0},
        {"   ", FieldKind::Number, 0},
        {"abc", FieldKind::Money, std::nullopt},
        {"9,500", FieldKind::Weight, 9500},
        {"£9", FieldKind::Weight, std::nullopt}, // a weight has no currency
        {"1,5", FieldKind::Number, 1}, // a "," ends a plain number
        {"x1.5", FieldKind::Number, std::nullopt},
        {".5 tonne", FieldKind::Number, 0.5},
        {"2.5", FieldKind::Whole, 2}, // rounded half to even
        {"3.5", FieldKind::Whole, 4},
        {"12 days", FieldKind::Whole, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxNumber(QString::fromUtf8(c.text), c.kind), c.want) << c.text;
}

TEST(FormKit, ConfirmAsksYesNoUnderTheTitle)
{
    ui::EnsureApplication();
    gAppTitle = "Corvane";
    ui::ScriptedModals modals;
    modals.expectMsg("Delete it?", ui::vbYes, "Corvane: Lorries", ui::vbYesNo | ui::vbQuestion);
    modals.expectMsg("Really?", ui::vbNo, "Corvane", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_TRUE(Confirm("Delete it?", "Lorries"));
    EXPECT_FALSE(Confirm("Really?", QString(), true));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    gAppTitle.clear();
}

} // namespace
