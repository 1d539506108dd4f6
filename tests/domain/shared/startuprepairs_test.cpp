/*
 * Checks repairs that bring the candidates file QVPW_HS.dbf and the class file Klassen.dbf into
 * agreement: filling in school type, level and class id, clearing substitute subjects that are not
 * allowed, and deleting class definitions no longer listed. A test appends records to the empty
 * tables, runs one repair and reads fields back by record number, so the order of the append calls
 * fixes the numbers in the checks. Repairs that write are run a second time and must then leave
 * both files as they are. The last test does the same for the document list, which gets a single
 * placeholder row.
 */
#include "domain/startuprepairs.h"

#include "sharedfixture.h"

using namespace domain;
using sharedtest::SharedFolderTest;
using sharedtest::Values;

namespace {

class StartupRepairs : public SharedFolderTest {
protected:
    void SetUp() override
    {
        SharedFolderTest::SetUp();
        create(data::qvpwHsSchema());
        create(data::klassenSchema());
    }
    QString candidates() const { return dataPath(QStringLiteral("QVPW_HS.dbf")); }
    QString classes() const { return dataPath(QStringLiteral("Klassen.dbf")); }
    // Record numbers start at 1. Text comes back with the blanks that fill the field, which is why
    // many checks trim it.
    QVariant candidate(quint32 recno, const char *field) const { return valueAt(candidates(), recno, QString::fromLatin1(field)); }

    // Runs repair a second time and shows that it wrote nothing.
    template <typename Repair>
    void secondRunChangesNothing(Repair repair)
    {
        // The fingerprints of both files are joined, so a change in either one shows. Messages are
        // counted as well, because a second run must not repeat a notice to the user.
        const QByteArray before = fingerprint(candidates()) + fingerprint(classes());
        const qsizetype messages = mUi.messages.size();
        repair();
        EXPECT_EQ(fingerprint(candidates()) + fingerprint(classes()), before);
        EXPECT_EQ(mUi.messages.size(), messages);
    }
};

TEST_F(StartupRepairs, SchoolTypeAndLevelFromTheClassDefinition)
{
    append(classes(), {{"KLASSE", "9a"}, {"ART", "2"}, {"STUFE", 9}});
    append(classes(), {{"KLASSE", "9b"}, {"ART", "2"}, {"STUFE", 9}});
    append(classes(), {{"KLASSE", "9b"}, {"ART", "3"}, {"STUFE", 10}});  // the last of one name wins
    // This name begins with that of another class: 9a1 must take 7 from its own definition and not
    // 2 from 9a.
    append(classes(), {{"KLASSE", "9a1"}, {"ART", "7"}, {"STUFE", 9}});
    append(candidates(), {{"KLASSE", "9a"}, {"ZUNAME_S", "Ahrens"}});
    append(candidates(), {{"KLASSE", "9a"}, {"SCHULART", "3"}, {"KL_NR", 8}});  // already set: kept
    append(candidates(), {{"KLASSE", "9b"}});
    append(candidates(), {{"KLASSE", "9a2"}});  // no definition: untouched
    append(candidates(), {{"KLASSE", "9"}});    // a prefix is no match
    append(candidates(), {{"KLASSE", "9a1"}});

    ASSERT_TRUE(CHECKMANUELLEEINGABE());
    // Record 1 lacks both values and takes 2 and 9 from class 9a. Record 2 belongs to the same
    // class but keeps its own 3 and 8.
    EXPECT_EQ(candidate(1, "SCHULART").toString(), "2");
    EXPECT_EQ(candidate(1, "KL_NR").toInt(), 9);
    EXPECT_EQ(candidate(2, "SCHULART").toString(), "3");
    EXPECT_EQ(candidate(2, "KL_NR").toInt(), 8);
    EXPECT_EQ(candidate(3, "SCHULART").toString(), "3");
    EXPECT_EQ(candidate(3, "KL_NR").toInt(), 10);
    // An unset SCHULART reads as one blank and not as an empty string, since nothing is trimmed
    // here.
    EXPECT_EQ(candidate(4, "SCHULART").toString(), " ");
    EXPECT_EQ(candidate(5, "SCHULART").toString(), " ");
    EXPECT_EQ(candidate(6, "SCHULART").toString(), "7");
    EXPECT_TRUE(mUi.messages.isEmpty());
    secondRunChangesNothing([] { EXPECT_TRUE(CHECKMANUELLEEINGABE()); });
}

TEST_F(StartupRepairs, SchoolTypeWithoutClassFileDoesNothing)
{
    ASSERT_TRUE(QFile::remove(classes()));
    append(candidates(), {{"KLASSE", "9a"}});
    const QByteArray before = fingerprint(candidates());
    // Without definitions there is nothing to copy, and that counts as success, not as an error.
    EXPECT_TRUE(CHECKMANUELLEEINGABE());
    EXPECT_EQ(fingerprint(candidates()), before);
}

TEST_F(StartupRepairs, SubstituteSubjectsGermanEnglishMathsAreCleared)
{
    append(candidates(), {{"PRUEF_4", "HMathe"}, {"ERSATZFACH", "Mathematik"}});
    append(candidates(), {{"PRUEF_4", "HTE"}, {"ERSATZFACH", "Technik"}});
    append(candidates(), {{"PRUEF_4", "HDeutsch"}, {"ERSATZFACH", "Deutsch"}});
    // Further text behind the subject does not prevent the match, so this entry is cleared too.
    append(candidates(), {{"PRUEF_4", "HEnglischX"}, {"ERSATZFACH", "Englisch"}});
    append(candidates(), {{"PRUEF_4", "hmathe"}, {"ERSATZFACH", "Mathematik"}});  // letter case counts

    // The value is the number of records cleared, here 1, 3 and 4. An empty optional is kept for
    // failure, so 0 means a good run that found nothing.
    const std::optional<int> cleared = CHECKERSATZFACH();
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(*cleared, 3);
    // Both fields are emptied together. PRUEF_4 alone decides: record 5 keeps its entry although
    // ERSATZFACH holds Mathematik.
    for (quint32 recno : {1u, 3u, 4u}) {
        EXPECT_EQ(candidate(recno, "PRUEF_4").toString().trimmed(), "") << recno;
        EXPECT_EQ(candidate(recno, "ERSATZFACH").toString().trimmed(), "") << recno;
    }
    EXPECT_EQ(candidate(2, "PRUEF_4").toString().trimmed(), "HTE");
    EXPECT_EQ(candidate(5, "PRUEF_4").toString().trimmed(), "hmathe");
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.at(0).kind, "information");
    EXPECT_EQ(mUi.messages.at(0).title, "Wichtige Information");
    EXPECT_EQ(mUi.messages.at(0).text,
              QStringLiteral("Das Programm hat festgestellt, dass bei 3 Schülern eines der Fächer D, M oder E als "
                             "Ersatzfach für die Projektarbeit gewählt wurde. Dies ist laut der Auskunft des KM vom "
                             "26.06.2020 nicht möglich.\r\n\r\nDeshalb wurden diese Eintragungen gelöscht. Bitte "
                             "überprüfen Sie die Eingaben des Ersatzfaches."));
    secondRunChangesNothing([] { EXPECT_EQ(CHECKERSATZFACH(), std::optional<int>(0)); });
}

TEST_F(StartupRepairs, ClassIdFromTheDefinitionOfExactlyThatClass)
{
    append(classes(), {{"KLASSE", "9a"}, {"ID_KLASSE", 11}});
    // CHECKMANUELLEEINGABE does the reverse and takes the last definition of a name, so one
    // look-up shared by both repairs would break one of them.
    append(classes(), {{"KLASSE", "9a"}, {"ID_KLASSE", 99}});  // the first of one name counts
    append(classes(), {{"KLASSE", "9b"}, {"ID_KLASSE", 0}});
    append(candidates(), {{"KLASSE", "9a"}});
    append(candidates(), {{"KLASSE", "9a"}, {"ID_KLASSE", 5}});
    append(candidates(), {{"KLASSE", "9b"}});
    append(candidates(), {{"KLASSE", "9"}});
    append(candidates(), {{"KLASSE", "9c"}});

    ASSERT_TRUE(CHECKKLASSENID());
    EXPECT_EQ(candidate(1, "ID_KLASSE").toInt(), 11);
    EXPECT_EQ(candidate(2, "ID_KLASSE").toInt(), 5);
    // Class 9b is defined but its id is 0, record 4 holds only the beginning of a class name, and
    // 9c has no definition. All three stay at 0.
    EXPECT_EQ(candidate(3, "ID_KLASSE").toInt(), 0);
    EXPECT_EQ(candidate(4, "ID_KLASSE").toInt(), 0);
    EXPECT_EQ(candidate(5, "ID_KLASSE").toInt(), 0);
    secondRunChangesNothing([] { EXPECT_TRUE(CHECKKLASSENID()); });
}

TEST_F(StartupRepairs, ClassDefinitionsWithoutCandidatesAreDeleted)
{
    append(classes(), {{"KLASSE", "9a"}, {"BEMERKUNG", "alte Bemerkung"}});
    append(classes(), {{"KLASSE", "9b"}});
    append(classes(), {{"KLASSE", "10a"}});
    append(classes(), {{"KLASSE", "KLASSE-14-ZEI"}});
    append(classes(), {{"KLASSE", "ALLE"}});
    // Two names are padded to 14 characters and two are not, so the comparison must not depend on
    // trailing blanks. Class 9b is left out.
    const QStringList list = {QStringLiteral("10a").leftJustified(14), QStringLiteral("9a").leftJustified(14),
                              QStringLiteral("KLASSE-14-ZEI"), QStringLiteral("ALLE")};

    ASSERT_TRUE(CLEARKLASSEN(list));
    // Only record 2, class 9b, is marked as deleted. The record stays in the file, so the numbers
    // of those behind it do not shift.
    EXPECT_FALSE(deletedAt(classes(), 1));
    EXPECT_TRUE(deletedAt(classes(), 2));
    EXPECT_FALSE(deletedAt(classes(), 3));
    EXPECT_FALSE(deletedAt(classes(), 4));
    EXPECT_FALSE(deletedAt(classes(), 5));
    // A definition that is kept has its old remark replaced by X, while the deleted record is left
    // without one.
    EXPECT_EQ(valueAt(classes(), 1, QStringLiteral("BEMERKUNG")).toString().trimmed(), "X");
    EXPECT_EQ(valueAt(classes(), 2, QStringLiteral("BEMERKUNG")).toString().trimmed(), "");
    secondRunChangesNothing([&] { EXPECT_TRUE(CLEARKLASSEN(list)); });
}

TEST_F(StartupRepairs, EmptyClassListKeepsEveryDefinition)
{
    append(classes(), {{"KLASSE", "9a"}});
    const QByteArray before = fingerprint(classes());
    // Taken literally, an empty list would match no class and delete every definition. It is
    // treated as nothing to do and still returns true.
    EXPECT_TRUE(CLEARKLASSEN(QStringList()));
    EXPECT_EQ(fingerprint(classes()), before);
}

TEST_F(StartupRepairs, MissingCandidatesFileIsAFailureNotACrash)
{
    ASSERT_TRUE(QFile::remove(candidates()));
    // Both repairs need the candidates file. Its absence must come back as an empty optional or
    // false with an error reported, unlike the missing class file above, which
    // CHECKMANUELLEEINGABE accepts.
    EXPECT_FALSE(CHECKERSATZFACH().has_value());
    EXPECT_FALSE(CHECKKLASSENID());
    EXPECT_FALSE(sharedtest::reportedErrors().empty());
}

} // namespace

#include "data/documentlist.h"

namespace {

TEST_F(StartupRepairs, EmptyDocumentListGetsItsOneRow)
{
    // SetUp creates only the candidates and class tables, so the document table has to be made
    // before the call.
    create(data::pruefAusdruckSchema());
    const QString documents = dataPath(data::pruefAusdruckSchema().openedName);
    ASSERT_TRUE(data::ensureEmptyDocumentRow(dataFolder()));
    EXPECT_EQ(valueAt(documents, 1, QStringLiteral("BESCHREIB")).toString().trimmed(), "leeres Seriendruck-Dokument");
    // The row exists from here on, so the next call must succeed without adding a second one.
    const QByteArray before = fingerprint(documents);
    ASSERT_TRUE(data::ensureEmptyDocumentRow(dataFolder()));
    EXPECT_EQ(fingerprint(documents), before);
    dbf::DBSERVER server(documents, true, true);
    EXPECT_EQ(server.RECCOUNT(), 1u);
}

} // namespace
