// For tests that link the transfer library: the school-records program's
// tables in tests/fixtures, the remembered records folder that the
// records import starts from, the barcodes an import hands out, and displays that answer as scripted and
// record what they were shown.
#pragma once

#include "platform/dbf/dbserver.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace testfixtures {

// A subfolder ("datadir", "archive") of the school-records program's
// tables in tests/fixtures/import.
inline QString importFixture(const char *subfolder)
{
    return QStringLiteral(QV_TEST_FIXTURES "/import/") + QString::fromLatin1(subfolder);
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

// The greatest numeric barcode of the candidates file.
inline qint64 topBarcode(const QString &candidatesFile)
{
    qint64 top = 0;
    dbf::DBSERVER server(candidatesFile, true, true);
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        bool ok = false;
        const qint64 n = server.FIELDGET(QStringLiteral("BARCODE")).toString().trimmed().toLongLong(&ok);
        if (ok)
            top = std::max(top, n);
    }
    return top;
}

// The barcode counter of the data folder's Barcode.dbf; -1 when it cannot be read.
inline qint64 barcodeCounter(const QString &dataFolder)
{
    dbf::DBSERVER counter(QDir(dataFolder).filePath(QStringLiteral("Barcode.dbf")), true, true);
    if (!counter.USED() || !counter.GOTOP() || counter.ISEOF())
        return -1;
    return counter.FIELDGET(QStringLiteral("BARNR")).toLongLong();
}

// Installed while it lives. The path dialog answers pathChoice, the folder
// chooser folder and the file dialog file (empty: cancelled).
class RecordingTransferDisplays : public transfer::TransferDisplays {
public:
    RecordingTransferDisplays() { install(this); }
    ~RecordingTransferDisplays() override { install(nullptr); }
    void showHint(const QString &hintFile) override { hints.append(hintFile); }
    int choosePathSource(const QString &foundPath) override
    {
        shownPaths.append(foundPath);
        return pathChoice;
    }
    QString chooseFolder() override
    {
        ++chooserShown;
        return folder;
    }
    QString chooseFile(const QString &caption, const QStringList &patterns, const QString &openIn) override
    {
        captions.append(caption);
        lastPatterns = patterns;
        lastFolder = openIn;
        return file;
    }
    void showProtocol(const QString &protocolFile) override { protocols.append(protocolFile); }

    int pathChoice = 1;
    QString folder;
    QString file;

    QStringList hints, shownPaths, protocols, captions, lastPatterns;
    QString lastFolder;
    int chooserShown = 0;
};

} // namespace testfixtures
