// What the mark-entry grids do with the candidates file apart from their
// widgets: the list they show (subject filter and status below 3), the
// count of the year-mark caption, the recalculation of every listed
// candidate under a progress window, the captions of the opening commands
// and the Tab rule of the oral-exam quick entry.
#pragma once

#include "domain/inivalues.h"
#include "domain/subjecttables.h"
#include "platform/dbf/dbserver.h"

#include <QString>

#include <optional>

namespace domain {

// The condition that keeps candidates with status 3 (make-up date) and 4
// (withdrawn) out of the grids.
inline constexpr const char *kListedStatusFilter = "RangStatus<3";

// Sets the filter of the mark-entry grids on server: the subject filter taken
// as a whole and RangStatus<3, combined as two compiled conditions (never as
// pasted text). An empty subject filter means every candidate. False, with
// *error set, when a condition is not a valid condition of the table; the
// server's filter is then unchanged.
bool setListedFilter(dbf::DBSERVER &server, const QString &subjectFilter, QString *error = nullptr);

// Number of candidates the grid of subjectFilter lists (the same filter as
// setListedFilter) in the candidates file of dataFolder; nothing when the
// file cannot be opened or the filter is invalid.
std::optional<int> countListedCandidates(const QString &dataFolder, const QString &subjectFilter);

// Recalculates exam performances, final marks and overall averages (the
// pass/fail step when withResult) of every record the server walks, with
// change notifications suspended and a progress window through the current
// UserInterface, each record stored at once with storeCalculated (a
// candidate deleted elsewhere meanwhile is passed over); goes back to the
// first record. Returns false when a write
// or a move failed (the rest of the records are still worked through,
// unless a move failed).
bool recalculateListed(dbf::DBSERVER &server, const IniValues &settings, bool withResult = false);

// "Jahresleistung: " + caption + " (" + count + ")".
QString yearMarkCaption(const QString &subjectCaption, int count);

// The exam-mark entry chosen in the subject list (position 1 to 4) and, for
// Deutsch, Englisch and Mathematik, the written ("S") or oral ("M") answer.
struct ExamMarkEntry {
    MarkFieldRow row;  // field and filter of the grid
    QString caption;   // window caption: "Deutsch (mündlich)", " Kommunikationsprüfung"
};
// Nothing for a position outside 1 to 4 or an answer other than "S" and "M"
// where one is needed. listText is the chosen entry as the list shows it.
std::optional<ExamMarkEntry> examMarkEntry(int position, const QString &listText, const QString &answer);

// The Tab rule of the quick entry: where the cell cursor goes from column
// (1-based) given the Deutsch and the Mathe columns.
struct QuickEntryStep {
    int column = 0;      // the column to go to
    bool nextRow = false; // move one record down first
};
QuickEntryStep quickEntryTab(int column, int deutschColumn, int matheColumn);

} // namespace domain
