// The shell commands of the master data: the two master-data windows, the
// completeness check, the demo candidates and the free data access.
// Installed at start-up with addShellInstaller. The master-data list that
// the windows' print button sends (DRUCKSTAMMDATEN) belongs to the print
// commands.
#pragma once

#include <QString>

#include <functional>

class ShellAccess;
class DTASTAMMDATEN;
class DTASTAMMDATENL;

void installMasterDataCommands(ShellAccess &shell);

// EDITSTAMMDATEN, EDITSTAMMDATENL: toolbar hidden, the window inside the shell.
DTASTAMMDATEN *EDITSTAMMDATEN(ShellAccess &shell);
DTASTAMMDATENL *EDITSTAMMDATENL(ShellAccess &shell);

// CHECKVOLLSTAENDIGKEIT: writes the protocol into the data folder and opens
// it with the desktop's program for text files; when none can be started,
// the program shows it in a read-only window of its own. False when the
// protocol could not be written (the reason is shown).
bool CHECKVOLLSTAENDIGKEIT(ShellAccess &shell);

// How the protocol is opened (QDesktopServices unless replaced; tests record).
void setProtocolOpener(std::function<bool(const QString &path)> opener);
