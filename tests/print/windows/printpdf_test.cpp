// Every list printout rendered to PDF from the fixture data folder and read
// back with poppler: the school name, the exam year, the names and marks
// that belong there and not the names that must be absent, every font
// embedded. The pages are also kept as images for a look by eye.
#include "platform/report/windows/reportrenderer.h"
#include "print/printouts.h"

#include "../printfolder.h"
#include "pdftools.h"

#include <QDir>

using namespace print;

namespace {

// Renders the printouts to PDF and checks the text and fonts that come back out of the file. A
// case pairs a printout and the answers to its choices with texts that must and must not appear.
// Running it triggers the fixture's preview hook, which writes the PDF and leaves its path in
// mLastPdf; the test body then hands that path to pdftools. mLastPdf is shared between runs, so
// the loop clears it before each one. The second test changes a candidate first and closes the
// file before printing.
struct PdfCase {
    const char *name;
    std::function<RunResult()> run;
    const char *klasse;
    std::optional<std::pair<int, QString>> subject;
    QStringList present;
    QStringList absent;
};

// Supplies what both tests need to get a real PDF: measured fonts for the layout and a preview
// hook that writes the pages.
class PrintPdfTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        mOutput.realMeasurer = &mMeasurer;
        // Called during the run, so the PDF exists when the printout returns. A failed write is
        // reported here but ends only the lambda; the path stays set.
        mOutput.onPreview = [this](const report::DisplayList &pages, const report::PreviewRequest &request) {
            QString error;
            mLastPdf = mDir.filePath(QFileInfo(request.printFile).completeBaseName() + QStringLiteral(".pdf"));
            ASSERT_TRUE(report::writePdf(pages, mLastPdf, request.caption, false, &error)) << qPrintable(error);
        };
    }
    // mOutput holds a pointer to this object, so it must live as long as printouts are run.
    report::QtTextMeasurer mMeasurer;
    QString mLastPdf;
};

const QString kSchool = QStringLiteral("Werkrealschule am Zürichsee-Ufer");

} // namespace

TEST_F(PrintPdfTest, EveryPrintoutRendersWhatBelongsOnIt)
{
    // Checked once up front, so a missing tool is reported as such and not as a failure in the
    // first case.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext comes with tools/setup (poppler-utils)";
    // The names expected for class 9a. Rows whose list leaves out one of them spell out their
    // names instead, as Ergebnis does, where Abel must be absent.
    const QStringList class9a{"Zander", "Özdemir", "Abel"};
    // Candidates outside 9a; finding one on a 9a list means that the class choice did not filter.
    const QStringList others{"Ozan", "Müßiggänger"};
    // The rows tell similar lists apart by their marks: JLeist1 must show "2,5", while JLeist3 and
    // JLeist4 must not. Totals agree with the names: FachList expects 3 for Deutsch, which are
    // Zander, Abel and Müßiggänger. Placeholders are compared as plain text, so Teilnehm is
    // expected to show "{$Schulname1}" literally and MListe is not.
    const std::vector<PdfCase> cases = {
        {"Teilnehm", [] { return TEILNEHMER(); }, "ALLE", {},
         {"Teilnehmerliste", "Abschlussprüfung 2026", "Klasse 9a", "Klasse 9'b", "Zander", "Ozan", "{$Schulname1}",
          "{$PruefJahr}", "Anzahl der Teilnehmer: 3", "Seite 1 von"},
         {}},
        {"JLeist1", [] { return JAHRESLEISTUNG(1); }, "9a", {}, class9a + QStringList{"2,5", "1,5", "Auswahl: 9a"}, others},
        {"JLeist2", [] { return JAHRESLEISTUNG(2); }, "9a", {}, class9a + QStringList{"2,5", "Mathematik"}, others},
        {"JLeist3", [] { return JAHRESLEISTUNG(3); }, "9a", {}, class9a + QStringList{"Leerliste"}, QStringList{"2,5"} + others},
        {"JLeist4", [] { return JAHRESLEISTUNG(4); }, "9a", {}, class9a, QStringList{"2,5"} + others},
        {"FachList", [] { return FAECHERLISTE(); }, nullptr, std::make_pair(1, QStringLiteral("Deutsch")),
         {"Fach: Deutsch", "Zander", "Abel", "Müßiggänger", "Gesamtzahl im Fach Deutsch: 3"}, {"Özdemir", "Ozan"}},
        {"PrProtok", [] { return PROTOKOLLE(); }, nullptr, std::make_pair(1, QStringLiteral("Deutsch")),
         {kSchool, "Stuttgart-Möhringen", "im Fach Deutsch", "Zander", "2,5", "Note der mündlichen Prüfung"}, {"Özdemir"}},
        {"FUebers", [] { return FACHUEBERSICHT(); }, "ALLE", {}, {"Summen:", "Deutsch 3", "Englisch 1", "AES 2", "Ozan"}, {}},
        {"PrZeiten", [] { return PRZEITEN(); }, nullptr, std::make_pair(2, QStringLiteral("Mathematik")),
         {"Fach: Mathematik", "Özdemir", "Uhrzeit"}, {"Zander", "Abel"}},
        {"Anmelde4", [] { return ANMELDE1(4); }, "9a", {}, {"Rückgabe bis: 15.06.2026", "Zander", "2,5"}, others},
        {"Anmelde4x", [] { return ANMELDE1(5); }, "9'b", {}, {"Erziehungsberechtigte", "Müßiggänger"}, {"Zander"}},
        {"BeratList", [] { return BERATLIST(); }, "9a", {}, class9a + QStringList{"2,5"}, others},
        {"Ergebnis", [] { return ERGEBNIS(); }, "9a", {}, {kSchool, "Zander", "Özdemir", "2,4", "bestanden"}, QStringList{"Abel"} + others},
        {"PLeist", [] { return PRUEFLEISTUNG(); }, "9a", {}, class9a + QStringList{"2,5"}, others},
        {"Gesamt", [] { return GESAMTLISTE(); }, "9a", {}, class9a + QStringList{"Klasse: 9a", "2,4"}, others},
        {"RangStatus", [] { return RANGLISTE(); }, "ALLE", {}, {kSchool, "Status: bestanden", "Status: offen", "Ozan", "Zander"}, {}},
        {"Endnoten", [] { return ENDNOTEN_LISTE(); }, "9a", {}, class9a + QStringList{"2,0", "3,5"}, others},
        {"KomPruef", [] { return NIEDERSCHRIFTKOMMPRUEF(); }, "9a", {}, class9a + QStringList{"Kommunikationsprüfung"}, others},
        {"Korrekt", [] { return KORREKTUR(); }, "9a", {}, class9a + QStringList{"Fach: Deutsch", "2,5", "3,0"}, others},
        {"Bekanntgabe1", [] { return BEKANNTGABE(1); }, "9a", {}, class9a + QStringList{kSchool, "zur Kenntnis genommen", "2,5"}, others},
        {"Bekanntgabe3", [] { return BEKANNTGABE(3); }, "9a", {}, class9a + QStringList{"Religionslehre", "Endnote"}, others},
        {"PrMappe", [] { return PRMAPPE(); }, "9a", {}, class9a + QStringList{kSchool, "Prüfungsmappe", "2026"}, others},
        {"KListe", [] { return K_NOTEN(); }, "9a", {}, class9a, others},
        {"SListe", [] { return S_NOTEN(); }, "9a", {}, class9a + QStringList{"3,0"}, others},
        {"MListe", [] { return M_NOTEN(); }, "ALLE", {}, {"Zander", "Özdemir", "Abel", "Müßiggänger"}, {"Ozan", "{$Schulname1}"}},
        {"PrVorsitz", [] { return PRVORSITZ(); }, "9a", {}, class9a + QStringList{"2,5", "2,4"}, others},
        {"BeratWorst", [] { return BERATLIST2(); }, "9'b", {}, {"Müßiggänger", "Es wurde nichts gespeichert"}, {"Zander"}},
        {"KorrD", [] { return PRINT_KORREKTUR(1); }, "9a", {}, class9a + QStringList{"Fach: Deutsch", "2,5"}, others},
        {"KorrE", [] { return PRINT_KORREKTUR(2); }, "9a", {}, class9a + QStringList{"Fach: Englisch", "1,5"}, others},
        {"KorrM", [] { return PRINT_KORREKTUR(3); }, "9a", {}, class9a + QStringList{"Fach: Mathematik", "4,5"}, others},
        {"RangFach", [] { return RANGLISTEFACH(); }, "ALLE", std::make_pair(3, QStringLiteral("Deutsch")),
         {kSchool, "Fach: Deutsch", "Zander", "Ozan", "2,0", "4,0"}, {}},
    };
    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(shots);
    for (const PdfCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A null class leaves the choice without an answer; such rows give a subject instead.
        mChoices.classAnswer = c.klasse ? std::optional<QString>(QString::fromUtf8(c.klasse)) : std::nullopt;
        mChoices.subjectAnswer = c.subject;
        mLastPdf.clear();
        const RunResult r = c.run();
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        // Empty means that no preview came in this run, since the path was cleared just before.
        ASSERT_FALSE(mLastPdf.isEmpty());
        const auto text = pdftools::text(mLastPdf);
        ASSERT_TRUE(text.has_value());
        // A text is found only if it stands unbroken in the extracted text, so an entry that may
        // wrap in its cell is better given as a single word. EXPECT lets one run report all the
        // missing texts.
        for (const QString &p : c.present)
            EXPECT_TRUE(text->contains(p)) << "missing: " << qPrintable(p) << "\n" << qPrintable(*text);
        // The search also hits inside longer texts: an absent "2,5" would be reported for "12,5"
        // too.
        for (const QString &a : c.absent)
            EXPECT_FALSE(text->contains(a)) << "present: " << qPrintable(a);
        const auto fonts = pdftools::fonts(mLastPdf);
        ASSERT_TRUE(fonts.has_value());
        EXPECT_TRUE(pdftools::allFontsEmbedded(*fonts)) << qPrintable(fonts->join('\n'));
        pdftools::pageImages(mLastPdf, shots + QStringLiteral("/print-") + QString::fromLatin1(c.name), 50);
        // Removed last, as text, fonts and images are all read from it.
        QFile::remove(mLastPdf);
    }
}

// Fills record 4 with a long set of first names, a birth place and a date, and prints the list for
// its class. The apostrophe in the class name has to survive both the selection of the candidates
// and the heading.
TEST_F(PrintPdfTest, MasterDataListOfAClassWithAnApostrophe)
{
    {
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(4));
        server.FIELDPUT("VORNAMEN_S", QStringLiteral("Jörg Friedrich Maximilian Theodor Bartholomäus"));
        server.FIELDPUT("GEBURTSORT", QStringLiteral("Schwäbisch Gmünd"));
        server.FIELDPUT("GEB_DATUM", QDate(2010, 5, 17));
        server.FIELDPUT("KL_LEHRER", QStringLiteral("Frau Weiß"));
        server.FIELDPUT("SPRACHE1", QStringLiteral("Englisch"));
        // Closed before the printout opens the file, so that it reads the new values.
        server.CLOSE();
    }
    mChoices.classAnswer = QStringLiteral("9'b");
    const RunResult r = STAMMDATEN();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    // The comparison is exact, including the blank at the end of the title.
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Stammdatenliste drucken "));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Stammdaten.PRN"));
    EXPECT_EQ(r.request.caption, QStringLiteral("Stammdatenliste"));
    // The class choice must have been asked with the shell as owner; last() needs at least one
    // recorded choice.
    EXPECT_EQ(mChoices.owners.last(), ChoiceOwner::ShellOwner);
    const auto text = pdftools::text(mLastPdf);
    ASSERT_TRUE(text) << "pdftotext comes with tools/setup (poppler-utils)";
    // Long values are looked up by one word, "Bartholomäus" or "Schwäbisch", which is found even
    // when the cell wraps. The date stored as 2010-05-17 is expected as "17.05.2010".
    for (const char *p : {"Stammdatenliste", "Klasse: 9'b", "Müßiggänger", "Bartholomäus", "Schwäbisch", "17.05.2010",
                          "Frau Weiß", "Englisch", "14"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(p))) << p << "\n" << qPrintable(*text);
    // The first four belong to candidates of other classes; the last would be a placeholder left
    // unfilled.
    for (const char *a : {"Zander", "Özdemir", "Ozan", "Abel", "{$Schulname1}"})
        EXPECT_FALSE(text->contains(QString::fromUtf8(a))) << a;
    pdftools::pageImages(mLastPdf, QStringLiteral(SCREENSHOT_DIR "/print-Stammdaten"), 60);
}
