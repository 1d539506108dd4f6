/*
 * Applies one key to the text of a number field and works out the new text and caret. PROCESSNUM
 * first settles the selection, then splits the text at the decimal separator, lets the key change
 * one of the halves and has SETFIELD read and format the joined result. The text is right-aligned,
 * so a digit inserted in the integer part pushes the digits before it to the left and the caret
 * keeps its index, while in the decimals the caret moves on by one.
 */
#include "ui/core/numberedit.h"

#include <climits>

namespace {

QString stripped(const QString &text, const QString &chars)
{
    QString out;
    for (QChar c : text)
        if (!chars.contains(c))
            out += c;
    return out;
}

// Only leading blanks go, so the size of the result is the number of columns in use, sign and
// thousands separators included.
QString ltrim(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// Enter and Tab belong here too: none of these keys removes a selection or starts overwriting.
bool isNavigation(const NumKey &key)
{
    if (key.isChar)
        return false;
    switch (key.code) {
    case NumKeyCode::End:
    case NumKeyCode::Home:
    case NumKeyCode::Left:
    case NumKeyCode::Right:
    case NumKeyCode::Enter:
    case NumKeyCode::Tab:
        return true;
    default:
        return false;
    }
}

bool isPress(const NumKey &key, NumKeyCode code) { return !key.isChar && key.code == code; }
bool isChar(const NumKey &key, char c) { return key.isChar && key.ch == QLatin1Char(c); }

}  // namespace

// Reads back what an earlier call formatted. With the default stripChars "1.234,50" loses its
// thousands separator first, since readNumber would stop there and return 1. A factor of -1 turns
// the sign round.
QString SETFIELD(const QString &text, int factor, const NumFieldConfig &config, bool &negativePending)
{
    const QChar thousands = config.settings.thousandsSeparator;
    double number;
    const bool timeText = text.contains(QLatin1Char(':')) && !text.contains(thousands);
    if (!timeText) {
        number = readNumber(stripped(text, config.stripChars), config.settings.decimalSeparator) * factor;
    } else {
        // "12:30" is read as 1230, and the literal colon of a picture such as "99:99" puts the
        // mark back. The factor is not applied here.
        QString digits = text;
        digits.remove(QLatin1Char(':'));
        number = readNumber(stripped(digits, QStringLiteral(" ")), config.settings.decimalSeparator);
    }
    QString result;
    // Without a picture the width comes from the text passed in, so a shorter text is formatted
    // under a shorter picture.
    if (config.specDecimals >= 0 && config.picture.isEmpty())
        result = formatUnderPicture(number, pictureForWidth(text.size(), config.specDecimals), config.settings);
    else
        result = formatUnderPicture(number, config.picture, config.settings);
    // A minus typed on a zero cannot be shown, so it stays pending through results of 0 and ends
    // with the first number that can carry it.
    if (negativePending && !text.contains(QLatin1Char(':')) && number != 0)
        negativePending = false;
    return result;
}

// Leaves in one of three ways: a navigation key on a selection hands the old text back to the
// edit, a result that does not fit restores the old text with a beep, and the rest is written back
// with a plain caret.
NumEditResult PROCESSNUM(const NumFieldState &in, const NumKey &key, const NumFieldConfig &config,
                         bool overwriteEnabled)
{
    NumEditResult out;
    NumFieldState st = in;
    const QChar D = config.settings.decimalSeparator;
    const QChar T = config.settings.thousandsSeparator;
    const QChar dec = config.settings.decimalSeparator;

    QString text = in.text;
    const QString entryText = in.text;
    // The ends may come in either order and may lie outside the text; from here on 0 <= s <= e <=
    // size.
    int s = std::clamp(std::min(in.selStart, in.selEnd), 0, int(text.size()));
    int e = std::clamp(std::max(in.selStart, in.selEnd), 0, int(text.size()));
    int caret = s;
    // Both lengths are taken before a selection is removed, so the room left is measured against
    // the field as shown, not against a shortened text.
    const int width = text.size();
    const int maxLen = text.size();
    int decimals = config.specDecimals >= 0 ? config.specDecimals : pictureDecimals(config.picture);
    bool inDec = false;
    int k = 0;
    bool selDone = false;
    bool skipped = false;
    int skip = 0;
    bool proceed = true;
    int removedSeparatorPos = 0;
    // A call may clear st.negativePending, so the factor that depends on it is worked out in the
    // argument, before the call.
    auto setField = [&](const QString &t, int factor) { return SETFIELD(t, factor, config, st.negativePending); };

    // Select-all upkeep.
    if (st.selectAll && (s != 0 || e != text.size()))
        st.selectAll = false;

    // Decimal state.
    if (decimals > 0) {
        // The picture overrules specDecimals: without a "." in its template there is no decimal
        // part to edit.
        if (!config.picture.isEmpty() && !pictureTemplate(config.picture).contains(QLatin1Char('.'))) {
            decimals = 0;
        } else {
            const int p = text.indexOf(D) + 1;
            // p counts from 1, which makes it also the index just behind the separator: in "12,50"
            // p is 3, and a caret at 3 or later is in the decimals.
            if (p > 0 && p < s + 1) {
                inDec = true;
            } else if (p > 0 && p == s + 1 && s + 1 < e) {
                // The selection starts on the separator and goes beyond it; moving the start past
                // it keeps the separator and edits the decimals.
                inDec = true;
                s = s + 1;
            }
        }
    }

    // Overwrite: the next digit is selected and will be replaced.
    if (overwriteEnabled && (config.overwriteSetting == 1 || config.overwriteSetting == 2) && s == e &&
        !isNavigation(key) && !isPress(key, NumKeyCode::Backspace) && !isPress(key, NumKeyCode::Delete)) {
        // A thousands separator is taken together with the digit behind it: in "1.234" with the
        // caret at 1, ".2" is replaced.
        const int span = (s < text.size() && text[s] == T) ? 2 : 1;
        if (text.size() >= s + span)
            e += span;
    }

    // A selection is removed first (unless it is the whole text).
    if (s != e && !st.selectAll) {
        if (s == 0 && e == text.size()) {
            // A selection over the whole text counts as select-all even if the caller did not set
            // the flag.
            st.selectAll = true;
            inDec = false;
        } else if (!isNavigation(key)) {
            const int p = text.indexOf(D) + 1;
            if (p > 0 && e >= p) {
                // The halves are cut separately so that the separator survives. Selecting 3 to 7
                // in "1.234,56" leaves "1.2" and "6", which under "9,999.99" becomes "   12,60".
                QString intPart = text.left(p - 1);
                intPart.remove(s, e - s);
                QString decPart = text.mid(p);
                if (e > p && s >= p)
                    decPart.remove(s - p, e - s);
                else if (e > p && s < p)
                    decPart = decPart.mid(e - p);
                text = setField(intPart + D + decPart, 1);
                if (inDec) {
                    // The caret is final here: behind the place a typed digit will fill, or at the
                    // start of the gap after a deletion. selDone, set below, keeps the later steps
                    // from moving it again.
                    caret = (isPress(key, NumKeyCode::Backspace) || isPress(key, NumKeyCode::Delete)) ? s : s + 1;
                } else {
                    // Formatting has moved the remaining integer digits up to the separator, so
                    // typing goes on directly left of it.
                    caret = s = e = text.indexOf(D);
                }
                // Stays 0 unless a removal reached the separator; the digit branch below uses it
                // to choose between replacing a zero and inserting beside it.
                removedSeparatorPos = p;
            } else {
                text.remove(s, e - s);
                // What stood right of the selection keeps its column once the text is
                // right-aligned again, so the old end is the place behind the new digit.
                caret = e;
            }
        }
        if (isPress(key, NumKeyCode::Backspace) || isPress(key, NumKeyCode::Delete)) {
            // For Backspace and Delete the removal was the whole job; selDone makes their branch
            // below do nothing more.
            s += 1;
            selDone = true;
        } else {
            selDone = key.isChar;
        }
    }

    // The currency symbol is not part of the number.
    if (!config.currencySymbol.isEmpty() && text.contains(config.currencySymbol))
        text.replace(config.currencySymbol, QStringLiteral(" "));

    // Navigation keys on a selection: back to the text shown, the edit moves the caret.
    if (isNavigation(key) && (st.selectAll || s != e)) {
        st.text = in.text;
        st.selectAll = false;
        // The edit still carries out the key, so Left starts one behind the start of the selection
        // and Right one before its end; the step then lands on the edge itself.
        int start = in.selStart, end = in.selEnd;
        if (key.code == NumKeyCode::Left)
            start = end = (s == e) ? s : s + 1;
        else if (key.code == NumKeyCode::Right)
            start = end = (s == e) ? e : e - 1;
        st.selStart = start;
        st.selEnd = end;
        out.state = st;
        out.passToEdit = true;
        return out;
    }

    // Split into integer and decimal part.
    QString intPart, decPart;
    if (decimals > 0) {
        const int p = text.indexOf(D);
        if (text.isEmpty() || p < 0) {
            intPart = QStringLiteral("0");
            decPart = QStringLiteral("0");
        } else {
            intPart = text.left(p);
            decPart = text.mid(p + 1);
        }
        // k counts the decimals from 1: with the caret at 3 in "12,50" it is 1, the place of the
        // 5.
        if (inDec)
            k = s - intPart.size();
    } else {
        intPart = text;
    }
    const QString zeros(std::max(decimals, 0), QLatin1Char('0'));

    if (st.selectAll) {
        // The key replaces the whole number.
        if (isChar(key, '.') || isChar(key, ',')) {
            if (inDec) {
                proceed = false;
                out.changeFlag = true;
            } else {
                inDec = true;
                intPart = QStringLiteral("0");
                decPart = zeros;
                caret += 1;
            }
        } else if (isChar(key, '-')) {
            // The number becomes 0 for now; the sign waits for the first digit that makes it
            // something else.
            st.negativePending = true;
            intPart = QStringLiteral("0");
            decPart = zeros;
        } else {
            // Backspace, Delete and characters that are not digits reset the number to 0.
            intPart = key.isChar && key.ch.isDigit() ? QString(key.ch) : QStringLiteral("0");
            decPart = zeros;
        }
        if (proceed) {
            text = setField(intPart + D + decPart, 1);
            st.selectAll = false;
            // Left of the separator the next digit joins the integer part: 5 and then 2 give
            // "5,00" and "52,00".
            if (decimals == 0)
                caret = text.size();
            else
                caret = inDec ? text.indexOf(D) + 1 : text.indexOf(D);
        }
    } else if ((isPress(key, NumKeyCode::Backspace) || isPress(key, NumKeyCode::Delete))) {
        if (!selDone) {
            if (inDec) {
                if (key.code == NumKeyCode::Backspace) {
                    k -= 1;
                    // Backspace directly behind the separator clears all decimals: "12,50" becomes
                    // "12,00". Further right it removes one digit and fills up with a 0 at the
                    // end, so the number of decimals stays the same.
                    if (k == 0)
                        decPart.clear();
                    else if (k >= 1 && k <= decPart.size())
                        decPart = decPart.remove(k - 1, 1) + QLatin1Char('0');
                    caret -= 1;
                } else if (k >= 1 && k <= decPart.size()) {
                    decPart = decPart.remove(k - 1, 1) + QLatin1Char('0');
                }
            } else {
                if (key.code == NumKeyCode::Backspace) {
                    if (s > 1 && s <= intPart.size()) {
                        // Removing only a thousands separator would have no effect, as formatting
                        // restores it, so the digit before it goes too: "1.234" with the caret at
                        // 2 becomes "  234".
                        const QChar left = intPart[s - 1];
                        intPart.remove(s - 1, 1);
                        if (left == T && s >= 2)
                            intPart.remove(s - 2, 1);
                    } else if (s == 1) {
                        intPart.remove(0, 1);
                    }
                } else {
                    if (s < intPart.size())
                        intPart.remove(s, 1);
                    // The digits left of the gap move one column to the right, and the caret moves
                    // with them.
                    caret += 1;
                }
            }
            if (!config.timeField) {
                text = setField(intPart + D + decPart.left(decimals), 1);
                QString check = text.trimmed();
                if (check.startsWith(QLatin1Char('$')))
                    check = check.mid(1);
                if (readNumber(stripped(check, config.stripChars), dec) == 0) {
                    // Once the number is 0 the caret goes to the units place, where the next digit
                    // replaces the zero.
                    caret = s = decimals > 0 ? text.indexOf(D) : text.size();
                }
            } else {
                text = setField(intPart, 1);
            }
        }
    } else if (isPress(key, NumKeyCode::End)) {
        if (decimals > 0)
            inDec = true;
    } else if (isPress(key, NumKeyCode::Home)) {
        if (!key.shift)
            inDec = false;
    } else if (isChar(key, '-') && !text.contains(QLatin1Char('-'))) {
        const bool intZero = readNumber(stripped(intPart, config.stripChars), dec) == 0;
        const bool decZero = readNumber(decPart, dec) == 0;
        // The sign of a zero would be lost in formatting, so it is remembered instead.
        if (intZero && decZero) {
            st.negativePending = true;
        } else if (decimals > 0) {
            // The sign needs a free column: "1234,56" in a field of width 7 uses 4 + 1 + 2 and
            // beeps.
            if (ltrim(intPart).size() + 1 + decimals >= maxLen)
                out.beep = true;
            else
                text = setField(intPart + D + decPart.left(decimals), -1);
        } else {
            if (ltrim(intPart).size() >= maxLen)
                out.beep = true;
            else
                text = setField(intPart, -1);
        }
    } else if (isChar(key, '+') && text.contains(QLatin1Char('-'))) {
        text = setField(decimals > 0 ? intPart + D + decPart.left(decimals) : intPart, -1);
    } else if (key.isChar && QStringLiteral(",.1234567890").contains(key.ch)) {
        if (key.ch == QLatin1Char(',') || key.ch == QLatin1Char('.')) {
            // Comma and point both act as the decimal key, whatever the settings; in the decimals
            // already, the caret stays.
            if (!inDec && decimals > 0) {
                inDec = true;
                caret = text.indexOf(D) + 1;
            }
            out.changeFlag = true;
        } else if (inDec) {
            // The new digit pushes the last one out: 7 at the caret position 3 of "12,50" makes
            // "750", cut to "75". Behind the last decimal the typed digit itself is cut off.
            const int at = std::clamp(k - 1, 0, int(decPart.size()));
            decPart.insert(at, key.ch);
            text = setField(intPart + D + decPart.left(decimals), st.negativePending ? -1 : 1);
            if (!selDone)
                caret += 1;
        } else {
            if (s > 0 && s <= text.size() && text[s - 1] == QLatin1Char(' ')) {
                // A caret among the leading blanks jumps to the first digit. In "   12" with the
                // caret at 1, s runs to 4 and is set back to 3, and skip ends at 2.
                while (s > 0 && s <= intPart.size() &&
                       (text[s - 1] == QLatin1Char(' ') || text[s - 1] == QLatin1Char('-') ||
                        text[s - 1] == QLatin1Char(':'))) {
                    ++s;
                    ++skip;
                }
                --s;
                --skip;
                caret = s;
                skipped = true;
            }
            // e instead of s, because the digits right of the insertion keep their columns; skip
            // adds the blanks jumped over.
            const int caretAfterInsert = skipped ? e + skip : e;
            const bool intZero = readNumber(stripped(intPart, config.stripChars), dec) == 0;
            const bool entryZero = readNumber(stripped(entryText, config.stripChars), dec) == 0;
            const int at = std::clamp(s, 0, int(intPart.size()));
            QString newText;
            if (decimals > 0) {
                // A zero is replaced rather than extended, so it needs no free column even in a
                // full field.
                if (ltrim(intPart).size() + 1 + decimals < maxLen || intZero) {
                    if (intZero && (entryZero || e >= removedSeparatorPos)) {
                        intPart = QString(key.ch);
                        // Far beyond any text on purpose: the step below pulls the caret back to
                        // the separator, and clearing selDone lets that step run.
                        caret = INT_MAX / 2;
                        selDone = false;
                    } else {
                        intPart.insert(at, key.ch);
                        caret = caretAfterInsert;
                    }
                } else {
                    out.beep = true;
                }
                // Cutting from the left drops the blank that the new digit used up and keeps the
                // width.
                newText = (intPart + D + decPart.left(decimals)).right(width);
            } else {
                // Tested before the zero case, because reading stops at the colon: " 0:30" would
                // count as 0 and lose its minutes.
                if (config.timeField && ltrim(intPart).size() < maxLen) {
                    intPart.insert(at, key.ch);
                    caret = caretAfterInsert;
                } else if (ltrim(intPart).size() < maxLen || intZero) {
                    if (intZero && entryZero) {
                        intPart = QString(key.ch);
                        caret = width;
                    } else {
                        intPart.insert(at, key.ch);
                        caret = caretAfterInsert;
                    }
                } else {
                    out.beep = true;
                }
                newText = intPart.right(width);
            }
            text = setField(newText, st.negativePending ? -1 : 1);
        }
    }

    // The caret stays left of the separator while the integer part is edited.
    if (!inDec && decimals > 0 && !selDone) {
        const int sepIndex = text.indexOf(D);
        if (sepIndex >= 0 && caret >= sepIndex)
            caret = sepIndex;
    }

    // Write back, unless the number no longer fits its picture.
    if (text.contains(QLatin1Char('*'))) {
        // This has to come before the final SETFIELD, which would read asterisks as 0 and show
        // that.
        out.beep = true;
        st.text = in.text;
        st.selStart = in.selStart;
        st.selEnd = in.selEnd;
        out.state = st;
        return out;
    }
    // A text that only had a selection or the currency symbol taken out has not been formatted
    // yet.
    text = setField(text, 1);
    st.text = text;
    caret = std::clamp(caret, 0, int(text.size()));
    st.selStart = st.selEnd = caret;
    out.state = st;
    out.written = true;
    out.changeFlag = true;
    return out;
}
