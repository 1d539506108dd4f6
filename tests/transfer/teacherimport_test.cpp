// The teachers file taken over from the records program's data folder.
#include "transfer/teacherimport.h"

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests copy from this folder into a temporary one and change only the copies, so a case may
// delete or replace a file without spoiling the fixture for the next.
const QString kRecordsFixture = testfixtures::importFixture("datadir");

using ScriptedDisplays = testfixtures::RecordingTransferDisplays;

using testfixtures::checksums;

// Reads the surnames in the order the server walks the table, leaving out records marked as
// deleted. DBF deletion is only a mark, so the fixture's 14 records give 13 names here. Trimming
// is needed because character fields are padded with blanks to their full width.
QStringList surnames(const QString &path)
{
    QStringList names;
    dbf::DBSERVER server(path, true, true);
    // A GOTOP or SKIP that reports failure ends the loop just as the end of the table does, so a
    // server that cannot move does not keep it running for ever.
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1))
        if (!server.DELETED())
            names.append(server.FIELDGET(QStringLiteral("ZUNAME")).toString().trimmed());
    return names;
}

// Sets up two temporary folders: mData is the office's data folder with a small teachers table of
// its own, mRecords a writable copy of the records program's folder. The take-over runs against
// both, while mUi and mDisplays record the messages, busy captions and folder questions that the
// tests compare. GoogleTest builds a new object for each test, so folders and recordings start
// empty.
class TeacherImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-built folders.
        ASSERT_TRUE(mData.isValid() && mRecords.isValid());
        ASSERT_TRUE(restoreRecords());

        // The office's own teachers.
        ASSERT_TRUE(dbf::DBCREATE(teachers(), data::lehrerSchema().structure()).ok());
        dbf::DBSERVER server(teachers(), false);
        // These two names tell the office's table from the taken-over one: after a take-over
        // "Eigen" must be gone, after a refusal both must still be there.
        for (const char *name : {"Eigen", "Vorher"}) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(name));
        }
        // The index is built from the schema's tags once both records are in. It becomes part of
        // the checksums, so a refused take-over must leave the index untouched as well as the
        // table.
        for (const dbf::TagSpec &tag : data::lehrerSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        // Closed before a test begins, because a teachers table that is still open elsewhere makes
        // the take-over refuse.
        server.CLOSE();
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        // The global store outlives the fixture, and a successful take-over leaves the folder it
        // found in this entry. Without the reset a later test would start with the temporary
        // folder of an earlier one.
        SETGLOBAL(QStringLiteral("CQVPFAD"), QString());
    }
    // The fault hook is process-wide. TearDown also runs after an ASSERT has ended the body early,
    // so a hook set there cannot fire in the next test.
    void TearDown() override { transfer::setImportFaultHook({}); }
    QString teachers() const { return mData.filePath(QStringLiteral("Lehrer.dbf")); }
    // The records folder as the fixture has it, named by the shared INI.
    bool restoreRecords()
    {
        for (const QString &name : QDir(kRecordsFixture).entryList(QDir::Files)) {
            // QFile::copy refuses to overwrite, so the old copy goes first. The copy also takes
            // over the permissions of its source; setting them anew keeps the files writable even
            // when the fixture is read-only.
            QFile::remove(mRecords.filePath(name));
            if (!QFile::copy(QDir(kRecordsFixture).filePath(name), mRecords.filePath(name))
                || !QFile::setPermissions(mRecords.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return false;
        }
        // Names the folder in the INI again, which undoes an earlier forgetSharedIni().
        return testfixtures::rememberRecordsFolder(mRecords.path());
    }
    // With the INI gone and CQVPFAD empty the take-over knows no folder and has to ask the
    // chooser. The result of the removal is ignored, since a file that is already missing serves
    // as well.
    void forgetSharedIni() { QFile::remove(transfer::sharedIniFolder() + QStringLiteral("QVGlobal.INI")); }

    QTemporaryDir mData, mRecords;
    RecordingUserInterface mUi;
    ScriptedDisplays mDisplays;
};

TEST_F(TeacherImport, TheRecordsProgramsTeachersReplaceTheOwnOnes)
{
    ASSERT_TRUE(transfer::takeOverTeachers(mData.path()));
    // The folder is shown and remembered with a closing separator, although mRecords.path() has
    // none.
    EXPECT_EQ(mDisplays.shownPaths, QStringList{mRecords.path() + QLatin1Char('/')});
    EXPECT_EQ(mUi.busyCaptions, QStringList{QStringLiteral("Einlesen")});
    EXPECT_EQ(mUi.busyTexts.value(0), QStringLiteral("Datenbanken werden gesucht..."));
    EXPECT_FALSE(mUi.busyOpen);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(globalText(QStringLiteral("CQVPFAD")), mRecords.path() + QLatin1Char('/'));

    const QStringList names = surnames(teachers());
    EXPECT_EQ(names.size(), 13);  // 14 records, one deleted
    EXPECT_FALSE(names.contains(QStringLiteral("Eigen")));
    // Names with an umlaut and with ß show that the characters outside ASCII survive the
    // take-over.
    EXPECT_TRUE(names.contains(QStringLiteral("Lämmle")));
    EXPECT_TRUE(names.contains(QStringLiteral("Weiß")));
    // The three files arrive together, with an index of our own that is sound.
    EXPECT_TRUE(QFile::exists(mData.filePath(QStringLiteral("Lehrer.fpt"))));
    dbf::DBSERVER check(teachers(), true, true);
    ASSERT_TRUE(check.USED());
    EXPECT_TRUE(check.CHECKINDEX());
    EXPECT_TRUE(check.SETORDER(QStringLiteral("LEHRER")));
    // Hidden entries are listed too, so a journal or temporary copy left in the data folder would
    // fail here.
    for (const QString &name : QDir(mData.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.startsWith(QStringLiteral("Lehrer."))) << name.toStdString();
}

TEST_F(TeacherImport, TheFolderComesFromTheChooserWhenNoneIsKnown)
{
    forgetSharedIni();
    mDisplays.folder = mRecords.path();
    ASSERT_TRUE(transfer::takeOverTeachers(mData.path()));
    EXPECT_EQ(mDisplays.chooserShown, 1);
    // ASSERT rather than EXPECT, because the next line indexes the first message.
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Es wurden KEINE VENDRANO-Daten gefunden.\r\nBitte geben Sie in der "
                                                   "folgenden Abfrage\r\nden genauen Pfad zum Datenverzeichnis an!"));
    EXPECT_EQ(surnames(teachers()).size(), 13);
}

// Every way the take-over can end early leaves the office's teachers alone.
TEST_F(TeacherImport, RefusalsLeaveTheTeachersFileByteIdentical)
{
    // Taken once for all cases: as each of them must leave the folder unchanged, the same sums
    // hold from the first round to the last.
    const QMap<QString, QByteArray> before = checksums(mData.path());
    QTemporaryDir empty;
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString kind, title, text;
    };
    // The first two cases remove the INI so that the chooser answers, once with no folder and once
    // with an empty one. The next two take one companion file away from the records folder. The
    // last lets the hook return true for the copy step with n = 2, which makes that step fail.
    const QList<Case> cases = {
        {"no folder chosen", [&] { forgetSharedIni(); mDisplays.folder.clear(); }, QStringLiteral("information"),
         QStringLiteral("Information"), QStringLiteral("Abbruch wegen fehlender Pfadangabe!")},
        {"folder without teachers", [&] { forgetSharedIni(); mDisplays.folder = empty.path(); },
         QStringLiteral("information"), QStringLiteral("Information"),
         QStringLiteral("Im angegebenen Verzeichnis \r\n") + empty.path() + QStringLiteral("\r\nwurden keine QV-Daten "
                        "gefunden!\r\nEventuell sind die Daten noch verschlüsselt!\r\nVENDRANO über Updateausstieg "
                        "beenden\r\noder gleichzeitig öffnen!")},
        {"memo file missing", [&] { QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.fpt"))); },
         QStringLiteral("warning"), QStringLiteral("Info"), QStringLiteral("Datei LEHRER.FPT fehlt!")},
        {"index missing", [&] { QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.cdx"))); },
         QStringLiteral("warning"), QStringLiteral("Info"), QStringLiteral("Datei LEHRER.CDX fehlt!")},
        {"a copy fails",
         [&] { transfer::setImportFaultHook([](transfer::ImportStep s, int n) { return s == transfer::ImportStep::Copy && n == 2; }); },
         QStringLiteral("warning"), QStringLiteral("Attention"), transfer::notAllFilesReadText()},
    };
    for (const Case &c : cases) {
        // Must come before arrange(): it brings back the files and the INI that the case before
        // has removed.
        ASSERT_TRUE(restoreRecords());
        mUi.messages.clear();
        mDisplays.chooserShown = 0;
        c.arrange();
        EXPECT_FALSE(transfer::takeOverTeachers(mData.path())) << c.name;
        // Cleared at once, so that the fault of one case does not reach the next.
        transfer::setImportFaultHook({});
        ASSERT_FALSE(mUi.messages.isEmpty()) << c.name;
        // The last message is the one that counts, because a case that goes through the chooser
        // first gets the notice that no data were found.
        EXPECT_EQ(mUi.messages.last().kind, c.kind) << c.name;
        EXPECT_EQ(mUi.messages.last().title, c.title) << c.name;
        EXPECT_EQ(mUi.messages.last().text, c.text) << c.name;
        EXPECT_FALSE(mUi.busyOpen) << c.name;
        EXPECT_EQ(checksums(mData.path()), before) << c.name;
    }
}

// One point at which the take-over is made to fail: the step and the number the hook is called
// with. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct FaultCase {
    const char *name;
    transfer::ImportStep step;
    int n;
};

class TeacherImportFault : public TeacherImport, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TeacherImportFault, LeavesTheDataFolderByteIdentical)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    const FaultCase c = GetParam();
    // The case is captured by value, so the stored hook does not depend on a local variable of
    // this body.
    transfer::setImportFaultHook([c](transfer::ImportStep step, int n) { return step == c.step && n == c.n; });
    EXPECT_FALSE(transfer::takeOverTeachers(mData.path()));
    // Not only the teachers files but the whole folder must match, so leftovers of the failed
    // attempt would show up as additional entries.
    EXPECT_EQ(checksums(mData.path()), before);
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_TRUE(mUi.messages.last().text.endsWith(QStringLiteral("Es wurden keine Daten eingelesen!")));
    EXPECT_FALSE(mUi.busyOpen);
}

// Runs the test once for each value. With "swap3", for example, the hook lets the swap steps 1 and
// 2 pass and fails the one with n = 3, so whatever these two changed has to be put back for the
// checksums to match.
INSTANTIATE_TEST_SUITE_P(EveryStep, TeacherImportFault,
                         ::testing::Values(FaultCase{"index", transfer::ImportStep::IndexBuild, 0},
                                           FaultCase{"verify", transfer::ImportStep::Verify, 0},
                                           FaultCase{"swap1", transfer::ImportStep::Swap, 1},
                                           FaultCase{"swap2", transfer::ImportStep::Swap, 2},
                                           FaultCase{"swap3", transfer::ImportStep::Swap, 3},
                                           FaultCase{"swap5", transfer::ImportStep::Swap, 5}),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(TeacherImport, TeachersFileInUseStopsBeforeAnyChange)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // A second open handle plays another user of the table. It is closed again before the
    // checksums are taken.
    dbf::DBSERVER other(teachers(), true, true);
    ASSERT_TRUE(other.USED());
    EXPECT_FALSE(transfer::takeOverTeachers(mData.path()));
    other.CLOSE();
    EXPECT_EQ(checksums(mData.path()), before);
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Einlesen im Moment nicht möglich!\r\n")));
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("LEHRER.DBF")));
}

// The check-in table of the data folder with entries {identity, checked in}.
void checkIns(const QString &dataFolder, const QList<QPair<QString, bool>> &entries)
{
    // Starts from a new table each time, and removes an index of that name too, so that no entry
    // of an earlier case is counted. An ASSERT in this helper leaves only the helper, not the test
    // that calls it.
    const QString path = QDir(dataFolder).filePath(QStringLiteral("QVHSUser.dbf"));
    QFile::remove(path);
    QFile::remove(QDir(dataFolder).filePath(QStringLiteral("QVHSUser.cdx")));
    ASSERT_TRUE(dbf::DBCREATE(path, data::qvhsSchema().structure()).ok());
    dbf::DBSERVER table(path, false);
    for (const auto &entry : entries) {
        EXPECT_TRUE(table.APPEND());
        table.FIELDPUT(QStringLiteral("USER"), entry.first);
        table.FIELDPUT(QStringLiteral("CHECKED_IN"), entry.second);
    }
    table.CLOSE();
}

TEST_F(TeacherImport, AnotherWorkstationCheckedInStopsBeforeAnyChange)
{
    SETGLOBAL(QStringLiteral("CUSERNAME"), QStringLiteral("PC1_sekretariat"));
    // Only entries that are checked in and belong to someone else count. In "one other"
    // PC1_sekretariat is this workstation and PC3_alt is not checked in, which leaves one. In "two
    // others" both count, which gives the plural text with the number. In "only this one" none is
    // left and the take-over goes ahead.
    const struct {
        const char *name;
        QList<QPair<QString, bool>> entries;
        bool refused;
        const char *why;
    } cases[] = {
        {"one other", {{"PC1_sekretariat", true}, {"PC2_lehrer", true}, {"PC3_alt", false}}, true,
         "An einem weiteren Arbeitsplatz ist das Programm angemeldet."},
        {"two others", {{"PC2_lehrer", true}, {"PC3_rektor", true}}, true,
         "An 2 weiteren Arbeitsplätzen ist das Programm angemeldet."},
        {"only this one", {{"PC1_sekretariat", true}, {"PC2_lehrer", false}}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkIns(mData.path(), c.entries);
        // Taken after checkIns(), because the check-in table itself belongs to the folder being
        // compared.
        const QMap<QString, QByteArray> before = checksums(mData.path());
        mUi.messages.clear();
        mDisplays.shownPaths.clear();
        EXPECT_EQ(transfer::takeOverTeachers(mData.path()), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(surnames(teachers()).size(), 13);
            continue;
        }
        EXPECT_EQ(checksums(mData.path()), before);
        // Refused before the records program's folder is even looked for.
        EXPECT_TRUE(mDisplays.shownPaths.isEmpty());
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Einlesen im Moment nicht möglich!\r\n") + QString::fromUtf8(c.why)
                                             + QStringLiteral("\r\nDie Lehrerdaten können erst übernommen werden, wenn "
                                                              "das Programm dort beendet ist.\r\n\r\nEs wurden keine "
                                                              "Daten eingelesen!"));
        EXPECT_FALSE(mUi.busyOpen);
    }
    // Emptied again because the global store is shared with the tests that follow.
    SETGLOBAL(QStringLiteral("CUSERNAME"), QString());
}

TEST_F(TeacherImport, KilledDuringTheSwapIsUndoneByTheDatabaseCheck)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    for (int n : {1, 3}) {
        // DieInSwap breaks the swap off at step n without tidying up, as a killed process would,
        // so the journal is still there. recover() must then bring back the old files, which also
        // gives the second round the same starting point as the first.
        transfer::setImportFaultHook([n](transfer::ImportStep step, int k) { return step == transfer::ImportStep::DieInSwap && k == n; });
        EXPECT_FALSE(transfer::takeOverTeachers(mData.path()));
        EXPECT_TRUE(QFile::exists(dbcheck::SwapJournal::journalPath(teachers())));
        EXPECT_EQ(dbcheck::SwapJournal::recover(teachers()), dbcheck::SwapJournal::Recovery::Restored);
        EXPECT_EQ(checksums(mData.path()), before) << n;
    }
}

TEST_F(TeacherImport, ATeachersFileWithoutTheNameFieldIsRefusedNamingIt)
{
    QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.dbf")));
    QFile::remove(mRecords.filePath(QStringLiteral("Lehrer.cdx")));
    ASSERT_TRUE(dbf::DBCREATE(mRecords.filePath(QStringLiteral("Lehrer.dbf")),
                               {{QStringLiteral("NAME"), 'C', 30, 0}, {QStringLiteral("BARCODE"), 'C', 7, 0}}).ok());
    // An empty index file is enough: without any LEHRER.CDX the take-over would stop with the
    // message about the missing file and never get to the fields.
    QFile cdx(mRecords.filePath(QStringLiteral("Lehrer.cdx")));
    ASSERT_TRUE(cdx.open(QIODevice::WriteOnly));
    cdx.close();
    EXPECT_FALSE(transfer::takeOverTeachers(mData.path()));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("In der Datei LEHRER.DBF fehlt das Feld ZUNAME.\r\n\r\nEs wurden keine Daten eingelesen!"));
    EXPECT_EQ(surnames(teachers()), (QStringList{"Eigen", "Vorher"}));
}

} // namespace
