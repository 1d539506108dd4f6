// Encryption at rest of the candidates and teachers tables.
//
// While nobody works on a data folder whose encryption switch is on, its
// five data files lie there in encrypted form only:
//
//   QVPW_HS.DBF -> QVPW_HS.QVA   QVPW_HS.FPT -> QVPW_HS.FPX
//   QVPW_HS.CDX -> QVPW_HS.SDX   Lehrer.DBF  -> Lehrer.QVA
//   Lehrer.CDX  -> Lehrer.SDX
//
// The last workstation to end encrypts them, the first to start decrypts
// them. Each file is converted on its own (fileencryption.h: authenticated,
// written under a temporary name, flushed, read back and checked, renamed),
// and only after that has succeeded is the source removed, so a crash, a
// full disk or a wrong passphrase never costs a byte: at any moment every
// file exists in at least one complete, readable form.
//
// The key comes from the school's data passphrase (the installation setting
// [Installation] Datenschluessel of QVStart.ini, the same on every
// workstation of the data folder), asked for through a PassphraseSource at
// the moment of use and never kept, logged or shown. Without a passphrase
// nothing is encrypted or decrypted and the user is told why.
//
// Decryption at check-in does not depend on the switch: a file that exists
// only in encrypted form is always decrypted, so that a switch read as 0
// can never lead to an empty table being created beside it. When both forms
// exist the plain one is kept and the encrypted one moved aside under a
// dated name. Files encrypted by the original program (its extensions, but
// not our header) are never touched.
//
// From the first encryption on, the data folder holds a key check
// (QVCrypt.chk, platform/system/keycheck.h: salt and verifier, never the
// key). Before a workstation encrypts or decrypts, its passphrase is
// checked against it; a passphrase that fails there converts nothing, at
// exit or at start, and the user is told, so that a typo in one
// workstation's installation file can never encrypt data under a key the
// others do not know. A folder encrypted before the key check existed has
// its passphrase checked against its first encrypted file instead, and the
// key check is written then.
//
// Check-in and check-out hold an exclusive lock on the file QVCrypt.lck of
// the data folder around the conversion, so two workstations starting or
// ending at the same moment never convert at once.
#pragma once

#include "platform/system/fileencryption.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace dataencryption {

inline constexpr int kEncrypt = 1;
inline constexpr int kDecrypt = 2;

// One of the five data files.
struct DataFile {
    QString baseName;      // "QVPW_HS" or "Lehrer"
    QString plainExt;      // ".DBF", ".FPT", ".CDX"
    QString encryptedExt;  // ".QVA", ".FPX", ".SDX"
    QString busyName;      // "    QVPW_HS" or "    LEHRER"
};

// The five files in the order of the conversion.
const std::vector<DataFile> &dataFiles();

// The extension map of one conversion: mode 1 turns ".DBF" into ".QVA",
// ".FPT" into ".FPX" and any other into ".SDX"; mode 2 ".QVA" into ".DBF",
// ".FPX" into ".FPT" and any other into ".CDX" (letter case ignored).
QString targetExtension(int mode, const QString &extension);

// The data passphrase, read at the moment of use; empty when none is set.
using PassphraseSource = std::function<QByteArray()>;

// An exclusive lock on QVCrypt.lck in the data folder, held by this object
// (an open-file-description lock: it ends with the process, never stays
// behind after a crash).
class DataFolderLock {
public:
    explicit DataFolderLock(const QString &dataFolder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Waits up to timeoutMs for the lock; false when it could not be had
    // (held elsewhere all that time, or the file cannot be created).
    // onWait runs once when the lock is held elsewhere at the first try.
    bool acquire(int timeoutMs, const std::function<void()> &onWait = {});
    bool held() const { return mFd >= 0 && mHeld; }
    void release();

private:
    QString mPath;
    int mFd = -1;
    bool mHeld = false;
};

// How long check-in and check-out wait for another workstation's conversion.
inline constexpr int kLockTimeoutMs = 120000;

// What a conversion run did, file by file (file names as found).
struct RunReport {
    QStringList converted;
    QStringList refused;      // "NAME: reason" (kept encrypted, no plain form)
    QStringList failed;       // "NAME: reason" (source kept)
    QStringList foreign;      // original-format files left untouched
    QStringList movedAside;   // "OLD -> NEW" (both forms existed)
    bool noPassphrase = false;
    bool keyFailed = false;
    bool lockFailed = false;
    bool wrongPassphrase = false;   // the key check refused the passphrase
    bool keyCheckDamaged = false;   // QVCrypt.chk cannot be read
    bool keyCheckUnwritable = false;
    bool anyProblem() const
    {
        return !refused.isEmpty() || !failed.isEmpty() || !foreign.isEmpty() || !movedAside.isEmpty()
            || noPassphrase || keyFailed || lockFailed || wrongPassphrase || keyCheckDamaged || keyCheckUnwritable;
    }
};

class DataEncryption {
public:
    DataEncryption(QString dataFolder, PassphraseSource passphrase);

    // ZU: runs the five conversions of mode (kEncrypt or kDecrypt) in their
    // order behind the busy box, then tells the user once about anything
    // that did not go as planned. The caller holds the lock.
    RunReport ZU(int mode);

    // ZUMACH: converts one file of the data folder. fileName is the base
    // name with the source extension ("QVPW_HS.DBF"), extension that
    // extension with its dot. Encrypting uses key; decrypting uses ring.
    // The source is removed only after its target was written and checked;
    // an empty source is removed and leaves no target.
    fileencryption::Result ZUMACH(const QString &fileName, int mode, const QString &extension,
                                  const fileencryption::DerivedKey *key, fileencryption::KeyRing *ring);

    // True when any of the five files lies in encrypted form (ours or not).
    bool anyEncryptedForm() const;

    // The check-in part: under the lock, runs checkInTable (the entry in the
    // check-in table) and then decrypts every file that lies encrypted
    // (whatever the switch says). Decrypts nothing when no encrypted form
    // lies there. When the lock cannot be had, checkInTable still runs and
    // nothing is decrypted.
    RunReport decryptAtCheckIn(const std::function<void()> &checkInTable = {});

    // The check-out part: under the lock, asks nobodyElse() again (other
    // workstations may have checked in since) and encrypts when it says so.
    // switchedOn() is asked under the lock as well.
    RunReport encryptAtCheckOut(const std::function<bool()> &nobodyElse, const std::function<bool()> &switchedOn);

    // Removes temporary files that a conversion interrupted by a crash left.
    void removeStaleTemporaries();

    // Tells the user what report says (one message); nothing when all went well.
    static void tellUser(const RunReport &report, int mode);

    QString dataFolder() const { return mDataFolder; }

private:
    // Whether passphrase is the folder's, by its key check (written when
    // missing). False with the reason in report when nothing may be converted.
    bool passphraseConfirmed(const QByteArray &passphrase, int mode, RunReport &report);
    // The file of folder named base + ext in any letter case, or empty.
    QString existing(const QString &base, const QString &ext) const;
    QString wanted(const QString &base, const QString &ext) const;

    QString mDataFolder;
    PassphraseSource mPassphrase;
};

// The key check of dataFolder (QVCrypt.chk, found in any letter case).
QString keyCheckPath(const QString &dataFolder);

// Name under which an encrypted file is moved aside when its plain form
// exists too: "QVPW_HS.QVA" at 18.12.2026 07:30:05 gives
// "QVPW_HS_20261218-073005.QVA.alt".
QString asideName(const QString &fileName, const QDateTime &when);

} // namespace dataencryption
