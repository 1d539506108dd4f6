// The four mail settings of a workstation in QV_Mail.ini of the per-machine
// folder (CINIPFAD), section "Setup": "Host", "Username", "Password",
// "Kontrollmailadresse".
//
// The folder lies in the user's own data folder, never in the shared data
// folder, and the file is kept readable by its owner only (mode 0600). The
// password is stored as "hex:" followed by the hex digits of its shifted
// UTF-8 bytes, which reads back exactly whatever the password holds (the old
// scramble could yield line breaks or quotes that an INI line cannot keep);
// a value in the old scrambled form is still read.
#pragma once

#include "platform/mail/mailmessage.h"

#include <QString>

namespace mail {

struct MailSettings {
    QString host;
    QString user;
    QString password;
    QString controlAddress;

    // Server, user name and password as the send routine takes them.
    mailer::MailSetup setup() const { return {host, user, password}; }
    bool operator==(const MailSettings &) const = default;
};

// The file: the per-machine folder + "QV_Mail.ini".
QString mailSettingsFile();

// The four values; empty where the file or a key is missing.
MailSettings readMailSettings();
MailSettings readMailSettings(const QString &file);

// Writes the four values trimmed, in the order Host, Username, Password,
// Kontrollmailadresse, and restricts the file to its owner. False when a
// write failed.
bool writeMailSettings(const MailSettings &settings);
bool writeMailSettings(const QString &file, const MailSettings &settings);

// The stored form of a password and back (also the old scrambled form).
QString encodePassword(const QString &password);
QString decodePassword(const QString &stored);

} // namespace mail
