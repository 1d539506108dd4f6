// Types marks into the candidates file through the grid's model, as a
// workstation does: helper <file> <field> <recno,recno,...> <rounds>.
// Round r writes markFor(r, recno) into each record. Exit code 0 when every
// write went through.
#include "platform/dbf/dbserver.h"
#include "ui/grid/servergridmodel.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

static double markFor(int round, int recno)
{
    return 1.0 + ((round * 7 + recno * 3) % 50) / 10.0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    dbf::DBSERVER server(args.at(1));
    if (!server.USED())
        return 3;
    ServerGridModel model(server, {args.at(2)});
    const int rounds = args.at(4).toInt();
    int failures = 0;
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
    server.CLOSE();
    return failures == 0 ? 0 : 1;
}
