/*
 * Replaces the three teacher files of a data folder as one set, in stages that each can stop the
 * run while the live files are still whole. The sources are located and check-ins counted first;
 * then copies are made in a staging folder inside the data folder and read through as a table.
 * After that a journal is begun, the old files are renamed to their backup paths and the copies
 * renamed to the live paths. Two lists remember which renames succeeded, so a failure can be
 * undone from them. The test hook is program-wide state and is asked along the way.
 */
#include "transfer/teacherswap.h"

#include "data/checkin.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace transfer {

namespace {

// Keeping the hook in a function-local static means it is built on first use and starts empty, in
// which case fault() answers false.
std::function<bool(const QString &, int)> &faultHook()
{
    static std::function<bool(const QString &, int)> hook;
    return hook;
}

bool fault(const char *step, int n)
{
    return faultHook() && faultHook()(QString::fromLatin1(step), n);
}

// The order matters: the first entry becomes liveTable, and the position plus one is the number
// passed to the "copy" fault. The copy loop counts to 3, so it has to change along with this list.
const char *const kFiles[] = {"Lehrer.dbf", "Lehrer.cdx", "Lehrer.fpt"};

} // namespace

void setTeacherSwapFaultHook(std::function<bool(const QString &step, int n)> hook)
{
    faultHook() = std::move(hook);
}

TeacherSwapResult swapTeacherFiles(const QString &sourceFolder, const QString &dataFolder, int ownWorkstations)
{
    TeacherSwapResult result;
    // Fills the shared result and returns a copy of it, so each refusal is a single return
    // statement. Without a call to it, kind keeps its default Done.
    auto failed = [&](TeacherSwapResult::Kind kind, const QString &reason) {
        result.kind = kind;
        result.reason = reason;
        return result;
    };

    QStringList sources;
    for (const char *name : kFiles) {
        const std::optional<QString> found = pathresolver::findExisting(QDir(sourceFolder).filePath(QString::fromLatin1(name)));
        if (!found) {
            result.kind = TeacherSwapResult::Kind::Missing;
            result.missingFile = QString::fromLatin1(name).toUpper();
            return result;
        }
        sources.append(*found);
    }

    // Another workstation would keep writing to the files it has open.
    const std::optional<int> checkedIn = data::countCheckedIn(dataFolder);
    // An unknown count refuses just as too high a count does. With ownWorkstations 1, a count of 1
    // goes on and a count of 2 is refused; with 0, a single check-in is enough to refuse.
    if (!checkedIn || *checkedIn > ownWorkstations)
        return failed(TeacherSwapResult::Kind::OthersAtWork,
                      QStringLiteral("Es sind noch andere Anwender angemeldet. Die Lehrerdaten können erst übernommen "
                                     "werden, wenn alle anderen Arbeitsplätze das Programm beendet haben."));

    // --- the new set beside the live files (same volume: the swap is a rename)
    QTemporaryDir staging(QDir(dataFolder).filePath(QStringLiteral(".Lehrer-XXXXXX")));
    if (!staging.isValid())
        return failed(TeacherSwapResult::Kind::CopyFailed,
                      QStringLiteral("Im Datenverzeichnis kann kein Arbeitsordner angelegt werden."));
    for (int i = 0; i < 3; ++i) {
        const QString target = staging.filePath(QString::fromLatin1(kFiles[i]));
        if (fault("copy", i + 1) || !QFile::copy(sources[i], target))
            return failed(TeacherSwapResult::Kind::CopyFailed,
                          QStringLiteral("Die Datei %1 kann nicht kopiert werden.").arg(QString::fromLatin1(kFiles[i]).toUpper()));
        // QFile::copy carries the source's permissions over, so files from a read-only folder
        // would become a live table that cannot be written to.
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
    {
        // The set must open together: table, memo file and production index.
        dbf::DBSERVER check(staging.filePath(QStringLiteral("Lehrer.dbf")), false, true);
        // The teachers window lists them by the order LEHRER of the index.
        if (!check.USED() || !check.SETORDER(QStringLiteral("LEHRER")) || !check.CHECKINDEX())
            return failed(TeacherSwapResult::Kind::CopyFailed,
                          check.lastError() ? check.lastError()->message
                                            : QStringLiteral("Die Lehrerdateien passen nicht zusammen."));
        // The empty loop makes the server read each record once in LEHRER order. It also ends when
        // a move fails, so only the lastError() test below tells a damaged set from a finished
        // one. The block closes the table again before its files are renamed.
        for (bool moved = check.GOTOP(); moved && !check.ISEOF(); moved = check.SKIP(1)) {
        }
        if (check.lastError())
            return failed(TeacherSwapResult::Kind::CopyFailed, check.lastError()->message);
    }

    // --- the swap under the journal
    struct SwapFile {
        // live is the path of the existing file, or the standard name when there is none. hadOld
        // decides whether there is anything to move aside, and fresh is the staged copy.
        QString live;
        bool hadOld;
        QString fresh;
    };
    QList<SwapFile> files;
    QList<dbcheck::SwapJournal::Entry> entries;
    for (const char *name : kFiles) {
        const QString wanted = QDir(dataFolder).filePath(QString::fromLatin1(name));
        const std::optional<QString> old = pathresolver::findExisting(wanted);
        files.append({old.value_or(wanted), old.has_value(), staging.filePath(QString::fromLatin1(name))});
        entries.append({files.last().live, files.last().hadOld});
    }
    const QString liveTable = files.first().live;
    // The journal has to exist before the first rename, since a crash between two renames could
    // not be undone without it.
    std::unique_ptr<dbcheck::SwapJournal> journal =
        dbcheck::SwapJournal::begin(liveTable, staging.filePath(QStringLiteral("swap")), entries);
    if (!journal)
        return failed(TeacherSwapResult::Kind::SwapFailed, QStringLiteral("Die Dateien können nicht ausgetauscht werden."));

    // Counts successful renames across both loops. With three old files, steps 1 to 3 move aside
    // and 4 to 6 move in; if Lehrer.fpt was absent, moving in starts at step 3.
    int step = 0;
    bool killed = false;
    // After each rename: false when the test seam makes it fail or die.
    auto carryOn = [&]() {
        ++step;
        killed = fault("die", step);
        return !killed && !fault("swap", step);
    };
    // These hold pointers into files, so that list must not be changed from here on.
    QList<const SwapFile *> movedAside, movedIn;
    bool stopped = false;
    for (const SwapFile &f : std::as_const(files)) {
        if (!f.hadOld)
            continue;
        // A rename is listed before carryOn() is asked, so that a failure simulated after it is
        // undone along with the earlier ones.
        const bool moved = dbcheck::replaceFile(f.live, dbcheck::backupPathFor(f.live));
        if (moved)
            movedAside.append(&f);
        if (!moved || !carryOn()) {
            stopped = true;
            break;
        }
    }
    for (const SwapFile &f : std::as_const(files)) {
        if (stopped)
            break;
        const bool moved = dbcheck::replaceFile(f.fresh, f.live);
        if (moved)
            movedIn.append(&f);
        if (!moved || !carryOn())
            stopped = true;
    }
    // Without turning automatic removal off, the destructor of staging would delete the folder
    // that a killed program leaves behind.
    if (killed) {
        // As a killed program leaves it: the journal stays for the database check.
        staging.setAutoRemove(false);
        return failed(TeacherSwapResult::Kind::SwapFailed, QString());
    }
    if (stopped) {
        bool undone = true;
        // New files go back first, which frees the live names for the backups. The rename stands
        // left of && so that it is still tried for the remaining files after one has failed.
        for (const SwapFile *f : std::as_const(movedIn))
            undone = dbcheck::replaceFile(f->live, f->fresh) && undone;
        for (const SwapFile *f : std::as_const(movedAside))
            undone = dbcheck::replaceFile(dbcheck::backupPathFor(f->live), f->live) && undone;
        // What could not be put back by hand stays journalled for the database check.
        if (undone)
            journal->commit();
        return failed(TeacherSwapResult::Kind::SwapFailed, QStringLiteral("Die Dateien können nicht ausgetauscht werden."));
    }
    // Committing comes before the backups are deleted: in the reverse order, a crash in between
    // would leave a journal whose backups are gone. A crash after the commit leaves merely surplus
    // backup files.
    journal->commit();
    for (const SwapFile *f : std::as_const(movedAside))
        QFile::remove(dbcheck::backupPathFor(f->live));
    return result;
}

} // namespace transfer
