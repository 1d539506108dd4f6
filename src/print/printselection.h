// The print selection of the candidate window: the entries offered per tab
// page and the table from page and entry to printout. The table is data;
// the dialog (windows/dlgdrucken.h) shows the entries and the window's
// print command (windows/printcommand.h) runs what the table names.
#pragma once

#include "print/standardrun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace print {

// The entry texts of tab group 1 "Jahresnoten", 2 "Prüfungsfächer",
// 3 "Prüfungsnoten", 4 "Übersicht"; empty for any other group.
QStringList GETAUSDRUCKE(int group);

struct PrintEntry {
    int group = 0;
    int entry = 0;
    QString method;        // the window's method, "JAHRESLEISTUNG"
    int argument = 0;      // its argument, 0 for none
    bool rankWarning = false;  // the warning before the rank list
};

// Every entry of the four groups in order.
const QList<PrintEntry> &printDispatchTable();
// The row of group and entry (1-based); nothing when there is none.
std::optional<PrintEntry> printEntry(int group, int entry);

// Whether the candidates are recalculated before the printouts of group.
inline bool recalculatesBefore(int group)
{
    return group == 3 || group == 4;
}

// Runs the printout of entry; nothing for the exam forms, which the
// candidate window prints (windows/formcommand.h).
std::optional<RunResult> runPrintout(const PrintEntry &entry);

// The weighted average of the candidate window: for every position whose
// mark and weight are both non-zero, weight times mark is added up and the
// weight to the weight sum; the total divided by the weight sum through
// KORREKT2, or 0 when no position counts. The weight sum is a signed number
// and a negative weight counts as 0, so no weights can cancel each other
// out. A mark that is no number (empty, "---") counts as none.
double GETSCHNITT(const QList<QVariant> &marks, const QList<int> &weights, const QString &unused = QString());

// The rank list's warning.
inline constexpr const char kRankWarningTitle[] = "Bitte beachten";
inline constexpr const char kRankWarningText[] =
    "Die Rangfolge kann nur korrekte Ergebnisse bei vollständiger Noteneingabe liefern.";

} // namespace print
