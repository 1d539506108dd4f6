#include "testenvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace qvtest {

namespace {
std::unique_ptr<QTemporaryDir> gCommonData;
}

void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gCommonData = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qvtest-common-XXXXXX");
    qputenv("QVPRUEF_COMMON_DATA", gCommonData->path().toLocal8Bit());
    // XDG folders too, so that nothing below Qt writes into the real home.
    qputenv("XDG_DATA_HOME", gCommonData->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (gCommonData->path() + "/config").toLocal8Bit());
    // No test sees the machine's printers: none prints on paper, and "no
    // printer set up" holds on every machine. A test that needs a queue
    // starts a scheduler of its own and points CUPS_SERVER at it.
    qputenv("CUPS_SERVER", (gCommonData->path() + "/no-printing.sock").toLocal8Bit());
#ifdef QV_XLS_READER
    // The .xls helper of this build, not one beside the test program.
    qputenv("QVPRUEF_XLS_READER", QV_XLS_READER);
#endif
}

QString commonDataFolder()
{
    return gCommonData ? gCommonData->path() : QString();
}

QString fixturesFolder()
{
#ifdef QV_TEST_FIXTURES
    return QStringLiteral(QV_TEST_FIXTURES);
#else
    return QString();
#endif
}

} // namespace qvtest
