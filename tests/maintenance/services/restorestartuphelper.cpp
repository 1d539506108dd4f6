// restore_startup_helper <common data folder> <program folder>: a second
// workstation that starts the program (without windows) on the same data
// folder. Exit code: 0 when the start went through, 3 when it stopped
// because a restore runs or was left unfinished, 4 otherwise.
#include "base/installation.h"
#include "realstartup.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(args[1]));
    installation::setProgramFolder(args[2]);
    const startup::End end = realstartup::run();
    if (end == startup::End::Normal)
        return 0;
    return end == startup::End::RestoreUnfinished ? 3 : 4;
}
