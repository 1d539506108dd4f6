/*
 * Moves the program to another data folder, either by adopting an existing one or by copying the
 * current one to a new place. PSHOK drives this: it normalises and tests both paths, decides
 * between adoption and copy, writes the per-machine INI, checks this workstation out of the old
 * folder and then has the running program switched. Copying, hashing and write tests go through a
 * FileSystem object, while the check-in table QVHSUser.dbf is changed through DBSERVER and
 * CheckIn. The order matters: settings change only once the copy has been compared, and the
 * check-out follows the settings.
 */
#include "networkfolder.h"

#include "base/foldermodel.h"
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "domain/classlookups.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/checkin.h"
#include "base/inifile.h"
#include "settings/model/userlist.h"
#include "platform/system/qvpathcheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace netz {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSetup = QStringLiteral("Setup");

QString uncText(const QString &what)
{
    return QStringLiteral("QV-Prüf-HS hat festgestellt, dass als %1\r\nein UNC-Pfad angegeben ist.\r\nDies wird "
                          "nicht unterstützt!")
        .arg(what);
}

// The presence of this one table is what makes PSHOK accept a folder as a data folder in step 5;
// the table is not opened for that.
bool hasDataTable(const QString &folder)
{
    return pathresolver::findExisting(QDir(folder).filePath(QStringLiteral("QVPW_HS.DBF"))).has_value();
}

// Sets CHECKED_IN of every entry of the copied check-in table to whether it
// is this workstation's; appends this workstation's entry when missing.
bool keepOnlyThisWorkstation(const QString &folder, const QString &identity)
{
    const std::optional<QString> file =
        pathresolver::findExisting(QDir(folder).filePath(QStringLiteral("QVHSUser.dbf")));
    // A copy without a check-in table has no entries to correct, so this counts as success and not
    // as a failed copy.
    if (!file)
        return true;
    dbf::DBSERVER table(*file);
    if (!table.USED())
        return false;
    bool own = false;
    // ok carries both the cursor moves and the writes: the first one that fails ends the loop, and
    // the copy is then reported as unusable.
    bool ok = table.GOTOP();
    for (; ok && !table.ISEOF(); ok = table.SKIP()) {
        const bool mine = table.FIELDGET(QStringLiteral("USER")).toString().trimmed() == identity.trimmed();
        own = own || mine;
        // Only entries whose flag is wrong are written. With identity PC1, an entry PC1/false
        // becomes true, PC2/true becomes false, and PC3/false is left untouched.
        if (table.FIELDGET(QStringLiteral("CHECKED_IN")).toBool() != mine)
            ok = table.FIELDPUT(QStringLiteral("CHECKED_IN"), mine).isValid() && ok;
    }
    // Appending waits until the whole table has been read without error, since before that "not
    // found" would prove nothing. APPEND must come first in the chain, because the two FIELDPUT
    // calls fill the new entry.
    if (ok && !own)
        ok = table.APPEND() && table.FIELDPUT(QStringLiteral("USER"), identity.trimmed()).isValid()
            && table.FIELDPUT(QStringLiteral("CHECKED_IN"), true).isValid();
    // CLOSE stands on the left so that it runs even when ok is already false.
    return table.CLOSE() && ok;
}

void checkOutOn(const QString &folder, const QString &identity)
{
    // No backup offer and no encryption: the program goes on working.
    CheckIn(folder, identity).checkOut();
}

} // namespace

bool isUncPath(const QString &path)
{
    const QString p = path.trimmed();
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return p.startsWith(QLatin1String("//")) || p.startsWith(QLatin1String("\\\\")) || url.match(p).hasMatch();
}

// Gives paths one form so that they can be compared as text and have names appended. "C:\Daten\\"
// becomes "C:/Daten//", loses its closing slashes and gets one back: "C:/Daten/". The size test
// keeps a lone "/" from being chopped to nothing, and an empty path also comes out as "/".
QString withSlash(const QString &path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

bool isFileSystemRoot(const QString &path)
{
    const QString p = withSlash(path);
    // cleanPath also catches detours: "/a/.." becomes "/a/../" and is cleaned to "/", so it counts
    // as the root.
    return p == QLatin1String("/") || QDir::cleanPath(p) == QLatin1String("/");
}

// Climbs from the given path towards the root until a folder is found. If of "/mnt/qv/neu" only
// "/mnt" exists, the result is "/mnt/". The spelling returned is the one findExisting reports, not
// the one typed.
QString nearestExistingParent(const QString &path)
{
    QString p = withSlash(path);
    if (!p.startsWith(QLatin1Char('/')))
        return QString();
    p = QDir::cleanPath(p);
    while (!p.isEmpty()) {
        // The isDir test passes over a plain file of that name, and the search goes on with its
        // parent.
        if (const std::optional<QString> found = pathresolver::findExisting(p); found && QFileInfo(*found).isDir())
            return withSlash(*found);
        // The parent of "/" is "/" again, so without this exit the loop would not end if the root
        // were not found.
        if (p == QLatin1String("/"))
            break;
        p = QFileInfo(p).path();
    }
    return QString();
}

bool FileSystem::canWrite(const QString &folder)
{
    return CHECKQVPFAD(folder);
}

bool FileSystem::copyFolder(const QString &source, const QString &target)
{
    return COPYDIR(withSlash(source) + QStringLiteral("*.*"), target);
}

std::optional<QByteArray> FileSystem::fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData returns false when the file cannot be read to its end. Without this test the hash of
    // a part of the file could pass for that of the whole.
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

bool FileSystem::makeFolder(const QString &path)
{
    return MAKEPATH(path);
}

FileSystem &realFileSystem()
{
    static FileSystem files;
    return files;
}

// Walks the source and looks up the same relative path in the target: "/alt/Report/a.txt" is
// compared with "Report/a.txt" below target. Files that exist only in the target are not noticed,
// and neither are missing empty folders, because the iterator yields files only. The Hidden filter
// brings dot files into the comparison as well.
std::optional<QString> verifyCopy(const QString &source, const QString &target, FileSystem &files)
{
    const QDir from(source);
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = from.relativeFilePath(file);
        const std::optional<QByteArray> original = files.fileHash(file);
        const std::optional<QByteArray> copy = files.fileHash(QDir(target).filePath(relative));
        // A file that cannot be read on either side counts as different, so a missing copy ends up
        // here too.
        if (!original || !copy || *original != *copy)
            return relative;
    }
    return std::nullopt;
}

QString writeTestFailedText(const QString &path)
{
    return QStringList{QStringLiteral("QV-Prüf-HS kann auf den gewünschten Datenpfad"), QString(), path, QString(),
                       QStringLiteral("nicht zugreifen! Bitte überprüfen Sie, ob Sie uneingeschränkte"),
                       QStringLiteral("Rechte für den Zugriff auf dieses Verzeichnis haben."), QString(),
                       QStringLiteral("Oder wählen Sie ein anderes Verzeichnis als Datenverzeichnis!")}
        .join(kCrLf);
}

bool PSHTEST(const QString &page1, FileSystem &files)
{
    const QString path = withSlash(page1);
    // For a UNC path the write test is not run at all. It gets the same warning as a folder that
    // cannot be written, whereas PSHOK has a separate message for it.
    if (!isUncPath(page1) && files.canWrite(path)) {
        UserInterface::current().information(QStringLiteral("Info"), QStringLiteral("Datenpfad ist in Ordnung!"));
        return true;
    }
    UserInterface::current().warning(QStringLiteral("WARNUNG!"), writeTestFailedText(path));
    return false;
}

std::optional<QString> copyDataFolder(const QString &oldFolder, const QString &newFolder, const QString &identity,
                                      FileSystem &files)
{
    UserInterface &ui = UserInterface::current();
    ui.busyStart(QStringLiteral("Netzverzeichnis einrichten"), QStringLiteral("Die Daten werden kopiert ..."));
    // Failures are collected here instead of returning at once, so that the busy display is closed
    // and the folder removed in one place for all of them.
    std::optional<QString> problem;
    if (!files.copyFolder(oldFolder, newFolder)) {
        problem = QStringLiteral("Nicht alle Dateien konnten kopiert werden.");
    } else {
        ui.busyText(QStringLiteral("Die Kopie wird geprüft ..."));
        // The comparison must come before keepOnlyThisWorkstation. That step changes the copied
        // QVHSUser.dbf, whose bytes would then no longer match the source, and a good copy would
        // be thrown away.
        if (const std::optional<QString> differs = verifyCopy(oldFolder, newFolder, files))
            problem = QStringLiteral("Die Datei %1 wurde nicht richtig kopiert.").arg(*differs);
        else if (!keepOnlyThisWorkstation(newFolder, identity))
            problem = QStringLiteral("Die Anmeldetabelle QVHSUser.dbf der Kopie kann nicht geschrieben werden.");
    }
    ui.busyFinish();
    if (problem) {
        // The folder was made for this copy only.
        QDir(newFolder).removeRecursively();
    }
    return problem;
}

bool NETZANMELDUNG(const QString &dataFolder, const QString &identity)
{
    const QString path = pathresolver::resolveIn(dataFolder, QStringLiteral("QVHSUser.dbf"));
    if (!QFileInfo::exists(path)) {
        // Another workstation may have created it meanwhile: that one is used.
        const dbf::Status created = dbf::TableFile::create(
            QDir(pathresolver::resolve(dataFolder)).filePath(QStringLiteral("QVHSUser.dbf")), data::qvhsSchema().structure());
        // Exists is the one error that is let through; with any other there is no table to check
        // in to.
        if (created.failed() && created.error().kind != dbf::ErrorKind::Exists)
            return false;
    } else {
        // The pack needs the table to itself; when another workstation has
        // it open, the deleted entries wait for the next time.
        dbf::DBSERVER exclusive(path, false);
        // A refused pack keeps every entry as it was (deleted ones stay
        // marked and are passed over), so the check-in goes on after saying it.
        if (exclusive.USED()) {
            // A table that could not be opened is passed over without a message; only a failed
            // PACK or CLOSE is reported. If the table gives no error of its own, a general Io
            // error stands in, so that the warning has a reason to show.
            if (!exclusive.PACK() || !exclusive.CLOSE())
                UserInterface::current().warning(
                    QStringLiteral("Hinweis"),
                    dbf::refusalText(exclusive.lastError().value_or(dbf::makeError(
                        dbf::ErrorKind::Io, QStringLiteral("PACK"), path, QStringLiteral("QVHSUser.dbf"))))
                        + QStringLiteral("\r\nAbgemeldete Benutzer konnten nicht aus der Liste entfernt werden."));
        }
    }
    return CheckIn(dataFolder, identity).ANMELDUNG();
}

void switchRunningProgram(const QString &folder)
{
    const QString d = withSlash(folder);
    SETGLOBAL(QStringLiteral("CDATPFAD"), d);
    // The default directory is handed over without the closing slash, unlike the global paths: for
    // "/mnt/qv" CDATPFAD becomes "/mnt/qv/", CREPPFAD "/mnt/qv/Report/" and the default directory
    // "/mnt/qv".
    dbf::DBSERVER::setDefaultDirectory(d.left(d.size() - 1));
    SETGLOBAL(QStringLiteral("CREPPFAD"), d + QStringLiteral("Report/"));
    SETGLOBAL(QStringLiteral("CFORMPFAD"), d + QStringLiteral("Formulare/"));
    SETGLOBAL(QStringLiteral("CTEXTPFAD"), d + QStringLiteral("Texte/"));
    // The update and certificate folders under their existing spelling.
    setUpdateAndCertificateFolders();
}

// Runs the checks from the harmless to the lasting ones and leaves at the first that the user must
// correct on the page. A refusal inside the copy chain of step 4 only shows its message, and the
// dialog then closes; an adoption that did not succeed keeps it open.
After PSHOK(Fields &fields, const Context &context)
{
    UserInterface &ui = UserInterface::current();
    FileSystem &files = context.files ? *context.files : realFileSystem();
    const QString oldFolder = withSlash(context.oldDataFolder);

    // 1. No UNC path on page 1.
    if (isUncPath(fields.page1)) {
        ui.warning(QStringLiteral("Hinweis"), uncText(QStringLiteral("Datenpfad")));
        // The field goes back to the folder in use, so that the next OK does not meet the refused
        // path again.
        fields.page1 = context.oldDataFolder;
        return After::StayOpen;
    }
    // 2. The page-1 folder must take a file.
    if (!files.canWrite(withSlash(fields.page1))) {
        ui.warning(QStringLiteral("WARNUNG!"), writeTestFailedText(fields.page1));
        return After::StayOpen;
    }
    // 3. The current setting.
    INIFILE perMachine(context.perMachineIni);
    const QString setting = perMachine.GETSTRING(kSetup, QStringLiteral("Datenverzeichnis"));
    // Adoption is recognised by page 1 differing from the stored entry, not from the folder in
    // use. Both sides are normalised, so "/mnt/qv" against a stored "/mnt/qv/" is no change. An
    // empty entry becomes "/" and differs from any path below the root.
    const bool adopt = withSlash(fields.page1) != withSlash(setting);
    const bool copy = !fields.page2.trimmed().isEmpty();
    if (adopt && copy) {
        ui.warning(QStringLiteral("Hinweis"),
                   QStringLiteral("Bitte füllen Sie nur eine der beiden Seiten aus: entweder einen vorhandenen "
                                  "Datenpfad übernehmen oder ein neues Netzverzeichnis einrichten."));
        return After::StayOpen;
    }
    // Asked only when a switch is due, so an OK without changes closes the dialog even with data
    // windows open. Without a callback no window is assumed to be open.
    if ((adopt || copy) && context.dataWindowOpen && context.dataWindowOpen()) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Bitte schließen Sie zuerst alle Datenfenster; "
                                                             "erst dann kann das Datenverzeichnis gewechselt werden."));
        return After::StayOpen;
    }

    bool copied = false;
    QString newFolder;
    // 4. The copy into a new folder.
    if (copy) {
        const QString page2 = fields.page2.trimmed();
        if (isUncPath(page2)) {
            ui.warning(QStringLiteral("Hinweis"), uncText(QStringLiteral("Serverpfad")));
            // An emptied page 2 means "no copy" at the next OK.
            fields.page2.clear();
            return After::StayOpen;
        }
        const QString drive = nearestExistingParent(page2);
        const QString target = withSlash(page2);
        // A relative path has no existing parent, so drive is empty and the message shows the path
        // as typed. Nothing has been changed on the disk up to makeFolder further down, which is
        // reached only when all conditions before it hold.
        if (drive.isEmpty() || !files.canWrite(drive)) {
            ui.information(QStringLiteral("Hinweis"), QStringLiteral("Laufwerk ")
                                                          + (drive.isEmpty() ? page2 : drive)
                                                          + QStringLiteral(" nicht vorhanden!"));
        } else if (pathresolver::findExisting(target)) {
            // Insisting on a new folder is also what allows copyDataFolder to delete the target
            // with all its contents after a failure: nothing in it can be older than this copy.
            ui.information(QStringLiteral("Hinweis"),
                           QStringLiteral("Verzeichnis kann nicht angelegt werden,\r\nda es bereits existiert!\r\n"
                                          "Deshalb wurden auch keine Daten kopiert!"));
        } else if (userlist::othersCheckedIn(oldFolder, context.identity).value_or(1) > 0) {
            // If the number of other workstations cannot be found out, value_or(1) counts it as
            // one, so the copy is refused rather than risked.
            ui.information(QStringLiteral("Hinweis"),
                           QStringLiteral("Die Daten können nicht kopiert werden, solange andere Arbeitsplätze "
                                          "angemeldet sind.\r\nBitte beenden Sie das Programm dort (oder melden Sie "
                                          "verwaiste Einträge unter \"Benutzerinfo\" ab)."));
        } else if (!files.makeFolder(target)) {
            ui.information(QStringLiteral("Hinweis"),
                           QStringLiteral("Verzeichnis ") + page2 + kCrLf + QStringLiteral("konnte nicht angelegt werden!"));
        } else if (const std::optional<QString> problem =
                       copyDataFolder(oldFolder, target, context.identity, files)) {
            // No setting has been written yet at this point, and copyDataFolder has already
            // cleared away the folder.
            ui.information(QStringLiteral("Hinweis"),
                           QStringLiteral("Die Daten konnten nicht in das neue Verzeichnis kopiert werden.\r\n")
                               + *problem + QStringLiteral("\r\nEs wurde nichts umgestellt."));
        } else {
            ui.information(QStringLiteral("Hinweis"), QStringLiteral("Die Daten wurden in das neue Verzeichnis kopiert!"));
            // Both entries must be written for the copy to count. The second is not tried when the
            // first fails, and after either failure the data folder entry gets the value read in
            // step 3 again.
            if (perMachine.WRITESTRING(kSetup, QStringLiteral("Datenverzeichnis"), target)
                && perMachine.WRITESTRING(kSetup, QStringLiteral("Updateverzeichnis"), target + QStringLiteral("Update/"))) {
                copied = true;
                newFolder = target;
            } else {
                perMachine.WRITESTRING(kSetup, QStringLiteral("Datenverzeichnis"), setting);
                ui.error(QStringLiteral("Hinweis"), QStringLiteral("Die Einstellung kann nicht gespeichert werden: ")
                                                        + perMachine.lastError());
            }
        }
    }

    // 5. The adoption of an existing folder.
    bool adopted = false;
    if (adopt) {
        const QString page1 = fields.page1.trimmed();
        if (isFileSystemRoot(page1)) {
            QString example = domain::GETSCHULJAHR(oldFolder);
            // A slash in the example would read as two folders: a school year "2023/24" is shown
            // as "/2023_24/".
            example.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
            ui.warning(QStringLiteral("Bitte beachten"),
                       QStringLiteral("Es muss mindestens ein Verzeichnis in der Pfadangabe enthalten sein. (Bsp. /")
                           + example + QStringLiteral("/)"));
            return After::StayOpen;
        }
        const std::optional<QString> folder = pathresolver::findExisting(withSlash(page1));
        // A plain file of that name is treated like a missing folder.
        if (!folder || !QFileInfo(*folder).isDir()) {
            ui.information(QStringLiteral("Warnung"), QStringLiteral("Das angegebene DATEN-Verzeichnis existiert nicht!"));
        } else if (hasDataTable(*folder)) {
            if (perMachine.WRITESTRING(kSetup, QStringLiteral("Datenverzeichnis"), withSlash(page1))) {
                adopted = true;
                // The normalised input is used from here on, the same text that went into the INI,
                // not the spelling found on the disk.
                newFolder = withSlash(page1);
            } else {
                ui.error(QStringLiteral("Hinweis"), QStringLiteral("Die Einstellung kann nicht gespeichert werden: ")
                                                        + perMachine.lastError());
            }
        } else {
            ui.information(QStringLiteral("Warnung"),
                           QStringLiteral("Damit die Eingabe für das Datenverzeichnis übernommen werden kann, MUSS "
                                          "QV-Prüf-HS auf dem Computer, auf welchem sich dieses Datenverzeichnis "
                                          "befindet, jetzt AKTIV sein. \r\n\r\nDies ist jedoch nicht der Fall!\r\nDer "
                                          "Vorgang wird abgebrochen."));
        }
    }

    // 6 to 8. The switch.
    if (adopted || copied) {
        // adopted and copied cannot both be true, since step 3 refuses an OK with both pages
        // filled, so newFolder has one clear source.
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Einstellungen wurden gespeichert!"));
        ui.warning(QStringLiteral("ACHTUNG"),
                   QStringLiteral("Ab sofort benutzt QV-Prüf-HS das\r\nneue Datenverzeichnis:\r\n") + newFolder);
        // An entry left checked in here would make othersCheckedIn count this workstation and
        // block a later copy made from the old folder by another one.
        checkOutOn(oldFolder, context.identity);
        if (context.switchTo)
            context.switchTo(newFolder);
        // Only an adopted folder needs the check-in. In a copy keepOnlyThisWorkstation has already
        // left this workstation checked in, and the INI came along with the other files.
        if (adopted) {
            NETZANMELDUNG(newFolder, context.identity);
            const std::optional<QString> oldIni =
                pathresolver::findExisting(QDir(oldFolder).filePath(QStringLiteral("QVPW_HS.ini")));
            // The old INI only fills a gap; one that the adopted folder already has stays as it
            // is.
            if (oldIni && !pathresolver::findExisting(QDir(newFolder).filePath(QStringLiteral("QVPW_HS.ini"))))
                QFile::copy(*oldIni, QDir(pathresolver::resolve(newFolder)).filePath(QStringLiteral("QVPW_HS.ini")));
        }
        return After::Close;
    }
    // 9.
    return adopt ? After::StayOpen : After::Close;
}

} // namespace netz

namespace netz {

bool CHECKNETZVERSION(const QString &folder)
{
    const QString program = globalText(QStringLiteral("QVVERSION")).trimmed();
    QString stored;
    // A missing table, one that does not open and one without entries all leave stored empty and
    // so end in the warning with "(unbekannt)".
    if (const std::optional<QString> file =
            pathresolver::findExisting(QDir(folder).filePath(QStringLiteral("DBVersion.dbf")))) {
        dbf::DBSERVER table(*file, true, true);
        if (table.USED() && table.GOTOP() && !table.ISEOF())
            stored = table.FIELDGET(QStringLiteral("DBVERSION")).toString().trimmed();
    }
    // The test for empty keeps an unknown table version from matching an empty QVVERSION.
    if (!stored.isEmpty() && stored == program)
        return true;
    // One arg call with three texts replaces the markers in a single pass, so a folder name
    // containing "%2" is not taken for a marker.
    UserInterface::current().warning(
        QStringLiteral("Hinweis"),
        QStringLiteral("Die Daten im Verzeichnis\r\n%1\r\nstammen von der Programmversion %2, dieses Programm hat die "
                       "Version %3.")
            .arg(folder, stored.isEmpty() ? QStringLiteral("(unbekannt)") : stored, program));
    return false;
}

} // namespace netz
