// The restore from a backup (RESTORE and RESTORE_ZIP): the source chosen in
// the restore dialog (a weekday slot of a medium, or a folder of the user's
// own), then the all-or-nothing exchange of restoreswap.h, the check-in of
// this workstation on the restored check-in table and the data-file check.
#pragma once

#include "backup.h"

#include <QList>
#include <QString>

#include <functional>

namespace maintenance {

// The seven slot texts of a medium (Montag first) and whether each slot holds
// a backup; the marker is found in any letter case.
struct SlotInfo {
    QString text;
    bool present = false;
};
QList<SlotInfo> TAGEINFOS(const QString &mountPoint);

// What the restore dialog returns: result 1 (go on) or 2, the medium and the
// day ("1" to "7", "8" for a folder of the user's own).
struct RestoreChoice {
    int result = 2;
    QString LAUFWERK;
    QString TAG;
};

struct RestoreServices {
    // The restore dialog, preselecting the medium the chooser returned.
    std::function<RestoreChoice(const QString &medium)> showDialog;
    // The folder chooser for an own folder; "" when cancelled.
    std::function<QString()> chooseFolder;
    // Checks this workstation in on the restored check-in table.
    std::function<void()> checkInAgain;
    // The data-file check (FILECHECK).
    std::function<void()> fileCheck;
};

class Restore {
public:
    Restore(QString dataFolder, QString version, MediaServices media, RestoreServices services);

    void RESTORE();
    // True when the data folder holds the restored data.
    bool RESTORE_ZIP(const QString &medium);

    // Failure injection of the exchange (tests).
    std::function<bool(int step, int index)> failAt;

private:
    QString mDataFolder;
    QString mVersion;
    MediaServices mMedia;
    RestoreServices mServices;
};

} // namespace maintenance
