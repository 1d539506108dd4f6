/*
 * Checks that the mail settings survive a write and a read of QV_Mail.ini and that the password
 * does not stand in that file as typed. The CINIPFAD setting decides where the file lies, so the
 * fixture points it to a temporary folder before each test and clears it afterwards.
 */
#include "mail/mailsettings.h"

#include "base/globalstore.h"
#include "base/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mail;

class MailSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CINIPFAD"), mDir.path() + u'/');
    }
    void TearDown() override { SETGLOBAL(QStringLiteral("CINIPFAD"), QString()); }
    // Reads the file past the settings code, so a test sees what is really stored. A file that
    // cannot be opened gives an empty array.
    QByteArray bytes() const
    {
        QFile f(mailSettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir mDir;
};

TEST_F(MailSettingsFile, MissingFileGivesEmptyValues)
{
    EXPECT_EQ(mailSettingsFile(), mDir.path() + QStringLiteral("/QV_Mail.ini"));
    EXPECT_EQ(readMailSettings(), MailSettings());
}

TEST_F(MailSettingsFile, WritesTrimmedValuesOwnerOnlyAndPasswordNeverAsTyped)
{
    // The order is host, user name, password and control address. The blanks around three of them
    // must be gone in the file.
    ASSERT_TRUE(writeMailSettings({QStringLiteral("  smtp.schule.de:587 "), QStringLiteral(" p@schule.de"),
                                   QStringLiteral("Sehr-Geheim!"), QStringLiteral("k@schule.de ")}));
    EXPECT_EQ(QFile::permissions(mailSettingsFile()) & 0x0077 /* group and others */,
              QFileDevice::Permissions());
    // On Unix, Qt reports the rights of the current user in addition to those of the owner, so
    // both pairs are expected for a file that its owner may read and write.
    EXPECT_EQ(QFile::permissions(mailSettingsFile()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QByteArray file = bytes();
    EXPECT_FALSE(file.contains("Sehr-Geheim")) << file.constData();
    for (const char *key : {"Host=smtp.schule.de:587", "Username=p@schule.de", "Kontrollmailadresse=k@schule.de",
                            "Password=hex:"})
        EXPECT_TRUE(file.contains(key)) << key;
    const MailSettings back = readMailSettings();
    EXPECT_EQ(back.host, QStringLiteral("smtp.schule.de:587"));
    EXPECT_EQ(back.password, QStringLiteral("Sehr-Geheim!"));
}

TEST_F(MailSettingsFile, EveryPasswordReadsBack)
{
    // Passwords whose old scramble would hold a line break, quotes or
    // blanks at an end, and ones outside Windows-1252.
    const QString passwords[] = {QString(QChar(u'\x0c')) + QStringLiteral("x"), QStringLiteral("\"quoted\""),
                                 QStringLiteral("#;=[]"),  QString(QChar(9)) + QStringLiteral("tab"),
                                 QStringLiteral("Grüße€"), QStringLiteral("日本"),
                                 QStringLiteral("a b c"),  QString(QChar(u'\x09')) + QString(QChar(u'\x0b'))};
    for (const QString &p : passwords) {
        ASSERT_TRUE(writeMailSettings({QStringLiteral("h"), QStringLiteral("u"), p, {}}));
        // Blanks at the ends are cut from a password as well. A tab before "tab" disappears, the
        // form feed before "x" too, and the last entry, made of two white-space characters, reads
        // back as empty.
        EXPECT_EQ(readMailSettings().password, p.trimmed()) << qPrintable(p);
    }
}

TEST_F(MailSettingsFile, LegacyScrambledPasswordIsRead)
{
    INIFILE ini(mailSettingsFile());
    // Written directly with the ini class, so the value lacks the "hex:" mark that
    // writeMailSettings puts before it. The reader has to accept both forms.
    ASSERT_TRUE(ini.WRITESTRINGCRYPT(QStringLiteral("Setup"), QStringLiteral("Password"), QStringLiteral("alt123")));
    EXPECT_EQ(readMailSettings().password, QStringLiteral("alt123"));
}
