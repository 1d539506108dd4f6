// Writes one field of one record of a table, as another workstation does:
// fieldwriter <file> <recno> <field> <text> (a number field takes the text
// as a number). Exit code 0 when the write went
// through. With "fieldwriter <file> <recno> --hold" it holds the lock the
// table engine takes while it writes that record (another workstation in the
// middle of its write), says "locked" on its output and keeps the lock until
// its input is closed. "fieldwriter <file> <recno> --delete" deletes the record.
#include "platform/dbf/dbserver.h"
#include "platform/dbf/filelock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(3) == QStringLiteral("--hold")) {
        const int fd = ::open(QFile::encodeName(args.at(1)).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return 3;
        const qint64 region = dbf::filelock::RecordRegion + args.at(2).toUInt();
        if (dbf::filelock::tryLock(fd, region, 1, dbf::filelock::Mode::Exclusive) != 0) {
            ::close(fd);
            return 4;
        }
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        dbf::filelock::unlock(fd, region, 1);
        return ::close(fd) == 0 ? 0 : 5;
    }
    if (args.size() == 4 && args.at(3) == QStringLiteral("--delete")) {
        dbf::DBSERVER server(args.at(1));
        if (!server.USED() || !server.GOTO(args.at(2).toUInt()) || !server.DELETE())
            return 3;
        return server.CLOSE() ? 0 : 5;
    }
    if (args.size() != 5)
        return 2;
    dbf::DBSERVER server(args.at(1));
    if (!server.USED() || !server.GOTO(args.at(2).toUInt()))
        return 3;
    // A number field takes the text as a number.
    const int position = server.FIELDPOS(args.at(3));
    const bool number = server.FIELDINFO(dbf::DBS_TYPE, position).toString() == QLatin1String("N");
    if (!server.FIELDPUT(args.at(3), number ? QVariant(args.at(4).toDouble()) : QVariant(args.at(4))).isValid())
        return 4;
    return server.CLOSE() ? 0 : 5;
}
