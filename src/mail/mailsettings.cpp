/*
 * Reads and writes the mail server data in one INI section, either in the workstation's own file
 * or in a file the caller names. The overloads without a path only supply mailSettingsFile(). The
 * password passes through encodePassword on the way out and decodePassword on the way in, so a
 * change to one needs the matching change to the other.
 */
#include "mail/mailsettings.h"

#include "base/globalstore.h"
#include "base/inifile.h"

#include <QFile>

namespace mail {

namespace {

const QString kSection = QStringLiteral("Setup");
const QString kPrefix = QStringLiteral("hex:");

void ownerOnly(const QString &file)
{
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString mailSettingsFile()
{
    // Without CINIPFAD the result is the bare file name, relative to the current directory.
    QString folder = globalText(QStringLiteral("CINIPFAD"));
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("QV_Mail.ini");
}

QString encodePassword(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    // Byte i is raised by i + 1 modulo 256: "AB" is 41 42 in hex, becomes 42 44 and is stored as
    // "hex:4244".
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(uchar(bytes[i]) + uchar(i + 1));
    return kPrefix + QString::fromLatin1(bytes.toHex());
}

QString decodePassword(const QString &stored)
{
    if (stored.startsWith(kPrefix)) {
        const QByteArray hex = stored.mid(kPrefix.size()).toLatin1();
        const auto decoded = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hex digits, so the comparison with the re-encoded
        // bytes is what shows that the text was pure hex. Otherwise the whole value, prefix
        // included, goes to DECRYPT.
        if (hex.size() % 2 == 0 && decoded.toHex() == hex.toLower()) {
            QByteArray bytes = decoded;
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(uchar(bytes[i]) - uchar(i + 1));
            return QString::fromUtf8(bytes);
        }
    }
    return DECRYPT(stored);
}

MailSettings readMailSettings()
{
    return readMailSettings(mailSettingsFile());
}

MailSettings readMailSettings(const QString &file)
{
    const INIFILE ini(file);
    MailSettings s;
    s.host = ini.GETSTRING(kSection, QStringLiteral("Host"));
    s.user = ini.GETSTRING(kSection, QStringLiteral("Username"));
    s.password = decodePassword(ini.GETSTRING(kSection, QStringLiteral("Password")));
    s.controlAddress = ini.GETSTRING(kSection, QStringLiteral("Kontrollmailadresse"));
    return s;
}

bool writeMailSettings(const MailSettings &settings)
{
    return writeMailSettings(mailSettingsFile(), settings);
}

bool writeMailSettings(const QString &file, const MailSettings &settings)
{
    INIFILE ini(file);
    // Restrict an existing file before the password goes in; a new file is
    // restricted right after its first write, before the password is written.
    ownerOnly(ini.FULLPATH());
    bool ok = ini.WRITESTRING(kSection, QStringLiteral("Host"), settings.host.trimmed());
    ownerOnly(ini.FULLPATH());
    // ok stands last so that this write is still tried after an earlier one failed.
    ok = ini.WRITESTRING(kSection, QStringLiteral("Username"), settings.user.trimmed()) && ok;
    ok = ini.WRITESTRING(kSection, QStringLiteral("Password"), encodePassword(settings.password.trimmed())) && ok;
    ok = ini.WRITESTRING(kSection, QStringLiteral("Kontrollmailadresse"), settings.controlAddress.trimmed()) && ok;
    ownerOnly(ini.FULLPATH());
    return ok;
}

} // namespace mail
