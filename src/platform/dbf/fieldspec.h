// Field specifications and labels as server classes and windows describe
// their fields: a label (symbol, caption, description, help id), the type
// letter, length, decimals and an optional picture.
#pragma once

#include <QString>

namespace dbf {

class HYPERLABEL {
public:
    HYPERLABEL() = default;
    HYPERLABEL(const QString &name, const QString &caption = QString(), const QString &description = QString(),
               const QString &helpContext = QString())
        : mName(name), mCaption(caption), mDescription(description), mHelpContext(helpContext)
    {
    }
    const QString &NAME() const { return mName; }
    const QString &CAPTION() const { return mCaption; }
    const QString &DESCRIPTION() const { return mDescription; }
    const QString &HELPCONTEXT() const { return mHelpContext; }

    friend bool operator==(const HYPERLABEL &, const HYPERLABEL &) = default;

private:
    QString mName;
    QString mCaption;
    QString mDescription;
    QString mHelpContext;
};

class FIELDSPEC {
public:
    FIELDSPEC() = default;
    FIELDSPEC(const HYPERLABEL &label, char type, int length, int decimals = 0)
        : mLabel(label), mType(type), mLength(length), mDecimals(decimals)
    {
    }
    const HYPERLABEL &LABEL() const { return mLabel; }
    char VALTYPE() const { return mType; }  // "C", "N", "D", "L", "M"
    int LENGTH() const { return mLength; }
    int DECIMALS() const { return mDecimals; }
    const QString &PICTURE() const { return mPicture; }
    void SETPICTURE(const QString &picture) { mPicture = picture; }

    friend bool operator==(const FIELDSPEC &, const FIELDSPEC &) = default;

private:
    HYPERLABEL mLabel;
    char mType = 'C';
    int mLength = 0;
    int mDecimals = 0;
    QString mPicture;
};

// A field of a server bound to its specification (symbol and spec).
struct DATAFIELD {
    QString name;   // the symbol, upper case
    FIELDSPEC spec;
};

} // namespace dbf
