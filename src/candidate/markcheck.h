// The check of a mark typed on the annual-marks page (page 1) and the
// exam-marks page (page 3) of the candidate window, and the colour rule of
// pages 1, 3 and 4.
//
// Every mark edit of the two pages is checked as the user types, the elective,
// profile and practical marks included. A decimal comma or point is accepted;
// an emptied field is 0. A number outside 0 and 1 to 6, and text that is no
// number, is refused: the field shows its last accepted value again (nothing
// the user typed before is set to 0 by a typo), with the error tone and the
// status-bar message below.
#pragma once

#include "candidate/controlstates.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace candidate {

// The checked marks of a page (1 or 3), in the page's order; empty for others.
const QStringList &checkedMarkFields(int page);

// True when field is a checked mark of page.
bool isCheckedMark(int page, const QString &field);

struct MarkCheck {
    bool accepted = false;
    double value = 0;        // accepted: the mark to store (0 for an emptied field)
    QString message;         // refused: the status-bar text
    FieldWrites writes;      // accepted INF: HINF as its whole mark
};

// Checks text typed into field. Refused: message is "Ungültige Note: " + the
// number three wide with one decimal and a comma ("7,0"), or the typed text
// when it is no number, + "     Bitte korrekte Noteneingabe!".
MarkCheck checkTypedCandidateMark(const QString &field, const QString &text);

// The number at the start of a text as the colour rule reads it ("4,1" and
// "4.1" are 4.1, "5" is 5, "x" and "" are 0).
double leadingNumber(const QString &text);

// The fields whose text colour the colour rule sets on page 1, 3 or 4, in
// the rule's order; empty for other pages.
const QStringList &colouredFields(int page);

// True when a control showing text gets red under the threshold (V > T).
bool isRedMark(const QString &text, double threshold);

// The colour rule of a page: for every coloured field whose text is given,
// true for red, false for black. Fields missing from texts are left out.
// Nothing when the colour display is off (controls keep their colours).
std::optional<std::map<QString, bool>> markColours(int page, const std::map<QString, QString> &texts,
                                                   bool colourDisplayOn, double threshold);

} // namespace candidate
