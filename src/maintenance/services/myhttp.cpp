/*
 * Finds the proxy, splits the update address and downloads files so that a signed file reaches its
 * final name only after verification. Both classes share one client, whose proxy is set in the
 * base constructor before any connection. The derived class hooks into the client's chunk callback
 * for progress and cancelling, and its GETFILE prepares the expected size that this callback
 * divides by.
 */
#include "myhttp.h"

#include "updatesignature.h"

#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

// A blank folder, a missing file and a missing entry all give an empty text, which configuredProxy
// takes as the sign to try the next folder.
QString proxyIn(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return QString();
    const QString file = pathresolver::resolveIn(folder, QStringLiteral("DARE_VI.INI"));
    if (!QFileInfo(file).isFile())
        return QString();
    return INIFILE(file).GETSTRING(QStringLiteral("Dare_VI"), QStringLiteral("Proxy")).trimmed();
}

} // namespace

QString configuredProxy(const QString &perMachineFolder, const QString &programFolder)
{
    const QString own = proxyIn(perMachineFolder);
    return own.isEmpty() ? proxyIn(programFolder) : own;
}

void splitUpdateAddress(const QString &address, QString &serverPart, QString &folder)
{
    const qsizetype slash = address.indexOf(QLatin1Char('/'), 8);
    if (slash < 0) {
        serverPart = address;
        folder = QStringLiteral("/");
        return;
    }
    serverPart = address.left(slash);
    folder = address.mid(slash);
}

bool connectToUpdateServer(MYHTTP2 &http, const QString &address)
{
    QString server;
    QString folder;
    splitUpdateAddress(address, server, folder);
    net::Limits limits;
    limits.connectTimeoutSeconds = 10;
    limits.lowSpeedSeconds = 10;
    // The limits must be in place before CONNECTREMOTE, or the connect would run without them.
    http.client().setLimits(limits);
    if (!http.CONNECTREMOTE(server))
        return false;
    http.SETCURDIR(folder);
    return true;
}

MYHTTP2::MYHTTP2(const QString &clientName, const QString &perMachineFolder, const QString &programFolder)
    : mClient(clientName)
{
    mClient.setProxy(configuredProxy(perMachineFolder, programFolder));
}

bool MYHTTP2::GETSIGNEDFILE(const QString &remote, const QString &local, qint64 expectedSize,
                            const QByteArray &publicKey)
{
    // While mError is empty, lastError() returns the client's own text, so the download failures
    // below need not set one.
    mError.clear();
    const QString signature = updatesignature::signatureNameFor(local);
    QFile::remove(signature);
    if (!mClient.GETFILE(updatesignature::signatureNameFor(remote), signature, false, -1))
        return false;
    // A file of the same name from before is replaced only by a verified one.
    const QString fresh = local + QStringLiteral(".neu");
    // This goes through the virtual GETFILE, so that MYHTTP restarts its percentage for the file
    // itself; the signature above is fetched straight from the client and leaves mExpected
    // untouched.
    if (!GETFILE(remote, fresh, false, expectedSize)) {
        QFile::remove(signature);
        return false;
    }
    if (!updatesignature::verifyFile(fresh, signature, publicKey)) {
        QFile::remove(fresh);
        QFile::remove(signature);
        mError = QStringLiteral("Die Signatur der Datei %1 ist ungültig; die Datei wurde entfernt.").arg(remote);
        return false;
    }
    // The POSIX rename replaces an existing target in one step, whereas QFile::rename would refuse
    // it; readers see either the old file or the verified new one.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(local).constData()) != 0) {
        QFile::remove(fresh);
        QFile::remove(signature);
        mError = QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(local);
        return false;
    }
    return true;
}

MYHTTP::MYHTTP(const QString &clientName, std::function<void(int)> progress, std::function<void(qint64)> byteCounter,
               std::function<bool()> cancel, const QString &perMachineFolder, const QString &programFolder)
    : MYHTTP2(clientName, perMachineFolder, programFolder), mProgress(std::move(progress)),
      mByteCounter(std::move(byteCounter)), mCancel(std::move(cancel))
{
    // The callback captures this, so the object must not be copied or moved while the client can
    // still call it.
    mClient.onChunk = [this](qint64 chunk, qint64 received) {
        if (mByteCounter)
            mByteCounter(chunk);
        // 50 of 200 bytes give 25; the cap holds the value at 100 when more arrives than expected,
        // and an expected size of 0 is left out to avoid dividing by it.
        if (mProgress && mExpected > 0)
            mProgress(int(qMin<qint64>(100, received * 100 / mExpected)));
        // Events run before the cancel question, so a click waiting in the queue already counts
        // for this chunk.
        QCoreApplication::processEvents();
        return !(mCancel && mCancel());
    };
}

bool MYHTTP::GETFILE(const QString &remote, const QString &local, bool failIfExists, qint64 expectedSize)
{
    // An unknown size (-1) becomes 10, so the percentage reaches 100 from the tenth byte on.
    mExpected = expectedSize >= 0 ? expectedSize : 10;
    if (mProgress)
        mProgress(0);
    return MYHTTP2::GETFILE(remote, local, failIfExists, expectedSize);
}

} // namespace maintenance
