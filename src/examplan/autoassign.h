// The automatic assignment of one subject: every candidate with the oral
// exam in that subject goes into a slot of the subject's commissions, a
// chosen number per slot, spread evenly over the commissions and kept off
// the day of the candidate's other oral exam wherever possible.
//
// The algorithm works on plain inputs (days, commissions, candidates with
// their other exam) and gives the rows to write, so that it can be tested
// without tables; readAutoInput and runAutomaticAssignment do the table
// work around it. The candidates are shuffled by a generator of our own
// seeded with 0, so the same data give the same plan on every machine.
#pragma once

#include "examplan/planstore.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>
#include <optional>

namespace examplan {

inline constexpr char kMsgTooFewSlots[] = "Es sind weniger Prüfungsslots als Prüflinge/Prüflingsgruppen vorhanden.";

// PRUEFPLANSCHUELERHELPERITEM and PRUEFPLANSLOTHELPERITEM.
struct PRUEFPLANSLOTHELPERITEM;
struct PRUEFPLANSCHUELERHELPERITEM {
    QString BARCODE;
    QString VORNAME;
    QString NACHNAME;
    QDate FREMDPRUEFDATUM;
    int FREMDPRUEFSLOT = 0;
    PRUEFPLANSLOTHELPERITEM *SLOT = nullptr;
    double RANDNR = 0.0;
};

struct PRUEFPLANSLOTHELPERITEM {
    QString PRFPLID;
    QDate DATUM;
    int SLOT = 0;
    int PRKOMM = 0;
    QList<PRUEFPLANSCHUELERHELPERITEM *> SCHUELER;
    void ADDSCHUELER(PRUEFPLANSCHUELERHELPERITEM *candidate);
};

// HELPERPRUEFKOMMISSION: the queue of one commission's slotList.
class HELPERPRUEFKOMMISSION {
public:
    explicit HELPERPRUEFKOMMISSION(int prkomm) : mPrkomm(prkomm) {}
    PRUEFPLANSLOTHELPERITEM *PUSH(PRUEFPLANSLOTHELPERITEM *item);
    PRUEFPLANSLOTHELPERITEM *POP();
    int ITEMCOUNT() const { return int(mItems.size()); }
    int PRKOMM() const { return mPrkomm; }

private:
    int mPrkomm;
    QList<PRUEFPLANSLOTHELPERITEM *> mItems;
};

// The generator of the candidates' random numbers: SplitMix64, numbers
// from 0 up to 1.
class PlanRandom {
public:
    void seed(quint64 value) { mState = value; }
    double next();

private:
    quint64 mState = 0;
};

// The inputs of one run.
struct AutoCandidate {
    QString barcode;
    QString firstName;
    QString surname;
};
struct AutoInput {
    int subject = kGerman;
    QList<ExamDay> days;                // in date order
    QList<Commission> commissions;      // of every subject, in number order
    QList<AutoCandidate> candidates;    // of the subject, in the candidates file's order
    QList<PlanRow> otherRows;           // plan rows of the other subject, in key order
    QList<Member> members;              // for the teacher clash report
};

struct AutoResult {
    QList<PlanRow> rows;            // the rows to write, in the random order
    QStringList unplaced;           // "first surname" of every candidate without a row
    QStringList sameTime;           // candidates put at the time of their other oral exam
    QStringList teacherClashes;     // lines naming double-booked teachers
    QString unplacedText;           // RUN's result: one line per unplaced candidate
    QString report() const;         // the whole report shown after the run; empty when all is well
};

class PRUEFPLANAUTOMATISCHEZUORDNUNG {
public:
    // CHECK: true when count times the subject's slotList hold every candidate.
    static bool CHECK(const AutoInput &input, int count);
    // The number of slotList of the subject's commissions.
    static int places(const AutoInput &input);
    // The first day of a subject's commission with more than 99 slotList; null
    // when there is none.
    static QDate dayWithTooManySlots(const AutoInput &input);

    // The assignment on the inputs.
    AutoResult RUN(const AutoInput &input, int count);

    // The steps, public for the tests.
    std::vector<std::unique_ptr<PRUEFPLANSLOTHELPERITEM>> _GETSLOTS(const AutoInput &input) const;
    std::vector<std::unique_ptr<PRUEFPLANSCHUELERHELPERITEM>> _GETSCHUELERITEMS(const AutoInput &input);
    static int GETNEXTPRKOM(const QList<PRUEFPLANSLOTHELPERITEM *> &slotList);
    static PRUEFPLANSLOTHELPERITEM *GETNEXTSLOTITEM(const QList<PRUEFPLANSLOTHELPERITEM *> &slotList, const QDate &day,
                                                   int slot, int capacity);
    static PRUEFPLANSCHUELERHELPERITEM *GETNEXTSCHUELERITEM(
        const QList<PRUEFPLANSCHUELERHELPERITEM *> &candidates, const QDate &day);

private:
    PlanRandom mRandom;
};

// The teacher clashes of a whole plan: one line per teacher, day and slot
// number at which the teacher sits in two commissions that both examine.
QStringList teacherClashLines(const QList<PlanRow> &rows, const QList<Member> &members,
                              const QList<Commission> &commissions, const QList<ExamDay> &days);

// The start time of a slot of one of the input's days; "??" for another day.
QString slotStartTimeOf(const AutoInput &input, const QDate &day, int slot);

// Reads the inputs of a run of subject from the tables (the other subject's
// rows as they stand).
AutoInput readAutoInput(int subject);

// The button's road after the questions: takes the locks of the days,
// commissions, members and plan rows, refuses a day with more than 99 slots
// (naming it) and a plan without room (the warning), else replaces the
// subject's rows by the new plan, all or nothing. result when the plan was
// written; failure when a lock or a write was refused (then the plan is as
// before); neither when a check refused.
struct AutoRun {
    std::optional<AutoResult> result;
    std::optional<PlanFailure> failure;
};
AutoRun runAutomaticAssignment(int subject, int count);

} // namespace examplan
