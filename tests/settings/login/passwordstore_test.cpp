/*
 * Tests the password store against real files, together with the padding, the initial password and
 * the change command. PASSWORTEINTRAGEN or ensureCreated writes a password and CHECKPASSWORT then
 * tries typed texts against it. Passwords behave as texts of exactly ten characters, filled up
 * with blanks or cut, which explains the results for trailing blanks and overlong input. The
 * fixture gives each test its own temporary folder, so a test starts without a store and has to
 * write one before it can expect a password to be accepted.
 */
#include "settings/passwordstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct PadCase {
    const char *typed;
    const char *padded;
};

class PadPassword : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadPassword, PadsToTenAndCuts)
{
    EXPECT_EQ(padPassword(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().padded));
}

// Padding counts characters, not bytes: "äöü" takes six bytes in UTF-8 but is three characters, so
// seven blanks follow. Input longer than ten loses its tail, and empty input becomes ten blanks.
INSTANTIATE_TEST_SUITE_P(Cases, PadPassword,
                         ::testing::Values(PadCase{"abcd", "abcd      "}, PadCase{"", "          "},
                                           PadCase{"0123456789", "0123456789"},
                                           PadCase{"0123456789xyz", "0123456789"}, PadCase{"äöü", "äöü       "}));

class PasswordStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }
    // Must stay declared before mStore, whose initializer reads the folder's path. Members are
    // destroyed in reverse order, so the folder is removed last.
    QTemporaryDir mFolder;
    PasswordStore mStore{mFolder.path()};
};

TEST_F(PasswordStoreTest, FirstStartCreatesOwnerOnlyHashFromInitialPassword)
{
    EXPECT_FALSE(mStore.exists());
    ASSERT_EQ(mStore.ensureCreated(QStringLiteral("Start2026")), PasswordStore::NoError);
    EXPECT_TRUE(mStore.exists());
    QFile file(mStore.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The file has to begin with the marker of an encoded Argon2id hash, and the password must not
    // appear in it as plain text.
    EXPECT_TRUE(content.startsWith("$argon2id$"));
    EXPECT_FALSE(content.contains("Start2026"));
    // The mask keeps just the read and write bits of group and others; an empty result means that
    // none of them is set.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("Start2026")));
}

TEST_F(PasswordStoreTest, ExistingStoreIsNotReplacedByTheInitialPassword)
{
    // Writing a password first makes ensureCreated meet an existing store. It still reports
    // NoError, but the password given to it must not take effect.
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("geheim")), PasswordStore::NoError);
    ASSERT_EQ(mStore.ensureCreated(QStringLiteral("Start2026")), PasswordStore::NoError);
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("geheim")));
    EXPECT_FALSE(mStore.CHECKPASSWORT(QStringLiteral("Start2026")));
}

struct CheckCase {
    const char *typed;
    bool accepted;
};

// Joins the store fixture with a parameter. WithParamInterface is used because TestWithParam would
// bring in a second ::testing::Test base.
class CheckFourCharacters : public PasswordStoreTest, public ::testing::WithParamInterface<CheckCase> {
protected:
    void SetUp() override
    {
        // This override replaces the inherited SetUp, so the folder check has to be called
        // explicitly.
        PasswordStoreTest::SetUp();
        ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("abcd")), PasswordStore::NoError);
    }
};

TEST_P(CheckFourCharacters, ComparesThePaddedTextCaseSensitively)
{
    EXPECT_EQ(mStore.CHECKPASSWORT(QString::fromUtf8(GetParam().typed)), GetParam().accepted);
}

// Trailing blanks vanish in the padding, so "abcd   " and "abcd" give the same ten characters. A
// leading blank shifts the text, and a fifth letter stands where the stored password has a blank,
// so both are refused.
INSTANTIATE_TEST_SUITE_P(Cases, CheckFourCharacters,
                         ::testing::Values(CheckCase{"abcd", true}, CheckCase{"abcd   ", true},
                                           CheckCase{" abcd", false}, CheckCase{"ABCD", false},
                                           CheckCase{"abcde", false}, CheckCase{"", false}));

TEST_F(PasswordStoreTest, TenCharacterPasswordComparesOnItsFirstTen)
{
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("0123456789")), PasswordStore::NoError);
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("0123456789")));
    // The two extra characters are cut off before the comparison. The nine-character text below
    // fails because its tenth place is filled with a blank where the stored password has a 9.
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("0123456789ab")));
    EXPECT_FALSE(mStore.CHECKPASSWORT(QStringLiteral("012345678")));
}

TEST_F(PasswordStoreTest, ChangeReplacesTheOldPassword)
{
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("neu2")), PasswordStore::NoError);
    EXPECT_FALSE(mStore.CHECKPASSWORT(QStringLiteral("alt1")));
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("neu2")));
}

TEST_F(PasswordStoreTest, FailuresKeepTheOldPassword)
{
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    // A password made of blanks counts as none. It is refused with its own error code, and the
    // stored password stays valid.
    EXPECT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("    ")), PasswordStore::NoPassword);
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("alt1")));
    // Nobody creates this subfolder, so the write fails with NoFolder, and checking against a
    // store that was never written refuses the password.
    PasswordStore missing(mFolder.filePath(QStringLiteral("fehlt")));
    EXPECT_EQ(missing.PASSWORTEINTRAGEN(QStringLiteral("neu2")), PasswordStore::NoFolder);
    EXPECT_FALSE(missing.CHECKPASSWORT(QStringLiteral("neu2")));
}

TEST_F(PasswordStoreTest, DamagedStoreRefusesEveryPassword)
{
    QFile file(mStore.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain padded text is put where a hash belongs. The store then counts as not existing
    // although the file is there, and even the password that matches this text is refused.
    file.write("abcd      \n");
    file.close();
    EXPECT_FALSE(mStore.exists());
    EXPECT_FALSE(mStore.CHECKPASSWORT(QStringLiteral("abcd")));
}

TEST(InitialPassword, OnlyTheExactInitialPasswordCounts)
{
    EXPECT_TRUE(isInitialPassword(QStringLiteral("Start2026"), QStringLiteral("Start2026")));
    // A trailing blank makes no difference, but upper and lower case do.
    EXPECT_TRUE(isInitialPassword(QStringLiteral("Start2026 "), QStringLiteral("Start2026")));
    EXPECT_FALSE(isInitialPassword(QStringLiteral("start2026"), QStringLiteral("Start2026")));
    // An unset initial password must not match an empty entry, although both would look alike once
    // padded.
    EXPECT_FALSE(isInitialPassword(QStringLiteral(""), QString()));
}

// --- the change command after its dialog ---------------------------------

#include "recordinguserinterface.h"
#include "settings/passwordchange.h"

TEST_F(PasswordStoreTest, ChangeCommandStoresAfterYes)
{
    // The interface is not passed to enterNewPassword, yet its messages arrive here, so this
    // object has to exist before the command runs. The answers are set beforehand for the question
    // the command asks.
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::Yes};
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    EXPECT_TRUE(enterNewPassword(mStore, QStringLiteral("neu2")));
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("neu2")));
    // The question itself is recorded too: entry 0 is the question, entry 1 the confirmation after
    // the password was stored.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Passwort-Änderung"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Neues Passwort wurde eingetragen!"));
}

TEST_F(PasswordStoreTest, ChangeCommandKeepsOldPasswordAfterNo)
{
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::No};
    ASSERT_EQ(mStore.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    // False means that nothing was stored, for a No as well as for an error while writing.
    EXPECT_FALSE(enterNewPassword(mStore, QStringLiteral("neu2")));
    EXPECT_TRUE(mStore.CHECKPASSWORT(QStringLiteral("alt1")));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Passworteintrag erfolgte NICHT!"));
}

TEST_F(PasswordStoreTest, ChangeCommandReportsTheErrorNumber)
{
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::Yes};
    PasswordStore missing(mFolder.filePath(QStringLiteral("fehlt")));
    EXPECT_FALSE(enterNewPassword(missing, QStringLiteral("neu2")));
    // The error number is appended to the text, here 3 for a folder that does not exist.
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Datei kann nicht angelegt werden:  3"));
}
