/*
 * Checks the storage rules of the exam plan on real table files: schemas, numbering, deleting with
 * its questions, reading order, and teachers booked twice in one slot. The tests on tables share a
 * fixture that gives each of them a fresh, empty data folder. They fill it with the helpers, call
 * the function under test and read the tables back. Answers to questions have to be queued before
 * the call, and the recorded messages then show what the user was asked or told.
 */
#include "examplan/planstore.h"

#include "examplan/commissionrules.h"
#include "planfixtures.h"
#include "unprivileged.h"

using namespace examplan;

// ---- the plan tables' schemas ---------------------------------------------------

TEST(PlanSchemas, FilesOrdersPicturesAndHelpIds)
{
    const QList<const data::TableSchema *> plan = data::examPlanSchemas();
    QStringList files;
    // Three names of a schema in one string, so a single comparison covers the names and the order
    // of the tables.
    for (const data::TableSchema *s : plan)
        files << s->openedName + u'/' + s->defaultName + u'/' + s->label;
    EXPECT_EQ(files, QStringList({"PruefTage.dbf/PruefTage.DBF/dbPruefTage_VO",
                                  "PruefKommission.dbf/PruefKommission.DBF/dbPruefKommission_VO",
                                  "PruefKommLehrer.dbf/PruefKommLehrer.DBF/dbPruefKommLehrer_vo",
                                  "PruefSchueler.dbf/PruefSchueler.DBF/dbPruefSchueler_vo",
                                  "PruefTmpSchueler.dbf/PruefTmpSchueler.DBF/PruefTmpSchueler",
                                  "PruefPlan.dbf/PruefPlan.DBF/dbPruefPlan_vo"}));
    auto defaultTag = [](const data::TableSchema &s) {
        // The default order counts from 1 and the tag list from 0. Reading with value() turns a
        // wrong order into an empty name, which fails the comparison instead of crashing.
        return s.indexFiles.value(0).tags.value(s.defaultOrder - 1).name;
    };
    EXPECT_EQ(defaultTag(data::pruefTageSchema()), "DATUM");
    EXPECT_EQ(defaultTag(data::pruefKommissionSchema()), "PRKOM");
    EXPECT_EQ(defaultTag(data::pruefKommLehrerSchema()), "PRKOM");
    EXPECT_EQ(defaultTag(data::pruefSchuelerSchema()), "PRFPLID");
    EXPECT_EQ(defaultTag(data::pruefTmpSchuelerSchema()), "BARCODE");
    EXPECT_EQ(defaultTag(data::pruefPlanSchema()), "DATUM");

    const data::TableSchema &days = data::pruefTageSchema();
    EXPECT_EQ(days.fields[data::fieldIndex(days, "START_ZEIT")].picture, "99:99");
    EXPECT_EQ(days.fields[data::fieldIndex(days, "PAUSE3")].picture, "99:99-99:99");
    EXPECT_EQ(days.fields[data::fieldIndex(days, "START_ZEIT")].caption, "Start Zeit");
    EXPECT_EQ(days.fields[data::fieldIndex(days, "START_ZEIT")].helpId, "dbPruefTage_VO_START_ZEIT");
    const data::TableSchema &members = data::pruefKommLehrerSchema();
    // The help id keeps its own mixed case: the column is FUNKTNR, the id ends in FunktNr.
    // Deriving it from the column name would not give this text.
    EXPECT_EQ(members.fields[data::fieldIndex(members, "FUNKTNR")].helpId, "dbPruefKommLehrer_vo_FunktNr");
    const data::TableSchema &rows = data::pruefSchuelerSchema();
    EXPECT_EQ(rows.fields[data::fieldIndex(rows, "PRKOMM")].helpId, "dbPruefSchueler_vo_PrKomm");
    EXPECT_EQ(rows.fields[data::fieldIndex(rows, "SLOT")].helpId, "dbPruefSchueler_vo_Slot");
    EXPECT_EQ(rows.fields[data::fieldIndex(rows, "FACH")].helpId, "dbPruefSchueler_vo_Fach");
    EXPECT_EQ(rows.fields[data::fieldIndex(rows, "SLOT")].spec.width, 2);
    const data::TableSchema &work = data::pruefTmpSchuelerSchema();
    EXPECT_EQ(work.fields[data::fieldIndex(work, "D_PRFPLID")].caption, "D Prfplid");
    EXPECT_EQ(work.indexFiles.value(0).tags.last().key, "KLASSE + ZUNAME + VORNAME");
}

class PlanStore : public plantest::PlanFolder {};

TEST_F(PlanStore, TheWorkTableOpensExclusivelyWhenAskedTo)
{
    // The argument false asks for exclusive use; without an argument the table is opened shared,
    // as the ones below are.
    data::DBPRUEFTMPSCHUELER exclusive(false);
    ASSERT_TRUE(exclusive.USED());
    data::DBPRUEFTMPSCHUELER second;
    EXPECT_FALSE(second.USED());
    // Only closing the exclusive one lets others in; after that two shared ones are open side by
    // side.
    exclusive.CLOSE();
    data::DBPRUEFTMPSCHUELER shared;
    EXPECT_TRUE(shared.USED());
    data::DBPRUEFTMPSCHUELER another;
    EXPECT_TRUE(another.USED());
}

// ---- commissions ------------------------------------------------------------------

TEST_F(PlanStore, CommissionNumbersFollowTheHighest)
{
    EXPECT_EQ(createCommission(), 1);
    EXPECT_EQ(createCommission(), 2);
    EXPECT_EQ(createCommission(), 3);
    // Number 3 was the highest, so it is given out again: the next is always the highest existing
    // one plus 1. Deleting 2 while 3 exists leaves a gap, and the next number is 4.
    EXPECT_TRUE(deleteCommission(3));
    EXPECT_EQ(createCommission(), 3);
    EXPECT_TRUE(deleteCommission(2));
    EXPECT_EQ(createCommission(), 4);
    QStringList numbers;
    for (const Commission &c : readCommissions())
        numbers << QString::number(c.number) + u'/' + QString::number(c.subject) + u'/' + c.days.trimmed();
    // A new commission starts with subject 0 and no days, hence "1/0/".
    EXPECT_EQ(numbers, QStringList({"1/0/", "3/0/", "4/0/"}));
    EXPECT_TRUE(mUi.messages.isEmpty()) << "nothing planned: no question";
}

TEST_F(PlanStore, DeletingACommissionWithExamsAsksAndTakesExamsAndMembers)
{
    // The numbers 1 and 10 are chosen because one is the start of the other. Deleting commission 1
    // must compare the whole last part of the key, or the exam 20260615_1_2_10 would go with it.
    addCommission(1, 1, "D1", "20260615;");
    addCommission(10, 2, "M10", "20260615;");
    // The same teacher sits in both commissions, so members have to be removed by commission and
    // not by barcode.
    addMember(1, "T1", "Lehrer, Eins");
    addMember(10, "T1", "Lehrer, Eins");
    addPlanRow("20260615_1_1_1", "0000001", "Anna", "A");
    addPlanRow("20260615_2_2_1", "0000002", "Ben", "B");
    addPlanRow("20260615_1_2_10", "0000003", "Cem", "C");

    // No leaves everything in place: the three exams are still there and exactly one question was
    // asked.
    mUi.answers << UserInterface::Answer::No;
    EXPECT_FALSE(deleteCommission(1));
    EXPECT_EQ(planRows().size(), 3);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, kMsgDeleteCommission);

    mUi.answers << UserInterface::Answer::Yes;
    EXPECT_TRUE(deleteCommission(1));
    EXPECT_EQ(planRows(), QStringList({"20260615_1_2_10 0000003"}));
    ASSERT_EQ(readMembers().size(), 1);
    EXPECT_EQ(readMembers()[0].commission, 10);
    ASSERT_EQ(readCommissions().size(), 1);
    EXPECT_EQ(readCommissions()[0].number, 10);
}

TEST_F(PlanStore, NoCommissionMeansNothingToDeleteOrJoin)
{
    // Number 0 stands for no commission chosen; both calls are refused.
    EXPECT_FALSE(deleteCommission(0));
    EXPECT_FALSE(appendMember(0, {"T1", "Müller", "Anna"}));
    addCommission(1, 1, "D1", "");
    // Here the commission exists but the teacher is empty, which is refused as well.
    EXPECT_FALSE(appendMember(1, {"", "", ""}));
    EXPECT_TRUE(readMembers().isEmpty());
    // One message for each of the three refused calls, so none of them fails silently.
    EXPECT_EQ(mUi.messages.size(), 3);
}

TEST_F(PlanStore, MembersAreAppendedWithTheirNameAndNoRole)
{
    addCommission(1, 1, "D1", "");
    // Blanks around both names are removed before they are joined, which gives "Müller, Anna".
    EXPECT_TRUE(appendMember(1, {"T1", "  Müller ", " Anna "}));
    EXPECT_TRUE(appendMember(1, {"T1", "Müller", "Anna"}));
    const QList<Member> members = readMembers();
    ASSERT_EQ(members.size(), 2) << "the same teacher twice is two rows";
    EXPECT_EQ(members[0].name, "Müller, Anna");
    EXPECT_EQ(members[0].barcode.trimmed(), "T1");
    EXPECT_EQ(members[0].role, QString());
    EXPECT_EQ(members[0].roleNumber, 0);
}

// One click on a subject: what the commission has now, what was clicked, and what it must have
// afterwards. The message is written as kind, colon, text; an empty one means that nothing may be
// shown.
struct SubjectCase {
    int current;
    int clicked;
    bool planned;
    const char *answer;  // "", "yes", "no"
    int expected;
    const char *message;
};

TEST_F(PlanStore, SubjectChangesAsked)
{
    addCommission(1, 1, "D1", "");
    addCommission(2, 2, "M2", "");
    addPlanRow("20260615_1_2_2", "0000001", "Anna", "A");
    // From subject 0 a choice is taken without asking, and clicking the current subject does
    // nothing. A real change asks first and follows the answer. With an exam already planned the
    // change is refused with a notice and the old subject stays.
    const SubjectCase cases[] = {
        {0, 1, false, "", 1, ""},
        {0, 2, false, "", 2, ""},
        {1, 1, false, "", 1, ""},
        {1, 2, false, "yes", 2, "question:Das Fach der Prüfungskommission auf 'Mathe' ändern?"},
        {1, 2, false, "no", 1, "question:Das Fach der Prüfungskommission auf 'Mathe' ändern?"},
        {2, 1, true, "", 2, "information:Dieser Prüfungskommission wurde schon Prüflinge zugeordnet, das Fach kann nicht geändert werden."},
    };
    for (const SubjectCase &c : cases) {
        // A new one for each case, so that answers and messages of the case before cannot leak in.
        RecordingUserInterface ui;
        if (QByteArray(c.answer) == "yes")
            ui.answers << UserInterface::Answer::Yes;
        if (QByteArray(c.answer) == "no")
            ui.answers << UserInterface::Answer::No;
        // Commission 2 has the one planned exam, commission 1 has none; the planned flag picks
        // between them.
        EXPECT_EQ(changeSubject(c.planned ? 2 : 1, c.current, c.clicked), c.expected) << c.current << c.clicked;
        QString shown;
        for (const auto &m : ui.messages)
            shown += m.kind + u':' + m.text;
        EXPECT_EQ(shown, QString::fromUtf8(c.message));
    }
}

TEST_F(PlanStore, RemovingADayAsksAndTakesItsExamsButNotTheCommissionsDays)
{
    const quint32 first = addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 15)));
    const quint32 second = addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 16)));
    addCommission(1, 1, "D1", "20260615;20260616;");
    addPlanRow("20260615_1_1_1", "0000001", "Anna", "A");
    addPlanRow("20260616_1_1_1", "0000002", "Ben", "B");

    mUi.answers << UserInterface::Answer::No;
    EXPECT_FALSE(removeDay(first));
    EXPECT_EQ(readDays().size(), 2);
    mUi.answers << UserInterface::Answer::Yes;
    EXPECT_TRUE(removeDay(first));
    ASSERT_EQ(mUi.messages.size(), 2);
    // Messages are not cleared between the two calls, so index 1 is the question of the second
    // one. Since exams are planned on that day, the text warns about them.
    EXPECT_EQ(mUi.messages[1].text, "Für den 15.06.2026 sind schon Schüler zur Prüfung eingeplant.\r\nTrotzdem löschen?");
    EXPECT_EQ(planRows(), QStringList({"20260616_1_1_1 0000002"}));
    // The commission still lists the removed day; only the day and its exams go.
    EXPECT_EQ(readCommissions()[0].days.trimmed(), "20260615;20260616;");

    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 17)));
    mUi.messages.clear();
    mUi.answers << UserInterface::Answer::Yes;
    // The third day was appended right behind the second, so its record number is one higher.
    // Removing the first day does not shift the numbers. As this day has no exams, the plain
    // question is asked.
    EXPECT_TRUE(removeDay(second + 1));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, "17.06.2026 als Prüfungstag entfernen?");
    ASSERT_EQ(readDays().size(), 1);
    EXPECT_EQ(readDays()[0].date, QDate(2026, 6, 16));
}

// On a share that became read-only, removing a day is refused and said,
// never passed over as if there were nothing to remove.
TEST_F(PlanStore, RemovingADayFromAReadOnlyShareIsSaid)
{
    const quint32 day = addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 15)));
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther;
    // File permissions do not stop a privileged user, so the removal has to run without such
    // rights for the write to be refused at all.
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({mDir.path(), mMachine.path()}, [&] {
        for (const QString &name : QDir(mDir.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::setPermissions(mDir.filePath(name), readOnly));
        mUi.answers << UserInterface::Answer::Yes;
        const PlanOutcome outcome = removeDay(day);
        EXPECT_FALSE(outcome.done);
        // A failed ASSERT leaves only this lambda; the checks after the call still run.
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_TRUE(planFailureText(*outcome.failure).contains(QStringLiteral("PruefTage")))
            << planFailureText(*outcome.failure).toStdString();
        EXPECT_TRUE(planFailureText(*outcome.failure).contains(QStringLiteral("Berechtigung")))
            << planFailureText(*outcome.failure).toStdString();
    });
    // Where the rights cannot be dropped the case cannot be produced, so the test is skipped
    // instead of passing unproven.
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(readDays().size(), 1);
}

TEST_F(PlanStore, DaysComeInDateOrder)
{
    // Entered as 17, 15, 16, so neither the order of entry nor its reverse would pass.
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 17)));
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 15)));
    addDay(plantest::day("08:00", 20, 6, {}, {}, {}, QDate(2026, 6, 16)));
    QList<QDate> dates;
    for (const ExamDay &d : readDays())
        dates << d.date;
    EXPECT_EQ(dates, QList<QDate>({QDate(2026, 6, 15), QDate(2026, 6, 16), QDate(2026, 6, 17)}));
}

// Goes through the four states in turn: both missing, only teachers missing, nothing missing, only
// candidates missing. An empty text means that the plan can be opened.
TEST_F(PlanStore, TheMenuCommandNamesWhatIsMissing)
{
    EXPECT_EQ(missingDataMessage(), "Es sind noch keine Schüler- und Lehrerdaten vorhanden!\r\nBitte zuerst einlesen! "
                                    "\r\nMenü Daten -> Stammdaten");
    addCandidate("0000001", "9a", "Anna", "A", true, false);
    EXPECT_EQ(missingDataMessage(), "Es sind noch keine Lehrerdaten vorhanden!\r\nBitte zuerst einlesen! "
                                    "\r\nMenü Daten -> Stammdaten");
    addTeacher("T1", "Müller", "Anna");
    EXPECT_EQ(missingDataMessage(), QString());
    {
        // The inner block closes the table before the next check. A deleted record must count as
        // missing although the file still exists.
        data::DBQVPW_HS candidates;
        candidates.GOTOP();
        EXPECT_TRUE(candidates.DELETE());
    }
    EXPECT_EQ(missingDataMessage(), "Es sind noch keine Schülerdaten vorhanden!\r\nBitte zuerst einlesen! "
                                    "\r\nMenü Daten -> Stammdaten");
}

// Ö sorts like O, so Özdemir comes after Ozan (a before d) and ahead of Paul; by plain character
// codes it would be last. Equal surnames are ordered by first name, Ada before Eda.
TEST_F(PlanStore, TeachersComeInGermanOrder)
{
    addTeacher("T3", "Paul", "Zora");
    addTeacher("T2", "Özdemir", "Ali");
    addTeacher("T1", "Ozan", "Eda");
    addTeacher("T4", "Ozan", "Ada");
    QStringList names;
    for (const Teacher &t : readTeachers())
        names << t.surname + u' ' + t.firstName;
    EXPECT_EQ(names, QStringList({"Ozan Ada", "Ozan Eda", "Özdemir Ali", "Paul Zora"}));
}

TEST_F(PlanStore, TeacherClashesOfTheCaseFile)
{
    // Each case has four cells: members as commission:barcode separated by commas, the keys of the
    // planned exams, the key to be checked, and whether a clash is expected.
    const auto cases = plantest::readCases(QStringLiteral("teacher_clash.txt"));
    // Stops the test if the file is missing or has lost cases, since the loop would otherwise pass
    // with little or nothing checked.
    ASSERT_GT(cases.size(), 8);
    for (const auto &c : cases) {
        QList<Member> members;
        // "10:T1" becomes commission 10 with barcode T1. An empty cell still yields one entry,
        // with commission 0 and no barcode.
        for (const QString &entry : c.cell(0).split(u',')) {
            Member m;
            m.commission = entry.section(u':', 0, 0).trimmed().toInt();
            m.barcode = entry.section(u':', 1).trimmed();
            members << m;
        }
        QList<PlanRow> rows;
        for (const QString &key : c.cell(1).split(u',')) {
            PlanRow row;
            // Only the key is filled in, so these cases cover a check that works from the key
            // alone.
            row.key = key.trimmed();
            rows << row;
        }
        EXPECT_EQ(teacherClash(c.cell(2), members, rows), c.cell(3) == QLatin1String("true")) << "line " << c.line;
    }
}

// The result is the other way round from teacherClash: true means the cell can be used. Teacher T1
// belongs to commissions 1 and 10, so an exam of one blocks the same slot for the other.
TEST_F(PlanStore, TheClashCheckReadsTheTables)
{
    addMember(1, "T1", "Lehrer, Eins");
    addMember(10, "T1", "Lehrer, Eins");
    EXPECT_TRUE(CHECKPRUEFUNGSKOMMISSION("20260615_3_1_1"));
    addPlanRow("20260615_3_2_10", "0000001", "Anna", "A");
    // Commission 10 now examines in slot 3, so T1 is busy there and commission 1 cannot use that
    // slot. Slot 4 stays free.
    EXPECT_FALSE(CHECKPRUEFUNGSKOMMISSION("20260615_3_1_1"));
    EXPECT_TRUE(CHECKPRUEFUNGSKOMMISSION("20260615_4_1_1"));
    // Its own exam does not block commission 10, as the teacher is in the right place.
    EXPECT_TRUE(CHECKPRUEFUNGSKOMMISSION("20260615_3_1_10"));
    addPlanRow("20260615_3_1_1", "0000002", "Ben", "B");
    EXPECT_FALSE(CHECKPRUEFUNGSKOMMISSION("20260615_3_1_10")) << "once it exists the clash blocks both cells";
    EXPECT_FALSE(CHECKPRUEFUNGSKOMMISSION("20260615_3_1_1"));
}
