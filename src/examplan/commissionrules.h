// The rules of the commissions editor that need no table: the day list
// TAGE of a commission, the numbering of new commissions, the role number
// of a member and the display values of the commission grid.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace examplan {

// TAGE holds at most eleven entries of nine characters in its 100.
inline constexpr int kMaxCommissionDays = 11;
inline constexpr char kMsgTooManyDays[] =
    "Eine Prüfungskommission kann an höchstens 11 Prüfungstagen eingesetzt werden.";

// Toggling a day in TAGE: when the day's entry occurs, every occurrence is
// removed (the others keep their order); otherwise it is appended to the
// trimmed text. A twelfth day is refused: *refused is set and tage comes
// back unchanged.
QString toggleDay(const QString &tage, const QDate &day, bool *refused = nullptr);

// The number of a new commission: the highest existing number plus one.
int nextCommissionNumber(const QList<int> &numbers);

// FUNKTNR of a role text: 1 "Vorsitz", 2 "Fachlehrkraft", 3 "Protokoll",
// 0 otherwise (compared trimmed).
int roleNumber(const QString &role);
// The three roles offered by the role cell.
QStringList roleNames();

// The subject column: "D", "M" or a single blank.
QString subjectLetter(int subject);

// The day column: "X" when tage holds the day.
QString dayMark(const QString &tage, const QDate &day);

// The caption of a day column: weekday, CR LF, DD.MM.YYYY.
QString dayColumnCaption(const QDate &day);

// The name of a member as it is stored: trimmed surname, ", ", trimmed
// first name.
QString memberName(const QString &surname, const QString &firstName);

} // namespace examplan
