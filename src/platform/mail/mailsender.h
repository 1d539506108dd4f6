// Sending one mail over one SMTP connection. MailSender is the seam the
// serial mail runs through (tests put a fake in its place); CurlMailSender is
// the real one on libcurl.
//
// The real sender never sends in clear text: a server on port 465 is spoken
// to over TLS from the start, every other one must accept STARTTLS before the
// login, and the server's certificate and host name are verified. The
// certificate authorities are the system's; the environment variable
// QVPRUEF_MAIL_CA_FILE names a PEM file that replaces them (a school's own
// authority, or the test authority of the test suite). Nothing of the
// dialogue is logged.
#pragma once

#include "platform/mail/mailmessage.h"

namespace mailer {

struct SendResult {
    bool sent = false;
    QString error; // German text of what failed; empty when sent
    // The server was not found, refused the connection or did not answer in
    // time: every further mail to it would fail alike (and wait as long).
    bool serverUnreachable = false;
};

class MailSender {
public:
    virtual ~MailSender() = default;
    virtual SendResult send(const OutgoingMail &mail, const MailSetup &setup) = 0;
};

class CurlMailSender : public MailSender {
public:
    // Time-outs in seconds for the connection and for the whole mail.
    explicit CurlMailSender(int connectTimeout = 30, int transferTimeout = 120);
    SendResult send(const OutgoingMail &mail, const MailSetup &setup) override;

    // The environment variable that names the trusted authorities' file.
    static const char *caFileVariable() { return "QVPRUEF_MAIL_CA_FILE"; }

private:
    int mConnectTimeout;
    int mTransferTimeout;
};

} // namespace mailer
