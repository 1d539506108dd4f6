#include "classdefinitions.h"

#include "platform/dbf/dbserver.h"

#include <QDir>

namespace data {

std::optional<CourseOfEducation> nextCourseOfEducation(const QString &shown)
{
    const CourseOfEducation hauptschule{QStringLiteral("Hauptschule"), 592, QStringLiteral("2")};
    const CourseOfEducation realschule{QStringLiteral("Realschule"), 594, QStringLiteral("3")};
    const CourseOfEducation gemeinschaftsschule{QStringLiteral("Gemeinschaftsschule SI"), 9291, QStringLiteral("7")};
    if (shown.trimmed().isEmpty())
        return hauptschule;
    if (shown.startsWith(hauptschule.name))
        return realschule;
    if (shown.startsWith(realschule.name))
        return gemeinschaftsschule;
    if (shown.startsWith(gemeinschaftsschule.name))
        return hauptschule;
    return std::nullopt;
}

bool SCHUELEREINTRAG(const QString &dataFolder, int classId, const QString &schoolType)
{
    dbf::DBSERVER server(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.DBF")));
    if (!server.USED())
        return false;
    bool ok = server.GOTOP();
    bool written = ok;
    while (ok && !server.ISEOF()) {
        if (server.FIELDGET(QStringLiteral("ID_KLASSE")).toInt() == classId
            && !server.FIELDPUT(QStringLiteral("SCHULART"), schoolType).isValid())
            written = false;
        ok = server.SKIP(1);
    }
    if (!ok)
        written = false;
    return server.CLOSE() && written;
}

} // namespace data
