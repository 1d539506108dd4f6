/*
 * Checks the fixed code tables of the data classes: mark words, barcode texts, electives, religion
 * classes, courses, school types and sexes, and the text of a birth date. No table file is opened;
 * the candidates' file is used only through its schema, to prove that the field names in the code
 * tables exist there. Lookups by id return a pointer to the entry, or nullptr for an unknown id.
 */
#include "data/codetables.h"
#include "data/schemaregistry.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkWords, ByFirstCharacterOfTheWholeMark)
{
    // One character decides: "2  " is "gut", while a blank, a 0, a 7 or a letter gives the dashes,
    // as an empty mark does.
    struct Case {
        const char *wholeMark;
        const char *word;
    } cases[] = {
        {"", "---"}, {"   ", "---"}, {"0", "---"}, {"1", "sehr gut"}, {"2  ", "gut"}, {"3", "befriedigend"},
        {"4", "ausreichend"}, {"5", "mangelhaft"}, {"6", "ungenügend"}, {"7", "---"}, {"x", "---"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::markWordFor(c.wholeMark), QString::fromUtf8(c.word)) << c.wholeMark;
    // The longest word fits the 14 characters of the mark-word fields.
    for (const QString &word : data::markWords())
        EXPECT_LE(word.size(), 14);
}

TEST(Barcodes, MakeBarcodePadsToSevenDigits)
{
    EXPECT_EQ(data::makeBarcode(0), QStringLiteral("0000000"));
    EXPECT_EQ(data::makeBarcode(42), QStringLiteral("0000042"));
    EXPECT_EQ(data::makeBarcode(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(data::makeBarcode(9999999), QStringLiteral("9999999"));
    EXPECT_EQ(data::makeBarcode(10000000), std::nullopt);
    EXPECT_EQ(data::makeBarcode(-1), std::nullopt);
    EXPECT_EQ(data::MAKEBARCODES(123), QStringLiteral("0000123"));
    // This variant pads too, but returns a number that is too long in full where makeBarcode gives
    // nothing.
    EXPECT_EQ(data::MAKEBARCODES(12345678), QStringLiteral("12345678"));
}

TEST(Barcodes, NumberOfABarcodeText)
{
    // Leading blanks are skipped and digits read up to the first other character: "0000123A" gives
    // 123, "A123" and "-5" give nothing. Zero is a number of its own, not the lack of one.
    struct Case {
        const char *text;
        std::optional<qint64> number;
    } cases[] = {
        {"0000123", 123}, {"0000123 ", 123}, {"123", 123}, {"  42", 42}, {"0000123A", 123},
        {"12345678", 12345678}, {"", std::nullopt}, {"       ", std::nullopt}, {"A123", std::nullopt},
        {"-5", std::nullopt}, {"0000000", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::barcodeNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(CodeTables, ElectivesAndTheirFields)
{
    ASSERT_NE(data::electiveById(9793), nullptr);
    EXPECT_EQ(data::electiveById(9793)->wholeMark, "HTE");
    EXPECT_EQ(data::electiveById(210001)->finalMark, "AESD");
    EXPECT_EQ(data::electiveById(210002)->yearMark, "WPF_SPORT");
    // An elective may lack a field; the name is then empty, and the field check in the next test
    // passes over it.
    EXPECT_TRUE(data::electiveById(9211)->practicalMark.isEmpty());
    EXPECT_EQ(data::electiveById(0), nullptr);
    EXPECT_EQ(data::electiveById(12345), nullptr);
    EXPECT_TRUE(data::isAesElective(26585));
    EXPECT_TRUE(data::isAesElective(210001));
    EXPECT_FALSE(data::isAesElective(9793));
}

TEST(CodeTables, EveryFieldNamedByACodeTableIsAFieldOfTheCandidatesFile)
{
    const data::TableSchema &schema = data::qvpwHsSchema();
    QStringList names;
    for (const data::Elective &e : data::electives())
        names << e.yearMark << e.practicalMark << e.finalMark << e.wholeMark;
    for (const data::EnglishBackup &b : data::englishBackups())
        names << b.field << b.copy;
    for (const QString &name : names) {
        if (!name.isEmpty()) {
            // fieldIndex is negative for an unknown name, so a misspelt field in a code table
            // shows up here.
            EXPECT_GE(data::fieldIndex(schema, name), 0) << name.toStdString();
        }
    }
    // Each saved copy has the layout of the field it copies.
    for (const data::EnglishBackup &b : data::englishBackups()) {
        // Type, width and decimals have to agree, because a narrower copy could not give the saved
        // value back unchanged.
        dbf::FieldSpec field = schema.fields[data::fieldIndex(schema, b.field)].spec;
        dbf::FieldSpec copy = schema.fields[data::fieldIndex(schema, b.copy)].spec;
        EXPECT_EQ(field.type, copy.type);
        EXPECT_EQ(field.width, copy.width);
        EXPECT_EQ(field.decimals, copy.decimals);
    }
}

TEST(CodeTables, ReligionClasses)
{
    ASSERT_EQ(data::religionClasses().size(), 11);
    EXPECT_EQ(data::religionClasses()[5].id, 9781);
    EXPECT_EQ(data::religionClasses()[5].shortText.left(8), QStringLiteral("Syr.-ort"));
    EXPECT_EQ(data::religionClassById(9806)->shortText, "kE");
    EXPECT_TRUE(data::religionClassById(9685)->importText.isEmpty());
    EXPECT_EQ(data::religionClassById(0), nullptr);
}

TEST(CodeTables, ProfileSubjectsAndCourses)
{
    EXPECT_EQ(data::profileSubjectById(200015)->name, "Informatik-Mathematik-Physik");
    EXPECT_EQ(data::profileSubjectById(1), nullptr);
    EXPECT_EQ(data::certificateRank(592), 1);
    EXPECT_EQ(data::certificateRank(9268), 2);
    EXPECT_EQ(data::certificateRank(594), 3);
    EXPECT_EQ(data::certificateRank(9291), 4);
    // An id without a rank gives 0, which lies outside the ranks 1 to 4.
    EXPECT_EQ(data::certificateRank(0), 0);
}

TEST(CodeTables, SexAndSchoolTypes)
{
    ASSERT_EQ(data::sexCodes().size(), 4);
    EXPECT_EQ(data::sexCodes()[1].letter, "w");
    ASSERT_EQ(data::schoolTypes().size(), 3);
    EXPECT_EQ(data::schoolTypes()[2].code, QString(QChar(data::kSchoolTypeGemeinschaftsschule)));
}

// SEX and GESCHLECHT map one to the other, and nothing else maps.
TEST(CodeTables, SexCodesMapBothWays)
{
    for (const data::SexCode &code : data::sexCodes()) {
        SCOPED_TRACE(code.letter.toStdString());
        // Compares addresses: both lookups have to return the entry of the table itself, not an
        // equal one.
        EXPECT_EQ(data::sexCodeOfNumber(code.sex), &code);
        EXPECT_EQ(data::sexCodeOfLetter(code.letter), &code);
    }
    EXPECT_EQ(data::sexCodeOfNumber(4), nullptr);
    EXPECT_EQ(data::sexCodeOfNumber(-1), nullptr);
    // Letters are matched exactly, so a capital, an outer blank or a second character finds
    // nothing.
    for (const char *letter : {"", "W", " w", "w ", "x", "mw"})
        EXPECT_EQ(data::sexCodeOfLetter(QString::fromLatin1(letter)), nullptr) << letter;
}

// Each import reads the sex its own way: ASV-BW an upper-case M or W at the
// start as written, the CSV import W, M, D or O in any case after blanks.
TEST(CodeTables, EachImportReadsTheSexItsOwnWay)
{
    // The rules part at "m", which is nothing for ASV-BW and 0 for CSV, and at " W", where only
    // CSV skips the blank. CSV also knows D as 2 and O as 3.
    const struct {
        const char *value;
        int asvBw;  // SEX, -1 for no sex
        int csv;
    } cases[] = {
        {"M", 0, 0},         {"W", 1, 1},        {"m", -1, 0},       {"w", -1, 1},
        {"Männlich", 0, 0},  {"Weiblich", 1, 1}, {"weiblich", -1, 1}, {" W", -1, 1},
        {"D", -1, 2},        {"divers", -1, 2},  {"O", -1, 3},       {"o", -1, 3},
        {"x", -1, -1},       {"", -1, -1},       {"   ", -1, -1},
    };
    // Turns a missing entry into -1, a number no code has, so both columns compare as plain
    // integers.
    const auto sexOf = [](const data::SexCode *code) { return code ? code->sex : -1; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(sexOf(data::importedSexCode(data::SexImport::AsvBw, value)), c.asvBw);
        EXPECT_EQ(sexOf(data::importedSexCode(data::SexImport::Csv, value)), c.csv);
    }
    // The school-records program's SEX fills an empty letter for 0 and 1 only.
    for (const data::SexCode &code : data::sexCodes())
        EXPECT_EQ(code.recordsProgramImport, code.sex == 0 || code.sex == 1) << code.sex;
}

TEST(CodeTables, BirthDateTextIsTheDateAsDayMonthYear)
{
    EXPECT_EQ(data::birthDateText(QDate(2011, 12, 31)), QStringLiteral("31.12.2011"));
    EXPECT_EQ(data::birthDateText(QDate(2011, 2, 3)), QStringLiteral("03.02.2011"));
    // An invalid date gives an empty text, not zeros or dots.
    EXPECT_EQ(data::birthDateText(QDate()), QString());
}

} // namespace
