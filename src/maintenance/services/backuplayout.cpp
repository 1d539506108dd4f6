/*
 * Builds the paths and names of the backup layout and writes and reads the fixed-column marker
 * record. Paths grow in steps from medium to program folder, weekday slot and archive, so backup
 * and clean-up reach the same places. markerRecord sets the column positions that slotText and
 * markerVersion cut out again, so the three must change together. Apart from findMarker and
 * mediumLetter, which query the file system, the functions only compute.
 */
#include "backuplayout.h"

#include "platform/system/datafoldernames.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace backuplayout {

namespace {

const char *const kWeekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};

// Keeps a root mount point intact: "/" gives "/QV-Backups/...", not "//QV-Backups/...", while
// "/media/stick" gets its slash added.
QString joined(QString folder, const QString &name)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

} // namespace

QString weekdayName(int day)
{
    // Day 3 reads index 2, "Mittwoch". Any number outside 1 to 7 gives an empty name, which would
    // leave slotNameOfDay with the bare suffix.
    if (day < 1 || day > 7)
        return QString();
    return QString::fromLatin1(kWeekdays[day - 1]);
}

QString slotNameOfDay(int day)
{
    return weekdayName(day) + QStringLiteral(".QVZa_RI");
}

QString programFolder(const QString &medium)
{
    return joined(medium, QStringLiteral("QV-Backups/ZODidar_OD_X"));
}

QString slotFolder(const QString &medium, int day)
{
    return programFolder(medium) + QLatin1Char('/') + slotNameOfDay(day);
}

QString archiveName()
{
    return QStringLiteral("ZODidar_OD_X_Komplett.zip");
}

QString markerName()
{
    return QStringLiteral("__BACKUP.Za_RI");
}

QString archiveOf(const QString &slot)
{
    return joined(slot, QStringLiteral("Daten/")) + archiveName();
}

// Offsets: date 0 to 9, time 10 to 17, letter 18, version from 19. Date and time touch without a
// separator, as in "07.03.202614:05:09".
QByteArray markerRecord(const QDateTime &start, QChar letter, const QString &version)
{
    return start.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + start.toString(QStringLiteral("HH:mm:ss")).toLatin1()
           + QByteArray(1, letter.toLatin1()) + version.trimmed().toLatin1();
}

QChar mediumLetter(const QString &mountPoint)
{
    QString name = QStorageInfo(mountPoint).name();
    if (name.isEmpty())
        name = QFileInfo(QDir::cleanPath(mountPoint)).fileName();
    // Digits and signs are passed over, so "2stick" gives S. A first letter outside ASCII ends the
    // search with "-", even if plain letters follow.
    for (const QChar c : name) {
        if (c.isLetter() && c.toUpper().unicode() < 0x80)
            return c.toUpper();
        if (c.isLetter())
            break;
    }
    return QLatin1Char('-');
}

QString emptySlotText()
{
    return QStringLiteral("--  /  --");
}

QString slotText(const QByteArray &marker)
{
    const QString text = QString::fromLatin1(marker.left(18));
    return text.left(10) + QStringLiteral("  /  ") + text.mid(10, 8);
}

QString markerVersion(const QByteArray &marker)
{
    // 19 bytes are date, time and letter alone; the version starts with the twentieth.
    if (marker.size() <= 19)
        return QString();
    return QString::fromLatin1(marker.mid(19)).trimmed();
}

std::optional<QString> findMarker(const QString &slot)
{
    const std::optional<QString> found = pathresolver::findExisting(joined(slot, markerName()));
    // A folder of the marker's name does not count as a marker.
    if (found && QFileInfo(*found).isFile())
        return found;
    return std::nullopt;
}

QString safetyFolderPrefix()
{
    return datafoldernames::restoreSafetyPrefix();
}

QString stagingFolderName()
{
    return datafoldernames::restoreStagingName();
}

QString journalFileName()
{
    return datafoldernames::restoreJournalName();
}

bool belongsToBackup(const QString &relativePath, bool isFolder)
{
    (void)isFolder;
    // Only a path without a slash is tested against the reserved names; the same name deeper down
    // is ordinary data and is kept.
    const bool top = !relativePath.contains(QLatin1Char('/'));
    return !top || !datafoldernames::isReserved(relativePath);
}

} // namespace backuplayout
