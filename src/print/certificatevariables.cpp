/*
 * Builds the named variables that a certificate form can print. Settings from the INI file, the
 * values of the run, the facts of one candidate and one work file record meet in LLDEFINEDATA,
 * which turns them into a flat list of name, type and text. defineRecord passes such a list to the
 * form job. Values travel as text throughout, and the type beside them tells the forms layer how
 * to read it.
 */
#include "print/certificatevariables.h"

#include "data/codetables.h"
#include "domain/markvalues.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/report/formjob.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace print {

namespace {

// Subtracted in dayNumberText, so 11.12.1998 is written as 2451159 - 1 = 2451158.
constexpr qint64 kJulianOffset = 1;  // QDate's Julian day of 11.12.1998 is 2451159

report::FormValueType formValueType(VariableType type)
{
    // The switch has no default, so a compiler can warn when a new VariableType is not handled.
    switch (type) {
    case VariableType::Number:
        return report::FormValueType::Number;
    case VariableType::Date:
        return report::FormValueType::Date;
    case VariableType::Logical:
        return report::FormValueType::Logical;
    case VariableType::Text:
        break;
    }
    return report::FormValueType::Text;
}

} // namespace

// Character and memo fields, and any unknown type letter, are passed on as text.
VariableType variableType(char type)
{
    switch (type) {
    case 'N':
    case 'F':
        return VariableType::Number;
    case 'D':
        return VariableType::Date;
    case 'L':
        return VariableType::Logical;
    default:
        return VariableType::Text;
    }
}

void defineRecord(report::FormJob &job, const QList<CertificateVariable> &vars)
{
    // Opens the record first, so that the definitions below belong to it.
    job.beginRecord();
    for (const CertificateVariable &v : vars)
        job.define(v.name, formValueType(v.type), v.value);
}

CertificateSettings readCertificateSettings(const QString &dataFolder)
{
    const INIFILE ini(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.INI")));
    // zentriert and wappen are read as text here, although LLDEFINEDATA later defines them as
    // numbers; fontsize is the one setting read as an integer.
    auto get = [&ini](const char *section, const char *key) {
        return ini.GETSTRING(QString::fromLatin1(section), QString::fromLatin1(key));
    };
    CertificateSettings s;
    s.schulname1 = get("Setup", "Schulname1");
    s.schulname2 = get("Setup", "Schulname2");
    s.schulname3 = get("Setup", "Schulname3");
    s.sbbzFoerderschwerpunkt = get("Setup", "SBBZ_Foerderschwerpunkt");
    s.schulleiter = get("Setup", "Schulleiter");
    s.vorsitz = get("Setup", "Vorsitz");
    s.zeugnisdatum = get("Setup", "Zeugnisdatum");
    s.schuljahr = get("Setup", "Schuljahr");
    s.ortDatum = get("Setup", "OrtDatum");
    s.zentriert = get("TEMP", "Zentriert");
    s.wappen = get("TEMP", "Wappen");
    s.fontname = get("TEMP", "Fontname");
    s.fontsize = int(ini.GETINT(QStringLiteral("TEMP"), QStringLiteral("Fontsize")));
    s.e1 = get("Sprachniveau", "E_1");
    s.e2 = get("Sprachniveau", "E_2");
    s.f1 = get("Sprachniveau", "F_1");
    s.f2 = get("Sprachniveau", "F_2");
    s.s1 = get("Sprachniveau", "S_1");
    s.s2 = get("Sprachniveau", "S_2");
    return s;
}

QString dayNumberText(const QVariant &date)
{
    const QDate d = date.toDate();
    // A missing or impossible date gives empty text instead of a day number, so an empty date
    // field does not show up as some day.
    if (!date.isValid() || !d.isValid())
        return QString();
    return QString::number(d.toJulianDay() - kJulianOffset);
}

// The text must suit the type that variableType gives for the same letter. Numbers are written
// with a point and the field's own decimals: 2.5 with one decimal is "2.5", and a missing value is
// "0.0". Character fields lose their trailing blanks, memos keep theirs.
QString fieldValueText(char type, int decimals, const QVariant &value)
{
    switch (type) {
    case 'C':
        return dbf::xbase::rtrim(value.toString()).toString();
    case 'M':
        return value.toString();
    case 'N':
    case 'F':
        return QString::number(value.isValid() ? value.toDouble() : 0.0, 'f', decimals);
    case 'D':
        return dayNumberText(value);
    case 'L':
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return value.toString();
    }
}

// Place "Ulm" and date "24.07.2026" give "Ulm, 24.07.2026". If one part is empty the other stands
// alone, without a comma.
QString placeAndDateLine(const QString &place, const QString &date)
{
    const QString p = place.trimmed();
    const QString d = date.trimmed();
    if (p.isEmpty())
        return d;
    // A place typed as "Stuttgart, 24.07.2026" already names its date.
    static const QRegularExpression aDate(QStringLiteral("\\b\\d{1,2}\\.\\s*\\d{1,2}\\.\\s*\\d{2,4}\\b"));
    // The contains test catches a date in words that is repeated in the place, such as "Ulm, im
    // Juli" with "im Juli"; the pattern catches a numeric date even when it differs from the one
    // set, such as "24. 7. 26".
    if (d.isEmpty() || p.contains(d) || aDate.match(p).hasMatch())
        return p;
    return p + QStringLiteral(", ") + d;
}

CertificateCandidate certificateCandidate(const report::Record &candidate)
{
    auto text = [&candidate](const char *field) {
        return candidate.value(QString::fromLatin1(field)).toString().trimmed();
    };
    auto number = [&candidate](const char *field) {
        const double v = candidate.value(QString::fromLatin1(field)).toDouble();
        // Clamping before rounding keeps llround within the range of its result. NaN and infinity
        // become 0.
        return std::isfinite(v) ? std::llround(std::clamp(v, -1e12, 1e12)) : 0LL;
    };
    QStringList languages{text("SPRACHE1"), text("SPRACHE2"), text("SPRACHE3")};
    // The text in PROFIL counts as a language only when the id marks the elective as a foreign
    // language.
    if (number("PROFIL_ID") == data::kElectiveForeignLanguage)
        languages << text("PROFIL");
    // Compares the beginning without regard to case, so an entry with an addition after the
    // language name still counts. Empty entries match nothing.
    const auto takes = [&languages](const QString &language) {
        return std::any_of(languages.cbegin(), languages.cend(), [&language](const QString &l) {
            return l.startsWith(language, Qt::CaseInsensitive);
        });
    };
    CertificateCandidate c;
    // Limited before the cast, so a damaged field value cannot overflow int.
    c.status = int(std::clamp<long long>(number("RANGSTATUS"), -1000000, 1000000));
    // The field states the exception: a record without NO_ENGLISH counts as taking English.
    c.english = !candidate.value(QStringLiteral("NO_ENGLISH")).toBool();
    c.french = takes(QStringLiteral("Französisch"));
    const QString spanish = QStringLiteral("Spanisch");
    const data::ProfileSubject *profile = data::profileSubjectById(int(std::clamp(number("PROFGMSID"), 0LL, 1LL << 30)));
    // Spanish can come from three places: the language fields, the text of PROFFACH or the subject
    // found by PROFGMSID. The lookup can give a null pointer, so it is tested before its name is
    // read.
    c.spanish = takes(spanish) || text("PROFFACH").startsWith(spanish, Qt::CaseInsensitive) ||
                (profile && profile->name == spanish);
    return c;
}

// Names the fields by their position in the structure, then adds the fixed variables. The position
// decides the group in front of the field name, so adding or moving a work file field can change
// the names the forms refer to.
QList<CertificateVariable> LLDEFINEDATA(const dbf::Structure &structure, const QVariantList &values,
                                        const CertificateSettings &settings, const CertificateRun &run,
                                        const CertificateCandidate &candidate)
{
    const int n = int(structure.size());
    int c = 0;
    int m = 0;
    // Counts from position 12 on: c the character fields of width 20, m the memo fields. Both set
    // the group limits below, so they must be complete before the second loop starts.
    for (int k = 12; k <= n; ++k) {
        const dbf::FieldSpec &f = structure[k - 1];
        if (f.type == 'C' && f.width == 20)
            ++c;
        if (f.type == 'M')
            ++m;
    }

    QList<CertificateVariable> out;
    out.reserve(n + 30);
    for (int k = 1; k <= n; ++k) {
        const dbf::FieldSpec &f = structure[k - 1];
        // values may be shorter than the structure, or empty. The field is then still defined,
        // with "FALSE", empty text or a zero according to its type.
        const QVariant value = k <= values.size() ? values[k - 1] : QVariant();
        const QString text = fieldValueText(f.type, f.decimals, value);
        const VariableType type = variableType(f.type);
        auto define = [&](const char *group) {
            out.append({QString::fromLatin1(group) + f.name.toUpper(), type, text});
        };
        // The tests are independent, not a chain, so a field whose position fits two groups is
        // defined once under each name.
        if (k <= 6)
            define("Schuelerdaten.");
        if (k >= 7 && k <= 11)
            define("Sonstiges.");
        if (k == 12 || k == 13)
            define("Kopfnoten.");
        // With c = 20 and m = 5 this group covers positions 14 to 50 except memos, the texts 50 to
        // 64 and the marks after them 65 to 68.
        if (k >= 14 && k <= 2 * c + 10 && f.type != 'M')
            define("Noten.");
        if (k >= 2 * c + 10 && k <= 2 * c + 9 + 3 * m)
            define("Texte.");
        if (k >= 2 * c + 10 + 3 * m && k <= 2 * c + 13 + 3 * m)
            define("Noten.");
        // Covers the last 21 fields, whatever the limits above work out to.
        if (k >= n - 20)
            define("Sonstiges.");
    }

    // The names are read as UTF-8 because some of them, such as those for Französisch, contain
    // letters outside ASCII.
    auto text = [&out](const char *name, const QString &value) {
        out.append({QString::fromUtf8(name), VariableType::Text, value});
    };
    auto number = [&out](const char *name, const QString &value) {
        out.append({QString::fromUtf8(name), VariableType::Number, value});
    };
    text("Schuelerdaten.Klasse", run.klasse);
    text("Sonstiges.Schulname_Zeile1", settings.schulname1);
    text("Sonstiges.Schulname_Zeile2", settings.schulname2);
    text("Sonstiges.Schulname_Zeile3", settings.schulname3);
    text("Sonstiges.SBBZ_Foerderschwerpunkt", settings.sbbzFoerderschwerpunkt);
    text("Sonstiges.Schulleiter", settings.schulleiter);
    text("Sonstiges.Klassenlehrer", run.klassenlehrer);
    number("Sonstiges.Klassenstufe", QString::number(run.klassenstufe));
    text("Sonstiges.Vorsitzender", settings.vorsitz);
    text("Sonstiges.Zeugnisdatum", settings.zeugnisdatum);
    text("Sonstiges.Schuljahr", settings.schuljahr);
    number("Sonstiges.Ausrichtung", settings.zentriert);
    number("Sonstiges.Wappen", settings.wappen);
    number("Sonstiges.Fontsize", QString::number(settings.fontsize));
    text("Sonstiges.Fontname", settings.fontname);
    number("Sonstiges.Ausdruck", QString::number(run.ausdruck));
    text("Sonstiges.OrtDatum_LEB", settings.ortDatum);
    number("Sonstiges.BildungsgangID", QString::number(run.bildungsgangId));
    // A level states what the candidate reached in their own language.
    const auto level = [](bool taken, const QString &setting) { return taken ? setting : QString(); };
    // A language not taken still gets its variable, with empty text, so the form finds the name
    // for each candidate.
    text("Sprachniveau.HS_Englisch_1", level(candidate.english, settings.e1));
    text("Sprachniveau.HS_Englisch_2", level(candidate.english, settings.e2));
    text("Sprachniveau.HS_Französisch_1", level(candidate.french, settings.f1));
    text("Sprachniveau.HS_Französisch_2", level(candidate.french, settings.f2));
    text("Sprachniveau.HS_Spanisch_1", level(candidate.spanish, settings.s1));
    text("Sprachniveau.HS_Spanisch_2", level(candidate.spanish, settings.s2));

    // Stays 0 when the record has no PROJEKTDEZ field or no values, and markWord then receives 0.
    int projectMark = 0;
    for (int k = 1; k <= n && k <= values.size(); ++k) {
        if (structure[k - 1].name.compare(QLatin1String("PROJEKTDEZ"), Qt::CaseInsensitive) == 0) {
            const double v = values[k - 1].toDouble();
            // NaN and infinity are caught before wholeMarkOf sees them.
            projectMark = std::isfinite(v) ? domain::wholeMarkOf(v) : 0;
        }
    }
    text("Noten.Projektpruefung", domain::markWord(projectMark));
    text("Sonstiges.OrtDatum_Zeile", placeAndDateLine(settings.ortDatum, settings.zeugnisdatum));
    number("Sonstiges.Status", QString::number(candidate.status));
    return out;
}

} // namespace print
