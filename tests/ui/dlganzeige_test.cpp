/*
 * Checks the box that shows a text while work is running and holds the application's wait cursor
 * from its construction until it is ended or destroyed. The box is first used directly, then
 * through WidgetUserInterface, which opens, updates and closes it. Override cursors are shared by
 * the whole application, so a cursor left behind by one test would disturb the next.
 */
#include "ui/dlganzeige.h"
#include "ui/widgetuserinterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt returns null when no override cursor is set; that case is reported as the arrow.
Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(DlgAnzeige, TextSetBeforeShowingIsShownAndCursorFollowsTheBox)
{
    // A cursor left over from elsewhere would make the null checks below fail for the wrong
    // reason.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        DLGANZEIGE box;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);  // already before it is shown
        EXPECT_EQ(box.text(), QStringLiteral("Bearbeitung im Gange..."));
        box.CAPTION(QStringLiteral("Datenbanken prüfen"));
        EXPECT_TRUE(box.ANZEIGE(QStringLiteral("    QVPW_HS")));
        box.SHOW();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Datenbanken prüfen"));
        EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("TXTANZEIGE"))->text(), QStringLiteral("    QVPW_HS"));
        box.ENABLECANCEL(true);  // ignored: still no button
        EXPECT_TRUE(box.findChildren<QAbstractButton *>().isEmpty());
        // Ending the box hides it, sets the result to 1 and gives the cursor back at once, without
        // waiting for the destructor.
        box.ENDDIALOG();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DlgAnzeige, NeverShownBoxStillRestoresTheCursor)
{
    {
        DLGANZEIGE box;
        EXPECT_EQ(overrideShape(), Qt::WaitCursor);
    }
    // Here neither SHOW nor ENDDIALOG was called, so the destructor has to give the cursor back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DlgAnzeige, EscapeAndCloseDoNotEndTheBox)
{
    DLGANZEIGE box;
    box.SHOW();
    // Escape and close() are both refused, so the user cannot remove the box while work runs;
    // ENDDIALOG takes it away.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    box.close();
    EXPECT_TRUE(box.isVisible());
    box.ENDDIALOG();
    EXPECT_FALSE(box.isVisible());
}

TEST(DlgAnzeige, WidgetUserInterfaceOpensOneBoxAndClosesIt)
{
    WidgetUserInterface ui;
    ui.busyText(QStringLiteral("ohne Box"));  // nothing open: ignored
    EXPECT_EQ(ui.busyWindow(), nullptr);
    ui.busyStart(QStringLiteral("Verschlüsselung"), QStringLiteral("Es werden Daten geschrieben"));
    ASSERT_NE(ui.busyWindow(), nullptr);
    EXPECT_EQ(ui.busyWindow()->windowTitle(), QStringLiteral("Verschlüsselung"));
    EXPECT_EQ(ui.busyWindow()->text(), QStringLiteral("Es werden Daten geschrieben"));
    ui.busyText(QStringLiteral("    LEHRER"));
    EXPECT_EQ(ui.busyWindow()->text(), QStringLiteral("    LEHRER"));
    // A second start replaces the box: one wait cursor, one box.
    ui.busyStart(QStringLiteral("Zweite"), QString());
    EXPECT_EQ(ui.busyWindow()->windowTitle(), QStringLiteral("Zweite"));
    // One finish is enough after two starts, because the first box gave its cursor back when it
    // was replaced.
    ui.busyFinish();
    EXPECT_EQ(ui.busyWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
