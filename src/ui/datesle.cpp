/*
 * Sets up the date field, its context menu and its keys. The constructor gives the field a date
 * spec of width 8 and an empty date; keyReleaseEvent handles Space and F4 and passes other keys to
 * RIGHTSLE.
 */
#include "ui/datesle.h"

#include <QKeyEvent>
#include <QLocale>

PEDATESLECONTEXTMENU::PEDATESLECONTEXTMENU(QWidget *owner) : QMenu(owner)
{
    setObjectName(QStringLiteral("PEDateSleContextMenu"));
    mToday = addAction(QStringLiteral("&Today"));
    mToday->setObjectName(QStringLiteral("File_Today"));
    mToday->setStatusTip(QStringLiteral("Today's Date"));
    mToday->setData(int(RIGHTSLE::CmdToday));
    mCalendar = addAction(QStringLiteral("&Calendar..."));
    mCalendar->setObjectName(QStringLiteral("File_Calendar"));
    mCalendar->setStatusTip(QStringLiteral("Open the calendar"));
    mCalendar->setData(int(RIGHTSLE::CmdCalendar));
}

DATESLENOPB::DATESLENOPB(QWidget *owner) : RIGHTSLE(owner)
{
    UiFieldSpec spec;
    spec.type = QLatin1Char('D');
    spec.length = 8;
    setFIELDSPEC(spec);
    setCONTEXTMENU(new PEDATESLECONTEXTMENU(this));
    setVALUE(QDate());
    FIRSTDAYOFTHEWEEK = firstDayOfWeekNumber(QLocale().firstDayOfWeek());
}

void DATESLENOPB::keyReleaseEvent(QKeyEvent *event)
{
    // Releases that come from auto-repeat are passed on, so holding Space sets the date once.
    if (!isReadOnly() && !event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Space) {
            setVALUE(QDate::currentDate());
            setModified(true);
            VALUECHANGED = true;
            // Sent after the value and both flags are set, so listeners find them current;
            // FieldBinder marks the field dirty on it.
            emit valueEdited();
            return;
        }
        if (event->key() == Qt::Key_F4) {
            SHOWCALENDAR();
            return;
        }
    }
    RIGHTSLE::keyReleaseEvent(event);
}

DATESLE::DATESLE(QWidget *owner) : DATESLENOPB(owner) { ASSIGNIMAGE(QStringLiteral("rsle_CALUP")); }
