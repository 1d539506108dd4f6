/*
 * Checks WidgetUserInterface, which puts the questions, warnings, status messages and progress of
 * UserInterface on the screen with Qt widgets. Questions and warnings return only once their box
 * is closed, so the answer is prepared with uitest::onNextModal before each call and runs while
 * the box is open. The fixture installs the object as the current interface for the length of one
 * test.
 */
#include "ui/dlgprogress.h"
#include "ui/widgetuserinterface.h"
#include "uitesthelpers.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// The texts keep the ampersand of the Alt letter. They are sorted because the order in which
// findChildren returns buttons need not be the order on the screen.
QStringList buttonTexts(QWidget *box)
{
    QStringList texts;
    for (QPushButton *b : box->findChildren<QPushButton *>())
        texts << b->text();
    texts.sort();
    return texts;
}

// The text must match exactly, ampersand included. Without a match nothing is clicked and the box
// stays open.
void clickButton(QWidget *box, const QString &text)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == text)
            QTest::mouseClick(b, Qt::LeftButton);
}

class WidgetUserInterfaceTest : public ::testing::Test {
protected:
    WidgetUserInterfaceTest() { UserInterface::install(&ui); }
    // The body of the destructor runs before the member ui is destroyed, so the interface is taken
    // out while the object still exists.
    ~WidgetUserInterfaceTest() override { UserInterface::install(nullptr); }
    WidgetUserInterface ui;
};

TEST_F(WidgetUserInterfaceTest, QuestionWithGermanButtons)
{
    QStringList texts;
    QString title;
    uitest::onNextModal([&](QWidget *box) {
        texts = buttonTexts(box);
        title = box->windowTitle();
        clickButton(box, QStringLiteral("&Ja"));
    });
    // Asked through current() to show that the installed object answers; the question with cancel
    // below is called on ui directly.
    EXPECT_EQ(UserInterface::current().question(QStringLiteral("Frage"), QStringLiteral("Weiter?")),
              UserInterface::Answer::Yes);
    EXPECT_EQ(texts, QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_EQ(title, QStringLiteral("Frage"));

    uitest::onNextModal([&](QWidget *box) {
        texts = buttonTexts(box);
        clickButton(box, QStringLiteral("&Abbrechen"));
    });
    EXPECT_EQ(ui.questionWithCancel(QStringLiteral("Frage"), QStringLiteral("Speichern?")),
              UserInterface::Answer::Cancel);
    EXPECT_EQ(texts, QStringList({QStringLiteral("&Abbrechen"), QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
}

// Alt and the underlined letter answer a question from the keyboard,
// whichever button is the default.
TEST_F(WidgetUserInterfaceTest, AltLettersAnswerTheQuestions)
{
    using Answer = UserInterface::Answer;
    const struct {
        const char *name;
        bool withCancel;
        // Differs from the expected answer in every row, so a letter that merely pressed the
        // default button would fail the case.
        Answer defaultAnswer;
        Qt::Key letter;
        Answer expected;
    } cases[] = {
        {"Alt+J against the default Nein", false, Answer::No, Qt::Key_J, Answer::Yes},
        {"Alt+N against the default Ja", false, Answer::Yes, Qt::Key_N, Answer::No},
        {"Alt+J with Abbrechen", true, Answer::Cancel, Qt::Key_J, Answer::Yes},
        {"Alt+N with Abbrechen", true, Answer::Yes, Qt::Key_N, Answer::No},
        {"Alt+A against the default Ja", true, Answer::Yes, Qt::Key_A, Answer::Cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Shows that a box really appeared, as an answer given without one could match by chance.
        bool asked = false;
        uitest::onNextModal([&](QWidget *box) {
            asked = true;
            // The letters are shortcuts of the box's window: it is the
            // active one, as the window system makes a new box.
            QApplication::setActiveWindow(box);
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            // Shortcuts are looked up from the widget that gets the key, so it goes to the focused
            // one, or to the box itself if none has the focus.
            QWidget *inBox = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(inBox, c.letter, Qt::AltModifier);
            // A letter that answers nothing fails the case, not the run.
            QTimer::singleShot(5000, box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
        });
        const Answer answer = c.withCancel
            ? ui.questionWithCancel(QStringLiteral("Abfrage"), QStringLiteral("Speichern?"), c.defaultAnswer)
            : ui.question(QStringLiteral("Abfrage"), QStringLiteral("Weiter?"), c.defaultAnswer);
        EXPECT_TRUE(asked);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST_F(WidgetUserInterfaceTest, MessageBoxesAreCentredOnTheActiveWindow)
{
    QWidget owner;
    owner.resize(400, 300);
    ASSERT_TRUE(uitest::showActive(owner));
    QWidget *parentSeen = nullptr;
    QStringList texts;
    uitest::onNextModal([&](QWidget *box) {
        parentSeen = box->parentWidget();
        texts = buttonTexts(box);
        clickButton(box, QStringLiteral("OK"));
    });
    ui.warning(QStringLiteral("Warnung"), QStringLiteral("Achtung"));
    // Qt centres a dialog over its parent, so checking the parent is enough and no screen
    // positions are needed.
    EXPECT_EQ(parentSeen, &owner);
    EXPECT_EQ(texts, QStringList({QStringLiteral("OK")}));
}

TEST_F(WidgetUserInterfaceTest, StatusMessageGoesToTheActiveMainWindow)
{
    QMainWindow main;
    ASSERT_TRUE(uitest::showActive(main));
    ui.statusMessage(QStringLiteral("Bitte eine Zahl eingeben."));
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Bitte eine Zahl eingeben."));
}

TEST_F(WidgetUserInterfaceTest, ProgressWindow)
{
    ui.progressStart(QStringLiteral("Datensicherung"), QStringLiteral("Dateien werden kopiert"), true);
    ASSERT_NE(ui.progressWindow(), nullptr);
    EXPECT_EQ(ui.progressWindow()->windowTitle(), QStringLiteral("Datensicherung"));
    EXPECT_TRUE(ui.progressUpdate(40, QStringLiteral("QVPW_HS.DBF")));
    EXPECT_EQ(ui.progressWindow()->percentText(), QStringLiteral("40 %"));
    EXPECT_EQ(ui.progressWindow()->messageText(), QStringLiteral("QVPW_HS.DBF"));
    ui.progressWindow()->PSHCANCEL();
    // Cancelling does not close the window: it makes the next update return false, which tells the
    // working code to stop. The window goes only with progressFinish.
    EXPECT_FALSE(ui.progressUpdate(50));
    ui.progressFinish();
    EXPECT_EQ(ui.progressWindow(), nullptr);
    EXPECT_TRUE(ui.progressUpdate(60));  // no window: nothing to cancel
}

}  // namespace

namespace {

TEST(WidgetUserInterfaceInstall, BecomesTheCurrentInterface)
{
    installWidgetUserInterface();
    // The cast gives null if the current interface is of another type.
    EXPECT_NE(dynamic_cast<WidgetUserInterface *>(&UserInterface::current()), nullptr);
    // Takes the interface out again, so later tests do not start with it.
    UserInterface::install(nullptr);
}

}  // namespace
