/*
 * Adds up the whole marks of one candidate, stores sum, count and average, and then writes the
 * marks as words. Tally collects the counts while GESAMTSCHNITT goes through the subjects that
 * apply under the record's elective and exemption flags; near the end it calls NOTENWORTE, which
 * reads the average back from the record. The whole-mark fields and BESTANDEN are taken as stored,
 * so whatever fills them has to run first, and a changed mark needs a new run.
 */
#include "overallaverage.h"

#include "domain/examresults.h"
#include "domain/markvalues.h"

#include <cmath>

namespace domain {

namespace {

// sum and counted grow together, so sum / counted is the plain mean; missing is kept apart because
// it helps decide whether that mean may be stored at all. The record is held by reference and must
// outlive the tally.
class Tally {
public:
    explicit Tally(const CandidateRecord &record) : mRecord(record) {}

    // A counted subject: its mark adds to the sum, no mark adds to missing.
    void subject(const char *wholeField)
    {
        const int value = wholeMarkValue(mRecord.text(QLatin1String(wholeField)));
        if (value > 0) {
            sum += value;
            ++counted;
        } else {
            ++missing;
        }
    }
    // A subject that counts only when it has a mark and is never missing.
    void optionalSubject(const char *wholeField)
    {
        const int value = wholeMarkValue(mRecord.text(QLatin1String(wholeField)));
        if (value > 0) {
            sum += value;
            ++counted;
        }
    }

    int sum = 0;
    int counted = 0;
    int missing = 0;

private:
    const CandidateRecord &mRecord;
};

} // namespace

bool GESAMTSCHNITT(CandidateRecord &record, const IniValues &settings)
{
    const bool enforceCompleteness = completenessEnforced(settings);
    const long long profile = profileIdOf(record);
    Tally tally(record);

    // Religion or ethics: whichever has a year mark; both marks entered counts
    // neither, none counts two missing marks; class "kE" has neither.
    if (std::llround(record.number(QStringLiteral("RELUNT_ID"))) != 9806) {
        // The year marks choose the subject, but the whole mark that counts is read from HRELIGION
        // or HETHIK.
        const double religion = usableMark(record.number(QStringLiteral("RELJ")));
        const double ethics = usableMark(record.number(QStringLiteral("ETHJ")));
        if (ethics == 0) {
            if (religion > 0)
                tally.optionalSubject("HRELIGION");
            else
                ++tally.missing;
        }
        if (religion == 0) {
            if (ethics > 0)
                tally.optionalSubject("HETHIK");
            else
                ++tally.missing;
        }
    }

    tally.subject("HDEUTSCH");
    if (!record.logical(QStringLiteral("NO_ENGLISH")))
        tally.subject("HENGLISCH");
    tally.subject("HMATHE");
    if (profile == ProfileTechnik)
        tally.subject("HTE");
    if (profile == ProfileAes || profile == ProfileAesOld)
        tally.subject("HAES");
    if (profile == ProfileSport)
        tally.subject("HSPO_WPF");
    for (const char *field : {"HGES", "HGEO", "HGK", "HWBS", "HPHY", "HCH", "HBIO"})
        tally.subject(field);
    if (!record.logical(QStringLiteral("OHNE_MUS")))
        tally.subject("HMUS");
    if (!record.logical(QStringLiteral("OHNE_BK")))
        tally.subject("HBK");
    // With Sport as elective the mark counts through HSPO_WPF above, so HSPO is left out here.
    if (profile != ProfileSport && !record.logical(QStringLiteral("KEIN_SPO"))
        && !record.logical(QStringLiteral("OHNE_SPO")))
        tally.subject("HSPO");
    if (record.logical(QStringLiteral("MIT_INF")))
        tally.optionalSubject("HINF");

    bool ok = record.put(QStringLiteral("NSUMME"), double(tally.sum));
    // The put stands before "&& ok" so that later fields are written even after one write has
    // failed.
    ok = record.put(QStringLiteral("FAKTOR"), double(tally.counted)) && ok;

    // No counted mark gives 0 as well, never the average of an earlier run.
    double average = 0.0;
    // A sum of 29 over 12 marks is 2.41667, which KORREKT rounds to 2.417 and cuts to 2.4. With
    // one mark missing and the check enforced the average stays 0, which decidePassFail takes as a
    // result still open.
    if (tally.counted > 0 && (tally.missing == 0 || !enforceCompleteness))
        average = KORREKT(double(tally.sum) / tally.counted);
    ok = record.put(QStringLiteral("DUGL"), average) && ok;
    ok = record.put(QStringLiteral("SCHNITT"), average) && ok;
    // DUGL has to be stored before this call, since the word of the average is made from it.
    ok = NOTENWORTE(record) && ok;

    ok = record.put(QStringLiteral("R"), record.logical(QStringLiteral("BESTANDEN")) ? QStringLiteral("0")
                                                                                     : QStringLiteral("1"))
        && ok;
    return ok;
}

bool NOTENWORTE(CandidateRecord &record)
{
    bool ok = true;
    auto wordOf = [&record](const char *wholeField) {
        return markWord(wholeMarkValue(record.text(QLatin1String(wholeField))));
    };
    auto put = [&record, &ok](const char *field, const QString &word) {
        ok = record.put(QLatin1String(field), word) && ok;
    };

    static const char *const pairs[][2] = {
        {"XRELIGION", "HRELIGION"}, {"XETHIK", "HETHIK"}, {"XDEUTSCH", "HDEUTSCH"},
        {"XENGLISCH", "HENGLISCH"}, {"XMATHE", "HMATHE"}, {"XGES", "HGES"},
        {"XGEO", "HGEO"},           {"XGK", "HGK"},       {"XWBS", "HWBS"},
        {"XPHY", "HPHY"},           {"XCH", "HCH"},       {"XBIO", "HBIO"},
        {"XMUS", "HMUS"},           {"XBK", "HBK"},       {"XSPO", "HSPO"},
        {"XWP", "HWP"},             {"XINF", "HINF"}};
    for (const auto &pair : pairs)
        put(pair[0], wordOf(pair[1]));

    // In the three cases below, the words of the electives not taken are reset to the word for no
    // mark, so a change among them leaves no old word behind.
    const QString none = markWord(0);
    switch (profileIdOf(record)) {
    case ProfileTechnik:
        put("XTE", wordOf("HWP"));
        put("XAES", none);
        put("XFRZ", none);
        break;
    case ProfileAes:
    case ProfileAesOld:
        put("XAES", wordOf("HWP"));
        put("XTE", none);
        put("XFRZ", none);
        break;
    case ProfileFremdsprache:
        put("XFRZ", wordOf("HWP"));
        put("XTE", none);
        put("XAES", none);
        break;
    default:
        break;  // Sport as elective and no elective keep these words
    }

    put("XPRO", wordOf("HPROF"));
    // An average of 2.4 gets the word for 2, one of 2.5 the word for 3.
    put("XGDG", markWord(wholeMarkOf(usableMark(record.number(QStringLiteral("DUGL"))))));
    return ok;
}

} // namespace domain
