/*
 * Builds mail messages and has them read by an independent parser: a Python script gets the bytes
 * on standard input, decodes them with the email module and prints the result, which the tests
 * compare as text. The interpreter is taken from QVPRUEF_PYTHON or else from /usr/bin/python3, so
 * these tests need one installed. Line lengths, plain addresses and server names with ports are
 * checked directly on the returned values.
 */
#include "platform/mail/mailmessage.h"

#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mailer;

namespace {

// Returns standard output followed by standard error, so a Python traceback shows up in the failed
// comparison instead of an empty string. The script gets 30 seconds to finish.
QString runPython(const QString &script, const QByteArray &input)
{
    QProcess p;
    p.start(qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3")), {QStringLiteral("-c"), script});
    p.write(input);
    // The scripts read to the end of their input; without this they would wait for more until the
    // time is up.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// The Date header as a strict RFC 5322 reader takes it: the moment with its
// zone, or the defects it found.
QString dateParsedByPython(const QByteArray &message)
{
    // A date with defects gives a text that no ISO time can equal. isoformat writes the zone with
    // a colon, +01:00, where the header has +0100.
    return runPython(QStringLiteral(R"(
import sys, email, email.policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
d = m['date']
sys.stdout.write(d.datetime.isoformat() if d.datetime and not d.defects else 'defects=' + repr(d.defects))
)"),
                     message);
}

// Parses a message with Python's email module and prints what a mail
// program shows: the decoded headers, the recipients and the body.
QString parsedByPython(const QByteArray &message)
{
    // The keys are printed in the order they have in the message, so an added, missing or moved
    // header changes the result. The text is written as UTF-8 bytes, which is how runPython
    // decodes it, whatever the locale.
    return runPython(QStringLiteral(R"(
import sys, email, email.policy, email.utils
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = []
out.append('keys=' + ','.join(m.keys()))
out.append('subject=' + str(m['subject']))
out.append('to=' + '|'.join(a.addr_spec for a in m['to'].addresses))
out.append('names=' + '|'.join(a.display_name for a in m['to'].addresses))
out.append('body=' + m.get_content().replace('\r\n', '\n'))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)"),
                     message);
}

// A Bcc header brought in through a subject or a name would appear as one more key here.
const QString kKeys =
    QStringLiteral("keys=Date,From,To,Subject,Message-ID,MIME-Version,Content-Type,Content-Transfer-Encoding");

} // namespace

TEST(MailMessage, HeadersDecodeRightAndGainNoLines)
{
    // Line breaks and control characters are dropped, not replaced by a blank: "Termine", CR LF
    // and "Bcc: ..." become the single value "TermineBcc: ...". The last subject already looks
    // like an encoded word and must come back letter for letter, which a reader would not give if
    // it stood in the header unchanged.
    struct Case {
        const char *name;
        QString subject;
        QString displayName;
        QString expectedSubject;
        QString expectedName;
    } cases[] = {
        {"umlauts", QStringLiteral("Prüfungstermine für Müller"), QStringLiteral("Müller, Anna"),
         QStringLiteral("Prüfungstermine für Müller"), QStringLiteral("Müller, Anna")},
        {"comma in a plain name", QStringLiteral("Termine"), QStringLiteral("Adler, Anna"), QStringLiteral("Termine"),
         QStringLiteral("Adler, Anna")},
        {"CR LF and Bcc", QStringLiteral("Termine\r\nBcc: boese@example.org"),
         QStringLiteral("Anna\r\nBcc: boese@example.org"), QStringLiteral("TermineBcc: boese@example.org"),
         QStringLiteral("AnnaBcc: boese@example.org")},
        {"lone LF and controls", QStringLiteral("a\nb\x01\x7f"), QStringLiteral("x <y@z.de>"), QStringLiteral("ab"),
         QStringLiteral("x <y@z.de>")},
        {"long subject", QString(100, u'ä'), QStringLiteral("A"), QString(100, u'ä'), QStringLiteral("A")},
        {"encoded-word look-alike", QStringLiteral("=?UTF-8?B?QmNjOg==?="), QStringLiteral("A"),
         QStringLiteral("=?UTF-8?B?QmNjOg==?="), QStringLiteral("A")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QByteArray m = buildMessage({k.subject, QStringLiteral("Hallo\r\nWelt"), k.displayName,
                                           QStringLiteral("anna@schule.de")},
                                          QStringLiteral("pruefung@schule.de"), QDateTime::currentDateTime());
        // Only the eight header lines of the message, every line CR LF, no
        // line longer than 998.
        const QByteArray head = m.left(m.indexOf("\r\n\r\n"));
        // The split at LF leaves the CR on the line, so 999 means 998 characters and the CR.
        for (const QByteArray &line : m.split('\n'))
            EXPECT_LE(line.size(), 999);
        // Only a Bcc at the start of a line is a header; the same letters within a subject or name
        // are allowed.
        EXPECT_FALSE(head.contains("\nBcc")) << head.constData();
        const QString parsed = parsedByPython(m);
        // The body went in without a final line break and comes out with one.
        EXPECT_EQ(parsed, kKeys + QStringLiteral("\nsubject=") + k.expectedSubject +
                              QStringLiteral("\nto=anna@schule.de\nnames=") + k.expectedName +
                              QStringLiteral("\nbody=Hallo\nWelt\n"));
    }
}

TEST(MailMessage, BodyIsQuotedPrintableUtf8)
{
    // Holds the awkward cases of quoted-printable: letters outside ASCII, a literal =, a blank
    // before a line break, a line starting with a dot, 200 characters without a break, and a lone
    // LF, which must be read back as a line break like CR LF.
    const QString body = QStringLiteral("Grüße=100%\r\n.Punkt am Anfang \r\n") + QString(200, u'x') + QStringLiteral("\nEnde");
    const QByteArray qp = quotedPrintable(body);
    // At most 76 characters, plus the CR that the split leaves.
    for (const QByteArray &line : qp.split('\n'))
        EXPECT_LE(line.size(), 77);
    const QString parsed = parsedByPython(buildMessage({QStringLiteral("s"), body, QStringLiteral("n"), QStringLiteral("a@b.de")},
                                                       QStringLiteral("p@b.de"), QDateTime::currentDateTime()));
    EXPECT_TRUE(parsed.endsWith(QStringLiteral("body=Grüße=100%\n.Punkt am Anfang \n") + QString(200, u'x') +
                                QStringLiteral("\nEnde\n")))
        << qPrintable(parsed);
}

TEST(MailMessage, DateCarriesTheNumericZoneOfTheSendingMoment)
{
    // The offset -(3 * 3600 + 30 * 60) is -12600 seconds and must be written -0330: hours and
    // minutes are split from the absolute value, with one sign for both.
    struct Case {
        int secondsAheadOfUtc;
        const char *zone;
        const char *parsed;
    } cases[] = {
        {3600, "+0100", "2026-03-02T09:05:07+01:00"},
        {-(3 * 3600 + 30 * 60), "-0330", "2026-03-02T09:05:07-03:30"},
        {5 * 3600 + 45 * 60, "+0545", "2026-03-02T09:05:07+05:45"},
        {0, "+0000", "2026-03-02T09:05:07+00:00"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.zone);
        // A fixed offset from UTC (Qt 6.4 has no QTimeZone::fromSecondsAheadOfUtc).
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 5, 7), QTimeZone(k.secondsAheadOfUtc));
        const QByteArray m = buildMessage({QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("n"),
                                           QStringLiteral("a@b.de")},
                                          QStringLiteral("p@b.de"), now);
        // Date is the first header, so the first CR LF ends it.
        const QByteArray dateLine = m.left(m.indexOf("\r\n"));
        // The clock time stays that of the sender's zone, 09:05:07 in each row; only the offset
        // differs.
        EXPECT_EQ(dateLine, QByteArray("Date: Mon, 02 Mar 2026 09:05:07 ") + k.zone);
        EXPECT_EQ(dateParsedByPython(m), QString::fromLatin1(k.parsed));
    }
}

TEST(MailMessage, OnlyPlainAddressesAreTaken)
{
    // One bare ASCII address passes. Lists, angle brackets, blanks and line breaks are refused, as
    // are empty parts before or after the @ and an empty label between two dots. A quoted local
    // part is refused too, although mail standards allow it.
    struct Case {
        QString address;
        bool ok;
    } cases[] = {
        {QStringLiteral("anna@schule.de"), true},
        {QStringLiteral("anna.adler+pruefung@mail.schule-bw.de"), true},
        {QStringLiteral("a@b.de, c@d.de"), false},
        {QStringLiteral("a@b.de,c@d.de"), false},
        {QStringLiteral("x <y@z.de>"), false},
        {QStringLiteral("<y@z.de>"), false},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("a@b.de\r\nRCPT TO:<c@d.de>"), false},
        {QStringLiteral("a b@c.de"), false},
        {QStringLiteral("müller@schule.de"), false},
        {QStringLiteral("a@@b.de"), false},
        {QStringLiteral("@b.de"), false},
        {QStringLiteral("a@"), false},
        {QStringLiteral("a@b..de"), false},
        {QStringLiteral("\"a\"@b.de"), false},
        {QStringLiteral("a@b.de;c@d.de"), false},
        {QStringLiteral("x%$§!&/()=?`´*+~#'-_.:,;<>|") + QString(70, u'q'), false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(isPlainAddress(k.address), k.ok) << qPrintable(k.address);
}

TEST(MailMessage, ServerNameAndPort)
{
    // Without a port 25 is used, and port 465 changes the scheme to smtps, where TLS starts with
    // the connection. Outer blanks are trimmed. The brackets keep the colons of an IPv6 address
    // apart from the one before the port. A port must be plain digits from 1 to 65535, and a user,
    // path or query that would change the meaning of the URL is refused.
    struct Case {
        QString host;
        bool valid;
        QString url;
    } cases[] = {
        {QStringLiteral("smtp.schule.de"), true, QStringLiteral("smtp://smtp.schule.de:25")},
        {QStringLiteral(" smtp.schule.de:587 "), true, QStringLiteral("smtp://smtp.schule.de:587")},
        {QStringLiteral("smtp.schule.de:465"), true, QStringLiteral("smtps://smtp.schule.de:465")},
        {QStringLiteral("127.0.0.1:2525"), true, QStringLiteral("smtp://127.0.0.1:2525")},
        {QStringLiteral("[::1]:2525"), true, QStringLiteral("smtp://[::1]:2525")},
        {QString(), false, {}},
        {QStringLiteral("smtp.schule.de:0"), false, {}},
        {QStringLiteral("smtp.schule.de:99999"), false, {}},
        {QStringLiteral("smtp.schule.de:+25"), false, {}},
        {QStringLiteral("user@evil.org"), false, {}},
        {QStringLiteral("evil.org/path"), false, {}},
        {QStringLiteral("evil.org?x"), false, {}},
        {QStringLiteral("smtp schule.de"), false, {}},
    };
    for (const Case &k : cases) {
        const SmtpEndpoint e = parseEndpoint(k.host);
        EXPECT_EQ(e.valid, k.valid) << qPrintable(k.host);
        // A refused name has no URL to compare.
        if (k.valid) {
            EXPECT_EQ(e.url(), k.url);
        }
    }
}
