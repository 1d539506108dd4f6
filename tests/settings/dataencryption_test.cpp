/*
 * Runs conversions of a data folder between its plain and encrypted forms on real files in a
 * temporary directory, and checks what lies in the folder and what the user was told. The usual
 * path is that createPlainFiles() fills the folder and stores its hashes in mOriginal,
 * encryptAll() converts it, a test damages or interrupts something, and decryptAtCheckIn() has to
 * bring the same hashes back. Faults are injected through a hook that is set for the whole
 * process, so a test clears it before a run that must succeed. Runs that end by a kill, meet a
 * size limit or compete for the folder happen in the separate helper program, which works on the
 * same directory.
 */
#include "settings/dataencryption.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/fileencryption.h"
#include "recordinguserinterface.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dataencryption;

namespace {

// The order matters: createPlainFiles() builds entry 0 as a real table and fills entries 1 to 4
// with random bytes whose sizes it picks by index.
const QStringList kPlainNames = {"QVPW_HS.DBF", "QVPW_HS.FPT", "QVPW_HS.CDX", "Lehrer.DBF", "Lehrer.CDX"};
// The same files in the same order as kPlainNames after the extension mapping, for example
// QVPW_HS.FPT becomes QVPW_HS.FPX. This is not alphabetical order, so a comparison with a folder
// listing needs sorted().
const QStringList kEncryptedNames = {"QVPW_HS.QVA", "QVPW_HS.FPX", "QVPW_HS.SDX", "Lehrer.QVA", "Lehrer.SDX"};
const QByteArray kPassphrase = "Schulgeheimnis 2026";

class DataEncryptionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // Set through a free function and not on one object, so the setting would outlast the
        // test; TearDown() puts the interactive limits in place. The helper program chooses the
        // same minimal limits for its own process.
        fileencryption::setDefaultLimits(fileencryption::KdfLimits::minimal());
    }
    void TearDown() override
    {
        // Also runs after a fatal assertion has left a test early. Without it a hook could stay
        // installed whose lambda refers to local variables of the finished test, such as a step
        // counter.
        fileencryption::setFaultHook({});
        fileencryption::setDefaultLimits(fileencryption::KdfLimits::interactive());
    }

    QString path(const QString &name) const { return QDir(mDir.path()).filePath(name); }
    // A missing file and an empty one both give an empty array, so a test that must tell them
    // apart also asks whether the file exists.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces any earlier content. A failed ASSERT leaves only this function, and the calling
    // test goes on.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The five plain files: a candidates table with names, the rest random.
    void createPlainFiles(int candidates = 50)
    {
        const QString table = path(QStringLiteral("QVPW_HS.DBF"));
        ASSERT_FALSE(dbf::TableFile::create(table, {{QStringLiteral("NAME"), 'C', 30, 0},
                                                    {QStringLiteral("VORNAME"), 'C', 30, 0},
                                                    {QStringLiteral("KLASSE"), 'C', 7, 0}})
                         .failed());
        {
            // The block ends the table's use before snapshot() hashes the file below.
            dbf::DBSERVER server(table);
            for (int i = 0; i < candidates; ++i) {
                EXPECT_TRUE(server.APPEND());
                // The round-trip test searches the encrypted files for this name text, so changing
                // it here without changing it there would make that check pass for no reason.
                server.FIELDPUT("NAME", QStringLiteral("Zuckerberg%1").arg(i));
                server.FIELDPUT("VORNAME", QStringLiteral("Özlem"));
                server.FIELDPUT("KLASSE", QStringLiteral("9a"));
            }
            server.CLOSE();
        }
        // The fixed seed gives the same bytes on every call, so a failure can be repeated. The
        // sizes are shifted by one against the names: 70000 bytes go to QVPW_HS.FPT, 4096 to
        // QVPW_HS.CDX, a single byte to Lehrer.DBF and 65536 to Lehrer.CDX.
        QRandomGenerator generator(42);
        const int sizes[] = {70000, 4096, 1, 65536};
        for (int i = 1; i < 5; ++i) {
            QByteArray bytes(sizes[i - 1], Qt::Uninitialized);
            for (char &c : bytes)
                c = char(generator.bounded(256));
            write(kPlainNames[i], bytes);
        }
        // Takes in whatever lies in the folder now, so loops that build the files anew empty the
        // folder first.
        mOriginal = snapshot();
    }
    // Maps each file name to the SHA-256 of its content. Comparing two snapshots therefore finds
    // changed bytes as well as files that are missing or left over, hidden ones included. The lock
    // file and the key check are left out because they may stay behind after a conversion; tests
    // that care about them look at them directly.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("QVCrypt.lck") && name != QLatin1String("QVCrypt.chk"))
                files.insert(name, QCryptographicHash::hash(read(name), QCryptographicHash::Sha256));
        return files;
    }
    QStringList dataFileNames() const { return snapshot().keys(); }
    // Every call builds a new object, so one run hands nothing to the next except through the
    // folder, as with separate program starts. The lambda keeps its own copy of the passphrase
    // because the parameter is gone when it is called.
    DataEncryption encryption(QByteArray passphrase = kPassphrase) const
    {
        return DataEncryption(mDir.path(), [passphrase] { return passphrase; });
    }
    // Both callbacks must return true for anything to be encrypted;
    // SwitchedOffOrOthersCheckedInEncryptsNothing covers a false from either one.
    RunReport encryptAll() { return encryption().encryptAtCheckOut([] { return true; }, [] { return true; }); }

    QTemporaryDir mDir;
    // Collects over the whole test, so tests clear the messages before the run whose single
    // message they count.
    RecordingUserInterface mUi;
    QMap<QString, QByteArray> mOriginal;
};

// Works on a copy. Needed because snapshot().keys() comes in ascending order, with Lehrer before
// QVPW_HS.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(DataEncryptionTest, ExtensionMap)
{
    EXPECT_EQ(targetExtension(kEncrypt, ".DBF"), ".QVA");
    // A lower-case extension is accepted too, and the answer is in upper case.
    EXPECT_EQ(targetExtension(kEncrypt, ".fpt"), ".FPX");
    EXPECT_EQ(targetExtension(kEncrypt, ".CDX"), ".SDX");
    EXPECT_EQ(targetExtension(kDecrypt, ".QVA"), ".DBF");
    EXPECT_EQ(targetExtension(kDecrypt, ".FPX"), ".FPT");
    EXPECT_EQ(targetExtension(kDecrypt, ".SDX"), ".CDX");
    // The time stamp goes between base name and extension, and .alt is added at the end, so the
    // moved file no longer ends in an extension that the conversion looks for.
    EXPECT_EQ(asideName("QVPW_HS.QVA", QDateTime(QDate(2026, 12, 18), QTime(7, 30, 5))),
              "QVPW_HS_20261218-073005.QVA.alt");
}

TEST_F(DataEncryptionTest, EncryptThenDecryptRestoresEveryFileOfAFiveThousandCandidateFolder)
{
    createPlainFiles(5000);
    const RunReport encrypted = encryptAll();
    EXPECT_EQ(encrypted.converted.size(), 5);
    EXPECT_FALSE(encrypted.anyProblem());
    EXPECT_EQ(dataFileNames(), sorted(kEncryptedNames));
    for (const QString &name : kEncryptedNames)
        EXPECT_FALSE(read(name).contains("Zuckerberg")) << name.toStdString();
    EXPECT_EQ(mUi.busyCaptions, QStringList{"Verschlüsselung"});
    // One general text at the start, then one per file in the order of conversion: three for
    // QVPW_HS and two for Lehrer, whose name is shown in upper case. That makes six entries for
    // five files.
    EXPECT_EQ(mUi.busyTexts,
              (QStringList{"Es werden Daten geschrieben", "Es werden Daten geschrieben    QVPW_HS",
                           "Es werden Daten geschrieben    QVPW_HS", "Es werden Daten geschrieben    QVPW_HS",
                           "Es werden Daten geschrieben    LEHRER", "Es werden Daten geschrieben    LEHRER"}));
    EXPECT_FALSE(mUi.busyOpen);

    const RunReport decrypted = encryption().decryptAtCheckIn();
    EXPECT_EQ(decrypted.converted.size(), 5);
    EXPECT_EQ(snapshot(), mOriginal);
    EXPECT_EQ(mUi.busyCaptions.last(), "Entschlüsselung");
    EXPECT_EQ(mUi.busyTexts.last(), "Es werden Daten gelesen    LEHRER");
    EXPECT_TRUE(mUi.messages.isEmpty());
    dbf::DBSERVER table(path("QVPW_HS.DBF"));
    ASSERT_TRUE(table.USED());
    EXPECT_EQ(table.RECCOUNT(), 5000u);
}

TEST_F(DataEncryptionTest, NothingToDecryptLeavesPlainFoldersAlone)
{
    createPlainFiles();
    const RunReport report = encryption().decryptAtCheckIn();
    EXPECT_TRUE(report.converted.isEmpty());
    // No busy display may appear when there is no file to convert.
    EXPECT_TRUE(mUi.busyCaptions.isEmpty());
    EXPECT_EQ(snapshot(), mOriginal);
}

TEST_F(DataEncryptionTest, EmptyFileLeavesNeitherForm)
{
    // With zero bytes there is nothing to encrypt: the plain file goes away and no encrypted one
    // takes its place.
    write("Lehrer.CDX", QByteArray());
    encryptAll();
    EXPECT_TRUE(dataFileNames().isEmpty());
}

TEST_F(DataEncryptionTest, WrongOrMissingPassphraseLeavesAllFiveUntouched)
{
    createPlainFiles();
    encryptAll();
    const QMap<QString, QByteArray> encrypted = snapshot();
    mUi.messages.clear();

    encryption("falsch").decryptAtCheckIn();
    EXPECT_EQ(snapshot(), encrypted);
    // One message for the whole run, not one for each of the five files.
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("nichts entschlüsselt"));

    mUi.messages.clear();
    encryption(QByteArray()).decryptAtCheckIn();
    EXPECT_EQ(snapshot(), encrypted);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("Datenschluessel"));

    // Without a passphrase the check-out encrypts nothing either, and says so.
    encryption().decryptAtCheckIn();
    // The check-in just above made the folder plain again; what it may have reported must not
    // count for the check-out below.
    mUi.messages.clear();
    encryption(QByteArray()).encryptAtCheckOut([] { return true; }, [] { return true; });
    EXPECT_EQ(snapshot(), mOriginal);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("bleiben deshalb unverschlüsselt"));
}

TEST_F(DataEncryptionTest, DamagedTruncatedOrSwappedFilesKeepTheirEncryptedForm)
{
    // damage changes the encrypted folder; refused names the one file that must then stay
    // encrypted and be named in the message.
    struct Case {
        const char *name;
        std::function<void(DataEncryptionTest &)> damage;
        QString refused;
    };
    const Case cases[] = {
        {"flipped byte", [](DataEncryptionTest &t) {
             QByteArray b = t.read("QVPW_HS.FPX");
             // Flips a single bit inside the file, which leaves its length as it was.
             b[500] = char(b[500] ^ 0x40);
             t.write("QVPW_HS.FPX", b);
         }, "QVPW_HS.FPX"},
        {"truncated", [](DataEncryptionTest &t) { t.write("QVPW_HS.QVA", t.read("QVPW_HS.QVA").chopped(100)); },
         "QVPW_HS.QVA"},
        {"Lehrer.QVA renamed to QVPW_HS.QVA", [](DataEncryptionTest &t) {
             // QFile::rename does not overwrite, so the target has to go first. The moved file is
             // intact and belongs to the same passphrase, so its refusal shows that the file name
             // counts as well. Lehrer.DBF cannot come back in this case, which is why the checks
             // below look at the remaining encrypted files and not at mOriginal.
             QFile::remove(t.path("QVPW_HS.QVA"));
             QFile::rename(t.path("Lehrer.QVA"), t.path("QVPW_HS.QVA"));
         }, "QVPW_HS.QVA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the key check and the lock file as well, so each case starts with a fresh
        // folder.
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        createPlainFiles();
        encryptAll();
        c.damage(*this);
        const QByteArray damaged = read(c.refused);
        mUi.messages.clear();
        encryption().decryptAtCheckIn();
        EXPECT_EQ(read(c.refused), damaged);  // byte for byte
        // Derives the plain name from the refused one, for example QVPW_HS.FPX gives QVPW_HS.FPT;
        // no partly decrypted file may appear under it.
        EXPECT_FALSE(QFile::exists(path(QFileInfo(c.refused).completeBaseName() + targetExtension(kDecrypt, "." + QFileInfo(c.refused).suffix()))));
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains(c.refused));
        // The other files were decrypted on their own.
        EXPECT_EQ(QDir(mDir.path()).entryList({"*.QVA", "*.FPX", "*.SDX"}, QDir::Files), QStringList{c.refused});
    }
}

TEST_F(DataEncryptionTest, BothFormsKeepThePlainFileAndMoveTheOtherAside)
{
    createPlainFiles();
    encryptAll();
    const QByteArray older = read("QVPW_HS.QVA");
    write("QVPW_HS.DBF", "the newer plain table");
    mUi.messages.clear();
    encryption().decryptAtCheckIn();
    EXPECT_EQ(read("QVPW_HS.DBF"), QByteArray("the newer plain table"));
    EXPECT_FALSE(QFile::exists(path("QVPW_HS.QVA")));
    // The name holds the time of the move, which the test cannot know, so it searches by pattern.
    // The content must still be the encrypted bytes, since the file is renamed and not decrypted.
    const QStringList aside = QDir(mDir.path()).entryList({"QVPW_HS_*.QVA.alt"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(aside[0]), older);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains(aside[0]));
}

TEST_F(DataEncryptionTest, FilesOfTheOriginalFormatAreLeftUntouched)
{
    // These files have the right extension but were not written by encryptAll(). They must be
    // neither converted nor moved aside, and a single message names both.
    write("QVPW_HS.QVA", QByteArray(1024, '\x37'));
    write("Lehrer.QVA", QByteArray(700, '\x11'));
    const QMap<QString, QByteArray> before = snapshot();
    encryption().decryptAtCheckIn();
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("QVPW_HS.QVA"));
    EXPECT_TRUE(mUi.messages[0].text.contains("Lehrer.QVA"));
    EXPECT_TRUE(mUi.messages[0].text.contains("mit dem Programm entschlüsselt werden"));
}

TEST_F(DataEncryptionTest, AFailureAtEachStepKeepsThePlainFile)
{
    using fileencryption::Step;
    for (const Step failing : {Step::ReadSource, Step::WriteTemp, Step::FlushTemp, Step::Verify, Step::Rename,
                               Step::RemoveSource}) {
        SCOPED_TRACE(int(failing));
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        createPlainFiles();
        // Fails on the memo file only. The folder and the temporary file's
        // random tail are left out of the match, or they could name it too.
        fileencryption::setFaultHook([failing](Step step, const QString &file) {
            const QString name = QFileInfo(file).fileName().section(fileencryption::temporaryMarker(), 0, 0);
            // Returning false makes the step fail. FP occurs in both QVPW_HS.FPT and QVPW_HS.FPX
            // and in no other data file name, so the match holds whichever of the two names a step
            // reports.
            return step != failing || !name.contains("FP");
        });
        mUi.messages.clear();
        const RunReport report = encryptAll();
        fileencryption::setFaultHook({});
        EXPECT_EQ(report.failed.size(), 1);
        // A missing file would be hashed as empty and differ from the 70000 bytes, so this also
        // proves that the file is there.
        EXPECT_EQ(QCryptographicHash::hash(read("QVPW_HS.FPT"), QCryptographicHash::Sha256),
                  mOriginal.value("QVPW_HS.FPT"));
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains("QVPW_HS.FPT"));
        // The next check-in brings every file back.
        encryption().decryptAtCheckIn();
        QMap<QString, QByteArray> now = snapshot();
        // When the source could not be removed, both forms may exist and the check-in moves the
        // encrypted one aside. For the other steps the list can be empty; value(0) then returns a
        // default string and nothing is removed from the map.
        now.remove(QDir(mDir.path()).entryList({"*.alt"}, QDir::Files).value(0));
        EXPECT_EQ(now, mOriginal);
    }
}

TEST_F(DataEncryptionTest, SwitchedOffOrOthersCheckedInEncryptsNothing)
{
    createPlainFiles();
    // Each callback is false once while the other is true, so neither can be ignored unnoticed.
    encryption().encryptAtCheckOut([] { return false; }, [] { return true; });
    encryption().encryptAtCheckOut([] { return true; }, [] { return false; });
    EXPECT_EQ(snapshot(), mOriginal);
}

TEST_F(DataEncryptionTest, AProcessEndedAtAnyStepLeavesEveryFileReadable)
{
    createPlainFiles(300);
    // Count the steps of one full run.
    int total = 0;
    fileencryption::setFaultHook([&total](fileencryption::Step, const QString &) {
        ++total;
        return true;
    });
    encryptAll();
    // Cleared here so that total counts the encryption alone and not the check-in that follows.
    fileencryption::setFaultHook({});
    encryption().decryptAtCheckIn();
    ASSERT_EQ(snapshot(), mOriginal);
    ASSERT_GT(total, 20);

    QRandomGenerator generator(2026);
    // The first two steps, the middle and the last two are always tried. bounded(total) gives 0 to
    // total - 1, so adding 1 keeps the ten further picks within 1 to total, and the fixed seed
    // repeats the same picks in each run.
    QList<int> stops = {1, 2, total / 2, total - 1, total};
    for (int i = 0; i < 10; ++i)
        stops.append(1 + int(generator.bounded(total)));
    for (const int stop : stops) {
        SCOPED_TRACE(stop);
        QProcess helper;
        helper.start(QStringLiteral(QV_CRYPT_HELPER),
                     {"encrypt", mDir.path(), QString::fromUtf8(kPassphrase), QString::number(stop)});
        ASSERT_TRUE(helper.waitForFinished(120000));
        mUi.messages.clear();
        encryption().decryptAtCheckIn();
        QMap<QString, QByteArray> now = snapshot();
        for (const QString &aside : QDir(mDir.path()).entryList({"*.alt"}, QDir::Files)) {
            // A file moved aside holds the same data as the plain form kept.
            now.remove(aside);
            // The folder is used again for the next stop, so a file moved aside now would
            // otherwise turn up in later rounds.
            QFile::remove(path(aside));
        }
        EXPECT_EQ(now, mOriginal);
    }
}

TEST_F(DataEncryptionTest, AFullDiskLeavesThePlainFiles)
{
    createPlainFiles(2000);
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The limit holds for each file: the table with 2000 records, the 70000-byte memo and the
    // 65536-byte index exceed 20000 bytes, while the files of 4096 bytes and 1 byte are well below
    // it. The helper ignores SIGXFSZ, so a write that is too large fails and is reported with exit
    // code 1 instead of ending the process.
    env.insert("QV_FILE_SIZE_LIMIT", "20000");
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(QV_CRYPT_HELPER), {"encrypt", mDir.path(), QString::fromUtf8(kPassphrase)});
    ASSERT_TRUE(helper.waitForFinished(120000));
    EXPECT_EQ(helper.exitCode(), 1);
    encryption().decryptAtCheckIn();
    EXPECT_EQ(snapshot(), mOriginal);
}

TEST_F(DataEncryptionTest, TwoWorkstationsCheckingInAtOnceDecryptOnce)
{
    createPlainFiles(2000);
    encryptAll();
    QProcess first;
    QProcess second;
    const QStringList args = {"checkin", mDir.path(), QString::fromUtf8(kPassphrase)};
    first.start(QStringLiteral(QV_CRYPT_HELPER), args);
    second.start(QStringLiteral(QV_CRYPT_HELPER), args);
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    const int a = first.readAllStandardOutput().trimmed().toInt();
    const int b = second.readAllStandardOutput().trimmed().toInt();
    // Each helper prints how many files it decrypted. A sum of 5 with one of them at 0 means that
    // one process did the whole folder and the other found nothing left; both exit with 0 only if
    // each could open the table afterwards. Which one wins is left open.
    EXPECT_EQ(a + b, 5);
    EXPECT_TRUE(a == 0 || b == 0);
    EXPECT_EQ(snapshot(), mOriginal);
}

TEST_F(DataEncryptionTest, TheFolderLockIsExclusiveAndSaysWhenItWaits)
{
    DataFolderLock first(mDir.path());
    DataFolderLock second(mDir.path());
    ASSERT_TRUE(first.acquire(0));
    int waits = 0;
    EXPECT_FALSE(second.acquire(150, [&waits] { ++waits; }));
    // The callback reports the start of waiting once, however long the wait lasts. After the
    // release the second lock gets the folder at once, so the count stays at 1.
    EXPECT_EQ(waits, 1);
    first.release();
    EXPECT_TRUE(second.acquire(150, [&waits] { ++waits; }));
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(second.held());
}

// The lock file lies in the shared folder: a link planted under its name is
// not followed, so the lock creates and changes nothing elsewhere.
TEST_F(DataEncryptionTest, TheFolderLockFollowsNoLink)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("angelegt"));
    // The target does not exist, so the link points to nothing. Opening the lock file through it
    // with permission to create would make the target appear, which the last check would notice.
    ASSERT_TRUE(QFile::link(target, QDir(mDir.path()).filePath(QStringLiteral("QVCrypt.lck"))));
    DataFolderLock lock(mDir.path());
    EXPECT_FALSE(lock.acquire(0));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// After a check-in cut short, a workstation with another passphrase (a typo
// in its installation file) converts nothing at start or at exit and says
// so; the right passphrase then brings every file back. A plain folder stays
// plain at such a workstation's exit.
TEST_F(DataEncryptionTest, AnotherPassphraseChangesNothingAtStartOrExitAndSaysSo)
{
    createPlainFiles();
    ASSERT_FALSE(encryptAll().anyProblem());
    ASSERT_TRUE(QFile::exists(keyCheckPath(mDir.path())));
    const QByteArray keyCheck = read("QVCrypt.chk");
    EXPECT_EQ(keyCheck.size(), 76);
    EXPECT_FALSE(keyCheck.contains(kPassphrase));

    // The check-in fails after the candidates table: the memo and the rest stay encrypted.
    fileencryption::setFaultHook([](fileencryption::Step step, const QString &file) {
        // Reading fails for every source except QVPW_HS.QVA, so one table becomes plain and the
        // other four files stay encrypted.
        return step != fileencryption::Step::ReadSource || QFileInfo(file).fileName().startsWith("QVPW_HS.QVA");
    });
    encryption().decryptAtCheckIn();
    fileencryption::setFaultHook({});
    ASSERT_TRUE(QFile::exists(path("QVPW_HS.DBF")));
    ASSERT_TRUE(QFile::exists(path("QVPW_HS.FPX")));
    const QMap<QString, QByteArray> halfway = snapshot();

    // The same checks run for both directions; told is the part of the message that differs
    // between them.
    struct Run {
        const char *name;
        std::function<RunReport(DataEncryption &)> run;
        const char *told;
    } runs[] = {
        {"start", [](DataEncryption &e) { return e.decryptAtCheckIn(); }, "nichts entschlüsselt"},
        {"exit", [](DataEncryption &e) { return e.encryptAtCheckOut([] { return true; }, [] { return true; }); },
         "nichts verschlüsselt"},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        mUi.messages.clear();
        // The letter O stands where the right passphrase has the digit 0, so the two have equal
        // length and differ in one character.
        DataEncryption other = encryption("Schulgeheimnis 2O26");
        const RunReport report = run.run(other);
        EXPECT_TRUE(report.wrongPassphrase);
        EXPECT_TRUE(report.converted.isEmpty());
        EXPECT_EQ(snapshot(), halfway);
        // snapshot() leaves the key check out, so it is compared on its own.
        EXPECT_EQ(read("QVCrypt.chk"), keyCheck);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains("Datenschluessel"));
        EXPECT_TRUE(mUi.messages[0].text.contains(QString::fromUtf8(run.told)));
    }

    mUi.messages.clear();
    EXPECT_FALSE(encryption().decryptAtCheckIn().anyProblem());
    EXPECT_EQ(snapshot(), mOriginal);

    // A plain folder: the other passphrase's exit leaves it plain.
    const RunReport report = encryption("Schulgeheimnis 2O26").encryptAtCheckOut([] { return true; }, [] { return true; });
    // No encrypted file is left to try the passphrase on; the key check that stays in the plain
    // folder is what gives the wrong one away.
    EXPECT_TRUE(report.wrongPassphrase);
    EXPECT_EQ(snapshot(), mOriginal);
    EXPECT_EQ(read("QVCrypt.chk"), keyCheck);
}

// Data encrypted before the folder had a key check: the passphrase must open
// the first encrypted file, and the key check is written only then. A
// damaged key check stops every conversion.
TEST_F(DataEncryptionTest, WithoutAKeyCheckTheFirstEncryptedFileDecidesAndADamagedOneStopsAll)
{
    createPlainFiles();
    ASSERT_FALSE(encryptAll().anyProblem());
    ASSERT_TRUE(QFile::remove(keyCheckPath(mDir.path())));
    const QMap<QString, QByteArray> encrypted = snapshot();

    mUi.messages.clear();
    EXPECT_TRUE(encryption("falsch").encryptAtCheckOut([] { return true; }, [] { return true; }).wrongPassphrase);
    EXPECT_TRUE(encryption("falsch").decryptAtCheckIn().wrongPassphrase);
    EXPECT_EQ(snapshot(), encrypted);
    // A wrong passphrase must not create the key check, or the right one would be refused from
    // then on.
    EXPECT_FALSE(QFile::exists(keyCheckPath(mDir.path())));
    EXPECT_EQ(mUi.messages.size(), 2);

    EXPECT_FALSE(encryption().decryptAtCheckIn().anyProblem());
    EXPECT_EQ(snapshot(), mOriginal);
    ASSERT_TRUE(QFile::exists(keyCheckPath(mDir.path())));
    EXPECT_TRUE(encryption("falsch").encryptAtCheckOut([] { return true; }, [] { return true; }).wrongPassphrase);
    EXPECT_EQ(snapshot(), mOriginal);

    // An empty file, one that is too short, and one with the expected 76 bytes but wrong content.
    // encryptAll() uses the right passphrase, so the refusal comes from the damage alone.
    for (const QByteArray &damage : {QByteArray(), QByteArray("QVKEYCHK"), QByteArray(76, 'x')}) {
        write("QVCrypt.chk", damage);
        mUi.messages.clear();
        const RunReport report = encryptAll();
        EXPECT_TRUE(report.keyCheckDamaged);
        EXPECT_EQ(snapshot(), mOriginal);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains("QVCrypt.chk"));
    }
}

// A process killed with SIGKILL at any step of an encryption or a
// decryption: the next start brings every file back without a temporary
// file, and the next exit leaves no plain copy of a table beside the
// encrypted files.
TEST_F(DataEncryptionTest, KilledAtAnyStepEitherWayLeavesNoTemporaryAndNoPlainCopy)
{
    createPlainFiles(300);
    // The steps of one full run each way.
    QMap<QByteArray, int> total;
    // The order is needed: the first pass encrypts the plain folder, and the second counts the
    // steps of decrypting it and leaves it plain again.
    for (const char *direction : {"encrypt", "checkin"}) {
        int steps = 0;
        fileencryption::setFaultHook([&steps](fileencryption::Step, const QString &) {
            ++steps;
            return true;
        });
        if (QByteArray(direction) == "encrypt")
            encryptAll();
        else
            encryption().decryptAtCheckIn();
        fileencryption::setFaultHook({});
        total[direction] = steps;
    }
    ASSERT_EQ(snapshot(), mOriginal);
    ASSERT_GT(total["encrypt"], 20);
    ASSERT_GT(total["checkin"], 20);

    auto leftovers = [this] {
        return QDir(mDir.path()).entryList({QStringLiteral("*") + fileencryption::temporaryMarker() + "*"},
                                           QDir::Files | QDir::Hidden);
    };
    for (const char *direction : {"encrypt", "checkin"}) {
        // Tries every third step, 1, 4, 7 and so on, to limit the number of processes started.
        for (int stop = 1; stop < total[direction]; stop += 3) {
            SCOPED_TRACE(std::string(direction) + " " + std::to_string(stop));
            if (QByteArray(direction) == "checkin") {
                // Each round begins with a plain folder, so a check-in needs it encrypted first.
                ASSERT_FALSE(encryptAll().anyProblem());
            }
            QProcess helper;
            helper.start(QStringLiteral(QV_CRYPT_HELPER),
                         {direction, mDir.path(), QString::fromUtf8(kPassphrase), QString::number(stop)});
            ASSERT_TRUE(helper.waitForFinished(120000));
            // Shows that the kill really happened; a helper that finished before reaching the step
            // would test nothing.
            EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);

            mUi.messages.clear();
            encryption().decryptAtCheckIn();
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
            QMap<QString, QByteArray> now = snapshot();
            for (const QString &aside : QDir(mDir.path()).entryList({"*.alt"}, QDir::Files)) {
                now.remove(aside);
                QFile::remove(path(aside));
            }
            EXPECT_EQ(now, mOriginal);

            // The next exit after the recovery: it must succeed, and none of the plain names may
            // remain beside the encrypted files.
            ASSERT_FALSE(encryptAll().anyProblem());
            EXPECT_TRUE(leftovers().isEmpty());
            for (const QString &plain : kPlainNames)
                EXPECT_FALSE(QFile::exists(path(plain))) << plain.toStdString();
            encryption().decryptAtCheckIn();
            // Fatal, because the next round starts from this plain folder.
            ASSERT_EQ(snapshot(), mOriginal);
        }
    }
}
