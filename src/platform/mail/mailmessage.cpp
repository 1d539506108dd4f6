/*
 * Turns mail data and a server entry into what an SMTP transfer needs: host, port and TLS mode, a
 * verdict on addresses, and the finished message bytes. buildMessage first cleans the header
 * values, then encodes the display name and subject, and appends the body as quoted-printable. It
 * does not judge the addresses, so a caller has to pass them through isPlainAddress beforehand.
 * Nothing is remembered between calls except constant patterns and tables.
 */
#include "platform/mail/mailmessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace mailer {

namespace {

// Blanks count as printable, and an empty text passes; callers that need content test for it
// themselves.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Labels are letters, digits and inner hyphens, so "a-b.de" passes and "-a.de" does not. The first
// pattern also covers IPv4 addresses and allows one final dot.
bool isHostName(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                                                        "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\\.?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    return host.size() <= 253 && (name.match(host).hasMatch() || ipv6.match(host).hasMatch());
}

} // namespace

QString SmtpEndpoint::url() const
{
    return (implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + u':' +
           QString::number(port);
}

// Each early return hands back an endpoint with valid still false, so callers must test valid
// before using the other fields.
SmtpEndpoint parseEndpoint(const QString &text)
{
    SmtpEndpoint endpoint;
    QString host = text.trimmed();
    const int close = host.lastIndexOf(u']');
    const int colon = host.lastIndexOf(u':');
    // Only a colon behind the closing bracket, or the single colon of a text without brackets,
    // starts a port. "[::1]:587" has its bracket at 4 and its last colon at 5, giving port 587; in
    // "[::1]" the last colon is at 2, so the port stays 25. A bare "::1" is not split and then
    // fails as a host name.
    if (colon > close && (close >= 0 || host.count(u':') == 1)) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        // toInt also takes a sign or leading blanks, hence the digit test. An empty port fails in
        // toInt first, so front() is not reached on an empty string.
        if (!ok || port < 1 || port > 65535 || !host.mid(colon + 1).front().isDigit())
            return endpoint;
        endpoint.port = port;
        host.truncate(colon);
    }
    if (host.isEmpty() || !isHostName(host))
        return endpoint;
    endpoint.host = host;
    endpoint.implicitTls = endpoint.port == 465;
    endpoint.valid = true;
    return endpoint;
}

bool isPlainAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 254 || !isPrintableAscii(address))
        return false;
    static const QString forbidden = QStringLiteral(" ,<>()[]:;\"\\");
    for (const QChar c : address)
        if (forbidden.contains(c))
            return false;
    const int at = address.indexOf(u'@');
    // The index of "@" equals the length of the local part: 0 means it is empty, -1 that there is
    // no "@", and more than 64 is too long.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at > 64)
        return false;
    const QString domain = address.mid(at + 1);
    // isHostName tolerates a final dot, but a mail domain may not have one.
    if (domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QStringLiteral("..")))
        return false;
    return !domain.isEmpty() && isHostName(domain);
}

QString cleanHeaderValue(const QString &value)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Line breaks are dropped, not replaced: "Hi\r\nBcc: x" becomes "HiBcc: x" on one line.
        // The Unicode line and paragraph separators and the control range 0x80 to 0x9f go too.
        if (u == u'\t')
            clean += u' ';
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            continue;
        else
            clean += c;
    }
    return clean.trimmed();
}

QByteArray encodeHeaderText(const QString &value, bool always)
{
    const QString clean = cleanHeaderValue(value);
    // A text that contains "=?" is encoded even when it is ASCII, because a mail reader could take
    // it for an encoded word.
    if (!always && isPrintableAscii(clean) && clean.size() <= 70 && !clean.contains(QStringLiteral("=?")))
        return clean.toLatin1();
    // Words of at most 45 bytes of UTF-8 (60 base64 characters), cut only
    // between characters, so every word decodes on its own.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Readers drop the line break and blank between two neighbouring encoded words, so folding
        // adds nothing to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size();) {
        // A surrogate pair is converted as one unit; its halves alone have no valid UTF-8 form.
        const qsizetype len = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, len).toUtf8();
        // With 44 bytes collected, a two-byte "ü" would make 46, so the word is closed and "ü"
        // starts the next.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += len;
    }
    flush();
    return out;
}

QByteArray quotedPrintable(const QString &body)
{
    QString normal = body;
    // The pairs go first; replacing single CRs first would turn each CR LF into two line ends.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    const QStringList lines = normal.split(u'\n');
    QByteArray out;
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray bytes = lines.at(n).toUtf8();
        QByteArray encoded;
        int column = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes.at(i));
            const bool last = i + 1 == bytes.size();
            QByteArray piece;
            // A blank or tab at the end of a line is written as =20 or =09, since mail transport
            // may strip it there. "ü" becomes =C3=BC and "=" becomes =3D.
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last))
                piece = QByteArray(1, char(b));
            else
                piece = QByteArray("=") + hex[b >> 4] + hex[b & 15];
            // Leaves room for the "=" of the soft break, so lines stay within 76 characters, and
            // an escape is never cut in two.
            if (column + piece.size() > 75) {
                encoded += "=\r\n";
                column = 0;
            }
            encoded += piece;
            column += int(piece.size());
        }
        out += encoded;
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    // An empty body becomes one line end, while a body that already ends in a line break gets no
    // second one.
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

QByteArray buildMessage(const OutgoingMail &mail, const QString &sender, const QDateTime &now)
{
    const QString from = cleanHeaderValue(sender);
    const QString to = cleanHeaderValue(mail.address);
    const QString name = cleanHeaderValue(mail.displayName);
    const QString domain = from.contains(u'@') ? from.section(u'@', -1) : QStringLiteral("localhost");
    const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' +
                          QByteArray::number(now.toMSecsSinceEpoch(), 16);

    QByteArray m;
    const int offset = now.offsetFromUtc() / 60;
    // The sign is taken off before dividing, or both parts would carry a minus: -210 minutes gives
    // "-0330".
    const int absolute = offset < 0 ? -offset : offset;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(absolute / 60, 2, 10, QLatin1Char('0'))
                             .arg(absolute % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names English, as mail dates require, whatever the user's
    // language.
    m += "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
         zone.toLatin1() + "\r\n";
    m += "From: <" + from.toLatin1() + ">\r\n";
    // The display name is always encoded: a plain "Müller, Anna" would read
    // as two recipients.
    m += "To: " + (name.isEmpty() ? QByteArray() : encodeHeaderText(name, true) + ' ') + "<" + to.toLatin1() +
         ">\r\n";
    m += "Subject: " + encodeHeaderText(mail.subject) + "\r\n";
    m += "Message-ID: <" + id + '@' + domain.toLatin1() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: quoted-printable\r\n";
    m += "\r\n";
    m += quotedPrintable(mail.body);
    return m;
}

} // namespace mailer
