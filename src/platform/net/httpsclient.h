// HTTPS downloads on libcurl: one host and remote folder per client, one
// file per GETFILE, streamed to "<local>.part" and renamed over the local
// name only when the whole file arrived (status 2xx, the size compared where
// the caller knows it, flushed). On any failure or cancel the partial file
// is removed and the local file is left as it was.
//
// Only https is spoken, also on redirects; certificate and host name are
// always verified. The certificate authorities are the system's; the
// environment variable QVPRUEF_CA_BUNDLE names a PEM file of authorities to
// trust instead (a school's own inspection proxy, and the tests' own
// authority). The proxy is the caller's (from the settings) or, when it
// gives none, the environment's (https_proxy). A connect time-out, a
// low-speed limit and an overall time limit keep a dead or trickling server
// from hanging the program.
#pragma once

#include <QString>

#include <functional>

namespace net {

struct Limits {
    int connectTimeoutSeconds = 15;
    int lowSpeedBytesPerSecond = 100;  // below this ...
    int lowSpeedSeconds = 15;          // ... for this long, the transfer ends
    qint64 maxBytes = qint64(1) << 30; // no file of ours is larger
    // Whole transfers: a server that trickles just above the low-speed
    // limit must not hold the start-up check for hours. A file of unknown
    // size (the small description files) gets unsizedSeconds; a file of
    // known size the time it takes at sizedBytesPerSecond plus sizedGraceSeconds.
    int unsizedSeconds = 30;
    qint64 sizedBytesPerSecond = 16 * 1024;
    int sizedGraceSeconds = 60;
};

// The overall time limit of one transfer in seconds.
qint64 overallTimeoutSeconds(const Limits &limits, qint64 expectedSize);

class HttpsClient {
public:
    explicit HttpsClient(QString clientName);

    // host:port of a proxy; empty leaves the environment's.
    void setProxy(const QString &proxy) { mProxy = proxy.trimmed(); }
    const QString &proxy() const { return mProxy; }
    void setLimits(const Limits &limits) { mLimits = limits; }

    // The server part "https://host[:port]"; false for anything but https.
    bool CONNECTREMOTE(const QString &serverPart);
    void SETCURDIR(const QString &folder);
    QString GETCURDIR() const { return mFolder; }
    // The address of a file in the current remote folder.
    QString url(const QString &remoteName) const;

    // Called for every received chunk with its size and the total so far;
    // returning false cancels the transfer.
    std::function<bool(qint64 chunk, qint64 received)> onChunk;

    // Fetches remote into local (the remote name in the current directory
    // when local is empty). expectedSize < 0: not known. False, with
    // lastError(), unless the whole file is in place.
    bool GETFILE(const QString &remote, const QString &local = QString(), bool failIfExists = false,
                 qint64 expectedSize = -1);
    // The same for a full address.
    bool fetch(const QString &address, const QString &local, qint64 expectedSize = -1);

    // German reason of the last failure; empty after success.
    const QString &lastError() const { return mError; }
    bool cancelled() const { return mCancelled; }
    int lastStatus() const { return mStatus; }

private:
    QString mClientName;
    QString mProxy;
    QString mServer;
    QString mFolder = QStringLiteral("/");
    Limits mLimits;
    QString mError;
    bool mCancelled = false;
    int mStatus = 0;
};

} // namespace net
