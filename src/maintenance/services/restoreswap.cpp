#include "restoreswap.h"

#include "backuplayout.h"
#include "platform/dbf/dbserver.h"
#include "platform/zip/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

bool readJournal(const QString &path, Journal &journal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != "QVRESTORE 1")
        return false;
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
    const auto plain = [](const QString &name) {
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral("..")
               && name != QStringLiteral(".");
    };
    if (!journal.complete)
        return true;
    if (!plain(journal.safety) || !plain(journal.staging))
        return false;
    for (const QString &name : journal.out + journal.in) {
        if (!plain(name))
            return false;
    }
    return true;
}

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
        const QString live = joined(dataFolder, name);
        if (!QFileInfo::exists(kept))
            continue;
        if (QFileInfo::exists(live)) {
            ok = false;
            continue;
        }
        ok = moveEntry(kept, live) && ok;
    }
    if (!ok)
        return false;
    QDir(staging).removeRecursively();
    QDir(dataFolder).rmdir(journal.safety);
    return true;
}

QStringList topLevelNames(const QString &folder, bool forBackup)
{
    QStringList names;
    const QFileInfoList list = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : list) {
        if (forBackup && !backuplayout::belongsToBackup(info.fileName(), info.isDir() && !info.isSymLink()))
            continue;
        names.append(info.fileName());
    }
    return names;
}

// The staged tables must be tables our engine opens; the candidates file
// must be among them.
QString checkStaged(const QString &staging)
{
    bool candidates = false;
    for (const QString &name : QDir(staging).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive))
            continue;
        if (name.compare(QStringLiteral("QVPW_HS.DBF"), Qt::CaseInsensitive) == 0)
            candidates = true;
        dbf::DBSERVER table(joined(staging, name), false, true);
        if (!table.USED())
            return QStringLiteral("Die Tabelle %1 der Sicherheitskopie kann nicht geöffnet werden.").arg(name);
    }
    if (!candidates)
        return QStringLiteral("Die Sicherheitskopie enthält keine Schülerdatei QVPW_HS.DBF.");
    return QString();
}

QString notRestoredText(const QString &reason)
{
    return QStringLiteral("Die Sicherheitskopie konnte nicht eingelesen werden:\r\n") + reason
           + QStringLiteral("\r\nDie vorhandenen Daten sind unverändert.");
}

} // namespace

Outcome restoreInto(const QString &dataFolder, const QString &archive, const QByteArray &password,
                    const QDateTime &now, const Hooks &hooks)
{
    Outcome outcome;
    const QString journalPath = joined(dataFolder, backuplayout::journalFileName());
    if (recover(dataFolder) != Recovery::None && QFileInfo::exists(journalPath)) {
        outcome.message = notRestoredText(QStringLiteral("Ein früheres Einlesen ist nicht abgeschlossen."));
        return outcome;
    }

    const QString stagingName = backuplayout::stagingFolderName();
    const QString staging = joined(dataFolder, stagingName);
    QDir(staging).removeRecursively();
    const auto dropStaging = [&] { QDir(staging).removeRecursively(); };

    // 1. Unpack and check beside the live files.
    if (injected(hooks, Step::Unpack)) {
        dropStaging();
        outcome.message = notRestoredText(QStringLiteral("Das Archiv kann nicht entpackt werden."));
        return outcome;
    }
    const ziparchive::Result unpacked = ziparchive::extractArchive(archive, staging, password);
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
        || !ziparchive::syncFolder(dataFolder)) {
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
    ziparchive::syncFolder(safety);
    if (!writeAll(fd, "phase in\n"))
        return rollBack(QStringLiteral("Das Protokoll des Austauschs kann nicht geschrieben werden."));
    journal.moveInStarted = true;
    ziparchive::syncFolder(dataFolder);
    for (int i = 0; i < journal.in.size(); ++i) {
        if (injected(hooks, Step::MoveIn, i)
            || !moveEntry(joined(staging, journal.in[i]), joined(dataFolder, journal.in[i])))
            return rollBack(QStringLiteral("Die Datei %1 kann nicht eingesetzt werden.").arg(journal.in[i]));
    }
    ziparchive::syncFolder(dataFolder);
    if (injected(hooks, Step::Commit))
        return rollBack(QStringLiteral("Der Austausch kann nicht abgeschlossen werden."));

    // 4. Commit: without the journal the exchange counts as done.
    ::close(fd);
    if (!QFile::remove(journalPath)) {
        outcome.message = QStringLiteral("Das Protokoll %1 kann nicht entfernt werden.").arg(journalPath);
        return outcome;
    }
    ziparchive::syncFolder(dataFolder);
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

Recovery recover(const QString &dataFolder)
{
    const QString journalPath = joined(dataFolder, backuplayout::journalFileName());
    if (!QFileInfo::exists(journalPath)) {
        QDir(joined(dataFolder, backuplayout::stagingFolderName())).removeRecursively();
        return Recovery::None;
    }
    const int fd = ::open(QFile::encodeName(journalPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Recovery::Failed;
    if (!lockFd(fd)) {
        ::close(fd);
        return Recovery::InProgress;
    }
    Journal journal;
    const bool readable = readJournal(journalPath, journal);
    if (readable && !journal.complete) {
        // Cut short while the journal was written: nothing has moved yet.
        QDir(joined(dataFolder, backuplayout::stagingFolderName())).removeRecursively();
        QFile::remove(journalPath);
        ::close(fd);
        return Recovery::Restored;
    }
    if (!readable || !undo(dataFolder, journal)) {
        ::close(fd);
        return Recovery::Failed;
    }
    QFile::remove(journalPath);
    ::close(fd);
    ziparchive::syncFolder(dataFolder);
    return Recovery::Restored;
}

} // namespace restoreswap
