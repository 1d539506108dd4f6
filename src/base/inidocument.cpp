/*
 * Splits INI text into lines and answers every lookup and change by walking those lines from the
 * top, with parse() classifying each one as it is reached. No index is kept, so the lines are the
 * only state and an edit shows in the next read. Each walk carries a flag that a section header
 * switches on or off, which makes several sections of the same name act as one. Values pass
 * through encodeValue on the way in and decodeValue on the way out, and these two must stay each
 * other's inverse.
 */
#include "inidocument.h"

#include "platform/system/blanks.h"
#include "platform/system/cp1252.h"

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

IniDocument IniDocument::fromBytes(QByteArrayView bytes)
{
    IniDocument doc;
    const QString text = cp1252::decode(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        doc.mLines.append(line);
        // After the last line this is one past the text size, which ends the loop. A final line
        // feed adds no empty line: "a\n" gives one line, "a\n\n" gives two.
        start = end + 1;
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const QString &line : mLines) {
        out += cp1252::encode(line);
        out += "\r\n";
    }
    return out;
}

// The views in the result point into line, so they hold only while that string is neither changed
// nor removed.
IniDocument::ParsedLine IniDocument::parse(const QString &line)
{
    ParsedLine parsed;
    const QStringView trimmed = blanks::trimmed(line);
    if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';'))
        return parsed;
    if (trimmed.front() == QLatin1Char('[')) {
        // The last "]" closes the name, so "[a]b]" names the section "a]b", and text after that
        // bracket is ignored.
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            parsed.kind = LineKind::Section;
            parsed.name = blanks::trimmed(trimmed.mid(1, close - 1));
            return parsed;
        }
        // "[Name" without "]": as Windows reads it, no section header and no entry.
        return parsed;
    }
    // The first "=" divides the line: "a=b=c" gives the name "a" and the raw value "b=c". A line
    // starting with "=" is no entry.
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return parsed;
    const QStringView name = blanks::trimmed(trimmed.left(eq));
    if (name.isEmpty())
        return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = name;
    parsed.raw = trimmed.mid(eq + 1);
    return parsed;
}

QString IniDocument::decodeValue(QStringView raw)
{
    QStringView value = blanks::trimmed(raw);
    // Needs two characters, so a lone quote stays as it is. Only the outer pair goes: ""a""
    // becomes "a" with its quotes.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

QString IniDocument::encodeValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const bool blankAtEnds = blanks::isBlank(value.front()) || blanks::isBlank(value.back());
    // A value already in quotes gets a second pair, because the reader would strip its own: 'x' is
    // written as "'x'" and read back as 'x'. Quotes inside a value need no escape, since only the
    // two ends are looked at.
    const bool enclosed = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (blankAtEnds || enclosed)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool IniDocument::valueIsStorable(QStringView value)
{
    return value.size() <= maxValueLength && !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

bool IniDocument::nameIsStorable(QStringView name)
{
    // Trimming that shortens the name reveals a blank at either end, which parse() would drop.
    if (name.isEmpty() || blanks::trimmed(name).size() != name.size() || name.front() == QLatin1Char('[')
        || name.front() == QLatin1Char(';'))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('=') || c == QLatin1Char(']'))
            return false;
    }
    return true;
}

// The first matching entry wins, even if it stands in a later section of the same name; lines
// before the first header belong to no section.
std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (const QString &line : mLines) {
        const ParsedLine p = parse(line);
        if (p.kind == LineKind::Section)
            inSection = sameName(p.name, section);
        else if (inSection && p.kind == LineKind::Entry && sameName(p.name, key))
            return decodeValue(p.raw);
    }
    return std::nullopt;
}

// A key that occurs twice is listed twice.
QStringList IniDocument::keys(QStringView section) const
{
    QStringList result;
    bool inSection = false;
    for (const QString &line : mLines) {
        const ParsedLine p = parse(line);
        if (p.kind == LineKind::Section)
            inSection = sameName(p.name, section);
        else if (inSection && p.kind == LineKind::Entry)
            result.append(p.name.toString());
    }
    return result;
}

bool IniDocument::hasSection(QStringView section) const
{
    for (const QString &line : mLines) {
        const ParsedLine p = parse(line);
        if (p.kind == LineKind::Section && sameName(p.name, section))
            return true;
    }
    return false;
}

// Changes the entry that value() would find and leaves later duplicates alone. The search covers
// all sections of that name before anything is inserted, so a key in a second one is updated there
// and not added to the first.
void IniDocument::setValue(QStringView section, QStringView key, const QString &value)
{
    const QString encoded = encodeValue(value);
    bool inSection = false;
    bool inFirstSection = false;
    bool firstSectionSeen = false;
    qsizetype insertAfter = -1;   // last non-blank line of the first matching section
    for (qsizetype i = 0; i < mLines.size(); ++i) {
        const ParsedLine p = parse(mLines[i]);
        if (p.kind == LineKind::Section) {
            inSection = sameName(p.name, section);
            inFirstSection = inSection && !firstSectionSeen;
            if (inFirstSection) {
                firstSectionSeen = true;
                insertAfter = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (p.kind == LineKind::Entry && sameName(p.name, key)) {
            // The line is rebuilt, so blanks around "=" are lost: "Key = 1" becomes "Key=2".
            mLines[i] = p.name.toString() + QLatin1Char('=') + encoded;
            return;
        }
        // Blank lines do not move the insertion point, so a new entry goes before the gap that
        // precedes the next section. With "[A]", "x=1", "", "[B]" it is 1, and the entry is
        // inserted at index 2.
        if (inFirstSection && !blanks::trimmed(mLines[i]).isEmpty())
            insertAfter = i;
    }
    const QString entry = key.toString() + QLatin1Char('=') + encoded;
    if (insertAfter >= 0) {
        mLines.insert(insertAfter + 1, entry);
        return;
    }
    // Separates the new section from the text before it by one blank line; an empty document gets
    // none.
    if (!mLines.isEmpty() && !blanks::trimmed(mLines.last()).isEmpty())
        mLines.append(QString());
    mLines.append(QLatin1Char('[') + section.toString() + QLatin1Char(']'));
    mLines.append(entry);
}

bool IniDocument::removeKey(QStringView section, QStringView key)
{
    bool removed = false;
    bool inSection = false;
    for (qsizetype i = 0; i < mLines.size();) {
        const ParsedLine p = parse(mLines[i]);
        if (p.kind == LineKind::Section)
            inSection = sameName(p.name, section);
        else if (inSection && p.kind == LineKind::Entry && sameName(p.name, key)) {
            mLines.removeAt(i);
            removed = true;
            // The next line has moved to index i, so i must not advance here.
            continue;
        }
        ++i;
    }
    return removed;
}

bool IniDocument::removeSection(QStringView section)
{
    bool removed = false;
    bool inSection = false;
    for (qsizetype i = 0; i < mLines.size();) {
        const ParsedLine p = parse(mLines[i]);
        if (p.kind == LineKind::Section)
            inSection = sameName(p.name, section);
        // Tested after the header has updated the flag, so the section's own header is removed and
        // the next section's is kept. Comments and blank lines in between go too.
        if (inSection) {
            mLines.removeAt(i);
            removed = true;
            continue;
        }
        ++i;
    }
    return removed;
}
