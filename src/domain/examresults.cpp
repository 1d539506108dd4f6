/*
 * Reads the marks of one candidate record, averages them and writes the results back into the same
 * record. PRUEFUNGSLEISTUNG has to run before ENDNOTE, because ENDNOTE takes DEUPL, ENGPL and
 * MATPL from the record as they stand. Final marks of exam subjects are stored twice, as a number
 * and as a whole-mark text derived from that number. Writes go through a Writer, so one refused
 * field does not stop the others and shows only in the return value.
 */
#include "examresults.h"

#include "domain/markvalues.h"

#include <cmath>

namespace domain {

namespace {

// A record writer that remembers whether every write was taken.
class Writer {
public:
    explicit Writer(CandidateRecord &record) : mRecord(record) {}
    // The put stands to the left of && so that it runs even after an earlier refusal; with the
    // operands swapped, the first refused write would suppress every later one.
    void number(const QString &field, double value) { mOk = mRecord.put(field, value) && mOk; }
    void text(const QString &field, const QString &value) { mOk = mRecord.put(field, value) && mOk; }
    bool ok() const { return mOk; }

private:
    // Not owned: this is the same object the helpers below receive as their const record.
    CandidateRecord &mRecord;
    bool mOk = true;
};

// Reads a mark for calculation. An unusable value comes back as 0, which is why callers only test
// for > 0.
double mark(const CandidateRecord &record, const QString &field)
{
    return usableMark(record.number(field));
}

// Exam performance with an optional oral exam: (3 written + oral) / 4 when the
// oral exam is taken and both marks are there, the written mark without it.
double performanceWithOral(const CandidateRecord &record, const QString &written, const QString &oral,
                           const QString &takesOral)
{
    const double s = mark(record, written);
    // Without the oral exam the oral field is not read, so a mark left over in it has no
    // influence.
    if (!record.logical(takesOral))
        return KORREKT(s);
    const double m = mark(record, oral);
    // Written 3.0 and oral 2.0 give (9 + 2) / 4 = 2.75 before KORREKT. If one of the two is
    // missing the performance is 0, not the other mark alone.
    return s > 0 && m > 0 ? KORREKT((3 * s + m) / 4) : 0.0;
}

// Step 1 of ENDNOTE for one exam subject.
void examFinalMark(const CandidateRecord &record, Writer &w, const QString &performanceField,
                   const QString &yearField, const QString &finalField, const QString &wholeField)
{
    // Both values are read raw, because the sign test below must see a negative number before
    // usableMark replaces it.
    const double pl = record.number(performanceField);
    const double jRaw = record.number(yearField);
    // A negative value is never stored by the mark entry; the fields stay as they are.
    if (pl < 0 || jRaw < 0)
        return;
    const double j = usableMark(jRaw);
    const double performance = usableMark(pl);
    if (performance > 0 && j > 0) {
        // A performance of 2.5 and a year mark of 3.0 give 2.75 before KORREKT. The whole mark is
        // taken from the corrected value d, so both stored fields agree.
        const double d = KORREKT((performance + j) / 2);
        w.number(finalField, d);
        w.text(wholeField, wholeMarkText(d));
    } else {
        // Overwrites an earlier result once a mark has been removed. The text becomes empty here,
        // whereas wholeMarkText would give "0".
        w.number(finalField, 0.0);
        w.text(wholeField, QString());
    }
}

// Step 2 of ENDNOTE for one exam subject of a withdrawn candidate.
void yearMarkAsFinal(const CandidateRecord &record, Writer &w, const QString &yearField,
                     const QString &finalField, const QString &wholeField)
{
    // The exam performance is neither read nor changed. A missing year mark is stored as 0 with
    // the text "0", not with an empty text as in examFinalMark.
    const double j = mark(record, yearField);
    w.number(finalField, j);
    w.text(wholeField, wholeMarkText(j));
}

// The elective with a practical exam: (year + 2 practical) / 3.
void practicalElective(const CandidateRecord &record, Writer &w, const QString &yearField,
                       const QString &practicalField, const QString &finalField, const QString &wholeField)
{
    const double j = mark(record, yearField);
    const double p = mark(record, practicalField);
    if (j > 0 && p > 0) {
        // Year mark 2.0 and practical mark 3.0 give (2 + 6) / 3 = 2.67 before KORREKT.
        const double d = KORREKT((j + 2 * p) / 3);
        const QString whole = wholeMarkText(d);
        w.number(finalField, d);
        w.text(wholeField, whole);
        // HWP receives the elective's whole mark whichever elective it is, in addition to the
        // subject's own field; the two must be set and emptied together.
        w.text(QStringLiteral("HWP"), whole);
    } else {
        w.number(finalField, 0.0);
        w.text(wholeField, QString());
        w.text(QStringLiteral("HWP"), QString());
    }
}

} // namespace

long long profileIdOf(const CandidateRecord &record)
{
    const double id = record.number(QStringLiteral("PROFIL_ID"));
    // The limit keeps llround within the range of long long. A NaN fails the comparison as well
    // and gives 0, which matches no elective.
    return std::fabs(id) < 1e15 ? std::llround(id) : 0;
}

QString wholeMarkText(double mark)
{
    return QString::number(wholeMarkOf(usableMark(mark)));
}

bool PRUEFUNGSLEISTUNG(CandidateRecord &record)
{
    Writer w(record);
    w.number(QStringLiteral("DEUPL"),
             performanceWithOral(record, QStringLiteral("DEUS"), QStringLiteral("DEUM"), QStringLiteral("PDEU")));
    // With NO_ENGLISH set, ENGPL is left as it is and not reset to 0.
    if (!record.logical(QStringLiteral("NO_ENGLISH"))) {
        const double e = mark(record, QStringLiteral("ENGS"));
        const double k = mark(record, QStringLiteral("DEZ_ENGL"));
        // The written mark counts three parts and DEZ_ENGL two: 2.0 and 3.0 give (6 + 6) / 5 = 2.4
        // before KORREKT.
        w.number(QStringLiteral("ENGPL"), e > 0 && k > 0 ? KORREKT((3 * e + 2 * k) / 5) : 0.0);
    }
    w.number(QStringLiteral("MATPL"),
             performanceWithOral(record, QStringLiteral("MATS"), QStringLiteral("MATM"), QStringLiteral("PMAT")));
    return w.ok();
}

bool ENDNOTE(CandidateRecord &record)
{
    Writer w(record);
    if (!record.logical(QStringLiteral("RUECKTRITT"))) {
        examFinalMark(record, w, QStringLiteral("DEUPL"), QStringLiteral("DEUJ"), QStringLiteral("DEUD"),
                      QStringLiteral("HDEUTSCH"));
        if (!record.logical(QStringLiteral("NO_ENGLISH")))
            examFinalMark(record, w, QStringLiteral("ENGPL"), QStringLiteral("ENGJ"), QStringLiteral("ENGD"),
                          QStringLiteral("HENGLISCH"));
        examFinalMark(record, w, QStringLiteral("MATPL"), QStringLiteral("MATJ"), QStringLiteral("MATD"),
                      QStringLiteral("HMATHE"));
    } else {
        yearMarkAsFinal(record, w, QStringLiteral("DEUJ"), QStringLiteral("DEUD"), QStringLiteral("HDEUTSCH"));
        yearMarkAsFinal(record, w, QStringLiteral("MATJ"), QStringLiteral("MATD"), QStringLiteral("HMATHE"));
        yearMarkAsFinal(record, w, QStringLiteral("ENGJ"), QStringLiteral("ENGD"), QStringLiteral("HENGLISCH"));
    }

    // Pairs of source field and whole-mark field for subjects whose whole mark comes straight from
    // one mark. A missing mark writes "0". Another subject of this kind needs only a further row.
    static const char *const yearSubjects[][2] = {
        {"RELJ", "HRELIGION"}, {"ETHJ", "HETHIK"}, {"GES", "HGES"}, {"GEO", "HGEO"}, {"GK", "HGK"},
        {"WBS", "HWBS"},       {"PHY", "HPHY"},    {"CH", "HCH"},   {"BIO", "HBIO"}, {"MUS", "HMUS"},
        {"BK", "HBK"},         {"SPO", "HSPO"}};
    for (const auto &subject : yearSubjects)
        w.text(QLatin1String(subject[1]), wholeMarkText(mark(record, QLatin1String(subject[0]))));

    // Only the fields of the record's present elective are written; those of the other electives
    // keep their content.
    switch (profileIdOf(record)) {
    case ProfileTechnik:
        practicalElective(record, w, QStringLiteral("TE"), QStringLiteral("TE_PRAKT"), QStringLiteral("TED"),
                          QStringLiteral("HTE"));
        break;
    case ProfileAes:
    case ProfileAesOld:
        practicalElective(record, w, QStringLiteral("AES"), QStringLiteral("AES_PRAKT"), QStringLiteral("AESD"),
                          QStringLiteral("HAES"));
        break;
    case ProfileSport:
        practicalElective(record, w, QStringLiteral("WPF_SPORT"), QStringLiteral("SPO_PRAKT"),
                          QStringLiteral("SPOD"), QStringLiteral("HSPO_WPF"));
        break;
    case ProfileFremdsprache: {
        // This elective has no practical part, so FRZ alone decides. A missing mark gives "0" in
        // both fields, where practicalElective would empty them.
        const QString whole = wholeMarkText(mark(record, QStringLiteral("FRZ")));
        w.text(QStringLiteral("HWP"), whole);
        w.text(QStringLiteral("HFRZ"), whole);
        break;
    }
    default:
        break;  // no elective, or a number we do not know: its fields stay
    }

    w.text(QStringLiteral("HINF"), wholeMarkText(mark(record, QStringLiteral("INF"))));
    // HPROF is written only when SCHULART is exactly the text "7"; otherwise it keeps its content.
    if (record.text(QStringLiteral("SCHULART")) == QLatin1String("7"))
        w.text(QStringLiteral("HPROF"), wholeMarkText(mark(record, QStringLiteral("PROFJ"))));
    return w.ok();
}

} // namespace domain
