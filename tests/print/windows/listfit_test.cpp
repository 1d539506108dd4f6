// Every list printout over two candidates whose texts are as long as their
// fields hold, laid out with the fonts the printouts are drawn with: no text
// runs past its cell; a name, a first name, a profile subject or a place is
// printed whole, wrapped at blanks and hyphens, or visibly ends with "…";
// no word is broken inside, and a subject never loses its number at a line
// break. The pages are kept as images for a look by eye.
#include "platform/report/windows/reportrenderer.h"
#include "print/printouts.h"
#include "print/statisticsprintouts.h"

#include "../printfolder.h"
#include "laidouttext.h"
#include "pdftools.h"

#include <QDir>

using namespace print;

using laidout::Block;
using laidout::blocksOf;
using laidout::printedAs;

namespace {

// Runs the list printouts over a data folder extended by two candidates with very long names and
// compares the laid-out pages with the texts that were put in. SetUp writes the candidates and the
// subject weights, then hooks into the preview so that each run also leaves a PDF. A test runs a
// printout and reads the pages from mOutput.previews; blocksOf() turns a page into blocks of
// lines, and printedAs() judges one block against one expected text. The fixture keeps choices,
// previews and the PDF path between runs, so a test with several runs resets them before each.
constexpr QChar kMark{0x2026};

// The texts of the two long candidates, each as its field holds it at most.
const QString kLongSurname = QStringLiteral("Schmidt-Müller-Lüdenscheidt-Öz");   // 30
// These 30 characters are also the start of kAllFirstNames, so one printed block can begin like
// both texts; fitting either one is enough.
const QString kLongFirstName = QStringLiteral("Maximiliane-Theresia Ünzile Lu"); // 30
const QString kAllFirstNames =
    QStringLiteral("Maximiliane-Theresia Ünzile Luise Friederike Charlotte Henriette Walburga Adelheid");
const QString kOneWordSurname = QStringLiteral("Oberhochwiesenthalerbergmannsk");  // 30, no break
const QString kOneWordFirstName = QStringLiteral("Bartholomäusfriedrichwilhelmo"); // 29, no break
const QString kProfileSubject = QStringLiteral("Naturwissenschaft und Technik");
const QString kElective = QStringLiteral("Alltagskultur, Ernährung, Soziales");
const QString kBirthPlace = QStringLiteral("Bietigheim-Bissingen am Enz");
const QString kTeacher = QStringLiteral("Hildegard Bingen-Rupertsberg");

struct ListCase {
    const char *name;
    std::function<RunResult()> run;
    // nullptr becomes an empty optional, not an empty class name.
    const char *klasse;
    std::optional<std::pair<int, QString>> subject;
};

class ListFitTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        std::vector<printtest::Candidate> list = printtest::candidates();
        // Both candidates get the same values, so a subject, place or teacher on a page cannot
        // tell which of the two it belongs to; only the names can.
        const QList<std::pair<const char *, QVariant>> common = {
            {"PDEU", true}, {"PMAT", true}, {"PENGM1", true}, {"PROFIL_ID", 9793.0}, {"PROFIL", kElective},
            {"PROFFACH", kProfileSubject}, {"VORNAMEN_S", kAllFirstNames}, {"GEBURTSORT", kBirthPlace},
            {"KL_LEHRER", kTeacher}, {"SPRACHE1", "Englisch"}, {"DEUJ", 2.5}, {"DEUD", 2.0}, {"MATD", 3.0},
            {"HDEUTSCH", "2"}, {"HMATHE", "3"}, {"SCHNITT", 2.2}, {"RANGSTATUS", 1.0}, {"BESTANDEN", true},
            {"RELUNT_ID", 1.0}, {"GESCHLECHT", "w"}};
        // constData() points into the array, so the UTF-8 bytes are kept in members; those of a
        // temporary would be gone at the end of the statement.
        mLongSurname = QByteArray(kLongSurname.toUtf8());
        mLongFirstName = QByteArray(kLongFirstName.toUtf8());
        mOneWordSurname = QByteArray(kOneWordSurname.toUtf8());
        mOneWordFirstName = QByteArray(kOneWordFirstName.toUtf8());
        list.push_back({"9a", mLongSurname.constData(), mLongFirstName.constData(), common});
        list.push_back({"9a", mOneWordSurname.constData(), mOneWordFirstName.constData(), common});
        printtest::writeCandidates(mDir.path(), list);
        QFile ini(mDir.filePath(QStringLiteral("QVPW_HS.INI")));
        // Append keeps the settings already in the file; plain WriteOnly would empty it.
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // Every subject weighted: the weights line is long enough to wrap.
        ini.write("[Notengewichtung]\r\nReligion=1\r\nEthik=1\r\nDeutsch=2\r\nEnglisch=2\r\nMathematik=2\r\n"
                  "Geschichte=1\r\nGeographie=1\r\nGK=1\r\nWBS=1\r\nPhysik=1\r\nChemie=1\r\nBiologie=1\r\n"
                  "Musik=1\r\nBK=1\r\nSport=1\r\nWahlpflichtfach=1\r\nProfilfach=1\r\nProjekt=1\r\nInformatik=1\r\n");
        // Closing flushes the section to disk before a printout reads the settings.
        ini.close();
        // The width check in the test uses this same measurer, so layout and check rest on the
        // same font metrics.
        mOutput.realMeasurer = &mMeasurer;
        // The PDF takes the print file's name without its last suffix: "Rang.PRN" gives
        // "Rang.pdf". The ASSERT leaves only this lambda, and the path is set before writing, so a
        // non-empty mLastPdf means that a preview came, not that the file was written.
        mOutput.onPreview = [this](const report::DisplayList &pages, const report::PreviewRequest &request) {
            QString error;
            mLastPdf = mDir.filePath(QFileInfo(request.printFile).completeBaseName() + QStringLiteral(".pdf"));
            ASSERT_TRUE(report::writePdf(pages, mLastPdf, request.caption, false, &error)) << qPrintable(error);
        };
    }

    report::QtTextMeasurer mMeasurer;
    QString mLastPdf;
    QByteArray mLongSurname, mLongFirstName, mOneWordSurname, mOneWordFirstName;
};

} // namespace

// Each case is checked from two sides. Every block that begins like an expected text must be
// printed as one of them, and a candidate among the run's records must turn up in at least one
// block. The first check alone would pass on a page that leaves a name out.
TEST_F(ListFitTest, LongNamesAreWholeWrappedOrVisiblyCutOnEveryList)
{
    const std::vector<ListCase> cases = {
        {"Teilnehm", [] { return TEILNEHMER(); }, "ALLE", {}},
        {"JLeist1", [] { return JAHRESLEISTUNG(1); }, "9a", {}},
        {"JLeist2", [] { return JAHRESLEISTUNG(2); }, "9a", {}},
        {"JLeist3", [] { return JAHRESLEISTUNG(3); }, "9a", {}},
        {"JLeist4", [] { return JAHRESLEISTUNG(4); }, "9a", {}},
        {"FachList", [] { return FAECHERLISTE(); }, nullptr, std::make_pair(1, QStringLiteral("Deutsch"))},
        {"PrProtok", [] { return PROTOKOLLE(); }, nullptr, std::make_pair(1, QStringLiteral("Deutsch"))},
        {"FUebers", [] { return FACHUEBERSICHT(); }, "ALLE", {}},
        {"PrZeiten", [] { return PRZEITEN(); }, nullptr, std::make_pair(2, QStringLiteral("Mathematik"))},
        {"Anmelde4", [] { return ANMELDE1(4); }, "9a", {}},
        {"Anmelde4x", [] { return ANMELDE1(5); }, "9a", {}},
        {"BeratList", [] { return BERATLIST(); }, "9a", {}},
        {"Ergebnis", [] { return ERGEBNIS(); }, "9a", {}},
        {"PLeist", [] { return PRUEFLEISTUNG(); }, "9a", {}},
        {"Gesamt", [] { return GESAMTLISTE(); }, "9a", {}},
        {"RangStatus", [] { return RANGLISTE(); }, "ALLE", {}},
        {"Endnoten", [] { return ENDNOTEN_LISTE(); }, "9a", {}},
        {"KomPruef", [] { return NIEDERSCHRIFTKOMMPRUEF(); }, "9a", {}},
        {"Korrekt", [] { return KORREKTUR(); }, "9a", {}},
        {"Bekanntgabe1", [] { return BEKANNTGABE(1); }, "9a", {}},
        {"Bekanntgabe3", [] { return BEKANNTGABE(3); }, "9a", {}},
        {"PrMappe", [] { return PRMAPPE(); }, "9a", {}},
        {"KListe", [] { return K_NOTEN(); }, "9a", {}},
        {"SListe", [] { return S_NOTEN(); }, "9a", {}},
        {"MListe", [] { return M_NOTEN(); }, "9a", {}},
        {"PrVorsitz", [] { return PRVORSITZ(); }, "9a", {}},
        {"BeratWorst", [] { return BERATLIST2(); }, "9a", {}},
        {"KorrD", [] { return PRINT_KORREKTUR(1); }, "9a", {}},
        {"KorrE", [] { return PRINT_KORREKTUR(2); }, "9a", {}},
        {"KorrM", [] { return PRINT_KORREKTUR(3); }, "9a", {}},
        {"RangFach", [] { return RANGLISTEFACH(); }, "ALLE", std::make_pair(3, QStringLiteral("Deutsch"))},
        {"Stammdaten", [] { return STAMMDATEN(); }, "9a", {}},
        {"Schulintern", [] { return SCHULINTERN(); }, nullptr, {}},
    };
    // The texts looked for, in the forms the lists print them: alone, and
    // surname and first name together.
    struct Looked {
        QString text;
        int candidate;  // 0, 1: a form of that candidate's surname; -1: another text
    };
    QList<Looked> looked{{kAllFirstNames, -1}, {kProfileSubject, -1}, {kElective, -1},
                         {kBirthPlace, -1},    {kTeacher, -1},        {kLongFirstName, -1},
                         {kOneWordFirstName, -1}};
    const QString surnames[] = {kLongSurname, kOneWordSurname};
    const QString firstNames[] = {kLongFirstName, kOneWordFirstName};
    // Blocks are compared from their first character, so each way a name can start a cell needs
    // its own entry. For k = 1 these are the surname alone, "Oberhoch…, Barthol…" with the first
    // name, and the same behind "Name: ".
    for (int k = 0; k < 2; ++k)
        for (const QString &form : {surnames[k], surnames[k] + QStringLiteral(", ") + firstNames[k],
                                    QStringLiteral("Name: ") + surnames[k] + QStringLiteral(", ") + firstNames[k]})
            looked.append({form, k});
    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(shots);
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        mChoices.classAnswer = c.klasse ? std::optional<QString>(QString::fromUtf8(c.klasse)) : std::nullopt;
        mChoices.subjectAnswer = c.subject;
        // The size check after the run expects exactly one preview, so those of the case before
        // must go.
        mOutput.previews.clear();
        mLastPdf.clear();
        const RunResult r = c.run();
        ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
        ASSERT_EQ(mOutput.previews.size(), 1);
        const report::DisplayList &pages = mOutput.previews.first().first;
        int shown[2] = {0, 0};
        for (const report::Page &page : pages.pages) {
            // Nothing runs past its cell.
            for (const report::Item &i : page.items)
                if (i.kind == report::Item::Kind::Text) {
                    // A text may be up to 0.05 wider than its cell: in a cell of 40, a width of
                    // 40.04 passes and 40.1 fails.
                    EXPECT_LE(mMeasurer.width(i.font, i.text), i.rect.width() + 0.05) << qPrintable(i.text);
                }
            for (const Block &block : blocksOf(page)) {
                // The mark is not part of the expected text. "Hildegard Bin…" has to become
                // "Hildegard Bin" to be recognised as the start of kTeacher; with the mark it
                // would match nothing and go unchecked.
                const QString first = block.first().endsWith(kMark) ? block.first().chopped(1) : block.first();
                // A short start says too little about which text is meant, and a line holding only
                // the mark is empty by now: every text starts with an empty string, so it would
                // count as a match.
                if (first.size() < 4)
                    continue;
                // The block is one of the texts looked for when it begins
                // like one; then it is printed as one of them.
                QStringList whys;
                // begins is set once any form starts like the block, printed once one of them fits
                // completely. The reasons of the forms that failed matter only if none fits.
                bool begins = false, printed = false;
                for (const Looked &l : looked) {
                    for (const QString &form : {l.text, l.text.toUpper()}) {
                        if (!form.startsWith(first))
                            continue;
                        begins = true;
                        QString why;
                        if (printedAs(block, form, &why)) {
                            printed = true;
                            // Only the names count here. The total is later compared with 1, so a
                            // block counted under two forms does no harm.
                            if (l.candidate >= 0)
                                ++shown[l.candidate];
                        } else {
                            whys << why;
                        }
                    }
                }
                if (begins) {
                    EXPECT_TRUE(printed) << qPrintable(whys.join(QLatin1Char('\n')));
                }
            }
        }
        // Every list that names candidates names both long ones.
        QFile t(r.templatePath);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly)) << qPrintable(r.templatePath);
        // The brace is left open on purpose of matching: a placeholder with something between the
        // field name and its closing brace is found too.
        if (t.readAll().contains("{ZUNAME_S")) {
            for (int k = 0; k < 2; ++k) {
                // A candidate that the run itself left out of its records is not demanded on the
                // page.
                const bool listed = std::any_of(r.records.begin(), r.records.end(), [&](const Record &rec) {
                    return textOf(rec, QStringLiteral("ZUNAME_S")) == surnames[k];
                });
                if (listed) {
                    EXPECT_GE(shown[k], 1) << qPrintable(surnames[k]);
                }
            }
        }
        if (!mLastPdf.isEmpty()) {
            // The images carry the case name, not the print file's, so cases that share a print
            // file do not overwrite each other's. They are made before the PDF is removed, since
            // they are drawn from it.
            pdftools::pageImages(mLastPdf, shots + QStringLiteral("/listfit-") + QString::fromLatin1(c.name), 60);
            QFile::remove(mLastPdf);
        }
    }
}

// The weights line of the school-internal averages keeps every subject
// with its weight when it wraps.
TEST_F(ListFitTest, TheWeightsLineNeverBreaksASubjectFromItsNumber)
{
    ASSERT_EQ(SCHULINTERN().outcome, RunResult::Outcome::Printed);
    ASSERT_EQ(mOutput.previews.size(), 1);
    const report::Page &page = mOutput.previews.first().first.pages.first();
    // Without this flag the test would pass on a page that has no weights line at all.
    bool found = false;
    for (const Block &block : blocksOf(page)) {
        if (!block.first().startsWith(QLatin1String("Gewichtung: ")))
            continue;
        found = true;
        // On a single line there is no break to judge, and the digit check below would prove
        // nothing.
        EXPECT_GE(block.size(), 2) << "the line is meant to wrap here";
        // The 19 subjects stand in the order of the section written in SetUp, each followed by its
        // weight; a change there has to be repeated here.
        const QString value = QStringLiteral(
            "Gewichtung: Religion 1, Ethik 1, Deutsch 2, Englisch 2, Mathematik 2, Geschichte 1, Geographie 1, GK 1, "
            "WBS 1, Physik 1, Chemie 1, Biologie 1, Musik 1, BK 1, Sport 1, Wahlpflichtfach 1, Profilfach 1, "
            "Projekt 1, Informatik 1");
        QString why;
        EXPECT_TRUE(printedAs(block, value, &why)) << qPrintable(why) << "\n" << qPrintable(block.join('\n'));
        // A break between "Deutsch" and "2" would start the next line with "2, Englisch 2", so a
        // digit in front gives the lost number away.
        for (const QString &line : block)
            EXPECT_FALSE(line.front().isDigit()) << qPrintable(line);
    }
    EXPECT_TRUE(found);
}
