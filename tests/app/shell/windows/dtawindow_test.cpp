/*
 * Triggers data-window menu items by their numeric ids and checks where each event ends up: in a
 * method registered on the window, with the owner given to its constructor, or in a window class
 * registered by name. A RecordingUserInterface is set up first in the window tests so that
 * messages can be inspected afterwards. One test places the window in a shell's MDI area and
 * follows the menu bar as it changes to the window's menus and back. The remaining tests call the
 * style, tab and font helpers directly on bare widgets.
 */
#include "ui/dtawindow.h"
#include "ui/guiadditions.h"
#include "app/windows/menshell.h"
#include "ui/windowclasses.h"
#include "app/windows/winshell.h"
#include "recordinguserinterface.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class Owner : public CommandTarget {
public:
    bool handleCommand(const QString &eventName) override
    {
        // Recorded before the answer is decided, so a refused event such as DATENSATZSUCHEN still
        // shows up in received.
        received << eventName;
        return eventName == QStringLiteral("HELPINDEX");
    }
    QStringList received;
};

QStringList barTitles(QMenuBar *bar)
{
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

} // namespace

TEST(DtaWindow, MovesGoToTheWindowHelpToTheOwnerSearchWithoutMethodDoesNothing)
{
    RecordingUserInterface ui;
    Owner owner;
    DTAWINDOW window(&owner, DataMenu::MENDATA);
    QStringList ran;
    for (const char *move : {"GOTOP", "SKIPPREVIOUS", "SKIPNEXT", "GOBOTTOM"})
        window.registerMethod(QString::fromLatin1(move), [&ran, move] { ran << QString::fromLatin1(move); });
    // The ids stand in the same order as the names above, so the order of ran proves the mapping:
    // 26687 gives GOTOP, 26690 gives GOBOTTOM.
    for (int id : {26687, 26688, 26689, 26690})
        window.menu()->action(id)->trigger();
    EXPECT_EQ(ran, (QStringList{"GOTOP", "SKIPPREVIOUS", "SKIPNEXT", "GOBOTTOM"}));
    // An event with a registered method must stop at the window; otherwise the owner would have
    // recorded it.
    EXPECT_TRUE(owner.received.isEmpty());

    window.menu()->action(26692)->trigger();  // no search method anywhere
    window.menu()->action(26694)->trigger();  // help contents of the shell
    EXPECT_EQ(owner.received, (QStringList{"DATENSATZSUCHEN", "HELPINDEX"}));
    // The owner returned false for DATENSATZSUCHEN, yet no message is expected: an unhandled
    // search stays silent.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(DtaWindow, HotlineOpensTheWindowClassWithTheDataWindowAsOwner)
{
    RecordingUserInterface ui;
    Owner owner;
    DTAWINDOW window(&owner, DataMenu::MENDATA2);
    QWidget *opened = nullptr;
    QWidget *givenOwner = nullptr;
    // The factory refers to locals of this test, so it must not remain registered; the empty
    // function passed at the end is there for that.
    registerWindowClass(QStringLiteral("HOTLINE"), [&](QWidget *ownerWindow) -> QWidget * {
        givenOwner = ownerWindow;
        opened = new QDialog(ownerWindow);
        return opened;
    });
    window.menu()->action(12728)->trigger();
    EXPECT_EQ(givenOwner, &window);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    registerWindowClass(QStringLiteral("HOTLINE"), {});
}

TEST(DtaWindow, AboutIsNoLongerAPendingFunction)
{
    // The about dialog is the shell's (the maintenance commands install it);
    // a data window on its own no longer calls it "not yet available".
    RecordingUserInterface ui;
    DTAWINDOW window(nullptr, DataMenu::MENDATA2);
    window.menu()->action(12727)->trigger();
    // With no messages the loop body does not run and the test passes. Only this wording is ruled
    // out, not messages in general.
    for (const auto &message : ui.messages)
        EXPECT_FALSE(message.text.contains(QStringLiteral("noch nicht verfügbar"))) << message.text.toStdString();
}

TEST(DtaWindow, KeysWorkWhileTheWindowIsActiveInTheShell)
{
    RecordingUserInterface ui;
    WINSHELL shell{QString()};
    // Allocated on the heap because the subwindow made by addSubWindow takes ownership of it.
    auto *window = new DTAWINDOW(&shell, DataMenu::MENDATA);
    QStringList ran;
    window->registerMethod(QStringLiteral("SKIPNEXT"), [&ran] { ran << "SKIPNEXT"; });
    shell.show();
    QMdiSubWindow *sub = shell.mdiArea()->addSubWindow(window);
    sub->show();
    shell.mdiArea()->setActiveSubWindow(sub);
    QApplication::setActiveWindow(&shell);
    // Shortcuts need an active window, so the key is sent only once activation is confirmed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    EXPECT_EQ(barTitles(shell.menuBar()), (QStringList{"&Bearbeiten", "&Hilfe"}));
    QTest::keyClick(window, Qt::Key_F7);
    EXPECT_EQ(ran, QStringList{"SKIPNEXT"});

    window->SETNONRESIZE();
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes pin the window; without the maximize button alone its border
    // could still be dragged.
    EXPECT_EQ(sub->minimumSize(), sub->maximumSize());

    sub->close();
    // Deleting sub also destroys the DTAWINDOW inside it, so neither pointer may be used after
    // this line.
    delete sub;
    QApplication::processEvents();
    EXPECT_EQ(barTitles(shell.menuBar()), (QStringList{"&Daten", "&Weiteres", "&Hilfe"}));
}

TEST(GuiAdditions, RemoveStyleTakesTheDefaultFrameOff)
{
    QPushButton plain;
    plain.setAutoDefault(false);
    EXPECT_FALSE(HASSTYLE(plain, kDefaultButtonStyle));
    // Removing a style that is not set still counts as success.
    EXPECT_TRUE(REMOVESTYLE(plain, kDefaultButtonStyle));
    QPushButton ok;
    ok.setDefault(true);
    EXPECT_TRUE(HASSTYLE(ok, kDefaultButtonStyle));
    EXPECT_TRUE(REMOVESTYLE(ok, kDefaultButtonStyle));
    EXPECT_FALSE(ok.isDefault());
}

TEST(GuiAdditions, OnlyTheSelectedTabIsHighlighted)
{
    QTabWidget tabs;
    for (const char *name : {"SETUP_PAGE1", "SETUP_PAGE2"}) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        tabs.addTab(page, QString::fromLatin1(name));
    }
    EXPECT_TRUE(SETHIGHLIGHT(tabs, QStringLiteral("SETUP_PAGE1")));
    EXPECT_TRUE(isHighlighted(tabs, QStringLiteral("SETUP_PAGE1")));
    SETHIGHLIGHT(tabs, QStringLiteral("SETUP_PAGE1"), false);
    SETHIGHLIGHT(tabs, QStringLiteral("SETUP_PAGE2"), true);
    EXPECT_FALSE(isHighlighted(tabs, QStringLiteral("SETUP_PAGE1")));
    EXPECT_TRUE(isHighlighted(tabs, QStringLiteral("SETUP_PAGE2")));
    // A name that matches no page yields false.
    EXPECT_FALSE(SETHIGHLIGHT(tabs, QStringLiteral("NICHTDA")));
}

TEST(GuiAdditions, FontNameAndPoints)
{
    const QFont font(QStringLiteral("Arial"), 12);
    EXPECT_EQ(FONTNAME(font), QStringLiteral("Arial"));
    EXPECT_EQ(PUNKTE(font), 12);
    DLGWINDOW dialog;
    // The dialog is never shown, so it has to be modal right after construction.
    EXPECT_TRUE(dialog.isModal());
    EXPECT_GT(GETSCREENX(), 0);
}
