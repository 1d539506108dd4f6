/*
 * Supplies missing settings and copies settings into program-wide values through ADDGLOBAL.
 * INIDATEI and applyListOrder first write defaults where needed and then read the file back, so
 * the globals follow what the file holds. The shared file's path comes from the global CDATPFAD,
 * which must therefore be set before these functions run. A failed write does not stop a function;
 * its error text is gathered by collect, except in SCHREIBEVERSION, which reports only success or
 * failure.
 */
#include "settingsdefaults.h"

#include "foldermodel.h"
#include "globalstore.h"
#include "platform/system/stringfunctions.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kSetup = QStringLiteral("Setup");

// Has to follow each write directly, since the next write through ini replaces lastError().
// Several writes failing with the same text leave one message.
void collect(QStringList &errors, INIFILE &ini, bool ok)
{
    if (!ok && !errors.contains(ini.lastError()))
        errors.append(ini.lastError());
}

} // namespace

QString sharedSettingsFile()
{
    return pathresolver::resolveIn(globalText(QStringLiteral("CDATPFAD")), QString::fromLatin1(kSharedSettingsFile));
}

// Reads a leading number with either decimal sign: "4,1" gives 4.1, "1.234,5" stops at the second
// separator and gives 1.234, and a text without digits gives 0.
double numberFromSettingsText(const QString &text)
{
    const QString t = text.trimmed();
    QString digits;
    bool seenSeparator = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 0x80) {
            digits.append(c);
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !seenSeparator) {
            seenSeparator = true;
            digits.append(QLatin1Char('.'));
        } else if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            digits.append(c);
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}

QStringList INIDATEI()
{
    QStringList errors;
    const QString perMachine = globalText(QStringLiteral("CINIPFAD"));

    INIFILE shared(sharedSettingsFile());
    // Asked once for all four, because the first write creates the file. An existing file that
    // lacks one of these keys gets no default.
    if (!shared.exists()) {
        collect(errors, shared, shared.WRITEINT(kSetup, QStringLiteral("Notenfarbe"), 1));
        collect(errors, shared, shared.WRITEINT(kSetup, QStringLiteral("Verschluesseln"), 0));
        collect(errors, shared, shared.WRITEINT(kSetup, QStringLiteral("Zentriert"), 0));
        collect(errors, shared, shared.WRITESTRING(kSetup, QStringLiteral("Notendarstellung"), QStringLiteral("4,1")));
    }
    ADDGLOBAL(QStringLiteral("FARBNOTE"),
              numberFromSettingsText(shared.GETSTRING(kSetup, QStringLiteral("Notendarstellung"))));
    // Only 1 switches this on; 0, other numbers and a missing entry all give false.
    ADDGLOBAL(QStringLiteral("FARBDARSTELLUNG"), shared.GETINT(kSetup, QStringLiteral("Notenfarbe")) == 1);
    ADDGLOBAL(QStringLiteral("CRYPTEN"), shared.GETINT(kSetup, QStringLiteral("Verschluesseln")) == 1);

    INIFILE machine(pathresolver::resolveIn(perMachine, QStringLiteral("ZODidar_OD.ini")));
    if (!machine.exists())
        collect(errors, machine, machine.WRITESTRING(kSetup, QStringLiteral("Datenverzeichnis"), QString()));
    return errors;
}

QStringList applyListOrder()
{
    QStringList errors;
    INIFILE shared(sharedSettingsFile());
    const QString order = shared.GETSTRING(kSetup, QStringLiteral("Sortierung"));
    // Compared as text, so a missing entry or "01" is also replaced by "1".
    if (order != QLatin1String("1") && order != QLatin1String("2"))
        collect(errors, shared, shared.WRITESTRING(kSetup, QStringLiteral("Sortierung"), QStringLiteral("1")));
    QString stored = shared.GETSTRING(kSetup, QStringLiteral("Sortierung"));
    // A file that cannot be written keeps its value; the list order is then the default one.
    if (stored != QLatin1String("1") && stored != QLatin1String("2"))
        stored = QStringLiteral("1");
    ADDGLOBAL(QStringLiteral("DATSORT"), stored);
    return errors;
}

// Fills in the two name lines only while both are empty; if either is present, nothing is searched
// or overwritten.
QStringList GETSCHULNAME()
{
    QStringList errors;
    INIFILE shared(sharedSettingsFile());
    if (!shared.GETSTRING(kSetup, QStringLiteral("Schulname1")).isEmpty()
        || !shared.GETSTRING(kSetup, QStringLiteral("Schulname2")).isEmpty())
        return errors;

    const QString global = CHECKPATH(commonDataFolder()) + QStringLiteral("Ostwerk/QV/001/QVGlobal.INI");
    INIFILE globalIni(pathresolver::resolve(global));
    QString folder = globalIni.GETSTRING(QStringLiteral("Pfad"), QStringLiteral("LetzterPfad")).trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative folder would depend on the current directory. On Unix a path such as "C:/QV" is
    // not absolute either and ends the search here.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return errors;
    folder = CHECKPATH(folder);
    // The folder itself comes before what GETROOT makes of it; the first one holding the file
    // decides, even if its two lines are empty.
    for (const QString &candidate : {folder, GETROOT(folder)}) {
        if (candidate.isEmpty())
            continue;
        const std::optional<QString> file = pathresolver::findExisting(candidate + QStringLiteral("QVSystem.INI"));
        if (!file || !QFileInfo(*file).isFile())
            continue;
        INIFILE system(*file);
        const QString line1 = system.GETSTRING(QStringLiteral("Schuladresse"), QStringLiteral("Zeile1"));
        const QString line2 = system.GETSTRING(QStringLiteral("Schuladresse"), QStringLiteral("Zeile2"));
        collect(errors, shared, shared.WRITESTRING(kSetup, QStringLiteral("Schulname1"), line1));
        collect(errors, shared, shared.WRITESTRING(kSetup, QStringLiteral("Schulname2"), line2));
        break;
    }
    return errors;
}

QStringList UEBERPRUEFUNGEINSCHALTEN()
{
    QStringList errors;
    INIFILE shared(sharedSettingsFile());
    collect(errors, shared, shared.WRITEINT(kSetup, QStringLiteral("CheckVollstaendigkeitAktiv"), 1));
    return errors;
}

// Refreshes this one value by the same rule as INIDATEI, but without writing defaults.
void GETCRYPTENSTATUSAKTUELL()
{
    INIFILE shared(sharedSettingsFile());
    ADDGLOBAL(QStringLiteral("CRYPTEN"), shared.GETINT(kSetup, QStringLiteral("Verschluesseln")) == 1);
}

bool SCHREIBEVERSION()
{
    const QString maker = CHECKPATH(commonDataFolder()) + QStringLiteral("Ostwerk/");
    INIFILE version(pathresolver::resolveIn(maker, QStringLiteral("QVVersion.ini")));
    const QString section = globalText(QStringLiteral("QVPRGNAME")) + QStringLiteral(" HS");
    bool ok = version.WRITESTRING(section, QStringLiteral("Version"), globalText(QStringLiteral("QVVERSION")));
    // The write stands before "&& ok" so that it is tried even after an earlier failure; the other
    // way round it would be skipped.
    ok = version.WRITESTRING(section, QStringLiteral("InstallPfad"), globalText(QStringLiteral("CPRGPFAD"))) && ok;
    ok = version.WRITESTRING(section, globalText(QStringLiteral("CSCHULE")) + QStringLiteral("_DatenPfad"),
                             globalText(QStringLiteral("CDATPFAD")))
         && ok;
    ok = version.WRITESTRING(section, QStringLiteral("Datum"),
                             QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))
         && ok;
    return ok;
}
