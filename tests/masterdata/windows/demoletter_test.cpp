// A letter for the demo class, as a new user tries the program: the demo
// candidates in the master-data window, all rows chosen with the keyboard,
// "Serienbrief", the letter clicked in the chooser and confirmed with Return,
// and the filled letter handed to the desktop, one section per candidate
// with the school's name.
#include "masterdata/democandidates.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/masterdatacommands.h"

#include "../candidatetables.h"
#include "fakeshell.h"
#include "mergeletters.h"
#include "modalhelper.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"
#include "ui/grid/bbrowser.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture lays out a data folder and a text folder in temporary directories, and both tests
// send the same run through the window before they judge the letter. SetUp must finish first,
// because the window needs the tables, the path globals and the letter template in place.
// mergeForTheWholeClass then drives the window, and the path of the result comes back through the
// list that the recording opener keeps. One test compares the letter's paragraphs and the marks in
// the candidates table, the other has an external program convert the file.
class DemoLetter : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, but TearDown still runs and clears
    // the globals.
    void SetUp() override
    {
        ASSERT_TRUE(mFiles.isValid());
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        QDir(mFiles.path()).mkpath(QStringLiteral("Texte"));
        QDir(mFiles.path()).mkpath(QStringLiteral("User_x"));
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), mFiles.filePath(QStringLiteral("Texte")) + u'/');
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), mFiles.filePath(QStringLiteral("User_x")) + u'/');
        ASSERT_TRUE(mFolder.create(data::qvpwHsSchema()));
        ASSERT_TRUE(mFolder.create(data::pruefAusdruckSchema()));
        ASSERT_TRUE(mFolder.classesWith({{"9Z", 1}}));
        ASSERT_TRUE(mFolder.counterAt(0));
        ASSERT_TRUE(masterdata::DEMODATEI(mFolder.folder()));
        INIFILE(mFolder.path(QStringLiteral("qvpw_hs.ini")))
            .WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1"), QStringLiteral("Werkrealschule Süd"));
        // Words in guillemets become merge fields and the rest stays plain text, so the second
        // paragraph mixes three fields with fixed words. Writing the file needs a Python with
        // python-docx; without it writeLetter returns false and the set-up stops.
        ASSERT_TRUE(mdtest::writeLetter(mFiles.filePath(QStringLiteral("Texte/Einladung.docx")),
                                        {QStringLiteral("«SCHULNAME1»"),
                                         QStringLiteral("Einladung für «VORNAME_S» «ZUNAME_S», Klasse «KLASSE»")}));
        // The row holds the bare file name, while the folder stands in CTEXTPFAD. The table is
        // closed again before a test opens the window.
        dbf::DBSERVER list(mFolder.path(QStringLiteral("PruefAusdruck.dbf")));
        EXPECT_TRUE(list.APPEND());
        list.FIELDPUT(QStringLiteral("BESCHREIB"), QStringLiteral("Einladung"));
        list.FIELDPUT(QStringLiteral("DATEINAME"), QStringLiteral("Einladung.docx"));
        list.CLOSE();
    }
    // The globals outlive the fixture, whereas the directories vanish with mFiles, so a value left
    // behind would point later tests at a deleted folder.
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("DATSORT"), QVariant());
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), QVariant());
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), QVariant());
    }
    // Runs the whole road in the window and returns the letter handed to the desktop.
    QString mergeForTheWholeClass()
    {
        DTASTAMMDATEN *window = EDITSTAMMDATEN(mShell);
        if (!window)
            return {};
        window->resize(760, 420);
        QApplication::processEvents();
        BBROWSER *grid = window->findChild<BBROWSER *>();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        // Counted before the merge starts, so the number shows what Ctrl+A selected and not what
        // the run left behind.
        mSelected = int(grid->selectionModel()->selectedRows().size());
        // Has to be set up before the click on PSHWORD: a modal dialog holds that call in its own
        // event loop, and the polling timer answers it from inside.
        whenModal<QDialog>([](QDialog &dialog) {
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTVORGABE"));
            // visualItemRect gives viewport coordinates, which is why the click goes to the
            // viewport and not to the list itself.
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
            if (!dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->isEnabled()) {
                dialog.reject();  // a failure, never a dialog left waiting
                return;
            }
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PSHWORD")), Qt::LeftButton);
        window->PSHCLOSE();
        // If nothing was opened, value(0) yields an empty string, so the tests stop at their own
        // check instead of reading past the end of the list.
        return mOpener.opened.value(0);
    }

    QTemporaryDir mFiles;
    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
    // Registers itself as the document opener when constructed and withdraws when destroyed, so it
    // stands in for the desktop just as long as the fixture lives.
    mdtest::RecordingOpener mOpener;
    int mSelected = 0;
};

TEST_F(DemoLetter, EveryDemoCandidateGetsALetter)
{
    const QString letter = mergeForTheWholeClass();
    EXPECT_EQ(mSelected, 5);
    // The letters follow the candidates file, as the merge data list them.
    ASSERT_FALSE(letter.isEmpty()) << qPrintable(mUi.messages.isEmpty() ? QString() : mUi.messages.last().text);
    // The leading 5 is the section count, followed by the non-empty paragraphs: five candidates
    // with two lines each make ten. letterText also appends the script's error output, so a failed
    // read shows up in this comparison.
    EXPECT_EQ(mdtest::letterText(letter).toStdString(),
              std::string("5 Werkrealschule Süd|Einladung für Micky Maus, Klasse 9Z|"
                          "Werkrealschule Süd|Einladung für Egon Tester, Klasse 9Z|"
                          "Werkrealschule Süd|Einladung für Erika Musterfrau, Klasse 9Z|"
                          "Werkrealschule Süd|Einladung für Susi Fröhlich, Klasse 9Z|"
                          "Werkrealschule Süd|Einladung für Fritzle Musterschüler, Klasse 9Z"));
    EXPECT_EQ(mFolder.column(QStringLiteral("QVPW_HS.dbf"), "MERKER"), QStringList({"X", "X", "X", "X", "X"}));
}

// Where a word processor is installed, it reads the letter: converted to
// text, the five invitations are there.
TEST_F(DemoLetter, TheWordProcessorReadsTheLetterWhereInstalled)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "soffice comes with tools/setup (libreoffice-writer-nogui)";
    const QString letter = mergeForTheWholeClass();
    ASSERT_FALSE(letter.isEmpty());
    QTemporaryDir out;
    QProcess p;
    // A profile inside the temporary directory keeps the run apart from the user's own settings
    // and from an instance already open. The path starts with a slash, so the URL gets its three
    // slashes.
    p.start(office, {QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                     QStringLiteral("--outdir"), out.path(), letter});
    ASSERT_TRUE(p.waitForFinished(120000));
    // The converter names its output after the input, so Einladung.docx would give Einladung.txt;
    // completeBaseName drops only the last suffix.
    QFile text(out.filePath(QFileInfo(letter).completeBaseName() + QStringLiteral(".txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << p.readAllStandardError().constData();
    const QString content = QString::fromUtf8(text.readAll());
    EXPECT_EQ(content.count(QStringLiteral("Werkrealschule Süd")), 5);
    EXPECT_TRUE(content.contains(QStringLiteral("Einladung für Egon Tester, Klasse 9Z")));
}

} // namespace
