// Settings files as the Windows program writes them: CR LF, Windows-1252,
// names in mixed case, and two processes writing one file at once.
#include "base/inidocument.h"
#include "base/inifile.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixtures are read from the ini subfolder of the common fixtures folder. Tests that write work on
// a copy made by copyFixture, so the originals stay as they are.
QString fixture(const QString &name)
{
    return qvtest::fixturesFolder() + QStringLiteral("/ini/") + name;
}

// Opens without QIODevice::Text, so CR LF arrives as two bytes and comparisons see the exact line
// ends. A file that cannot be opened gives an empty array, just like an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a temporary folder of its own, removed with its files when the fixture object is
// destroyed. A failed ASSERT in SetUp keeps the test body from running without a folder.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString copyFixture(const QString &name, const QString &as)
    {
        const QString target = mDir.filePath(as);
        QFile::copy(fixture(name), target);
        // QFile::copy carries the permissions of the source over, so a read-only source tree would
        // make the copy read-only and the write tests fail.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return target;
    }
    QTemporaryDir mDir;
};

// One lookup: section and key as a caller might spell them, and the text GETSTRING must return. An
// empty expected text covers a missing entry as well as an empty value, since GETSTRING gives the
// same for both.
struct ReadCase {
    const char *section;
    const char *key;
    const char *expected;
};

class IniReadTable : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTable, ReadsAsWindowsDoes)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    INIFILE ini(file);
    const ReadCase c = GetParam();
    EXPECT_EQ(ini.GETSTRING(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
}

// The rows are named by number, counted from 0, because googletest allows just letters, digits and
// underscores in these names, while some keys hold blanks or a semicolon. The Schulname1 row is
// thus case2.
INSTANTIATE_TEST_SUITE_P(
    Fixture, IniReadTable,
    ::testing::Values(
        ReadCase{"Setup", "Notenfarbe", "1"},
        ReadCase{"SETUP", "notenfarbe", "1"},                                  // names ignore case
        ReadCase{"Setup", "Schulname1", "Grund- und Werkrealschule Müllheim"}, // Windows-1252 umlaut
        ReadCase{"Setup", "Datenverzeichnis", "X:\\Daten\\"},                  // blanks and one quote pair go
        ReadCase{"setup", "Notendarstellung", "4,1"},
        ReadCase{"Setup", "Quoted", "single"},
        ReadCase{"Setup", "Unbalanced", "\"abc"},                              // one quote only: kept
        ReadCase{"Setup", "Spaces", "Wert mit Blanks"},
        ReadCase{"Setup", "Keine Zuweisung in dieser Zeile", ""},              // line without "=": no entry
        ReadCase{"Setup", ";Kommentar", ""},
        ReadCase{"Setup", "Leer", ""},
        ReadCase{"Setup", "Wappen", "1"},       // "[TEMP" without "]" opens no section
        ReadCase{"TEMP", "Wappen", ""},
        ReadCase{"TEMP", "Zentriert", "0"},
        ReadCase{"Temp", "Euro", "5 €"},
        ReadCase{"Schuladresse", "Zeile1", "Straße 1"},
        ReadCase{"Fehlt", "Notenfarbe", ""},
        ReadCase{"Setup", "Fehlt", ""}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// The .INI ending is added when the text passed in holds no dot at all: /x/QVPW_HS gains it, a
// name that ends in .ini keeps its own spelling. The folders need not exist, as just the path is
// worked out.
TEST_F(IniFileTest, NameRules)
{
    EXPECT_TRUE(INIFILE(QStringLiteral("/x/QVPW_HS")).FULLPATH().endsWith(QLatin1String("/x/QVPW_HS.INI")));
    EXPECT_EQ(INIFILE(QStringLiteral("/x/QV_Mail.ini")).FULLPATH(), QStringLiteral("/x/QV_Mail.ini"));
    // A dot in a folder name counts: no ".INI".
    EXPECT_EQ(INIFILE(QStringLiteral("/x.y/settings")).FULLPATH(), QStringLiteral("/x.y/settings"));
    // A bare name lies in the current directory.
    EXPECT_EQ(INIFILE(QStringLiteral("qvnvw.ini")).FULLPATH(), QDir::currentPath() + QStringLiteral("/qvnvw.ini"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated)
{
    const QString file = mDir.filePath(QStringLiteral("none.ini"));
    INIFILE ini(file);
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("A"), QStringLiteral("b")), QString());
    EXPECT_EQ(ini.GETINT(QStringLiteral("A"), QStringLiteral("b")), 0u);
    EXPECT_FALSE(ini.GETLOGIC(QStringLiteral("A"), QStringLiteral("b")));
    // GETPATH makes sure of a closing slash, so a missing entry gives "/" and not an empty text.
    // Callers that must tell an unset path from the root folder have to ask GETSTRING.
    EXPECT_EQ(ini.GETPATH(QStringLiteral("A"), QStringLiteral("b")), QStringLiteral("/"));
    EXPECT_TRUE(ini.GETSECTION(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(ini.GETSTRINGCRYPT(QStringLiteral("A"), QStringLiteral("b")), QString());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(IniFileTest, FileFoundInAnyLetterCase)
{
    copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    INIFILE ini(mDir.filePath(QStringLiteral("qvpw_hs.ini")));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Notenfarbe")), QStringLiteral("1"));
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Neu"), QStringLiteral("x")));
    // The write must go to the file the read found; a second file beside it would split the
    // settings in two. This check needs a file system that tells capitals from small letters.
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("qvpw_hs.ini"))));
    EXPECT_EQ(INIFILE(mDir.filePath(QStringLiteral("QVPW_HS.INI"))).GETSTRING(QStringLiteral("setup"), QStringLiteral("neu")),
              QStringLiteral("x"));
}

TEST_F(IniFileTest, WriteChangesOnlyItsLineAndKeepsTheWindowsForm)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    const QByteArray before = readBytes(file);
    INIFILE ini(file);
    // Section and key are spelled differently from the file on purpose: the line must be found and
    // changed in place, not followed by a second one in the new spelling.
    ASSERT_TRUE(ini.WRITEINT(QStringLiteral("SETUP"), QStringLiteral("notenfarbe"), 0));
    QByteArray expected = before;
    // The expected bytes are the old ones with a single line replaced. Comparing whole files
    // covers what reading values back would miss, such as comments, the order of lines and line
    // ends.
    expected.replace("Notenfarbe=1\r\n", "Notenfarbe=0\r\n");
    EXPECT_EQ(readBytes(file), expected);   // key spelling, umlauts, comments, odd lines all kept

    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("temp"), QStringLiteral("Neu"), QStringLiteral("Ä")));
    const QByteArray after = readBytes(file);
    // A new key goes straight below the last entry of its section. In Windows-1252 the euro sign
    // is the one byte 0x80 and Ä is 0xC4; UTF-8 output would need several bytes for each and fail
    // here.
    EXPECT_TRUE(after.contains("Euro=5 \x80\r\nNeu=\xC4\r\n"));
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileWithCrLf)
{
    const QString file = mDir.filePath(QStringLiteral("QVPW_HS.ini"));
    INIFILE ini(file);
    ASSERT_TRUE(ini.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Notenfarbe"), 1));
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Notendarstellung"), QStringLiteral("4,1")));
    ASSERT_TRUE(ini.WRITEINT(QStringLiteral("Andere"), QStringLiteral("Zahl"), -7));
    // The first section starts the file at once, a later one is set off by an empty line. Keys
    // follow in the order they were written, and a negative number keeps its sign.
    EXPECT_EQ(readBytes(file),
              QByteArray("[Setup]\r\nNotenfarbe=1\r\nNotendarstellung=4,1\r\n\r\n[Andere]\r\nZahl=-7\r\n"));
}

// Reading strips blanks at the ends and one enclosing pair of quotes, so writing has to add a pair
// where the value would otherwise lose something. Written bare, "quoted" would come back without
// its quotes.
class IniRoundTrip : public IniFileTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(IniRoundTrip, ValueComesBackExactly)
{
    INIFILE ini(mDir.filePath(QStringLiteral("r.ini")));
    const QString value = QString::fromUtf8(GetParam());
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("S"), QStringLiteral("k"), value));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("S"), QStringLiteral("k")), value);
}

// A single quote mark must not be taken for a pair. The value a=b=c shows that the first equals
// sign splits the line, and the last two that text behind it is not read as a comment or a header.
INSTANTIATE_TEST_SUITE_P(Values, IniRoundTrip,
                         ::testing::Values("plain", "", " leading", "trailing ", "\"quoted\"", "'single'",
                                           "\"", "a=b=c", "C:\\Daten\\", "Müller € ß", "; not a comment",
                                           "[not a section]"));

TEST_F(IniFileTest, LineBreakInValueIsRefusedAndFileKept)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    const QByteArray before = readBytes(file);
    INIFILE ini(file);
    // Stored as it stands, this value would end its line after "a" and leave b=c below it as an
    // entry of its own. A bare line feed is refused in the same way.
    EXPECT_FALSE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1"), QStringLiteral("a\r\nb=c")));
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_FALSE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1"), QStringLiteral("a\nb")));
    EXPECT_EQ(readBytes(file), before);
}

// A section or entry name that would not read back as itself is refused like
// a bad value, and the file stays as it was: a line break in a name must not
// inject an entry such as a new data folder.
struct BadName {
    // In each row of the table one of the two names is bad and the other is plain ("Setup" or
    // "k"), so a write that goes through points to the name that was let pass.
    const char *section;
    const char *entry;
};

class IniBadName : public IniFileTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(IniBadName, IsRefusedAndTheFileKept)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    const QByteArray before = readBytes(file);
    INIFILE ini(file);
    // Read before the attempts, because this is the entry an injected line would replace; the last
    // check compares it again.
    const QString dataFolder = ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"));
    const QString section = QString::fromUtf8(GetParam().section);
    const QString entry = QString::fromUtf8(GetParam().entry);
    EXPECT_FALSE(ini.WRITESTRING(section, entry, QStringLiteral("/tmp/anders")));
    // The message gives the file's bare name without its folder, which is why the text can be
    // compared although the temporary folder differs from run to run.
    EXPECT_TRUE(ini.lastError().contains(QLatin1String("kann in QVPW_HS.INI nicht gespeichert werden")))
        << ini.lastError().toStdString();
    // The number and logical writers must refuse the same names as WRITESTRING. A check that sat
    // in just one of them would let a bad name in through the others.
    EXPECT_FALSE(ini.WRITEINT(section, entry, 1));
    EXPECT_FALSE(ini.WRITELOGIC(section, entry, true));
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis")), dataFolder);
}

// Daten=verzeichnis would read back as the key Daten with a wrong value. Blanks or tabs at the
// ends would be trimmed, a leading bracket or semicolon would turn the line into something other
// than an entry, and a "]" would close a section header early.
INSTANTIATE_TEST_SUITE_P(
    Names, IniBadName,
    ::testing::Values(BadName{"Setup", "001_DatenPfad\r\nDatenverzeichnis"}, BadName{"Setup", "a\nDatenverzeichnis"},
                      BadName{"Setup", "x\rDatenverzeichnis"}, BadName{"Setup", "Daten=verzeichnis"},
                      BadName{"Setup", "a]b"}, BadName{"Setup", " Schulname1"}, BadName{"Setup", "Schulname1 "},
                      BadName{"Setup", "Schulname1\t"}, BadName{"Setup", ""}, BadName{"Setup", "[Setup"},
                      BadName{"Setup", ";Kommentar"}, BadName{"Setup]\r\nDatenverzeichnis=x\r\n[S", "k"},
                      BadName{"Set]up", "k"}, BadName{" Setup", "k"}, BadName{"Setup ", "k"}, BadName{"", "k"},
                      BadName{"Se\ntup", "k"}));

// The counterpart to the bad names: the check must not be stricter than reading needs. A leading
// digit, blanks inside, and a "[" or ";" after the first character are allowed. Each text serves
// as section and as key, so it has to pass both checks.
TEST_F(IniFileTest, NamesThatReadBackAreStored)
{
    INIFILE ini(mDir.filePath(QStringLiteral("names.ini")));
    for (const char *name : {"001_DatenPfad", "QV-Prüf HS", "a b", "x[1", "Ä;ö"}) {
        const QString text = QString::fromUtf8(name);
        ASSERT_TRUE(ini.WRITESTRING(text, text, QStringLiteral("v"))) << name << " " << ini.lastError().toStdString();
        EXPECT_EQ(ini.GETSTRING(text, text), QStringLiteral("v")) << name;
    }
}

TEST_F(IniFileTest, CharacterOutsideTheCodePageIsRefused)
{
    INIFILE ini(mDir.filePath(QStringLiteral("c.ini")));
    // Ł and ź have no code in Windows-1252. Putting a substitute in their place would lose text
    // silently, so the whole write fails, and as a failed first write it must not create the file.
    EXPECT_FALSE(ini.WRITESTRING(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("Łódź")));
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("c.ini"))));
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsWithMessage)
{
    // A write may create the file but not its folder, so a mistyped path ends in a message and not
    // in a stray new folder.
    INIFILE ini(mDir.filePath(QStringLiteral("fehlt/QVPW_HS.INI")));
    EXPECT_FALSE(ini.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Notenfarbe"), 1));
    EXPECT_TRUE(ini.lastError().contains(QLatin1String("existiert nicht")));
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("fehlt"))));
}

TEST_F(IniFileTest, ReadOnlyFileIsLeftAsItWas)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    const QByteArray before = readBytes(file);
    ::chmod(QFile::encodeName(file).constData(), 0444);
    // Permissions do not bind the superuser: as root the write runs as "nobody".
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({mDir.path()}, [&] {
        // The object is created inside the body, so that its work on the file happens under the
        // reduced rights.
        INIFILE ini(file);
        EXPECT_FALSE(ini.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Notenfarbe"), 0));
        EXPECT_FALSE(ini.lastError().isEmpty());
        EXPECT_EQ(readBytes(file), before);
    });
    // As the superuser the write would get past the permission bits and the test would prove
    // nothing, so it is skipped rather than passed.
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(IniFileTest, NumbersAndLogicals)
{
    INIFILE ini(mDir.filePath(QStringLiteral("n.ini")));
    ASSERT_TRUE(ini.WRITEINT(QStringLiteral("S"), QStringLiteral("drei"), 3));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("S"), QStringLiteral("drei")), QStringLiteral("3"));
    EXPECT_EQ(ini.GETINT(QStringLiteral("S"), QStringLiteral("drei")), 3u);
    ASSERT_TRUE(ini.WRITELOGIC(QStringLiteral("S"), QStringLiteral("l"), true));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("S"), QStringLiteral("l")), QStringLiteral("TRUE"));
    EXPECT_TRUE(ini.GETLOGIC(QStringLiteral("S"), QStringLiteral("l")));

    // GETINT reads the digits at the start and stops at the first other character: 12abc gives 12
    // and 4,1 gives 4. Text without leading digits, a minus sign included, gives 0. A number too
    // large for 32 bits is held at 4294967295 and does not wrap round.
    const struct {
        const char *value;
        quint32 number;
    } numbers[] = {{"12abc", 12}, {"abc", 0}, {"-5", 0}, {"", 0}, {"99999999999", 4294967295u}, {"4,1", 4}};
    for (const auto &c : numbers) {
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("S"), QStringLiteral("n"), QString::fromUtf8(c.value)));
        EXPECT_EQ(ini.GETINT(QStringLiteral("S"), QStringLiteral("n")), c.number) << c.value;
    }
}

TEST(IniLogic, WordsThatMeanTrue)
{
    for (const char *yes : {"Ja", "JA", "j", "Y", "yes", "1", "true", "On", "Ein"})
        EXPECT_TRUE(USUAL2LOGIC(QString::fromUtf8(yes))) << yes;
    // The number 2 is false, unlike in C++, where any number but zero is true. Code that stores a
    // count must not read it back as a logical.
    for (const char *no : {"nein", "0", "2", "false", "aus", ""})
        EXPECT_FALSE(USUAL2LOGIC(QString::fromUtf8(no))) << no;
    EXPECT_TRUE(USUAL2LOGIC(1));
    EXPECT_FALSE(USUAL2LOGIC(2));
    EXPECT_TRUE(USUAL2LOGIC(true));
    // An invalid QVariant counts as false, which matches GETLOGIC for an entry that is missing.
    EXPECT_FALSE(USUAL2LOGIC(QVariant()));
}

TEST_F(IniFileTest, PathsSectionsAndDeletes)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    INIFILE ini(file);
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("P"), QStringLiteral("a"), QStringLiteral("/srv/Daten")));
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("P"), QStringLiteral("b"), QStringLiteral("/srv/Daten/")));
    // The slash is added when it is missing and not doubled when it is there, so callers can
    // append a file name without looking first.
    EXPECT_EQ(ini.GETPATH(QStringLiteral("P"), QStringLiteral("a")), QStringLiteral("/srv/Daten/"));
    EXPECT_EQ(ini.GETPATH(QStringLiteral("P"), QStringLiteral("b")), QStringLiteral("/srv/Daten/"));
    // GETSECTION gives the key names without their values, in the order and spelling of the file,
    // even when the section is asked for in another case.
    EXPECT_EQ(ini.GETSECTION(QStringLiteral("temp")),
              QStringList({QStringLiteral("Zentriert"), QStringLiteral("Euro")}));
    ASSERT_TRUE(ini.DELETEENTRY(QStringLiteral("Setup"), QStringLiteral("Notenfarbe")));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Notenfarbe")), QString());
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1")),
              QStringLiteral("Grund- und Werkrealschule Müllheim"));
    ASSERT_TRUE(ini.DELETESECTION(QStringLiteral("TEMP")));
    EXPECT_TRUE(ini.GETSECTION(QStringLiteral("Temp")).isEmpty());
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Schuladresse"), QStringLiteral("Zeile1")), QStringLiteral("Straße 1"));
}

// A read gives at most 4095 characters back, so a longer value is refused
// when written (it would come back cut short); a file written by others
// with a longer value is read cut.
TEST_F(IniFileTest, ValuesLongerThanAReadGivesBackAreRefused)
{
    const QString file = mDir.filePath(QStringLiteral("l.ini"));
    INIFILE ini(file);
    ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("S"), QStringLiteral("vorher"), QStringLiteral("1")));
    // Both sides of the limit are tried, 4095 and 4096 characters. The last row is 1 << 20 =
    // 1048576, far beyond it.
    const struct {
        qsizetype length;
        bool stored;
    } cases[] = {{4095, true}, {4096, false}, {5000, false}, {qsizetype(1) << 20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray before = readBytes(file);
        // Quotes protect the blanks at both ends; they do not count.
        const QString value = u' ' + QString(c.length - 2, QLatin1Char('x')) + u' ';
        // For 4095 the value is 4093 letters between two blanks. With its quotes it takes 4097
        // characters in the file, so the limit must be applied to the value and not to the stored
        // text.
        EXPECT_EQ(ini.WRITESTRING(QStringLiteral("S"), QStringLiteral("k"), value), c.stored);
        if (c.stored) {
            EXPECT_EQ(ini.GETSTRING(QStringLiteral("S"), QStringLiteral("k")), value);
            EXPECT_TRUE(ini.DELETEENTRY(QStringLiteral("S"), QStringLiteral("k")));
        } else {
            EXPECT_TRUE(ini.lastError().contains(QStringLiteral("zu lang für l.ini (höchstens 4095 Zeichen)")))
                << ini.lastError().toStdString();
            EXPECT_EQ(readBytes(file), before);
        }
    }
    // WRITESTRING refuses such a value, so the file is written directly. Reading must cope with
    // it: the first 4095 of the 5000 characters come back and the rest is dropped.
    QFile other(mDir.filePath(QStringLiteral("fremd.ini")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[S]\r\nk=" + QByteArray(5000, 'x') + "\r\n");
    // QFile buffers what is written, so the file has to be closed before INIFILE reads it.
    other.close();
    EXPECT_EQ(INIFILE(other.fileName()).GETSTRING(QStringLiteral("S"), QStringLiteral("k")), QString(4095, QLatin1Char('x')));
}

TEST_F(IniFileTest, CaseConversions)
{
    INIFILE ini(mDir.filePath(QStringLiteral("c.ini")));
    // The conversion is done when writing, as the plain GETSTRING below shows. A hyphen starts a
    // new word like a blank does, and letters after the first are made small.
    ASSERT_TRUE(ini.WRITESTRINGPROPER(QStringLiteral("S"), QStringLiteral("p"), QStringLiteral("hans-peter MÜLLER")));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("S"), QStringLiteral("p")), QStringLiteral("Hans-Peter Müller"));
    ASSERT_TRUE(ini.WRITESTRINGUPPER(QStringLiteral("S"), QStringLiteral("u"), QStringLiteral("straße")));
    // Here the conversion is done when reading: the key p was stored in mixed case above.
    EXPECT_EQ(ini.GETSTRINGUPPER(QStringLiteral("S"), QStringLiteral("p")), QStringLiteral("HANS-PETER MÜLLER"));
    ASSERT_TRUE(ini.WRITESTRINGOEM(QStringLiteral("S"), QStringLiteral("o"), QStringLiteral("Müller")));
    EXPECT_EQ(ini.GETSTRINGOEM(QStringLiteral("S"), QStringLiteral("o")), QStringLiteral("Müller"));
    // ü is 0x81 in the DOS code page.
    EXPECT_TRUE(readBytes(mDir.filePath(QStringLiteral("c.ini"))).contains("o=M\x81ller\r\n"));
}

TEST(IniBuffer, ZeroSeparatedTexts)
{
    // The length is given because a plain literal would end at its first zero byte: 4 letters, a
    // zero, 5 bytes for Zweiü and two closing zeros make 12. Byte 0xFC is ü in Windows-1252.
    EXPECT_EQ(PSZ2ARRAY(QByteArray("Eins\0Zwei\xFC\0\0", 12)),
              QStringList({QStringLiteral("Eins"), QStringLiteral("Zweiü")}));
    EXPECT_TRUE(PSZ2ARRAY(QByteArray("\0\0", 2)).isEmpty());
    EXPECT_TRUE(PSZ2ARRAY(QByteArray()).isEmpty());
}

TEST(IniScramble, TheStoredCodes)
{
    // Each code is raised by its position, counted from 1: a + 1 = b, b + 2 = d, c + 3 = f.
    // DECRYPT takes the same amounts off again.
    EXPECT_EQ(IVOCRYPT(QStringLiteral("abc")), QStringLiteral("bdf"));
    EXPECT_EQ(DECRYPT(QStringLiteral("bdf")), QStringLiteral("abc"));
    // Code 250 at position 10 is stored as 5; code 255 at position 3 as 3.
    QString ten = QStringLiteral("aaaaaaaaa") + QChar(0x00FA);
    // 250 + 10 = 260 goes past 255, and 255 (not 256) is taken off, which leaves 5. In the same
    // way 255 + 3 = 258 becomes 3 below. Index 9 is position 10.
    EXPECT_EQ(IVOCRYPT(ten).at(9).unicode(), 5);
    EXPECT_EQ(DECRYPT(IVOCRYPT(ten)), ten);
    QString three = QStringLiteral("aa") + QChar(0x00FF);
    EXPECT_EQ(IVOCRYPT(three).at(2).unicode(), 3);
    EXPECT_EQ(DECRYPT(IVOCRYPT(three)), three);
}

TEST_F(IniFileTest, ScrambledValuesSurviveTheFile)
{
    INIFILE ini(mDir.filePath(QStringLiteral("QV_Mail.ini")));
    // Scrambled forms with enclosing blanks or quotes come back exactly.
    for (const QString &password : {QStringLiteral("geheim"), QStringLiteral("\x1f" "abc"), QStringLiteral("! "),
                                    QStringLiteral("Passwort mit Ä")}) {
        // Scrambled, 0x1F at position 1 becomes 0x20, a blank, and "! " becomes two double quotes,
        // since 0x21 + 1 and 0x20 + 2 are both 0x22. Reading would strip either unless the write
        // protects it. The literal is split before abc because the hex escape would swallow these
        // letters.
        ASSERT_TRUE(ini.WRITESTRINGCRYPT(QStringLiteral("Mail"), QStringLiteral("Passwort"), password));
        EXPECT_EQ(ini.GETSTRINGCRYPT(QStringLiteral("Mail"), QStringLiteral("Passwort")), password);
    }
    // One whose scrambled form holds a line feed cannot be stored; the old one stays.
    QString breaking = QStringLiteral("aaaaaaaaa") + QChar(265 - 10);
    // The last character has code 255 and stands at position 10: 255 + 10 - 255 = 10, a line feed.
    // The password itself holds no line break, so the check must look at the scrambled text.
    EXPECT_FALSE(ini.WRITESTRINGCRYPT(QStringLiteral("Mail"), QStringLiteral("Passwort"), breaking));
    EXPECT_FALSE(ini.lastError().isEmpty());
    EXPECT_EQ(ini.GETSTRINGCRYPT(QStringLiteral("Mail"), QStringLiteral("Passwort")), QStringLiteral("Passwort mit Ä"));
}

TEST_F(IniFileTest, TwoProcessesWritingDifferentKeysKeepBoth)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    // Many writes make it likely that the two processes really overlap; with one write each, the
    // first could be done before the second has started.
    constexpr int kWrites = 300;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(QV_INI_WRITER),
                {file, QStringLiteral("Setup"), QStringLiteral("Erster"), QString::number(kWrites)});
    // start does not wait for the program, so both run side by side. The other spelling of the
    // section must still lead to the same place in the file.
    second.start(QStringLiteral(QV_INI_WRITER),
                 {file, QStringLiteral("SETUP"), QStringLiteral("Zweiter"), QString::number(kWrites)});
    // The limit is in milliseconds, so each wait may take up to five minutes. The exit code is
    // meaningful only once the process has finished.
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    INIFILE ini(file);
    const QStringList keys = ini.GETSECTION(QStringLiteral("Setup"));
    for (int n = 1; n <= kWrites; ++n) {
        // A lost update shows up here: if one process read the file, the other wrote its key, and
        // the first then put its older copy back, that key would be gone and read as 0.
        EXPECT_EQ(ini.GETINT(QStringLiteral("Setup"), QStringLiteral("Erster%1").arg(n)), quint32(n));
        EXPECT_EQ(ini.GETINT(QStringLiteral("Setup"), QStringLiteral("Zweiter%1").arg(n)), quint32(n));
    }
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1")),
              QStringLiteral("Grund- und Werkrealschule Müllheim"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(IniFileTest, FullVolumeLeavesTheFileAsItWas)
{
    const QString file = copyFixture(QStringLiteral("windows_settings.ini"), QStringLiteral("QVPW_HS.INI"));
    const QByteArray before = readBytes(file);
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The limit is passed in the environment of the writer program, so it concerns that process
    // alone and the test can still handle its own files.
    env.insert(QStringLiteral("QV_FILE_SIZE_LIMIT"), QStringLiteral("100"));
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(QV_INI_WRITER), {file, QStringLiteral("Setup"), QStringLiteral("Neu"), QStringLiteral("1")});
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 1);
    // The text sought is plain ASCII, so the check does not depend on the encoding in which the
    // writer prints umlauts.
    EXPECT_TRUE(writer.readAllStandardError().contains("bleibt unver"));
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("QVPW_HS.INI")});

    // A first write that fails leaves no empty file that would pass for settings.
    const QString fresh = mDir.filePath(QStringLiteral("neu.ini"));
    env.insert(QStringLiteral("QV_FILE_SIZE_LIMIT"), QStringLiteral("4"));
    // QProcess keeps a copy of the environment, so the changed limit has to be handed over again
    // before the next start.
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(QV_INI_WRITER), {fresh, QStringLiteral("Setup"), QStringLiteral("Neu"), QStringLiteral("1")});
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_F(IniFileTest, DeletingFromAMissingFileCreatesNothing)
{
    INIFILE ini(mDir.filePath(QStringLiteral("none.ini")));
    // What is to be deleted is already absent, so both calls report success, and neither may write
    // an empty file to do so.
    EXPECT_TRUE(ini.DELETEENTRY(QStringLiteral("S"), QStringLiteral("k")));
    EXPECT_TRUE(ini.DELETESECTION(QStringLiteral("S")));
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("none.ini"))));
}

} // namespace

namespace {

// The unprivileged run the read-only tests rely on: the body runs as a user
// whom permissions bind, and its failures reach the test.
TEST(UnprivilegedRun, BodyRunsWherePermissionsBind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without the write bit even the owner cannot create a file in the folder, while the other two
    // bits keep it readable and reachable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    bool ran = false;
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({dir.path()}, [&] {
        ran = true;
        EXPECT_NE(::geteuid(), 0u);
        QFile file(dir.filePath(QStringLiteral("neu.txt")));
        EXPECT_FALSE(file.open(QIODevice::WriteOnly));
    });
    // The write bit comes back before the skip below can leave the test, because QTemporaryDir
    // needs it to remove whatever the folder holds.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
    // In a child the flag stays unset here; the child's verdict counts.
    EXPECT_EQ(ran, run == qvtest::Privileges::Kept);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("neu.txt"))));
}

} // namespace
