// The certificate work file: its layout against the hand-written fixture,
// its creation with the two tags, the fill from the candidates file (read
// back with python3-dbf as well), the class list and the course lookup.
#include "print/certificateworkfile.h"

#include "certificatefolder.h"
#include "base/inifile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace print;
using certtest::CertificateFolderTest;

namespace {

// A fixture that cannot be opened gives an empty list, so callers have to check the count before
// they index. The piece after the last line feed is dropped as empty; a carriage return would stay
// on its line, hence the trimmed() in the compares.
QStringList fixtureLines(const char *name)
{
    QFile f(QStringLiteral(QV_TEST_FIXTURES "/certificates/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A failed read comes back as an empty list, the same as a selection that matches nobody, so a
// test relying on records has to check their count or values.
std::vector<Record> select(const QString &dataFolder, const Selection &s)
{
    return readCandidates(dataFolder, QString(), s).value_or(std::vector<Record>{});
}

// An empty name does not narrow the selection to one class: the first-names test below passes ""
// and expects candidates of 9a, 9 and 9'b.
Selection ofClass(const char *klasse)
{
    return classSelection(QString::fromUtf8(klasse));
}

QString iniValue(const QString &folder, const char *section, const char *key)
{
    return INIFILE(QDir(folder).filePath(QStringLiteral("QVPW_HS.INI")))
        .GETSTRING(QString::fromLatin1(section), QString::fromLatin1(key));
}

} // namespace

TEST(CertificateWorkFileLayout, MatchesTheWrittenDownLayoutFieldByField)
{
    const QStringList expected = fixtureLines("HSPruef.layout");
    ASSERT_EQ(expected.size(), 95);
    const dbf::Structure &s = hsPruefStructure();
    ASSERT_EQ(s.size(), 95);
    for (int i = 0; i < 95; ++i) {
        // A field becomes one line of name, type letter, width and decimals, the format of the
        // fixture. The two-argument arg() fills %1 and %2 together; the next two calls take the
        // lowest places left, %3 and %4.
        const QString actual = QStringLiteral("%1 %2 %3 %4")
                                   .arg(s[i].name, QString(QLatin1Char(s[i].type)))
                                   .arg(s[i].width)
                                   .arg(s[i].decimals);
        EXPECT_EQ(actual, expected[i].trimmed()) << "field " << i + 1;
    }
}

TEST_F(CertificateFolderTest, CreatedFileHasTheLayoutAndBothTagsAndIsEmptiedOnRecreation)
{
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    EXPECT_FALSE(QFile::exists(QDir(dataFolder()).filePath(QStringLiteral("HSPruef.DBF"))));
    {
        dbf::DBSERVER work(hsPruefPath(machineFolder()));
        ASSERT_TRUE(work.USED());
        EXPECT_EQ(work.DBSTRUCT(), hsPruefStructure());
        // The expressions are lowered before the compare, so the test fixes the fields and their
        // order but not the case in which they are stored.
        EXPECT_EQ(work.ORDERINFO(dbf::DBOI_EXPRESSION, QStringLiteral("Bestand1")).toString().toLower(),
                  QStringLiteral("geschlecht+zuname_s+vorname_s"));
        EXPECT_EQ(work.ORDERINFO(dbf::DBOI_EXPRESSION, QStringLiteral("Bestand2")).toString().toLower(),
                  QStringLiteral("zuname_s+vorname_s"));
    }
    // A default Selection takes all candidates. Without this fill the second creation would meet
    // an empty file, and the zero counts after it would prove nothing.
    ASSERT_TRUE(FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), {})).ok);
    ASSERT_TRUE(QFile::exists(QDir(machineFolder()).filePath(QStringLiteral("HSPruef.cdx"))));
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    dbf::DBSERVER work(hsPruefPath(machineFolder()));
    EXPECT_EQ(work.RECCOUNT(), 0u);
    // RECCOUNT speaks for the table only. Going to the top of a tag shows that the index was
    // emptied as well, as old keys would still lead somewhere. On an empty file GOTOP returns true
    // and stands at EOF.
    ASSERT_TRUE(work.SETORDER(QStringLiteral("Bestand1")));
    EXPECT_TRUE(work.GOTOP());
    EXPECT_TRUE(work.ISEOF());
}

TEST_F(CertificateFolderTest, FillMapsEveryFieldOfTheCandidate)
{
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    const FillResult r = FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), ofClass("9a")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.records, 3);
    // The class teacher goes two ways, back to the caller in the result and into section TEMP of
    // the data folder's INI file; both must agree.
    EXPECT_EQ(r.klassenlehrer.trimmed(), QStringLiteral("Frau Kern"));
    EXPECT_EQ(iniValue(dataFolder(), "TEMP", "Klassenlehrer").trimmed(), QStringLiteral("Frau Kern"));
    EXPECT_TRUE(mUi.messages.isEmpty());

    dbf::DBSERVER work(hsPruefPath(machineFolder()));
    ASSERT_TRUE(work.GOTO(1));
    // Fields of fixed width are expected with their padding, for example "Zander" filled up to 50
    // characters and "gut" to 20. AG, BEM and PRK come back at their own length, and PRK keeps its
    // line break. A subject without a mark, such as ETH here, holds the word "---" and not blanks.
    const struct {
        const char *field;
        QVariant value;
    } rows[] = {
        {"ZUNAME_S", QString(QStringLiteral("Zander")).leftJustified(50)},
        {"VORNAME_S", QString(QStringLiteral("Paul")).leftJustified(100)},
        {"GESCHLECHT", "m"},
        {"GEB_DATUM", QDate(2010, 3, 4)},
        {"GEBURTSORT", QString(QStringLiteral("Ulm")).leftJustified(100)},
        {"RELUNTER", QString(QStringLiteral("ev")).leftJustified(20)},
        {"SCHNITT", 2.4},
        {"REL", QString(QStringLiteral("gut")).leftJustified(20)},
        {"ETH", QString(QStringLiteral("---")).leftJustified(20)},
        {"D", QString(QStringLiteral("gut")).leftJustified(20)},
        {"1FS", QString(QStringLiteral("befriedigend")).leftJustified(20)},
        {"M", QString(QStringLiteral("sehr gut")).leftJustified(20)},
        {"G", QString(QStringLiteral("befriedigend")).leftJustified(20)},
        {"I", QString(QStringLiteral("sehr gut")).leftJustified(20)},
        {"WPF", QString(QStringLiteral("ausreichend")).leftJustified(20)},
        {"2FS", QString(QStringLiteral("---")).leftJustified(20)},
        {"AG", "---"},
        {"BEM", "Hat sich engagiert."},
        {"PRK", "Profiltext\r\nzweite Zeile"},
        {"SPRACHE1", QString(QStringLiteral("A2")).leftJustified(21)},
        {"SPRACHE2", QString(QStringLiteral("B1")).leftJustified(21)},
        {"SCHNITT_HS", 2.3},
        {"NIVEAU", "G"},
        {"WAHLPF", QString(QStringLiteral("Technik")).leftJustified(80)},
        {"PROFIL", QString(QStringLiteral("Technik Profil")).leftJustified(80)},
        {"PROFFACH", QString(30, QLatin1Char(' '))},
        {"MIT_INF", true},
        {"BARCODE", QString(8, QLatin1Char(' '))},
        {"1FS_NIVEAU", " "},
        {"2FS_NIVEAU", " "},
        {"LTOP", QString(20, QLatin1Char(' '))},
        {"Z_DATUM", QVariant()},
        {"LOB", QVariant()},
        {"TPA", ""},
    };
    for (const auto &row : rows) {
        const QVariant got = work.FIELDGET(QString::fromLatin1(row.field));
        // A value such as 2.4 has no exact binary form, so averages are compared with the small
        // tolerance of EXPECT_DOUBLE_EQ instead of through QVariant equality.
        if (row.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), row.value.toDouble()) << row.field;
        else if (!row.value.isValid())
            EXPECT_TRUE(!got.isValid() || !got.toBool()) << row.field;
        else
            EXPECT_EQ(got, row.value) << row.field;
    }
    // The second record of the class: a real activity text, no remarks.
    ASSERT_TRUE(work.GOTO(2));
    EXPECT_EQ(work.FIELDGET(QStringLiteral("AG")).toString(), QStringLiteral("Schulchor"));
    // Empty remarks turn into "---", but an empty PRK stays empty: the two fields follow different
    // rules.
    EXPECT_EQ(work.FIELDGET(QStringLiteral("BEM")).toString(), QStringLiteral("---"));
    EXPECT_EQ(work.FIELDGET(QStringLiteral("PRK")).toString(), QString());
}

// A candidate with neither religion nor ethics ("kE") has no mark word of
// either on the certificate, not even "---"; every other candidate keeps
// both words as the candidates file holds them.
TEST_F(CertificateFolderTest, NoReligionOrEthicsWordsForACandidateWithNeither)
{
    // Of these four ids 9806 alone empties both words; the others, 0 among them, have to leave the
    // words as they are.
    const struct {
        double reluntId;
        const char *rel, *eth;
    } cases[] = {{9806, "", ""}, {9685, "gut", "befriedigend"}, {1, "gut", "befriedigend"}, {0, "gut", "befriedigend"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reluntId);
        std::vector<Record> candidates = select(dataFolder(), ofClass("9a"));
        ASSERT_FALSE(candidates.empty());
        Record one = candidates.front();
        // Both words are set to a mark in every round, so a blank in the work file can come from
        // nothing but the rule on RELUNT_ID.
        one.insert(QStringLiteral("RELUNT_ID"), c.reluntId);
        one.insert(QStringLiteral("XRELIGION"), QStringLiteral("gut"));
        one.insert(QStringLiteral("XETHIK"), QStringLiteral("befriedigend"));
        ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
        ASSERT_TRUE(FILLZEUGNISDBF(machineFolder(), dataFolder(), {one}).ok);
        dbf::DBSERVER work(hsPruefPath(machineFolder()));
        ASSERT_TRUE(work.GOTO(1));
        EXPECT_EQ(work.FIELDGET(QStringLiteral("REL")).toString().trimmed(), QString::fromUtf8(c.rel));
        EXPECT_EQ(work.FIELDGET(QStringLiteral("ETH")).toString().trimmed(), QString::fromUtf8(c.eth));
    }
}

TEST_F(CertificateFolderTest, AllFirstNamesRuleAndItsMessage)
{
    // The number of messages is not the number of missing lists: a fill shows one message that
    // carries the count, so the last case has three missing and still one message.
    const struct {
        const char *setting;
        const char *klasse;
        int messages;
        int missing;
    } cases[] = {
        {"", "9a", 0, 0},
        {"AlleVornamen=0\r\n", "9a", 0, 0},
        {"AlleVornamen=1\r\n", "9a", 1, 1},   // Özdemir lacks the list
        {"AlleVornamen=1\r\n", "9'b", 1, 1},
        {"AlleVornamen=1\r\n", "", 1, 3},     // Özdemir, the namesake in 9, O'Neil
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " class " + c.klasse);
        writeIni(QString::fromLatin1(c.setting));
        // mUi lives through all rounds of the loop; without this the messages of earlier rounds
        // would be counted again.
        mUi.messages.clear();
        ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
        const FillResult r = FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), ofClass(c.klasse)));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.missingFirstNames, c.missing);
        ASSERT_EQ(mUi.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("information"));
            EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
            EXPECT_EQ(mUi.messages[0].text, missingFirstNamesText(c.missing));
        }
        const bool all = QString::fromLatin1(c.setting).contains(QLatin1String("=1"));
        dbf::DBSERVER work(hsPruefPath(machineFolder()));
        for (work.GOTOP(); !work.ISEOF(); work.SKIP(1)) {
            const QString surname = work.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
            const QString first = work.FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed();
            if (surname == QLatin1String("Abel")) {
                EXPECT_EQ(first, all ? QString(100, QLatin1Char('B')) : QStringLiteral("Ben"));
            }
            // Two candidates are called Zander. The average picks the one meant here: Paul has a
            // SCHNITT_HS of 2.3, below the limit of 3.
            if (surname == QLatin1String("Zander") && work.FIELDGET(QStringLiteral("SCHNITT_HS")).toDouble() < 3) {
                EXPECT_EQ(first, all ? QStringLiteral("Paul Friedrich") : QStringLiteral("Paul"));
            }
            if (surname == QLatin1String("Özdemir")) {
                EXPECT_EQ(first, QStringLiteral("Aylin"));
            }
        }
    }
}

TEST(CertificateWorkFileMessage, SingularAndPluralAsWritten)
{
    // Head and tail are the same for every count. One missing entry has a wording of its own
    // without a figure, while 3 gives "In 3 Fällen".
    const QString head = QStringLiteral(
        "Im Setup wurde angegeben, dass ALLE Vornamen des Schülers auf dem Zeugnis ausgegeben werden sollen.\r\n\r\n");
    const QString tail = QStringLiteral(
        "(Siehe Menü Daten - Stammdaten - Bearbeiten)\r\n\r\nDeshalb wird der Eintrag für den Vornamen verwendet.");
    EXPECT_EQ(missingFirstNamesText(1),
              head + QStringLiteral("Bei einem Schüler existiert im Feld für alle Vornamen kein Eintrag. \r\n") + tail);
    EXPECT_EQ(missingFirstNamesText(3),
              head + QStringLiteral("In 3 Fällen existiert im Feld für alle Vornamen kein Eintrag. \r\n") + tail);
}

TEST_F(CertificateFolderTest, EmptySelectionLeavesAnEmptyFileAndTheTeacherAsItWas)
{
    writeIni(QStringLiteral("[TEMP]\r\nKlassenlehrer=Herr Vorher\r\n"));
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    // Nobody is in 8z. An empty selection is a success with zero records, and with no candidate to
    // take a teacher from, the name already in the INI file must survive.
    const FillResult r = FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), ofClass("8z")));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, 0);
    EXPECT_EQ(iniValue(dataFolder(), "TEMP", "Klassenlehrer"), QStringLiteral("Herr Vorher"));
    dbf::DBSERVER work(hsPruefPath(machineFolder()));
    EXPECT_EQ(work.RECCOUNT(), 0u);
}

TEST_F(CertificateFolderTest, Bestand1GroupsBySexLetterAndBestand2BySurname)
{
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    ASSERT_TRUE(FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), {})).ok);
    dbf::DBSERVER work(hsPruefPath(machineFolder()));
    // Each call sets its tag and starts again from the top, so a walk does not depend on where the
    // one before left the record pointer.
    auto walk = [&](const char *tag) {
        QStringList out;
        EXPECT_TRUE(work.SETORDER(QString::fromLatin1(tag)));
        for (work.GOTOP(); !work.ISEOF(); work.SKIP(1))
            out << work.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
        return out;
    };
    // Bestand1 sorts by GESCHLECHT before the surname, which is why O'Neil stands ahead of Abel;
    // by surname alone Abel comes first, as Bestand2 shows.
    EXPECT_EQ(walk("Bestand1"), (QStringList{"O'Neil", "Abel", "Zander", "Zander", "Özdemir"}));
    EXPECT_EQ(walk("Bestand2").first(), QStringLiteral("Abel"));
    EXPECT_EQ(walk("Bestand2").size(), 5);
}

TEST_F(CertificateFolderTest, AnIndependentReaderSeesTheFieldsAndValues)
{
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    ASSERT_TRUE(FILLZEUGNISDBF(machineFolder(), dataFolder(), select(dataFolder(), ofClass("9a"))).ok);
    // No DBSERVER is open in this test, so the tool reads just what the fill left on disk. The
    // arguments go as a list and not through a shell, so blanks in the folder path need no
    // quoting.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QV_SOURCE_DIR "/tests/platform/dbf/pydbf_tool.py"), QStringLiteral("dump"),
              hsPruefPath(machineFolder())});
    // waitForFinished returns false after two minutes and also when the program could not be
    // started, so the exit code is looked at only after a finished run.
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonArray fields = dump.value(QStringLiteral("fields")).toArray();
    const QStringList expected = fixtureLines("HSPruef.layout");
    ASSERT_EQ(fields.size(), expected.size());
    for (int i = 0; i < fields.size(); ++i) {
        // The tool gives a field as an array of name, type, width and decimals. Put into the same
        // line format, it is held to the same fixture as the structure in the code.
        const QJsonArray f = fields[i].toArray();
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                      .arg(f[0].toString(), f[1].toString())
                      .arg(f[2].toInt())
                      .arg(f[3].toInt()),
                  expected[i].trimmed());
    }
    const QJsonArray records = dump.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 3);
    // Unlike FIELDGET, the tool hands out texts without their trailing blanks, and the date
    // arrives as ISO text.
    const QJsonObject first = records[0].toObject().value(QStringLiteral("values")).toObject();
    EXPECT_EQ(first.value(QStringLiteral("ZUNAME_S")).toString(), QStringLiteral("Zander"));
    EXPECT_EQ(first.value(QStringLiteral("1FS")).toString(), QStringLiteral("befriedigend"));
    EXPECT_EQ(first.value(QStringLiteral("2FS")).toString(), QStringLiteral("---"));
    EXPECT_EQ(first.value(QStringLiteral("D")).toString(), QStringLiteral("gut"));
    EXPECT_EQ(first.value(QStringLiteral("I")).toString(), QStringLiteral("sehr gut"));
    EXPECT_EQ(first.value(QStringLiteral("AG")).toString(), QStringLiteral("---"));
    EXPECT_EQ(first.value(QStringLiteral("PRK")).toString(), QStringLiteral("Profiltext\r\nzweite Zeile"));
    EXPECT_EQ(first.value(QStringLiteral("GEB_DATUM")).toString(), QStringLiteral("2010-03-04"));
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("SCHNITT_HS")).toDouble(), 2.3);
    EXPECT_EQ(first.value(QStringLiteral("NIVEAU")).toString(), QStringLiteral("G"));
    EXPECT_EQ(first.value(QStringLiteral("MIT_INF")).toBool(), true);
}

TEST_F(CertificateFolderTest, ClassListHasEachClassOnceInClassOrder)
{
    // Records out of class order: 9a, 9a, 9, 9a, 9'b.
    const QStringList list = GETEXISTKLASSEN2(dataFolder());
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], QStringLiteral("aktueller Schüler"));
    QStringList trimmed;
    for (int i = 1; i < list.size(); ++i) {
        EXPECT_EQ(list[i].size(), 14) << "kept as stored";
        trimmed << list[i].trimmed();
    }
    // The order agrees with the character codes of the padded names: after the 9 comes a blank
    // (0x20) in "9", an apostrophe (0x27) in "9'b" and a letter (0x61) in "9a".
    EXPECT_EQ(trimmed, (QStringList{"9", "9'b", "9a"}));
}

TEST_F(CertificateFolderTest, CourseOfEducationAndLevel)
{
    // The unknown class 77 gives zero for both values. The last case repeats class 1 without the
    // class table and expects the same answer.
    const struct {
        bool classTable;
        int idKlasse;
        int id;
        int level;
    } cases[] = {{true, 1, 592, 9}, {true, 2, 9291, 9}, {true, 3, 594, 10}, {true, 77, 0, 0}, {false, 1, 592, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.idKlasse);
        // The removal is not undone within the loop, so a case without the class table has to
        // stand after those that need it.
        if (!c.classTable)
            QFile::remove(QDir(dataFolder()).filePath(QStringLiteral("Klassen.dbf")));
        const Bildungsgang b = GETBILDUNGSGANG(dataFolder(), c.idKlasse);
        EXPECT_EQ(b.id, c.id);
        EXPECT_EQ(b.level, c.level);
        // The level also goes into the INI file, for an unknown class as "0". The last case
        // expects "9" after that "0", so a later call has to overwrite the stored value.
        EXPECT_EQ(iniValue(dataFolder(), "TEMP", "Klassenstufe"), QString::number(c.level));
    }
}
