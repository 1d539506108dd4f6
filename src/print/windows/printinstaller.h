// Start-up wiring of the list printing: the preview and printer output of the
// report layer, the choice dialogs of the printouts, and the corrector-marks
// list of the shell (WINSHELL:PRINT_KORREKTUR) and the printed user log
// (WINSHELL:PROTOKOLL).
#pragma once

class ShellAccess;

namespace print {

void installPrintCommands(ShellAccess &shell);

} // namespace print
