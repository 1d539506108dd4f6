// Writes <count> keys "<prefix><n>" = n into section <section> of <file>,
// one write each; exits with 0 when every write succeeded.
#include "settings/inifile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const int count = args[4].toInt();
    for (int n = 1; n <= count; ++n) {
        INIFILE ini(args[1]);
        if (!ini.WRITEINT(args[2], args[3] + QString::number(n), n)) {
            std::fprintf(stderr, "%s\n", qPrintable(ini.lastError()));
            return 1;
        }
    }
    return 0;
}
