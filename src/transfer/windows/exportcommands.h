// The shell command of the certificate export: "Export für VE-Dozoviz" of
// the "&Daten" menu (EXPORT_QVZEUGNIS).
#pragma once

class ShellAccess;

// Registers the command on the shell (main() adds it with addShellInstaller).
void installExportCommands(ShellAccess &shell);
