// A window that supplies the holidays of the month the calendar shows.
#pragma once

#include "ui/pecalendar.h"

#include <QDialog>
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

// A window that wants to hear of right clicks on holidays.
class HolidayClickWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void ONHOLIDAYDATERIGHTCLICK(QDialog *dialog, const QDate &date)
    {
        dialogs << dialog;
        dates << date;
    }
    QList<QDialog *> dialogs;
    QList<QDate> dates;
};
