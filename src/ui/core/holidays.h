// Holiday entries of the calendar: the date, the tooltip text (the holiday's
// name) and an optional colour text of three decimal numbers ("255,200,0").
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <tuple>

struct HolidayEntry {
    QDate date;
    QString name;
    QString colour;
};
using HolidayList = QList<HolidayEntry>;

// The text split at each ",", every piece trimmed; an empty text gives no pieces.
QStringList CREATECOLORARRAY(const QString &text);
// The fill colour of a holiday as red, green, blue: the three numbers of its
// colour text (each taken as a byte), else 160, 160, 160.
std::tuple<int, int, int> holidayColour(const HolidayEntry &entry);
// Position (from 1) of the first entry for the date; 0 if none.
int ISINHOLIDAY(const HolidayList &holidays, const QDate &date);
