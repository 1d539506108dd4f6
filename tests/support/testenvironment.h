// Environment shared by every test program: Qt runs offscreen, the
// common application-data folder points into a temporary folder, so that no
// test ever touches the real home folder, and the machine's printers are
// out of sight.
#pragma once

#include <QString>

namespace qvtest {

// Sets QT_QPA_PLATFORM, QVPRUEF_COMMON_DATA and CUPS_SERVER before the Qt
// application exists.
void prepareEnvironment();

// The temporary common data folder of this test process.
QString commonDataFolder();

// Folder of the project's own fixtures (tests/fixtures).
QString fixturesFolder();

} // namespace qvtest
