// What the result page (page 5) shows, built from the one pass/fail decision
// of the program (domain/passfaildecision.h): the lamps and texts of the
// rows 1 to 3, the English and the French row, the final line, the music hint
// and the completeness hint. The page computes nothing of its own; a row or
// hint that the explanation leaves empty is hidden, so every candidate gets
// a defined state.
#pragma once

#include "candidate/controlstates.h"
#include "domain/passfaildecision.h"

namespace candidate {

// The rows of the page: lamp controls and text control of each.
struct LampRow {
    QString green, yellow, red, text;
};
const QList<LampRow> &lampRows();  // rows 1, 2, 3, English (5), French (6)

// Every lamp, row text, TXTENDERGEBNIS, TXTMUSISCH and TXTCOMPLETE.
ControlStates resultPageView(const domain::PassFailDecision &decision);

// The state of a candidate whose status box was just ticked while the page is
// shown: the final line "An Prüfung NICHT teilgenommen !" for a withdrawal,
// "Nachtermin ausstehend !" for the make-up date (the result so far follows at
// the next refresh); rows 1 to 3 and the English and French rows hidden; the
// hints keep their state.
ControlStates notTakenPartView(bool makeUpDate = false);

} // namespace candidate
