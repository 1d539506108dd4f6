// The shell commands of the maintenance services: the backup (BACKUP) and
// the restore (RESTORE) with the storage-medium chooser, and the
// reorganisation of the candidates file (REORGANISATION).
#pragma once

class ShellAccess;

// Registers the commands on the shell (main() adds it with addShellInstaller).
void installMaintenanceCommands(ShellAccess &shell);
