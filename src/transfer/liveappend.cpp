/*
 * Changes a live table as one journalled unit: it enlists the table, marks the old records deleted
 * if asked, appends and fills the new ones, flushes the table and then commits the journal. Once
 * the table is enlisted, a failing step leaves through the undo lambda, which rolls back and
 * returns the reason. An empty optional means success.
 */
#include "transfer/liveappend.h"

#include "platform/dbf/changejournal.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"

namespace transfer {

namespace {

// A function-local static, so the hook exists on first use; the returned reference lets the setter
// assign to it.
std::function<bool(int)> &faultHook()
{
    static std::function<bool(int)> hook;
    return hook;
}

QString engineError(const dbf::DBSERVER &server, const QString &fallback)
{
    return server.lastError() ? server.lastError()->message : fallback;
}

} // namespace

void setLiveAppendFaultHook(std::function<bool(int n)> hook)
{
    faultHook() = std::move(hook);
}

QString nothingToReplaceWithText()
{
    return QStringLiteral("Die Datei enthält keinen Prüfling. Die vorhandenen Daten wurden nicht gelöscht.");
}

std::optional<QString> appendWholeOrNothing(dbf::DBSERVER &target, const LiveAppend &append)
{
    if (!target.USED())
        return QStringLiteral("Die Datei kann nicht geöffnet werden.");
    if (append.replace && append.count == 0)
        return nothingToReplaceWithText();
    dbf::ChangeJournal change;
    if (!change.enlist(target))
        return engineError(target, QStringLiteral("Die Datei kann nicht geändert werden."));
    UserInterface &ui = UserInterface::current();
    const bool progress = !append.progressCaption.isEmpty();
    // If the rollback fails too, the first reason is kept and a second line is added to it.
    auto undo = [&](QString reason) -> std::optional<QString> {
        if (progress)
            ui.progressFinish();
        if (!change.rollBack())
            reason += QStringLiteral("\r\nDie angefangene Änderung wird zurückgenommen, sobald die Datei wieder "
                                     "benutzt werden kann.");
        return reason;
    };
    // No message loop runs meanwhile: the window on this table waits.
    if (append.replace) {
        // GOTO reaches every record whatever filter or order the caller has set.
        const quint32 count = target.RECCOUNT();
        // Marking a record deleted keeps its number, so 1 to count stays valid throughout the
        // loop.
        for (quint32 recno = 1; recno <= count; ++recno) {
            if (!target.GOTO(recno))
                return undo(engineError(target, QStringLiteral("Die vorhandenen Daten können nicht gelöscht werden.")));
            if (!target.DELETED() && !target.DELETE())
                return undo(engineError(target, QStringLiteral("Die vorhandenen Daten können nicht gelöscht werden.")));
        }
    }
    if (progress)
        ui.progressStart(append.progressCaption, QString(), false);
    for (int i = 0; i < append.count; ++i) {
        if (!target.APPEND())
            return undo(engineError(target, QStringLiteral("Ein Datensatz kann nicht angefügt werden.")));
        if (std::optional<QString> reason = append.fill(i))
            return undo(*reason);
        // Catches an engine error that the fill step left behind without reporting it.
        if (target.lastError())
            return undo(target.lastError()->message);
        if (faultHook() && faultHook()(i + 1))
            return undo(QStringLiteral("Das Einlesen wurde unterbrochen."));
        // Widened before multiplying, as 30000000 * 100 does not fit a 32-bit int. With 8 records
        // the first step shows 100 / 8 = 12, the last 100.
        if (progress)
            ui.progressUpdate(int(qint64(i + 1) * 100 / append.count));
    }
    // Flushed before the journal commit, so a write error here can still be rolled back.
    if (!target.COMMIT())
        return undo(engineError(target, QStringLiteral("Die Datei kann nicht geschrieben werden.")));
    if (!change.commit())
        return undo(change.error() ? change.error()->message : QStringLiteral("Die Datei kann nicht geschrieben werden."));
    if (progress)
        ui.progressFinish();
    return std::nullopt;
}

} // namespace transfer
