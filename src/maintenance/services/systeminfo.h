// System information: the program file and folder from the executable's real
// path, computer and user names as the start-up builds them, the Linux
// system's name and version, and the text of the system-information dialog.
// The registry look-ups go through the registry stand-in, which finds
// nothing, so the runtime-version line ends after its tab.
#pragma once

#include <QString>
#include <QStringList>

namespace maintenance {

QString SYSINFO_GETEXEPATH();      // the program's folder, ending in "/"
QString SYSINFO_GETEXENAME();      // the program file's name, without folder and extension
QString SYSINFO_GETCOMPUTERNAME();
QString SYSINFO_GETUSERNAME();

// 0 for a missing key, as the stand-in finds every key missing.
qint32 REGISTRYDWORD(quint32 root, const QString &keyPath, const QString &valueName);
QString REGISTRYSTRING(quint32 root, const QString &keyPath, const QString &valueName);
// The runtime release text for a release number (the table of releases).
QString dotNetReleaseText(qint32 release);
QString GETDOTNET4VERSION();
// The zip library is linked into the program: always true.
bool CHECKNETFRAMEWORK();

class OSVERSION {
public:
    OSVERSION() { REFRESH(); }
    void REFRESH();
    QString SOSNAME;
    quint32 DWMAJORVERSION = 0;
    quint32 DWMINORVERSION = 0;
    quint32 DWBUILDNUMBER = 0;
};

struct ScreenFacts {
    int width = 0;
    int height = 0;
    int dpi = 0;
    int colourDepth = 0;
};

// The fourteen lines of the dialog, each "label<TAB>value" and CR LF.
QString systemInfoText(const ScreenFacts &screen);
// The folder list of the dialog and the store keys of its entries.
QStringList systemInfoFolderNames();
QStringList systemInfoFolderKeys();

} // namespace maintenance
