/*
 * Reads pupils from the export archive on a chosen medium into the data folder. EINLESENSTART2
 * unpacks the wanted members into the import folder, copies the two tables to a staging area,
 * reduces the pupil table there to the selected records and asks the user. Only after a Yes does
 * it take a LiveHold and let the staging swap the tables in, followed by the closing checks. The
 * order matters: selection deletes and packs records, so it must work on the staged copy.
 */
#include "base/globalstore.h"
#include "base/installation.h"
#include "data/serverclasses.h"
#include "platform/system/drives.h"
#include "maintenance/services/archiveops.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "platform/zip/ziparchive.h"
#include "transfer/importstaging.h"
#include "transfer/recordsimport.h"
#include "transfer/selectionrules.h"
#include "transfer/transferdisplays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// All four must be present after unpacking, but only the two .dbf files go on to the staging area.
const QStringList kMembers = {QStringLiteral("QVTRANS.dbf"), QStringLiteral("QVTRANS.cdx"),
                              QStringLiteral("Klassen.dbf"), QStringLiteral("Klassen.cdx")};
// No table of a school comes near this; a member declaring more is refused.
constexpr qint64 kMaxMemberBytes = qint64(256) << 20;

QString perMachineOr(const QString &folder)
{
    return folder.isEmpty() ? globalText(QStringLiteral("CINIPFAD")) : folder;
}

// Accepts the wanted names at the top level of the archive only, in any letter case: "qvtrans.DBF"
// passes, "sub/QVTRANS.dbf" does not. It serves both the size check and the unpacking, so the two
// agree on which entries count.
bool isWantedMember(const QString &entry)
{
    if (entry.contains(QLatin1Char('/')))
        return false;
    for (const QString &member : kMembers)
        if (entry.compare(member, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString importFolder(const QString &perMachineFolder)
{
    return pathresolver::resolve(QDir(perMachineOr(perMachineFolder)).filePath(QStringLiteral("Import")));
}

bool KILLIMPORTDATEIEN(const QString &perMachineFolder)
{
    QDir import(importFolder(perMachineFolder));
    // A folder that does not exist holds nothing to clear and counts as success.
    if (!import.exists())
        return true;
    // Hidden and system files are listed explicitly because QDir would otherwise leave them out.
    // Subfolders are not touched.
    for (const QString &file : import.entryList(QDir::Files | QDir::Hidden | QDir::System))
        import.remove(file);
    return true;
}

// Empty folder arguments stand for the current data folder and the per-machine folder. The exits
// differ in kind: a failure sets Failed, while no medium, no archive, no matching pupil or an
// answer other than Yes returns the outcome as it was constructed. Count and class list are filled
// only on success.
ImportOutcome EINLESENSTART2(bool deleteExisting, const QString &dataFolderIn, const QString &perMachineFolderIn)
{
    const QString dataFolder = dataFolderIn.isEmpty() ? data::currentDataFolder() : dataFolderIn;
    const QString perMachine = perMachineOr(perMachineFolderIn);
    UserInterface &ui = UserInterface::current();
    ImportOutcome outcome;
    // For failures that have not been reported yet: shows the reason with the note that no data
    // were read. Exits that have shown their own message set Failed directly, so the user does not
    // get a second one.
    auto failed = [&](const QString &reason) {
        ui.information(QStringLiteral("Hinweis"), reason + kCrLf + kCrLf + QStringLiteral("Es wurden keine Daten eingelesen!"));
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    };

    TransferDisplays::current().showHint(
        pathresolver::resolve(QDir(perMachine).filePath(QStringLiteral("Hinweis_DatenEinlesen.rtf"))));
    const QString import = importFolder(perMachine);
    // mkpath also succeeds when the folder already exists, so a repeated import passes here.
    if (!QDir().mkpath(import))
        return failed(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(import));

    const QString medium = domain::GETKOPIERZIEL();
    // Without a target medium the import ends with no message.
    if (medium.isEmpty())
        return outcome;
    const std::optional<QString> archive = pathresolver::findExisting(
        QDir(medium).filePath(QStringLiteral("QV-Export/QVZa_RI/QVExport_QVZa_RI.zip")));
    if (!archive) {
        ui.warning(QStringLiteral("Bitte beachten!"), QStringLiteral("Die einzulesende Datei wurde nicht gefunden werden!")
                                                          + kCrLf + kCrLf
                                                          + QStringLiteral("Einlesen der Daten nicht möglich."));
        return outcome;
    }
    // Checked before the import folder is cleared, so a missing password leaves the files of an
    // earlier import in place.
    if (installation::exportArchivePassword().isEmpty()) {
        ui.warning(QStringLiteral("Hinweis"), maintenance::missingExportPasswordText());
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }

    // Members of an earlier import must not pass for this archive's.
    KILLIMPORTDATEIEN(perMachine);
    QList<ziparchive::Entry> entries;
    const ziparchive::Result listed = ziparchive::listEntries(*archive, entries);
    if (!listed.ok)
        return failed(QStringLiteral("Die Datei %1 ist beschädigt oder enthält unzulässige Einträge.")
                          .arg(QFileInfo(*archive).fileName()));
    // Uses the sizes listed in the archive, before anything is unpacked. The limit is 256 *
    // 1048576 = 268435456 bytes; a member of exactly that size still passes. Other entries are not
    // measured, since the same name test keeps them out of the unpacking.
    for (const ziparchive::Entry &entry : std::as_const(entries))
        if (isWantedMember(entry.name) && entry.size > kMaxMemberBytes)
            return failed(QStringLiteral("Die Datei %1 im Archiv ist zu groß.").arg(ziparchive::shownEntryName(entry.name)));
    if (!maintenance::UNZIPPENEXPORT(*archive, import, QString(), QStringLiteral("Die Daten werden entpackt."),
                                     isWantedMember)) {
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }

    // The loop does not stop at the first gap: with two members missing the user sees two
    // warnings, each naming a file, and then the message that ends the import.
    int present = 0;
    for (const QString &member : kMembers) {
        if (pathresolver::findExisting(QDir(import).filePath(member)))
            ++present;
        else
            ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Datei ") + member.toUpper() + QStringLiteral(" fehlt!"));
    }
    if (present < kMembers.size()) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Es konnten nicht alle Dateien übernommen werden.") + kCrLf
                                                  + QStringLiteral("Übernahme muss abgebrochen werden!"));
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }

    ImportStaging staging(dataFolder);
    if (!staging.isValid())
        return failed(staging.failureText());
    // From here on the work is done on copies; the files in the import folder are only read.
    for (const QString &member : {QStringLiteral("QVTRANS.dbf"), QStringLiteral("Klassen.dbf")}) {
        const std::optional<QString> from = pathresolver::findExisting(QDir(import).filePath(member));
        if (!from || importFault(ImportStep::Copy, 0) || !domain::SHCOPY2(*from, staging.filePath(member)).ok)
            return failed(QStringLiteral("Die Datei %1 kann nicht kopiert werden.").arg(member.toUpper()));
    }

    // --- selection on the staged copy of QVTRANS
    QString reason;
    if (!staging.openSource(QStringLiteral("Klassen.dbf"), {"ID_KLASSE", "STUFE", "ART", "KLASSE", "KL_LEHRER1"}, &reason))
        return failed(reason);
    // The list includes every field that the selection loop below reads or writes, so a change to
    // that loop must be matched here.
    if (!staging.openSource(QStringLiteral("QVTRANS.dbf"),
                            {"DATEI", "SCHULART", "KL_NR", "WAHL_PR", "GMS_ELT_N", "KLASSE", "MERKER"}, &reason))
        return failed(reason);
    {
        // Opened for sole use, which packing the table requires. The enclosing block ends the
        // server's life before summarise turns to the same file.
        dbf::DBSERVER trans(staging.filePath(QStringLiteral("QVTRANS.dbf")), false);
        if (!trans.USED())
            return failed(trans.lastError() ? trans.lastError()->message : QStringLiteral("QVTRANS.DBF"));
        for (bool moved = trans.GOTOP(); moved && !trans.ISEOF(); moved = trans.SKIP(1)) {
            PupilFacts facts;
            facts.schoolType = trans.FIELDGET(QStringLiteral("SCHULART")).toString();
            facts.level = int(trans.FIELDGET(QStringLiteral("KL_NR")).toLongLong());
            facts.examWish = int(trans.FIELDGET(QStringLiteral("WAHL_PR")).toLongLong());
            facts.gmsElt = int(trans.FIELDGET(QStringLiteral("GMS_ELT_N")).toLongLong());
            // A record needs both conditions: DATEI "2" with surrounding blanks ignored, and facts
            // that pass selectedForArchiveImport. A record with DATEI "1" is deleted whatever its
            // other values are.
            const bool chosen = trans.FIELDGET(QStringLiteral("DATEI")).toString().trimmed() == QLatin1String("2")
                && selectedForArchiveImport(facts);
            // A refused mark or delete stops the selection below (lastError).
            if (chosen)
                trans.FIELDPUT(QStringLiteral("MERKER"), QStringLiteral("X"));
            else if (!trans.DELETE())
                break;
        }
        // The order counts: an error from the loop is caught first, so a half-finished selection
        // is never packed. PACK then removes the deleted records for good, and CLOSE must succeed
        // before the file is used further.
        if (trans.lastError() || !trans.PACK() || !trans.CLOSE() || importFault(ImportStep::Selection, 0))
            return failed(QStringLiteral("Die Schülerdaten können nicht ausgewählt werden."));
    }
    const std::optional<StagedSummary> summary = staging.summarise(QStringLiteral("QVTRANS.dbf"), false, &reason);
    if (!summary)
        return failed(reason);
    // An empty selection is a normal result, not a failure, so the user gets a notice and the kind
    // stays untouched.
    if (summary->count == 0) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es befinden sich keine Hauptschul-Prüflinge der "
                                                                 "Klassenstufe 9 oder 10 auf dem Speichermedium."));
        return outcome;
    }
    const QString question = QStringLiteral("Es befinden sich ") + QString::number(summary->count)
        + QStringLiteral(" Schüler aus") + kCrLf + QStringLiteral("der Klasse / den Klassen ") + summary->classList
        + kCrLf + QStringLiteral("auf dem Speichermedium.") + kCrLf + kCrLf
        + QStringLiteral("Sollen diese Schüler eingelesen werden?");
    // Any answer but Yes leaves here, before the hold is taken and before the swap.
    if (ui.question(QStringLiteral("Abfrage"), question, UserInterface::Answer::No) != UserInterface::Answer::Yes)
        return outcome;

    // Taken only after the answer, so the data folder is not held while the question is open. It
    // lives to the end of the function and thus covers the swap and the closing checks; being
    // declared after staging, it is released first.
    LiveHold hold(dataFolder);
    if (!hold.ok()) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Einlesen im Moment nicht möglich!") + kCrLf + hold.reason());
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }
    QString swapError;
    // The flag is passed inverted: deleteExisting true arrives as false. The count from the
    // summary goes along as the number of pupils the user has just agreed to.
    const SwapOutcome swapped = staging.stageAndSwapIn(QStringLiteral("QVTRANS.dbf"), !deleteExisting,
                                                       /*pruneClasses*/ false, summary->count, hold, &swapError);
    // Died ends without a message, unlike the other unsuccessful results, which show swapError
    // through failed().
    if (swapped == SwapOutcome::Died) {
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }
    if (swapped != SwapOutcome::Done)
        return failed(swapError);

    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es wurden %1 Schüler eingelesen!").arg(summary->count));
    // Runs after the swap, so the checks see the imported tables. The resolved dataFolder is
    // passed, not the argument, which may be empty.
    runClosingChecks(dataFolder);
    outcome.kind = ImportOutcome::Kind::Imported;
    outcome.count = int(summary->count);
    outcome.classList = summary->classList;
    return outcome;
}

} // namespace transfer
