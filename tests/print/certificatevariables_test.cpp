// The certificate variables of one work-file record: every name with its
// group and type against the hand-written fixtures, the value texts of each
// field type, the fixed values and their sources, and a second record that
// redefines every value.
#include "print/certificatevariables.h"
#include "print/certificateworkfile.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

using namespace print;

namespace {

// Reads a fixture as UTF-8, one entry per non-blank line, so a final newline adds nothing to the
// counts. Only the line feed is cut, so a carriage return would stay on the last word. A file that
// cannot be opened gives an empty list, which the size assertions of the caller then report.
QStringList fixtureLines(const char *name)
{
    QFile f(QStringLiteral(QV_TEST_FIXTURES "/certificates/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Finds the index of a field in the work file's structure by its exact, case-sensitive name, or
// -1. Callers use the result directly as an index into a record or the structure, so they must
// name a field that exists. The index is valid only for hsPruefStructure() itself, not for a copy
// with fields inserted.
int position(const char *field)
{
    const dbf::Structure &s = hsPruefStructure();
    for (int i = 0; i < s.size(); ++i)
        if (s[i].name == QLatin1String(field))
            return i;
    return -1;
}

// Builds a record as an unfilled row looks: character fields hold blanks in their full width,
// every other type holds a null value. The list runs parallel to hsPruefStructure(), so position()
// gives the place of a field in it.
QVariantList blankRecord()
{
    QVariantList values;
    for (const dbf::FieldSpec &f : hsPruefStructure())
        values << (f.type == 'C' ? QVariant(QString(f.width, QLatin1Char(' '))) : QVariant());
    return values;
}

// Lays known values over the blank record. Most texts are padded with blanks as a fixed-width
// field stores them, so the value tests can tell trailing blanks, which are cut, from the leading
// ones of the surname, which are kept. Fields not set here, such as 2FS, ID_FORM and ETHIK, serve
// as the empty cases.
QVariantList fixtureRecord()
{
    QVariantList v = blankRecord();
    auto put = [&v](const char *field, const QVariant &value) { v[position(field)] = value; };
    put("ZUNAME_S", QStringLiteral("  Zander").leftJustified(50));
    put("VORNAME_S", QStringLiteral("Paul").leftJustified(100));
    put("GEB_DATUM", QDate(1998, 12, 11));
    put("SCHNITT", 2.45);
    put("LOB", true);
    put("PREIS", false);
    put("1FS", QStringLiteral("befriedigend").leftJustified(20));
    put("M", QStringLiteral("sehr gut").leftJustified(20));
    // The memo ends in blanks and a line break on purpose: unlike character fields it must come
    // through unchanged.
    put("BEM", QStringLiteral("Zeile 1\r\nZeile 2  \r\n"));
    put("AG", QStringLiteral("---"));
    put("SPRACHE1", QStringLiteral("A2").leftJustified(21));
    put("SCHNITT_HS", 2.3);
    put("NIVEAU", QStringLiteral("G"));
    put("Z_DATUM", QDate(1998, 12, 12));
    put("MIT_INF", true);
    return v;
}

// The words are those in the second column of fixed.variables, so a change here needs the same
// change in the fixture. Types without a case of their own read as text.
const char *typeName(VariableType t)
{
    switch (t) {
    case VariableType::Number:
        return "number";
    case VariableType::Date:
        return "date";
    case VariableType::Logical:
        return "logical";
    default:
        return "text";
    }
}

// Returns the value of the first variable with this name. A missing name gives a marker text
// instead of an empty string, so a test that expects an empty value still fails when the variable
// is not defined at all. The type is written only on a match; otherwise the caller's preset stays.
QString valueOf(const QList<CertificateVariable> &vars, const QString &name, VariableType *type = nullptr)
{
    for (const CertificateVariable &v : vars)
        if (v.name == name) {
            if (type)
                *type = v.type;
            return v.value;
        }
    return QStringLiteral("<fehlt>");
}

} // namespace

TEST(CertificateVariables, AllNamesWithGroupAndType)
{
    const QList<CertificateVariable> vars =
        LLDEFINEDATA(hsPruefStructure(), fixtureRecord(), CertificateSettings{}, CertificateRun{});
    QStringList expected;
    // Each line holds a field name followed by its groups, and the groups carry their dot. A field
    // in two groups therefore gives two names: SPRACHE1 becomes both Noten.SPRACHE1 and
    // Sonstiges.SPRACHE1.
    for (const QString &line : fixtureLines("HSPruef.groups")) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 1; i < parts.size(); ++i)
            expected << parts[i] + parts[0];
    }
    // Field order first, groups in the order the rules give them.
    const QStringList fixed = fixtureLines("fixed.variables");
    // 99 names from the fields and 27 fixed ones make the 126 variables. These must be assertions,
    // since the loops below index by the same numbers and would run past the end of a shorter
    // list.
    ASSERT_EQ(expected.size(), 99);
    ASSERT_EQ(fixed.size(), 27);
    ASSERT_EQ(vars.size(), 126);
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(vars[i].name, expected[i]) << i;
    // The fixed variables follow the field variables without a gap, so number i stands at 99 + i.
    // Each fixture line gives a name and its type word.
    for (int i = 0; i < 27; ++i) {
        const QStringList parts = fixed[i].split(QLatin1Char(' '));
        EXPECT_EQ(vars[99 + i].name, parts[0]);
        EXPECT_EQ(QString::fromLatin1(typeName(vars[99 + i].type)), parts[1]) << parts[0].toStdString();
    }
    // Field types give the type flags.
    const dbf::Structure &s = hsPruefStructure();
    for (int i = 0; i < 99; ++i) {
        // Cutting the group off leads back to the field: Noten.SPRACHE1 gives SPRACHE1, whose
        // structure entry holds the type. Both variables of a field in two groups are thus checked
        // against the same entry.
        const QString field = vars[i].name.section(QLatin1Char('.'), 1);
        const char t = s[position(field.toLatin1().constData())].type;
        // Only N, D and L have a type of their own; character and memo fields both count as text.
        const VariableType want = t == 'N' ? VariableType::Number
                                  : t == 'D' ? VariableType::Date
                                  : t == 'L' ? VariableType::Logical
                                             : VariableType::Text;
        EXPECT_EQ(vars[i].type, want) << vars[i].name.toStdString();
    }
}

TEST(CertificateVariables, ValueTextsOfEachFieldType)
{
    CertificateSettings settings;
    settings.schulname1 = QStringLiteral("Werkrealschule am See");
    settings.zentriert = QString();
    settings.wappen = QStringLiteral("1");
    settings.e1 = QStringLiteral("A2");
    settings.f2 = QStringLiteral("B1");
    // The members are given by position: class, Ausdruck, BildungsgangID, class teacher,
    // Klassenstufe. The three numbers differ, so an exchange of two of them shows in the rows
    // below.
    CertificateRun run{QStringLiteral("9a"), 2, 9291, QStringLiteral("Frau Kern"), 9};
    CertificateCandidate french;
    // Without this the French level stays empty although the settings hold one. English needs no
    // such line, because a default candidate already counts as taking it.
    french.french = true;
    const QList<CertificateVariable> vars = LLDEFINEDATA(hsPruefStructure(), fixtureRecord(), settings, run, french);
    // Dates are the whole part of the Julian date at midnight: 11.12.1998 begins at 2451158.5 and
    // gives 2451158, one less than QDate::toJulianDay(). Numbers keep the decimals of their field
    // even when nothing is stored, so PROJEKTDEZ gives 0.0 and ID_FORM gives 0. A variable of type
    // Number may still have an empty text, as Ausrichtung does.
    const struct {
        const char *name;
        const char *value;
        VariableType type;
    } rows[] = {
        {"Schuelerdaten.ZUNAME_S", "  Zander", VariableType::Text},      // leading blanks stay
        {"Schuelerdaten.GEB_DATUM", "2451158", VariableType::Date},
        {"Sonstiges.Z_DATUM", "2451159", VariableType::Date},
        {"Sonstiges.SCHNITT", "2.45", VariableType::Number},
        {"Sonstiges.SCHNITT_HS", "2.3", VariableType::Number},
        {"Sonstiges.PROJEKTDEZ", "0.0", VariableType::Number},
        {"Sonstiges.ID_FORM", "0", VariableType::Number},
        {"Sonstiges.LOB", "TRUE", VariableType::Logical},
        {"Sonstiges.PREIS", "FALSE", VariableType::Logical},
        {"Sonstiges.ETHIK", "FALSE", VariableType::Logical},
        {"Noten.1FS", "befriedigend", VariableType::Text},
        {"Noten.M", "sehr gut", VariableType::Text},
        {"Noten.2FS", "", VariableType::Text},
        {"Texte.BEM", "Zeile 1\r\nZeile 2  \r\n", VariableType::Text},  // memo as stored
        {"Texte.AG", "---", VariableType::Text},
        {"Noten.SPRACHE1", "A2", VariableType::Text},
        {"Sonstiges.SPRACHE1", "A2", VariableType::Text},
        {"Sonstiges.NIVEAU", "G", VariableType::Text},
        {"Schuelerdaten.Klasse", "9a", VariableType::Text},
        {"Sonstiges.Schulname_Zeile1", "Werkrealschule am See", VariableType::Text},
        {"Sonstiges.Klassenlehrer", "Frau Kern", VariableType::Text},
        {"Sonstiges.Klassenstufe", "9", VariableType::Number},
        {"Sonstiges.Ausdruck", "2", VariableType::Number},
        {"Sonstiges.BildungsgangID", "9291", VariableType::Number},
        {"Sonstiges.Ausrichtung", "", VariableType::Number},
        {"Sonstiges.Fontsize", "0", VariableType::Number},
        {"Sonstiges.Wappen", "1", VariableType::Number},
        {"Sprachniveau.HS_Englisch_1", "A2", VariableType::Text},
        {"Sprachniveau.HS_Französisch_2", "B1", VariableType::Text},
        {"Noten.Projektpruefung", "---", VariableType::Text},
        {"Sonstiges.OrtDatum_Zeile", "", VariableType::Text},
        {"Sonstiges.Status", "0", VariableType::Number},
    };
    for (const auto &row : rows) {
        VariableType type = VariableType::Text;
        EXPECT_EQ(valueOf(vars, QString::fromUtf8(row.name), &type), QString::fromUtf8(row.value)) << row.name;
        EXPECT_EQ(type, row.type) << row.name;
    }
}

TEST(CertificateVariables, EmptyDateAndARecordOnNothing)
{
    // An empty list stands for no record at all. LLDEFINEDATA must not index into it and still has
    // to define all 126 variables, each with the empty value of its type: no text for dates,
    // characters and memos, zero with the field's decimals for numbers, FALSE for logicals.
    const QList<CertificateVariable> vars =
        LLDEFINEDATA(hsPruefStructure(), QVariantList(), CertificateSettings{}, CertificateRun{});
    ASSERT_EQ(vars.size(), 126);
    EXPECT_EQ(valueOf(vars, QStringLiteral("Schuelerdaten.GEB_DATUM")), QString());
    EXPECT_EQ(valueOf(vars, QStringLiteral("Schuelerdaten.ZUNAME_S")), QString());
    EXPECT_EQ(valueOf(vars, QStringLiteral("Sonstiges.SCHNITT")), QStringLiteral("0.00"));
    EXPECT_EQ(valueOf(vars, QStringLiteral("Sonstiges.MIT_INF")), QStringLiteral("FALSE"));
    EXPECT_EQ(valueOf(vars, QStringLiteral("Texte.PRK")), QString());
}

TEST(CertificateVariables, TheNextRecordRedefinesEveryValue)
{
    CertificateRun run{QStringLiteral("9a"), 0, 592, QStringLiteral("Frau Kern"), 9};
    const QList<CertificateVariable> first =
        LLDEFINEDATA(hsPruefStructure(), fixtureRecord(), CertificateSettings{}, run);
    // Apart from the surname the second record is blank, so any value of the first that survived
    // would show: 1FS goes from "befriedigend" to empty, LOB from TRUE to FALSE.
    QVariantList other = blankRecord();
    other[position("ZUNAME_S")] = QStringLiteral("Abel");
    run.klasse = QStringLiteral("9b");
    const QList<CertificateVariable> second = LLDEFINEDATA(hsPruefStructure(), other, CertificateSettings{}, run);
    ASSERT_EQ(first.size(), second.size());
    // Same names at the same places means that no variable is left out because its value is empty,
    // so none can keep the text of the record before.
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(valueOf(second, QStringLiteral("Schuelerdaten.ZUNAME_S")), QStringLiteral("Abel"));
    EXPECT_EQ(valueOf(second, QStringLiteral("Noten.1FS")), QString());
    EXPECT_EQ(valueOf(second, QStringLiteral("Sonstiges.LOB")), QStringLiteral("FALSE"));
    EXPECT_EQ(valueOf(second, QStringLiteral("Schuelerdaten.GEB_DATUM")), QString());
    EXPECT_EQ(valueOf(second, QStringLiteral("Schuelerdaten.Klasse")), QStringLiteral("9b"));
}

// The derived variables: the project exam's word from the whole mark in
// PROJEKTDEZ, the status handed in by the run, and the line of place and date.
TEST(CertificateVariables, ProjectMarkStatusAndPlaceAndDate)
{
    // 0 and 7 lie just outside the marks 1 to 6 and give the same dashes as a project exam without
    // a mark.
    const struct { double project; const char *word; } marks[] = {
        {0, "---"}, {1, "sehr gut"}, {2, "gut"}, {4, "ausreichend"}, {6, "ungenügend"}, {7, "---"}};
    for (const auto &m : marks) {
        QVariantList record = fixtureRecord();
        record[position("PROJEKTDEZ")] = m.project;
        // The first member of the candidate is the status. It stays 3 for every mark, which shows
        // that Sonstiges.Status does not depend on PROJEKTDEZ.
        const QList<CertificateVariable> vars =
            LLDEFINEDATA(hsPruefStructure(), record, CertificateSettings{}, CertificateRun{}, CertificateCandidate{3});
        EXPECT_EQ(valueOf(vars, QStringLiteral("Noten.Projektpruefung")), QString::fromUtf8(m.word)) << m.project;
        EXPECT_EQ(valueOf(vars, QStringLiteral("Sonstiges.Status")), QStringLiteral("3"));
    }
    // Both parts are trimmed and joined by a comma only when neither is empty. A place text that
    // already contains a date is taken alone, even when that date differs from the certificate
    // date or is written with blanks and a two-digit year, so a line never shows two dates.
    const struct { const char *place, *date, *line; } lines[] = {
        {"Stuttgart", "15.07.2026", "Stuttgart, 15.07.2026"},
        {"  Stuttgart ", " 15.07.2026 ", "Stuttgart, 15.07.2026"},
        {"", "15.07.2026", "15.07.2026"},
        {"Stuttgart, 24.07.2026", "15.07.2026", "Stuttgart, 24.07.2026"},   // the place names its date
        {"Stuttgart, den 15.07.2026", "15.07.2026", "Stuttgart, den 15.07.2026"},
        {"Stuttgart, 1. 7. 26", "15.07.2026", "Stuttgart, 1. 7. 26"},
        {"Stuttgart", "", "Stuttgart"},
        {"", "", ""},
    };
    for (const auto &l : lines) {
        CertificateSettings settings;
        settings.ortDatum = QString::fromUtf8(l.place);
        settings.zeugnisdatum = QString::fromUtf8(l.date);
        // Checked twice: the function by itself, then the variable that carries its result, so a
        // failure tells whether the joining or the wiring broke.
        EXPECT_EQ(placeAndDateLine(settings.ortDatum, settings.zeugnisdatum), QString::fromUtf8(l.line)) << l.place;
        EXPECT_EQ(valueOf(LLDEFINEDATA(hsPruefStructure(), fixtureRecord(), settings, CertificateRun{}),
                          QStringLiteral("Sonstiges.OrtDatum_Zeile")),
                  QString::fromUtf8(l.line));
    }
}

TEST(CertificateVariables, GroupsFollowTheStructureNotAList)
{
    // One more subject with its level field: the text and language groups
    // move along with the fields.
    dbf::Structure s = hsPruefStructure();
    // The insertions change a local copy. The second index counts after the first insertion, so 60
    // here is place 59 of the original structure.
    s.insert(36, {QStringLiteral("XA"), 'C', 20, 0});
    s.insert(60, {QStringLiteral("XA_NIVEAU"), 'C', 1, 0});
    // No record is passed, because the fixture record is laid out for the unextended structure and
    // its values would sit beside the wrong fields.
    const QList<CertificateVariable> vars = LLDEFINEDATA(s, QVariantList(), CertificateSettings{}, CertificateRun{});
    QStringList names;
    for (const CertificateVariable &v : vars)
        names << v.name;
    // Each new field belongs to one group and adds one variable: 126 + 2 = 128.
    EXPECT_EQ(names.size(), 128);
    // Besides the new names these are existing fields. Groups bound to fixed places would put some
    // of them into a neighbouring group once the fields have moved by one or two.
    for (const char *name : {"Noten.XA", "Noten.XA_NIVEAU", "Texte.AG", "Texte.BPA_NIVEAU", "Noten.SPRACHE4",
                             "Sonstiges.SPRACHE1"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("Noten.AG_NOTE")));
}

// A language level states what the candidate reached in a language of
// their own: the school's level of English unless the candidate is exempt
// from English, of French and Spanish only where the candidate takes them
// (as a foreign language, the elective language or the profile subject);
// every other level is empty.
TEST(CertificateVariables, LanguageLevelsOnlyForALanguageTheCandidateTakes)
{
    // The two levels of each language differ, so an exchange of first and second shows.
    CertificateSettings settings;
    settings.e1 = QStringLiteral("A2");
    settings.e2 = QStringLiteral("B1");
    settings.f1 = QStringLiteral("A1");
    settings.f2 = QStringLiteral("A2");
    settings.s1 = QStringLiteral("A1");
    settings.s2 = QStringLiteral("A1+");
    using Fields = QList<std::pair<const char *, QVariant>>;
    // English holds unless NO_ENGLISH is set, even when nothing is stored or French is the first
    // language, and the exemption outweighs SPRACHE1. The text in PROFIL counts only together with
    // a matching PROFIL_ID: "Französisch" gives French with 9211 but not with 9793. For Spanish
    // either PROFFACH or PROFGMSID 200014 is enough.
    const struct {
        const char *what;
        Fields fields;
        bool english, french, spanish;
    } cases[] = {
        {"English only", {{"SPRACHE1", "Englisch"}}, true, false, false},
        {"nothing stored", {}, true, false, false},
        {"exempt from English", {{"SPRACHE1", "Englisch"}, {"NO_ENGLISH", true}}, false, false, false},
        {"French second language", {{"SPRACHE1", "Englisch"}, {"SPRACHE2", "Französisch"}}, true, true, false},
        {"French elective", {{"PROFIL_ID", 9211.0}, {"PROFIL", "Französisch"}}, true, true, false},
        {"French first language", {{"SPRACHE1", "Französisch"}}, true, true, false},
        {"Technik elective", {{"PROFIL_ID", 9793.0}, {"PROFIL", "Technik"}}, true, false, false},
        {"elective text of another elective", {{"PROFIL_ID", 9793.0}, {"PROFIL", "Französisch"}}, true, false, false},
        {"Spanish third language", {{"SPRACHE3", "Spanisch"}}, true, false, true},
        {"Spanish profile subject", {{"PROFFACH", "Spanisch"}}, true, false, true},
        {"Spanish profile code", {{"PROFGMSID", 200014.0}}, true, false, true},
        {"other profile code", {{"PROFGMSID", 200013.0}, {"PROFFACH", "Sport"}}, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The record starts empty for each case and holds only the fields listed, so
        // certificateCandidate has to cope with absent fields.
        report::Record record;
        for (const auto &[name, value] : c.fields)
            record.insert(QString::fromLatin1(name), value);
        const CertificateCandidate candidate = certificateCandidate(record);
        EXPECT_EQ(candidate.english, c.english);
        EXPECT_EQ(candidate.french, c.french);
        EXPECT_EQ(candidate.spanish, c.spanish);
        // The same fixture record is used for every case, so only the candidate can change the
        // levels.
        const QList<CertificateVariable> vars =
            LLDEFINEDATA(hsPruefStructure(), fixtureRecord(), settings, CertificateRun{}, candidate);
        auto level = [&vars](const char *name) { return valueOf(vars, QString::fromUtf8(name)); };
        // An empty expectation passes only if the variable exists with no text, since valueOf
        // returns its marker for a missing name.
        EXPECT_EQ(level("Sprachniveau.HS_Englisch_1"), c.english ? QStringLiteral("A2") : QString());
        EXPECT_EQ(level("Sprachniveau.HS_Englisch_2"), c.english ? QStringLiteral("B1") : QString());
        EXPECT_EQ(level("Sprachniveau.HS_Französisch_1"), c.french ? QStringLiteral("A1") : QString());
        EXPECT_EQ(level("Sprachniveau.HS_Französisch_2"), c.french ? QStringLiteral("A2") : QString());
        EXPECT_EQ(level("Sprachniveau.HS_Spanisch_1"), c.spanish ? QStringLiteral("A1") : QString());
        EXPECT_EQ(level("Sprachniveau.HS_Spanisch_2"), c.spanish ? QStringLiteral("A1+") : QString());
        // The names and their order stay, whatever the candidate takes.
        EXPECT_EQ(vars.size(), 126);
    }
}
