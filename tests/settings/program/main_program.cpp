// Test main that runs the tests inside the program's own application object.
#include "maintenance/windows/qvapplication.h"
#include "testenvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qvtest::prepareEnvironment();
    // The single-instance lock lives in the runtime folder: one of our own,
    // so that other programs and tests on this machine do not count.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
