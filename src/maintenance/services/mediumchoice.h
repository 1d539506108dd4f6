// The storage-medium dialog's list and preselection: the offered mount
// points sorted; before any backup or restore of the run the first entry is
// chosen, afterwards the medium of the last backup ([Sicherheitskopie]
// Laufwerk of ZODidar_OD.ini), switching to all drives when it is not
// among the offered ones, and no entry when it is not present at all.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace maintenance {

struct MediumPreselection {
    QStringList entries;  // sorted
    int selected = -1;    // index into entries, -1 for none
    bool allDrives = false;
};

MediumPreselection preselectMedium(const QStringList &offered, bool isBackup, const QString &lastMedium,
                                   const std::function<QStringList()> &allDisks);

// The entries after "alle Laufwerke anzeigen": all drives sorted, none selected.
QStringList sortedMedia(QStringList media);

// [Sicherheitskopie] Laufwerk of ZODidar_OD.ini in the per-machine folder.
QString lastBackupMedium(const QString &perMachineFolder);

} // namespace maintenance
