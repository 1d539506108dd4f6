/*
 * Converts whole files between plain and encrypted form and confirms each result before it takes
 * its final name. encryptFile() and decryptFile() both stream chunks into a TempFile beside the
 * target while hashing the plain bytes, then flush and close it, read it back, compare hashes and
 * rename. Decryption first goes through openChecked(), which gets its key from the caller's
 * KeyRing and leaves the source rewound to the start of its stream; checkPassphrase() stops at
 * that point. pullStream() is the one decryption loop, shared by the pre-check, the real
 * decryption and the check after encrypting. Step failures are simulated through one process-wide
 * hook, which sets errno so that they take the same error paths as real ones.
 */
#include "fileencryption.h"

#include "datafoldernames.h"
#include "fileio.h"
#include "systemerrortext.h"
#include "uniquefd.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fileencryption {

namespace {

// Exactly eight characters without a terminating NUL, so sizeof kMagic is the number of bytes to
// write and compare.
constexpr char kMagic[8] = {'Q', 'V', 'C', 'R', 'Y', 'P', 'T', '\x1a'};
constexpr unsigned char kVersion = 1;
constexpr qint64 kStreamHeaderOffset = 44;
// A full chunk on disk: 65536 plain bytes plus 17 of authentication, 65553 in all. Reading in this
// unit keeps pullStream() aligned with the chunks that encryptFile() wrote.
constexpr qint64 kCipherChunk = kChunkSize + crypto_secretstream_xchacha20poly1305_ABYTES;
// Ties the offsets to libsodium's sizes: 44 + 24 = 68. A change to either side stops the build
// instead of silently shifting the first chunk.
static_assert(kStreamHeaderOffset + crypto_secretstream_xchacha20poly1305_HEADERBYTES == kHeaderSize);
static_assert(crypto_pwhash_SALTBYTES == 16);

// Holds the hook in a function-local static, so it is constructed on first use, whatever the order
// in which other static objects start up.
FaultHook &faultHook()
{
    static FaultHook hook;
    return hook;
}

bool sodiumReady()
{
    // sodium_init() returns 0 on the first call and 1 when the library is already initialised, so
    // only a negative value is a failure. The outcome is kept, a failure included, and not tried
    // again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Limits accepted from a file: what a hostile header may ask of us is
// bounded, so a damaged file cannot make the derivation take minutes or
// gigabytes.
bool limitsAcceptable(KdfLimits limits)
{
    // derive() applies the same bounds to new runs, so no file is written with limits that
    // parseHeader() would later reject.
    return limits.opsLimit >= crypto_pwhash_OPSLIMIT_MIN && limits.opsLimit <= crypto_pwhash_OPSLIMIT_MODERATE
        && limits.memLimit >= crypto_pwhash_MEMLIMIT_MIN && limits.memLimit <= crypto_pwhash_MEMLIMIT_MODERATE;
}

// The temporary file of a conversion, removed on scope exit unless kept.
class TempFile {
public:
    explicit TempFile(const QString &finalPath)
    {
        // The temporary file lies in the target's own folder because rename() cannot cross file
        // systems. For a target "/d/A.DB" the name is "/d/.A.DB", then the marker, then six
        // characters chosen by mkostemp().
        const QFileInfo info(finalPath);
        mFolder = info.absolutePath();
        QByteArray pattern = QFile::encodeName(QDir(mFolder).filePath(QStringLiteral(".") + info.fileName()
                                                                        + temporaryMarker() + QStringLiteral("XXXXXX")));
        // mkostemp() overwrites the X characters in place, so it needs a writable buffer with a
        // terminating NUL. mPath is set only on success; an empty mPath tells the destructor that
        // there is nothing to remove.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        mFd.reset(::mkostemp(name.data(), O_CLOEXEC));
        if (mFd.valid())
            mPath = QFile::decodeName(name.data());
    }
    ~TempFile()
    {
        mFd.reset();
        if (!mPath.isEmpty() && !mKept)
            ::unlink(QFile::encodeName(mPath).constData());
    }
    bool valid() const { return mFd.valid(); }
    int fd() const { return mFd.get(); }
    const QString &path() const { return mPath; }
    void closeFd() { mFd.reset(); }
    // Call this only once the file has been renamed: until then each early return relies on the
    // destructor to remove the partial file.
    void keep() { mKept = true; }

private:
    UniqueFd mFd;
    QString mPath;
    QString mFolder;
    bool mKept = false;
};

// Reads errno, so it must be called before anything else can overwrite it. In the return
// statements here the text is built before the destructors of local objects run, so their close
// and unlink calls cannot change it.
QString systemText()
{
    return systemerror::text(errno);
}

Result failed(const QString &text)
{
    return {Outcome::Failed, text};
}

Result refused(const QString &text)
{
    return {Outcome::Refused, text};
}

// Turns a refusal by the hook into an ordinary failed call: errno becomes EIO, so a systemText()
// that follows gives a fitting reason. True means that the step must fail.
bool injected(Step step, const QString &file)
{
    if (!stepAllowed(step, file)) {
        errno = EIO;
        return true;
    }
    return false;
}

// Reads up to size bytes at the current position; the count read (less
// only at the end of the file), or -1 on an error.
qint64 readUpTo(int fd, unsigned char *buffer, qint64 size)
{
    // A single read() may deliver less than asked for before the end, so the loop goes on until
    // the buffer is full or read() returns 0. Callers depend on this: they take a short count as
    // the end of the file.
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Builds the additional data that is authenticated with every chunk. The header must be complete,
// secretstream part included, before this is called; otherwise writer and reader would bind
// different bytes. Upper-casing the name makes a change of case alone harmless.
QByteArray boundData(const unsigned char *header, const QString &boundName)
{
    QByteArray ad(reinterpret_cast<const char *>(header), int(kHeaderSize));
    ad += boundName.toUpper().toUtf8();
    return ad;
}

// Fills bytes 0 to 43 only. The secretstream header from byte 44 on stays zero until init_push
// writes it, and the memset also gives the reserved bytes 10 and 11 their value of 0.
void writeHeader(unsigned char *header, const DerivedKey &key)
{
    std::memset(header, 0, size_t(kHeaderSize));
    std::memcpy(header, kMagic, sizeof kMagic);
    header[8] = kVersion;
    header[9] = crypto_pwhash_ALG_ARGON2ID13;
    qToLittleEndian<quint64>(key.limits().opsLimit, header + 12);
    qToLittleEndian<quint64>(key.limits().memLimit, header + 20);
    std::memcpy(header + 28, key.salt().constData(), crypto_pwhash_SALTBYTES);
}

struct ParsedHeader {
    KdfLimits limits;
    QByteArray salt;
};

// The header's fields when it is ours and readable; the reason otherwise.
std::optional<ParsedHeader> parseHeader(const unsigned char *header, bool *notOurs)
{
    *notOurs = std::memcmp(header, kMagic, sizeof kMagic) != 0;
    // *notOurs separates two kinds of failure: without the magic the file is foreign, while a
    // known magic with another version, algorithm or unacceptable limits gives no result but
    // leaves *notOurs false. openChecked() reports the first as NotOurFormat and the second as
    // Refused.
    if (*notOurs || header[8] != kVersion || header[9] != crypto_pwhash_ALG_ARGON2ID13)
        return std::nullopt;
    ParsedHeader parsed;
    parsed.limits.opsLimit = qFromLittleEndian<quint64>(header + 12);
    parsed.limits.memLimit = qFromLittleEndian<quint64>(header + 20);
    parsed.salt = QByteArray(reinterpret_cast<const char *>(header + 28), crypto_pwhash_SALTBYTES);
    // Checked here, before any derivation, because these numbers decide how much time and memory
    // crypto_pwhash() will use.
    if (!limitsAcceptable(parsed.limits))
        return std::nullopt;
    return parsed;
}

// Decrypts the stream of fd (positioned after the header) chunk by chunk,
// handing each plain chunk to sink. The text of the refusal, or an empty
// text when the whole stream authenticated and ended with the final tag.
// *ioError is set when reading failed rather than the check.
QString pullStream(int fd, const unsigned char *header, const QByteArray &ad, const DerivedKey &key,
                   const std::function<bool(const unsigned char *, qint64)> &sink, bool *ioError,
                   const QString &fileForHook, Step readStep)
{
    *ioError = false;
    // The state lives only for this call and advances with each chunk, so every call must start at
    // the first chunk with fd placed directly behind the header.
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + kStreamHeaderOffset, key.bytes()) != 0)
        return QStringLiteral("Der Dateikopf ist beschädigt.");
    std::vector<unsigned char> cipher(static_cast<size_t>(kCipherChunk));
    std::vector<unsigned char> plain(static_cast<size_t>(kChunkSize));
    for (;;) {
        if (injected(readStep, fileForHook)) {
            *ioError = true;
            return systemText();
        }
        const qint64 got = readUpTo(fd, cipher.data(), kCipherChunk);
        if (got < 0) {
            *ioError = true;
            return systemText();
        }
        // Fewer than 17 bytes cannot even hold the authentication. This also catches a file cut
        // exactly between two chunks: the chunk before carried no final tag, so the loop reads
        // again and gets 0.
        if (got < qint64(crypto_secretstream_xchacha20poly1305_ABYTES))
            return QStringLiteral("Die Datei ist unvollständig.");
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        // The sink sees plain bytes only after this call has authenticated them. As the state
        // depends on the chunks before, a chunk that was moved, repeated or left out fails here as
        // well.
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plainLength, &tag, cipher.data(),
                                                       (unsigned long long)got,
                                                       reinterpret_cast<const unsigned char *>(ad.constData()),
                                                       (unsigned long long)ad.size())
            != 0)
            return QStringLiteral("Falscher Datenschlüssel, oder die Datei ist beschädigt oder vertauscht.");
        const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        // encryptFile() gives the ordinary tag only to full chunks, so a short chunk without the
        // final tag means that the stream ends too early.
        if (!final && got < kCipherChunk)
            return QStringLiteral("Die Datei ist unvollständig.");
        // A sink that refuses is reported like an I/O error, with the text taken from errno. The
        // sink should therefore return straight after the call that failed.
        if (!sink(plain.data(), qint64(plainLength))) {
            *ioError = true;
            return systemText();
        }
        if (final) {
            // Needed when the last chunk is full: it takes all 65553 bytes of the read, and
            // appended bytes would go unnoticed. Behind a shorter last chunk they land in the same
            // read and already fail the authentication.
            unsigned char extra = 0;
            const qint64 more = readUpTo(fd, &extra, 1);
            if (more < 0) {
                *ioError = true;
                return systemText();
            }
            if (more > 0)
                return QStringLiteral("Hinter dem Ende der verschlüsselten Daten stehen weitere Bytes.");
            return QString();
        }
    }
}

// Renames from to to. With noReplace an existing file of that name is
// never replaced (the rename fails with EEXIST).
bool renameInto(const QString &from, const QString &to, bool noReplace)
{
    if (injected(Step::Rename, to))
        return false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!noReplace)
        return ::rename(source.constData(), target.constData()) == 0;
    // Checks for an existing name and renames in one atomic step, so a file that appears in
    // between is not overwritten either.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel without
    // the call. Other errors, EEXIST among them, are real results and go back to the caller in
    // errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    // Once the link exists the target is complete under its final name, so the result of the
    // unlink does not alter the success.
    return true;
}

// Both conversions flush the temporary file before renaming it; otherwise a power failure could
// leave the final name pointing at data that never reached the disk.
bool flushFd(int fd, Step step, const QString &file)
{
    if (injected(step, file))
        return false;
    return ::fsync(fd) == 0;
}

} // namespace

KdfLimits KdfLimits::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

KdfLimits KdfLimits::minimal()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

namespace {
KdfLimits &limitsOfNewRuns()
{
    static KdfLimits limits = KdfLimits::interactive();
    return limits;
}
} // namespace

// Also the default argument of DerivedKey::forEncryption(), evaluated at each call, so a change by
// setDefaultLimits() counts from the next run on. Files already written carry their own limits and
// still open.
KdfLimits defaultLimits()
{
    return limitsOfNewRuns();
}

void setDefaultLimits(KdfLimits limits)
{
    limitsOfNewRuns() = limits;
}

// Initialises libsodium first, since sodium_malloc() must not be used before that. mKey is null
// when the allocation fails; derive(), the only place that constructs a key, checks for it.
DerivedKey::DerivedKey()
{
    sodiumReady();
    mKey = static_cast<unsigned char *>(sodium_malloc(crypto_secretstream_xchacha20poly1305_KEYBYTES));
}

DerivedKey::~DerivedKey()
{
    if (mKey)
        sodium_free(mKey);  // wipes the bytes
}

std::unique_ptr<DerivedKey> DerivedKey::forEncryption(const QByteArray &passphrase, KdfLimits limits)
{
    if (!sodiumReady())
        return nullptr;
    // The salt is new for each call, so two runs with the same passphrase get different keys. One
    // key may serve many files, as encryptFile() starts each with its own stream header.
    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    return derive(passphrase, salt, limits);
}

std::unique_ptr<DerivedKey> DerivedKey::derive(const QByteArray &passphrase, const QByteArray &salt, KdfLimits limits)
{
    if (!sodiumReady() || salt.size() != int(crypto_pwhash_SALTBYTES) || !limitsAcceptable(limits))
        return nullptr;
    std::unique_ptr<DerivedKey> key(new DerivedKey);
    if (!key->mKey)
        return nullptr;
    // Succeeds for a wrong passphrase too: the result is then simply another key, and the mistake
    // shows only when the first chunk fails to authenticate. A non-zero return typically means
    // that the memory could not be had.
    if (crypto_pwhash(key->mKey, crypto_secretstream_xchacha20poly1305_KEYBYTES, passphrase.constData(),
                      (unsigned long long)passphrase.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                      limits.opsLimit, size_t(limits.memLimit), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return nullptr;
    key->mSalt = salt;
    key->mLimits = limits;
    return key;
}

KeyRing::KeyRing(QByteArray passphrase) : mPassphrase(std::move(passphrase)) {}

KeyRing::~KeyRing()
{
    if (!mPassphrase.isEmpty())
        sodium_memzero(mPassphrase.data(), size_t(mPassphrase.size()));
}

// The returned key belongs to the ring and stays valid as long as the ring does. The vector holds
// pointers, so adding further keys does not move the ones already handed out. A failed derivation
// is not stored, so the next call tries again.
const DerivedKey *KeyRing::keyFor(const QByteArray &salt, KdfLimits limits)
{
    for (const std::unique_ptr<DerivedKey> &key : mKeys) {
        // The limits are compared as well as the salt, because the same salt with other limits
        // yields a different key.
        if (key->salt() == salt && key->limits().opsLimit == limits.opsLimit
            && key->limits().memLimit == limits.memLimit)
            return key.get();
    }
    std::unique_ptr<DerivedKey> key = DerivedKey::derive(mPassphrase, salt, limits);
    if (!key)
        return nullptr;
    mKeys.push_back(std::move(key));
    return mKeys.back().get();
}

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

bool stepAllowed(Step step, const QString &file)
{
    return !faultHook() || faultHook()(step, file);
}

QString temporaryMarker()
{
    return datafoldernames::encryptionTemporaryMarker();
}

bool hasOurHeader(const QString &path)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    char magic[sizeof kMagic];
    // Looks at the magic alone: a damaged file or one of another version still counts as ours. A
    // file that is shorter than eight bytes or cannot be read gives false.
    return readUpTo(fd.get(), reinterpret_cast<unsigned char *>(magic), sizeof magic) == qint64(sizeof magic)
        && std::memcmp(magic, kMagic, sizeof kMagic) == 0;
}

bool flushFolder(const QString &folder)
{
    if (injected(Step::FlushFolder, folder))
        return false;
    return fileio::syncFolder(folder);
}

Result encryptFile(const QString &plainPath, const QString &encryptedPath, const QString &boundName,
                   const DerivedKey &key)
{
    UniqueFd source(::open(QFile::encodeName(plainPath).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        if (errno == ENOENT)
            return {Outcome::MissingSource, QString()};
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    }
    std::vector<unsigned char> plain(static_cast<size_t>(kChunkSize));
    std::vector<unsigned char> cipher(static_cast<size_t>(kCipherChunk));
    // Read one chunk ahead, so the last chunk is known when it is sealed.
    if (injected(Step::ReadSource, plainPath))
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    // The first chunk is read before the temporary file is created, so an empty or unreadable
    // source leaves nothing in the target's folder.
    qint64 current = readUpTo(source.get(), plain.data(), kChunkSize);
    if (current < 0)
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    if (current == 0)
        return {Outcome::EmptySource, QString()};

    TempFile temp(encryptedPath);
    if (!temp.valid())
        return failed(QStringLiteral("Im Datenverzeichnis kann keine Datei angelegt werden: ") + systemText());

    unsigned char header[kHeaderSize];
    writeHeader(header, key);
    crypto_secretstream_xchacha20poly1305_state state;
    // Writes the random 24-byte stream header into bytes 44 to 67. It has to come before
    // boundData() and before the header is written, since both need all 68 bytes in their final
    // form.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + kStreamHeaderOffset, key.bytes());
    const QByteArray ad = boundData(header, boundName);
    if (injected(Step::WriteTemp, temp.path()) || !fileio::writeAll(temp.fd(), reinterpret_cast<char *>(header), kHeaderSize))
        return failed(QStringLiteral("Die verschlüsselte Datei kann nicht geschrieben werden: ") + systemText());

    // A hash of the plain bytes, compared with the hash of the bytes that
    // the written file decrypts to.
    crypto_generichash_state plainHash;
    crypto_generichash_init(&plainHash, nullptr, 0, crypto_generichash_BYTES);
    std::vector<unsigned char> next(static_cast<size_t>(kChunkSize));
    for (;;) {
        // Stays 0 after a short chunk, because readUpTo() has then already met the end of the
        // file. A further read is needed only after a full one.
        qint64 following = 0;
        if (current == kChunkSize) {
            if (injected(Step::ReadSource, plainPath))
                return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
            following = readUpTo(source.get(), next.data(), kChunkSize);
            if (following < 0)
                return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
        }
        // A full chunk followed by nothing is the last one; a short chunk
        // always is.
        const bool last = following == 0;
        crypto_generichash_update(&plainHash, plain.data(), (unsigned long long)current);
        unsigned long long cipherLength = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), &cipherLength, plain.data(), (unsigned long long)current,
            reinterpret_cast<const unsigned char *>(ad.constData()), (unsigned long long)ad.size(),
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        if (injected(Step::WriteTemp, temp.path())
            || !fileio::writeAll(temp.fd(), reinterpret_cast<char *>(cipher.data()), qint64(cipherLength)))
            return failed(QStringLiteral("Die verschlüsselte Datei kann nicht geschrieben werden: ") + systemText());
        if (last)
            break;
        // The chunk read ahead becomes the current one by exchanging the buffers, without copying;
        // the next read overwrites the old one.
        plain.swap(next);
        current = following;
    }
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(next.data(), next.size());
    unsigned char expected[crypto_generichash_BYTES];
    crypto_generichash_final(&plainHash, expected, sizeof expected);

    if (!flushFd(temp.fd(), Step::FlushTemp, temp.path()))
        return failed(QStringLiteral("Die verschlüsselte Datei kann nicht gesichert werden: ") + systemText());
    temp.closeFd();

    // Read the written file back and check it completely.
    {
        if (injected(Step::Verify, temp.path()))
            return failed(QStringLiteral("Die verschlüsselte Datei lässt sich nicht prüfen: ") + systemText());
        // Opened anew by its path, so reading starts at byte 0. The header is compared with the
        // one in memory first, which lets pullStream() work with the copy in memory.
        UniqueFd check(::open(QFile::encodeName(temp.path()).constData(), O_RDONLY | O_CLOEXEC));
        unsigned char readHeader[kHeaderSize];
        if (!check.valid() || readUpTo(check.get(), readHeader, kHeaderSize) != kHeaderSize
            || std::memcmp(readHeader, header, size_t(kHeaderSize)) != 0)
            return failed(QStringLiteral("Die verschlüsselte Datei lässt sich nicht prüfen."));
        crypto_generichash_state backHash;
        crypto_generichash_init(&backHash, nullptr, 0, crypto_generichash_BYTES);
        bool ioError = false;
        const QString problem = pullStream(
            check.get(), header, ad, key,
            [&](const unsigned char *bytes, qint64 size) {
                crypto_generichash_update(&backHash, bytes, (unsigned long long)size);
                return true;
            },
            &ioError, temp.path(), Step::Verify);
        unsigned char actual[crypto_generichash_BYTES];
        crypto_generichash_final(&backHash, actual, sizeof actual);
        // Authentication shows that the file is whole and belongs to this key; the hash shows in
        // addition that it decrypts to the very bytes read from the source. Both must hold before
        // the rename.
        if (!problem.isEmpty() || sodium_memcmp(actual, expected, sizeof actual) != 0)
            return failed(QStringLiteral("Die verschlüsselte Datei stimmt nach dem Schreiben nicht mit dem Original "
                                         "überein."));
    }

    // Replaces an existing encrypted file in one step: until then the old one stays readable,
    // afterwards the new one is complete.
    if (!renameInto(temp.path(), encryptedPath, false))
        return failed(QStringLiteral("Die verschlüsselte Datei kann nicht umbenannt werden: ") + systemText());
    temp.keep();
    // The rename itself lasts through a power failure only once the folder is flushed. A failure
    // here is reported although the target already stands under its final name.
    if (!flushFolder(QFileInfo(encryptedPath).absolutePath()))
        return failed(QStringLiteral("Das Datenverzeichnis kann nicht gesichert werden: ") + systemText());
    return {Outcome::Done, QString()};
}

namespace {

// What opening an encrypted file and checking its first chunk leaves for
// the decryption: the source positioned at the start of its stream.
struct CheckedSource {
    UniqueFd fd;
    unsigned char header[kHeaderSize] = {};
    const DerivedKey *key = nullptr;
    QByteArray ad;
};

// Opens encryptedPath and authenticates its header and first chunk with the
// keys of ring; Done when they hold, the refusal or failure otherwise.
Result openChecked(const QString &encryptedPath, const QString &boundName, KeyRing &ring, CheckedSource &checked)
{
    UniqueFd &source = checked.fd;
    unsigned char *header = checked.header;
    source.reset(::open(QFile::encodeName(encryptedPath).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        if (errno == ENOENT)
            return {Outcome::MissingSource, QString()};
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    }
    if (injected(Step::ReadSource, encryptedPath))
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    const qint64 got = readUpTo(source.get(), header, kHeaderSize);
    if (got < 0)
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    if (got == 0)
        return {Outcome::EmptySource, QString()};
    bool notOurs = true;
    // Sorts files by length: 5 bytes cannot hold the magic and are foreign; 40 bytes are refused
    // as incomplete when they begin with the magic and are foreign otherwise; only a full 68 bytes
    // reach parseHeader().
    if (got < qint64(sizeof kMagic)) {
        notOurs = true;
    } else if (got < kHeaderSize) {
        notOurs = std::memcmp(header, kMagic, sizeof kMagic) != 0;
        if (!notOurs)
            return refused(QStringLiteral("Die Datei ist unvollständig."));
    }
    std::optional<ParsedHeader> parsed;
    if (got == kHeaderSize)
        parsed = parseHeader(header, &notOurs);
    if (notOurs)
        return {Outcome::NotOurFormat, QString()};
    if (!parsed)
        return refused(QStringLiteral("Der Dateikopf ist beschädigt oder stammt von einer neueren Programmversion."));
    const DerivedKey *key = ring.keyFor(parsed->salt, parsed->limits);
    if (!key)
        return failed(QStringLiteral("Der Schlüssel kann nicht abgeleitet werden (zu wenig Arbeitsspeicher)."));
    checked.key = key;
    checked.ad = boundData(header, boundName);

    // The first chunk is checked before anything is written: a wrong
    // passphrase or a swapped file leaves no trace.
    const off_t streamStart = ::lseek(source.get(), 0, SEEK_CUR);
    {
        bool ioError = false;
        bool first = true;
        // The sink accepts the first chunk and declines the second. pullStream() decrypts a chunk
        // before it calls the sink, so with two or more chunks the second is authenticated too,
        // and damage there is refused already. A file of one chunk runs through to its regular
        // end.
        const QString problem = pullStream(
            source.get(), header, checked.ad, *key,
            [&first](const unsigned char *, qint64) {
                if (!first)
                    return false;  // stops after the first chunk
                first = false;
                return true;
            },
            &ioError, encryptedPath, Step::ReadSource);
        // ioError with first == false is the deliberate stop after the first chunk.
        if (!problem.isEmpty() && !(ioError && !first))
            return ioError ? failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + problem)
                           : refused(problem);
    }
    // Goes back to byte 68, behind the header. decryptFile() begins with a new stream state and
    // must see the first chunk again.
    if (::lseek(source.get(), streamStart, SEEK_SET) < 0)
        return failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + systemText());
    return {Outcome::Done, QString()};
}

} // namespace

Result checkPassphrase(const QString &encryptedPath, const QString &boundName, KeyRing &ring)
{
    CheckedSource checked;
    return openChecked(encryptedPath, boundName, ring, checked);
}

Result decryptFile(const QString &encryptedPath, const QString &plainPath, const QString &boundName, KeyRing &ring)
{
    CheckedSource checked;
    // Runs before the temporary file exists, so a missing, foreign or refused source ends here
    // without touching the target's folder.
    if (Result opened = openChecked(encryptedPath, boundName, ring, checked); opened.outcome != Outcome::Done)
        return opened;
    UniqueFd &source = checked.fd;
    const unsigned char *header = checked.header;
    const DerivedKey *key = checked.key;
    const QByteArray &ad = checked.ad;

    TempFile temp(plainPath);
    if (!temp.valid())
        return failed(QStringLiteral("Im Datenverzeichnis kann keine Datei angelegt werden: ") + systemText());
    qint64 written = 0;
    bool writeFailed = false;
    crypto_generichash_state plainHash;
    crypto_generichash_init(&plainHash, nullptr, 0, crypto_generichash_BYTES);
    bool ioError = false;
    const QString problem = pullStream(
        source.get(), header, ad, *key,
        [&](const unsigned char *bytes, qint64 size) {
            // A chunk without plain bytes can still authenticate. Nothing is written for it, so
            // written stays 0 and the result below is EmptySource.
            if (size == 0)
                return true;
            if (injected(Step::WriteTemp, temp.path())
                || !fileio::writeAll(temp.fd(), reinterpret_cast<const char *>(bytes), size)) {
                // pullStream() sets ioError for a failed read and for a sink that gives up. This
                // flag tells them apart, so that a full disk is not reported as an unreadable
                // source.
                writeFailed = true;
                return false;
            }
            written += size;
            crypto_generichash_update(&plainHash, bytes, (unsigned long long)size);
            return true;
        },
        &ioError, encryptedPath, Step::ReadSource);
    // Chunks before the faulty one are already in the temporary file at this point. Its destructor
    // removes them, so plain text from a stream that failed later on never gets the final name.
    if (!problem.isEmpty()) {
        if (writeFailed)
            return failed(QStringLiteral("Die entschlüsselte Datei kann nicht geschrieben werden: ") + problem);
        return ioError ? failed(QStringLiteral("Die Datei kann nicht gelesen werden: ") + problem) : refused(problem);
    }
    if (written == 0)
        return {Outcome::EmptySource, QString()};
    if (!flushFd(temp.fd(), Step::FlushTemp, temp.path()))
        return failed(QStringLiteral("Die entschlüsselte Datei kann nicht gesichert werden: ") + systemText());
    temp.closeFd();
    {
        // Read the written file back: it must hold exactly the decrypted bytes.
        unsigned char expected[crypto_generichash_BYTES];
        crypto_generichash_final(&plainHash, expected, sizeof expected);
        if (injected(Step::Verify, temp.path()))
            return failed(QStringLiteral("Die entschlüsselte Datei lässt sich nicht prüfen: ") + systemText());
        UniqueFd check(::open(QFile::encodeName(temp.path()).constData(), O_RDONLY | O_CLOEXEC));
        if (!check.valid())
            return failed(QStringLiteral("Die entschlüsselte Datei lässt sich nicht prüfen: ") + systemText());
        crypto_generichash_state backHash;
        crypto_generichash_init(&backHash, nullptr, 0, crypto_generichash_BYTES);
        std::vector<unsigned char> buffer(static_cast<size_t>(kChunkSize));
        qint64 total = 0;
        for (;;) {
            const qint64 n = readUpTo(check.get(), buffer.data(), kChunkSize);
            if (n < 0)
                return failed(QStringLiteral("Die entschlüsselte Datei lässt sich nicht prüfen: ") + systemText());
            if (n == 0)
                break;
            total += n;
            crypto_generichash_update(&backHash, buffer.data(), (unsigned long long)n);
        }
        sodium_memzero(buffer.data(), buffer.size());
        unsigned char actual[crypto_generichash_BYTES];
        crypto_generichash_final(&backHash, actual, sizeof actual);
        // The source passed its authentication while it was decrypted; this compares length and
        // hash of what reached the file, so an error in writing is found before the rename.
        if (total != written || sodium_memcmp(actual, expected, sizeof actual) != 0)
            return failed(QStringLiteral("Die entschlüsselte Datei stimmt nach dem Schreiben nicht mit den "
                                         "verschlüsselten Daten überein."));
    }
    // Unlike encryption, this never replaces a file: if plainPath exists, the rename fails with
    // EEXIST, the existing file stays as it is and the temporary one is removed.
    if (!renameInto(temp.path(), plainPath, true))
        return failed(QStringLiteral("Die entschlüsselte Datei kann nicht umbenannt werden: ") + systemText());
    temp.keep();
    if (!flushFolder(QFileInfo(plainPath).absolutePath()))
        return failed(QStringLiteral("Das Datenverzeichnis kann nicht gesichert werden: ") + systemText());
    return {Outcome::Done, QString()};
}

} // namespace fileencryption
