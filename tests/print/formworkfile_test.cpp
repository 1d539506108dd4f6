// The exam-form work file: its layout against the hand-written fixture (also
// read back with python3-dbf), its one tag, and the fill from the candidates
// file: selections, surname order, the candidate's own sex, the school lines,
// a second fill and a work file held by another copy of the program.
#include "print/formworkfile.h"

#include "formsfolder.h"
#include "platform/system/pathresolver.h"
#include "print/formcommands.h"
#include "unprivileged.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace print;
using formstest::FormsFolderTest;

namespace {

// An unreadable fixture gives an empty object, hence no rows; the size checks in the tests then
// fail before anything is compared by index.
QJsonObject layoutFixture()
{
    QFile f(QStringLiteral(QV_TEST_FIXTURES "/formworkfile/REPORTDRUCK.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Brings a field from the fixture, the structure or the Python dump into one text form, so that
// one string comparison covers all four properties and a failure prints both sides. The
// two-argument arg() fills %1 and %2 in one go; the numbers then take %3 and %4.
QString rowText(const QString &name, const QString &type, int width, int decimals)
{
    return QStringLiteral("%1 %2 %3 %4").arg(name, type).arg(width).arg(decimals);
}

// Keeps the order of the JSON array, since the tests compare fields by position and not by name. A
// property absent from the fixture turns into an empty text or 0.
QStringList fixtureRows()
{
    QStringList rows;
    for (const QJsonValue &v : layoutFixture().value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        rows << rowText(f.value(QStringLiteral("name")).toString(), f.value(QStringLiteral("type")).toString(),
                        f.value(QStringLiteral("width")).toInt(), f.value(QStringLiteral("decimals")).toInt());
    }
    return rows;
}

struct WorkRecord {
    QString klasse, zuname, vorname, geschlecht, thema1, thema2, sadress1, sadress2, schuljahr;
    // Kept as a variant because 0 is a real code (it goes with "m"); a blank field must stay
    // distinguishable from it as an invalid value.
    QVariant sex;
};

// Reads the whole work file into memory. Without an order name the records come as they were
// written, with one they follow that tag. A file that can't be opened or an unknown tag gives an
// empty list, so tests check the size before indexing. The server is local, so the file is
// released on return and can be created or filled again.
std::vector<WorkRecord> workRecords(const QString &machineFolder, const QString &order = QString())
{
    std::vector<WorkRecord> out;
    dbf::DBSERVER work(reportDruckPath(machineFolder), true, true);
    if (!work.USED())
        return out;
    if (!order.isEmpty() && !work.SETORDER(order))
        return out;
    // Character fields are padded with blanks up to their width in a DBF, so the texts are trimmed
    // before they are compared.
    auto text = [&](const char *n) { return work.FIELDGET(QString::fromLatin1(n)).toString().trimmed(); };
    for (work.GOTOP(); !work.ISEOF(); work.SKIP(1))
        out.push_back({text("KLASSE"), text("ZUNAME_S"), text("VORNAME_S"), text("GESCHLECHT"), text("THEMA1"),
                       text("THEMA2"), text("SADRESS1"), text("SADRESS2"), text("SCHULJAHR"),
                       work.FIELDGET(QStringLiteral("SEX"))});
    return out;
}

// The class is part of the text because two candidates share the surname Zander, one in 9a and one
// in 9.
QStringList namesAndClasses(const std::vector<WorkRecord> &records)
{
    QStringList out;
    for (const WorkRecord &r : records)
        out << r.zuname + QLatin1Char('/') + r.klasse;
    return out;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(FormWorkFileLayout, MatchesTheWrittenDownLayoutFieldByField)
{
    const QStringList expected = fixtureRows();
    // Both size checks must stop the test, as the loop below indexes the two lists up to 212.
    ASSERT_EQ(expected.size(), 213);
    const dbf::Structure &s = reportDruckStructure();
    ASSERT_EQ(s.size(), 213);
    // Starts at 1 for the deletion flag, the byte that precedes the fields in every DBF record;
    // the field widths are added to it.
    int recordLength = 1;
    for (int i = 0; i < 213; ++i) {
        EXPECT_EQ(rowText(s[i].name, QString(QLatin1Char(s[i].type)), s[i].width, s[i].decimals), expected[i])
            << "field " << i + 1;
        recordLength += s[i].width;
    }
    EXPECT_EQ(recordLength, layoutFixture().value(QStringLiteral("recordLength")).toInt());
}

TEST_F(FormsFolderTest, FormWorkFileIsCreatedWithMemoFileAndTheOneTag)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    EXPECT_TRUE(mUi.messages.isEmpty());
    const QDir machine(machineFolder());
    EXPECT_TRUE(QFile::exists(machine.filePath(QStringLiteral("REPORTDRUCK.dbf"))));
    EXPECT_TRUE(QFile::exists(pathresolver::resolveIn(machineFolder(), QStringLiteral("REPORTDRUCK.fpt"))));
    EXPECT_TRUE(QFile::exists(pathresolver::resolveIn(machineFolder(), QStringLiteral("REPORTDRUCK.cdx"))));

    // The header's record length is that of the written-down layout.
    QFile raw(reportDruckPath(machineFolder()));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Bytes 10 and 11 of a DBF header hold the record length, low byte first, so 12 bytes are
    // enough. Bytes 0x34 and 0x12, for example, would give 0x34 | 0x1200 = 4660. The cast to
    // quint8 keeps a byte of 0x80 or more from turning negative.
    const QByteArray header = raw.read(12);
    const int recordLength = quint8(header[10]) | (quint8(header[11]) << 8);
    EXPECT_EQ(recordLength, layoutFixture().value(QStringLiteral("recordLength")).toInt());

    dbf::DBSERVER work(reportDruckPath(machineFolder()));
    ASSERT_TRUE(work.USED());
    EXPECT_EQ(work.DBSTRUCT(), reportDruckStructure());
    EXPECT_EQ(work.RECCOUNT(), 0u);
    const QJsonObject tag = layoutFixture().value(QStringLiteral("tags")).toArray().first().toObject();
    ASSERT_TRUE(work.SETORDER(1));
    // Only the name read from the index is put into upper case, so the fixture has to spell it in
    // capitals; for the key expression both sides are converted.
    EXPECT_EQ(work.ORDERINFO(dbf::DBOI_NAME).toString().toUpper(), tag.value(QStringLiteral("name")).toString());
    EXPECT_EQ(work.ORDERINFO(dbf::DBOI_EXPRESSION).toString().toUpper(),
              tag.value(QStringLiteral("key")).toString().toUpper());
    // A condition or a unique tag would leave records out of the order, and a descending one would
    // reverse the list; the tag must have none of these.
    EXPECT_EQ(work.ORDERINFO(dbf::DBOI_CONDITION).toString(), QString());
    EXPECT_FALSE(work.ORDERISUNIQUE());
    EXPECT_FALSE(work.ORDERDESCEND());
    // Selecting a second order by number must fail, which shows that the index holds nothing
    // besides the tag checked above.
    EXPECT_FALSE(work.SETORDER(2)) << "exactly one tag";
}

TEST_F(FormsFolderTest, FormWorkFileReadByAnIndependentReader)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9'b"))), 2);
    QProcess py;
    // The dump comes from a separate process with its own DBF code, so an error shared by this
    // program's writing and reading can't hide itself.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QV_SOURCE_DIR "/tests/platform/dbf/pydbf_tool.py"), QStringLiteral("dump"),
              reportDruckPath(machineFolder())});
    // The exit code and the output are only complete once the process has ended; the wait is
    // limited to 120000 ms, two minutes.
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonArray fields = dump.value(QStringLiteral("fields")).toArray();
    const QStringList expected = fixtureRows();
    ASSERT_EQ(fields.size(), expected.size());
    for (int i = 0; i < fields.size(); ++i) {
        // The dump gives a field as an array in the order name, type, width, decimals, which is
        // the order rowText expects.
        const QJsonArray f = fields[i].toArray();
        EXPECT_EQ(rowText(f[0].toString(), f[1].toString(), f[2].toInt(), f[3].toInt()), expected[i])
            << "field " << i + 1;
    }
    const QJsonArray records = dump.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 2);
    // Surname order: Kurz before O'Neil.
    const QJsonObject kurz = records[0].toObject().value(QStringLiteral("values")).toObject();
    const QJsonObject oneil = records[1].toObject().value(QStringLiteral("values")).toObject();
    EXPECT_EQ(kurz.value(QStringLiteral("ZUNAME_S")).toString(), QStringLiteral("Kurz"));
    EXPECT_EQ(kurz.value(QStringLiteral("GESCHLECHT")).toString(), QStringLiteral("d"));
    EXPECT_EQ(kurz.value(QStringLiteral("SEX")).toInt(), 2);
    EXPECT_EQ(oneil.value(QStringLiteral("ZUNAME_S")).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(oneil.value(QStringLiteral("KLASSE")).toString(), QStringLiteral("9'b"));
    EXPECT_EQ(oneil.value(QStringLiteral("THEMA1")).toString(), QStringLiteral("Brückenbau"));
    EXPECT_EQ(oneil.value(QStringLiteral("THEMA2")).toString(), QStringLiteral("Statik"));
    EXPECT_EQ(oneil.value(QStringLiteral("SADRESS2")).toString(), QStringLiteral("Seestraße 1, 88045 Friedrichshafen"));
    EXPECT_EQ(oneil.value(QStringLiteral("SCHULJAHR")).toString(), QStringLiteral("2025/2026"));
    // Fields no step writes stay empty.
    EXPECT_EQ(oneil.value(QStringLiteral("KLASSE1")).toString(), QString());
    EXPECT_EQ(oneil.value(QStringLiteral("SADRESS3")).toString(), QString());
    EXPECT_EQ(oneil.value(QStringLiteral("BEMERKUNG")).toString(), QString());
    // A blank number may arrive as null or as 0; both count as not written.
    EXPECT_TRUE(oneil.value(QStringLiteral("ID_KLASSE")).isNull() || oneil.value(QStringLiteral("ID_KLASSE")).toInt() == 0);
}

struct SelectionCase {
    const char *name;
    // A function instead of a finished selection, so that it is built inside the loop, under the
    // trace that names the case.
    std::function<Selection()> select;
    QStringList expected; // surname/class in the file's record order
};

TEST_F(FormsFolderTest, FillSelectsTheCandidatesInSurnameOrderAcrossClasses)
{
    // Surnames decide the order, not classes: the 9'b records stand between those of 9a. For the
    // shared surname the 9a record precedes the 9 record, so the class text doesn't break the tie
    // either, as "9" would sort before "9a".
    const QStringList all = {"Abel/9a", "Berg/9a", "Kurz/9'b", "Maier/9a", "O'Neil/9'b",
                             "Yilmaz/9a", "Zander/9a", "Zander/9"};
    // The class cases show the rules of the comparison: "ALLE" selects the same as no selection,
    // trailing blanks don't matter, "9" must match the whole class and not just the start of "9a",
    // and an apostrophe in the class is plain data. The profile cases combine the same class rules
    // with a second condition, so Technik in 9a leaves one of the two Technik candidates.
    const std::vector<SelectionCase> cases = {
        {"no selection", [] { return Selection{}; }, all},
        {"ALLE", [] { return classSelection(QStringLiteral("ALLE")); }, all},
        {"class 9a", [] { return classSelection(QStringLiteral("9a")); },
         {"Abel/9a", "Berg/9a", "Maier/9a", "Yilmaz/9a", "Zander/9a"}},
        {"class 9 never selects 9a", [] { return classSelection(QStringLiteral("9")); }, {"Zander/9"}},
        {"class padded as listed", [] { return classSelection(QStringLiteral("9             ")); }, {"Zander/9"}},
        {"apostrophe class", [] { return classSelection(QStringLiteral("9'b")); }, {"Kurz/9'b", "O'Neil/9'b"}},
        {"unknown class", [] { return classSelection(QStringLiteral("10c")); }, {}},
        {"Technik in 9a", [] { return formCandidateSelection(FormCandidates::ClassTechnik, QStringLiteral("9a")); },
         {"Zander/9a"}},
        {"Technik in all", [] { return formCandidateSelection(FormCandidates::ClassTechnik, QStringLiteral("ALLE")); },
         {"O'Neil/9'b", "Zander/9a"}},
        {"AES, both ids, all classes",
         [] { return formCandidateSelection(FormCandidates::ClassAes, QStringLiteral("ALLE")); },
         {"Kurz/9'b", "Yilmaz/9a", "Zander/9"}},
        {"AES in 9'b", [] { return formCandidateSelection(FormCandidates::ClassAes, QStringLiteral("9'b")); },
         {"Kurz/9'b"}},
        {"no AES candidate in the class",
         [] { return formCandidateSelection(FormCandidates::ClassAes, QStringLiteral("10c")); }, {}},
        {"catalogue: every candidate of the class whatever the profile",
         [] { return formCandidateSelection(FormCandidates::Class, QStringLiteral("9a")); },
         {"Abel/9a", "Berg/9a", "Maier/9a", "Yilmaz/9a", "Zander/9a"}},
    };
    const QByteArray before = fileHash(candidatesFile());
    const QByteArray indexBefore = fileHash(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.cdx")));
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new empty file for each case, so that no record of the previous selection can satisfy
        // the next one.
        ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
        const std::optional<int> written = FILLREPORTDRUCK_X(machineFolder(), dataFolder(), c.select());
        // No value means that the fill failed, while 0 is a successful fill without a matching
        // candidate, as for class 10c. The check also has to precede the dereference below.
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, c.expected.size());
        // Compares the complete list in record order, so a wrong candidate, a wrong order and an
        // additional record are all noticed.
        EXPECT_EQ(namesAndClasses(workRecords(machineFolder())), c.expected);
    }
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(fileHash(candidatesFile()), before) << "the candidates file is only read";
    EXPECT_EQ(fileHash(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.cdx"))), indexBefore);
}

TEST_F(FormsFolderTest, FillCarriesTheCandidatesOwnSex)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder()), 8);
    struct Row {
        const char *who;  // surname/class
        const char *letter;
        // A code of -1 stands for a field that must stay blank, which is checked through isValid()
        // and not as a number.
        int code;
    };
    // GESCHLECHT, SEX stored -> written
    const Row expected[] = {
        {"Abel/9a", "d", 2},   // "d", blank
        {"Berg/9a", "", -1},   // blank, blank: nothing invented
        {"Kurz/9'b", "d", 2},  // blank, 2
        {"Maier/9a", "w", 3},  // "w", 3: each kept as stored
        {"O'Neil/9'b", "o", 3}, // "o", 3
        {"Yilmaz/9a", "w", 1}, // "w", 1
        {"Zander/9a", "m", 0}, // "m", 0
        {"Zander/9", "m", 0},  // "M", blank
    };
    const std::vector<WorkRecord> records = workRecords(machineFolder());
    // Guards the indexing of expected in the loop; the table has to list the candidates in the
    // order in which the fill writes them.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        const Row &e = expected[i];
        SCOPED_TRACE(e.who);
        EXPECT_EQ(records[i].zuname + QLatin1Char('/') + records[i].klasse, QString::fromUtf8(e.who));
        EXPECT_EQ(records[i].geschlecht, QString::fromLatin1(e.letter));
        if (e.code < 0)
            EXPECT_FALSE(records[i].sex.isValid());
        else
            EXPECT_EQ(records[i].sex.toInt(), e.code);
    }
}

TEST(FormSex, LetterAndCodeOfACandidate)
{
    struct Case {
        QVariant letter, code;
        const char *expectedLetter;
        int expectedCode;
    };
    // The letters m, w, d and o go with the codes 0 to 3, and case is ignored. A usable letter or
    // code supplies the other one: "x" with 0 gives "m" and 0, "m" with 7 gives "m" and 0. When
    // both are usable neither is changed, so "w" with 0 stays as it is, although "w" alone would
    // give 1. With nothing usable the letter is empty and the code -1.
    const Case cases[] = {
        {"m", QVariant(), "m", 0},  {"M", QVariant(), "m", 0},  {"w", QVariant(), "w", 1},
        {"W", 1.0, "w", 1},         {"d", QVariant(), "d", 2},  {"o", QVariant(), "o", 3},
        {" ", QVariant(), "", -1},  {QVariant(), 2.0, "d", 2},  {" ", 3.0, "o", 3},
        {"x", QVariant(), "", -1},  {"x", 0.0, "m", 0},         {"m", 7.0, "m", 0},
        {"w", 0.0, "w", 0},
    };
    for (const Case &c : cases) {
        Record r;
        // For an invalid letter the field is left out of the record altogether, so formSexOf must
        // also cope with an absent key. SEX is inserted even when blank, as an invalid value.
        if (c.letter.isValid())
            r.insert(QStringLiteral("GESCHLECHT"), c.letter);
        r.insert(QStringLiteral("SEX"), c.code);
        const FormSex sex = formSexOf(r);
        EXPECT_EQ(sex.letter, QString::fromLatin1(c.expectedLetter)) << c.letter.toString().toStdString();
        EXPECT_EQ(sex.code, c.expectedCode) << c.letter.toString().toStdString();
    }
}

TEST_F(FormsFolderTest, FillWritesTopicsAndCutSchoolLines)
{
    // 99 + 2 = 101 characters, one more than the field keeps, so the stored line must end in "B"
    // and lose only the "C".
    const QString long1 = QString(99, u'A') + QStringLiteral("BC");
    // The umlaut shows that the cut counts characters: 100 of the 121 remain. Counting UTF-8 bytes
    // would keep only 99, because "Ä" takes two.
    const QString long2 = QStringLiteral("Ä") + QString(120, u'z');
    writeIni(QStringLiteral("Schulname1=") + long1 + QStringLiteral("\r\nSchulname2=") + long2 +
             QStringLiteral("\r\nSchuljahr=2025/2026-Nachtermin\r\n"));
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9a"))), 5);
    const std::vector<WorkRecord> records = workRecords(machineFolder());
    for (const WorkRecord &r : records) {
        EXPECT_EQ(r.sadress1, long1.left(100));
        EXPECT_EQ(r.sadress2, long2.left(100));
        // The school year is cut after 10 characters: "2025/2026" takes nine, so just the hyphen
        // of the suffix survives.
        EXPECT_EQ(r.schuljahr, QStringLiteral("2025/2026-"));
    }
    // The last record is Zander of 9a, as the fill writes in surname order. Both topics must come
    // back at full length.
    const WorkRecord &zander = records.back();
    EXPECT_EQ(zander.thema1, formstest::topic(u'T'));
    EXPECT_EQ(zander.thema2, formstest::topic(u'U'));

    // Missing keys leave the lines blank.
    writeIni(QString());
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9"))), 1);
    // Taking front() relies on the count of 1 asserted just above.
    const WorkRecord blank = workRecords(machineFolder()).front();
    EXPECT_EQ(blank.sadress1, QString());
    EXPECT_EQ(blank.sadress2, QString());
    EXPECT_EQ(blank.schuljahr, QString());
}

TEST_F(FormsFolderTest, SecondFillLeavesOnlyItsOwnRecords)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    // Eight records first, so that any leftover would be visible next to the two of the second
    // fill.
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder()), 8);
    // Without a create in between, the fill empties the file itself.
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9'b"))), 2);
    EXPECT_EQ(namesAndClasses(workRecords(machineFolder())), (QStringList{"Kurz/9'b", "O'Neil/9'b"}));
    // The create replaces a filled file with an empty one.
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    EXPECT_TRUE(workRecords(machineFolder()).empty());
    // Nothing selected is still a successful fill: the count is 0 and the file stays empty.
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("10c"))), 0);
    EXPECT_TRUE(workRecords(machineFolder()).empty());
}

TEST_F(FormsFolderTest, TagKlasseSortsByClassSexAndName)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    // One class only, so the first part of the key is equal throughout and the code decides:
    // blank, 0, 1, 2, 3. That differs from the surname order in which the records were written,
    // which shows that the tag is really used.
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9a"))), 5);
    // Berg has no sex: str() of a blank number is a blank, before every digit.
    EXPECT_EQ(namesAndClasses(workRecords(machineFolder(), QStringLiteral("KLASSE"))),
              (QStringList{"Berg/9a", "Zander/9a", "Yilmaz/9a", "Abel/9a", "Maier/9a"}));
}

TEST_F(FormsFolderTest, PlaceholderRecordOfTheSignatureList)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder()), 8);
    // The file is filled and then created again, so the placeholder must end up as the only record
    // and not behind the eight candidates.
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_TRUE(appendPlaceholderRecord(machineFolder()));
    const std::vector<WorkRecord> records = workRecords(machineFolder());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].zuname, QStringLiteral("Tester"));
    EXPECT_EQ(records[0].klasse, QString());
    EXPECT_EQ(records[0].sadress1, QString());
}

TEST_F(FormsFolderTest, WorkFileHeldByAnotherCopyIsNamedInAMessage)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder()), 8);
    // The messages show the path with the platform's own separators, so the expected text needs
    // the same conversion.
    const QString shown = QDir::toNativeSeparators(reportDruckPath(machineFolder()));
    {
        // Stands for the other copy of the program. It keeps the work file open until the block
        // ends, and both the fill and the create must give up meanwhile.
        dbf::DBSERVER other(reportDruckPath(machineFolder()));
        ASSERT_TRUE(other.USED());
        // Tests the optional itself: a failed run has no value, which is different from a fill of
        // 0 records.
        EXPECT_FALSE(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9"))));
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("error"));
        // Fill and create share one message text and differ in the word for the step that failed:
        // "geleert" for emptying, "angelegt" for creating.
        EXPECT_EQ(mUi.messages[0].text, formWorkFileMessage(shown, QStringLiteral("geleert")));
        EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("REPORTDRUCK.dbf")));

        EXPECT_FALSE(CREATE_LL_REPORTDRUCK(machineFolder()));
        ASSERT_EQ(mUi.messages.size(), 2);
        EXPECT_EQ(mUi.messages[1].text, formWorkFileMessage(shown, QStringLiteral("angelegt")));
    }
    // The other copy's records were not touched by the failed runs.
    EXPECT_EQ(workRecords(machineFolder()).size(), 8u);
}

TEST_F(FormsFolderTest, FillWithoutAWorkFileSaysSo)
{
    // The fill doesn't create the work file on its own; without one it reports an error and
    // returns no value.
    EXPECT_FALSE(FILLREPORTDRUCK_X(machineFolder(), dataFolder()));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.startsWith(QStringLiteral("Die Formulardatei ")));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("REPORTDRUCK.dbf")));
}

TEST_F(FormsFolderTest, ReadOnlyMachineFolderIsNamedInAMessage)
{
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder()), 8);
    const QString table = reportDruckPath(machineFolder());
    // The content is read in a lambda so that the file is closed again before the permissions
    // change and the runs start.
    const QByteArray before = [&] {
        QFile f(table);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // An administrator account ignores permission bits on Unix, so the checks run without
    // privileges; otherwise both calls could succeed in spite of the read-only folder.
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({mData.path(), mMachine.path()}, [&] {
        for (const QString &name : QDir(machineFolder()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::setPermissions(QDir(machineFolder()).filePath(name), readOnly));
        // The folder keeps its execute bit, without which the files in it couldn't be opened at
        // all; only writing is meant to fail.
        ASSERT_TRUE(QFile::setPermissions(mMachine.path(), readOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser));
        EXPECT_FALSE(CREATE_LL_REPORTDRUCK(machineFolder()));
        EXPECT_FALSE(FILLREPORTDRUCK_X(machineFolder(), dataFolder()));
        ASSERT_EQ(mUi.messages.size(), 2);
        for (const auto &m : mUi.messages) {
            EXPECT_EQ(m.kind, QStringLiteral("error"));
            EXPECT_TRUE(m.text.contains(QStringLiteral("REPORTDRUCK"))) << m.text.toStdString();
        }
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compares every byte, so a failed create or fill that had already changed a header or a
        // record would be noticed.
        EXPECT_EQ(f.readAll(), before);
        QFile::setPermissions(mMachine.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    });
    // Repeated outside the lambda because a failed ASSERT leaves the lambda early, before its own
    // reset. Without write permission the temporary folder couldn't be emptied and removed. It
    // also has to precede the skip, which returns from the test.
    QFile::setPermissions(mMachine.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
}
