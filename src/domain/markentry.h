// The rule every typed mark of the mark-entry grids goes through, and the
// written exam mark formed from the two corrector marks.
#pragma once

#include "domain/candidaterecord.h"

#include <QString>

#include <optional>

namespace domain {

struct TypedMark {
    enum class Kind {
        Cleared,   // empty text, "-" or a numeric 0: the mark is removed (stored as 0)
        Accepted,  // a mark from 1 to 6
        Refused,   // no number, or a number outside 0 and 1..6: the old value stays
    };
    Kind kind = Kind::Refused;
    double value = 0;  // what to store: 0 when cleared, the mark rounded to one decimal
    QString cellText;  // what the cell shows after an accepted entry ("-" when cleared)
};

// Checks a typed mark. Accepts a decimal comma or point; a number with more
// decimals is rounded to one decimal as its field stores it
// (decimalrounding: half up on the decimal digits, "2,55" stores 2.6). The range is checked on the number as typed, so "6,04" and
// "0,95" are refused. Plays no tone.
TypedMark checkTypedMark(const QString &text);

// checkTypedMark for the mark-entry grids: a refused mark sounds ERRORBEEP
// and puts invalidMarkMessage into the status bar.
TypedMark checkTypedMarkWithTone(const QString &text);

// "Ungültige Note: " followed by the typed text.
QString invalidMarkMessage(const QString &text);

// The fields of the corrector marks of subject 1 (Deutsch), 2 (Englisch) or
// 3 (Mathematik).
struct CorrectorSubject {
    QString firstField;   // "D1"
    QString secondField;  // "D2"
    QString writtenField; // "DEUS"
    QString caption;      // "Korrekturnoten DEUTSCH"
    QString messageName;  // "DEUTSCH"
};

// The corrector fields of subject 1 to 3; nothing for any other number.
std::optional<CorrectorSubject> correctorSubject(int subject);

// The written exam mark from two corrector marks: KORREKT of their mean when
// both are marks from 1 to 6; nothing (leave the written mark as it is) when
// either is 0 or no valid mark.
std::optional<double> correctorAverage(double first, double second);

// Writes the written exam mark of subject from its corrector marks into the
// record. Returns true when it wrote; false when a corrector mark is missing,
// the subject is unknown or the record refused the write.
bool applyCorrectorAverage(CandidateRecord &record, int subject);

// "Die schriftlichen Durchschnittsnoten im Fach DEUTSCH wurden eingetragen."
QString correctorAverageMessage(const CorrectorSubject &subject);

} // namespace domain
