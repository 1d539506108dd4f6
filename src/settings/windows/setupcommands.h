// The shell commands of the settings windows: "&Setup" (EINSTELLUNG), the
// user list "Benutzer&info" (BENUTZERZAHL) and "Netzwerk" (NETZWERK). Each
// opens its dialog modally, owned by the shell.
#pragma once

class ShellAccess;

// Registers the commands on the shell (main() adds it with addShellInstaller).
void installSetupCommands(ShellAccess &shell);
