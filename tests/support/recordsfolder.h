// The school-records program's files of the shared fixtures, and the
// remembered records folder that the records import starts from. For tests
// that link the transfer library.
#pragma once

#include "transfer/recordsimport.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace testfixtures {

// A subfolder ("datadir", "archive") of the shared import fixtures, or an
// empty text when tools/test did not hand them over (QVPRUEF_EXTRA_IMPORT);
// the tests that need them skip then.
inline QString importFixture(const char *subfolder)
{
    const QString root = qEnvironmentVariable("QVPRUEF_EXTRA_IMPORT");
    return root.isEmpty() ? QString() : QDir(root).filePath(QString::fromLatin1(subfolder));
}

// Writes the shared QVGlobal.INI so that its LetzterPfad names folder, as
// the records program leaves it. False when the file cannot be written.
inline bool rememberRecordsFolder(const QString &folder)
{
    const QString iniFolder = transfer::sharedIniFolder();
    QDir().mkpath(iniFolder);
    QFile ini(iniFolder + QStringLiteral("QVGlobal.INI"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "[Pfad]\r\nLetzterPfad=" + QFile::encodeName(folder) + "\r\n";
    return ini.write(text) == text.size();
}

} // namespace testfixtures
