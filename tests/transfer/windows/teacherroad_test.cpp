// The teachers taken over as the office does it: "Einlesen" in the teachers
// window, the source dialog and the path dialog, then the window reopened on
// the new teachers and the barcode counter at the highest barcode in use.
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/masterdatacommands.h"

#include "base/globalstore.h"
#include "candidatetables.h"
#include "data/barcodecounter.h"
#include "data/schemaregistry.h"
#include "fakeshell.h"
#include "modalhelper.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transfer/windows/transferwindows.h"
#include "transfer/windows/dlgeinlesenl.h"
#include "transfer/windows/dlgqvpfad.h"
#include "transferfixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString recordsFixture() { return testfixtures::importFixture("datadir"); }

// Gives each test its own temporary copy of the records folder and a fresh data folder, so a test
// may delete or overwrite files in both. The shell collects the opened windows in mShell.added,
// and mFirst points to the window that the next click goes to.
class TeacherRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRecords.isValid());
        for (const QString &name : QDir(recordsFixture()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(recordsFixture()).filePath(name), mRecords.filePath(name)));
        // The path dialog shows this folder when it opens, so the tests only need to press PSHOK
        // there.
        ASSERT_TRUE(testfixtures::rememberRecordsFolder(mRecords.path()));
        ASSERT_TRUE(mFolder.create(data::lehrerSchema()));
        {
            // These two names are the old stock by which the tests tell the outcomes apart: a
            // take-over from the records folder replaces them, a refused one leaves them alone,
            // and a CSV import appends after them. The inner block closes the table before the
            // window is opened on it.
            dbf::DBSERVER fill(mFolder.path(QStringLiteral("Lehrer.dbf")));
            for (const char *name : {"Eigen", "Vorher"}) {
                EXPECT_TRUE(fill.APPEND());
                fill.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(name));
            }
            fill.CLOSE();
        }
        ASSERT_TRUE(mFolder.candidatesWith({{"9x", "Altmann", "Anna", "w"}}));
        // The counter starts low so that a rise to the highest imported barcode can be seen.
        ASSERT_TRUE(mFolder.counterAt(1));
        installMasterDataCommands(mShell);
        mShell.dispatch(QStringLiteral("EDITSTAMMDATENL"));
        ASSERT_EQ(mShell.added.size(), 1);
        mFirst = window(0);
    }
    // After a reopening the last window added is the live one, since mFirst may already be
    // deleted; otherwise mFirst itself is closed. The displays and the file chooser are set
    // outside the fixture and would reach into the next test. A chooser may also hold a reference
    // to a local of the test that has ended.
    void TearDown() override
    {
        if (mShell.added.size() > 1)
            window(int(mShell.added.size()) - 1)->PSHCLOSE();
        else if (mFirst)
            mFirst->PSHCLOSE();
        transfer::TransferDisplays::install(nullptr);
        transfer::setFileChooser({});
    }
    // An index out of range or a window of another class gives null, so callers assert the number
    // of windows or the pointer first.
    DTASTAMMDATENL *window(int i) { return qobject_cast<DTASTAMMDATENL *>(mShell.added.value(i)); }
    // The dialogs run inside the click, so the whenModal handlers have to be set before this is
    // called.
    void clickEinlesen()
    {
        ASSERT_FALSE(mFirst.isNull());
        QTest::mouseClick(mFirst->findChild<QPushButton *>(QStringLiteral("PSHEINLESEN")), Qt::LeftButton);
        // Objects given to deleteLater would otherwise wait for an event loop. Deleting them here
        // lets mFirst turn null before the test looks at it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList teachers() { return mFolder.column(QStringLiteral("Lehrer.dbf"), "ZUNAME"); }

    QTemporaryDir mRecords;
    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
    // Turns null by itself when the window is deleted, which the tests use to see whether it was
    // replaced.
    QPointer<DTASTAMMDATENL> mFirst;
};

TEST_F(TeacherRoad, TheRecordsProgramsTeachersArriveAndTheWindowReopens)
{
    // Collects one entry per dialog in the order they appear, so two entries prove that the source
    // dialog came first and the path dialog second.
    QStringList seen;
    whenModal<DLGEINLESENL>([&](DLGEINLESENL &d) {
        seen.append(d.windowTitle());
        EXPECT_TRUE(d.findChild<QRadioButton *>(QStringLiteral("RBQVDIREKT"))->isChecked());
        // Return accepts the dialog with RBQVDIREKT still selected, so the direct road is the one
        // taken without touching a radio button.
        QTest::keyClick(&d, Qt::Key_Return);
    });
    whenModal<DLGQVPFAD>([&](DLGQVPFAD &d) {
        seen.append(d.findChild<QLabel *>(QStringLiteral("DATPFAD"))->text());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    clickEinlesen();

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Stammdaten einlesen (Lehrkräfte)"));
    // Both paths are cleaned because separators or a trailing slash may differ while the folder is
    // the same.
    EXPECT_EQ(QDir::cleanPath(seen[1]), QDir::cleanPath(mRecords.path()));
    EXPECT_TRUE(mUi.messages.isEmpty()) << mUi.messages.value(0).text.toStdString();
    EXPECT_FALSE(teachers().contains(QStringLiteral("Eigen")));
    EXPECT_TRUE(teachers().contains(QStringLiteral("Lämmle")));
    // The barcodes of the records program's teachers run up to 0000514.
    EXPECT_GE(mFolder.counter(), 513);
    // The old window may be deleted or just hidden, and this may take a few turns of the event
    // loop. The null test comes first so that a deleted window is not asked for its visibility.
    QTRY_VERIFY(mFirst.isNull() || !mFirst->isVisible());
    ASSERT_EQ(mShell.added.size(), 2);
    ASSERT_NE(window(1), nullptr);
    ASSERT_NE(window(1)->server(), nullptr);
    EXPECT_EQ(window(1)->server()->RECCOUNT(), 14u);
}

TEST_F(TeacherRoad, AMissingFileIsNamedAndTheWindowIsReopenedOnTheOldTeachers)
{
    // Only the memo file is taken away; the other records files stay in place. The message names
    // the missing file in capitals although it is Lehrer.fpt on disk.
    QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.fpt")));
    whenModal<DLGEINLESENL>([](DLGEINLESENL &d) { QTest::keyClick(&d, Qt::Key_Return); });
    whenModal<DLGQVPFAD>([](DLGQVPFAD &d) { QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton); });
    clickEinlesen();
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Datei LEHRER.FPT fehlt!"));
    EXPECT_EQ(teachers(), (QStringList{"Eigen", "Vorher"}));
    // A second window is expected even though nothing was taken over: the refusal comes after the
    // first window has given way.
    ASSERT_EQ(mShell.added.size(), 2);
    EXPECT_EQ(window(1)->server()->RECCOUNT(), 2u);
}

// The live teachers files of the data folder (whatever their letter case) with their checksums.
QMap<QString, QByteArray> teacherFiles(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    // QDir matches name filters without regard to case unless told otherwise. The names found on
    // disk become the keys, so a renamed file makes the maps differ just as changed bytes do.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("lehrer.*")}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        // A file that cannot be opened is left out of the map, which then fails the check for
        // three files or the comparison.
        if (file.open(QIODevice::ReadOnly))
            sums.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

TEST_F(TeacherRoad, AFailedTakeOverLeavesTheThreeLiveFilesByteIdentical)
{
    // A data folder that took teachers over before holds the memo file too.
    ASSERT_TRUE(QFile::copy(mRecords.filePath(QStringLiteral("Lehrer.fpt")), mFolder.path(QStringLiteral("Lehrer.fpt"))));
    // This is the first of the two users entered in the QVHSUser table below, so the second one
    // counts as the other workstation.
    SETGLOBAL(QStringLiteral("CUSERNAME"), QStringLiteral("PC1_sekretariat"));
    // Each case runs arrange after the checksums are taken, expects message as the start of the
    // last message shown, and says with pathDialog whether the path dialog comes at all.
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *message;
        bool pathDialog;
    } cases[] = {
        {"memo file missing", [&] { QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.fpt"))); },
         "Datei LEHRER.FPT fehlt!", true},
        {"the second copy fails",
         [] {
             // Failing at the second copy means that one file has already been copied when the
             // take-over breaks off, so a half-replaced set would show up in the checksums.
             transfer::setImportFaultHook(
                 [](transfer::ImportStep step, int n) { return step == transfer::ImportStep::Copy && n == 2; });
         },
         "Es konnten nicht alle Dateien gelesen werden.", true},
        {"another workstation checked in",
         [&] {
             // Nothing removes this table after its round, and both users stay checked in. The
             // case therefore has to remain the last one, or the following cases would be refused
             // for the same reason.
             const QString users = mFolder.path(QStringLiteral("QVHSUser.dbf"));
             ASSERT_TRUE(dbf::DBCREATE(users, data::qvhsSchema().structure()).ok());
             dbf::DBSERVER table(users, false);
             for (const char *user : {"PC1_sekretariat", "PC2_lehrerzimmer"}) {
                 EXPECT_TRUE(table.APPEND());
                 table.FIELDPUT(QStringLiteral("USER"), QString::fromLatin1(user));
                 table.FIELDPUT(QStringLiteral("CHECKED_IN"), true);
             }
             table.CLOSE();
         },
         "Einlesen im Moment nicht möglich!\r\nAn einem weiteren Arbeitsplatz ist das Programm angemeldet.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round and before arrange, so the comparison covers just this attempt.
        // The count of three guards against comparing maps that lack a file.
        const QMap<QString, QByteArray> before = teacherFiles(mFolder.folder());
        ASSERT_EQ(before.size(), 3);
        mUi.messages.clear();
        c.arrange();
        whenModal<DLGEINLESENL>([](DLGEINLESENL &d) { QTest::keyClick(&d, Qt::Key_Return); });
        // Refused before the records program's folder is looked for, the path dialog does not come.
        if (c.pathDialog)
            whenModal<DLGQVPFAD>([](DLGQVPFAD &d) {
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
            });
        clickEinlesen();
        // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
        // hook would stay set for later tests.
        transfer::setImportFaultHook({});
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages.last().text.startsWith(QString::fromUtf8(c.message))) << mUi.messages.last().text.toStdString();
        EXPECT_EQ(teacherFiles(mFolder.folder()), before);
        // The window comes back on the teachers it showed.
        ASSERT_GE(mShell.added.size(), 2);
        // Each failed round adds another window, so the newest is the last entry and not a fixed
        // index.
        DTASTAMMDATENL *reopened = window(int(mShell.added.size()) - 1);
        ASSERT_NE(reopened, nullptr);
        ASSERT_NE(reopened->server(), nullptr);
        EXPECT_EQ(reopened->server()->RECCOUNT(), 2u);
        // The next round starts from the window now open.
        mFirst = reopened;
        // Puts the records folder back as it was for the next case. QFile::copy does not
        // overwrite, so the old file is removed first; for the deleted memo file that removal
        // simply does nothing.
        for (const QString &name : QDir(recordsFixture()).entryList(QDir::Files)) {
            QFile::remove(mRecords.filePath(name));
            ASSERT_TRUE(QFile::copy(QDir(recordsFixture()).filePath(name), mRecords.filePath(name)));
        }
    }
    SETGLOBAL(QStringLiteral("CUSERNAME"), QString());
}

TEST_F(TeacherRoad, CancelAndTheCsvSourceKeepTheWindow)
{
    // Cancelling gives one message. The CSV choice gives two, the confirmation and then the final
    // information, which is why the expected count depends on radio.
    const struct {
        const char *radio; // nullptr: "Abbrechen"
        const char *message;
    } cases[] = {
        {nullptr, "Es wird nichts eingelesen."},
        // No file chosen, the confirmation left at its No.
        {"RBCSV", "Es wurde nichts eingelesen."},
    };
    // An empty path stands for a file dialog closed without a choice.
    transfer::setFileChooser([](QWidget *, const QString &, const QStringList &) { return QString(); });
    for (const auto &c : cases) {
        mUi.messages.clear();
        whenModal<DLGEINLESENL>([&](DLGEINLESENL &d) {
            if (!c.radio) {
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHCANCEL")), Qt::LeftButton);
                return;
            }
            auto *radio = d.findChild<QRadioButton *>(QString::fromLatin1(c.radio));
            // A radio button reacts only over its indicator and text, and the centre of a wide one
            // can lie beside them. The click therefore goes near the left edge at half height.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
        });
        clickEinlesen();
        ASSERT_EQ(mUi.messages.size(), c.radio ? 2 : 1) << c.message;
        EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Information"));
        EXPECT_EQ(mUi.messages.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(teachers(), (QStringList{"Eigen", "Vorher"}));
        // Still one window: here the old one is kept with its server open, unlike the refusals on
        // the direct road.
        EXPECT_EQ(mShell.added.size(), 1);
        ASSERT_FALSE(mFirst.isNull());
        EXPECT_NE(mFirst->server(), nullptr);
    }
}

TEST_F(TeacherRoad, CsvTeachersArriveInTheOpenWindowWithBarcodes)
{
    const QString csv = mRecords.filePath(QStringLiteral("lehrer.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One header line and two teachers; the umlauts also check that the text is decoded properly.
    file.write("Zuname;Vorname\nSchmidt;Eva\nÖztürk;Ümit\n");
    file.close();
    transfer::installTransferWindows(nullptr, {});
    transfer::setFileChooser([&](QWidget *, const QString &, const QStringList &) { return csv; });
    whenModal<DLGEINLESENL>([](DLGEINLESENL &d) {
        auto *radio = d.findChild<QRadioButton *>(QStringLiteral("RBCSV"));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QTest::keyClick(&d, Qt::Key_Return);
    });
    // The import asks for confirmation, and without this Yes it would end with nothing read.
    mUi.answers = {UserInterface::Answer::Yes};
    clickEinlesen();
    transfer::setFileChooser({});
    EXPECT_EQ(teachers(), (QStringList{"Eigen", "Vorher", "Schmidt", "Öztürk"}));
    // The window stays, on the file with the new teachers.
    EXPECT_EQ(mShell.added.size(), 1);
    ASSERT_FALSE(mFirst.isNull());
    ASSERT_NE(mFirst->server(), nullptr);
    EXPECT_EQ(mFirst->server()->visibleCount(), 4u);
    const QStringList barcodes = mFolder.column(QStringLiteral("Lehrer.dbf"), "BARCODE");
    ASSERT_EQ(barcodes.size(), 4);
    EXPECT_EQ(barcodes[2].size(), 7);
    // New teachers get consecutive seven-digit barcodes, and the counter is left at the last one
    // given out. If the first gets 0000002, the second gets 0000003 and the counter reads 3.
    EXPECT_EQ(barcodes[3].toInt(), barcodes[2].toInt() + 1);
    EXPECT_EQ(mFolder.counter(), barcodes[3].toInt());
}

} // namespace
