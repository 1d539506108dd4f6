// Test main that runs the tests inside the program's own application object.
#include "maintenance/windows/qvapplication.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qvtest::prepareEnvironment();
    QvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
