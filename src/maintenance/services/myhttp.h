// MYHTTP and MYHTTP2: the update downloads over the HTTPS client. Both read
// the proxy from DARE_VI.INI ([Dare_VI] Proxy) of the per-machine folder,
// where the settings write it, and only when that file has none from the
// program folder's; without either the environment's proxy (https_proxy)
// applies. MYHTTP reports every chunk to its owner (BYTECOUNTER, the file's
// percentage) and lets the message loop run, so that the owner can repaint
// and cancel (CANCEL); MYHTTP2 only downloads.
#pragma once

#include "platform/net/httpsclient.h"

#include <QString>

#include <functional>

namespace maintenance {

// The proxy of DARE_VI.INI in perMachineFolder, else in programFolder; "" for none.
QString configuredProxy(const QString &perMachineFolder, const QString &programFolder);

// The server part and the remote folder of an update address: the text
// before the first "/" from the ninth character on, and the rest.
void splitUpdateAddress(const QString &address, QString &serverPart, QString &folder);

class MYHTTP2;

// Connects http to the server of the update address with short limits (10
// seconds to connect, 10 without data), so that the start never waits long
// for a server that does not answer, and changes into the address's folder.
// False when the server cannot be reached.
bool connectToUpdateServer(MYHTTP2 &http, const QString &address);

class MYHTTP2 {
public:
    MYHTTP2(const QString &clientName, const QString &perMachineFolder, const QString &programFolder);
    virtual ~MYHTTP2() = default;

    bool CONNECTREMOTE(const QString &serverPart) { return mClient.CONNECTREMOTE(serverPart); }
    void SETCURDIR(const QString &folder) { mClient.SETCURDIR(folder); }
    QString GETCURDIR() const { return mClient.GETCURDIR(); }
    virtual bool GETFILE(const QString &remote, const QString &local = QString(), bool failIfExists = false,
                         qint64 expectedSize = -1)
    {
        return mClient.GETFILE(remote, local, failIfExists, expectedSize);
    }
    // Fetches remote and its signature "<remote>.sig" and keeps the file only
    // when the signature verifies against publicKey; the signature stays
    // beside it as "<local>.sig". False (the file removed) otherwise.
    bool GETSIGNEDFILE(const QString &remote, const QString &local, qint64 expectedSize, const QByteArray &publicKey);
    void CLOSEREMOTE() {}

    net::HttpsClient &client() { return mClient; }
    const QString &lastError() const { return mError.isEmpty() ? mClient.lastError() : mError; }

protected:
    net::HttpsClient mClient;
    QString mError;
};

class MYHTTP : public MYHTTP2 {
public:
    // progress: the current file's percentage; byteCounter: each chunk's
    // size (BYTECOUNTER); cancel: asked after each chunk (CANCEL).
    MYHTTP(const QString &clientName, std::function<void(int percent)> progress,
           std::function<void(qint64 bytes)> byteCounter, std::function<bool()> cancel,
           const QString &perMachineFolder, const QString &programFolder);

    bool GETFILE(const QString &remote, const QString &local = QString(), bool failIfExists = false,
                 qint64 expectedSize = -1) override;

private:
    std::function<void(int)> mProgress;
    std::function<void(qint64)> mByteCounter;
    std::function<bool()> mCancel;
    qint64 mExpected = 10;
};

} // namespace maintenance
