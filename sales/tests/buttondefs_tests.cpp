// The action buttons' definitions in the settings store: reading short and odd values, writing
// those changed, and the passwords kept only as hashes, old clear text accepted once.
#include "sales/buttondefs.h"

#include "core/passwords.h"
#include "core/settings.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class ButtonDefsTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        core::SetPasswordHashCost(1, 8192); // libsodium's least cost: fast tests
    }
    void TearDown() override
    {
        core::SetPasswordHashCost(0, 0);
        CompanyTest::TearDown();
    }
    QString stored(int index) { return core::GetOptFrom(db(), QStringLiteral("#Global"), ButtonDefKey(index)); }
    void store(int index, const QString& value) { core::SetOpt(QStringLiteral("#Global"), ButtonDefKey(index), value); }
};

using ButtonDefsTestBoth = testsupport::OnBothBackends<ButtonDefsTest>;
CV_BOTH_BACKENDS(ButtonDefsTestBoth);

TEST_P(ButtonDefsTestBoth, DefinitionsReadWithMissingFieldsEmptyAndFlagsByTheirNumber)
{
    struct Case {
        const char* stored;
        ButtonDef want;
    } cases[] = {
        {"Delivery;;0;0;1;1;0;0;0", {"Delivery", "", false, false, true, true, false, false, false}},
        {"Align", {"Align", "", false, false, false, false, false, false, false}},
        {"", {}},
        {"X;pw;1;yes;2;-1; 1;0.5;1x", {"X", "pw", true, false, true, true, true, true, true}},
        {"C&lose;;1", {"C&lose", "", true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ParseButtonDef(QString::fromLatin1(c.stored)), c.want);
    }
    // Written back, every definition has exactly nine fields.
    EXPECT_EQ(ComposeButtonDef(ParseButtonDef(QStringLiteral("Align"))), QStringLiteral("Align;;0;0;0;0;0;0;0"));

    // A key without a "#Global" row is taken from the "#" row, as every setting is.
    db().Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'B3_Cfg', 'Ex&change;;0;0;1;0;0;1;0')");
    store(0, QStringLiteral("Sa&ve;;0;0;1;0;0;0;0"));
    const std::vector<ButtonDef> defs = ReadButtonDefs(db(), 7);
    ASSERT_EQ(defs.size(), 7u);
    EXPECT_EQ(defs[0].caption, "Sa&ve");
    EXPECT_TRUE(defs[0].save);
    EXPECT_EQ(defs[3].caption, "Ex&change");
    EXPECT_TRUE(defs[3].printExchange);
    EXPECT_EQ(defs[1], ButtonDef{});
    EXPECT_EQ(stored(3), "Ex&change;;0;0;1;0;0;1;0");
    EXPECT_EQ(ReadButtonDefs(db()).size(), size_t(kButtonCount));
}

TEST_P(ButtonDefsTestBoth, SavingWritesTheChangedGlobalRowsOrNothing)
{
    store(4, QString());
    store(5, QStringLiteral("Align"));
    // Each tab as read from its row (a missing row read as empty, none made) and as edited.
    auto tabsOf = [this](const std::vector<ButtonDef>& defs) {
        std::vector<ButtonDefOnScreen> tabs;
        for (int i = 0; i < kButtonCount; ++i)
            tabs.push_back({stored(i), defs[size_t(i)]});
        return tabs;
    };
    std::vector<ButtonDef> defs(kButtonCount);
    defs[1] = {"Del&ivery", "", false, false, true, true, false, false, false};
    defs[5].caption = "Align";
    QString error;
    ASSERT_TRUE(SaveButtonDefs(db(), QStringLiteral("STN1"), tabsOf(defs), &error));
    EXPECT_EQ(stored(1), "Del&ivery;;0;0;1;1;0;0;0");
    // What reads as stored already is left as it is: an empty or short definition included.
    EXPECT_EQ(stored(4), "");
    EXPECT_EQ(stored(5), "Align");
    for (int i : {0, 2, 7})
        EXPECT_EQ(count("Opts", QStringLiteral("Form = '%1'").arg(ButtonDefKey(i))), 0);
    EXPECT_EQ(count("Opts", "Stn = '#' AND Form LIKE 'B?_Cfg'"), 0);
    defs[5].save = true;
    ASSERT_TRUE(SaveButtonDefs(db(), QStringLiteral("STN1"), tabsOf(defs), &error));
    EXPECT_EQ(stored(5), "Align;;0;0;1;0;0;0;0");

    // A ";" would shift the fields behind it: nothing is written.
    defs[1].caption = "Del;ivery";
    defs[0].caption = "Changed";
    EXPECT_FALSE(SaveButtonDefs(db(), QStringLiteral("STN1"), tabsOf(defs), &error));
    EXPECT_TRUE(error.contains("B2")) << error.toStdString();
    EXPECT_EQ(stored(0), "");
    EXPECT_EQ(stored(1), "Del&ivery;;0;0;1;1;0;0;0");
}

// A tab is written only when it was changed since it was read, and only while its row still
// holds the text it was read from: a tab left as read is never written (an old clear-text
// password stays for its first right answer to replace), and one another station changed since
// is refused by its name, with nothing of the save written.
TEST_P(ButtonDefsTestBoth, OnlyTabsChangedSinceTheyWereReadAreWrittenAndNeverOverAnotherStationsChange)
{
    store(5, QStringLiteral("C&ancel;Boss;0;1;0;0;0;0;0"));
    std::vector<ButtonDefOnScreen> tabs;
    for (const QString& text : ReadButtonDefTexts(db()))
        tabs.push_back({text, ParseButtonDef(text)});
    const QStringList asRead = values("SELECT Stn, Form, Opts FROM Opts WHERE Form LIKE 'B?_Cfg' ORDER BY Stn, Form");
    QStringList elsewhere;
    ASSERT_TRUE(SaveButtonDefs(db(), QStringLiteral("STN1"), tabs, nullptr, &elsewhere));
    EXPECT_EQ(values("SELECT Stn, Form, Opts FROM Opts WHERE Form LIKE 'B?_Cfg' ORDER BY Stn, Form"), asRead);
    EXPECT_EQ(stored(5), "C&ancel;Boss;0;1;0;0;0;0;0");

    // Another station changes button 5 (tab B6) and button 2 (tab B3); here 2 and 6 are changed.
    store(5, QStringLiteral("C&ancel;;0;1;0;0;0;0;0"));
    store(2, QStringLiteral("Collec&tion;;0;0;1;0;1;0;0"));
    const QStringList there = values("SELECT Stn, Form, Opts FROM Opts WHERE Form LIKE 'B?_Cfg' ORDER BY Stn, Form");
    tabs[2].shown.close = true;
    tabs[5].shown.clearTicket = true;
    tabs[6].shown.caption = QStringLiteral("Sa&ve");
    QString error;
    EXPECT_FALSE(SaveButtonDefs(db(), QStringLiteral("STN1"), tabs, &error, &elsewhere));
    EXPECT_EQ(elsewhere, (QStringList{"Button B3", "Button B6"}));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(values("SELECT Stn, Form, Opts FROM Opts WHERE Form LIKE 'B?_Cfg' ORDER BY Stn, Form"), there);
}

TEST_P(ButtonDefsTestBoth, PasswordsAreStoredAsHashesAndOldClearTextIsReplacedOnce)
{
    // What the configuration stores for what its password box holds.
    const QString hash = PasswordToStore(QString(), QStringLiteral("Secret"));
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_FALSE(hash.contains(';'));
    EXPECT_EQ(PasswordToStore(hash, hash), hash); // left as shown: kept
    EXPECT_EQ(PasswordToStore(hash, QStringLiteral("   ")), QString()); // emptied: none
    EXPECT_TRUE(core::StoredPasswordMatches(PasswordToStore(QStringLiteral("old"), QStringLiteral("old")), QStringLiteral("old")));

    // Typed answers: blanks around the answer do not count, letter case does.
    store(2, QStringLiteral("Collec&tion;") + hash + QStringLiteral(";0;0;1;0;1;0;0"));
    const ButtonDef def = ReadButtonDefs(db())[2];
    EXPECT_TRUE(def.hasPassword());
    struct Case {
        const char* typed;
        bool opens;
    } cases[] = {{"Secret", true}, {"  Secret ", true}, {"secret", false}, {"", false}, {"Secret!", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ButtonPasswordMatches(db(), 2, def.password, QString::fromLatin1(c.typed)), c.opens) << c.typed;
    EXPECT_TRUE(ButtonPasswordMatches(db(), 4, QStringLiteral("  "), QStringLiteral("anything"))); // blanks: no password

    // An old definition in clear text opens once with its password, which is then a hash.
    store(5, QStringLiteral("C&ancel;Boss;0;1;0;0;0;0;0"));
    EXPECT_FALSE(ButtonPasswordMatches(db(), 5, QStringLiteral("Boss"), QStringLiteral("boss")));
    EXPECT_EQ(stored(5), "C&ancel;Boss;0;1;0;0;0;0;0");
    QString now;
    EXPECT_TRUE(ButtonPasswordMatches(db(), 5, QStringLiteral("Boss"), QStringLiteral(" Boss"), &now));
    const ButtonDef upgraded = ParseButtonDef(stored(5));
    EXPECT_EQ(upgraded.password, now);
    EXPECT_TRUE(now.startsWith("$argon2id$"));
    EXPECT_EQ(upgraded.caption, "C&ancel");
    EXPECT_TRUE(upgraded.clearForm);
    EXPECT_FALSE(stored(5).contains("Boss"));
    EXPECT_TRUE(ButtonPasswordMatches(db(), 5, now, QStringLiteral("Boss")));
    // A clear-text password with blanks around it can never be typed.
    EXPECT_FALSE(ButtonPasswordMatches(db(), 6, QStringLiteral(" Boss"), QStringLiteral(" Boss")));
}

TEST_P(ButtonDefsTestBoth, TheClearPasswordIsExactAndBecomesAHash)
{
    // None set: every answer is refused.
    EXPECT_FALSE(ClearPasswordMatches(db(), QString()));
    EXPECT_FALSE(ClearPasswordMatches(db(), QStringLiteral("x")));
    core::SetOpt(QStringLiteral("#"), QStringLiteral("ClearPWD"), QStringLiteral("Del Me"));
    EXPECT_FALSE(ClearPasswordMatches(db(), QStringLiteral(" Del Me"))); // nothing trimmed
    EXPECT_FALSE(ClearPasswordMatches(db(), QStringLiteral("del me")));
    EXPECT_EQ(core::GetOptFrom(db(), "#", "ClearPWD"), "Del Me");
    EXPECT_TRUE(ClearPasswordMatches(db(), QStringLiteral("Del Me")));
    const QString hash = core::GetOptFrom(db(), "#", "ClearPWD");
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(ClearPasswordMatches(db(), QStringLiteral("Del Me")));
    EXPECT_FALSE(ClearPasswordMatches(db(), QStringLiteral(" Del Me")));
    EXPECT_EQ(core::GetOptFrom(db(), "#", "ClearPWD"), hash);
}

} // namespace
