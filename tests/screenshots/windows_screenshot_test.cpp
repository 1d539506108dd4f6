#include "screenshot.h"

#include "candidatefolder.h"
#include "fakeowner.h"

#include "base/globalstore.h"
#include "app/windows/menshell.h"
#include "app/windows/winshell.h"
#include "data/schemaregistry.h"
#include "data/windows/dlgklasse.h"
#include "data/windows/dlgklassendef.h"
#include "markentry/windows/dtakorrekturnoten.h"
#include "markentry/windows/dtanoteneingabe.h"
#include "markentry/windows/markentrycommands.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "ui/grid/bbrowser.h"

#include <QHeaderView>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace windowtest;

namespace {

// The class definitions over a file of three classes.
TEST(WindowScreenshot, ClassDefinitions)
{
    QV_NEED_X11();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SETGLOBAL(QStringLiteral("CDATPFAD"), dir.path() + QLatin1Char('/'));
    const QString classes = dir.filePath(QStringLiteral("Klassen.dbf"));
    ASSERT_FALSE(dbf::TableFile::create(classes, data::klassenSchema().structure()).failed());
    {
        dbf::DBSERVER server(classes);
        int id = 0;
        for (const char *name : {"9a", "9b", "10a"}) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT("KLASSE", QString::fromLatin1(name));
            server.FIELDPUT("STUFE", 9.0);
            server.FIELDPUT("ID_KLASSE", double(++id));
        }
        server.CLOSE();
    }
    {
        DLGKLASSENDEF dialog(nullptr);
        ASSERT_TRUE(screenshot::showAndWait(dialog));
        screenshot::expectControls<QWidget>(dialog, {"BBROWSER1", "PSHCLOSE", "FIXEDTEXT1", "FIXEDTEXT2", "FIXEDTEXT3",
                                                     "PSHBILDGANG", "BILDGANG", "FIXEDTEXT4", "KLASSE", "FIXEDTEXT5",
                                                     "PSHNEU", "PSHKILL", "STUFE", "FIXEDTEXT6"});
        screenshot::expectNothingClipped(dialog);
        screenshot::expectTextsFit(dialog);
        const QImage image = screenshot::save(dialog, "dlgklassendef");
        // The notice is red, in the Liberation font the form names.
        auto *notice = dialog.findChild<QLabel *>(QStringLiteral("FIXEDTEXT1"));
        EXPECT_EQ(notice->font().family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(QFontInfo(notice->font()).family(), QStringLiteral("Liberation Sans"));
        const QRect noticeArea(notice->mapTo(&dialog, QPoint(0, 0)), notice->size());
        EXPECT_GT(screenshot::pixelsOf(image, noticeArea, Qt::red), 10);
        // The list shows the three classes, rows in light blue and white, and
        // its two columns fill it without a horizontal scroll bar.
        auto *grid = dialog.findChild<BBROWSER *>(QStringLiteral("BBROWSER1"));
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
        const QRect listArea(grid->viewport()->mapTo(&dialog, QPoint(0, 0)), grid->viewport()->size());
        EXPECT_GT(screenshot::pixelsOf(image, listArea, QColor(197, 240, 255)), 50);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("KLASSE"))->text().trimmed(), QStringLiteral("9a"));
        dialog.close();
    }
    {
        DLGKLASSE choice(nullptr, {QStringLiteral("9a"), QStringLiteral("9b"), QStringLiteral("10a"), QStringLiteral("ALLE")});
        ASSERT_TRUE(screenshot::showAndWait(choice));
        screenshot::expectNothingClipped(choice);
        screenshot::expectTextsFit(choice);
        screenshot::save(choice, "dlgklasse");
        auto *list = choice.findChild<QListWidget *>();
        if (list) {
            EXPECT_EQ(list->count(), 4);
            // Every entry is visible without scrolling.
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(list->count() - 1))));
        }
        choice.close();
    }
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
}

class MarkGridScreenshot : public CandidateFolderTest {};

// The subject-wise grid: the four listed candidates with their marks, the
// mark column filling the rest, the buttons whole.
TEST_F(MarkGridScreenshot, SubjectWiseGrid)
{
    QV_NEED_X11();
    put(2, QStringLiteral("DEUJ"), 0.0);
    FakeOwner owner;
    auto *window = new DTANOTENEINGABE(&owner, DTANOTENEINGABE::MarkKind::Year, {QStringLiteral("DEUJ")},
                                       QStringLiteral(".T.=.T."));
    window->setWindowTitle(QStringLiteral("Jahresleistung: Deutsch (4)"));
    ASSERT_TRUE(screenshot::showAndWait(*window));
    screenshot::expectControls<QWidget>(*window, {"BNOTEN", "PSHCLOSE", "PSHNOTENEINGABE"});
    screenshot::expectNothingClipped(*window);
    screenshot::expectTextsFit(*window);
    window->grid()->commitOpenEditor();
    const QImage image = screenshot::save(*window, "dtanoteneingabe");
    BBROWSER *grid = window->grid();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // Every column is inside the data area, the mark column up to its edge.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    EXPECT_GE(grid->horizontalHeader()->length(), grid->viewport()->width() - 2);
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Note"));
    // A cleared mark shows a dash, a mark its value.
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 3)).toString(), QStringLiteral("-"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 3)).toString(), QStringLiteral("2,0"));
    // Every listed row is on screen, in the row colours.
    EXPECT_LE(grid->visualRect(grid->model()->index(3, 0)).bottom(), grid->viewport()->height());
    const QRect listArea(grid->viewport()->mapTo(window, QPoint(0, 0)), grid->viewport()->size());
    EXPECT_GT(screenshot::pixelsOf(image, listArea, QColor(197, 240, 255)), 50);
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("PSHCLOSE"))->text(), QStringLiteral("&Schließen"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A mark grid, a window of its own, opens centred over the shell and whole
// on the screen, wherever the shell stands.
TEST_F(MarkGridScreenshot, GridOpensOverTheShell)
{
    QV_NEED_X11();
    WINSHELL shell{QString()};
    for (const QPoint at : {QPoint(0, 0), QPoint(200, 250), QPoint(600, 500)}) {
        SCOPED_TRACE(at.x());
        shell.move(at);
        ASSERT_TRUE(screenshot::showAndWait(shell));
        FakeOwner owner;
        auto *window = new DTANOTENEINGABE(&owner, DTANOTENEINGABE::MarkKind::Year, {QStringLiteral("DEUJ")},
                                           QStringLiteral(".T.=.T."));
        ASSERT_TRUE(screenshot::showAndWait(*window));
        const QRect area = shell.screen()->availableGeometry();
        const QRect placed = window->frameGeometry();
        EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                           << placed.height();
        // Centred over the shell, unless the screen's edge is nearer.
        const QPoint wanted = shell.frameGeometry().center() - QPoint(placed.width() / 2, placed.height() / 2);
        const QPoint clamped(std::clamp(wanted.x(), area.left(), area.right() + 1 - placed.width()),
                             std::clamp(wanted.y(), area.top(), area.bottom() + 1 - placed.height()));
        EXPECT_LE((placed.topLeft() - clamped).manhattanLength(), 4);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The corrector marks, opened from the shell's menu, stay in front of the
// shell when the shell comes to the front (as a click on it brings it) and
// its menu opens by keyboard: on the screen the window's list shows where
// the window stands. The window system is told that the shell owns it (a
// window of the dialog kind with the shell as its parent), which is what
// makes a window manager keep it above the shell.
TEST_F(MarkGridScreenshot, CorrectorMarksStayInFrontOfTheShellWhenItsMenuOpens)
{
    QV_NEED_X11();
    WINSHELL shell{QString()};
    installMarkEntryCommands(shell);
    // As maximised: without a window manager the shell takes the screen itself.
    shell.setGeometry(shell.screen()->availableGeometry());
    ASSERT_TRUE(screenshot::showAndWait(shell));
    shell.menu()->action(9197)->trigger();  // Daten → Korrekturnoten → Deutsch
    DTAKORREKTURNOTEN *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *grid = qobject_cast<DTAKORREKTURNOTEN *>(w); grid && grid->isVisible())
            window = grid;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_EQ(window->parentWidget(), &shell);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), shell.windowHandle());

    shell.raise();
    shell.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    QTest::keyClick(&shell, Qt::Key_D, Qt::AltModifier);
    QMenu *data = shell.menu()->popup(9188);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([data] { return data->isVisible(); }));
    QApplication::processEvents();
    // The lower rows of the list, where the menu does not reach: the screen
    // shows them as the list draws them.
    BBROWSER *grid = window->grid();
    const QRect rows(grid->viewport()->mapToGlobal(QPoint(0, grid->viewport()->height() / 2)),
                     QSize(grid->viewport()->width(), grid->viewport()->height() / 2));
    ASSERT_FALSE(rows.intersects(data->geometry()));
    const QImage onScreen = shell.screen()->grabWindow(0, rows.x(), rows.y(), rows.width(), rows.height()).toImage();
    const QImage drawn = grid->viewport()
                             ->grab(QRect(QPoint(0, grid->viewport()->height() / 2), rows.size()))
                             .toImage()
                             .convertToFormat(onScreen.format());
    ASSERT_EQ(onScreen.size(), drawn.size());
    int same = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            same += onScreen.pixel(x, y) == drawn.pixel(x, y) ? 1 : 0;
    EXPECT_GE(same, drawn.width() * drawn.height() * 9 / 10) << "the shell covers the corrector marks";
    data->close();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MarkGridScreenshot, CorrectorGrid)
{
    QV_NEED_X11();
    FakeOwner owner;
    auto *window = new DTAKORREKTURNOTEN(&owner, 1);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    screenshot::expectControls<QWidget>(*window, {"BNOTEN", "PSHCLOSE", "PSHSCHNITT", "PSHDRUCKEN"});
    screenshot::expectNothingClipped(*window);
    screenshot::expectTextsFit(*window);
    window->grid()->commitOpenEditor();
    screenshot::save(*window, "dtakorrekturnoten");
    BBROWSER *grid = window->grid();
    EXPECT_EQ(grid->model()->columnCount(), 5);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
