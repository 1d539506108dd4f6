/*
 * Judges typed marks and decides which displayed marks are red, working on field names and texts
 * without touching a control. Page numbers select the field lists, and an unknown page gets an
 * empty list, so nothing on it is checked or coloured. Typed text goes through the domain rule,
 * which alone decides acceptance; the number parsing here serves the refusal message and the
 * colours.
 */
#include "candidate/markcheck.h"

#include "domain/markentry.h"
#include "domain/markvalues.h"

#include <QRegularExpression>

namespace candidate {

namespace {

const QString kPleaseCorrect = QStringLiteral("     Bitte korrekte Noteneingabe!");

// The number a typed text stands for, with comma or point; nothing when the
// text is no number at all.
std::optional<double> typedNumber(const QString &text)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

const QStringList &checkedMarkFields(int page)
{
    static const QStringList page1 = {"RELJ", "ETHJ", "DEUJ", "ENGJ", "MATJ", "GES",   "GEO", "GK",  "WBS",
                                      "PHY",  "PROFJ", "CH",  "BIO",  "MUS",  "BK",    "SPO", "TE",  "AES",
                                      "FRZ",  "WPF_SPORT", "INF"};
    static const QStringList page3 = {"DEZ_ENGL", "DEUS",     "ENGS",      "MATS",     "DEUM",
                                      "MATM",     "TE_PRAKT", "AES_PRAKT", "SPO_PRAKT"};
    static const QStringList none;
    return page == 1 ? page1 : page == 3 ? page3 : none;
}

// The lists hold upper-case names, so the field name is raised before the exact comparison.
bool isCheckedMark(int page, const QString &field)
{
    return checkedMarkFields(page).contains(field.toUpper());
}

MarkCheck checkTypedCandidateMark(const QString &field, const QString &text)
{
    MarkCheck result;
    const domain::TypedMark mark = domain::checkTypedMark(text);
    if (mark.kind == domain::TypedMark::Kind::Refused) {
        const std::optional<double> number = typedNumber(text);
        // A refused number is shown in one uniform form with one decimal, so a refused "12.34"
        // appears as "12,3". Text that is no number is shown as typed.
        const QString shown = number ? QStringLiteral("%1").arg(*number, 3, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
                                     : text;
        result.message = QStringLiteral("Ungültige Note: ") + shown + kPleaseCorrect;
        return result;
    }
    result.accepted = true;
    // A cleared entry is stored as 0, the same value the completeness check treats as a missing
    // mark.
    result.value = mark.kind == domain::TypedMark::Kind::Cleared ? 0.0 : mark.value;
    // INF has a companion field: accepting it also hands back a write of the whole mark, as text,
    // to HINF. The caller must apply writes as well as value, or the two fields drift apart.
    if (field.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
        result.writes.append({QStringLiteral("HINF"), QString::number(domain::wholeMarkOf(result.value))});
    return result;
}

// Unlike typedNumber, this reads only the start and ignores what follows: "3,5 abc" gives 3.5, and
// "abc 3" gives 0.
double leadingNumber(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("^\\s*([+-]?\\d+(?:[.,]\\d*)?|[+-]?[.,]\\d+)"));
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return 0;
    QString s = match.captured(1);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s.toDouble();
}

const QStringList &colouredFields(int page)
{
    static const QStringList page1 = {"RELJ", "ETHJ", "DEUJ", "ENGJ", "MATJ"};
    static const QStringList page3 = {"DEUS", "ENGS", "MATS", "DEUM", "MATM"};
    static const QStringList page4 = {"HRELIGION", "HETHIK", "HDEUTSCH", "HENGLISCH", "HMATHE", "HGES",
                                      "HGEO",      "HGK",    "HWBS",     "HPHY",      "HCH",    "HBIO",
                                      "HMUS",      "HBK",    "HSPO",     "HINF",      "HPROF"};
    static const QStringList none;
    return page == 1 ? page1 : page == 3 ? page3 : page == 4 ? page4 : none;
}

// The threshold itself isn't red: with 4.1, "4,1" stays normal and "4,2" turns red. A text without
// a leading number counts as 0.
bool isRedMark(const QString &text, double threshold)
{
    return leadingNumber(text) > threshold;
}

// No map at all means that colouring is off, which differs from an entry with false, a field that
// is shown but not red. Fields absent from texts get no entry, and their names must match the list
// in exact case.
std::optional<std::map<QString, bool>> markColours(int page, const std::map<QString, QString> &texts,
                                                   bool colourDisplayOn, double threshold)
{
    if (!colourDisplayOn)
        return std::nullopt;
    std::map<QString, bool> colours;
    for (const QString &field : colouredFields(page)) {
        const auto it = texts.find(field);
        if (it != texts.end())
            colours[field] = isRedMark(it->second, threshold);
    }
    return colours;
}

} // namespace candidate
