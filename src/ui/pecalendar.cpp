/*
 * Makes a keyboard-driven date picker of QCalendarWidget and wraps it in a modal dialog. An event
 * filter on the inner table sees keys, mouse presses and tooltips before Qt does; key moves end in
 * moveTo(), while chosen and dismissed close the dialog. Selection and page changes go the other
 * way: the dialog passes them to its parent by method name and feeds returned holidays back into
 * the calendar. Table cells become dates through dateAt(), whose arithmetic has to match the grid
 * that Qt draws.
 */
#include "ui/pecalendar.h"

#include "ui/ownermethods.h"
#include "ui/rightsle.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcCalendarMouse, "qv.ui.calendar", QtInfoMsg)
} // namespace

PECALENDAR::PECALENDAR(QWidget *owner) : QCalendarWidget(owner)
{
    // Looked up once, here. A null owner gives false, so no right click is passed on.
    mOwnerWantsHolidayRightClicks = ownermethods::hasMethod(owner, "ONHOLIDAYDATERIGHTCLICK");
    setGridVisible(true);
    // Without the week-number column the table's column 0 is the first weekday; the + 1 on columns
    // in eventFilter() relies on that.
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setFIRSTDAYOFTHEWEEK(firstDayOfWeekNumber(QLocale().firstDayOfWeek()));
    setSelectedDate(QDate::currentDate());
    // Keys arrive at the table itself, mouse presses at its viewport, so the filter has to sit on
    // both.
    if (QTableView *view = findChild<QTableView *>()) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setMouseTracking(true);
    }
    connect(this, &QCalendarWidget::activated, this, [this](const QDate &d) {
        if (inRange(d))
            emit chosen(d);
    });
}

void PECALENDAR::setCURRENTDATE(const QDate &date)
{
    if (date.isValid() && date != selectedDate() && inRange(date))
        moveTo(date);
}

void PECALENDAR::setFIRSTDAYOFTHEWEEK(unsigned day)
{
    // The stored value is 1 or 2 and agrees with Qt's first weekday, as dateAt() needs it to place
    // the days.
    mFirstDay = day == 1 ? 1 : 2;
    setFirstDayOfWeek(mFirstDay == 1 ? Qt::Sunday : Qt::Monday);
}

void PECALENDAR::setDATERANGE(const WMDATERANGE &range)
{
    // Read before setDateRange(), because Qt pulls the selection into the new limits itself and
    // would hide that it lay outside.
    const QDate before = selectedDate();
    mRange = range;
    // Qt ignores a range with an invalid end, so an open end gets a fixed outer date.
    setDateRange(range.MIN().isValid() ? range.MIN() : QDate(1752, 1, 1),
                 range.MAX().isValid() ? range.MAX() : QDate(2999, 12, 31));
    if (!range.contains(before)) {
        // The upper end is preferred even for a date before the range: with 1 to 10 May, 20 April
        // becomes 10 May. The lower end serves when there is no upper one.
        const QDate target = range.MAX().isValid() ? range.MAX() : range.MIN();
        moveTo(target);
    }
}

void PECALENDAR::setHOLIDAY(const HolidayList &holidays)
{
    mHolidays = holidays;
    applyHolidayFormats();
}

void PECALENDAR::applyHolidayFormats()
{
    // A null date clears the formats of all days, so days no longer in the list lose their marks.
    setDateTextFormat(QDate(), QTextCharFormat());
    for (const HolidayEntry &h : mHolidays) {
        QTextCharFormat f;
        const auto [r, g, b] = holidayColour(h);
        f.setBackground(QColor(r, g, b));
        f.setForeground(QColor(255, 0, 0));
        f.setFontFamilies({QStringLiteral("Times New Roman")});
        f.setFontWeight(QFont::Bold);
        f.setToolTip(h.name);
        setDateTextFormat(h.date, f);
    }
}

QString PECALENDAR::tooltipFor(const QDate &date) const
{
    const int pos = ISINHOLIDAY(mHolidays, date);
    // The position counts from 1, so position 1 is mHolidays[0].
    return pos > 0 ? mHolidays[pos - 1].name : QString();
}

QDate PECALENDAR::dateAt(int row, int column) const
{
    const QDate first(yearShown(), monthShown(), 1);
    // Days of the previous month shown before the 1st. With the 1st in column 3 the offset is 2,
    // and row 1, column 1 lies two days earlier. With the 1st in column 1 the offset 0 becomes 7:
    // row 1 is a full week of the previous month and the 1st opens row 2.
    int offset = CASTDATE2COLUMN(first, int(mFirstDay)) - 1;
    if (offset < 1)
        offset += 7;  // the grid always shows a row of the month before
    return first.addDays(-offset + (row - 1) * 7 + (column - 1));
}

void PECALENDAR::moveTo(const QDate &d)
{
    // A target outside the range is dropped, not clamped: a week forward from three days before
    // the last date leaves the selection where it is.
    if (!d.isValid() || !inRange(d))
        return;
    setSelectedDate(d);
    setCurrentPage(d.year(), d.month());
}

void PECALENDAR::MOVEDAYS(int n) { moveTo(selectedDate().addDays(n)); }
void PECALENDAR::MOVEMONTHS(int n) { moveTo(calendarMoveMonths(selectedDate(), n)); }
void PECALENDAR::MOVEYEARS(int n) { moveTo(calendarMoveYears(selectedDate(), n)); }

void PECALENDAR::MOVEFIRSTOFMONTH()
{
    QDate d = FIRSTDAYOFMONTH(selectedDate());
    // When the 1st lies before the range, the move stops at the lower limit: with a range from 10
    // May, Home on 20 May goes to 10 May.
    if (!inRange(d) && mRange && mRange->MIN().isValid())
        d = mRange->MIN();
    moveTo(d);
}

void PECALENDAR::MOVELASTOFMONTH()
{
    QDate d = LASTDAYOFMONTH(selectedDate());
    if (!inRange(d) && mRange && mRange->MAX().isValid())
        d = mRange->MAX();
    moveTo(d);
}

void PECALENDAR::mousePressedOn(const QDate &date, Qt::MouseButton button)
{
    qCDebug(lcCalendarMouse).noquote() << QStringLiteral("Mouse button pressed: %1").arg(int(button));
    // The flag was set for the owner given to the constructor but the call goes to the present
    // parent, so the calendar has to stay with that owner.
    if (button == Qt::RightButton && mOwnerWantsHolidayRightClicks && ISINHOLIDAY(mHolidays, date) > 0)
        QMetaObject::invokeMethod(parent(), "ONHOLIDAYDATERIGHTCLICK", Q_ARG(QDate, date));
}

bool PECALENDAR::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        QTableView *view = findChild<QTableView *>();
        if (view && watched == view->viewport()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = view->indexAt(mouse->position().toPoint());
            // Row 0 holds the names of the weekdays.
            if (index.isValid() && index.row() >= 1)
                mousePressedOn(dateAt(index.row(), index.column() + 1), mouse->button());
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Handled keys return true, so the inner table does not move the selection a second time.
        switch (key->key()) {
        case Qt::Key_Right: MOVEDAYS(1); return true;
        case Qt::Key_Left: MOVEDAYS(-1); return true;
        case Qt::Key_Up: MOVEDAYS(-7); return true;
        case Qt::Key_Down: MOVEDAYS(7); return true;
        case Qt::Key_PageUp: MOVEMONTHS(-1); return true;
        case Qt::Key_PageDown: MOVEMONTHS(1); return true;
        case Qt::Key_Home: MOVEFIRSTOFMONTH(); return true;
        case Qt::Key_End: MOVELASTOFMONTH(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: emit chosen(selectedDate()); return true;
        // Passed on, the press would reach QDialog, which closes on it before the release comes.
        case Qt::Key_Escape: return true;  // closes on release
        default: break;
        }
    } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit dismissed();
        return true;
    } else if (event->type() == QEvent::ToolTip && !mHolidays.isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (QTableView *view = findChild<QTableView *>()) {
            const QModelIndex index = view->indexAt(help->pos());
            if (index.isValid() && index.row() >= 1) {
                const QString tip = tooltipFor(dateAt(index.row(), index.column() + 1));
                // Over an ordinary day the name of the holiday last pointed at is taken away.
                if (!tip.isEmpty())
                    QToolTip::showText(help->globalPos(), tip, view);
                else
                    QToolTip::hideText();
                return true;
            }
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

DLGPECALENDAR::DLGPECALENDAR(QWidget *owner, RIGHTSLE *field) : QDialog(owner), mField(field)
{
    setWindowTitle(QStringLiteral("Calendar"));
    setModal(true);
    // Made in the constructor body, where the meta-object is already the dialog's own, so the
    // calendar finds the slot ONHOLIDAYDATERIGHTCLICK on its parent.
    mCalendar = new PECALENDAR(this);
    mCalendar->setObjectName(QStringLiteral("CALENDAR"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->addWidget(mCalendar);
    connect(mCalendar, &PECALENDAR::chosen, this, [this](const QDate &d) {
        mSelected = d;
        accept();
    });
    connect(mCalendar, &PECALENDAR::dismissed, this, &QDialog::reject);
    // Connected before the start date is set, so a start date other than today already asks the
    // owner for holidays. A non-empty list of the field, set last, replaces what the owner
    // returned.
    connect(mCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { ONDAYMOVE(mCalendar->selectedDate()); });
    connect(mCalendar, &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { ONMONTHYEARMOVE(QDate(year, month, 1)); });

    QDate start = field ? uidate::fromText(field->TEXTVALUE()) : QDate();
    if (!start.isValid())
        start = QDate::currentDate();
    if (field) {
        const QPoint fieldTopLeft = field->mapToGlobal(QPoint(0, 0));
        // The dialog hangs from the field's lower edge: for a field at x = 300 and 80 wide it
        // starts at 300 or at 380.
        const int x = field->LALIGNCALENDARLEFT ? fieldTopLeft.x() : fieldTopLeft.x() + field->width();
        move(x, fieldTopLeft.y() + field->height());
    }
    // Set before the range, while any valid date is accepted; setDATERANGE() then moves an outside
    // date to the range's end. The other way round such a date would be dropped.
    mCalendar->setCURRENTDATE(start);
    if (field) {
        mCalendar->setFIRSTDAYOFTHEWEEK(field->FIRSTDAYOFTHEWEEK);
        if (field->DATERANGE() && !field->DATERANGE()->isEmpty())
            mCalendar->setDATERANGE(*field->DATERANGE());
        if (!field->HOLIDAY().isEmpty())
            mCalendar->setHOLIDAY(field->HOLIDAY());
    }
    mCalendar->setFocus();
}

void DLGPECALENDAR::forward(const char *method, const QDate &date)
{
    QObject *owner = parent();
    // Checked first because invokeMethod() logs a warning for a missing method, and this runs on
    // every move.
    if (!ownermethods::hasMethod(owner, method))
        return;
    QVariant result;
    // An empty list returned by the owner clears the holidays; a result that is no list leaves
    // them as they are.
    if (QMetaObject::invokeMethod(owner, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QDate, date)) &&
        result.canConvert<HolidayList>())
        mCalendar->setHOLIDAY(result.value<HolidayList>());
}

void DLGPECALENDAR::ONDAYMOVE(const QDate &date) { forward("ONDAYMOVE", date); }
void DLGPECALENDAR::ONMONTHYEARMOVE(const QDate &date) { forward("ONMONTHYEARMOVE", date); }

// Called by name from the calendar, whose parent is this dialog, and passed on to the dialog's own
// parent with the dialog added as first argument.
void DLGPECALENDAR::ONHOLIDAYDATERIGHTCLICK(const QDate &date)
{
    QObject *owner = parent();
    if (ownermethods::hasMethod(owner, "ONHOLIDAYDATERIGHTCLICK"))
        QMetaObject::invokeMethod(owner, "ONHOLIDAYDATERIGHTCLICK", Q_ARG(QDialog *, this), Q_ARG(QDate, date));
}
