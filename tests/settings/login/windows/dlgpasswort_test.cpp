#include "settings/windows/dlgpasswort.h"
#include "recordinguserinterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DlgPasswortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDialog.setBENUTZER(QStringLiteral("anna"));
        mDialog.setInitialPassword(QStringLiteral("Start2026"));
        mDialog.setCHECK([](const QString &, const QString &typed) {
            return typed == QStringLiteral("geheim") || typed == QStringLiteral("Start2026");
        });
        mDialog.show();
    }
    QLineEdit *password() { return mDialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT")); }
    QPushButton *ok() { return mDialog.findChild<QPushButton *>(QStringLiteral("PSHOK")); }
    void type(const QString &text)
    {
        password()->clear();
        QTest::keyClicks(password(), text);
    }

    RecordingUserInterface mUi;
    DLGPASSWORT mDialog;
};

} // namespace

TEST_F(DlgPasswortTest, OkFollowsThePasswordField)
{
    EXPECT_FALSE(ok()->isEnabled());
    QTest::keyClicks(password(), QStringLiteral("x"));
    EXPECT_TRUE(ok()->isEnabled());
    QTest::keyClick(password(), Qt::Key_Backspace);
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_EQ(password()->maxLength(), 10);
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
}

TEST_F(DlgPasswortTest, ThreeWrongPasswordsEndWithResultTwo)
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        type(QStringLiteral("falsch"));
        ok()->click();
        EXPECT_TRUE(mDialog.isVisible());
        EXPECT_TRUE(password()->text().isEmpty());
        ASSERT_EQ(mUi.messages.size(), attempt);
        EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("warning"));
        EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Passwort-Eingabe"));
        EXPECT_EQ(mUi.messages.last().text,
                  QStringLiteral("Das Passwort ist fehlerhaft.\n%1. Versuch...").arg(attempt));
    }
    type(QStringLiteral("falsch"));
    ok()->click();
    EXPECT_FALSE(mDialog.isVisible());
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kCancelled);
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("Das Passwort wurde 3 mal fehlerhaft eingegeben!\nDas Programm wird beendet..."));
}

TEST_F(DlgPasswortTest, WrongThenRightIsAccepted)
{
    type(QStringLiteral("falsch"));
    ok()->click();
    type(QStringLiteral("geheim"));
    // Enter moves on to Ok, a second Enter confirms.
    QTest::keyClick(password(), Qt::Key_Return);
    EXPECT_TRUE(mDialog.isVisible());
    QTest::keyClick(ok(), Qt::Key_Return);
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kAccepted);
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mDialog.BENUTZER(), QStringLiteral("anna"));
}

TEST_F(DlgPasswortTest, InitialPasswordWarnsOnceAndIsAccepted)
{
    type(QStringLiteral("Start2026"));
    ok()->click();
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kAccepted);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Wichtiger Hinweis"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Bitte ändern Sie unbedingt Ihr Passwort!"));
}

TEST_F(DlgPasswortTest, CancelAndEscapeGiveResultTwo)
{
    mDialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->click();
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kCancelled);
    mDialog.show();
    QTest::keyClick(&mDialog, Qt::Key_Escape);
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kCancelled);
}

TEST(DlgPasswort, WithoutCheckEveryPasswordIsAccepted)
{
    RecordingUserInterface ui;
    DLGPASSWORT dialog;
    dialog.setBENUTZER(QStringLiteral("anna"));
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT")), QStringLiteral("egal"));
    dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    EXPECT_EQ(dialog.result(), DLGPASSWORT::kAccepted);
}

TEST(DlgPasswort, EmptyUserNameNeverEnablesOk)
{
    RecordingUserInterface ui;
    DLGPASSWORT dialog;
    dialog.setBENUTZER(QString());
    dialog.show();
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"));
    password->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->isEnabled());
}
