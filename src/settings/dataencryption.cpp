/*
 * Converts a fixed list of data files between plain and encrypted form while holding a lock on the
 * data folder. decryptAtCheckIn and encryptAtCheckOut take the lock, let ZU do the run and pass
 * its RunReport to tellUser; ZU itself neither locks nor shows the report. ZU fetches the
 * passphrase, clears leftovers, has the passphrase confirmed and only then hands the files one by
 * one to ZUMACH. ZUMACH works out source and target and removes the source after a successful
 * conversion. A problem with one file is noted in the report and does not stop the others, whereas
 * a missing or unconfirmed passphrase ends the run before any conversion.
 */
#include "dataencryption.h"

#include "platform/dbf/temporaryfiles.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/keycheck.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dataencryption {

namespace {

const QString kLockFile = datafoldernames::encryptionLockName();
const QString kKeyCheckFile = QStringLiteral("QVCrypt.chk");
const QString kCrLf = QStringLiteral("\r\n");

// Wipes the passphrase when it goes out of scope.
class Passphrase {
public:
    // Takes the bytes by value and moves them in, so that no second buffer arises here that the
    // destructor would miss.
    explicit Passphrase(QByteArray bytes) : mBytes(std::move(bytes)) {}
    ~Passphrase()
    {
        if (!mBytes.isEmpty())
            sodium_memzero(mBytes.data(), size_t(mBytes.size()));
    }
    const QByteArray &bytes() const { return mBytes; }
    bool isEmpty() const { return mBytes.isEmpty(); }

private:
    QByteArray mBytes;
};

// The mode picks the first and the last sentence; the middle part is shared. Both openings end in
// "aber" because the shared part continues that sentence.
QString noPassphraseText(int mode)
{
    const QString what = mode == kEncrypt
        ? QStringLiteral("Die Verschlüsselung der Daten ist eingeschaltet, aber")
        : QStringLiteral("Im Datenverzeichnis liegen verschlüsselte Daten, aber");
    const QString then = mode == kEncrypt
        ? QStringLiteral("Die Daten bleiben deshalb unverschlüsselt.")
        : QStringLiteral("Die Daten werden deshalb nicht entschlüsselt; die verschlüsselten Dateien bleiben "
                         "unverändert.");
    return what + QStringLiteral(" in der Installationsdatei QVStart.ini ist unter [Installation] kein "
                                 "Datenschluessel eingetragen.")
        + kCrLf + then + kCrLf
        + QStringLiteral("Bitte tragen Sie auf jedem Arbeitsplatz dieses Datenverzeichnisses denselben "
                         "Datenschluessel ein.");
}

// Takes the lock, with the busy box while another workstation converts.
bool acquireShowingWait(DataFolderLock &lock, int mode)
{
    // Remembers whether the callback opened the busy box, so that busyFinish is called exactly
    // when busyStart was, also after a timeout. A lock that is free at the first try shows no box.
    bool waited = false;
    const bool locked = lock.acquire(kLockTimeoutMs, [&waited, mode] {
        waited = true;
        UserInterface::current().busyStart(
            mode == kEncrypt ? QStringLiteral("Verschlüsselung") : QStringLiteral("Entschlüsselung"),
            QStringLiteral("Ein anderer Arbeitsplatz ver- oder entschlüsselt gerade die Daten. Bitte warten ..."));
    });
    if (waited)
        UserInterface::current().busyFinish();
    return locked;
}

} // namespace

const std::vector<DataFile> &dataFiles()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order is that of the conversion, and it also decides which encrypted file
    // passphraseConfirmed tries first.
    static const std::vector<DataFile> files = {
        {QStringLiteral("QVPW_HS"), QStringLiteral(".DBF"), QStringLiteral(".QVA"), QStringLiteral("    QVPW_HS")},
        {QStringLiteral("QVPW_HS"), QStringLiteral(".FPT"), QStringLiteral(".FPX"), QStringLiteral("    QVPW_HS")},
        {QStringLiteral("QVPW_HS"), QStringLiteral(".CDX"), QStringLiteral(".SDX"), QStringLiteral("    QVPW_HS")},
        {QStringLiteral("Lehrer"), QStringLiteral(".DBF"), QStringLiteral(".QVA"), QStringLiteral("    LEHRER")},
        {QStringLiteral("Lehrer"), QStringLiteral(".CDX"), QStringLiteral(".SDX"), QStringLiteral("    LEHRER")},
    };
    return files;
}

QString targetExtension(int mode, const QString &extension)
{
    // Only the comparison ignores letter case; the result is in capitals whatever came in, so
    // ".dbf" gives ".QVA".
    const QString ext = extension.toUpper();
    if (mode == kEncrypt) {
        if (ext == QLatin1String(".DBF"))
            return QStringLiteral(".QVA");
        if (ext == QLatin1String(".FPT"))
            return QStringLiteral(".FPX");
        return QStringLiteral(".SDX");
    }
    if (ext == QLatin1String(".QVA"))
        return QStringLiteral(".DBF");
    if (ext == QLatin1String(".FPX"))
        return QStringLiteral(".FPT");
    return QStringLiteral(".CDX");
}

QString asideName(const QString &fileName, const QDateTime &when)
{
    // completeBaseName and suffix split at the last dot. The added ".alt" takes the file out of
    // the names that existing looks for, so a later run does not meet it again as an encrypted
    // form.
    const QFileInfo info(fileName);
    return info.completeBaseName() + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QLatin1Char('.') + info.suffix() + QStringLiteral(".alt");
}

QString keyCheckPath(const QString &dataFolder)
{
    return pathresolver::resolveIn(dataFolder, kKeyCheckFile);
}

// --- the lock

DataFolderLock::DataFolderLock(const QString &dataFolder)
    : mPath(pathresolver::resolveIn(dataFolder, kLockFile))
{
}

DataFolderLock::~DataFolderLock()
{
    release();
}

bool DataFolderLock::acquire(int timeoutMs, const std::function<void()> &onWait)
{
    bool told = false;
    // Repeated calls are not counted: however often acquire succeeded, one release ends the lock.
    if (held())
        return true;
    // A link planted in the shared folder under the lock's name is never
    // followed (it could make the lock create a file elsewhere).
    if (mFd < 0)
        mFd = ::open(QFile::encodeName(mPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // After a timeout the descriptor stays open and the next acquire uses it again; release or the
    // destructor closes it.
    if (mFd < 0)
        return false;
    // The deadline is looked at only after a try, so a timeout of 0 still makes one attempt.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Zeroing the structure matters because an open-file-description lock requires l_pid to be
        // 0. The locked byte at offset 0 need not exist, so the lock file can stay empty.
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        if (::fcntl(mFd, F_OFD_SETLK, &lock) == 0) {
            mHeld = true;
            return true;
        }
        // EAGAIN and EACCES mean that the lock is held elsewhere, and EINTR that the call was
        // interrupted; these are worth another try. Other errors would not go away by waiting, so
        // they end the attempt at once.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        if (!told && onWait) {
            told = true;
            onWait();
        }
        // F_OFD_SETLK does not block, which is what lets the deadline work, so the wait is a poll.
        // With kLockTimeoutMs at 120000 that makes at most about 2400 tries.
        QThread::msleep(50);
    }
}

void DataFolderLock::release()
{
    if (mFd >= 0)
        ::close(mFd);  // ends the lock of this open file description
    // Resetting both fields makes a second release harmless and lets a later acquire open the file
    // afresh.
    mFd = -1;
    mHeld = false;
}

// --- the conversions

DataEncryption::DataEncryption(QString dataFolder, PassphraseSource passphrase)
    : mDataFolder(std::move(dataFolder)), mPassphrase(std::move(passphrase))
{
}

QString DataEncryption::existing(const QString &base, const QString &ext) const
{
    // A missing file becomes an empty string, which the callers test with isEmpty.
    return pathresolver::findExisting(QDir(mDataFolder).filePath(base + ext)).value_or(QString());
}

QString DataEncryption::wanted(const QString &base, const QString &ext) const
{
    // A target that already exists under another spelling keeps that name. Otherwise a
    // case-sensitive file system could end up with two files for one table, such as lehrer.qva
    // beside Lehrer.QVA.
    const QString found = existing(base, ext);
    return found.isEmpty() ? QDir(pathresolver::resolve(mDataFolder)).filePath(base + ext) : found;
}

bool DataEncryption::anyEncryptedForm() const
{
    // Presence alone counts here, without a look at the header. Files in a foreign format
    // therefore also start a decryption run, which is how they get into the report.
    for (const DataFile &file : dataFiles()) {
        if (!existing(file.baseName, file.encryptedExt).isEmpty())
            return true;
    }
    return false;
}

void DataEncryption::removeStaleTemporaries()
{
    // Temporary names begin with a dot, so QDir::Hidden is needed to list them. They are matched
    // by name alone, whoever wrote them; both callers in this class rely on the folder lock being
    // held, as the files of a conversion running elsewhere would match too.
    QDir folder(pathresolver::resolve(mDataFolder));
    const QStringList names = folder.entryList({QStringLiteral(".*") + fileencryption::temporaryMarker()
                                                + QStringLiteral("*")},
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        folder.remove(name);
}

fileencryption::Result DataEncryption::ZUMACH(const QString &fileName, int mode, const QString &extension,
                                              const fileencryption::DerivedKey *key, fileencryption::KeyRing *ring)
{
    using fileencryption::Outcome;
    // Only the last four characters (the dot and the extension) change.
    const QString base = fileName.left(fileName.size() - 4);
    const QString sourcePath = existing(base, extension);
    // Not a problem for the caller: ZU puts this outcome in none of its lists.
    if (sourcePath.isEmpty())
        return {Outcome::MissingSource, QString()};
    const QString targetExt = targetExtension(mode, extension);
    // The base name comes from the file as found on disk, so the target follows its spelling: a
    // source qvpw_hs.dbf with no encrypted form yet becomes qvpw_hs.QVA.
    const QString targetPath = wanted(QFileInfo(sourcePath).completeBaseName(), targetExt);
    // Both directions arrive at the same name in capitals, whatever the spelling on disk:
    // encrypting "Lehrer.DBF" and decrypting "Lehrer.QVA" both give "LEHRER.DBF".
    // passphraseConfirmed builds the name the same way, so the three places must change together.
    const QString plainName = (mode == kEncrypt ? fileName : base + targetExt).toUpper();

    fileencryption::Result result;
    if (mode == kEncrypt)
        result = key ? fileencryption::encryptFile(sourcePath, targetPath, plainName, *key)
                     : fileencryption::Result{Outcome::Failed, QStringLiteral("Kein Schlüssel.")};
    else
        result = ring ? fileencryption::decryptFile(sourcePath, targetPath, plainName, *ring)
                      : fileencryption::Result{Outcome::Failed, QStringLiteral("Kein Schlüssel.")};
    if (result.outcome == Outcome::Done || result.outcome == Outcome::EmptySource) {
        // The target is complete and checked (or there is none for an empty
        // source): only now does the source go.
        if (!fileencryption::stepAllowed(fileencryption::Step::RemoveSource, sourcePath)
            || !QFile::remove(sourcePath)) {
            // The finished target stays, so both forms now exist. The next decryption run settles
            // that by keeping the plain form and moving the encrypted one aside.
            return {Outcome::Failed, QStringLiteral("Die Ausgangsdatei kann nicht entfernt werden; beide Formen "
                                                    "bleiben erhalten.")};
        }
        // Removing a file changes its folder and not the file, so the folder is what has to be
        // flushed.
        fileencryption::flushFolder(QFileInfo(sourcePath).absolutePath());
    }
    return result;
}

RunReport DataEncryption::ZU(int mode)
{
    using fileencryption::Outcome;
    RunReport report;
    UserInterface &ui = UserInterface::current();
    const QString text = QStringLiteral("Es werden Daten ")
        + (mode == kEncrypt ? QStringLiteral("geschrieben") : QStringLiteral("gelesen"));

    // Fetched before the busy box opens and before any file is touched. The test for a source is
    // needed because calling an empty std::function throws; no source counts as no passphrase.
    const Passphrase passphrase(mPassphrase ? mPassphrase() : QByteArray());
    if (passphrase.isEmpty()) {
        report.noPassphrase = true;
        return report;
    }
    ui.busyStart(mode == kEncrypt ? QStringLiteral("Verschlüsselung") : QStringLiteral("Entschlüsselung"), text);
    // decryptAtCheckIn has already done this, but encryptAtCheckOut has not, so the run does it
    // for itself.
    removeStaleTemporaries();
    // Temporary files of a pack, migration or index build killed earlier
    // may hold the candidates in clear; the encrypted folder keeps none.
    dbf::removeAbandoned(pathresolver::resolve(mDataFolder));
    // From busyStart on, each early return has to close the busy box itself.
    if (!passphraseConfirmed(passphrase.bytes(), mode, report)) {
        ui.busyFinish();
        return report;
    }

    // One salt per encryption run, so one derivation per run.
    std::unique_ptr<fileencryption::DerivedKey> key;
    std::unique_ptr<fileencryption::KeyRing> ring;
    if (mode == kEncrypt) {
        // Looks for a plain file first, so that a run with nothing to encrypt skips the
        // derivation. key then stays null, and since the loop below finds no source either, ZUMACH
        // is not reached with it.
        bool anySource = false;
        for (const DataFile &file : dataFiles())
            anySource = anySource || !existing(file.baseName, file.plainExt).isEmpty();
        if (anySource) {
            key = fileencryption::DerivedKey::forEncryption(passphrase.bytes());
            if (!key) {
                report.keyFailed = true;
                ui.busyFinish();
                return report;
            }
        }
    } else {
        // Decrypting takes a ring instead of one key because files left from different encryption
        // runs can carry different salts.
        ring = std::make_unique<fileencryption::KeyRing>(passphrase.bytes());
    }

    for (const DataFile &file : dataFiles()) {
        const QString sourceExt = mode == kEncrypt ? file.plainExt : file.encryptedExt;
        const QString sourcePath = existing(file.baseName, sourceExt);
        // Two cases are settled before ZUMACH when decrypting: a file in a foreign format, and an
        // encrypted file whose plain form exists too. Both leave the loop body with continue.
        if (mode == kDecrypt && !sourcePath.isEmpty()) {
            const QString shownName = QFileInfo(sourcePath).fileName();
            const QString plainPath = existing(file.baseName, file.plainExt);
            // The foreign test comes first, so such a file is not renamed even when a plain form
            // lies beside it. An empty file has no header either but is not foreign; without a
            // plain form it goes on to ZUMACH, which removes it as an empty source.
            if (!fileencryption::hasOurHeader(sourcePath) && QFileInfo(sourcePath).size() > 0) {
                report.foreign.append(shownName);
                ui.busyText(text + file.busyName);
                continue;
            }
            // The plain form wins. Going on to ZUMACH would make that very file the target, since
            // wanted returns an existing one, and the decrypted older state would take its place.
            if (!plainPath.isEmpty()) {
                const QString aside = asideName(shownName, QDateTime::currentDateTime());
                const QString asidePath = QFileInfo(sourcePath).dir().filePath(aside);
                // QFile::rename does not overwrite an existing file, so a name already taken ends
                // in failed and the encrypted file keeps its name.
                if (QFile::rename(sourcePath, asidePath))
                    report.movedAside.append(shownName + QStringLiteral(" -> ") + aside);
                else
                    report.failed.append(shownName + QStringLiteral(": die ältere verschlüsselte Form kann nicht "
                                                                    "beiseitegelegt werden."));
                ui.busyText(text + file.busyName);
                continue;
            }
        }
        if (!sourcePath.isEmpty()) {
            const QString shownName = QFileInfo(sourcePath).fileName();
            const fileencryption::Result result =
                ZUMACH(file.baseName + sourceExt, mode, sourceExt, key.get(), ring.get());
            switch (result.outcome) {
            case Outcome::Done:
                report.converted.append(shownName);
                break;
            // Nothing was converted and nothing went wrong, so the report stays silent about both
            // outcomes.
            case Outcome::EmptySource:
            case Outcome::MissingSource:
                break;
            case Outcome::NotOurFormat:
                report.foreign.append(shownName);
                break;
            case Outcome::Refused:
                report.refused.append(shownName + QStringLiteral(": ") + result.detail);
                break;
            case Outcome::Failed:
                report.failed.append(shownName + QStringLiteral(": ") + result.detail);
                break;
            }
        }
        // Runs for absent files as well, so the box steps through the same names in each run.
        ui.busyText(text + file.busyName);
    }
    ui.busyFinish();
    return report;
}

bool DataEncryption::passphraseConfirmed(const QByteArray &passphrase, int mode, RunReport &report)
{
    const QString path = keyCheckPath(mDataFolder);
    // Only Missing goes on below the switch. Damaged must not be handled like it: writing a new
    // key check would then accept whatever passphrase this workstation happens to have.
    switch (keycheck::check(path, passphrase)) {
    case keycheck::Verdict::Matches:
        return true;
    case keycheck::Verdict::Differs:
        report.wrongPassphrase = true;
        return false;
    case keycheck::Verdict::Damaged:
        report.keyCheckDamaged = true;
        return false;
    case keycheck::Verdict::DerivationFailed:
        report.keyFailed = true;
        return false;
    case keycheck::Verdict::Missing:
        break;
    }

    // No key check yet: data encrypted before there was one must open with
    // this passphrase before anything is converted.
    fileencryption::KeyRing ring(passphrase);
    // The first encrypted file with our header decides: if it opens, the loop ends, and any other
    // outcome refuses the whole run. When there is no such file the loop falls through, and the
    // passphrase becomes the one the folder is bound to.
    for (const DataFile &file : dataFiles()) {
        const QString encrypted = existing(file.baseName, file.encryptedExt);
        if (encrypted.isEmpty() || !fileencryption::hasOurHeader(encrypted))
            continue;
        const fileencryption::Result opened =
            fileencryption::checkPassphrase(encrypted, (file.baseName + file.plainExt).toUpper(), ring);
        if (opened.outcome == fileencryption::Outcome::Done)
            break;
        // Refused is blamed on the passphrase; other outcomes, such as a read error, say nothing
        // about it and are listed with their reason.
        if (opened.outcome == fileencryption::Outcome::Refused)
            report.wrongPassphrase = true;
        else
            report.failed.append(QFileInfo(encrypted).fileName() + QStringLiteral(": ") + opened.detail);
        return false;
    }
    // A failed write does no harm when a key check that matches this passphrase is there by now,
    // hence the second look before giving up.
    if (!keycheck::write(path, passphrase) && keycheck::check(path, passphrase) != keycheck::Verdict::Matches) {
        // Decrypting needs no key check (the passphrase opened the data);
        // encrypting without one would let another passphrase in later.
        if (mode == kEncrypt) {
            report.keyCheckUnwritable = true;
            return false;
        }
    }
    return true;
}

RunReport DataEncryption::decryptAtCheckIn(const std::function<void()> &checkInTable)
{
    RunReport report;
    DataFolderLock lock(mDataFolder);
    const bool locked = acquireShowingWait(lock, kDecrypt);
    // Runs before the result of the lock is looked at, so a busy lock does not keep the
    // workstation from checking in. Under the lock the order matters too: a workstation that gets
    // the lock afterwards in encryptAtCheckOut asks nobodyElse with this entry already written.
    if (checkInTable)
        checkInTable();
    if (!locked) {
        // A missed lock matters only when there is something to decrypt; otherwise the start goes
        // on without a message.
        if (!anyEncryptedForm())
            return report;
        report.lockFailed = true;
        tellUser(report, kDecrypt);
        return report;
    }
    // Stands before the early return so that leftovers of an interrupted conversion go even when
    // no encrypted form is there.
    removeStaleTemporaries();
    if (!anyEncryptedForm())
        return report;
    report = ZU(kDecrypt);
    tellUser(report, kDecrypt);
    return report;
}

RunReport DataEncryption::encryptAtCheckOut(const std::function<bool()> &nobodyElse,
                                            const std::function<bool()> &switchedOn)
{
    // Both callbacks must be set: unlike checkInTable above they are called without a test, and an
    // empty std::function throws. switchedOn is asked only after nobodyElse has said yes.
    RunReport report;
    DataFolderLock lock(mDataFolder);
    if (!acquireShowingWait(lock, kEncrypt)) {
        report.lockFailed = true;
        tellUser(report, kEncrypt);
        return report;
    }
    // Another workstation may have started while this one asked about the
    // backup: then the data stay plain for it.
    if (!nobodyElse() || !switchedOn())
        return report;
    // The lock object lives until the function returns, so it covers the whole run and also the
    // message after it.
    report = ZU(kEncrypt);
    tellUser(report, kEncrypt);
    return report;
}

void DataEncryption::tellUser(const RunReport &report, int mode)
{
    // Converted files alone are no reason for a message, but files moved aside are, although their
    // run succeeded.
    if (!report.anyProblem())
        return;
    // Each problem adds its own paragraph, so one run with several kinds of trouble still gives a
    // single box. A new field in RunReport needs a paragraph here and a place in anyProblem; with
    // only the latter the box would come up empty.
    QStringList parts;
    if (report.lockFailed)
        parts.append(QStringLiteral("Ein anderer Arbeitsplatz ver- oder entschlüsselt gerade die Daten dieses "
                                    "Datenverzeichnisses; die Dateien bleiben, wie sie sind."));
    if (report.noPassphrase)
        parts.append(noPassphraseText(mode));
    if (report.wrongPassphrase)
        parts.append(QStringLiteral("Der Datenschluessel in der Installationsdatei QVStart.ini dieses Arbeitsplatzes "
                                    "ist nicht der, mit dem die Daten dieses Datenverzeichnisses verschlüsselt werden.")
                     + kCrLf
                     + (mode == kEncrypt
                            ? QStringLiteral("Es wird deshalb nichts verschlüsselt; die Dateien bleiben, wie sie sind.")
                            : QStringLiteral("Es wird deshalb nichts entschlüsselt; die verschlüsselten Dateien bleiben "
                                             "unverändert."))
                     + kCrLf
                     + QStringLiteral("Bitte tragen Sie hier denselben Datenschluessel ein wie auf den anderen "
                                      "Arbeitsplätzen dieses Datenverzeichnisses."));
    if (report.keyCheckDamaged)
        parts.append(QStringLiteral("Die Schlüsselprüfdatei QVCrypt.chk des Datenverzeichnisses ist beschädigt. Es wird "
                                    "nichts ver- oder entschlüsselt; die Dateien bleiben, wie sie sind.")
                     + kCrLf
                     + QStringLiteral("Bitte spielen Sie die Datei aus einer Sicherung zurück."));
    if (report.keyCheckUnwritable)
        parts.append(QStringLiteral("Die Schlüsselprüfdatei QVCrypt.chk kann im Datenverzeichnis nicht angelegt "
                                    "werden. Die Daten bleiben unverschlüsselt."));
    if (report.keyFailed)
        parts.append(QStringLiteral("Der Schlüssel kann nicht abgeleitet werden (zu wenig Arbeitsspeicher). Die "
                                    "Daten bleiben unverschlüsselt."));
    if (!report.refused.isEmpty())
        parts.append(QStringLiteral("Diese Dateien konnten nicht entschlüsselt werden und bleiben unverändert "
                                    "verschlüsselt erhalten:")
                     + kCrLf + report.refused.join(kCrLf) + kCrLf
                     + QStringLiteral("Bitte prüfen Sie den Datenschluessel in QVStart.ini oder spielen Sie eine "
                                      "Sicherung zurück."));
    if (!report.failed.isEmpty())
        parts.append((mode == kEncrypt
                          ? QStringLiteral("Diese Dateien konnten nicht verschlüsselt werden; sie bleiben "
                                           "unverschlüsselt erhalten:")
                          : QStringLiteral("Diese Dateien konnten nicht entschlüsselt werden; sie bleiben "
                                           "verschlüsselt erhalten:"))
                     + kCrLf + report.failed.join(kCrLf));
    if (!report.foreign.isEmpty())
        parts.append(QStringLiteral("Diese Dateien sind mit dem Verfahren eines anderen Programms verschlüsselt "
                                    "und werden nicht gelesen:")
                     + kCrLf + report.foreign.join(kCrLf) + kCrLf
                     + QStringLiteral("Sie müssen zuerst mit dem Programm entschlüsselt werden, mit dem sie "
                                      "verschlüsselt wurden. Sie bleiben unverändert."));
    if (!report.movedAside.isEmpty())
        parts.append(QStringLiteral("Von diesen Dateien lagen die verschlüsselte und die unverschlüsselte Form "
                                    "vor. Die unverschlüsselte wird weiter benutzt, die verschlüsselte wurde "
                                    "umbenannt:")
                     + kCrLf + report.movedAside.join(kCrLf));
    // The blank line between paragraphs comes from the double line break in the join; the lists
    // inside a paragraph use a single one.
    UserInterface::current().warning(mode == kEncrypt ? QStringLiteral("Verschlüsselung")
                                                      : QStringLiteral("Entschlüsselung"),
                                     parts.join(kCrLf + kCrLf));
}

} // namespace dataencryption
