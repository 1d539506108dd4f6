/*
 * Runs the master data commands as a user would and checks the visible result: toolbar, message
 * boxes, grid contents and the table files afterwards. The FreeAccess tests call the command on a
 * fake shell and replace the file chooser and the screen width, so no dialog waits and the layout
 * does not depend on the machine. The other tests install the commands in a shell and dispatch
 * them by name; with a WINSHELL the opened windows are then found as MDI subwindows. Choosers and
 * openers are installed through free functions rather than on the shell, so they are reset when a
 * test is done with them.
 */
#include "masterdata/windows/dlgpruefnr.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/dtwfreebrowser.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "ui/core/commanddispatch.h"
#include "app/shellmenu.h"
#include "app/windows/winshell.h"
#include "candidate/windows/dlgrelunt2.h"
#include "domain/documentopener.h"
#include "modalhelper.h"
#include "fakeshell.h"
#include "recordinguserinterface.h"
#include "waitfor.h"
#include "ui/grid/bbrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// A fixture object is built anew for each test, so the folder, the recorded messages and the fake
// shell never carry over. The members matter in their order too: mFolder comes first and is
// therefore destroyed last, after the shell.
class FreeAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.classesWith({{"9a", 1}, {"9b", 2}}));
        // 1280 lies above the limit of 1024 below which the browser opens maximised, so windows
        // here open at normal size unless a test sets another width.
        setScreenWidthProvider([] { return 1280; });
    }
    void TearDown() override
    {
        // The chooser installed by open() captures this fixture, so it has to be replaced before
        // the fixture is destroyed.
        setFreeAccessFileChooser({});
        setScreenWidthProvider({});
        // Windows still listed in the fake shell are deleted here. A test whose window has already
        // deleted itself must clear the list first, or the same pointer would be deleted twice.
        for (QWidget *w : mShell.added)
            delete w;
    }
    // Installs a chooser that notes its caption and start folder and answers with the given path,
    // then runs the command. An empty path plays the part of a cancelled dialog. The result is the
    // new window, or nullptr if none was opened.
    DTWFREEBROWSER *open(const QString &path)
    {
        setFreeAccessFileChooser([this, path](QWidget *, const QString &caption, const QString &folder) {
            mCaption = caption;
            mStartFolder = folder;
            return path;
        });
        return FREIERZUGRIFF(mShell);
    }
    // Looks at the last message only, so it can be called again and again while messages pile up.
    // A failing ASSERT leaves just this helper; the calling test goes on.
    void expectFailureBox(const QString &path)
    {
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Datenbank öffnen"));
        EXPECT_EQ(mUi.messages.last().text,
                  QStringLiteral("Die Datenbank\r\n") + path + QStringLiteral("\r\nkonnte nicht geöffnet werden."));
        EXPECT_TRUE(mShell.toolbarVisible);
    }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
    QString mCaption;
    QString mStartFolder;
};

TEST_F(FreeAccess, CancelLeavesTheShellAsItWas)
{
    const QString before = QDir::currentPath();
    EXPECT_EQ(open(QString()), nullptr);
    EXPECT_EQ(mCaption, QStringLiteral("Wählen Sie eine Datenbank aus..."));
    EXPECT_EQ(mStartFolder, mFolder.folder());
    EXPECT_TRUE(mShell.toolbarVisible);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(QDir::currentPath(), before);  // the process's folder is never changed
}

TEST_F(FreeAccess, OpensATableInAnEditableGrid)
{
    const QString path = mFolder.path(QStringLiteral("Klassen.dbf"));
    DTWFREEBROWSER *window = open(path);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(mShell.toolbarVisible);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Freier Zugriff: ") + path);
    EXPECT_FALSE(window->isMaximized());
    BBROWSER *grid = window->BROWSER();
    // The grid shows one column for each field of the class schema, and its two rows are the
    // classes 9a and 9b from SetUp.
    EXPECT_EQ(grid->model()->columnCount(), int(data::klassenSchema().fields.size()));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->CURRENTMODE(), BBROWSER::Mode::Cell);
    // A cell edit reaches the file; another reader sees it.
    grid->setFocus();
    // Rows count from 0, so this is the second record. The first one keeps its empty teacher name,
    // which the check of the file's text relies on further down.
    grid->setCURRENTROW(1);
    grid->setCURRENTCOLUMN(grid->GETOPENCOLUMN(QStringLiteral("KL_LEHRER1")));
    ASSERT_TRUE(grid->EDIT());
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Frau Berg"));
    QTest::keyClick(editor, Qt::Key_Return);
    // A number too wide for its field is refused and the field keeps its value.
    grid->setCURRENTCOLUMN(grid->GETOPENCOLUMN(QStringLiteral("STUFE")));
    ASSERT_TRUE(grid->EDIT());
    {
        QLineEdit *number = nullptr;
        // The editor of the first edit may still be a hidden child of the grid, so a plain
        // findChild could return the wrong one. The visible line edit is the one now in use.
        for (QLineEdit *candidate : grid->findChildren<QLineEdit *>())
            if (candidate->isVisible())
                number = candidate;
        ASSERT_NE(number, nullptr);
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("123456"));
        // Return tries to store the six digits, which brings up a message naming STUFE. Escape
        // then gives up the edit, so the closing of the window does not meet a half-finished
        // entry.
        QTest::keyClick(number, Qt::Key_Return);
        QTest::keyClick(number, Qt::Key_Escape);
    }
    bool named = false;
    for (const RecordingUserInterface::Message &m : mUi.messages)
        named = named || m.text.contains(QStringLiteral("STUFE"));
    EXPECT_TRUE(named);
    // A QPointer turns null when its object is deleted, which lets the test wait for the deletion
    // without touching a dangling pointer.
    const QPointer<DTWFREEBROWSER> alive(window);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PSHCLOSE")), Qt::LeftButton);
    EXPECT_TRUE(mShell.toolbarVisible);
    // Closing deletes the window and with it its hold on the file.
    QV_ASSERT_EVENTUALLY(alive.isNull());
    // The window is gone by now, so its pointer must leave the list before TearDown deletes what
    // is still in it.
    mShell.added.clear();
    QProcess python;
    // A separate process reads the table, so it sees what is in the file and not what this program
    // holds in memory. It prints each record as teacher/STUFE and joins the records with "|".
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, dbf\nt = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                                 "print('|'.join(str(r.kl_lehrer1).strip() + '/' + str(r.stufe) for r in t))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    // The first record has no teacher, so the text begins with "/". The second one then appears as
    // "|Frau Berg/" followed by its old STUFE.
    EXPECT_TRUE(out.startsWith(QStringLiteral("/"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("|Frau Berg/"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("123456"))) << out.toStdString();
}

TEST_F(FreeAccess, NarrowScreenOpensMaximised)
{
    // The two widths sit on either side of the limit: 1023 < 1024 opens maximised, 1024 does not.
    for (int width : {1023, 1024}) {
        setScreenWidthProvider([width] { return width; });
        DTWFREEBROWSER *window = open(mFolder.path(QStringLiteral("Klassen.dbf")));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->isMaximized(), width < 1024) << width;
        const QPointer<DTWFREEBROWSER> alive(window);
        window->close();
        // The window must be gone before the next round opens the same table, and its pointer is
        // then dropped so that TearDown does not delete it again.
        QV_ASSERT_EVENTUALLY(alive.isNull());
        mShell.added.clear();
    }
}

TEST_F(FreeAccess, FilesThatAreNoTablesGiveTheFailureBox)
{
    const struct {
        const char *name;
        // The byte arrays carry explicit lengths because a constructor given only a C string stops
        // at the first zero byte. The last content has 7 letters, 3 further bytes and 2 zeros,
        // hence 12, followed by 200 filler bytes.
        QByteArray content;
    } cases[] = {{"notiz.dbf", "Das ist keine Tabelle."}, {"kaputt.DBF", QByteArray("\x30\x7e\x0c\x11\xff\xff\xff\x7f", 8)},
                 {"leer.dbf", QByteArray()},
                 // a table encrypted at rest: refused and left as it is
                 {"QVPW_HS_alt.dbf", QByteArray("QVCRYPT\x1a\x01\x02\0\0", 12) + QByteArray(200, '\x5a')}};
    for (const auto &c : cases) {
        const QString path = mFolder.path(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the content to disk and gives up this handle before the command tries
        // the file. The same QFile is opened again afterwards to compare the bytes.
        file.close();
        EXPECT_EQ(open(path), nullptr) << c.name;
        expectFailureBox(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.content);  // left untouched
        file.close();
    }
}

TEST_F(FreeAccess, ATableHeldExclusivelyElsewhereGivesTheFailureBox)
{
    const QString path = mFolder.path(QStringLiteral("Klassen.dbf"));
    // The holder lives until the end of the test, so the command meets a table that is still in
    // use.
    dbf::DBSERVER holder(path, false);
    ASSERT_TRUE(holder.USED());
    EXPECT_EQ(open(path), nullptr);
    expectFailureBox(path);
}

TEST_F(FreeAccess, BestandWalksTheOrderBereich)
{
    const QString path = mFolder.path(QStringLiteral("bestand.DBF"));
    {
        dbf::Structure structure = {{QStringLiteral("NAME"), 'C', 20, 0}, {QStringLiteral("BEREICH"), 'C', 5, 0}};
        ASSERT_FALSE(dbf::TableFile::create(path, structure).failed());
        dbf::DBSERVER fill(path, false);
        // The rows are chosen so that each order starts with a different one: record order with
        // Erster, NAME with Dritter, BEREICH with Zweiter (A before M before Z). Zweiter in the
        // first grid row therefore proves that BEREICH is in force.
        const char *rows[][2] = {{"Erster", "Z"}, {"Zweiter", "A"}, {"Dritter", "M"}};
        for (const auto &r : rows) {
            EXPECT_TRUE(fill.APPEND());
            fill.FIELDPUT(QStringLiteral("NAME"), QString::fromLatin1(r[0]));
            fill.FIELDPUT(QStringLiteral("BEREICH"), QString::fromLatin1(r[1]));
        }
        // The table gets an order, but under another name. The refusal that follows thus comes
        // from the missing BEREICH and not from a table without any order.
        ASSERT_TRUE(fill.CREATEORDER(QStringLiteral("NAMEN"), QString(), QStringLiteral("NAME")));
        ASSERT_TRUE(fill.CLOSE());
    }
    // Without the tag "Bereich" the table is not shown.
    EXPECT_EQ(open(path), nullptr);
    expectFailureBox(path);
    {
        dbf::DBSERVER fill(path, false);
        ASSERT_TRUE(fill.CREATEORDER(QStringLiteral("BEREICH"), QString(), QStringLiteral("BEREICH")));
        ASSERT_TRUE(fill.CLOSE());
    }
    DTWFREEBROWSER *window = open(path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->server()->ORDERNAME().toUpper(), QStringLiteral("BEREICH"));
    EXPECT_EQ(window->BROWSER()->model()->index(0, 0).data().toString().trimmed(), QStringLiteral("Zweiter"));
}

TEST(CompletenessCommand, OpensTheProtocolOrShowsItItself)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    FakeShell shell;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "Abel", "Anna", "w"}}));
    QStringList opened;
    // The opener's return value decides what follows: true means the protocol was shown elsewhere,
    // false makes the command show it in a window of its own.
    setProtocolOpener([&opened](const QString &path) {
        opened.append(path);
        return true;
    });
    installMasterDataCommands(shell);
    shell.dispatch(QStringLiteral("CHECKVOLLSTAENDIGKEIT"));
    EXPECT_EQ(opened, QStringList({folder.path(QStringLiteral("CheckVollständigkeit.txt"))}));
    // No program for text files: the program's own read-only window.
    setProtocolOpener([](const QString &) { return false; });
    shell.dispatch(QStringLiteral("CHECKVOLLSTAENDIGKEIT"));
    auto *viewer = shell.window.findChild<QWidget *>(QStringLiteral("PROTOKOLLANZEIGE"));
    ASSERT_NE(viewer, nullptr);
    auto *text = viewer->findChild<QPlainTextEdit *>();
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Abel , Anna  (9a)")));
    // The 6 belongs to this one candidate, for whom just four values are filled in. A check added
    // to or taken from the protocol changes the number.
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Insgesamt wurden 6 Fehler gefunden.")));
    setProtocolOpener({});
}

TEST(ShellMenu, EveryMasterDataCommandIsBuiltAndTheToolbarComesBack)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    ASSERT_TRUE(folder.candidatesWith({}));
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    ASSERT_TRUE(folder.classesWith({{"9a", 1}}));
    ASSERT_TRUE(folder.counterAt(0));
    // The braces are needed: with round brackets around QString() the line would declare a
    // function instead of creating a shell.
    WINSHELL shell{QString()};
    installMasterDataCommands(shell);
    shell.show();
    // The empty path makes the first FREIERZUGRIFF below behave as cancelled. The chooser is
    // replaced later for the run that opens a table.
    setFreeAccessFileChooser([](QWidget *, const QString &, const QString &) { return QString(); });
    for (const char *name : {"EDITSTAMMDATEN", "EDITSTAMMDATENL", "DEMODATEI", "FREIERZUGRIFF"})
        EXPECT_TRUE(shell.hasCommand(QString::fromLatin1(name))) << name;
    for (const char *name : {"EDITSTAMMDATEN", "EDITSTAMMDATENL"}) {
        shell.dispatch(QString::fromLatin1(name));
        EXPECT_FALSE(shell.toolBar()->isVisible()) << name;
        auto *area = shell.findChild<QMdiArea *>();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->subWindowList().size(), 1);
        QMdiSubWindow *frame = area->subWindowList().first();
        // These two windows have no close box on their frame, so they are left through their own
        // PSHCLOSE button.
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint) << name;
        QTest::mouseClick(frame->widget()->findChild<QPushButton *>(QStringLiteral("PSHCLOSE")), Qt::LeftButton);
        // The subwindow disappears only once the event loop has run, so the test waits up to two
        // seconds before it looks at the toolbar.
        QV_EXPECT_EVENTUALLY_T(area->subWindowList().isEmpty(), 2000) << name;
        EXPECT_TRUE(shell.toolBar()->isVisible()) << name;
    }
    shell.dispatch(QStringLiteral("DEMODATEI"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Es wurden 5 Prüflinge der Klasse 9Z angelegt!"));
    shell.dispatch(QStringLiteral("FREIERZUGRIFF"));  // cancelled
    EXPECT_TRUE(shell.toolBar()->isVisible());
    // Opened, then closed by the frame's close box: the toolbar comes back.
    const QString classes = folder.path(QStringLiteral("Klassen.dbf"));
    setFreeAccessFileChooser([classes](QWidget *, const QString &, const QString &) { return classes; });
    shell.dispatch(QStringLiteral("FREIERZUGRIFF"));
    EXPECT_FALSE(shell.toolBar()->isVisible());
    auto *area = shell.findChild<QMdiArea *>();
    ASSERT_EQ(area->subWindowList().size(), 1);
    area->subWindowList().first()->close();
    QV_EXPECT_EVENTUALLY_T(area->subWindowList().isEmpty(), 2000);
    EXPECT_TRUE(shell.toolBar()->isVisible());
    setFreeAccessFileChooser({});
    shell.hide();
}

} // namespace

namespace {

// F5 to F8 move the teachers window while it is active in the shell.
TEST(TeachersInTheShell, FunctionKeysMove)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    {
        dbf::DBSERVER fill(folder.path(QStringLiteral("Lehrer.dbf")));
        // The names go in unsorted while the window lists them sorted: Adler, Jung, Weiss.
        for (const char *name : {"Weiss", "Adler", "Jung"}) {
            EXPECT_TRUE(fill.APPEND());
            fill.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(name));
        }
        fill.CLOSE();
    }
    WINSHELL shell{QString()};
    installMasterDataCommands(shell);
    shell.show();
    shell.dispatch(QStringLiteral("EDITSTAMMDATENL"));
    auto *area = shell.findChild<QMdiArea *>();
    ASSERT_EQ(area->subWindowList().size(), 1);
    // Key presses reach the shell's commands only while its window is active, so both the
    // subwindow and the shell itself are activated and waited for first.
    area->setActiveSubWindow(area->subWindowList().first());
    QApplication::setActiveWindow(&shell);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    auto *teachers = qobject_cast<DTASTAMMDATENL *>(area->subWindowList().first()->widget());
    ASSERT_NE(teachers, nullptr);
    // Starting at Adler, F7 goes to the next (Jung), F8 to the last (Weiss), F6 back one (Jung)
    // and F5 to the first (Adler). Each step depends on the one before it.
    const struct {
        Qt::Key key;
        const char *name;
    } keys[] = {{Qt::Key_F7, "Jung"}, {Qt::Key_F8, "Weiss"}, {Qt::Key_F6, "Jung"}, {Qt::Key_F5, "Adler"}};
    for (const auto &k : keys) {
        QTest::keyClick(teachers->grid(), k.key);
        EXPECT_EQ(teachers->server()->FIELDGET(QStringLiteral("ZUNAME")).toString().trimmed(), QString::fromLatin1(k.name));
    }
    teachers->PSHCLOSE();
    shell.hide();
}

// Notes the path and reports success, so the export can be checked without a program being
// started.
class RecordingOpener : public DocumentOpener {
public:
    bool open(const QString &path) override
    {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

// A new installation tried out as a user would, from the shell's commands:
// demo candidates, one added to 9Z, Ethik for the class, exam numbers, the
// class teacher, the completeness protocol, a teacher added and named, and
// the spreadsheet export.
TEST(NewUser, DemoClassFromStartToExport)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    RecordingOpener documents;
    // The address of a local object is handed over here, so it has to be taken out again at the
    // end of the test, before the object goes out of scope.
    DocumentOpener::install(&documents);
    QTemporaryDir machine;
    SETGLOBAL(QStringLiteral("CINIPFAD"), machine.path() + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    ASSERT_TRUE(folder.create(data::qvpwHsSchema()));
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    ASSERT_TRUE(folder.classesWith({{"9Z", 9}}));
    ASSERT_TRUE(folder.counterAt(0));
    QStringList protocols;
    setProtocolOpener([&protocols](const QString &path) {
        protocols.append(path);
        return true;
    });
    WINSHELL shell{QString()};
    installMasterDataCommands(shell);
    shell.show();

    // Puts five candidates into 9Z; the row counts that follow build on this, 5 at first and 6
    // after the new one is saved.
    shell.dispatch(QStringLiteral("DEMODATEI"));
    shell.dispatch(QStringLiteral("EDITSTAMMDATEN"));
    auto *area = shell.findChild<QMdiArea *>();
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto *window = qobject_cast<DTASTAMMDATEN *>(area->subWindowList().first()->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->grid()->model()->rowCount(), 5);

    // A candidate added to 9Z.
    ui.answers = {UserInterface::Answer::Yes};
    window->PSHNEU();
    auto *surname = window->findChild<QLineEdit *>(QStringLiteral("ZUNAME_S"));
    QTest::keyClicks(surname, QStringLiteral("Neu"));
    // Tab takes the focus out of the field, which ends the input there before the candidate is
    // saved.
    QTest::keyClick(surname, Qt::Key_Tab);
    window->PSHSAVE();
    EXPECT_EQ(window->grid()->model()->rowCount(), 6);

    // Ethik for the whole class.
    whenModal<DLGRELUNT2>([](DLGRELUNT2 &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
        // Row 2 is the third entry, stored as RELUNT_ID 9685. With RBKLASSE chosen it goes to the
        // six candidates of the class and not to a single one.
        list->setCurrentRow(2);
        dialog.findChild<QRadioButton *>(QStringLiteral("RBKLASSE"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    // The handler above has to be registered first, because this call comes back only after the
    // dialog has been closed.
    window->PSHRELUNT();
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "RELUNT_ID"), QStringList(6, QStringLiteral("9685")));

    // Exam numbers.
    whenModal<DLGPRUEFNR>([](DLGPRUEFNR &dialog) {
        dialog.findChild<QCheckBox *>(QStringLiteral("CHKNRNEU"))->click();
        dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->click();
    });
    ui.answers = {UserInterface::Answer::Yes};
    window->PSHPRUEFNR();
    QStringList numbers = folder.column(QStringLiteral("QVPW_HS.dbf"), "PRNR");
    // The records need not lie in the order of their numbers. Sorting as text is enough for 1 to
    // 6; with ten candidates "10" would come before "2".
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "5", "6"}));

    // The class teacher.
    auto *teacher = window->findChild<QLineEdit *>(QStringLiteral("KL_LEHRER"));
    teacher->setFocus();
    QTest::keyClicks(teacher, QStringLiteral("Herr Maier"));
    // No Tab follows the typing this time, so PSHLEHRER has to take the name while the cursor is
    // still in the field.
    window->PSHLEHRER();
    EXPECT_EQ(folder.column(QStringLiteral("QVPW_HS.dbf"), "KL_LEHRER"), QStringList(6, QStringLiteral("Herr Maier")));

    // "Überprüfen" writes and opens its protocol.
    window->PSHCHECK();
    ASSERT_EQ(protocols.size(), 1);
    QFile protocol(protocols.first());
    ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
    // The 24 counts what is left open for six candidates after the steps above. Leaving out or
    // moving one of those steps can change it.
    EXPECT_TRUE(protocol.readAll().contains("Insgesamt wurden 24 Fehler gefunden."));

    // The spreadsheet export is opened.
    ui.answers = {UserInterface::Answer::Yes};
    window->PSHEXCEL();
    ASSERT_EQ(documents.opened.size(), 1);
    EXPECT_TRUE(documents.opened.first().endsWith(QStringLiteral("QV-Export.xlsx")));
    // With this window closed, the teachers window is the one subwindow that the next size check
    // expects.
    window->PSHCLOSE();

    // A teacher added and named in the list.
    shell.dispatch(QStringLiteral("EDITSTAMMDATENL"));
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto *teachers = qobject_cast<DTASTAMMDATENL *>(area->subWindowList().first()->widget());
    ASSERT_NE(teachers, nullptr);
    teachers->PSHNEU();
    BBROWSER *grid = teachers->grid();
    grid->setFocus();
    grid->setCURRENTROW(0);
    // The name typed here ends up in ZUNAME, the first column of the list, so this column number
    // counts from 1 while the row number counts from 0.
    grid->setCURRENTCOLUMN(1);
    ASSERT_TRUE(grid->EDIT());
    QLineEdit *cell = nullptr;
    for (QLineEdit *candidate : grid->findChildren<QLineEdit *>())
        if (candidate->isVisible())
            cell = candidate;
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("Maier"));
    QTest::keyClick(cell, Qt::Key_Return);
    teachers->PSHCLOSE();
    EXPECT_EQ(folder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME"), QStringList({"Maier"}));
    // Candidates and teachers draw on the same counter. It starts at 0, the five demo candidates
    // and the added one take 1 to 6, and the teacher gets 7, padded to seven digits.
    EXPECT_EQ(folder.column(QStringLiteral("Lehrer.dbf"), "BARCODE"), QStringList({"0000007"}));

    // Both installed openers refer to local objects of this test, so they are removed before it
    // returns.
    setProtocolOpener({});
    DocumentOpener::install(nullptr);
    SETGLOBAL(QStringLiteral("CINIPFAD"), QVariant());
    shell.hide();
}

} // namespace
