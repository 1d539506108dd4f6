/*
 * Describes the printouts as ListSpec values and hands them to runStandardReport. A spec names the
 * template, print file and captions and carries callables for questions, record filters, template
 * variables and changes to the records. These callables work on the RunContext passed to them, so
 * an answer stored by one, such as the return date or the subject, is what another later reads.
 * Ranking and the what-if calculation change records in memory. The user log is the exception:
 * PROTOKOLL reads its table and drives the report object itself.
 */
#include "print/printouts.h"

#include "data/classlist.h"
#include "domain/candidatefile.h"
#include "domain/candidaterecord.h"
#include "domain/inifilevalues.h"
#include "domain/resultcalculation.h"
#include "domain/subjecttables.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/germancollation.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <algorithm>
#include <cmath>

namespace print {

namespace {

using Vars = QList<std::pair<QString, QVariant>>;

// Wraps a constant text in the callable form a spec expects. The title is captured by value
// because the callable outlives this call.
std::function<QString(const RunContext &)> fixedTitle(const QString &title)
{
    return [title](const RunContext &) { return title; };
}

std::function<int(const RunContext &)> fixedForm(int form)
{
    return [form](const RunContext &) { return form; };
}

// Common base of the lists printed for a chosen class. Callers change the returned spec
// afterwards; what neither they nor this function set, such as owner or tag, keeps the default of
// ListSpec.
ListSpec classList(const QString &templateFile, const QString &printFile, const QString &caption,
                   const QString &windowTitle, int form)
{
    ListSpec s;
    s.templateFile = templateFile;
    s.choice = Choice::Class;
    s.printFile = printFile;
    s.caption = caption;
    s.windowTitle = fixedTitle(windowTitle);
    s.previewForm = fixedForm(form);
    return s;
}

// Assigned to variables as a function, not as a result, so the year is taken from the context at
// the time of the run.
Vars examYear(const RunContext &c)
{
    return {{QStringLiteral("PruefJahr"), c.examYear}};
}

// Makes a filter that accepts records whose logical field is set. The name is converted once and
// captured by value, so the filter does not depend on the pointer passed in.
Selection flag(const char *field)
{
    const QString f = QString::fromLatin1(field);
    return [f](const Record &r) { return flagOf(r, f); };
}

Selection profile(std::initializer_list<int> ids)
{
    // An initializer list does not own its elements, and they are gone once the calling expression
    // ends. The ids are therefore copied into a list that the filter keeps.
    const QList<int> list(ids);
    return [list](const Record &r) { return list.contains(static_cast<int>(numberOf(r, QStringLiteral("PROFIL_ID")))); };
}

// Pairs each subject text with the filter for its candidates. The ids 9793 and 26585 or 210001 are
// repeated in subjectOverviewCounts, fachuebersichtSpec and rankSubjectSelection; a change to one
// of these groups has to be made in all four places.
QList<SubjectRow> kind5Subjects()
{
    return {{QStringLiteral("Deutsch"), flag("PDEU")},
            {QStringLiteral("Mathematik"), flag("PMAT")},
            {QStringLiteral("Technik"), profile({9793})},
            {QStringLiteral("AES"), profile({26585, 210001})}};
}

QList<SubjectRow> kind4Subjects()
{
    return {{QStringLiteral("Deutsch"), flag("PDEU")}, {QStringLiteral("Mathematik"), flag("PMAT")}};
}

// Common base of the lists printed for a chosen subject. Kind 5 offers four subjects; any other
// kind gets the two of kind4Subjects.
ListSpec subjectList(const QString &templateFile, int kind, const QString &printFile, const QString &caption,
                     const QString &titleStart)
{
    ListSpec s;
    s.templateFile = templateFile;
    s.choice = Choice::Subject;
    s.subjectKind = kind;
    s.subjects = kind == 5 ? kind5Subjects() : kind4Subjects();
    s.printFile = printFile;
    s.caption = caption;
    // The title can be formed only once a subject is chosen: "Prüflinge im Fach " with "Deutsch"
    // becomes "Prüflinge im Fach Deutsch drucken ". The start must therefore end in a blank.
    s.windowTitle = [titleStart](const RunContext &c) { return titleStart + c.subjectName + QStringLiteral(" drucken "); };
    s.previewForm = fixedForm(1);
    return s;
}

// Writes the improvement hints of every candidate, as the registration forms
// and the advice list print them. Only changed values are written, each
// under its record lock.
bool writeImprovementHints(const RunContext &c)
{
    QString error;
    if (!domain::VERBESSERUNGEINTRAGEN(c.dataFolder, &error)) {
        // A failure without an error text is passed on as false but shows no message box.
        if (!error.isEmpty())
            UserInterface::current().error(QStringLiteral("Fehler"), error);
        return false;
    }
    return true;
}

} // namespace

// ---- class and subject lists ------------------------------------------

ListSpec teilnehmerSpec()
{
    ListSpec s = classList(QStringLiteral("Teilnehm.rpt"), QStringLiteral("Teilnehm.PRN"), QStringLiteral("Teilnehmerliste"),
                           QStringLiteral("Teilnehmerliste drucken "), 1);
    s.variables = examYear;
    return s;
}

ListSpec jahresleistungSpec(int kind)
{
    static const char *files[] = {"JLeist.rpt", "JLeist1.rpt", "JLeist_leer.rpt", "JLeist_leer2.rpt"};
    // Keeps the index inside the four templates: 0 becomes 1 and 7 becomes 4. Kind 2 alone
    // previews with form 1, the other three with form 2.
    const int k = std::clamp(kind, 1, 4);
    ListSpec s = classList(QString::fromLatin1(files[k - 1]), QStringLiteral("JLeist.PRN"), QStringLiteral("Jahresleistung"),
                           QStringLiteral("Jahresleistung drucken "), k == 2 ? 1 : 2);
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("cAuswahl"), c.chosenClass}};
    };
    return s;
}

ListSpec faecherlisteSpec()
{
    ListSpec s = subjectList(QStringLiteral("FachList.rpt"), 5, QStringLiteral("FListe.PRN"),
                             QStringLiteral("Prüflinge nach Fach"), QStringLiteral("Prüflinge im Fach "));
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("cFach"), c.subjectName}};
    };
    return s;
}

ListSpec protokolleSpec()
{
    ListSpec s = subjectList(QStringLiteral("PrProtok.rpt"), 4, QStringLiteral("Protok.PRN"),
                             QStringLiteral("Prüfungsprotokolle"), QStringLiteral("Prüfungsprotokolle im Fach "));
    // Goes with the two school variables below. Every spec here that reads schoolName1 or
    // schoolName2 sets this flag, so keep the two together when copying a spec.
    s.schoolNames = true;
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Fach"), c.subjectName},
                    {QStringLiteral("Schulname1"), c.schoolName1},
                    {QStringLiteral("Schulname2"), c.schoolName2}};
    };
    return s;
}

// Counts candidates per subject in the fixed order German, English, mathematics, profile 9793,
// profile 26585 or 210001. English counts once even when both of its flags are set: a candidate
// with PDEU, PENGM1, PENGM2 and profile 9793 adds 1, 1, 0, 1, 0. The order decides which Sum
// variable a count ends up in.
std::array<int, 5> subjectOverviewCounts(const std::vector<Record> &candidates)
{
    std::array<int, 5> sums{};
    for (const Record &r : candidates) {
        const int profileId = static_cast<int>(numberOf(r, QStringLiteral("PROFIL_ID")));
        sums[0] += flagOf(r, QStringLiteral("PDEU")) ? 1 : 0;
        sums[1] += (flagOf(r, QStringLiteral("PENGM1")) || flagOf(r, QStringLiteral("PENGM2"))) ? 1 : 0;
        sums[2] += flagOf(r, QStringLiteral("PMAT")) ? 1 : 0;
        sums[3] += profileId == 9793 ? 1 : 0;
        sums[4] += (profileId == 26585 || profileId == 210001) ? 1 : 0;
    }
    return sums;
}

ListSpec fachuebersichtSpec()
{
    ListSpec s = classList(QStringLiteral("FUebers.rpt"), QStringLiteral("Übers.PRN"), QStringLiteral("Fächerübersichtsliste"),
                           QStringLiteral("Fächerübersicht drucken "), 1);
    s.variables = examYear;
    // Reads the chosen class's candidates separately to get the totals, since the template takes
    // them as variables and not from the records. A failed read returns false before any variable
    // is added.
    s.afterChoice = [](RunContext &c) {
        const auto candidates = readCandidates(c.dataFolder, QString(), classSelection(c.chosenClass));
        if (!candidates)
            return false;
        const auto sums = subjectOverviewCounts(*candidates);
        // The indexes 0 to 4 become Sum1 to Sum5. The bound has to follow the array size of
        // subjectOverviewCounts.
        for (int i = 0; i < 5; ++i)
            c.extraVariables.append({QStringLiteral("Sum%1").arg(i + 1), sums[i]});
        return true;
    };
    // The ticks of the list, one per exam subject.
    s.transform = [](const RunContext &, std::vector<Record> &records) {
        // Uses the same conditions as subjectOverviewCounts, so that the ticks in a column agree
        // with the total for it. German and mathematics need no added field, as each depends on
        // one stored flag.
        for (Record &r : records) {
            const int profileId = static_cast<int>(numberOf(r, QStringLiteral("PROFIL_ID")));
            r.insert(QStringLiteral("PENGLISCH"), flagOf(r, QStringLiteral("PENGM1")) || flagOf(r, QStringLiteral("PENGM2")));
            r.insert(QStringLiteral("PROFIL_TE"), profileId == 9793);
            r.insert(QStringLiteral("PROFIL_AES"), profileId == 26585 || profileId == 210001);
        }
    };
    return s;
}

ListSpec przeitenSpec()
{
    ListSpec s = subjectList(QStringLiteral("PrZeiten.rpt"), 4, QStringLiteral("ZListe.PRN"),
                             QStringLiteral("Prüfungszeiten nach Fach"), QStringLiteral("Prüfungszeiten im Fach "));
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("cFach"), c.subjectName}};
    };
    return s;
}

ListSpec anmelde1Spec(int kind)
{
    // Kind 5 selects the Anmelde4x template; every other value falls to Anmelde4.
    ListSpec s = classList(kind == 5 ? QStringLiteral("Anmelde4x.rpt") : QStringLiteral("Anmelde4.rpt"),
                           QStringLiteral("Anmeld1.PRN"), QStringLiteral("Anmeldungsblatt"),
                           QStringLiteral("Anmdeldeformular 1 drucken "), 1);
    // Termin is read from the context when this is called, because the date is not known yet when
    // the spec is built. It has to run after the question below has been answered.
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("Termin"), c.returnDate}};
    };
    // The date is asked before the hints are written. Cancelling therefore returns false while the
    // candidates file is still unchanged.
    s.afterChoice = [](RunContext &c) {
        const auto date = PrintChoices::current().askReturnDate();
        if (!date)
            return false;
        c.returnDate = *date;
        return writeImprovementHints(c);
    };
    return s;
}

ListSpec beratlistSpec()
{
    ListSpec s = classList(QStringLiteral("BeratListe.rpt"), QStringLiteral("BeratList.PRN"), QStringLiteral("Beratungsliste"),
                           QStringLiteral("Beratungsliste drucken "), 1);
    s.variables = examYear;
    // Printing this list writes to the data folder: the hints are brought up to date first, and a
    // failure there returns false.
    s.afterChoice = [](RunContext &c) { return writeImprovementHints(c); };
    return s;
}

ListSpec ergebnisSpec()
{
    ListSpec s = classList(QStringLiteral("Ergebnis.rpt"), QStringLiteral("Ergebnis.PRN"), QStringLiteral("Ergebnisblatt"),
                           QStringLiteral("Prüfungsergebnis drucken "), 1);
    s.schoolNames = true;
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Schulname1"), c.schoolName1}, {QStringLiteral("Schulname2"), c.schoolName2}};
    };
    // Candidates whose RUECKTRITT flag is set get no result sheet; this filter is kept apart from
    // the class choice.
    s.extraSelection = [](const Record &r) { return !flagOf(r, QStringLiteral("RUECKTRITT")); };
    return s;
}

ListSpec pruefleistungSpec()
{
    ListSpec s = classList(QStringLiteral("PLeist.rpt"), QStringLiteral("PLeist.PRN"), QStringLiteral("Prüfungsleistung"),
                           QStringLiteral("Prüfungsleistung drucken "), 2);
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("cAuswahl"), c.chosenClass}};
    };
    return s;
}

ListSpec gesamtlisteSpec()
{
    ListSpec s = classList(QStringLiteral("Gesamt.rpt"), QStringLiteral("Gesamt.PRN"), QStringLiteral("Gesamt-Notenliste"),
                           QStringLiteral("Gesamt-Notenliste drucken "), 2);
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Klasse"), c.chosenClass}, {QStringLiteral("PruefJahr"), c.examYear}};
    };
    return s;
}

ListSpec ranglisteSpec()
{
    ListSpec s = classList(QStringLiteral("RangStatus.rpt"), QStringLiteral("Rang.PRN"), QStringLiteral("Rangliste"),
                           QStringLiteral("Rangliste drucken "), 1);
    s.schoolNames = true;
    // Sets the tag the records are to be read by. The ranking below adds numbers but does not
    // sort, so the order within the list has to come from here.
    s.tag = QStringLiteral("RANGSTATUS");
    // Ranked within each status by the average, equal averages sharing a
    // rank (1, 2, 2, 4); no rank without an average.
    s.transform = [](const RunContext &, std::vector<Record> &records) {
        rankWithinGroups(records, QStringLiteral("SCHNITT"), QStringLiteral("RANGSTATUS"));
    };
    s.variables = [](const RunContext &c) {
        // For the entry that stands for all classes the heading variable Klasse stays empty; a
        // single class is passed as chosen.
        return Vars{{QStringLiteral("Schulname1"), c.schoolName1},
                    {QStringLiteral("Schulname2"), c.schoolName2},
                    {QStringLiteral("Klasse"),
                     c.chosenClass == QLatin1String(data::kAllClasses) ? QString() : c.chosenClass}};
    };
    return s;
}

// ---- mark, correction and announcement lists ---------------------------

ListSpec endnotenListeSpec()
{
    // Differs from gesamtlisteSpec only in the template; print file, caption, title, form and
    // variables are the same.
    ListSpec s = classList(QStringLiteral("Endnoten_Liste.rpt"), QStringLiteral("Gesamt.PRN"),
                           QStringLiteral("Gesamt-Notenliste"), QStringLiteral("Gesamt-Notenliste drucken "), 2);
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Klasse"), c.chosenClass}, {QStringLiteral("PruefJahr"), c.examYear}};
    };
    return s;
}

ListSpec niederschriftKommPruefSpec()
{
    ListSpec s = classList(QStringLiteral("KomPruef.rpt"), QStringLiteral("Korrekt.PRN"),
                           QStringLiteral("Niederschrift Kommunikationsprüfung"),
                           QStringLiteral("Niederschrift Kommunikationsprüfung drucken "), 1);
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Klasse"), c.chosenClass}, {QStringLiteral("PruefJahr"), c.examYear}};
    };
    return s;
}

ListSpec korrekturSpec()
{
    ListSpec s = classList(QStringLiteral("Korrekt.rpt"), QStringLiteral("Korrekt.PRN"), QStringLiteral("Korrekturliste"),
                           QStringLiteral("Korrekturliste drucken "), 1);
    // Asks for the subject ahead of the class. On cancel the context is left as it was and false
    // is returned.
    s.beforeClassChoice = [](RunContext &c) {
        const auto subject = PrintChoices::current().chooseCoreSubject();
        if (!subject)
            return false;
        c.coreSubject = *subject;
        return true;
    };
    // Fach receives the digit chosen, such as "2" for English, not the subject's name.
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Klasse"), c.chosenClass},
                    {QStringLiteral("PruefJahr"), c.examYear},
                    {QStringLiteral("Fach"), c.coreSubject}};
    };
    // The chosen subject's two corrections and the agreed written mark.
    s.transform = [](const RunContext &c, std::vector<Record> &records) {
        static const char *fields[3][3] = {{"D1", "D2", "DEUS"}, {"E1", "E2", "ENGS"}, {"M1", "M2", "MATS"}};
        // Turns the chosen digit into a row: "2" gives 2, then index 1, and so E1, E2 and ENGS.
        // Text that is no number converts to 0 and is raised to 1, which selects the German row.
        const int subject = std::clamp(c.coreSubject.toInt(), 1, 3) - 1;
        for (Record &r : records) {
            // The marks are copied to neutral names, so that one template can print any of the
            // three subjects.
            r.insert(QStringLiteral("KORR1"), r.value(QLatin1String(fields[subject][0])));
            r.insert(QStringLiteral("KORR2"), r.value(QLatin1String(fields[subject][1])));
            r.insert(QStringLiteral("KORRS"), r.value(QLatin1String(fields[subject][2])));
        }
    };
    return s;
}

ListSpec bekanntgabeSpec(int kind)
{
    // Kind 1 selects the list for German, English and mathematics, any other value the one for all
    // subjects. The title also supplies the print file name and the caption.
    const QString title = kind == 1 ? QStringLiteral("Notenbekanntgabe (D/E/M)") : QStringLiteral("Notenbekanntgabe (alle Fächer)");
    ListSpec s = classList(kind == 1 ? QStringLiteral("Bekanntgabe_1.rpt") : QStringLiteral("Bekanntgabe_HS12.rpt"),
                           title + QStringLiteral(".PRN"), title, title + QStringLiteral(" drucken "), 1);
    s.owner = ChoiceOwner::Window;
    s.schoolNames = true;
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Schule1"), c.schoolName1}, {QStringLiteral("Schule2"), c.schoolName2}};
    };
    // The form is chosen when the preview asks for it, from the paper width at that time. A width
    // of 8.27 inches gives form 1 and 11.69 gives form 2; exactly 9 still gives 1.
    s.previewForm = [](const RunContext &) {
        return report::ReportOutput::current().defaultPaperWidthInches() > 9 ? 2 : 1;
    };
    return s;
}

ListSpec prmappeSpec()
{
    ListSpec s = classList(QStringLiteral("PrMappe_HS.rpt"), QStringLiteral("PrMappe.PRN"), QStringLiteral("Prüfungmappe"),
                           QStringLiteral("Prüfungmappe drucken "), 1);
    s.schoolNames = true;
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear},
                    {QStringLiteral("Schulname1"), c.schoolName1},
                    {QStringLiteral("Schulname2"), c.schoolName2}};
    };
    return s;
}

namespace {

// Common base of the mark lists; they share print file, caption and title and differ in template,
// form and filter.
ListSpec markList(const QString &templateFile, int form = 1)
{
    ListSpec s = classList(templateFile, QStringLiteral("NotenList.PRN"), QStringLiteral("Notenliste"),
                           QStringLiteral("Notenliste drucken "), form);
    s.variables = examYear;
    return s;
}

} // namespace

ListSpec kNotenSpec()
{
    return markList(QStringLiteral("KListe_HS.rpt"));
}

ListSpec sNotenSpec()
{
    return markList(QStringLiteral("SListe_HS.rpt"));
}

ListSpec mNotenSpec()
{
    ListSpec s = markList(QStringLiteral("MListe_HS.rpt"));
    // Keeps candidates with an oral exam in German, in mathematics or in both.
    s.extraSelection = [](const Record &r) { return flagOf(r, QStringLiteral("PDEU")) || flagOf(r, QStringLiteral("PMAT")); };
    return s;
}

ListSpec prvorsitzSpec()
{
    ListSpec s = markList(QStringLiteral("PrVorsitz_HS.rpt"), 3);
    // This assignment replaces the examYear function set by markList, so PruefJahr has to be
    // listed again beside Klasse.
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("PruefJahr"), c.examYear}, {QStringLiteral("Klasse"), c.chosenClass}};
    };
    return s;
}

// Shows how each candidate would stand if every oral exam registered in German or mathematics were
// marked 6. Each record is copied into a memory record, the assumed marks are put in, the normal
// result calculation runs on the copy, and the listed results are carried back. The candidates
// file is not written. Candidates without such an exam are recalculated too, with their marks
// unchanged.
void applyOralSixWhatIf(std::vector<Record> &candidates)
{
    const domain::IniFileValues settings = domain::dataFolderSettings();
    // The fields that are replaced in the record after the calculation. DEUM and MATM are among
    // them, so the list also shows the assumed 6; a result missing here would keep its stored
    // value next to the recalculated ones.
    static const QStringList results{QStringLiteral("DEUPL"), QStringLiteral("MATPL"), QStringLiteral("DEUD"),
                                     QStringLiteral("MATD"),  QStringLiteral("HDEUTSCH"), QStringLiteral("HMATHE"),
                                     QStringLiteral("SCHNITT"), QStringLiteral("BESTANDEN"), QStringLiteral("RANGSTATUS"),
                                     QStringLiteral("DEUM"), QStringLiteral("MATM")};
    for (Record &r : candidates) {
        // A new copy for each candidate, so no value from the one before can enter the
        // calculation.
        domain::MemoryCandidateRecord copy;
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            if (copy.fieldSpec(it.key()))
                copy.put(it.key(), it.value());
        // The flags alone decide: a 6 also replaces an oral mark that is already stored. This has
        // to follow the copying loop above, which would otherwise put the stored mark back over
        // it.
        const bool oralD = flagOf(r, QStringLiteral("PDEU"));
        const bool oralM = flagOf(r, QStringLiteral("PMAT"));
        if (oralD)
            copy.put(QStringLiteral("DEUM"), 6.0);
        if (oralM)
            copy.put(QStringLiteral("MATM"), 6.0);
        domain::runResultCalculation(copy, settings, true);
        for (const QString &field : results)
            r.insert(field, copy.get(field));
        // Tells the template which of the two marks are assumed.
        r.insert(QStringLiteral("WAS_WAERE_D"), oralD);
        r.insert(QStringLiteral("WAS_WAERE_M"), oralM);
    }
}

// Prints under the same caption and print file name as beratlistSpec, but works on the records in
// memory and does not write the improvement hints.
ListSpec beratlist2Spec()
{
    ListSpec s = classList(QStringLiteral("BeratListe_WorstCase.rpt"), QStringLiteral("BeratList.PRN"),
                           QStringLiteral("Beratungsliste"), QStringLiteral("Beratungsliste drucken "), 1);
    s.variables = examYear;
    s.transform = [](const RunContext &, std::vector<Record> &records) { applyOralSixWhatIf(records); };
    return s;
}

ListSpec printKorrekturSpec(int subject)
{
    static const char *files[] = {"Korrektur_D.rpt", "Korrektur_E.rpt", "Korrektur_M.rpt"};
    // The subject is limited to 1 to 3 before it is used as an index, so 2 picks Korrektur_E.rpt
    // and 0 picks Korrektur_D.rpt.
    ListSpec s = classList(QString::fromLatin1(files[std::clamp(subject, 1, 3) - 1]), QStringLiteral("KNoten.PRN"),
                           QStringLiteral("Korrektur Notenliste"), QStringLiteral("Liste Korrektur-Noten drucken "), 1);
    s.owner = ChoiceOwner::ShellOwner;
    s.variables = examYear;
    return s;
}

// ---- rank list by subject ---------------------------------------------

Selection rankSubjectSelection(int position)
{
    // Narrows the candidates for those subjects that only some of them take. The position counts
    // from 1 and must mean the same subject as in rankSubjectField, since both get the number from
    // one choice.
    switch (position) {
    case 1:
        // Positions 1 and 2 split the candidates without overlap: whoever has RELUNT_ID 9685
        // belongs to position 2, everybody else to position 1.
        return [](const Record &r) { return static_cast<int>(numberOf(r, QStringLiteral("RELUNT_ID"))) != 9685; };
    case 2:
        return [](const Record &r) { return static_cast<int>(numberOf(r, QStringLiteral("RELUNT_ID"))) == 9685; };
    case 15:
        return [](const Record &r) { return !flagOf(r, QStringLiteral("KEIN_SPO")); };
    case 16:
        return profile({9793});
    case 17:
        return profile({210001, 26585});
    case 18:
        return profile({9211});
    case 19:
        return [](const Record &r) { return textOf(r, QStringLiteral("SCHULART")) == QLatin1String("7"); };
    case 21:
        return profile({210002});
    default:
        // An empty selection sets no condition, so candidates without a mark stay in the list and
        // are placed last by rankByMark.
        return {};
    }
}

// Finds the mark field for a position in the subject list. Positions count from 1 and rows from 0,
// hence the subtraction; a position outside the rows gives an empty name.
QString rankSubjectField(int position)
{
    const QList<domain::MarkFieldRow> rows = domain::FELDANMELDUNG(3);
    if (position < 1 || position > rows.size())
        return QString();
    return rows.at(position - 1).field.toUpper();
}

// Gives each candidate one more than the number of better ones in the same group, where a lower
// value is better. Averages 1.5, 2.0, 2.0 and 2.4 become 15, 20, 20 and 24 and get the ranks 1, 2,
// 2 and 4. Every record is compared with all others, so the records need no sorting beforehand and
// keep their order.
void rankWithinGroups(std::vector<Record> &candidates, const QString &valueField, const QString &groupField)
{
    const QString v = valueField.toUpper();
    const QString g = groupField.toUpper();
    // Values in tenths, as marks and averages are stored, so binary noise
    // never splits a tie.
    auto tenths = [&v](const Record &r) { return std::llround(numberOf(r, v) * 10); };
    // Without a group field all records fall into one group and are ranked together.
    auto group = [&g](const Record &r) { return g.isEmpty() ? 0.0 : numberOf(r, g); };
    for (Record &r : candidates) {
        const long long mine = tenths(r);
        // A value of zero or less means there is no mark. The rank is then an empty text, and the
        // test on theirs below keeps such a record from counting as better than others.
        if (mine <= 0) {
            r.insert(QStringLiteral("RANG"), QString());
            continue;
        }
        int better = 0;
        for (const Record &other : candidates) {
            const long long theirs = tenths(other);
            // Strictly smaller, so equal values do not push each other down and a record does not
            // count itself.
            if (theirs > 0 && theirs < mine && group(other) == group(r))
                ++better;
        }
        r.insert(QStringLiteral("RANG"), QString::number(better + 1));
    }
}

// Sorts by the mark in the given field, best first, and then adds the mark and the rank to each
// record. With marks 2.0, none and 1.5 the order becomes 1.5, 2.0, none, with the ranks 1, 2 and
// empty.
void rankByMark(std::vector<Record> &candidates, const QString &field)
{
    const QString f = field.toUpper();
    auto mark = [&f](const Record &r) { return numberOf(r, f); };
    // The comparison goes by having a mark, then the mark, surname and first name. The stable sort
    // leaves candidates who are equal in all of these in the order they were read.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Record &a, const Record &b) {
        const double ma = mark(a), mb = mark(b);
        const bool ha = ma > 0, hb = mb > 0;
        if (ha != hb)
            return ha;  // marked candidates first
        // Reached with both marked or both unmarked; two unmarked candidates skip this and are
        // ordered by name alone.
        if (ha && ma != mb)
            return ma < mb;
        // A three-way comparison is needed here, because equal surnames must go on to the first
        // name. Both steps use German collation, so the names follow German sorting and not
        // character codes.
        const int bySurname = germancollation::compareText(textOf(a, QStringLiteral("ZUNAME_S")),
                                                           textOf(b, QStringLiteral("ZUNAME_S")));
        if (bySurname != 0)
            return bySurname < 0;
        return germancollation::lessText(textOf(a, QStringLiteral("VORNAME_S")), textOf(b, QStringLiteral("VORNAME_S")));
    });
    // Copies the mark under a fixed name, as the template cannot know which subject field was
    // chosen.
    for (Record &r : candidates)
        r.insert(QStringLiteral("RANGNOTE"), mark(r));
    // The empty group field ranks all candidates against one another, not class by class.
    rankWithinGroups(candidates, f, QString());
}

ListSpec ranglisteFachSpec()
{
    ListSpec s = classList(QStringLiteral("RangFachHS.rpt"), QStringLiteral("Rang.PRN"), QStringLiteral("Rangliste"),
                           QStringLiteral("Rangliste drucken "), 1);
    s.schoolNames = true;
    // Asks for the subject and derives from it everything the later steps need: the position for
    // the mark field, the texts for the heading and the filter for the candidates.
    s.beforeClassChoice = [](RunContext &c) {
        const auto subject = PrintChoices::current().chooseSubject(1, ChoiceOwner::WindowOwner);
        // A position outside 1 to 21 is treated like a cancelled question. The test for an answer
        // comes first, since the position may be read only if there is one.
        if (!subject || subject->first < 1 || subject->first > 21)
            return false;
        c.subjectPosition = subject->first;
        // The entry is kept as listed, for the template variable Fach; the trimmed form goes to
        // subjectName.
        c.subjectEntry = subject->second;
        c.subjectName = subject->second.trimmed();
        c.hookSelection = rankSubjectSelection(subject->first);
        return true;
    };
    s.variables = [](const RunContext &c) {
        return Vars{{QStringLiteral("Schulname1"), c.schoolName1},
                    {QStringLiteral("Schulname2"), c.schoolName2},
                    {QStringLiteral("Fach"), c.subjectEntry}};
    };
    // The field is looked up from the stored position at run time, and the sorting replaces the
    // order in which the records were read.
    s.transform = [](const RunContext &c, std::vector<Record> &records) {
        rankByMark(records, rankSubjectField(c.subjectPosition));
    };
    return s;
}

// ---- the master-data list -----------------------------------------------

ListSpec stammdatenSpec()
{
    ListSpec s = classList(QStringLiteral("Stammdaten.rpt"), QStringLiteral("Stammdaten.PRN"), QStringLiteral("Stammdatenliste"),
                           QStringLiteral("Stammdatenliste drucken "), 1);
    // The choice window belongs to the shell's own owner here, as in printKorrekturSpec.
    s.owner = ChoiceOwner::ShellOwner;
    s.variables = [](const RunContext &c) { return Vars{{QStringLiteral("Klasse"), c.chosenClass}}; };
    return s;
}

RunResult STAMMDATEN()
{
    return runStandardReport(stammdatenSpec());
}

// ---- the user log ------------------------------------------------------

RunResult PROTOKOLL()
{
    RunResult result;
    // A reference into the result, so the settings loaded next are also what the caller gets back.
    RunContext &c = result.context;
    c = runSettings();
    report::RpReport rpt(c.reportFolder, QStringLiteral("PROTOK.RPT"), c.shippedFolder);
    result.templatePath = rpt.templatePath();
    if (!rpt.IsValid()) {
        UserInterface::current().error(QStringLiteral("Hinweis"), rpt.faultMessage());
        rpt.Close();
        result.outcome = RunResult::Outcome::TemplateFault;
        return result;
    }
    dbf::DBSERVER log(pathresolver::resolveIn(c.dataFolder, QStringLiteral("QVPHSLOG.DBF")), true, true);
    // No message is raised here; the caller learns of the failure from the outcome ReadFailed.
    if (!log.USED()) {
        rpt.Close();
        result.outcome = RunResult::Outcome::ReadFailed;
        return result;
    }
    std::vector<Record> records;
    QStringList names;
    // Field numbers of the table count from 1, while the list of names counts from 0. The names
    // are fetched once and put in upper case to serve as keys for all records.
    for (int i = 1; i <= log.FCOUNT(); ++i)
        names.append(log.FIELDNAME(i).toUpper());
    bool ok = log.GOTOP();
    while (ok && !log.ISEOF()) {
        // Leaves out the record numbered 1, whatever it holds, and records marked as deleted. Of
        // three records with the second deleted, just the third is printed.
        if (log.RECNO() > 1 && !log.DELETED()) {
            Record r;
            for (int i = 1; i <= names.size(); ++i)
                r.insert(names[i - 1], log.FIELDGET(i));
            records.push_back(std::move(r));
        }
        ok = log.SKIP(1);
    }
    log.CLOSE();
    // The result gets its own copy before the records are moved into the report; after the move
    // this vector can no longer be relied on.
    result.records = records;
    rpt.setRecords(std::move(records));
    rpt.SetPrinterToDefault();
    // Stores the texts first and passes the stored ones to the preview, so the caller can see what
    // the window was opened with. The form, 1, is given in both places and has to be kept equal.
    result.request = {QStringLiteral("Benutzerprotokoll drucken"), QStringLiteral("Protok.PRN"),
                      QStringLiteral("Prüfung RS: Benutzerprotokoll"), QStringLiteral("Es wird gedruckt..."), 1};
    rpt.PrintPreview(result.request.windowTitle, result.request.printFile, result.request.caption,
                     result.request.message, 1);
    rpt.Close();
    result.outcome = RunResult::Outcome::Printed;
    return result;
}

// ---- the functions -----------------------------------------------------

RunResult TEILNEHMER() { return runStandardReport(teilnehmerSpec()); }
// The number goes on unchecked; jahresleistungSpec limits it to 1 to 4.
RunResult JAHRESLEISTUNG(int kind) { return runStandardReport(jahresleistungSpec(kind)); }
RunResult FAECHERLISTE() { return runStandardReport(faecherlisteSpec()); }
RunResult PROTOKOLLE() { return runStandardReport(protokolleSpec()); }
RunResult FACHUEBERSICHT() { return runStandardReport(fachuebersichtSpec()); }
RunResult PRZEITEN() { return runStandardReport(przeitenSpec()); }
RunResult ANMELDE1(int kind) { return runStandardReport(anmelde1Spec(kind)); }
// Updates the improvement hints in the candidates file before printing, unlike BERATLIST2.
RunResult BERATLIST() { return runStandardReport(beratlistSpec()); }
RunResult ERGEBNIS() { return runStandardReport(ergebnisSpec()); }
RunResult PRUEFLEISTUNG() { return runStandardReport(pruefleistungSpec()); }
RunResult GESAMTLISTE() { return runStandardReport(gesamtlisteSpec()); }
RunResult RANGLISTE() { return runStandardReport(ranglisteSpec()); }
RunResult ENDNOTEN_LISTE() { return runStandardReport(endnotenListeSpec()); }
RunResult NIEDERSCHRIFTKOMMPRUEF() { return runStandardReport(niederschriftKommPruefSpec()); }
RunResult KORREKTUR() { return runStandardReport(korrekturSpec()); }
// Only the value 1 has a meaning of its own here; all others give the list of all subjects.
RunResult BEKANNTGABE(int kind) { return runStandardReport(bekanntgabeSpec(kind)); }
RunResult PRMAPPE() { return runStandardReport(prmappeSpec()); }
RunResult K_NOTEN() { return runStandardReport(kNotenSpec()); }
RunResult S_NOTEN() { return runStandardReport(sNotenSpec()); }
RunResult M_NOTEN() { return runStandardReport(mNotenSpec()); }
RunResult PRVORSITZ() { return runStandardReport(prvorsitzSpec()); }
RunResult BERATLIST2() { return runStandardReport(beratlist2Spec()); }
// Takes the subject as a number from 1 to 3, for German, English and mathematics; values outside
// are moved to the nearer end.
RunResult PRINT_KORREKTUR(int subject) { return runStandardReport(printKorrekturSpec(subject)); }
RunResult RANGLISTEFACH() { return runStandardReport(ranglisteFachSpec()); }

} // namespace print
