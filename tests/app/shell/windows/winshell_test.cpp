#include "app/commanddispatch.h"
#include "app/globalstore.h"
#include "app/shellexit.h"
#include "app/shellmenu.h"
#include "app/windows/shellmenubuilder.h"
#include "app/windows/helpcommands.h"
#include "app/windows/shellcommands.h"
#include "app/windows/winshell.h"
#include "app/windows/windowclasses.h"
#include "settings/userlog.h"
#include "recordinguserinterface.h"
#include "settings/inifile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include "settings/windows/dlgpwneu.h"
#include <gtest/gtest.h>

namespace {

class RecordingExit : public ShellExitSteps {
public:
    void LOGAUS() override { steps << "LOGAUS"; }
    void ABMELDUNG() override { steps << "ABMELDUNG"; }
    void KILLIMPORTDATEIEN() override { steps << "KILLIMPORTDATEIEN"; }
    void SCHREIBEVERSION() override { steps << "SCHREIBEVERSION"; }
    void closePrintJob() override { steps << "closePrintJob"; }
    QStringList steps;
};

class Owner : public CommandTarget {
public:
    bool handleCommand(const QString &eventName) override
    {
        received << eventName;
        return eventName == QStringLiteral("OWNERCMD");
    }
    QStringList received;
};

class WinShellTest : public ::testing::Test {
protected:
    WinShellTest() { mShell.setExitSteps(&mExit); }
    RecordingUserInterface mUi;
    RecordingExit mExit;
    WINSHELL mShell{QString()};
};

} // namespace

TEST_F(WinShellTest, HasMenuToolbarClockAndStartBackground)
{
    EXPECT_FALSE(mShell.windowTitle().isEmpty());
    EXPECT_NE(mShell.menu()->action(9189), nullptr);
    EXPECT_FALSE(mShell.toolBar()->actions().isEmpty());
    ASSERT_NE(mShell.painter(), nullptr);
    EXPECT_EQ(mShell.painter()->MODE, PaintMode::Tiled);
    ASSERT_EQ(mShell.painter()->ATEXTS.size(), 2);
    EXPECT_EQ(mShell.painter()->ATEXTS[0].CTEXT, QStringLiteral("HS-Abschlussprüfung"));
    EXPECT_FALSE(mShell.windowIcon().isNull());
}

TEST_F(WinShellTest, DispatchPrefersOwnMethodThenOwnerThenWindowClass)
{
    Owner owner;
    mShell.setOwner(&owner);
    QStringList ran;
    mShell.registerMethod(QStringLiteral("EIGEN"), [&ran] { ran << "shell"; });
    registerWindowClass(QStringLiteral("FENSTERKLASSE"), [&ran](QWidget *owner) -> QWidget * {
        ran << "window";
        auto *dialog = new QDialog(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    mShell.dispatch(QStringLiteral("EIGEN"));
    mShell.dispatch(QStringLiteral("OWNERCMD"));
    mShell.dispatch(QStringLiteral("FENSTERKLASSE"));
    EXPECT_EQ(ran, (QStringList{"shell", "window"}));
    EXPECT_EQ(owner.received, (QStringList{"OWNERCMD", "FENSTERKLASSE"}));
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_TRUE(mShell.otherWindowsOpen());
}

// Commands whose installers live above the shell's library: the mark entry
// grids, the data check, the candidate window, the master data and the
// maintenance services.
const QStringList kInstalledAboveTheShell = {"FACHJAHR", "FACHPRUEF", "KORREKTURNOTEN1", "KORREKTURNOTEN2",
                                             "KORREKTURNOTEN3", "PRUEFUNGSCHNELLEINGABE", "FILECHECKMENU",
                                             "HAUPTFENSTER", "EDITSTAMMDATEN", "EDITSTAMMDATENL", "DEMODATEI",
                                             "FREIERZUGRIFF", "EINSTELLUNG", "BENUTZERZAHL",
                                             "BACKUP", "RESTORE", "REORGANISATION", "INETUPDATE",
                                             "HOTLINEDIREKT", "INTERNETHOTLINE", "QVINTERNET", "PRUEFORDNUNG",
                                             "NVORDNUNG", "HELPABOUTDIALOG", "SYSTEMINFO", "GETQVFEEDS", "SHOWPATCHES"};

TEST_F(WinShellTest, EveryMenuCommandIsHandledOrSaysItIsNotYetAvailable)
{
    QTemporaryDir folder;
    UserLog log(folder.path());
    installSettingsCommands(mShell, [&folder] { return PasswordStore(folder.path()); }, [&log] { return &log; });
    installClassCommands(mShell);
    installHelpCommands(mShell);
    setUrlOpener([](const QUrl &) { return true; });  // no browser in tests
    mUi.answers = {UserInterface::Answer::No, UserInterface::Answer::No};  // keep the user log, no id correction
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind != MenuEntryKind::Item)
            continue;
        const QString name = QString::fromUtf8(entry.eventName);
        if (name == QStringLiteral("ENDE") || name == QStringLiteral("OPENREPORT") ||
            name == QStringLiteral("NEUPASSWORT") || name == QStringLiteral("KILLKLASSE"))
            continue;  // the end and the modal dialogs have tests of their own
        if (kInstalledAboveTheShell.contains(name))
            continue;  // installed at start-up by the layers above the shell, tested there
        const int before = mUi.messages.size();
        mShell.menu()->action(entry.id)->trigger();
        const bool handledQuietly = mUi.messages.size() == before || mUi.messages.last().kind != "information";
        EXPECT_TRUE(handledQuietly || isPendingCommand(name)) << name.toStdString();
        if (!handledQuietly) {
            EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));
            EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("noch nicht verfügbar")));
        }
    }
    setUrlOpener({});
    EXPECT_EQ(notYetAvailableText(QStringLiteral("BACKUP")),
              QStringLiteral("Die Funktion \"Schreiben\" ist in dieser Programmversion noch nicht verfügbar."));
}

TEST_F(WinShellTest, CloseQueryNoKeepsRunningAndWritesNothing)
{
    mShell.show();
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_FALSE(mShell.close());
    EXPECT_TRUE(mShell.isVisible());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("QV-Prüf-HS"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Programm wirklich beenden?"));
    EXPECT_TRUE(mExit.steps.isEmpty());
    EXPECT_TRUE(mShell.toolBar()->isVisible());
}

TEST_F(WinShellTest, CloseQueryYesRunsTheExitStepsInOrder)
{
    mShell.show();
    mUi.answers = {UserInterface::Answer::Yes};
    mShell.menu()->action(9215)->trigger();  // "Programm beenden"
    EXPECT_FALSE(mShell.isVisible());
    EXPECT_EQ(mExit.steps,
              (QStringList{"LOGAUS", "ABMELDUNG", "KILLIMPORTDATEIEN", "SCHREIBEVERSION", "closePrintJob"}));
}

TEST_F(WinShellTest, CloseQueryRefusesWhileAWindowIsOpen)
{
    mShell.show();
    auto *form = new QWidget;
    form->setWindowTitle(QStringLiteral("Kandidaten"));
    QMdiSubWindow *child = mShell.mdiArea()->addSubWindow(form);
    child->show();
    EXPECT_FALSE(mShell.close());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
    // The message names the window that is in the way.
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Bitte zuerst das Fenster schließen.\n\nGeöffnet: Kandidaten"));
    EXPECT_FALSE(mShell.toolBar()->isVisible());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(mExit.steps.isEmpty());
}

// A grid window is a window of its own, owned by the shell: it is named too.
TEST_F(WinShellTest, CloseQueryNamesAnOwnedWindow)
{
    mShell.show();
    auto *grid = new QMainWindow(&mShell, Qt::Window);
    grid->setAttribute(Qt::WA_DeleteOnClose);
    grid->setWindowTitle(QStringLiteral("Deutsch (schriftlich)"));
    grid->show();
    EXPECT_FALSE(mShell.close());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text,
              QStringLiteral("Bitte zuerst das Fenster schließen.\n\nGeöffnet: Deutsch (schriftlich)"));
    grid->close();
}

// A click on the shell while a grid window holds the menu: the grid window
// comes to the front and has the keyboard again; without a hold the shell
// keeps it.
TEST_F(WinShellTest, ShellClickBringsTheHoldingGridWindowBack)
{
    mShell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mShell));
    auto *grid = new QMainWindow(&mShell, Qt::Window);
    grid->setAttribute(Qt::WA_DeleteOnClose);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    mShell.holdMenu(QStringLiteral("grid"));
    grid->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == grid; }));
    mShell.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == grid; }));

    mShell.releaseMenu(QStringLiteral("grid"));
    mShell.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mShell; }));
    grid->close();
}

struct ThemeCase {
    int setting;
    unsigned mode;
    bool hasPicture;
};

class WinShellTheme : public WinShellTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(WinShellTheme, PaintsTheThemeWithTitleAndNoticeLine)
{
    mShell.SHELL_ANZEIGE(GetParam().setting);
    WINPAINT *painter = mShell.painter();
    EXPECT_EQ(painter->MODE, GetParam().mode);
    EXPECT_EQ(!painter->HBITMAP.isNull(), GetParam().hasPicture);
    ASSERT_EQ(painter->ATEXTS.size(), 2);
    EXPECT_EQ(painter->ATEXTS[0].CTEXT, QStringLiteral("HS-Abschlussprüfung 2026"));
    EXPECT_EQ(painter->ATEXTS[1].DWFORMAT, 42u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinShellTheme,
                         ::testing::Values(ThemeCase{0, 4, true}, ThemeCase{12, 4, true}, ThemeCase{17, 0, false},
                                           ThemeCase{18, 2, false}, ThemeCase{19, 4, true}, ThemeCase{-1, 4, true}));

TEST_F(WinShellTest, StoredThemeComesFromTheSharedSettings)
{
    QTemporaryDir data;
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    INIFILE(data.filePath(QStringLiteral("QVPW_HS.INI"))).WRITEINT(QStringLiteral("Setup"), QStringLiteral("Startbildschirm"), 18);
    mShell.RESTORESHELL();
    EXPECT_EQ(mShell.painter()->MODE, 2u);
    EXPECT_EQ(mShell.painter()->ATEXTS.size(), 2);
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
}

TEST_F(WinShellTest, PasswordChangeCommandStoresTheNewPassword)
{
    QTemporaryDir folder;
    PasswordStore store(folder.path());
    ASSERT_EQ(store.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    installSettingsCommands(mShell, [&folder] { return PasswordStore(folder.path()); }, [] { return nullptr; });
    mUi.answers = {UserInterface::Answer::Yes};
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<DLGPWNEU *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *old = dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWALT"));
        old->setText(QStringLiteral("alt1"));
        QTest::keyClick(old, Qt::Key_Return);
        ASSERT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU"))->isEnabled());
        dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU"))->setText(QStringLiteral("neu12"));
        dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU2"))->setText(QStringLiteral("neu12"));
        dialog->findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    mShell.dispatch(QStringLiteral("NEUPASSWORT"));
    EXPECT_TRUE(store.CHECKPASSWORT(QStringLiteral("neu12")));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Neues Passwort wurde eingetragen!"));
}

// Until the printed log exists, the user log command says so plainly and
// neither asks to clear the log nor touches it.
TEST_F(WinShellTest, UserLogCommandSaysThePrintedLogIsNotYetAvailableAndKeepsTheLog)
{
    QTemporaryDir folder;
    UserLog log(folder.path());
    ASSERT_TRUE(log.ZUTRITT(QStringLiteral("lehrer")));
    QFile file(log.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    installSettingsCommands(mShell, [&folder] { return PasswordStore(folder.path()); }, [&log] { return &log; });
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    mUi.messages.clear();
    mShell.dispatch(QStringLiteral("PROTOKOLL"));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, "information");
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages[0].text,
              QStringLiteral("Die Funktion \"Benutzerprotokoll\" ist in dieser Programmversion noch nicht verfügbar."));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
