/*
 * Finds out whether a failed candidate passes once the worse marks of BK, Musik and Sport are left
 * out. runMusicRule works by trial on the record itself: it picks the subjects, asks the user,
 * sets their OHNE_ flags, has the window recompute and then reads BESTANDEN. STAT_MUS keeps how
 * far the check has come: 0 or 1 before it, 2 after a trial that did not help, 3 after one that
 * did. A Snapshot taken ahead of the first change lets written() put the record back when the
 * commit reports an error.
 */
#include "candidate/musicrule.h"

#include "domain/passfaildecision.h"
#include "platform/system/userinterface.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace candidate {

namespace {

constexpr double ProfileSport = 210002;

// One row ties a subject's code to its spelling in the remark (name) and in the question
// (capitals), its OHNE_ flag and its mark field. The names also end up in stored remarks, so a
// changed spelling would keep removeLine from finding remarks written earlier.
struct Subject {
    const char *code;
    const char *name;
    const char *capitals;
    const char *flag;
    const char *mark;
};

const Subject subjects[] = {
    {"BK", "BK", "BK", "OHNE_BK", "HBK"},
    {"Mu", "Musik", "MUSIK", "OHNE_MUS", "HMUS"},
    {"Sp", "Sport", "SPORT", "OHNE_SPO", "HSPO"},
};

// A code that is not in the table, the empty one included, gives the BK row, so callers must pass
// known codes.
const Subject &subject(const QString &code)
{
    for (const Subject &s : subjects) {
        if (code == QLatin1String(s.code))
            return s;
    }
    return subjects[0];
}

// The pointers lead into the static table and stay valid. The two-subject form drops Sport, which
// leaves BK and Mu.
QList<const Subject *> ruleSubjects(bool twoSubjects)
{
    QList<const Subject *> list;
    for (const Subject &s : subjects) {
        if (!twoSubjects || QLatin1String(s.code) != QLatin1String("Sp"))
            list.append(&s);
    }
    return list;
}

// Cuts the mark to a whole number, 4.7 to 4, and holds it within 0 to 99 so that it fits the
// two-character sort key of musicSubjectsLeftOut.
int wholeMark(const domain::CandidateRecord &record, const char *field)
{
    const double value = domain::musicMarkValue(record.text(QLatin1String(field)));
    return static_cast<int>(std::clamp(value, 0.0, 99.0));
}

// The clamp comes before the rounding because lround has no defined result for a number that does
// not fit into a long.
int statusOf(const domain::CandidateRecord &record)
{
    return static_cast<int>(std::lround(std::clamp(record.number(QStringLiteral("STAT_MUS")), -1e6, 1e6)));
}

const QString crlf = QStringLiteral("\r\n");

// The reset in runMusicRule searches the remarks for the opening words shared by both forms, and
// removeLine for the whole line. Wording changed here must be changed there too.
QString leftOutLine(const QStringList &names)
{
    if (names.size() == 1)
        return QStringLiteral("Feststellung des Prüfungsergebnisses ohne das Fach ") + names[0]
               + QStringLiteral(" (HSAPO §13, Abs.5)");
    return QStringLiteral("Feststellung des Prüfungsergebnisses ohne die Fächer ") + names.value(0)
           + QStringLiteral(" und ") + names.value(1) + QStringLiteral(" (HSAPO §13, Abs.5)");
}

// Removes the last occurrence of line that stands as a whole line in
// remarks, with the line break that joined it to the text before (or
// after). False when the line is not there word for word.
bool removeLine(QString &remarks, const QString &line)
{
    qsizetype at = remarks.lastIndexOf(line);
    while (at >= 0) {
        const qsizetype end = at + line.size();
        // Both ends must touch a line break or the edge of the text, so the sentence is left alone
        // where the user has written more on the same line.
        const bool startsLine = at == 0 || remarks.mid(at - 2, 2) == crlf;
        const bool endsLine = end == remarks.size() || remarks.mid(end, 2) == crlf;
        if (startsLine && endsLine) {
            // With "Text", a line break and the line, at is 6 and from becomes 4, which leaves
            // "Text". A line at the very start has no break before it and takes the following one
            // along instead.
            qsizetype from = at;
            qsizetype to = end;
            if (from >= 2)
                from -= 2;
            else if (to < remarks.size())
                to += 2;
            remarks.remove(from, to - from);
            return true;
        }
        // The guard for 0 is needed: a start position of -1 means the end of the text to
        // lastIndexOf, and the loop would find the same place again.
        at = at > 0 ? remarks.lastIndexOf(line, at - 1) : -1;
    }
    return false;
}

// The remark line the rule appended for the flags now set, if it is still
// in the remarks word for word.
bool removeRemarkOfFlags(const domain::CandidateRecord &record, QString &remarks)
{
    // The flags are the only trace of which subjects were left out, so this has to run before they
    // are cleared.
    QStringList names;
    for (const Subject &s : subjects) {
        if (record.logical(QLatin1String(s.flag)))
            names.append(QString::fromUtf8(s.name));
    }
    if (names.size() == 1)
        return removeLine(remarks, leftOutLine(names));
    // The flags give the names in table order, the remark has them in sort order. With Sport 2,
    // Musik 5 and BK 6 the remark says "Musik und BK" while the flags yield "BK und Musik", hence
    // the second try with the names swapped.
    if (names.size() == 2)
        return removeLine(remarks, leftOutLine(names))
               || removeLine(remarks, leftOutLine({names[1], names[0]}));
    return false;
}

// Holds the five fields the rule itself writes. BESTANDEN is not among them; it comes back through
// the recompute that follows a restore. A further field written by the rule must be added here.
struct Snapshot {
    QList<std::pair<QString, QVariant>> values;
    explicit Snapshot(const domain::CandidateRecord &record)
    {
        for (const char *field : {"OHNE_MUS", "OHNE_SPO", "OHNE_BK", "STAT_MUS", "BEMERKZEIL"})
            values.append({QLatin1String(field), record.get(QLatin1String(field))});
    }
    void restore(domain::CandidateRecord &record) const
    {
        for (const auto &[field, value] : values)
            record.put(field, value);
    }
};

// Writes the outcome; on failure puts the record back as it was, so that
// flags, status and remarks are all written or none.
bool written(domain::CandidateRecord &record, UserInterface &ui, const MusicRuleWindow &window,
             const Snapshot &before)
{
    // Without a commit function the error text stays empty, which counts as written.
    const QString error = window.commit ? window.commit() : QString();
    if (error.isEmpty())
        return true;
    // Restore first, then recompute: the result must be worked out again from the old flags, or
    // the record would keep the outcome of the trial.
    before.restore(record);
    if (window.recompute)
        window.recompute();
    ui.error(QStringLiteral("Fehler"),
             QStringLiteral("Das Ergebnis der Überprüfung beim Prüfling %1, %2 konnte nicht gespeichert werden.\r\n%3")
                 .arg(record.text(QStringLiteral("ZUNAME_S")).trimmed(),
                      record.text(QStringLiteral("VORNAME_S")).trimmed(), error));
    return false;
}

void setFlags(domain::CandidateRecord &record, const QStringList &codes, bool value)
{
    for (const QString &code : codes)
        record.put(QLatin1String(subject(code).flag), value);
}

} // namespace

bool musicTwoSubjectForm(const domain::CandidateRecord &record)
{
    // The comparison with == is exact, since a whole number of this size has an exact double.
    return record.number(QStringLiteral("PROFIL_ID")) == ProfileSport;
}

// Sorts keys such as " 3BK", " 5Mu", " 5Sp" and drops the first, the best mark, which here leaves
// Mu and Sp. The leading blank makes 9 sort before 10. Equal marks are ordered by code, so with
// three equal marks BK is the one that still counts.
QStringList musicSubjectsLeftOut(const domain::CandidateRecord &record)
{
    const bool two = musicTwoSubjectForm(record);
    QStringList keys;
    for (const Subject *s : ruleSubjects(two))
        keys.append(QString::number(wholeMark(record, s->mark)).rightJustified(2, QLatin1Char(' '))
                    + QLatin1String(s->code));
    std::sort(keys.begin(), keys.end());
    QStringList codes;
    // Starts at 1 to skip the best subject; mid(2) cuts off the two mark characters and leaves the
    // code.
    for (qsizetype i = 1; i < keys.size(); ++i)
        codes.append(keys[i].mid(2));
    return codes;
}

// Names the subjects in the order of codes. One code gives the singular wording, otherwise the
// first two are named.
QString musicQuestion(const QStringList &codes)
{
    const auto caps = [&](int i) { return QString::fromUtf8(subject(codes.value(i)).capitals); };
    if (codes.size() == 1)
        return QStringLiteral("Es besteht nun die Möglichkeit das Prüfungsergebnis\r\nOHNE die Note des Faches ") + caps(0)
               + QStringLiteral(" zu berechnen,") + crlf + QStringLiteral("um festzustellen, ob dann die Prüfung bestanden ist.")
               + crlf + crlf + QStringLiteral("Soll die Note des Faches ") + caps(0)
               + QStringLiteral(" zur Berechnung des Prüfungsergebnisses gestrichen werden?");
    return QStringLiteral("Es besteht nun die Möglichkeit das Prüfungsergebnis\r\nOHNE die Noten der Fächer ") + caps(0)
           + QStringLiteral(" und ") + caps(1) + QStringLiteral(" zu berechnen,") + crlf
           + QStringLiteral("um festzustellen, ob dann die Prüfung bestanden ist.") + crlf + crlf
           + QStringLiteral("Soll die Noten in den Fächern ") + caps(0) + QStringLiteral(" und ") + caps(1)
           + QStringLiteral(" zur Berechnung des Prüfungsergebnisses gestrichen werden?");
}

QString musicRemarkLine(const QStringList &codes)
{
    QStringList names;
    for (const QString &code : codes)
        names.append(QString::fromUtf8(subject(code).name));
    return leftOutLine(names);
}

MusicRuleOutcome runMusicRule(domain::CandidateRecord &record, UserInterface &ui, const MusicRuleWindow &window)
{
    if (record.logical(QStringLiteral("BESTANDEN"))) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Überprüfung nicht notwendig.\r\nPrüfung ist bestanden!"));
        return MusicRuleOutcome::NotNeeded;
    }
    // Decides below whether Sport is looked at: as the elective it neither makes the check due nor
    // can be left out.
    const bool two = musicTwoSubjectForm(record);
    int status = statusOf(record);
    // A stored 0 becomes 1 when a subject of the rule is worse than 4. This changes the local
    // status alone, so declining the question later leaves the record untouched.
    if (status == 0) {
        for (const Subject *s : ruleSubjects(two)) {
            if (domain::musicMarkValue(record.text(QLatin1String(s->mark))) > 4)
                status = 1;
        }
    }
    // Must stand before the first put of either branch, because written() returns to exactly this
    // state.
    const Snapshot before(record);
    // 1 goes on to the question below the switch, while the other cases return. A 1 already stored
    // in the record gets there without a look at the marks.
    switch (status) {
    case 1: break;
    case 0:
        ui.information(QStringLiteral("Hinweis"), two ? QStringLiteral("Noten in den Fächern MUSIK und BK Note 4 oder besser.")
                                                      : QStringLiteral("Alle musischen Fächer Note 4 oder besser."));
        return MusicRuleOutcome::NothingWorse;
    case 2:
    case 3: {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Überprüfung wurde bereits durchgeführt."));
        if (ui.question(QStringLiteral("Abfrage"),
                        QStringLiteral("Soll die Überprüfung zurückgesetzt werden, damit diese noch einmal durchgeführt werden kann?"),
                        UserInterface::Answer::Yes)
            != UserInterface::Answer::Yes)
            return MusicRuleOutcome::AlreadyDone;
        // A reset undoes the whole outcome: subjects left out while the
        // record says that no check was made would change the result unseen.
        QString remarks = record.text(QStringLiteral("BEMERKZEIL"));
        // Done while the flags are still set, since they tell which line to look for. It works on
        // a copy that is stored further down.
        const bool removed = removeRemarkOfFlags(record, remarks);
        // True when the line was not found word for word, for example after an edit by the user,
        // but its opening words are still in the remarks. The user is then told to look at it.
        const bool remarkLeft = !removed && record.text(QStringLiteral("BEMERKZEIL")).contains(
                                                QStringLiteral("Feststellung des Prüfungsergebnisses ohne "));
        record.put(QStringLiteral("STAT_MUS"), 0.0);
        setFlags(record, {QStringLiteral("Mu"), QStringLiteral("Sp"), QStringLiteral("BK")}, false);
        if (removed)
            record.put(QStringLiteral("BEMERKZEIL"), remarks);
        // The recompute follows the cleared flags and precedes the commit, so that the written
        // record holds the result with all subjects counted.
        if (window.recompute)
            window.recompute();
        if (!written(record, ui, window, before))
            return MusicRuleOutcome::NotWritten;
        if (window.refreshHint)
            window.refreshHint();
        QString text = QStringLiteral("Sie können nun die Überprüfung noch einmal durchführen.");
        if (remarkLeft)
            text += crlf + QStringLiteral("Die Bemerkung zur Feststellung ohne die musischen Fächer steht noch unter Bemerkungen.");
        ui.information(QStringLiteral("Info"), text);
        return MusicRuleOutcome::Reset;
    }
    // Any other value, such as 4 or -1, ends the rule without a message or a change.
    default: return MusicRuleOutcome::Silent;
    }

    // Nothing has been written to the record up to here, so a refusal needs no undoing.
    const QStringList codes = musicSubjectsLeftOut(record);
    if (ui.question(QStringLiteral("Abfrage"), musicQuestion(codes), UserInterface::Answer::Yes)
        != UserInterface::Answer::Yes)
        return MusicRuleOutcome::Declined;

    // The trial: flags first, then the recompute, then BESTANDEN. Read before the recompute,
    // BESTANDEN would still be the old result.
    setFlags(record, codes, true);
    if (window.recompute)
        window.recompute();
    if (record.logical(QStringLiteral("BESTANDEN"))) {
        const QString line = musicRemarkLine(codes);
        // Trimming drops trailing line breaks, so the new line follows the old text directly and
        // starts after exactly one break, as removeLine expects at a reset.
        const QString remarks = record.text(QStringLiteral("BEMERKZEIL")).trimmed();
        record.put(QStringLiteral("STAT_MUS"), 3.0);
        record.put(QStringLiteral("BEMERKZEIL"), remarks.isEmpty() ? line : remarks + crlf + line);
        if (!written(record, ui, window, before))
            return MusicRuleOutcome::NotWritten;
        if (window.refreshHint)
            window.refreshHint();
        // Shown after the commit, so the user does not read of a pass that could not be stored.
        ui.information(QStringLiteral("Info"), QStringLiteral("Damit ist die Prüfung BESTANDEN!"));
        return MusicRuleOutcome::Passed;
    }
    ui.information(QStringLiteral("Info"), QStringLiteral("Auch damit ist die Prüfung NICHT BESTANDEN!"));
    // Takes the trial back. The second recompute is needed because the first one left the result
    // without these subjects in the record.
    setFlags(record, codes, false);
    if (window.recompute)
        window.recompute();
    // The check was made: the result page says so instead of "due" again.
    record.put(QStringLiteral("STAT_MUS"), 2.0);
    // When the write fails, the snapshot also brings back the old STAT_MUS, so the check can be
    // started again.
    if (!written(record, ui, window, before))
        return MusicRuleOutcome::NotWritten;
    if (window.refreshHint)
        window.refreshHint();
    return MusicRuleOutcome::StillFailed;
}

} // namespace candidate
