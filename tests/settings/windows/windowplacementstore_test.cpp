// Window placements stored in the per-machine window-position file and
// applied to Qt windows.
#include "base/globalstore.h"
#include "base/inifile.h"
#include "settings/windows/guiglobals.h"
#include "settings/windows/windowplacementstore.h"
#include "testenvironment.h"

#include <QBrush>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, and the two globals name the window-position file in
// it, so that no test finds what another one stored.
class WindowPlacementStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CINIPFAD"), mDir.path() + QLatin1Char('/'));
        SETGLOBAL(QStringLiteral("QVINIDATEI"), QStringLiteral("QVPW_HS.INI"));
    }
    // Runs even after a failed assertion in SetUp(), and empties the store so that the path of the
    // deleted folder does not stay behind.
    void TearDown() override { AXITGLOBAL(); }
    void useFixture()
    {
        // The copy's name is in lower case although SetUp() gives it in capitals: the tests that
        // read it need both spellings to reach one file.
        QFile::copy(qvtest::fixturesFolder() + QStringLiteral("/ini/window_positions.ini"),
                    mDir.filePath(QStringLiteral("qvpw_hs.ini")));
        // QFile::copy() takes over the permissions of the source, so a read-only fixture would
        // give a copy from which no entry could be deleted.
        QFile::setPermissions(mDir.filePath(QStringLiteral("qvpw_hs.ini")), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString stored(const QString &section)
    {
        return INIFILE(windowPositionFile()).GETSTRING(section, QStringLiteral("Position"));
    }
    QTemporaryDir mDir;
};

TEST_F(WindowPlacementStoreTest, NoStoredValueLeavesTheWindowAndCloseStoresIt)
{
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    EXPECT_FALSE(LOADWINDOWPLACEMENT(&window, QStringLiteral("PruefungsPlan")));
    EXPECT_EQ(window.geometry(), QRect(50, 60, 400, 300));
    ASSERT_TRUE(SAVEWINDOWPLACEMENT(&window, QStringLiteral("PruefungsPlan")));
    // The last four numbers are edges, not sizes: right is 50 + 400 = 450, bottom is 60 + 300 =
    // 360.
    EXPECT_EQ(stored(QStringLiteral("PruefungsPlan")), QStringLiteral("0,1,-1,-1,-1,-1,50,60,450,360"));
}

TEST_F(WindowPlacementStoreTest, StoredPlacementFromTheFileIsApplied)
{
    useFixture();
    QWidget window;
    RESTOREFENSTER(QStringLiteral("PruefungsPlan"), &window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected = QRect(120, 80, 800, 600);
    // The stored edges 120,80,920,680 give 800 x 600. A screen 800 wide cannot hold the right edge
    // 920, so there the window only has to lie inside the screen.
    if (screen.contains(expected))
        EXPECT_EQ(window.geometry(), expected);
    else
        EXPECT_TRUE(screen.contains(window.geometry()));
}

TEST_F(WindowPlacementStoreTest, MalformedValueIsDeleted)
{
    useFixture();
    QWidget window;
    window.setGeometry(5, 6, 70, 80);
    EXPECT_FALSE(LOADWINDOWPLACEMENT(&window, QStringLiteral("SystemInfo")));
    EXPECT_EQ(window.geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(stored(QStringLiteral("SystemInfo")), QString());
    // The deletion must reach only the malformed entry; the other section keeps its value.
    EXPECT_EQ(stored(QStringLiteral("PruefungsPlan")), QStringLiteral("0,1,-1,-1,-1,-1,120,80,920,680"));
}

TEST_F(WindowPlacementStoreTest, OffScreenPlacementIsMovedOnScreen)
{
    INIFILE(windowPositionFile())
        .WRITESTRING(QStringLiteral("SystemInfo"), QStringLiteral("Position"),
                     QStringLiteral("0,1,-1,-1,-1,-1,90000,90000,90300,90200"));
    QWidget window;
    ASSERT_TRUE(LOADWINDOWPLACEMENT(&window, QStringLiteral("SystemInfo")));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window.geometry()));
    // Only the position may change: 90300 - 90000 = 300 and 90200 - 90000 = 200.
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(WindowPlacementStoreTest, MaximisedStateIsApplied)
{
    // The second number carries the state: 3 here, 1 in the normal placements above.
    INIFILE(windowPositionFile())
        .WRITESTRING(QStringLiteral("SystemInfo"), QStringLiteral("Position"),
                     QStringLiteral("0,3,-1,-1,-1,-1,10,10,310,210"));
    QWidget window;
    ASSERT_TRUE(LOADWINDOWPLACEMENT(&window, QStringLiteral("SystemInfo")));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

// Runs without the fixture, so it has to empty the store and unset the provider itself.
TEST(GuiGlobals, EditFontAndFocusBrushes)
{
    installGuiGlobals();
    GENERATEGLOBALS();
    const QFont font = GETGLOBAL(QStringLiteral("EDITFONT")).value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(GETGLOBAL(QStringLiteral("BRUSHFOCUS")).value<QBrush>().color(), QColor(158, 211, 253));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("BRUSHNOTFOCUS")).value<QBrush>().color(), QColor(Qt::white));
    // In the store's order: after QVTITEL, before CPRUEFUNGSJAHR.
    const QStringList keys = globalKeys();
    // A missing EDITFONT fails here: indexOf() gives -1, while the right side is at least 0.
    EXPECT_EQ(keys.indexOf(QStringLiteral("EDITFONT")), keys.indexOf(QStringLiteral("QVTITEL")) + 1);
    EXPECT_EQ(keys.last(), QStringLiteral("CPRUEFUNGSJAHR"));
    AXITGLOBAL();
    EXPECT_FALSE(GETGLOBAL(QStringLiteral("EDITFONT")).isValid());
    setGuiGlobalsProvider(nullptr);
}

} // namespace
