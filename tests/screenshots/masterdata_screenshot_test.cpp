// Both master-data windows on the demo class, the free data access on
// Klassen.dbf, a scope dialog, the search dialog and the window inside the
// shell on the X11 platform: the controls are there and whole, texts fit.
#include "screenshot.h"

#include "masterdata/democandidates.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/dtwfreebrowser.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../masterdata/candidatetables.h"
#include "../masterdata/windows/fakeshell.h"
#include "app/windows/winshell.h"
#include "candidate/windows/dlgrelunt2.h"
#include "candidate/windows/dlgsuche.h"
#include "recordinguserinterface.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

namespace {

// Both checks skip hidden widgets, so the window must be shown before this is called; on a hidden
// one they would pass without looking at anything. They report with EXPECT, so a misfit is
// recorded and the caller still goes on to save the picture.
void expectLaidOut(QWidget &window)
{
    screenshot::expectNothingClipped(window);
    screenshot::expectTextsFit(window);
}

// The windows are opened one after another on the same data folder. An ASSERT that fails in the
// body ends the whole test, so the windows after it are then neither checked nor saved.
TEST(MasterDataScreenshot, WindowsOnTheDemoClass)
{
    // The macro skips by returning from the function it stands in, so it has to be in the test
    // body itself and ahead of the first widget.
    QV_NEED_X11();
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    FakeShell shell;
    ASSERT_TRUE(folder.create(data::qvpwHsSchema()));
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    // Two classes are written here, and the row count expected of the free data access below is
    // this number. A third entry here means changing that 2 as well.
    ASSERT_TRUE(folder.classesWith({{"9Z", 1}, {"9a", 2}}));
    ASSERT_TRUE(folder.counterAt(0));
    ASSERT_TRUE(masterdata::DEMODATEI(folder.folder()));

    DTASTAMMDATEN *candidates = EDITSTAMMDATEN(shell);
    ASSERT_NE(candidates, nullptr);
    // expandedTo takes the larger value for width and height separately: a hint of 700x500 gives
    // 760x500. The window is thus not made smaller than its own hint, which would make controls
    // stick out for no fault of the layout.
    candidates->resize(candidates->sizeHint().expandedTo(QSize(760, 420)));
    ASSERT_TRUE(screenshot::showAndWait(*candidates));
    screenshot::expectControls<QWidget>(*candidates,
                                        {"KLASSE", "SEX", "RELUNTER", "PSHRELUNT", "SPRACHE1", "PSHFREMD", "PROFIL",
                                         "PSHWAHLPFLICHT", "PROFFACH", "PSHPROFILFACH", "PSHNEU", "PSHSAVE",
                                         "PSHKILL", "PSHCHECK", "PSHDRUCKEN", "PSHCLOSE"});
    expectLaidOut(*candidates);
    screenshot::save(*candidates, "dtastammdaten");
    candidates->PSHCLOSE();

    DTASTAMMDATENL *teachers = EDITSTAMMDATENL(shell);
    ASSERT_NE(teachers, nullptr);
    // Called before the window is shown, so that the checks and the picture see the state it
    // leaves.
    teachers->PSHNEU();
    ASSERT_TRUE(screenshot::showAndWait(*teachers));
    screenshot::expectControls<QWidget>(*teachers, {"PSHCLOSE", "PSHNEU", "PSHKILL", "PSHEINLESEN", "PSHHILFE"});
    expectLaidOut(*teachers);
    screenshot::save(*teachers, "dtastammdatenl");
    teachers->PSHCLOSE();

    const QString classes = folder.path(QStringLiteral("Klassen.dbf"));
    // The chooser answers with a fixed path, so no file dialog waits for a person. The path is
    // captured by value, so the function does not depend on the local variable.
    setFreeAccessFileChooser([classes](QWidget *, const QString &, const QString &) { return classes; });
    // A fixed width keeps the result independent of the display the test runs on.
    setScreenWidthProvider([] { return 1280; });
    DTWFREEBROWSER *free = FREIERZUGRIFF(shell);
    ASSERT_NE(free, nullptr);
    free->resize(800, 480);
    ASSERT_TRUE(screenshot::showAndWait(*free));
    screenshot::expectControls<QWidget>(*free, {"PSHCLOSE"});
    expectLaidOut(*free);
    screenshot::save(*free, "dtwfreebrowser");
    // The two classes of the file are listed.
    const auto views = free->findChildren<QAbstractItemView *>();
    ASSERT_FALSE(views.isEmpty());
    // first() needs a view in the list, hence the ASSERT before it.
    EXPECT_EQ(views.first()->model()->rowCount(), 2);
    free->close();
    // Both hooks are set outside this test's own objects, so they are emptied again, or later
    // calls would still get the answers given here.
    setFreeAccessFileChooser({});
    setScreenWidthProvider({});

    // A scope dialog with a choice made, and the search dialog over its host.
    {
        DLGRELUNT2 religion(nullptr);
        ASSERT_TRUE(screenshot::showAndWait(religion));
        auto *list = religion.findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
        ASSERT_NE(list, nullptr);
        // Rows count from zero, so this picks the third entry. click() on the radio button below
        // emits clicked as a real press does, which setChecked would not.
        list->setCurrentRow(2);
        religion.findChild<QRadioButton *>(QStringLiteral("RBKLASSE"))->click();
        QApplication::processEvents();
        screenshot::expectControls<QWidget>(religion, {"LBRELUNT", "RBAKTUELL", "RBKLASSE", "RBALLE", "RBMARKIERTE",
                                                       "PSHOK", "PSHCANCEL"});
        expectLaidOut(religion);
        screenshot::save(religion, "dlgrelunt2");
        // Every religion is in sight without scrolling.
        ASSERT_GT(list->count(), 0);
        // With the list at its top, the last entry being whole in view means all are. In a
        // viewport 100 pixels high, seven rows of 14 end at 98 and pass; eight end at 112 and
        // fail.
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(list->count() - 1))));
        religion.close();
    }
    {
        // Declared before the dialog that is given it, so it is destroyed after the dialog. The
        // block ends both before the shell opens its own window on the candidates.
        dbf::DBSERVER server(folder.candidates());
        DLGSUCHE search(nullptr, server, {});
        ASSERT_TRUE(screenshot::showAndWait(search));
        screenshot::expectControls<QWidget>(search, {"GROUPBOX1", "PSHOK"});
        expectLaidOut(search);
        screenshot::save(search, "dlgsuche");
        search.close();
    }

    // The window inside the shell, as the menu opens it.
    WINSHELL main{QString()};
    // The commands have to be installed before dispatch is called with the name of one.
    installMasterDataCommands(main);
    main.resize(1024, 640);
    ASSERT_TRUE(screenshot::showAndWait(main));
    main.dispatch(QStringLiteral("EDITSTAMMDATEN"));
    QApplication::processEvents();
    // The window is looked up by its type among the shell's children, since dispatch hands back no
    // pointer that is used here.
    auto *inShell = main.findChild<DTASTAMMDATEN *>();
    ASSERT_NE(inShell, nullptr);
    EXPECT_TRUE(inShell->isVisible());
    screenshot::expectControls<QWidget>(*inShell, {"KLASSE", "PSHNEU", "PSHSAVE", "PSHCLOSE"});
    expectLaidOut(*inShell);
    screenshot::save(main, "winshell_stammdaten");

    // The search dialog over its host window in the shell: "Fr" typed, the
    // window follows to the candidate found, the status bar says ".".
    {
        // These two carry what the callback saw out to the checks after the dialog has closed.
        QString surname;
        QString status;
        // DATENSATZSUCHEN does not return while its modal dialog is open, so the steps for the
        // dialog are queued first and run from the dialog's own event loop. The captures by
        // reference hold because the locals outlive that call.
        QTimer::singleShot(0, [&] {
            auto *search = qobject_cast<DLGSUCHE *>(QApplication::activeModalWidget());
            ASSERT_NE(search, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
            auto *edit = search->findChild<QLineEdit *>(QStringLiteral("SLESUCHE"));
            ASSERT_NE(edit, nullptr);
            // The letters arrive as separate key events, so the search reacts to "F" and then to
            // "Fr", as with a person typing.
            QTest::keyClicks(edit, QStringLiteral("Fr"));
            QApplication::processEvents();
            // Read while the dialog is still open, which shows that the window follows the typing
            // and not just the Return key. Character fields are padded with blanks, hence
            // trimmed().
            surname = inShell->server()->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
            status = main.statusBar()->currentMessage();
            // The shell and the dialog as the screen shows them.
            const QRect shellArea = main.frameGeometry();
            const QRect boxArea = search->frameGeometry();
            // The picture covers both frames. A shell of 1024x640 at (0,0) and a dialog of 300x200
            // at (900,500) give 1200x700.
            const QRect all = shellArea.united(boxArea);
            QImage picture(all.size(), QImage::Format_RGB32);
            picture.fill(Qt::darkGray);
            {
                // The inner block ends the painter before the picture is saved.
                QPainter painter(&picture);
                // grab() leaves out the window frame, so the picture goes to geometry() and not to
                // frameGeometry(). Taking off the corner of the union turns screen positions into
                // picture positions: with the union at (10,10) and the content at (12,36), it is
                // drawn at (2,26).
                painter.drawPixmap(main.geometry().topLeft() - all.topLeft(), main.grab());
                painter.drawPixmap(search->geometry().topLeft() - all.topLeft(), search->grab());
            }
            EXPECT_TRUE(shellArea.intersects(boxArea)) << "the dialog stands over its host";
            EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/dlgsuche_over_stammdaten.png")));
            // Return closes the dialog, which lets the waiting DATENSATZSUCHEN call come back.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        inShell->DATENSATZSUCHEN();
        EXPECT_EQ(surname, QStringLiteral("Fröhlich"));
        EXPECT_EQ(status, QStringLiteral("."));
        // Asked again after closing: the record found has to stay the current one.
        EXPECT_EQ(inShell->server()->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Fröhlich"));
    }
    main.hide();
}

} // namespace
