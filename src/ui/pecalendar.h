// The month calendar and the small calendar dialog that a date field opens.
// The calendar shows one month; arrows move a day or a week, Page Up/Down a
// month, Home/End to the month's first/last day; Enter or a double click
// chooses the day and closes the dialog, Esc closes it without a choice. Dates
// outside the date range cannot be reached; holidays are shown in their colour
// with their name as tooltip.
//
// A press of a mouse button on a day writes the trace line "Mouse button
// pressed: n" to the category "qv.ui.calendar" (off unless switched on,
// QT_LOGGING_RULES="qv.ui.calendar.debug=true"). A right click on a holiday
// calls the owner's invokable ONHOLIDAYDATERIGHTCLICK(QDate) when the owner
// had that method when the calendar was made.
#pragma once

#include "ui/core/datefunctions.h"
#include "ui/core/holidays.h"

#include <QCalendarWidget>
#include <QDialog>

#include <optional>

class RIGHTSLE;

class PECALENDAR : public QCalendarWidget {
    Q_OBJECT
public:
    explicit PECALENDAR(QWidget *owner = nullptr);

    QDate CURRENTDATE() const { return selectedDate(); }
    // Moves the selection; a date outside the range changes nothing.
    void setCURRENTDATE(const QDate &date);
    // 1 Sunday, 2 Monday; anything else is shown Monday-first.
    void setFIRSTDAYOFTHEWEEK(unsigned day);
    unsigned FIRSTDAYOFWEEK() const { return mFirstDay; }
    // Limits the dates; a current date outside moves to the range's end.
    void setDATERANGE(const WMDATERANGE &range);
    std::optional<WMDATERANGE> DATERANGE() const { return mRange; }
    void setHOLIDAY(const HolidayList &holidays);
    HolidayList HOLIDAY() const { return mHolidays; }

    void MOVEDAYS(int n);
    void MOVEMONTHS(int n);
    void MOVEYEARS(int n);
    void MOVEFIRSTOFMONTH();
    void MOVELASTOFMONTH();

    // The date shown in a week row (1..6) and column (1..7) of the shown month.
    QDate dateAt(int row, int column) const;
    // The holiday name shown as tooltip over that date; empty when none.
    QString tooltipFor(const QDate &date) const;

signals:
    // The user chose a day (Enter or double click).
    void chosen(const QDate &date);
    // The user pressed Esc.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inRange(const QDate &d) const { return !mRange || mRange->contains(d); }
    void moveTo(const QDate &d);
    void applyHolidayFormats();

    void mousePressedOn(const QDate &date, Qt::MouseButton button);

    unsigned mFirstDay = 2;
    std::optional<WMDATERANGE> mRange;
    HolidayList mHolidays;
    bool mOwnerWantsHolidayRightClicks = false;
};

// The modal dialog "Calendar" around the month calendar. It reads the date
// field's text, first day of the week, date range and holidays, and holds the
// chosen date in DSELECTED (null when closed without a choice). An owner window
// with the invokable methods ONDAYMOVE(QDate) or ONMONTHYEARMOVE(QDate) that
// return a QVariant holding a HolidayList supplies holidays as the month changes;
// an owner with the invokable ONHOLIDAYDATERIGHTCLICK(QDialog *, QDate) hears
// of right clicks on holidays, with the dialog and the date.
class DLGPECALENDAR : public QDialog {
    Q_OBJECT
public:
    DLGPECALENDAR(QWidget *owner, RIGHTSLE *field);

    PECALENDAR *CALENDAR() const { return mCalendar; }
    QDate DSELECTED() const { return mSelected; }

public slots:
    void ONDAYMOVE(const QDate &date);
    void ONMONTHYEARMOVE(const QDate &date);
    void ONHOLIDAYDATERIGHTCLICK(const QDate &date);

private:
    void forward(const char *method, const QDate &date);

    PECALENDAR *mCalendar;
    QDate mSelected;
    RIGHTSLE *mField;
};

Q_DECLARE_METATYPE(HolidayList)
