/*
 * Counts exam results per class and overall, and lays them out as fixed-width text. The class list
 * first yields one empty row per class and the label width, then each candidate is counted into
 * the overall figures and the rows of their class. Only after that are the row texts made, since
 * they need the final sums and the widest label. The candidate lines are built during the
 * counting, and those of the passed are sorted at the end.
 */
#include "print/examstatistics.h"

#include "data/classlist.h"
#include "platform/system/decimalrounding.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/germancollation.h"

#include <algorithm>

namespace print {

namespace {

QString count3(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char(' '));
}

QString fullName(const QString &firstName, const QString &surname)
{
    return firstName.trimmed() + QLatin1Char(' ') + surname.trimmed();
}

// text padded or cut to width; a cut that takes more than blanks ends with
// "…", so a long name is never cut silently.
QString fitted(const QString &text, int width)
{
    // The ellipsis takes the last place, so the result is exactly width characters long. A tail of
    // blanks is dropped without a mark.
    if (text.size() > width && !text.mid(width).trimmed().isEmpty())
        return text.left(width - 1) + QChar(0x2026);
    return text.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace

QString markWithComma(double value)
{
    return QString::number(decimalrounding::roundedValue(value, 1), 'f', 1)
        .replace(QLatin1Char('.'), QLatin1Char(','))
        .rightJustified(3, QLatin1Char(' '));
}

QString statisticsRowText(const QString &label, int labelWidth, int passed, const std::array<int, 4> &grades,
                          double average, int failed)
{
    QString figures = QStringLiteral("|  ") + count3(passed) + QStringLiteral("     |  ") + count3(grades[0]) +
                      QStringLiteral("   |  ") + count3(grades[1]) + QStringLiteral("   |  ") + count3(grades[2]) +
                      QStringLiteral("   |  ") + count3(grades[3]) + QStringLiteral("   |    ") +
                      markWithComma(average) + QStringLiteral("       |   ") + count3(failed);
    // Both replacements keep the length, so the columns stay in line. They need a blank on each
    // side: 10 is left alone, and the failed count, which ends the text, keeps its 0. The label is
    // added afterwards so that digits in a class name are not touched.
    figures.replace(QStringLiteral(" 0 "), QStringLiteral(" - "));
    figures.replace(QStringLiteral(" 0,0 "), QStringLiteral(" --- "));
    return label.leftJustified(labelWidth, QLatin1Char(' ')) + figures;
}

QString passedCandidateLine(double schnitt, const QString &storedClass, const QString &firstName,
                            const QString &surname)
{
    return markWithComma(schnitt) + QStringLiteral("   ") + fitted(storedClass, 14) + QStringLiteral("   ") +
           fitted(fullName(firstName, surname), 40) + QStringLiteral("\r\n");
}

QString failedCandidateLine(const QString &storedClass, const QString &firstName, const QString &surname)
{
    // Name, six blanks and class share 45 characters, so a name of up to 25 leaves the full 14 for
    // the class. Longer names eat into the class: with 38 characters, "9a" gives way to "…".
    return fitted(fullName(firstName, surname) + QStringLiteral("      ") + fitted(storedClass, 14), 45) +
           QStringLiteral("\r\n");
}

ExamStatistics computeExamStatistics(const std::vector<Record> &candidates, const QStringList &classList)
{
    ExamStatistics s;
    for (const QString &entry : classList) {
        const QString name = dbf::xbase::rtrim(entry).toString();
        if (name.trimmed().isEmpty() || entry == QLatin1String(data::kAllClasses))
            continue;
        StatisticsRow row;
        row.label = name;
        s.rows.append(row);
        s.labelWidth = std::max<int>(s.labelWidth, static_cast<int>(name.size()));
    }

    for (const Record &r : candidates) {
        // These candidates appear in no figure and no line.
        if (numberOf(r, QStringLiteral("RANGSTATUS")) >= 3)
            continue;
        // Counted on their own, and so neither in gesamtzahl nor in a class row.
        if (flagOf(r, QStringLiteral("WRS"))) {
            ++s.wrs;
            continue;
        }
        ++s.gesamtzahl;
        const bool passed = flagOf(r, QStringLiteral("BESTANDEN"));
        const double schnitt = numberOf(r, QStringLiteral("SCHNITT"));
        const QString klasse = r.value(QStringLiteral("KLASSE")).toString();
        if (passed) {
            ++s.bestanden;
            // A pass without an average counts in bestanden but gets no line, so there can be
            // fewer lines than passes.
            if (schnitt > 0)
                s.passedLines.append(passedCandidateLine(schnitt, klasse, r.value(QStringLiteral("VORNAME_S")).toString(),
                                                         r.value(QStringLiteral("ZUNAME_S")).toString()));
        } else {
            s.failedLines.append(failedCandidateLine(klasse, r.value(QStringLiteral("VORNAME_S")).toString(),
                                                     r.value(QStringLiteral("ZUNAME_S")).toString()));
        }
        // A candidate whose class has no row still counts in the overall figures, but not in the
        // totals row, which is summed from the rows.
        for (StatisticsRow &row : s.rows) {
            if (!data::sameClassName(row.label, klasse))
                continue;
            if (passed) {
                ++row.passed;
                const int whole = static_cast<int>(decimalrounding::roundedValue(schnitt, 0));
                // An average of 2.4 rounds to 2 and goes to grades[1]. A pass that rounds outside
                // 1 to 4 has no grade column, so the four can add up to less than passed.
                if (whole >= 1 && whole <= 4)
                    ++row.grades[static_cast<std::size_t>(whole - 1)];
                row.averageSum += schnitt;
            } else {
                ++row.failed;
            }
        }
    }

    s.totals.label = QStringLiteral("Gesamt ");
    for (StatisticsRow &row : s.rows) {
        s.totals.passed += row.passed;
        for (std::size_t g = 0; g < 4; ++g)
            s.totals.grades[g] += row.grades[g];
        s.totals.averageSum += row.averageSum;
        s.totals.failed += row.failed;
        // Dividing by at least 1 lets a class without a pass come out as 0,0, which the row shows
        // as dashes.
        row.text = statisticsRowText(row.label, s.labelWidth, row.passed, row.grades,
                                     row.averageSum / std::max(1, row.passed), row.failed);
    }
    // Averaged over candidates, not classes: one pass at 1.0 and three at 3.0 give 10 / 4 = 2.5.
    s.totals.text = statisticsRowText(s.totals.label, s.labelWidth, s.totals.passed, s.totals.grades,
                                      s.totals.averageSum / std::max(1, s.totals.passed), s.totals.failed);

    // Each line starts with its mark, so sorting the text puts the best marks first. Failed lines
    // keep the candidates' order.
    std::stable_sort(s.passedLines.begin(), s.passedLines.end(),
                     [](const QString &a, const QString &b) { return germancollation::lessText(a, b); });
    return s;
}

} // namespace print
