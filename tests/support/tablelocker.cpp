// Holds a lock on a table as another workstation does while it changes it:
// tablelocker <file> file   takes the lock of the whole table,
// tablelocker <file> <recno> that of one record.
// It says "locked" on its output once the lock is held and keeps it until
// its input is closed. Exit code 0 when the lock was held and let go.
#include "platform/dbf/dbserver.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    dbf::DBSERVER server(args.at(1));
    if (!server.USED())
        return 3;
    const bool held = args.at(2) == QLatin1String("file") ? server.FLOCK() : server.RLOCK(args.at(2).toUInt());
    if (!held)
        return 4;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    server.UNLOCK();
    return server.CLOSE() ? 0 : 5;
}
