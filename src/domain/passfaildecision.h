// The pass/fail decision of the final examination, with its explanation.
//
// One function decides for the whole program: the result calculation
// (PRUEFUNGSERGEBNIS) stores its verdict, and the result page of the
// candidate window shows its explanation (lamp rows, texts, hints) without
// computing anything itself. The decision reads only what the earlier steps
// of the calculation stored: the whole marks and the overall average DUGL.
//
// Rules, in this order: a withdrawn candidate (RUECKTRITT) is not passed and
// keeps the stored status; an average of 4.5 or worse fails; no average (0) leaves the
// result open; more than two failing marks (5, 6) among the exam subjects
// fail, two must be compensated; then over all subjects the first 6 is free,
// two 5s are free only without a 6, and the rest need 1s or 2s. A stored
// status of 3 or more (make-up date, did not sit, set by hand) is never
// changed, but passed/failed is still decided from the marks, and the final
// line names that status beside the result so far.
#pragma once

#include "domain/candidaterecord.h"
#include "domain/inivalues.h"

#include <QList>
#include <QString>

#include <optional>

namespace domain {

// A whole mark that the decision reads: the field and its mark (0 = none).
struct SubjectMark {
    QString field;  // "HDEUTSCH"
    int mark = 0;   // 1..6, or 0 when the field holds no mark

    friend bool operator==(const SubjectMark &, const SubjectMark &) = default;
};

// Everything the decision reads, taken from a record by passFailInputFrom.
struct PassFailInput {
    bool withdrawn = false;          // RUECKTRITT
    int averageTenths = 0;           // DUGL in tenths; 0 = no average
    long long profileId = 0;         // PROFIL_ID
    int storedStatus = 0;            // RANGSTATUS before the decision
    QList<SubjectMark> examMarks;    // Deutsch, Englisch, Mathematik, elective with exam
    QList<SubjectMark> otherMarks;   // the subjects of the all-subjects stage
    int englishMark = 0;             // HENGLISCH; 0 while NO_ENGLISH is set
    int electiveMark = 0;            // HWP
    // For the music-subjects hint of the result page:
    int musicCheckState = 0;         // STAT_MUS
    double sportValue = 0;           // numeric value of HSPO, HMUS, HBK
    double musicValue = 0;
    double artValue = 0;
    bool completenessCheckOff = false;  // CheckVollstaendigkeit not 0
};

enum class Verdict { Withdrawn, Open, Passed, Failed };

// The step of the rules that decided.
enum class DecidingStep { Withdrawn, AverageLimit, Incomplete, ExamSubjects, AllSubjects };

// How two failing exam-subject marks were compensated.
enum class ExamCompensation {
    NotNeeded,        // fewer than two failing marks
    TooManyFailing,   // three or more: no compensation possible
    TwoTwosForSix,    // a 6 (beside a 5 or a second 6) by two 2s
    OneOneForSix,     // a 6 by one 1
    OneTwoForFive,    // a 5 by one 2
    TwoThreesForFive, // a 5 (of two 5s) by two 3s
    OneOneForFive,    // a 5 (of two 5s) by one 1
    NotPossible,      // two failing marks and no good marks to use
};

// How the 6s that are not free were compensated in the all-subjects stage.
enum class SixCompensation { NotNeeded, ByOnes, ByTwos, NotPossible };

enum class Lamp { Hidden, Green, Yellow, Red };

// One lamp row of the result page.
struct ResultRow {
    Lamp lamp = Lamp::Hidden;
    QString text;

    friend bool operator==(const ResultRow &, const ResultRow &) = default;
};

// The exam-subject stage.
struct ExamStage {
    bool reached = false;
    int ones = 0, twos = 0, threes = 0, fives = 0, sixes = 0;  // counted exam-subject marks
    int failing = 0;                                             // fives + sixes
    ExamCompensation compensation = ExamCompensation::NotNeeded;
    int onesLeft = 0, twosLeft = 0;                              // after the compensation
};

// The all-subjects stage.
struct AllSubjectsStage {
    bool reached = false;
    int ones = 0, twos = 0;       // available: exam-subject marks left plus other subjects
    int fives = 0, sixes = 0;     // over all subjects
    int sixesToCompensate = 0;    // the first 6 is free
    int fivesToCompensate = 0;    // two 5s are free only without a 6
    SixCompensation sixCompensation = SixCompensation::NotNeeded;
    bool fivesCompensated = true;
    int onesLeft = 0, twosLeft = 0;
};

// What the result page shows, derived from the final verdict.
struct PassFailExplanation {
    ResultRow average;        // row 1
    ResultRow examSubjects;   // row 2
    ResultRow compensation;   // row 3
    ResultRow english;        // English mark
    ResultRow french;         // elective Fremdsprache (profile 9211 only)
    QString verdictText;      // the verdict alone: passed, failed, open or withdrawn
    QString finalText;        // the final result line; always shown. The verdict,
                              // or for a stored status of 3 or more that status
                              // with the result so far
    QString musicHint;        // empty: hidden
    bool musicCheckDue = false;  // STAT_MUS should become 1 (check due)
    QString completenessHint;    // empty: hidden
};

struct PassFailDecision {
    Verdict verdict = Verdict::Open;
    bool passed = false;             // BESTANDEN
    std::optional<int> status;       // status for STATUSEINTRAGEN (which keeps a stored 3 or
                                     // more); none for a withdrawn candidate
    DecidingStep decidedAt = DecidingStep::Incomplete;
    ExamStage exam;
    AllSubjectsStage all;
    PassFailExplanation explanation;
};

// The decision's inputs from a record after GESAMTSCHNITT; settings give the
// completeness switch for the page's hint.
PassFailInput passFailInputFrom(const CandidateRecord &record, const IniValues &settings);

// The value of a whole music mark (HMUS, HSPO, HBK) as the music hint and the
// music-subjects rule read it: the number at the start after blanks, 0 when
// there is none.
double musicMarkValue(const QString &text);

// Decides pass or fail. Pure: reads nothing but input, writes nothing.
PassFailDecision decidePassFail(const PassFailInput &input);

// The texts of the result page, in one place.
namespace resulttexts {
inline const QString averageTooLow = QStringLiteral("Gesamtschnitt schlechter als 4,4 !");
inline const QString averageOk = QStringLiteral("Gesamtschnitt besser als 4,5 !");
inline const QString incomplete = QStringLiteral("Noten unvollständig!");
inline const QString examNone = QStringLiteral("Prüfungsfächer: Keine Note schlechter als 4 !");
inline const QString examOne = QStringLiteral("Prüfungsfächer: Nur eine Note schlechter als 4 !");
inline const QString examTwoWith = QStringLiteral("Prüfungsfächer: 2 Note(n) schlechter als 4 (mit Ausgleich)!");
inline const QString examTwoWithout = QStringLiteral("Prüfungsfächer: 2 Note(n) schlechter als 4 (OHNE Ausgleich)!");
inline const QString examTooMany = QStringLiteral("Prüfungsfächer: Mehr als 2 schlechte Noten !");
inline const QString noCompensationNeeded = QStringLiteral("Kein Notenausgleich nötig !");
inline const QString compensated = QStringLiteral("Schlechte Note(n) MIT Ausgleich !");
inline const QString notCompensated = QStringLiteral("Schlechte Note(n) ohne Ausgleich !");
inline const QString passed = QStringLiteral("Prüfung BESTANDEN !");
inline const QString failed = QStringLiteral("Prüfung NICHT bestanden !");
inline const QString open = QStringLiteral("Prüfungsergebnis noch offen !");
inline const QString withdrawn = QStringLiteral("An Prüfung NICHT teilgenommen !");
inline const QString englishBad = QStringLiteral("Schlechte Note in ENGLISCH prüfen !");
inline const QString englishNone = QStringLiteral("Keine ENGLISCH-Note !");
inline const QString englishOk = QStringLiteral("ENGLISCH-Note in Ordnung!");
inline const QString frenchBad = QStringLiteral("Schlechte Note in WPF-Frz prüfen !");
inline const QString frenchNone = QStringLiteral("Keine WPF-Frz-Note !");
inline const QString frenchOk = QStringLiteral("WPF-Frz-Note in Ordnung!");
inline const QString musicCheck = QStringLiteral("Musische Fächer überprüfen!");
inline const QString musicFailed = QStringLiteral("Musische Fächer überprüft -> NICHT bestanden!");
inline const QString musicPassed = QStringLiteral("Musische Fächer überprüft -> bestanden!");
inline const QString completenessOff = QStringLiteral("Vollständigkeitsprüfung ist deaktiviert !");
inline const QString makeUpPending = QStringLiteral("Nachtermin ausstehend");
inline const QString notTakenPart = QStringLiteral("Nicht teilgenommen");
// The final line for a stored status of 3 or more: the status ("Nachtermin
// ausstehend", "Nicht teilgenommen", "Status n") and the result so far.
QString statusLine(int status, Verdict verdict);
} // namespace resulttexts

} // namespace domain
