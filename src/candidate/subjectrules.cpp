/*
 * Derives from the candidate's record which controls of pages 1, 3 and 4 are enabled or visible,
 * and which fields a click on a check box writes. The page functions read religion, school type,
 * elective and exam flags and collect the states in a map through set and show. Nothing here
 * changes the record; field changes are returned as writes for the caller.
 */
#include "candidate/subjectrules.h"

namespace candidate {

namespace {

constexpr long long kEthics = 9685;
constexpr long long kNoReligion = 9806;

// Controls set this way stay visible by default and are merely disabled. A later call for the same
// name replaces the earlier state.
void set(ControlStates &s, std::initializer_list<const char *> names, bool enabled, bool visible = true)
{
    for (const char *name : names)
        s[QString::fromLatin1(name)] = ControlState{enabled, visible, std::nullopt};
}

// For controls that disappear instead of being disabled: enabled stays true and only the
// visibility changes.
void show(ControlStates &s, std::initializer_list<const char *> names, bool visible)
{
    set(s, names, true, visible);
}

bool schoolTypeSeven(const domain::CandidateRecord &r)
{
    return r.text(QStringLiteral("SCHULART")).trimmed() == QLatin1String("7");
}

long long profileOf(const domain::CandidateRecord &r)
{
    return static_cast<long long>(r.number(QStringLiteral("PROFIL_ID")));
}

long long religionOf(const domain::CandidateRecord &r)
{
    return static_cast<long long>(r.number(QStringLiteral("RELUNT_ID")));
}

} // namespace

// Two profile numbers lead to Aes. An unknown number, 0 included, is None, which disables the
// controls of all four electives.
Elective electiveOf(long long profileId)
{
    switch (profileId) {
    case 9793: return Elective::Technik;
    case 26585:
    case 210001: return Elective::Aes;
    case 9211: return Elective::French;
    case 210002: return Elective::Sport;
    default: return Elective::None;
    }
}

ControlStates page1States(const domain::CandidateRecord &record)
{
    ControlStates s;
    // Three cases: 9685 enables ethics, 9806 neither group, and any other number, 0 included,
    // religion.
    const long long religion = religionOf(record);
    set(s, {"RELJ", "TXT3"}, religion != kNoReligion && religion != kEthics);
    set(s, {"ETHJ", "TXT4"}, religion == kEthics);

    // School type 7 shows the profile subject where the others show INF, so one of the two groups
    // is visible at a time.
    const bool seven = schoolTypeSeven(record);
    show(s, {"PROFJ", "PROFFACH"}, seven);
    show(s, {"TXTWFINF", "INF", "MIT_INF"}, !seven);

    // French as elective takes its mark at every school type: the result and
    // the certificate ask for it wherever the candidate takes it.
    const Elective elective = electiveOf(profileOf(record));
    set(s, {"TE", "TXTTE"}, elective == Elective::Technik);
    set(s, {"AES", "TXTAES"}, elective == Elective::Aes);
    set(s, {"FRZ", "TXTFRZ"}, elective == Elective::French);
    set(s, {"WPF_SPORT", "TXTSPORT"}, elective == Elective::Sport);
    // With Sport as the elective, the regular sport mark and its KEIN_SPO box are both disabled.
    // Otherwise the box stays enabled even when ticked, so that it can be unticked again, while
    // SPO is disabled.
    const bool regularSport = elective != Elective::Sport;
    set(s, {"KEIN_SPO"}, regularSport);
    // The certificate excuses from sport whatever the elective rule said.
    set(s, {"SPO", "TXTSPO"}, regularSport && !record.logical(QStringLiteral("KEIN_SPO")));
    return s;
}

ControlStates page3States(const domain::CandidateRecord &record)
{
    ControlStates s;
    set(s, {"ENGS", "TXT3", "DEZ_ENGL", "TXT4"}, true);
    set(s, {"DEUM"}, record.logical(QStringLiteral("PDEU")));
    set(s, {"MATM"}, record.logical(QStringLiteral("PMAT")));
    // French has no practical mark field here, so with it, as with None, all three pairs are
    // disabled.
    const Elective elective = electiveOf(profileOf(record));
    set(s, {"TE_PRAKT", "TXTTE"}, elective == Elective::Technik);
    set(s, {"AES_PRAKT", "TXTAES"}, elective == Elective::Aes);
    set(s, {"SPO_PRAKT", "TXTSPOP"}, elective == Elective::Sport);
    return s;
}

ControlStates page4States(const domain::CandidateRecord &record)
{
    ControlStates s;
    const long long religion = religionOf(record);
    set(s, {"RFACH1", "RELJ", "HRELIGION"}, religion != kNoReligion && religion != kEthics);
    set(s, {"RFACH2", "ETHJ", "HETHIK"}, religion == kEthics);

    // The fields of the German and mathematics exams vanish here when the exam flag is not set,
    // whereas page 3 only disables DEUM and MATM.
    show(s, {"DEUM", "DEUPL"}, record.logical(QStringLiteral("PDEU")));
    show(s, {"MATM", "MATPL"}, record.logical(QStringLiteral("PMAT")));
    set(s, {"ENGPL", "RFACH13", "FIXEDTEXT25", "FIXEDTEXT26", "DEZ_ENGL", "ENGJ", "ENGS", "ENGD", "HENGLISCH"}, true);

    const bool seven = schoolTypeSeven(record);
    show(s, {"PROFFACH", "GROUPBOX4", "HPROF"}, seven);
    show(s, {"RFACH14", "INF", "HINF"}, !seven);
    // Needs both conditions: at school type 7 the text stays hidden whatever MIT_INF says.
    show(s, {"TXTNOIT"}, !seven && !record.logical(QStringLiteral("MIT_INF")));

    const Elective elective = electiveOf(profileOf(record));
    set(s, {"RFACH9", "SPO", "HSPO"}, elective != Elective::Sport);
    set(s, {"TXTTECHNIK", "TXTTE2", "TE_PRAKT", "TE", "TED", "HTE"}, elective == Elective::Technik);
    set(s, {"TXTAES", "TXTAES2", "AES_PRAKT", "AES", "AESD", "HAES"}, elective == Elective::Aes);
    set(s, {"TXTSPORT", "TXTSPO2", "SPO_PRAKT", "WPF_SPORT", "SPOD", "HSPO_WPF"}, elective == Elective::Sport);
    return s;
}

// Writes both fields in one go so that they stay opposites: a ticked box gives MIT_INF true and
// OHNE_INF false.
FieldWrites informaticsBoxWrites(bool checked)
{
    return {{QStringLiteral("OHNE_INF"), !checked}, {QStringLiteral("MIT_INF"), checked}};
}

StatusBoxes statusBoxesOf(const domain::CandidateRecord &record)
{
    // The two boxes come from different fields: withdrawal from RUECKTRITT, the make-up date from
    // RANGSTATUS being 3.
    return {record.logical(QStringLiteral("RUECKTRITT")), record.number(QStringLiteral("RANGSTATUS")) == 3.0};
}

StatusBoxClick statusBoxClick(StatusBox box, bool checked)
{
    StatusBoxClick click;
    const QString withdrawn = QStringLiteral("RUECKTRITT");
    const QString status = QStringLiteral("RANGSTATUS");
    // Unticking either box clears both fields, as the boxes exclude each other. BESTANDEN is not
    // written, so the result has to come from a new calculation.
    if (!checked) {
        click.writes = {{withdrawn, false}, {status, 0.0}};
        return click;
    }
    const bool isWithdrawn = box == StatusBox::Withdrawn;
    // Ticking one box always writes the other's state too: withdrawal gives RUECKTRITT true and
    // RANGSTATUS 4, the make-up date false and 3. That 3 is what statusBoxesOf reads back.
    // BESTANDEN becomes false in both cases.
    click.writes = {{withdrawn, isWithdrawn}, {status, isWithdrawn ? 4.0 : 3.0}, {QStringLiteral("BESTANDEN"), false}};
    click.boxes = {isWithdrawn, !isWithdrawn};
    click.hideResult = true;
    return click;
}

} // namespace candidate
