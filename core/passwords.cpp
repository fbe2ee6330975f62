/*
 * Hashes and checks stored passwords in libsodium's Argon2id string form. The cost is the
 * interactive limits unless SetPasswordHashCost set both parts. Each call starts the library once,
 * and text that is not an Argon2id string is turned away before libsodium sees it.
 */
#include "core/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace core {

namespace {

// Zero means no cost was set, so the interactive limits apply.
unsigned long long gOps = 0;
std::size_t gMem = 0;

unsigned long long opsLimit() { return gOps ? gOps : crypto_pwhash_OPSLIMIT_INTERACTIVE; }
std::size_t memLimit() { return gMem ? gMem : crypto_pwhash_MEMLIMIT_INTERACTIVE; }

void ensureSodium()
{
    // sodium_init runs once per process; a failed start is kept, so every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library cannot start.");
}

bool isArgon2id(const QString& stored)
{
    // The length test turns away text too long for libsodium's fixed hash string size.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) && stored.size() < crypto_pwhash_STRBYTES;
}

} // namespace

QString HashStoredPassword(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), opsLimit(),
                              memLimit(), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool StoredPasswordMatches(const QString& storedHash, const QString& typed)
{
    if (!isArgon2id(storedHash))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

bool StoredPasswordIsCurrent(const QString& storedHash)
{
    if (!isArgon2id(storedHash))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // 1: other parameters than new hashes get (lower or higher); either way a rewrite brings it in line.
    return crypto_pwhash_str_needs_rehash(hash.constData(), opsLimit(), memLimit()) == 0;
}

void SetPasswordHashCost(unsigned long long opsLimit, std::size_t memLimit)
{
    // Both limits are set together or neither: SetPasswordHashCost(3, 0) leaves both at zero,
    // which brings back the defaults.
    gOps = opsLimit && memLimit ? opsLimit : 0;
    gMem = opsLimit && memLimit ? memLimit : 0;
}

} // namespace core
