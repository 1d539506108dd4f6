/*
 * Turns the persons parsed from a CSV file into table records, and holds the dialogs around that
 * step. Both runs choose a file, ask for confirmation, read and parse the bytes and only then
 * touch the table, so a refused file changes no record. The two append functions differ mainly in
 * the fields they write: each hands a callback to one shared routine, which numbers the records
 * and undoes the whole batch at the first failure. Errors travel upward as optional German texts,
 * and the runs show them and turn them into an outcome.
 */
#include "transfer/csvimport.h"

#include "data/barcodecounter.h"
#include "data/codetables.h"
#include "data/serverclasses.h"
#include "domain/startuprepairs.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/cp1252.h"
#include "platform/system/userinterface.h"
#include "transfer/asvimport.h"
#include "transfer/importrollback.h"
#include "transfer/transferdisplays.h"

namespace transfer {

namespace {

// The function-local static is handed out by reference, so the setter and the append loop work on
// the same object. It is empty until set, which is why the loop tests it before calling it.
std::function<bool(int)> &faultHook()
{
    static std::function<bool(int)> hook;
    return hook;
}

QString folderOrCurrent(const QString &folder)
{
    return folder.isEmpty() ? data::currentDataFolder() : folder;
}

// The fallback covers a call that reported failure without leaving an error in the server.
QString engineError(const dbf::DBSERVER &server, const QString &fallback)
{
    return server.lastError() ? server.lastError()->message : fallback;
}

// Appends one record per person; fill writes its fields (the new record is
// current). All or nothing.
std::optional<QString> appendPersons(dbf::DBSERVER &target, int count, const QString &dataFolder, bool deleteExisting,
                                     const std::function<void(int index)> &fill)
{
    if (!target.USED())
        return QStringLiteral("Die Datei kann nicht geöffnet werden.");
    // The counter may lag behind barcodes given out by hand or by an older
    // program: it is brought up to the highest one in use before drawing.
    if (!data::resetBarcodeCounter(dataFolder))
        return QStringLiteral("Der Barcode-Zähler kann nicht geprüft werden.");
    // Built before the first change to the table. From here on every failure has to return through
    // undo; a plain return would skip rollBack.
    ImportRollback rollback(target);
    QString error;
    auto undo = [&](const QString &reason) -> std::optional<QString> {
        rollback.rollBack();
        return reason;
    };
    // No message loop runs meanwhile: the window on this table waits.
    if (deleteExisting && !rollback.deleteAllPresent(&error))
        return undo(error);
    for (int i = 0; i < count; ++i) {
        if (!target.APPEND())
            return undo(engineError(target, QStringLiteral("Ein Datensatz kann nicht angefügt werden.")));
        // Noted before any field is written, so a failure in fill or in drawing the barcode also
        // takes back this half-filled record. If the third person gets no barcode, i is 2 and
        // three records have been noted.
        rollback.noteAppended(target.RECNO());
        fill(i);
        const std::optional<int> number = data::drawBarcode(dataFolder);
        if (!number)
            return undo(QStringLiteral("Es kann kein Barcode vergeben werden."));
        target.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(*number));
        // The fill callbacks return nothing, so an engine error on a field is looked for here,
        // once per record and before the next APPEND.
        if (target.lastError())
            return undo(target.lastError()->message);
        if (faultHook() && faultHook()(i + 1))
            return undo(QStringLiteral("Das Einlesen wurde unterbrochen."));
    }
    if (!target.COMMIT())
        return undo(engineError(target, QStringLiteral("Die Datei kann nicht geschrieben werden.")));
    // An empty optional means success here, whereas in readChosenFile it means failure.
    return std::nullopt;
}

// The file read whole, or nothing after telling the user why.
std::optional<QByteArray> readChosenFile(const QString &fileName)
{
    QByteArray bytes;
    // A cancelled choice gives an empty array, not a failure. Callers must test the file name
    // before parsing, because the parser refuses empty bytes as a file without a heading.
    if (fileName.isEmpty())
        return bytes;
    QString error;
    if (!readCsvFile(fileName, bytes, error)) {
        // Shown as it is, since the texts of readCsvFile already end by saying that nothing was
        // read in; showFailure adds that sentence itself.
        UserInterface::current().warning(QStringLiteral("Einlesen nicht möglich"), error);
        return std::nullopt;
    }
    return bytes;
}

// No is the default answer, and anything other than Yes counts as No.
bool confirmed()
{
    UserInterface &ui = UserInterface::current();
    if (ui.question(QStringLiteral("Abfrage"), QStringLiteral("Wollen Sie die Daten aus der CSV-Datei einlesen?"),
                    UserInterface::Answer::No)
        == UserInterface::Answer::Yes)
        return true;
    ui.information(QStringLiteral("Information"), QStringLiteral("Es wurde nichts eingelesen."));
    return false;
}

void showFailure(const QString &reason)
{
    UserInterface::current().error(QStringLiteral("Fehler"),
                                   reason + QStringLiteral("\r\n\r\nEs wurde nichts eingelesen."));
}

} // namespace

void setCsvFaultHook(std::function<bool(int n)> hook)
{
    faultHook() = std::move(hook);
}

QString GETCSV(const QString &dataFolder)
{
    return TransferDisplays::current().chooseFile(QStringLiteral("Wählen Sie die CSV-Datei aus..."),
                                                  {QStringLiteral("*.csv")}, folderOrCurrent(dataFolder));
}

std::optional<QString> appendCsvCandidates(dbf::DBSERVER &target, const QList<CsvCandidate> &candidates,
                                           const QString &dataFolder, bool deleteExisting)
{
    // The callback captures by reference, which holds because appendPersons calls it only before
    // returning.
    return appendPersons(target, int(candidates.size()), folderOrCurrent(dataFolder), deleteExisting, [&](int i) {
        const CsvCandidate &c = candidates[i];
        target.FIELDPUT(QStringLiteral("NOQV"), true);
        target.FIELDPUT(QStringLiteral("KL_NR"), 10);
        target.FIELDPUT(QStringLiteral("KLASSE"), cp1252::bestFit(c.klasse));
        target.FIELDPUT(QStringLiteral("ZUNAME_S"), cp1252::bestFit(c.zuname));
        target.FIELDPUT(QStringLiteral("VORNAME_S"), cp1252::bestFit(c.vorname));
        target.FIELDPUT(QStringLiteral("EMAIL_S"), cp1252::bestFit(c.email));
        // These two values skip bestFit because they come from the sex code table, not from the
        // file's text. An unknown code writes an empty letter and 0, the number "m" also has, so
        // only the letter tells them apart.
        target.FIELDPUT(QStringLiteral("GESCHLECHT"), c.geschlecht);
        target.FIELDPUT(QStringLiteral("SEX"), c.sex);
    });
}

std::optional<QString> appendCsvTeachers(dbf::DBSERVER &target, const QList<CsvTeacher> &teachers,
                                         const QString &dataFolder)
{
    // Teachers are only ever added. Names are not compared with the records present, so importing
    // the same file twice appends its persons twice.
    return appendPersons(target, int(teachers.size()), folderOrCurrent(dataFolder), false, [&](int i) {
        target.FIELDPUT(QStringLiteral("ZUNAME"), cp1252::bestFit(teachers[i].zuname));
        target.FIELDPUT(QStringLiteral("VORNAME"), cp1252::bestFit(teachers[i].vorname));
    });
}

ImportOutcome csvCandidateRun(dbf::DBSERVER &target, bool deleteExisting, const QString &dataFolderIn)
{
    // Resolved once, so the file dialog, the barcode counter and the class ids all use the same
    // folder throughout the run.
    const QString dataFolder = folderOrCurrent(dataFolderIn);
    if (!askClassesDefined())
        return {};
    const QString file = GETCSV(dataFolder);
    if (!confirmed())
        return {};
    const std::optional<QByteArray> bytes = readChosenFile(file);
    if (!bytes)
        return {ImportOutcome::Kind::Failed};
    // A cancelled choice reads nothing, and the run ends as after a read.
    const CsvPersons<CsvCandidate> read = file.isEmpty() ? CsvPersons<CsvCandidate>{} : READCSV(*bytes);
    if (!read.refusal.isEmpty()) {
        showFailure(read.refusal);
        return {ImportOutcome::Kind::Failed};
    }
    const QList<CsvCandidate> &candidates = read.persons;
    if (std::optional<QString> e = appendCsvCandidates(target, candidates, dataFolder, deleteExisting)) {
        showFailure(*e);
        return {ImportOutcome::Kind::Failed};
    }
    // Certificates find a candidate's course through the class id, which a
    // CSV file does not carry: it comes from the class definitions now, not
    // only with the repairs of the next start. (A failure there has reached
    // the engine's error listener; the next start tries again.)
    domain::CHECKKLASSENID(dataFolder);
    UserInterface::current().information(
        QStringLiteral("Information"),
        QStringLiteral("Bei den eingelesenen Prüflingen müssen noch Daten (Fremdsprache etc.) nachgetragen werden!"));
    // The append is all or nothing, so the number of persons read is also the number appended.
    return {ImportOutcome::Kind::Imported, int(candidates.size())};
}

ImportOutcome csvTeacherRun(dbf::DBSERVER &target, const QString &dataFolderIn)
{
    const QString dataFolder = folderOrCurrent(dataFolderIn);
    const QString file = GETCSV(dataFolder);
    if (!confirmed())
        return {};
    // Starts as a success and is changed by each failing branch. There is no early return after
    // the confirmation, so the counter call at the end is reached on failure too.
    ImportOutcome outcome{ImportOutcome::Kind::Imported};
    if (const std::optional<QByteArray> bytes = readChosenFile(file)) {
        const CsvPersons<CsvTeacher> read = file.isEmpty() ? CsvPersons<CsvTeacher>{} : READCSV_L(*bytes);
        const QList<CsvTeacher> &teachers = read.persons;
        if (!read.refusal.isEmpty()) {
            showFailure(read.refusal);
            outcome.kind = ImportOutcome::Kind::Failed;
        } else if (std::optional<QString> e = appendCsvTeachers(target, teachers, dataFolder)) {
            showFailure(*e);
            outcome.kind = ImportOutcome::Kind::Failed;
        } else {
            outcome.count = int(teachers.size());
        }
    } else {
        outcome.kind = ImportOutcome::Kind::Failed;
    }
    // The result is not looked at: a failure here leaves the outcome as it was.
    data::resetBarcodeCounter(dataFolder);
    return outcome;
}

} // namespace transfer
