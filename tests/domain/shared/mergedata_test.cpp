/*
 * Writes the mail merge control file, a semicolon-separated text with a header line, and checks it
 * at three levels. Single values are formatted first, then a small table is written through
 * writeControlFile, and at last MSWORD_PRUEF runs over a candidates table. That run puts the
 * chosen candidates into a merge data table and writes the control file, so the tests read back
 * both. A predicate over the open table makes the choice, usually markedCandidates.
 */
#include "domain/mergedata.h"

#include "data/mergedatalayout.h"
#include "platform/system/cp1252.h"
#include "base/inifile.h"
#include "sharedfixture.h"

using namespace domain;
using sharedtest::SharedFolderTest;
using sharedtest::Values;

namespace {

QByteArray readAll(const QString &path)
{
    // An unreadable file and an empty one look the same to the caller, so tests that compare
    // contents first have to make sure there are some.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text, dates and logical values stand in quotes, numbers do not and use a decimal comma. Quotes
// inside text are doubled, trailing blanks go and leading ones stay, and a memo keeps its line
// breaks. Null values still give a full entry, such as "0,0" or an empty date mask. -0.01 with one
// decimal rounds to "0,0" without a minus sign. An unknown type gives nothing at all, not even
// quotes.
TEST(ControlFileValue, ByFieldType)
{
    const struct {
        char type;
        int decimals;
        QVariant value;
        const char *expected;
    } cases[] = {
        {'C', 0, QStringLiteral("Maier     "), "\"Maier\""},
        {'C', 0, QStringLiteral("  links"), "\"  links\""},
        {'C', 0, QStringLiteral("Sag \"Hallo\"; ja"), "\"Sag \"\"Hallo\"\"; ja\""},
        {'C', 0, QString(300, u'a'), nullptr},  // checked below: cut to 255
        {'M', 0, QStringLiteral("a\r\nb  "), "\"a\r\nb\""},
        {'N', 1, 2.7, "2,7"},
        {'N', 0, 592.0, "592"},
        {'N', 2, 1.5, "1,50"},
        {'N', 1, QVariant(), "0,0"},
        {'N', 1, -0.01, "0,0"},
        {'N', 1, -2.5, "-2,5"},
        {'D', 0, QDate(2026, 7, 16), "\"16.07.2026\""},
        {'D', 0, QVariant(), "\"  .  .    \""},
        {'L', 0, true, "\"wahr\""},
        {'L', 0, false, "\"falsch\""},
        {'L', 0, QVariant(), "\"falsch\""},
        {'T', 0, QStringLiteral("egal"), ""},
    };
    for (const auto &c : cases) {
        const QString value = controlFileValue(QChar::fromLatin1(c.type), c.decimals, c.value);
        // The null pointer marks the row of 300 characters: 255 of them remain, and the quotes
        // come on top of that.
        if (c.expected)
            EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.type << " " << qPrintable(c.value.toString());
        else
            EXPECT_EQ(value, QLatin1Char('"') + QString(255, u'a') + QLatin1Char('"'));
    }
}

// Has one field of each supported type and three records, of which the first and third carry the
// mark X.
class ControlFile : public SharedFolderTest {
protected:
    QString table() const { return dataPath(QStringLiteral("SMALL.DBF")); }
    void SetUp() override
    {
        SharedFolderTest::SetUp();
        createAt(table(), {{QStringLiteral("NAME"), 'C', 20, 0},
                           {QStringLiteral("NOTE"), 'N', 3, 1},
                           {QStringLiteral("ZAHL"), 'N', 3, 0},
                           {QStringLiteral("DATUM"), 'D', 8, 0},
                           {QStringLiteral("OK"), 'L', 1, 0},
                           {QStringLiteral("TEXT"), 'M', 10, 0},
                           {QStringLiteral("MERKER"), 'C', 1, 0}});
        append(table(), {{"NAME", "Ö'Brien \"X\"; Co"}, {"NOTE", 2.7}, {"ZAHL", 592}, {"DATUM", QDate(2010, 12, 17)},
                         {"OK", true}, {"TEXT", "Zeile 1\r\nZeile 2 mit \"Zitat\""}, {"MERKER", "X"}});
        append(table(), {{"NAME", "nicht gewählt"}, {"NOTE", 1.0}});
        append(table(), {{"NAME", "  führend"}, {"ZAHL", -3}, {"OK", false}, {"MERKER", "X"}});
    }
};

TEST_F(ControlFile, MatchesTheGoldenFile)
{
    dbf::DBSERVER server(table(), true, true);
    ASSERT_TRUE(server.USED());
    // The choice is made by the filter on the open server; writeControlFile itself is not told
    // which records to take.
    ASSERT_TRUE(server.SETFILTER(markedCandidates()));
    const QString path = userFolder() + QStringLiteral("QVText.doc");
    QList<int> steps;
    QString error;
    ASSERT_TRUE(writeControlFile(server, path, [&](int k) { steps.append(k); }, &error)) << qPrintable(error);
    const QByteArray golden = readAll(QStringLiteral(QV_SHARED_FIXTURES "/controlfile.golden"));
    // Without this check, a golden file that could not be read would equal an output that is empty
    // as well.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(readAll(path), golden);
    // The callback counts written records, not record numbers: the third record is reported as 2.
    EXPECT_EQ(steps, (QList<int>{1, 2}));
}

TEST_F(ControlFile, NoRecordGivesTheHeaderAlone)
{
    dbf::DBSERVER server(table(), true, true);
    // A filter that lets nothing through is not a failure; the header is still written, and its
    // line end with it.
    ASSERT_TRUE(server.SETFILTER([](const dbf::DBSERVER &) { return false; }));
    const QString path = userFolder() + QStringLiteral("QVText.doc");
    ASSERT_TRUE(writeControlFile(server, path));
    EXPECT_EQ(readAll(path), QByteArray("NAME;NOTE;ZAHL;DATUM;OK;TEXT;MERKER\r\n"));
}

TEST_F(ControlFile, UnwritablePlaceLeavesNoFile)
{
    dbf::DBSERVER server(table(), true, true);
    // The folder "fehlt" does not exist, so the file cannot be opened for writing.
    const QString path = userFolder() + QStringLiteral("fehlt/QVText.doc");
    QString error;
    EXPECT_FALSE(writeControlFile(server, path, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // Nor may a half-written or temporary file stay behind in the folder above.
    EXPECT_TRUE(QDir(userFolder()).entryList(QDir::Files).isEmpty());
}

// Sets up three candidates, two of them marked, and the school settings that go into each row of
// the merge data.
class MailMerge : public SharedFolderTest {
protected:
    void SetUp() override
    {
        SharedFolderTest::SetUp();
        create(data::qvpwHsSchema());
        INIFILE ini(dataPath(QStringLiteral("qvpw_hs.ini")));
        // The quotes and the semicolon in the school name would break the columns if they were not
        // escaped.
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1"),
                                    QStringLiteral("Schule \"Am Park\"; Musterstadt")));
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Zeugnisdatum"), QStringLiteral("16.07.2026")));
        ASSERT_TRUE(ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schuljahr"), QStringLiteral("2025/2026")));
        append(candidates(), {{"KLASSE", "9a"}, {"ZUNAME_S", "Müller-Lüdenscheidt-Hausen"}, {"VORNAME_S", "Anna"},
                              {"DUGL", 2.7}, {"BESTANDEN", true}, {"MERKER", "X"}});
        // Bauer has no mark, so markedCandidates passes him over.
        append(candidates(), {{"KLASSE", "9a"}, {"ZUNAME_S", "Bauer"}, {"VORNAME_S", "Ben"}});
        append(candidates(), {{"KLASSE", "9b"}, {"ZUNAME_S", "Celik"}, {"VORNAME_S", "Cem"}, {"MERKER", "X"}});
    }
    QString candidates() const { return dataPath(QStringLiteral("QVPW_HS.dbf")); }
    QString controlFile() const { return userFolder() + QString::fromLatin1(kControlFile); }
    QString mergeData() const { return userFolder() + QString::fromLatin1(kMergeDataFile); }
    // The last line end leaves an empty piece after splitting, which is dropped so that the size
    // is the number of lines. Each line keeps its '\r'. A memo with line breaks would be cut into
    // several pieces, so the candidates here have none.
    QList<QByteArray> lines() const
    {
        QList<QByteArray> result = readAll(controlFile()).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    QStringList mergedSurnames() const
    {
        QStringList names;
        dbf::DBSERVER server(mergeData(), true, true);
        // An empty table ends the loop before the first read, which gives an empty list.
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP())
            names.append(server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed());
        return names;
    }
};

TEST_F(MailMerge, OnlyTheChosenCandidatesReachTheMergeData)
{
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), markedCandidates()));
    EXPECT_EQ(mergedSurnames(), (QStringList{"Müller-Lüdenscheidt-Hausen", "Celik"}));

    const QList<QByteArray> rows = lines();
    ASSERT_EQ(rows.size(), 3);
    // The '\r' has to go first, or it would stick to the last field name.
    const QStringList header = QString::fromLatin1(rows.at(0).chopped(1)).split(u';');
    ASSERT_EQ(header.size(), 163);
    EXPECT_EQ(header.first(), "SCHULNAME1");
    // Seven school fields come before the candidate's own, so KLASSE is at index 7.
    EXPECT_EQ(header.at(7), "KLASSE");
    EXPECT_EQ(header.last(), "MERKER");
    // The file is in the Windows code page, one byte for each umlaut, so it has to be decoded
    // before comparing with Unicode text.
    const QString first = cp1252::decode(rows.at(1));
    EXPECT_TRUE(first.startsWith(QStringLiteral("\"Schule \"\"Am Park\"\"; Musterstadt\";\"\";\"\";\"\";\"16.07.2026\";\"2025/2026\";\"\";\"9a\";")))
        << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral(";\"Müller-Lüdenscheidt-Hausen\";"))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral(";2,7;"))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral(";\"wahr\";"))) << qPrintable(first);
    EXPECT_TRUE(rows.at(2).contains("\"Celik\""));
    for (const QByteArray &row : rows)
        EXPECT_TRUE(row.endsWith('\r'));
    EXPECT_TRUE(mUi.progressCaptions.contains(QStringLiteral("Steuerdatei für den Serienbrief")));
    // The progress display has to be closed and to have reached 100 at the end.
    EXPECT_FALSE(mUi.progressOpen);
    EXPECT_EQ(mUi.lastPercent, 100);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(MailMerge, EachRunListsItsOwnChoiceOnce)
{
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), markedCandidates()));
    auto onlyBauer = [](const dbf::DBSERVER &server) {
        return server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed() == QLatin1String("Bauer");
    };
    // The second choice shares nobody with the first, so any record left over from the first run
    // would show up as an extra name or line.
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), onlyBauer));
    EXPECT_EQ(mergedSurnames(), QStringList{"Bauer"});
    const QList<QByteArray> rows = lines();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(1).contains("\"Bauer\""));
}

TEST_F(MailMerge, NobodyChosenGivesTheHeaderLine)
{
    // Choosing nobody still counts as success and leaves an empty merge table beside the header.
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), [](const dbf::DBSERVER &) { return false; }));
    EXPECT_EQ(lines().size(), 1);
    EXPECT_TRUE(mergedSurnames().isEmpty());
}

TEST_F(MailMerge, ExistingMergeDataFileIsEmptiedFirst)
{
    // The table is made beforehand with an old record, so the run meets an existing file and has
    // to empty it rather than append to it.
    ASSERT_FALSE(dbf::DBCREATE(mergeData(), data::GETSTRUCTURE(QStringLiteral("QVPW_HS_WORD"))).failed());
    append(mergeData(), {{"ZUNAME_S", "Altlast"}});
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), markedCandidates()));
    EXPECT_EQ(mergedSurnames(), (QStringList{"Müller-Lüdenscheidt-Hausen", "Celik"}));
}

TEST_F(MailMerge, ControlFileThatCannotBeWrittenKeepsTheEarlierOne)
{
    ASSERT_TRUE(MSWORD_PRUEF(controlFile(), markedCandidates()));
    const QByteArray earlier = readAll(controlFile());
    // The run fails at a folder that does not exist. The control file of the earlier run must stay
    // the same byte for byte, and the progress display must not be left open.
    EXPECT_FALSE(MSWORD_PRUEF(userFolder() + QStringLiteral("fehlt/QVText.doc"), markedCandidates()));
    EXPECT_EQ(readAll(controlFile()), earlier);
    EXPECT_FALSE(mUi.progressOpen);
}

TEST_F(MailMerge, MissingCandidatesFileFails)
{
    // Without candidates the run has to fail before it creates a control file, not leave one with
    // only a header.
    ASSERT_TRUE(QFile::remove(candidates()));
    EXPECT_FALSE(MSWORD_PRUEF(controlFile(), markedCandidates()));
    EXPECT_FALSE(QFile::exists(controlFile()));
}

} // namespace
