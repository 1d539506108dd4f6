/*
 * Steps through a fixed cycle of three courses, writes a school type into the candidates of one
 * class, and picks the id for a class record about to be appended.
 */
#include "classdefinitions.h"

#include "platform/dbf/dbserver.h"

#include <QDir>

#include <algorithm>

namespace data {

std::optional<CourseOfEducation> nextCourseOfEducation(const QString &shown)
{
    const CourseOfEducation hauptschule{QStringLiteral("Hauptschule"), 592, QStringLiteral("2")};
    const CourseOfEducation realschule{QStringLiteral("Realschule"), 594, QStringLiteral("3")};
    const CourseOfEducation gemeinschaftsschule{QStringLiteral("Gemeinschaftsschule SI"), 9291, QStringLiteral("7")};
    if (shown.trimmed().isEmpty())
        return hauptschule;
    // Testing the beginning lets a name padded with trailing blanks still match.
    if (shown.startsWith(hauptschule.name))
        return realschule;
    if (shown.startsWith(realschule.name))
        return gemeinschaftsschule;
    if (shown.startsWith(gemeinschaftsschule.name))
        return hauptschule;
    return std::nullopt;
}

bool SCHUELEREINTRAG(const QString &dataFolder, int classId, const QString &className, const QString &schoolType)
{
    const QString name = className.trimmed();
    // Without this exit a blank name would match the candidates whose KLASSE is blank and give
    // them the school type. Having nothing to write counts as success.
    if (classId == 0 && name.isEmpty())
        return true;
    dbf::DBSERVER server(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.DBF")));
    if (!server.USED())
        return false;
    bool ok = server.GOTOP();
    bool written = ok;
    while (ok && !server.ISEOF()) {
        const bool member = classId != 0
                                ? server.FIELDGET(QStringLiteral("ID_KLASSE")).toInt() == classId
                                : server.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed() == name;
        // A failed write is remembered but does not end the walk, so the members after it are
        // still written.
        if (member && !server.FIELDPUT(QStringLiteral("SCHULART"), schoolType).isValid())
            written = false;
        ok = server.SKIP(1);
    }
    if (!ok)
        written = false;
    // CLOSE stands first so that && cannot skip it after a failed write.
    return server.CLOSE() && written;
}

int newClassId(dbf::DBSERVER &classes, quint32 newRecno)
{
    const quint32 count = classes.RECCOUNT();
    bool taken = false;
    int highest = 0;
    // Goes by record number because a SKIP walk passes over deleted records, whose ids count here
    // too.
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (recno == newRecno || !classes.GOTO(recno))
            continue;
        const int id = classes.FIELDGET(QStringLiteral("ID_KLASSE")).toInt();
        highest = std::max(highest, id);
        if (id == int(newRecno))
            taken = true;
    }
    // For newRecno 12 and a highest id of 40, the result is 41 if some record holds 12, otherwise
    // 12.
    return taken ? highest + 1 : int(newRecno);
}

} // namespace data
