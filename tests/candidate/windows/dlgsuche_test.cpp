/*
 * Tests the search for a candidate by name, both as a dialog and as the whole searchCandidate()
 * command. The dialog works directly on the caller's server: each change typed by the user seeks
 * in the ALPHA order and moves that server's current record, while a callback receives the status
 * text. The tests therefore read the outcome from mServer, mStatus and GEFUNDEN(). They start on
 * Maier, so that a hit and a return to the start can be told apart.
 */
#include "candidate/windows/dlgsuche.h"

#include "../../masterdata/candidatetables.h"
#include "waitfor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Types text as key presses (QTest::keyClicks knows only ASCII).
void type(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        // The key code stays 0, because the line edit inserts the event's text. sendEvent()
        // delivers at once, so the search is done when this function returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

class DlgSuche : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Record numbers follow this order, 1 to 4. Zoe stands before Anna in the file, so finding
        // Anna first proves that the index order is used.
        ASSERT_TRUE(mFolder.candidatesWith({{"9a", "Müller", "Zoe", "w"},
                                            {"9a", "Müller", "Anna", "w"},
                                            {"9b", "Maier", "Karl"},
                                            {"9b", "Abel", "Ben"}}));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        mServer = std::make_unique<dbf::DBSERVER>(mFolder.candidates());
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("ALPHA")));
        // Record 3 is Maier, Karl, the start from which the tests search.
        ASSERT_TRUE(mServer->GOTO(3));
    }
    QString surname() const { return mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(); }

    // Declared before mServer, so it is destroyed after it: the server lets go of its file before
    // the folder goes away.
    mdtest::DataFolder mFolder;
    std::unique_ptr<dbf::DBSERVER> mServer;
    QStringList mStatus;
};

TEST_F(DlgSuche, Layout)
{
    DLGSUCHE dialog(nullptr, *mServer, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Suchen"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(ok->isDefault());
    // OK is the only button; other ways out are Escape and the close box.
    EXPECT_EQ(dialog.findChildren<QPushButton *>().size(), 1);
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("SLESUCHE"));
    ASSERT_NE(edit, nullptr);
    // The focus arrives only once the window has been activated through the event loop, so it has
    // to be waited for.
    QV_ASSERT_EQ_EVENTUALLY(QApplication::focusWidget(), edit);
    EXPECT_FALSE(dialog.GEFUNDEN());
}

TEST_F(DlgSuche, TypingMovesTheCallerAndReportsInTheStatusBar)
{
    DLGSUCHE dialog(nullptr, *mServer, [this](const QString &t) { mStatus.append(t); });
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("SLESUCHE"));
    QTest::keyClicks(edit, QStringLiteral("M"));
    EXPECT_EQ(surname(), QStringLiteral("Maier"));
    // A hit is reported as a single dot, which also replaces an earlier "not found" text.
    EXPECT_EQ(mStatus.last(), QStringLiteral("."));
    type(edit, QStringLiteral("ü"));
    EXPECT_EQ(mServer->FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed(), QStringLiteral("Anna"));
    QTest::keyClicks(edit, QStringLiteral("q"));
    EXPECT_EQ(mStatus.last(), QStringLiteral("Schüler nicht gefunden!"));
    EXPECT_FALSE(dialog.GEFUNDEN());
    // A miss does not move the record: "Müq" leaves the server on the last hit, the one for "Mü".
    EXPECT_EQ(surname(), QStringLiteral("Müller"));
    // Deleting is a user change too, so "Mü" is sought again and found.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(dialog.GEFUNDEN());
    EXPECT_EQ(mStatus.last(), QStringLiteral("."));
    EXPECT_EQ(mServer->ORDERNAME().toUpper(), QStringLiteral("ALPHA"));
}

// The whole command, typed and closed by Enter, Escape or the close box.
TEST_F(DlgSuche, CommandEndsOnTheHitOrGoesBack)
{
    // What counts is whether the last text was a hit, not how the dialog was closed. "Ab" with
    // Escape stays on Abel, while "Abx" with Enter goes back to Maier, although "A" and "Ab" had
    // already moved the server.
    const struct {
        const char *typed;
        const char *how;
        bool found;
        const char *surname;
    } cases[] = {
        {"Ab", "enter", true, "Abel"},
        {"Abx", "enter", false, "Maier"},
        {"Ab", "escape", true, "Abel"},
        {"", "close", false, "Maier"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(mServer->GOTO(3));
        // The command blocks in its modal dialog, so the keys are queued beforehand and run inside
        // the dialog's own event loop. The reference to c stays valid because the command ends
        // within the same pass of the loop.
        QTimer::singleShot(0, [&c] {
            auto *dialog = qobject_cast<DLGSUCHE *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("SLESUCHE"));
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            const QString how = QString::fromLatin1(c.how);
            if (how == QLatin1String("enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        EXPECT_EQ(searchCandidate(nullptr, *mServer, {}), c.found) << c.typed;
        EXPECT_EQ(surname(), QString::fromUtf8(c.surname)) << c.typed;
    }
}

// Texts as users type them: each is typed into a fresh dialog on Maier.
TEST_F(DlgSuche, TypedTextsAsTheyAreSought)
{
    // Six letters and 24 blanks fill the 30 characters of the surname, so the next letter is
    // compared with the first name: "Z" finds Zoe, "X" nobody.
    const QString thirty = QStringLiteral("Müller").leftJustified(30, QLatin1Char(' '));
    const struct {
        QString typed;
        bool found;
        const char *surname;
        const char *firstName;
    } cases[] = {
        {QStringLiteral("m"), false, "Maier", "Karl"},        // case as typed
        {QStringLiteral("Mü"), true, "Müller", "Anna"},       // namesakes in first-name order
        {thirty + QStringLiteral("Z"), true, "Müller", "Zoe"},  // blanks to the 30th character, then a first name
        {thirty + QStringLiteral("X"), false, "Maier", "Karl"},
        {QStringLiteral("Ö"), false, "Maier", "Karl"},
        {QString(41, QLatin1Char('M')), false, "Maier", "Karl"},
        {QStringLiteral("Abel "), true, "Abel", "Ben"},     // not trimmed: the blank after the surname matches
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(mServer->GOTO(3));
        // Emptied for each text, so that the first entry below is the report on the last key.
        mStatus.clear();
        DLGSUCHE dialog(nullptr, *mServer, [this](const QString &t) { mStatus.append(t); });
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("SLESUCHE"));
        // setText() does not emit textEdited, so for "Mü" the "M" is only put in place and the
        // typed "ü" triggers one seek for the whole text.
        edit->setText(c.typed.left(c.typed.size() - 1));  // set without a seek
        type(edit, c.typed.right(1));                      // the last key is the user's change
        EXPECT_EQ(dialog.GEFUNDEN(), c.found);
        EXPECT_EQ(mStatus.value(0), c.found ? QStringLiteral(".") : QStringLiteral("Schüler nicht gefunden!"));
        EXPECT_EQ(surname(), QString::fromUtf8(c.surname));
        EXPECT_EQ(mServer->FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed(), QString::fromUtf8(c.firstName));
        EXPECT_EQ(mServer->ORDERNAME().toUpper(), QStringLiteral("ALPHA"));
    }
}

} // namespace
