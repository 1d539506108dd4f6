/*
 * Runs the class maintenance calls on real DBF and INI files in a temporary folder, and checks
 * both what they leave in the tables and what they tell the user. The table tests write their rows
 * with the fixture's builders, set the user's answers where a question is due, make the call, and
 * read the candidates back through a newly opened table. The recorder is not passed to the calls,
 * yet their questions and messages land in it in order, so the first and the last can be checked.
 * The year cases share the same fixture but need only an INI file.
 */
#include "app/classmaintenance.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace classmaintenance;

namespace {

// A row for QVPW_HS.DBF; the level goes into KL_NR, where 0 stands for a level not yet filled in.
struct Candidate {
    QString klasse;
    int level;
    int id;
};

// A row for Klassen.dbf, where the level goes into STUFE instead of KL_NR.
struct ClassDefinition {
    QString klasse;
    int level;
    int id;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and no
// recorded messages.
class ClassMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }
    QString path(const char *name) const { return QDir(mFolder.path()).filePath(QString::fromLatin1(name)); }

    // A fatal assertion in here leaves only this helper; the calling test goes on.
    void candidates(const QList<Candidate> &rows)
    {
        ASSERT_FALSE(dbf::TableFile::create(path("QVPW_HS.DBF"), {{"KLASSE", 'C', 14, 0}, {"KL_NR", 'N', 2, 0},
                                                                    {"ID_KLASSE", 'N', 8, 0}})
                         .failed());
        dbf::DBSERVER table(path("QVPW_HS.DBF"));
        for (const Candidate &row : rows) {
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("KLASSE", row.klasse);
            table.FIELDPUT("KL_NR", row.level);
            table.FIELDPUT("ID_KLASSE", row.id);
        }
        // Closed before the call under test, because KILLKLASSE refuses to work while the table is
        // open elsewhere.
        table.CLOSE();
    }
    void classes(const QList<ClassDefinition> &rows)
    {
        ASSERT_FALSE(dbf::TableFile::create(path("Klassen.dbf"), {{"KLASSE", 'C', 14, 0}, {"STUFE", 'N', 2, 0},
                                                                   {"ID_KLASSE", 'N', 8, 0}})
                         .failed());
        dbf::DBSERVER table(path("Klassen.dbf"));
        for (const ClassDefinition &row : rows) {
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("KLASSE", row.klasse);
            table.FIELDPUT("STUFE", row.level);
            table.FIELDPUT("ID_KLASSE", row.id);
        }
        table.CLOSE();
    }
    // Trims the class names, so a stored " 9a " and "9a" look the same in the result.
    QList<Candidate> stored()
    {
        QList<Candidate> rows;
        dbf::DBSERVER table(path("QVPW_HS.DBF"));
        // A failed move ends the loop just as the end of the table does, so the list may come out
        // short but the loop cannot hang.
        for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP())
            rows.append({table.FIELDGET("KLASSE").toString().trimmed(), int(table.FIELDGET("KL_NR").toDouble()),
                         int(table.FIELDGET("ID_KLASSE").toDouble())});
        return rows;
    }

    QTemporaryDir mFolder;
    RecordingUserInterface mUi;
};

} // namespace

// Names are compared whole and without outer blanks: "9a " takes "9a" and " 9a " with it, while
// "9a1" and "9" stay although they share its beginning.
TEST_F(ClassMaintenanceTest, DeletingAClassRemovesOnlyItsCandidates)
{
    candidates({{"9a", 9, 1}, {"9a1", 9, 2}, {"9", 9, 3}, {" 9a ", 9, 1}});
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_TRUE(KILLKLASSE(mFolder.path(), QStringLiteral("9a ")));
    const QList<Candidate> rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].klasse, QStringLiteral("9a1"));
    EXPECT_EQ(rows[1].klasse, QStringLiteral("9"));
    // RECCOUNT also counts records that are merely marked as deleted, so 2 instead of 4 shows that
    // they are physically gone.
    dbf::DBSERVER table(path("QVPW_HS.DBF"));
    EXPECT_EQ(table.RECCOUNT(), 2u);  // packed
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klasse 9a wurde gelöscht!"));
}

TEST_F(ClassMaintenanceTest, NoKeepsTheClass)
{
    candidates({{"9a", 9, 1}});
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_FALSE(KILLKLASSE(mFolder.path(), QStringLiteral("9a")));
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Klasse 9a tatsächlich löschen?"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klasse 9a wurde NICHT gelöscht!"));
}

// Covers two refusals: the name "ALLE", which gives an error, and a table that another object
// still holds open.
TEST_F(ClassMaintenanceTest, OpenCandidatesFileAndAlleAreRefused)
{
    candidates({{"9a", 9, 1}});
    EXPECT_FALSE(KILLKLASSE(mFolder.path(), QStringLiteral("ALLE")));
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("error"));
    dbf::DBSERVER open(path("QVPW_HS.DBF"));  // the candidate window has it open
    EXPECT_FALSE(KILLKLASSE(mFolder.path(), QStringLiteral("9a")));
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Im Moment kein Zugriff auf die Datenbank.")));
    open.CLOSE();
    EXPECT_EQ(stored().size(), 1);
}

// Class 9a is defined with id 10 and then 11. The first candidate goes from 10 to 11 and is the
// one correction; the second already has 11 and must not be counted on a detour through 10. 8c has
// no definition and keeps its 5.
TEST_F(ClassMaintenanceTest, ClassIdsAreCorrectedOncePerCandidateLaterDefinitionWins)
{
    classes({{"9a", 9, 10}, {"9a", 9, 11}, {"10b", 10, 20}});
    candidates({{"9a", 9, 10}, {"9a", 9, 11}, {"10b", 10, 20}, {"8c", 8, 5}});
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_EQ(KLASSEN_ID(mFolder.path()), 1);
    EXPECT_EQ(stored()[0].id, 11);
    EXPECT_EQ(stored()[3].id, 5);
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es wurden 1 Klassen-IDs korrigiert."));
    // The answer is set anew for the second run, which finds the ids already right and returns 0.
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_EQ(KLASSEN_ID(mFolder.path()), 0);
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es wurden keine Klassen-IDs korrigiert."));
}

// Only a level of 0 is filled: the first row takes 10 from its class, the second keeps 9 although
// the class says 10, and 7x stays at 0 for want of a definition.
TEST_F(ClassMaintenanceTest, MissingLevelsAreFilledInOthersStay)
{
    classes({{"9a", 10, 1}});
    candidates({{"9a", 0, 1}, {"9a", 9, 1}, {"7x", 0, 1}});
    EXPECT_EQ(CHECKSTUFE(mFolder.path()), 1);
    EXPECT_EQ(stored()[0].level, 10);
    EXPECT_EQ(stored()[1].level, 9);
    EXPECT_EQ(stored()[2].level, 0);
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// The date as it stands in the INI file, the year text CHECKJAHR must return for it, and the
// titles of the expected warnings in order.
struct YearCase {
    const char *date;
    const char *year;
    QStringList titles;
};

class CheckJahr : public ClassMaintenanceTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(CheckJahr, YearAndWarnings)
{
    INIFILE(path("QVPW_HS.INI")).WRITESTRING("Setup", "Zeugnisdatum", QString::fromLatin1(GetParam().date));
    // The second argument is the year the date is measured against; an earlier and a later year
    // both give the warning.
    EXPECT_EQ(classmaintenance::CHECKJAHR(path("QVPW_HS.INI"), QStringLiteral("2026")),
              QString::fromLatin1(GetParam().year));
    QStringList titles;
    for (const auto &m : mUi.messages)
        titles << m.title;
    EXPECT_EQ(titles, GetParam().titles);
}

// "31.02.2026" names the right year but is no real day, so it is treated like an empty date
// instead of yielding 2026.
INSTANTIATE_TEST_SUITE_P(Cases, CheckJahr,
                         ::testing::Values(YearCase{"15.07.2026", "2026", {}},
                                           YearCase{"15.07.2025", "2025", {"Bitte beachten"}},
                                           YearCase{"15.07.2027", "2027", {"Bitte beachten"}},
                                           // no date: the warning that it is missing, then the
                                           // one about the year, which "????" is not
                                           YearCase{"", "????", {"Wichtiger Hinweis", "Bitte beachten"}},
                                           YearCase{"Sommer", "????", {"Wichtiger Hinweis", "Bitte beachten"}},
                                           YearCase{"31.02.2026", "????", {"Wichtiger Hinweis", "Bitte beachten"}}));
