/*
 * Packs each table of a short name list under an exclusive open, reporting progress and failures
 * to the user, and then runs the file check.
 */
#include "reorganisation.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QStringList>

namespace maintenance {

bool REORGANISATION(const QString &dataFolder, const std::function<void()> &fileCheck)
{
    const QStringList baseNames = {QStringLiteral("QVPW_HS")};
    UserInterface &ui = UserInterface::current();
    ui.progressStart(QStringLiteral("Datenreorganisation"), QString(), false);
    bool all = true;
    for (int i = 0; i < baseNames.size(); ++i) {
        const QString base = baseNames[i].trimmed();
        // The value counts the table about to be packed: with one name, (0 + 1) * 100 / 1 shows
        // 100 before the work begins.
        ui.progressUpdate(qMin(100, (i + 1) * 100 / int(baseNames.size())), base);
        dbf::DBSERVER table;
        const QString path = pathresolver::resolveIn(dataFolder, base + QStringLiteral(".dbf"));
        // Stays false when the open fails as well as when PACK fails, so both end in the same
        // notice and the loop goes on.
        bool packed = false;
        if (table.OPEN(path, false, false)) {
            packed = table.PACK();
            table.CLOSE();
        }
        if (!packed) {
            all = false;
            ui.information(QStringLiteral("Hinweis"), QStringLiteral("Datenreorganisation von ") + base
                                                          + QStringLiteral("\r\nim Moment nicht möglich!"));
        }
    }
    ui.progressFinish();
    // The check follows the loop, when each table opened here has been closed again.
    if (fileCheck)
        fileCheck();
    return all;
}

} // namespace maintenance
