// The statistics printouts rendered to PDF from the fixture data folder and
// read back with poppler: the counts, the class rows, the averages with the
// decimal comma and the names. The pages are kept as images for a look.
#include "platform/report/windows/reportrenderer.h"
#include "print/examstatistics.h"
#include "print/statisticsprintouts.h"

#include "../printfolder.h"
#include "pdftools.h"

#include <QDir>
#include <QRegularExpression>

using namespace print;

namespace {

// Runs the statistics printouts on a fixture data folder and checks each at up to three levels:
// the returned RunResult, the display list given to the preview, and the text of a PDF made from
// it. A test first shapes the data with put() and the weights with writeIni(), then calls the
// printout. The preview hook from SetUp() renders the pages and leaves the path in mLastPdf, which
// pdfText() reads. So pdfText() has to come after a printout that reached the preview, and it
// shows the latest one.
class StatisticsPdfTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        mOutput.realMeasurer = &mMeasurer;
        // A fatal assertion in this lambda leaves the lambda, not the test: a failed PDF is
        // recorded and the printout carries on.
        mOutput.onPreview = [this](const report::DisplayList &pages, const report::PreviewRequest &request) {
            QString error;
            // "Statist.PRN" becomes "Statist.pdf" in the test's folder. Printouts with the same
            // print file name overwrite each other's PDF.
            mLastPdf = mDir.filePath(QFileInfo(request.printFile).completeBaseName() + QStringLiteral(".pdf"));
            ASSERT_TRUE(report::writePdf(pages, mLastPdf, request.caption, false, &error)) << qPrintable(error);
        };
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    // The PDF's text with every run of blanks made one blank.
    QString pdfText(const QString &shotName)
    {
        // An unreadable PDF gives an empty text, so checks for expected words then fail. Tests ask
        // havePoppler() first to get a clearer message.
        const auto text = pdftools::text(mLastPdf);
        if (!text)
            return {};
        pdftools::pageImages(mLastPdf, QStringLiteral(SCREENSHOT_DIR "/print-") + shotName, 60);
        return simplified(*text);
    }
    // Blanks and tabs are collapsed but line breaks stay, so a phrase looked for must stand on one
    // line of the page. Expected rows go through the same function, because their column padding
    // would not match otherwise.
    static QString simplified(QString s)
    {
        return s.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }
    // Writes fields straight into record recno through a server of its own, closed again before
    // the printout under test opens the file. A failed assertion ends this helper, not the calling
    // test.
    void put(quint32 recno, const QList<std::pair<const char *, QVariant>> &fields)
    {
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(recno));
        for (const auto &[name, value] : fields)
            ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(name), value).isValid()) << name;
        ASSERT_TRUE(server.CLOSE());
    }
    // Replaces the whole INI file, so weights from an earlier call are gone. The text is appended
    // behind [Setup] and must therefore open its own section. The school name is written with the
    // single byte \xfc, which the printout has to turn into "ü".
    void writeIni(const QByteArray &text)
    {
        QFile ini(mDir.filePath(QStringLiteral("QVPW_HS.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Setup]\r\nSchulname1=Werkrealschule am Z\xfcrichsee-Ufer\r\n") + text);
    }
    bool havePoppler() const { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

    // The output keeps the address of this measurer, so it is a member and not a local of SetUp().
    report::QtTextMeasurer mMeasurer;
    QString mLastPdf;
};

} // namespace

TEST_F(StatisticsPdfTest, ExamStatisticsShowCountsRowsAndNames)
{
    ASSERT_TRUE(havePoppler()) << "pdftotext comes with tools/setup (poppler-utils)";
    // Record 1, Zander, is the one candidate marked as passed. The passed count of 1, the best
    // candidate and the 2,4 average below all come from him.
    put(1, {{"BESTANDEN", true}});
    const RunResult r = STATISTIK();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Prüfungsstatistik drucken "));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Statist.PRN"));
    EXPECT_EQ(r.request.caption, QStringLiteral("Prüfungsstatistik"));
    EXPECT_EQ(r.request.form, 1);
    ASSERT_EQ(mOutput.previews.size(), 1);  // printed once, whatever record is current
    // Finds a report variable by its name. An unknown name gives an invalid QVariant, which reads
    // as 0 or as an empty text.
    auto var = [&r](const char *name) {
        for (const auto &[n, v] : r.variables)
            if (n == QLatin1String(name))
                return v;
        return QVariant();
    };
    EXPECT_EQ(var("Gesamtzahl").toInt(), 5);
    EXPECT_EQ(var("WRS").toInt(), 0);
    EXPECT_EQ(var("Bestanden").toInt(), 1);
    EXPECT_EQ(var("AnzahlKlassen").toInt(), 4);
    EXPECT_EQ(var("Schulname1").toString(), QStringLiteral("Werkrealschule am Zürichsee-Ufer"));
    EXPECT_TRUE(var("Zeile5").toString().startsWith(QStringLiteral("9a ")));
    EXPECT_EQ(var("Bester").toString(), passedCandidateLine(2.4, QStringLiteral("9a"), QStringLiteral("Paul"),
                                                            QStringLiteral("Zander")));

    const QString text = pdfText(QStringLiteral("Statist"));
    // Zander passed and Özdemir did not: one passed, his 2.4 counted in the second of the four
    // slots, and a last column of 1 for those who did not pass.
    const QString row9a =
        statisticsRowText(QStringLiteral("9a"), 14, 1, {0, 1, 0, 0}, 2.4, 1);
    const QString rowUeber = statisticsRowText(QStringLiteral("10 Übergangskl"), 14, 0, {0, 0, 0, 0}, 0, 1);
    // The totals add up in the same way: 5 examined less 1 passed leaves 4 in the last column.
    const QString totals = statisticsRowText(QStringLiteral("Gesamt"), 14, 1, {0, 1, 0, 0}, 2.4, 4);
    for (const QString &p : {QStringLiteral("Prüfungsstatistik"), QStringLiteral("Werkrealschule am Zürichsee-Ufer"),
                             QStringLiteral("Geprüfte Schülerinnen und Schüler: 5"), QStringLiteral("davon bestanden: 1"),
                             simplified(row9a), simplified(rowUeber), simplified(totals), QStringLiteral("9'b"),
                             QStringLiteral("2,4 9a Paul Zander"), QStringLiteral("Aylin Özdemir 9a"),
                             QStringLiteral("Can Ozan 9"), QStringLiteral("Jörg Müßiggänger-Überschwang-Groß 9'b")})
        EXPECT_TRUE(text.contains(p)) << "missing: " << qPrintable(p) << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Abel")));  // status 4
}

TEST_F(StatisticsPdfTest, ExamStatisticsOfAnEmptyCandidatesFileIsOnePageOfZeros)
{
    // Overwrites the fixture's candidates with a file of no records. The printout still counts as
    // printed and does not report missing candidates.
    printtest::writeCandidates(mDir.path(), {});
    const RunResult r = STATISTIK();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    ASSERT_EQ(mOutput.previews.size(), 1);
    EXPECT_EQ(mOutput.previews[0].first.pages.size(), 1);
    ASSERT_TRUE(havePoppler()) << "pdftotext comes with tools/setup (poppler-utils)";
    const QString text = pdfText(QStringLiteral("Statist-leer"));
    EXPECT_TRUE(text.contains(QStringLiteral("Geprüfte Schülerinnen und Schüler: 0"))) << qPrintable(text);
    // Zero counts print as "-" and an average without values as "---", while the last column keeps
    // its 0.
    EXPECT_TRUE(text.contains(QStringLiteral("Gesamt | - | - | - | - | - | --- | 0"))) << qPrintable(text);
}

TEST_F(StatisticsPdfTest, StateReportTableAndItsPrintout)
{
    // KL_NR is what brings a candidate into the table. Records 1 and 2 have level 9 and record 3
    // has level 10. Each level gives four rows, hence the 8 records below.
    put(1, {{"KL_NR", 9.0}, {"DEUJ", 2.0}, {"HDEUTSCH", "2"}, {"PROD", 1.5}});
    put(2, {{"KL_NR", 9.0}, {"DEUJ", 3.0}, {"HDEUTSCH", "3"}});
    put(3, {{"KL_NR", 10.0}, {"ENGD", 2.0}, {"PENGM2", true}, {"ENGM", 2.5}});
    put(5, {{"KL_NR", 9.0}});  // withdrawn
    const RunResult r = ASD_MELDUNG();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("ASD_BW Prüfungsmeldung drucken "));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Statist.PRN"));
    EXPECT_EQ(r.request.caption, QStringLiteral("ASD-BW Meldung"));
    EXPECT_EQ(r.request.form, 2);
    ASSERT_EQ(r.records.size(), 8u);
    // The German marks 2 and 3 of the two level 9 candidates: (2 + 3) / 2 = 2.5, written with the
    // comma.
    EXPECT_EQ(r.records[0].value(QStringLiteral("S2")).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(r.records[0].value(QStringLiteral("S9")).toString(), QStringLiteral("1"));  // Özdemir; Zander passed, Abel withdrawn
    dbf::DBSERVER table(mDir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    EXPECT_EQ(table.RECCOUNT(), 8u);
    table.CLOSE();
    ASSERT_TRUE(mOutput.previews[0].first.landscape);
    ASSERT_TRUE(havePoppler()) << "pdftotext comes with tools/setup (poppler-utils)";
    const QString text = pdfText(QStringLiteral("ASD_Meld"));
    for (const char *p : {"ASD-BW: Meldung Prüfungsleistungen", "Hauptschulabschluss", "Projektarbeit", "Englisch",
                          "Kommunikations", "Ø Endnote", "2,5", "1,5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(p))) << "missing: " << p << "\n" << qPrintable(text);
}

TEST_F(StatisticsPdfTest, StateReportWithoutRowsSaysSoAndEmptiesTheTable)
{
    const RunResult r = ASD_MELDUNG();  // no candidate has a level
    EXPECT_EQ(r.outcome, RunResult::Outcome::NoCandidates);
    EXPECT_TRUE(mOutput.previews.isEmpty());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Es sind noch keine Daten vorhanden."));
    // The table file is there even without rows, with its 12 fields, so rows of an earlier report
    // cannot remain in it.
    dbf::DBSERVER table(mDir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    EXPECT_EQ(table.RECCOUNT(), 0u);
    EXPECT_EQ(table.FCOUNT(), 12);
}

TEST_F(StatisticsPdfTest, WeightedAveragesListAndWarning)
{
    // No weights: the warning, nothing written, nothing shown.
    const QByteArray before = candidatesHash();
    // A weight of 0 and a negative one both count as no weight, so this INI has none in effect.
    writeIni("[Notengewichtung]\r\nDeutsch=0\r\nMathematik=-2\r\n");
    RunResult r = SCHULINTERN();
    EXPECT_TRUE(mOutput.previews.isEmpty());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Bitte beachten"));
    EXPECT_EQ(candidatesHash(), before);

    mUi.messages.clear();
    // With the weights 2, 2 and 1 set below, Zander gets (2*2 + 3*2 + 1*1) / 5 = 2.2. Özdemir's
    // "---" is no mark and drops out together with its weight, which leaves 1*2 / 2 = 1.0.
    put(1, {{"HDEUTSCH", "2"}, {"HMATHE", "3"}, {"HENGLISCH", "1"}});
    put(2, {{"HDEUTSCH", "1"}, {"HMATHE", "---"}});
    put(4, {{"HDEUTSCH", "1"}, {"HMATHE", "1"}, {"WRS", true}});
    // The subject names differ in case on purpose: they must be matched whatever their case, and
    // the printed line shows them in the usual spelling.
    writeIni("[Notengewichtung]\r\ndeutsch=2\r\nMATHEMATIK=2\r\nEnglisch=1\r\n");
    r = SCHULINTERN();
    ASSERT_EQ(r.outcome, RunResult::Outcome::Printed);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Teilnehmerliste drucken "));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Teilnehm.PRN"));
    EXPECT_EQ(r.request.caption, QStringLiteral("Teilnehmerliste"));
    QStringList order;
    // A record without an average keeps the blank after the name, which makes the missing value
    // visible in the comparison.
    for (const Record &rec : r.records)
        order << textOf(rec, QStringLiteral("ZUNAME_S")) + QLatin1Char(' ') + textOf(rec, QStringLiteral("GEWICHTET"));
    // Without a value last; the WRS candidate not listed; withdrawn Abel listed.
    EXPECT_EQ(order, (QStringList{"Özdemir 1,00", "Zander 2,20", "Ozan ", "Abel ", "{$Schulname1} "}));
    EXPECT_DOUBLE_EQ(stored(1, QStringLiteral("SCHNITT_2")).toDouble(), 2.2);
    // The WRS candidate is left out of the list, yet the average is still calculated and stored.
    EXPECT_DOUBLE_EQ(stored(4, QStringLiteral("SCHNITT_2")).toDouble(), 1.0);

    // A second run changes no byte.
    const QByteArray afterFirst = candidatesHash();
    SCHULINTERN();
    EXPECT_EQ(candidatesHash(), afterFirst);
    // Weights back at 0 leave the stored averages.
    writeIni("");
    SCHULINTERN();
    EXPECT_EQ(candidatesHash(), afterFirst);

    ASSERT_TRUE(havePoppler()) << "pdftotext comes with tools/setup (poppler-utils)";
    // This is the PDF of the second run. The run without weights showed no preview and so left the
    // file alone.
    const QString text = pdfText(QStringLiteral("Schulintern"));
    for (const char *p : {"Schulinterne Gewichtung: Durchschnitte", "Prüfungsjahr 2026", "1 Özdemir Aylin 9a 1,00",
                          "2 Zander Paul 9a 2,20", "Gewichtung: Deutsch 2, Englisch 1, Mathematik 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(p))) << "missing: " << p << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Müßiggänger")));
}

TEST_F(StatisticsPdfTest, CandidatesFileHeldByAnotherWorkstationPrintsAndWritesNothing)
{
    // The weight and the level give SCHULINTERN() and ASD_MELDUNG() something to print, so that
    // ReadFailed can be put down to the held file and not to missing data.
    writeIni("[Notengewichtung]\r\nDeutsch=1\r\n");
    put(1, {{"KL_NR", 9.0}});
    const QByteArray before = candidatesHash();
    {
        dbf::DBSERVER other(candidatesFile(), false);  // exclusive, as a pack elsewhere holds it
        ASSERT_TRUE(other.USED());
        EXPECT_EQ(STATISTIK().outcome, RunResult::Outcome::ReadFailed);
        EXPECT_EQ(ASD_MELDUNG().outcome, RunResult::Outcome::ReadFailed);
        EXPECT_EQ(SCHULINTERN().outcome, RunResult::Outcome::ReadFailed);
        EXPECT_TRUE(mOutput.previews.isEmpty());
        other.CLOSE();
    }
    EXPECT_EQ(candidatesHash(), before);
    // The state table is not even created when the candidates cannot be read.
    EXPECT_FALSE(QFile::exists(mDir.filePath(QStringLiteral("ASDBW_Meld.dbf"))));
}

TEST_F(StatisticsPdfTest, AReaderOfTheOldStateTableKeepsItWholeWhileANewOneReplacesIt)
{
    put(1, {{"KL_NR", 9.0}});
    ASSERT_EQ(ASD_MELDUNG().outcome, RunResult::Outcome::Printed);
    // Stays open across the second report. That report must put a new file in place of the old
    // one, since writing into the old file could show this reader rows of level 10.
    dbf::DBSERVER reader(mDir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    ASSERT_TRUE(reader.USED());
    ASSERT_EQ(reader.RECCOUNT(), 4u);
    put(2, {{"KL_NR", 10.0}});
    ASSERT_EQ(ASD_MELDUNG().outcome, RunResult::Outcome::Printed);
    // The open reader still reads the four rows it opened, whole.
    int rows = 0;
    for (bool ok = reader.GOTOP(); ok && !reader.ISEOF(); ok = reader.SKIP(1)) {
        EXPECT_EQ(reader.FIELDGET(QStringLiteral("STUFE")).toInt(), 9);
        ++rows;
    }
    EXPECT_EQ(rows, 4);
    reader.CLOSE();
    dbf::DBSERVER fresh(mDir.filePath(QStringLiteral("ASDBW_Meld.dbf")), true, true);
    EXPECT_EQ(fresh.RECCOUNT(), 8u);
    // No temporary file with the table's name may be left beside it.
    EXPECT_EQ(QDir(mDir.path()).entryList({QStringLiteral("ASDBW_Meld*")}, QDir::Files),
              QStringList{QStringLiteral("ASDBW_Meld.dbf")});
}
