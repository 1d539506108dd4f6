/*
 * Decides from a pupil's school type, level and codes whether the pupil is imported, and turns
 * code ids into texts. Both import rules share one function and differ in a single flag.
 */
#include "transfer/selectionrules.h"

#include "data/codetables.h"

namespace transfer {

namespace {

// Type "7", level 9, gmsElt 6 and origin 1000 gives false with the flag set and true without it.
// Combinations not listed are refused.
bool selected(const PupilFacts &p, bool originDecidesGms6)
{
    const QString type = p.schoolType.trimmed();
    if (type == QLatin1String("2"))
        return (p.level == 9 && p.examWish == 1) || (p.level == 10 && p.examWish == 2);
    if (type == QLatin1String("3"))
        return p.level == 9 && p.examWish == 1;
    if (type == QLatin1String("7")) {
        if (p.level == 9)
            return p.gmsElt == 1 || (p.gmsElt == 6 && (!originDecidesGms6 || p.origin == 1240));
        if (p.level == 10)
            return p.gmsElt == 3;
    }
    return false;
}

} // namespace

bool selectedForDirectImport(const PupilFacts &pupil)
{
    return selected(pupil, true);
}

bool selectedForArchiveImport(const PupilFacts &pupil)
{
    return selected(pupil, false);
}

QString religionTextFor(int reluntId)
{
    // The lookup gives a null pointer for an unknown id, which becomes an empty text.
    const data::ReligionClass *religion = data::religionClassById(reluntId);
    return religion ? religion->importText : QString();
}

QString profileTextFor(int profilId)
{
    const data::Elective *elective = data::electiveById(profilId);
    return elective ? elective->importName : QString();
}

QString gmsProfileTextFor(int profGmsId)
{
    const data::ProfileSubject *subject = data::profileSubjectById(profGmsId);
    return subject ? subject->name : QString();
}

} // namespace transfer
