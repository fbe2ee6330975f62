// The built-in accounts' passwords in the shell tests: each fixture sets its own (the delivered
// ones never stand in test sources), with cheap hashes so the suite stays fast.
#pragma once

#include "core/passwords.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "shell/users.h"

#include <sodium.h>

using namespace core;

inline constexpr const char kTestManagerPwd[] = "mgr-Test-41";
inline constexpr const char kTestSystemPwd[] = "sys-Test-42";

// On gDB: the BuiltInPwds setting as a company is delivered with, holding hashes of the test passwords.
inline void UseTestPasswords()
{
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    SetOpt("#", shell::kBuiltInPwdsKey,
           Scramble(QStringLiteral("MANAGER~") + HashStoredPassword(kTestManagerPwd) + QStringLiteral("~SYSTEM~") + HashStoredPassword(kTestSystemPwd),
                    2));
}

inline void EndTestPasswords() { SetPasswordHashCost(0, 0); }
