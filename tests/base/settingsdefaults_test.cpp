// Defaults of new settings files, the settings in the store, the school name
// taken over and the version file.
#include "appfixture.h"

#include "base/foldermodel.h"
#include "base/settingsdefaults.h"
#include "base/inifile.h"

namespace {

class SettingsDefaultsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        PFADE(QStringLiteral("001"));
        VERZEICHNIS_VISTA(QStringLiteral("001"));
        GENERATEGLOBALS();
    }
    // Depends on the globals filled in SetUp. The name is appended directly, so CDATPFAD has to
    // end with a slash.
    QString sharedFile() const { return globalText(QStringLiteral("CDATPFAD")) + QStringLiteral("QVPW_HS.ini"); }
    // Reads through the path that sharedSettingsFile() gives, while the tests write to
    // sharedFile(); both must lead to the same file.
    QString setup(const char *key) const
    {
        return INIFILE(sharedSettingsFile()).GETSTRING(QStringLiteral("Setup"), QString::fromLatin1(key));
    }
};

TEST_F(SettingsDefaultsTest, NewDataFolderGetsTheDefaults)
{
    EXPECT_TRUE(INIDATEI().isEmpty());
    EXPECT_TRUE(applyListOrder().isEmpty());
    EXPECT_EQ(readFile(sharedFile()),
              "[Setup]\r\nNotenfarbe=1\r\nVerschluesseln=0\r\nZentriert=0\r\nNotendarstellung=4,1\r\nSortierung=1\r\n");
    // The text 4,1 in the file becomes the number 4.1, as the comma is the decimal sign there.
    EXPECT_DOUBLE_EQ(globalNumber(QStringLiteral("FARBNOTE")), 4.1);
    EXPECT_EQ(GETGLOBAL(QStringLiteral("FARBDARSTELLUNG")), QVariant(true));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("CRYPTEN")), QVariant(false));
    EXPECT_EQ(globalText(QStringLiteral("DATSORT")), QStringLiteral("1"));
}

TEST_F(SettingsDefaultsTest, ExistingFileIsNotCompleted)
{
    writeFile(sharedFile(), "[Setup]\r\nVerschluesseln=1\r\n");
    // Defaults belong to a new file only. Keys missing from an existing one stay missing and count
    // as false or 0.0, so FARBDARSTELLUNG is off here although a new file would switch it on.
    INIDATEI();
    EXPECT_EQ(readFile(sharedFile()), QByteArray("[Setup]\r\nVerschluesseln=1\r\n"));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("FARBDARSTELLUNG")), QVariant(false));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("CRYPTEN")), QVariant(true));
    EXPECT_DOUBLE_EQ(globalNumber(QStringLiteral("FARBNOTE")), 0.0);
    // The file changes after INIDATEI has read it, so GETCRYPTENSTATUSAKTUELL has to read it again
    // and not rely on the global.
    writeFile(sharedFile(), "[Setup]\r\nVerschluesseln=0\r\n");
    GETCRYPTENSTATUSAKTUELL();
    EXPECT_EQ(GETGLOBAL(QStringLiteral("CRYPTEN")), QVariant(false));
}

TEST_F(SettingsDefaultsTest, ListOrderTable)
{
    // Of the stored values 1 and 2 are kept. The 3, the empty value and the missing key all become
    // 1, in the file as well as in DATSORT.
    const struct {
        QByteArray file;
        const char *stored;
    } cases[] = {{"[Setup]\r\nSortierung=2\r\n", "2"},
                 {"[Setup]\r\nSortierung=3\r\n", "1"},
                 {"[Setup]\r\nSortierung=\r\n", "1"},
                 {"[Setup]\r\n", "1"},
                 {"[setup]\r\nSORTIERUNG=1\r\n", "1"}};
    for (const auto &c : cases) {
        writeFile(sharedFile(), c.file);
        applyListOrder();
        EXPECT_EQ(setup("Sortierung"), QString::fromLatin1(c.stored)) << c.file.constData();
        EXPECT_EQ(globalText(QStringLiteral("DATSORT")), QString::fromLatin1(c.stored));
    }
}

TEST_F(SettingsDefaultsTest, CompletenessCheckIsSwitchedOnAtEveryStart)
{
    writeFile(sharedFile(), "[Setup]\r\nNotenfarbe=1\r\n");
    // Unlike the defaults of INIDATEI, this key is also added to a file that already exists.
    EXPECT_TRUE(UEBERPRUEFUNGEINSCHALTEN().isEmpty());
    EXPECT_EQ(setup("CheckVollstaendigkeitAktiv"), QStringLiteral("1"));
}

TEST_F(SettingsDefaultsTest, SettingsNumbers)
{
    // Comma and point both serve as decimal sign, and blanks around the number are ignored.
    // Reading stops at the first character that does not fit, so 5,0x gives 5.0; text without a
    // number gives 0.0.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"4,1", 4.1}, {" 2,75 ", 2.75}, {"4.5", 4.5}, {"3", 3.0}, {"", 0.0}, {"abc", 0.0}, {"5,0x", 5.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(numberFromSettingsText(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Two steps lead to the name: LetzterPfad in QVGlobal.INI names the records folder, and
// QVSystem.INI there, or one folder up, holds the address lines.
class SchoolNameTest : public SettingsDefaultsTest {
protected:
    // The school-records program's data folder, named in its QVGlobal.INI.
    QString recordsFolder() const { return common() + QStringLiteral("Vendrano/Daten/"); }
    // Writes the pointer alone. The folder it names and QVSystem.INI are left to each test, so
    // that either can be missing.
    void pointToRecords()
    {
        writeFile(common() + QStringLiteral("Ostwerk/QV/001/QVGlobal.INI"),
                  "[Pfad]\r\nLetzterPfad=" + QFile::encodeName(recordsFolder()) + "\r\n");
    }
};

TEST_F(SchoolNameTest, TakenFromTheRecordsFolder)
{
    pointToRecords();
    writeFile(recordsFolder() + QStringLiteral("QVSystem.INI"),
              "[Schuladresse]\r\nZeile1=Werkrealschule\r\nZeile2=M\xFCllheim\r\n");
    EXPECT_TRUE(GETSCHULNAME().isEmpty());
    EXPECT_EQ(setup("Schulname1"), QStringLiteral("Werkrealschule"));
    EXPECT_EQ(setup("Schulname2"), QStringLiteral("Müllheim"));
}

TEST_F(SchoolNameTest, TakenFromTheFolderAboveWhenOnlyThereExists)
{
    pointToRecords();
    // The folder exists but holds no QVSystem.INI, which sends the search to the folder above.
    QDir().mkpath(recordsFolder());
    writeFile(common() + QStringLiteral("Vendrano/QVSystem.INI"), "[Schuladresse]\r\nZeile1=Oben\r\n");
    GETSCHULNAME();
    EXPECT_EQ(setup("Schulname1"), QStringLiteral("Oben"));
    EXPECT_EQ(setup("Schulname2"), QString());
}

TEST_F(SchoolNameTest, NotTakenWhenOneLineIsSet)
{
    pointToRecords();
    writeFile(recordsFolder() + QStringLiteral("QVSystem.INI"), "[Schuladresse]\r\nZeile1=A\r\nZeile2=B\r\n");
    // One filled line counts as the user's own name. Schulname2 is empty, yet B must not go there,
    // or the name would be mixed from two sources.
    writeFile(sharedFile(), "[Setup]\r\nSchulname1=Eigene Schule\r\nSchulname2=\r\n");
    GETSCHULNAME();
    EXPECT_EQ(readFile(sharedFile()), QByteArray("[Setup]\r\nSchulname1=Eigene Schule\r\nSchulname2=\r\n"));
}

TEST_F(SchoolNameTest, NothingWithoutTheRecordsProgram)
{
    // Without the records program there is nothing to take over. That is no error, so no message
    // comes back and no settings file is created.
    EXPECT_TRUE(GETSCHULNAME().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sharedFile()));
}

TEST_F(SettingsDefaultsTest, VersionFileCollectsTheSchools)
{
    SETGLOBAL(QStringLiteral("CSCHULE"), QStringLiteral("001"));
    ASSERT_TRUE(SCHREIBEVERSION());
    // Kept now, because CDATPFAD is changed below for the second school.
    const QString firstData = globalText(QStringLiteral("CDATPFAD"));
    SETGLOBAL(QStringLiteral("CSCHULE"), QStringLiteral("002"));
    SETGLOBAL(QStringLiteral("CDATPFAD"), QStringLiteral("/srv/schule2/"));
    // The second call writes to the same section. The school number in front of DatenPfad keeps
    // the entries apart, so the folder of 001 must survive.
    ASSERT_TRUE(SCHREIBEVERSION());
    INIFILE version(common() + QStringLiteral("Ostwerk/QVVersion.ini"));
    const QString section = QStringLiteral("ZU-Zurivorazarerezu HS");
    EXPECT_EQ(version.GETSTRING(section, QStringLiteral("Version")), QStringLiteral("13.1.001"));
    EXPECT_EQ(version.GETSTRING(section, QStringLiteral("InstallPfad")), program());
    EXPECT_EQ(version.GETSTRING(section, QStringLiteral("001_DatenPfad")), firstData);
    EXPECT_EQ(version.GETSTRING(section, QStringLiteral("002_DatenPfad")), QStringLiteral("/srv/schule2/"));
    EXPECT_EQ(version.GETSTRING(section, QStringLiteral("Datum")), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace
