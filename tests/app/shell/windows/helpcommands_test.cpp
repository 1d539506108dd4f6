/*
 * Runs the help and info commands against a temporary program folder with help pages and a
 * temporary data folder, both reached through the globals CPRGPFAD and CDATPFAD. SetUp installs a
 * URL opener that records each path in mOpened and reports success, so pages can be checked
 * without a desktop program. One test makes the opener return false to force the fallback, the
 * help window. The candidate tests write a small table and check the counts in the resulting text.
 * TearDown has to reset the opener and the globals because they outlive the fixture.
 */
#include "base/globalstore.h"
#include "app/windows/helpcommands.h"
#include "app/windows/helpwindow.h"
#include "app/windows/winshell.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HelpCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(mProgram.isValid() && mData.isValid());
        QDir(mProgram.path()).mkpath(QStringLiteral("help"));
        for (const char *page : {"index.html", "Passwort.html", "Handbuch.html"}) {
            // Opening for writing creates an empty page; its existence is enough for the path
            // lookup.
            QFile file(mProgram.filePath(QStringLiteral("help/") + QString::fromLatin1(page)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        SETGLOBAL(QStringLiteral("CPRGPFAD"), mProgram.path() + QLatin1Char('/'));
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        // The lambda captures this, so it must be gone before the fixture is destroyed; TearDown
        // passes an empty function.
        setUrlOpener([this](const QUrl &url) {
            mOpened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        setUrlOpener({});
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    }
    // Creates QVPW_HS.DBF with one record per list entry, so a class named twice stands for two
    // candidates in it. An empty list leaves a table without records.
    void candidates(const QStringList &classes)
    {
        const QString path = QDir(mData.path()).filePath(QStringLiteral("QVPW_HS.DBF"));
        ASSERT_FALSE(dbf::TableFile::create(path, {{"KLASSE", 'C', 14, 0}, {"ZUNAME", 'C', 30, 0}}).failed());
        dbf::DBSERVER table(path);
        for (const QString &klasse : classes) {
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("KLASSE", klasse);
        }
        table.CLOSE();
    }

    QTemporaryDir mProgram;
    QTemporaryDir mData;
    QStringList mOpened;
    RecordingUserInterface mUi;
};

} // namespace

TEST_F(HelpCommandsTest, KeywordPagesAndTheContentsPage)
{
    // The lookup ignores case and returns the file's own spelling: "passwort" finds Passwort.html.
    // A keyword without a page falls back to index.html.
    EXPECT_TRUE(helpPagePath(QStringLiteral("passwort")).endsWith(QStringLiteral("help/Passwort.html")));
    EXPECT_TRUE(helpPagePath(QStringLiteral("Unbekannt")).endsWith(QStringLiteral("help/index.html")));
    EXPECT_TRUE(openHelp(QStringLiteral("Passwort")));
    ASSERT_EQ(mOpened.size(), 1);
    EXPECT_TRUE(mOpened[0].endsWith(QStringLiteral("Passwort.html")));
}

TEST_F(HelpCommandsTest, ShellCommandsOpenContentsAndManual)
{
    WINSHELL shell{QString()};
    installHelpCommands(shell);
    shell.dispatch(QStringLiteral("HELPINDEX"));
    shell.dispatch(QStringLiteral("QVHANDBUCH"));
    ASSERT_EQ(mOpened.size(), 2);
    EXPECT_TRUE(mOpened[0].endsWith(QStringLiteral("help/index.html")));
    EXPECT_TRUE(mOpened[1].endsWith(QStringLiteral("help/Handbuch.html")));
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// Where the desktop cannot open the page, the program's help window shows it
// (one window for every later page), and links between pages stay in it.
TEST_F(HelpCommandsTest, WithoutADesktopProgramThePagesOpenInTheHelpWindow)
{
    {
        QFile page(mProgram.filePath(QStringLiteral("help/Passwort.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("<html><head><title>Passwort</title></head><body><p>Das Passwort "
                   "<a href=\"index.html\">Inhalt</a></p></body></html>");
    }
    {
        QFile page(mProgram.filePath(QStringLiteral("help/index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("<html><head><title>Inhalt</title></head><body><p>Inhaltsverzeichnis</p></body></html>");
    }
    // Replaces the opener from SetUp. Returning false reports that the page was not opened, which
    // is what leads to the help window.
    setUrlOpener([this](const QUrl &url) {
        mOpened << url.toLocalFile();
        return false;
    });
    EXPECT_TRUE(openHelp(QStringLiteral("Passwort")));
    // A QPointer turns null when its object is deleted, so the end of the test can observe the
    // deletion without touching freed memory.
    QPointer<HELPWINDOW> window = HELPWINDOW::openInstance();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Hilfe - Passwort"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Das Passwort")));
    EXPECT_TRUE(window->browser()->source().toLocalFile().endsWith(QStringLiteral("help/Passwort.html")));
    // A link to another page stays in the window.
    window->browser()->setSource(QUrl(QStringLiteral("index.html")));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Inhaltsverzeichnis")));

    WINSHELL shell{QString()};
    installHelpCommands(shell);
    shell.dispatch(QStringLiteral("QVHANDBUCH"));
    EXPECT_EQ(HELPWINDOW::openInstance(), window.data());
    EXPECT_TRUE(window->browser()->source().toLocalFile().endsWith(QStringLiteral("help/Handbuch.html")));
    EXPECT_EQ(mOpened.size(), 2); // the desktop was asked first each time
    EXPECT_TRUE(mUi.messages.isEmpty());
    // Esc closes the help as its close box does.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->browser(), Qt::Key_Escape);
    // Closing only schedules the deletion, and the test does not return to an event loop, so the
    // deferred delete is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(HelpCommandsTest, InfoTextLineByLine)
{
    // 1234.5 becomes "1234,50": two decimals, a decimal comma and no thousands separator. The
    // lines are joined with CR LF.
    EXPECT_EQ(dataInfoText(57, 3, 1234.5, QStringLiteral("/home")),
              QStringLiteral("57  Prüflinge in\r\n3  Klasse(n)\r\n\r\n1234,50 MB freier Speicher\r\nauf Festplatte /home"));
}

TEST_F(HelpCommandsTest, InfoCountsCandidatesAndClasses)
{
    // Four records with 9a twice give 4 candidates but only 3 distinct classes.
    candidates({"9a", "9a", "9b", "10a"});
    WINSHELL shell{QString()};
    installHelpCommands(shell);
    shell.dispatch(QStringLiteral("INFO"));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral(" Datei-Info"));
    // Only the beginning is compared, because the free disk space that follows depends on the
    // machine.
    EXPECT_TRUE(mUi.messages[0].text.startsWith(QStringLiteral("4  Prüflinge in\r\n3  Klasse(n)\r\n\r\n")));
}

TEST_F(HelpCommandsTest, EmptyCandidatesFileCountsNothing)
{
    candidates({});
    const std::optional<QString> text = dataInfo(mData.path() + QLatin1Char('/'));
    // A table without records is a result with zero counts, not a failure, so the optional must
    // hold a text.
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("0  Prüflinge in\r\n0  Klasse(n)")));
}
