// The shell command of the oral exam plan: PRUEFPLAN (menu "Prüfungsplan
// (&mdl.)") opens the plan window when the candidates file and the teachers
// file each hold a record, and otherwise says which data are missing.
#pragma once

class DTAPRUEF_PLAN;
class ShellAccess;

// Opens the plan window with the shell's toolbar hidden until it closes;
// nullptr (after the message) when data are missing.
DTAPRUEF_PLAN *PRUEFPLAN(ShellAccess &shell);

void installExamPlanCommands(ShellAccess &shell);
