/*
 * Builds the names and prefixes and tests whether a given name follows one of them. The lock names
 * are composed from lockFileSuffix(), so the single suffix test in isReserved() covers both.
 * isTemporaryName() and isReserved() share the expression of temporaryFilePattern(), the first in
 * its exact letter case, the second in any. Nothing is kept between calls except the compiled
 * expressions, which are built on first use.
 */
#include "platform/system/datafoldernames.h"

namespace datafoldernames {

QString swapJournalSuffix()
{
    return QStringLiteral(".swap");
}

QString swapBackupName(const QString &fileName)
{
    return QStringLiteral("~") + fileName + QStringLiteral(".bak");
}

QString lockFileSuffix()
{
    return QStringLiteral(".lck");
}

QString restoreLockName()
{
    return QStringLiteral("_Ruecksicherung") + lockFileSuffix();
}

QString encryptionLockName()
{
    return QStringLiteral("QVCrypt") + lockFileSuffix();
}

QString restoreJournalName()
{
    return QStringLiteral("_Ruecksicherung.journal");
}

QString restoreStagingName()
{
    return QStringLiteral("_Ruecksicherung_neu");
}

QString restoreSafetyPrefix()
{
    return QStringLiteral("_vor_Ruecksicherung_");
}

QString importStagingPrefix()
{
    return QStringLiteral(".Einlesen-");
}

const QRegularExpression &temporaryFilePattern()
{
    // The base's table part may hold anything but a dot.
    static const QRegularExpression pattern(QStringLiteral("^(~[^.]+_[0-9a-f]{6})(\\..+)$"));
    return pattern;
}

QString temporaryJournalExtension()
{
    return QStringLiteral(".jrn");
}

bool isTemporaryName(const QString &fileName)
{
    if (temporaryFilePattern().match(fileName).hasMatch())
        return true;
    // The dotted form counts only with the journal extension: ".~NOTEN_0a1b2c.jrn" loses its dot
    // and matches, while ".~NOTEN_0a1b2c.dbf" gives false here although isReserved() accepts it.
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(temporaryJournalExtension())
        && temporaryFilePattern().match(fileName.mid(1)).hasMatch();
}

bool isTemporaryBase(const QString &baseName)
{
    // The expression repeats capture 1 of temporaryFilePattern(), so a change to one must be made
    // in both.
    static const QRegularExpression pattern(QStringLiteral("^~[^.]+_[0-9a-f]{6}$"));
    return pattern.match(baseName).hasMatch();
}

QString encryptionTemporaryMarker()
{
    return QStringLiteral(".qvcrypt-");
}

bool isReserved(const QString &name)
{
    const auto is = [&name](const QString &other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    const auto starts = [&name](const QString &prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); };
    const auto ends = [&name](const QString &suffix) { return name.endsWith(suffix, Qt::CaseInsensitive); };
    // A share may hand back a name in other letters than it was written in.
    static const QRegularExpression temporary(temporaryFilePattern().pattern(),
                                              QRegularExpression::CaseInsensitiveOption);
    // A swap backup needs both its ends: "~liste.txt" stays free, "~liste.dbf.BAK" is reserved.
    return ends(swapJournalSuffix()) || (starts(QStringLiteral("~")) && ends(QStringLiteral(".bak")))
        || ends(lockFileSuffix()) || is(restoreJournalName()) || is(restoreStagingName())
        || starts(restoreSafetyPrefix()) || starts(importStagingPrefix()) || temporary.match(name).hasMatch()
        || (starts(QStringLiteral(".")) && (name.contains(encryptionTemporaryMarker(), Qt::CaseInsensitive)
                                           || temporary.match(name.mid(1)).hasMatch()));
}

} // namespace datafoldernames
