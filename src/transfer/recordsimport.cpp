/*
 * Brings the pupils who sit the examination from another program's tables into the candidates
 * file. EINLESENSTART1 drives the run: HOLEQVDATENPFAD finds the source folder, copyRecordsTables
 * copies its tables into a staging folder, and a predicate built from the staged class table picks
 * the pupils. Work tables are built from that choice and summarised for the user's question. Only
 * after a Yes are the live files held and swapped, so the steps before it work on copies. The
 * staging object carries the tables from step to step, and the outcome object tells the caller how
 * the run ended.
 */
#include "transfer/recordsimport.h"

#include "base/foldermodel.h"
#include "base/globalstore.h"
#include "data/classlist.h"
#include "data/barcodecounter.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "domain/classlookups.h"
#include "platform/system/drives.h"
#include "domain/startuprepairs.h"
#include "domain/today.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/memofile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"
#include "transfer/appenddb.h"
#include "transfer/completeness.h"
#include "transfer/importstaging.h"
#include "transfer/selectionrules.h"
#include "transfer/transferdisplays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Makes a folder ready for a file name to be appended: " D:/daten " becomes "D:/daten/". A folder
// that already ends in either kind of slash keeps it, and an empty one stays empty, so that it
// does not turn into the root folder "/".
QString withSeparator(QString folder)
{
    folder = folder.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// The candidates table stands for the whole data set here; the other tables are looked for only in
// the copy step. An empty folder is refused first, because the bare file name would otherwise be
// looked up without any folder.
bool holdsRecordsData(const QString &folder)
{
    return !folder.isEmpty() && pathresolver::findExisting(withSeparator(folder) + QStringLiteral("Bestand.Dbf"));
}

} // namespace

QString noDataFoundText(const QString &folder)
{
    return QStringLiteral("Im angegebenen Verzeichnis ") + kCrLf + folder + kCrLf
        + QStringLiteral("wurden keine QV-Daten gefunden!") + kCrLf
        + QStringLiteral("Eventuell sind die Daten noch verschlüsselt!") + kCrLf
        + QStringLiteral("VENDRANO über Updateausstieg beenden") + kCrLf + QStringLiteral("oder gleichzeitig öffnen!");
}

QString noPathFoundText()
{
    return QStringLiteral("Es wurden KEINE VENDRANO-Daten gefunden.") + kCrLf
        + QStringLiteral("Bitte geben Sie in der folgenden Abfrage") + kCrLf
        + QStringLiteral("den genauen Pfad zum Datenverzeichnis an!");
}

QString notAllFilesReadText()
{
    return QStringLiteral("Es konnten nicht alle Dateien gelesen werden.") + kCrLf
        + QStringLiteral("Übernahme muss abgebrochen werden!") + kCrLf + kCrLf
        + QStringLiteral("Stellen Sie sicher, dass keinerlei Zugriff auf") + kCrLf
        + QStringLiteral("VENDRANO erfolgt, während die Daten übernommen werden sollen!");
}

namespace {

// The files of the copy step in their order; false: may be missing.
struct SourceFile {
    // Also the name of the staged copy, so later steps can open the table under this spelling
    // however the source spells it.
    const char *name;
    bool required;
};
// Only the memo file of the candidates table may be missing. The index files are required in the
// source although EINLESENSTART1 drops their staged copies before it reads the tables.
const SourceFile kSourceFiles[] = {
    {"BESTAND.dbf", true}, {"BESTAND.cdx", true}, {"Klassen.dbf", true}, {"Klassen.cdx", true},
    {"BESTAND.fpt", false}, {"Adressen.dbf", true}, {"Adressen.cdx", true},
};

// EINLESEN2: the records program's tables into the staging folder. The
// path of the records program's folder goes to *source.
bool copyRecordsTables(const QString &staging, QString *source)
{
    UserInterface &ui = UserInterface::current();
    // Empty both when no folder is known and when the user gave up choosing one, so in either case
    // the folder chooser is offered once more below before the copy step ends.
    QString path = HOLEQVDATENPFAD();
    if (path.isEmpty()) {
        ui.information(QStringLiteral("Information"), noPathFoundText());
        const QString chosen = TransferDisplays::current().chooseFolder();
        if (chosen.isEmpty()) {
            ui.information(QStringLiteral("Information"), QStringLiteral("Abbruch wegen fehlender Pfadangabe!"));
            return false;
        }
        // A folder chosen here has not passed through HOLEQVDATENPFAD, so it needs the same check
        // and the same closing separator before file names are appended to it.
        if (!holdsRecordsData(chosen)) {
            ui.information(QStringLiteral("Information"), noDataFoundText(chosen));
            return false;
        }
        path = withSeparator(chosen);
    }

    ui.busyStart(QStringLiteral("Einlesen"), QStringLiteral("Datenbanken werden gesucht..."));
    int copied = 0;
    for (const SourceFile &file : kSourceFiles) {
        const QString name = QString::fromLatin1(file.name);
        const std::optional<QString> found = pathresolver::findExisting(path + name);
        if (!found) {
            // A missing optional file is passed over in silence. A missing required file ends the
            // step at once, with the busy display closed before the warning names the file.
            if (!file.required)
                continue;
            ui.busyFinish();
            ui.warning(QStringLiteral("Info"), QStringLiteral("Datei ") + name.toUpper() + QStringLiteral(" fehlt!"));
            return false;
        }
        // Copied under the name the import uses, whatever its letter case there.
        if (!importFault(ImportStep::Copy, copied + 1)
            && domain::SHCOPY2(*found, QDir(staging).filePath(name)).ok)
            ++copied;
    }
    if (copied < 6 || importFault(ImportStep::Copy, 0)) {
        ui.busyFinish();
        ui.warning(QStringLiteral("Attention"), notAllFilesReadText());
        return false;
    }
    *source = path;
    ui.busyFinish();
    return true;
}

// The work table BestandX (and xyz): names keep the 30 characters of the
// candidates file on their way through.
dbf::Structure bestandXStructure()
{
    // Each row gives name, type, width and decimals. The birthday has two columns, GEBURTSTAG as
    // text of 10 characters and GEB_DATUM as a date of 8.
    return {
        {QStringLiteral("KLASSE"), 'C', 14, 0},     {QStringLiteral("KL_NR"), 'N', 2, 0},
        {QStringLiteral("ESTAT_ID"), 'N', 16, 0},   {QStringLiteral("BARCODE"), 'C', 8, 0},
        {QStringLiteral("SCHULART"), 'C', 1, 0},    {QStringLiteral("ZUNAME_S"), 'C', 30, 0},
        {QStringLiteral("VORNAME_S"), 'C', 30, 0},  {QStringLiteral("VORNAMEN_S"), 'C', 240, 0},
        {QStringLiteral("NAME"), 'C', 40, 0},       {QStringLiteral("GESCHLECHT"), 'C', 1, 0},
        {QStringLiteral("GEBURTSTAG"), 'C', 10, 0}, {QStringLiteral("GEBURTSORT"), 'C', 30, 0},
        {QStringLiteral("BEKENNTNIS"), 'C', 5, 0},  {QStringLiteral("SEX"), 'N', 1, 0},
        {QStringLiteral("GEB_DATUM"), 'D', 8, 0},   {QStringLiteral("ID_KLASSE"), 'N', 8, 0},
        {QStringLiteral("WAHLFACH"), 'C', 3, 0},    {QStringLiteral("RELUNTER"), 'C', 8, 0},
        {QStringLiteral("KONFESS_ID"), 'N', 8, 0},  {QStringLiteral("RELUNT_ID"), 'N', 8, 0},
        {QStringLiteral("FR_SPR1_ID"), 'N', 8, 0},  {QStringLiteral("SPRACHE1"), 'C', 20, 0},
        {QStringLiteral("FR_SPR2_ID"), 'N', 8, 0},  {QStringLiteral("SPRACHE2"), 'C', 20, 0},
        {QStringLiteral("PROFIL_ID"), 'N', 8, 0},   {QStringLiteral("PROFGMSID"), 'N', 10, 0},
        {QStringLiteral("KL_LEHRER"), 'C', 30, 0},  {QStringLiteral("NIVEAU"), 'C', 1, 0},
        {QStringLiteral("DATEI"), 'C', 1, 0},       {QStringLiteral("ADRESSE_ID"), 'N', 16, 0},
        {QStringLiteral("EMAIL_S"), 'C', 100, 0},
    };
}

// Content that cannot be read as a number gives 0. The ID_KLASSE values of 8 digits, at most
// 99999999, fit an int.
int intValue(const dbf::DBSERVER &server, const QString &field)
{
    return int(server.FIELDGET(field).toLongLong());
}

} // namespace

QString sharedIniFolder()
{
    return pathresolver::resolve(commonDataFolder() + QStringLiteral("/Ostwerk/QV/001/"));
}

QString HOLEQVDATENPFAD()
{
    QString found;
    if (const std::optional<QString> ini = pathresolver::findExisting(sharedIniFolder() + QStringLiteral("QVGlobal.INI"))) {
        // The INI entry may be missing, out of date or a bare separator. Such a path is cleared
        // before the dialog sees it, so the user is offered either a folder that holds the
        // candidates table or none.
        found = withSeparator(INIFILE(*ini).GETSTRING(QStringLiteral("Pfad"), QStringLiteral("LetzterPfad")));
        if (found == QLatin1String("/") || found == QLatin1String("\\") || !holdsRecordsData(found))
            found.clear();
    }
    // Only the answer 2 leads on to the folder chooser. With another answer the remembered folder
    // is returned as it is, which may be empty.
    if (TransferDisplays::current().choosePathSource(found) != 2)
        return found;
    const QString chosen = TransferDisplays::current().chooseFolder();
    if (chosen.isEmpty()) {
        UserInterface::current().information(QStringLiteral("Information"),
                                             QStringLiteral("Abbruch wegen fehlender Pfadangabe!"));
        return QString();
    }
    if (!holdsRecordsData(chosen)) {
        UserInterface::current().information(QStringLiteral("Information"), noDataFoundText(chosen));
        return QString();
    }
    return withSeparator(chosen);
}

// The outcome starts as Cancelled and keeps that kind when the copy step gives up, when no pupil
// is selected and when the user does not answer Yes. Failed is set where a step breaks down,
// Imported only at the very end, together with the count and the class list.
ImportOutcome EINLESENSTART1(const QString &dataFolderIn, const QString &perMachineFolderIn)
{
    const QString dataFolder = dataFolderIn.isEmpty() ? data::currentDataFolder() : dataFolderIn;
    const QString perMachine = perMachineFolderIn.isEmpty() ? globalText(QStringLiteral("CINIPFAD")) : perMachineFolderIn;
    UserInterface &ui = UserInterface::current();
    ImportOutcome outcome;

    TransferDisplays::current().showHint(pathresolver::resolve(withSeparator(perMachine)
                                                               + QStringLiteral("Hinweis_DatenEinlesen.rtf")));

    // Set up before the source is asked for, so a data folder that cannot take a staging folder
    // ends the run before the user has to choose anything.
    ImportStaging staging(dataFolder);
    if (!staging.isValid()) {
        ui.information(QStringLiteral("Hinweis"), staging.failureText());
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }
    // Filled only when the copy step succeeds. It is shown in the question later and stored in
    // CQVPFAD after the swap.
    QString sourcePath;
    if (!copyRecordsTables(staging.path(), &sourcePath)) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es wurden keine Daten gefunden oder Abbruch durch Anwender!"));
        return outcome;
    }
    // Shared exit for the steps up to and including the swap: it shows the reason, adds that
    // nothing was imported and returns the outcome marked Failed. It must not be used once the
    // swap is done, as its text would then be untrue.
    auto failed = [&](const QString &reason) {
        ui.information(QStringLiteral("Hinweis"), reason + kCrLf + kCrLf + QStringLiteral("Es wurden keine Daten eingelesen!"));
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    };

    // The foreign indexes are not needed: classes and addresses come from one
    // pass over their tables, and the class index is built anew.
    staging.dropIndexFiles({QStringLiteral("BESTAND"), QStringLiteral("Klassen"), QStringLiteral("Adressen")});

    // --- selection
    QString reason;
    const std::optional<QList<domain::ClassDefinition>> classes = staging.readClasses(&reason);
    if (!classes)
        return failed(reason);
    // The map holds pointers into the list in classes, so that list must stay alive and unchanged
    // while the predicate below is in use.
    QHash<int, const domain::ClassDefinition *> classById;
    // When a class id occurs twice, the first definition wins.
    for (const domain::ClassDefinition &c : *classes)
        if (!classById.contains(c.idKlasse))
            classById.insert(c.idKlasse, &c);
    const std::optional<QHash<qint64, QString>> mails = staging.readAddressMails(&reason);
    if (!mails)
        return failed(reason);

    auto bestand = staging.openSource(QStringLiteral("BESTAND.dbf"),
                                      {"MERKER", "DATEI", "WAHL_PR", "GMS_ELT_N", "HERKUNF_ID", "ID_KLASSE",
                                       "ADRESSE_ID", "SEX", "GESCHLECHT", "GEB_DATUM", "GEBURTSTAG"},
                                      &reason);
    if (!bestand)
        return failed(reason);
    // Decides for one pupil record, first for counting and then for building the work tables. The
    // record must have DATEI "2" and a class that is known. The school type and level come from
    // that class and not from the pupil's record, so a pupil whose ID_KLASSE has no class is left
    // out.
    const dbf::RecordPredicate chosen = [&classById](const dbf::DBSERVER &pupil) {
        if (pupil.FIELDGET(QStringLiteral("DATEI")).toString().trimmed() != QLatin1String("2"))
            return false;
        const domain::ClassDefinition *cls = classById.value(intValue(pupil, QStringLiteral("ID_KLASSE")));
        if (!cls)
            return false;
        PupilFacts facts;
        facts.schoolType = cls->art;
        facts.level = cls->stufe;
        facts.examWish = intValue(pupil, QStringLiteral("WAHL_PR"));
        facts.gmsElt = intValue(pupil, QStringLiteral("GMS_ELT_N"));
        facts.origin = intValue(pupil, QStringLiteral("HERKUNF_ID"));
        return selectedForDirectImport(facts);
    };
    // The filter serves only to count the matches. It is removed again because buildWorkTables
    // gets the same predicate as an argument.
    bestand->SETFILTER(chosen);
    const quint32 selected = bestand->visibleCount();
    bestand->CLEARFILTER();
    if (importFault(ImportStep::Selection, 0))
        return failed(QStringLiteral("Die Schülerdaten können nicht ausgewählt werden."));
    // An empty selection is no failure: the user is told where to enter the examination wish, and
    // the outcome stays Cancelled.
    if (selected == 0) {
        ui.information(QStringLiteral("Hinweis"),
                       QStringLiteral("Es befinden sich keine Schüler mit der Eingabe einer gewünschten "
                                      "HAUPTSCHUL-Prüfung in der VENDRANO.")
                           + kCrLf
                           + QStringLiteral("Bitte tragen Sie die gewünschte Prüfung in der VENDRANO auf der Seite "
                                            "Schullaufbahn der Schülerdaten nach."));
        return outcome;
    }

    // --- work tables BestandX and xyz
    std::optional<QString> workError = staging.buildWorkTables(*bestand, chosen, bestandXStructure(), *mails);
    // The staged source table is let go here, before the result is checked, as the remaining steps
    // use only the work tables.
    bestand.reset();
    if (workError || importFault(ImportStep::WorkTables, 0))
        return failed(workError.value_or(QStringLiteral("Die Arbeitsdateien können nicht angelegt werden.")));
    // The count and class list are read from the finished work table, so the question, the swap
    // and the final message all speak of the same records.
    const std::optional<StagedSummary> summary = staging.summarise(QStringLiteral("xyz.dbf"), true, &reason);
    if (!summary)
        return failed(reason);

    const QString question = QStringLiteral("Es wurden Schülerdaten in VENDRANO gefunden.") + kCrLf
        + QStringLiteral("Datenpfad: ") + sourcePath + kCrLf + kCrLf + QStringLiteral("Es befinden sich ")
        + QString::number(summary->count) + QStringLiteral(" Schüler mit der Angabe Hauptschulabschlussprüfung aus ")
        + QStringLiteral("der Klasse / den Klassen ") + summary->classList + QStringLiteral(" im BESTAND.") + kCrLf
        + kCrLf + QStringLiteral("Sollen diese Schüler eingelesen werden?");
    // No is the preset answer. The live files are not held yet, so other workstations are not kept
    // waiting while the user decides.
    if (ui.question(QStringLiteral("Abfrage"), question, UserInterface::Answer::No) != UserInterface::Answer::Yes) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Es wurden keine Daten eingelesen!"));
        return outcome;
    }

    // --- from here the live candidates file and class table are held
    LiveHold hold(dataFolder);
    if (!hold.ok()) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Einlesen im Moment nicht möglich!") + kCrLf + hold.reason());
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }
    QString swapError;
    // Runs under the hold taken above. The present candidates are not carried over, so the new
    // file has just the imported pupils, and the count shown in the question goes along as an
    // argument.
    const SwapOutcome swapped = staging.stageAndSwapIn(QStringLiteral("xyz.dbf"), /*withPresent*/ false,
                                                       /*pruneClasses*/ true, summary->count, hold, &swapError);
    // No message and no closing checks, as this outcome stands for a program that ended in the
    // middle of the swap. What it left is not undone here.
    if (swapped == SwapOutcome::Died) {
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    }
    if (swapped != SwapOutcome::Done)
        return failed(swapError);
    // The hold must end before runClosingChecks, which is given the same data folder.
    hold.release();

    // Remembered only after a successful swap, so a cancelled or failed run keeps the earlier
    // path.
    SETGLOBAL(QStringLiteral("CQVPFAD"), sourcePath);
    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Die Klasse(n) ") + summary->classList + kCrLf
                                                  + QStringLiteral("wurde(n) aus VENDRANO eingelesen!"));
    runClosingChecks(dataFolder);
    outcome.kind = ImportOutcome::Kind::Imported;
    outcome.count = int(summary->count);
    outcome.classList = summary->classList;
    return outcome;
}

} // namespace transfer
