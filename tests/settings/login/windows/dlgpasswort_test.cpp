/*
 * Operates the login dialog through its widgets, which are found by object name, and checks its
 * result code and messages. User name, initial password and the comparison callback are set before
 * the dialog is shown. Most tests show it without blocking and collect the messages in a recording
 * interface. The keyboard cases instead run exec with real message boxes, so timers have to do the
 * typing and close the boxes from inside the event loop.
 */
#include "settings/windows/dlgpasswort.h"
#include "recordinguserinterface.h"
#include "ui/dlgprogress.h"
#include "ui/widgetuserinterface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DlgPasswortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDialog.setBENUTZER(QStringLiteral("anna"));
        mDialog.setInitialPassword(QStringLiteral("Start2026"));
        // Accepts both passwords, so the callback cannot tell the initial one apart. The extra
        // warning depends on the text given to setInitialPassword.
        mDialog.setCHECK([](const QString &, const QString &typed) {
            return typed == QStringLiteral("geheim") || typed == QStringLiteral("Start2026");
        });
        mDialog.show();
    }
    QLineEdit *password() { return mDialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT")); }
    QPushButton *ok() { return mDialog.findChild<QPushButton *>(QStringLiteral("PSHOK")); }
    // Clears the field first, because simulated keys are added to the text that is already there.
    void type(const QString &text)
    {
        password()->clear();
        QTest::keyClicks(password(), text);
    }

    // Declared before the dialog, so it is ready when the dialog is built and is destroyed after
    // it.
    RecordingUserInterface mUi;
    DLGPASSWORT mDialog;
};

} // namespace

TEST_F(DlgPasswortTest, OkFollowsThePasswordField)
{
    // Opens with a user name but an empty password, so Ok starts out disabled. Deleting the single
    // typed character has to bring it back to that state.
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
    // Covers the two refusals that leave the dialog open. Each empties the field and adds exactly
    // one warning, whose text carries the number of the attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        type(QStringLiteral("falsch"));
        ok()->click();
        EXPECT_TRUE(mDialog.isVisible());
        EXPECT_TRUE(password()->text().isEmpty());
        // Fatal on purpose of the lines below, which read the last message and need one to be
        // there.
        ASSERT_EQ(mUi.messages.size(), attempt);
        EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("warning"));
        EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Passwort-Eingabe"));
        EXPECT_EQ(mUi.messages.last().text,
                  QStringLiteral("Das Passwort ist fehlerhaft.\n%1. Versuch...").arg(attempt));
    }
    type(QStringLiteral("falsch"));
    ok()->click();
    EXPECT_FALSE(mDialog.isVisible());
    // The third refusal closes the dialog with the same result as Cancel, so a caller handles both
    // alike. The message is now an error instead of a warning.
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
    // Enter in the password field presses the default button Ok.
    QTest::keyClick(password(), Qt::Key_Return);
    EXPECT_FALSE(mDialog.isVisible());
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kAccepted);
    // The one message stems from the wrong attempt; accepting the right password adds none.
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
    // The same dialog is closed twice, first by the button and then, after being shown again, by
    // Escape.
    mDialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->click();
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kCancelled);
    mDialog.show();
    QTest::keyClick(&mDialog, Qt::Key_Escape);
    EXPECT_EQ(mDialog.result(), DLGPASSWORT::kCancelled);
}

// Built without the fixture, whose SetUp would install a comparison. With none set, any typed
// password is accepted.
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
    // Text in the password field is not enough: without a user name, Ok stays disabled.
    password->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->isEnabled());
}

namespace {

// The real message boxes, counted; each box is confirmed as soon as it is
// the active modal window, so a box that comes up again and again shows in
// the count instead of hanging the test.
class CountingWidgetUserInterface : public WidgetUserInterface {
public:
    // Puts itself in place as the interface in use and withdraws in the destructor, so the object
    // has to live as long as the dialog it serves.
    CountingWidgetUserInterface() { install(this); }
    ~CountingWidgetUserInterface() override { install(nullptr); }
    void warning(const QString &title, const QString &text) override
    {
        // Noted before the box opens, so a further box is counted even while an earlier one is
        // still on the screen.
        texts.append(text);
        WidgetUserInterface::warning(title, text);
    }
    QStringList texts;
};

// One keyboard login and its expected end. The name becomes part of the test's name.
struct KeyboardLoginCase {
    const char *name;
    const char *typed;
    int result;         // 0: the dialog was still open after the Enter
    int warnings;
    bool fieldEmptied;  // a refused password is taken out of the field
};

class DlgPasswortKeyboardTest : public ::testing::TestWithParam<KeyboardLoginCase> {};

} // namespace

TEST_P(DlgPasswortKeyboardTest, TypingThePasswordAndEnterEndsTheModalDialog)
{
    const KeyboardLoginCase c = GetParam();
    CountingWidgetUserInterface ui;
    DLGPASSWORT dialog;
    dialog.setBENUTZER(QStringLiteral("anna"));
    dialog.setInitialPassword(QStringLiteral("Start2026"));
    dialog.setCHECK([](const QString &, const QString &typed) {
        return typed == QStringLiteral("geheim") || typed == QStringLiteral("Start2026");
    });
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"));

    int boxesClosed = 0;
    QTimer boxCloser;
    // An interval of 0 fires whenever the event loop has nothing else to do. That includes the
    // nested loop of an open message box, which is how a box gets closed while the key press that
    // caused it has not yet returned.
    boxCloser.setInterval(0);
    QObject::connect(&boxCloser, &QTimer::timeout, [&] {
        // The login dialog is modal too. While no box is open the cast gives null, and the timer
        // does nothing.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++boxesClosed;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    boxCloser.start();

    bool fieldEmptied = false;
    // Has to be scheduled before exec, which blocks until the dialog closes; the typing then runs
    // inside its event loop.
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        QTest::keyClicks(password, QString::fromLatin1(c.typed));
        QTest::keyClick(password, Qt::Key_Return);
        // Everything the Enter starts has run by now; a dialog still open is
        // closed here so that the test ends.
        if (dialog.isVisible()) {
            fieldEmptied = password->text().isEmpty();
            // Closing with 0 sets this case apart from both accepted and cancelled, and lets exec
            // return.
            dialog.done(0);
        }
    });
    const int result = dialog.exec();
    boxCloser.stop();

    EXPECT_EQ(result, c.result);
    // Compares the warnings asked for with the table, and the next line does the same for the
    // boxes closed by the timer. A box that kept coming back would raise both numbers.
    EXPECT_EQ(ui.texts.size(), c.warnings);
    EXPECT_EQ(boxesClosed, c.warnings);
    EXPECT_EQ(fieldEmptied, c.fieldEmptied);
}

// For "falsch" one box appears, the field is emptied and the dialog is still open, so the result
// is 0. "Start2026" is accepted after one warning, and "geheim" without any. The last argument
// builds the test names, which must be unique and may not contain blanks.
INSTANTIATE_TEST_SUITE_P(Cases, DlgPasswortKeyboardTest,
                         ::testing::Values(KeyboardLoginCase{"InitialPassword", "Start2026", DLGPASSWORT::kAccepted, 1, false},
                                           KeyboardLoginCase{"ChangedPassword", "geheim", DLGPASSWORT::kAccepted, 0, false},
                                           KeyboardLoginCase{"WrongPassword", "falsch", 0, 1, true}),
                         [](const ::testing::TestParamInfo<KeyboardLoginCase> &info) { return std::string(info.param.name); });

// Repeats the initial-password case with the recording interface, which also shows the kind and
// the text of the message, not just how many there were.
TEST(DlgPasswort, EnterOnTheInitialPasswordWarnsOnceWithTheWarningText)
{
    RecordingUserInterface ui;
    DLGPASSWORT dialog;
    dialog.setBENUTZER(QStringLiteral("anna"));
    dialog.setInitialPassword(QStringLiteral("Start2026"));
    dialog.setCHECK([](const QString &, const QString &typed) { return typed == QStringLiteral("Start2026"); });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"));
    QTest::keyClicks(password, QStringLiteral("Start2026"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), DLGPASSWORT::kAccepted);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Bitte ändern Sie unbedingt Ihr Passwort!"));
}
