// Blanks as the settings files and the path functions read them: spaces and
// tabs only, so that a line break or another control character is never
// taken away unseen.
#pragma once

#include <QChar>
#include <QStringView>

namespace blanks {

inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// text without the spaces and tabs at both ends.
inline QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace blanks
