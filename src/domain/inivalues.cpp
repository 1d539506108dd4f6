/*
 * Holds INI values in a hash and interprets raw value texts as numbers, strings or switches. The
 * interpreting functions take an optional text or the IniValues interface, so they work alike for
 * values from memory and from a file.
 */
#include "inivalues.h"

namespace domain {

namespace {
QString iniKey(const QString &section, const QString &key)
{
    // Lower case on storing and on lookup makes names match in any spelling. The line break keeps
    // the parts apart: "ab" with "c" differs from "a" with "bc".
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}
} // namespace

void MemoryIniValues::set(const QString &section, const QString &key, const QString &text)
{
    mValues.insert(iniKey(section, key), text);
}

void MemoryIniValues::remove(const QString &section, const QString &key)
{
    mValues.remove(iniKey(section, key));
}

std::optional<QString> MemoryIniValues::value(const QString &section, const QString &key) const
{
    auto it = mValues.constFind(iniKey(section, key));
    if (it == mValues.constEnd())
        return std::nullopt;
    return it.value();
}

quint32 iniInteger(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    const QString &s = *text;
    int i = 0;
    while (i < s.size() && (s.at(i) == QLatin1Char(' ') || s.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    quint32 value = 0;
    bool anyDigit = false;
    // isDigit also accepts digits of other scripts; subtracting '0' is right only for ASCII ones.
    // "12abc" gives 12.
    for (; i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128; ++i) {
        value = value * 10u + static_cast<quint32>(s.at(i).unicode() - '0');  // wraps like the C reader
        anyDigit = true;
    }
    if (!anyDigit)
        return 0;
    return negative ? 0u - value : value;
}

QString iniString(const IniValues &ini, const QString &section, const QString &key)
{
    return ini.value(section, key).value_or(QString());
}

bool completenessEnforced(const IniValues &settings)
{
    // A text such as "yes" reads as 0 and keeps the check on; "-1" is not 0 and turns it off.
    return iniInteger(settings.value(QStringLiteral("Setup"), QStringLiteral("CheckVollstaendigkeit"))) == 0;
}

} // namespace domain
