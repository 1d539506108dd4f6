// Test main of the screen walk: the program runs inside its own application
// object on a screen of 1024 x 768 pixels (the offscreen platform given that
// screen), started with "/LOCALDEV" as a school's administrator starts it to
// reach the report designer too.
#include "maintenance/windows/qvapplication.h"
#include "testenvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

int main(int argc, char **argv)
{
    qvtest::prepareEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QV_TEST_FIXTURES "/screens/offscreen-1024x768.json");
    // The single-instance lock lives in the runtime folder: one of our own.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::vector<char *> arguments(argv, argv + argc);
    static char localdev[] = "/LOCALDEV";
    arguments.push_back(localdev);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    QvApplication app(count, arguments.data());
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));
    ::testing::InitGoogleTest(&count, arguments.data());
    return RUN_ALL_TESTS();
}
