/*
 * Drives the mark entry commands through a real shell window and watches its toolbar and menu. The
 * fixture installs the commands on a WINSHELL, tests dispatch them by name and find the opened
 * grid by its window title. Closing a grid must undo what opening it did to the shell, so the
 * checks come in pairs around close().
 */
#include "candidatefolder.h"

#include "app/shellmenu.h"
#include "app/windows/shellmenubuilder.h"
#include "app/windows/winshell.h"
#include "domain/windows/markentrycommands.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using namespace windowtest;

namespace {

class ShellMarkEntry : public CandidateFolderTest {
protected:
    void SetUp() override
    {
        CandidateFolderTest::SetUp();
        mShell = std::make_unique<WINSHELL>(QString());
        installMarkEntryCommands(*mShell);
        mShell->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Grids a failed test left open are closed while the shell, their parent, still exists.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != mShell.get() && window->isVisible())
                window->close();
        }
        // No event loop runs here, so pending deferred deletions are delivered by hand before the
        // shell goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mShell.reset();
        CandidateFolderTest::TearDown();
    }
    QWidget *openWindow(const QString &title) const
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title)
                return window;
        }
        return nullptr;
    }
    bool menuItemEnabled(int id) const { return mShell->menu()->action(id)->isEnabled(); }

    std::unique_ptr<WINSHELL> mShell;
};

TEST_F(ShellMarkEntry, CorrectorCommandHidesTheToolbarOnly)
{
    mShell->dispatch(QStringLiteral("KORREKTURNOTEN3"));
    QWidget *window = openWindow(QStringLiteral("Korrekturnoten MATHEMATIK"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), mShell.get());
    EXPECT_FALSE(mShell->toolBar()->isVisible());
    EXPECT_TRUE(menuItemEnabled(9194));
    window->close();
    EXPECT_TRUE(mShell->toolBar()->isVisible());
}

TEST_F(ShellMarkEntry, YearMarksLockTheMenuUntilTheGridCloses)
{
    // Armed before dispatch because the subject dialog is modal: dispatch returns only once it is
    // closed, so the choice has to be made from inside its event loop.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QListWidget *>(QStringLiteral("LSTFACH"))->setCurrentRow(4); // Mathematik
        dialog->findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    mShell->dispatch(QStringLiteral("FACHJAHR"));
    QWidget *grid = openWindow(QStringLiteral("Jahresleistung: Mathematik (4)"));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(mShell->toolBar()->isVisible());
    // Unlike a corrector grid, which leaves 9194 enabled, the year grid disables menu items as
    // well.
    EXPECT_FALSE(menuItemEnabled(9194));
    EXPECT_FALSE(menuItemEnabled(9189));

    // A corrector grid closing meanwhile does not unlock the menu.
    mShell->dispatch(QStringLiteral("KORREKTURNOTEN1"));
    QWidget *corrector = openWindow(QStringLiteral("Korrekturnoten DEUTSCH"));
    ASSERT_NE(corrector, nullptr);
    corrector->close();
    EXPECT_FALSE(menuItemEnabled(9194));

    grid->close();
    EXPECT_TRUE(mShell->toolBar()->isVisible());
    EXPECT_TRUE(menuItemEnabled(9194));
    EXPECT_TRUE(menuItemEnabled(9189));
    // The close recalculated the listed candidates.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("MATD")), 2.5);
}

} // namespace
