// The checks of the start-up.
#include "appfixture.h"

#include "base/foldermodel.h"
#include "base/startupchecks.h"
#include "recordinguserinterface.h"

namespace {

// The result is true only when the first version is strictly higher, so two equal versions give
// false. Parts compare as numbers, not text: 13.1.10 beats 13.1.9 although "1" sorts before "9". A
// missing part does not make 13 differ from 13.0.0, while 13.1.001 beats 13.1 by its third part.
// Blanks around a part do no harm, and a fourth part is not compared.
TEST(StartupChecks, VersionCompare)
{
    const struct {
        const char *newer;
        const char *older;
        bool higher;
    } cases[] = {
        {"13.1.002", "13.1.001", true},  {"13.2.000", "13.1.005", true}, {"14.0.0", "13.9.9", true},
        {"13.1.001", "13.1.001", false}, {"12.9.9", "13.0.0", false},    {"13.1.10", "13.1.9", true},
        {"13.1", "13.1.001", false},     {"13.1.001", "13.1", true},     {"13", "13.0.0", false},
        {"14", "13.9.9", true},          {"", "13.1.001", false},        {"13.1.x", "13.1.0", false},
        {" 13. 2.0", "13.1.9", true},    {"13.1.001.9", "13.1.001.1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CHECKVERSION(QString::fromLatin1(c.newer), QString::fromLatin1(c.older)), c.higher)
            << c.newer << " vs " << c.older;
}

TEST(StartupChecks, LowDiskSpaceText)
{
    // The whole text is compared, so the two decimals, the decimal comma and the line breaks are
    // all part of the rule.
    EXPECT_EQ(lowDiskSpaceText(25.0), QStringLiteral("Ihre Festplatte hat nur noch 25,00 MB freien Speicherplatz!\n\n"
                                                     "Bei weniger als 10 MB freiem Speicher wird das Programm\n"
                                                     "automatisch beendet. Sorgen Sie dann für freien Platz auf\n"
                                                     "der Festplatte, bevor Sie QV-PRÜF-HS wieder starten!"));
    // 8.456 has to be rounded to 8,46, not cut to 8,45. The text is the same below the 10 MB it
    // speaks of.
    EXPECT_TRUE(lowDiskSpaceText(8.456).startsWith(QLatin1String("Ihre Festplatte hat nur noch 8,46 MB freien")));
}

TEST(StartupChecks, SchoolNumber)
{
    EXPECT_TRUE(CHECKPARAMETER(1));
    EXPECT_TRUE(CHECKPARAMETER(7));
    // Zero and negative numbers are refused, so the smallest number accepted here is 1.
    EXPECT_FALSE(CHECKPARAMETER(0));
    EXPECT_FALSE(CHECKPARAMETER(-3));
}

TEST(StartupChecks, InstanceLockIsHeldByOneAtATime)
{
    QTemporaryDir dir;
    // Held by pointer so that the lock can be given up in the middle of the test, by destroying
    // its owner.
    auto first = std::make_unique<InstanceLock>();
    InstanceLock second;
    InstanceLock other;
    EXPECT_TRUE(first->tryAcquire(dir.path(), QStringLiteral("titel.lock")));
    EXPECT_FALSE(second.tryAcquire(dir.path(), QStringLiteral("titel.lock")));
    // The file name separates the locks: another name in the same folder is free while titel.lock
    // is held.
    EXPECT_TRUE(other.tryAcquire(dir.path(), QStringLiteral("anderer-titel.lock")));
    first.reset();
    // An object whose first attempt failed can try again and gets the lock once the holder is
    // gone.
    EXPECT_TRUE(second.tryAcquire(dir.path(), QStringLiteral("titel.lock")));
}

class UpdateFolderTest : public AppFixture {
protected:
    // The base set-up comes first. The tests read CDATPFAD and CINIPFAD back as globals, so the
    // path calls have to be done before a test body starts.
    void SetUp() override
    {
        AppFixture::SetUp();
        PFADE(QStringLiteral("001"));
        GENERATEGLOBALS();
        setUpdateAndCertificateFolders();
    }
};

TEST_F(UpdateFolderTest, ClassTableFromTheImportFolder)
{
    const QString data = globalText(QStringLiteral("CDATPFAD"));
    QDir().mkpath(data);
    // Neither the data folder nor the import folder holds a table yet, so the check fails.
    EXPECT_FALSE(CHECKKLASSENDBF());
    // The import names differ in case from each other and from the names read back below: the
    // copies must arrive as Klassen.dbf and Klassen.cdx whatever the case of the source.
    writeFile(globalText(QStringLiteral("CINIPFAD")) + QStringLiteral("Import/KLASSEN.DBF"), "dbf");
    writeFile(globalText(QStringLiteral("CINIPFAD")) + QStringLiteral("Import/klassen.cdx"), "cdx");
    EXPECT_TRUE(CHECKKLASSENDBF());
    EXPECT_EQ(readFile(data + QStringLiteral("Klassen.dbf")), QByteArray("dbf"));
    EXPECT_EQ(readFile(data + QStringLiteral("Klassen.cdx")), QByteArray("cdx"));
    // An existing table is left alone.
    writeFile(globalText(QStringLiteral("CINIPFAD")) + QStringLiteral("Import/KLASSEN.DBF"), "neuer");
    EXPECT_TRUE(CHECKKLASSENDBF());
    EXPECT_EQ(readFile(data + QStringLiteral("Klassen.dbf")), QByteArray("dbf"));
}

TEST_F(UpdateFolderTest, EnoughDiskSpaceSaysNothing)
{
    RecordingUserInterface ui;
    QDir().mkpath(globalText(QStringLiteral("CDATPFAD")));
    // The machine running the test needs more than 30 MB free. With less, this line shows why the
    // silence expected below may fail.
    EXPECT_GT(freeMegabytes(globalText(QStringLiteral("CINIPFAD"))), 30.0);
    EXPECT_TRUE(checkDiskSpace());
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
