// Authenticated encryption of whole files at rest (libsodium secretstream,
// XChaCha20-Poly1305), with the key derived from a passphrase by Argon2id.
//
// Layout of an encrypted file (all numbers little endian):
//
//   offset  size  content
//        0     8  magic "QVCRYPT\x1a"
//        8     1  format version (1)
//        9     1  key derivation algorithm (libsodium's Argon2id13 number)
//       10     2  reserved, 0
//       12     8  Argon2id operations limit
//       20     8  Argon2id memory limit in bytes
//       28    16  Argon2id salt
//       44    24  secretstream header
//       68     …  the plain file in chunks of 64 KiB (the last one up to
//                 64 KiB), each followed by its 17 bytes of authentication;
//                 the last chunk alone carries the final tag.
//
// Every chunk is authenticated together with the 68 header bytes and the
// bound name (the plain file's name in upper case, without folder), so a
// file that was renamed, swapped with another one, cut short, lengthened or
// changed in a single byte is refused as a whole. A wrong passphrase fails
// on the first chunk.
//
// What these functions keep true, whatever fails and wherever the process
// stops: the source is never changed. The target is written under a
// temporary name in the target's folder, flushed, read back and checked
// completely, and only then renamed to its final name, so the final name
// either does not exist or holds a complete, checked file. Removing the
// source is the caller's step, after a successful call.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace fileencryption {

// Size of the plain chunks.
inline constexpr qint64 kChunkSize = 64 * 1024;
// Size of the header before the first chunk.
inline constexpr qint64 kHeaderSize = 68;

// The derivation limits written into new files: libsodium's interactive
// limits (a fraction of a second; one derivation per encryption run).
struct KdfLimits {
    quint64 opsLimit = 0;
    quint64 memLimit = 0;
    static KdfLimits interactive();
    // The smallest limits libsodium accepts (tests, which derive many keys).
    static KdfLimits minimal();
};

// The limits of new encryption runs (interactive unless changed).
KdfLimits defaultLimits();
void setDefaultLimits(KdfLimits limits);

// A derived 256-bit key with the salt and limits it was derived with. The
// key bytes lie in memory that is locked where the system allows it and are
// wiped when the key goes.
class DerivedKey {
public:
    ~DerivedKey();
    DerivedKey(const DerivedKey &) = delete;
    DerivedKey &operator=(const DerivedKey &) = delete;

    // Derives a key for a new encryption run with a fresh random salt.
    // Nothing when the derivation fails (not enough memory).
    static std::unique_ptr<DerivedKey> forEncryption(const QByteArray &passphrase, KdfLimits limits = defaultLimits());
    // Derives the key for a given salt and limits (decryption).
    static std::unique_ptr<DerivedKey> derive(const QByteArray &passphrase, const QByteArray &salt, KdfLimits limits);

    const unsigned char *bytes() const { return mKey; }
    const QByteArray &salt() const { return mSalt; }
    KdfLimits limits() const { return mLimits; }

private:
    DerivedKey();
    unsigned char *mKey = nullptr;
    QByteArray mSalt;
    KdfLimits mLimits;
};

// Derives keys for the salts and limits found in encrypted files, once per
// salt; a run over several files of one encryption run derives once.
class KeyRing {
public:
    explicit KeyRing(QByteArray passphrase);
    ~KeyRing();
    // The key for salt and limits; nullptr when the derivation fails.
    const DerivedKey *keyFor(const QByteArray &salt, KdfLimits limits);

private:
    QByteArray mPassphrase;
    std::vector<std::unique_ptr<DerivedKey>> mKeys;
};

enum class Outcome {
    Done,          // target written and checked
    EmptySource,   // the source holds no bytes: no target was made
    MissingSource, // no source file
    NotOurFormat,  // (decryption) the file lacks our header
    Refused,       // (decryption) wrong passphrase, or the file is damaged,
                   // cut short, renamed or swapped
    Failed,        // reading or writing failed (full disk, no rights …)
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QString detail;  // German text for the user on Refused and Failed
    bool ok() const { return outcome == Outcome::Done; }
};

// The steps at which writing can fail; the test seam below names them.
enum class Step {
    ReadSource,    // reading a block of the source
    WriteTemp,     // writing a block of the temporary file
    FlushTemp,     // flushing the temporary file to disk
    Verify,        // reading the temporary file back and checking it
    Rename,        // renaming the temporary file to its final name
    FlushFolder,   // flushing the folder entry
    RemoveSource,  // (used by callers) removing the source after success
};

// Test seam: called before each step; returning false makes the step fail as
// an input/output error would. Tests inject full disks and unwritable
// folders here, and the crash helper ends the process at a chosen step.
using FaultHook = std::function<bool(Step step, const QString &file)>;
void setFaultHook(FaultHook hook);
// Asks the hook about a step (true when there is none). For callers that
// carry out RemoveSource and FlushFolder themselves.
bool stepAllowed(Step step, const QString &file);

// True when path begins with our magic (an encrypted file of ours).
bool hasOurHeader(const QString &path);

// Encrypts plainPath into encryptedPath with key, binding boundName. The
// source stays as it is.
Result encryptFile(const QString &plainPath, const QString &encryptedPath, const QString &boundName,
                   const DerivedKey &key);

// Decrypts encryptedPath into plainPath with the keys of ring, checking
// boundName. The source stays as it is; on any refusal or failure no
// plainPath is created.
Result decryptFile(const QString &encryptedPath, const QString &plainPath, const QString &boundName, KeyRing &ring);

// Authenticates the header and the first chunk of encryptedPath with the
// keys of ring, writing nothing: Done when the passphrase opens the file,
// Refused for a wrong passphrase or a damaged, renamed or swapped file.
Result checkPassphrase(const QString &encryptedPath, const QString &boundName, KeyRing &ring);

// Flushes the folder entry of folder to disk; false when that fails.
bool flushFolder(const QString &folder);

// Temporary files of this layer carry this marker in their name; a clean-up
// after a crash removes files named so.
QString temporaryMarker();

} // namespace fileencryption
