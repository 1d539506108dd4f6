// Writes one field of one record of a table, as another workstation does:
// fieldwriter <file> <recno> <field> <text>. Exit code 0 when the write went
// through. With "fieldwriter <file> <recno> --hold" it takes the record's
// lock instead, says "locked" on its output and keeps the lock until its
// input is closed.
#include "platform/dbf/dbserver.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(3) == QStringLiteral("--hold")) {
        dbf::DBSERVER server(args.at(1));
        if (!server.USED() || !server.RLOCK(args.at(2).toUInt()))
            return 3;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        server.UNLOCK();
        return server.CLOSE() ? 0 : 5;
    }
    if (args.size() != 5)
        return 2;
    dbf::DBSERVER server(args.at(1));
    if (!server.USED() || !server.GOTO(args.at(2).toUInt()))
        return 3;
    if (!server.FIELDPUT(args.at(3), args.at(4)).isValid())
        return 4;
    return server.CLOSE() ? 0 : 5;
}
