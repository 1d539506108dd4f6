/*
 * Drives the date entry field, the month calendar and the dialog around that calendar, mostly with
 * simulated keys and mouse clicks, and reads the results back as text or dates. Keys meant for a
 * calendar go to the item view inside it, mouse clicks to that view's viewport. The dialog takes
 * its start date, range and first weekday from a field, its holidays from an owner window, and
 * reports clicks on holidays back to that owner. The locale test and the trace test change
 * process-wide settings, so both put things back before they end.
 */
#include "ui/datesle.h"
#include "ui/pecalendar.h"
#include "uitesthelpers.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

#include <QLoggingCategory>
#include <QTableView>

#include <mutex>

#include <gtest/gtest.h>

namespace {

// The form sits in the fixture itself and owns the layout and both edits as their Qt parent, so
// nothing here is deleted by hand.
class DateSleTest : public ::testing::Test {
protected:
    // Keyboard focus needs an active window, so the form is shown before setFocus. The check is an
    // EXPECT because ASSERT macros return from the function, which a constructor does not allow.
    DateSleTest()
    {
        auto *layout = new QVBoxLayout(&form);
        field = new DATESLE(&form);
        other = new QLineEdit(&form);
        layout->addWidget(field);
        layout->addWidget(other);
        EXPECT_TRUE(uitest::showActive(form));
        field->setFocus();
    }

    QWidget form;
    DATESLE *field;
    QLineEdit *other;
};

TEST_F(DateSleTest, NewFieldIsEmpty)
{
    // An empty field still has its two dots: two blanks, dot, two blanks, dot, four blanks, ten
    // characters like "01.01.2026". The date value is then null.
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("  .  .    "));
    EXPECT_TRUE(field->VALUE().toDate().isNull());
    EXPECT_EQ(field->FIRSTDAYOFTHEWEEK, unsigned(firstDayOfWeekNumber(QLocale().firstDayOfWeek())));
    EXPECT_NE(field->PB(), nullptr);
}

// A new date field takes its first weekday from the locale in force.
TEST(DateSleLocale, FirstWeekdayIsTheOneTheLocaleGives)
{
    // Sunday counts as 1 and Monday as 2. Egypt's week begins on Saturday in Qt's locale data,
    // which is neither, and the field is expected to hold Monday's number.
    const struct {
        QLocale locale;
        unsigned expected;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), 1u},
                 {QLocale(QLocale::German, QLocale::Germany), 2u},
                 {QLocale(QLocale::Arabic, QLocale::Egypt), 2u}};
    // A default-constructed QLocale is a copy of the current default. It is taken before the loop
    // so that later tests in the same process do not run under the last locale of the table.
    const QLocale before;
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        // Built inside the loop, after setDefault, because the weekday is taken when the field is
        // constructed.
        DATESLE field(nullptr);
        EXPECT_EQ(field.FIRSTDAYOFTHEWEEK, c.expected) << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(DateSleTest, SpaceReleaseGivesToday)
{
    // keyClick sends a press and a release, so the release that the field reacts to is included.
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->VALUE().toDate(), QDate::currentDate());
    EXPECT_TRUE(field->VALUECHANGED);
}

TEST_F(DateSleTest, KeypadStepsAndTypedDates)
{
    // Typing starts at the first position and passes over the dots, so eight digits give
    // 31.12.2025. The plus key of the keypad then adds one day, which carries into the month and
    // the year: 01.01.2026.
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("31122025"));
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("01.01.2026"));
}

TEST_F(DateSleTest, ContextMenuToday)
{
    auto *menu = qobject_cast<PEDATESLECONTEXTMENU *>(field->CONTEXTMENU());
    // Must be an ASSERT, as the lines below dereference the menu.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->todayAction()->text(), QStringLiteral("&Today"));
    EXPECT_EQ(menu->calendarAction()->text(), QStringLiteral("&Calendar..."));
    // Triggers the action directly, so the menu never has to be opened on the screen.
    menu->todayAction()->trigger();
    EXPECT_EQ(field->VALUE().toDate(), QDate::currentDate());
}

TEST_F(DateSleTest, F4OpensTheCalendarAndEnterTakesTheDay)
{
    field->setTEXTVALUE(QStringLiteral("15.03.2026"));
    QString caption;
    // Has to be registered before F4 is sent: the dialog is handled while that key click is still
    // running, and the lines after it already check the outcome.
    uitest::onNextModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        auto *view = modal->findChild<QCalendarWidget *>()->findChild<QAbstractItemView *>();
        // Down moves one week, from 15 to 22 March, and Return takes that day into the field.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    });
    QTest::keyClick(field, Qt::Key_F4);
    EXPECT_EQ(caption, QStringLiteral("Calendar"));
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("22.03.2026"));
}

TEST_F(DateSleTest, CalendarClosedWithoutChoiceKeepsTheOldValue)
{
    field->setTEXTVALUE(QStringLiteral("15.03.2026"));
    uitest::onNextModal([](QWidget *modal) { modal->close(); });
    field->SHOWCALENDAR();
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("15.03.2026"));
}

// The month calendar on its own.
class CalendarTest : public ::testing::Test {
protected:
    // The calendar handles its keys in the item view inside it, so that view is looked up and
    // given the focus; key() sends to it as well.
    CalendarTest()
    {
        EXPECT_TRUE(uitest::showActive(calendar));
        view = calendar.findChild<QAbstractItemView *>();
        view->setFocus();
    }
    void key(Qt::Key k) { QTest::keyClick(view, k); }

    PECALENDAR calendar;
    QAbstractItemView *view;
};

TEST_F(CalendarTest, KeysMoveDaysWeeksMonths)
{
    // A month after 31 January has no day 31, so the date falls back to the last day, 28 February
    // in 2026.
    calendar.setCURRENTDATE(QDate(2026, 1, 31));
    key(Qt::Key_PageDown);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 2, 28));
    // A step over the end of the year must also turn the page, hence the check on yearShown. Up
    // then goes back seven days, from 1 January 2027 to 25 December 2026.
    calendar.setCURRENTDATE(QDate(2026, 12, 31));
    key(Qt::Key_Right);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2027, 1, 1));
    EXPECT_EQ(calendar.yearShown(), 2027);
    key(Qt::Key_Up);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 12, 25));
    key(Qt::Key_End);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 12, 31));
    key(Qt::Key_Home);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 12, 1));
    // 29 February 2024 has no counterpart in 2025 and becomes 28 February.
    calendar.setCURRENTDATE(QDate(2024, 2, 29));
    calendar.MOVEYEARS(1);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2025, 2, 28));
}

TEST_F(CalendarTest, DateRangeLimitsTheMoves)
{
    calendar.setCURRENTDATE(QDate(2026, 2, 20));
    // 20 February lies before the range, yet the date expected is the range's end and not its
    // nearer start.
    calendar.setDATERANGE(WMDATERANGE(QDate(2026, 3, 1), QDate(2026, 3, 15)));
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 3, 15));  // moved to the range's end
    calendar.setCURRENTDATE(QDate(2026, 3, 10));
    // End would go to 31 March but stops at the 15th, and neither a day nor a month further gets
    // past it. Home reaches 1 March, which is also the start of the range.
    key(Qt::Key_End);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 3, 15));
    key(Qt::Key_Right);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 3, 15));
    key(Qt::Key_PageDown);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 3, 15));
    key(Qt::Key_Home);
    EXPECT_EQ(calendar.CURRENTDATE(), QDate(2026, 3, 1));
}

TEST_F(CalendarTest, FirstDayOfTheWeekAndGrid)
{
    calendar.setFIRSTDAYOFTHEWEEK(2);
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    calendar.setFIRSTDAYOFTHEWEEK(1);
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    calendar.setFIRSTDAYOFTHEWEEK(99);  // unknown: Monday
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    // Monday, set by the unknown number above, is still the first day here, which is what puts a
    // Sunday into column 7.
    calendar.setCURRENTDATE(QDate(2026, 3, 10));
    // 1 March 2026 is a Sunday: last column of the first week row.
    EXPECT_EQ(calendar.dateAt(1, 7), QDate(2026, 3, 1));
}

TEST_F(CalendarTest, HolidaysCarryTheirNameAndColour)
{
    // The colour text is read as red, green and blue. "0,128" has only two parts, so that holiday
    // gets the grey 160,160,160 instead.
    calendar.setHOLIDAY({HolidayEntry{QDate(2026, 4, 3), QStringLiteral("Karfreitag"), QStringLiteral("0,128,255")},
                         HolidayEntry{QDate(2026, 4, 6), QStringLiteral("Ostermontag"), QStringLiteral("0,128")}});
    EXPECT_EQ(calendar.tooltipFor(QDate(2026, 4, 3)), QStringLiteral("Karfreitag"));
    EXPECT_TRUE(calendar.tooltipFor(QDate(2026, 4, 4)).isEmpty());
    EXPECT_EQ(calendar.dateTextFormat(QDate(2026, 4, 3)).background().color(), QColor(0, 128, 255));
    EXPECT_EQ(calendar.dateTextFormat(QDate(2026, 4, 6)).background().color(), QColor(160, 160, 160));
}

}  // namespace

#include "calendarowner.h"

namespace {

TEST(CalendarDialog, OwnerSuppliesTheHolidaysOfTheMonthShown)
{
    HolidayWindow owner;
    DLGPECALENDAR dialog(&owner, nullptr);
    dialog.CALENDAR()->setCURRENTDATE(QDate(2026, 4, 10));
    // last() needs a list that is not empty, so the test stops here if the owner was not asked.
    ASSERT_FALSE(owner.months.isEmpty());
    // The owner is asked for a month by its first day: 10 April leads to 1 April.
    EXPECT_EQ(owner.months.last(), QDate(2026, 4, 1));
    EXPECT_EQ(dialog.CALENDAR()->tooltipFor(QDate(2026, 4, 3)), QStringLiteral("Feiertag"));
    // Moving the calendar's current date is no choice; the selected date stays null.
    EXPECT_TRUE(dialog.DSELECTED().isNull());
}

TEST(CalendarDialog, OpensOnTheFieldsDateWithinItsRange)
{
    // The field's date, 20 April, lies outside its range, so the calendar opens on the range's
    // end, 15 March. Text, range and weekday are set before the dialog is built because it takes
    // them over from the field.
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *field = new DATESLE(&form);
    layout->addWidget(field);
    field->setTEXTVALUE(QStringLiteral("20.04.2026"));
    field->setDATERANGE(WMDATERANGE(QDate(2026, 3, 1), QDate(2026, 3, 15)));
    field->FIRSTDAYOFTHEWEEK = 2;
    DLGPECALENDAR dialog(&form, field);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(dialog.CALENDAR()->CURRENTDATE(), QDate(2026, 3, 15));
    EXPECT_EQ(dialog.CALENDAR()->firstDayOfWeek(), Qt::Monday);
}

// The centre of the cell that shows date in the month shown.
QPoint cellOf(PECALENDAR *calendar, const QDate &date)
{
    auto *view = calendar->findChild<QTableView *>();
    // dateAt counts weeks and days from 1. The model's row 0 holds the weekday names, so the row
    // is passed on unchanged, while the column is reduced by one.
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= 7; ++column) {
            if (calendar->dateAt(row, column) == date)
                return view->visualRect(view->model()->index(row, column - 1)).center();
        }
    }
    // A date that is not on the page shown gives a point with negative coordinates, which callers
    // can test for.
    return QPoint(-1, -1);
}

TEST(CalendarDialog, RightClickOnAHolidayTellsTheOwner)
{
    HolidayClickWindow owner;
    DLGPECALENDAR dialog(&owner, nullptr);
    PECALENDAR *calendar = dialog.CALENDAR();
    calendar->setHOLIDAY({HolidayEntry{QDate(2026, 4, 3), QStringLiteral("Karfreitag"), QStringLiteral("0,128,255")}});
    calendar->setCURRENTDATE(QDate(2026, 4, 10));
    dialog.show();
    // The cells have their final places only once the window is laid out and on the screen, so
    // positions are not asked for earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWidget *viewport = calendar->findChild<QTableView *>()->viewport();
    // The owner is told only if both hold: the right button and a day with a holiday. Each of the
    // other two cases breaks one of these conditions.
    const struct {
        QDate date;
        Qt::MouseButton button;
        bool told;
    } cases[] = {{QDate(2026, 4, 3), Qt::RightButton, true},
                 {QDate(2026, 4, 4), Qt::RightButton, false},
                 {QDate(2026, 4, 3), Qt::LeftButton, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        // Emptied for each case, so a click from an earlier one cannot be counted again.
        owner.dates.clear();
        owner.dialogs.clear();
        const QPoint cell = cellOf(calendar, c.date);
        ASSERT_GE(cell.x(), 0);
        QTest::mousePress(viewport, c.button, {}, cell);
        QTest::mouseRelease(viewport, c.button, {}, cell);
        if (c.told) {
            // Press and release together must tell the owner once, not twice.
            ASSERT_EQ(owner.dates.size(), 1);
            EXPECT_EQ(owner.dates.first(), c.date);
            EXPECT_EQ(owner.dialogs.first(), &dialog);
        } else {
            EXPECT_TRUE(owner.dates.isEmpty());
        }
    }
    dialog.close();
}

// An owner without the method hears nothing, and nothing breaks.
TEST(CalendarDialog, RightClickWithoutAnInterestedOwner)
{
    QWidget owner;
    DLGPECALENDAR dialog(&owner, nullptr);
    dialog.CALENDAR()->setHOLIDAY({HolidayEntry{QDate(2026, 4, 3), QStringLiteral("Karfreitag"), QString()}});
    dialog.CALENDAR()->setCURRENTDATE(QDate(2026, 4, 10));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint cell = cellOf(dialog.CALENDAR(), QDate(2026, 4, 3));
    QTest::mouseClick(dialog.CALENDAR()->findChild<QTableView *>()->viewport(), Qt::RightButton, {}, cell);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
}

// Qt may call a message handler from any thread, so appending to the list is guarded.
std::mutex gTraceMutex;
QStringList gTrace;
// Keeps the lines of the calendar's category and drops the rest, such as Qt's own warnings, which
// would spoil the exact comparison. The category may be null and is then treated as empty.
void recordTrace(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category ? context.category : "") != "qv.ui.calendar")
        return;
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gTrace << message;
}

// The mouse trace line: written for a press on a day only while its
// category is switched on.
TEST(CalendarTrace, MouseButtonLineOnlyWhenSwitchedOn)
{
    PECALENDAR calendar;
    calendar.setCURRENTDATE(QDate(2026, 4, 10));
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    QWidget *viewport = calendar.findChild<QTableView *>()->viewport();
    const QPoint cell = cellOf(&calendar, QDate(2026, 4, 15));
    // Installed after the window is up and kept only for the clicks; the previous handler goes
    // back before the result is compared.
    const QtMessageHandler previous = qInstallMessageHandler(recordTrace);
    gTrace.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    EXPECT_TRUE(gTrace.isEmpty());
    QLoggingCategory::setFilterRules(QStringLiteral("qv.ui.calendar.debug=true"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    QTest::mouseClick(viewport, Qt::RightButton, {}, cell);
    // The weekday names are no day: no line.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(cell.x(), 2));
    QLoggingCategory::setFilterRules(QStringLiteral("qv.ui.calendar.debug=false"));
    qInstallMessageHandler(previous);
    // 1 and 2 are the values of Qt::LeftButton and Qt::RightButton. The click made before the
    // category was switched on has left no line.
    EXPECT_EQ(gTrace, (QStringList{QStringLiteral("Mouse button pressed: 1"), QStringLiteral("Mouse button pressed: 2")}));
}

}  // namespace
