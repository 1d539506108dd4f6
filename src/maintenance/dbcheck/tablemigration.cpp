/*
 * Gives a table a new structure by building a complete replacement beside it and exchanging the
 * files by renaming. CHANGEDBSTRUCTURE holds the old table exclusively, creates a temporary table,
 * lets COPYDB fill it, checks the record counts and builds the index; up to then a failure only
 * costs the temporaries. Then a journal is written and FileSwap renames table, memo and index. The
 * journal must exist before the first rename and be gone before the backups are deleted, because
 * recovery relies on both. A fault hook shared by all migrations can make single steps fail.
 */
#include "maintenance/dbcheck/tablemigration.h"

#include "maintenance/dbcheck/indexservice.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace dbcheck {

namespace {

// Stays installed for later migrations until setMigrationFaultHook replaces it; an empty hook
// means that no fault is played.
MigrationFaultHook gFaultHook;

const QString kCrLf = QStringLiteral("\r\n");

bool injectedFault(MigrationStep step)
{
    return gFaultHook && gFaultHook(step);
}

// Only the last extension goes, and the folder stays: "daten/kunden.alt.dbf" gives
// "daten/kunden.alt".
QString baseWithoutExtension(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName());
}

// The existing file beside the table with the given extension, any case.
std::optional<QString> sibling(const QString &tablePath, const QString &extension)
{
    return pathresolver::findExisting(baseWithoutExtension(tablePath) + extension);
}

void removeIfPresent(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

QString failedText(const QString &tablePath, const QString &reason)
{
    return QStringLiteral("Die Struktur der Datei %1 konnte nicht geändert werden.").arg(tablePath) + kCrLf + reason
        + kCrLf + QStringLiteral("Die Datei bleibt unverändert.");
}

QString inUseText(const QString &tablePath)
{
    return QStringLiteral("Umbenennen der Datei ") + tablePath + QStringLiteral(" nicht möglich!") + kCrLf
        + QStringLiteral("Die Datei wird wahrscheinlich anderweitig gerade benutzt.") + kCrLf
        + QStringLiteral("Bitte wiederholen Sie die Prüfung der Datenbanken, wenn die anderen Arbeitsplätze das "
                         "Programm beendet haben.");
}

// One file of the swap: where it lives, where its backup goes, where the new
// one comes from.
struct SwapFile {
    QString live;                 // the table's file (may not exist yet)
    std::optional<QString> old;   // the existing live file
    std::optional<QString> fresh; // the new file under the temporary name
};

// The swap with its undo: the old files become backups (memo and index
// first, the table file last), then the new ones take the live names (the
// table file first). Every step is undone in reverse on failure.
class FileSwap {
public:
    // The table must be element 0: run() takes its renaming order and its fault points from that
    // position.
    explicit FileSwap(QList<SwapFile> files) : mFiles(std::move(files)) {}

    // Returns an empty text on success, else the reason (after undoing).
    // died is set when the seam played a crash: nothing is undone then.
    QString run(bool &died)
    {
        died = false;
        // Aside: memo, index, table (the table file is the first in mFiles).
        for (qsizetype i = mFiles.size() - 1; i >= 0; --i) {
            const SwapFile &f = mFiles[i];
            // A file that did not exist never enters mAside, which is why undo() and dropBackups()
            // may dereference old without a test.
            if (!f.old)
                continue;
            if (!replaceFile(*f.old, backupPathFor(*f.old))) {
                undo();
                return QStringLiteral("Die Datei %1 kann nicht umbenannt werden.").arg(*f.old);
            }
            // Noted only after the rename succeeded, so undo() touches just what was really moved.
            // With table 0, memo 1 and index 2, a failure at the memo leaves mAside as {2}, and
            // only the index is put back.
            mAside.append(i);
            // The table comes last in this loop, so at index 0 all the old files are aside and no
            // new one is in place yet.
            if (i == 0 && injectedFault(MigrationStep::DieAfterMoveOldAside)) {
                died = true;
                return QStringLiteral("Abbruch");
            }
            if (i == 0 && injectedFault(MigrationStep::MoveOldAside)) {
                undo();
                return QStringLiteral("Die Datei %1 kann nicht umbenannt werden.").arg(*f.old);
            }
        }
        for (qsizetype i = 0; i < mFiles.size(); ++i) {
            const SwapFile &f = mFiles[i];
            // Without a new file the live name stays free: an old index, for example, is moved
            // aside and not replaced when no tags are requested.
            if (!f.fresh)
                continue;
            if (!replaceFile(*f.fresh, f.live)) {
                undo();
                return QStringLiteral("Die neue Datei %1 kann nicht umbenannt werden.").arg(*f.fresh);
            }
            mIn.append(i);
            // Here the table comes first, so this point leaves the new table in place while a new
            // memo and index still have their temporary names.
            if (i == 0 && injectedFault(MigrationStep::DieAfterMoveNewIn)) {
                died = true;
                return QStringLiteral("Abbruch");
            }
            if (i == 0 && injectedFault(MigrationStep::MoveNewIn)) {
                undo();
                return QStringLiteral("Die neue Datei %1 kann nicht umbenannt werden.").arg(*f.fresh);
            }
        }
        return QString();
    }

    // Deletes the backups once the new files are in place.
    void dropBackups()
    {
        // Call this only after the journal is gone: recovery takes a missing backup to mean that
        // the live file is still the old one.
        for (qsizetype i : mAside)
            QFile::remove(backupPathFor(*mFiles[i].old));
    }

    // False when a step of the undo failed (the journal must then stay).
    bool undone() const { return mUndone; }

private:
    // New files must leave the live names before the backups return. The other way round, the old
    // file just restored would be the one renamed to the temporary name.
    void undo()
    {
        for (qsizetype k = mIn.size() - 1; k >= 0; --k) {
            const SwapFile &f = mFiles[mIn[k]];
            // The rename stands left of && so that it runs even after an earlier one failed; as
            // much as possible is put back, and one failure keeps mUndone false.
            mUndone = replaceFile(f.live, *f.fresh) && mUndone;
        }
        mIn.clear();
        for (qsizetype k = mAside.size() - 1; k >= 0; --k) {
            const SwapFile &f = mFiles[mAside[k]];
            mUndone = replaceFile(backupPathFor(*f.old), *f.old) && mUndone;
        }
        mAside.clear();
    }

    // Starts true, so a swap that fails at its very first rename, with nothing to put back, counts
    // as undone.
    bool mUndone = true;

    QList<SwapFile> mFiles;
    // Positions in mFiles in the order of the renames; undo() walks both lists backwards.
    QList<qsizetype> mAside;
    QList<qsizetype> mIn;
};

// The progress window of a copy: the caller's, an own one for a large
// table, or none.
class CopyProgress {
public:
    // The limit itself shows nothing: with ownProgressAbove at 1000, a table of 1000 records has
    // no window and one of 1001 opens its own. A caller's window is updated at any size but
    // neither started nor finished here.
    CopyProgress(const MigrationRequest &request, quint32 records)
        : mShown(request.callerProgress || records > request.ownProgressAbove),
          mOwn(!request.callerProgress && records > request.ownProgressAbove)
    {
        if (mOwn)
            UserInterface::current().progressStart(QStringLiteral("Datenbank überprüfen"), request.progressMessage,
                                                   false);
        if (mShown)
            UserInterface::current().progressUpdate(0, request.progressMessage);
    }
    ~CopyProgress()
    {
        if (mOwn)
            UserInterface::current().progressFinish();
    }
    std::function<void(int)> callback() const
    {
        // An empty function makes COPYDB skip its progress reports.
        if (!mShown)
            return {};
        return [](int percent) { UserInterface::current().progressUpdate(percent); };
    }

private:
    bool mShown;
    bool mOwn;
};

} // namespace

void setMigrationFaultHook(MigrationFaultHook hook)
{
    gFaultHook = std::move(hook);
}


// Copies the records that GOTOP and SKIP reach, appending each to the target. Fields without a
// partner are left out, and new target fields keep what APPEND gave them. On failure the records
// already appended stay in the target, so the caller has to discard it.
dbf::Result<quint32> COPYDB(dbf::DBSERVER &source, dbf::DBSERVER &target, const std::function<void(int)> &progress)
{
    // Field pairs (source position, target position) of equal name and type.
    QList<std::pair<int, int>> pairs;
    const dbf::Structure from = source.DBSTRUCT();
    const dbf::Structure to = target.DBSTRUCT();
    for (qsizetype i = 0; i < from.size(); ++i) {
        for (qsizetype j = 0; j < to.size(); ++j) {
            // Names must match exactly, and the first target field of that name decides. A source
            // field 2 whose namesake is target field 5 gives the pair (2, 5) if the types agree;
            // with another type the field is not copied. Positions count from 1 for FIELDGET and
            // FIELDPUT.
            if (to[j].name == from[i].name) {
                if (to[j].type == from[i].type)
                    pairs.append({int(i) + 1, int(j) + 1});
                break;
            }
        }
    }

    source.SUSPENDNOTIFICATION();
    target.SUSPENDNOTIFICATION();
    // Each return below must pass through this, directly or by way of failure(), or both tables
    // would keep their notifications suspended.
    auto resume = [&] {
        source.RESETNOTIFICATION();
        target.RESETNOTIFICATION();
    };

    const quint32 total = source.RECCOUNT();
    quint32 copied = 0;
    auto failure = [&](const dbf::Error &cause) -> dbf::Result<quint32> {
        resume();
        return cause;
    };
    // A false result without an error is no failure; ISEOF then decides whether there is anything
    // to copy.
    if (!source.GOTOP() && source.lastError())
        return failure(*source.lastError());
    while (!source.ISEOF()) {
        if (!target.APPEND())
            return failure(target.lastError().value_or(dbf::makeError(
                dbf::ErrorKind::Io, QStringLiteral("APPEND"), target.fileName(),
                QStringLiteral("An die Datei %1 kann nicht angefügt werden.").arg(target.fileName()))));
        for (const auto &[s, t] : pairs) {
            const QVariant value = source.FIELDGET(s);
            if (source.lastError())
                return failure(*source.lastError());
            target.FIELDPUT(t, value);
            // A value that does not fit ends the whole copy instead of being dropped. The error
            // keeps its other details, but its message now names the field and the record.
            if (target.lastError()) {
                dbf::Error error = *target.lastError();
                error.message = QStringLiteral("Der Wert des Feldes %1 im Datensatz %2 passt nicht in das neue Feld.")
                                    .arg(source.FIELDNAME(s))
                                    .arg(source.RECNO());
                return failure(error);
            }
        }
        ++copied;
        // Strikes after the first record, so that the caller has a partly filled target to clear
        // away.
        if (copied == 1 && injectedFault(MigrationStep::CopyRecords))
            return failure(dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COPYDB"), target.fileName(),
                                          QStringLiteral("Schreibfehler in der Datei %1.").arg(target.fileName())));
        if (!source.SKIP() && source.lastError())
            return failure(*source.lastError());
        // Testing total avoids a division by zero, and double keeps the product from overflowing
        // 32 bits in a very large table. 50 of 200 records give 25.
        if (progress && total > 0)
            progress(int(double(copied) * 100.0 / double(total)));
    }
    if (!target.COMMIT())
        return failure(target.lastError().value_or(dbf::makeError(
            dbf::ErrorKind::Io, QStringLiteral("COMMIT"), target.fileName(),
            QStringLiteral("Schreibfehler in der Datei %1.").arg(target.fileName()))));
    resume();
    return copied;
}

MigrationResult CHANGEDBSTRUCTURE(const MigrationRequest &request)
{
    MigrationResult result;
    const QString &tablePath = request.tablePath;
    // Only fills in the result; removing temporaries and undoing a swap is left to the place that
    // fails.
    auto fail = [&](const QString &reason, const std::optional<dbf::Error> &error) {
        result.outcome = MigrationResult::Outcome::Failed;
        result.message = failedText(tablePath, reason);
        result.error = error;
        return result;
    };

    // The exclusive open keeps every other workstation out until the swap
    // is done; a table somebody has open is not touched at all.
    dbf::DBSERVER old(tablePath, false, false);
    if (!old.USED()) {
        const dbf::Error error = *old.lastError();
        // Kept apart from other failures because the user can simply try again once the table is
        // free.
        if (error.kind == dbf::ErrorKind::InUse || error.kind == dbf::ErrorKind::Locked) {
            result.outcome = MigrationResult::Outcome::InUse;
            result.message = inUseText(tablePath);
            result.error = error;
            return result;
        }
        return fail(error.message, error);
    }
    // Without an order the copy follows the records' own sequence, not that of an index.
    old.setOrder(nullptr);

    // The new files are temporaries of one claimed set until the swap: a
    // killed migration leaves them to the next database check.
    std::unique_ptr<dbf::TemporarySet> temporaries = dbf::TemporarySet::claim(tablePath);
    if (!temporaries)
        return fail(QStringLiteral("Im Datenverzeichnis kann keine Datei angelegt werden."), std::nullopt);
    const QString tempBase = temporaries->base();
    const QString tempTable = tempBase + QStringLiteral(".dbf");
    const QString tempIndex = indexService()->indexFileFor(tempTable);
    // Usable at any stage, since files not yet created are skipped. After a complete undo the new
    // files bear these names again and go the same way.
    auto removeTemporaries = [&] {
        removeIfPresent(tempTable);
        removeIfPresent(tempBase + QStringLiteral(".fpt"));
        removeIfPresent(tempIndex);
    };
    const QString notCreated = QStringLiteral("Datei konnte nicht angelegt werden: ") + kCrLf + tempTable;

    if (injectedFault(MigrationStep::CreateTable)) {
        removeTemporaries();
        return fail(notCreated, std::nullopt);
    }
    if (dbf::Status status = dbf::TableFile::create(tempTable, request.target); status.failed()) {
        removeTemporaries();
        return fail(notCreated, status.error());
    }

    quint32 copied = 0;
    {
        dbf::DBSERVER fresh(tempTable, false, false);
        if (!fresh.USED()) {
            const dbf::Error error = *fresh.lastError();
            removeTemporaries();
            return fail(notCreated, error);
        }
        const quint32 visible = old.visibleCount();
        // Run as a lambda so that the progress object is destroyed, and its own window closed,
        // before a copy failure is handled.
        dbf::Result<quint32> copy = [&] {
            CopyProgress progress(request, old.RECCOUNT());
            return COPYDB(old, fresh, progress.callback());
        }();
        if (!copy) {
            fresh.CLOSE();
            removeTemporaries();
            return fail(copy.error().message, copy.error());
        }
        copied = *copy;
        const quint32 written = fresh.RECCOUNT();
        const bool closed = fresh.CLOSE();
        // The records counted beforehand, those copied and those in the new file must agree: with
        // 120 visible and 119 written the old table stays. A failed close also rejects the copy,
        // as its data may not have reached the file.
        if (!closed || written != visible || copied != visible || injectedFault(MigrationStep::VerifyCount)) {
            removeTemporaries();
            return fail(QStringLiteral("Die neue Datei enthält %1 statt %2 Datensätze.").arg(written).arg(visible),
                        std::nullopt);
        }
    }

    std::optional<QString> freshIndex;
    // Without tags freshIndex stays empty, and the swap then removes an old index without putting
    // a new one in its place.
    if (!request.tags.isEmpty()) {
        dbf::Status status = injectedFault(MigrationStep::BuildIndex)
            ? dbf::Status(dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("INDEX"), tempIndex,
                                         QStringLiteral("Der Index kann nicht angelegt werden.")))
            : indexService()->build(tempTable, request.tags, {});
        if (status.failed()) {
            removeTemporaries();
            return fail(QStringLiteral("Der Index der neuen Datei konnte nicht angelegt werden: ") + status.error().message,
                        status.error());
        }
        freshIndex = pathresolver::findExisting(tempIndex);
    }

    const QString base = baseWithoutExtension(tablePath);
    const std::optional<QString> oldMemo = sibling(tablePath, QStringLiteral(".fpt"));
    const QString liveIndex = indexService()->indexFileFor(tablePath);
    const std::optional<QString> oldIndex = pathresolver::findExisting(liveIndex);
    // The table has to come first, as FileSwap expects. An existing memo or index keeps its
    // spelling as the live name, so a new memo replaces "KUNDEN.FPT" under that very name.
    QList<SwapFile> files{
        SwapFile{tablePath, tablePath, tempTable},
        SwapFile{oldMemo.value_or(base + QStringLiteral(".fpt")), oldMemo,
                 pathresolver::findExisting(tempBase + QStringLiteral(".fpt"))},
        SwapFile{oldIndex.value_or(liveIndex), oldIndex, freshIndex},
    };
    QList<SwapJournal::Entry> entries;
    // A file with neither an old nor a new version takes no part. Without an old one the entry
    // tells recovery to delete the live file, not to look for a backup.
    for (const SwapFile &f : files)
        if (f.old || f.fresh)
            entries.append(SwapJournal::Entry{f.live, f.old.has_value()});
    // Nobody may open the new table before the whole set is in place.
    dbf::DBSERVER freshHold(tempTable, false, true);
    std::unique_ptr<SwapJournal> journal = SwapJournal::begin(tablePath, tempBase, entries);
    // Nothing has been renamed yet, so dropping the temporaries is enough to leave the table as it
    // was.
    if (!freshHold.USED() || !journal) {
        journal.reset();
        freshHold.CLOSE();
        removeTemporaries();
        return fail(QStringLiteral("Die Dateien können nicht ausgetauscht werden."), freshHold.lastError());
    }
    FileSwap swap(files);
    bool died = false;
    const QString swapFailure = swap.run(died);
    if (died) {
        // The seam's crash: locks go, files and journal stay as they are.
        journal.reset();
        temporaries->abandon();
        result.message = swapFailure;
        return result;
    }
    if (!swapFailure.isEmpty()) {
        // The journal may go only when each rename was taken back. Otherwise it stays, and the
        // reset below releases its lock so that SwapJournal::recover can finish the work from the
        // backups.
        if (swap.undone())
            journal->commit();
        journal.reset();
        freshHold.CLOSE();
        // After an incomplete undo the temporary files are left alone, as the journal still
        // describes this swap.
        if (swap.undone())
            removeTemporaries();
        return fail(swapFailure, std::nullopt);
    }
    // From here the new files count. If the backups went first and the run were cut short after
    // the memo's, recovery would put the old table back beside the new memo. With the journal
    // gone, it merely deletes leftover backups.
    journal->commit();
    freshHold.CLOSE();
    old.CLOSE();
    swap.dropBackups();

    result.outcome = MigrationResult::Outcome::Migrated;
    result.records = copied;
    return result;
}

} // namespace dbcheck
