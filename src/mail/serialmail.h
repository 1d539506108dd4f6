// The send runs of the serial e-mail window, free of widgets: the serial
// mail to every marked candidate with its control copies, and the test mail
// to the control address. Messages go through the UserInterface, mails
// through a MailSender.
#pragma once

#include "mail/mailsettings.h"
#include "platform/mail/mailsender.h"

#include <QList>

#include <functional>

namespace mail {

// One candidate as the run needs it, read with the table on its record.
struct CandidateMail {
    QString name;    // "Zuname, Vorname"
    QString address; // trimmed EMAIL_S
    QString text;    // the personalised message
};

// Moves the table to a record and reads the candidate with the message
// personalised for it.
using CandidateMailReader = std::function<CandidateMail(qint64 recno, const QString &message)>;

// Sends one mail and tells the user what failed under the title "Attention";
// true when the server took the mail.
bool sendMail(mailer::MailSender &sender, const QString &subject, const QString &body, const QString &name,
              const QString &address, const mailer::MailSetup &setup);

// The serial mail. rows are the marked record numbers in the grid's order (a
// number of 0 or less ends the list); candidateAt moves the table to a record
// and reads the candidate. A server that can not be reached (not found, no
// connection, no answer in time) ends the run at that mail, said once.
// Returns the number of mails sent, or -1 when the subject or the message
// was empty and nothing was sent.
int sendSerialMail(mailer::MailSender &sender, const MailSettings &settings, const QString &subject,
                   const QString &message, const QList<qint64> &rows,
                   const std::function<CandidateMail(qint64 recno, const QString &message)> &candidateAt);

// The test mail to the control address for the candidate of the first marked
// row (record 0 when none is marked). True when it was sent.
bool sendTestMail(mailer::MailSender &sender, const MailSettings &settings, const QString &subject,
                  const QString &message, qint64 firstRow,
                  const std::function<CandidateMail(qint64 recno, const QString &message)> &candidateAt);

} // namespace mail
