// The rules of the exam days editor: the form of a break, the break checks
// and moves that keep the breaks on the slot grid, the packing of the
// breaks, the values a new day takes over, and the checks of a typed cell.
// They work on an ExamDay (the record as it stands) and reach the user
// through UserInterface.
//
// Besides the form rules a day must stay before midnight: a start time,
// slot length, slot count or break that would carry the day's last slot
// past 23:59 is refused with a message; the slot count is 0 to 99, since
// the plan stores two digits; and while the slot length is 0 or less no
// break can be entered, since breaks snap to a grid of that length.
#pragma once

#include "examplan/slottimes.h"

#include <optional>

namespace examplan {

inline constexpr char kMsgBreakAfterStart[] = "Die Pausenzeit muss nach dem Prüfungbeginn starten.";
inline constexpr char kMsgBreakAfterBreak[] = "Die Pausenzeit darf erst nach dem vorherigen Pausenende starten.";
inline constexpr char kMsgBreakOffGrid[] = "Die Pausenzeit passt nicht zum Prüfungsintervall. Automatisch anpassen?";
inline constexpr char kMsgDurationFirst[] = "Bitte zuerst die Dauer eingeben";
inline constexpr char kMsgPastMidnight[] =
    "Der Prüfungstag würde über 23:59 Uhr hinausgehen. Bitte Beginn, Dauer, Anzahl der Slots oder Pausen anpassen.";
inline constexpr char kMsgSlotRange[] = "Die Anzahl der Slots muss zwischen 0 und 99 liegen.";
inline constexpr char kMsgNegativeDuration[] = "Die Dauer darf nicht negativ sein.";
inline constexpr char kEmptyBreakMask[] = "  :  -  :  ";

// CHECKPAUSEFORMAT: 11 characters, two valid times joined by "-", the end
// not before the start.
bool CHECKPAUSEFORMAT(const QString &text);

// CHECKPAUSE on the day as it stands: breakText is break number (1-3),
// automatic re-snaps without asking. True when the break may stand (then
// breakText holds it, moved onto the grid where needed). While the slot
// length is 0 or less: with automatic the break is left as it is (true);
// without, the message "Bitte zuerst die Dauer eingeben" and false.
bool CHECKPAUSE(const ExamDay &day, QString &breakText, int number, bool automatic);

// MOVEPAUSE: the break moved by the difference between the old and the new
// start time. nullopt when a moved time would lie before midnight or at
// 24:00 or later.
std::optional<QString> MOVEPAUSE(const QString &breakText, const QString &oldStart, const QString &newStart);

// Moves later breaks up so that the non-empty ones stand at the front
// (PAUSE1 empty takes PAUSE2, then PAUSE2 empty takes PAUSE3).
void packBreaks(ExamDay &day);

// True when the day's last exam slot ends at 23:59 or earlier and no
// step of its grid starts at 24:00 or later.
bool fitsBeforeMidnight(const ExamDay &day);

// Phase 1 of a cell edit: may column (1-7) be edited on this record?
bool mayStartEdit(const ExamDay &day, int column);

// The cell checks when a typed value is to be accepted. Each returns true
// when the value was accepted and applied to day (including the moves the
// rules make); false leaves day unchanged. Messages go through
// UserInterface.
bool acceptDate(ExamDay &day, const QDate &date);
bool acceptStartTime(ExamDay &day, const QString &text);
bool acceptSlotMinutes(ExamDay &day, int minutes);
bool acceptSlotCount(ExamDay &day, int count);
bool acceptBreak(ExamDay &day, int number, const QString &text);

// The values of a new day ("Neu"). When the last day (the latest date) has
// a date: the next day with the last day's start time, slot length, slot
// count and those of its breaks that pass CHECKPAUSEFORMAT; otherwise
// startDate (null when none was asked) with no times. A Saturday or Sunday
// moves on to the Monday.
ExamDay newDayAfter(const std::optional<ExamDay> &lastDay, const QDate &startDate);

} // namespace examplan
