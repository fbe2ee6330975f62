// Stored passwords: slow salted hashes (Argon2id through libsodium's crypto_pwhash_str) for every
// password the system keeps: users, the built-in accounts, and the order forms' button and clear
// passwords. A hash holds its own salt and cost, so a stored hash verifies whatever the cost of
// new ones. Never store a password any other way.
#pragma once

#include <QString>
#include <cstddef>

namespace core {

// A new hash of the password ("$argon2id$v=19$m=...,t=...,p=1$<salt>$<hash>"), a fresh random
// salt each call. Throws std::runtime_error when the memory for it cannot be had.
QString HashStoredPassword(const QString& password);

// Whether typed is the password the stored Argon2id hash was made from; false for anything else.
bool StoredPasswordMatches(const QString& storedHash, const QString& typed);

// Whether the stored field is an Argon2id hash as new ones are made (false for other forms and for
// hashes of a lower cost): the caller rewrites it after the next good password.
bool StoredPasswordIsCurrent(const QString& storedHash);

// The cost of new hashes. Production uses at least libsodium's interactive limits (the default);
// tests lower it to keep the suite fast. Zero for either brings the default back.
void SetPasswordHashCost(unsigned long long opsLimit, std::size_t memLimit);

} // namespace core
