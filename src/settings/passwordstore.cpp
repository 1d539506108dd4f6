/*
 * Keeps one password as a libsodium hash in a single-line file. Storing and checking both pass the
 * text through padPassword and UTF-8, so the same typed text yields the same bytes on both sides.
 * Reads go through readHash, and changes go through ReplacedFile under its lock.
 */
#include "passwordstore.h"

#include "platform/system/pathresolver.h"
#include "platform/system/replacedfile.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

namespace {

constexpr int kPasswordLength = 10;
// The per-machine folder has one writer at a time; a second one (a second
// start) waits up to a second.
constexpr int kLockAttempts = 50;
constexpr int kLockPauseMs = 20;
const char *const kStoreName = "QVPasswort.dat";

bool sodiumReady()
{
    // sodium_init returns 1 when it has already run and a negative value on failure. The static
    // keeps the first result for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray readHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The length limit leaves room for the line end, which trimmed() removes. A line without the
    // libsodium prefix gives an empty array, which the callers treat as no stored password.
    const QByteArray hash = file.readLine(crypto_pwhash_STRBYTES + 2).trimmed();
    return hash.startsWith(crypto_pwhash_STRPREFIX) ? hash : QByteArray();
}

} // namespace

QString padPassword(const QString &typed)
{
    return typed.leftJustified(kPasswordLength, QLatin1Char(' '), true);
}

bool isInitialPassword(const QString &typed, const QString &initialPassword)
{
    // Without the blank test, an empty input would match a blank initial password, as both pad to
    // ten blanks.
    return !initialPassword.trimmed().isEmpty() && padPassword(typed) == padPassword(initialPassword);
}

PasswordStore::PasswordStore(const QString &folder) : mFolder(folder) {}

QString PasswordStore::filePath() const
{
    return pathresolver::resolveIn(mFolder, QString::fromLatin1(kStoreName));
}

bool PasswordStore::exists() const
{
    return !readHash(filePath()).isEmpty();
}

PasswordStore::Error PasswordStore::ensureCreated(const QString &initialPassword) const
{
    if (exists()) {
        // Under the store's lock: a temporary file of a change that was
        // killed goes (ReplacedFile removes it when nothing is written).
        const ReplacedFile tidy(filePath(), kLockAttempts, kLockPauseMs);
        return NoError;
    }
    return PASSWORTEINTRAGEN(initialPassword);
}

bool PasswordStore::CHECKPASSWORT(const QString &typed) const
{
    if (!sodiumReady())
        return false;
    const QByteArray hash = readHash(filePath());
    if (hash.isEmpty())
        return false;
    const QByteArray password = padPassword(typed).toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

PasswordStore::Error PasswordStore::PASSWORTEINTRAGEN(const QString &password) const
{
    // Tested before padding, and before the folder and libsodium checks, so a blank password gives
    // NoPassword whatever their state.
    if (password.trimmed().isEmpty())
        return NoPassword;
    if (!QDir(mFolder).exists())
        return NoFolder;
    if (!sodiumReady())
        return HashFailed;
    const QByteArray padded = padPassword(password).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, padded.constData(), static_cast<unsigned long long>(padded.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return HashFailed;

    // The lock is taken only now, so the deliberately slow hashing does not keep a second writer
    // waiting.
    ReplacedFile store(filePath(), kLockAttempts, kLockPauseMs);
    if (store.failure() != ReplacedFile::Failure::None
        || !store.replace(QByteArray(hash) + QByteArrayLiteral("\n"), 0600))
        return NotWritable;
    return NoError;
}
