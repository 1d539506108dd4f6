/*
 * Decides by probing, not by assuming, whether the program may start: it takes a kernel file lock,
 * creates a throwaway file in a folder and measures free space. The paths and the title come from
 * the global store, so QVTITEL, CINIPFAD and CDATPFAD must be set before the checks that read them
 * run. The boolean helpers only answer, while the step functions turn an answer into a message and
 * a go or stop. One lock object is shared by the whole process and links CHECKMYSELF with
 * releaseInstanceLock.
 */
#include "startupchecks.h"

#include "globalstore.h"
#include "platform/system/stringfunctions.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Leading blanks skipped, then the leading digits; 0 when there are none.
qint64 versionPart(const QStringList &parts, int index)
{
    // A version with fewer parts is padded with zeros, so "2.1" compares like "2.1.0".
    if (index >= parts.size())
        return 0;
    const QString &part = parts[index];
    qsizetype i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    for (; i < part.size() && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'); ++i) {
        // Digits are dropped once the value has reached 100000000000, which keeps it below 10^12
        // and so far from the qint64 limit however long the text is.
        if (value < 100000000000LL)
            value = value * 10 + (part[i].unicode() - '0');
    }
    return value;
}

// Static storage keeps the descriptor, and with it the lock, open after CHECKMYSELF returns. A
// local object would give the lock up at once.
InstanceLock gInstanceLock;

// Every instance in a session must arrive at the same folder here, otherwise two of them would
// lock different files and not see each other. The temporary folder is the last resort when
// neither the environment nor Qt names a runtime folder.
QString instanceLockFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

// Turns the title into one plain file name: "QV/Test 1" gives "qvpw_hs-qv_test_1.lock". Replacing
// the slash matters because it would otherwise be read as a folder. Titles that differ only in
// case or in replaced characters share one lock.
QString lockNameFor(const QString &title)
{
    QString name;
    for (QChar c : title.toLower())
        name.append(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ? c : QLatin1Char('_'));
    return QStringLiteral("qvpw_hs-") + name + QStringLiteral(".lock");
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Tests by having TEMPFILENAME make a probe file in the folder, because permission bits alone
// don't reveal a read-only mount. The probe is deleted straight away.
bool folderWritable(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QString probe;
    if (!TEMPFILENAME(probe, QStringLiteral("QVP"), folder))
        return false;
    QFile::remove(probe);
    return true;
}

} // namespace

bool CHECKPARAMETER(double n)
{
    return n > 0;
}

InstanceLock::~InstanceLock()
{
    release();
}

// Closing the descriptor is what drops the lock; the lock file itself stays in the folder and is
// reused by the next start. Resetting mFd makes a second call, such as the one from the
// destructor, do nothing.
void InstanceLock::release()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

void releaseInstanceLock()
{
    gInstanceLock.release();
}

bool InstanceLock::tryAcquire(const QString &folder, const QString &name)
{
    // An object that already holds a lock answers true without looking at folder or name, so one
    // object serves one lock at a time.
    if (mFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(CHECKPATH(folder) + name);
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock beyond the end of this process.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The braces zero the structure, which is needed twice: open file description locks demand
    // l_pid 0, and start 0 with length 0 covers the whole file, even an empty one.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK doesn't wait: a lock held by another open description makes it fail at once. The
    // lock belongs to this descriptor, so closing another descriptor of the same file elsewhere in
    // the process doesn't drop it.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

bool CHECKMYSELF()
{
    if (gInstanceLock.isHeld())
        return false;
    const QString folder = instanceLockFolder();
    const QString name = lockNameFor(globalText(QStringLiteral("QVTITEL")));
    if (gInstanceLock.tryAcquire(folder, name))
        return false;
    // Only a lock held elsewhere means another instance; a folder we cannot
    // write at all must not keep the program from starting.
    const QByteArray path = QFile::encodeName(CHECKPATH(folder) + name);
    // Opened without O_CREAT, since a lock held by another instance implies that the file exists.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_OFD_GETLK only asks. The kernel sets l_type to F_UNLCK when the write lock could be placed
    // and otherwise describes the lock in the way, so a different type means that somebody holds
    // it.
    const bool heldElsewhere = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return heldElsewhere;
}

// The first differing part decides: "1.10.0" is newer than "1.9.9" because 10 > 9 is compared as
// numbers. Equal versions give false, and a fourth part has no influence.
bool CHECKVERSION(const QString &newer, const QString &older)
{
    const QStringList n = STRING2ARRAY(newer, QStringLiteral("."));
    const QStringList o = STRING2ARRAY(older, QStringLiteral("."));
    for (int i = 0; i < 3; ++i) {
        const qint64 a = versionPart(n, i);
        const qint64 b = versionPart(o, i);
        if (a != b)
            return a > b;
    }
    return false;
}

bool CHECKKLASSENDBF()
{
    const QString data = globalText(QStringLiteral("CDATPFAD"));
    if (pathresolver::exists(CHECKPATH(data) + QStringLiteral("Klassen.dbf")))
        return true;
    const QString import = CHECKPATH(globalText(QStringLiteral("CINIPFAD"))) + QStringLiteral("Import/");
    const std::optional<QString> table = pathresolver::findExisting(import + QStringLiteral("Klassen.dbf"));
    if (!table)
        return false;
    // QFile::copy never overwrites an existing target, it fails instead.
    if (!QFile::copy(*table, CHECKPATH(data) + QStringLiteral("Klassen.dbf")))
        return false;
    // The index is optional: neither its absence nor a failed copy changes the result, which
    // depends on the table alone.
    if (const std::optional<QString> index = pathresolver::findExisting(import + QStringLiteral("Klassen.cdx")))
        QFile::copy(*index, CHECKPATH(data) + QStringLiteral("Klassen.cdx"));
    return true;
}

double freeMegabytes(const QString &folder)
{
    return static_cast<double>(DISKFREEBYTES(folder)) / 1024.0 / 1024.0;
}

bool checkSingleInstance()
{
    if (!CHECKMYSELF())
        return true;
    UserInterface::current().error(QStringLiteral("WARNUNG"),
                                   QStringLiteral("Das Programm läuft bereits!!!!\n"
                                                  "Bitte rufen Sie das Programm aus der Taskleiste auf!"));
    return false;
}

QString lowDiskSpaceText(double freeMb)
{
    // The amount is trimmed before the next piece adds its own blank, so 9.5 reads "nur noch 9,50
    // MB freien".
    return QStringLiteral("Ihre Festplatte hat nur noch ") + (twoDecimals(freeMb) + QStringLiteral(" MB ")).trimmed()
           + QStringLiteral(" freien Speicherplatz!\n\n")
           + QStringLiteral("Bei weniger als 10 MB freiem Speicher wird das Programm\n")
           + QStringLiteral("automatisch beendet. Sorgen Sie dann für freien Platz auf\n")
           + QStringLiteral("der Festplatte, bevor Sie QV-PRÜF-HS wieder starten!");
}

bool checkDiskSpace()
{
    // The per-machine folder's volume, and the data directory's when it is another one.
    QStringList folders;
    QStringList volumes;
    for (const QString &key : {QStringLiteral("CINIPFAD"), QStringLiteral("CDATPFAD")}) {
        const QString folder = globalText(key);
        const QStorageInfo storage(folder);
        // Volumes are told apart by their mount point, so two folders on one volume cause one
        // warning. A folder without a valid volume is skipped here and not taken for a full disk.
        if (!storage.isValid() || volumes.contains(storage.rootPath()))
            continue;
        volumes.append(storage.rootPath());
        folders.append(folder);
    }
    for (const QString &folder : folders) {
        const double free = freeMegabytes(folder);
        if (free >= 30)
            continue;
        UserInterface::current().error(QStringLiteral("WARNUNG"), lowDiskSpaceText(free));
        // Space is measured again after the warning, so the decision uses the current figure: 12
        // MB before and 9 MB afterwards ends the program, while 8 MB before and 15 MB afterwards
        // lets it go on.
        if (freeMegabytes(folder) < 10) {
            UserInterface::current().information(QStringLiteral("Hinweis"), QStringLiteral("Programm wird beendet!"));
            return false;
        }
    }
    return true;
}

bool checkFoldersUsable()
{
    const QString perMachine = globalText(QStringLiteral("CINIPFAD"));
    if (!folderWritable(perMachine)) {
        UserInterface::current().error(
            QStringLiteral("Fehler"),
            QStringLiteral("Der Ordner für die Einstellungen dieses Rechners\n%1\nfehlt oder ist nicht beschreibbar.\n\n"
                           "QV-Prüf-HS wird beendet!")
                .arg(QDir::toNativeSeparators(perMachine)));
        return false;
    }
    const QString data = globalText(QStringLiteral("CDATPFAD"));
    // An empty or relative path is refused before the write test, because it would be resolved
    // against the current working directory and could pass by accident.
    if (!QDir::isAbsolutePath(data) || !folderWritable(data)) {
        UserInterface::current().error(
            QStringLiteral("Fehler"),
            QStringLiteral("Das Datenverzeichnis\n%1\n(Eintrag \"Datenverzeichnis\" im Abschnitt [Setup] von\n%2)\n"
                           "ist nicht erreichbar oder nicht beschreibbar.\n\nQV-Prüf-HS wird beendet!")
                .arg(data, pathresolver::resolveIn(perMachine, QStringLiteral("ZODidar_OD.ini"))));
        return false;
    }
    return true;
}
