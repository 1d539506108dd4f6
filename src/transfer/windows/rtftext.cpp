#include "transfer/windows/rtftext.h"

#include <QList>

#include <algorithm>

namespace transfer {

namespace {

// Only 0x80 to 0x9F need the table; other bytes equal their Unicode value. Byte 0x85 takes entry
// 5, which is 0x2026, and unassigned bytes give the replacement character 0xFFFD.
QChar fromWindows1252(unsigned char byte)
{
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(byte);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Destinations whose content is no running text.
bool skippedDestination(const QByteArray &word)
{
    // The comparison is exact and case-sensitive. A control word that is neither listed here nor
    // handled by rtfRuns() is dropped, but the text after it is kept.
    static const char *const names[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                        "header", "footer", "headerl", "headerr", "footerl", "footerr",
                                        "listtable", "listoverridetable", "rsidtbl", "generator",
                                        "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
                                        "datastore", "fldinst", "revtbl", "filetbl", "pgdsctbl"};
    for (const char *name : names)
        if (word == name)
            return true;
    return false;
}

} // namespace

QString rtfPlainText(const QByteArray &rtf)
{
    QString text;
    for (const RtfRun &run : rtfRuns(rtf))
        text += run.text;
    return text;
}

QList<RtfRun> rtfRuns(const QByteArray &rtf)
{
    // Plain text loses its carriage returns, so a CR LF pair becomes one line feed. Empty input
    // gives an empty list, not a run without text.
    if (!rtf.startsWith("{\\rtf")) {
        QString text;
        text.reserve(rtf.size());
        for (char c : rtf)
            if (c != '\r')
                text.append(fromWindows1252(static_cast<unsigned char>(c)));
        return text.isEmpty() ? QList<RtfRun>{} : QList<RtfRun>{RtfRun{text, false}};
    }
    // A new group starts as a copy of its parent, so bold and skip carry inwards, and changes made
    // inside vanish at the closing brace. unicodeSkip starts at 1, the RTF default.
    struct Group {
        bool skip = false;
        bool bold = false;
        int unicodeSkip = 1;
    };
    // Groups nested deeper than any real file are read as one level, so a
    // hostile file cannot make the stack grow without bound.
    constexpr int kMaxDepth = 256;
    // The bottom entry belongs to no brace and is never removed, so stack.last() is valid even
    // after surplus closing braces.
    QList<Group> stack{Group{}};
    int depth = 0;
    int pendingSkip = 0; // characters that stand in for the last Unicode escape
    QList<RtfRun> runs;
    const qsizetype n = rtf.size();
    auto append = [&](QChar c) {
        const bool bold = stack.last().bold;
        // A new run starts only when the weight changes, so neighbouring runs always differ in
        // bold.
        if (runs.isEmpty() || runs.last().bold != bold)
            runs.append(RtfRun{QString(), bold});
        runs.last().text.append(c);
    };
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!stack.last().skip)
            append(c);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
            // Pushing and popping use the same limit: the 256th open brace adds no entry, and its
            // closing brace, met while depth is 256, removes none. Testing one side only would
            // unbalance the stack.
            if (depth < kMaxDepth)
                stack.append(stack.last());
            pendingSkip = 0;
        } else if (c == '}') {
            if (depth > 0 && depth < kMaxDepth && stack.size() > 1)
                stack.removeLast();
            if (depth > 0)
                --depth;
            pendingSkip = 0;
        } else if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char next = rtf.at(i + 1);
            if (isLetter(next)) {
                qsizetype j = i + 1;
                // Takes 32 letters at most; further letters would be read as text.
                while (j < n && isLetter(rtf.at(j)) && j - i <= 32)
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                bool negative = false;
                if (j < n && rtf.at(j) == '-') {
                    negative = true;
                    ++j;
                }
                // hasParameter tells \b, which turns bold on, from \b0, which turns it off.
                qint64 parameter = 0;
                bool hasParameter = false;
                while (j < n && rtf.at(j) >= '0' && rtf.at(j) <= '9') {
                    // Further digits are still consumed but no longer added, so the value stays
                    // below 1000000000 and cannot overflow.
                    if (parameter < 100000000)
                        parameter = parameter * 10 + (rtf.at(j) - '0');
                    hasParameter = true;
                    ++j;
                }
                if (negative)
                    parameter = -parameter;
                // A single space ends the control word and belongs to it; a second one is text.
                if (j < n && rtf.at(j) == ' ')
                    ++j;
                // The loop's own ++i then lands on the first character after the control word.
                i = j - 1;
                if (word == "par" || word == "line" || word == "sect" || word == "page")
                    put(QLatin1Char('\n'));
                else if (word == "tab")
                    put(QLatin1Char('\t'));
                else if (word == "b")
                    stack.last().bold = !hasParameter || parameter != 0;
                else if (word == "plain")
                    stack.last().bold = false;
                else if (word == "uc" && hasParameter)
                    stack.last().unicodeSkip = int(std::clamp<qint64>(parameter, 0, 10));
                else if (word == "u" && hasParameter) {
                    const qint64 code = parameter < 0 ? parameter + 65536 : parameter;
                    const bool valid = (code > 0 && code < 0xD800) || (code > 0xDFFF && code <= 0xFFFF);
                    if (!stack.last().skip && pendingSkip == 0)
                        append(valid ? QChar(char16_t(code)) : QChar(0xFFFD));
                    pendingSkip = stack.last().unicodeSkip;
                } else if (skippedDestination(word))
                    stack.last().skip = true;
            } else if (next == '\'') {
                // \'e4 gives 14 * 16 + 4 = 228, which is "ä". If a digit is missing or invalid,
                // only the backslash and quote are dropped and the rest is read as text.
                const int hi = i + 2 < n ? hexValue(rtf.at(i + 2)) : -1;
                const int lo = i + 3 < n ? hexValue(rtf.at(i + 3)) : -1;
                if (hi >= 0 && lo >= 0) {
                    put(fromWindows1252(static_cast<unsigned char>(hi * 16 + lo)));
                    i += 3;
                } else {
                    i += 1;
                }
            } else if (next == '*') {
                // An optional destination this reader does not know.
                stack.last().skip = true;
                i += 1;
            } else if (next == '~') {
                put(QChar(0x00A0));
                i += 1;
            } else if (next == '\\' || next == '{' || next == '}') {
                put(QLatin1Char(next));
                i += 1;
            } else if (next == '\r' || next == '\n') {
                // An escaped line end means a paragraph break. For backslash CR LF only the CR is
                // consumed here; the LF is then ignored as a bare line break, so one break
                // results.
                put(QLatin1Char('\n'));
                i += 1;
            } else {
                // Other control symbols, such as the optional hyphen \-, leave nothing in the
                // text.
                i += 1;
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks of the file itself carry no meaning.
        } else {
            put(fromWindows1252(static_cast<unsigned char>(c)));
        }
    }
    return runs;
}

} // namespace transfer
