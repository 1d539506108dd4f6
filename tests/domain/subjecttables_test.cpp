/*
 * Checks the fixed tables that tie subjects to mark fields, captions and record filters, and the
 * look-ups that take subject names from ini values. A mode number selects the table, and a number
 * without a table gives an empty list instead of an error. Position counts as much as content:
 * entries are checked by index, and the blanks that pad some names belong to the expected value.
 */
#include "domain/subjecttables.h"

#include <gtest/gtest.h>

using namespace domain;

namespace {

TEST(SubjectTables, ChoiceListsByMode)
{
    const QStringList one = FACHARRAY(1);
    ASSERT_EQ(one.size(), 21);
    EXPECT_EQ(one.at(0), "Religionslehre");
    EXPECT_EQ(one.at(1), "Ethik");
    EXPECT_EQ(one.at(2), QStringLiteral("Deutsch") + QString(16, QLatin1Char(' ')));
    // The first two names stand without padding. From index 2 on each is filled up to 23
    // characters, Deutsch for instance with 7 + 16, so the later comparisons trim.
    for (int i = 2; i < 21; ++i)
        EXPECT_EQ(one.at(i).size(), 23) << i;
    EXPECT_EQ(one.at(17).trimmed(), "Französisch (RS / GMS)");
    EXPECT_EQ(one.at(20).trimmed(), "Sport WPF");
    EXPECT_EQ(FACHARRAY(2), (QStringList{"Deutsch", "Englisch", "Mathematik", "Kommunikationsprüfung"}));
    EXPECT_EQ(FACHARRAY(3), (QStringList{"Musik", "Sport", "Bildende Kunst"}));
    EXPECT_EQ(FACHARRAY(4), (QStringList{"Deutsch", "Mathematik"}));
    EXPECT_EQ(FACHARRAY(5), (QStringList{"Deutsch", "Mathematik", "Technik", "AES"}));
    for (int mode : {0, 6, -1})
        EXPECT_TRUE(FACHARRAY(mode).isEmpty()) << mode;
}

TEST(SubjectTables, MarkFieldRows)
{
    // Rows count from 1 here, hence the row - 1 below. The filter is a dBASE condition on the
    // candidate record; .T.=.T. is true for each record and so excludes nobody. Modes 1 and 3
    // share their row order but not their fields: row 3 is DEUJ in one and DEUD in the other.
    const struct { int mode; int row; const char *field; const char *caption; const char *filter; } cases[] = {
        {1, 1, "RELJ", "Religionslehre", "Relunt_ID<>9685"},
        {1, 2, "ETHJ", "Ethik", "Relunt_ID=9685"},
        {1, 3, "DEUJ", "Deutsch", ".T.=.T."},
        {3, 3, "DEUD", "Deutsch", ".T.=.T."},
        {3, 4, "ENGD", "Englisch", ".T.=.T."},
        {3, 5, "MATD", "Mathematik", ".T.=.T."},
        {1, 15, "SPO", "Sport", "kein_Spo=.F."},
        {1, 16, "TE", "Technik", "Profil_ID=9793"},
        {3, 17, "AES", "AES", "Profil_ID=210001 .or. Profil_ID=26585"},
        {1, 18, "FRZ", "Französisch", "Profil_ID=9211"},
        {1, 19, "PROFJ", "Profilfach (GMS)", "Schulart='7'"},
        {1, 20, "INF", "Wahlfach Informatik", ".T.=.T."},
        {1, 21, "WPF_SPORT", "Sport WPF", "Profil_ID=210002"},
        {3, 21, "WPF_SPORT", "Sport (WPF)", "Profil_ID=210002"},
        {2, 1, "DEUS", "Deutsch", ".T.=.T."},
        {2, 3, "MATS", "Mathematik", ".T.=.T."},
        {2, 4, "DEZ_ENGL", "Kommunikations-Prüfung", ".T.=.T."},
    };
    for (const auto &c : cases) {
        const QList<MarkFieldRow> rows = FELDANMELDUNG(c.mode);
        ASSERT_GE(rows.size(), c.row);
        EXPECT_EQ(rows.at(c.row - 1), (MarkFieldRow{c.field, QString::fromUtf8(c.caption), c.filter}))
            << c.mode << "/" << c.row;
    }
    EXPECT_EQ(FELDANMELDUNG(1).size(), 21);
    EXPECT_EQ(FELDANMELDUNG(3).size(), 21);
    EXPECT_EQ(FELDANMELDUNG(2).size(), 4);
    EXPECT_TRUE(FELDANMELDUNG(4).isEmpty());
    EXPECT_TRUE(FELDANMELDUNG(0).isEmpty());
}

TEST(SubjectTables, EveryCallBuildsANewTable)
{
    // Changes the returned table as a caller might. A shared table handed out by reference would
    // carry DEUM into the next call and fail here.
    QList<MarkFieldRow> rows = FELDANMELDUNG(2);
    rows[0].field = "DEUM";
    rows[0].filter = "PDeu=.T.";
    EXPECT_EQ(FELDANMELDUNG(2).at(0).field, "DEUS");
    EXPECT_EQ(FELDANMELDUNG(2).at(0).filter, ".T.=.T.");
}

TEST(SubjectTables, FurtherLists)
{
    EXPECT_EQ(PRUEFFACHARRAY2(), (QStringList{"PDeu=.T.", "PEngM1=.T.", "PMat=.T.", ".T.=.T.", ".T.=.T."}));
    const QStringList two = FACHARRAY2();
    ASSERT_EQ(two.size(), 4);
    // The padding is uneven: Deutsch is filled up to 23 characters, Projekt has no blanks at all.
    EXPECT_EQ(two.at(0), QStringLiteral("Deutsch").leftJustified(23));
    EXPECT_EQ(two.at(3), "Projekt");
    EXPECT_EQ(FELDPRUEFUNG2(), (QStringList{"DeuS", "EngS", "MatS", "ProD"}));
    // The widths differ from name to name, so one common width cannot produce this list.
    EXPECT_EQ(FACHARRAY3(), (QStringList{QStringLiteral("Musik").leftJustified(21), QStringLiteral("Sport").leftJustified(20),
                                         QStringLiteral("Bildende Kunst").leftJustified(27)}));
    EXPECT_EQ(FELDANMELDUNGMSG(), (QStringList{"Mus", "Spo", "BK"}));
    const QStringList codes = FELDPRUEFUNG();
    ASSERT_EQ(codes.size(), 17);
    EXPECT_EQ(codes.at(0), "RelM");
    EXPECT_EQ(codes.at(15), "Note_Kl8N");
    EXPECT_EQ(codes.at(16), "ProD");
    EXPECT_FALSE(CHECKMSINDEX());
}

TEST(SubjectTables, SubjectLookUpsOfTheIniFile)
{
    // KurzN and FachN belong together by their number: Kurz1 holds the code, Fach1 the name
    // returned for it.
    MemoryIniValues ini;
    ini.set("Fächer", "Kurz1", "MAT");
    ini.set("Fächer", "Fach1", "Mathematik");
    ini.set("Fächer", "Kurz2", "DEU");
    ini.set("Fächer", "Fach2", "Deutsch");
    // The code is up to three characters, taken from behind the first underscore or, without one,
    // from the start: Note_deu_x gives deu, Mathematik gives Mat. It is compared in upper case, so
    // deu finds DEU.
    EXPECT_EQ(GETFACH("Note_deu_x", ini), "Deutsch");
    EXPECT_EQ(GETFACH("Mathematik", ini), "Mathematik");  // code "Mat" in upper case
    EXPECT_EQ(GETFACH("x_eng", ini), "eng");               // no key: the code as it stood
    EXPECT_EQ(GETFACH("Bi", ini), "Bi");

    MemoryIniValues noDeu;
    noDeu.set("Fächer", "Kurz1", "MAT");
    EXPECT_EQ(GETFACH("a_deu", noDeu), "deu");

    MemoryIniValues codes;
    codes.set("Fächer", "Kurz1", "D");
    // An empty entry is left out but does not end the list, so M behind it is still found.
    codes.set("Fächer", "Kurz2", "");
    codes.set("Fächer", "Kurz3", "M");
    EXPECT_EQ(GETFAECHER(codes), (QStringList{"D", "M"}));
    EXPECT_TRUE(GETFAECHER(MemoryIniValues()).isEmpty());
}

} // namespace
