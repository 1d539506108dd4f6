// The date field in which the forms take a date: empty at first, Space (on
// release) for today, F4 for the calendar, a right-click menu with "&Today" and
// "&Calendar...", and in DATESLE a calendar button inside the field.
#pragma once

#include "ui/rightsle.h"

#include <QMenu>

class PEDATESLECONTEXTMENU : public QMenu {
    Q_OBJECT
public:
    explicit PEDATESLECONTEXTMENU(QWidget *owner);
    QAction *todayAction() const { return mToday; }
    QAction *calendarAction() const { return mCalendar; }

private:
    QAction *mToday;
    QAction *mCalendar;
};

class DATESLENOPB : public RIGHTSLE {
    Q_OBJECT
public:
    explicit DATESLENOPB(QWidget *owner = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};

class DATESLE : public DATESLENOPB {
    Q_OBJECT
public:
    explicit DATESLE(QWidget *owner = nullptr);
};
