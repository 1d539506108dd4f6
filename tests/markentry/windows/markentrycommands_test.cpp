/*
 * Runs the commands that lead to the mark-entry windows, from the subject dialog to the finished
 * window, and checks caption, rows, columns and what the owner was told. The dialogs are modal and
 * block the command, so their answers have to be queued with answerDialogs() before the command is
 * called. A cancelled or refused command returns nullptr and must leave the owner's toolbar
 * visible.
 */
#include "candidatefolder.h"
#include "fakeowner.h"

#include "candidate/windows/dlgfach.h"
#include "candidate/windows/dlgsm.h"
#include "markentry/windows/dtakorrekturnoten.h"
#include "markentry/windows/dtanoteneingabe.h"
#include "markentry/windows/dtapruefungschnelleingabe.h"
#include "markentry/windows/markentrycommands.h"
#include "ui/grid/bbrowser.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace windowtest;

namespace {

class MarkEntryCommands : public CandidateFolderTest {
protected:
    FakeOwner mOwner;
};

// Answers the next modal dialogs: each step runs when a modal dialog is open.
void answerDialogs(QList<std::function<void(QWidget *)>> steps)
{
    if (steps.isEmpty())
        return;
    QTimer::singleShot(0, [steps]() mutable {
        QWidget *dialog = QApplication::activeModalWidget();
        // The dialog is not open yet, or the last one has just closed, so the same steps are
        // queued again for the next turn of the event loop.
        if (!dialog) {
            answerDialogs(steps);
            return;
        }
        // Taken off the list before it runs, so that each step answers one dialog only.
        auto step = steps.takeFirst();
        step(dialog);
        answerDialogs(steps);
    });
}

// Picks a row of the subject list, counted from 0, and confirms it. Fits only the dialog that has
// LSTFACH and PSHOK, since the widgets found are used unchecked.
std::function<void(QWidget *)> chooseSubject(int row)
{
    return [row](QWidget *dialog) {
        dialog->findChild<QListWidget *>(QStringLiteral("LSTFACH"))->setCurrentRow(row);
        dialog->findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    };
}

std::function<void(QWidget *)> clickButton(const char *name)
{
    // Keeps the pointer and does not copy the name, so it has to stay valid until the dialog
    // opens, as a string literal does.
    return [name](QWidget *dialog) { dialog->findChild<QPushButton *>(QString::fromLatin1(name))->click(); };
}

TEST_F(MarkEntryCommands, YearMarksCaptionCountsTheListedCandidates)
{
    answerDialogs({chooseSubject(2)}); // Deutsch
    DTANOTENEINGABE *window = FACHJAHR(mOwner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Jahresleistung: Deutsch (4)"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 4);
    EXPECT_FALSE(mOwner.toolbarVisible);
    EXPECT_EQ(mOwner.holders.size(), 1);
    window->PSHCLOSE();
    // Checked without sending the deferred deletes: the owner gets its toolbar and menu back
    // during the closing itself, not when the window is deleted.
    EXPECT_TRUE(mOwner.toolbarVisible);
    EXPECT_TRUE(mOwner.holders.isEmpty());
}

TEST_F(MarkEntryCommands, CancelledChoiceOpensNothing)
{
    answerDialogs({clickButton("PSHCANCEL")});
    EXPECT_EQ(FACHJAHR(mOwner), nullptr);
    EXPECT_TRUE(mOwner.toolbarVisible);
    EXPECT_TRUE(mOwner.holders.isEmpty());

    // The written/oral question closed without an answer.
    answerDialogs({chooseSubject(1), [](QWidget *dialog) { dialog->close(); }});
    // The subject was chosen, yet closing the second dialog must count as a cancel and not as
    // written or oral.
    EXPECT_EQ(FACHPRUEF(mOwner), nullptr);
    EXPECT_TRUE(mOwner.toolbarVisible);
}

TEST_F(MarkEntryCommands, ExamMarksOralEnglish)
{
    // Only record 2 is marked for the oral exam, hence the single row expected below.
    put(2, QStringLiteral("PENGM2"), true);
    answerDialogs({chooseSubject(1), clickButton("PSHMUEND")});
    DTANOTENEINGABE *window = FACHPRUEF(mOwner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Englisch (mündlich)"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);
    EXPECT_EQ(window->grid()->GETOPENCOLUMN(QStringLiteral("ENGM")), 4);
    window->close();
}

TEST_F(MarkEntryCommands, CommunicationExamNeedsNoQuestion)
{
    // One step is enough here: if the written/oral question came up, nobody would answer it and
    // the command would not return.
    answerDialogs({chooseSubject(3)});
    DTANOTENEINGABE *window = FACHPRUEF(mOwner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Kommunikationsprüfung"));
    EXPECT_EQ(window->grid()->GETOPENCOLUMN(QStringLiteral("DEZ_ENGL")), 4);
    window->close();
}

TEST_F(MarkEntryCommands, CorrectorGridLeavesTheMenuAlone)
{
    DTAKORREKTURNOTEN *window = KORREKTURNOTEN(mOwner, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korrekturnoten ENGLISCH"));
    EXPECT_FALSE(mOwner.toolbarVisible);
    // This window hides the toolbar like the others but never registers a menu holder with the
    // owner.
    EXPECT_TRUE(mOwner.holders.isEmpty());
    window->close();
    EXPECT_TRUE(mOwner.toolbarVisible);
}

TEST_F(MarkEntryCommands, QuickEntryRefusesAnEmptyFile)
{
    DTAPRUEFUNGSCHNELLEINGABE *window = PRUEFUNGSCHNELLEINGABE(mOwner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Eingabe Teilnahme mündl. Prüfung"));
    EXPECT_TRUE(globalFlag(QStringLiteral("LFOCUS")));
    window->PSHCLOSE();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    {
        // The block marks every record as deleted and closes its server before the command opens
        // the file again.
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.DELETE(QStringLiteral(".T.")));
        server.CLOSE();
    }
    // The refusal comes before any window exists, and the message is the only thing the user sees
    // of it.
    EXPECT_EQ(PRUEFUNGSCHNELLEINGABE(mOwner), nullptr);
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("Es sind noch keine Schülerdaten vorhanden!\nBitte zuerst einlesen!"));
    EXPECT_TRUE(mOwner.toolbarVisible);
    // The refusal leaves the mark checks on.
    EXPECT_TRUE(globalFlag(QStringLiteral("LFOCUS")));
}

} // namespace
