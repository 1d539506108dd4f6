// Helper program for the database-check tests: another workstation.
//   hold TABLE READY RELEASE   opens TABLE shared, creates the file READY and
//                              keeps the table open until RELEASE exists
//                              (at most a minute).
// Exit code 0 on success, 1 when the table could not be opened.
#include "platform/dbf/dbserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || std::strcmp(argv[1], "hold") != 0)
        return 2;
    dbf::DBSERVER server(QString::fromLocal8Bit(argv[2]), true, false);
    if (!server.USED()) {
        std::fprintf(stderr, "%s\n", qPrintable(dbf::describe(*server.lastError())));
        return 1;
    }
    QFile ready(QString::fromLocal8Bit(argv[3]));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    const QString release = QString::fromLocal8Bit(argv[4]);
    for (int i = 0; i < 12000 && !QFile::exists(release); ++i)
        QThread::msleep(5);
    server.CLOSE();
    return 0;
}
