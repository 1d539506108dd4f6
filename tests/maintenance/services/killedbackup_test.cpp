// The backup killed before each of its file-changing calls on the medium, or
// refused by a full stick: the next backup removes what was left (also a
// planted temporary archive of an earlier killed backup, which a file
// system with O_TMPFILE would leave no name for) and leaves the slot with
// its archive alone; the earlier backup is never replaced by a half one and
// nothing left behind is taken for a backup; another backup's live set is
// left alone.
#include "killedprocess.h"

#include "maintenance/services/backup.h"
#include "maintenance/services/backuplayout.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/zip/ziparchive.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

const QByteArray kPassword = "Ab3$xYz";

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every file below folder, relative, sorted.
std::string filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files.join(QLatin1Char('\n')).toStdString();
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

class KilledBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mData = mDir.filePath(QStringLiteral("Daten"));
        mMachine = mDir.filePath(QStringLiteral("Rechner"));
        mMedium = mDir.filePath(QStringLiteral("STICK"));
        for (const QString &folder : {mData, mMachine, mMedium})
            QDir().mkpath(folder);
        ASSERT_FALSE(dbf::DBCREATE(mData + QStringLiteral("/QVPW_HS.DBF"), {{QStringLiteral("ZUNAME_S"), 'C', 30, 0}})
                         .failed());
        writeFile(mData + QStringLiteral("/QVPW_HS.INI"), "[Setup]\r\nBackup=0\r\n");
        writeFile(mData + QStringLiteral("/Texte/Brief.rtf"), QByteArray(3000, 'b'));
    }

    QStringList helperArguments(const QString &medium) const
    {
        return {mData, mMachine, medium, QString::fromLatin1(kPassword)};
    }
    killedprocess::Run runBackup(const QString &medium, const killedprocess::Options &options)
    {
        return killedprocess::run(QStringLiteral(KILL_BEFORE_CALL), QStringLiteral(BACKUP_HELPER),
                                  helperArguments(medium), medium, options);
    }
    // Saturday's slot on medium, and its archive.
    static QString daten(const QString &medium) { return backuplayout::slotFolder(medium, 6) + QStringLiteral("/Daten"); }
    static QString archive(const QString &medium) { return backuplayout::archiveOf(backuplayout::slotFolder(medium, 6)); }

    // What a finished backup leaves in Saturday's slot.
    static std::string finishedSlot()
    {
        return "QV-Backups/ZODidar_OD_X/Samstag.QVZa_RI/Daten/Stand.txt\n"
               "QV-Backups/ZODidar_OD_X/Samstag.QVZa_RI/Daten/ZODidar_OD_X_Komplett.zip\n"
               "QV-Backups/ZODidar_OD_X/Samstag.QVZa_RI/__BACKUP.Za_RI";
    }

    QTemporaryDir mDir;
    QString mData;
    QString mMachine;
    QString mMedium;
    RecordingUserInterface mUi;
};

} // namespace

TEST_F(KilledBackup, TheNextBackupRemovesWhatAKilledOneLeftAndNothingHalfIsTakenForABackup)
{
    // An earlier backup of the same weekday, with the data as they were then.
    ASSERT_EQ(runBackup(mMedium, {}).exitCode, 0);
    const QByteArray earlier = [&] {
        QFile f(archive(mMedium));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(earlier.isEmpty());
    writeFile(mData + QStringLiteral("/Texte/Neu.rtf"), QByteArray(2000, 'n'));

    QTemporaryDir whole;
    ASSERT_TRUE(copyTree(mMedium, whole.path()));
    const int calls = killedprocess::countCalls(QStringLiteral(KILL_BEFORE_CALL), QStringLiteral(BACKUP_HELPER),
                                                helperArguments(whole.path()), whole.path(),
                                                mDir.filePath(QStringLiteral("count")));
    ASSERT_GE(calls, 5);

    for (const int killAt : killedprocess::killPoints(calls, 24)) {
        SCOPED_TRACE(killAt);
        QTemporaryDir medium;
        ASSERT_TRUE(copyTree(mMedium, medium.path()));
        // Temporary archives of earlier killed backups: one of a set nobody
        // holds, and the name an earlier build packed under.
        writeFile(daten(medium.path()) + QStringLiteral("/~ZODidar_OD_X_Komplett_0a1b2c.jrn"), "QVTEMP 1\n");
        writeFile(daten(medium.path()) + QStringLiteral("/~ZODidar_OD_X_Komplett_0a1b2c.zip.Xy12Ab"),
                  QByteArray(4000, 's'));
        writeFile(daten(medium.path()) + QStringLiteral("/ZODidar_OD_X_Komplett.zip.tmp.AbC123"), QByteArray(4000, 's'));
        EXPECT_EQ(runBackup(medium.path(), {killAt}).status, QProcess::CrashExit);

        // What the slot offers as its backup is the earlier one or the new one, whole.
        const QString offered = archive(medium.path());
        EXPECT_TRUE(ziparchive::verifyArchive(offered, kPassword, {QStringLiteral("QVPW_HS.DBF")}).ok);

        // The next backup.
        const killedprocess::Run next = runBackup(medium.path(), {});
        EXPECT_EQ(next.exitCode, 0) << next.errors.toStdString();
        EXPECT_EQ(filesBelow(medium.path()), finishedSlot());
        EXPECT_TRUE(ziparchive::verifyArchive(offered, kPassword, {QStringLiteral("Texte/Neu.rtf")}).ok);
    }
}

// A backup under way holds its set: another one (a second program on the
// same stick) leaves that set's files alone.
TEST_F(KilledBackup, AnotherBackupsLiveTemporaryArchiveIsLeftAlone)
{
    QDir().mkpath(daten(mMedium));
    const std::unique_ptr<dbf::TemporarySet> live = dbf::TemporarySet::claim(archive(mMedium));
    ASSERT_TRUE(live);
    writeFile(live->path(QStringLiteral(".zip.Qw34Er")), QByteArray(1000, 'l'));
    const killedprocess::Run run = runBackup(mMedium, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(live->path(QStringLiteral(".zip.Qw34Er"))));
    EXPECT_TRUE(QFileInfo::exists(live->path(QStringLiteral(".jrn"))));
}

// A full stick refuses the backup with a German reason; the earlier backup
// of the weekday stays, and nothing of the new one is left.
TEST_F(KilledBackup, AFullStickIsSaidInGermanAndKeepsTheEarlierBackup)
{
    ASSERT_EQ(runBackup(mMedium, {}).exitCode, 0);
    const std::string before = filesBelow(mMedium);
    killedprocess::Options options;
    options.failFrom = 1;
    options.failErrno = ENOSPC;
    const killedprocess::Run run = runBackup(mMedium, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Die bisherige Sicherung dieses Wochentags bleibt unverändert")))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("No space"))) << run.errors.toStdString();
    EXPECT_EQ(filesBelow(mMedium), before);
    EXPECT_TRUE(ziparchive::verifyArchive(archive(mMedium), kPassword, {QStringLiteral("QVPW_HS.DBF")}).ok);
}
