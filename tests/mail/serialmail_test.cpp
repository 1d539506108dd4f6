/*
 * Exercises the serial mail run and the single test mail twice over: against a sender that only
 * records, and through the curl sender against a local SMTP test server. A Roster plays the
 * candidate table and hands the mail functions a reader callback, which builds each text and notes
 * the record asked for. What the user would see is collected by a RecordingUserInterface; it is
 * not passed to the functions, so it has to exist before they are called. Each check then compares
 * the return value, the mails in order, the messages and often the records read.
 */
#include "mail/serialmail.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

using namespace mail;

namespace {

// Records every mail; fails the addresses it is told to.
class FakeSender : public mailer::MailSender {
public:
    struct Sent {
        QString subject, body, name, address;
    };
    // The mail is recorded before the failure check, so a refused mail still shows up in the list.
    // That lets the tests see attempts as well as successes. The German text in a failed result is
    // what the user is expected to get as a warning.
    mailer::SendResult send(const mailer::OutgoingMail &m, const mailer::MailSetup &setup) override
    {
        lastSetup = setup;
        mails.append({m.subject, m.body, m.displayName, m.address});
        // The comparison is on the exact address, so an entry in failing matches only if the
        // caller has already trimmed the blanks around the candidate's address.
        if (failing.contains(m.address))
            return {false, QStringLiteral("Der Postausgangsserver hat die Mail abgelehnt (Antwort 550).")};
        return {true, {}};
    }
    QList<Sent> mails;
    QStringList failing;
    mailer::MailSetup lastSetup;
    QStringList addresses() const
    {
        QStringList list;
        for (const Sent &s : mails)
            list << s.subject + u'>' + s.address;
        return list;
    }
};

// Stands in for the candidate table: rows maps a record number to its mail data, visited keeps the
// record numbers in the order they were read.
struct Roster {
    QHash<qint64, CandidateMail> rows;
    QList<qint64> visited;
    // The returned function holds a pointer to this Roster. The object must outlive it and must
    // not be replaced by a copy, or visited would be filled elsewhere.
    std::function<CandidateMail(qint64, const QString &)> reader()
    {
        return [this](qint64 recno, const QString &message) {
            visited << recno;
            // A record number without a row, such as 0, gives a default CandidateMail with empty
            // name and address instead of an error. The test mail without a marked row depends on
            // this.
            CandidateMail c = rows.value(recno);
            // The text is built from the message as it arrives here plus the name, for example
            // "Hallo/Celik, Cem". A body in this form proves that the text came from the reader,
            // and shows whether the message was trimmed beforehand.
            c.text = message + u'/' + c.name;
            return c;
        };
    }
};

Roster threeCandidates()
{
    Roster r;
    r.rows = {{1, {QStringLiteral("Adler, Anna"), QStringLiteral("anna@schule.de"), {}}},
              {2, {QStringLiteral("Bauer, Ben"), QStringLiteral("ben@schule.de"), {}}},
              {3, {QStringLiteral("Celik, Cem"), QStringLiteral("  cem@schule.de "), {}}}};
    return r;
}

// Without an argument the control address is empty, which means that no control copies are sent.
MailSettings settings(const QString &control = {})
{
    return {QStringLiteral("smtp.schule.de"), QStringLiteral("pruefung@schule.de"), QStringLiteral("geheim"), control};
}

// Flattens the messages to "kind|title|text", joined by " // ", so that their number, order and
// wording are compared in one go.
QString shown(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

} // namespace

TEST(SerialMail, RunsAndTheirMessages)
{
    struct Case {
        const char *name;
        // Record numbers in sending order. With {1, 0, 2} the 0 ends the list, so Ben in record 2
        // gets no mail.
        QList<qint64> rows;
        QString control;
        QStringList failing;
        QString subject;
        // Number of candidate mails the sender accepted, or -1 if the run is refused for a blank
        // subject. In the control copy case Anna's mail fails and Ben's goes out: four mails are
        // attempted, the result is 1.
        int result;
        QStringList mails;
        QString messages;
    } cases[] = {
        {"all sent", {1, 2, 3}, {}, {}, "  Termine ", 3,
         {"Termine>anna@schule.de", "Termine>ben@schule.de", "Termine>cem@schule.de"},
         "information|Information|Es wurden 3 Mails versandt."},
        {"control copies follow each mail, also a failed one, and are not counted", {1, 2}, "kontrolle@schule.de",
         {"anna@schule.de"}, "Termine", 1,
         {"Termine>anna@schule.de", "Kontrolle: Termine>kontrolle@schule.de", "Termine>ben@schule.de",
          "Kontrolle: Termine>kontrolle@schule.de"},
         "warning|Attention|Der Postausgangsserver hat die Mail abgelehnt (Antwort 550). // "
         "information|Information|Es wurden 1 Mails versandt."},
        {"no marked row", {}, {}, {}, "Termine", 0, {}, "information|Information|Es wurden 0 Mails versandt."},
        {"a number of 0 ends the list", {1, 0, 2}, {}, {}, "Termine", 1, {"Termine>anna@schule.de"},
         "information|Information|Es wurden 1 Mails versandt."},
        {"blank subject", {1}, {}, {}, "   ", -1, {},
         "warning|Abbruch|Entweder der BETREFF oder die NACHRICHT (oder beide) sind leer!"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RecordingUserInterface ui;
        FakeSender sender;
        sender.failing = k.failing;
        Roster roster = threeCandidates();
        // The message has blanks around it and the first subject does too; the expected
        // "Termine>..." entries show that the subject is trimmed before use.
        EXPECT_EQ(sendSerialMail(sender, settings(k.control), k.subject, QStringLiteral(" Hallo "), k.rows,
                                 roster.reader()),
                  k.result);
        EXPECT_EQ(sender.addresses(), k.mails);
        EXPECT_EQ(shown(ui), k.messages);
        // Holds for each way out in the table, the refusal with -1 included: no progress display
        // may be left open.
        EXPECT_FALSE(ui.progressOpen);
    }
}

TEST(SerialMail, MissingAddressStopsTheRunAndTellsTheCount)
{
    RecordingUserInterface ui;
    FakeSender sender;
    Roster roster = threeCandidates();
    // Blanks alone count as no address, just like an empty one.
    roster.rows[2].address = QStringLiteral("   ");
    EXPECT_EQ(sendSerialMail(sender, settings(QStringLiteral("k@schule.de")), QStringLiteral("Termine"),
                             QStringLiteral("Hallo"), {1, 2, 3}, roster.reader()),
              1);
    EXPECT_EQ(sender.addresses(), (QStringList{"Termine>anna@schule.de", "Kontrolle: Termine>k@schule.de"}));
    // Ben's record is read, since his name is needed for the warning, but Cem's is not: a missing
    // address ends the run, whereas a refused mail lets it go on.
    EXPECT_EQ(roster.visited, (QList<qint64>{1, 2}));
    EXPECT_EQ(shown(ui), QStringLiteral("warning|Abbruch|Keine Mail-Adresse für Bauer, Ben vorhanden! // "
                                        "information|Information|Es wurden 1 Mails versandt."));
    EXPECT_FALSE(ui.progressOpen);
}

TEST(SerialMail, MailCarriesTheCandidateTextNameAndSetup)
{
    RecordingUserInterface ui;
    FakeSender sender;
    Roster roster = threeCandidates();
    // Record 3 is used because its address needs trimming. The message loses its blanks and its
    // line end before the reader sees it, otherwise the body would be "  Hallo\r\n/Celik, Cem".
    sendSerialMail(sender, settings(), QStringLiteral("Termine"), QStringLiteral("  Hallo\r\n"), {3}, roster.reader());
    // Has to be an ASSERT, as the next lines access element 0.
    ASSERT_EQ(sender.mails.size(), 1);
    EXPECT_EQ(sender.mails[0].body, QStringLiteral("Hallo/Celik, Cem"));
    EXPECT_EQ(sender.mails[0].name, QStringLiteral("Celik, Cem"));
    EXPECT_EQ(sender.mails[0].address, QStringLiteral("cem@schule.de"));
    EXPECT_EQ(sender.lastSetup.host, QStringLiteral("smtp.schule.de"));
    EXPECT_EQ(sender.lastSetup.user, QStringLiteral("pruefung@schule.de"));
    EXPECT_EQ(sender.lastSetup.password, QStringLiteral("geheim"));
}

TEST(SerialMail, TestMail)
{
    struct Case {
        const char *name;
        QString control;
        QStringList failing;
        // Record whose data fills the test mail; -1 stands for no marked row and must reach the
        // reader as 0.
        qint64 first;
        bool result;
        // The mail goes to the control address with the "Kontrolle: " prefix, not to the candidate
        // whose record was read.
        QStringList mails;
        QString messages;
    } cases[] = {
        {"sent", "k@schule.de", {}, 2, true, {"Kontrolle: Termine>k@schule.de"},
         "information|Information|Test-Mail wurde an k@schule.de versandt."},
        {"without control address only warns", "", {}, 2, false, {},
         "warning|Abbruch|Sie haben noch keine Kontroll-EMailadresse bei den EMail-Einstellungen erfasst!"},
        {"failed", "k@schule.de", {"k@schule.de"}, 1, false, {"Kontrolle: Termine>k@schule.de"},
         "warning|Attention|Der Postausgangsserver hat die Mail abgelehnt (Antwort 550)."},
        {"no marked row uses record 0", "k@schule.de", {}, -1, true, {"Kontrolle: Termine>k@schule.de"},
         "information|Information|Test-Mail wurde an k@schule.de versandt."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RecordingUserInterface ui;
        FakeSender sender;
        sender.failing = k.failing;
        Roster roster = threeCandidates();
        EXPECT_EQ(sendTestMail(sender, settings(k.control), QStringLiteral("Termine"), QStringLiteral("Hallo"), k.first,
                               roster.reader()),
                  k.result);
        EXPECT_EQ(sender.addresses(), k.mails);
        EXPECT_EQ(shown(ui), k.messages);
        // Checked in all four cases, so the record is read once even when the control address is
        // missing and nothing is sent.
        EXPECT_EQ(roster.visited, (QList<qint64>{k.first > 0 ? k.first : 0}));
    }
}

#include "smtptestserver.h"

TEST(SerialMailOverSmtp, ThreeCandidatesWithControlCopiesGiveSixMails)
{
    SmtpTestServer server(QStringLiteral("normal"));
    RecordingUserInterface ui;
    mailer::CurlMailSender sender(10, 20);
    Roster roster = threeCandidates();
    // The umlaut and the comma must both survive the trip through the mail header; a comma would
    // otherwise separate two recipients.
    roster.rows[1].name = QStringLiteral("Müller, Anna");
    const MailSettings s{server.host(), SmtpTestServer::user(), SmtpTestServer::password(),
                         QStringLiteral("kontrolle@schule.test")};
    // Six mails leave, yet the result is 3, because control copies are not counted.
    EXPECT_EQ(sendSerialMail(sender, s, QStringLiteral("Prüfungstermine"), QStringLiteral("Hallo"), {1, 2, 3},
                             roster.reader()),
              3);
    EXPECT_EQ(shown(ui), QStringLiteral("information|Information|Es wurden 3 Mails versandt."));
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 6);
    const char *recipients[] = {"anna@schule.de", "kontrolle@schule.test", "ben@schule.de",
                                "kontrolle@schule.test", "cem@schule.de", "kontrolle@schule.test"};
    const char *names[] = {"Müller, Anna", "Bauer, Ben", "Celik, Cem"};
    // Mails come in pairs: i / 2 picks the candidate and an odd i is the control copy. For i = 3
    // that is "Bauer, Ben" with the subject "Kontrolle: Prüfungstermine", delivered to the control
    // address.
    for (int i = 0; i < 6; ++i) {
        const QJsonObject &m = messages[i];
        EXPECT_EQ(m.value("recipients").toArray(), QJsonArray({QString::fromUtf8(recipients[i])})) << i;
        EXPECT_EQ(m.value("sender").toString(), SmtpTestServer::user());
        EXPECT_EQ(m.value("subject").toString(),
                  (i % 2 ? QStringLiteral("Kontrolle: ") : QString()) + QStringLiteral("Prüfungstermine"));
        // The control copy keeps the candidate's display name, although its recipient is the
        // control address.
        EXPECT_EQ(m.value("to").toArray().at(0).toArray().at(0).toString(), QString::fromUtf8(names[i / 2]));
        // Trimmed so that a line end added to the body in transit does not matter.
        EXPECT_EQ(m.value("body").toString().trimmed(), QStringLiteral("Hallo/") + QString::fromUtf8(names[i / 2]));
    }
}

TEST(SerialMailOverSmtp, WrongPasswordWarnsAndCountsNothing)
{
    SmtpTestServer server(QStringLiteral("normal"));
    RecordingUserInterface ui;
    mailer::CurlMailSender sender(10, 20);
    Roster roster = threeCandidates();
    const MailSettings s{server.host(), SmtpTestServer::user(), QStringLiteral("falsch"), {}};
    EXPECT_EQ(sendSerialMail(sender, s, QStringLiteral("Termine"), QStringLiteral("Hallo"), {1}, roster.reader()), 0);
    // A refused login is reported like a refused mail: first the warning, then the closing count,
    // here 0.
    EXPECT_EQ(shown(ui), QStringLiteral("warning|Attention|Der Postausgangsserver hat die Anmeldung abgelehnt "
                                        "(Benutzername oder Passwort falsch). // "
                                        "information|Information|Es wurden 0 Mails versandt."));
    EXPECT_TRUE(server.messages().isEmpty());
}

// A server that takes the connection and never answers: the run waits for
// the first mail's time-out only, says so once naming the server, sends no
// control copy and tries no other candidate.
TEST(SerialMailOverSmtp, SilentServerEndsTheRunAtTheFirstTimeOut)
{
    SmtpTestServer server(QStringLiteral("silent"));
    RecordingUserInterface ui;
    mailer::CurlMailSender sender(1, 2);
    Roster roster = threeCandidates();
    const MailSettings s{server.host(), SmtpTestServer::user(), SmtpTestServer::password(),
                         QStringLiteral("kontrolle@schule.test")};
    EXPECT_EQ(sendSerialMail(sender, s, QStringLiteral("Termine"), QStringLiteral("Hallo"), {1, 2, 3}, roster.reader()),
              0);
    // One connection and nothing after it: a control copy or a second candidate would have added
    // further events.
    EXPECT_EQ(server.eventNames(), QStringList{QStringLiteral("connect")});
    EXPECT_EQ(roster.visited, QList<qint64>{1});
    EXPECT_EQ(shown(ui), QStringLiteral("warning|Attention|Der Postausgangsserver %1 antwortet nicht "
                                        "(Zeitüberschreitung).\r\nDer Versand wurde abgebrochen; die übrigen Mails "
                                        "wurden nicht versandt. // information|Information|Es wurden 0 Mails versandt.")
                             .arg(server.host()));
    EXPECT_FALSE(ui.progressOpen);
}
