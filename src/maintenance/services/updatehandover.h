// The start-up's hand-over of a downloaded update. The updater is the
// update's Debian package "qvphsup.deb" in the update folder. It is handed
// to the system's package installer (through the desktop's opener) only
// when version.inf there, itself signed, names a version that is higher by
// the start-up's rule and acceptable by the wizard's, the signed
// "filelist.inf" names the package with that same version, its size and its
// SHA-256, and the package's signature verifies, once in the update folder
// and again, with size and hash, after it was copied into the per-machine
// folder. A package the list does not bind, or binds to a version not newer
// than the installed one, is refused with a message. This happens once per version and
// workstation; later starts say that the update waits for its installation
// and go on. Nothing in the data folder is ever executed.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace maintenance {

struct HandOverContext {
    QString updateFolder;      // CUPDATEPFAD
    QString perMachineFolder;  // CINIPFAD
    QString installedVersion;  // QVVERSION
    QByteArray publicKey;      // empty: nothing is handed over
    std::function<bool(const QString &package)> openPackage;
};

enum class HandOver {
    Nothing,     // no acceptable update waits
    HandedOver,  // the package went to the installer: the program ends
    Waiting,     // handed over earlier and not yet installed
    Refused      // a package failed its check (the user was told)
};

HandOver handOverUpdate(const HandOverContext &context);

} // namespace maintenance
