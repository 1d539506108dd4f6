/*
 * Compiles expression texts, used as sort keys and record filters, against a table's field list
 * and checks what they give for a record held in memory. A case names a structure, a text and the
 * expected outcome; the test body compiles the text to an optional Expression, stops if that
 * failed, and then compares type, length and value. Program keys and filters run on the real table
 * layouts, while the language tests share one small table that has a field of each type they need.
 * Error cases go the other way: compiling must fail, and the whole message is compared, position
 * included. Records are built per evaluation, so the tests share only constant structures and can
 * run in any order.
 */
#include "platform/dbf/expression.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>

// Readable failure output for the values compared below.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// The type name is printed beside the text because values of different types can look alike: the
// text "0" and the number 0 would otherwise give the same output. An invalid value has no type
// name to stream, so it gets its own word.
inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << (value.isValid() ? value.typeName() : "invalid") << " \"" << value.toString().toStdString() << '"';
}

namespace {

using dbf::Expression;
using dbf::FieldSpec;
using dbf::Structure;

// A record held in memory: values by field name; fields without a value
// read as blank (an invalid QVariant), as the table engine gives them.
class MemoryRecord : public dbf::RecordContext {
public:
    // Both containers are taken by value and moved in, so the record owns its data and can be
    // built from temporaries such as candidateAnna(). Number 1 and not deleted are the defaults;
    // tests that look at RECNO() or DELETED() pass other values, so that a result cannot match by
    // accident.
    MemoryRecord(Structure structure, QHash<QString, QVariant> values, int number = 1, bool deleted = false)
        : mStructure(std::move(structure)), mValues(std::move(values)), mNumber(number), mDeleted(deleted)
    {
    }
    // Turns the field position into a name and looks that up. QHash::value() returns a
    // default-constructed QVariant for a missing key, which is how an unset field comes out
    // invalid. The index must lie within the structure, as at() does not allow for one outside it.
    QVariant fieldValue(int index) const override { return mValues.value(mStructure.at(index).name); }
    int recordNumber() const override { return mNumber; }
    bool isDeleted() const override { return mDeleted; }

private:
    Structure mStructure;
    // Keys compare case-sensitively and must be spelled as in the structure. A misspelled key
    // gives no error; the field just reads as blank. Expressions may write "schnitt" for SCHNITT
    // all the same, since the record is asked by index and not by the name in the text.
    QHash<QString, QVariant> mValues;
    int mNumber;
    bool mDeleted;
};

// Builds the expected content of a text field: filled with blanks on the right, or cut when
// longer, as the last argument of leftJustified() asks. The width counts characters after
// decoding, not UTF-8 bytes: "Müller" in 30 gets 24 blanks although it takes 7 bytes in the
// source.
QString pad(const char *utf8, int width)
{
    return QString::fromUtf8(utf8).leftJustified(width, QLatin1Char(' '), true);
}

// Needed wherever a literal may hold umlauts, so that the UTF-8 bytes are decoded explicitly. It
// is unrelated to the u"..." prefix of a char16_t literal, as used in wordTable().
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// ---------------------------------------------------------------------------
// The tables of the program and the expressions they use.

const Structure kCandidates{
    {"KLASSE", 'C', 14, 0},     {"SCHULART", 'C', 1, 0},    {"BARCODE", 'C', 8, 0},
    {"VORNAME_S", 'C', 30, 0},  {"ZUNAME_S", 'C', 30, 0},   {"GESCHLECHT", 'C', 1, 0},
    {"GEB_DATUM", 'D', 8, 0},   {"BEMERKZEIL", 'M', 10, 0}, {"PDEU", 'L', 1, 0},
    {"PENGM1", 'L', 1, 0},      {"PENGM2", 'L', 1, 0},      {"PMAT", 'L', 1, 0},
    {"KEIN_SPO", 'L', 1, 0},    {"SCHNITT", 'N', 3, 1},     {"RUECKTRITT", 'L', 1, 0},
    {"RELUNT_ID", 'N', 8, 0},   {"WRS", 'L', 1, 0},         {"SCHNITT_2", 'N', 4, 2},
    {"PROFIL_ID", 'N', 8, 0},   {"R", 'C', 1, 0},           {"PRNR", 'N', 3, 0},
    {"RANGFACH", 'N', 3, 1},    {"MERKER", 'C', 1, 0},      {"RANGSTATUS", 'N', 1, 0},
};

// The same fields as the Word hand-over table has them: ZUNAME_S is 20 wide.
Structure wordTable()
{
    // Works on a copy, because kCandidates is constant and the candidate cases still need ZUNAME_S
    // at 30.
    Structure structure = kCandidates;
    // The loop variable must be a reference, or the new width would be set on a temporary and
    // lost.
    for (FieldSpec &field : structure) {
        if (field.name == u"ZUNAME_S")
            field.width = 20;
    }
    return structure;
}

// Field widths matter in these structures, since a joined key is as long as the sum of its parts.
// BARCODE is 7 wide here but 8 in kCandidates, so the same expression has a different expected
// length for the two tables.
const Structure kBarcode{{"BARCODE", 'C', 7, 0}, {"BARNR", 'N', 7, 0}, {"KLASSE", 'C', 14, 0},
                         {"ZUNAME_S", 'C', 20, 0}, {"VORNAME_S", 'C', 20, 0}};
const Structure kProjektTexte{{"BEREICH", 'C', 70, 0}, {"TEXTE", 'C', 300, 0}, {"VORGABE", 'N', 1, 0}};
const Structure kPruefAusdruck{{"BESCHREIB", 'C', 50, 0}, {"DATEINAME", 'C', 255, 0},
                               {"DATEN", 'C', 8, 0}, {"ID", 'N', 16, 0}};
const Structure kUsers{{"USER", 'C', 100, 0}, {"CHECKED_IN", 'L', 1, 0}};
// Numeric fields here are 2, 8 and 16 wide, yet a bare numeric expression is expected to report
// length 8 for each of them. The declared width plays a part only for text fields; a number gets a
// chosen width through STR.
const Structure kKlassen{{"KLASSE", 'C', 14, 0}, {"ES_KLASSE", 'C', 14, 0}, {"STUFE", 'N', 2, 0},
                         {"ART", 'C', 1, 0},     {"ID_KLASSE", 'N', 8, 0},  {"LEHRER1_ID", 'N', 16, 0}};
const Structure kLehrer{{"LEHRER_ID", 'N', 16, 0}, {"BARCODE", 'C', 7, 0},  {"ZUNAME", 'C', 30, 0},
                        {"VORNAME", 'C', 30, 0},   {"GEB_DATUM", 'D', 8, 0}, {"NR", 'N', 3, 0},
                        {"MERKER", 'C', 1, 0},     {"KLASSE", 'C', 14, 0},  {"ADRESSE_ID", 'N', 16, 0}};
const Structure kZeugnis{{"KLASSE", 'C', 14, 0}, {"ZUNAME_S", 'C', 50, 0}, {"VORNAME_S", 'C', 100, 0},
                         {"GESCHLECHT", 'C', 1, 0}};
const Structure kReportDruck{{"KLASSE", 'C', 14, 0}, {"ZUNAME_S", 'C', 30, 0}, {"VORNAME_S", 'C', 30, 0},
                             {"SEX", 'N', 1, 0}};
const Structure kSchuelerExport{{"BARCODE", 'C', 8, 0}, {"ZUNAME_S", 'C', 50, 0}, {"VORNAME_S", 'C', 100, 0},
                                {"GESCHLECHT", 'C', 1, 0}, {"ID_KLASSE", 'N', 8, 0}};
const Structure kVerbalExport{{"BARCODE", 'C', 8, 0}, {"ID_FACH", 'N', 8, 0}, {"INHALT", 'M', 10, 0},
                              {"FACH_NR", 'N', 8, 0}};
const Structure kPruefTage{{"DATUM", 'D', 8, 0}, {"START_ZEIT", 'C', 5, 0}, {"ANZ_SLOTS", 'N', 3, 0}};
const Structure kPruefKommission{{"PRKOM", 'N', 8, 0}, {"FACH", 'N', 1, 0}, {"BEZEICH", 'C', 50, 0},
                                 {"TAGE", 'C', 100, 0}};
const Structure kPruefKommLehrer{{"PRKOM", 'N', 8, 0}, {"BARCODE", 'C', 7, 0}, {"LEHRER", 'C', 50, 0},
                                 {"FUNKTION", 'C', 20, 0}, {"FUNKTNR", 'N', 1, 0}};
// The field is spelled PRKOMM here, but PRKOM in the other plan structures that have one. Field
// names must match in full, so an expression for one of those tables does not compile against this
// one.
const Structure kPruefSchueler{{"PRFPLID", 'C', 50, 0}, {"BARCODE", 'C', 7, 0}, {"VORNAME", 'C', 30, 0},
                               {"ZUNAME", 'C', 30, 0},  {"DATUM", 'D', 8, 0},  {"PRKOMM", 'N', 8, 0},
                               {"SLOT", 'N', 2, 0},     {"FACH", 'N', 1, 0}};
const Structure kPruefTmpSchueler{{"BARCODE", 'C', 7, 0}, {"KLASSE", 'C', 14, 0}, {"VORNAME", 'C', 30, 0},
                                  {"ZUNAME", 'C', 30, 0}};
const Structure kPruefPlan{{"PRFPLID", 'C', 50, 0}, {"FACH", 'N', 1, 0}, {"DATUM", 'D', 8, 0},
                           {"PRKOM", 'N', 8, 0},    {"ZEITSLOT", 'N', 2, 0}};

// Sets each field of kCandidates except BEMERKZEIL. Numbers are doubles, the type that numeric
// expressions are compared as. Some values are chosen for their edges: the barcode has 7
// characters in a field of 8, so its key ends in a blank, and RANGSTATUS 1 passes the filter
// "RangStatus<3" while the other candidate's 3 does not.
QHash<QString, QVariant> candidateAnna()
{
    return {{"KLASSE", "9a"},          {"GESCHLECHT", "m"},    {"ZUNAME_S", u("Müller")},
            {"VORNAME_S", "Anna"},     {"SCHNITT", 2.5},       {"SCHNITT_2", 2.35},
            {"R", "1"},                {"PRNR", 12.0},         {"RANGFACH", 1.5},
            {"BARCODE", "1234567"},    {"RANGSTATUS", 1.0},    {"PDEU", true},
            {"PMAT", false},           {"PENGM1", false},      {"PENGM2", true},
            {"KEIN_SPO", false},       {"PROFIL_ID", 9793.0},  {"RELUNT_ID", 9685.0},
            {"SCHULART", "7"},         {"WRS", false},         {"RUECKTRITT", false},
            {"MERKER", "X"},           {"GEB_DATUM", QDate(2010, 3, 15)}};
}

// Mostly blank fields: blanks must read as the blank of their type.
QHash<QString, QVariant> candidateElif()
{
    // What is left out matters as much as what is set. SCHNITT is missing and reads as 0, so
    // str(schnitt,3,1) gives "0.0"; R is missing and gives one blank. KEIN_SPO is missing and
    // reads as false, so "kein_Spo=.F." holds, and RELUNT_ID reads as 0, so "Relunt_ID<>9685"
    // holds too.
    return {{"KLASSE", "10b"},   {"GESCHLECHT", "w"},     {"ZUNAME_S", u("Özdemir")}, {"VORNAME_S", "Elif"},
            {"PMAT", true},      {"PROFIL_ID", 26585.0},  {"RANGSTATUS", 3.0},        {"RUECKTRITT", true}};
}

// One key expression with the record it is evaluated on. The structure is held by pointer and must
// outlive the test run, which the namespace-level constants do.
struct KeyCase {
    const char *name;
    const Structure *structure;
    const char *expression;
    // Result type as a field type letter: C for text, N for a number, D for a date, L for a
    // logical value.
    char type;
    // Length known after compiling, before there is a record. Text parts add up: 14 + 1 + 30 + 30
    // = 75 for KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S. Numbers and dates are expected at 8.
    int length;
    QHash<QString, QVariant> record;
    QVariant expected;
};

// Without this overload a failure would show the struct as raw bytes. The suites are instantiated
// without a name generator, so test names end in a running number and this output is what tells
// which case failed. It has to stay in the namespace of KeyCase to be found by argument-dependent
// lookup.
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class ProgramKeys : public ::testing::TestWithParam<KeyCase> {};

// Runs one key through the full path, from text to compiled form to value. Type and length are
// properties of the compiled expression and are checked before a record comes into play.
TEST_P(ProgramKeys, CompileAndEvaluate)
{
    const KeyCase &c = GetParam();
    QString error;
    const std::optional<Expression> expression = Expression::compile(u(c.expression), *c.structure, &error);
    // An ASSERT and not an EXPECT, because the lines below dereference the optional, which is
    // undefined when it is empty. The compiler's own message is printed, so a failure shows the
    // reason and position.
    ASSERT_TRUE(expression.has_value()) << error.toStdString();
    EXPECT_EQ(expression->resultType(), c.type);
    EXPECT_EQ(expression->resultLength(), c.length);
    const QVariant value = expression->evaluate(MemoryRecord(*c.structure, c.record));
    EXPECT_EQ(value, c.expected) << value.toString().toStdString();
    // A text key must fill its announced length exactly, blanks included, or keys of different
    // records would not line up. The other types have no such text form. The Language suite leaves
    // this check out because memo texts there report length 0 while having content.
    if (c.type == 'C') {
        EXPECT_EQ(value.toString().size(), c.length);
    }
}

// Initialised at start-up from kCandidates, so it has to stay below that definition: objects in
// one source file are initialised from top to bottom, and a copy taken earlier would be made from
// an unconstructed structure.
const Structure kWord = wordTable();

// Tracing "R + str(schnitt,3,1) + Zuname_S + Vorname_S": R is "1" and SCHNITT 2.5 becomes "2.5",
// so the key starts with "12.5", and its length is 1 + 3 + 30 + 30 = 64. With the Word table's
// narrower ZUNAME_S it is 54. The birthday key takes "03" and then "15" from "15.03.1980", giving
// "0315", which sorts by month and day; a blank date gives four blanks. Changing a width in a
// structure above means changing the lengths here.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramKeys,
    ::testing::Values(
        // Candidates file.
        KeyCase{"cand_klasse", &kCandidates, "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S", 'C', 75, candidateAnna(),
                pad("9a", 14) + "m" + pad("Müller", 30) + pad("Anna", 30)},
        KeyCase{"cand_alpha", &kCandidates, "KLASSE + ZUNAME_S + VORNAME_S", 'C', 74, candidateAnna(),
                pad("9a", 14) + pad("Müller", 30) + pad("Anna", 30)},
        KeyCase{"cand_name", &kCandidates, "ZUNAME_S + VORNAME_S", 'C', 60, candidateElif(),
                pad("Özdemir", 30) + pad("Elif", 30)},
        KeyCase{"cand_schnitt", &kCandidates, "SCHNITT_2", 'N', 8, candidateAnna(), 2.35},
        KeyCase{"cand_schnitt_blank", &kCandidates, "SCHNITT_2", 'N', 8, candidateElif(), 0.0},
        KeyCase{"cand_rang", &kCandidates, "R + str(schnitt,3,1) + Zuname_S + Vorname_S", 'C', 64, candidateAnna(),
                "12.5" + pad("Müller", 30) + pad("Anna", 30)},
        KeyCase{"cand_rang_blank", &kCandidates, "R + str(schnitt,3,1) + Zuname_S + Vorname_S", 'C', 64,
                candidateElif(), " 0.0" + pad("Özdemir", 30) + pad("Elif", 30)},
        KeyCase{"cand_zuname", &kCandidates, "ZUNAME_S", 'C', 30, candidateAnna(), pad("Müller", 30)},
        KeyCase{"cand_vorname", &kCandidates, "VORNAME_S", 'C', 30, candidateAnna(), pad("Anna", 30)},
        KeyCase{"cand_prnr", &kCandidates, "PRNR", 'N', 8, candidateAnna(), 12.0},
        KeyCase{"cand_rangfach", &kCandidates, "str(RangFach,3,1) + ZUNAME_S + VORNAME_S", 'C', 63, candidateAnna(),
                "1.5" + pad("Müller", 30) + pad("Anna", 30)},
        KeyCase{"cand_barcode", &kCandidates, "Barcode", 'C', 8, candidateAnna(), "1234567 "},
        KeyCase{"cand_rangstatus", &kCandidates, "Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S",
                'C', 64, candidateAnna(), "12.5" + pad("Müller", 30) + pad("Anna", 30)},
        // Word hand-over table.
        KeyCase{"word_klasse", &kWord, "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S", 'C', 65, candidateAnna(),
                pad("9a", 14) + "m" + pad("Müller", 20) + pad("Anna", 30)},
        KeyCase{"word_alpha", &kWord, "KLASSE + ZUNAME_S + VORNAME_S", 'C', 64, candidateAnna(),
                pad("9a", 14) + pad("Müller", 20) + pad("Anna", 30)},
        KeyCase{"word_schnitt", &kWord, "SCHNITT + SCHNITT_2", 'N', 8, candidateAnna(), 4.85},
        KeyCase{"word_rang", &kWord, "R + str(schnitt,3,1) + ZUNAME_S + VORNAME_S", 'C', 54, candidateAnna(),
                "12.5" + pad("Müller", 20) + pad("Anna", 30)},
        KeyCase{"word_rangfach", &kWord, "str(RangFach,3,1) + ZUNAME_S + VORNAME_S", 'C', 53, candidateAnna(),
                "1.5" + pad("Müller", 20) + pad("Anna", 30)},
        KeyCase{"word_zuname", &kWord, "ZUNAME_S", 'C', 20, candidateAnna(), pad("Müller", 20)},
        KeyCase{"word_vorname", &kWord, "VORNAME_S", 'C', 30, candidateAnna(), pad("Anna", 30)},
        KeyCase{"word_prnr", &kWord, "PRNR", 'N', 8, candidateAnna(), 12.0},
        // Barcode counter, project texts, document list, check-in table.
        KeyCase{"barcode", &kBarcode, "barcode", 'C', 7, {{"BARCODE", "0000042"}}, "0000042"},
        KeyCase{"projekt_texte", &kProjektTexte, "SUBSTR(TEXTE,1,5)", 'C', 5, {{"TEXTE", "12   Der Text"}}, "12   "},
        KeyCase{"pruefausdruck", &kPruefAusdruck, "BESCHREIB", 'C', 50, {{"BESCHREIB", "Brief"}}, pad("Brief", 50)},
        KeyCase{"users", &kUsers, "USER", 'C', 100, {{"USER", "PC01"}}, pad("PC01", 100)},
        // Class definitions.
        KeyCase{"klassen_id", &kKlassen, "ID_KLASSE", 'N', 8, {{"ID_KLASSE", 4711.0}}, 4711.0},
        KeyCase{"klassen_klasse", &kKlassen, "Klasse", 'C', 14, {{"KLASSE", "9a"}}, pad("9a", 14)},
        KeyCase{"klassen_ausdruck", &kKlassen, "art+str(stufe,2,0)+klasse", 'C', 17,
                {{"ART", "R"}, {"STUFE", 9.0}, {"KLASSE", "9a"}}, "R 9" + pad("9a", 14)},
        KeyCase{"klassen_es", &kKlassen, "ES_KLASSE", 'C', 14, {{"ES_KLASSE", "E9"}}, pad("E9", 14)},
        KeyCase{"klassen_lehrer1", &kKlassen, "LEHRER1_ID", 'N', 8, {{"LEHRER1_ID", 17.0}}, 17.0},
        KeyCase{"klassen_anzeige", &kKlassen, "art+klasse+str(stufe,2,0)", 'C', 17,
                {{"ART", "W"}, {"STUFE", 10.0}, {"KLASSE", "10b"}}, "W" + pad("10b", 14) + "10"},
        // Teachers.
        KeyCase{"lehrer_name", &kLehrer, "ZUNAME+VORNAME", 'C', 60, {{"ZUNAME", "Weiß"}, {"VORNAME", "Eva"}},
                pad("Weiß", 30) + pad("Eva", 30)},
        KeyCase{"lehrer_nummer", &kLehrer, "str(NR,3,0)", 'C', 3, {{"NR", 7.0}}, "  7"},
        KeyCase{"lehrer_gebtag", &kLehrer, "SUBSTR(dtoc(GEB_DATUM),4,2)+SUBSTR(dtoc(GEB_DATUM),1,2)", 'C', 4,
                {{"GEB_DATUM", QDate(1980, 3, 15)}}, "0315"},
        KeyCase{"lehrer_gebtag_blank", &kLehrer, "SUBSTR(dtoc(GEB_DATUM),4,2)+SUBSTR(dtoc(GEB_DATUM),1,2)", 'C',
                4, {}, "    "},
        KeyCase{"lehrer_vorname", &kLehrer, "Vorname", 'C', 30, {{"VORNAME", "Eva"}}, pad("Eva", 30)},
        KeyCase{"lehrer_klasse", &kLehrer, "Klasse", 'C', 14, {{"KLASSE", "9a"}}, pad("9a", 14)},
        KeyCase{"lehrer_barcode", &kLehrer, "BARCODE", 'C', 7, {{"BARCODE", "L000001"}}, "L000001"},
        KeyCase{"lehrer_estat", &kLehrer, "LEHRER_ID", 'N', 8, {{"LEHRER_ID", 123456.0}}, 123456.0},
        KeyCase{"lehrer_adresse", &kLehrer, "Adresse_ID", 'N', 8, {}, 0.0},
        // Certificate work file, form work file.
        KeyCase{"zeugnis_bestand1", &kZeugnis, "geschlecht+zuname_s+vorname_s", 'C', 151,
                {{"GESCHLECHT", "w"}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}}, "w" + pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"zeugnis_bestand2", &kZeugnis, "zuname_s+vorname_s", 'C', 150,
                {{"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}}, pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"reportdruck_klasse", &kReportDruck, "KLASSE + str(Sex,1,0)+Zuname_s+Vorname_s", 'C', 75,
                {{"KLASSE", "9a"}, {"SEX", 1.0}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}},
                pad("9a", 14) + "1" + pad("Ott", 30) + pad("Ida", 30)},
        // Transfer to the certificate program.
        KeyCase{"export_klassename", &kSchuelerExport, "Str( ID_KLASSE  ,8 , 0 ) + ZUNAME_S + VORNAME_S", 'C', 158,
                {{"ID_KLASSE", 4711.0}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}},
                "    4711" + pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"export_klasse_sex", &kSchuelerExport, "Str( Id_Klasse ,8 , 0 ) +GESCHLECHT + ZUNAME_S + VORNAME_S",
                'C', 159, {{"ID_KLASSE", 4711.0}, {"GESCHLECHT", "w"}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}},
                "    4711w" + pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"export_bestand1", &kSchuelerExport, "str(ID_Klasse,8,0)+geschlecht+zuname_s+vorname_s", 'C', 159,
                {{"ID_KLASSE", 4711.0}, {"GESCHLECHT", "w"}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}},
                "    4711w" + pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"export_bestand2", &kSchuelerExport, "str(ID_Klasse,8,0)+zuname_s+vorname_s", 'C', 158,
                {{"ID_KLASSE", 4711.0}, {"ZUNAME_S", "Ott"}, {"VORNAME_S", "Ida"}},
                "    4711" + pad("Ott", 50) + pad("Ida", 100)},
        KeyCase{"export_barcode", &kSchuelerExport, "BARCODE", 'C', 8, {{"BARCODE", "1234567"}}, "1234567 "},
        KeyCase{"export_verbal", &kVerbalExport, "BARCODE+str(Fach_Nr,8,0)", 'C', 16,
                {{"BARCODE", "1234567"}, {"FACH_NR", 3.0}}, "1234567        3"},
        // Oral exam plan tables: each tag keyed on its field.
        KeyCase{"plan_tage_datum", &kPruefTage, "DATUM", 'D', 8, {{"DATUM", QDate(2026, 6, 15)}}, QDate(2026, 6, 15)},
        KeyCase{"plan_tage_datum_blank", &kPruefTage, "DATUM", 'D', 8, {}, QDate()},
        KeyCase{"plan_kommission_prkom", &kPruefKommission, "PRKOM", 'N', 8, {{"PRKOM", 5.0}}, 5.0},
        KeyCase{"plan_kommission_fach", &kPruefKommission, "FACH", 'N', 8, {{"FACH", 2.0}}, 2.0},
        KeyCase{"plan_kommlehrer_lehrer", &kPruefKommLehrer, "LEHRER", 'C', 50, {{"LEHRER", "Ott, Ida"}},
                pad("Ott, Ida", 50)},
        KeyCase{"plan_kommlehrer_barcode", &kPruefKommLehrer, "BARCODE", 'C', 7, {{"BARCODE", "L000001"}}, "L000001"},
        KeyCase{"plan_kommlehrer_funktnr", &kPruefKommLehrer, "funktnr", 'N', 8, {{"FUNKTNR", 1.0}}, 1.0},
        KeyCase{"plan_schueler_vorname", &kPruefSchueler, "VORNAME", 'C', 30, {{"VORNAME", "Ida"}}, pad("Ida", 30)},
        KeyCase{"plan_schueler_zuname", &kPruefSchueler, "ZUNAME", 'C', 30, {{"ZUNAME", "Ott"}}, pad("Ott", 30)},
        KeyCase{"plan_schueler_prfplid", &kPruefSchueler, "PRFPLID", 'C', 50, {{"PRFPLID", "20260615_1_1_5"}},
                pad("20260615_1_1_5", 50)},
        KeyCase{"plan_tmp_klasse", &kPruefTmpSchueler, "KLASSE", 'C', 14, {{"KLASSE", "9a"}}, pad("9a", 14)},
        KeyCase{"plan_plan_zeitslot", &kPruefPlan, "ZEITSLOT", 'N', 8, {{"ZEITSLOT", 3.0}}, 3.0}));

// Filters of the program, each on two records.
struct FilterCase {
    const char *name;
    const Structure *structure;
    const char *expression;
    // Evaluated as record number 1, and the second one as number 2. Fields not listed read as
    // blank, so an empty list is a fully blank record.
    QHash<QString, QVariant> first;
    QHash<QString, QVariant> second;
    bool expectFirst;
    bool expectSecond;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class ProgramFilters : public ::testing::TestWithParam<FilterCase> {};

// A filter has to compile to type L. Two records are used so that a case can show both a match and
// a miss, since a filter stuck on one answer would pass a single check.
TEST_P(ProgramFilters, CompileAndEvaluate)
{
    const FilterCase &c = GetParam();
    QString error;
    const std::optional<Expression> filter = Expression::compile(u(c.expression), *c.structure, &error);
    ASSERT_TRUE(filter.has_value()) << error.toStdString();
    EXPECT_EQ(filter->resultType(), 'L');
    // The record numbers 1 and 2 are passed explicitly for the case "recno()>1", which must reject
    // the first record and accept the second.
    EXPECT_EQ(filter->isTrue(MemoryRecord(*c.structure, c.first, 1)), c.expectFirst);
    EXPECT_EQ(filter->isTrue(MemoryRecord(*c.structure, c.second, 2)), c.expectSecond);
    // isTrue() and evaluate() are separate ways to the result; this makes sure that they agree and
    // that evaluate() gives a logical value rather than a number.
    EXPECT_EQ(filter->evaluate(MemoryRecord(*c.structure, c.first, 1)), QVariant(c.expectFirst));
}

// Fixes the order of the records: Anna comes first and Elif second, so the two flags must be given
// in that order.
FilterCase candidateFilter(const char *name, const char *expression, bool anna, bool elif)
{
    return {name, &kCandidates, expression, candidateAnna(), candidateElif(), anna, elif};
}

// Text equality compares only as far as the right side reaches. That is why Klasse='9a' matches a
// field padded to 14, and why PRFPLID='20260615_1_2_5' also matches the record "20260615_1_2_51".
// Numbers compare as a whole, so prkomm=5 rejects 15. A blank date differs from a given date, and
// "Klasse=Klasse" holds for each record, which makes it a neutral first term to join further
// conditions to. Operators may touch their neighbours, and a tab counts as a blank.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramFilters,
    ::testing::Values(
        candidateFilter("all", ".T.=.T.", true, true),
        candidateFilter("all_lower_case", ".t.=.t.", true, true),
        candidateFilter("pdeu", "PDeu=.T.", true, false),
        candidateFilter("pdeu_lower_case", "pdeu=.t.", true, false),
        candidateFilter("pmat", "PMat=.T.", false, true),
        candidateFilter("pengm1", "PEngM1=.T.", false, false),
        candidateFilter("pengm2", "PEngM2=.T.", true, false),
        candidateFilter("sport", "kein_Spo=.F.", true, true),
        candidateFilter("wpf_sport", "Profil_ID=210002", false, false),
        candidateFilter("technik", "Profil_ID=9793", true, false),
        candidateFilter("franzoesisch", "Profil_ID=9211", false, false),
        candidateFilter("aes", "Profil_ID=210001 .or. Profil_ID=26585", false, true),
        candidateFilter("aes_swapped", "Profil_ID=26585 .or. Profil_ID=210001", false, true),
        candidateFilter("religion", "Relunt_ID<>9685", false, true),
        candidateFilter("ethik", "Relunt_ID=9685", true, false),
        candidateFilter("gms", "Schulart='7'", true, false),
        candidateFilter("rangstatus", "RangStatus<3", true, false),
        candidateFilter("wrs_rang", "WRS=.F. .and. RangStatus<3", true, false),
        candidateFilter("wrs", "WRS=.F.", true, true),
        candidateFilter("ruecktritt", "Ruecktritt=.F.", true, false),
        candidateFilter("merker", "Merker='X'", true, false),
        candidateFilter("class_all", "Klasse=Klasse", true, true),
        candidateFilter("class_one", "Klasse='9a'", true, false),
        candidateFilter("class_padded", "Klasse='10b           '", false, true),
        candidateFilter("class_ruecktritt", "Klasse='9a'.and.Ruecktritt=.F.", true, false),
        candidateFilter("class_written", "Klasse=Klasse.and. (PDeu=.T. .or. PMat=.T.)", true, true),
        candidateFilter("class_technik_tab", "Klasse='9a'.and.\tProfil_ID=9793", true, false),
        candidateFilter("class_aes", "Klasse='10b'.and.(Profil_ID=210001 .or. Profil_ID=26585)", false, true),
        candidateFilter("class_rang", "Klasse=Klasse.and. RangStatus<3", true, false),
        candidateFilter("not_header", "recno()>1", false, true),
        FilterCase{"vorgabe_1", &kProjektTexte, "Vorgabe=1", {{"VORGABE", 1.0}}, {{"VORGABE", 2.0}}, true, false},
        FilterCase{"vorgabe_2", &kProjektTexte, "Vorgabe=2", {{"VORGABE", 1.0}}, {{"VORGABE", 2.0}}, false, true},
        FilterCase{"lehrer_merker", &kLehrer, "Merker='X'", {{"MERKER", "X"}}, {}, true, false},
        FilterCase{"plan_prkomm", &kPruefSchueler, "prkomm=5", {{"PRKOMM", 5.0}}, {{"PRKOMM", 15.0}}, true, false},
        FilterCase{"plan_fach", &kPruefKommission, "fach=1", {{"FACH", 1.0}}, {{"FACH", 2.0}}, true, false},
        FilterCase{"plan_datum", &kPruefTage, "datum=ctod('15.06.2026')", {{"DATUM", QDate(2026, 6, 15)}},
                   {{"DATUM", QDate(2026, 6, 16)}}, true, false},
        FilterCase{"plan_datum_blank_record", &kPruefTage, "datum=ctod('15.06.2026')", {}, {}, false, false},
        FilterCase{"plan_cells", &kPruefSchueler, "PRFPLID='20260615_1_1_5'.or. PRFPLID='20260615_1_2_5'",
                   {{"PRFPLID", "20260615_1_2_5"}}, {{"PRFPLID", "20260615_1_2_51"}}, true, true},
        FilterCase{"plan_cells_other", &kPruefSchueler, "PRFPLID='20260615_1_1_5'.or. PRFPLID='20260615_1_2_5'",
                   {{"PRFPLID", "20260615_2_1_5"}}, {}, false, false}));

// ---------------------------------------------------------------------------
// The language itself, on a small table.

const Structure kSample{{"NAME", 'C', 10, 0}, {"VORNAME", 'C', 8, 0}, {"ZAHL", 'N', 6, 2},
                        {"DATUM", 'D', 8, 0},  {"FLAG", 'L', 1, 0},    {"MEMO", 'M', 10, 0},
                        {"LEER", 'C', 5, 0},   {"BILD", 'G', 10, 0}};

// LEER and BILD get no value on purpose. LEER serves the cases that need a blank text field, and
// BILD, of type G, is there for the error about an unsupported field type. "Müller" leaves 4
// blanks in NAME and "Eva" leaves 5 in VORNAME, so padding shows in the results.
QHash<QString, QVariant> sampleRecord()
{
    return {{"NAME", u("Müller")},       {"VORNAME", "Eva"}, {"ZAHL", 12.5},
            {"DATUM", QDate(2026, 6, 15)}, {"FLAG", true},     {"MEMO", u("Zeile 1\nZeile 2")}};
}

// Like KeyCase, but without structure and record, since these cases share kSample and
// sampleRecord().
struct EvalCase {
    const char *name;
    const char *expression;
    char type;
    // For text this is the greatest length the compiler can promise; 0 stands for a text with a
    // memo in it, whose length is not known in advance.
    int length;
    QVariant expected;
};

void PrintTo(const EvalCase &c, std::ostream *os) { *os << c.name; }

class Language : public ::testing::TestWithParam<EvalCase> {};

// Differs from the key test in two ways: the source text must be kept unchanged, and the result's
// size is not compared with the announced length.
TEST_P(Language, Evaluates)
{
    const EvalCase &c = GetParam();
    QString error;
    const std::optional<Expression> expression = Expression::compile(u(c.expression), kSample, &error);
    ASSERT_TRUE(expression.has_value()) << error.toStdString();
    EXPECT_EQ(expression->resultType(), c.type);
    EXPECT_EQ(expression->resultLength(), c.length);
    // Compared with the text as written, so letter case and blanks must survive compiling, as in
    // "SubStr(upper(name),1,3)".
    EXPECT_EQ(expression->text(), u(c.expression));
    // Number 7 and the deleted flag differ from the defaults of MemoryRecord, so RECNO() and
    // DELETED() pass only if they really ask the record.
    const QVariant value = expression->evaluate(MemoryRecord(kSample, sampleRecord(), 7, true));
    EXPECT_EQ(value, c.expected) << value.toString().toStdString();
}

// A memo comes back as it is, line break included and without padding. Joined to a field it makes
// the whole length 0, but the field before it is still padded: NAME+MEMO is "Müller", 4 blanks and
// then the memo text. ZAHL is 6 wide and still reports 8.
INSTANTIATE_TEST_SUITE_P(
    Fields, Language,
    ::testing::Values(EvalCase{"text_padded", "name", 'C', 10, pad("Müller", 10)},
                      EvalCase{"number", "Zahl", 'N', 8, 12.5}, EvalCase{"date", "DATUM", 'D', 8, QDate(2026, 6, 15)},
                      EvalCase{"logical", "FLAG", 'L', 1, true},
                      EvalCase{"memo_text_as_is", "MEMO", 'C', 0, u("Zeile 1\nZeile 2")},
                      EvalCase{"blank_text", "LEER", 'C', 5, "     "},
                      EvalCase{"memo_joined_not_padded", "NAME+MEMO", 'C', 0, pad("Müller", 10) + u("Zeile 1\nZeile 2")},
                      EvalCase{"recno", "RECNO()", 'N', 8, 7.0}, EvalCase{"deleted", "DELETED()", 'L', 1, true}));

// The sign binds tighter than the plus: -ZAHL+1 is -12.5 + 1 = -11.5, not -13.5. Subtraction
// groups from the left, so 7-2-1 is 4 and not 6. Division by zero is not an error but gives a
// blank number, which reads as 0 when evaluated and turns into blanks, not "0", when passed
// through STR.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Language,
    ::testing::Values(EvalCase{"precedence", "1+2*3", 'N', 8, 7.0}, EvalCase{"parentheses", "(1+2)*3", 'N', 8, 9.0},
                      EvalCase{"left_to_right", "7-2-1", 'N', 8, 4.0}, EvalCase{"division", "10/4", 'N', 8, 2.5},
                      EvalCase{"unary_minus", "-ZAHL+1", 'N', 8, -11.5},
                      EvalCase{"unary_minus_nested", "-(-2)", 'N', 8, 2.0},
                      EvalCase{"decimal_constant", ".5+ZAHL", 'N', 8, 13.0},
                      EvalCase{"division_by_zero_blank", "ZAHL/0", 'N', 8, 0.0},
                      EvalCase{"division_by_zero_text_blank", "STR(1/0,4)", 'C', 4, "    "},
                      EvalCase{"text_join", "'a'+\"b\"", 'C', 2, "ab"}));

// The right side of a text comparison sets how far it goes: 'ABC'='AB' is true, 'AB'='ABC' is
// false, and an empty right side equals anything. The order operators follow the same rule, so
// 'ABC'>'AB' is false because the two count as equal. With == the blanks count, so NAME=='Müller'
// fails on the 4 padding blanks until TRIM removes them. Ö sorts between O and P, which plain
// character codes would not give, yet capitals still come before small letters. An empty text is
// contained in nothing.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Language,
    ::testing::Values(
        EvalCase{"prefix_equal", "'ABC'='AB'", 'L', 1, true}, EvalCase{"longer_right", "'AB'='ABC'", 'L', 1, false},
        EvalCase{"empty_right", "'ABC'=''", 'L', 1, true}, EvalCase{"exact_blanks", "'AB '=='AB'", 'L', 1, false},
        EvalCase{"exact", "'AB'=='AB'", 'L', 1, true}, EvalCase{"not_equal", "'AB'<>'ABC'", 'L', 1, true},
        EvalCase{"hash", "'ABC'#'AB'", 'L', 1, false}, EvalCase{"bang_equal", "1!=2", 'L', 1, true},
        EvalCase{"field_prefix", "NAME='Mü'", 'L', 1, true}, EvalCase{"field_exact", "NAME=='Müller'", 'L', 1, false},
        EvalCase{"trimmed_exact", "TRIM(NAME)=='Müller'", 'L', 1, true},
        EvalCase{"german_o_umlaut", "'Ozan'<'Özdemir'", 'L', 1, true},
        EvalCase{"german_before_p", "'Özdemir'<'Paul'", 'L', 1, true},
        EvalCase{"german_sharp_s", "'Straße'>'Strasse'", 'L', 1, true},
        EvalCase{"upper_before_lower", "'Zander'<'abel'", 'L', 1, true},
        EvalCase{"prefix_not_greater", "'ABC'>'AB'", 'L', 1, false},
        EvalCase{"prefix_greater_equal", "'ABC'>='AB'", 'L', 1, true},
        EvalCase{"shorter_less", "'AB'<'ABC'", 'L', 1, true}, EvalCase{"numbers", "2<10", 'L', 1, true},
        EvalCase{"number_le", "ZAHL<=12.5", 'L', 1, true},
        EvalCase{"dates", "DATUM>CTOD('01.01.2026')", 'L', 1, true},
        EvalCase{"blank_date_smallest", "CTOD('')<DATUM", 'L', 1, true},
        EvalCase{"logical_equal", ".Y.=.T.", 'L', 1, true}, EvalCase{"logical_no", ".N.", 'L', 1, false},
        EvalCase{"contains", "'ll'$NAME", 'L', 1, true}, EvalCase{"contains_empty", "''$NAME", 'L', 1, false},
        EvalCase{"contains_memo", "'Zeile 2'$MEMO", 'L', 1, true}));

// .NOT. takes in the whole comparison: .NOT. 1=2 negates 1=2, whereas binding to the 1 alone would
// be a type error. .AND. goes before .OR., so .T. .OR. .T. .AND. .F. is true; working from left to
// right would give false. In "1=1.and.2=2" the dot after the 1 belongs to the operator and must
// not be read as a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Logic, Language,
    ::testing::Values(EvalCase{"not_binds_looser", ".NOT. 1=2", 'L', 1, true},
                      EvalCase{"bang", "!FLAG", 'L', 1, false}, EvalCase{"and", ".T. .AND. .F.", 'L', 1, false},
                      EvalCase{"or", ".F. .OR. .T.", 'L', 1, true},
                      EvalCase{"and_before_or", ".T. .OR. .T. .AND. .F.", 'L', 1, true},
                      EvalCase{"mixed_case_operators", "flag .And. .not. 1=2", 'L', 1, true},
                      EvalCase{"number_then_and", "1=1.and.2=2", 'L', 1, true}));

// Lengths are fixed when compiling, so shortened texts are filled up again at the end:
// TRIM(NAME)+'|' joins to "Müller|" and is padded to 10 + 1 = 11. STR rounds halves away from
// zero, 2.25 to 2.3 and -2.25 to -2.3, and takes 1.005 as its decimal value, giving 1.01 although
// the double lies slightly below. A number too wide gives asterisks. A negative SUBSTR start
// counts from the end. PADL fills on the left but cuts on the right. IIF pads the shorter branch
// to the longer.
INSTANTIATE_TEST_SUITE_P(
    Functions, Language,
    ::testing::Values(
        EvalCase{"upper", "UPPER(NAME)", 'C', 10, pad("MÜLLER", 10)},
        EvalCase{"upper_keeps_sharp_s", "upper('straße')", 'C', 6, u("STRAßE")},
        EvalCase{"upper_of_join", "UPPER(NAME+VORNAME)", 'C', 18, pad("MÜLLER", 10) + pad("EVA", 8)},
        EvalCase{"lower", "LOWER('ÄÖÜ A')", 'C', 5, u("äöü a")},
        EvalCase{"trim_padded_to_field", "TRIM(NAME)", 'C', 10, pad("Müller", 10)},
        EvalCase{"trim_inside", "TRIM(NAME)+'|'", 'C', 11, pad("Müller|", 11)},
        EvalCase{"rtrim", "RTRIM('ab  ')+'|'", 'C', 5, "ab|  "},
        EvalCase{"ltrim", "LTRIM('  ab')+'|'", 'C', 5, "ab|  "},
        EvalCase{"alltrim", "ALLTRIM('  ab  ')+'|'", 'C', 7, "ab|    "},
        EvalCase{"substr", "SUBSTR('abcdef',2,3)", 'C', 3, "bcd"},
        EvalCase{"substr_to_end", "SUBSTR('abcdef',3)", 'C', 4, "cdef"},
        EvalCase{"substr_from_end", "SUBSTR('abcdef',-2)", 'C', 2, "ef"},
        EvalCase{"substr_zero_start", "SUBSTR('abc',0,2)", 'C', 2, "ab"},
        EvalCase{"substr_past_end", "SUBSTR('abc',5,2)", 'C', 0, ""},
        EvalCase{"substr_field", "SUBSTR(NAME,2,3)", 'C', 3, u("üll")},
        EvalCase{"left", "LEFT('abcdef',2)", 'C', 2, "ab"}, EvalCase{"right", "RIGHT('abcdef',2)", 'C', 2, "ef"},
        EvalCase{"left_longer_than_field", "LEFT(VORNAME,20)", 'C', 8, pad("Eva", 8)},
        EvalCase{"str_default", "STR(ZAHL)", 'C', 10, "        13"},
        EvalCase{"str_width", "STR(ZAHL,5)", 'C', 5, "   13"},
        EvalCase{"str_decimals", "STR(ZAHL,6,2)", 'C', 6, " 12.50"},
        EvalCase{"str_half_up", "STR(2.25,4,1)", 'C', 4, " 2.3"},
        EvalCase{"str_half_away_negative", "STR(-2.25,5,1)", 'C', 5, " -2.3"},
        EvalCase{"str_binary_half", "STR(1.005,4,2)", 'C', 4, "1.01"},
        EvalCase{"str_overflow", "STR(1234,3)", 'C', 3, "***"},
        EvalCase{"str_no_negative_zero", "STR(-0.4,3)", 'C', 3, "  0"},
        EvalCase{"str_two", "STR(9,2,0)+STR(10,2,0)", 'C', 4, " 910"},
        EvalCase{"val", "VAL(' 12.5xyz')", 'N', 8, 12.5}, EvalCase{"val_negative", "VAL('-3')", 'N', 8, -3.0},
        EvalCase{"val_none", "VAL('abc')", 'N', 8, 0.0},
        EvalCase{"dtos", "DTOS(DATUM)", 'C', 8, "20260615"}, EvalCase{"dtoc", "DTOC(DATUM)", 'C', 10, "15.06.2026"},
        EvalCase{"ctod", "CTOD('15.06.2026')", 'D', 8, QDate(2026, 6, 15)},
        EvalCase{"ctod_short_parts", "CTOD(' 1.6.2026 ')", 'D', 8, QDate(2026, 6, 1)},
        EvalCase{"ctod_invalid", "CTOD('31.02.2026')", 'D', 8, QDate()},
        EvalCase{"ctod_garbage", "CTOD('gestern')", 'D', 8, QDate()},
        EvalCase{"ctod_blank", "CTOD('  .  .    ')", 'D', 8, QDate()},
        EvalCase{"padr", "PADR('ab',5)", 'C', 5, "ab   "}, EvalCase{"padl", "PADL('ab',5)", 'C', 5, "   ab"},
        EvalCase{"padr_fill", "PADR('ab',4,'*')", 'C', 4, "ab**"},
        EvalCase{"padl_cuts", "PADL('abcdef',3)", 'C', 3, "abc"},
        EvalCase{"padr_field", "PADR(VORNAME,3)", 'C', 3, "Eva"},
        EvalCase{"iif", "IIF(FLAG,'ja','nein')", 'C', 4, "ja  "},
        EvalCase{"iif_number", "IIF(.F.,1,2)", 'N', 8, 2.0},
        EvalCase{"empty_text", "EMPTY(LEER)", 'L', 1, true}, EvalCase{"empty_name", "EMPTY(NAME)", 'L', 1, false},
        EvalCase{"empty_number", "EMPTY(ZAHL-12.5)", 'L', 1, true},
        EvalCase{"empty_date", "EMPTY(CTOD(''))", 'L', 1, true},
        EvalCase{"empty_logical", "EMPTY(FLAG)", 'L', 1, false},
        EvalCase{"function_case", "SubStr(upper(name),1,3)", 'C', 3, u("MÜL")}));

// Blank values must keep the form of filled ones, or keys of blank records would have another
// length or type than the rest.
TEST(LanguageBlanks, BlankFieldsReadAsTheBlankOfTheirType)
{
    // With no values at all, each field comes back invalid, so the blanks below are made by the
    // expression and not by the record.
    const MemoryRecord blank(kSample, {});
    // Compiles and evaluates in one go. The temporary expression lives until the end of the
    // statement, and the result is returned by value, so nothing refers to it afterwards.
    const auto value = [&](const char *text) { return Expression::compile(u(text), kSample)->evaluate(blank); };
    EXPECT_EQ(value("NAME"), QVariant(QString(10, QLatin1Char(' '))));
    EXPECT_EQ(value("ZAHL"), QVariant(0.0));
    EXPECT_EQ(value("DATUM"), QVariant(QDate()));
    EXPECT_EQ(value("FLAG"), QVariant(false));
    EXPECT_EQ(value("MEMO"), QVariant(QString()));
    EXPECT_EQ(value("DTOS(DATUM)"), QVariant(QString(8, QLatin1Char(' '))));
    // DTOC keeps the dots of a blank date while DTOS gives 8 plain blanks. Hence the birthday key,
    // which cuts out the two-character parts between the dots, is entirely blank for a missing
    // date.
    EXPECT_EQ(value("DTOC(DATUM)"), QVariant(QStringLiteral("  .  .    ")));
}

// A value can be longer than the field declares, and the expression has to cut it to hold its
// announced length: the 11 characters of "Maximiliane" become the 8 of "Maximili".
TEST(LanguageBlanks, TextLongerThanTheFieldIsCut)
{
    const MemoryRecord record(kSample, {{"VORNAME", "Maximiliane"}});
    EXPECT_EQ(Expression::compile("VORNAME", kSample)->evaluate(record), QVariant(QStringLiteral("Maximili")));
}

// A filter that is not logical counts as not fulfilled, even if its text has content; there is no
// conversion from text to true.
TEST(LanguageResults, IsTrueIsFalseForOtherTypes)
{
    const MemoryRecord record(kSample, sampleRecord());
    EXPECT_FALSE(Expression::compile("NAME", kSample)->isTrue(record));
    EXPECT_TRUE(Expression::compile("FLAG", kSample)->isTrue(record));
}

// Copying an Expression must not tie the copy to the object it came from.
TEST(LanguageResults, CopiesShareTheCompiledForm)
{
    std::optional<Expression> original = Expression::compile("UPPER(NAME)", kSample);
    ASSERT_TRUE(original);
    const Expression copy = *original;
    // Destroys the original before the copy is used. If the copy merely pointed into it, the
    // evaluation below would read freed memory.
    original.reset();
    EXPECT_EQ(copy.evaluate(MemoryRecord(kSample, sampleRecord())), QVariant(pad("MÜLLER", 10)));
}

// The case supplies the end of the message, starting with the position; the test adds the fixed
// beginning and the quoted expression. Positions count characters from 1.
struct ErrorCase {
    const char *name;
    const char *expression;
    const char *message; // part of the message after "an Position"
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }

class LanguageErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares the complete message, so a change of wording, position or type name in the compiler
// shows up here.
TEST_P(LanguageErrors, NameTheProblemAndPosition)
{
    const ErrorCase &c = GetParam();
    QString error;
    EXPECT_FALSE(Expression::compile(u(c.expression), kSample, &error).has_value());
    // Both values go into a single arg() call, which fills the placeholders in one pass. With two
    // chained calls, the second would also replace a %2 inside the quoted expression, which breaks
    // the case "percent_signs_kept".
    const QString expected = QStringLiteral("Fehler im Ausdruck \"%1\" an Position %2")
                                 .arg(u(c.expression), u(c.message));
    EXPECT_EQ(error, expected);
}

// The position points at the part to blame. A type mismatch names the operator, so NAME+1 reports
// 5; a wrong argument type names the argument, 7 in UPPER(ZAHL); a wrong count names the function,
// 1. An unclosed text is reported at its opening quote. When something is missing at the end, the
// position is one past the last character: "(NAME" has 5 characters and reports 6. In A->NAME the
// operator is reported, although A is not a field of the table either.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageErrors,
    ::testing::Values(
        ErrorCase{"unknown_function", "FOO(NAME)", "1: unbekannte Funktion \"FOO\"."},
        ErrorCase{"unknown_field", "NAME+XYZ", "6: unbekanntes Feld \"XYZ\"."},
        ErrorCase{"text_plus_number", "NAME+1", "5: \"+\" passt nicht zu Text und Zahl."},
        ErrorCase{"text_minus_text", "NAME-VORNAME", "5: \"-\" passt nicht zu Text und Text."},
        ErrorCase{"compare_mixed", "NAME=1", "5: \"=\" vergleicht Text mit Zahl."},
        ErrorCase{"and_on_number", "ZAHL .AND. FLAG", "6: \".AND.\" verlangt logische Werte, nicht Zahl."},
        ErrorCase{"not_on_text", "!NAME", "1: \"!\" verlangt logische Werte, nicht Text."},
        ErrorCase{"minus_on_text", "-NAME", "1: \"-\" verlangt eine Zahl, nicht Text."},
        ErrorCase{"argument_count", "SUBSTR(NAME)", "1: SUBSTR erwartet 2 bis 3 Argumente, nicht 1."},
        ErrorCase{"argument_count_none", "RECNO(1)", "1: RECNO erwartet 0 Argumente, nicht 1."},
        ErrorCase{"argument_type", "UPPER(ZAHL)", "7: Argument 1 von UPPER muss Text sein, nicht Zahl."},
        ErrorCase{"unclosed_text", "NAME='abc", "6: der Text ist nicht mit ' abgeschlossen."},
        ErrorCase{"missing_paren", "(NAME", "6: \")\" fehlt."},
        ErrorCase{"missing_call_paren", "UPPER(NAME", "11: \")\" fehlt."},
        ErrorCase{"empty", "", "1: der Ausdruck ist leer."},
        ErrorCase{"blank", "   ", "1: der Ausdruck ist leer."},
        ErrorCase{"trailing", "NAME NAME", "6: unerwartetes \"NAME\"."},
        ErrorCase{"dangling_operator", "1 +", "4: der Ausdruck endet unerwartet."},
        ErrorCase{"alias", "A->NAME", "2: unbekannter Operator \"->\"."},
        ErrorCase{"macro", "&NAME", "1: unbekannter Operator \"&\"."},
        ErrorCase{"assignment", "NAME:='x'", "5: unbekannter Operator \":=\"."},
        ErrorCase{"power", "2**3", "2: unbekannter Operator \"**\"."},
        ErrorCase{"brackets", "NAME=[x]", "6: unerwartetes Zeichen \"[\"."},
        ErrorCase{"dot_word", "FLAG .X. FLAG", "6: unbekannter Operator \".X.\"."},
        ErrorCase{"logical_order", "FLAG < .T.", "6: logische Werte lassen sich mit \"<\" nicht vergleichen."},
        ErrorCase{"contains_numbers", "1$2", "2: \"$\" verlangt Texte, nicht Zahl."},
        ErrorCase{"iif_branches", "IIF(FLAG,1,'a')", "12: IIF verlangt zwei Zweige gleichen Typs, nicht Zahl und Text."},
        ErrorCase{"pad_fill", "PADR(NAME,5,'ab')", "13: das Füllzeichen von PADR muss ein Text aus einem Zeichen sein."},
        ErrorCase{"unsupported_field_type", "BILD", "1: das Feld \"BILD\" hat den nicht unterstützten Typ G."},
        ErrorCase{"close_without_open", "NAME)", "5: unerwartetes \")\"."},
        ErrorCase{"percent_signs_kept", "'%2%1%3'+X", "10: unbekanntes Feld \"X\"."}));

// A very long or deep text must end in an ordinary error and not exhaust the stack. This is a
// plain TEST, so it belongs to the suite LanguageErrors, while the parameterised cases above run
// as Table/LanguageErrors; the two do not share a fixture.
TEST(LanguageErrors, DeepNestingIsRefusedNotRecursedInto)
{
    // Expects the text to be refused and hands back the message. It has to be EXPECT here, because
    // an ASSERT returns without a value, which a lambda returning a QString does not permit.
    const auto errorOf = [](const QString &text) {
        QString error;
        EXPECT_FALSE(Expression::compile(text, kSample, &error).has_value());
        return error;
    };
    // Position 101 is the 101st opening parenthesis, so 100 levels are still let through and the
    // error comes long before the end of the text.
    EXPECT_TRUE(errorOf(QString(5000, '(') + "1" + QString(5000, ')'))
                    .endsWith(QStringLiteral("an Position 101: der Ausdruck ist zu tief verschachtelt.")));
    EXPECT_TRUE(errorOf(QString(5000, '!') + "FLAG").contains(QStringLiteral("zu tief verschachtelt")));
    // The blank keeps each minus sign a token of its own.
    EXPECT_TRUE(errorOf(QStringLiteral("- ").repeated(5000) + "1").contains(QStringLiteral("zu tief verschachtelt")));
    QString sum = "1";
    for (int i = 0; i < 50000; ++i)
        sum += "+1";
    // A chain of additions is limited as well, although it has no parentheses. The plus signs
    // stand at the even positions, so position 400 is the 200th of them, and the rest of the 50000
    // is not accepted either.
    EXPECT_TRUE(errorOf(sum).contains(QStringLiteral("an Position 400: der Ausdruck ist zu tief verschachtelt")));
    // Joined texts stay flat, however many there are.
    QString joined = "NAME";
    // A thousand joins are far beyond the 200 at which a sum of numbers is refused, so this passes
    // only if text joins do not add depth.
    for (int i = 0; i < 1000; ++i)
        joined += "+NAME";
    const std::optional<Expression> wide = Expression::compile(joined, kSample);
    ASSERT_TRUE(wide.has_value());
    // The first NAME and 1000 more, at 10 characters each: 1001 * 10 = 10010.
    EXPECT_EQ(wide->resultLength(), 10010);
}

// Leaves out the error pointer on a text that fails, so the compiler has a message but nowhere to
// store it. It must return an empty optional without writing through the missing pointer.
TEST(LanguageErrors, ErrorArgumentIsOptional)
{
    EXPECT_FALSE(Expression::compile("FOO()", kSample).has_value());
}

} // namespace
