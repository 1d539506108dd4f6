// The shell's command "&Prüfung" (HAUPTFENSTER), which opens the candidate
// window over the candidates file of the data folder.
#pragma once

class DTAFENSTER;
class ShellAccess;

// Opens the candidate window, or brings the open one to the front. Without
// candidates (or when the file cannot be opened) it shows a message, keeps
// the toolbar and opens nothing; returns nullptr then.
DTAFENSTER *HAUPTFENSTER(ShellAccess &shell);

// Registers HAUPTFENSTER on the shell.
void installCandidateCommands(ShellAccess &shell);
