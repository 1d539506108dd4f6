// A window that supplies the holidays of the month the calendar shows.
#pragma once

#include "ui/pecalendar.h"

#include <QWidget>

class HolidayWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE QVariant ONMONTHYEARMOVE(const QDate &date)
    {
        months << date;
        return QVariant::fromValue(HolidayList{HolidayEntry{QDate(date.year(), date.month(), 3),
                                                            QStringLiteral("Feiertag"), QStringLiteral("255,200,0")}});
    }
    QList<QDate> months;
};
