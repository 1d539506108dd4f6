/*
 * Builds the shell's menu and toolbar on a plain main window and compares them with the
 * shellMenuEntries() table and with fixed positions and captions. A test has to call build()
 * first, since the fixture has no menu until then. Triggering an action makes MENSHELL emit
 * commandChosen, which dispatched() or a QSignalSpy collects, so no command handlers are needed.
 * The command line given to build() decides whether the report designer item exists.
 */
#include "app/shellmenu.h"
#include "app/windows/menshell.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class ShellMenuBuilderTest : public ::testing::Test {
protected:
    void build(const QString &commandLine)
    {
        mToolBar = mWindow.addToolBar(QStringLiteral("Werkzeuge"));
        mMenu = std::make_unique<MENSHELL>(mWindow.menuBar(), mToolBar, commandLine);
    }
    QStringList dispatched(QAction *action)
    {
        QStringList names;
        // Connected only while the action is triggered, so the result holds this action's events
        // alone. The disconnect is needed because the lambda refers to the local names.
        auto connection = QObject::connect(mMenu.get(), &MENSHELL::commandChosen,
                                           [&names](const QString &name) { names.append(name); });
        action->trigger();
        QObject::disconnect(connection);
        return names;
    }

    QMainWindow mWindow;
    QToolBar *mToolBar = nullptr;
    // Declared last and so destroyed first, while the menu bar and toolbar it was given still
    // exist in mWindow.
    std::unique_ptr<MENSHELL> mMenu;
};

} // namespace

TEST_F(ShellMenuBuilderTest, EveryItemIsInTheMenuWithKeyStatusTextAndDispatchesItsEvent)
{
    build(QStringLiteral("qvpw_hs /LOCALDEV"));
    int items = 0;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind != MenuEntryKind::Item)
            continue;
        ++items;
        SCOPED_TRACE(entry.id);
        QAction *action = mMenu->action(entry.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), menuItemCaption(entry));
        // A null shortcut in the table means the action must have none, hence the empty sequence.
        // PortableText keeps the parsing independent of the user's language.
        const QKeySequence key = entry.shortcut ? QKeySequence::fromString(QString::fromLatin1(entry.shortcut),
                                                                           QKeySequence::PortableText)
                                                : QKeySequence();
        EXPECT_EQ(action->shortcut(), key);
        EXPECT_EQ(action->statusTip(), entry.description ? QString::fromUtf8(entry.description) : QString());
        // The item sits in its popup.
        QMenu *popup = mMenu->popup(entry.parent);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->actions().contains(action));
        EXPECT_EQ(dispatched(action), QStringList{QString::fromUtf8(entry.eventName)});
    }
    // The fixed count notices a shortened table, which the loop alone would accept because it
    // compares only what the table still contains.
    EXPECT_EQ(items, 42);
}

TEST_F(ShellMenuBuilderTest, WithoutLocaldevNoReportDesignerAndEndeFollowsTheSeparator)
{
    // The switch in lower case does not produce the item, so its spelling is case-sensitive.
    build(QStringLiteral("qvpw_hs /localdev"));
    EXPECT_EQ(mMenu->action(kReportDesignerItem), nullptr);
    const QList<QAction *> daten = mMenu->popup(9188)->actions();
    const qsizetype setup = daten.indexOf(mMenu->action(9212));
    // indexOf() gives -1 for an action that is not in the popup, and setup + 1 would then point at
    // the first entry.
    ASSERT_GE(setup, 0);
    EXPECT_TRUE(daten[setup + 1]->isSeparator());
    EXPECT_EQ(daten[setup + 2], mMenu->action(9215));
}

namespace {
// A Qt message handler is a plain function pointer and cannot capture, so the texts go into a
// global list that the test clears before use.
QStringList gTraces;
void recordTrace(QtMsgType, const QMessageLogContext &, const QString &text)
{
    gTraces.append(text);
}
} // namespace

// The start-up trace names the command line once the menu is built.
TEST_F(ShellMenuBuilderTest, SetUpTracesTheCommandLine)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qv.debug=true"));
    gTraces.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordTrace);
    build(QStringLiteral("qvpw_hs /S:002 /LOCALDEV"));
    // The handler and the filter rules are put back right after build(), before the check, so a
    // failure does not leave later tests tracing into gTraces.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(gTraces.contains(QStringLiteral("QV: CmdLine: qvpw_hs /S:002 /LOCALDEV")))
        << gTraces.join(QLatin1Char('|')).toStdString();
}

TEST_F(ShellMenuBuilderTest, MenuBarAndNestedPopups)
{
    build(QString());
    QStringList bar;
    for (QAction *action : mWindow.menuBar()->actions())
        bar.append(action->text());
    EXPECT_EQ(bar, (QStringList{"&Daten", "&Weiteres", "&Hilfe"}));
    // The positions count separators and submenus too, since actions() lists them along with the
    // items.
    EXPECT_EQ(mMenu->popup(9188)->actions().indexOf(mMenu->action(9201)), 7);
    EXPECT_EQ(mMenu->popup(9216)->actions().indexOf(mMenu->action(9227)), 8);
    EXPECT_EQ(mMenu->popup(9232)->actions().indexOf(mMenu->action(9241)), 8);
}

TEST_F(ShellMenuBuilderTest, ToolbarButtonsRunTheirItemsAndFollowTheirState)
{
    build(QString());
    QStringList tips;
    QList<QAction *> buttons;
    for (QAction *action : mToolBar->actions()) {
        // Separators are left out so that an index counts buttons alone: buttons[9] is the tenth
        // button.
        if (!action->isSeparator()) {
            tips.append(action->toolTip());
            buttons.append(action);
        }
    }
    ASSERT_EQ(buttons.size(), 14);
    EXPECT_EQ(tips.first(), QStringLiteral("Prüfung"));
    EXPECT_EQ(tips.last(), QStringLiteral("Programm beenden"));
    EXPECT_EQ(dispatched(buttons[9]), QStringList{QStringLiteral("PROTOKOLL")});  // "Benutzerinfo"
    EXPECT_FALSE(buttons[0]->icon().isNull());

    // disableFor() and releaseFor() are paired by name. The menu item 9215 and the last button
    // must change together.
    mMenu->enabler().disableFor(QStringLiteral("Notenraster"));
    EXPECT_FALSE(mMenu->action(9215)->isEnabled());
    EXPECT_FALSE(buttons[13]->isEnabled());
    mMenu->enabler().releaseFor(QStringLiteral("Notenraster"));
    EXPECT_TRUE(buttons[13]->isEnabled());
}

TEST_F(ShellMenuBuilderTest, AltPDispatchesTheCandidateWindow)
{
    build(QString());
    mWindow.show();
    QApplication::setActiveWindow(&mWindow);
    // A shortcut fires only in an active window, so activation is awaited before the key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mWindow));
    QSignalSpy spy(mMenu.get(), &MENSHELL::commandChosen);
    QTest::keyClick(&mWindow, Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("HAUPTFENSTER"));
}
