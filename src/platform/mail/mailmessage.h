// One plain-text mail as it travels over SMTP: the envelope (sender and one
// recipient) and the message in UTF-8 with encoded headers and a
// quoted-printable body.
//
// Names, subjects and addresses come from imports and from what the user
// typed. Header values therefore lose every line break and control character
// before they are encoded, so no text can add a header line ("Bcc:"), and an
// address is taken only when it is one plain addr-spec: "a@b.de, c@d.de" or
// "x <y@z.de>" would name other recipients than the one meant.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace mailer {

// The login and server of the sending workstation.
struct MailSetup {
    QString host;     // "smtp.example.org" or "smtp.example.org:587"
    QString user;     // SMTP login, also the sender address
    QString password;
};

struct OutgoingMail {
    QString subject;
    QString body;        // lines separated by CR LF (LF alone is taken too)
    QString displayName; // the recipient's name
    QString address;     // the recipient's address
};

// The server part of a mail setup.
struct SmtpEndpoint {
    QString host;
    int port = 25;
    bool implicitTls = false; // port 465 speaks TLS from the start
    bool valid = false;
    QString url() const;      // "smtp://host:port" or "smtps://host:465"
};

// host with an optional ":port" (default 25); only host names, IPv4 and
// bracketed IPv6 addresses are taken, nothing that could reach into a URL.
SmtpEndpoint parseEndpoint(const QString &host);

// True when address is one plain addr-spec: local part "@" domain, printable
// ASCII without blanks, ",", "<", ">", quotes, brackets or line breaks.
bool isPlainAddress(const QString &address);

// value without CR, LF and other control characters (tabs become blanks),
// blanks at both ends removed.
QString cleanHeaderValue(const QString &value);

// The header value encoded per RFC 2047 ("=?UTF-8?B?...?=" words folded onto
// continuation lines) when it is not plain printable ASCII or always is set,
// else as is.
QByteArray encodeHeaderText(const QString &value, bool always = false);

// The body as quoted-printable UTF-8 with CR LF line ends.
QByteArray quotedPrintable(const QString &body);

// The whole message (headers and body, CR LF lines) from sender to mail.
QByteArray buildMessage(const OutgoingMail &mail, const QString &sender, const QDateTime &now);

} // namespace mailer
