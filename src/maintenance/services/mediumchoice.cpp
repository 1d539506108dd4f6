/*
 * Sorts the mount points offered for a backup and works out which one to preselect. Sorting comes
 * before searching, so the index found belongs to the list returned with it. The remembered medium
 * is read separately and handed in by the caller.
 */
#include "mediumchoice.h"

#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QDir>

#include <algorithm>

namespace maintenance {

namespace {

int indexOf(const QStringList &entries, const QString &medium)
{
    // Both sides are cleaned, so a remembered "/media/stick/" still matches the entry
    // "/media/stick".
    const QString wanted = QDir::cleanPath(medium.trimmed());
    for (int i = 0; i < entries.size(); ++i) {
        if (QDir::cleanPath(entries[i]) == wanted)
            return i;
    }
    return -1;
}

} // namespace

QStringList sortedMedia(QStringList media)
{
    std::sort(media.begin(), media.end());
    return media;
}

MediumPreselection preselectMedium(const QStringList &offered, bool isBackup, const QString &lastMedium,
                                   const std::function<QStringList()> &allDisks)
{
    MediumPreselection result;
    result.entries = sortedMedia(offered);
    if (!isBackup || lastMedium.trimmed().isEmpty()) {
        result.selected = result.entries.isEmpty() ? -1 : 0;
        return result;
    }
    result.selected = indexOf(result.entries, lastMedium);
    // Without allDisks the offered list stays with -1; with it, allDrives is set even when the
    // medium is missing there too and selected stays -1.
    if (result.selected < 0 && allDisks) {
        result.entries = sortedMedia(allDisks());
        result.allDrives = true;
        result.selected = indexOf(result.entries, lastMedium);
    }
    return result;
}

QString lastBackupMedium(const QString &perMachineFolder)
{
    return INIFILE(pathresolver::resolveIn(perMachineFolder, QStringLiteral("ZODidar_OD.ini")))
        .GETSTRING(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk"))
        .trimmed();
}

} // namespace maintenance
