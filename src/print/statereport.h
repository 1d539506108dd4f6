// The state statistics report (ASD-BW): per leaving level 9 and 10 the
// figures of Deutsch, Mathematik, Englisch and Projektarbeit, computed in
// memory from the candidates, and the work table ASDBW_Meld.dbf that holds
// them for other programs.
//
// Withdrawn candidates and levels other than 9 and 10 are passed over. A mark
// of 0, or one outside 1 to 6, is no mark: it counts nowhere and stays out of
// every average. Averages are the mean through KORREKT (cut to one decimal).
// A level gets its four rows only when at least one final mark of the four
// subjects exists.
#pragma once

#include "print/candidatesource.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace print {

struct AsdRow {
    QString schulart;   // "Hauptschulabschluss"
    int stufe = 0;      // 9 or 10
    QString fach;       // "Deutsch", "Mathematik", "Englisch", "Projektarbeit"
    // S1 to S9; an empty value is a field left blank ("empty" in the table).
    std::array<std::optional<double>, 9> s;
};

// The rows in order (level 9 first, then 10; four per level present): 0, 4
// or 8. candidates in natural record order.
std::vector<AsdRow> computeStateReport(const std::vector<Record> &candidates);

// The number a text starts with (blanks before it skipped, decimal point or
// comma), 0 when it starts with none: "2" and " 2" give 2, "---" and "" 0.
double leadingNumber(const QString &text);

// The twelve fields of ASDBW_Meld.dbf.
struct AsdWriteResult {
    bool written = false;
    QString message;  // German, for the user, when the table was not written
};

// Writes rows as ASDBW_Meld.dbf into dataFolder: built completely beside the
// live file under a name of its own, then renamed over it, so a reader on
// another workstation sees the old table or the new one, never half of one.
// A count that does not fit its three places refuses the whole table with a
// message naming the field; the old table then stays.
AsdWriteResult writeAsdTable(const QString &dataFolder, const std::vector<AsdRow> &rows);

// "S1" ... "S9" as the table's field names.
QString asdFieldName(int index);  // 0-based

// The report rows as records for the print core: SCHULART, STUFE, FACH and
// S1..S9 as texts ready to print (decimal comma; empty fields blank).
std::vector<Record> asdPrintRecords(const std::vector<AsdRow> &rows);

} // namespace print
