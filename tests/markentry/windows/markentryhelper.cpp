// Two workstations on one candidates file, as the concurrency tests start
// them:
//   helper <file> <field> <recno,recno,...> <rounds> [--close]
// types marks into the candidates file through the grid's model: round r
// writes markFor(r, recno) into each record; with --close the grid is closed
// afterwards, which recalculates every listed candidate.
//   helper --recalculate <file>
// recalculates every candidate once, as a workstation would whose read of
// the first candidate is older than what the other one types meanwhile: it
// says "read" on its output once it has read the first candidate, and goes
// on (computes and writes) only when its input is closed.
// Exit code 0 when every write went through.
#include "domain/candidatefile.h"
#include "domain/inivalues.h"
#include "domain/markentrylist.h"
#include "platform/dbf/dbserver.h"
#include "ui/grid/servergridmodel.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

static double markFor(int round, int recno)
{
    return 1.0 + ((round * 7 + recno * 3) % 50) / 10.0;
}

static int recalculate(const QString &file)
{
    dbf::DBSERVER server(file);
    if (!server.USED())
        return 3;
    const domain::MemoryIniValues settings;
    const bool ok = domain::recalculateAll(server, settings, false, [](int number) {
        if (number != 1)
            return;
        std::fputs("read\n", stdout);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    });
    if (!ok)
        std::fprintf(stderr, "recalculation failed: %s\n",
                     server.lastError() ? qPrintable(server.lastError()->message) : "");
    return server.CLOSE() && ok ? 0 : 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--recalculate"))
        return recalculate(args.at(2));
    if (args.size() != 5 && !(args.size() == 6 && args.at(5) == QLatin1String("--close")))
        return 2;
    dbf::DBSERVER server(args.at(1));
    if (!server.USED())
        return 3;
    int failures = 0;
    {
        ServerGridModel model(server, {args.at(2)});
        const int rounds = args.at(4).toInt();
        for (int round = 1; round <= rounds; ++round) {
            for (const QString &text : args.at(3).split(QLatin1Char(','))) {
                const int recno = text.toInt();
                const int row = model.rowOf(quint32(recno));
                if (row < 0 || !model.setValue(row, 0, markFor(round, recno))) {
                    std::fprintf(stderr, "write %d failed: %s\n", recno, qPrintable(model.errorText()));
                    ++failures;
                }
            }
        }
    }
    if (args.size() == 6) {
        // The grid's close: every listed candidate, as the mark-entry window does.
        const domain::MemoryIniValues settings;
        if (!domain::setListedFilter(server, QString()) || !domain::recalculateListed(server, settings)) {
            std::fprintf(stderr, "recalculation at the close failed\n");
            ++failures;
        }
    }
    server.CLOSE();
    return failures == 0 ? 0 : 1;
}
