// Subject tables and mark-field names: the names of the subject choice
// lists, the mark-field table of each entry mode (mark field, caption,
// filter), a few further fixed lists, and the subject look-ups of qvnvw.ini.
// Every call builds a new list; no state survives a call.
#pragma once

#include "domain/inivalues.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace domain {

// One row of a mark-field table.
struct MarkFieldRow {
    QString field;    // mark field of the candidates file, "DEUJ"
    QString caption;  // subject text for window captions
    QString filter;   // filter over a candidates record, ".T.=.T." for everyone

    friend bool operator==(const MarkFieldRow &, const MarkFieldRow &) = default;
};

// The subject names of choice mode 1 to 5; an empty list for any other mode.
QStringList FACHARRAY(int mode);

// The mark-field table of entry mode 1 (year marks), 2 (written exams and the
// communication exam) or 3 (final-mark fields); an empty list for any other.
QList<MarkFieldRow> FELDANMELDUNG(int mode);

// Five filter texts of the oral exams: "PDeu=.T.", "PEngM1=.T.", "PMat=.T.", ".T.=.T.", ".T.=.T.".
QStringList PRUEFFACHARRAY2();
// "Deutsch", "Englisch", "Mathematik" (padded to 23 characters) and "Projekt".
QStringList FACHARRAY2();
// "DeuS", "EngS", "MatS", "ProD".
QStringList FELDPRUEFUNG2();
// "Musik", "Sport", "Bildende Kunst" with their trailing blanks.
QStringList FACHARRAY3();
// "Mus", "Spo", "BK".
QStringList FELDANMELDUNGMSG();
// The 17 mark codes of the old exam layout.
QStringList FELDPRUEFUNG();

// Whether a desktop indexer window of the old office suite is running. There
// is no such window on this platform: always false.
bool CHECKMSINDEX();

// The subject name that qvnvw.ini (section "Fächer", keys Fach1..6 and
// Kurz1..6) gives for the code in text: the three characters after the first
// "_", or the first three characters without one. Returns the code itself,
// as it stood in text, when no Kurz key equals it in upper case.
QString GETFACH(const QString &text, const IniValues &qvnvw);

// The non-empty values of Kurz1 to Kurz6 of section "Fächer", in key order.
QStringList GETFAECHER(const IniValues &qvnvw);

} // namespace domain
