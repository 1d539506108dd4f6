// Numbers as the edit fields show them: the process-wide separators (decimal
// comma, thousands point), number reading that stops at the first character
// that does not belong to a number, and formatting under a picture such as
// "9,999.99" ("9", "#", "$", "*" digit places, "." the decimal point, ","
// a thousands mark, anything else a literal). A number that does not fit its
// picture comes out as asterisks.
#pragma once

#include <QChar>
#include <QString>

struct NumberSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandsSeparator = QLatin1Char('.');
};

// The settings the program runs with (German: decimal comma, thousands point).
const NumberSettings &numberSettings();

// What a field holds: type letter ("C", "N", "D", "L", "M"), width, decimals
// and an optional picture.
struct UiFieldSpec {
    QChar type = QLatin1Char('C');
    int length = 10;
    int decimals = 0;
    QString picture;

    bool isNumeric() const { return type.toUpper() == QLatin1Char('N'); }
    bool isDate() const { return type.toUpper() == QLatin1Char('D'); }
};

// The number at the start of text (leading blanks skipped, optional sign,
// digits, the decimal separator and decimals); 0 when text does not begin
// with a number.
double readNumber(const QString &text, QChar decimalSeparator = numberSettings().decimalSeparator);

// True when text consists of an optional sign, digits and at most one decimal
// separator (blanks and thousands separators allowed); used to refuse letters.
bool isNumberText(const QString &text, const NumberSettings &settings = numberSettings());

// The picture of a numeric field of that width and decimals without one:
// N(5,1) gives "999.9".
QString pictureForWidth(int length, int decimals);

// The template of a picture: the part after a function part "@... ".
QString pictureTemplate(const QString &picture);
// The function letters of a picture ("@R 99" gives "R"); empty without.
QString pictureFunctions(const QString &picture);

// value formatted under picture; asterisks (one per template character) when it
// does not fit. Decimals are rounded half away from zero.
QString formatUnderPicture(double value, const QString &picture,
                           const NumberSettings &settings = numberSettings());

// The number of decimal places of a picture's template (after its ".").
int pictureDecimals(const QString &picture);

// Number text of a field: under the field specification's picture, else under the picture of
// its width and decimals.
QString formatNumberField(double value, const UiFieldSpec &spec,
                          const NumberSettings &settings = numberSettings());
