/*
 * Runs the import of school data from Excel workbooks into the candidates file, as a whole and
 * step by step. A test writes a workbook, sets it as the chosen file and calls ASV_START; the
 * candidates are then read back with their codes, class numbers and barcodes. AsvSteps calls the
 * stages itself, in the order they need: HOLEDBF, readWorkbook, FELDZUORDNUNGEINLESEN,
 * POS2EINTRAGEN and DATEN_EINLESEN2, which hand their results on through tables in the machine
 * folder. Further tests check the shipped templates, the date conversion and the replacement of
 * letters outside code page 1252.
 */
#include "transfer/asvimport.h"

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/cp1252.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"
#include "transfer/liveappend.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// Ends with a slash because the tests append "000/" and a file name directly. The templates are
// thus the shipped ones of the source tree, not copies made for the tests.
const QString kProgramFolder = QStringLiteral(QV_SOURCE_DIR "/resources/");

using FileDisplays = testfixtures::RecordingTransferDisplays;

using Rows = QList<QStringList>;

// Writes rows into the first sheet of an .xlsx; a text that parses as a
// whole number is written as a number, as the export does.
void writeWorkbook(const QString &path, const Rows &rows)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &v = rows[r][c];
            // An empty text leaves its cell out of the sheet altogether, so the import also meets
            // rows with gaps.
            if (v.isEmpty())
                continue;
            bool isNumber = false;
            const double n = v.toDouble(&isNumber);
            // "40000" becomes a numeric cell, "24.12.2009" does not parse as a number and stays
            // text. A text that begins with 0 stays text too, so its leading zeros are kept.
            if (isNumber && !v.startsWith(u'0'))
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), n, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
    }
    // Closing is what writes the file; errors in the workbook's contents or its path show up here,
    // not in the calls above.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// goodRows() fills its columns in exactly this order. The spelling counts as well, since the
// import compares headings with regard to case.
const QStringList kHeadings = {QStringLiteral("Klasse"),        QStringLiteral("Familienname"),
                               QStringLiteral("Rufname"),       QStringLiteral("Geburtsdatum"),
                               QStringLiteral("Geschlecht"),    QStringLiteral("Religionsunterricht"),
                               QStringLiteral("1. Fremdsprache"), QStringLiteral("Bemerkungen")};

// Gives an empty array if the file cannot be opened, otherwise the SHA-256 of its whole contents.
QByteArray checksum(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// readCandidates() fills this as an aggregate, by position: the eight texts first, then the four
// numbers and the flag. Moving a member here means moving its value there too.
struct Candidate {
    QString klasse, zuname, vorname, geschlecht, relunter, sprache1, barcode, geburtstag;
    int sex = 0, reluntId = 0, sprId = 0, idKlasse = 0;
    bool noqv = false;
};

QList<Candidate> readCandidates(const QString &path)
{
    QList<Candidate> rows;
    dbf::DBSERVER server(path, true, true);
    // Goes through the records in file order as long as the movement succeeds and the end is not
    // reached. The tests rely on that order: present candidates first, imported ones after them.
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        auto t = [&](const char *f) { return server.FIELDGET(QString::fromLatin1(f)).toString().trimmed(); };
        auto n = [&](const char *f) { return int(server.FIELDGET(QString::fromLatin1(f)).toLongLong()); };
        rows.append({t("KLASSE"), t("ZUNAME_S"), t("VORNAME_S"), t("GESCHLECHT"), t("RELUNTER"), t("SPRACHE1"),
                     t("BARCODE"), t("GEBURTSTAG"), n("SEX"), n("RELUNT_ID"), n("FR_SPR1_ID"), n("ID_KLASSE"),
                     server.FIELDGET(QStringLiteral("NOQV")).toBool()});
    }
    return rows;
}

// Each test starts with two candidates in class 9x, four classes and a barcode counter at 700.
// runImport() goes straight to ASV_START, the file choice is answered from mDisplays.file, and
// messages are collected in mUi. Tests can therefore compare the whole outcome with a known
// starting point.
class AsvImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mMachine.isValid() && mFiles.isValid());
        const QString candidates = dataFile("QVPW_HS.dbf");
        ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
        {
            dbf::DBSERVER server(candidates, false);
            // The second barcode lies above the counter, as one given out by hand.
            for (const char *name : {"Altmann", "Vorjahr"}) {
                EXPECT_TRUE(server.APPEND());
                server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
                server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromLatin1(name));
                // Altmann gets 500, below the counter of 700, and Vorjahr 900, above it. Numbers
                // drawn from the counter alone would begin at 701 and run into 900 later on.
                server.FIELDPUT(QStringLiteral("BARCODE"), QString::fromLatin1(name[0] == 'A' ? "0000500" : "0000900"));
            }
            // The orders are created once both records are in place, and the index file they make
            // is part of what the refusals compare.
            for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
                ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
            server.CLOSE();
        }
        const QString classes = dataFile("Klassen.dbf");
        ASSERT_TRUE(dbf::DBCREATE(classes, data::klassenSchema().structure()).ok());
        {
            dbf::DBSERVER server(classes, false);
            int id = 100;
            for (const char *name : {"9x", "9a", "9b", "10a"}) {
                EXPECT_TRUE(server.APPEND());
                server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromLatin1(name));
                // The number is raised before it is written, so 9x has 101, 9a 102, 9b 103 and 10a
                // 104. The expected idKlasse values refer to these.
                server.FIELDPUT(QStringLiteral("ID_KLASSE"), ++id);
            }
            server.CLOSE();
        }
        ASSERT_TRUE(dbf::DBCREATE(dataFile("Barcode.dbf"), data::barcodeSchema().structure()).ok());
        {
            dbf::DBSERVER server(dataFile("Barcode.dbf"), false);
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("BARNR"), 700);
            server.CLOSE();
        }
        // The path is kept in the global store with a closing slash, unlike the one in mFolders.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        mFolders = {mData.path(), mMachine.path(), kProgramFolder};
    }
    void TearDown() override { transfer::setLiveAppendFaultHook({}); }

    QString dataFile(const char *name) const { return mData.filePath(QString::fromLatin1(name)); }
    QString workbook(const Rows &rows)
    {
        // The number in the name keeps a second workbook of the same test from overwriting the
        // first.
        const QString path = mFiles.filePath(QStringLiteral("export%1.xlsx").arg(++mWorkbooks));
        writeWorkbook(path, rows);
        return path;
    }
    // Runs the import on the given workbook; the class question is answered by the dispatch.
    transfer::ImportOutcome runImport(const QString &file, bool deleteExisting = false)
    {
        // Takes the place of the user's file choice. An empty name means that nothing was chosen.
        mDisplays.file = file;
        transfer::ASVSHELLMETHODS asv(mFolders);
        return asv.ASV_START(QStringLiteral("HS"), deleteExisting);
    }
    QStringList messageTexts(const char *kind) const
    {
        QStringList texts;
        for (const auto &m : mUi.messages)
            if (m.kind == QLatin1String(kind))
                texts.append(m.text);
        return texts;
    }

    QTemporaryDir mData, mMachine, mFiles;
    transfer::AsvFolders mFolders;
    RecordingUserInterface mUi;
    FileDisplays mDisplays;
    int mWorkbooks = 0;
};

// Four rows, each with something of its own: letters outside code page 1252, a birthday as a day
// number, short codes such as Eth and E, a language spelled out, and missing values. The texts
// must not be tidied up, as several tests compare their converted forms.
Rows goodRows()
{
    return {kHeadings,
            {"9a", "Yılmaz", "Ayşe", "24.12.2009", "W", "ev", "E", "Sprachförderung"},
            {"9a", "Meier", "Tom", "40000", "M", "rk", "F", ""},
            {"9b", "Nowak", "Łukasz", "", "M", "Eth", "E", ""},
            {"10a", "Ohnecode", "Eva", "", "W", "isl", "Spanisch", ""}};
}

TEST_F(AsvImport, TakesEveryRowWithTheCodeTablesAndFreshBarcodes)
{
    const transfer::ImportOutcome outcome = runImport(workbook(goodRows()));
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported) << messageTexts("warning").join(u'|').toStdString()
                                                                     << messageTexts("error").join(u'|').toStdString();
    EXPECT_EQ(outcome.count, 4);
    const QList<Candidate> rows = readCandidates(dataFile("QVPW_HS.dbf"));
    // Two candidates were there and four came in, so the imported ones are rows 2 to 5.
    ASSERT_EQ(rows.size(), 6);
    // The candidates already there are untouched.
    EXPECT_EQ(rows[0].zuname, QStringLiteral("Altmann"));
    EXPECT_EQ(rows[0].barcode, QStringLiteral("0000500"));
    EXPECT_FALSE(rows[0].noqv);
    EXPECT_EQ(rows[1].zuname, QStringLiteral("Vorjahr"));

    // Traced for Meier: class 9a has number 102, M becomes m with sex 0, F becomes Französisch
    // with 1542, and day 40000 is 06.07.2009. Ohnecode shows the other path: isl and Spanisch are
    // kept as text while their numbers stay 0.
    const struct {
        const char *klasse, *zuname, *vorname, *geschlecht;
        int sex;
        const char *relunter;
        int reluntId;
        const char *sprache;
        int sprId, idKlasse;
        const char *born;
    } expected[] = {
        {"9a", "Yilmaz", "Ayse", "w", 1, "ev", 807, "Englisch", 1532, 102, "24.12.2009"},
        {"9a", "Meier", "Tom", "m", 0, "rk", 808, "Französisch", 1542, 102, "06.07.2009"},
        {"9b", "Nowak", "Lukasz", "m", 0, "Ethik", 9685, "Englisch", 1532, 103, ""},
        {"10a", "Ohnecode", "Eva", "w", 1, "isl", 0, "Spanisch", 0, 104, ""},
    };
    QSet<QString> barcodes;
    for (int i = 0; i < 4; ++i) {
        const Candidate &c = rows[i + 2];
        const auto &e = expected[i];
        SCOPED_TRACE(e.zuname);
        EXPECT_EQ(c.klasse, QString::fromUtf8(e.klasse));
        EXPECT_EQ(c.zuname, QString::fromUtf8(e.zuname));
        EXPECT_EQ(c.vorname, QString::fromUtf8(e.vorname));
        EXPECT_EQ(c.geschlecht, QString::fromUtf8(e.geschlecht));
        EXPECT_EQ(c.sex, e.sex);
        EXPECT_EQ(c.relunter, QString::fromUtf8(e.relunter));
        EXPECT_EQ(c.reluntId, e.reluntId);
        EXPECT_EQ(c.sprache1, QString::fromUtf8(e.sprache));
        EXPECT_EQ(c.sprId, e.sprId);
        EXPECT_EQ(c.idKlasse, e.idKlasse);
        EXPECT_EQ(c.geburtstag, QString::fromUtf8(e.born));
        EXPECT_TRUE(c.noqv);
        // Above every barcode in use and above the counter.
        EXPECT_EQ(c.barcode.size(), 7);
        // Altogether the highest number present is 900, although the counter stood at only 700; a
        // draw that looked at the counter alone could give 701.
        EXPECT_GT(c.barcode.toInt(), 900);
        barcodes.insert(c.barcode);
    }
    // Four different entries in the set mean that no barcode was given twice within this import.
    EXPECT_EQ(barcodes.size(), 4);
    // The closing box and the hand-over entries.
    EXPECT_TRUE(messageTexts("information").last().startsWith(QStringLiteral("Die Datenübernahme ist beendet.")));
    INIFILE ini(mMachine.filePath(QStringLiteral("Duzaz2EZ.ini")));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Exceldatei"), QStringLiteral("Datei")), mDisplays.file);
    EXPECT_FALSE(ini.GETSTRING(QStringLiteral("Uebergabe"), QStringLiteral("Datum")).isEmpty());
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Uebergabe"), QStringLiteral("Uhrzeit")).size(), 8);
    EXPECT_FALSE(mUi.busyOpen);
    EXPECT_FALSE(mUi.progressOpen);
    // The file choice offers both workbook kinds.
    EXPECT_EQ(mDisplays.lastPatterns, (QStringList{QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}));
}

TEST_F(AsvImport, AnOldXlsWorkbookGivesTheSameCandidates)
{
    // The same rows written by another writer into the old binary format.
    const QString xls = mFiles.filePath(QStringLiteral("export.XLS"));
    // Builds the rows as the text of a Python list, which is put into the script below in place of
    // %1. Quotes inside a value are escaped; the comma after the last row is allowed in Python.
    QString rows;
    for (const QStringList &r : goodRows()) {
        QStringList cells;
        for (const QString &v : r)
            cells << QStringLiteral("'") + QString(v).replace(u'\'', QStringLiteral("\\'")) + QStringLiteral("'");
        rows += QStringLiteral("[") + cells.join(u',') + QStringLiteral("],");
    }
    QProcess p;
    // The script follows writeWorkbook(): empty values leave no cell, and a text of digits only,
    // here 40000, is written as a number.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xlwt\nwb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('Export')\n"
                            "for r, row in enumerate([%1]):\n"
                            "    for c, v in enumerate(row):\n"
                            "        if v: ws.write(r, c, float(v) if v.isdigit() else v)\n"
                            "wb.save(sys.argv[1])\n")
                 .arg(rows),
             xls});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_EQ(runImport(xls).kind, transfer::ImportOutcome::Kind::Imported);
    const QList<Candidate> fromXls = readCandidates(dataFile("QVPW_HS.dbf"));
    ASSERT_EQ(fromXls.size(), 6);
    // The spot checks cover one conversion per row: letters, day number, religion code and a
    // language without a code.
    EXPECT_EQ(fromXls[2].zuname, QStringLiteral("Yilmaz"));
    EXPECT_EQ(fromXls[3].geburtstag, QStringLiteral("06.07.2009"));
    EXPECT_EQ(fromXls[4].relunter, QStringLiteral("Ethik"));
    EXPECT_EQ(fromXls[5].sprache1, QStringLiteral("Spanisch"));
}

TEST_F(AsvImport, ResultReadsBackWithAnotherDbfReader)
{
    ASSERT_EQ(runImport(workbook(goodRows())).kind, transfer::ImportOutcome::Kind::Imported);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import dbf, sys\nt = dbf.Table(sys.argv[1]); t.open()\n"
                            "print(len(t))\nfor r in t: print(r.zuname_s.strip(), r.barcode.strip(), r.noqv)\n"),
             dataFile("QVPW_HS.dbf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("6"));
    // Barcodes have seven digits and the next free ones lie just above 900, such as 0000901, hence
    // the four zeros.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Yilmaz 0000")));
    // Another reader has to see the logical field as true, not only the DBF code that wrote it.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("True")));
}

TEST_F(AsvImport, RefusalsLeaveTheCandidatesFileByteIdentical)
{
    struct Case {
        const char *name;
        Rows rows;
        const char *message;
    };
    // In the first case a valid row comes before two unknown classes: the message names 8c, the
    // first of them, and Meier from 9a must not have been appended either. The second case shows
    // that 9A is not taken for the class 9a.
    const QList<Case> cases = {
        {"undefined class", {kHeadings, {"9a", "Meier", "Tom"}, {"8c", "Kurz", "Ina"}, {"8d", "Lang", "Uwe"}},
         "Klasse 8c ist nicht definiert."},
        {"class in other letter case", {kHeadings, {"9A", "Meier", "Tom"}}, "Klasse 9A ist nicht definiert."},
        {"no known heading", {{"Name", "Vorname"}, {"Meier", "Tom"}}, "Es konnten keine Spalten"},
        {"headings in other letter case", {{"KLASSE", "FAMILIENNAME"}, {"9a", "Meier"}}, "Es konnten keine Spalten"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
        // The index file is compared as well, since a refused import that only touched the orders
        // would otherwise go unnoticed.
        const QByteArray index = checksum(dataFile("QVPW_HS.cdx"));
        mUi.messages.clear();
        EXPECT_EQ(runImport(workbook(c.rows)).kind, transfer::ImportOutcome::Kind::Failed);
        EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
        EXPECT_EQ(checksum(dataFile("QVPW_HS.cdx")), index);
        ASSERT_FALSE(messageTexts("warning").isEmpty());
        EXPECT_TRUE(messageTexts("warning").last().contains(QString::fromLatin1(c.message)))
            << messageTexts("warning").last().toStdString();
        EXPECT_FALSE(mUi.busyOpen);
    }
}

TEST_F(AsvImport, BlankRowsAndRowsWithoutSurnameDoNotBlock)
{
    Rows rows = goodRows();
    // The empty row goes between the two rows of 9a, so it must be passed over in the middle and
    // must not end the reading. The two rows appended next have a first name without a surname and
    // a remark of one space. None of the three may add a candidate: 2 + 4 = 6 remain.
    rows.insert(2, {"", "", ""});
    rows.append({"", "", "Nurvorname"});
    rows.append({"", "", "", "", "", "", "", " "});
    ASSERT_EQ(runImport(workbook(rows)).kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 6);
}

TEST_F(AsvImport, HeadingRowOnlyAppendsNothingButCloses)
{
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    const transfer::ImportOutcome outcome = runImport(workbook({kHeadings}));
    // A workbook without pupils is a success with count 0 when candidates are only to be added.
    // With deleteExisting the same workbook fails, as the second call shows.
    EXPECT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 2);
    EXPECT_TRUE(messageTexts("information").last().startsWith(QStringLiteral("Die Datenübernahme ist beendet.")));
    (void)before;
    // Replacing the present candidates by none is refused before anything is deleted.
    EXPECT_EQ(runImport(workbook({kHeadings}), true).kind, transfer::ImportOutcome::Kind::Failed);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 2);
    EXPECT_EQ(messageTexts("error").last(),
              transfer::nothingToReplaceWithText() + QStringLiteral("\r\n\r\nEs wurden keine Daten eingelesen."));
}

TEST_F(AsvImport, NoFileChosenOrUnreadableWorkbook)
{
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    // Choosing nothing counts as cancelled and is answered with an information, whereas a file
    // that cannot be read counts as failed and gives a warning.
    EXPECT_EQ(runImport(QString()).kind, transfer::ImportOutcome::Kind::Cancelled);
    EXPECT_EQ(messageTexts("information").last(),
              QStringLiteral("Keine Excel-Tabelle ausgewählt.\r\nDatenimport wird abgebrochen."));

    // Plain text under the ending .xlsx: the import has to notice that the contents are no
    // workbook. The second file in the loop does not exist at all.
    QFile text(mFiles.filePath(QStringLiteral("renamed.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Klasse;Familienname\n9a;Meier\n");
    text.close();
    for (const QString &file : {text.fileName(), mFiles.filePath(QStringLiteral("gone.xlsx"))}) {
        mUi.messages.clear();
        EXPECT_EQ(runImport(file).kind, transfer::ImportOutcome::Kind::Failed);
        ASSERT_FALSE(messageTexts("warning").isEmpty()) << file.toStdString();
        EXPECT_TRUE(messageTexts("warning").last().endsWith(QStringLiteral("Es wurden keine Daten eingelesen.")));
    }
    EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
}

TEST_F(AsvImport, TooManyColumnsAreRefusedBeforeAnyTable)
{
    QStringList wide = kHeadings;
    // Fills the eight known headings up to 300 columns. The known ones would be enough for an
    // import, so it is the number alone that leads to the refusal.
    for (int i = wide.size(); i < 300; ++i)
        wide.append(QStringLiteral("Spalte %1").arg(i + 1));
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    EXPECT_EQ(runImport(workbook({wide, {"9a", "Meier", "Tom"}})).kind, transfer::ImportOutcome::Kind::Failed);
    EXPECT_TRUE(messageTexts("warning").last().contains(QStringLiteral("300 Spalten")));
    // The transfer table would be created from the columns of the workbook; its absence shows that
    // the check comes before that step.
    EXPECT_FALSE(QFile::exists(mMachine.filePath(QStringLiteral("Ex_Transfer.DBF"))));
    EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
}

TEST_F(AsvImport, MissingTemplatesRefuse)
{
    QTemporaryDir program;
    QDir().mkpath(program.filePath(QStringLiteral("000")));
    const struct {
        const char *present;
        const char *warning;
    } cases[] = {
        {nullptr, "Die Datei EX_Definition.dbf kann nicht gefunden werden!"},
        {"Ex_Definition.dbf", "Die Datei ASV_Schueler.E2S kann nicht gefunden werden!"},
    };
    for (const auto &c : cases) {
        mUi.messages.clear();
        if (c.present)
            QFile::copy(kProgramFolder + QStringLiteral("000/") + QString::fromLatin1(c.present),
                        program.filePath(QStringLiteral("000/")) + QString::fromLatin1(c.present));
        transfer::ASVSHELLMETHODS asv({mData.path(), mMachine.path(), program.path()});
        // A missing template ends the run as cancelled, with LQUIT set, and before the displays
        // have recorded a caption.
        EXPECT_EQ(asv.ASV_START().kind, transfer::ImportOutcome::Kind::Cancelled);
        EXPECT_TRUE(asv.LQUIT());
        EXPECT_TRUE(messageTexts("warning").first().startsWith(QString::fromUtf8(c.warning)))
            << messageTexts("warning").first().toStdString();
        EXPECT_EQ(messageTexts("warning").last(), QStringLiteral("Einlesen von ASV-BW-Daten nicht möglich."));
        EXPECT_TRUE(mDisplays.captions.isEmpty());
    }
    transfer::ASVSHELLMETHODS asv(mFolders);
    // The counterpart with the complete program folder: LQUIT stays false, so the true above
    // really came from the missing templates.
    asv.HOLEDBF(mMachine.path());
    EXPECT_FALSE(asv.LQUIT());
}

// The templates are there but cannot be copied into the per-machine folder
// (it is full): the message calls it a failed copy and names the reason in
// German, never a missing file.
TEST_F(AsvImport, ACopyOfTheTemplatesThatFailsIsCalledAFailedCopy)
{
    mUi.messages.clear();
    // Ignoring the signal turns a write beyond the limit into an ordinary error. With the default
    // action the process would end before any message could appear.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 64 bytes are too few for even the smallest table: a dBASE header takes 32 bytes, each field
    // another 32 and the end mark 1, so one field already needs 65.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    transfer::ASVSHELLMETHODS asv(mFolders);
    // HOLEDBF is called directly so that only the copying runs under the limit; the old limit is
    // put back before the messages are examined.
    asv.HOLEDBF(mMachine.path());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(asv.LQUIT());
    const QStringList warnings = messageTexts("warning");
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Die Datei EX_Definition.dbf kann nicht kopiert werden.")))
        << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Die Datei ist zu groß für den Datenträger")))
        << warnings.first().toStdString();
    for (const QString &w : warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("gefunden"))) << w.toStdString();
}

TEST_F(AsvImport, FailureHalfWayLeavesNoNewCandidate)
{
    Rows rows = goodRows();
    // Together with the four good rows there are 24, so a fault at n = 12 strikes after the
    // appending has begun and well before its end.
    for (int i = 0; i < 20; ++i)
        rows.append({"9b", QStringLiteral("Name%1").arg(i), "X"});
    // With deletion confirmed, the present candidates are at risk as well: after the failure they
    // have to be there again, in their old order.
    for (const bool deleteExisting : {false, true}) {
        SCOPED_TRACE(deleteExisting);
        transfer::setLiveAppendFaultHook([](int n) { return n == 12; });
        EXPECT_EQ(runImport(workbook(rows), deleteExisting).kind, transfer::ImportOutcome::Kind::Failed);
        const QList<Candidate> after = readCandidates(dataFile("QVPW_HS.dbf"));
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after[0].zuname, QStringLiteral("Altmann"));
        EXPECT_EQ(after[1].zuname, QStringLiteral("Vorjahr"));
        EXPECT_TRUE(messageTexts("error").last().endsWith(QStringLiteral("Es wurden keine Daten eingelesen.")));
        dbf::DBSERVER check(dataFile("QVPW_HS.dbf"), true, true);
        // Taking records back must also take their keys back, or the index would no longer match
        // the file.
        EXPECT_TRUE(check.CHECKINDEX());
    }
}

TEST_F(AsvImport, ConfirmedDeletionReplacesThePresentCandidates)
{
    ASSERT_EQ(runImport(workbook(goodRows()), true).kind, transfer::ImportOutcome::Kind::Imported);
    const QList<Candidate> rows = readCandidates(dataFile("QVPW_HS.dbf"));
    // Exactly the four of the workbook: Altmann and Vorjahr no longer appear, and the first record
    // is an imported one.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].zuname, QStringLiteral("Yilmaz"));
}

TEST_F(AsvImport, ClassQuestionAnsweredNoChangesNothing)
{
    mDisplays.file = workbook(goodRows());
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    mUi.answers = {UserInterface::Answer::No};
    // Goes through runAsvSource because the question about the classes is asked there; ASV_START,
    // which runImport() uses, does not ask it.
    EXPECT_EQ(transfer::runAsvSource(true, mFolders).kind, transfer::ImportOutcome::Kind::Cancelled);
    EXPECT_EQ(messageTexts("information").last(), QStringLiteral("Einlesen abgebrochen."));
    EXPECT_EQ(mUi.messages.first().text,
              QStringLiteral("Haben Sie die einzulesenden Klassen in QV-Prüf-HS definiert?\r\nNur dann ist ein korrektes "
                             "Funktionieren von QV-Prüf-HS möglich!"));
    EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
    EXPECT_TRUE(mDisplays.captions.isEmpty());
}

TEST_F(AsvImport, ImportedTwiceGivesEveryCandidateTwiceWithNewBarcodes)
{
    const QString file = workbook(goodRows());
    ASSERT_EQ(runImport(file).kind, transfer::ImportOutcome::Kind::Imported);
    // The import does not look for pupils who are already there: the second run appends the same
    // four again, 2 + 4 + 4 = 10.
    ASSERT_EQ(runImport(file).kind, transfer::ImportOutcome::Kind::Imported);
    const QList<Candidate> rows = readCandidates(dataFile("QVPW_HS.dbf"));
    ASSERT_EQ(rows.size(), 10);
    QSet<QString> barcodes;
    for (int i = 2; i < 10; ++i)
        barcodes.insert(rows[i].barcode);
    // Records 2 to 9 are the imported ones. Eight different barcodes show that the second run went
    // on after the numbers of the first.
    EXPECT_EQ(barcodes.size(), 8);
}

// --- the steps on their own

class AsvSteps : public AsvImport {
protected:
    void SetUp() override
    {
        // Has to come first: it fills mFolders, from which the object below is made, and creates
        // the tables in the data folder.
        AsvImport::SetUp();
        mAsv = std::make_unique<transfer::ASVSHELLMETHODS>(mFolders);
        // Copies the templates into the machine folder. assignment() changes only that copy, so
        // the shipped template stays as it is.
        mAsv->HOLEDBF(mMachine.path());
        ASSERT_FALSE(mAsv->LQUIT());
    }
    // Replaces the working copy of the assignment by rows {heading, target, letter}.
    void assignment(const QList<QStringList> &rows)
    {
        const QString path = mMachine.filePath(QStringLiteral("ASV_Schueler.e2s"));
        dbf::DBSERVER a(path, false);
        ASSERT_TRUE(a.USED());
        // Removes the shipped assignments, so that a test sees the effect of its own rows only.
        // Their order matters, as the first suitable record wins.
        ASSERT_TRUE(a.ZAP());
        for (const QStringList &r : rows) {
            EXPECT_TRUE(a.APPEND());
            a.FIELDPUT(QStringLiteral("EX_FELD"), r[0]);
            a.FIELDPUT(QStringLiteral("ANZEIGE"), r[0]);
            a.FIELDPUT(QStringLiteral("QV_FELD"), r[1]);
            a.FIELDPUT(QStringLiteral("QV_TYP"), r[2]);
        }
        // Closed here so that the rows are in the file before the steps under test read it.
        a.CLOSE();
    }
    // One record of the column table: the target field assigned to a workbook column, the column's
    // own number in pos1 and the target's place in the definition in pos2.
    struct Column {
        QString qvFeld;
        int pos1, pos2;
    };
    QList<Column> columns()
    {
        QList<Column> out;
        dbf::DBSERVER c(mMachine.filePath(QStringLiteral("Ex_Felder.DBF")), true, true);
        for (bool m = c.GOTOP(); m && !c.ISEOF(); m = c.SKIP(1))
            out.append({c.FIELDGET(QStringLiteral("QV_FELD")).toString().trimmed(),
                        int(c.FIELDGET(QStringLiteral("POS1")).toLongLong()),
                        int(c.FIELDGET(QStringLiteral("POS2")).toLongLong())});
        return out;
    }
    QStringList workValues(const char *field)
    {
        QStringList out;
        dbf::DBSERVER w(mMachine.filePath(QStringLiteral("EX_Bestand.dbf")), true, true);
        for (bool m = w.GOTOP(); m && !w.ISEOF(); m = w.SKIP(1)) {
            const QVariant v = w.FIELDGET(QString::fromLatin1(field));
            // Dates are brought into the form the tests write them in; a blank date becomes an
            // empty text, as the other types do after trimming.
            out.append(v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                      : v.toString().trimmed());
        }
        return out;
    }
    std::unique_ptr<transfer::ASVSHELLMETHODS> mAsv;
};

TEST_F(AsvSteps, AssignmentAndPositions)
{
    // The first record with the heading and a target wins; headings compare
    // case-sensitively; targets find their position whatever their case; a
    // target the definition does not hold keeps position 0.
    assignment({{"Klasse", "", "C"},
                {"Klasse", "klasse", "C"},
                {"Klasse", "ZUNAME_S", "C"},
                {"Name", "ZUNAME_S", "C"},
                {"name", "VORNAME_S", "C"},
                {"Ort", "WOHNORT", "C"}});
    // Of the five headings only Frei has no assignment, hence the four hits below. Name and name
    // are two different headings and lead to different targets.
    ASSERT_TRUE(mAsv->readWorkbook(workbook({{"Name", "Klasse", "name", "Ort", "Frei"}, {"Meier", "9a", "Tom", "X", "y"}})));
    ASSERT_TRUE(mAsv->FELDZUORDNUNGEINLESEN());
    EXPECT_EQ(mAsv->NTREFFER(), 4);
    ASSERT_TRUE(mAsv->POS2EINTRAGEN());
    const QList<Column> c = columns();
    ASSERT_EQ(c.size(), 5);
    EXPECT_EQ(c[0].qvFeld, QStringLiteral("ZUNAME_S"));
    // ZUNAME_S is the second field of the definition and KLASSE the first. The target written
    // "klasse" still gets position 1, although its own spelling is kept in the table.
    EXPECT_EQ(c[0].pos2, 2);
    EXPECT_EQ(c[1].qvFeld, QStringLiteral("klasse"));
    EXPECT_EQ(c[1].pos2, 1);
    EXPECT_EQ(c[2].qvFeld, QStringLiteral("VORNAME_S"));
    EXPECT_EQ(c[3].qvFeld, QStringLiteral("WOHNORT"));
    // WOHNORT was assigned and counted as a hit, but the definition has no such field, so its
    // position stays 0. The hits therefore say nothing about whether a value can be written.
    EXPECT_EQ(c[3].pos2, 0);
    EXPECT_EQ(c[4].qvFeld, QString());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c[i].pos1, i + 1);
}

TEST_F(AsvSteps, TransferByConversionLetters)
{
    // C text, D date (text or day number), N leading number, M the last
    // "BEMERKUNGEN..." column; a lower-case letter writes nothing.
    assignment({{"Klasse", "KLASSE", "C"},
                {"Name", "ZUNAME_S", "C"},
                {"Datum", "GEB_DATUM", "D"},
                {"Zahl", "SEX", "N"},
                {"Bemerkungen", "BEMERKUNG", "M"},
                {"Bemerkungen zwei", "BEMERKUNG", "M"},
                {"Ort", "GEBURTSORT", "c"}});
    // The heading "bemerkungen zwei" differs in its first letter from the assigned one, which the
    // assignment would not match. Its text arrives all the same, because the letter M looks for
    // the last column by the beginning of its name, whatever the case.
    ASSERT_TRUE(mAsv->readWorkbook(workbook({{"Klasse", "Name", "Datum", "Zahl", "Bemerkungen", "Ort", "bemerkungen zwei"},
                                             {"9a", "Meier", "24.12.2009", "1x", "erste", "Ulm", "zweite"},
                                             {"9a", "Kurz", "367", "abc", "", "Ulm", ""},
                                             {"9a", "Lang", "abc", "", "", "", ""}})));
    ASSERT_TRUE(mAsv->FELDZUORDNUNGEINLESEN());
    ASSERT_TRUE(mAsv->POS2EINTRAGEN());
    // The step returns an error text or nothing, so false means success here.
    ASSERT_FALSE(mAsv->DATEN_EINLESEN2());
    EXPECT_EQ(workValues("ZUNAME_S"), (QStringList{"Meier", "Kurz", "Lang"}));
    // The text date is taken as it is, 367 is converted as a day number and abc leaves the field
    // blank without stopping the transfer.
    EXPECT_EQ(workValues("GEB_DATUM"), (QStringList{"24.12.2009", "01.01.1901", ""}));
    // "1x" gives 1 since reading ends at the first character that is no digit; abc and the missing
    // cell give 0.
    EXPECT_EQ(workValues("SEX"), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(workValues("BEMERKUNG"), (QStringList{"zweite", "", ""}));
    // The first two rows do contain Ulm. It is the lower-case c of the assignment that keeps it
    // from being written.
    EXPECT_EQ(workValues("GEBURTSORT"), (QStringList{"", "", ""}));
}

TEST_F(AsvSteps, ValueTooWideForItsFieldStopsTheTransfer)
{
    assignment({{"Klasse", "KLASSE", "C"}, {"Name", "ZUNAME_S", "C"}, {"Zahl", "SEX", "N"}});
    ASSERT_TRUE(mAsv->readWorkbook(workbook({{"Klasse", "Name", "Zahl"}, {"9a", "Meier", "12"}})));
    ASSERT_TRUE(mAsv->FELDZUORDNUNGEINLESEN());
    ASSERT_TRUE(mAsv->POS2EINTRAGEN());
    // SEX took the single digit 1 in the test above, but 12 does not fit. The transfer gives back
    // a text with the field's name instead of storing a shortened number.
    const std::optional<QString> error = mAsv->DATEN_EINLESEN2();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("SEX"))) << error->toStdString();
}

TEST_F(AsvSteps, SingleCellAndEmptySheet)
{
    // Both workbooks come out with the same shape: one column, no records and two fields in the
    // transfer table, one more than there are columns. The second round also shows that reading
    // again replaces the tables of the first.
    for (const Rows &rows : {Rows{{"Klasse"}}, Rows{}}) {
        ASSERT_TRUE(mAsv->readWorkbook(workbook(rows)));
        EXPECT_EQ(columns().size(), 1);
        dbf::DBSERVER t(mMachine.filePath(QStringLiteral("Ex_Transfer.DBF")), true, true);
        EXPECT_EQ(t.RECCOUNT(), 0u);
        EXPECT_EQ(t.FCOUNT(), 2);
    }
}

// What the shipped templates must keep for the import to work as written.
TEST(AsvTemplates, ShippedTemplatesKeepTheirInvariants)
{
    // Works on the shipped templates themselves, so an edit to one of these tables that the import
    // cannot cope with is noticed here.
    dbf::DBSERVER definition(kProgramFolder + QStringLiteral("000/Ex_Definition.dbf"), true, true);
    dbf::DBSERVER assignment(kProgramFolder + QStringLiteral("000/ASV_Schueler.E2S"), true, true);
    ASSERT_TRUE(definition.USED() && assignment.USED());
    // The padded comparisons need these widths.
    EXPECT_LE(definition.FIELDINFO(dbf::DBS_LEN, definition.FIELDPOS(QStringLiteral("QV_NAME"))).toInt(), 10);
    EXPECT_LE(assignment.FIELDINFO(dbf::DBS_LEN, assignment.FIELDPOS(QStringLiteral("EX_FELD"))).toInt(), 50);
    for (const char *field : {"EX_FELD", "ANZEIGE", "QV_FELD", "QV_TYP", "DUMMY", "POS1", "POS2"})
        EXPECT_GT(assignment.FIELDPOS(QString::fromLatin1(field)), 0) << field;

    struct Field {
        QString type;
        int length;
    };
    QMap<QString, Field> fields;
    // Collects type and length under the trimmed field name. The checks that follow look names up
    // in this map with regard to case.
    for (bool m = definition.GOTOP(); m && !definition.ISEOF(); m = definition.SKIP(1))
        fields.insert(definition.FIELDGET(QStringLiteral("QV_NAME")).toString().trimmed(),
                      {definition.FIELDGET(QStringLiteral("E_TYP")).toString().trimmed(),
                       int(definition.FIELDGET(QStringLiteral("E_LENGTH")).toLongLong())});
    // Six fields that have to be in the definition whatever else it holds; a template without one
    // of them fails here by name.
    for (const char *required : {"KLASSE", "ZUNAME_S", "REL_UNTER", "RELUNTER", "RELUNT_ID", "ID_KLASSE"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(required))) << required;

    // A field the candidates file has too carries its type; the class is no
    // wider than the class table's, as the class lookups compare it whole.
    const dbf::Structure candidates = data::qvpwHsSchema().structure();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        for (const dbf::FieldSpec &c : candidates) {
            // Fields that only one of the two tables has are left alone; only the ones in common
            // have to agree.
            if (c.name.compare(it.key(), Qt::CaseInsensitive) != 0)
                continue;
            EXPECT_EQ(it->type, QString(QLatin1Char(c.type))) << it.key().toStdString();
            // The width is compared for texts only: a text in the definition may be shorter than
            // its field in the candidates file but not longer, so nothing is cut on the way there.
            if (c.type == 'C') {
                EXPECT_LE(it->length, c.width) << it.key().toStdString();
            }
        }
    }
    for (const dbf::FieldSpec &k : data::klassenSchema().structure())
        if (k.name == QLatin1String("KLASSE")) {
            // If KLASSE were wider than in the class table, a longer class name could be read from
            // the workbook that no class there can equal.
            EXPECT_LE(fields.value(QStringLiteral("KLASSE")).length, k.width);
        }

    // Every assigned heading names a field of the definition with a letter
    // that fits it; the remarks letter needs the memo field BEMERKUNG.
    QStringList headings;
    for (bool m = assignment.GOTOP(); m && !assignment.ISEOF(); m = assignment.SKIP(1)) {
        const QString heading = assignment.FIELDGET(QStringLiteral("EX_FELD")).toString().trimmed();
        const QString target = assignment.FIELDGET(QStringLiteral("QV_FELD")).toString().trimmed();
        const QString letter = assignment.FIELDGET(QStringLiteral("QV_TYP")).toString().trimmed();
        SCOPED_TRACE(heading.toStdString());
        // A heading may stand in the assignment only once. The first record with a target wins, so
        // a second one for the same heading would have no effect.
        EXPECT_FALSE(headings.contains(heading));
        headings << heading;
        // A heading without a target is allowed: such a column is known but not taken over.
        if (target.isEmpty())
            continue;
        ASSERT_TRUE(fields.contains(target));
        const QString type = fields.value(target).type;
        // M is bound to the one memo field, D and N need a field of the same type, and what
        // remains must be C. A lower-case letter fails here too, as it would write nothing.
        if (letter == QLatin1String("M"))
            EXPECT_TRUE(target == QLatin1String("BEMERKUNG") && type == QLatin1String("M"));
        else if (letter == QLatin1String("D"))
            EXPECT_EQ(type, QStringLiteral("D"));
        else if (letter == QLatin1String("N"))
            EXPECT_EQ(type, QStringLiteral("N"));
        else
            EXPECT_EQ(letter, QStringLiteral("C"));
    }
}

TEST_F(AsvImport, ClassTeacherAndSecondLanguageArriveAsText)
{
    // These two headings are not among those of goodRows(). The class teacher's name is longer
    // than its field, the language is already spelled out.
    Rows rows = {{"Klasse", "Familienname", "Rufname", "2. Fremdsprache", "Klassenleitung"},
                 {"9a", "Meier", "Tom", "Französisch", "Frau Dr. Anna-Katharina Müller-Lüdenscheidt"}};
    ASSERT_EQ(runImport(workbook(rows)).kind, transfer::ImportOutcome::Kind::Imported);
    dbf::DBSERVER server(dataFile("QVPW_HS.dbf"), true, true);
    // The two present candidates are records 1 and 2, so the imported one is the third.
    ASSERT_TRUE(server.GOTO(3));
    EXPECT_EQ(server.FIELDGET(QStringLiteral("SPRACHE2")).toString().trimmed(), QStringLiteral("Französisch"));
    // Cut to the field's 30 characters.
    EXPECT_EQ(server.FIELDGET(QStringLiteral("KL_LEHRER")).toString().trimmed(),
              QStringLiteral("Frau Dr. Anna-Katharina Müller"));
}

TEST(CheckDatum, Table)
{
    // The day numbers count from 30.12.1899: 2 is 01.01.1900, 61 is 01.03.1900 and 367, 365 days
    // after the 2, is 01.01.1901. The fraction in 40000.5 is dropped. Zero, negative numbers,
    // other text and a day that does not exist, such as 31.02., give an empty result.
    const struct {
        const char *in, *out;
    } cases[] = {{"24.12.2009", "24.12.2009"}, {"2", "01.01.1900"}, {"61", "01.03.1900"}, {"367", "01.01.1901"},
                 {"0", ""},                   {"", ""},           {"abc", ""},         {"-5", ""},
                 {"40000.5", "06.07.2009"},  {"31.02.2009", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(transfer::CHECKDATUM(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(BestFit, LettersOutsideTheCodePage)
{
    // Letters the code page has, such as ü, and the euro sign stay unchanged. Others lose their
    // mark, as ş becomes s and Ł becomes L. Where there is no similar letter, a question mark
    // stands for each character, so two Japanese characters give two.
    const struct {
        const char *in, *out;
    } cases[] = {{"Ayşe", "Ayse"},   {"Łukasz Wałęsa", "Lukasz Walesa"}, {"Yılmaz", "Yilmaz"}, {"Müller", "Müller"},
                 {"Đorđe", "Dorde"}, {"Ștefan", "Stefan"},               {"Čapek", "Capek"},   {"€ 5", "€ 5"},
                 {"日本", "??"}};
    for (const auto &c : cases)
        EXPECT_EQ(cp1252::bestFit(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
