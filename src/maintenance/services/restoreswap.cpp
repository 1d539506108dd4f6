#include "restoreswap.h"

#include "backuplayout.h"
#include "maintenance/dbcheck/restorelock.h"
#include "platform/system/fileio.h"
#include "platform/dbf/changejournal.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/dbf/filelock.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/plainfilename.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace restoreswap {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

bool injected(const Hooks &hooks, Step step, int index = 0)
{
    return hooks.fail && hooks.fail(step, index);
}

bool moveEntry(const QString &from, const QString &to)
{
    // rename(2): in one step, folders included; both lie on one file system.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The journal: a header, the names of both folders, then one "out" line per
// live entry, one "in" line per staged entry; "phase in" is appended once
// every live entry has left.
struct Journal {
    QString safety;
    QString staging;
    QStringList out;
    QStringList in;
    bool moveInStarted = false;
    bool complete = false;  // the header was written whole: moves may have begun
};

bool lockFd(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

// The first line of every journal.
const QByteArray kJournalHeader = "QVRESTORE 1";
// A journal lists the data folder's top level: far less than this.
constexpr qint64 kMaxJournalBytes = qint64(4) << 20;

enum class JournalState { Usable, NothingMoved, Damaged };

// The journal lies in the shared folder and is followed only when it names
// the restore's own folders there (no links) and plain names of files.
JournalState readJournal(const QString &dataFolder, const QByteArray &content, Journal &journal)
{
    const QList<QByteArray> lines = content.split('\n');
    // Without its header line the journal was cut short while it was being
    // written: it is flushed whole before the first move.
    if (lines.size() < 2 || lines.first() != kJournalHeader)
        return JournalState::NothingMoved;
    for (const QByteArray &line : lines.mid(1)) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QStringLiteral("safety ")))
            journal.safety = text.mid(7);
        else if (text.startsWith(QStringLiteral("staging ")))
            journal.staging = text.mid(8);
        else if (text.startsWith(QStringLiteral("out ")))
            journal.out.append(text.mid(4));
        else if (text.startsWith(QStringLiteral("in ")))
            journal.in.append(text.mid(3));
        else if (text == QStringLiteral("phase in"))
            journal.moveInStarted = true;
        else if (text == QStringLiteral("ready"))
            journal.complete = true;
    }
    if (!journal.complete)
        return JournalState::NothingMoved;
    if (!journal.safety.startsWith(backuplayout::safetyFolderPrefix())
        || journal.staging != backuplayout::stagingFolderName()
        || !plainfilename::pathInFolder(dataFolder, journal.safety)
        || !plainfilename::pathInFolder(dataFolder, journal.staging))
        return JournalState::Damaged;
    for (const QString &name : journal.out + journal.in) {
        if (!plainfilename::isPlainFileName(name))
            return JournalState::Damaged;
    }
    return JournalState::Usable;
}

// The entry of folder named name in any letter case (links included, never
// followed); empty when there is none. An exact match wins.
QString presentName(const QString &folder, const QString &name)
{
    if (QFileInfo(joined(folder, name)).exists() || QFileInfo(joined(folder, name)).isSymLink())
        return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

// Removes the folder at path with everything in it; a link standing there
// goes alone, its target stays as it is.
void removeFolder(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

// Where undo puts files that another process created in the data folder
// while its own files were out: they stay in the safety folder.
const QString kCreatedMeanwhile = QStringLiteral("_beim_Einlesen_angelegt");

// Puts the data folder back as the journal says it was. True when every
// live entry is back and no staged one is left in the data folder.
bool undo(const QString &dataFolder, const Journal &journal)
{
    const QString safety = joined(dataFolder, journal.safety);
    const QString staging = joined(dataFolder, journal.staging);
    bool ok = true;
    if (journal.moveInStarted) {
        QDir().mkpath(staging);
        for (const QString &name : journal.in) {
            const QString live = joined(dataFolder, name);
            const QString staged = joined(staging, name);
            if (QFileInfo::exists(staged) || (!QFileInfo(live).exists() && !QFileInfo(live).isSymLink()))
                continue;
            ok = moveEntry(live, staged) && ok;
        }
    }
    for (const QString &name : journal.out) {
        const QString kept = joined(safety, name);
        if (!QFileInfo::exists(kept) && !QFileInfo(kept).isSymLink())
            continue;
        // A file of this name in any spelling came in meanwhile (a start of
        // another workstation that wrote its defaults): it makes way, kept
        // in the safety folder, so that the folder holds one spelling.
        // Another spelling that the folder held before the restore is its
        // own and comes back too.
        const QString intruder = presentName(dataFolder, name);
        if (!intruder.isEmpty() && (intruder == name || !journal.out.contains(intruder))) {
            const QString aside = joined(safety, kCreatedMeanwhile);
            QDir().mkpath(aside);
            QString target = joined(aside, intruder);
            for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
                target = joined(aside, intruder + QStringLiteral(".%1").arg(n));
            if (!moveEntry(joined(dataFolder, intruder), target)) {
                ok = false;
                continue;
            }
        }
        ok = moveEntry(kept, joined(dataFolder, name)) && ok;
    }
    if (!ok)
        return false;
    removeFolder(staging);
    QDir(dataFolder).rmdir(journal.safety);
    return true;
}

QStringList topLevelNames(const QString &folder, bool forBackup)
{
    QStringList names;
    const QFileInfoList list = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : list) {
        // A change journal left on the live tables (a damaged one) leaves with them.
        if (forBackup && !backuplayout::belongsToBackup(info.fileName(), info.isDir() && !info.isSymLink())
            && !dbf::changejournal::isJournalName(info.fileName()))
            continue;
        names.append(info.fileName());
    }
    return names;
}

// Reads every record of a staged table and every memo its records name.
// Empty when the table can be read whole, else the German reason.
QString readWhole(const QString &path, const QString &name)
{
    dbf::Result<std::unique_ptr<dbf::TableFile>> opened =
        dbf::TableFile::open(path, dbf::OpenOptions{false, true});
    if (!opened)
        return QStringLiteral("Die Tabelle %1 der Sicherheitskopie kann nicht gelesen werden:\r\n%2")
            .arg(name, opened.error().message);
    const dbf::TableFile &table = *opened.value();
    if (table.warning())
        return QStringLiteral("Die Tabelle %1 der Sicherheitskopie ist unvollständig:\r\n%2")
            .arg(name, table.warning()->message);
    std::vector<const dbf::FieldLayout *> memoFields;
    for (const dbf::FieldLayout &field : table.fields()) {
        if (field.type == 'M')
            memoFields.push_back(&field);
    }
    const quint32 count = table.knownCount();
    const int length = table.recordLength();
    const quint32 chunk = quint32(std::max(1, (1 << 20) / std::max(1, length)));
    QByteArray records;
    for (quint32 first = 1; first <= count; first += chunk) {
        const quint32 n = std::min(chunk, count - first + 1);
        records.resize(qsizetype(n) * length);
        if (dbf::Status s = table.readRecords(first, n, records.data()); s.failed())
            return QStringLiteral("Die Tabelle %1 der Sicherheitskopie kann nicht gelesen werden:\r\n%2")
                .arg(name, s.error().message);
        if (memoFields.empty() || !table.memo())
            continue;
        for (quint32 i = 0; i < n; ++i) {
            const char *record = records.constData() + qsizetype(i) * length;
            for (const dbf::FieldLayout *field : memoFields) {
                const quint32 block = dbf::fieldcodec::memoBlock(*field, record + field->offset);
                if (block == 0)
                    continue;
                dbf::Result<QByteArrayView> memo = table.memo()->view(block);
                if (!memo)
                    return QStringLiteral("Die Memodatei der Tabelle %1 der Sicherheitskopie ist beschädigt "
                                          "(Datensatz %2, Feld %3):\r\n%4")
                        .arg(name)
                        .arg(first + i)
                        .arg(field->name, memo.error().message);
            }
        }
    }
    return QString();
}

// The staged tables must be read whole by our engine; the candidates file
// must be among them. An index that does not match its table is no reason
// to refuse: the data-file check after the restore rebuilds it.
QString checkStaged(const QString &staging)
{
    bool candidates = false;
    for (const QString &name : QDir(staging).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
            continue;
        if (name.compare(QStringLiteral("QVPW_HS.DBF"), Qt::CaseInsensitive) == 0)
            candidates = true;
        const QString problem = readWhole(joined(staging, name), name);
        if (!problem.isEmpty())
            return problem;
    }
    if (!candidates)
        return QStringLiteral("Die Sicherheitskopie enthält keine Schülerdatei QVPW_HS.DBF.");
    return QString();
}

// Exclusive holds of the live tables: a table that another process (or
// another window of this one) has open refuses the restore before anything
// is unpacked, and no process opens one while the restore runs.
class TableHolds {
public:
    ~TableHolds()
    {
        for (int fd : mFds)
            ::close(fd);
    }
    // False when a table is in use elsewhere.
    bool take(const QString &dataFolder)
    {
        const QFileInfoList tables = QDir(dataFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &info : tables) {
            if (info.isSymLink() || info.suffix().compare(QStringLiteral("dbf"), Qt::CaseInsensitive) != 0)
                continue;
            const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(),
                                  O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            mFds.push_back(fd);
            const int locked = dbf::filelock::tryLock(fd, dbf::filelock::ShareRegion, 1, dbf::filelock::Mode::Exclusive);
            if (locked == EAGAIN || locked == EACCES)
                return false;
        }
        return true;
    }

private:
    std::vector<int> mFds;
};

QString notRestoredText(const QString &reason)
{
    return QStringLiteral("Die Sicherheitskopie konnte nicht eingelesen werden:\r\n") + reason
           + QStringLiteral("\r\nDie vorhandenen Daten sind unverändert.");
}

// No backup of the program holds a name it keeps for itself in the data
// folder (a journal, a lock file, a staging or safety folder): an archive
// with one at its top level is refused, naming the entry, since the next
// start or check would follow or clear what it put there. Empty when there
// is none, else the German reason.
QString reservedEntry(const QString &archive)
{
    QList<ziparchive::Entry> entries;
    if (const ziparchive::Result listed = ziparchive::listEntries(archive, entries); !listed)
        return listed.message;
    for (const ziparchive::Entry &entry : std::as_const(entries)) {
        const QString top = entry.name.section(QLatin1Char('/'), 0, 0);
        if (datafoldernames::isReserved(top))
            return QStringLiteral("Das Archiv enthält den Eintrag \"%1\". Dieser Name ist den Protokollen, "
                                  "Sperrdateien und Arbeitsordnern des Programms im Datenverzeichnis vorbehalten "
                                  "und kommt in keiner Sicherheitskopie vor.")
                .arg(ziparchive::shownEntryName(entry.name));
    }
    return QString();
}

} // namespace

QString othersActiveText()
{
    return QStringLiteral("Es sind noch andere Anwender angemeldet. Damit kann keine Sicherung eingelesen werden.");
}

ziparchive::ReadLimits extractionLimits(const QString &dataFolder)
{
    ziparchive::ReadLimits limits;
    limits.maxEntryBytes = qint64(256) << 20;
    limits.maxTotalBytes = qint64(2) << 30;
    // The staging folder lies on the data folder's volume, often a share
    // that the other workstations need too: it is never filled up.
    const qint64 margin = qint64(64) << 20;
    const QStorageInfo volume(dataFolder);
    if (volume.isValid() && volume.bytesAvailable() >= 0)
        limits.maxTotalBytes = std::min(limits.maxTotalBytes, std::max<qint64>(0, volume.bytesAvailable() - margin));
    return limits;
}

namespace {

// recover() with the restore lock held by the caller.
Recovery recoverHeld(const QString &dataFolder)
{
    const QString journalPath = joined(dataFolder, backuplayout::journalFileName());
    const QString staging = joined(dataFolder, backuplayout::stagingFolderName());
    if (!QFileInfo::exists(journalPath) && !QFileInfo(journalPath).isSymLink()) {
        removeFolder(staging);
        return Recovery::None;
    }
    const int fd = ::open(QFile::encodeName(journalPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Recovery::Failed;
    if (!lockFd(fd)) {
        ::close(fd);
        return Recovery::InProgress;
    }
    QFile file;
    QByteArray content;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        content = file.read(kMaxJournalBytes + 1);
    file.close();
    Journal journal;
    const JournalState state =
        content.size() > kMaxJournalBytes ? JournalState::Damaged : readJournal(dataFolder, content, journal);
    switch (state) {
    case JournalState::NothingMoved:
        removeFolder(staging);
        QFile::remove(journalPath);
        ::close(fd);
        fileio::syncFolder(dataFolder);
        return Recovery::Restored;
    case JournalState::Damaged:
        ::close(fd);
        return Recovery::Failed;
    case JournalState::Usable:
        break;
    }
    if (!undo(dataFolder, journal)) {
        ::close(fd);
        return Recovery::Failed;
    }
    QFile::remove(journalPath);
    ::close(fd);
    fileio::syncFolder(dataFolder);
    return Recovery::Restored;
}

} // namespace

Outcome restoreInto(const QString &dataFolder, const QString &archive, const QByteArray &password,
                    const QDateTime &now, const Hooks &hooks)
{
    Outcome outcome;
    dbcheck::RestoreLock::Result lockResult = dbcheck::RestoreLock::Result::Failed;
    const std::unique_ptr<dbcheck::RestoreLock> restoreLock = dbcheck::RestoreLock::take(dataFolder, 0, &lockResult);
    if (!restoreLock) {
        outcome.message = notRestoredText(
            lockResult == dbcheck::RestoreLock::Result::Busy
                ? QStringLiteral("An einem anderen Arbeitsplatz wird gerade eine Sicherheitskopie eingelesen.")
                : QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden.")
                      .arg(joined(dataFolder, dbcheck::restoreLockFileName())));
        return outcome;
    }
    const QString journalPath = joined(dataFolder, backuplayout::journalFileName());
    const Recovery before = recoverHeld(dataFolder);
    if (before == Recovery::Failed || before == Recovery::InProgress) {
        outcome.message = notRestoredText(QStringLiteral("Ein früheres Einlesen ist nicht abgeschlossen."));
        return outcome;
    }
    // A change cut short is taken back first, so that the safety folder keeps
    // its tables whole; while one runs, or one cannot be taken back now,
    // nothing is restored.
    for (const dbf::changejournal::FolderEntry &entry : dbf::changejournal::settleFolder(dataFolder)) {
        if (entry.settled.outcome == dbf::changejournal::Outcome::Live) {
            outcome.othersActive = true;
            outcome.message = notRestoredText(
                QStringLiteral("An einem anderen Arbeitsplatz wird gerade eine Änderung der Daten geschrieben."));
            return outcome;
        }
        if (entry.settled.outcome == dbf::changejournal::Outcome::Failed) {
            outcome.message = notRestoredText(entry.settled.error ? entry.settled.error->message : entry.journal);
            return outcome;
        }
    }
    TableHolds holds;
    if (!holds.take(dataFolder)) {
        outcome.othersActive = true;
        outcome.message = othersActiveText();
        return outcome;
    }

    const QString stagingName = backuplayout::stagingFolderName();
    const QString staging = joined(dataFolder, stagingName);
    removeFolder(staging);
    const auto dropStaging = [&] { removeFolder(staging); };

    // 1. Unpack and check beside the live files.
    if (const QString reserved = reservedEntry(archive); !reserved.isEmpty()) {
        outcome.message = notRestoredText(reserved);
        return outcome;
    }
    if (injected(hooks, Step::Unpack)) {
        dropStaging();
        outcome.message = notRestoredText(QStringLiteral("Das Archiv kann nicht entpackt werden."));
        return outcome;
    }
    const ziparchive::ReadLimits limits = hooks.limits.value_or(extractionLimits(dataFolder));
    const ziparchive::Result unpacked = ziparchive::extractArchive(archive, staging, password, {}, limits);
    if (!unpacked.ok) {
        dropStaging();
        outcome.message = notRestoredText(unpacked.message);
        return outcome;
    }
    QString problem = injected(hooks, Step::Check) ? QStringLiteral("Die Prüfung ist fehlgeschlagen.")
                                                   : checkStaged(staging);
    if (!problem.isEmpty()) {
        dropStaging();
        outcome.message = notRestoredText(problem);
        return outcome;
    }

    // 2. The journal, flushed before anything moves.
    Journal journal;
    journal.safety = backuplayout::safetyFolderPrefix() + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (int n = 2; QFileInfo::exists(joined(dataFolder, journal.safety)); ++n)
        journal.safety = backuplayout::safetyFolderPrefix() + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                         + QStringLiteral("_%1").arg(n);
    journal.staging = stagingName;
    journal.out = topLevelNames(dataFolder, true);
    journal.in = topLevelNames(staging, false);
    QByteArray text = "QVRESTORE 1\nsafety " + journal.safety.toUtf8() + "\nstaging " + journal.staging.toUtf8() + "\n";
    for (const QString &name : journal.out)
        text += "out " + name.toUtf8() + "\n";
    for (const QString &name : journal.in)
        text += "in " + name.toUtf8() + "\n";
    text += "ready\n";

    const int fd = ::open(QFile::encodeName(journalPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || !lockFd(fd) || injected(hooks, Step::Journal) || !writeAll(fd, text)
        || !fileio::syncFolder(dataFolder)) {
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(journalPath);
        }
        dropStaging();
        outcome.message = notRestoredText(QStringLiteral("Das Protokoll des Austauschs kann nicht geschrieben werden."));
        return outcome;
    }
    const auto rollBack = [&](const QString &reason) {
        const bool undone = undo(dataFolder, journal);
        if (undone) {
            ::close(fd);
            QFile::remove(journalPath);
            outcome.message = notRestoredText(reason);
        } else {
            ::close(fd);  // the journal stays: the next start tries again
            outcome.message = QStringLiteral("Die Sicherheitskopie konnte nicht eingelesen werden:\r\n") + reason
                              + QStringLiteral("\r\nDie bisherigen Daten liegen im Ordner ") + journal.safety
                              + QStringLiteral(" und werden beim nächsten Programmstart zurückgeholt.");
        }
        return outcome;
    };

    // 3. Live files into the safety folder, then the staged ones in.
    const QString safety = joined(dataFolder, journal.safety);
    if (!QDir().mkdir(safety))
        return rollBack(QStringLiteral("Der Sicherungsordner kann nicht angelegt werden."));
    for (int i = 0; i < journal.out.size(); ++i) {
        if (injected(hooks, Step::MoveOut, i)
            || !moveEntry(joined(dataFolder, journal.out[i]), joined(safety, journal.out[i])))
            return rollBack(QStringLiteral("Die Datei %1 kann nicht verschoben werden.").arg(journal.out[i]));
    }
    fileio::syncFolder(safety);
    if (!writeAll(fd, "phase in\n"))
        return rollBack(QStringLiteral("Das Protokoll des Austauschs kann nicht geschrieben werden."));
    journal.moveInStarted = true;
    fileio::syncFolder(dataFolder);
    for (int i = 0; i < journal.in.size(); ++i) {
        if (injected(hooks, Step::MoveIn, i))
            return rollBack(QStringLiteral("Die Datei %1 kann nicht eingesetzt werden.").arg(journal.in[i]));
        // rename(2) would replace a file of the same spelling that came in
        // meanwhile, and leave one of another spelling beside the new one.
        const QString present = presentName(dataFolder, journal.in[i]);
        if (!present.isEmpty())
            return rollBack(QStringLiteral("Im Datenverzeichnis ist während des Einlesens die Datei %1 entstanden.")
                                .arg(present));
        if (!moveEntry(joined(staging, journal.in[i]), joined(dataFolder, journal.in[i])))
            return rollBack(QStringLiteral("Die Datei %1 kann nicht eingesetzt werden.").arg(journal.in[i]));
    }
    fileio::syncFolder(dataFolder);
    if (injected(hooks, Step::Commit))
        return rollBack(QStringLiteral("Der Austausch kann nicht abgeschlossen werden."));

    // 4. Commit: without the journal the exchange counts as done.
    ::close(fd);
    if (!QFile::remove(journalPath)) {
        outcome.message = QStringLiteral("Das Protokoll %1 kann nicht entfernt werden.").arg(journalPath);
        return outcome;
    }
    fileio::syncFolder(dataFolder);
    dropStaging();
    outcome.ok = true;
    outcome.safetyFolder = safety;
    return outcome;
}

QString recoveryFailedText(const QString &dataFolder)
{
    return QStringLiteral("Ein abgebrochenes Einlesen einer Sicherheitskopie konnte nicht rückgängig gemacht werden.\r\n"
                          "Die bisherigen Daten liegen in einem Ordner \"%1...\" im Datenverzeichnis %2.\r\n"
                          "Bitte wenden Sie sich an die Betreuung, bevor Sie weiterarbeiten.")
        .arg(backuplayout::safetyFolderPrefix(), QDir::toNativeSeparators(dataFolder));
}

QString restoreRunningText()
{
    return QStringLiteral("An einem anderen Arbeitsplatz wird gerade eine Sicherheitskopie eingelesen.\r\n"
                          "Bitte starten Sie das Programm erst wieder, wenn das Einlesen abgeschlossen ist.");
}

bool recoverBeforeStart(const QString &dataFolder)
{
    switch (recover(dataFolder)) {
    case Recovery::None:
    case Recovery::Restored:
        return true;
    case Recovery::InProgress:
        UserInterface::current().warning(QStringLiteral("Hinweis"), restoreRunningText());
        return false;
    case Recovery::Failed:
        break;
    }
    UserInterface::current().warning(QStringLiteral("Hinweis"), recoveryFailedText(dataFolder));
    return false;
}

Recovery recover(const QString &dataFolder)
{
    if (dbcheck::restoreRunning(dataFolder))
        return Recovery::InProgress;
    const QString journalPath = joined(dataFolder, backuplayout::journalFileName());
    const QString staging = joined(dataFolder, backuplayout::stagingFolderName());
    const QString lockFile = joined(dataFolder, dbcheck::restoreLockFileName());
    const bool leftOver = QFileInfo::exists(journalPath) || QFileInfo(journalPath).isSymLink()
                          || QFileInfo::exists(staging) || QFileInfo(staging).isSymLink()
                          || QFileInfo::exists(lockFile);
    if (!leftOver)
        return Recovery::None;
    // Two starts may find the same leftovers: the second waits while the
    // first undoes them (a few renames); a restore holds the lock longer.
    dbcheck::RestoreLock::Result result = dbcheck::RestoreLock::Result::Failed;
    const std::unique_ptr<dbcheck::RestoreLock> lock = dbcheck::RestoreLock::take(dataFolder, 3000, &result);
    if (!lock)
        return result == dbcheck::RestoreLock::Result::Busy ? Recovery::InProgress : Recovery::Failed;
    return recoverHeld(dataFolder);
}

} // namespace restoreswap
