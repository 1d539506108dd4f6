// The list printouts on a small data folder: what each selects, in which
// order, with which variables and preview parameters, and what they write.
#include "print/printouts.h"
#include "print/printselection.h"

#include "printfolder.h"

using namespace print;
using printtest::PrintFolderTest;
using printtest::surnames;

namespace {

// Drives the printout functions with scripted dialog answers and checks the RunResult each call
// returns. A test first puts the answers into mChoices (an answer that was reset counts as a
// cancelled dialog), then calls the printout, then reads the rows and variables from the result,
// the captured previews from mOutput and the captured messages from mUi. These recorders keep
// growing during a test, so a test that looks at one call alone clears them or takes the last
// entry. Hashes of the candidates file taken before and after show whether a printout wrote to it.
// The plain TEST cases need no folder and check the entry table, the averaging and the ranking
// directly.
QVariant variable(const RunResult &r, const QString &name)
{
    for (const auto &[n, v] : r.variables)
        if (n == name)
            return v;
    // A marker text instead of an empty value, so that a variable never set differs from one set
    // to an empty string. The rank list over all classes depends on this: its "Klasse" must be
    // present and empty.
    return QVariant(QStringLiteral("<nicht gesetzt>"));
}

// Keeps the order in which the printout set its variables, so a comparison with a list pins the
// order and any repeated name too.
QStringList variableNames(const RunResult &r)
{
    QStringList out;
    for (const auto &[n, v] : r.variables)
        out << n;
    return out;
}

} // namespace

// The answer may be padded with blanks, as the offered list entries are, or trimmed; both must
// find the same class. The match is on the whole name: "9" gives Ozan alone and must not pick up
// "9a" or "9'b".
TEST_F(PrintFolderTest, ClassChoiceSelectsExactlyTheStoredClass)
{
    struct Case {
        QString answer;
        QStringList expected;  // order KLASSE: class, sex, surname, first name
    } cases[] = {
        {QStringLiteral("ALLE"),
         {"{$Schulname1}", "Ozan", "Müßiggänger-Überschwang-Groß", "Abel", "Zander", "Özdemir"}},
        {QStringLiteral("9a            "), {"Abel", "Zander", "Özdemir"}},
        {QStringLiteral("9"), {"Ozan"}},
        {QStringLiteral("9'b"), {"Müßiggänger-Überschwang-Groß"}},
        {QStringLiteral("10 Übergangskl"), {"{$Schulname1}"}},
    };
    // Classes sort as text, which is why "10 Übergangskl" comes before "9" under "ALLE".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        mChoices.classAnswer = c.answer;
        const RunResult r = TEILNEHMER();
        // A failed ASSERT ends the whole test, not only this case, so the rows of a failed run are
        // never compared.
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        EXPECT_EQ(surnames(r.records), c.expected);
        EXPECT_EQ(variable(r, QStringLiteral("PruefJahr")).toString(), QStringLiteral("2026"));
    }
    // The class list was rebuilt and offered with "ALLE" last.
    EXPECT_EQ(mChoices.lastClassList.last(), QStringLiteral("ALLE"));
    // Class names are offered padded to 14 characters, here three characters and eleven blanks.
    EXPECT_TRUE(mChoices.lastClassList.contains(QStringLiteral("9'b           ")));
    // Holds the preview of the last case only. Another printout must not run while these
    // references are in use, since it would add to the list they point into.
    const auto &[pages, request] = mOutput.previews.last();
    // The trailing blank is part of the title and is compared as well.
    EXPECT_EQ(request.windowTitle, QStringLiteral("Teilnehmerliste drucken "));
    EXPECT_EQ(request.printFile, QStringLiteral("Teilnehm.PRN"));
    EXPECT_EQ(request.caption, QStringLiteral("Teilnehmerliste"));
    EXPECT_EQ(request.message, QStringLiteral("Es wird gedruckt..."));
    EXPECT_EQ(request.form, 1);
    EXPECT_GE(pages.pages.size(), 1);
}

// Only "2" selects the order Alpha. An empty or unknown setting such as "x" falls back to Klasse,
// just like "1".
TEST_F(PrintFolderTest, ListOrderFollowsDatsort)
{
    for (const auto &[datsort, expected] :
         std::vector<std::pair<QString, QStringList>>{{QStringLiteral("2"), {"Abel", "Özdemir", "Zander"}},
                                                      {QStringLiteral("1"), {"Abel", "Zander", "Özdemir"}},
                                                      {QString(), {"Abel", "Zander", "Özdemir"}},
                                                      {QStringLiteral("x"), {"Abel", "Zander", "Özdemir"}}}) {
        SCOPED_TRACE(datsort.toStdString());
        // The order is chosen during the call, so the setting has to be in place before
        // TEILNEHMER() runs.
        SETGLOBAL(QStringLiteral("DATSORT"), datsort);
        mChoices.classAnswer = QStringLiteral("9a");
        const RunResult r = TEILNEHMER();
        EXPECT_EQ(r.context.orderName, datsort == QLatin1String("2") ? QStringLiteral("Alpha") : QStringLiteral("Klasse"));
        // Under Alpha, Özdemir stands between Abel and Zander because Ö sorts like O; a comparison
        // by character code would put it after Zander.
        EXPECT_EQ(surnames(r.records), expected);
    }
}

TEST_F(PrintFolderTest, CancelEndsBeforeAnythingIsWrittenOrShown)
{
    // Taken before the first call, so that the comparison at the end covers every cancelled run in
    // this test.
    const QByteArray before = candidatesHash();
    // Both answers are cleared because the printouts below differ in which dialog they open first:
    // some ask for a class, others for a subject.
    mChoices.classAnswer.reset();
    mChoices.subjectAnswer.reset();
    for (const auto &run : std::vector<std::function<RunResult()>>{
             [] { return TEILNEHMER(); }, [] { return ANMELDE1(4); }, [] { return BERATLIST(); },
             [] { return KORREKTUR(); }, [] { return FAECHERLISTE(); }, [] { return RANGLISTEFACH(); },
             [] { return PRINT_KORREKTUR(2); }}) {
        EXPECT_EQ(run().outcome, RunResult::Outcome::Cancelled);
    }
    // The return date cancelled after the class was chosen: nothing written.
    mChoices.classAnswer = QStringLiteral("9a");
    // ANMELDE1 asks for the class first and the date second. This is the later of its two exits,
    // and it too must come before the hints are written to the file.
    mChoices.returnDate.reset();
    EXPECT_EQ(ANMELDE1(5).outcome, RunResult::Outcome::Cancelled);
    // The core subject cancelled: no class dialog at all.
    mChoices.asked.clear();
    mChoices.coreSubject.reset();
    EXPECT_EQ(KORREKTUR().outcome, RunResult::Outcome::Cancelled);
    // Only "core" may be recorded. A "class" entry would mean that KORREKTUR went on asking after
    // the first cancel.
    EXPECT_EQ(mChoices.asked, QStringList{"core"});
    EXPECT_TRUE(mOutput.previews.isEmpty());
    EXPECT_EQ(candidatesHash(), before);
}

// The position picks the candidates, while the text is only carried into the variable, the title
// and the message. Within a subject the class order still holds, so the 9'b candidate comes before
// those of 9a.
TEST_F(PrintFolderTest, SubjectListsAndTheEmptySubjectMessage)
{
    struct Case {
        int position;
        QString subject;
        QStringList expected;
    } cases[] = {
        {1, QStringLiteral("Deutsch"), {"Müßiggänger-Überschwang-Groß", "Abel", "Zander"}},
        {2, QStringLiteral("Mathematik"), {"Müßiggänger-Überschwang-Groß", "Özdemir"}},
        {3, QStringLiteral("Technik"), {"Zander"}},
        {4, QStringLiteral("AES"), {"Ozan", "Özdemir"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        mChoices.subjectAnswer = std::make_pair(c.position, c.subject);
        const RunResult r = FAECHERLISTE();
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        EXPECT_EQ(surnames(r.records), c.expected);
        EXPECT_EQ(variable(r, QStringLiteral("cFach")).toString(), c.subject);
        EXPECT_EQ(r.request.windowTitle, QStringLiteral("Prüflinge im Fach ") + c.subject + QStringLiteral(" drucken "));
    }
    // The first entry stems from the first case of the loop. The number after "subject" is the
    // kind of subject list the printout requested, 5 for this one.
    EXPECT_EQ(mChoices.asked.first(), QStringLiteral("subject 5"));

    // Protocols and exam times offer kind 4; nobody takes AES after the
    // AES candidates leave: the message, no preview.
    mChoices.subjectAnswer = std::make_pair(2, QStringLiteral("Mathematik"));
    RunResult r = PROTOKOLLE();
    // An exact list: the subject comes first, followed by the two lines of the school name.
    EXPECT_EQ(variableNames(r), (QStringList{"Fach", "Schulname1", "Schulname2"}));
    EXPECT_EQ(variable(r, QStringLiteral("Schulname1")).toString(), QStringLiteral("Werkrealschule am Zürichsee-Ufer"));
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Prüfungsprotokolle im Fach Mathematik drucken "));
    r = PRZEITEN();
    EXPECT_EQ(r.request.printFile, QStringLiteral("ZListe.PRN"));

    {
        // Records are addressed by number, and setting PROFIL_ID to zero takes the two candidates
        // out of AES. The server is closed before the next printout opens the same file.
        dbf::DBSERVER server(candidatesFile());
        for (quint32 rec : {2u, 3u}) {
            server.GOTO(rec);
            server.FIELDPUT("PROFIL_ID", 0.0);
        }
        server.CLOSE();
    }
    // Earlier runs in this test have already added previews, so the check is that the count stays
    // the same, not that it is zero.
    const int previews = mOutput.previews.size();
    mChoices.subjectAnswer = std::make_pair(4, QStringLiteral("AES"));
    r = FAECHERLISTE();
    EXPECT_EQ(r.outcome, RunResult::Outcome::NoCandidates);
    EXPECT_EQ(mOutput.previews.size(), previews);
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("error"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));
    // The text is compared exactly, including the carriage return and line feed between its two
    // lines.
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Im Fach AES\r\nsind keine Schüler angemeldet!"));
    // The subject is put in capitals for the message. "AES" above could not show this, as it is
    // already upper case.
    EXPECT_EQ(noCandidatesText(QStringLiteral("Mathematik")), QStringLiteral("Im Fach MATHEMATIK\r\nsind keine Schüler angemeldet!"));
}

// Abel has withdrawn. ERGEBNIS drops that row, so 9a shrinks from three rows to two, while
// FACHUEBERSICHT keeps it and also counts it in the sums.
TEST_F(PrintFolderTest, ResultSheetLeavesOutWithdrawnButTheOverviewCountsThem)
{
    mChoices.classAnswer = QStringLiteral("9a");
    RunResult r = ERGEBNIS();
    EXPECT_EQ(surnames(r.records), (QStringList{"Zander", "Özdemir"}));
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Prüfungsergebnis drucken "));

    r = FACHUEBERSICHT();
    EXPECT_EQ(surnames(r.records), (QStringList{"Abel", "Zander", "Özdemir"}));
    // The sums run in the order German, English, Mathematics, Technik, AES, and each counts the
    // selected candidates who take that subject.
    EXPECT_EQ(variableNames(r), (QStringList{"PruefJahr", "Sum1", "Sum2", "Sum3", "Sum4", "Sum5"}));
    // D: Zander and the withdrawn Abel; M: Özdemir; Technik: Zander; AES: Özdemir.
    EXPECT_EQ(variable(r, QStringLiteral("Sum1")).toInt(), 2);
    // Nobody in 9a takes English, so the sum is present with the value 0. The first English
    // candidate appears once all classes are selected.
    EXPECT_EQ(variable(r, QStringLiteral("Sum2")).toInt(), 0);
    EXPECT_EQ(variable(r, QStringLiteral("Sum3")).toInt(), 1);
    EXPECT_EQ(variable(r, QStringLiteral("Sum4")).toInt(), 1);
    EXPECT_EQ(variable(r, QStringLiteral("Sum5")).toInt(), 1);
    // Ozan with both English flags counts once.
    mChoices.classAnswer = QStringLiteral("ALLE");
    r = FACHUEBERSICHT();
    EXPECT_EQ(variable(r, QStringLiteral("Sum2")).toInt(), 1);
    // With all classes, Ozan from class 9 joins Özdemir in AES, so the sum goes from 1 to 2.
    EXPECT_EQ(variable(r, QStringLiteral("Sum5")).toInt(), 2);
}

// Of the six candidates four have oral exams. Ozan and the one in "10 Übergangskl" have none and
// are left out by M_NOTEN.
TEST_F(PrintFolderTest, OralMarkListOnlyWithOralExamsAndRankListVariables)
{
    mChoices.classAnswer = QStringLiteral("ALLE");
    RunResult r = M_NOTEN();
    // Class order: "9'b" before "9a" (the apostrophe sorts before letters).
    EXPECT_EQ(surnames(r.records), (QStringList{"Müßiggänger-Überschwang-Groß", "Abel", "Zander", "Özdemir"}));
    r = RANGLISTE();
    // For "ALLE" the variable is set but empty, so the heading names no class and the word "ALLE"
    // does not reach the template.
    EXPECT_EQ(variable(r, QStringLiteral("Klasse")).toString(), QString());
    EXPECT_EQ(variableNames(r), (QStringList{"Schulname1", "Schulname2", "Klasse"}));
    // Tag RANGSTATUS: status, then average, then name.
    EXPECT_EQ(surnames(r.records).mid(0, 4), (QStringList{"Müßiggänger-Überschwang-Groß", "{$Schulname1}", "Özdemir", "Zander"}));
    mChoices.classAnswer = QStringLiteral("9a");
    r = RANGLISTE();
    EXPECT_EQ(variable(r, QStringLiteral("Klasse")).toString(), QStringLiteral("9a"));
}

// The rank list by status over candidates whose status was never written
// (blank, as for a withdrawn candidate): they sort among the zeros, and the
// laid-out list shows one group per status with its own count.
TEST_F(PrintFolderTest, RankListByStatusGroupsBlankStatusesWithTheOpenOnes)
{
    // Fields not listed for a candidate stay blank in the file. Adler, Christ and Gold therefore
    // have a blank status, and Gold has a blank average too.
    static const std::vector<printtest::Candidate> list = {
        {"9a", "Adler", "Ute", {{"SCHNITT", 3.0}}},
        {"9a", "Berg", "Ina", {{"RANGSTATUS", 0.0}, {"SCHNITT", 2.0}}},
        {"9b", "Christ", "Jan", {{"SCHNITT", 1.5}}},
        {"9a", "Dorn", "Eva", {{"RANGSTATUS", 0.0}, {"SCHNITT", 3.5}}},
        {"9b", "Eck", "Tom", {{"RANGSTATUS", 1.0}, {"SCHNITT", 2.2}, {"BESTANDEN", true}}},
        {"9a", "Fink", "Lea", {{"RANGSTATUS", 2.0}, {"SCHNITT", 4.5}}},
        {"9b", "Gold", "Max", {{"RUECKTRITT", true}}},
        {"9b", "Hahn", "Ali", {{"RANGSTATUS", 1.0}, {"SCHNITT", 1.8}, {"BESTANDEN", true}}},
    };
    // Replaces the candidates of the fixture, so it must run before the printout opens the file.
    printtest::writeCandidates(mDir.path(), list);
    mChoices.classAnswer = QStringLiteral("ALLE");
    const RunResult r = RANGLISTE();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    // The order of the tag: the blank statuses among the zeros, by average.
    EXPECT_EQ(surnames(r.records), (QStringList{"Gold", "Christ", "Berg", "Adler", "Dorn", "Hahn", "Eck", "Fink"}));
    ASSERT_FALSE(mOutput.previews.isEmpty());
    QStringList groups;
    // Rebuilds the groups from the laid-out page, not from the records. A count line is joined to
    // the latest status heading, which relies on the items standing in reading order.
    for (const report::Page &page : mOutput.previews.last().first.pages)
        for (const report::Item &i : page.items) {
            if (i.kind != report::Item::Kind::Text)
                continue;
            // Both prefixes, "Status: " and "Anzahl: ", are eight characters long, hence mid(8).
            // The check for an empty list keeps last() from being called before a heading was
            // seen.
            if (i.text.startsWith(QLatin1String("Status: ")))
                groups << i.text.mid(8);
            else if (i.text.startsWith(QLatin1String("Anzahl: ")) && !groups.isEmpty())
                groups.last() += QLatin1Char('|') + i.text.mid(8);
        }
    // Five open: the three with a blank status and the two with a written 0. If a blank formed a
    // group of its own, "offen" would show up with a smaller count or more than once.
    EXPECT_EQ(groups, (QStringList{"offen|5", "bestanden|2", "nicht bestanden|1"}));
}

// Several printouts share print file, caption and title, as the four JAHRESLEISTUNG variants do.
// There the template name shows that the argument led to the right list.
TEST_F(PrintFolderTest, ParametersOfEveryClassList)
{
    struct Case {
        const char *name;
        std::function<RunResult()> run;
        // The trailing underscore is needed because "template" is a reserved word in C++.
        QString template_;
        QStringList variables;
        QString printFile, caption, title;
        int form;
    } cases[] = {
        {"JLeist 1", [] { return JAHRESLEISTUNG(1); }, "JLeist.rpt", {"PruefJahr", "cAuswahl"}, "JLeist.PRN", "Jahresleistung", "Jahresleistung drucken ", 2},
        {"JLeist 2", [] { return JAHRESLEISTUNG(2); }, "JLeist1.rpt", {"PruefJahr", "cAuswahl"}, "JLeist.PRN", "Jahresleistung", "Jahresleistung drucken ", 1},
        {"JLeist 3", [] { return JAHRESLEISTUNG(3); }, "JLeist_leer.rpt", {"PruefJahr", "cAuswahl"}, "JLeist.PRN", "Jahresleistung", "Jahresleistung drucken ", 2},
        {"JLeist 4", [] { return JAHRESLEISTUNG(4); }, "JLeist_leer2.rpt", {"PruefJahr", "cAuswahl"}, "JLeist.PRN", "Jahresleistung", "Jahresleistung drucken ", 2},
        {"Anmelde 4", [] { return ANMELDE1(4); }, "Anmelde4.rpt", {"PruefJahr", "Termin"}, "Anmeld1.PRN", "Anmeldungsblatt", "Anmdeldeformular 1 drucken ", 1},
        {"Anmelde 5", [] { return ANMELDE1(5); }, "Anmelde4x.rpt", {"PruefJahr", "Termin"}, "Anmeld1.PRN", "Anmeldungsblatt", "Anmdeldeformular 1 drucken ", 1},
        {"Berat", [] { return BERATLIST(); }, "BeratListe.rpt", {"PruefJahr"}, "BeratList.PRN", "Beratungsliste", "Beratungsliste drucken ", 1},
        {"PLeist", [] { return PRUEFLEISTUNG(); }, "PLeist.rpt", {"PruefJahr", "cAuswahl"}, "PLeist.PRN", "Prüfungsleistung", "Prüfungsleistung drucken ", 2},
        {"Gesamt", [] { return GESAMTLISTE(); }, "Gesamt.rpt", {"Klasse", "PruefJahr"}, "Gesamt.PRN", "Gesamt-Notenliste", "Gesamt-Notenliste drucken ", 2},
        {"Endnoten", [] { return ENDNOTEN_LISTE(); }, "Endnoten_Liste.rpt", {"Klasse", "PruefJahr"}, "Gesamt.PRN", "Gesamt-Notenliste", "Gesamt-Notenliste drucken ", 2},
        {"KomPruef", [] { return NIEDERSCHRIFTKOMMPRUEF(); }, "KomPruef.rpt", {"Klasse", "PruefJahr"}, "Korrekt.PRN", "Niederschrift Kommunikationsprüfung", "Niederschrift Kommunikationsprüfung drucken ", 1},
        {"Korrektur", [] { return KORREKTUR(); }, "Korrekt.rpt", {"Klasse", "PruefJahr", "Fach"}, "Korrekt.PRN", "Korrekturliste", "Korrekturliste drucken ", 1},
        {"Bekanntgabe 1", [] { return BEKANNTGABE(1); }, "Bekanntgabe_1.rpt", {"Schule1", "Schule2"}, "Notenbekanntgabe (D/E/M).PRN", "Notenbekanntgabe (D/E/M)", "Notenbekanntgabe (D/E/M) drucken ", 1},
        {"Bekanntgabe 3", [] { return BEKANNTGABE(3); }, "Bekanntgabe_HS12.rpt", {"Schule1", "Schule2"}, "Notenbekanntgabe (alle Fächer).PRN", "Notenbekanntgabe (alle Fächer)", "Notenbekanntgabe (alle Fächer) drucken ", 1},
        {"PrMappe", [] { return PRMAPPE(); }, "PrMappe_HS.rpt", {"PruefJahr", "Schulname1", "Schulname2"}, "PrMappe.PRN", "Prüfungmappe", "Prüfungmappe drucken ", 1},
        {"K_NOTEN", [] { return K_NOTEN(); }, "KListe_HS.rpt", {"PruefJahr"}, "NotenList.PRN", "Notenliste", "Notenliste drucken ", 1},
        {"S_NOTEN", [] { return S_NOTEN(); }, "SListe_HS.rpt", {"PruefJahr"}, "NotenList.PRN", "Notenliste", "Notenliste drucken ", 1},
        {"M_NOTEN", [] { return M_NOTEN(); }, "MListe_HS.rpt", {"PruefJahr"}, "NotenList.PRN", "Notenliste", "Notenliste drucken ", 1},
        {"PRVORSITZ", [] { return PRVORSITZ(); }, "PrVorsitz_HS.rpt", {"PruefJahr", "Klasse"}, "NotenList.PRN", "Notenliste", "Notenliste drucken ", 3},
        {"BERATLIST2", [] { return BERATLIST2(); }, "BeratListe_WorstCase.rpt", {"PruefJahr"}, "BeratList.PRN", "Beratungsliste", "Beratungsliste drucken ", 1},
        {"PRINT_KORREKTUR 1", [] { return PRINT_KORREKTUR(1); }, "Korrektur_D.rpt", {"PruefJahr"}, "KNoten.PRN", "Korrektur Notenliste", "Liste Korrektur-Noten drucken ", 1},
        {"PRINT_KORREKTUR 2", [] { return PRINT_KORREKTUR(2); }, "Korrektur_E.rpt", {"PruefJahr"}, "KNoten.PRN", "Korrektur Notenliste", "Liste Korrektur-Noten drucken ", 1},
        {"PRINT_KORREKTUR 3", [] { return PRINT_KORREKTUR(3); }, "Korrektur_M.rpt", {"PruefJahr"}, "KNoten.PRN", "Korrektur Notenliste", "Liste Korrektur-Noten drucken ", 1},
    };
    // The class is the only answer set here. The return date and the core subject come from the
    // fixture and must be present, or ANMELDE1 and KORREKTUR would end as cancelled.
    mChoices.classAnswer = QStringLiteral("9a");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = c.run();
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        // The slash in front makes the whole file name count, so a longer name with the same
        // ending does not pass. The folder itself is left open, and the full path is printed on
        // failure.
        EXPECT_TRUE(r.templatePath.endsWith(QLatin1Char('/') + c.template_)) << qPrintable(r.templatePath);
        EXPECT_EQ(variableNames(r), c.variables);
        EXPECT_EQ(r.request.printFile, c.printFile);
        EXPECT_EQ(r.request.caption, c.caption);
        EXPECT_EQ(r.request.windowTitle, c.title);
        EXPECT_EQ(r.request.form, c.form);
    }
    // A4 landscape as the default paper opens the announcement in form 2.
    mOutput.paperInches = 297.0 / 25.4;
    EXPECT_EQ(BEKANNTGABE(1).request.form, 2);
}

// The hints go to the whole file, not just to the chosen class: record 4 belongs to the chosen
// 9'b, record 1 to 9a.
TEST_F(PrintFolderTest, RegistrationFormsWriteTheHintsOnlyAfterTheReturnDate)
{
    mChoices.classAnswer = QStringLiteral("9'b");
    // An answer that looks like a template placeholder. It has to arrive in "Termin" unchanged and
    // must not be replaced by the exam year.
    mChoices.returnDate = QStringLiteral("{$PruefJahr}");
    const RunResult r = ANMELDE1(4);
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    // The order matters: both dialogs must be answered before anything is written.
    EXPECT_EQ(mChoices.asked, (QStringList{"class", "date"}));
    EXPECT_EQ(variable(r, QStringLiteral("Termin")).toString(), QStringLiteral("{$PruefJahr}"));
    // Written for every candidate of every class, read back by the list.
    EXPECT_FALSE(stored(4, QStringLiteral("VERBESS_D")).toString().trimmed().isEmpty());
    EXPECT_FALSE(stored(1, QStringLiteral("VERBESS_D")).toString().trimmed().isEmpty());
    // Class 9'b has a single candidate, so the first row is record 4. Equal values show that the
    // rows were read after the hints had been written.
    EXPECT_EQ(r.records.front().value(QStringLiteral("VERBESS_D")), stored(4, QStringLiteral("VERBESS_D")));
}

TEST_F(PrintFolderTest, CorrectionListAsksTheCoreSubjectFirstAndPrintsItsCorrections)
{
    mChoices.classAnswer = QStringLiteral("9a");
    // Each code is paired with Zander's first correction mark in that subject. The three marks
    // differ, so a list that took the wrong subject would be noticed.
    for (const auto &[code, first] : std::vector<std::pair<QString, double>>{{"1", 3.0}, {"2", 1.5}, {"3", 4.5}}) {
        // Without clearing, the dialogs of the previous code would still be in the list and the
        // comparison below would fail from the second round on.
        mChoices.asked.clear();
        mChoices.coreSubject = code;
        const RunResult r = KORREKTUR();
        EXPECT_EQ(mChoices.asked, (QStringList{"core", "class"}));
        // The variable carries the code of the core subject, not its name.
        EXPECT_EQ(variable(r, QStringLiteral("Fach")).toString(), code);
        // Row 1 is Zander because 9a is ordered Abel, Zander, Özdemir. If that order changed, the
        // mark below would belong to someone else, so the test stops here.
        ASSERT_EQ(surnames(r.records).at(1), QStringLiteral("Zander"));
        EXPECT_DOUBLE_EQ(r.records.at(1).value(QStringLiteral("KORR1")).toDouble(), first);
    }
    // The corrector grid's printout rebuilds the class list too and asks
    // with the shell's owner.
    mChoices.owners.clear();
    PRINT_KORREKTUR(1);
    EXPECT_EQ(mChoices.owners, QList<ChoiceOwner>{ChoiceOwner::ShellOwner});
    EXPECT_EQ(mChoices.lastClassList.last(), QStringLiteral("ALLE"));
}

// The rank is worked out on the loaded rows and added to them as RANG. Equal marks share a rank
// and the next one skips: in German two at 1, two at 3, then 5. A candidate without a mark is
// listed with an empty rank.
TEST_F(PrintFolderTest, RankListBySubjectRanksInMemoryAndWritesNothing)
{
    const QByteArray before = candidatesHash();
    struct Case {
        int position;
        QStringList expected;
        QStringList ranks;
    } cases[] = {
        // Religion: everyone but the ethics candidate; marked first, unmarked after, unranked.
        {1, {"Ozan", "Müßiggänger-Überschwang-Groß", "Abel", "Zander", "{$Schulname1}"}, {"1", "2", "", "", ""}},
        {2, {"Özdemir"}, {"1"}},
        // Deutsch by final marks; equal marks share the rank, German order for the names.
        {3, {"Abel", "Zander", "Ozan", "Özdemir", "Müßiggänger-Überschwang-Groß", "{$Schulname1}"}, {"1", "1", "3", "3", "5", ""}},
        // Sport without KEIN_SPO.
        {15, {"Özdemir", "Zander", "Müßiggänger-Überschwang-Groß", "Abel", "{$Schulname1}"}, {"1", "2", "3", "", ""}},
        {16, {"Zander"}, {"1"}},
        {17, {"Ozan", "Özdemir"}, {"1", "2"}},
    };
    mChoices.classAnswer = QStringLiteral("ALLE");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        // The text is the same for every case, so the position alone must decide which subject is
        // ranked.
        mChoices.subjectAnswer = std::make_pair(c.position, QStringLiteral("Fach"));
        const RunResult r = RANGLISTEFACH();
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        EXPECT_EQ(surnames(r.records), c.expected);
        QStringList ranks;
        // Collected in row order, so each rank is compared with the surname at the same place in
        // the expected list.
        for (const auto &rec : r.records)
            ranks << rec.value(QStringLiteral("RANG")).toString();
        EXPECT_EQ(ranks, c.ranks);
    }
    // "Fach" carries the list entry with its blanks; the subject is asked first.
    mChoices.asked.clear();
    // "Sport" filled up to 23 characters. The blanks must survive into the variable, so the text
    // may not be trimmed on the way.
    mChoices.subjectAnswer = std::make_pair(15, QStringLiteral("Sport").leftJustified(23));
    RunResult r = RANGLISTEFACH();
    EXPECT_EQ(mChoices.asked, (QStringList{"subject 1", "class"}));
    EXPECT_EQ(variable(r, QStringLiteral("Fach")).toString(), QStringLiteral("Sport").leftJustified(23));
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Rangliste drucken "));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Rang.PRN"));
    // One class only; a cancelled class dialog leaves the file as it was.
    mChoices.classAnswer = QStringLiteral("9a");
    mChoices.subjectAnswer = std::make_pair(3, QStringLiteral("Deutsch"));
    r = RANGLISTEFACH();
    EXPECT_EQ(surnames(r.records), (QStringList{"Abel", "Zander", "Özdemir"}));
    // The subject is still answered, so the run gets as far as the second dialog before it is
    // cancelled.
    mChoices.classAnswer.reset();
    EXPECT_EQ(RANGLISTEFACH().outcome, RunResult::Outcome::Cancelled);
    // Covers every run in this test, both the printed ones and the cancelled one.
    EXPECT_EQ(candidatesHash(), before);
}

// BERATLIST2 assumes a 6 in the oral exam and recalculates the marks in the rows it returns, while
// the file keeps the real ones.
TEST_F(PrintFolderTest, WhatIfOralSixComputesInMemoryOnly)
{
    const QByteArray before = candidatesHash();
    // Worked by hand: performance = (3 * written + oral) / 4, final = (performance
    // + year) / 2, each rounded to thousandths and cut to tenths.
    struct Case {
        const char *klasse;
        const char *surname;
        // Tells for which subjects an oral exam is assumed. Without one, the performance is simply
        // the written mark, as with Zander's 4.0 in Mathematics.
        bool oralD, oralM;
        // Performance and final mark, first for German, then for Mathematics. The final mark
        // builds on the performance already cut to tenths: 5.25 becomes 5.2 before the year's mark
        // is added.
        double deupl, deud, matpl, matd;
    } cases[] = {
        // Jörg: D (3*5 + 6)/4 = 5.25 -> 5.2, (5.2 + 4.0)/2 = 4.6; M (3*4.5 + 6)/4 = 4.875 -> 4.8, (4.8 + 3.5)/2 -> 4.1
        {"9'b", "Müßiggänger-Überschwang-Groß", true, true, 5.2, 4.6, 4.8, 4.1},
        // Zander: D (3*3 + 6)/4 = 3.75 -> 3.7, (3.7 + 2.5)/2 = 3.1; M without oral exam: 4.0, (4.0 + 3.0)/2 = 3.5
        {"9a", "Zander", true, false, 3.7, 3.1, 4.0, 3.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.surname);
        // The case texts are UTF-8 literals with umlauts and have to be converted as such, or the
        // surname would match no row.
        mChoices.classAnswer = QString::fromUtf8(c.klasse);
        const RunResult r = BERATLIST2();
        // Points into r.records, so r has to live as long as it is used.
        const report::Record *found = nullptr;
        for (const auto &rec : r.records)
            if (rec.value(QStringLiteral("ZUNAME_S")).toString().trimmed() == QString::fromUtf8(c.surname))
                found = &rec;
        // Ends the test before the pointer is used if the surname was not among the rows.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value(QStringLiteral("WAS_WAERE_D")).toBool(), c.oralD);
        EXPECT_EQ(found->value(QStringLiteral("WAS_WAERE_M")).toBool(), c.oralM);
        // The assumed 6 is itself entered as the oral mark, so the list shows what the result is
        // based on.
        EXPECT_DOUBLE_EQ(found->value(QStringLiteral("DEUM")).toDouble(), c.oralD ? 6.0 : 0.0);
        EXPECT_DOUBLE_EQ(found->value(QStringLiteral("DEUPL")).toDouble(), c.deupl);
        EXPECT_DOUBLE_EQ(found->value(QStringLiteral("DEUD")).toDouble(), c.deud);
        EXPECT_DOUBLE_EQ(found->value(QStringLiteral("MATPL")).toDouble(), c.matpl);
        EXPECT_DOUBLE_EQ(found->value(QStringLiteral("MATD")).toDouble(), c.matd);
    }
    EXPECT_EQ(candidatesHash(), before);
}

// The template is valid JSON but uses a variable that TEILNEHMER does not supply. Such a template
// must stop the printout before any preview and must not print an empty cell instead.
TEST_F(PrintFolderTest, BrokenTemplateInTheReportFolderGivesItsMessage)
{
    QFile f(folder() + QStringLiteral("Report/TEILNEHM.RPT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format":"qvpruef-report","version":1,"detail":{"columns":[{"width":5,"value":"{$Geheim}"}]}})");
    // Closing writes the buffered text to disk; the printout opens the file by itself and would
    // otherwise find it incomplete.
    f.close();
    const RunResult r = TEILNEHMER();
    EXPECT_EQ(r.outcome, RunResult::Outcome::TemplateFault);
    EXPECT_TRUE(mOutput.previews.isEmpty());
    ASSERT_FALSE(mUi.messages.isEmpty());
    // The message has to name both the file and the unknown variable, so that whoever edits the
    // template can find the place.
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("TEILNEHM.RPT")));
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("$Geheim")));
}

// An empty class list counts as printed, unlike an empty subject list, which ends with
// NoCandidates and a message.
TEST_F(PrintFolderTest, EmptyCandidatesFileGivesOnePageWithTheHeading)
{
    QFile::remove(candidatesFile());
    // The index goes as well, because its entries refer to records that the new, empty file does
    // not have.
    QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.cdx")));
    printtest::writeCandidates(mDir.path(), {});
    const RunResult r = TEILNEHMER();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    EXPECT_TRUE(r.records.empty());
    ASSERT_EQ(mOutput.previews.size(), 1);
    EXPECT_EQ(mOutput.previews.first().first.pages.size(), 1);
}

TEST_F(PrintFolderTest, MissingCandidatesFilePrintsNothing)
{
    QFile::remove(candidatesFile());
    const RunResult r = TEILNEHMER();
    // Which outcome is reported is left open; what counts is that it is not Printed and that no
    // preview opens.
    EXPECT_NE(r.outcome, RunResult::Outcome::Printed);
    EXPECT_TRUE(mOutput.previews.isEmpty());
}

TEST(PrintSelection, EntryListsAndDispatchTable)
{
    EXPECT_EQ(GETAUSDRUCKE(1).size(), 8);
    EXPECT_EQ(GETAUSDRUCKE(2).size(), 11);
    EXPECT_EQ(GETAUSDRUCKE(3).size(), 10);
    EXPECT_EQ(GETAUSDRUCKE(4).size(), 10);
    // Groups are numbered from 1 to 4. A number outside that range gives an empty list.
    EXPECT_TRUE(GETAUSDRUCKE(0).isEmpty());
    EXPECT_TRUE(GETAUSDRUCKE(5).isEmpty());
    // The index into the list starts at 0 while printEntry counts from 1, so at(5) is entry 6 of
    // the group.
    EXPECT_EQ(GETAUSDRUCKE(3).at(5), QStringLiteral("Liste mit Noten der Kommunkationsprüfungen"));
    EXPECT_EQ(GETAUSDRUCKE(3).at(2), QStringLiteral("Anmeldeformular (D/M) (Unterschrift Erz.berechtige(r)"));
    // Every entry has exactly one row.
    for (int g = 1; g <= 4; ++g)
        for (int e = 1; e <= GETAUSDRUCKE(g).size(); ++e)
            EXPECT_TRUE(printEntry(g, e).has_value()) << g << "/" << e;
    // 8 + 11 + 10 + 10 = 39. Together with the loop above, the total shows that the table has no
    // row without a list entry.
    EXPECT_EQ(printDispatchTable().size(), 39);
    // The argument does not follow the position in the list: entry 6 of group 1 calls BEKANNTGABE
    // with 3, entry 7 with 1.
    struct Case {
        int group, entry;
        const char *method;
        int argument;
    } cases[] = {{1, 1, "TEILNEHMER", 0},     {1, 3, "JAHRESLEISTUNG", 2},       {1, 6, "BEKANNTGABE", 3},
                 {1, 7, "BEKANNTGABE", 1},    {1, 8, "UNTERSCHRIFTENLISTE", 0},
                 {2, 4, "PRZEITEN", 0},       {2, 7, "NIEDERSCHRIFT_AES_TE", 2},
                 {3, 1, "KORREKTUR", 1},      {3, 3, "ANMELDE1", 5},             {3, 10, "BERATLIST2", 0},
                 {4, 2, "STATISTIK", 0},      {4, 6, "RANGLISTE", 0},            {4, 10, "RANGLISTEFACH", 0}};
    for (const Case &c : cases) {
        const auto e = printEntry(c.group, c.entry);
        // Must hold before e is dereferenced, since an empty optional has no row to read.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->method, QString::fromLatin1(c.method));
        EXPECT_EQ(e->argument, c.argument);
        // Only the rank list by status, group 4 entry 6, carries the warning. The rank list by
        // subject, entry 10 of the same group, does not.
        EXPECT_EQ(e->rankWarning, c.group == 4 && c.entry == 6);
    }
    EXPECT_FALSE(recalculatesBefore(1));
    EXPECT_FALSE(recalculatesBefore(2));
    EXPECT_TRUE(recalculatesBefore(3));
    EXPECT_TRUE(recalculatesBefore(4));
}

// The sum of mark times weight is divided by the sum of the weights and cut, not rounded, to two
// decimals: (2*1 + 3*2) / 3 = 2.666 gives 2.66. If no weight remains, the result is 0 and nothing
// is divided.
TEST(PrintSelection, WeightedAverage)
{
    // Marks and weights belong together by position. A mark that is not a number also loses its
    // weight: "---" with weight 5 next to 4.0 with weight 1 gives 4.0. A decimal comma is
    // accepted, so "2,5" counts as 2.5.
    struct Case {
        QList<QVariant> marks;
        QList<int> weights;
        double expected;
    } cases[] = {
        {{2.0, 3.0}, {1, 2}, 2.66},
        {{2.0, 3.0}, {0, 0}, 0},
        {{0.0, QString()}, {1, 1}, 0},
        {{2.0, 3.0, 1.0}, {1, -1, 1}, 1.5},   // a negative weight counts as 0
        {{QStringLiteral("---"), 4.0}, {5, 1}, 4.0},
        {{QStringLiteral("2,5"), QVariant()}, {2, 3}, 2.5},
        {{}, {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(GETSCHNITT(c.marks, c.weights), c.expected);
}

TEST_F(PrintFolderTest, CandidatesFileHeldByAnotherWorkstationPrintsAndWritesNothing)
{
    dbf::DBSERVER other(candidatesFile(), false);  // exclusive, as a pack elsewhere holds it
    // If the file could not be opened exclusively, the printouts below would not be locked out and
    // the test would show nothing.
    ASSERT_TRUE(other.USED());
    const QByteArray before = candidatesHash();
    mChoices.classAnswer = QStringLiteral("9a");
    EXPECT_NE(TEILNEHMER().outcome, RunResult::Outcome::Printed);
    // ANMELDE1 is tried too because it writes its hints before it prints, so it has to stop at the
    // lock without having changed anything.
    EXPECT_NE(ANMELDE1(4).outcome, RunResult::Outcome::Printed);
    EXPECT_TRUE(mOutput.previews.isEmpty());
    // The file is released before the second hash, so the comparison describes its state after all
    // access has ended.
    other.CLOSE();
    EXPECT_EQ(candidatesHash(), before);
}

// Competition ranks: equal values share a rank and the next rank skips
// (1, 2, 2, 4), counted within each group; no rank for a value of 0.
TEST(RankWithinGroups, EqualValuesShareARankWithinTheirGroup)
{
    // In group 2 three averages count as equal, 4.6 twice and 4.6000000001 once, so 5.0 gets rank
    // 4. The tiny difference must not split the tie, as calculated averages can differ in the last
    // digits.
    const struct {
        double status, average;
        const char *rank;
    } rows[] = {
        {1, 2.1, "1"}, {1, 2.4, "2"}, {1, 2.4, "2"}, {1, 2.9, "4"}, {1, 0, ""},
        {2, 4.6, "1"}, {2, 4.6, "1"}, {2, 5.0, "4"},
        {3, 3.0, "1"}, {0, 0, ""},   {2, 4.6000000001, "1"},
    };
    std::vector<Record> records;
    for (const auto &r : rows)
        records.push_back({{QStringLiteral("RANGSTATUS"), r.status}, {QStringLiteral("SCHNITT"), r.average}});
    // The order does not matter, and is kept.
    std::reverse(records.begin(), records.end());
    rankWithinGroups(records, QStringLiteral("SCHNITT"), QStringLiteral("RANGSTATUS"));
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Undoes the reversal: with 11 rows, record 0 belongs to rows[10] and record 10 to
        // rows[0].
        const auto &want = rows[std::size(rows) - 1 - i];
        // Checks that ranking left the record in its place; otherwise the rank below would be
        // compared with the wrong row.
        EXPECT_EQ(records[i].value(QStringLiteral("SCHNITT")).toDouble(), want.average);
        EXPECT_EQ(records[i].value(QStringLiteral("RANG")).toString(), QString::fromLatin1(want.rank))
            << want.status << " " << want.average;
    }
}

// The rank list by status as laid out: a rank per row shared by equal
// averages, none without an average, and a heading of its own per status.
// The overall mark list prints no "0" for a subject not taken.
TEST_F(PrintFolderTest, RankListRanksTiesAndNamesEachStatusMarkListPrintsNoZero)
{
    {
        // Three things are prepared here: a tie between Zander and Özdemir, a text "0" in two
        // subjects Zander does not take, and a candidate with status 3 for a further group.
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.USED());
        server.GOTO(1);  // Zander: the same average as Özdemir
        server.FIELDPUT(QStringLiteral("SCHNITT"), 2.1);
        server.FIELDPUT(QStringLiteral("HETHIK"), QStringLiteral("0"));
        server.FIELDPUT(QStringLiteral("HINF"), QStringLiteral("0"));
        server.GOTO(4);  // Müßiggänger: make-up date
        server.FIELDPUT(QStringLiteral("RANGSTATUS"), 3.0);
        server.FIELDPUT(QStringLiteral("SCHNITT"), 3.0);
        // Must succeed before the printouts open the file, or they might not see the changed
        // fields.
        ASSERT_TRUE(server.CLOSE());
    }
    mChoices.classAnswer = QStringLiteral("ALLE");
    RunResult r = RANGLISTE();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    // Keyed by surname, which works because no surname occurs twice in this folder.
    QMap<QString, QString> ranks;
    for (const Record &rec : r.records)
        ranks.insert(rec.value(QStringLiteral("ZUNAME_S")).toString().trimmed(),
                     rec.value(QStringLiteral("RANG")).toString());
    // Ranks start again at 1 in each status group, so several candidates can hold rank 1. Zander
    // and Özdemir share it within one group, and Müßiggänger-Überschwang-Groß is alone with status
    // 3.
    EXPECT_EQ(ranks.value(QStringLiteral("Zander")), QStringLiteral("1"));
    EXPECT_EQ(ranks.value(QStringLiteral("Özdemir")), QStringLiteral("1"));
    EXPECT_EQ(ranks.value(QStringLiteral("Ozan")), QStringLiteral("1"));
    EXPECT_EQ(ranks.value(QStringLiteral("Müßiggänger-Überschwang-Groß")), QStringLiteral("1"));
    EXPECT_EQ(ranks.value(QStringLiteral("Abel")), QString());

    ASSERT_FALSE(mOutput.previews.isEmpty());
    QStringList texts;
    QMap<QString, QString> firstCell;  // surname -> the row's rank cell as printed
    for (const report::Page &page : mOutput.previews.last().first.pages) {
        for (const report::Item &item : page.items) {
            texts << item.text;
            // Looks for the text cell at the left edge (x below 30) on the same line, meaning
            // vertical centres less than 0.5 apart. An item is not compared with itself, so a rank
            // cell is not taken as its own rank.
            for (const report::Item &cell : page.items)
                if (std::abs(cell.rect.center().y() - item.rect.center().y()) < 0.5 && cell.rect.x() < 30 &&
                    cell.kind == report::Item::Kind::Text && &cell != &item)
                    firstCell.insert(item.text, cell.text);
        }
    }
    // The count goes by the whole text, so "Status: bestanden" is not also found in "Status: nicht
    // bestanden". Exactly one means that a group is neither split nor left out.
    for (const char *heading : {"Status: offen", "Status: bestanden", "Status: nicht bestanden",
                                "Status: Nachtermin", "Status: nicht teilgenommen"})
        EXPECT_EQ(texts.count(QString::fromUtf8(heading)), 1) << heading;
    EXPECT_EQ(firstCell.value(QStringLiteral("Zander")), QStringLiteral("1"));
    EXPECT_EQ(firstCell.value(QStringLiteral("Özdemir")), QStringLiteral("1"));
    // An empty rank may be laid out as an empty cell or as no cell; both are accepted.
    EXPECT_FALSE(firstCell.contains(QStringLiteral("Abel")) && !firstCell.value(QStringLiteral("Abel")).isEmpty());

    // Zander's class, whose two subject fields were set to "0" above, so the list has zeros it
    // must leave out.
    mChoices.classAnswer = QStringLiteral("9a");
    r = GESAMTLISTE();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    ASSERT_FALSE(mOutput.previews.isEmpty());
    // By now the last preview is that of GESAMTLISTE. The text is trimmed first, so a "0" padded
    // with blanks is caught too.
    for (const report::Page &page : mOutput.previews.last().first.pages)
        for (const report::Item &item : page.items)
            EXPECT_NE(item.text.trimmed(), QStringLiteral("0")) << "a subject not taken prints empty";
}
