// The text and number routines behind the functions of the expression
// language, with the xBase rules they follow. They are shared by the
// evaluator and by callers that must produce the same texts as an index key
// (a seek value built in code must match the key the index holds).
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace dbf::xbase {

// Upper case as the Windows-1252 code page knows it: a-z and the accented
// small letters map to their capitals (ä -> Ä, ÿ -> Ÿ), ß and µ stay as they
// are. The length never changes.
QString upper(QStringView text);

// Lower case, the reverse of upper(). The length never changes.
QString lower(QStringView text);

// text without trailing blanks.
QStringView rtrim(QStringView text);
// text without leading blanks.
QStringView ltrim(QStringView text);

// SUBSTR(text, start[, count]): start counts from 1; 0 counts as 1; a
// negative start counts from the end. A negative count gives the empty text;
// count < 0 for "to the end" when the count is absent.
QStringView substr(QStringView text, double start, double count = -1, bool hasCount = false);

// LEFT and RIGHT: the first or last count characters (all of them when the
// text is shorter, the empty text for count <= 0).
QStringView left(QStringView text, double count);
QStringView right(QStringView text, double count);

// STR(number, width, decimals): right-aligned in width characters with the
// given decimals, rounded as decimalrounding rounds (half away from zero on
// the value's decimal digits); width asterisks when the number does not fit.
// A width below 1 counts as 10, negative decimals as 0.
QString str(double number, int width = 10, int decimals = 0);

// VAL(text): the number at the start of text after leading blanks (sign,
// digits, a decimal point); 0 when there is none.
double val(QStringView text);

// DTOS: "YYYYMMDD", eight blanks for the blank date.
QString dtos(const QDate &date);
// DTOC: "DD.MM.YYYY", "  .  .    " for the blank date.
QString dtoc(const QDate &date);
// CTOD: the date of a "DD.MM.YYYY" text (day and month of one or two
// digits, surrounding blanks allowed); the blank date for a blank or invalid
// text.
QDate ctod(QStringView text);

// PADR/PADL: text cut or filled with fill on the right / left to length.
QString padRight(QStringView text, int length, QChar fill = QLatin1Char(' '));
QString padLeft(QStringView text, int length, QChar fill = QLatin1Char(' '));

// EMPTY for text: true when it holds only blanks, tabs and line breaks.
bool isBlankText(QStringView text);

} // namespace dbf::xbase
