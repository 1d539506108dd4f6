// The candidate import as the office runs it: "Einlesen" in the master-data
// window, the source dialog, the hints, the path dialog and the question,
// then the window reopened on the imported candidates.
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/masterdatacommands.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "maintenance/services/windows/dlgkopierziel.h"
#include "candidatetables.h"
#include "fakeshell.h"
#include "modalhelper.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transfer/windows/dlgeinlesen.h"
#include "transfer/windows/dlghinweis.h"
#include "transfer/windows/dlgqvpfad.h"
#include "transfer/windows/transferwindows.h"
#include "transferfixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

QString recordsFixture() { return testfixtures::importFixture("datadir"); }

// Every test starts with the master-data window open on two candidates of class 9x, so expected
// totals are built on 2: refused import 2, one added row 3, archive 2 + 54 = 56. A test registers
// its dialog handlers and answers first, then clicks once and compares files, messages and
// windows. A failed ASSERT in SetUp skips the test body but not TearDown.
class ImportRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRecords.isValid());
        // Works on a copy, because some tests write their own CSV file or workbook into this
        // folder. Only plain files are copied, no subfolders.
        for (const QString &name : QDir(recordsFixture()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(recordsFixture()).filePath(name), mRecords.filePath(name)));
        // The path dialog has to offer exactly this folder; the first test compares its DATPFAD
        // label with it.
        ASSERT_TRUE(testfixtures::rememberRecordsFolder(mRecords.path()));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        SETGLOBAL(QStringLiteral("CINIPFAD"), mFolder.folder());
        ASSERT_TRUE(mFolder.candidatesWith({{"9x", "Altmann", "Anna", "w"}, {"9x", "Vorjahr", "Ben"}}));
        ASSERT_TRUE(mFolder.classesWith({{"9x", 901}}));
        ASSERT_TRUE(mFolder.counterAt(1));
        // Records the path instead of opening a viewer. The lambda holds the fixture's this
        // pointer, so TearDown must remove it before the fixture is destroyed.
        setProtocolOpener([this](const QString &path) {
            mProtocols.append(path);
            return true;
        });
        // The command has to be registered before it is dispatched, and the globals and tables
        // above must be in place before the window opens on them.
        installMasterDataCommands(mShell);
        mShell.dispatch(QStringLiteral("EDITSTAMMDATEN"));
        // Guards window(0) and fixes the baseline: a later size of 2 means the window was
        // reopened, a size of 1 that it was not.
        ASSERT_EQ(mShell.added.size(), 1);
        mFirst = window(0);
    }
    // Closes whichever window is current: the last one added if the import reopened it, otherwise
    // the first, provided it still exists. mFirst is also null here when SetUp stopped early.
    void TearDown() override
    {
        // The first window may be gone; the shell's list does not know.
        if (mShell.added.size() > 1)
            window(int(mShell.added.size()) - 1)->PSHCLOSE();
        else if (mFirst)
            mFirst->PSHCLOSE();
        setProtocolOpener({});
        transfer::TransferDisplays::install(nullptr);
    }
    // Gives null for an index past the end as well as for a widget of another type, so tests check
    // the result before using it.
    DTASTAMMDATEN *window(int i) { return qobject_cast<DTASTAMMDATEN *>(mShell.added.value(i)); }
    // Runs the whole import: the dialogs open and are answered while the click is being handled,
    // so handlers, answers and file chooser must be set beforehand. An ASSERT failing in here
    // leaves only this helper; the calling test goes on.
    void clickEinlesen()
    {
        ASSERT_FALSE(mFirst.isNull());
        auto *button = mFirst->findChild<QPushButton *>(QStringLiteral("PSHEINLESEN"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The answering timers go once the dialogs' loops have ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens the table anew on each call, so it sees what is in the file and not what a window
    // holds. The server is local and is gone again on return, so the helper keeps no hold on the
    // table.
    quint32 candidateCount()
    {
        dbf::DBSERVER server(mFolder.path(QStringLiteral("QVPW_HS.dbf")), true, true);
        return server.RECCOUNT();
    }

    // Members are destroyed in reverse order, so the shell goes first, then the recorded
    // interface, and the two folders last.
    QTemporaryDir mRecords;
    mdtest::DataFolder mFolder;
    // Tests fill answers in the order in which the questions will come; messages and
    // questionDefaults are read afterwards.
    RecordingUserInterface mUi;
    FakeShell mShell;
    QStringList mProtocols;
    // A QPointer, because an import may close and delete this window; it then turns null instead
    // of dangling.
    QPointer<DTASTAMMDATEN> mFirst;
};

// Returns copies in the order of display, so [0] is the first message of that kind and last() the
// most recent.
QList<RecordingUserInterface::Message> ofKind(const RecordingUserInterface &ui, const char *kind)
{
    QList<RecordingUserInterface::Message> found;
    for (const auto &m : ui.messages)
        if (m.kind == QLatin1String(kind))
            found.append(m);
    return found;
}

TEST_F(ImportRoad, TheRecordsFolderIsImportedThroughTheDialogsAndTheWindowReopens)
{
    // Captured by reference in the handlers, which run inside clickEinlesen() while this list is
    // alive. Each handler adds one entry, so the contents also prove the order of the dialogs.
    QStringList seen;
    whenModal<DLGEINLESEN>([&](DLGEINLESEN &d) {
        seen.append(d.windowTitle());
        QTest::keyClick(&d, Qt::Key_Return); // "Vendrano (direkt)" is preselected
    });
    whenModal<DLGHINWEIS>([&](DLGHINWEIS &d) {
        // Takes only the first line of the hint, its heading; the rest of the text is not
        // compared.
        seen.append(d.text().section(QLatin1Char('\n'), 0, 0));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    whenModal<DLGQVPFAD>([&](DLGQVPFAD &d) {
        seen.append(d.findChild<QLabel *>(QStringLiteral("DATPFAD"))->text());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    mUi.answers = {UserInterface::Answer::Yes};
    clickEinlesen();

    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("Stammdaten einlesen"));
    EXPECT_EQ(seen[1], QStringLiteral("Vor dem Einlesen der Schülerdaten"));
    EXPECT_EQ(QDir::cleanPath(seen[2]), QDir::cleanPath(mRecords.path()));
    ASSERT_EQ(ofKind(mUi, "question").size(), 1);
    // The fixture holds 53 pupils. The table must then also have 53 records, not 2 + 53 = 55: this
    // source replaces the present candidates, whereas the archive adds to them.
    EXPECT_TRUE(ofKind(mUi, "question")[0].text.contains(QStringLiteral("53 Schüler")));
    EXPECT_EQ(mProtocols.size(), 1);
    // The old window let go of the candidates file and a new one shows the imported ones.
    EXPECT_EQ(candidateCount(), 53u);
    // Closing may finish only in the event loop, so this keeps processing events until the window
    // is deleted or hidden. isNull() comes first to protect the call after it.
    QTRY_VERIFY(mFirst.isNull() || !mFirst->isVisible());
    ASSERT_EQ(mShell.added.size(), 2);
    ASSERT_NE(window(1), nullptr);
    ASSERT_NE(window(1)->server(), nullptr);
    EXPECT_EQ(window(1)->server()->RECCOUNT(), 53u);
}

// The hint is left with Escape and the path dialog by closing it, neither with PSHOK, and a
// question would be answered with no. Only the outcome is checked: still two records, and a second
// window showing them.
TEST_F(ImportRoad, NeinLeavesTheCandidatesAndReopensTheWindow)
{
    whenModal<DLGEINLESEN>([](DLGEINLESEN &d) { QTest::keyClick(&d, Qt::Key_Return); });
    whenModal<DLGHINWEIS>([](DLGHINWEIS &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    whenModal<DLGQVPFAD>([](DLGQVPFAD &d) { d.close(); });
    mUi.answers = {UserInterface::Answer::No};
    clickEinlesen();
    EXPECT_EQ(candidateCount(), 2u);
    ASSERT_EQ(mShell.added.size(), 2);
    EXPECT_EQ(window(1)->server()->RECCOUNT(), 2u);
}

TEST_F(ImportRoad, CsvCandidatesArriveInTheOpenWindow)
{
    const QString csv = mRecords.filePath(QStringLiteral("liste.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header and two rows separated by semicolons; the second row has an empty last column.
    // Closing the file below flushes it before the import reads it.
    file.write("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9x;Neu;Nina;w;n@example.org\n9x;Neumann;Nils;m;\n");
    file.close();
    // Stands in for the file dialog. The lambda refers to the local csv, so the chooser has to be
    // reset before the test ends.
    transfer::setFileChooser([&](QWidget *, const QString &, const QStringList &) { return csv; });
    whenModal<DLGEINLESEN>([&](DLGEINLESEN &d) {
        auto *radio = d.findChild<QRadioButton *>(QStringLiteral("RBCSV"));
        // Clicks near the left edge, on the round indicator. A radio button reacts only over its
        // indicator and label, so the default click in the middle could miss when the widget is
        // wider than its text.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        // Ticking this box is what brings the deletion question ahead of the others.
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("CHKKILL")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    transfer::installTransferWindows(nullptr, {});
    // Delete the present ones: yes; classes defined: yes; read the file: yes.
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    clickEinlesen();
    transfer::setFileChooser({});
    EXPECT_EQ(ofKind(mUi, "information").last().text,
              QStringLiteral("Bei den eingelesenen Prüflingen müssen noch Daten (Fremdsprache etc.) nachgetragen werden!"));
    // Unlike the folder import, this one keeps the same window: mFirst is alive, nothing was added
    // to the shell, and its server already shows the new rows.
    ASSERT_FALSE(mFirst.isNull());
    EXPECT_EQ(mShell.added.size(), 1);
    ASSERT_NE(mFirst->server(), nullptr);
    EXPECT_EQ(mFirst->server()->visibleCount(), 2u);
    dbf::DBSERVER check(mFolder.path(QStringLiteral("QVPW_HS.dbf")), true, true);
    EXPECT_EQ(check.visibleCount(), 2u);
    check.GOTOP();
    // Fields have a fixed width, hence the trimming. Had the old candidates survived, Altmann
    // would stand before Neu here.
    EXPECT_EQ(check.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Neu"));
}

TEST_F(ImportRoad, DeletionAnsweredNoKeepsThePresentCandidatesAndTheImportRunsAllTheSame)
{
    const QString csv = mRecords.filePath(QStringLiteral("liste.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9x;Neu;Nina;w;\n");
    file.close();
    transfer::setFileChooser([&](QWidget *, const QString &, const QStringList &) { return csv; });
    transfer::installTransferWindows(nullptr, {});
    whenModal<DLGEINLESEN>([](DLGEINLESEN &d) {
        auto *radio = d.findChild<QRadioButton *>(QStringLiteral("RBCSV"));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("CHKKILL")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    // Delete the present ones: no; classes defined: yes; read the file: yes.
    mUi.answers = {UserInterface::Answer::No, UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    clickEinlesen();
    transfer::setFileChooser({});
    const auto questions = ofKind(mUi, "question");
    // All three questions must still come: the no to the first one skips the deletion, not the
    // import. The result is 2 present + 1 new = 3 visible candidates.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0].text, QStringLiteral("Wollen Sie die vorhandenen Daten tatsächlich löschen?"));
    // Enter alone keeps the candidates: "Nein" is preselected, as in the
    // window's own delete question.
    ASSERT_FALSE(mUi.questionDefaults.isEmpty());
    EXPECT_EQ(mUi.questionDefaults[0], UserInterface::Answer::No);
    dbf::DBSERVER check(mFolder.path(QStringLiteral("QVPW_HS.dbf")), true, true);
    EXPECT_EQ(check.visibleCount(), 3u);
    ASSERT_FALSE(mFirst.isNull());
    EXPECT_EQ(mFirst->server()->visibleCount(), 3u);
}

TEST_F(ImportRoad, AsvWorkbookReplacesTheCandidatesAndTheWindowCloses)
{
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
    const QString workbook = mRecords.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(workbook).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Same two people as in the CSV test, but with other column titles and the sex in capitals.
    const char *rows[][4] = {{"Klasse", "Familienname", "Rufname", "Geschlecht"},
                             {"9x", "Neu", "Nina", "W"},
                             {"9x", "Neumann", "Nils", "M"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][c], nullptr);
    // libxlsxwriter writes the file only on closing, and frees the workbook with it; wb and ws
    // must not be used afterwards.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    transfer::setFileChooser([&](QWidget *, const QString &, const QStringList &) { return workbook; });
    transfer::installTransferWindows(nullptr, {});
    whenModal<DLGEINLESEN>([](DLGEINLESEN &d) {
        auto *radio = d.findChild<QRadioButton *>(QStringLiteral("RBASV"));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("CHKKILL")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    // Delete the present ones: yes; classes defined: yes.
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    clickEinlesen();
    transfer::setFileChooser({});
    EXPECT_TRUE(ofKind(mUi, "information").last().text.startsWith(QStringLiteral("Die Datenübernahme ist beendet.")));
    QStringList names = mFolder.column(QStringLiteral("QVPW_HS.dbf"), "ZUNAME_S");
    // column() reports deleted records as "<deleted>". Dropping them leaves the live names,
    // whether or not the old records are still in the file.
    names.removeAll(QStringLiteral("<deleted>"));
    EXPECT_EQ(names, (QStringList{"Neu", "Neumann"}));
    // Not reopened: the user checks the new data from the menu.
    QTRY_VERIFY(mFirst.isNull() || !mFirst->isVisible());
    EXPECT_EQ(mShell.added.size(), 1);
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QVariant());
}

TEST_F(ImportRoad, CancelOrTheClassQuestionAnsweredNoImportNothing)
{
    // Each case gives the radio button to choose and the one information message expected, with
    // its title.
    const struct {
        const char *radio; // nullptr: "Abbrechen"
        const char *message;
        const char *title;
    } cases[] = {
        {nullptr, "Es wird nichts eingelesen.", "Information"},
        {"RBASV", "Einlesen abgebrochen.", "Info"},
        {"RBCSV", "Einlesen abgebrochen.", "Info"},
    };
    // The passes share one window and one set of tables, which works because each must leave both
    // unchanged. Messages are cleared so that the counts below belong to a single pass.
    for (const auto &c : cases) {
        mUi.messages.clear();
        whenModal<DLGEINLESEN>([&](DLGEINLESEN &d) {
            if (!c.radio) {
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHCANCEL")), Qt::LeftButton);
                return;
            }
            auto *radio = d.findChild<QRadioButton *>(QString::fromLatin1(c.radio));
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
            QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("CHKKILL")), Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
        });
        // The deletion confirmed, the classes not defined: nothing is deleted.
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::No};
        clickEinlesen();
        ASSERT_EQ(ofKind(mUi, "information").size(), 1) << c.message;
        EXPECT_EQ(ofKind(mUi, "information")[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(ofKind(mUi, "information")[0].title, QString::fromUtf8(c.title));
        // Two questions, deletion and classes, once a source is chosen; none after cancelling,
        // where the prepared answers stay unused until the next pass overwrites them.
        EXPECT_EQ(ofKind(mUi, "question").size(), c.radio ? 2 : 0);
        dbf::DBSERVER check(mFolder.path(QStringLiteral("QVPW_HS.dbf")), true, true);
        // Both counts matter: visibleCount shows that no candidate was marked deleted, the record
        // count that none was appended.
        EXPECT_EQ(check.visibleCount(), 2u);
        EXPECT_EQ(candidateCount(), 2u);
        EXPECT_EQ(mShell.added.size(), 1);
        ASSERT_FALSE(mFirst.isNull());
        EXPECT_NE(mFirst->server(), nullptr);
    }
}

// The archive road: a stick with the records program's export archive, the
// source dialog's second source, the hint, the storage-medium dialog and the
// question, then the window reopened on the present and the new candidates.
using testfixtures::StickTable;

// Adds to the base fixture a program folder with its ini file, and a simulated stick carrying an
// encrypted export archive.
class ArchiveRoad : public ImportRoad {
protected:
    void SetUp() override
    {
        ImportRoad::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(mProgram.isValid() && mStick.isValid());
        QFile ini(mProgram.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The password here must be the one given to zip after -P below, or the archive cannot be
        // unpacked.
        ini.write("[Installation]\r\nZipPasswortExport=Pruef-Export-16x\r\n");
        ini.close();
        installation::setProgramFolder(mProgram.path());
        installMediumChooser();
        const QString folder = mStick.filePath(QStringLiteral("QV-Export/QVZa_RI"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString members = testfixtures::importFixture("archive");
        // -j stores the members without their folders; otherwise the long fixture paths would end
        // up in the archive.
        QStringList args{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), QStringLiteral("Pruef-Export-16x"),
                         QDir(folder).filePath(QStringLiteral("QVExport_QVZa_RI.zip"))};
        for (const char *m : {"QVTRANS.dbf", "QVTRANS.cdx", "Klassen.dbf", "Klassen.cdx"})
            args.append(QDir(members).filePath(QString::fromLatin1(m)));
        QProcess zip;
        zip.start(QStringLiteral("zip"), args);
        // Needs the zip program on the search path. If it is missing, fails or takes longer than a
        // minute, the test fails here.
        ASSERT_TRUE(zip.waitForFinished(60000) && zip.exitCode() == 0);
    }
    void TearDown() override
    {
        // The windows are closed first, while the medium chooser and program folder are still set;
        // only then are both reset for later tests.
        ImportRoad::TearDown();
        domain::setMediumChooser({});
        installation::setProgramFolder(QString());
    }
    QTemporaryDir mProgram, mStick;
    // Must be declared after mStick, whose path it takes while being constructed. It is therefore
    // also destroyed before the stick's folder is removed.
    StickTable mMounts{mStick.path()};
};

TEST_F(ArchiveRoad, TheArchiveIsImportedThroughTheDialogsAndTheWindowReopens)
{
    QStringList seen;
    whenModal<DLGEINLESEN>([&](DLGEINLESEN &d) {
        auto *radio = d.findChild<QRadioButton *>(QStringLiteral("RBQVEXPORT"));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    whenModal<DLGHINWEIS>([&](DLGHINWEIS &d) {
        seen.append(QStringLiteral("hint"));
        // Return ends the hint, but its event loop can return only when this handler is done, so
        // the handler registered next is in place before the medium dialog opens.
        QTest::keyClick(&d, Qt::Key_Return);
        // The medium dialog comes next.
        whenModal<DLGKOPIERZIEL>([&](DLGKOPIERZIEL &k) {
            // Without a selected drive an empty string is recorded, and the comparison with the
            // stick's path below fails.
            seen.append(k.findChild<QListWidget *>(QStringLiteral("LSTDRIVES"))->currentItem()
                            ? k.ZIELDISK()
                            : QString());
            QTest::mouseClick(k.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
        });
    });
    mUi.answers = {UserInterface::Answer::Yes};
    clickEinlesen();

    // Protects the two index accesses that follow: entry 0 comes from the hint, entry 1 from the
    // medium dialog.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("hint"));
    EXPECT_EQ(QDir::cleanPath(seen[1]), QDir::cleanPath(mStick.path()));
    ASSERT_EQ(ofKind(mUi, "question").size(), 1);
    EXPECT_TRUE(ofKind(mUi, "question")[0].text.contains(QStringLiteral("54")));
    EXPECT_TRUE(ofKind(mUi, "information").last().text.contains(QStringLiteral("54 Schüler eingelesen")));
    // The two present candidates stay, the 54 of the archive follow.
    EXPECT_EQ(candidateCount(), 56u);
    ASSERT_EQ(mShell.added.size(), 2);
    ASSERT_NE(window(1), nullptr);
    ASSERT_NE(window(1)->server(), nullptr);
    EXPECT_EQ(window(1)->server()->RECCOUNT(), 56u);
}

} // namespace
