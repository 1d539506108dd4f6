/*
 * Runs the export of a dBASE table to an xlsx workbook and checks the result with a separate
 * Python reader, so the writer is not judged by its own code. The fixture builds a small table
 * dbExp.dbf in the machine folder; SHOWEXCELALLGEMEIN turns it into QV-Export.xlsx and hands the
 * path to the installed opener. A RecordingOpener therefore has to exist before the export runs.
 * The test of wide tables goes around the opener and calls writeExportWorkbook on a server
 * directly.
 */
#include "domain/documentopener.h"
#include "domain/spreadsheetexport.h"

#include "sharedfixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace domain;
using sharedtest::SharedFolderTest;

namespace {

// Takes the place of the program that shows documents: it records the path and answers with
// succeed, so a test can play a failed start. Destruction installs nullptr and not an earlier
// opener, so two of them must not be nested.
class RecordingOpener : public DocumentOpener {
public:
    RecordingOpener() { install(this); }
    ~RecordingOpener() override { install(nullptr); }
    bool open(const QString &path) override
    {
        opened.append(path);
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// Runs the script read_xlsx.py on the workbook and parses the JSON it prints. QVPRUEF_PYTHON, when
// set, replaces the default interpreter. On failure the test is marked as failed and the caller
// goes on with an empty object.
QJsonObject readBack(const QString &path)
{
    const QString python = qEnvironmentVariableIsSet("QVPRUEF_PYTHON") ? qEnvironmentVariable("QVPRUEF_PYTHON")
                                                                        : QStringLiteral("/usr/bin/python3");
    QProcess process;
    process.start(python, {QStringLiteral(QV_SHARED_FIXTURES "/read_xlsx.py"), path});
    // An interpreter that never started ends here as well, because waitForFinished then returns
    // false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

class SpreadsheetExport : public SharedFolderTest {
protected:
    QString table() const { return machineFolder() + QStringLiteral("dbExp.dbf"); }
    QString workbook() const { return machineFolder() + QStringLiteral("QV_TEMP/QV-Export.xlsx"); }
    void SetUp() override
    {
        SharedFolderTest::SetUp();
        // One field for each type to convert: text, number, logical, date and memo. LEER is filled
        // by no record and shows how a blank text comes out.
        createAt(table(), {{QStringLiteral("BARCODE"), 'C', 7, 0},
                           {QStringLiteral("ZUNAME_S"), 'C', 30, 0},
                           {QStringLiteral("SCHNITT"), 'N', 3, 1},
                           {QStringLiteral("BESTANDEN"), 'L', 1, 0},
                           {QStringLiteral("GEB_DATUM"), 'D', 8, 0},
                           {QStringLiteral("BEMERKUNG"), 'M', 10, 0},
                           {QStringLiteral("LEER"), 'C', 5, 0}});
        append(table(), {{"BARCODE", "0000042"}, {"ZUNAME_S", "  Ärger-Maier  "}, {"SCHNITT", 2.5},
                         {"BESTANDEN", true}, {"GEB_DATUM", QDate(2010, 12, 17)}, {"BEMERKUNG", "Text mit\r\nZeile"}});
        append(table(), {{"BARCODE", "0000043"}, {"ZUNAME_S", "Gelöscht"}});
        append(table(), {{"BARCODE", "0012345"}, {"ZUNAME_S", "Bauer"}, {"SCHNITT", 1.0}, {"BESTANDEN", false}});
        // Marks record 2 as deleted, so only records 1 and 3 are left for the export. The steps
        // are chained so that a failing one ends the setup.
        dbf::DBSERVER server(table(), true, false);
        ASSERT_TRUE(server.GOTO(2) && server.DELETE() && server.CLOSE());
    }
};

TEST_F(SpreadsheetExport, WorkbookReadBackByAnotherReader)
{
    RecordingOpener opener;
    ASSERT_TRUE(SHOWEXCELALLGEMEIN());
    ASSERT_EQ(opener.opened, QStringList{workbook()});
    EXPECT_TRUE(mUi.messages.isEmpty());

    const QJsonObject book = readBack(workbook());
    EXPECT_EQ(book.value("sheets").toArray(), QJsonArray{"QV-Export"});
    EXPECT_EQ(book.value("title").toString(), "Export aus VENDRANO");
    // Seven fields give the columns A to G; the header and the two records not deleted give the
    // rows 1 to 3.
    EXPECT_EQ(book.value("dimensions").toString(), "A1:G3");
    const QJsonArray rows = book.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toArray(),
              (QJsonArray{"BARCODE", "ZUNAME_S", "SCHNITT", "BESTANDEN", "GEB_DATUM", "BEMERKUNG", "LEER"}));
    const QJsonArray first = rows.at(1).toArray();
    EXPECT_EQ(first.at(0).toString(), "0000042");  // leading zeros kept as text
    EXPECT_EQ(first.at(1).toString(), QStringLiteral("Ärger-Maier"));
    EXPECT_EQ(first.at(2).toDouble(), 2.5);
    EXPECT_EQ(first.at(3).toBool(), true);
    EXPECT_EQ(first.at(4).toString(), "17.12.2010");
    EXPECT_EQ(first.at(5).toString(), "Text mit\nZeile");
    EXPECT_TRUE(first.at(6).isNull());  // blanks only: an empty text
    const QJsonArray types = book.value("types").toArray().at(1).toArray();
    // Numbers and logicals must arrive as typed cells. Bar code and date stay text, which
    // preserves the zeros and the day.month.year form.
    EXPECT_EQ(types.at(0).toString(), "str");
    EXPECT_EQ(types.at(2).toString(), "float");
    EXPECT_EQ(types.at(3).toString(), "bool");
    EXPECT_EQ(types.at(4).toString(), "str");
    const QJsonArray second = rows.at(2).toArray();
    EXPECT_EQ(second.at(0).toString(), "0012345");
    EXPECT_EQ(second.at(1).toString(), "Bauer");
    EXPECT_EQ(second.at(3).toBool(), false);
    // This record has no date. An empty date comes out as its blank picture of ten characters, not
    // as an empty cell.
    EXPECT_EQ(second.at(4).toString(), "  .  .    ");

    // Each column as wide as its longest entry and one more (the file adds
    // the cell padding to the width in characters).
    const QJsonArray widths = book.value("widths").toArray();
    ASSERT_EQ(widths.size(), 7);
    const int expected[] = {8, 12, 8, 10, 11, 10, 5};  // BARCODE, Ärger-Maier, SCHNITT, BESTANDEN, GEB_DATUM, BEMERKUNG, LEER
    // The cast cuts off the fraction that the padding adds. GEB_DATUM has 9 letters but its dates
    // have 10 characters, so 11; the memo text of 14 characters does not widen its column, which
    // stays at 9 + 1 = 10.
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(int(widths.at(c).toDouble()), expected[c]) << c;
}

TEST_F(SpreadsheetExport, ProgramThatCannotStartIsReported)
{
    RecordingOpener opener;
    // Only the start fails. The workbook is written before it, so the file must remain although
    // the call returns false.
    opener.succeed = false;
    EXPECT_FALSE(SHOWEXCELALLGEMEIN());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.at(0).title, "Fehler");
    // Where the workbook lies, so the user can open it by other means.
    EXPECT_EQ(mUi.messages.at(0).text, "Tabellenkalkulation konnte nicht gestartet werden!\r\n\r\n"
                                       "Die Datei wurde gespeichert unter:\r\n" + workbook());
    EXPECT_TRUE(QFileInfo(workbook()).isFile());
}

TEST_F(SpreadsheetExport, MissingTableIsReportedAndNothingOpens)
{
    RecordingOpener opener;
    // The export now meets a missing source and must stop before it writes a workbook or calls the
    // opener.
    ASSERT_TRUE(QFile::remove(table()));
    EXPECT_FALSE(SHOWEXCELALLGEMEIN());
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.at(0).kind, "error");
    EXPECT_FALSE(QFile::exists(workbook()));
}

TEST_F(SpreadsheetExport, EarlierWorkbookIsReplacedWhole)
{
    RecordingOpener opener;
    ASSERT_TRUE(SHOWEXCELALLGEMEIN());
    ASSERT_TRUE(SHOWEXCELALLGEMEIN());
    // Hidden files are listed too, so a temporary file left behind by either run would show up
    // beside the workbook.
    EXPECT_EQ(QDir(machineFolder() + QStringLiteral("QV_TEMP")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"QV-Export.xlsx"});
}

TEST_F(SpreadsheetExport, RangeFollowsFieldAndRecordCount)
{
    // Column names grow a second letter after the 26th field: 26 ends at Z, 27 at AA and 52 at AZ.
    // Ten records and the header make 11 the last row.
    const struct {
        int fields;
        const char *dimensions;
    } cases[] = {{26, "A1:Z11"}, {27, "A1:AA11"}, {52, "A1:AZ11"}};
    for (const auto &c : cases) {
        const QString path = machineFolder() + QStringLiteral("wide%1.dbf").arg(c.fields);
        dbf::Structure rows;
        for (int i = 1; i <= c.fields; ++i)
            rows.append({QStringLiteral("F%1").arg(i), 'N', 3, 1});
        createAt(path, rows);
        for (int r = 0; r < 10; ++r)
            append(path, {{"F1", r}});
        dbf::DBSERVER server(path, true, true);
        const QString workbookPath = machineFolder() + QStringLiteral("wide%1.xlsx").arg(c.fields);
        QString error;
        ASSERT_TRUE(writeExportWorkbook(server, workbookPath, &error)) << qPrintable(error);
        EXPECT_EQ(readBack(workbookPath).value("dimensions").toString(), QString::fromLatin1(c.dimensions));
    }
}

TEST(DesignerQuestion, YesGivesOne)
{
    // AUSGABEDESIGNERJANEIN takes no user interface as an argument, so the recording one has to
    // exist before the call.
    RecordingUserInterface ui;
    EXPECT_EQ(AUSGABEDESIGNERJANEIN(), 1);  // Yes is preselected
    ui.answers = {UserInterface::Answer::No};
    EXPECT_EQ(AUSGABEDESIGNERJANEIN(), 0);
    EXPECT_EQ(ui.messages.at(0).text, "Designer?");
}

} // namespace
