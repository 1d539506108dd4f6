// The formatted-string object of the right-aligned edit fields: the picture's
// template, one character per text position, and the text being edited.
// Deleting a selection keeps a number right-aligned before its decimal
// separator, and an empty field shows blanks in its edit positions with the
// locale's separators and currency symbol. Positions are 1-based.
#pragma once

#include "ui/core/numberformat.h"

#include <QString>

// True for the eight template characters that are edit positions: A N X 9 ! Y L #.
bool ISEDITTEMPLCHAR(const QString &c);

class RIGHTSLEFORMATTEDSTRING {
public:
    // picture may carry a function part ("@R "); type is the value type letter.
    RIGHTSLEFORMATTEDSTRING(const QString &picture, QChar type, const NumberSettings &settings = numberSettings());

    QString picture() const { return mPicture; }
    QString templateText() const { return mTemplate; }
    QChar type() const { return mType; }
    void setType(QChar type) { mType = type; }
    // Replaces the picture and rebuilds the template (the text is kept).
    void setPicture(const QString &picture);

    QString text() const { return mText; }
    void setText(const QString &text) { mText = text; }
    // Caret (0-based) set by the last DELETESELECTION, -1 when it set none.
    int caret() const { return mCaret; }

    // True when template position pos is an edit position.
    bool isEditPosition(int pos) const;
    // The edit position before pos, 0 when there is none.
    int previousEditPosition(int pos) const;

    // Deletes the selection from nStart to the position before nEnd (one
    // character when nEnd <= nStart). In a number's integer part the digits
    // before the selection move right; a selection across the decimal separator
    // keeps the separator.
    void DELETESELECTION(int nStart, int nEnd);

    // The text of an empty field. With a "$" in the picture and a currency
    // symbol, the picture is first rewritten by the currency position
    // (0 before, 1 after, 2 before with a blank, 3 after with a blank).
    QString EMPTYVALUE(const QString &currencySymbol = QString(), int currencyPosition = 0);

private:
    void deleteChar(int pos, bool shiftFromLeft);

    QString mPicture;
    QString mTemplate;
    QString mText;
    QChar mType;
    NumberSettings mSettings;
    int mSelStart = 0;
    int mSelEnd = 0;
    int mCaret = -1;
};
