/*
 * Moves the data of one class between the data folder and a storage medium, in three separate
 * runs: writing the class out, reading its texts back into the candidates file, and deleting a
 * class file. The runs take their choices from the installed ClassFileDisplays and speak to the
 * user through UserInterface; without a medium they end silently. The export builds a work table
 * in the data folder, has DISKUSB copy it under its fixed name, and renames the copy on the medium
 * to the class. The read-back holds all rows in memory before it opens the candidates file, so an
 * unreadable class file changes no candidate.
 */
#include "transfer/classfiles.h"

#include "data/classlist.h"
#include "data/serverclasses.h"
#include "domain/classlookups.h"
#include "platform/system/drives.h"
#include "maintenance/services/diskusb.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "transfer/appenddb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// DISKANLEGEN hands the same table to DISKUSB as QVZTRANS.DBF and QVZTRANS.FPT, so a change of
// this name has to be made there too.
const QString kTransferTable = QStringLiteral("qvztrans.dbf");

// Each answer is the value its caller takes as a cancelled choice: DISKANLEGEN and KILLDATEI
// return before they write or delete anything, and VERBALTEXTE ends with its message that no texts
// were chosen.
class SilentClassFileDisplays : public ClassFileDisplays {
public:
    std::optional<QString> chooseClass(const QString &, const QStringList &) override { return std::nullopt; }
    TextChoice chooseTexts() override { return {}; }
    QString chooseFile(const QString &, const QString &) override { return QString(); }
};

// Returns a reference to the pointer itself, so that install() can assign through it while
// current() reads the same variable.
ClassFileDisplays *&installedClassFileDisplays()
{
    static ClassFileDisplays *displays = nullptr;
    return displays;
}

QString dataFolderOr(const QString &folder)
{
    return folder.isEmpty() ? data::currentDataFolder() : folder;
}

// Removes the files of a table (table, memo and index) whatever their letter
// case; false when one of them stays.
bool removeTableFiles(const QString &dbfPath)
{
    const QFileInfo info(dbfPath);
    bool ok = true;
    for (const char *ext : {".dbf", ".fpt", ".cdx"}) {
        // completeBaseName cuts the last extension alone: "9.1.dbf" gives "9.1", and the memo
        // looked for is "9.1.fpt".
        const QString name = info.completeBaseName() + QLatin1String(ext);
        // A file that does not exist counts as removed, so a table without memo or index still
        // gives true. The removal stands before "&& ok" so that it is also tried after an earlier
        // one failed.
        if (const std::optional<QString> found = pathresolver::findExisting(info.dir().filePath(name)))
            ok = QFile::remove(*found) && ok;
    }
    return ok;
}

// The trimmed text of a field; empty for a field the table lacks.
QString trimmedField(const dbf::DBSERVER &table, const QString &field)
{
    return table.FIELDGET(field).toString().trimmed();
}

// The class file of the medium: candidates of the class (trimmed, whole).
std::optional<QString> writeTransferTable(const QString &dataFolder, const QString &klasse)
{
    data::DBQVPW_HS_VO candidates(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.dbf")), true);
    // The result has three states that DISKANLEGEN tells apart: nothing when the candidates file
    // cannot be opened, a text with the reason when the work table fails, and the empty text for
    // success.
    if (!candidates.USED())
        return std::nullopt;
    const QString wanted = klasse.trimmed();
    // Holds its own copy of the class name, as it is handed on both as filter and as append
    // condition. Blanks around the field do not matter but letter case does: "9a " matches "9a",
    // "9A" does not.
    const dbf::RecordPredicate ofClass = [wanted](const dbf::DBSERVER &s) {
        return s.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed() == wanted;
    };
    candidates.SETFILTER(ofClass);
    candidates.SETORDER(QStringLiteral("KLASSE"));
    candidates.GOTOP();
    // The first candidate of the class gives the class number and school type for the whole file.
    // Without a candidate both stay invalid.
    const QVariant classNumber = candidates.ISEOF() ? QVariant() : candidates.FIELDGET(QStringLiteral("KL_NR"));
    const QVariant schoolType = candidates.ISEOF() ? QVariant() : candidates.FIELDGET(QStringLiteral("SCHULART"));

    const QString path = pathresolver::resolveIn(dataFolder, kTransferTable);
    // Clears what an earlier export left, so that no old memo or index lies beside the new table.
    removeTableFiles(path);
    // Taking over the structure of the candidates file gives the appended records the same fields
    // in the target.
    if (dbf::DBCREATE(path, candidates.DBSTRUCT()).failed())
        return QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(path));
    MYDBSERVER target(path, false);
    if (!target.USED())
        return QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(QDir::toNativeSeparators(path));
    QString error;
    if (!target.MYAPPENDDB(candidates, ofClass, QString(), &error))
        return error;
    // The two values for the loop below were fetched before, so the candidates file need not stay
    // open while the copy is changed.
    candidates.CLOSE();
    for (bool moved = target.GOTOP(); moved && !target.ISEOF(); moved = target.SKIP(1)) {
        // Overwrites the row's own values, so that all rows agree even where single candidates
        // differ. An invalid value is stored as 0 here and as an empty text for SCHULART.
        target.FIELDPUT(QStringLiteral("KL_NR"), classNumber.isValid() ? classNumber : QVariant(0));
        target.FIELDPUT(QStringLiteral("SCHULART"), schoolType.isValid() ? schoolType : QVariant(QString()));
    }
    // The table has to be closed before DISKUSB copies it, and a failure that shows only on
    // closing must stop the export here.
    if (!target.CLOSE())
        return QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(path));
    return QString();
}

} // namespace

ClassFileDisplays &ClassFileDisplays::current()
{
    // Lives until the program ends, so the returned reference stays valid. An installed object is
    // merely pointed to: its owner has to call install(nullptr) before destroying it.
    static SilentClassFileDisplays silent;
    return installedClassFileDisplays() ? *installedClassFileDisplays() : silent;
}

void ClassFileDisplays::install(ClassFileDisplays *displays)
{
    installedClassFileDisplays() = displays;
}

QString classFileBaseName(const QString &klasse)
{
    QString name = klasse.trimmed();
    // Replaces character by character, so the length stays: "10/2" becomes "10_2". Two classes can
    // meet in one name, as "9/a" and "9:a" both give "9_a"; DISKANLEGEN then finds the file
    // present and asks.
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // Leading dots would hide the file, and "." or ".." would name a folder.
    for (QChar &c : name) {
        // Stops at the first other character, so that inner dots stay: "..9.1" becomes "__9.1".
        if (c != QLatin1Char('.'))
            break;
        c = QLatin1Char('_');
    }
    // A class of blanks alone is empty after trimming and would otherwise give a file named just
    // ".dbf".
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString classFolderOn(const QString &medium)
{
    // Only composes the path and creates nothing: "/media/usb/" gives
    // "/media/usb/QV-Export/QVKlassen". The last part has to match the folder name passed to
    // DISKUSB.
    return QDir(QDir(QDir::cleanPath(medium)).filePath(QStringLiteral("QV-Export"))).filePath(QStringLiteral("QVKlassen"));
}

// Asks for medium and class first, so that a cancelled choice leaves the old work table as it is.
// The finished table then reaches the medium under its work name, and the question about an
// existing class file comes after that copy.
void DISKANLEGEN(const QString &dataFolderIn)
{
    const QString dataFolder = dataFolderOr(dataFolderIn);
    UserInterface &ui = UserInterface::current();
    data::GETEXISTKLASSEN();
    const QString medium = domain::GETKOPIERZIEL();
    if (medium.isEmpty())
        return;
    const std::optional<QString> chosen =
        ClassFileDisplays::current().chooseClass(QStringLiteral("Klassendiskette: Klasse wählen"), data::KLASSENLISTE());
    if (!chosen)
        return;
    const QString klasse = *chosen;

    const std::optional<QString> written = writeTransferTable(dataFolder, klasse);
    if (!written) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Zugriff auf Datenbank im Moment nicht möglich!"));
        return;
    }
    if (!written->isEmpty()) {
        ui.information(QStringLiteral("Hinweis"), *written);
        return;
    }

    maintenance::DISKUSB disk(QStringLiteral("write"), medium, QStringLiteral("QVKlassen"), dataFolder);
    if (!disk.DISKETTE_OK()) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Das Speichermedium kann nicht beschrieben werden."));
        return;
    }
    // The renaming at the end relies on this order, table first and memo second.
    const QStringList names{QStringLiteral("QVZTRANS.DBF"), QStringLiteral("QVZTRANS.FPT")};
    disk.SPEICHERN(names);
    const QString folder = classFolderOn(medium);
    if (!disk.ERFOLG()) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es ist ein Fehler beim Speichern aufgetreten !"));
        return;
    }
    const QString base = classFileBaseName(klasse);
    const QString classTable = QDir(folder).filePath(base + QStringLiteral(".dbf"));
    // findExisting ignores letter case, so a file "9A.DBF" is also found for the class "9a".
    if (pathresolver::findExisting(classTable)) {
        const UserInterface::Answer answer =
            ui.question(QStringLiteral("Abfrage"),
                        QStringLiteral("Klassendatei ") + klasse.trimmed() + QStringLiteral(" bereits vorhanden.") + kCrLf
                            + QStringLiteral("Soll diese überschrieben werden?"),
                        UserInterface::Answer::No);
        if (answer != UserInterface::Answer::Yes) {
            // The copies already lie on the medium under their work names; after a No they are
            // taken away again and the present class file stays untouched.
            for (const QString &name : names)
                QFile::remove(QDir(folder).filePath(name));
            return;
        }
        // QFile::rename does not replace an existing file, so the old table and memo have to go
        // first. The old index goes with them, as it belongs to the old records.
        if (!removeTableFiles(classTable)) {
            ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es ist ein Fehler beim Speichern aufgetreten !"));
            return;
        }
    }
    // The memo is renamed only after the table was, and success is reported only when both steps
    // worked.
    const bool renamed = QFile::rename(QDir(folder).filePath(names[0]), classTable)
        && QFile::rename(QDir(folder).filePath(names[1]), QDir(folder).filePath(base + QStringLiteral(".fpt")));
    ui.information(QStringLiteral("Hinweis"), renamed ? QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !")
                                                      : QStringLiteral("Es ist ein Fehler beim Speichern aufgetreten !"));
}

void VERBALTEXTE(const QString &dataFolderIn)
{
    const QString dataFolder = dataFolderOr(dataFolderIn);
    UserInterface &ui = UserInterface::current();
    const TextChoice choice = ClassFileDisplays::current().chooseTexts();
    // Checked before the medium is asked for, as there would be nothing to read.
    if (!choice.bemerkungen && !choice.eba && !choice.projekt) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es wurden keine Texte ausgewählt."));
        return;
    }
    const QString medium = domain::GETKOPIERZIEL();
    if (medium.isEmpty())
        return;
    const QString folder = classFolderOn(medium);
    QStringList files;
    // The suffix is compared without regard to letter case, so "9a.DBF" and "9a.dbf" are both
    // listed, hidden files included.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            files.append(info.fileName());
    if (files.isEmpty()) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Es sind keine Klassendaten auf dem") + kCrLf
                                                   + QStringLiteral("Speichermedium ") + medium
                                                   + QStringLiteral(" vorhanden."));
        return;
    }
    const std::optional<QString> chosen = ClassFileDisplays::current().chooseClass(QStringLiteral("Klassendatei wählen"), files);
    if (!chosen)
        return;
    // Every listed entry ends in a dot and three letters, so cutting four characters leaves the
    // base: "9a.DBF" gives "9a".
    const QString base = chosen->left(chosen->size() - 4);
    maintenance::DISKUSB disk(QStringLiteral("read"), medium, QStringLiteral("QVKlassen"), dataFolder);
    disk.VORHANDEN({base + QStringLiteral(".dbf"), base + QStringLiteral(".fpt")});
    if (!disk.DATEIENDA()) {
        ui.error(QStringLiteral("Hinweis"), QStringLiteral("Auf dem Speichermedium ") + medium
                                                + QStringLiteral(" befinden sich keine") + kCrLf
                                                + QStringLiteral("Daten aus RA-ZEDAZAZ!"));
        return;
    }

    // The kinds in their order, with their fields and caption names.
    struct Kind {
        bool chosen;
        QString field;
        QString caption;
    };
    // This order also fixes the order of the texts in each Row, as reading and writing both walk
    // this list and skip the kinds not chosen.
    const QList<Kind> kinds = {
        {choice.bemerkungen, QStringLiteral("BEMERKZEIL"), QStringLiteral("Bemerkungen")},
        {choice.eba, QStringLiteral("AGZEIL"), QStringLiteral("EBA")},
        {choice.projekt, QStringLiteral("PRO_VERBAL"), QStringLiteral("Verbale Projekt-Beurteilung HS")},
    };

    struct Row {
        QString surname, firstName;
        // With remarks and project chosen, texts[0] belongs to BEMERKZEIL and texts[1] to
        // PRO_VERBAL.
        QStringList texts; // one per chosen kind
    };
    QList<Row> rows;
    QString klasse;
    {
        const QString path = *pathresolver::findExisting(QDir(folder).filePath(base + QStringLiteral(".dbf")));
        dbf::DBSERVER transfer(path, true, true);
        // The fields are checked before any row is read: trimmedField gives an empty text for a
        // missing field, and that would later overwrite the candidate's text.
        QStringList needed{QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"), QStringLiteral("VORNAME_S")};
        for (const Kind &kind : kinds)
            if (kind.chosen)
                needed.append(kind.field);
        QString problem;
        if (!transfer.USED())
            problem = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
        for (const QString &field : std::as_const(needed))
            if (problem.isEmpty() && transfer.FIELDPOS(field) == 0)
                problem = QStringLiteral("In der Datei %1 fehlt das Feld %2.").arg(QDir::toNativeSeparators(path), field);
        bool first = true;
        for (bool moved = problem.isEmpty() && transfer.GOTOP(); moved && !transfer.ISEOF(); moved = transfer.SKIP(1)) {
            if (transfer.DELETED())
                continue;
            // The first row not deleted names the class for the whole file; the KLASSE of later
            // rows is not looked at.
            if (first)
                klasse = transfer.FIELDGET(QStringLiteral("KLASSE")).toString();
            first = false;
            Row row{trimmedField(transfer, QStringLiteral("ZUNAME_S")), trimmedField(transfer, QStringLiteral("VORNAME_S")), {}};
            for (const Kind &kind : kinds)
                if (kind.chosen)
                    row.texts.append(trimmedField(transfer, kind.field));
            // Asked after the fields of each row were fetched, so that a failed read ends the run
            // instead of passing on an empty text.
            if (transfer.lastError()) {
                problem = QStringLiteral("Die Datei %1 kann nicht gelesen werden:").arg(QDir::toNativeSeparators(path))
                    + kCrLf + transfer.lastError()->message;
                break;
            }
            rows.append(row);
        }
        if (!problem.isEmpty()) {
            ui.error(QStringLiteral("Hinweis"), problem);
            return;
        }
    }

    data::DBQVPW_HS_VO candidates(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.dbf")), true);
    const QString wanted = klasse.trimmed();
    bool classThere = false;
    if (candidates.USED()) {
        // Stops at the first candidate of the class that is not deleted; one is enough to show
        // that the class exists.
        for (bool moved = candidates.GOTOP(); moved && !candidates.ISEOF() && !classThere; moved = candidates.SKIP(1))
            classThere = !candidates.DELETED() && trimmedField(candidates, QStringLiteral("KLASSE")) == wanted;
    }
    // One message covers three cases: no usable row in the file, a candidates file that could not
    // be opened, and a class without candidates.
    if (rows.isEmpty() || !classThere) {
        ui.error(QStringLiteral("Hinweis"), QStringLiteral("Klasse ") + wanted + QStringLiteral(" in QV-Prüf-HS nicht vorhanden"));
        return;
    }

    QString lastKind;
    for (const Kind &kind : kinds)
        if (kind.chosen)
            lastKind = kind.caption;
    ui.progressStart(klasse + QLatin1Char(' ') + lastKind, QString(), false);
    for (int n = 0; n < rows.size(); ++n) {
        const Row &row = rows[n];
        // The percentage counts the current row as done: with three rows it shows 33, 66 and 100.
        // Stopping here keeps the texts of the rows already committed.
        if (!ui.progressUpdate(int((n + 1) * 100 / rows.size()), row.surname + QStringLiteral(", ") + row.firstName)) {
            ui.progressFinish();
            return;
        }
        // Gives the record number of the matching candidate, which GOTO below uses in the
        // candidates file; 0 means no match, and the run goes on with the next row.
        const quint32 recno = domain::ISDA(wanted, row.surname, row.firstName, dataFolder);
        if (recno == 0) {
            ui.error(QStringLiteral("Hinweis"), QStringLiteral("Schüler ") + row.surname + QStringLiteral(", ") + row.firstName
                                                    + QStringLiteral(" wurde nicht gefunden!"));
            continue;
        }
        candidates.GOTO(recno);
        int t = 0;
        // The index moves on only for chosen kinds, in step with how the row was filled. An empty
        // text from the file replaces the candidate's text as well.
        for (const Kind &kind : kinds)
            if (kind.chosen)
                candidates.FIELDPUT(kind.field, row.texts[t++]);
        // Each candidate is committed by itself; a failure ends the run, and the candidates before
        // it keep their new texts.
        if (!candidates.COMMIT()) {
            ui.progressFinish();
            ui.error(QStringLiteral("Hinweis"), candidates.lastError() ? candidates.lastError()->message
                                                                       : QStringLiteral("Die Texte können nicht gespeichert werden."));
            return;
        }
    }
    candidates.CLOSE();
    ui.progressFinish();
    ui.error(QStringLiteral("Hinweis"), QStringLiteral("Die Texte wurden eingelesen!"));
}

void KILLDATEI(const QString &dataFolderIn)
{
    const QString dataFolder = dataFolderOr(dataFolderIn);
    UserInterface &ui = UserInterface::current();
    const QString medium = domain::GETKOPIERZIEL();
    if (medium.isEmpty())
        return;
    const QString chosen = ClassFileDisplays::current().chooseFile(QStringLiteral("Klassendatei löschen"), classFolderOn(medium));
    if (chosen.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(chosen).toUpper();
    const QFileInfo info(chosen);
    // The program's own tables are never deleted from here.
    const QString canonicalData = QFileInfo(dataFolder).canonicalFilePath();
    // Canonical paths have links and ".." resolved, so the data folder is recognised by whatever
    // way the file was reached.
    const QString canonicalDir = info.absoluteDir().canonicalPath();
    // The added slash keeps apart folders that merely begin alike: with "/daten" the folder
    // "/daten/alt" is refused, "/daten2" is not. A data folder that does not exist gives an empty
    // path, which would otherwise match every absolute path beginning with a slash.
    if (!canonicalData.isEmpty()
        && (canonicalDir == canonicalData || canonicalDir.startsWith(canonicalData + QLatin1Char('/')))) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Die Datei ") + shown
                                                      + QStringLiteral(" gehört zum Datenverzeichnis und wird nicht gelöscht."));
        return;
    }
    if (ui.question(QStringLiteral("Abfrage"),
                    QStringLiteral("Soll die Klassendatei ") + shown + kCrLf + QStringLiteral("tatsächlich gelöscht werden?"),
                    UserInterface::Answer::No)
        != UserInterface::Answer::Yes) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Die Datei ") + shown + QStringLiteral(" wurde NICHT gelöscht!"));
        return;
    }
    // Anything but an existing file with the extension dbf is left alone and reported as not
    // deleted.
    const bool isTable = info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 && info.isFile();
    const bool deleted = isTable && removeTableFiles(info.absoluteFilePath());
    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Die Datei ") + shown
                                                  + (deleted ? QStringLiteral(" wurde gelöscht!")
                                                             : QStringLiteral(" wurde NICHT gelöscht!")));
}

} // namespace transfer
