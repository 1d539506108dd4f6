// The settings save and the password change killed before each of their
// file-changing calls, refused by a full disk or a read-only share, and run
// while another workstation is in the middle of its own write: the next save
// or start finds the old file or the new one and no temporary file, another
// workstation's live temporary file is never touched, and a refusal is said
// in German.
#include "killedprocess.h"

#include "platform/system/replacedfile.h"
#include "base/inifile.h"
#include "settings/passwordstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kIni = QStringLiteral("QVPW_HS.INI");
const QString kStore = QStringLiteral("QVPasswort.dat");

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void plant(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Another workstation in the middle of its write of path: it holds the
// file's lock and has its temporary file written, not yet renamed.
class WriterInTheMiddle {
public:
    WriterInTheMiddle(const QString &path, const QByteArray &newContents) : mPath(path)
    {
        mFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        mHolding = mFd >= 0 && ::fcntl(mFd, F_OFD_SETLK, &lock) == 0;
        plant(ReplacedFile::temporaryPath(path), newContents);
    }
    ~WriterInTheMiddle() { finish(); }
    bool holding() const { return mHolding; }
    // The write ends: the temporary file replaces the file, the lock goes.
    void finish()
    {
        if (mFd < 0)
            return;
        const QByteArray temporary = QFile::encodeName(ReplacedFile::temporaryPath(mPath));
        EXPECT_EQ(::rename(temporary.constData(), QFile::encodeName(mPath).constData()), 0);
        ::close(mFd);
        mFd = -1;
    }

private:
    QString mPath;
    int mFd = -1;
    bool mHolding = false;
};

class KilledSaves : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemplate.isValid()); }

    void copyTemplate(const QString &to) const
    {
        for (const QString &name : filesIn(mTemplate.path()))
            ASSERT_TRUE(QFile::copy(mTemplate.filePath(name), QDir(to).filePath(name)));
    }
    killedprocess::Run runHelper(const QStringList &arguments, const QString &folder,
                                 const killedprocess::Options &options)
    {
        return killedprocess::run(QStringLiteral(KILL_BEFORE_CALL), QStringLiteral(QV_INI_WRITER), arguments, folder,
                                  options);
    }
    int countCalls(const QStringList &arguments, const QString &folder)
    {
        return killedprocess::countCalls(QStringLiteral(KILL_BEFORE_CALL), QStringLiteral(QV_INI_WRITER), arguments,
                                         folder, QDir(folder).filePath(QStringLiteral("../count-") + QDir(folder).dirName()));
    }

    QTemporaryDir mTemplate;
};

} // namespace

// A save of the shared settings killed at every file-changing call, with a
// temporary file of an earlier killed save lying beside the file: the
// settings read as before or with the new key, and the next save (the next
// start writes its defaults) leaves the file alone in its folder.
TEST_F(KilledSaves, TheNextSettingsSaveFindsTheOldOrTheNewFileAndNoTemporaryFile)
{
    plant(mTemplate.filePath(kIni), "[Setup]\r\nSchulname1=Werkrealschule M\xfc" "llheim\r\nAlt=1\r\n");  // Windows-1252
    const auto save = [](const QString &folder) {
        return QStringList{QDir(folder).filePath(kIni), QStringLiteral("Setup"), QStringLiteral("Neu"),
                           QStringLiteral("1")};
    };
    QTemporaryDir whole;
    copyTemplate(whole.path());
    const int calls = countCalls(save(whole.path()), whole.path());
    ASSERT_GE(calls, 3);

    for (const int killAt : killedprocess::killPoints(calls)) {
        SCOPED_TRACE(killAt);
        QTemporaryDir data;
        copyTemplate(data.path());
        const QString file = data.filePath(kIni);
        // A file system with O_TMPFILE leaves no name behind: one is planted.
        plant(ReplacedFile::temporaryPath(file), "[Setup]\r\nhalb");
        killedprocess::Options options;
        options.killAt = killAt;
        EXPECT_EQ(runHelper(save(data.path()), data.path(), options).status, QProcess::CrashExit);

        INIFILE ini(file);
        EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1")),
                  QStringLiteral("Werkrealschule Müllheim"));
        const QString neu = ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Neu1"));
        EXPECT_TRUE(neu.isEmpty() || neu == QStringLiteral("1")) << neu.toStdString();
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Danach"), QStringLiteral("2")))
            << ini.lastError().toStdString();
        EXPECT_EQ(filesIn(data.path()), QStringList{kIni});
        EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Alt")), QStringLiteral("1"));
    }

    // A save that changes nothing takes the left temporary file away too.
    QTemporaryDir data;
    copyTemplate(data.path());
    plant(ReplacedFile::temporaryPath(data.filePath(kIni)), "halb");
    INIFILE ini(data.filePath(kIni));
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Alt"), QStringLiteral("1")));
    EXPECT_EQ(filesIn(data.path()), QStringList{kIni});
}

// Another workstation is in the middle of its save: ours waits for its lock
// and, when the wait is over, says so and leaves the other's temporary file
// as it is; once the other's save is done, ours keeps both changes.
TEST_F(KilledSaves, AnotherWorkstationsLiveTemporaryFileIsNeverRemoved)
{
    const QString file = mTemplate.filePath(kIni);
    plant(file, "[Setup]\r\nAlt=1\r\n");
    const QByteArray theirs = "[Setup]\r\nAlt=1\r\nIhrer=3\r\n";
    const int attempts = INIFILE::setLockAttempts(3);
    {
        WriterInTheMiddle other(file, theirs);
        ASSERT_TRUE(other.holding());
        INIFILE ini(file);
        EXPECT_FALSE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Unser"), QStringLiteral("4")));
        EXPECT_TRUE(ini.lastError().contains(QStringLiteral("wird gerade von einem anderen Arbeitsplatz")))
            << ini.lastError().toStdString();
        EXPECT_EQ(bytesOf(ReplacedFile::temporaryPath(file)), theirs);
        other.finish();
        EXPECT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Unser"), QStringLiteral("4")))
            << ini.lastError().toStdString();
        EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Ihrer")), QStringLiteral("3"));
        EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Unser")), QStringLiteral("4"));
    }
    INIFILE::setLockAttempts(attempts);
    EXPECT_EQ(filesIn(mTemplate.path()), QStringList{kIni});
}

// A full disk and a share that became read-only refuse the save: the message
// names the reason in German, the file stays as it was, nothing is left.
TEST_F(KilledSaves, ARefusedSettingsSaveIsSaidInGermanAndLeavesTheFileAsItWas)
{
    plant(mTemplate.filePath(kIni), "[Setup]\r\nAlt=1\r\n");
    const struct {
        int error;
        const char *reason;
    } cases[] = {{ENOSPC, "kein Speicherplatz mehr frei"}, {EROFS, "schreibgeschützt"}, {EDQUOT, "Kontingent"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        QTemporaryDir data;
        copyTemplate(data.path());
        const QString file = data.filePath(kIni);
        const QByteArray before = bytesOf(file);
        killedprocess::Options options;
        options.failFrom = 1;
        options.failErrno = c.error;
        const killedprocess::Run run = runHelper(
            {file, QStringLiteral("Setup"), QStringLiteral("Neu"), QStringLiteral("1")}, data.path(), options);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.reason))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("bleibt unverändert"))) << run.errors.toStdString();
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_EQ(filesIn(data.path()), QStringList{kIni});
    }
}

// The password change killed at every file-changing call, with a planted
// temporary file of an earlier killed change: after the next start the old
// password or the new one holds, and the store is alone in its folder. A
// full disk keeps the old password and leaves nothing.
TEST_F(KilledSaves, TheNextStartFindsTheOldOrTheNewPasswordAndNoTemporaryFile)
{
    ASSERT_EQ(PasswordStore(mTemplate.path()).PASSWORTEINTRAGEN(QStringLiteral("Alt12345")), PasswordStore::NoError);
    const auto change = [](const QString &folder) {
        return QStringList{QStringLiteral("--password"), folder, QStringLiteral("Neu98765")};
    };
    QTemporaryDir whole;
    copyTemplate(whole.path());
    const int calls = countCalls(change(whole.path()), whole.path());
    ASSERT_GE(calls, 2);
    for (const int killAt : killedprocess::killPoints(calls)) {
        SCOPED_TRACE(killAt);
        QTemporaryDir data;
        copyTemplate(data.path());
        plant(ReplacedFile::temporaryPath(data.filePath(kStore)), "$argon2id$halb");
        killedprocess::Options options;
        options.killAt = killAt;
        EXPECT_EQ(runHelper(change(data.path()), data.path(), options).status, QProcess::CrashExit);

        // The next start.
        const PasswordStore store(data.path());
        EXPECT_EQ(store.ensureCreated(QStringLiteral("Start0000")), PasswordStore::NoError);
        EXPECT_NE(store.CHECKPASSWORT(QStringLiteral("Alt12345")), store.CHECKPASSWORT(QStringLiteral("Neu98765")));
        EXPECT_EQ(filesIn(data.path()), QStringList{kStore});
    }

    QTemporaryDir full;
    copyTemplate(full.path());
    killedprocess::Options options;
    options.failFrom = 1;
    const killedprocess::Run run = runHelper(change(full.path()), full.path(), options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(PasswordStore(full.path()).CHECKPASSWORT(QStringLiteral("Alt12345")));
    EXPECT_EQ(filesIn(full.path()), QStringList{kStore});
}

// A change of the password under way elsewhere (a second start of the
// program) keeps its temporary file while the start looks for what a killed
// change left.
TEST_F(KilledSaves, APasswordChangeUnderWayKeepsItsTemporaryFile)
{
    const PasswordStore store(mTemplate.path());
    ASSERT_EQ(store.PASSWORTEINTRAGEN(QStringLiteral("Alt12345")), PasswordStore::NoError);
    const QByteArray theirs = bytesOf(store.filePath());
    WriterInTheMiddle other(store.filePath(), theirs);
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(store.ensureCreated(QStringLiteral("Start0000")), PasswordStore::NoError);
    EXPECT_EQ(bytesOf(ReplacedFile::temporaryPath(store.filePath())), theirs);
    other.finish();
    EXPECT_TRUE(store.CHECKPASSWORT(QStringLiteral("Alt12345")));
    EXPECT_EQ(filesIn(mTemplate.path()), QStringList{kStore});
}
