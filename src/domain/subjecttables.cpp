/*
 * Supplies fixed lists of subject names, mark fields and filters, and translates subject codes
 * with the caller's ini values. Several lists run parallel: a name, its field and its filter are
 * linked by position alone, so an entry added or moved in one list shifts it against its partners.
 * The year-mark and final-mark tables come from one array, from which the entry mode picks the
 * columns. The shared constants are never changed, so the calls need no particular order.
 */
#include "subjecttables.h"

namespace domain {

namespace {

// Compares true with true and so holds for every record; it fills the filter place of subjects
// without a restriction.
const QString kAll = QStringLiteral(".T.=.T.");
const QString kFaecher = QStringLiteral("Fächer");

// Decodes before padding, so an umlaut counts as one character. Longer texts are not cut:
// "Französisch (RS / GMS)" has 22 characters and gets one blank at width 23.
QString padded(const char *text, int width)
{
    return QString::fromUtf8(text).leftJustified(width, QLatin1Char(' '));
}

// Rows 1 to 21 of entry modes 1 and 3: year-mark field, final-mark field,
// caption of mode 1, caption of mode 3, filter.
struct YearRow {
    const char *yearField;
    const char *finalField;
    const char *caption1;
    const char *caption3;
    const char *filter;
};

// Same subject order as FACHARRAY(1). The field columns differ only for DEU, ENG and MAT, the
// captions only in the last row. The filters of the first two rows exclude each other, so a
// candidate falls under religion or ethics, not both.
const YearRow kYearRows[] = {
    {"RELJ", "RELJ", "Religionslehre", "Religionslehre", "Relunt_ID<>9685"},
    {"ETHJ", "ETHJ", "Ethik", "Ethik", "Relunt_ID=9685"},
    {"DEUJ", "DEUD", "Deutsch", "Deutsch", ".T.=.T."},
    {"ENGJ", "ENGD", "Englisch", "Englisch", ".T.=.T."},
    {"MATJ", "MATD", "Mathematik", "Mathematik", ".T.=.T."},
    {"GES", "GES", "Geschichte", "Geschichte", ".T.=.T."},
    {"GEO", "GEO", "Geographie", "Geographie", ".T.=.T."},
    {"GK", "GK", "Gemeinschaftskunde", "Gemeinschaftskunde", ".T.=.T."},
    {"WBS", "WBS", "WBS", "WBS", ".T.=.T."},
    {"PHY", "PHY", "Physik", "Physik", ".T.=.T."},
    {"CH", "CH", "Chemie", "Chemie", ".T.=.T."},
    {"BIO", "BIO", "Biologie", "Biologie", ".T.=.T."},
    {"MUS", "MUS", "Musik", "Musik", ".T.=.T."},
    {"BK", "BK", "Bildende Kunst", "Bildende Kunst", ".T.=.T."},
    {"SPO", "SPO", "Sport", "Sport", "kein_Spo=.F."},
    {"TE", "TE", "Technik", "Technik", "Profil_ID=9793"},
    {"AES", "AES", "AES", "AES", "Profil_ID=210001 .or. Profil_ID=26585"},
    {"FRZ", "FRZ", "Französisch", "Französisch", "Profil_ID=9211"},
    {"PROFJ", "PROFJ", "Profilfach (GMS)", "Profilfach (GMS)", "Schulart='7'"},
    {"INF", "INF", "Wahlfach Informatik", "Wahlfach Informatik", ".T.=.T."},
    {"WPF_SPORT", "WPF_SPORT", "Sport WPF", "Sport (WPF)", "Profil_ID=210002"},
};

} // namespace

// The modes are not those of FELDANMELDUNG throughout: mode 3 gives three subjects here but all 21
// rows there. In mode 1 the first two names stay unpadded, so comparing names needs care with
// trailing blanks.
QStringList FACHARRAY(int mode)
{
    switch (mode) {
    case 1: {
        QStringList names{QStringLiteral("Religionslehre"), QStringLiteral("Ethik")};
        const char *rest[] = {"Deutsch", "Englisch", "Mathematik", "Geschichte", "Geographie",
                              "Gemeinschaftskunde", "WBS", "Physik", "Chemie", "Biologie", "Musik",
                              "Bildende Kunst", "Sport", "Technik", "AES", "Französisch (RS / GMS)",
                              "Profilfach (GMS)", "Wahlfach Informatik", "Sport WPF"};
        for (const char *name : rest)
            names.append(padded(name, 23));
        return names;
    }
    case 2:
        return {QStringLiteral("Deutsch"), QStringLiteral("Englisch"), QStringLiteral("Mathematik"),
                QStringLiteral("Kommunikationsprüfung")};
    case 3:
        return {QStringLiteral("Musik"), QStringLiteral("Sport"), QStringLiteral("Bildende Kunst")};
    case 4:
        return {QStringLiteral("Deutsch"), QStringLiteral("Mathematik")};
    case 5:
        return {QStringLiteral("Deutsch"), QStringLiteral("Mathematik"), QStringLiteral("Technik"),
                QStringLiteral("AES")};
    default:
        return {};
    }
}

QList<MarkFieldRow> FELDANMELDUNG(int mode)
{
    QList<MarkFieldRow> rows;
    switch (mode) {
    case 1:
    case 3:
        // Only 1 or 3 arrives here, so "not 1" means the final-mark side: the third row yields
        // DEUJ in mode 1 and DEUD in mode 3.
        for (const YearRow &row : kYearRows)
            rows.append({QString::fromLatin1(mode == 1 ? row.yearField : row.finalField),
                         QString::fromUtf8(mode == 1 ? row.caption1 : row.caption3),
                         QString::fromLatin1(row.filter)});
        break;
    case 2:
        rows = {{QStringLiteral("DEUS"), QStringLiteral("Deutsch"), kAll},
                {QStringLiteral("ENGS"), QStringLiteral("Englisch"), kAll},
                {QStringLiteral("MATS"), QStringLiteral("Mathematik"), kAll},
                {QStringLiteral("DEZ_ENGL"), QStringLiteral("Kommunikations-Prüfung"), kAll}};
        break;
    default:
        break;
    }
    return rows;
}

// The first four entries follow the order of FACHARRAY2 and FELDPRUEFUNG2; the fifth has no
// counterpart there.
QStringList PRUEFFACHARRAY2()
{
    return {QStringLiteral("PDeu=.T."), QStringLiteral("PEngM1=.T."), QStringLiteral("PMat=.T."), kAll, kAll};
}

QStringList FACHARRAY2()
{
    return {padded("Deutsch", 23), padded("Englisch", 23), padded("Mathematik", 23),
            QStringLiteral("Projekt")};
}

QStringList FELDPRUEFUNG2()
{
    return {QStringLiteral("DeuS"), QStringLiteral("EngS"), QStringLiteral("MatS"), QStringLiteral("ProD")};
}

QStringList FACHARRAY3()
{
    return {padded("Musik", 21), padded("Sport", 20), padded("Bildende Kunst", 27)};
}

QStringList FELDANMELDUNGMSG()
{
    return {QStringLiteral("Mus"), QStringLiteral("Spo"), QStringLiteral("BK")};
}

QStringList FELDPRUEFUNG()
{
    return {QStringLiteral("RelM"), QStringLiteral("EthM"), QStringLiteral("DeuS"), QStringLiteral("ErdM"),
            QStringLiteral("GesM"), QStringLiteral("WilM"), QStringLiteral("EngS"), QStringLiteral("MatS"),
            QStringLiteral("PhyM"), QStringLiteral("BioM"), QStringLiteral("SpoM"), QStringLiteral("MusM"),
            QStringLiteral("BilM"), QStringLiteral("TecP"), QStringLiteral("HauP"),
            QStringLiteral("Note_Kl8N"), QStringLiteral("ProD")};
}

bool CHECKMSINDEX()
{
    return false;
}

QString GETFACH(const QString &text, const IniValues &qvnvw)
{
    const int underscore = text.indexOf(QLatin1Char('_'));
    // "12_mat" gives "mat", and a text ending in its first "_" gives an empty code.
    const QString code = underscore >= 0 ? text.mid(underscore + 1, 3) : text.left(3);
    QStringList names;
    QStringList codes;
    for (int i = 1; i <= 6; ++i) {
        names.append(iniString(qvnvw, kFaecher, QStringLiteral("Fach%1").arg(i)));
        codes.append(iniString(qvnvw, kFaecher, QStringLiteral("Kurz%1").arg(i)));
    }
    // Only the code from text is raised to capitals, so a Kurz value must be stored in capitals to
    // match. With Kurz3 "MAT", the code "mat" returns Fach3; of equal Kurz values the lowest
    // number wins.
    const QString upper = code.toUpper();
    for (int i = 0; i < 6; ++i) {
        if (codes.at(i) == upper)
            return names.at(i);
    }
    return code;
}

QStringList GETFAECHER(const IniValues &qvnvw)
{
    QStringList codes;
    for (int i = 1; i <= 6; ++i) {
        const QString code = iniString(qvnvw, kFaecher, QStringLiteral("Kurz%1").arg(i));
        // Skipping empty values closes the gaps, so a position does not reveal the key number:
        // without Kurz2, Kurz3 stands second.
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

} // namespace domain
