// The shell commands that open the mark-entry windows, as functions of
// their owner, and their installation on the shell.
//
// - FACHJAHR: subject choice (year marks), the count for the caption, then
//   the subject-wise grid with the owner's toolbar hidden and menu locked.
// - FACHPRUEF: subject choice (exam marks), for Deutsch, Englisch and
//   Mathematik the written/oral question, then the same grid.
// - KORREKTURNOTEN(n): the corrector grid of subject n, toolbar hidden.
// - PRUEFUNGSCHNELLEINGABE: the oral-exam quick entry, toolbar hidden;
//   refused with a message while the candidates file holds nobody.
// A cancelled choice opens nothing and leaves toolbar and menu as they were.
#pragma once

class DTAKORREKTURNOTEN;
class DTANOTENEINGABE;
class DTAPRUEFUNGSCHNELLEINGABE;
class MarkEntryOwner;
class ShellAccess;

// Each returns the window it opened (shown, deleted when closed), or nullptr.
DTANOTENEINGABE *FACHJAHR(MarkEntryOwner &owner);
DTANOTENEINGABE *FACHPRUEF(MarkEntryOwner &owner);
DTAKORREKTURNOTEN *KORREKTURNOTEN(MarkEntryOwner &owner, int subject);
DTAPRUEFUNGSCHNELLEINGABE *PRUEFUNGSCHNELLEINGABE(MarkEntryOwner &owner);

// Registers FACHJAHR, FACHPRUEF, KORREKTURNOTEN1 to 3 and
// PRUEFUNGSCHNELLEINGABE on the shell, with the shell as the windows' owner.
void installMarkEntryCommands(ShellAccess &shell);
