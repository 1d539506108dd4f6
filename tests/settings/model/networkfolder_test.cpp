#include "settings/model/networkfolder.h"

#include "base/globalstore.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace netz;

namespace {

const QString kMe = QStringLiteral("PC07_anna");

// Failures that root cannot meet for real: unwritable folders, unreadable files.
class FakeFiles : public FileSystem {
public:
    bool canWrite(const QString &folder) override
    {
        for (const QString &refused : unwritable)
            if (withSlash(folder).startsWith(withSlash(refused)))
                return false;
        return FileSystem::canWrite(folder);
    }
    bool copyFolder(const QString &source, const QString &target) override
    {
        ++copies;
        return !copyFails && FileSystem::copyFolder(source, target);
    }
    std::optional<QByteArray> fileHash(const QString &path) override
    {
        if (!unreadable.isEmpty() && path.endsWith(unreadable))
            return std::nullopt;
        return FileSystem::fileHash(path);
    }
    QStringList unwritable;
    QString unreadable;
    bool copyFails = false;
    int copies = 0;
};

class NetworkFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        mOld = mRoot.filePath("alt") + "/";
        mOther = mRoot.filePath("anderer") + "/";
        makeDataFolder(mOld, {{kMe, true}, {"PC02_bernd", false}});
        makeDataFolder(mOther, {{"PC02_bernd", true}});
        ASSERT_TRUE(QDir().mkpath(mOld + "Report"));
        writeFile(mOld + "Report/Liste.rpt", "Vorlage");
        writeFile(mOld + "QVPW_HS.ini", "[Setup]\r\nSchulname1=Werkrealschule\r\n");
        mIni = mRoot.filePath("ZODidar_OD.ini");
        INIFILE(mIni).WRITESTRING("Setup", "Datenverzeichnis", mOld);
        mContext.oldDataFolder = mOld;
        mContext.perMachineIni = mIni;
        mContext.identity = kMe;
        mContext.files = &mFiles;
        mContext.dataWindowOpen = [this] { return mDataWindowOpen; };
        mContext.switchTo = [this](const QString &folder) { mSwitched.append(folder); };
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void makeDataFolder(const QString &folder, const QList<std::pair<QString, bool>> &users)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_FALSE(dbf::TableFile::create(folder + "QVPW_HS.DBF", {{"ZUNAME_S", 'C', 30, 0}}).failed());
        ASSERT_FALSE(
            dbf::TableFile::create(folder + "QVHSUser.dbf", {{"USER", 'C', 100, 0}, {"CHECKED_IN", 'L', 1, 0}})
                .failed());
        dbf::DBSERVER table(folder + "QVHSUser.dbf");
        for (const auto &[user, in] : users) {
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("USER", user);
            table.FIELDPUT("CHECKED_IN", in);
        }
        table.CLOSE();
    }
    static QStringList checkIns(const QString &folder)
    {
        QStringList list;
        dbf::DBSERVER table(folder + "QVHSUser.dbf");
        for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP())
            list.append(table.FIELDGET("USER").toString().trimmed() + "="
                        + (table.FIELDGET("CHECKED_IN").toBool() ? "1" : "0"));
        return list;
    }
    QString setting() const { return INIFILE(mIni).GETSTRING("Setup", "Datenverzeichnis"); }
    QStringList titles() const
    {
        QStringList list;
        for (const auto &m : mUi.messages)
            list.append(m.title);
        return list;
    }

    QTemporaryDir mRoot;
    QString mOld;
    QString mOther;
    QString mIni;
    FakeFiles mFiles;
    Context mContext;
    RecordingUserInterface mUi;
    bool mDataWindowOpen = false;
    QStringList mSwitched;
};

} // namespace

TEST(NetworkPaths, Rules)
{
    const struct {
        const char *path;
        bool unc;
        bool root;
        const char *slashed;
    } cases[] = {
        {"//srv/share", true, false, "//srv/share/"}, {"\\\\srv\\share", true, false, "//srv/share/"},
        {"smb://srv/qv", true, false, "smb://srv/qv/"}, {"nfs://srv/qv/", true, false, "nfs://srv/qv/"},
        {"/", false, true, "/"},                     {" / ", false, true, "/"},
        {"/mnt/daten", false, false, "/mnt/daten/"}, {"/mnt/daten/", false, false, "/mnt/daten/"},
        {"/mnt/daten//", false, false, "/mnt/daten/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isUncPath(c.path), c.unc);
        EXPECT_EQ(isFileSystemRoot(c.path), c.root);
        EXPECT_EQ(withSlash(c.path), c.slashed);
    }
    QTemporaryDir dir;
    EXPECT_EQ(nearestExistingParent(dir.path() + "/neu/tiefer"), withSlash(dir.path()));
    EXPECT_EQ(nearestExistingParent("/gibt/es/nicht"), "/");
    EXPECT_EQ(nearestExistingParent("relativ/pfad"), "");
}

TEST_F(NetworkFolderTest, UnchangedFieldsCloseWithoutMessage)
{
    Fields fields{mOld, ""};
    EXPECT_EQ(PSHOK(fields, mContext), After::Close);
    EXPECT_TRUE(mUi.messages.isEmpty());
    // Without the closing "/" it is the same folder.
    fields = {mOld.chopped(1), ""};
    EXPECT_EQ(PSHOK(fields, mContext), After::Close);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_TRUE(mSwitched.isEmpty());
}

TEST_F(NetworkFolderTest, RefusedPage1Paths)
{
    QDir().mkpath(mRoot.filePath("leer"));
    mFiles.unwritable = {mRoot.filePath("gesperrt")};
    QDir().mkpath(mRoot.filePath("gesperrt"));
    const struct {
        QString page1;
        After after;
        QString title;
        QString page1After;  // empty: unchanged
    } cases[] = {
        {"//srv/share", After::StayOpen, "Hinweis", mOld},
        {"\\\\srv\\share", After::StayOpen, "Hinweis", mOld},
        {"smb://srv/qv", After::StayOpen, "Hinweis", mOld},
        {"/", After::StayOpen, "Bitte beachten", ""},
        {mRoot.filePath("leer"), After::StayOpen, "Warnung", ""},
        {mRoot.filePath("gesperrt"), After::StayOpen, "WARNUNG!", ""},
        {mRoot.filePath("fehlt"), After::StayOpen, "WARNUNG!", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page1.toStdString());
        mUi.messages.clear();
        Fields fields{c.page1, ""};
        EXPECT_EQ(PSHOK(fields, mContext), c.after);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, c.title);
        EXPECT_EQ(fields.page1, c.page1After.isEmpty() ? c.page1 : c.page1After);
        EXPECT_EQ(setting(), mOld);
        EXPECT_TRUE(mSwitched.isEmpty());
    }
}

TEST_F(NetworkFolderTest, AdoptingAnExistingFolderChecksOutHereAndInThere)
{
    QFile::remove(mOther + "QVPW_HS.ini");
    Fields fields{mOther.chopped(1), ""};  // without the closing "/"
    EXPECT_EQ(PSHOK(fields, mContext), After::Close);
    EXPECT_EQ(titles(), (QStringList{"Hinweis", "ACHTUNG"}));
    EXPECT_EQ(setting(), mOther);
    EXPECT_EQ(mSwitched, QStringList{mOther});
    EXPECT_EQ(checkIns(mOld), (QStringList{"PC07_anna=0", "PC02_bernd=0"}));
    EXPECT_EQ(checkIns(mOther), (QStringList{"PC02_bernd=1", "PC07_anna=1"}));
    EXPECT_TRUE(QFile::exists(mOther + "QVPW_HS.ini"));
}

TEST_F(NetworkFolderTest, CopyMakesTheNewFolderTheDataFolder)
{
    const QString target = mRoot.filePath("server/qvdaten");
    Fields fields{mOld, target};
    EXPECT_EQ(PSHOK(fields, mContext), After::Close);
    EXPECT_EQ(titles(), (QStringList{"Hinweis", "Hinweis", "ACHTUNG"}));
    EXPECT_EQ(mUi.messages[0].text, "Die Daten wurden in das neue Verzeichnis kopiert!");
    EXPECT_EQ(setting(), target + "/");
    EXPECT_EQ(INIFILE(mIni).GETSTRING("Setup", "Updateverzeichnis"), target + "/Update/");
    EXPECT_EQ(mSwitched, QStringList{target + "/"});
    // Every file is the same but the check-in tables, changed on purpose since.
    EXPECT_EQ(verifyCopy(mOld, target, realFileSystem()).value_or("x"), "QVHSUser.dbf");
    EXPECT_TRUE(QFile::exists(target + "/Report/Liste.rpt"));
    EXPECT_EQ(checkIns(target + "/"), (QStringList{"PC07_anna=1", "PC02_bernd=0"}));
    EXPECT_EQ(checkIns(mOld), (QStringList{"PC07_anna=0", "PC02_bernd=0"}));
}

TEST_F(NetworkFolderTest, AFailedCopyChangesNothing)
{
    const QString target = mRoot.filePath("server/qvdaten");
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        mFiles.copyFails = way == 0;
        mFiles.unreadable = way == 1 ? QStringLiteral("QVPW_HS.DBF") : QString();
        mUi.messages.clear();
        Fields fields{mOld, target};
        PSHOK(fields, mContext);
        EXPECT_EQ(setting(), mOld);
        EXPECT_EQ(INIFILE(mIni).GETSTRING("Setup", "Updateverzeichnis"), "");
        EXPECT_TRUE(mSwitched.isEmpty());
        EXPECT_FALSE(QDir(target).exists());
        EXPECT_EQ(checkIns(mOld), (QStringList{"PC07_anna=1", "PC02_bernd=0"}));
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages[0].text.contains("Es wurde nichts umgestellt")) << mUi.messages[0].text.toStdString();
        EXPECT_FALSE(mUi.busyOpen);
    }
}

TEST_F(NetworkFolderTest, RefusedCopies)
{
    QDir().mkpath(mRoot.filePath("da"));
    QDir().mkpath(mRoot.filePath("nurlesen"));
    mFiles.unwritable = {mRoot.filePath("nurlesen")};
    const struct {
        QString page1;
        QString page2;
        const char *text;
        After after;
    } cases[] = {
        {mOld, "//srv/share", "Serverpfad", After::StayOpen},
        {mOld, "smb://srv/qv", "Serverpfad", After::StayOpen},
        {mOld, mRoot.filePath("da"), "bereits existiert", After::Close},
        {mOld, "/", "bereits existiert", After::Close},
        {mOld, mRoot.filePath("nurlesen/neu"), "Laufwerk ", After::Close},
        {mOther, mRoot.filePath("neu"), "nur eine der beiden Seiten", After::StayOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page2.toStdString());
        mUi.messages.clear();
        Fields fields{c.page1, c.page2};
        EXPECT_EQ(PSHOK(fields, mContext), c.after);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_TRUE(mUi.messages[0].text.contains(c.text)) << mUi.messages[0].text.toStdString();
        EXPECT_EQ(setting(), mOld);
        EXPECT_TRUE(mSwitched.isEmpty());
        EXPECT_EQ(mFiles.copies, 0);
    }
    // Another workstation checked in on the old folder.
    {
        dbf::DBSERVER table(mOld + "QVHSUser.dbf");
        table.GOTO(2);
        table.FIELDPUT("CHECKED_IN", true);
        table.CLOSE();
    }
    mUi.messages.clear();
    Fields fields{mOld, mRoot.filePath("neu")};
    PSHOK(fields, mContext);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("andere Arbeitsplätze"));
    EXPECT_FALSE(QDir(mRoot.filePath("neu")).exists());
    // A data window open.
    mDataWindowOpen = true;
    mUi.messages.clear();
    fields = {mOther, ""};
    EXPECT_EQ(PSHOK(fields, mContext), After::StayOpen);
    EXPECT_TRUE(mUi.messages[0].text.contains("Datenfenster"));
    EXPECT_EQ(setting(), mOld);
}

TEST_F(NetworkFolderTest, WriteTestAndCheckInOnTheNewFolder)
{
    EXPECT_TRUE(PSHTEST(mOld, mFiles));
    EXPECT_EQ(mUi.messages.last().text, "Datenpfad ist in Ordnung!");
    mFiles.unwritable = {mOld};
    EXPECT_FALSE(PSHTEST(mOld.chopped(1), mFiles));
    EXPECT_EQ(mUi.messages.last().title, "WARNUNG!");
    EXPECT_TRUE(mUi.messages.last().text.contains(mOld));

    // Deleted entries go with the pack; another workstation holding the
    // table open leaves them for later.
    {
        dbf::DBSERVER table(mOther + "QVHSUser.dbf");
        EXPECT_TRUE(table.APPEND());
        table.FIELDPUT("USER", QStringLiteral("PC03_alt"));
        EXPECT_TRUE(table.DELETE());
        table.CLOSE();
    }
    {
        dbf::DBSERVER holder(mOther + "QVHSUser.dbf");
        ASSERT_TRUE(NETZANMELDUNG(mOther, kMe));
        EXPECT_EQ(holder.RECCOUNT(), 3u);
    }
    EXPECT_EQ(checkIns(mOther), (QStringList{"PC02_bernd=1", "PC07_anna=1"}));
    ASSERT_TRUE(NETZANMELDUNG(mOther, kMe));
    dbf::DBSERVER table(mOther + "QVHSUser.dbf");
    EXPECT_EQ(table.RECCOUNT(), 2u);
}

TEST(NetworkSwitch, SwitchesEveryFolderKey)
{
    QTemporaryDir dir;
    switchRunningProgram(dir.path());
    const QString d = dir.path() + "/";
    EXPECT_EQ(globalText("CDATPFAD"), d);
    EXPECT_EQ(globalText("CREPPFAD"), d + "Report/");
    EXPECT_EQ(globalText("CFORMPFAD"), d + "Formulare/");
    EXPECT_EQ(globalText("CTEXTPFAD"), d + "Texte/");
    EXPECT_TRUE(globalText("CUPDATEPFAD").startsWith(d));
    EXPECT_EQ(globalText("CZEUGNISPFAD"), d + "Zeugnisse/");
    EXPECT_EQ(dbf::DBSERVER::defaultDirectory(), dir.path());
}

TEST(NetworkVersion, WarnsWhenTheDataFolderHasAnotherVersion)
{
    RecordingUserInterface ui;
    QTemporaryDir dir;
    SETGLOBAL("QVVERSION", QStringLiteral("13.1.001"));
    EXPECT_FALSE(CHECKNETZVERSION(dir.path()));  // no table
    ASSERT_FALSE(dbf::TableFile::create(dir.filePath("DBVersion.dbf"), {{"DBVERSION", 'C', 20, 0}}).failed());
    {
        dbf::DBSERVER table(dir.filePath("DBVersion.dbf"));
        EXPECT_TRUE(table.APPEND());
        table.FIELDPUT("DBVERSION", QStringLiteral("13.0.005"));
    }
    EXPECT_FALSE(CHECKNETZVERSION(dir.path()));
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages.last().text.contains("13.0.005"));
    {
        dbf::DBSERVER table(dir.filePath("DBVersion.dbf"));
        table.FIELDPUT("DBVERSION", QStringLiteral("13.1.001"));
    }
    EXPECT_TRUE(CHECKNETZVERSION(dir.path()));
    EXPECT_EQ(ui.messages.size(), 2);
}
