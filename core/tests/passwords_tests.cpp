// Stored passwords are slow salted Argon2id hashes at no less than libsodium's interactive cost.
#include "core/passwords.h"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace core;

namespace {

TEST(StoredPasswords, NewHashesAreArgon2idAtTheProductionCostWithAFreshSalt)
{
    // Zero for both limits asks for the production cost. The needs_rehash check below holds it to
    // at least libsodium's interactive limits, and the fresh salt makes two hashes of one password
    // differ.
    SetPasswordHashCost(0, 0);
    const QString a = HashStoredPassword("Skip 8yd"), b = HashStoredPassword("Skip 8yd");
    EXPECT_TRUE(a.startsWith("$argon2id$")) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains("Skip"));
    const QByteArray raw = a.toLatin1();
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(raw.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    EXPECT_TRUE(StoredPasswordIsCurrent(a));
    EXPECT_TRUE(StoredPasswordMatches(a, "Skip 8yd"));
    EXPECT_FALSE(StoredPasswordMatches(a, "skip 8yd"));
}

TEST(StoredPasswords, OnlyArgon2idHashesMatchAndCheaperOnesAskForARewrite)
{
    // The minimum cost keeps this test quick. A hash is current only while its cost matches the
    // cost set, so the cheap hash stops being current once the cost returns to production, yet it
    // still opens.
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    const QString cheap = HashStoredPassword("");
    EXPECT_TRUE(StoredPasswordMatches(cheap, ""));
    EXPECT_TRUE(StoredPasswordIsCurrent(cheap));
    // Texts that are not Argon2id hashes, the empty text and an argon2i string among them, never
    // match, not even against themselves.
    for (const char* other : {"", "#", "secret", "$s$0011223344556677$00", "$argon2i$v=19$m=8,t=1,p=1$x$y"}) {
        EXPECT_FALSE(StoredPasswordMatches(other, other)) << other;
        EXPECT_FALSE(StoredPasswordIsCurrent(other)) << other;
    }
    SetPasswordHashCost(0, 0);
    EXPECT_FALSE(StoredPasswordIsCurrent(cheap));
    EXPECT_TRUE(StoredPasswordMatches(cheap, "")); // still opens; the caller rewrites it
}

} // namespace
