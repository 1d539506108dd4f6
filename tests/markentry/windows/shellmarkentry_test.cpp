/*
 * Drives the mark-entry commands through a real WINSHELL and checks what a user would see: which
 * window opens, who its parent is, and whether toolbar and menu items are available. Each test
 * sends a command with dispatch() or by triggering the menu action, then looks the resulting
 * window up by its title. Commands that ask modally are answered by a zero timer queued before the
 * command runs. Closed windows are finally deleted by sending the deferred deletes by hand, since
 * no outer event loop runs here.
 */
#include "candidatefolder.h"

#include "app/shellmenu.h"
#include "app/windows/menshell.h"
#include "ui/windowclasses.h"
#include "app/windows/winshell.h"
#include "markentry/windows/markentrycommands.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using namespace windowtest;

namespace {

class ShellMarkEntry : public CandidateFolderTest {
protected:
    // The shell is built only after the base class has set up its own part, and the commands are
    // installed before anything is dispatched. Processing the events once lets the shell really
    // appear, which the later isVisible() checks on its toolbar depend on.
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
        // Grids left open, for instance after a failed ASSERT, are closed while the shell still
        // exists, because closing a grid changes the shell's toolbar and menu.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != mShell.get() && window->isVisible())
                window->close();
        }
        // Qt holds deleteLater() requests back until an event loop takes them up. Sending them
        // here destroys the closed windows before their parent, the shell, goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mShell.reset();
        CandidateFolderTest::TearDown();
    }
    // Both visibility and the exact title must match, so a window that is closed but not yet
    // deleted is not found. Returns nullptr if there is none.
    QWidget *openWindow(const QString &title) const
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title)
                return window;
        }
        return nullptr;
    }
    // The id must belong to an item of the shell's menu, because the action found is used
    // directly.
    bool menuItemEnabled(int id) const { return mShell->menu()->action(id)->isEnabled(); }

    std::unique_ptr<WINSHELL> mShell;
};

TEST_F(ShellMarkEntry, CorrectorCommandHidesTheToolbarOnly)
{
    // This corrector grid hides the toolbar but leaves item 9194 enabled, unlike the year-mark
    // grid in the next test, which locks the menu as well.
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
    // Queued before dispatch(), which does not return until the modal dialog is answered. The
    // timer fires inside the dialog's own event loop, when activeModalWidget() is that dialog.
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
    EXPECT_FALSE(menuItemEnabled(9194));
    EXPECT_FALSE(menuItemEnabled(9189));

    // A corrector grid closing meanwhile does not unlock the menu.
    mShell->dispatch(QStringLiteral("KORREKTURNOTEN1"));
    QWidget *corrector = openWindow(QStringLiteral("Korrekturnoten DEUTSCH"));
    ASSERT_NE(corrector, nullptr);
    // The toolbar is not checked at this point, only the menu lock, which must last as long as the
    // year-mark grid is open.
    corrector->close();
    EXPECT_FALSE(menuItemEnabled(9194));

    grid->close();
    EXPECT_TRUE(mShell->toolBar()->isVisible());
    EXPECT_TRUE(menuItemEnabled(9194));
    EXPECT_TRUE(menuItemEnabled(9189));
    // The close recalculated the listed candidates.
    EXPECT_DOUBLE_EQ(storedNumber(1, QStringLiteral("MATD")), 2.5);
}

// The mark-entry commands of the shell's menu, each with what it must do,
// written down here and not taken from the menu table: the two subject
// choices ask modally (cancelled here: no grid opens), the others open their
// window over the shell.
TEST_F(ShellMarkEntry, MenuItemsDoWhatTheirExpectationSays)
{
    const struct {
        int menuId;
        const char *modalCaption; // the dialog it asks with, or nullptr
        const char *window;       // the window it opens, or nullptr
    } cases[] = {{9194, "Fachwahl", nullptr},
                 {9195, "Fachwahl", nullptr},
                 {9197, nullptr, "Korrekturnoten DEUTSCH"},
                 {9198, nullptr, "Korrekturnoten ENGLISCH"},
                 {9199, nullptr, "Korrekturnoten MATHEMATIK"},
                 {9192, nullptr, "Eingabe Teilnahme mündl. Prüfung"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menuId);
        QString asked;
        // The callback writes to the local variable by reference, so it must have run before the
        // row ends. With a dialog it fires in the dialog's loop; without one, the processEvents()
        // after the trigger runs it and the caption stays empty.
        QTimer::singleShot(0, [&asked] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                asked = dialog->windowTitle();
                dialog->findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->click();
            }
        });
        QAction *item = mShell->menu()->action(c.menuId);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        // A row without a dialog expects an empty string, which also equals the untouched null
        // QString.
        EXPECT_EQ(asked, c.modalCaption ? QString::fromUtf8(c.modalCaption) : QString());
        if (c.window) {
            QWidget *window = openWindow(QString::fromUtf8(c.window));
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->parentWidget(), mShell.get());
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(mShell->otherWindowsOpen());
        EXPECT_TRUE(mShell->toolBar()->isVisible());
        EXPECT_TRUE(mUi.messages.isEmpty());
    }
}

// The help menu of the grids works as in every data window: "Inhalt" and
// "Über" reach the shell's methods, "Hotline" opens the hotline window with
// the grid as its owner; nothing says "not available".
TEST_F(ShellMarkEntry, GridHelpMenuReachesTheShellAndTheHotline)
{
    // Recorders take the place of the shell's help methods, so the test sees which ones ran and in
    // what order.
    QStringList shellRan;
    mShell->registerMethod(QStringLiteral("HELPINDEX"), [&shellRan] { shellRan << "HELPINDEX"; });
    mShell->registerMethod(QStringLiteral("HELPABOUTDIALOG"), [&shellRan] { shellRan << "HELPABOUTDIALOG"; });
    QList<QWidget *> hotlineOwners;
    // The factory notes the owner it is given and returns a real dialog, which can then be found
    // by title and closed like any other window.
    registerWindowClass(QStringLiteral("HOTLINE"), [&hotlineOwners](QWidget *owner) -> QWidget * {
        hotlineOwners << owner;
        auto *dialog = new QDialog(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("Hotline"));
        return dialog;
    });
    const struct {
        const char *command;
        const char *window;
    } grids[] = {{"KORREKTURNOTEN2", "Korrekturnoten ENGLISCH"},
                 {"PRUEFUNGSCHNELLEINGABE", "Eingabe Teilnahme mündl. Prüfung"}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.command);
        shellRan.clear();
        hotlineOwners.clear();
        mShell->dispatch(QString::fromLatin1(g.command));
        auto *grid = qobject_cast<QMainWindow *>(openWindow(QString::fromUtf8(g.window)));
        ASSERT_NE(grid, nullptr);
        QMenu *help = nullptr;
        // Menu texts carry an ampersand for the keyboard shortcut; it is removed before comparing.
        for (QAction *top : grid->menuBar()->actions())
            if (top->menu() && top->text().remove(QLatin1Char('&')) == QStringLiteral("Hilfe"))
                help = top->menu();
        ASSERT_NE(help, nullptr);
        // Items are triggered in menu order, so the list compared below also fixes that HELPINDEX
        // comes before HELPABOUTDIALOG.
        for (QAction *item : help->actions())
            if (!item->isSeparator())
                item->trigger();
        QApplication::processEvents();
        EXPECT_EQ(shellRan, (QStringList{"HELPINDEX", "HELPABOUTDIALOG"}));
        // Exactly one owner must be recorded; the ASSERT also keeps first() from being called on
        // an empty list.
        ASSERT_EQ(hotlineOwners.size(), 1);
        EXPECT_EQ(hotlineOwners.first(), grid);
        QWidget *hotline = openWindow(QStringLiteral("Hotline"));
        ASSERT_NE(hotline, nullptr);
        // The hotline dialog is a child of the grid, so it is closed first.
        hotline->close();
        grid->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(mUi.messages.isEmpty());
    }
    // The recorder refers to the local hotlineOwners, so it is replaced before that list goes out
    // of scope.
    registerWindowClass(QStringLiteral("HOTLINE"), [](QWidget *) -> QWidget * { return nullptr; });
}

} // namespace
