// Which subjects a candidate takes, as control states of the annual-marks
// page (1), the exam-marks page (3) and the overview (4), and the two status
// boxes of the window frame.
//
// Every rule names every control it governs for every record: elective codes
// outside the table switch every elective control off, so nothing is left
// from the candidate shown before. French (9211) takes its mark on page 1 at
// every school type.
// "Attest" (KEIN_SPO) is applied after the elective rule: the sport mark of an
// excused candidate stays off.
#pragma once

#include "candidate/controlstates.h"
#include "domain/candidaterecord.h"

namespace candidate {

// The elective-compulsory subject of PROFIL_ID.
enum class Elective { None, Technik, Aes, French, Sport };
Elective electiveOf(long long profileId);

ControlStates page1States(const domain::CandidateRecord &record);
ControlStates page3States(const domain::CandidateRecord &record);
ControlStates page4States(const domain::CandidateRecord &record);

// The box "Schnitt MIT Informatik" ticked or not: MIT_INF and OHNE_INF.
FieldWrites informaticsBoxWrites(bool checked);

// The two status boxes of the frame.
enum class StatusBox { Withdrawn /* RUECKTRITT */, LateDate /* CHKNACHTERMIN */ };

struct StatusBoxes {
    bool withdrawn = false;  // shows RUECKTRITT
    bool lateDate = false;   // shows RANGSTATUS = 3

    friend bool operator==(const StatusBoxes &, const StatusBoxes &) = default;
};

// The boxes of a record: the withdrawn box shows the field RUECKTRITT, the
// late box RANGSTATUS = 3, for every status.
StatusBoxes statusBoxesOf(const domain::CandidateRecord &record);

struct StatusBoxClick {
    FieldWrites writes;     // RUECKTRITT, RANGSTATUS and (when ticked) BESTANDEN
    StatusBoxes boxes;      // the boxes afterwards
    bool hideResult = false;  // ticked: the result page shows "not taken part" when it is current
};

// A click that leaves box checked or not: late date FALSE/3/FALSE, withdrawn
// TRUE/4/FALSE; unchecking either writes RUECKTRITT FALSE and RANGSTATUS 0.
StatusBoxClick statusBoxClick(StatusBox box, bool checked);

} // namespace candidate
