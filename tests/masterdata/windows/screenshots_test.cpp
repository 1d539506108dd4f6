// Renders both master-data windows on the demo class and the free data
// access on Klassen.dbf into PNGs beside the build, for a look at the layout.
#include "masterdata/democandidates.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/dtwfreebrowser.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "candidate/windows/dlgrelunt2.h"
#include "candidate/windows/dlgsuche.h"
#include "app/windows/winshell.h"
#include "fakeshell.h"
#include "recordinguserinterface.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Opens one window after another on the same demo folder, lets Qt lay it out, and saves a grab of
// it as a PNG. The checks cover only that the pictures could be written, not what they show. Each
// window is closed or hidden before the next part, and the tables must exist before the first one
// opens.
TEST(MasterDataScreenshots, WindowsOnTheDemoClass)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    FakeShell shell;
    ASSERT_TRUE(folder.create(data::qvpwHsSchema()));
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    ASSERT_TRUE(folder.classesWith({{"9Z", 1}, {"9a", 2}}));
    ASSERT_TRUE(folder.counterAt(0));
    ASSERT_TRUE(masterdata::DEMODATEI(folder.folder()));
    // Saving an image does not create missing folders, so the target directory has to be there
    // first.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));

    DTASTAMMDATEN *candidates = EDITSTAMMDATEN(shell);
    // expandedTo takes the larger value per dimension: a hint of 700 x 500 would give 760 x 500.
    candidates->resize(candidates->sizeHint().expandedTo(QSize(760, 420)));
    QApplication::processEvents();
    EXPECT_TRUE(candidates->grab().save(QStringLiteral(SCREENSHOT_DIR "/dtastammdaten.png")));
    candidates->PSHCLOSE();

    DTASTAMMDATENL *teachers = EDITSTAMMDATENL(shell);
    teachers->PSHNEU();
    QApplication::processEvents();
    EXPECT_TRUE(teachers->grab().save(QStringLiteral(SCREENSHOT_DIR "/dtastammdatenl.png")));
    teachers->PSHCLOSE();

    const QString classes = folder.path(QStringLiteral("Klassen.dbf"));
    // Answers the file question with Klassen.dbf, so no file dialog waits for a user.
    setFreeAccessFileChooser([classes](QWidget *, const QString &, const QString &) { return classes; });
    // A fixed width in place of the real screen's, so the picture does not hang on the machine.
    setScreenWidthProvider([] { return 1280; });
    DTWFREEBROWSER *free = FREIERZUGRIFF(shell);
    ASSERT_NE(free, nullptr);
    free->resize(800, 480);
    QApplication::processEvents();
    EXPECT_TRUE(free->grab().save(QStringLiteral(SCREENSHOT_DIR "/dtwfreebrowser.png")));
    free->close();
    // Both hooks are set through free functions and outlast this test, so they are emptied again.
    setFreeAccessFileChooser({});
    setScreenWidthProvider({});

    // A scope dialog with a choice made, and the search dialog over its host.
    DLGRELUNT2 religion(nullptr);
    religion.show();
    religion.findChild<QListWidget *>(QStringLiteral("LBRELUNT"))->setCurrentRow(2);
    religion.findChild<QRadioButton *>(QStringLiteral("RBKLASSE"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(religion.grab().save(QStringLiteral(SCREENSHOT_DIR "/dlgrelunt2.png")));
    religion.close();
    // Declared before the dialog that receives it, and so destroyed after it.
    dbf::DBSERVER server(folder.candidates());
    DLGSUCHE search(nullptr, server, {});
    search.show();
    QApplication::processEvents();
    EXPECT_TRUE(search.grab().save(QStringLiteral(SCREENSHOT_DIR "/dlgsuche.png")));
    search.close();

    // The window inside the shell, as the menu opens it.
    WINSHELL main{QString()};
    // The commands have to be installed before the dispatch below, which finds the window by its
    // command name.
    installMasterDataCommands(main);
    main.resize(1024, 640);
    main.show();
    main.dispatch(QStringLiteral("EDITSTAMMDATEN"));
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(QStringLiteral(SCREENSHOT_DIR "/winshell_stammdaten.png")));
    main.hide();
}

} // namespace
