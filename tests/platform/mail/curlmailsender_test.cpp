/*
 * Sends mail through CurlMailSender to a local SMTP test server running in a chosen mode, then
 * compares the result with what the server recorded. The recorded events tell how far a session
 * got, and so whether login and mail data were held back when encryption or a valid certificate
 * was missing. Malformed addresses and server names must fail without a single event.
 */
#include "platform/mail/mailsender.h"

#include "smtptestserver.h"

#include <QElapsedTimer>

using namespace mailer;

namespace {

// The comma in the display name would split an unquoted To header in two, and the umlaut in the
// subject needs an encoded header.
OutgoingMail annasMail()
{
    return {QStringLiteral("Prüfungstermine"), QStringLiteral("Hallo Anna,\r\ndein Termin: Montag.\r\n"),
            QStringLiteral("Adler, Anna"), QStringLiteral("anna@schule.test")};
}

// The user name also serves as the sender address. Another password can be given to make the login
// fail.
MailSetup setupFor(const SmtpTestServer &server, const QString &password = SmtpTestServer::password())
{
    return {server.host(), SmtpTestServer::user(), password};
}

} // namespace

TEST(CurlMailSender, DeliversOverStartTls)
{
    SmtpTestServer server(QStringLiteral("normal"));
    CurlMailSender sender(10, 20);
    const SendResult result = sender.send(annasMail(), setupFor(server));
    ASSERT_TRUE(result.sent) << qPrintable(result.error);
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages.first();
    EXPECT_TRUE(m.value("tls").toBool());
    EXPECT_EQ(m.value("sender").toString(), SmtpTestServer::user());
    EXPECT_EQ(m.value("recipients").toArray(), QJsonArray({"anna@schule.test"}));
    EXPECT_EQ(m.value("subject").toString(), QStringLiteral("Prüfungstermine"));
    // One pair of name and address: the comma stayed inside the name.
    EXPECT_EQ(m.value("to").toArray(), QJsonArray({QJsonArray({"Adler, Anna", "anna@schule.test"})}));
    EXPECT_EQ(m.value("body").toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("Hallo Anna,\ndein Termin: Montag.\n"));
    // The login came only after TLS.
    for (const QJsonObject &e : server.events()) {
        if (e.value("event").toString() == QStringLiteral("auth")) {
            EXPECT_TRUE(e.value("tls").toBool());
        }
    }
}

TEST(CurlMailSender, RefusedOrBrokenServersFailWithAGermanText)
{
    // What is forbidden depends on how far the session may get. With a wrong password an auth
    // event is expected, so only the steps after it are ruled out; a dropped connection rules out
    // just the finished message.
    struct Case {
        const char *mode;
        QString password;
        QString errorStart;
        QStringList forbiddenEvents; // events the server must never see
    } cases[] = {
        {"plain", SmtpTestServer::password(), QStringLiteral("Der Postausgangsserver 127.0.0.1:"),
         {"auth", "mail", "rcpt", "message"}},
        {"untrusted", SmtpTestServer::password(), QStringLiteral("Das Zertifikat des Postausgangsservers"),
         {"auth", "mail", "rcpt", "message"}},
        {"normal", QStringLiteral("Xq7-anders"), QStringLiteral("Der Postausgangsserver hat die Anmeldung abgelehnt"),
         {"mail", "rcpt", "message"}},
        {"drop", SmtpTestServer::password(), QStringLiteral("Die Verbindung zum Postausgangsserver"), {"message"}},
        {"silent", SmtpTestServer::password(), QStringLiteral("Der Postausgangsserver 127.0.0.1:"), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.mode);
        // A new server for each row, so events of an earlier row cannot be counted here.
        SmtpTestServer server(QString::fromLatin1(k.mode));
        CurlMailSender sender(3, 4);
        const SendResult result = sender.send(annasMail(), setupFor(server, k.password));
        EXPECT_FALSE(result.sent);
        EXPECT_TRUE(result.error.startsWith(k.errorStart)) << qPrintable(result.error);
        // The password tried, right or wrong, must not turn up in the error text.
        EXPECT_FALSE(result.error.contains(k.password)) << qPrintable(result.error);
        const QStringList seen = server.eventNames();
        for (const QString &e : k.forbiddenEvents)
            EXPECT_FALSE(seen.contains(e)) << qPrintable(e) << " in " << qPrintable(seen.join(u','));
    }
}

TEST(CurlMailSender, BadAddressesNeverReachTheServer)
{
    SmtpTestServer server(QStringLiteral("normal"));
    CurlMailSender sender(10, 20);
    // The fourth one, passed on as it is, would put a second RCPT TO command into the session.
    const QString addresses[] = {QStringLiteral("a@b.de, c@d.de"), QStringLiteral("x <y@z.de>"), QStringLiteral(" "),
                                 QStringLiteral("a@b.de\r\nRCPT TO:<c@d.de>"), QString(100, u'#')};
    for (const QString &address : addresses) {
        OutgoingMail mail = annasMail();
        mail.address = address;
        const SendResult result = sender.send(mail, setupFor(server));
        EXPECT_FALSE(result.sent);
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("Die Mail-Adresse"))) << qPrintable(result.error);
    }
    // One server stands behind all five addresses, so an empty list covers each of them.
    EXPECT_TRUE(server.events().isEmpty());

    // A bad server name or sender is refused before any connection.
    for (const MailSetup &setup : {MailSetup{QStringLiteral("evil.org/x"), SmtpTestServer::user(), {}},
                                   MailSetup{server.host(), QStringLiteral("a@b.de, c@d.de"), {}}}) {
        // The mail itself is good here, so the refusal can only come from the setup.
        EXPECT_FALSE(sender.send(annasMail(), setup).sent);
    }
    EXPECT_TRUE(server.events().isEmpty());
}
