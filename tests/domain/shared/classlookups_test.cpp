/*
 * Looks up class data and candidates in DBF tables, and derives school years, ages and date checks
 * from dates and texts. The table tests fill a temporary data folder first and then call the
 * lookups, which take no path and find their files through the global folder values. Tests that
 * depend on the current day fix it with setToday, a process-wide setting that has to be released
 * afterwards. The last test writes INI files byte by byte to check how section names, keys and
 * empty values are read.
 */
#include "domain/classlookups.h"
#include "domain/inifilevalues.h"
#include "domain/today.h"

#include "sharedfixture.h"

#include "base/inifile.h"

using namespace domain;
using sharedtest::SharedFolderTest;
using sharedtest::Values;

namespace {

// Fills the class table with names chosen to collide: some begin alike, one holds an apostrophe
// and one holds hyphens.
class ClassLookups : public SharedFolderTest {
protected:
    void SetUp() override
    {
        // The base sets the data folder that create and addClass write to, so it has to run first.
        SharedFolderTest::SetUp();
        create(data::klassenSchema());
        // Record order matters: 9a1 comes before 9a, so a prefix match alone
        // would give 9a1's data for 9a.
        addClass("9a1", "3", 9, 12, "Frau Berg");
        addClass("9a", "2", 9, 11, "Herr Adler");
        addClass("10a", "7", 10, 20, "Frau Conrad");
        addClass("9'b", "2", 9, 30, "Herr O'Neill");
        addClass("KLASSE-14-ZEI", "3", 10, 40, "Frau Lang");
    }
    void addClass(const char *name, const char *art, int stufe, int id, const char *teacher)
    {
        append(dataPath(QStringLiteral("Klassen.dbf")),
               {{QStringLiteral("KLASSE"), QString::fromUtf8(name)},
                {QStringLiteral("ART"), QString::fromLatin1(art)},
                {QStringLiteral("STUFE"), stufe},
                {QStringLiteral("ID_KLASSE"), id},
                {QStringLiteral("KL_LEHRER1"), QString::fromUtf8(teacher)}});
    }
};

// Teacher and school type fall back to the first record whose name begins with the text, while the
// id needs the whole name. So "9" gives Frau Berg and "3" from record 9a1, but id 0. Blank text
// must not count as a beginning of every name; it finds nothing.
TEST_F(ClassLookups, ExactNameBeforePrefix)
{
    const struct {
        const char *name;
        const char *teacher;  // trimmed
        const char *art;
        int id;
    } cases[] = {
        {"9a", "Herr Adler", "2", 11},       // exact wins over the earlier 9a1
        {" 9a  ", "Herr Adler", "2", 11},    // trimmed
        {"9a1", "Frau Berg", "3", 12},
        {"9", "Frau Berg", "3", 0},          // no class 9: the first that begins with 9; the id needs the whole name
        {"10", "Frau Conrad", "7", 0},
        {"9'b", "Herr O'Neill", "2", 30},    // an apostrophe is just a character
        {"KLASSE-14-ZEI", "Frau Lang", "3", 40},
        {"KLASSE-14", "Frau Lang", "3", 0},
        {"8c", "", "", 0},                   // no such class
        {"", "", "", 0},                     // no name finds nothing
        {"   ", "", "", 0},
        {"9A", "", "", 0},                   // letter case counts
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // The teacher comes back padded to the field width, so it is trimmed before comparing; the
        // school type is compared as it is.
        EXPECT_EQ(GETKLASSENLEHRER(name).trimmed(), QString::fromUtf8(c.teacher)) << c.name;
        EXPECT_EQ(GETSCHULARTFROMKLASSE(name), QString::fromLatin1(c.art)) << c.name;
        EXPECT_EQ(GETKLASSENID(name), c.id) << c.name;
    }
    // Failed lookups are silent: not even the names without a class may bring up a message.
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(ClassLookups, TeacherIsReturnedAtFieldWidth)
{
    // "Herr Adler" has 10 characters; the other 40 are padding that callers have to expect.
    EXPECT_EQ(GETKLASSENLEHRER(QStringLiteral("9a")).size(), 50);
}

TEST_F(ClassLookups, MissingClassFile)
{
    // Without the table the lookups answer as for an unknown class, with empty text or 0, and do
    // not fail.
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("Klassen.dbf"))));
    EXPECT_EQ(GETKLASSENLEHRER(QStringLiteral("9a")), QString());
    EXPECT_EQ(GETSCHULARTFROMKLASSE(QStringLiteral("9a")), QString());
    EXPECT_EQ(GETKLASSENID(QStringLiteral("9a")), 0);
}

// ISDA gives the number of the matching record, or 0 if there is none. Records 1 and 3 differ only
// in the class, 9a and 9a1, so the class has to match as a whole, unlike in the teacher lookup.
TEST_F(ClassLookups, CandidateByClassAndName)
{
    create(data::qvpwHsSchema());
    const QString file = dataPath(QStringLiteral("QVPW_HS.dbf"));
    append(file, {{"KLASSE", "9a"}, {"ZUNAME_S", "Maier"}, {"VORNAME_S", "Anna"}});
    append(file, {{"KLASSE", "9a"}, {"ZUNAME_S", "O'Neill"}, {"VORNAME_S", "Ben"}});
    append(file, {{"KLASSE", "9a1"}, {"ZUNAME_S", "Maier"}, {"VORNAME_S", "Anna"}});
    EXPECT_EQ(ISDA(QStringLiteral("9a"), QStringLiteral("Maier"), QStringLiteral("Anna")), 1u);
    // Values padded to a fixed width, as they come out of table fields, must find the same record
    // as the bare text.
    EXPECT_EQ(ISDA(QStringLiteral("9a").leftJustified(14), QStringLiteral("Maier").leftJustified(30),
                   QStringLiteral("Anna").leftJustified(30)),
              1u);
    EXPECT_EQ(ISDA(QStringLiteral("9a"), QStringLiteral("O'Neill"), QStringLiteral("Ben")), 2u);
    EXPECT_EQ(ISDA(QStringLiteral("9a1"), QStringLiteral("Maier"), QStringLiteral("Anna")), 3u);
    EXPECT_EQ(ISDA(QStringLiteral("9b"), QStringLiteral("Maier"), QStringLiteral("Anna")), 0u);
}

// For tests that fix the current day; TearDown releases it even when an assertion has ended the
// test early.
class SchoolYear : public SharedFolderTest {
protected:
    void TearDown() override
    {
        setToday(std::nullopt);
        SharedFolderTest::TearDown();
    }
    void setCertificateDate(const QString &value)
    {
        // The first call finds no settings file, so writing the entry also has to create it.
        INIFILE ini(dataPath(QStringLiteral("qvpw_hs.ini")));
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Zeugnisdatum"), value));
    }
};

TEST_F(SchoolYear, FromTheCertificateDateOrToday)
{
    setToday(QDate(2025, 12, 16));
    EXPECT_EQ(GETSCHULJAHR(), "2025");  // no settings file
    // An entry that is present but empty counts like a missing one, so the year still comes from
    // the fixed day.
    setCertificateDate(QString());
    EXPECT_EQ(GETSCHULJAHR(), "2025");
    // A valid date in the settings wins over the current day: 2026, although today is in 2025.
    setCertificateDate(QStringLiteral("16.07.2026"));
    EXPECT_EQ(GETSCHULJAHR(), "2026");
    setCertificateDate(QStringLiteral(" 16.07.2027 "));
    EXPECT_EQ(GETSCHULJAHR(), "2027");
    // After two dates from the file, the emptied entry leads back to today's year, 2031, so no
    // earlier result may be kept between calls.
    setToday(QDate(2031, 1, 2));
    setCertificateDate(QString());
    EXPECT_EQ(GETSCHULJAHR(), "2031");
}

// The year in the date is taken as the second half of the school year, whatever the month:
// 31.12.2025 gives 2024/2025, not 2025/2026. Impossible dates, an unfilled date mask and two-digit
// years give empty text.
TEST(SchoolYearText, MadeFromADate)
{
    const struct {
        const char *text;
        const char *year;
    } cases[] = {
        {"16.07.2026", "2025/2026"}, {"1.1.2000", "1999/2000"}, {" 31.12.2025 ", "2024/2025"},
        {"31.02.2026", ""},          {"Juli 2026", ""},         {"  .  .    ", ""},
        {"", ""},                    {"16.07.26", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MAKESCHULJAHR(QString::fromUtf8(c.text)), QString::fromLatin1(c.year)) << c.text;
}

// Blank text passes, since a date may be left out, but the unfilled mask with its dots is
// rejected. 29.02. passes for the leap year 2024 and fails for 2025.
TEST(DateCheck, MessageOnlyForTextThatIsNoDate)
{
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"", true},           {"   ", true},      {"16.07.2026", true}, {"29.02.2024", true},
        {"31.02.2026", false}, {"29.02.2025", false}, {"  .  .    ", false}, {"morgen", false},
    };
    for (const auto &c : cases) {
        // A new recorder for each text keeps the message count from including earlier rows.
        RecordingUserInterface ui;
        EXPECT_EQ(DATUM_OK(QString::fromUtf8(c.text)), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.text;
        } else {
            ASSERT_EQ(ui.messages.size(), 1) << c.text;
            EXPECT_EQ(ui.messages.at(0).title, "Datumseingabe");
            EXPECT_EQ(ui.messages.at(0).text, "Bitte korrektes Datum eingeben !");
        }
    }
}

TEST(DateAsAge, OnAFixedDay)
{
    const struct {
        QDate born;
        QDate today;
        const char *age;
    } cases[] = {
        {QDate(2010, 12, 17), QDate(2025, 12, 16), "14"},
        {QDate(2010, 12, 17), QDate(2025, 12, 17), "15"},
        {QDate(2010, 11, 30), QDate(2025, 12, 1), "15"},
        {QDate(2018, 1, 1), QDate(2025, 6, 1), " 7"},
        {QDate(2025, 1, 1), QDate(2025, 12, 31), " 0"},  // same year
        {QDate(2026, 1, 1), QDate(2025, 12, 31), " 0"},  // born later
        {QDate(1920, 1, 1), QDate(2025, 6, 1), "**"},
        {QDate(), QDate(2025, 6, 1), " 0"},
    };
    for (const auto &c : cases) {
        setToday(c.today);
        EXPECT_EQ(DATEASAGE(c.born), QString::fromLatin1(c.age)) << qPrintable(c.born.toString());
    }
    // This test has no fixture to release the fixed day, so it does so itself.
    setToday(std::nullopt);
}

} // namespace

namespace {

class SettingsFiles : public SharedFolderTest {};

TEST_F(SettingsFiles, ValuesOfTheSharedSettingsAndTheSubjectCodes)
{
    // A missing settings file is no error; its values are simply absent.
    EXPECT_FALSE(dataFolderSettings().value(QStringLiteral("Setup"), QStringLiteral("Zeugnisdatum")).has_value());
    QFile file(dataPath(QStringLiteral("qvpw_hs.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Setup]\r\nZeugnisdatum=16.07.2026\r\nLeer=\r\n");
    // Closing flushes the buffered bytes, so that the read that follows sees them.
    file.close();
    const IniFileValues settings = dataFolderSettings();
    EXPECT_EQ(settings.value(QStringLiteral("setup"), QStringLiteral("ZEUGNISDATUM")), std::optional<QString>("16.07.2026"));
    // An entry without text has a value, the empty string, while a missing key has none; callers
    // can tell the two apart.
    EXPECT_EQ(settings.value(QStringLiteral("Setup"), QStringLiteral("Leer")), std::optional<QString>(QString()));
    EXPECT_FALSE(settings.value(QStringLiteral("Setup"), QStringLiteral("Fehlt")).has_value());

    QFile codes(machineFolder() + QStringLiteral("QVNVW.INI"));
    ASSERT_TRUE(codes.open(QIODevice::WriteOnly));
    // The byte E4 is "ä" in the Windows code page, and the lookup below uses the Unicode name, so
    // reading has to decode the file. The literal is split because the "c" would otherwise count
    // as a further hex digit of the escape.
    codes.write("[F\xe4""cher]\r\nFach2=Deutsch\r\nKurz2=DEU\r\n");
    codes.close();
    EXPECT_EQ(subjectCodeSettings().value(QStringLiteral("Fächer"), QStringLiteral("Kurz2")),
              std::optional<QString>("DEU"));
}

} // namespace
