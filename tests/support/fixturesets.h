// The fixture sets written by other programs: our copies in tests/fixtures
// (foreign/dbf, foreign/cdx, import), so that a clone alone runs every test,
// and the outside folders QVPRUEF_EXTRA_DBF, QVPRUEF_EXTRA_CDX and
// QVPRUEF_EXTRA_IMPORT name, read as an extra set when they hold a file
// our copy lacks or holds differently (otherwise they would only repeat it).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace qvtest {

inline QString ownFixtureFolder(const QString &relative)
{
    return QStringLiteral(QV_TEST_FIXTURES "/") + relative;
}

// True when outside holds a file (in any subfolder) that own lacks or
// holds with other bytes.
inline bool addsToFixtures(const QString &outside, const QString &own)
{
    const QDir from(outside);
    for (const QString &name : from.entryList(QDir::Files)) {
        QFile theirs(from.filePath(name));
        QFile ours(QDir(own).filePath(name));
        if (!ours.open(QIODevice::ReadOnly) || !theirs.open(QIODevice::ReadOnly) || ours.readAll() != theirs.readAll())
            return true;
    }
    for (const QString &sub : from.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (addsToFixtures(from.filePath(sub), QDir(own).filePath(sub)))
            return true;
    return false;
}

// Our folder of a set (relative to tests/fixtures) and, when the variable
// names an outside folder that adds to it, that folder.
inline QStringList fixtureSetFolders(const QString &relative, const char *extraVariable)
{
    QStringList folders{ownFixtureFolder(relative)};
    const QString extra = qEnvironmentVariable(extraVariable);
    if (!extra.isEmpty() && QDir(extra).exists() && addsToFixtures(extra, folders.first()))
        folders << extra;
    return folders;
}

// Every subfolder (datadir, archive) of the school-records program's
// tables: ours and those of an outside folder that adds to ours.
inline QStringList importFixtureFolders()
{
    QStringList folders;
    for (const QString &root : fixtureSetFolders(QStringLiteral("import"), "QVPRUEF_EXTRA_IMPORT")) {
        const QDir dir(root);
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders << dir.filePath(sub);
    }
    return folders;
}

} // namespace qvtest
