/*
 * Exercises the shell's main window: its start background, the way an event finds its handler, the
 * effect of menu commands, closing, themes and the password change. The WinShellTest fixture
 * connects the shell to one recorder for user messages and one for exit steps, so questions are
 * answered from a prepared list and the real exit work does not run. The menu table is compared in
 * both directions with a table of expectations. Tests that set globals or the URL opener reset
 * them at their end, because those outlive the fixture.
 */
#include "ui/core/commanddispatch.h"
#include "base/globalstore.h"
#include "app/shellexit.h"
#include "app/shellmenu.h"
#include "app/windows/menshell.h"
#include "app/windows/helpcommands.h"
#include "app/windows/shellcommands.h"
#include "app/windows/winshell.h"
#include "ui/windowclasses.h"
#include "settings/userlog.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QUrl>
#include <QSet>
#include <QFile>
#include <QDir>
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
#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Takes the place of the real exit steps. Each override only notes its own name, so the order of
// the calls can be compared and nothing is logged off, deleted or written.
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
    // Notes each event before judging it, so received also lists refused ones. Returning false
    // lets the shell go on to the registered window classes.
    bool handleCommand(const QString &eventName) override
    {
        received << eventName;
        return eventName == QStringLiteral("OWNERCMD");
    }
    QStringList received;
};

class WinShellTest : public ::testing::Test {
protected:
    // mExit is declared before mShell and therefore destroyed after it, so the pointer handed over
    // here stays valid for the shell's whole life.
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
    // A fatal check, because the next line reads the first entry.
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
    // The lambda's parameter hides the outer owner: inside, owner is the widget that becomes the
    // dialog's parent.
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
    // EIGEN is missing because a method of the shell ends the search. FENSTERKLASSE is present
    // because the owner was asked, and refused, before the window class was opened.
    EXPECT_EQ(owner.received, (QStringList{"OWNERCMD", "FENSTERKLASSE"}));
    EXPECT_TRUE(mUi.messages.isEmpty());
    // The dialog from the window class is still open, so the shell must count it as another
    // window.
    EXPECT_TRUE(mShell.otherWindowsOpen());
}

// What each command of the shell's menu does, written down here by hand and
// not taken from the menu table, so that a command that does the wrong
// thing (or nothing) fails. A command the menu gains needs a line here.
enum class Outcome {
    Question, // a yes/no question titled <title>, its text beginning with <text>
    Page,     // the help page <text> is opened
    Info,     // an information box titled <title> whose text begins with <text>
    Above,    // installed at start-up by the layers above the shell; their own tests run them
              // (the menu sweep of tests/app/shell/program finds each one's handler)
    OwnTest,  // the end, modal dialogs, the user log and the report designer
              // (reportdesigner_test.cpp) have tests of their own
};

// Question and Info rows use both title and text, Page rows only text; the other outcomes leave
// both null. Question and Info rows must not leave text null: it would become an empty string,
// which matches the beginning of whatever is said.
struct CommandExpectation {
    const char *eventName;
    Outcome outcome;
    const char *title;
    const char *text;
};

// The event name is the key. The search in the test takes the first match, so a second row for the
// same event would go unnoticed.
const CommandExpectation kShellCommands[] = {
    {"HAUPTFENSTER", Outcome::Above, nullptr, nullptr},
    {"PRUEFPLAN", Outcome::Above, nullptr, nullptr},
    {"PRUEFUNGSCHNELLEINGABE", Outcome::Above, nullptr, nullptr},
    {"FACHJAHR", Outcome::Above, nullptr, nullptr},
    {"FACHPRUEF", Outcome::Above, nullptr, nullptr},
    {"KORREKTURNOTEN1", Outcome::Above, nullptr, nullptr},
    {"KORREKTURNOTEN2", Outcome::Above, nullptr, nullptr},
    {"KORREKTURNOTEN3", Outcome::Above, nullptr, nullptr},
    {"EDITSTAMMDATEN", Outcome::Above, nullptr, nullptr},
    {"EDITSTAMMDATENL", Outcome::Above, nullptr, nullptr},
    {"EMAIL_VERSAND", Outcome::Above, nullptr, nullptr},
    {"EXPORT_QVZEUGNIS", Outcome::Above, nullptr, nullptr},
    {"KILLKLASSE", Outcome::OwnTest, nullptr, nullptr},
    {"DEMODATEI", Outcome::Above, nullptr, nullptr},
    {"FREIERZUGRIFF", Outcome::Above, nullptr, nullptr},
    {"INFO", Outcome::Info, " Datei-Info", "3  Prüflinge in"},
    {"EINSTELLUNG", Outcome::Above, nullptr, nullptr},
    {"OPENREPORT", Outcome::OwnTest, nullptr, nullptr},
    {"ENDE", Outcome::OwnTest, nullptr, nullptr},
    {"AUSDRUCKE", Outcome::Above, nullptr, nullptr},
    {"REORGANISATION", Outcome::Above, nullptr, nullptr},
    {"FILECHECKMENU", Outcome::Above, nullptr, nullptr},
    {"PROTOKOLL", Outcome::OwnTest, nullptr, nullptr},
    {"BENUTZERZAHL", Outcome::Above, nullptr, nullptr},
    {"BACKUP", Outcome::Above, nullptr, nullptr},
    {"RESTORE", Outcome::Above, nullptr, nullptr},
    {"NEUPASSWORT", Outcome::OwnTest, nullptr, nullptr},
    {"NETZWERK", Outcome::Above, nullptr, nullptr},
    {"KLASSEN_ID", Outcome::Question, "Abfrage", "Über diesen Menüpunkt können fehlerhafte Klassen-IDs"},
    {"HELPINDEX", Outcome::Page, nullptr, "help/index.html"},
    {"QVHANDBUCH", Outcome::Page, nullptr, "help/Handbuch.html"},
    {"HELPABOUTDIALOG", Outcome::Above, nullptr, nullptr},
    {"INETUPDATE", Outcome::Above, nullptr, nullptr},
    {"HOTLINEDIREKT", Outcome::Above, nullptr, nullptr},
    {"GETQVFEEDS", Outcome::Above, nullptr, nullptr},
    {"INTERNETHOTLINE", Outcome::Above, nullptr, nullptr},
    {"QVINTERNET", Outcome::Above, nullptr, nullptr},
    {"PRUEFORDNUNG", Outcome::Above, nullptr, nullptr},
    {"NVORDNUNG", Outcome::Above, nullptr, nullptr},
    {"SHOWPATCHES", Outcome::Above, nullptr, nullptr},
    {"SYSTEMINFO", Outcome::Above, nullptr, nullptr},
};

TEST_F(WinShellTest, EveryMenuCommandDoesWhatItsExpectationSays)
{
    // A program folder with the help pages and a data folder with three
    // candidates of two classes.
    QTemporaryDir program;
    QTemporaryDir data;
    ASSERT_TRUE(program.isValid() && data.isValid());
    QDir(program.path()).mkpath(QStringLiteral("help"));
    for (const char *page : {"index.html", "Handbuch.html"}) {
        QFile file(program.filePath(QStringLiteral("help/") + QString::fromLatin1(page)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString candidates = data.filePath(QStringLiteral("QVPW_HS.DBF"));
    ASSERT_FALSE(dbf::TableFile::create(candidates, {{"KLASSE", 'C', 14, 0}, {"ZUNAME", 'C', 30, 0}}).failed());
    {
        dbf::DBSERVER table(candidates);
        // Three records in two classes; the record count is the "3  Prüflinge in" that the INFO
        // row expects.
        for (const char *klasse : {"9a", "9a", "9b"}) {
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("KLASSE", QString::fromLatin1(klasse));
        }
        table.CLOSE();
    }
    // The help commands find their pages through CPRGPFAD, and INFO counts the table under
    // CDATPFAD, so both must be set before the menu items are triggered.
    SETGLOBAL(QStringLiteral("CPRGPFAD"), program.path() + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    UserLog log(data.path());
    // The commands receive functions instead of finished objects, so a password store is created
    // when one is asked for. Both lambdas refer to locals of this test, so the commands may be
    // dispatched only while it runs.
    installSettingsCommands(mShell, [&data] { return PasswordStore(data.path()); }, [&log] { return &log; });
    installClassCommands(mShell);
    installHelpCommands(mShell);
    QStringList opened;
    setUrlOpener([&opened](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });

    // Comparing two sets at the end also finds a row whose event is no longer in the menu, which
    // the loop over the menu entries cannot notice.
    QSet<QString> expected;
    for (const CommandExpectation &c : kShellCommands)
        expected.insert(QString::fromUtf8(c.eventName));
    QSet<QString> inMenu;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind != MenuEntryKind::Item)
            continue;
        const QString name = QString::fromUtf8(entry.eventName);
        inMenu.insert(name);
        const auto c = std::find_if(std::begin(kShellCommands), std::end(kShellCommands),
                                    [&name](const CommandExpectation &e) { return name == QString::fromUtf8(e.eventName); });
        if (c == std::end(kShellCommands)) {
            // Not fatal, so the remaining entries are still checked. The continue keeps the end
            // iterator from being dereferenced.
            ADD_FAILURE() << "no expectation for " << name.toStdString();
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        if (c->outcome == Outcome::OwnTest)
            continue;
        if (c->outcome == Outcome::Above)
            continue;
        // Messages and pages pile up over the whole loop, so these counts mark where this
        // command's own output begins. With 3 messages before the trigger and 4 after it, mid(3)
        // holds just the new one.
        const qsizetype messagesBefore = mUi.messages.size();
        const qsizetype pagesBefore = opened.size();
        // Set anew for each command. A question is thus answered with No, and the check for
        // exactly one message expects nothing to follow the refusal.
        mUi.answers = {UserInterface::Answer::No};
        mShell.menu()->action(entry.id)->trigger();
        const QList<RecordingUserInterface::Message> said = mUi.messages.mid(messagesBefore);
        const QStringList pages = opened.mid(pagesBefore);
        switch (c->outcome) {
        case Outcome::Question:
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said[0].kind, QStringLiteral("question"));
            EXPECT_EQ(said[0].title, QString::fromUtf8(c->title));
            EXPECT_TRUE(said[0].text.startsWith(QString::fromUtf8(c->text))) << said[0].text.toStdString();
            break;
        case Outcome::Info:
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said[0].kind, QStringLiteral("information"));
            EXPECT_EQ(said[0].title, QString::fromUtf8(c->title));
            EXPECT_TRUE(said[0].text.startsWith(QString::fromUtf8(c->text))) << said[0].text.toStdString();
            break;
        case Outcome::Page:
            EXPECT_TRUE(said.isEmpty());
            ASSERT_EQ(pages.size(), 1);
            EXPECT_TRUE(pages[0].endsWith(QString::fromUtf8(c->text))) << pages[0].toStdString();
            break;
        // Above and OwnTest were skipped earlier, so none of the present outcomes gets here.
        default:
            break;
        }
        // Only a Page command may open a help page, and none of the commands triggered here may
        // leave a window open, which would also affect the checks of the next one.
        EXPECT_TRUE(pages.isEmpty() || c->outcome == Outcome::Page);
        EXPECT_FALSE(mShell.otherWindowsOpen());
    }
    EXPECT_EQ(inMenu, expected);
    setUrlOpener({});
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
}

TEST_F(WinShellTest, CloseQueryNoKeepsRunningAndWritesNothing)
{
    mShell.show();
    // The answer is prepared before close(), which asks and acts on it within the call. No makes
    // close() return false.
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_FALSE(mShell.close());
    EXPECT_TRUE(mShell.isVisible());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("QV-Prüf-HS"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Programm wirklich beenden?"));
    // The question comes before the first exit step, so a No leaves nothing to undo.
    EXPECT_TRUE(mExit.steps.isEmpty());
    EXPECT_TRUE(mShell.toolBar()->isVisible());
}

TEST_F(WinShellTest, CloseQueryYesRunsTheExitStepsInOrder)
{
    mShell.show();
    mUi.answers = {UserInterface::Answer::Yes};
    // Goes through the menu item instead of calling close(), so this also proves that the item
    // leads to the same exit path.
    mShell.menu()->action(9215)->trigger();  // "Programm beenden"
    EXPECT_FALSE(mShell.isVisible());
    // The whole list is compared, so a missing, repeated or reordered step fails the test.
    EXPECT_EQ(mExit.steps,
              (QStringList{"LOGAUS", "ABMELDUNG", "KILLIMPORTDATEIEN", "SCHREIBEVERSION", "closePrintJob"}));
}

TEST_F(WinShellTest, CloseQueryRefusesWhileAWindowIsOpen)
{
    mShell.show();
    auto *form = new QWidget;
    form->setWindowTitle(QStringLiteral("Kandidaten"));
    // addSubWindow() wraps the form in a subwindow that takes ownership of it, so the test does
    // not delete either.
    QMdiSubWindow *child = mShell.mdiArea()->addSubWindow(form);
    child->show();
    // No answer is prepared, because the refusal comes before the exit question: the single
    // message recorded is the notice about the open window.
    EXPECT_FALSE(mShell.close());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
    // The message names the window that is in the way.
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Bitte zuerst das Fenster schließen.\n\nGeöffnet: Kandidaten"));
    // The toolbar is hidden while the child window is open, and the refused close does not bring
    // it back.
    EXPECT_FALSE(mShell.toolBar()->isVisible());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(mExit.steps.isEmpty());
}

// A grid window is a window of its own, owned by the shell: it is named too.
TEST_F(WinShellTest, CloseQueryNamesAnOwnedWindow)
{
    mShell.show();
    // Qt::Window makes this a top-level window despite its parent, so a search of the MDI area
    // alone would miss it.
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
    // The same name is passed to releaseMenu() below to end this hold.
    mShell.holdMenu(QStringLiteral("grid"));
    grid->activateWindow();
    // Window systems switch the active window asynchronously, so it is polled and not read just
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == grid; }));
    mShell.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == grid; }));

    mShell.releaseMenu(QStringLiteral("grid"));
    mShell.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mShell; }));
    grid->close();
}

// One value for SHELL_ANZEIGE and what the painter must hold afterwards: its mode and whether it
// has a picture.
struct ThemeCase {
    int setting;
    unsigned mode;
    bool hasPicture;
};

// Joins the fixture with a parameter, so each case starts with a fresh shell and no theme carries
// over from the previous one.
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

// The settings 0, 12 and 19 give mode 4 with a picture; 17 gives mode 0 and 18 gives mode 2, both
// without one. The negative setting -1 also ends in mode 4 with a picture, so it does not lead to
// an empty background.
INSTANTIATE_TEST_SUITE_P(Cases, WinShellTheme,
                         ::testing::Values(ThemeCase{0, 4, true}, ThemeCase{12, 4, true}, ThemeCase{17, 0, false},
                                           ThemeCase{18, 2, false}, ThemeCase{19, 4, true}, ThemeCase{-1, 4, true}));

TEST_F(WinShellTest, StoredThemeComesFromTheSharedSettings)
{
    QTemporaryDir data;
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    // The INIFILE object is a temporary that is gone at the end of this statement, before
    // RESTORESHELL() reads the setting. The value 18 is the one that the theme cases above pair
    // with mode 2.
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
    // A password has to exist first, because the dialog is given the old one before the new one is
    // entered.
    ASSERT_EQ(store.PASSWORTEINTRAGEN(QStringLiteral("alt1")), PasswordStore::NoError);
    // The command gets its own store for the same folder, so it shares the stored password with
    // the local store but not the object. The log function returns null, so the password change
    // has to work without a user log.
    installSettingsCommands(mShell, [&folder] { return PasswordStore(folder.path()); }, [] { return nullptr; });
    mUi.answers = {UserInterface::Answer::Yes};
    // Queued in advance because dispatch() blocks while the modal dialog is open; the lambda runs
    // in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<DLGPWNEU *>(QApplication::activeModalWidget());
        // A fatal failure here leaves only the lambda, not the test around it.
        ASSERT_NE(dialog, nullptr);
        auto *old = dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWALT"));
        old->setText(QStringLiteral("alt1"));
        // Return has the old password checked. The next line expects the field for the new one to
        // be enabled by then.
        QTest::keyClick(old, Qt::Key_Return);
        ASSERT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU"))->isEnabled());
        dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU"))->setText(QStringLiteral("neu12"));
        dialog->findChild<QLineEdit *>(QStringLiteral("SLEPWNEU2"))->setText(QStringLiteral("neu12"));
        dialog->findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    mShell.dispatch(QStringLiteral("NEUPASSWORT"));
    EXPECT_TRUE(store.CHECKPASSWORT(QStringLiteral("neu12")));
    // Only the last message is compared, since a question answered with the prepared Yes may come
    // before it.
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Neues Passwort wurde eingetragen!"));
}

// The user log command (printout and clearing question) is tested with the
// list printing (tests/print/windows/userlogprint_test.cpp).
