// The list printouts of the candidate window and the shell, one function per
// printout, named as the window's methods that call them. Each runs the
// standard report run (standardrun.h) with its own template, choice,
// variables, order, selection and preview parameters.
#pragma once

#include "print/standardrun.h"

#include <array>

namespace print {

// Class and subject lists.
RunResult TEILNEHMER();
RunResult JAHRESLEISTUNG(int kind);  // 1 to 4
RunResult FAECHERLISTE();
RunResult PROTOKOLLE();
RunResult FACHUEBERSICHT();
RunResult PRZEITEN();
RunResult ANMELDE1(int kind);  // 4 or 5
RunResult BERATLIST();
RunResult ERGEBNIS();
RunResult PRUEFLEISTUNG();
RunResult GESAMTLISTE();
RunResult RANGLISTE();

// Mark, correction and announcement lists.
RunResult ENDNOTEN_LISTE();
RunResult NIEDERSCHRIFTKOMMPRUEF();
RunResult KORREKTUR();
RunResult BEKANNTGABE(int kind);  // 1 or 3
RunResult PRMAPPE();
RunResult K_NOTEN();
RunResult S_NOTEN();
RunResult M_NOTEN();
RunResult PRVORSITZ();
RunResult BERATLIST2();
RunResult PRINT_KORREKTUR(int subject);  // 1 Deutsch, 2 Englisch, 3 Mathematik

// The rank list by subject.
RunResult RANGLISTEFACH();

// The master-data list of the candidates per class ("Stammdaten.rpt").
RunResult STAMMDATEN();
ListSpec stammdatenSpec();

// The printed user log "Benutzerprotokoll": every record of QVPHSLOG.DBF
// but the header, blank entry records included, over "PROTOK.RPT". The
// clearing question that follows belongs to the caller.
RunResult PROTOKOLL();

// The specs behind the functions above, for tests and the dispatch table.
ListSpec teilnehmerSpec();
ListSpec jahresleistungSpec(int kind);
ListSpec faecherlisteSpec();
ListSpec protokolleSpec();
ListSpec fachuebersichtSpec();
ListSpec przeitenSpec();
ListSpec anmelde1Spec(int kind);
ListSpec beratlistSpec();
ListSpec ergebnisSpec();
ListSpec pruefleistungSpec();
ListSpec gesamtlisteSpec();
ListSpec ranglisteSpec();
ListSpec endnotenListeSpec();
ListSpec niederschriftKommPruefSpec();
ListSpec korrekturSpec();
ListSpec bekanntgabeSpec(int kind);
ListSpec prmappeSpec();
ListSpec kNotenSpec();
ListSpec sNotenSpec();
ListSpec mNotenSpec();
ListSpec prvorsitzSpec();
ListSpec beratlist2Spec();
ListSpec printKorrekturSpec(int subject);
ListSpec ranglisteFachSpec();

// The counts of the subject overview over the candidates of sel (withdrawn
// ones included): Sum1 PDEU, Sum2 PENGM1 or PENGM2 (once), Sum3 PMAT, Sum4
// Technik (9793), Sum5 AES (26585, 210001).
std::array<int, 5> subjectOverviewCounts(const std::vector<Record> &candidates);

// The selection of a row of the rank list's subject table (position 1..21).
Selection rankSubjectSelection(int position);
// The mark field of that row ("RELJ", "DEUD", ...).
QString rankSubjectField(int position);

// Competition ranks (1, 2, 2, 4) by the value in valueField, lower is
// better, counted within the candidates of equal groupField (all together
// when it is empty); the order is left as it is. Sets "RANG": the rank as
// text, empty for a value of 0 (no mark, no average).
void rankWithinGroups(std::vector<Record> &candidates, const QString &valueField, const QString &groupField);

// Ranks candidates (already selected) by the mark in field: ascending by
// mark, then surname, then first name in German order; candidates without
// a mark (0) follow, unranked. Sets the fields "RANG" (the rank as text,
// equal marks share a rank; empty without a mark) and "RANGNOTE" (the mark).
void rankByMark(std::vector<Record> &candidates, const QString &field);

// The what-if of the advice list: each candidate computed as if the oral
// mark in Deutsch (where PDEU) and Mathematik (where PMAT) were 6, on a copy
// in memory; the record gets the resulting final marks, average and result.
// Nothing is written.
void applyOralSixWhatIf(std::vector<Record> &candidates);

} // namespace print
