// restore_kill_helper <data folder> <archive> <password> <step> <index> [limit]:
// runs the exchange of a restore and kills itself with SIGKILL before the
// given step and move, leaving the data folder as a power cut would. With
// limit, every member and the whole archive may unpack to at most that many
// bytes. Prints the refusal; exit code 0 after a restore, 1 after a refusal.
#include "maintenance/services/restoreswap.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7)
        return 2;
    const int killStep = args[4].toInt();
    const int killIndex = args[5].toInt();
    restoreswap::Hooks hooks;
    hooks.fail = [&](restoreswap::Step step, int index) {
        if (int(step) == killStep && index == killIndex)
            std::raise(SIGKILL);
        return false;
    };
    if (args.size() == 7)
        hooks.limits = ziparchive::ReadLimits{args[6].toLongLong(), args[6].toLongLong()};
    const restoreswap::Outcome outcome = restoreswap::restoreInto(
        args[1], args[2], args[3].toUtf8(), QDateTime(QDate(2026, 3, 9), QTime(8, 0, 0)), hooks);
    std::fputs(outcome.message.toUtf8().constData(), stdout);
    return outcome.ok ? 0 : 1;
}
