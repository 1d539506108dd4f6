/*
 * Carries out the print button for one tab page: it asks for an entry, looks it up in the print
 * table, commits the window's record and, where the page calls for it, recalculates all
 * candidates. Only then is the entry sent on, either as an exam form to the window or as a
 * printout through runPrintout. The commit has to come first, because the recalculation and the
 * lists read the file through other cursors. PrintCommandOutcome records how far the command got.
 */
#include "print/windows/printcommand.h"

#include "base/globalstore.h"
#include "data/classlist.h"
#include "domain/candidatefile.h"
#include "domain/inifilevalues.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"
#include "print/formcommands.h"
#include "print/windows/dlgdrucken.h"
#include "print/windows/formcommand.h"

namespace print {

namespace {

std::function<std::optional<int>(int)> &selectionHook()
{
    static std::function<std::optional<int>(int)> hook;
    return hook;
}

std::optional<int> askSelection(QWidget *owner, int page)
{
    if (selectionHook())
        return selectionHook()(page);
    DLGDRUCKEN dialog(owner, page);
    if (dialog.exec() != DLGDRUCKEN::kOk)
        return std::nullopt;
    return dialog.DRUCKAUSWAHL();
}

} // namespace

// Every candidate on a cursor of its own, so the window's server keeps its
// record and its notifications.
bool recalculateEveryCandidate(const QString &file)
{
    UserInterface &ui = UserInterface::current();
    dbf::DBSERVER cursor(file, true);
    if (!cursor.USED())
        return false;
    // At least 1, so an empty file cannot cause a division by zero in the percentage. With 7
    // candidates, number 3 gives 42.857, shown as 42.
    const quint32 count = std::max<quint32>(1, cursor.visibleCount());
    ui.progressStart(QStringLiteral("Notenberechnung"), QStringLiteral("Prüfling Nr. 1"), false);
    const domain::IniFileValues settings = domain::dataFolderSettings();
    const bool ok = domain::recalculateAll(cursor, settings, true, [&](int number) {
        ui.progressUpdate(static_cast<int>(100.0 * number / count), QStringLiteral("Prüfling Nr. %1").arg(number));
    });
    ui.progressFinish();
    // CLOSE stands first so that the cursor is closed even when the recalculation failed.
    return cursor.CLOSE() && ok;
}

void setPrintSelectionHook(std::function<std::optional<int>(int)> hook)
{
    selectionHook() = std::move(hook);
}

PrintCommandOutcome PSHDRUCKEN(QWidget *owner, dbf::DBSERVER &server, int page, const FormSender &formSender)
{
    PrintCommandOutcome outcome;
    // A position of 0, meaning no current entry, is treated like a cancel, as is a position the
    // table does not know. Both return the outcome with cancelled still true.
    const auto chosen = askSelection(owner, page);
    if (!chosen || *chosen < 1)
        return outcome;
    const auto entry = printEntry(page, *chosen);
    if (!entry)
        return outcome;
    outcome.cancelled = false;
    outcome.entry = *chosen;

    // The lists are printed from the file.
    if (server.USED() && !server.COMMIT()) {
        reportRefusedWrite(lastWriteError(server), QStringLiteral("Es wird nichts gedruckt."));
        outcome.cancelled = true;
        return outcome;
    }
    if (recalculatesBefore(page) && server.USED()) {
        const quint32 recno = server.RECNO();
        // Notifications stay suspended until the server is back on its record, so the reload
        // happens inside the same quiet span as the recalculation.
        server.SUSPENDNOTIFICATION();
        outcome.recalculated = recalculateEveryCandidate(server.fileName());
        // The window's record buffer reloads what the recalculation wrote.
        if (recno > 0 && !server.ISEOF()) {
            // A programmatic move: the mark fields must not check and report.
            const MarkChecksOff reloading;
            server.GOTO(recno);
        }
        server.RESETNOTIFICATION();
    }
    // This test follows the commit and recalculation, so exam forms get them as well. The
    // outcome's run stays empty for a form.
    if (formCommandNamed(entry->method, entry->argument)) {
        // The exam forms are methods of the candidate window.
        outcome.formSent = true;
        if (formSender)
            formSender(entry->method, entry->argument);
        else
            formCommand(owner, entry->method, entry->argument);
        return outcome;
    }
    if (entry->rankWarning)
        UserInterface::current().warning(QString::fromUtf8(kRankWarningTitle), QString::fromUtf8(kRankWarningText));
    outcome.run = runPrintout(*entry);
    return outcome;
}

} // namespace print
