/*
 * Downloads one file over HTTPS and puts it in place only when it is complete. CONNECTREMOTE and
 * SETCURDIR store the server and folder, GETFILE checks its arguments and builds the address, and
 * fetch runs the blocking transfer. Data goes through writeChunk into a ".part" file beside the
 * target, which is renamed after the status, the size and the write to disk have been checked. A
 * failed download therefore leaves an existing target as it was. CONNECTREMOTE must have succeeded
 * once before GETFILE; failures leave their German text in mError.
 */
#include "httpsclient.h"

#include "platform/system/systemerrortext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace net {

namespace {

// The flag makes repeated calls cheap and lets clients be constructed from several threads.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one transfer, shared between fetch and the callback. At most one of the three flags
// gets set, because the callback stops the transfer right after setting it; fetch reads them to
// learn why it stopped.
struct Transfer {
    QFile *file = nullptr;
    qint64 received = 0;
    qint64 limit = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    const std::function<bool(qint64, qint64)> *onChunk = nullptr;
};

// Returning a number other than the bytes offered makes libcurl abort, so 0 serves as the stop
// signal.
size_t writeChunk(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 n = qint64(size * count);
    // Tested before writing, so the file never grows past the limit. The limit itself is allowed:
    // with 900 of 1000 bytes received, a chunk of 100 passes and one of 101 stops the transfer.
    if (t->received + n > t->limit) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file->write(data, n) != n) {
        t->writeFailed = true;
        return 0;
    }
    t->received += n;
    // The listener gets the chunk size and the total including this chunk; false cancels. It is
    // asked only when data arrives, and an empty function means nobody listens.
    if (*t->onChunk && !(*t->onChunk)(n, t->received)) {
        t->cancelled = true;
        return 0;
    }
    return size_t(n);
}

// flush moves Qt's buffer to the system and fsync moves the system's to the disk, so the order
// matters.
bool flushToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

qint64 overallTimeoutSeconds(const Limits &limits, qint64 expectedSize)
{
    // A negative size means the size is unknown, here and in fetch.
    if (expectedSize < 0)
        return limits.unsizedSeconds;
    const qint64 rate = qMax<qint64>(1, limits.sizedBytesPerSecond);
    // Rounds up to whole seconds: 1000001 bytes at 1000 per second give 1001 seconds, plus the
    // grace time. The lower bound of 1 for the rate prevents a division by zero.
    return (expectedSize + rate - 1) / rate + limits.sizedGraceSeconds;
}

HttpsClient::HttpsClient(QString clientName) : mClientName(std::move(clientName))
{
    initialiseOnce();
}

// A refused address leaves mServer unchanged, so a server set earlier stays in use.
bool HttpsClient::CONNECTREMOTE(const QString &serverPart)
{
    const QUrl url(serverPart.trimmed());
    if (!url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        mError = QStringLiteral("Die Adresse %1 ist keine https-Adresse.").arg(serverPart);
        return false;
    }
    mServer = serverPart.trimmed();
    // The folder brings its own leading slash, so those at the end of the server part would be
    // doubled.
    while (mServer.endsWith(QLatin1Char('/')))
        mServer.chop(1);
    return true;
}

// Brings the folder to the form url relies on, with a slash at both ends: "a/b" becomes "/a/b/",
// and an empty folder becomes "/".
void HttpsClient::SETCURDIR(const QString &folder)
{
    mFolder = folder.trimmed();
    if (!mFolder.startsWith(QLatin1Char('/')))
        mFolder.prepend(QLatin1Char('/'));
    if (!mFolder.endsWith(QLatin1Char('/')))
        mFolder += QLatin1Char('/');
}

QString HttpsClient::url(const QString &remoteName) const
{
    // A slash in the name becomes %2F, so the name stays a single path segment. The folder is
    // inserted without encoding and must already be fit for a URL.
    return mServer + mFolder + QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

bool HttpsClient::GETFILE(const QString &remote, const QString &local, bool failIfExists, qint64 expectedSize)
{
    mError.clear();
    mCancelled = false;
    if (remote.trimmed().isEmpty()) {
        mError = QStringLiteral("Kein Dateiname angegeben.");
        return false;
    }
    // Without a local name the remote one is used, which for a relative name means the current
    // directory.
    const QString target = local.isEmpty() ? remote : local;
    if (failIfExists && QFileInfo::exists(target)) {
        mError = QStringLiteral("Die Datei %1 ist schon vorhanden.").arg(QDir::toNativeSeparators(target));
        return false;
    }
    if (mServer.isEmpty()) {
        mError = QStringLiteral("Keine Serveradresse eingestellt.");
        return false;
    }
    return fetch(url(remote), target, expectedSize);
}

bool HttpsClient::fetch(const QString &address, const QString &local, qint64 expectedSize)
{
    mError.clear();
    mCancelled = false;
    mStatus = 0;
    // Being in the target's folder, the part file is on the same file system, which rename needs.
    // Truncate discards what an interrupted download left in it.
    const QString part = local + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mError = QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(part));
        return false;
    }
    Transfer transfer;
    transfer.file = &file;
    // A known size lowers the limit but cannot raise it above maxBytes.
    transfer.limit = expectedSize >= 0 ? qMin(expectedSize, mLimits.maxBytes) : mLimits.maxBytes;
    transfer.onChunk = &onChunk;

    CURL *curl = curl_easy_init();
    if (!curl) {
        file.remove();
        mError = QStringLiteral("Die Internetverbindung kann nicht eingerichtet werden.");
        return false;
    }
    const QByteArray urlBytes = address.toUtf8();
    const QByteArray agent = mClientName.toUtf8();
    const QByteArray proxy = mProxy.toUtf8();
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, and this keeps them from leading to plain http; such a redirect ends
    // with CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(mLimits.connectTimeoutSeconds));
    // Ends a transfer that stays below this rate for the given time, long before the overall
    // time-out of a large file would.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(mLimits.lowSpeedBytesPerSecond));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(mLimits.lowSpeedSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(overallTimeoutSeconds(mLimits, expectedSize)));
    // Stops at once when the server announces too large a file; writeChunk catches one that
    // announces no length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    const QByteArray caBundle = qgetenv("QVPRUEF_CA_BUNDLE");
    if (!caBundle.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.constData());
    // An empty string would switch proxies off altogether; leaving the option unset lets libcurl
    // use those from its environment variables.
    if (!proxy.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    mStatus = int(status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Shared exit for failures while the part file is still open: it deletes the file and stores
    // the reason.
    const auto failWith = [&](const QString &reason) {
        file.close();
        file.remove();
        mError = reason;
        return false;
    };
    // The flags come before the result code, because a stop by the callback reaches libcurl only
    // as a general write error and would read as a failed connection.
    if (transfer.cancelled) {
        mCancelled = true;
        return failWith(QStringLiteral("Die Übertragung wurde abgebrochen."));
    }
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return failWith(QStringLiteral("Der Server sendet mehr Daten als erwartet."));
    // The message is built before failWith closes the file, while the file still holds its error.
    if (transfer.writeFailed)
        return failWith(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.")
                            .arg(QDir::toNativeSeparators(part), systemerror::text(file)));
    if (code != CURLE_OK) {
        const QString reason = systemerror::curlText(code);
        if (code == CURLE_OPERATION_TIMEDOUT)
            return failWith(QStringLiteral("Der Server antwortet nicht (Zeitüberschreitung)."));
        if (code == CURLE_UNSUPPORTED_PROTOCOL)
            return failWith(QStringLiteral("Der Server leitet auf eine unsichere Adresse um."));
        if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
            || code == CURLE_SSL_CONNECT_ERROR)
            return failWith(QStringLiteral("Die sichere Verbindung zum Server kann nicht geprüft werden (%1).").arg(reason));
        return failWith(QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen (%1).").arg(reason));
    }
    // libcurl counts an HTTP error such as 404 as a successful transfer, and the part file then
    // holds the error page.
    if (status < 200 || status > 299)
        return failWith(QStringLiteral("Der Server meldet den Fehler %1.").arg(status));
    // Surplus bytes were stopped in writeChunk, so a difference here means the file is too short.
    if (expectedSize >= 0 && transfer.received != expectedSize)
        return failWith(QStringLiteral("Die Datei ist unvollständig (%1 von %2 Bytes).").arg(transfer.received).arg(expectedSize));
    // Done before the rename, so that after a power failure the target name does not stand for
    // data that never reached the disk.
    if (!flushToDisk(file))
        return failWith(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(part)));
    file.close();
    // The system's rename replaces an existing target in one step, whereas QFile::rename refuses
    // when the target exists.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(local).constData()) != 0) {
        QFile::remove(part);
        mError = QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(local));
        return false;
    }
    return true;
}

} // namespace net
