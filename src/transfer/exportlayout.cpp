/*
 * Supplies the fixed layout of the export: the fields and index tags of its two tables, the file
 * names in the archive, and where the marks and texts of a school type go. The field, tag, mark
 * and text lists are built once on first use and handed out by reference, so callers share one
 * unchanging object. isExportedType() is the gate: the code that fills the tables asks it first
 * and then relies on columnFor() and textRows(), which know the same three types. A type let
 * through here but absent there would get column 0 and no text rows.
 */
#include "transfer/exportlayout.h"

namespace transfer::exportlayout {

bool isExportedType(QChar schoolType)
{
    // An empty school type arrives as a null QChar, matches none of the three and is left out.
    return schoolType == QLatin1Char(kTypeHaupt) || schoolType == QLatin1Char(kTypeReal)
        || schoolType == QLatin1Char(kTypeGemeinschaft);
}

const dbf::Structure &candidateFields()
{
    static const dbf::Structure fields = [] {
        dbf::Structure s = {
            {"BARCODE", 'C', 8, 0},     {"ZUNAME_S", 'C', 50, 0},    {"VORNAME_S", 'C', 100, 0},
            {"GESCHLECHT", 'C', 1, 0},  {"ID_KLASSE", 'N', 8, 0},    {"GEB_DATUM", 'D', 8, 0},
            {"GEBURTSORT", 'C', 100, 0}, {"GEBURTSLAN", 'C', 100, 0}, {"STAATSANGE", 'C', 100, 0},
            {"BEKENNTNIS", 'C', 30, 0}, {"RELUNTER", 'C', 20, 0},    {"SCHNITT", 'N', 5, 2},
            {"LOB", 'L', 1, 0},         {"PREIS", 'L', 1, 0},        {"ETHIK", 'L', 1, 0},
        };
        // NOTE01 to NOTE50 sit between the 15 fields before and the 19 after, which makes 84. The
        // bound has to cover the highest column used by markColumns() and kAverageColumn, which is
        // 49.
        for (int column = 1; column <= 50; ++column)
            s.append({noteField(column), 'C', 4, 0});
        s.append({
            {"GESPRAECH", 'L', 1, 0},  {"SPRACHE1", 'C', 20, 0},   {"SPRACHE2", 'C', 20, 0},
            {"SPRACHE3", 'C', 20, 0},  {"SPRACHE4", 'C', 20, 0},   {"BESTE_MSG", 'C', 15, 0},
            {"PROJEKTDEZ", 'N', 3, 1}, {"SCHNITT_HS", 'N', 3, 1},  {"RELU_ART", 'N', 1, 0},
            {"SF_PAR16", 'L', 1, 0},   {"PRAESDEZ", 'N', 3, 1},    {"ID_FORM", 'N', 8, 0},
            {"GMS_DATEN", 'C', 50, 0}, {"RELIGION_U", 'C', 80, 0}, {"WAHLPF", 'C', 80, 0},
            {"PROFIL", 'C', 80, 0},    {"Z_DATUM", 'D', 8, 0},     {"GMS_ELT_N", 'N', 1, 0},
            {"NIVEAU", 'C', 1, 0},
        });
        return s;
    }();
    return fields;
}

const QList<dbf::TagSpec> &candidateTags()
{
    // The key texts are the certificate program's, blanks and letter case
    // included.
    static const QList<dbf::TagSpec> tags = {
        {"KLASSENAME", "Str( ID_KLASSE  ,8 , 0 ) + ZUNAME_S + VORNAME_S", "", false, false},
        {"KLASSE_SEX", "Str( Id_Klasse ,8 , 0 ) +GESCHLECHT + ZUNAME_S + VORNAME_S", "", false, false},
        {"BESTAND1", "str(ID_Klasse,8,0)+geschlecht+zuname_s+vorname_s", "", false, false},
        {"BESTAND2", "str(ID_Klasse,8,0)+zuname_s+vorname_s", "", false, false},
        {"BARCODE", "BARCODE", "", false, false},
    };
    return tags;
}

const dbf::Structure &textFields()
{
    static const dbf::Structure fields = {
        {"BARCODE", 'C', 8, 0}, {"ID_FACH", 'N', 8, 0}, {"INHALT", 'M', 10, 0},
        {"FACH_NR", 'N', 8, 0}, {"NIVEAU", 'C', 1, 0},  {"NOTE", 'C', 3, 0},
    };
    return fields;
}

const QList<dbf::TagSpec> &textTags()
{
    // str() right-aligns the number in 8 places, so text order equals number order: a candidate's
    // rows at 33, 35 and 39 sort that way, and rows with FACH_NR 0 come before them.
    static const QList<dbf::TagSpec> tags = {{"BARCODE", "BARCODE+str(Fach_Nr,8,0)", "", false, false}};
    return tags;
}

QStringList archiveMembers()
{
    // The candidates table has no memo field and so no .fpt; the text table needs one for INHALT.
    // The names must match the files createTable() makes, since the packed archive is checked
    // against this list.
    const QString candidates = QString::fromLatin1(kCandidateTable);
    const QString texts = QString::fromLatin1(kTextTable);
    return {candidates + QStringLiteral(".dbf"), candidates + QStringLiteral(".cdx"), texts + QStringLiteral(".dbf"),
            texts + QStringLiteral(".cdx"), texts + QStringLiteral(".fpt")};
}

int MarkColumn::columnFor(QChar schoolType) const
{
    if (schoolType == QLatin1Char(kTypeHaupt))
        return haupt;
    if (schoolType == QLatin1Char(kTypeReal))
        return real;
    if (schoolType == QLatin1Char(kTypeGemeinschaft))
        return gemeinschaft;
    // Reached for a type that is not exported; the caller treats it like a 0 in the table, as no
    // column to write.
    return 0;
}

const QList<MarkColumn> &markColumns()
{
    // bindSource() stores the field positions in this order and fillCandidates() pairs the two
    // lists by index. Within one school type no column occurs twice or meets the one in
    // kAverageColumn, so no mark overwrites another. HGES, for example, goes to 32 for type '2'
    // but to 8 for '3' and '7'.
    static const QList<MarkColumn> columns = {
        {"HRELIGION", 3, 3, 4},  {"HETHIK", 4, 4, 31}, {"HDEUTSCH", 5, 5, 5},  {"HENGLISCH", 6, 6, 6},
        {"HMATHE", 7, 7, 7},     {"HGES", 32, 8, 8},   {"HGEO", 33, 32, 10},   {"HGK", 34, 33, 11},
        {"HWBS", 35, 34, 12},    {"HPHY", 37, 36, 14}, {"HCH", 38, 37, 15},    {"HBIO", 39, 38, 16},
        {"HMUS", 40, 11, 17},    {"HBK", 41, 12, 18},  {"HSPO", 42, 13, 19},   {"HINF", 47, 41, 0},
        {"HAES", 44, 39, 28},    {"HTE", 43, 14, 27},  {"HFRZ", 10, 16, 29},   {"HPRO", 13, 48, 34},
        {"HPROF", 0, 0, 22},
    };
    return columns;
}

QString noteField(int column)
{
    return QStringLiteral("NOTE%1").arg(column, 2, 10, QLatin1Char('0'));
}

const QList<TextRow> &textRows(QChar schoolType)
{
    static const QList<TextRow> haupt = {
        {99462, 35, TextSource::Remarks},
        {99463, 33, TextSource::Activities},
        {99458, 39, TextSource::ProjectVerbal},
        {99460, 0, TextSource::ProjectTopics},
    };
    static const QList<TextRow> real = {
        {99553, 35, TextSource::Remarks},
        {99552, 33, TextSource::Activities},
        {99492, 39, TextSource::ProjectVerbal},
        {99647, 0, TextSource::ProjectTopics},
    };
    // This type has a fifth row for the certificate text and puts the project topics before
    // ProjectVerbal, the reverse of the other two.
    static const QList<TextRow> gemeinschaft = {
        {99594, 22, TextSource::Remarks},
        {99503, 24, TextSource::Activities},
        {99595, 0, TextSource::ProjectTopics},
        {99596, 0, TextSource::ProjectVerbal},
        {99496, 0, TextSource::Certificate},
    };
    static const QList<TextRow> none;
    if (schoolType == QLatin1Char(kTypeHaupt))
        return haupt;
    if (schoolType == QLatin1Char(kTypeReal))
        return real;
    if (schoolType == QLatin1Char(kTypeGemeinschaft))
        return gemeinschaft;
    return none;
}

} // namespace transfer::exportlayout
