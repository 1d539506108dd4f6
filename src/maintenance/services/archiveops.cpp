/*
 * Packs a folder into a password-protected zip archive or unpacks one, for two kinds of archive
 * that differ in their password and their missing-password text. The public functions only pick
 * the Pair and the caption; pack and unpack hold the shared sequence. It reads the password, stops
 * with a warning when that is empty, runs the zip call inside a BusyScope and reports a failure
 * once the scope has ended. No state is kept here between calls.
 */
#include "archiveops.h"

#include "base/installation.h"
#include "platform/system/drives.h"
#include "platform/system/userinterface.h"
#include "platform/zip/ziparchive.h"

namespace maintenance {

namespace {

// Both places that test a Pair compare with Backup only, so a further value would silently be
// handled as Export.
enum class Pair { Backup, Export };

QByteArray passwordOf(Pair pair)
{
    return (pair == Pair::Backup ? installation::backupArchivePassword() : installation::exportArchivePassword())
        .toUtf8();
}

// Busy box and wait cursor for the time of one operation.
class BusyScope {
public:
    // Start and finish are tied to the object's lifetime, so the box and the cursor are also
    // restored when the zip call leaves the block by an exception.
    BusyScope(const QString &caption, const QString &message)
    {
        UserInterface::current().busyStart(caption, busyTextFor(message));
        domain::SANDUHR(0);
    }
    ~BusyScope()
    {
        UserInterface::current().busyFinish();
        domain::SANDUHR(1);
    }
};

// On false the user has already been told, so the callers return without a message of their own
// and without touching the archive.
bool passwordConfigured(Pair pair, const QByteArray &password)
{
    if (!password.isEmpty())
        return true;
    UserInterface::current().warning(QStringLiteral("Hinweis"), pair == Pair::Backup ? missingBackupPasswordText()
                                                                                    : missingExportPasswordText());
    return false;
}

bool pack(Pair pair, const QString &caption, const QString &folder, const QString &archive, const QString &message)
{
    const QByteArray password = passwordOf(pair);
    if (!passwordConfigured(pair, password))
        return false;
    ziparchive::Result result;
    {
        // The inner block makes the busy box close before the warning below can open; result is
        // declared outside it to outlive the block.
        BusyScope busy(caption, message);
        result = ziparchive::packFolder(folder, archive, password);
    }
    if (!result.ok)
        UserInterface::current().warning(QStringLiteral("Hinweis"),
                                         result.message + QStringLiteral("\r\nVorgang wird abgebrochen!"));
    return result.ok;
}

bool unpack(Pair pair, const QString &caption, const QString &archive, const QString &folder, const QString &message,
            const std::function<bool(const QString &)> &wanted)
{
    const QByteArray password = passwordOf(pair);
    if (!passwordConfigured(pair, password))
        return false;
    ziparchive::Result result;
    {
        BusyScope busy(caption, message);
        // An empty wanted, the default of the public functions, is handed on as it is and not
        // called here.
        result = ziparchive::extractArchive(archive, folder, password, wanted);
    }
    if (!result.ok)
        UserInterface::current().warning(QStringLiteral("Hinweis"),
                                         result.message + QStringLiteral("\r\nVorgang wird abgebrochen!"));
    return result.ok;
}

} // namespace

// The suffix brings its own leading space: "Daten werden gesichert!" becomes "Daten werden
// gesichert! Bitte warten...".
QString busyTextFor(const QString &message)
{
    return message + QStringLiteral(" Bitte warten...");
}

// The backup's own checks show this text too, so a change of wording reaches them as well.
QString missingBackupPasswordText()
{
    return QStringLiteral("In der Installationsdatei QVStart.ini ist kein Passwort für die Sicherheitskopien "
                          "eingetragen (Abschnitt [Installation], Schlüssel ZipPasswortSicherung).\r\n"
                          "Vorgang wird abgebrochen!");
}

QString missingExportPasswordText()
{
    return QStringLiteral("In der Installationsdatei QVStart.ini ist kein Passwort für die Export- und "
                          "Importarchive eingetragen (Abschnitt [Installation], Schlüssel ZipPasswortExport).\r\n"
                          "Vorgang wird abgebrochen!");
}

bool ZIPPEN(const QString &folder, const QString &archive, const QString &, const QString &message)
{
    return pack(Pair::Backup, QStringLiteral("Sicherheitskopie"), folder, archive, message);
}

bool UNZIPPEN(const QString &archive, const QString &folder, const QString &, const QString &message,
              const std::function<bool(const QString &)> &wanted)
{
    return unpack(Pair::Backup, QStringLiteral("Sicherheitskopie"), archive, folder, message, wanted);
}

bool ZIPPENEXPORT(const QString &folder, const QString &archive, const QString &, const QString &message)
{
    return pack(Pair::Export, QStringLiteral("Daten exportieren"), folder, archive, message);
}

bool UNZIPPENEXPORT(const QString &archive, const QString &folder, const QString &, const QString &message,
                    const std::function<bool(const QString &)> &wanted)
{
    return unpack(Pair::Export, QStringLiteral("Sicherheitskopie"), archive, folder, message, wanted);
}

} // namespace maintenance
