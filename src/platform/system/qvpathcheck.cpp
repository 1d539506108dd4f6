#include "qvpathcheck.h"

#include "platform/system/drives.h"

bool CHECKQVPFAD(const QString &folder)
{
    // DRIVEWRITE creates a uniquely named file exclusively, so a file the
    // user keeps in that folder is never touched.
    return domain::DRIVEWRITE(folder);
}
