/*
 * Runs the exchange of the three teachers files between two temporary folders and checks that it
 * either happens completely or leaves the old set as it was. SetUp fills the source folder from
 * the shared fixtures, builds a one-teacher table in the data folder and keeps its checksums in
 * mBefore, against which failed and broken-off swaps are compared. Faults are injected through a
 * process-wide hook, which must be cleared after use. Without the environment variable that names
 * the fixtures the tests are skipped.
 */
#include "transfer/teacherswap.h"

#include "data/schemaregistry.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/csvimport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The school-records program's data folder among the shared fixtures.
QString recordsFolder()
{
    // An empty result means that the variable is not set, and SetUp takes it as the sign to skip.
    // The folder itself is not checked here.
    const QString root = qEnvironmentVariable("QVPRUEF_EXTRA_IMPORT");
    return root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("datadir"));
}

// Maps each file name to its SHA-256, hidden files included, so that leftovers with a leading dot
// are noticed. A file that cannot be opened is left out of the map and so shows up as a
// difference.
QMap<QString, QByteArray> checksums(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            sums.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

QByteArray checksum(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Gives -1 when the table does not open, so that this case is not mistaken for a table with no
// visible teachers.
int visibleTeachers(const QString &folder)
{
    dbf::DBSERVER t(QDir(folder).filePath(QStringLiteral("Lehrer.dbf")), true, true);
    return t.USED() ? int(t.visibleCount()) : -1;
}

// Holds the folders for one swap: mSource with the records program's three files, mData with the
// office's own table. SetUp can be called again within a test once both folders have been emptied,
// and it then renews mBefore as well.
class TeacherSwap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and GoogleTest then passes over the test body too.
        if (recordsFolder().isEmpty())
            GTEST_SKIP() << "QVPRUEF_EXTRA_IMPORT is not set (tools/test sets it when ../shared/fixtures is there)";
        for (const char *name : {"Lehrer.dbf", "Lehrer.cdx", "Lehrer.fpt"}) {
            const QString to = mSource.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(QDir(recordsFolder()).filePath(QString::fromLatin1(name)), to));
            // A copy takes over the permissions of its source, so the write bit is added in case
            // the fixtures are read-only.
            QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
        }
        // The office's own teachers: one teacher.
        const QString live = mData.filePath(QStringLiteral("Lehrer.dbf"));
        // The result of DBCREATE tests true on an error, hence ASSERT_FALSE for a table that was
        // created.
        ASSERT_FALSE(dbf::DBCREATE(live, data::lehrerSchema().structure()));
        dbf::DBSERVER server(live, false);
        server.APPEND();
        server.FIELDPUT(QStringLiteral("ZUNAME"), QStringLiteral("Eigene"));
        for (const dbf::TagSpec &tag : data::lehrerSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        server.CLOSE();
        // Only after CLOSE, when the table and its index are complete on disk.
        mBefore = checksums(mData.path());
    }
    void TearDown() override { transfer::setTeacherSwapFaultHook({}); }

    QTemporaryDir mData, mSource;
    QMap<QString, QByteArray> mBefore;
};

TEST_F(TeacherSwap, TakesTheWholeSetFromAnotherEngine)
{
    const transfer::TeacherSwapResult r = transfer::swapTeacherFiles(mSource.path(), mData.path());
    ASSERT_EQ(r.kind, transfer::TeacherSwapResult::Kind::Done) << r.reason.toStdString();
    // The files must arrive byte for byte, the index included; the swap does not build a new one.
    for (const char *name : {"Lehrer.dbf", "Lehrer.cdx", "Lehrer.fpt"})
        EXPECT_EQ(checksum(mData.filePath(QString::fromLatin1(name))), checksum(mSource.filePath(QString::fromLatin1(name))))
            << name;
    EXPECT_EQ(visibleTeachers(mData.path()), 13);
    // Nothing of the swap is left behind.
    EXPECT_EQ(QDir(mData.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(TeacherSwap, EveryFailureLeavesTheOldSet)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        transfer::TeacherSwapResult::Kind kind;
    };
    // Each prepare() spoils one thing in a folder set that is otherwise in order, and kind is the
    // answer expected for it. The fault hook gets the name of a stage and a number and returns
    // true to make that point fail.
    const QList<Case> cases = {
        {"memo file missing", [&] { QFile::remove(mSource.filePath(QStringLiteral("Lehrer.fpt"))); },
         transfer::TeacherSwapResult::Kind::Missing},
        {"copy fails after the first file",
         [] { transfer::setTeacherSwapFaultHook([](const QString &s, int n) { return s == QLatin1String("copy") && n == 2; }); },
         transfer::TeacherSwapResult::Kind::CopyFailed},
        {"rename fails half-way",
         [] { transfer::setTeacherSwapFaultHook([](const QString &s, int n) { return s == QLatin1String("swap") && n == 4; }); },
         transfer::TeacherSwapResult::Kind::SwapFailed},
        {"index that belongs to another table",
         [&] {
             // The index of the classes table takes the place of the teachers index. All three
             // files are present, so this must be caught by looking at the index itself, and it is
             // reported as CopyFailed.
             QFile::remove(mSource.filePath(QStringLiteral("Lehrer.cdx")));
             QFile::copy(QDir(recordsFolder()).filePath(QStringLiteral("Klassen.cdx")), mSource.filePath(QStringLiteral("Lehrer.cdx")));
         },
         transfer::TeacherSwapResult::Kind::CopyFailed},
        {"another workstation checked in",
         [&] {
             const QString users = mData.filePath(QStringLiteral("QVHSUser.dbf"));
             dbf::DBCREATE(users, data::qvhsSchema().structure());
             dbf::DBSERVER u(users, false);
             for (const char *who : {"PC1_anna", "PC2_bert"}) {
                 u.APPEND();
                 u.FIELDPUT(QStringLiteral("USER"), QString::fromLatin1(who));
                 u.FIELDPUT(QStringLiteral("CHECKED_IN"), true);
             }
             u.CLOSE();
             // The check-in table is new in the data folder, so the sums to compare with are taken
             // again.
             mBefore = checksums(mData.path());
         },
         transfer::TeacherSwapResult::Kind::OthersAtWork},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so its folders are emptied by hand. SetUp copies
        // with QFile::copy, which would fail on files that are still there.
        for (const QTemporaryDir *dir : {&mData, &mSource})
            for (const QString &name : QDir(dir->path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir->filePath(name));
        SetUp();
        c.prepare();
        const transfer::TeacherSwapResult r = transfer::swapTeacherFiles(mSource.path(), mData.path());
        EXPECT_EQ(r.kind, c.kind) << r.reason.toStdString();
        EXPECT_EQ(checksums(mData.path()), mBefore);
        if (c.kind == transfer::TeacherSwapResult::Kind::Missing)
            EXPECT_EQ(r.missingFile, QStringLiteral("LEHRER.FPT"));
        transfer::setTeacherSwapFaultHook({});
    }
}

TEST_F(TeacherSwap, KilledBetweenTheRenamesIsUndoneByTheDatabaseCheck)
{
    // Breaks the swap off at each of the steps 1 to 5 in turn. As recover() restores the old set
    // every time, the next round starts from the same state without a new SetUp.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        transfer::setTeacherSwapFaultHook([step](const QString &s, int n) { return s == QLatin1String("die") && n == step; });
        EXPECT_EQ(transfer::swapTeacherFiles(mSource.path(), mData.path()).kind,
                  transfer::TeacherSwapResult::Kind::SwapFailed);
        EXPECT_EQ(dbcheck::SwapJournal::recover(mData.filePath(QStringLiteral("Lehrer.dbf"))),
                  dbcheck::SwapJournal::Recovery::Restored);
        // Hidden files that were not there before are left out of the comparison. A visible new
        // file, a missing one or a changed one still fails. keys() returns a list of its own, so
        // entries may be removed inside the loop.
        QMap<QString, QByteArray> after = checksums(mData.path());
        for (const QString &key : after.keys())
            if (!mBefore.contains(key) && key.startsWith(u'.'))
                after.remove(key);
        EXPECT_EQ(after, mBefore);
        EXPECT_EQ(visibleTeachers(mData.path()), 1);
    }
}

TEST_F(TeacherSwap, CsvTeachersAppendToTheRecordsProgramsTable)
{
    ASSERT_EQ(transfer::swapTeacherFiles(mSource.path(), mData.path()).kind, transfer::TeacherSwapResult::Kind::Done);
    ASSERT_FALSE(dbf::DBCREATE(mData.filePath(QStringLiteral("Barcode.dbf")), data::barcodeSchema().structure()));
    RecordingUserInterface ui;
    {
        dbf::DBSERVER teachers(mData.filePath(QStringLiteral("Lehrer.dbf")), true);
        ASSERT_TRUE(teachers.USED());
        // False means no error here. The 13 teachers taken over and the two appended ones make the
        // 15 expected below; the inner block closes this server before the table is opened again
        // for checking.
        EXPECT_FALSE(transfer::appendCsvTeachers(teachers, {{QStringLiteral("Schmidt"), QStringLiteral("Eva")},
                                                            {QStringLiteral("Öztürk"), QStringLiteral("Ümit")}},
                                                 mData.path()));
    }
    dbf::DBSERVER teachers(mData.filePath(QStringLiteral("Lehrer.dbf")), true, true);
    EXPECT_EQ(teachers.visibleCount(), 15u);
    EXPECT_TRUE(teachers.CHECKINDEX());
    ASSERT_TRUE(teachers.SETORDER(QStringLiteral("LEHRER")));
    // Finding the name through the LEHRER order shows that the append has kept the foreign index
    // up to date, also for a key with umlauts.
    EXPECT_TRUE(teachers.SEEK(QStringLiteral("Öztürk")));
}

} // namespace
