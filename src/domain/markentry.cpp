/*
 * Checks marks typed as text and forms written exam marks from pairs of corrector marks.
 * checkTypedMark only classifies the text and supplies the value and cell text;
 * checkTypedMarkWithTone adds the feedback to the user. applyCorrectorAverage looks up the
 * subject's field names, averages the two corrector fields and stores a result only when both hold
 * a mark.
 */
#include "markentry.h"

#include "domain/markvalues.h"
#include "platform/system/decimalrounding.h"
#include "platform/system/userinterface.h"

#include <QRegularExpression>

namespace domain {

TypedMark checkTypedMark(const QString &text)
{
    // Starts out as Refused with value 0, so each plain return of result below is a refusal.
    TypedMark result;
    const QString s = text.trimmed();
    if (s.isEmpty() || s == QLatin1String("-")) {
        result.kind = TypedMark::Kind::Cleared;
        result.cellText = QStringLiteral("-");
        return result;
    }
    // Both digit groups may be empty, so that "2," and ",5" match; a lone sign or comma matches
    // too and is turned away by the test after it.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch match = number.match(s);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return result;  // Refused: no number

    const bool negative = match.captured(1) == QLatin1String("-");
    const QString whole = match.captured(2);
    const QString decimals = match.captured(3);
    bool ok = false;
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.')
        + (decimals.isEmpty() ? QStringLiteral("0") : decimals);
    const double typed = plain.toDouble(&ok);
    if (!ok)
        return result;
    // Comes before the range test, so that "0,0" and also "-0" clear the mark instead of being
    // refused.
    if (typed == 0.0) {
        result.kind = TypedMark::Kind::Cleared;
        result.cellText = QStringLiteral("-");
        return result;
    }
    // typed carries no sign, so without the test of negative "-2" would be accepted as 2.
    if (negative || typed < 1.0 || typed > 6.0)
        return result;  // Refused: outside 1..6

    // Rounded once, by the rule the mark's field stores it with, so that what
    // the cell shows and the whole mark taken from it agree with the file.
    const std::optional<decimalrounding::Digits> rounded = decimalrounding::round(typed, 1);
    if (!rounded)
        return result;
    result.kind = TypedMark::Kind::Accepted;
    result.value = decimalrounding::roundedValue(typed, 1);
    result.cellText = rounded->integerPart + QLatin1Char(',') + rounded->decimalPart;
    return result;
}

TypedMark checkTypedMarkWithTone(const QString &text)
{
    TypedMark result = checkTypedMark(text);
    // Only a refusal is reported. The result goes back unchanged, so the caller still has to look
    // at its kind before storing anything.
    if (result.kind == TypedMark::Kind::Refused) {
        ERRORBEEP();
        UserInterface::current().statusMessage(invalidMarkMessage(text));
    }
    return result;
}

QString invalidMarkMessage(const QString &text)
{
    return QStringLiteral("Ungültige Note: ") + text.trimmed();
}

std::optional<CorrectorSubject> correctorSubject(int subject)
{
    switch (subject) {
    case 1:
        return CorrectorSubject{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("DEUS"),
                                QStringLiteral("Korrekturnoten DEUTSCH"), QStringLiteral("DEUTSCH")};
    case 2:
        return CorrectorSubject{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("ENGS"),
                                QStringLiteral("Korrekturnoten ENGLISCH"), QStringLiteral("ENGLISCH")};
    case 3:
        return CorrectorSubject{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("MATS"),
                                QStringLiteral("Korrekturnoten MATHEMATIK"), QStringLiteral("MATHEMATIK")};
    default:
        return std::nullopt;
    }
}

std::optional<double> correctorAverage(double first, double second)
{
    // Zero is tested separately from validity, because it means no mark: averaging 0 and 3 would
    // give 1.5.
    if (!isValidMark(first) || !isValidMark(second) || first == 0 || second == 0)
        return std::nullopt;
    // Corrector marks 2.0 and 2.5 give 2.25 before KORREKT.
    return KORREKT((first + second) / 2);
}

bool applyCorrectorAverage(CandidateRecord &record, int subject)
{
    const std::optional<CorrectorSubject> fields = correctorSubject(subject);
    if (!fields)
        return false;
    const std::optional<double> written =
        correctorAverage(record.number(fields->firstField), record.number(fields->secondField));
    if (!written)
        return false;
    return record.put(fields->writtenField, *written);
}

QString correctorAverageMessage(const CorrectorSubject &subject)
{
    return QStringLiteral("Die schriftlichen Durchschnittsnoten im Fach ") + subject.messageName
        + QStringLiteral(" wurden eingetragen.");
}

} // namespace domain
