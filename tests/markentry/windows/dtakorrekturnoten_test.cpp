/*
 * Runs the corrector marks window on a temporary candidates file, one subject number per window.
 * Marks are either typed into the grid or put straight into the file before the window opens, and
 * results are read back through a separate server, so the checks see what was really stored.
 * Messages and tones arrive in mUi, calls to the owner window in mOwner. Closing only queues the
 * window's deletion, so each test lets that deletion run before it ends.
 */
#include "candidatefolder.h"
#include "fakeowner.h"
#include "gridtyping.h"

#include "markentry/windows/dtakorrekturnoten.h"
#include "ui/grid/servergridmodel.h"

#include <QPushButton>

using namespace windowtest;

namespace {

class CorrectorWindow : public CandidateFolderTest {
protected:
    DTAKORREKTURNOTEN *open(int subject)
    {
        auto *window = new DTAKORREKTURNOTEN(&mOwner, subject);
        window->show();
        // Handles the pending show and resize events, so the grid has its final size before widths
        // are read.
        QApplication::processEvents();
        return window;
    }
    static void closeWindow(DTAKORREKTURNOTEN *window)
    {
        window->close();
        // close() leaves the deletion to a posted event, which is delivered here. The window
        // pointer must not be used afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FakeOwner mOwner;
};

TEST_F(CorrectorWindow, CaptionsColumnsAndCursor)
{
    const struct {
        int subject;
        const char *caption;
        const char *first;
        const char *second;
    } cases[] = {{1, "Korrekturnoten DEUTSCH", "D1", "D2"},
                 {2, "Korrekturnoten ENGLISCH", "E1", "E2"},
                 {3, "Korrekturnoten MATHEMATIK", "M1", "M2"}};
    for (const auto &c : cases) {
        DTAKORREKTURNOTEN *window = open(c.subject);
        BBROWSER *grid = window->grid();
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));
        // Five candidates less the withdrawn record 4.
        EXPECT_EQ(grid->model()->rowCount(), 4);
        // Header sections count from 0 but CURRENTCOLUMN from 1: section 3 is column 4, the first
        // corrector's mark, where the cursor starts.
        EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QString::fromLatin1(c.first));
        EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), QString::fromLatin1(c.second));
        EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
        // The class column takes what the others leave.
        EXPECT_EQ(grid->GETCOLUMN(QStringLiteral("KLASSE"))->width,
                  std::max(10, grid->DATAAREAWIDTH() - 361));
        closeWindow(window);
        EXPECT_TRUE(mOwner.toolbarVisible);
        // The owner serves all three passes and its counter keeps growing, so only a lower bound
        // can be checked.
        EXPECT_GE(mOwner.enableCalls, 1);
    }
}

TEST_F(CorrectorWindow, AverageFillsTheWrittenMarkOnlyWhereBothCorrectorsMarked)
{
    // Record 1 gets its corrector marks by typing, the others directly.
    put(2, QStringLiteral("D1"), 3.3);
    put(2, QStringLiteral("D2"), 2.8);
    put(3, QStringLiteral("D1"), 4.0); // second corrector missing
    put(4, QStringLiteral("D1"), 1.0); // withdrawn: not listed
    put(4, QStringLiteral("D2"), 1.0);
    DTAKORREKTURNOTEN *window = open(1);
    BBROWSER *grid = window->grid();
    EXPECT_EQ(typeIntoCell(grid, QStringLiteral("2,0")), QString());
    // Enter moved on to the next candidate's first corrector mark.
    EXPECT_EQ(grid->CURRENTROW(), 1);
    EXPECT_EQ(grid->CURRENTCOLUMN(), 4);
    // Back to record 1, whose second corrector mark is in column 5. It is typed with a point where
    // the first had a comma; both forms are accepted.
    grid->setCURRENTROW(0);
    grid->setCURRENTCOLUMN(5);
    EXPECT_EQ(typeIntoCell(grid, QStringLiteral("2.5")), QString());
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("D1")), 2.0);
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("D2")), 2.5);
    // A refused corrector mark gives the tone and keeps the value: the
    // editor goes, the cell under the cursor shows the stored mark again.
    grid->setCURRENTROW(0);
    EXPECT_EQ(typeIntoCell(grid, QStringLiteral("9")), QString());
    // Less 1 turns the cursor's column into the model's. The mark is stored as 2.5 and shown with
    // a comma.
    EXPECT_EQ(grid->model()->index(0, grid->CURRENTCOLUMN() - 1).data().toString(), QStringLiteral("2,5"));
    // Exactly one tone: the two accepted marks gave none.
    EXPECT_EQ(mUi.errorTones, 1);
    EXPECT_EQ(grid->CURRENTROW(), 0);

    // The mean is cut after one decimal, not rounded: (2,0 + 2,5) / 2 = 2,25 gives 2,2 where
    // rounding up would give 2,3, and (3,3 + 2,8) / 2 = 3,05 gives 3,0. With only one corrector
    // mark, as in record 3, the written mark stays as it was.
    window->PSHSCHNITT();
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUS")), 2.2); // 2,25 cut
    EXPECT_DOUBLE_EQ(storedNumber(2, QStringLiteral("DEUS")), 3.0); // 3,05 cut
    EXPECT_DOUBLE_EQ(storedNumber(3, QStringLiteral("DEUS")), 3.0); // unchanged
    EXPECT_DOUBLE_EQ(storedNumber(4, QStringLiteral("DEUS")), 3.0); // not listed
    EXPECT_DOUBLE_EQ(storedNumber(5, QStringLiteral("DEUS")), 3.0); // no corrector marks
    // Nothing else is recalculated here.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("DEUD")), 0.0);
    // last() needs a list that is not empty, so the test stops here if no message came.
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("information"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("Die schriftlichen Durchschnittsnoten im Fach DEUTSCH wurden eingetragen."));
    // The grid shows the new written marks' record again from the top.
    EXPECT_EQ(grid->CURRENTROW(), 0);
    closeWindow(window);
}

TEST_F(CorrectorWindow, PrintButtonPrintsTheSubjectsListWithoutAMessage)
{
    QList<int> printed;
    // Replaces the printing for the whole process, so the click only notes the subject number. The
    // callback refers to the local list and is therefore removed at the end of the test.
    setCorrectorListPrinter([&printed](int subject) { printed.append(subject); });
    DTAKORREKTURNOTEN *window = open(2);
    window->findChild<QPushButton *>(QStringLiteral("PSHDRUCKEN"))->click();
    EXPECT_EQ(printed, QList<int>{2});
    EXPECT_TRUE(mUi.messages.isEmpty());
    closeWindow(window);
    setCorrectorListPrinter({});
}

TEST_F(CorrectorWindow, CloseDoesNotRecalculate)
{
    DTAKORREKTURNOTEN *window = open(3);
    window->PSHCLOSE();
    // PSHCLOSE is called in place of closeWindow, so the queued deletion has to be delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
    // The candidates file is written without MATD, so 0 shows that closing calculated nothing into
    // it.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("MATD")), 0.0);
    EXPECT_TRUE(mOwner.toolbarVisible);
}

} // namespace
