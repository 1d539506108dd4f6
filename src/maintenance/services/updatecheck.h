// The update check at start-up (CHECKUPDATESTART) and the texts of the
// update command. The update address is the installation's; without a host
// the check does nothing. The description is fetched as "CheckUpdate.inf"
// into the update folder and used only when its signature verifies.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace maintenance {

struct UpdateContext {
    QString address;           // https://host/updates/qvprhs13/ ("" without a host)
    QString updateFolder;      // the data folder's "Update/"
    QString installedVersion;  // QVVERSION
    QString perMachineFolder;  // DARE_VI.INI
    QString programFolder;     // DARE_VI.INI, second choice
    QByteArray publicKey;      // empty without a configured key
};

// The program's context: installation address and key, the global store's folders.
UpdateContext currentUpdateContext();

// False when there is nothing to check (no host, no key) or the server
// cannot be reached; otherwise true, after the offer when a newer version
// was found (inetUpdate runs on Yes).
bool CHECKUPDATESTART(const UpdateContext &context, const std::function<void()> &inetUpdate);

QString noUpdateHostText();

} // namespace maintenance
