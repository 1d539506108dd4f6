// Program entry point.
#include "app/globalstore.h"
#include "app/startupsteps.h"
#include "settings/windows/guiglobals.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));

    installGuiGlobals();
    if (!runEarlyStartup(QStringLiteral("001")))
        return 1;

    QMainWindow shell;
    shell.setWindowTitle(globalText(QStringLiteral("QVTITEL")));
    shell.resize(1024, 700);
    runSettingsSteps();
    shell.show();
    const int result = app.exec();
    AXITGLOBAL();
    return result;
}
