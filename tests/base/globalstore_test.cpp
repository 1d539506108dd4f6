// The global value store and its built-in values.
#include "appfixture.h"

#include <QDate>

namespace {

using GlobalStoreTest = AppFixture;

// Reading an unknown key gives an invalid QVariant and must not create an entry. The empty key
// list can be checked because the fixture clears the store before each test.
TEST_F(GlobalStoreTest, MissingKeyIsEmptyAndAddsNothing)
{
    EXPECT_FALSE(GETGLOBAL(QStringLiteral("NIEGESETZT")).isValid());
    EXPECT_TRUE(globalKeys().isEmpty());
}

TEST_F(GlobalStoreTest, SetReturnsThePreviousValue)
{
    // A new key has no earlier value, so the first call returns the value just set. From then on
    // the replaced value comes back: setting 2 returns 1, and ADDGLOBAL with 3 returns 2 and
    // overwrites instead of adding a second entry.
    EXPECT_EQ(SETGLOBAL(QStringLiteral("K"), 1), QVariant(1));
    EXPECT_EQ(SETGLOBAL(QStringLiteral("K"), 2), QVariant(1));
    EXPECT_EQ(ADDGLOBAL(QStringLiteral("K"), 3), QVariant(2));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("K")), QVariant(3));
    EXPECT_EQ(globalKeys(), QStringList{QStringLiteral("K")});
}

TEST_F(GlobalStoreTest, KeysIgnoreLetterCaseAndKeepTheirOrder)
{
    SETGLOBAL(QStringLiteral("cdatpfad"), QStringLiteral("/srv/daten/"));
    SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
    // The third call hits the first entry under another spelling. It replaces the value, leaves
    // the key in first place and adds no third key; the list shows keys in upper case.
    SETGLOBAL(QStringLiteral("CDatPfad"), QStringLiteral("/srv/neu/"));
    EXPECT_EQ(globalText(QStringLiteral("CDATPFAD")), QStringLiteral("/srv/neu/"));
    EXPECT_EQ(globalKeys(), QStringList({QStringLiteral("CDATPFAD"), QStringLiteral("DATSORT")}));
}

TEST_F(GlobalStoreTest, ValueTypes)
{
    SETGLOBAL(QStringLiteral("FARBNOTE"), 4.1);
    SETGLOBAL(QStringLiteral("CRYPTEN"), false);
    SETGLOBAL(QStringLiteral("DATUM"), QDate(2026, 7, 15));
    EXPECT_DOUBLE_EQ(globalNumber(QStringLiteral("FARBNOTE")), 4.1);
    EXPECT_FALSE(globalFlag(QStringLiteral("CRYPTEN")));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("DATUM")).toDate(), QDate(2026, 7, 15));
}

TEST_F(GlobalStoreTest, MarkChecksOffGivesBackTheFlagItFound)
{
    struct Case {
        const char *name;
        QVariant before;
        bool after;
    };
    // A missing flag counts as on, so after the guards are gone it is stored as true. A flag that
    // was off before must stay off.
    const Case cases[] = {{"on", true, true}, {"off", false, false}, {"missing", QVariant(), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store, or the flag left by the previous case would spoil the
        // "missing" one.
        AXITGLOBAL();
        if (c.before.isValid())
            SETGLOBAL(QStringLiteral("LFOCUS"), c.before);
        {
            // The guards work through their lifetime: the constructor switches the checks off and
            // the destructor puts back what it found. The inner one finds false and restores
            // false; if it simply switched the checks on, the outer guard would lose its effect.
            const MarkChecksOff outer;
            EXPECT_FALSE(markChecksOn());
            {
                const MarkChecksOff inner;
                EXPECT_FALSE(markChecksOn());
            }
            EXPECT_FALSE(markChecksOn());  // the outer guard still holds
        }
        EXPECT_EQ(markChecksOn(), c.after);
        EXPECT_EQ(GETGLOBAL(QStringLiteral("LFOCUS")), QVariant(c.after));
    }
}

TEST_F(GlobalStoreTest, ReleaseDropsEverything)
{
    // GENERATEGLOBALS asks this provider for further pairs and puts them into the store beside the
    // built-in values.
    setGuiGlobalsProvider([] {
        return QList<std::pair<QString, QVariant>>{{QStringLiteral("EDITFONT"), QStringLiteral("font")}};
    });
    GENERATEGLOBALS();
    // Removed again so that later tests do not get EDITFONT from GENERATEGLOBALS; BuiltInValues
    // compares the complete key list.
    setGuiGlobalsProvider(nullptr);
    EXPECT_TRUE(GETGLOBAL(QStringLiteral("EDITFONT")).isValid());
    AXITGLOBAL();
    EXPECT_FALSE(GETGLOBAL(QStringLiteral("EDITFONT")).isValid());
    EXPECT_TRUE(globalKeys().isEmpty());
    SETGLOBAL(QStringLiteral("NEU"), 1);   // a new store after the release
    EXPECT_EQ(globalKeys(), QStringList{QStringLiteral("NEU")});
}

TEST_F(GlobalStoreTest, BuiltInValues)
{
    GENERATEGLOBALS();
    EXPECT_EQ(globalText(QStringLiteral("QVEXE")), QStringLiteral("QVPW_HS.EXE "));
    // The name has 11 characters and the value ends in a blank, so the length check guards that
    // blank against being trimmed.
    EXPECT_EQ(globalText(QStringLiteral("QVEXE")).size(), 12);
    EXPECT_EQ(globalText(QStringLiteral("QVTITEL")), QStringLiteral("ZU-Zurivorazarerezu HAUPTSCHULE 13.1.001"));
    EXPECT_EQ(globalText(QStringLiteral("QVTITEL")).size(), 40);
    EXPECT_EQ(globalText(QStringLiteral("QVVERSION")), QStringLiteral("13.1.001"));
    EXPECT_EQ(globalText(QStringLiteral("ERSTELLUNGSDATUM")), QStringLiteral("(23.11.2025)"));
    EXPECT_EQ(globalText(QStringLiteral("QVINIDATEI")), QStringLiteral("QVPW_HS.INI"));
    EXPECT_EQ(globalText(QStringLiteral("CPRUEFUNGSJAHR")), QStringLiteral("2026"));
    // The list must match completely and in this order, which also shows that passwords and the
    // update address do not become stored entries.
    EXPECT_EQ(globalKeys(), QStringList({"QVEXE", "QVPRGNAME", "QVVERSION", "ERSTELLUNGSDATUM", "QVINIDATEI",
                                         "QVTITEL", "CPRUEFUNGSJAHR"}));
}

TEST_F(GlobalStoreTest, SecretsComeFromTheInstallationFileAndAreNotKept)
{
    writeFile(program() + QStringLiteral("QVStart.ini"),
              "[Installation]\r\nUpdateHost=update.example.org\r\nZipPasswortExport=0123456789abcdef\r\n"
              "ZipPasswortSicherung=sieben7\r\n");
    // The installation file is already there at this point, so the key checks below prove that the
    // values are left out on purpose and not for lack of a source.
    GENERATEGLOBALS();
    EXPECT_EQ(globalText(QStringLiteral("ZIPPWEXPORT")), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(globalText(QStringLiteral("ZIPPW")), QStringLiteral("sieben7"));
    // Only the host comes from the file; the scheme and the path are added when the value is read.
    EXPECT_EQ(globalText(QStringLiteral("CURLUPDATE")), QStringLiteral("https://update.example.org/updates/qvprhs13/"));
    EXPECT_FALSE(globalKeys().contains(QStringLiteral("ZIPPW")));
    EXPECT_FALSE(globalKeys().contains(QStringLiteral("ZIPPWEXPORT")));
    // Read at the moment of use: a changed file counts at once.
    writeFile(program() + QStringLiteral("QVStart.ini"), "[Installation]\r\nZipPasswortSicherung=anderes\r\n");
    EXPECT_EQ(globalText(QStringLiteral("ZIPPW")), QStringLiteral("anderes"));
    // The rewritten file no longer names a host, so the whole address is empty and not a scheme
    // and path without a host.
    EXPECT_EQ(globalText(QStringLiteral("CURLUPDATE")), QString());
}

TEST_F(GlobalStoreTest, UnconfiguredSecretsAreEmpty)
{
    // No installation file is written here, and the lookups still give empty text instead of
    // failing.
    EXPECT_EQ(globalText(QStringLiteral("ZIPPW")), QString());
    EXPECT_EQ(globalText(QStringLiteral("ZIPPWEXPORT")), QString());
    EXPECT_EQ(globalText(QStringLiteral("CURLUPDATE")), QString());
}

TEST_F(GlobalStoreTest, ShippedInstallationFileHasTheKeys)
{
    // Copies the shipped file into the test's program folder, so it is read the same way as in an
    // installed program.
    writeFile(program() + QStringLiteral("QVStart.ini"),
              readFile(QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/resources/QVStart.ini")));
    EXPECT_TRUE(installation::hasInstallationFile());
    EXPECT_EQ(installation::perUserRootSetting(), QString());
    EXPECT_EQ(globalText(QStringLiteral("ZIPPW")), QString());
}

TEST_F(GlobalStoreTest, InstanceListComparesTheExactClass)
{
    QObject object;
    EXPECT_TRUE(ISINSTANCEINLIST(&object, {QStringLiteral("QObject")}));
    EXPECT_FALSE(ISINSTANCEINLIST(&object, {QStringLiteral("FONT"), QStringLiteral("BRUSH")}));
    // A null object is in no list, whatever names it holds.
    EXPECT_FALSE(ISINSTANCEINLIST(nullptr, {QStringLiteral("QObject")}));
}

} // namespace
