// Helper program for the multi-process tests of the table engine. Each run
// opens one table shared and does one job:
//   append TABLE COUNT TAG        appends COUNT records (NAME = TAG-i, NR = i)
//   change TABLE RECNO FIELD N    writes 1..N into FIELD of record RECNO, committing each
//   stream TABLE                  appends records forever, printing each finished record number
//   hold TABLE                    keeps the table open until its standard input closes
//   work TABLE SEED               appends, changes keys and changes memos at random for ever,
//                                 announcing each write before it ("B ...") and after it ("D RECNO")
//   collect TABLE SEED            opens the table exclusively and appends records forever in
//                                 batches of random size, printing the record count after each
//                                 COMMIT ("C COUNT"); record n holds collectedValues(n)
//   journal TABLE TABLE2          one change of both tables under a change journal (see
//                                 journalledChange); with QV_CHANGE_WAIT set it prints "W" before
//                                 the commit and waits for its standard input to close, then ends
//                                 without committing (the test kills it there)
//   settle FOLDER                 takes back the changes cut short in FOLDER, as a start does
// Exit code 0 on success, 1 with the error on stderr otherwise.
#include "platform/dbf/changejournal.h"
#include "platform/dbf/dbserver.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <random>
#include <cstring>
#include <string>

using namespace dbf;

namespace {

int failWith(const DBSERVER &server, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what,
                 server.lastError() ? qPrintable(describe(*server.lastError())) : "unknown error");
    return 1;
}

// In TABLE: record 1 deleted, NAME and the memo of record 2 changed,
// record 3 deleted and recalled, three records appended (NAME J-1..J-3);
// in TABLE2: NR of record 1 changed, one record appended.
int journalledChange(const QString &table, const QString &table2)
{
    DBSERVER first(table);
    DBSERVER second(table2);
    if (!first.USED() || !second.USED())
        return failWith(first.USED() ? second : first, "open");
    ChangeJournal change;
    if (!change.enlist(first))
        return failWith(first, "enlist");
    bool ok = first.GOTO(1) && first.DELETE() && first.GOTO(2);
    first.FIELDPUT("NAME", QStringLiteral("Geändert"));
    first.FIELDPUT("TEXT", QStringLiteral("Neuer Memotext"));
    ok = ok && first.GOTO(3) && first.DELETE() && first.COMMIT() && first.RECALL() && first.COMMIT();
    for (int i = 1; ok && i <= 3; ++i) {
        ok = first.APPEND();
        first.FIELDPUT("NAME", QStringLiteral("J-%1").arg(i));
        first.FIELDPUT("NR", 900 + i);
        first.FIELDPUT("TEXT", QStringLiteral("Memo J-%1").arg(i));
    }
    if (!ok || !first.COMMIT())
        return failWith(first, "first table");
    if (!change.enlist(second))
        return failWith(second, "enlist");
    ok = second.GOTO(1);
    second.FIELDPUT("NR", 77);
    ok = ok && second.APPEND();
    second.FIELDPUT("NAME", QStringLiteral("J-zwei"));
    if (!ok || !second.COMMIT())
        return failWith(second, "second table");
    if (!qEnvironmentVariableIsEmpty("QV_CHANGE_WAIT")) {
        std::printf("W\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (!change.commit())
        return failWith(first, "commit");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string job = argv[1];
    if (job == "journal" && argc == 4)
        return journalledChange(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (job == "settle") {
        for (const changejournal::FolderEntry &e : changejournal::settleFolder(QString::fromLocal8Bit(argv[2]))) {
            if (e.settled.outcome != changejournal::Outcome::RolledBack && e.settled.outcome != changejournal::Outcome::None)
                return 1;
        }
        return 0;
    }
    // Start together with the other helpers: wait for the barrier file.
    const QString barrier = qEnvironmentVariable("DBF_HELPER_BARRIER");
    for (int i = 0; !barrier.isEmpty() && !QFile::exists(barrier) && i < 6000; ++i)
        QThread::msleep(5);
    DBSERVER server(QString::fromLocal8Bit(argv[2]), job != "collect");
    if (!server.USED())
        return failWith(server, "open");
    // "appendmoving": no COMMIT of its own, each APPEND writes the last record back.
    if ((job == "append" || job == "appendmoving") && argc == 5) {
        const int count = std::atoi(argv[3]);
        const QString tag = QString::fromLocal8Bit(argv[4]);
        for (int i = 1; i <= count; ++i) {
            if (!server.APPEND())
                return failWith(server, "append");
            server.FIELDPUT("NAME", QStringLiteral("%1-%2").arg(tag).arg(i));
            if (server.lastError())
                return failWith(server, "put");
            server.FIELDPUT("NR", i);
            server.FIELDPUT("TEXT", QStringLiteral("Memo %1-%2").arg(tag).arg(i));
            if (job == "append" && !server.COMMIT())
                return failWith(server, "commit");
        }
        return server.CLOSE() ? 0 : failWith(server, "close");
    }
    if (job == "change" && argc == 6) {
        const quint32 recno = quint32(std::atoi(argv[3]));
        const QString field = QString::fromLocal8Bit(argv[4]);
        const int count = std::atoi(argv[5]);
        for (int i = 1; i <= count; ++i) {
            if (!server.GOTO(recno))
                return failWith(server, "goto");
            server.FIELDPUT(field, i);
            if (server.lastError())
                return failWith(server, "put");
            if (!server.COMMIT())
                return failWith(server, "commit");
        }
        return server.CLOSE() ? 0 : failWith(server, "close");
    }
    if (job == "hold") {
        std::printf("open\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return server.CLOSE() ? 0 : failWith(server, "close");
    }
    if (job == "work" && argc == 4) {
        std::mt19937 rng(unsigned(std::atoi(argv[3])));
        auto announce = [](const QString &line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        };
        for (int i = 1;; ++i) {
            const int kind = int(rng() % 3);
            const QString name = QStringLiteral("W%1-%2").arg(argv[3]).arg(i);
            const int nr = int(rng() % 100) + 1;
            const QString text = QStringLiteral("Memo%1-%2-").arg(argv[3]).arg(i).repeated(int(rng() % 9) + 1);
            const quint32 count = server.RECCOUNT();
            const quint32 recno = count ? quint32(rng() % count) + 1 : 0;
            if (kind == 0 || recno == 0) {
                announce(QStringLiteral("B\tA\t0\t%1\t%2\t%3").arg(name).arg(nr).arg(text));
                if (!server.APPEND())
                    return failWith(server, "append");
                announce(QStringLiteral("R\t%1").arg(server.RECNO()));
                server.FIELDPUT("NAME", name);
                server.FIELDPUT("NR", nr);
                server.FIELDPUT("TEXT", text);
            } else if (kind == 1) {
                announce(QStringLiteral("B\tK\t%1\t%2\t%3\t").arg(recno).arg(name).arg(nr));
                if (!server.GOTO(recno))
                    return failWith(server, "goto");
                server.FIELDPUT("NAME", name);
                server.FIELDPUT("NR", nr);
            } else {
                announce(QStringLiteral("B\tM\t%1\t\t\t%2").arg(recno).arg(text));
                if (!server.GOTO(recno))
                    return failWith(server, "goto");
                server.FIELDPUT("TEXT", text);
            }
            if (!server.COMMIT())
                return failWith(server, "commit");
            announce(QStringLiteral("D\t%1").arg(server.RECNO()));
        }
    }
    if (job == "collect" && argc == 4) {
        std::mt19937 rng(unsigned(std::atoi(argv[3])));
        for (;;) {
            const int batch = int(rng() % 40) + 1;
            for (int i = 0; i < batch; ++i) {
                if (!server.APPEND())
                    return failWith(server, "append");
                const quint32 n = server.RECNO();
                server.FIELDPUT("NAME", QStringLiteral("C%1").arg(n));
                server.FIELDPUT("NR", int(n % 1000));
                server.FIELDPUT("TEXT", QStringLiteral("Memo %1 ").arg(n).repeated(int(n % 5) + 1));
            }
            if (!server.COMMIT())
                return failWith(server, "commit");
            std::printf("C\t%u\n", server.RECCOUNT());
            std::fflush(stdout);
        }
    }
    if (job == "stream") {
        for (int i = 1;; ++i) {
            if (!server.APPEND())
                return failWith(server, "append");
            server.FIELDPUT("NAME", QStringLiteral("S-%1").arg(i));
            server.FIELDPUT("NR", i);
            server.FIELDPUT("TEXT", QStringLiteral("Memo S-%1 ").arg(i).repeated(i % 7 + 1));
            if (!server.COMMIT())
                return failWith(server, "commit");
            std::printf("%u\n", server.RECNO());
            std::fflush(stdout);
        }
    }
    return 2;
}
