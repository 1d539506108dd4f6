/*
 * Tests a passphrase by deriving a key from it and comparing a keyed hash of that key with a
 * stored one. write() stores the salt and limits of the derivation beside the hash; check() reads
 * them back, derives again and compares. Both use verifierOf(), so the same key gives the same
 * bytes.
 */
#include "keycheck.h"

#include "platform/system/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace keycheck {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'K', 'E', 'Y', 'C', 'H', 'K'};
constexpr unsigned char kVersion = 1;
constexpr int kSaltOffset = 28;
constexpr int kVerifierOffset = 44;
constexpr int kVerifierSize = 32;
constexpr int kFileSize = kVerifierOffset + kVerifierSize;
// This text goes into each verifier: if it changes, existing files answer Differs even for the
// right passphrase.
const QByteArray kContext = QByteArrayLiteral("QV data folder key check 1");

// The verifier of key: a keyed hash of a fixed text, from which neither the
// key nor the passphrase can be read back.
bool verifierOf(const fileencryption::DerivedKey &key, unsigned char *out)
{
    return crypto_generichash(out, kVerifierSize, reinterpret_cast<const unsigned char *>(kContext.constData()),
                              (unsigned long long)kContext.size(), key.bytes(),
                              crypto_secretstream_xchacha20poly1305_KEYBYTES)
        == 0;
}

} // namespace

Verdict check(const QString &path, const QByteArray &passphrase)
{
    QFile file(path);
    if (!file.exists())
        return Verdict::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return Verdict::Damaged;
    // One byte more than the format has is requested, so a longer file yields 77 bytes and fails
    // the size test without being read whole.
    const QByteArray bytes = file.read(kFileSize + 1);
    // The size is tested first, which keeps the reads at fixed offsets below inside the buffer.
    if (bytes.size() != kFileSize || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0
        || quint8(bytes.at(8)) != kVersion || quint8(bytes.at(9)) != crypto_pwhash_ALG_ARGON2ID13)
        return Verdict::Damaged;
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
    fileencryption::KdfLimits limits;
    limits.opsLimit = qFromLittleEndian<quint64>(raw + 12);
    limits.memLimit = qFromLittleEndian<quint64>(raw + 20);
    const QByteArray salt = bytes.mid(kSaltOffset, crypto_pwhash_SALTBYTES);
    // derive() refuses limits beyond what a file may ask of us.
    const std::unique_ptr<fileencryption::DerivedKey> key = fileencryption::DerivedKey::derive(passphrase, salt, limits);
    if (!key) {
        // A second derivation with minimal limits sorts out the failure: if it succeeds, the
        // limits in the file are taken as the cause.
        const std::unique_ptr<fileencryption::DerivedKey> probe =
            fileencryption::DerivedKey::derive(passphrase, salt, fileencryption::KdfLimits::minimal());
        return probe ? Verdict::Damaged : Verdict::DerivationFailed;
    }
    unsigned char verifier[kVerifierSize];
    if (!verifierOf(*key, verifier))
        return Verdict::DerivationFailed;
    // sodium_memcmp takes the same time wherever the first difference lies.
    return sodium_memcmp(verifier, raw + kVerifierOffset, kVerifierSize) == 0 ? Verdict::Matches : Verdict::Differs;
}

bool write(const QString &path, const QByteArray &passphrase, fileencryption::KdfLimits limits)
{
    const std::unique_ptr<fileencryption::DerivedKey> key =
        fileencryption::DerivedKey::forEncryption(passphrase, limits);
    if (!key)
        return false;
    // The zero fill also supplies the reserved bytes 10 and 11.
    std::vector<unsigned char> bytes(kFileSize, 0);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    bytes[8] = kVersion;
    bytes[9] = crypto_pwhash_ALG_ARGON2ID13;
    // The limits come from the key, not from the parameter, so the file records those that belong
    // to this key.
    qToLittleEndian<quint64>(key->limits().opsLimit, bytes.data() + 12);
    qToLittleEndian<quint64>(key->limits().memLimit, bytes.data() + 20);
    std::memcpy(bytes.data() + kSaltOffset, key->salt().constData(), crypto_pwhash_SALTBYTES);
    if (!verifierOf(*key, bytes.data() + kVerifierOffset))
        return false;

    // Named so that the clean-up of interrupted conversions removes it.
    const QFileInfo info(path);
    // The temporary file lies in the target's folder because a hard link cannot cross file
    // systems. mkostemp replaces the six X in place, so pattern holds the real name afterwards.
    QByteArray pattern = QFile::encodeName(QDir(info.absolutePath())
                                               .filePath(QStringLiteral(".") + info.fileName()
                                                         + fileencryption::temporaryMarker() + QStringLiteral("XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The contents are flushed before the link is made, so the final name does not appear ahead of
    // its data.
    const bool written = fileio::writeAll(fd, reinterpret_cast<const char *>(bytes.data()), kFileSize) && ::fsync(fd) == 0;
    ::close(fd);
    // A link never replaces a key check another workstation wrote meanwhile.
    const QByteArray target = QFile::encodeName(path);
    bool placed = written && ::link(pattern.constData(), target.constData()) == 0;
    // Saved before unlink, which may overwrite errno.
    const int linkError = errno;
    ::unlink(pattern.constData());
    // Other link errors, such as EEXIST, end in false with the existing file untouched.
    if (written && !placed && (linkError == EPERM || linkError == EOPNOTSUPP || linkError == ENOSYS)) {
        // Shares without hard links: an exclusive create, which cannot
        // replace a file either.
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out >= 0) {
            placed = fileio::writeAll(out, reinterpret_cast<const char *>(bytes.data()), kFileSize) && ::fsync(out) == 0;
            ::close(out);
            // This call created the file, so it removes an incomplete one; left behind, it would
            // block the name for later writes.
            if (!placed)
                ::unlink(target.constData());
        }
    }
    // When the folder flush fails, the result is false although the file stays in place.
    return placed && fileencryption::flushFolder(info.absolutePath());
}

} // namespace keycheck
