/*
 * Checks how placeholders in a mail text are replaced by a candidate's data, exam dates and marks.
 * Most tests use FakeCandidate, which supplies the data through callbacks and counts how often
 * they are used, so they also show what is read and when. The last test takes the program's way
 * through PERSONALISIEREN with real tables for the candidate, the plan and the exam days.
 */
#include "mail/placeholders.h"

#include "../examplan/planfixtures.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace mail;

namespace {

// A candidate's fields as a map; every field read is counted.
struct FakeCandidate {
    QHash<QString, QVariant> values;
    // Mutable, because the callbacks count their calls although data() is const.
    mutable QStringList reads;
    mutable int planReads = 0;
    QList<PlannedExam> plan;

    // The callbacks hold a pointer to this object, so it has to outlive the PersonalData it
    // returns. A field that was not set gives an invalid QVariant.
    PersonalData data(QDate today = QDate(2026, 6, 15)) const
    {
        PersonalData d;
        d.field = [this](const QString &f) {
            reads << f;
            return values.value(f);
        };
        d.planRows = [this] {
            ++planReads;
            return plan;
        };
        d.slotTime = [](const QDate &day, int slot) {
            // The hour is 7 plus the slot, with two digits: slot 1 gives 08:30 and slot 3 gives
            // 10:30. 20 June plays the day that the plan does not know.
            return day == QDate(2026, 6, 20) ? QStringLiteral("??") : QStringLiteral("%1:30").arg(7 + slot, 2, 10, QLatin1Char('0'));
        };
        d.today = today;
        return d;
    }
};

// The values carry trailing blanks as character fields of a table do, and the expected texts show
// that these are cut.
FakeCandidate anna()
{
    FakeCandidate c;
    c.values = {{"VORNAME_S", "Anna                "}, {"ZUNAME_S", "Adler   "}, {"KLASSE", "9a "},
                {"BARCODE", "0000001 "}, {"GEBURTSTAG", "01.02.2010"}, {"GEBURTSORT", "Ulm  "},
                {"GESCHLECHT", "w"}};
    return c;
}

const QString crlf = QStringLiteral("\r\n");

} // namespace

TEST(MailPlaceholders, PersonalPlaceholdersExactAndEveryOccurrence)
{
    // A placeholder counts only when written exactly so: another case or a blank before the
    // bracket leaves the text as it is.
    const FakeCandidate c = anna();
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"<VORNAME> <VORNAME>", "Anna Anna"},
        {"<NACHNAME>, <VORNAME> (<KLASSE>)", "Adler, Anna (9a)"},
        {"<BARCODE>|<GEBURTSTAG>|<GEBURTSORT>|<GESCHLECHT>", "0000001|01.02.2010|Ulm|w"},
        {"<vorname> <Vorname> <VORNAME >", "<vorname> <Vorname> <VORNAME >"},
        {"ohne Platzhalter", "ohne Platzhalter"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(personalise(QString::fromUtf8(k.text), c.data()), QString::fromUtf8(k.expected)) << k.text;
}

TEST(MailPlaceholders, TextWithoutPlaceholdersReadsNothing)
{
    const FakeCandidate c = anna();
    EXPECT_EQ(personalise(QStringLiteral("Hallo"), c.data()), QStringLiteral("Hallo"));
    // Fields and plan are fetched on demand, so a text without placeholders costs no read at all.
    EXPECT_TRUE(c.reads.isEmpty());
    EXPECT_EQ(c.planReads, 0);
}

TEST(MailPlaceholders, ExamDatesFromTodayOnInPlanOrder)
{
    FakeCandidate c = anna();
    c.plan = {{"0000001", QDate(2026, 6, 14), 1, 1}, // yesterday: left out
              {"0000001", QDate(2026, 6, 15), 1, 2}, // today
              {"0000002", QDate(2026, 6, 16), 2, 1}, // someone else
              {"0000001", QDate(2026, 6, 16), 3, 1},
              {"0000001", QDate(2026, 6, 20), 2, 1}}; // day unknown to the plan
    EXPECT_EQ(personalise(QStringLiteral("<PRÜFUNGEN>|<PRÜFUNGEN>"), c.data()),
              QStringLiteral("Mathe am 15.06.2026 um 08:30 Uhr\r\nDeutsch am 16.06.2026 um 10:30 Uhr\r\n"
                             "Deutsch am 20.06.2026 um ?? Uhr\r\n|"
                             "Mathe am 15.06.2026 um 08:30 Uhr\r\nDeutsch am 16.06.2026 um 10:30 Uhr\r\n"
                             "Deutsch am 20.06.2026 um ?? Uhr\r\n"));
    // The block stands twice in the text, but the plan was read once.
    EXPECT_EQ(c.planReads, 1);

    FakeCandidate none = anna();
    // The one exam lies in the past, so the list is empty and a sentence takes its place.
    none.plan = {{"0000001", QDate(2026, 6, 14), 1, 1}};
    EXPECT_EQ(personalise(QStringLiteral("<PRÜFUNGEN>"), none.data()), QStringLiteral("Es liegen keine Prüfungstermine vor."));

    // An empty barcode matches no plan row, not even rows with an empty one.
    FakeCandidate blank = anna();
    blank.values[QStringLiteral("BARCODE")] = QStringLiteral("        ");
    blank.plan = {{"        ", QDate(2026, 6, 15), 1, 1}};
    EXPECT_EQ(personalise(QStringLiteral("<PRÜFUNGEN>"), blank.data()), QStringLiteral("Es liegen keine Prüfungstermine vor."));
}

TEST(MailPlaceholders, MarkBlocks)
{
    FakeCandidate c = anna();
    // The values cover the kinds that occur: marks as numbers, a flag for an oral exam, and final
    // marks as texts of up to three characters.
    c.values[QStringLiteral("DEUJ")] = 2.0;
    c.values[QStringLiteral("WPF_SPORT")] = 1.5;
    c.values[QStringLiteral("ENGS")] = 3.3;
    c.values[QStringLiteral("PDEU")] = true;
    c.values[QStringLiteral("DEUM")] = 0.0;
    c.values[QStringLiteral("HDEUTSCH")] = QStringLiteral("  2");
    c.values[QStringLiteral("HTE")] = QStringLiteral("---");
    c.values[QStringLiteral("HINF")] = QStringLiteral(" 1 ");
    c.values[QStringLiteral("DEZ_ENGL")] = 2.5;

    const QString year = personalise(QStringLiteral("<JAHRESNOTEN>"), c.data());
    const QStringList yearLines = year.split(crlf);
    ASSERT_EQ(yearLines.size(), 22); // 21 lines and the end after the last CR LF
    // A subject without a value is still listed in the yearly marks, as 0,0. The lines keep a
    // fixed order and do not depend on which values exist.
    EXPECT_EQ(yearLines.at(0), QStringLiteral("0,0   Religionslehre"));
    EXPECT_EQ(yearLines.at(2), QStringLiteral("2,0   Deutsch"));
    EXPECT_EQ(yearLines.at(18), QStringLiteral("0,0   WPF Alltagskultur, Ernährung, Spziales"));
    EXPECT_EQ(yearLines.at(20), QStringLiteral("1,5   WPF Sport"));

    // The written marks leave out subjects without a mark, while in the oral ones the flag PDEU is
    // enough to list Deutsch with 0,0. A final mark keeps its three characters and is followed by
    // three blanks, so "  2" stays aligned with the six blanks of a subject without one.
    struct Case {
        const char *text;
        QString expected;
    } cases[] = {
        {"a<SCHRIFTLICHENOTEN>b", QStringLiteral("a3,3   1. Fremdsprache\r\nb")},
        {"<MÜNDLICHENOTEN>", QStringLiteral("0,0   Deutsch\r\n")},
        {"<KOMMUNIKATIONSPRÜFUNG>", QStringLiteral("2,5   1. Fremdsprache\r\n")},
        {"<ENDNOTEN>", QStringLiteral("  2   Deutsch\r\n"
                                      "      1. Fremdsprache\r\n"
                                      "      Mathematik\r\n"
                                      "\r\n"
                                      "      Geschichte\r\n      Geographie\r\n      Gemeinschaftskunde\r\n"
                                      "      Wirtschaft / Berufs und Studienorientierung\r\n      Physik\r\n"
                                      "      Chemie\r\n      Biologie\r\n      Musik\r\n      Bildende Kunst\r\n"
                                      "      Sport\r\n"
                                      " 1    Wahlfach Informatik\r\n")},
    };
    for (const Case &k : cases)
        EXPECT_EQ(personalise(QString::fromUtf8(k.text), c.data()), k.expected) << k.text;

    // Without marks the blocks differ: the written and the communication block vanish, while the
    // oral one leaves a sentence.
    FakeCandidate bare = anna();
    EXPECT_EQ(personalise(QStringLiteral("x<SCHRIFTLICHENOTEN>y"), bare.data()), QStringLiteral("xy"));
    EXPECT_EQ(personalise(QStringLiteral("<MÜNDLICHENOTEN>"), bare.data()), QStringLiteral("Keine mündliche Prüfungen"));
    EXPECT_EQ(personalise(QStringLiteral("<KOMMUNIKATIONSPRÜFUNG>"), bare.data()), QString());
    // Flag and mark together bring the line back: PMAT lists the subject and MATM gives the 4,0.
    bare.values[QStringLiteral("PMAT")] = true;
    bare.values[QStringLiteral("MATM")] = 4.0;
    EXPECT_EQ(personalise(QStringLiteral("<MÜNDLICHENOTEN>"), bare.data()), QStringLiteral("4,0   Mathematik\r\n"));
}

TEST(MailPlaceholders, SampleTextHasItsTwentyEightLines)
{
    const QStringList lines = sampleMessage().split(crlf);
    // The last of the 28 lines also ends in CR LF, so the split gives one more, empty part.
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines.at(0), QStringLiteral("Prüfling: <NACHNAME>, <VORNAME> (<KLASSE>)"));
    EXPECT_EQ(lines.at(16), QStringLiteral("Schriftiche Noten:"));
    EXPECT_EQ(lines.at(26), QStringLiteral("<KOMMUNIKATIONSPRÜFUNG>"));
    EXPECT_TRUE(lines.at(27).isEmpty());
    // The sample is meant to show the user what can be written, so a new placeholder has to be
    // added to it as well.
    for (const QString &p : placeholderNames())
        EXPECT_TRUE(sampleMessage().contains(p)) << qPrintable(p);
    EXPECT_EQ(sampleSubject(), QStringLiteral("Beispiels-Mail"));
}

// The program's road over real tables: the candidates file, the plan and the
// exam days of a data folder.
class MailPlaceholdersOnTables : public plantest::PlanFolder {};

TEST_F(MailPlaceholdersOnTables, ReadsTheCurrentRecordAndThePlan)
{
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 15)));
    addCandidate("0000001", "9a", "Anna", "Adler", true, false, "w");
    // The key is made from date, slot, subject and commission. Slot 2 of a day that starts at
    // 08:00 with 20 minutes per exam is 08:20.
    addPlanRow(examplan::planKey(QDate(2026, 6, 15), 2, 1, 1), "0000001", "Anna", "Adler");
    // The day before the date passed in below, so this exam must not appear in the text.
    addPlanRow(examplan::planKey(QDate(2026, 6, 14), 1, 2, 1), "0000001", "Anna", "Adler");
    data::DBQVPW_HS table;
    ASSERT_TRUE(table.USED());
    // PERSONALISIEREN takes the candidate from the current record, so the table has to stand on
    // one.
    table.GOTOP();
    const QString text = PERSONALISIEREN(table, QStringLiteral("<VORNAME>: <PRÜFUNGEN>"), QDate(2026, 6, 15));
    EXPECT_EQ(text, QStringLiteral("Anna: Deutsch am 15.06.2026 um 08:20 Uhr\r\n"));
}
