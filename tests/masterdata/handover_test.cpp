/*
 * Checks how candidates and teachers are handed to other programs: as an export table that becomes
 * a workbook, and as semicolon-separated merge data for a text document. The export follows a list
 * of columns and the current order of the server, while the merge data follows a set of record
 * numbers. The tests read the results back from the written files, the workbook through Python,
 * and also cover the declined and the empty export. MERKER marks left in the tables must not
 * influence the selection.
 */
#include "masterdata/handover.h"

#include "candidatetables.h"
#include "domain/mergedata.h"
#include "domain/spreadsheetexport.h"
#include "recordinguserinterface.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString runPython(const QString &script, const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    process.waitForFinished(60000);
    // Error output is appended to the normal output, so a script that fails shows its message in
    // the comparison of the caller.
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

class SpreadsheetExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blanks around Jäger and Weiß are there to be removed by the export.
        ASSERT_TRUE(mFolder.candidatesWith({{"9a", "  Jäger ", "Weiß  "}, {"9b", "Öztürk", "Ida", "w"}}));
        dbf::DBSERVER fill(mFolder.candidates());
        fill.GOTO(1);
        // Only record 1 gets a number; the other candidate's PRNR stays empty and is exported as
        // 0.
        fill.FIELDPUT(QStringLiteral("PRNR"), 12);
        fill.CLOSE();
        mServer = std::make_unique<dbf::DBSERVER>(mFolder.candidates());
        ASSERT_TRUE(mServer->SETORDER(QStringLiteral("ALPHA")));
        mPath = mFolder.path(QStringLiteral("dbEXP.dbf"));
        SETGLOBAL(QStringLiteral("CINIPFAD"), mFolder.folder());
    }

    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    QString mPath;
    // The sequence of this list is also the field order of the export table and the column order
    // of the workbook.
    const QStringList mColumns{QStringLiteral("PRNR"), QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"),
                               QStringLiteral("VORNAME_S")};
};

TEST_F(SpreadsheetExport, TableFollowsTheOpenColumnsAndReachesTheWorkbook)
{
    // Starts on the second record, so that standing on record 1 afterwards proves the move.
    ASSERT_TRUE(mServer->GOTO(2));
    EXPECT_EQ(masterdata::writeExportTable(*mServer, mColumns, mPath), std::optional<int>(2));
    EXPECT_EQ(mServer->RECNO(), 1u);  // the list stands on its first record
    // Every export replaces the table of the one before.
    EXPECT_EQ(masterdata::writeExportTable(*mServer, mColumns, mPath), std::optional<int>(2));
    dbf::DBSERVER table(mPath, true, true);
    ASSERT_TRUE(table.USED());
    const dbf::Structure structure = table.DBSTRUCT();
    ASSERT_EQ(structure.size(), 4);
    EXPECT_EQ(structure[0], (dbf::FieldSpec{QStringLiteral("PRNR"), 'N', 3, 0}));
    EXPECT_EQ(structure[1], (dbf::FieldSpec{QStringLiteral("KLASSE"), 'C', 14, 0}));
    EXPECT_EQ(structure[2], (dbf::FieldSpec{QStringLiteral("ZUNAME_S"), 'C', 30, 0}));
    EXPECT_EQ(structure[3], (dbf::FieldSpec{QStringLiteral("VORNAME_S"), 'C', 30, 0}));
    // The leading blanks of "  Jäger " are gone and the value begins the field; the blanks behind
    // it are just the padding to the field width of 30.
    EXPECT_EQ(table.FIELDGET(QStringLiteral("ZUNAME_S")).toString(), QStringLiteral("Jäger").leftJustified(30));
    EXPECT_EQ(table.FIELDGET(QStringLiteral("PRNR")).toInt(), 12);

    const QString workbook = mFolder.path(QStringLiteral("QV-Export.xlsx"));
    QString error;
    ASSERT_TRUE(domain::writeExportWorkbook(table, workbook, &error)) << qPrintable(error);
    const QString out = runPython(
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "for row in ws.iter_rows(values_only=True):\n"
                       "    print('|'.join('' if v is None else str(v) for v in row))\n"),
        {workbook});
    // The heading row comes from the field names, and the padding of the table fields does not
    // reach the cells.
    EXPECT_EQ(out, QStringLiteral("PRNR|KLASSE|ZUNAME_S|VORNAME_S\n12|9a|Jäger|Weiß\n0|9b|Öztürk|Ida\n"));
}

TEST_F(SpreadsheetExport, EmptyTableWarnsAndLeavesNoFile)
{
    // The predicate accepts every record, so the export finds no candidate left.
    EXPECT_TRUE(mServer->DELETE(dbf::RecordPredicate([](const dbf::DBSERVER &) { return true; })));
    // Yes gets past the question, so the second message is the warning about missing data.
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_FALSE(masterdata::exportToSpreadsheet(*mServer, mColumns));
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[0].text, masterdata::exportQuestion());
    EXPECT_EQ(mUi.messages[1].kind, QStringLiteral("warning"));
    EXPECT_EQ(mUi.messages[1].text, QStringLiteral("Es sind keine zu exportierenden Daten vorhanden."));
    EXPECT_FALSE(QFile::exists(mPath));
}

TEST_F(SpreadsheetExport, NoWritesNothing)
{
    // With no answer queued the question counts as declined; it is the only message, and no table
    // is written.
    EXPECT_FALSE(masterdata::exportToSpreadsheet(*mServer, mColumns));
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_FALSE(QFile::exists(mPath));
}

TEST(TeacherMergeData, HoldsExactlyTheSelectedTeachers)
{
    mdtest::DataFolder folder;
    ASSERT_TRUE(folder.create(data::lehrerSchema()));
    {
        dbf::DBSERVER fill(folder.path(QStringLiteral("Lehrer.dbf")));
        for (const char *name : {"Adler", "Brandt", "Celik", "Dorn"}) {
            EXPECT_TRUE(fill.APPEND());
            fill.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(name));
            // All four teachers are marked, so choosing by mark would bring in Adler, who is not
            // among the requested records.
            fill.FIELDPUT(QStringLiteral("MERKER"), QStringLiteral("X"));  // stale marks play no part
        }
        fill.GOTO(4);
        // Without a predicate, DELETE affects only the current record, here Dorn.
        EXPECT_TRUE(fill.DELETE());
        fill.CLOSE();
    }
    const QString control = folder.path(QStringLiteral("QVText.doc"));
    // Record 4 is requested but deleted, so it is left out; the remaining two appear in record
    // order, not in the order requested.
    ASSERT_TRUE(masterdata::writeTeacherMergeData(folder.path(QStringLiteral("Lehrer.dbf")), {2, 4, 3}, control));
    QFile file(control);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two teachers, end
    EXPECT_TRUE(lines[0].startsWith("LEHRER_ID;BARCODE;ZUNAME;VORNAME"));
    EXPECT_TRUE(lines[1].contains("\"Brandt\""));
    EXPECT_TRUE(lines[2].contains("\"Celik\""));
    // The file ends with a line break, so splitting at it yields an empty last piece.
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(CandidateMergeData, HoldsExactlyTheSelectedCandidates)
{
    mdtest::DataFolder folder;
    RecordingUserInterface ui;
    QTemporaryDir user;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "Adler", "a"}, {"9a", "Brandt", "b"}, {"9a", "Celik", "c"}}));
    {
        dbf::DBSERVER fill(folder.candidates());
        fill.GOTO(2);
        // Brandt is marked but not requested, the opposite of Adler and Celik.
        fill.FIELDPUT(QStringLiteral("MERKER"), QStringLiteral("X"));  // stale mark plays no part
        fill.CLOSE();
    }
    const QString control = user.filePath(QStringLiteral("QVText.doc"));
    ASSERT_TRUE(masterdata::writeCandidateMergeData({3, 1}, control, folder.folder(), user.path() + QLatin1Char('/')));
    QFile file(control);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Three line ends: one for the header and one for each of the two candidates.
    EXPECT_EQ(text.count("\r\n"), 3);
    EXPECT_TRUE(text.contains("\"Adler\""));
    EXPECT_TRUE(text.contains("\"Celik\""));
    EXPECT_FALSE(text.contains("\"Brandt\""));
}

TEST(CandidateMergeSelection, ExactlyTheChosenRecords)
{
    mdtest::DataFolder folder;
    ASSERT_TRUE(folder.candidatesWith({{"9a", "A", "a"}, {"9a", "B", "b"}, {"9a", "C", "c"}}));
    dbf::DBSERVER server(folder.candidates());
    // Set before GOTOP, because a filter takes effect when the server moves, not on the record it
    // already stands on.
    server.SETFILTER(masterdata::selectedRecords({3, 1}));
    QStringList seen;
    for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1))
        seen.append(server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed());
    // The numbers were given as 3, 1, but they only decide who belongs; the walk through the table
    // sets the sequence.
    EXPECT_EQ(seen, QStringList({"A", "C"}));
}

} // namespace
