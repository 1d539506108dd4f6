/*
 * Sends the serial mail over a list of record numbers, or a single test mail, and tells the user
 * the outcome. Both runs check subject and message first, let candidateAt read the candidate and
 * personalise the text, and then hand the mail to the MailSender. sendMail reports whatever
 * failed, while sendInRun leaves an unreachable server to the loop, which stops there. No state is
 * kept between calls: how far a run got is known from the count it shows and returns.
 */
#include "mail/serialmail.h"

#include "platform/system/userinterface.h"

namespace mail {

namespace {

// Title of the warnings for empty input and missing addresses; a mail that failed is told under
// "Attention".
const QString kAbort = QStringLiteral("Abbruch");

bool emptyInput(const QString &subject, const QString &message)
{
    // Blanks count as empty, so a subject of three spaces is refused too. A result of true means
    // the user has been told already and the caller just returns.
    if (!subject.trimmed().isEmpty() && !message.trimmed().isEmpty())
        return false;
    UserInterface::current().warning(kAbort,
                                     QStringLiteral("Entweder der BETREFF oder die NACHRICHT (oder beide) sind leer!"));
    return true;
}

QString countText(int sent)
{
    return QStringLiteral("Es wurden %1 Mails versandt.").arg(sent);
}

} // namespace

bool sendMail(mailer::MailSender &sender, const QString &subject, const QString &body, const QString &name,
              const QString &address, const mailer::MailSetup &setup)
{
    const mailer::SendResult result = sender.send({subject, body, name, address}, setup);
    if (!result.sent)
        UserInterface::current().warning(QStringLiteral("Attention"), result.error);
    return result.sent;
}

namespace {

// One mail of the serial run. A server that can not be reached is not told
// here: the run stops at it and says so once.
mailer::SendResult sendInRun(mailer::MailSender &sender, const QString &subject, const QString &body,
                             const QString &name, const QString &address, const mailer::MailSetup &setup)
{
    const mailer::SendResult result = sender.send({subject, body, name, address}, setup);
    if (!result.sent && !result.serverUnreachable)
        UserInterface::current().warning(QStringLiteral("Attention"), result.error);
    return result;
}

} // namespace

int sendSerialMail(mailer::MailSender &sender, const MailSettings &settings, const QString &subject,
                   const QString &message, const QList<qint64> &rows,
                   const std::function<CandidateMail(qint64 recno, const QString &message)> &candidateAt)
{
    const mailer::MailSetup setup = settings.setup();
    // Checked before progressStart, so this way out has no progress display to close.
    if (emptyInput(subject, message))
        return -1;
    const QString cleanSubject = subject.trimmed();
    const QString cleanMessage = message.trimmed();
    UserInterface &ui = UserInterface::current();

    int sent = 0;
    int visited = 0;
    int total = 0;
    // Counts the rows before the end mark as the base of the percentage: {7, 3, 0, 9} gives 2, and
    // the 9 is not visited. The sending loop must stop by the same test, or the percentage no
    // longer fits.
    for (const qint64 row : rows) {
        if (row <= 0)
            break;
        ++total;
    }
    // A run over a class takes minutes: the user sees how far it got. It
    // cannot be cancelled, so that no candidate is left half-done.
    ui.progressStart(QStringLiteral("EMail-Versand"), QStringLiteral("Mails werden versandt..."), false);
    for (const qint64 row : rows) {
        if (row <= 0)
            break;
        const CandidateMail candidate = candidateAt(row, cleanMessage);
        // Shows the share of candidates done before this one: four rows give 0, 25, 50 and 75, and
        // 100 comes after the loop.
        ui.progressUpdate(total > 0 ? visited * 100 / total : 0, candidate.name);
        ++visited;
        // A missing address ends the whole run, not just this candidate. As on the other ways out
        // of the loop, the progress display is closed before the messages appear.
        if (candidate.address.trimmed().isEmpty()) {
            ui.progressFinish();
            ui.warning(kAbort, QStringLiteral("Keine Mail-Adresse für ") + candidate.name + QStringLiteral(" vorhanden!"));
            // Who got a mail must be known, or a second run sends it twice.
            ui.information(QStringLiteral("Information"), countText(sent));
            return sent;
        }
        // The control copy below overwrites this result, so the one check for an unreachable
        // server covers both mails. The candidate's mail must therefore be counted before that.
        mailer::SendResult result =
            sendInRun(sender, cleanSubject, candidate.text, candidate.name, candidate.address.trimmed(), setup);
        if (result.sent)
            ++sent;
        // A mail refused for another reason still gets its control copy, and the run goes on.
        // Control copies are not counted: three candidates with copies make six mails but a count
        // of 3.
        if (!result.serverUnreachable && !settings.controlAddress.trimmed().isEmpty())
            result = sendInRun(sender, QStringLiteral("Kontrolle: ") + cleanSubject, candidate.text, candidate.name,
                               settings.controlAddress.trimmed(), setup);
        // If the server is lost at the control copy, the candidate's own mail is already in the
        // count.
        if (result.serverUnreachable) {
            // Each further mail would wait as long and fail alike.
            ui.progressFinish();
            ui.warning(QStringLiteral("Attention"),
                       result.error + QStringLiteral("\r\nDer Versand wurde abgebrochen; die übrigen Mails wurden "
                                                     "nicht versandt."));
            ui.information(QStringLiteral("Information"), countText(sent));
            return sent;
        }
    }
    ui.progressUpdate(100);
    ui.progressFinish();
    ui.information(QStringLiteral("Information"), countText(sent));
    return sent;
}

bool sendTestMail(mailer::MailSender &sender, const MailSettings &settings, const QString &subject,
                  const QString &message, qint64 firstRow,
                  const std::function<CandidateMail(qint64 recno, const QString &message)> &candidateAt)
{
    const mailer::MailSetup setup = settings.setup();
    if (emptyInput(subject, message))
        return false;
    // The candidate is read before the control address is checked, so the table has moved even
    // when no test mail goes out. Only name and text are used; the candidate's own address may be
    // empty.
    const CandidateMail candidate = candidateAt(firstRow > 0 ? firstRow : 0, message.trimmed());
    const QString control = settings.controlAddress.trimmed();
    if (control.isEmpty()) {
        UserInterface::current().warning(
            kAbort, QStringLiteral("Sie haben noch keine Kontroll-EMailadresse bei den EMail-Einstellungen erfasst!"));
        return false;
    }
    const bool sent = sendMail(sender, QStringLiteral("Kontrolle: ") + subject.trimmed(), candidate.text,
                               candidate.name, control, setup);
    if (sent)
        UserInterface::current().information(QStringLiteral("Information"),
                                             QStringLiteral("Test-Mail wurde an ") + control + QStringLiteral(" versandt."));
    return sent;
}

} // namespace mail
