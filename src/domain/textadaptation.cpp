#include "textadaptation.h"

#include <QRegularExpression>

namespace domain {

namespace {

struct Replacement {
    const char *search;
    const char *replacement;
};

// Each step replaces every occurrence, left to right, without overlaps, on
// the result of the step before. Blanks and commas belong to the search
// texts, so only whole words between them are found.
const Replacement kPronounSteps[] = {
    {" er ", " sie "},       {" er,", " sie,"},       {" ihm ", " ihr "},     {" ihm,", " ihr,"},
    {" ihn ", " sie "},      {" seine ", " ihre "},   {" seinen ", " ihren "}, {" seines ", " ihres "},
    {" sein ", " ihr "},
};

const Replacement kClosingSteps[] = {
    {" war ein ", " war eine "},
    {"Ihm ", "Ihr "},
    {"Sein ", "Ihr "},
    {"Seine ", "Ihre "},
};

// The article goes with the noun: "der Schüler" must not become
// "de Schülerin", so the whole noun phrase is replaced before the general
// "-r Schüler" step. Whole words only ("jeder Schüler" keeps its "jeder").
struct PatternStep {
    QRegularExpression pattern;
    QString replacement;
};

const QList<PatternStep> &articleSteps()
{
    static const QList<PatternStep> steps = {
        {QRegularExpression(QStringLiteral("(?<!\\w)Der Schüler(?!\\w)")), QStringLiteral("Die Schülerin")},
        {QRegularExpression(QStringLiteral("(?<!\\w)der Schüler(?!\\w)")), QStringLiteral("die Schülerin")},
        {QRegularExpression(QStringLiteral("(?<!\\w)dem Schüler(?!\\w)")), QStringLiteral("der Schülerin")},
        {QRegularExpression(QStringLiteral("(?<!\\w)des Schülers(?!\\w)")), QStringLiteral("der Schülerin")},
    };
    return steps;
}

// "guter Schüler" becomes "gute Schülerin"; a "Schülerin" made by the
// article step is left alone.
const QRegularExpression &adjectiveStep()
{
    static const QRegularExpression pattern(QStringLiteral("r Schüler(?!in)"));
    return pattern;
}

// "Er" opening the text or a sentence.
const QRegularExpression &sentenceStartEr()
{
    static const QRegularExpression pattern(QStringLiteral("(^|[.!?] )Er "));
    return pattern;
}

bool onlyWhitespace(const QString &text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace

QString TEXTPARSE(const QString &text, const QString &sexCode)
{
    if (onlyWhitespace(text))
        return QString();
    if (!sexCode.startsWith(u'w'))
        return text;
    QString result = text;
    for (const Replacement &step : kPronounSteps)
        result.replace(QString::fromUtf8(step.search), QString::fromUtf8(step.replacement));
    for (const PatternStep &step : articleSteps())
        result.replace(step.pattern, step.replacement);
    result.replace(adjectiveStep(), QStringLiteral(" Schülerin"));
    for (const Replacement &step : kClosingSteps)
        result.replace(QString::fromUtf8(step.search), QString::fromUtf8(step.replacement));
    result.replace(sentenceStartEr(), QStringLiteral("\\1Sie "));
    return result;
}

} // namespace domain
