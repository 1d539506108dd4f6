// Which pupils of the school-records program sit the Hauptschule
// examination: the rules of the direct import (from the class's school type
// and level) and of the export archive (from the pupil's own row), and the
// texts the imports complete.
#pragma once

#include <QString>

namespace transfer {

struct PupilFacts {
    QString schoolType; // "2" Hauptschule, "3" Realschule, "7" Gemeinschaftsschule
    int level = 0;
    int examWish = 0;   // WAHL_PR
    int gmsElt = 0;     // GMS_ELT_N
    int origin = 0;     // HERKUNF_ID
};

// The direct import: level 9 of a Gemeinschaftsschule with GMS_ELT_N 6
// only for pupils of origin 1240.
bool selectedForDirectImport(const PupilFacts &pupil);
// The archive import: every level-9 Gemeinschaftsschule pupil with GMS_ELT_N 1 or 6.
bool selectedForArchiveImport(const PupilFacts &pupil);

// RELUNTER for a religion-class id; empty for an unknown id.
QString religionTextFor(int reluntId);
// PROFIL for PROFIL_ID; empty when the code has no text.
QString profileTextFor(int profilId);
// PROFFACH for PROFGMSID; empty when the code has no text.
QString gmsProfileTextFor(int profGmsId);

} // namespace transfer
