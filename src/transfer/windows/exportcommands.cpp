#include "transfer/windows/exportcommands.h"

#include "ui/shellaccess.h"
#include "transfer/exportqvzeugnis.h"

void installExportCommands(ShellAccess &shell)
{
    // The run speaks through the program's UserInterface (owned by the shell
    // window) and the storage-medium chooser the maintenance windows install.
    shell.registerMethod(QStringLiteral("EXPORT_QVZEUGNIS"), [] { transfer::EXPORT_QVZEUGNIS(); });
}
