/*
 * Walks through the dialog for changing a password, from the current password to the two new
 * entries and Ok. The current password is checked on Enter or when its field is left, and only a
 * right one enables the two new fields. Ok then follows the comparison of these two entries. The
 * fixture shows the dialog, counts calls of the check callback and records messages, so the tests
 * can tell a check that did not happen from one that passed.
 */
#include "settings/windows/dlgpwneu.h"
#include "recordinguserinterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DlgPwNeuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDialog.show();
        QApplication::setActiveWindow(&mDialog);
        // The dialog owns these widgets; the fixture just keeps pointers to them, looked up once
        // by object name.
        mOld = edit("SLEPWALT");
        mNew = edit("SLEPWNEU");
        mNew2 = edit("SLEPWNEU2");
        mOk = mDialog.findChild<QPushButton *>(QStringLiteral("PSHOK"));
    }
    QLineEdit *edit(const char *name) { return mDialog.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QString label(const char *name) { return mDialog.findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // Delivers a focus-out event straight to the field without moving the real focus. sendEvent
    // handles it before returning and does not take ownership, so the event can live on the stack.
    void leave(QLineEdit *field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    // First step for the tests that use the new fields, which stay disabled until the right
    // password is confirmed.
    void confirmOld()
    {
        QTest::keyClicks(mOld, QStringLiteral("geheim"));
        QTest::keyClick(mOld, Qt::Key_Return);
    }

    RecordingUserInterface mUi;
    // Declared before the dialog, whose callback increments it through the captured this.
    int mChecks = 0;
    DLGPWNEU mDialog{nullptr, [this](const QString &typed) {
                         ++mChecks;
                         return typed == QStringLiteral("geheim");
                     }};
    QLineEdit *mOld = nullptr;
    QLineEdit *mNew = nullptr;
    QLineEdit *mNew2 = nullptr;
    QPushButton *mOk = nullptr;
};

} // namespace

TEST_F(DlgPwNeuTest, OpensWithOnlyTheCurrentPasswordUsable)
{
    EXPECT_EQ(mDialog.windowTitle(), QStringLiteral("Passwort ändern"));
    EXPECT_TRUE(mOld->isEnabled());
    EXPECT_FALSE(mNew->isEnabled());
    EXPECT_FALSE(mNew2->isEnabled());
    EXPECT_FALSE(mOk->isEnabled());
    EXPECT_EQ(label("TXT2"), QStringLiteral(".."));
}

TEST_F(DlgPwNeuTest, TypingChecksNothingUntilEnter)
{
    QTest::keyClicks(mOld, QStringLiteral("falsc"));
    QTest::keyClicks(mOld, QStringLiteral("h"));  // as long as the stored password: still nothing
    EXPECT_EQ(mChecks, 0);
    EXPECT_TRUE(mUi.messages.isEmpty());
    QTest::keyClick(mOld, Qt::Key_Return);
    EXPECT_EQ(mChecks, 1);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Falsches Passwort!"));
    // After a wrong entry the field holds ten selected blanks, so the next key typed replaces them
    // all.
    EXPECT_EQ(mOld->text(), QString(10, QLatin1Char(' ')));
    EXPECT_EQ(mOld->selectedText(), QString(10, QLatin1Char(' ')));
    EXPECT_FALSE(mNew->isEnabled());
}

TEST_F(DlgPwNeuTest, LeavingTheFieldChecksToo)
{
    QTest::keyClicks(mOld, QStringLiteral("geheim"));
    leave(mOld);
    // Leaving the field runs the check exactly once, without Enter. The right password changes the
    // prompt in TXT2 and enables both new fields.
    EXPECT_EQ(mChecks, 1);
    EXPECT_EQ(label("TXT2"), QStringLiteral("Neues Passwort?"));
    EXPECT_TRUE(mNew->isEnabled());
    EXPECT_TRUE(mNew2->isEnabled());
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// Tab out of the current-password field checks it as Enter does: right, the
// cursor goes on to the new password; wrong, it stays with the message.
TEST_F(DlgPwNeuTest, TabChecksTheCurrentPasswordLikeEnter)
{
    const struct {
        const char *typed;
        bool right;
    } cases[] = {{"geheim", true}, {"falsch", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        DLGPWNEU dialog(nullptr, [](const QString &typed) { return typed == QStringLiteral("geheim"); });
        dialog.show();
        dialog.activateWindow();
        // Tab moves the focus only in the active window, so the test waits for the activation
        // before it sends keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *old = dialog.findChild<QLineEdit *>(QStringLiteral("SLEPWALT"));
        auto *first = dialog.findChild<QLineEdit *>(QStringLiteral("SLEPWNEU"));
        old->setFocus();
        QTest::keyClicks(old, QString::fromLatin1(c.typed));
        // The recorder keeps its messages from one case to the next, so each case counts only
        // those added since this point.
        const qsizetype messagesBefore = mUi.messages.size();
        QTest::keyClick(old, Qt::Key_Tab);
        EXPECT_EQ(first->isEnabled(), c.right);
        // A right password passes the focus on to the first new field; a wrong one leaves it where
        // it was.
        EXPECT_EQ(QApplication::focusWidget(), c.right ? static_cast<QWidget *>(first) : old);
        EXPECT_EQ(mUi.messages.size() - messagesBefore, c.right ? 0 : 1);
        dialog.PSHCANCEL();
    }
}

TEST_F(DlgPwNeuTest, OkNeedsTwoEqualEntriesOfAtLeastFourCharacters)
{
    confirmOld();
    QTest::keyClicks(mNew, QStringLiteral("abc"));
    // The current password is locked as soon as a new one is being typed.
    EXPECT_FALSE(mOld->isEnabled());
    QTest::keyClicks(mNew2, QStringLiteral("abc"));
    // The entries are equal but have only three characters. One more letter in each makes "abcd"
    // twice, and Ok becomes available.
    EXPECT_FALSE(mOk->isEnabled());
    QTest::keyClicks(mNew, QStringLiteral("d"));
    QTest::keyClicks(mNew2, QStringLiteral("d"));
    EXPECT_TRUE(mOk->isEnabled());
    EXPECT_EQ(label("TXT3"), QStringLiteral("2. Eingabe"));
    mNew2->clear();
    EXPECT_FALSE(mOk->isEnabled());
    EXPECT_FALSE(mOld->isEnabled());  // stays disabled once a new entry was typed
}

TEST_F(DlgPwNeuTest, TrailingBlanksPassWhileTypingButNotWhenTheFirstEntryIsLeft)
{
    confirmOld();
    mNew->setText(QStringLiteral("abcd "));
    mNew2->setText(QStringLiteral("abcd"));
    // While typing, the entries are compared without their outer blanks, so "abcd " and "abcd"
    // agree. Leaving the first field compares them as they stand, five characters against four,
    // and takes Ok away again.
    EXPECT_TRUE(mOk->isEnabled());
    leave(mNew);
    EXPECT_FALSE(mOk->isEnabled());
}

TEST_F(DlgPwNeuTest, OkHandsBackTheNewPassword)
{
    confirmOld();
    mNew->setText(QStringLiteral("neu12"));
    mNew2->setText(QStringLiteral("neu12"));
    mOk->click();
    EXPECT_EQ(mDialog.result(), DLGPWNEU::kConfirmed);
    EXPECT_EQ(mDialog.PASSWORT(), QStringLiteral("neu12"));
}

TEST_F(DlgPwNeuTest, CancelChecksNothingAndGivesResultTwo)
{
    QTest::keyClicks(mOld, QStringLiteral("falsch"));
    // click presses the button without moving the focus there, so the wrong password is still
    // unchecked when the dialog closes.
    mDialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->click();
    EXPECT_EQ(mDialog.result(), DLGPWNEU::kCancelled);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(DlgPwNeuTest, EnterMovesThroughTheFieldsAndConfirmsOnOk)
{
    confirmOld();
    // Confirming the current password has already moved the cursor here.
    ASSERT_TRUE(mNew->hasFocus());
    QTest::keyClicks(mNew, QStringLiteral("neu12"));
    QTest::keyClick(mNew, Qt::Key_Return);
    ASSERT_TRUE(mNew2->hasFocus());
    QTest::keyClicks(mNew2, QStringLiteral("neu12"));
    // The dialog has no default button: Enter in the last field only moves on.
    QTest::keyClick(mNew2, Qt::Key_Return);
    EXPECT_TRUE(mDialog.isVisible());
    // Ok can take the focus because the two equal entries have enabled it. Only the Enter pressed
    // on the button itself closes the dialog.
    ASSERT_TRUE(mOk->hasFocus());
    QTest::keyClick(mOk, Qt::Key_Return);
    EXPECT_FALSE(mDialog.isVisible());
    EXPECT_EQ(mDialog.result(), DLGPWNEU::kConfirmed);
    EXPECT_EQ(mDialog.PASSWORT(), QStringLiteral("neu12"));
}

TEST_F(DlgPwNeuTest, EnterOnTheFocusedCancelButtonCancels)
{
    auto *cancel = mDialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"));
    // The current password is still empty here; going to Cancel and pressing Enter must not bring
    // up the message about a wrong password.
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(mDialog.result(), DLGPWNEU::kCancelled);
    EXPECT_TRUE(mUi.messages.isEmpty());
}
