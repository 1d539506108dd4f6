// The program folder and the installation file QVStart.ini in it.
//
// The program folder holds QVStart.ini, the help pages and the template
// folder "000". Installed, that is the share folder beside the executable's
// folder (../share/qvpw_hs); in a build tree the build copies the resources
// there as well. Without a share folder the executable's own folder counts.
//
// QVStart.ini keys:
//   [Setup] IniPfad                    root of the per-user folders (empty: the common folder)
//   [Installation] UpdateHost          host of the update server (CURLUPDATE)
//   [Installation] ZipPasswortExport   password of the export and import archives (ZIPPWEXPORT)
//   [Installation] ZipPasswortSicherung password of the backup archives (ZIPPW)
//   [Installation] UpdateSchluessel    public key (Ed25519, base64) that update files must be signed with
// The passwords are read at the moment of use and must never be logged or shown.
#pragma once

#include <QString>

namespace installation {

// The program folder, ending in "/".
QString programFolder();
// Replaces the program folder (tests, and a start from another folder); an
// empty text goes back to the folder found from the executable.
void setProgramFolder(const QString &folder);

// Full name of QVStart.ini in the program folder (in its existing spelling
// when it exists).
QString installationFile();
// True when the program folder holds QVStart.ini.
bool hasInstallationFile();

// [Setup] IniPfad, trimmed; empty when the file or the value is missing.
QString perUserRootSetting();

// [Installation] ZipPasswortSicherung; empty when not configured.
QString backupArchivePassword();
// [Installation] ZipPasswortExport; empty when not configured.
QString exportArchivePassword();
// [Installation] UpdateSchluessel, trimmed; empty when not configured.
QString updatePublicKey();
// "https://", [Installation] UpdateHost and the update folder path; empty
// when no host is configured.
QString updateAddress();

} // namespace installation
