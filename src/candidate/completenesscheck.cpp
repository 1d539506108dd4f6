/*
 * Finds the first gap in the marks by running a table of conditions against each candidate the
 * cursor reaches. A table row pairs a condition with its message, and the row order decides which
 * gap is named when several exist. The scan makes one full pass per table and stops at the first
 * gap or read error. It moves the cursor and leaves it where it stopped, so the caller must not
 * depend on its position.
 */
#include "candidate/completenesscheck.h"

#include "domain/candidatefile.h"
#include "platform/dbf/dbserver.h"

namespace candidate {

namespace {

using Condition = bool (*)(const domain::CandidateRecord &);

// The conditions are plain function pointers, so the lambdas in the tables can't capture anything
// and must take all they need from the record.
struct Row {
    Condition missing;
    const char *message;  // UTF-8
};

bool zero(const domain::CandidateRecord &r, const char *field)
{
    return r.number(QLatin1String(field)) == 0;
}

bool flag(const domain::CandidateRecord &r, const char *field)
{
    return r.logical(QLatin1String(field));
}

// A RELUNT_ID of this value switches off the religion and ethics row, so both marks may be 0.
constexpr double ReligionClassWithoutMarks = 9806;
// A PROFIL_ID of this value moves the sport check from SPO to WPF_SPORT.
constexpr double ProfileSport = 210002;

// Marks joined by && are alternatives: one nonzero mark satisfies the row. Inserting or moving a
// row changes which message a candidate with several gaps gets.
const Row annualRows[] = {
    {[](const domain::CandidateRecord &r) {
         return zero(r, "RELJ") && zero(r, "ETHJ") && r.number(QStringLiteral("RELUNT_ID")) != ReligionClassWithoutMarks;
     },
     "Noten im Fach RELIGION / ETHIK unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "DEUJ"); }, "Noten im Fach DEUTSCH unvollständig!"},
    {[](const domain::CandidateRecord &r) { return !flag(r, "NO_ENGLISH") && zero(r, "ENGJ"); },
     "Noten im Fach ENGLISCH unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "MATJ"); }, "Noten im Fach MATHEMATIK unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "GES"); }, "Noten im Fach GESCHICHTE unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "GEO"); }, "Noten im Fach GEOGRAPHIE unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "GK"); }, "Noten im Fach GEMEINSCHAFTSKUNDE unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "WBS"); }, "Noten im Fach WBS unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "PHY"); }, "Noten im Fach PHYSIK unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "CH"); }, "Noten im Fach CHEMIE unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "MUS") && zero(r, "BK"); },
     "Noten im Fach MUSIK oder BK unvollständig!"},
    {[](const domain::CandidateRecord &r) {
         // One mark among the four is enough. With TE = 2 and WPF_SPORT = 0 this row passes, yet
         // the sport profile row further down still reports WPF_SPORT when PROFIL_ID is 210002.
         return zero(r, "TE") && zero(r, "AES") && zero(r, "WPF_SPORT") && zero(r, "FRZ");
     },
     "Noten im WAHLPFLICHTFACH unvollständig!"},
    {[](const domain::CandidateRecord &r) {
         // This row and the next exclude each other through PROFIL_ID, so a candidate gets at most
         // one of the two sport messages. KEIN_SPO lifts only this one.
         return r.number(QStringLiteral("PROFIL_ID")) != ProfileSport && !flag(r, "KEIN_SPO") && zero(r, "SPO");
     },
     "Noten im Fach SPORT unvollständig!"},
    {[](const domain::CandidateRecord &r) {
         return r.number(QStringLiteral("PROFIL_ID")) == ProfileSport && zero(r, "WPF_SPORT");
     },
     "Noten im Wahlpflichtfach SPORT unvollständig!"},
    {[](const domain::CandidateRecord &r) {
         return r.text(QStringLiteral("SCHULART")) == QLatin1String("7") && zero(r, "PROFJ");
     },
     "Noten im PROFILFACH (GMS) unvollständig!"},
};

// The oral rows apply only where PDEU or PMAT is set, and NO_ENGLISH removes both English rows, so
// a 0 in those fields isn't always a gap.
const Row examRows[] = {
    {[](const domain::CandidateRecord &r) { return !flag(r, "NO_ENGLISH") && zero(r, "DEZ_ENGL"); },
     "Noten in der KOMMUNIKATIONS-PRÜFUNG unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "DEUS"); },
     "Noten im Fach DEUTSCH (schriftlich) unvollständig!"},
    {[](const domain::CandidateRecord &r) { return !flag(r, "NO_ENGLISH") && zero(r, "ENGS"); },
     "Noten im Fach ENGLISCH  (schriftlich) unvollständig!"},
    {[](const domain::CandidateRecord &r) { return zero(r, "MATS"); },
     "Noten im Fach MATHEMATIK  (schriftlich) unvollständig!"},
    {[](const domain::CandidateRecord &r) { return flag(r, "PDEU") && zero(r, "DEUM"); },
     "Noten im Fach DEUTSCH (mündlich) unvollständig!"},
    {[](const domain::CandidateRecord &r) { return flag(r, "PMAT") && zero(r, "MATM"); },
     "Noten im Fach MATHEMATIK (mündlich) unvollständig!"},
};

// The array size is deduced from the table, so an added row is tested without changing a count.
template <std::size_t N>
std::optional<QString> firstMissing(const Row (&rows)[N], const domain::CandidateRecord &record)
{
    for (const Row &row : rows) {
        if (row.missing(record))
            return QString::fromUtf8(row.message);
    }
    return std::nullopt;
}

QString readErrorText(dbf::DBSERVER &cursor)
{
    QString text = QStringLiteral("Die Datei %1 konnte nicht gelesen werden.").arg(cursor.fileName());
    if (cursor.lastError())
        text += QStringLiteral("\r\n") + cursor.lastError()->message;
    return text;
}

} // namespace

std::optional<QString> missingAnnualMark(const domain::CandidateRecord &record)
{
    return firstMissing(annualRows, record);
}

std::optional<QString> missingExamMark(const domain::CandidateRecord &record)
{
    return firstMissing(examRows, record);
}

// An upper limit for the visit counter: 10 records give 60, while two passes make at most 20
// visits.
unsigned completenessProgressCount(unsigned recordCount)
{
    return recordCount * 6;
}

// At most one of gap and readError is set on return; both empty means that the scan ran to the end
// without finding anything.
CompletenessResult scanCompleteness(dbf::DBSERVER &cursor, bool examMarks,
                                    const std::function<void(unsigned)> &visited)
{
    CompletenessResult result;
    unsigned counter = 1;
    const domain::DbServerCandidateRecord record(cursor);
    // Returns true only when the end of the file was reached. False means that result already
    // holds a gap or an error and the scan must end.
    const auto pass = [&](auto missing, int page) -> bool {
        // An error left over from earlier use of the cursor would otherwise be taken for a failure
        // of this pass.
        cursor.clearError();
        // A false return alone isn't a failure, so it counts only together with an error. The same
        // test follows SKIP below.
        if (!cursor.GOTOP() && cursor.lastError()) {
            result.readError = readErrorText(cursor);
            return false;
        }
        while (!cursor.ISEOF()) {
            if (!record.logical(QStringLiteral("RUECKTRITT"))) {
                if (visited)
                    visited(counter);
                ++counter;
                // Tested after the counter has moved, so a candidate passed over here still
                // advances the progress.
                if (record.number(QStringLiteral("RANGSTATUS")) < 3) {
                    if (std::optional<QString> message = missing(record)) {
                        result.gap = CompletenessGap{cursor.RECNO(), page, *message};
                        return false;
                    }
                }
            }
            if (!cursor.SKIP(1) && cursor.lastError()) {
                result.readError = readErrorText(cursor);
                return false;
            }
        }
        return true;
    };
    // Exam marks are looked at only once no candidate has an annual gap. If the first candidate
    // lacks DEUS and the last lacks DEUJ, the last one is reported.
    if (!pass(missingAnnualMark, 1))
        return result;
    if (examMarks)
        pass(missingExamMark, 3);
    return result;
}

} // namespace candidate
