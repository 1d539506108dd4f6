// The texts of laid-out pages as the cells hold them, for tests of how a
// printout fits its texts: the lines of one cell, and whether they print a
// value as the layout may (see report/reportlayout.h).
#pragma once

#include "platform/report/reportlayout.h"

#include <QStringList>

#include <cmath>

namespace laidout {

// A run of text items one under the other in one cell: a wrapped text, or a
// single line.
using Block = QStringList;

inline QList<Block> blocksOf(const report::Page &page)
{
    QList<Block> out;
    const report::Item *previous = nullptr;
    for (const report::Item &i : page.items) {
        if (i.kind != report::Item::Kind::Text)
            continue;
        const bool continues = previous && std::abs(previous->rect.left() - i.rect.left()) < 1e-6 &&
                               std::abs(previous->rect.width() - i.rect.width()) < 1e-6 &&
                               std::abs(previous->rect.bottom() - i.rect.top()) < 1e-6;
        if (continues)
            out.last() << i.text;
        else
            out << Block{i.text};
        previous = &i;
    }
    return out;
}

// Whether lines are value as the layout may print it: whole, broken only
// after blanks (never before a number) and after hyphens, and cut only
// visibly: a line ending in "…" holds the start of a word too wide for it,
// whose rest is left out.
inline bool printedAs(const Block &lines, const QString &value, QString *why)
{
    qsizetype pos = 0;
    for (int k = 0; k < lines.size(); ++k) {
        const bool cut = lines[k].endsWith(report::kCutMark);
        const QString body = cut ? lines[k].chopped(1) : lines[k];
        if (!value.mid(pos).startsWith(body)) {
            *why = QStringLiteral("line „%1“ is not the next part of „%2“").arg(lines[k], value);
            return false;
        }
        pos += body.size();
        const bool last = k == lines.size() - 1;
        if (cut) {
            if (last)
                return true;
            while (pos < value.size() && value[pos] != QLatin1Char(' '))
                ++pos;
        } else if (!last) {
            const bool afterHyphen = pos > 0 && value[pos - 1] == QLatin1Char('-');
            const bool atBlank = pos < value.size() && value[pos] == QLatin1Char(' ');
            if (!afterHyphen && !atBlank) {
                *why = QStringLiteral("„%1“ broken inside a word after „%2“").arg(value, lines[k]);
                return false;
            }
        }
        while (pos < value.size() && value[pos] == QLatin1Char(' '))
            ++pos;
        if (!last && pos < value.size() && value[pos].isDigit()) {
            *why = QStringLiteral("„%1“ broken before a number after „%2“").arg(value, lines[k]);
            return false;
        }
    }
    if (pos != value.size()) {
        *why = QStringLiteral("„%1“ ends without a mark after „%2“").arg(value, lines.join(QLatin1Char('|')));
        return false;
    }
    return true;
}

} // namespace laidout
