/*
 * Delivers one mail per call through libcurl's SMTP support. The server entry, sender and
 * recipient are checked before any network use, then buildMessage produces the complete message
 * and libcurl pulls it in pieces through the readMessage callback. The Upload on the stack of send
 * is the state those two share. The call blocks until the transfer ends or times out; libcurl's
 * result code and the server's reply number then become German text. Each call creates and frees
 * its own handle, so no connection or login outlives a mail.
 */
#include "platform/mail/mailsender.h"

#include "platform/system/systemerrortext.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace mailer {

namespace {

// The message and how far libcurl has read it. It must outlive curl_easy_perform, which holds only
// a pointer to it.
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Called repeatedly until it returns 0, which means the end of the message. With a 16384-byte
// buffer, a message of 20000 bytes goes out as 16384, then 3616, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    // The offset grows only by what was copied, so it never passes the size and the difference
    // cannot be negative before the cast.
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

// The result code decides first; the server's reply number counts only for codes without a case of
// their own.
QString failureText(CURLcode code, long response, const SmtpEndpoint &endpoint)
{
    const QString server = endpoint.host + u':' + QString::number(endpoint.port);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Der Postausgangsserver %1 wurde nicht gefunden.").arg(endpoint.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Keine Verbindung zum Postausgangsserver %1.").arg(server);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Der Postausgangsserver %1 bietet keine verschlüsselte Verbindung (STARTTLS) an. "
                              "Die Mail wurde nicht versandt.")
            .arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Das Zertifikat des Postausgangsservers %1 ist nicht vertrauenswürdig oder gehört "
                              "nicht zu diesem Namen. Die Mail wurde nicht versandt.")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Die verschlüsselte Verbindung zum Postausgangsserver %1 kam nicht zustande.")
            .arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Der Postausgangsserver hat die Anmeldung abgelehnt (Benutzername oder Passwort "
                              "falsch).");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Der Postausgangsserver %1 antwortet nicht (Zeitüberschreitung).").arg(server);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Die Verbindung zum Postausgangsserver %1 wurde unterbrochen.").arg(server);
    default:
        break;
    }
    // The number is 0 when no reply arrived, and then libcurl's own description is used.
    if (response >= 400)
        return QStringLiteral("Der Postausgangsserver hat die Mail abgelehnt (Antwort %1).").arg(response);
    return QStringLiteral("Die Mail konnte nicht versandt werden (%1).").arg(systemerror::curlText(code));
}

} // namespace

CurlMailSender::CurlMailSender(int connectTimeout, int transferTimeout)
    : mConnectTimeout(connectTimeout), mTransferTimeout(transferTimeout)
{
    // curl_global_init belongs to the process, not to a sender; the flag lets any number of
    // senders be constructed, also from several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SendResult CurlMailSender::send(const OutgoingMail &mail, const MailSetup &setup)
{
    // A refusal by these checks leaves serverUnreachable false, because no server was contacted.
    const SmtpEndpoint endpoint = parseEndpoint(setup.host);
    if (!endpoint.valid)
        return {false, QStringLiteral("Der Postausgangsserver \"%1\" ist kein gültiger Servername.")
                           .arg(cleanHeaderValue(setup.host))};
    // The login name doubles as envelope sender and From address, so a login that is no mail
    // address is refused.
    const QString sender = setup.user.trimmed();
    if (!isPlainAddress(sender))
        return {false, QStringLiteral("Die Versand-Mail-Adresse \"%1\" ist keine gültige Mail-Adresse.")
                           .arg(cleanHeaderValue(sender))};
    const QString address = mail.address.trimmed();
    if (!isPlainAddress(address))
        return {false, QStringLiteral("Die Mail-Adresse \"%1\" von %2 ist ungültig; die Mail wurde nicht versandt.")
                           .arg(cleanHeaderValue(address), cleanHeaderValue(mail.displayName))};

    // The copy carries the trimmed address, so the To header and the envelope name the same
    // recipient.
    OutgoingMail clean = mail;
    clean.address = address;
    Upload upload;
    upload.data = buildMessage(clean, sender, QDateTime::currentDateTime());

    CURL *curl = curl_easy_init();
    if (!curl)
        return {false, QStringLiteral("Der Mail-Versand konnte nicht vorbereitet werden.")};
    const QByteArray url = endpoint.url().toUtf8();
    const QByteArray user = sender.toUtf8();
    const QByteArray password = setup.password.toUtf8();
    // toLatin1 loses nothing here, since isPlainAddress accepted only ASCII.
    const QByteArray from = "<" + sender.toLatin1() + ">";
    const QByteArray to = "<" + address.toLatin1() + ">";
    const QByteArray caFile = qgetenv(caFileVariable());
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_TRY would carry on in clear text when STARTTLS is not offered; ALL ends the
    // transfer with CURLE_USE_SSL_FAILED instead.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps the pointer to this list and does not copy it, so the list is freed only after
    // the transfer.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The option takes its value through a variable argument list, where nothing is converted; the
    // casts to curl_off_t and long give the exact types libcurl reads.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(mConnectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(mTransferTimeout));
    // Keeps libcurl from using signals for its time-outs, which would disturb a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode code = curl_easy_perform(curl);
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return {true, QString()};
    // A time-out of the whole transfer counts as well as one while connecting. A refused login or
    // certificate does not, since the server did answer.
    const bool unreachable =
        code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
    return {false, failureText(code, response, endpoint), unreachable};
}

} // namespace mailer
