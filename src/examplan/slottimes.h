// The time grid of an exam day and the keys of the plan cells: the rules
// that the plan window, the editors, the assignments, the plan lists and
// the e-mail placeholders share. This header is stable; the mail
// placeholders call PRUEFZEITVONSLOT.
//
// A day's grid is walked from its start time in steps of the slot length;
// a break is taken only when it is the next one in field order (PAUSE1,
// PAUSE2, PAUSE3) and begins exactly at the running time. Exam slots are
// numbered from 1; breaks take no number.
//
// A plan cell key is "YYYYMMDD_<slot>_<subject>_<commission>" (a break row
// carries "PAUSE1".."PAUSE3" in place of the slot). Keys are always
// compared whole, so a row of commission 1 never belongs to commission 10.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace examplan {

// Subjects of the oral exams (FACH of the plan tables).
inline constexpr int kGerman = 1;
inline constexpr int kMaths = 2;

// The highest slot number the plan can hold (SLOT has two digits).
inline constexpr int kMaxSlot = 99;

// Seconds of the last minute a day may reach (23:59).
inline constexpr int kLastMinuteOfDay = 23 * 3600 + 59 * 60;

// One row of PruefTage as the rules read it.
struct ExamDay {
    QDate date;
    QString startTime;  // "HH:MM"
    int slotMinutes = 0;
    int slotCount = 0;
    std::array<QString, 3> breaks;  // "HH:MM-HH:MM" or blank
};

// Seconds since midnight of the HH:MM at the start of text: the leading
// number of the first two characters times 3600 plus that of the
// characters four and five times 60 (blanks and other characters count 0).
int timeSeconds(QStringView text);

// HH:MM of a number of seconds since midnight; "??" when the time lies
// before midnight or at 24:00 or later.
QString timeText(int seconds);

// True when text is a valid time HH:MM (hours 00-23, minutes 00-59, two
// digits each, exactly five characters).
bool CHECKZEITFORMAT(const QString &text);

// Start and end of a break text, in seconds (first and last five
// characters).
int breakStart(const QString &breakText);
int breakEnd(const QString &breakText);

// One step of a day's walk: an exam slot or a break.
struct GridStep {
    bool isBreak = false;
    int slot = 0;          // exam slot number, 0 for a break
    int breakNumber = 0;   // 1..3 for a break
    int startSeconds = 0;
    QString startText() const { return timeText(startSeconds); }
};

// The walk of a day's grid with slotsWanted exam slots. A break whose end
// lies before its start counts with length 0.
QList<GridStep> walkDay(const ExamDay &day, int slotsWanted);

// The steps of the whole grid as the plan shows it: the day's slot count,
// at most kMaxSlot.
QList<GridStep> dayGrid(const ExamDay &day);

// The seconds at which the day's last exam slot ends (its start time when
// the day has no slot).
int dayEndSeconds(const ExamDay &day);

// Start time HH:MM of exam slot slot of day; "??" for a slot below 1 or one
// that would start at 24:00 or later.
QString slotStartTime(const ExamDay &day, int slot);

// PRUEFZEITVONSLOT: the start time of exam slot slot on day, read from
// PruefTage of the data folder; "??" when the day has no row, for a slot
// below 1 and for a start at 24:00 or later.
QString PRUEFZEITVONSLOT(const QDate &day, int slot);

// PRUEFKOMMNAME: the trimmed name of commission number, read from
// PruefKommission; empty when there is none.
QString PRUEFKOMMNAME(int number);

// German weekday names ("Montag", "Mo"); empty for a null date.
QString WOCHENTAG(const QDate &day);
QString WOCHENTAGKURZ(const QDate &day);

// The day as eight digits YYYYMMDD; empty for a null date.
QString dateDigits(const QDate &day);
// The date of eight digits YYYYMMDD; null when they name none.
QDate dateFromDigits(const QString &digits);

// The entry of a day in a commission's TAGE: "YYYYMMDD;".
QString dayEntry(const QDate &day);
// True when tage holds the day's entry.
bool daysContain(const QString &tage, const QDate &day);

// Keys of plan cells.
QString planKey(const QDate &day, int slot, int subject, int commission);
QString breakKey(const QDate &day, int breakNumber, int subject, int commission);
// Field n (from 1) of a key split at "_"; empty when it has fewer fields.
QString keyField(const QString &key, int n);
// The leading decimal number of field n (0 for "PAUSE1" and for none).
int keyNumber(const QString &key, int n);
// True when the key names a break cell.
bool isBreakKey(const QString &key);
// True when two keys name the same cell (compared whole, trailing blanks
// ignored).
bool sameKey(const QString &a, const QString &b);

// The day of a date in the program's format, DD.MM.YYYY.
QString dateText(const QDate &day);

} // namespace examplan
