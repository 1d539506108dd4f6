// The printouts of the figures of print group 4: the exam statistics per
// class, the state statistics report and the school-internal weighted
// averages. Each reads the candidates file on a cursor of its own (the
// candidate window keeps its record, filter and order), computes its figures
// in memory and hands them to its template.
#pragma once

#include "print/examstatistics.h"
#include "print/standardrun.h"

namespace print {

// "Prüfungsstatistik" over Statist.rpt.
RunResult STATISTIK();

// "ASD-BW Meldung" over ASD_Meld.rpt; rewrites ASDBW_Meld.dbf of the data
// folder. No rows: the information "Es sind noch keine Daten vorhanden."
RunResult ASD_MELDUNG();

// The weighted averages over Schulintern.rpt; keeps them in SCHNITT_2. All
// weights 0: the warning "Bitte beachten" and nothing else.
RunResult SCHULINTERN();

// The text lines of the statistics printout (table, totals, passed and
// failed candidates), one record with the field "ZEILE" each.
std::vector<Record> statisticsLines(const ExamStatistics &s);

} // namespace print
