/*
 * Gathers facts about the running program, the computer and its user, and joins them into one text
 * for the system-information dialog. systemInfoText draws on the small functions above it, on the
 * global store for the configured folders and on screen values handed in by its caller. Its
 * runtime line comes from GETDOTNET4VERSION, which reads the registry through the two wrappers and
 * turns a release number into words by a fixed table. OSVERSION stands apart from that text and
 * keeps what it read until the next REFRESH.
 */
#include "systeminfo.h"

#include "base/globalstore.h"
#include "base/startupsteps.h"
#include "settings/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace maintenance {

QString SYSINFO_GETEXEPATH()
{
    // The real path of the executable, never the command line.
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    // The closing slash lets callers append a file name directly. A program in the root folder
    // already yields "/", which must not become "//".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString SYSINFO_GETEXENAME()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot, so "tool.v2.bin" gives "tool.v2". The test is greater than 0, so that
    // a name without a dot (-1) or with its only dot in front (0) stays whole instead of being cut
    // wrongly or to nothing.
    return dot > 0 ? name.left(dot) : name;
}

QString SYSINFO_GETCOMPUTERNAME()
{
    return QSysInfo::machineHostName();
}

QString SYSINFO_GETUSERNAME()
{
    return loginName();
}

// The root argument is ignored: the look-up goes through CLASS_HKLM whichever root is passed. Here
// the key path is set on the reader before GETINT asks for the value, while REGISTRYSTRING hands
// it over in the call itself.
qint32 REGISTRYDWORD(quint32, const QString &keyPath, const QString &valueName)
{
    CLASS_HKLM reader;
    reader.MYWORKING_SUBKEY(keyPath);
    return reader.GETINT(QString(), valueName);
}

QString REGISTRYSTRING(quint32, const QString &keyPath, const QString &valueName)
{
    CLASS_HKLM reader;
    return reader.GETSTRING(keyPath, valueName);
}

QString dotNetReleaseText(qint32 release)
{
    struct Row {
        qint32 release;
        const char *text;
    };
    static const Row rows[] = {
        {378389, ".NET Framework 4.5"},
        {378675, ".NET Framework 4.5.1 - Windows 8.1"},
        {378758, ".NET Framework 4.5.1 - Windows 8, Windows 7 SP1, Windows Vista SP2"},
        {379893, ".NET Framework 4.5.2"},
        {393295, ".NET Framework 4.6 - Windows 10"},
        {393297, ".NET Framework 4.6 - other"},
        {394254, ".NET Framework 4.6.1 - Windows 10"},
        {394271, ".NET Framework 4.6.1 - other"},
        {394802, ".NET Framework 4.6.2 - Windows 10 Anniversary Update"},
        {394806, ".NET Framework 4.6.2 - other"},
        {460798, ".NET Framework 4.7 - Windows 10 Creators Update"},
        {460805, ".NET Framework 4.7 - other"},
        {461308, ".NET Framework 4.7.1 - Windows 10 Fall Creators Update"},
        {461310, ".NET Framework 4.7.1 - other"},
        {461808, ".NET Framework 4.7.2 - Windows 10 April 2018 Update"},
        {461814, ".NET Framework 4.7.2 - Windows 10 Sepember 2018 Update/other"},
        {528040, ".NET Framework 4.8 - Windows 10 Version 1903/1909"},
        {528049, ".NET Framework 4.8 - other"},
        {528209, ".NET Framework 4.8 - Windows 10 Version 2004"},
        {528372, ".NET Framework 4.8 - Windows 10 Version 2004"},
    };
    // Rows match by the exact number, not by range: 528049 gives ".NET Framework 4.8 - other",
    // while 528050, which has no row, falls through to ".NET Framework 528050". A further release
    // therefore needs its own row to be named.
    for (const Row &row : rows) {
        if (row.release == release)
            return QString::fromLatin1(row.text);
    }
    return QStringLiteral(".NET Framework ") + QString::number(release);
}

QString GETDOTNET4VERSION()
{
    const quint32 hklm = 0x80000002u;
    const QString client = QStringLiteral("SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client");
    const QString full = QStringLiteral("SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full");
    // Either key may hold a release number, and the higher one counts. Only when the result is 0
    // is the "Version" text read instead, from the full key first and from the client key if that
    // is empty. Without this branch the table's fallback would report ".NET Framework 0".
    const qint32 release = qMax(REGISTRYDWORD(hklm, client, QStringLiteral("Release")),
                                REGISTRYDWORD(hklm, full, QStringLiteral("Release")));
    if (release == 0) {
        const QString version = REGISTRYSTRING(hklm, full, QStringLiteral("Version"));
        return version.isEmpty() ? REGISTRYSTRING(hklm, client, QStringLiteral("Version")) : version;
    }
    return dotNetReleaseText(release);
}

bool CHECKNETFRAMEWORK()
{
    return true;
}

void OSVERSION::REFRESH()
{
    SOSNAME = QSysInfo::prettyProductName();
    // A kernel version such as "5.15.0-91-generic" splits into "5", "15" and "0-91-generic"; the
    // part before the first hyphen makes the build number 0. value() gives an empty string for a
    // missing part, and toUInt() turns that or other text that is no number into 0, so a short
    // version cannot read past the list.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    DWMAJORVERSION = parts.value(0).toUInt();
    DWMINORVERSION = parts.value(1).toUInt();
    DWBUILDNUMBER = parts.value(2).section(QLatin1Char('-'), 0, 0).toUInt();
}

QString systemInfoText(const ScreenFacts &screen)
{
    // The tab parts label and value, so a value must bring its own unit, as in "24 Bit". An empty
    // value still yields its line, ending right after the tab.
    const auto line = [](const QString &label, const QString &value) {
        return label + QLatin1Char('\t') + value + QStringLiteral("\r\n");
    };
    const QString data = globalText(QStringLiteral("CDATPFAD"));
    return line(QStringLiteral("Computername: "), SYSINFO_GETCOMPUTERNAME())
           + line(QStringLiteral("Benutzername:"), SYSINFO_GETUSERNAME())
           + line(QStringLiteral("Programm-Datei: "), SYSINFO_GETEXENAME())
           + line(QStringLiteral("Programm-Pfad: "), SYSINFO_GETEXEPATH())
           + line(QStringLiteral("Stamm-Pfad: "), globalText(QStringLiteral("CINIPFAD")))
           + line(QStringLiteral("Daten-Pfad: "), data.isEmpty() ? QStringLiteral("---") : data)
           + line(QStringLiteral("Report-Pfad: "), globalText(QStringLiteral("CREPPFAD")))
           + line(QStringLiteral("Formulare-Pfad: "), globalText(QStringLiteral("CFORMPFAD")))
           + line(QStringLiteral("Texte-Pfad: "), globalText(QStringLiteral("CTEXTPFAD")))
           + line(QStringLiteral("Zeugnis-Pfad: "), globalText(QStringLiteral("CZEUGNISPFAD")))
           + line(QStringLiteral("Farbqualität: "), QString::number(screen.colourDepth) + QStringLiteral(" Bit"))
           + line(QStringLiteral("Systemschriftgröße: "),
                  QString::number(screen.dpi) + QStringLiteral(" DPI  (96=normal bzw. klein)"))
           + line(QStringLiteral("Monitorauflösung: "), QString::number(screen.width) + QStringLiteral(" x ")
                                                            + QString::number(screen.height) + QStringLiteral(" Pixel"))
           + line(QStringLiteral("DotNet-Version: "), GETDOTNET4VERSION());
}

// Runs parallel to systemInfoFolderKeys: the name at an index belongs to the key at the same
// index, for example "Daten-Pfad" and "CDATPFAD" at index 2. Adding, removing or moving an entry
// has to be done in both lists.
QStringList systemInfoFolderNames()
{
    return {QStringLiteral("Programm-Pfad"), QStringLiteral("Stamm-Pfad"),   QStringLiteral("Daten-Pfad"),
            QStringLiteral("Report-Pfad"),   QStringLiteral("Formulare-Pfad"), QStringLiteral("Texte-Pfad"),
            QStringLiteral("Zeugnisse-Pfad")};
}

QStringList systemInfoFolderKeys()
{
    return {QStringLiteral("CPRGPFAD"), QStringLiteral("CINIPFAD"),  QStringLiteral("CDATPFAD"),
            QStringLiteral("CREPPFAD"), QStringLiteral("CFORMPFAD"), QStringLiteral("CTEXTPFAD"),
            QStringLiteral("CZEUGNISPFAD")};
}

} // namespace maintenance
