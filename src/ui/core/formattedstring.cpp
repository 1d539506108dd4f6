/*
 * Edits a text held against a picture template whose positions are either open to typing or fixed
 * characters. Positions are 1-based while QString counts from 0, hence the - 1 at each access.
 * setPicture keeps the template in step with the picture, and DELETESELECTION removes characters
 * one by one through deleteChar, which closes the gap from the right or from the left.
 */
#include "ui/core/formattedstring.h"

bool ISEDITTEMPLCHAR(const QString &c)
{
    return c.size() == 1 && QStringLiteral("ANX9!YL#").contains(c[0]);
}

RIGHTSLEFORMATTEDSTRING::RIGHTSLEFORMATTEDSTRING(const QString &picture, QChar type, const NumberSettings &settings)
    : mType(type), mSettings(settings)
{
    setPicture(picture);
}

void RIGHTSLEFORMATTEDSTRING::setPicture(const QString &picture)
{
    mPicture = picture;
    mTemplate = pictureTemplate(picture);
}

bool RIGHTSLEFORMATTEDSTRING::isEditPosition(int pos) const
{
    return pos >= 1 && pos <= mTemplate.size() && ISEDITTEMPLCHAR(QString(mTemplate[pos - 1]));
}

int RIGHTSLEFORMATTEDSTRING::previousEditPosition(int pos) const
{
    for (int i = pos - 1; i >= 1; --i)
        if (isEditPosition(i))
            return i;
    return 0;
}

void RIGHTSLEFORMATTEDSTRING::deleteChar(int pos, bool shiftFromLeft)
{
    // The text is padded to the template's length, so that each template position has a character
    // to read and write.
    if (mText.size() < mTemplate.size())
        mText = mText.leftJustified(mTemplate.size(), QLatin1Char(' '));
    if (!isEditPosition(pos))
        return;
    // Characters to the right move up and jump over fixed positions: with the template "99-99",
    // deleting position 2 of "12-34" gives "13-4 ".
    if (!shiftFromLeft) {
        int j = pos;
        while (true) {
            int next = j + 1;
            while (next <= mTemplate.size() && !isEditPosition(next))
                ++next;
            if (next > mTemplate.size()) {
                mText[j - 1] = QLatin1Char(' ');
                break;
            }
            mText[j - 1] = mText[next - 1];
            j = next;
        }
    } else {
        // The mirror case fills the gap from the left and blanks the first edit position: deleting
        // position 3 of "1234" gives " 124".
        int j = pos;
        while (true) {
            const int prev = previousEditPosition(j);
            if (prev == 0) {
                mText[j - 1] = QLatin1Char(' ');
                break;
            }
            mText[j - 1] = mText[prev - 1];
            j = prev;
        }
    }
}

void RIGHTSLEFORMATTEDSTRING::DELETESELECTION(int nStart, int nEnd)
{
    mCaret = -1;
    // The exclusive end becomes an inclusive one; an empty selection covers the character at
    // nStart.
    nEnd = nEnd <= nStart ? nStart : nEnd - 1;
    mSelStart = nStart;
    mSelEnd = nEnd;
    const bool numeric = mType.toUpper() == QLatin1Char('N');
    const int d = mText.indexOf(mSettings.decimalSeparator) + 1;
    // A selection across the separator is deleted as two halves. Neither half moves the separator,
    // so d and the old end still hold for the second call. That call also resets the caret to -1.
    if (numeric && d > 0 && nStart < d && d < nEnd) {
        const int end = nEnd;
        DELETESELECTION(nStart, d);
        DELETESELECTION(d + 1, end + 1);
        mSelStart = mSelEnd = 0;
        return;
    }
    // Without a separator in the text d is 0, so even a number is then closed up from the right.
    const bool inIntegerPart = numeric && d > nEnd;
    if (!inIntegerPart) {
        int i = nStart;
        while (i <= mSelEnd) {
            if (isEditPosition(i)) {
                // i stays where it is, because the next character has moved into its place, and
                // the end moves in instead. Deleting positions 2 and 3 of "1234" gives "134 " and
                // then "14  ".
                deleteChar(i, false);
                --mSelEnd;
            } else {
                ++i;
            }
        }
    } else {
        // Deleting in the integer part also takes away the minus sign, wherever it stands.
        const int minus = mText.indexOf(QLatin1Char('-'));
        if (minus >= 0)
            mText[minus] = QLatin1Char(' ');
        // i only counts the edit positions; each deletion happens at nEnd, where the digits arrive
        // from the left. Positions 2 and 3 of "1234,00" give " 124,00" and then "  14,00".
        for (int i = nEnd; i >= nStart; --i) {
            if (isEditPosition(i)) {
                deleteChar(nEnd, true);
                ++mSelStart;
            }
        }
    }
    // The 1-based position of a character is also the 0-based caret place just behind it, so no
    // conversion is needed.
    if (inIntegerPart)
        mCaret = std::max(0, previousEditPosition(nEnd + 1));
    mSelStart = mSelEnd = 0;
}

QString RIGHTSLEFORMATTEDSTRING::EMPTYVALUE(const QString &currencySymbol, int currencyPosition)
{
    const int dollar = mPicture.lastIndexOf(QLatin1Char('$'));
    if (dollar >= 0 && !currencySymbol.isEmpty()) {
        // The "$" and the character after it are dropped: "@$ 999.99" at position 3 becomes "@R
        // 999.99 " plus the symbol. The new picture stays in the object after the call.
        const QString rest = mPicture.mid(dollar + 2);
        QString newPicture;
        switch (currencyPosition) {
        case 1: newPicture = QStringLiteral("@R ") + rest + currencySymbol; break;
        case 2: newPicture = QStringLiteral("@R ") + currencySymbol + QLatin1Char(' ') + rest; break;
        case 3: newPicture = QStringLiteral("@R ") + rest + QLatin1Char(' ') + currencySymbol; break;
        default: newPicture = QStringLiteral("@R ") + currencySymbol + rest; break;
        }
        setPicture(newPicture);
    }
    const bool numeric = mType.toUpper() == QLatin1Char('N');
    QString out;
    // In a numeric template "." stands for the decimal and "," for the thousands separator,
    // whatever the locale; other types keep both as they are.
    for (QChar c : mTemplate) {
        if (ISEDITTEMPLCHAR(QString(c)))
            out += QLatin1Char(' ');
        else if (numeric && c == QLatin1Char('.'))
            out += mSettings.decimalSeparator;
        else if (numeric && c == QLatin1Char(','))
            out += mSettings.thousandsSeparator;
        else
            out += c;
    }
    return out;
}
