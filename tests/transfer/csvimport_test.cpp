/*
 * Exercises the import of candidates and teachers from CSV files into the dBASE tables of a data
 * folder. The fixture creates small tables in a temporary folder, scripts the user's answers and
 * the chosen file, and runs the import; the tests then reopen the tables and compare records,
 * barcodes, messages or checksums. Answers must be set before a run, in the order of the
 * questions. Other tests skip the dialogs and call the append functions directly, once from two
 * processes at the same time.
 */
#include "transfer/csvimport.h"

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/liveappend.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using FileDisplays = testfixtures::RecordingTransferDisplays;

// Stands for the whole content of a table where a test claims that nothing was changed. A file
// that cannot be opened gives an empty result, so two unreadable files would compare equal.
QByteArray checksum(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns void because the ASSERT macros return from the function they stand in; a failure here
// leaves this function, not the calling test. Barcodes in use reach 900 for candidates and 950 for
// teachers while the counter is at 100, so a number taken from the counter alone would be too low.
void createTables(const QString &folder)
{
    const QString candidates = QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
    {
        dbf::DBSERVER server(candidates, false);
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
        server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Altmann"));
        server.FIELDPUT(QStringLiteral("BARCODE"), QStringLiteral("0000900"));
        // The tags come from the schema and are created once the first record exists, so the
        // import finds index orders it has to keep up to date.
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        server.CLOSE();
    }
    const QString teachers = QDir(folder).filePath(QStringLiteral("Lehrer.dbf"));
    ASSERT_TRUE(dbf::DBCREATE(teachers, data::lehrerSchema().structure()).ok());
    {
        dbf::DBSERVER server(teachers, false);
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("ZUNAME"), QStringLiteral("Alt"));
        server.FIELDPUT(QStringLiteral("BARCODE"), QStringLiteral("0000950"));
        for (const dbf::TagSpec &tag : data::lehrerSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        server.CLOSE();
    }
    ASSERT_TRUE(dbf::DBCREATE(QDir(folder).filePath(QStringLiteral("Barcode.dbf")), data::barcodeSchema().structure()).ok());
    dbf::DBSERVER counter(QDir(folder).filePath(QStringLiteral("Barcode.dbf")), false);
    EXPECT_TRUE(counter.APPEND());
    counter.FIELDPUT(QStringLiteral("BARNR"), 100);
    counter.CLOSE();
}

struct Row {
    QString klasse, zuname, vorname, geschlecht, email, barcode;
    int sex = 0, klNr = 0;
    bool noqv = false;
};

// Lists the records from the top: the old record Altmann first, if it is still there, then
// imported ones in file order. Trimming removes the padding of the fixed-width fields, so the
// tests can compare plain values.
QList<Row> readCandidates(const QString &path)
{
    QList<Row> rows;
    dbf::DBSERVER server(path, true, true);
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        auto t = [&](const char *f) { return server.FIELDGET(QString::fromLatin1(f)).toString().trimmed(); };
        rows.append({t("KLASSE"), t("ZUNAME_S"), t("VORNAME_S"), t("GESCHLECHT"), t("EMAIL_S"), t("BARCODE"),
                     int(server.FIELDGET(QStringLiteral("SEX")).toLongLong()),
                     int(server.FIELDGET(QStringLiteral("KL_NR")).toLongLong()),
                     server.FIELDGET(QStringLiteral("NOQV")).toBool()});
    }
    return rows;
}

// createTables puts the counter into the first record, so GOTOP has to come before FIELDGET.
int counterValue(const QString &folder)
{
    dbf::DBSERVER counter(QDir(folder).filePath(QStringLiteral("Barcode.dbf")), true, true);
    counter.GOTOP();
    return int(counter.FIELDGET(QStringLiteral("BARNR")).toLongLong());
}

// Gives each test its own folder and tables. mUi supplies the answers and records the messages,
// while mDisplays takes the place of the file choice.
class CsvImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        createTables(mData.path());
        // Set anew for each test, since the temporary folder differs from one fixture to the next.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
    }
    // The hook is set through a free function and would outlive the fixture, so a test that stops
    // early could otherwise make later imports fail.
    void TearDown() override { transfer::setLiveAppendFaultHook({}); }
    QString dataFile(const char *name) const { return mData.filePath(QString::fromLatin1(name)); }
    // Each call writes a new numbered file, liste1.csv, liste2.csv and so on, into the data
    // folder. The file is closed when f goes out of scope, before the caller uses the path.
    QString csv(const QByteArray &bytes)
    {
        const QString path = mData.filePath(QStringLiteral("liste%1.csv").arg(++mFiles));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Runs the import as a user would, from the chosen file through the questions to the append.
    // The target table lives only inside this function, so the tests can open the file again
    // afterwards.
    transfer::ImportOutcome candidateRun(const QString &file, bool deleteExisting = false)
    {
        mDisplays.file = file;
        dbf::DBSERVER target(dataFile("QVPW_HS.dbf"), true);
        return transfer::csvCandidateRun(target, deleteExisting, mData.path() + QLatin1Char('/'));
    }
    // Messages pile up over several runs within one test, which is why callers look at last() or
    // clear the list before a run.
    QStringList texts(const char *kind) const
    {
        QStringList out;
        for (const auto &m : mUi.messages)
            if (m.kind == QLatin1String(kind))
                out.append(m.text);
        return out;
    }

    QTemporaryDir mData;
    RecordingUserInterface mUi;
    FileDisplays mDisplays;
    int mFiles = 0;
};

TEST_F(CsvImport, CandidateLinesAsTheyAreStored)
{
    // The lines mix CRLF and LF, have blanks around values, contain a quoted separator and leave
    // out trailing fields. Only the blank line yields no record: seven lines after the heading
    // give six candidates.
    const QByteArray file = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n"
                            "10a;Muster;Anna;w;anna@example.org\r\n"
                            " 9a ; Meier ; Tom ; M ;  \r\n"
                            "\r\n"
                            "9b;Yılmaz;Ayşe;weiblich\n"
                            "9b;Müller;Jörg;divers;x@y\n"
                            "9b;\"Kurz;Max\";x\n"
                            "9c\n";
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    const transfer::ImportOutcome outcome = candidateRun(csv(file));
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 6);
    const QList<Row> rows = readCandidates(dataFile("QVPW_HS.dbf"));
    // Altmann stays because deleteExisting is false, so six new records make seven.
    ASSERT_EQ(rows.size(), 7);
    // The stored form of each line: M becomes m, weiblich w and divers d, with SEX 0, 1 and 2; an
    // empty value gives SEX 0 too. The letters ı and ş do not exist in Windows-1252 and are stored
    // as i and s, while ü and ö stay.
    const struct {
        const char *klasse, *zuname, *vorname, *geschlecht;
        int sex;
        const char *email;
    } expected[] = {
        {"10a", "Muster", "Anna", "w", 1, "anna@example.org"},
        {"9a", "Meier", "Tom", "m", 0, ""},
        {"9b", "Yilmaz", "Ayse", "w", 1, ""},
        {"9b", "Müller", "Jörg", "d", 2, "x@y"},
        {"9b", "Kurz;Max", "x", "", 0, ""},
        {"9c", "", "", "", 0, ""},
    };
    QSet<QString> barcodes;
    for (int i = 0; i < 6; ++i) {
        // Row 0 is Altmann, hence the offset by one.
        const Row &r = rows[i + 1];
        const auto &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.klasse, QString::fromUtf8(e.klasse));
        EXPECT_EQ(r.zuname, QString::fromUtf8(e.zuname));
        EXPECT_EQ(r.vorname, QString::fromUtf8(e.vorname));
        EXPECT_EQ(r.geschlecht, QString::fromUtf8(e.geschlecht));
        EXPECT_EQ(r.sex, e.sex);
        EXPECT_EQ(r.email, QString::fromUtf8(e.email));
        EXPECT_TRUE(r.noqv);
        // KL_NR is 10 for the 9a and 9b lines as well as for 10a, so it does not follow the class
        // text.
        EXPECT_EQ(r.klNr, 10);
        // Above every barcode in use, although the counter stood at 100.
        EXPECT_GT(r.barcode.toInt(), 950);
        barcodes.insert(r.barcode);
    }
    // A set drops duplicates, so its size shows that no barcode was given twice.
    EXPECT_EQ(barcodes.size(), 6);
    // The umlauts are the code page's bytes in the table file.
    QFile raw(dataFile("QVPW_HS.dbf"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("M\xFCller")) << "Müller in Windows-1252";
    EXPECT_TRUE(bytes.contains("J\xF6rg"));
    EXPECT_TRUE(bytes.contains("Ayse"));
    EXPECT_EQ(texts("information").last(),
              QStringLiteral("Bei den eingelesenen Prüflingen müssen noch Daten (Fremdsprache etc.) nachgetragen werden!"));
    EXPECT_EQ(mDisplays.captions.value(0), QStringLiteral("Wählen Sie die CSV-Datei aus..."));
    EXPECT_EQ(mDisplays.lastPatterns, QStringList{QStringLiteral("*.csv")});
    // Compared as QDir objects, so a trailing slash in one of the paths does not matter.
    EXPECT_EQ(QDir(mDisplays.lastFolder), QDir(mData.path()));
}

// A file as spreadsheet programs write it, every field in quotes, and
// classes that Klassen.dbf defines: the pupils are stored without the quotes
// and carry their class id at once, so that their certificates can be
// printed right after the import.
TEST_F(CsvImport, QuotedFieldsAndClassIdsAtOnce)
{
    {
        // createTables makes no Klassen.dbf, so this test adds one. It defines 9'a and 9b but not
        // 9z, which covers a class with an id and one without.
        const QString classes = dataFile("Klassen.dbf");
        ASSERT_TRUE(dbf::DBCREATE(classes, data::klassenSchema().structure()).ok());
        dbf::DBSERVER server(classes, false);
        for (const auto &[name, id] : {std::pair{"9'a", 7}, std::pair{"9b", 8}}) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(name));
            server.FIELDPUT(QStringLiteral("ID_KLASSE"), id);
            server.FIELDPUT(QStringLiteral("ID_BILD"), 592);
        }
        server.CLOSE();
    }
    QByteArray file = "\"Klasse\";\"Zuname\";\"Vorname\";\"Geschlecht\";\"E-Mail\"\r\n";
    // The apostrophe in 9'a belongs to the name and must survive when the double quotes around the
    // fields are removed.
    for (int i = 0; i < 25; ++i)
        file += "\"9'a\";\"Özdemir\";\"Schüler " + QByteArray::number(i) + "\";\"\";\"\"\r\n";
    // A quoted field may hold a comma or even a line break. The break must not end the record; it
    // is stored as a single blank, giving Anna Lena.
    file += "\"9b\";\"Braun, Ida\";\"Anna\r\nLena\";\"w\";\"ida@example.org\"\r\n"
            "\"9z\";\"Ohne\";\"Klasse\";\"m\";\"\"\r\n";
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    const transfer::ImportOutcome outcome = candidateRun(csv(file));
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 27);

    dbf::DBSERVER server(dataFile("QVPW_HS.dbf"), true, true);
    int row = 0;
    // The row number advances together with SKIP: 0 is Altmann, 1 to 25 are the pupils numbered 0
    // to 24, 26 is Braun and 27 is the pupil of class 9z.
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1), ++row) {
        SCOPED_TRACE(row);
        auto t = [&](const char *f) { return server.FIELDGET(QString::fromLatin1(f)).toString().trimmed(); };
        const int id = int(server.FIELDGET(QStringLiteral("ID_KLASSE")).toDouble());
        if (row == 0) {
            EXPECT_EQ(t("ZUNAME_S"), QStringLiteral("Altmann"));
        } else if (row <= 25) {
            EXPECT_EQ(t("KLASSE"), QStringLiteral("9'a"));
            EXPECT_EQ(t("ZUNAME_S"), QStringLiteral("Özdemir"));
            EXPECT_EQ(t("VORNAME_S"), QStringLiteral("Schüler %1").arg(row - 1));
            EXPECT_EQ(t("GESCHLECHT"), QString());
            EXPECT_EQ(id, 7);
        } else if (row == 26) {
            EXPECT_EQ(t("KLASSE"), QStringLiteral("9b"));
            EXPECT_EQ(t("ZUNAME_S"), QStringLiteral("Braun, Ida"));
            EXPECT_EQ(t("VORNAME_S"), QStringLiteral("Anna Lena"));
            EXPECT_EQ(t("GESCHLECHT"), QStringLiteral("w"));
            EXPECT_EQ(t("EMAIL_S"), QStringLiteral("ida@example.org"));
            EXPECT_EQ(id, 8);
        } else {
            // A class without a definition keeps no id, as before.
            EXPECT_EQ(t("KLASSE"), QStringLiteral("9z"));
            EXPECT_EQ(id, 0);
        }
    }
    // One old and 27 new records. Without this check a loop that ended early would skip
    // comparisons unnoticed.
    EXPECT_EQ(row, 28);
}

TEST_F(CsvImport, EncodingsGiveTheSameRecords)
{
    // The same text comes as UTF-8, as UTF-8 with a byte order mark and as Windows-1252, where ä
    // is the byte E4 and ü the byte FC. The heading of single letters is accepted as well.
    const QByteArray utf8 = "K;Z;V;G;E\n9a;Bär;Jürgen;m\n";
    const QList<QByteArray> files = {utf8, "\xEF\xBB\xBF" + utf8, "K;Z;V;G;E\n9a;B\xE4r;J\xFCrgen;m\n"};
    for (const QByteArray &file : files) {
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        ASSERT_EQ(candidateRun(csv(file)).kind, transfer::ImportOutcome::Kind::Imported);
        // The runs append to one table, so the newest import is in the last row.
        const Row last = readCandidates(dataFile("QVPW_HS.dbf")).last();
        EXPECT_EQ(last.zuname, QStringLiteral("Bär"));
        EXPECT_EQ(last.vorname, QStringLiteral("Jürgen"));
    }
}

TEST_F(CsvImport, HeaderOnlyAndCancelledChoices)
{
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    // Without deleteExisting, a file that has only a heading is harmless: it adds nothing and
    // Altmann stays.
    EXPECT_EQ(candidateRun(csv("Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n")).count, 0);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 1);
    // Replacing the present candidates by a file without one is refused before anything is deleted.
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    EXPECT_EQ(candidateRun(csv("Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n"), true).kind,
              transfer::ImportOutcome::Kind::Failed);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 1);
    EXPECT_EQ(texts("error").last(), transfer::nothingToReplaceWithText() + QStringLiteral("\r\n\r\nEs wurde nichts eingelesen."));

    // The runs below ask for deletion, so an unchanged checksum also shows that Altmann is not
    // removed before the last question has been answered.
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    // The class question answered No; the confirmation answered No.
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_EQ(candidateRun(csv("K\n9a;A;B\n"), true).kind, transfer::ImportOutcome::Kind::Cancelled);
    EXPECT_EQ(texts("information").last(), QStringLiteral("Einlesen abgebrochen."));
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::No};
    EXPECT_EQ(candidateRun(csv("K\n9a;A;B\n"), true).kind, transfer::ImportOutcome::Kind::Cancelled);
    EXPECT_EQ(texts("information").last(), QStringLiteral("Es wurde nichts eingelesen."));
    EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);

    // A file gone between the choice and the reading.
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    // Deletion is requested and both questions are answered Yes, yet the unreadable file must stop
    // the run first. The warning names the file.
    EXPECT_EQ(candidateRun(mData.filePath(QStringLiteral("weg.csv")), true).kind, transfer::ImportOutcome::Kind::Failed);
    EXPECT_TRUE(texts("warning").last().contains(QStringLiteral("weg.csv")));
    EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
}

// The separator comes from the heading; a file it does not split is refused
// before anything is deleted or appended.
TEST_F(CsvImport, SeparatorFromTheHeadingOrTheFileIsRefused)
{
    const struct { const char *name; QByteArray file; } imported[] = {
        {"semicolon", "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9c;Yilmaz;Deniz;m;\n"},
        {"comma", "Klasse,Zuname,Vorname,Geschlecht,E-Mail\n9c,Yilmaz,Deniz,m,\n"},
        {"tab", "Klasse\tZuname\tVorname\tGeschlecht\tE-Mail\n9c\tYilmaz\tDeniz\tm\t\n"},
    };
    // Each run replaces the table, so one record remains every time: Altmann goes in the first
    // round, the previous Yilmaz in the later ones.
    for (const auto &c : imported) {
        SCOPED_TRACE(c.name);
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        const transfer::ImportOutcome outcome = candidateRun(csv(c.file), true);
        ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
        EXPECT_EQ(outcome.count, 1);
        const QList<Row> rows = readCandidates(dataFile("QVPW_HS.dbf"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].klasse, QStringLiteral("9c"));
        EXPECT_EQ(rows[0].zuname, QStringLiteral("Yilmaz"));
        EXPECT_EQ(rows[0].vorname, QStringLiteral("Deniz"));
    }
    // The table as the tab file left it; every refusal below must keep exactly these bytes.
    const QByteArray before = checksum(dataFile("QVPW_HS.dbf"));
    // In turn: a separator that is not accepted, UTF-16 text with its byte order mark, a zero byte
    // within a name, the five columns in another order, and a quote that is never closed.
    // QByteArrayLiteral keeps the bytes after a zero byte, where conversion from a plain string
    // literal would stop at the first one.
    const QByteArray refused[] = {
        "Klasse|Zuname|Vorname|Geschlecht|E-Mail\n9c|Yilmaz|Deniz|m|\n",
        QByteArrayLiteral("\xFF\xFE" "K\0;\0Z\0;\0V\0\n\0"),
        QByteArrayLiteral("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;A\0B;C;w;\n"),
        "Zuname;Vorname;Klasse;Geschlecht;E-Mail\nBraun;Ida;9a;w;\n",
        "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;\"Braun;Ida;w;\n",
    };
    for (const QByteArray &file : refused) {
        // Cleared so that the single error and the absence of information texts refer to this file
        // alone.
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        EXPECT_EQ(candidateRun(csv(file), true).kind, transfer::ImportOutcome::Kind::Failed);
        ASSERT_EQ(texts("error").size(), 1);
        EXPECT_TRUE(texts("error").last().endsWith(QStringLiteral("Es wurde nichts eingelesen.")));
        EXPECT_TRUE(texts("information").isEmpty()) << "no success text after a refusal";
        EXPECT_EQ(checksum(dataFile("QVPW_HS.dbf")), before);
    }
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    // Here deleteExisting is false: a bad heading is refused for a plain addition too.
    candidateRun(csv("Klasse|Zuname|Vorname|Geschlecht|E-Mail\n9c|Yilmaz|Deniz|m|\n"));
    EXPECT_EQ(texts("error").last(),
              QStringLiteral("Die Kopfzeile der Datei lässt sich nicht in die erwarteten 5 Spalten (Klasse; Zuname; "
                             "Vorname; Geschlecht; E-Mail) teilen. Die Spalten müssen durch Semikolon (\";\") getrennt "
                             "sein.\r\n\r\nEs wurde nichts eingelesen."));

    const QByteArray teachersBefore = checksum(dataFile("Lehrer.dbf"));
    mDisplays.file = csv("Zuname|Vorname\nSchmidt|Eva\n");
    // The teacher import gets by with one answer, where the candidate import is given two. Its
    // heading has to split into two columns.
    mUi.answers = {UserInterface::Answer::Yes};
    dbf::DBSERVER teachers(dataFile("Lehrer.dbf"), true);
    EXPECT_EQ(transfer::csvTeacherRun(teachers, mData.path()).kind, transfer::ImportOutcome::Kind::Failed);
    teachers.CLOSE();
    EXPECT_TRUE(texts("error").last().contains(QStringLiteral("2 Spalten (Zuname; Vorname)")));
    EXPECT_EQ(checksum(dataFile("Lehrer.dbf")), teachersBefore);
}

TEST_F(CsvImport, FailureHalfWayTakesEverythingBack)
{
    // With 30 lines and a fault at 17, the import breaks off in the middle. It runs once as an
    // addition and once as a replacement, and both must end with Altmann as the only record, so a
    // failed replacement may not cost the old data either.
    QByteArray file = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n";
    for (int i = 0; i < 30; ++i)
        file += "9a;Name" + QByteArray::number(i) + ";X;m;\n";
    for (const bool deleteExisting : {false, true}) {
        transfer::setLiveAppendFaultHook([](int n) { return n == 17; });
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        EXPECT_EQ(candidateRun(csv(file), deleteExisting).kind, transfer::ImportOutcome::Kind::Failed);
        const QList<Row> rows = readCandidates(dataFile("QVPW_HS.dbf"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].zuname, QStringLiteral("Altmann"));
        EXPECT_TRUE(texts("error").last().endsWith(QStringLiteral("Es wurde nichts eingelesen.")));
    }
    // With the hook removed the same file goes through, so the failed runs left nothing behind
    // that blocks a later import. The 30 rows no longer include Altmann.
    transfer::setLiveAppendFaultHook({});
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    ASSERT_EQ(candidateRun(csv(file), true).kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(readCandidates(dataFile("QVPW_HS.dbf")).size(), 30);
}

TEST_F(CsvImport, TeachersGetBarcodesAndTheCounterFollows)
{
    // Blanks around the names are cut, Ł and ę are stored as L and e, and a line without a first
    // name is accepted.
    mDisplays.file = csv("Zuname;Vorname\nSchmidt;Eva\n  Łęcki ; Piotr \nKurz\n");
    mUi.answers = {UserInterface::Answer::Yes};
    {
        // The scope ends the import's use of the table before it is opened again for reading.
        dbf::DBSERVER teachers(dataFile("Lehrer.dbf"), true);
        const transfer::ImportOutcome outcome = transfer::csvTeacherRun(teachers, mData.path() + QLatin1Char('/'));
        EXPECT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
        EXPECT_EQ(outcome.count, 3);
    }
    QStringList names;
    QSet<QString> barcodes;
    int highest = 0;
    dbf::DBSERVER teachers(dataFile("Lehrer.dbf"), true, true);
    for (bool m = teachers.GOTOP(); m && !teachers.ISEOF(); m = teachers.SKIP(1)) {
        names.append(teachers.FIELDGET(QStringLiteral("ZUNAME")).toString().trimmed() + u'/'
                     + teachers.FIELDGET(QStringLiteral("VORNAME")).toString().trimmed());
        // Barcodes are text with leading zeros; toInt reads 0000950 as 950.
        const QString code = teachers.FIELDGET(QStringLiteral("BARCODE")).toString();
        barcodes.insert(code);
        highest = qMax(highest, code.toInt());
    }
    EXPECT_EQ(names, (QStringList{"Alt/", "Schmidt/Eva", "Lecki/Piotr", "Kurz/"}));
    // Alt keeps 950 and the three new teachers get 951, 952 and 953, which makes four different
    // codes.
    EXPECT_EQ(barcodes.size(), 4);
    // New barcodes follow the highest in use; the counter stands at the last.
    EXPECT_EQ(highest, 953);
    EXPECT_EQ(counterValue(mData.path()), 953);
}

TEST_F(CsvImport, TeacherConfirmationNoChangesNothing)
{
    const QByteArray before = checksum(dataFile("Lehrer.dbf"));
    mDisplays.file = csv("Zuname;Vorname\nSchmidt;Eva\n");
    mUi.answers = {UserInterface::Answer::No};
    dbf::DBSERVER teachers(dataFile("Lehrer.dbf"), true);
    EXPECT_EQ(transfer::csvTeacherRun(teachers, mData.path()).kind, transfer::ImportOutcome::Kind::Cancelled);
    teachers.CLOSE();
    EXPECT_EQ(checksum(dataFile("Lehrer.dbf")), before);
    // No numbers may be drawn before the confirmation, so the counter still stands at 100.
    EXPECT_EQ(counterValue(mData.path()), 100);
}

// Two workstations importing the same file into one data folder at once.
TEST(CsvTwoProcesses, EveryCandidateWithItsOwnBarcode)
{
    // The test starts its own program twice with this variable set to the shared folder. A child
    // does only the import and returns, so it neither creates the tables again nor starts further
    // processes.
    const QString child = qEnvironmentVariable("QV_CSV_CHILD_FOLDER");
    if (!child.isEmpty()) {
        // The child's part: the whole file into the shared candidates file.
        QFile file(QDir(child).filePath(QStringLiteral("liste.csv")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<transfer::CsvCandidate> candidates = transfer::READCSV(file.readAll()).persons;
        dbf::DBSERVER target(QDir(child).filePath(QStringLiteral("QVPW_HS.dbf")), true);
        ASSERT_TRUE(target.USED());
        // Goes straight to the append, without file choice or questions. The result holds an error
        // text, or nothing on success.
        const std::optional<QString> error = transfer::appendCsvCandidates(target, candidates, child, false);
        ASSERT_FALSE(error) << error->toStdString();
        return;
    }
    QTemporaryDir data;
    createTables(data.path());
    QByteArray csv = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n";
    for (int i = 0; i < 200; ++i)
        csv += "9a;Name" + QByteArray::number(i) + ";Vorname;w;\n";
    QFile file(data.filePath(QStringLiteral("liste.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    // Closed before the children start, so that they find the complete file.
    file.close();

    QList<QProcess *> processes;
    // Both processes are started before either is waited for, so that their imports can overlap.
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_CSV_CHILD_FOLDER"), data.path());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=CsvTwoProcesses.EveryCandidateWithItsOwnBarcode")});
        processes.append(p);
    }
    for (QProcess *p : processes) {
        // Allows each process up to five minutes (300000 ms). A failed check in a child shows up
        // below as a non-zero exit code, with its output added to the message.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }
    const QList<Row> rows = readCandidates(data.filePath(QStringLiteral("QVPW_HS.dbf")));
    // Altmann plus 200 lines from each of the two processes. A lost or overwritten record would
    // show in this count, a barcode given twice in the size of the set below.
    ASSERT_EQ(rows.size(), 401);
    QSet<QString> barcodes;
    for (const Row &r : rows)
        barcodes.insert(r.barcode);
    EXPECT_EQ(barcodes.size(), 401);
    dbf::DBSERVER check(data.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
    // Appends from two processes must also keep the index in step with the table.
    EXPECT_TRUE(check.CHECKINDEX());
}

TEST(CsvTeachers, AppendToTheRecordsProgramsTable)
{
    // The teachers file of the records program, written by another engine.
    const QString root = QStringLiteral(QV_TEST_FIXTURES "/import");
    // Works on a copy, since the append changes the table and its index.
    QTemporaryDir mData;
    for (const char *name : {"Lehrer.dbf", "Lehrer.cdx", "Lehrer.fpt"}) {
        const QString to = mData.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(QDir(root).filePath(QStringLiteral("datadir/")) + QString::fromLatin1(name), to));
        // A copy can take over read-only permissions from its source, so the owner's write
        // permission is added before the table is opened for appending.
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    // Unlike in createTables, the counter table gets no record here, so the append has to cope
    // with an empty one.
    ASSERT_TRUE(dbf::DBCREATE(mData.filePath(QStringLiteral("Barcode.dbf")), data::barcodeSchema().structure()).ok());
    RecordingUserInterface ui;
    {
        dbf::DBSERVER teachers(mData.filePath(QStringLiteral("Lehrer.dbf")), true);
        ASSERT_TRUE(teachers.USED());
        // A result that tests false means success, as with appendCsvCandidates.
        EXPECT_FALSE(transfer::appendCsvTeachers(teachers, {{QStringLiteral("Schmidt"), QStringLiteral("Eva")},
                                                            {QStringLiteral("Öztürk"), QStringLiteral("Ümit")}},
                                                 mData.path()));
    }
    dbf::DBSERVER teachers(mData.filePath(QStringLiteral("Lehrer.dbf")), true, true);
    // The two teachers just appended are among the 15.
    EXPECT_EQ(teachers.visibleCount(), 15u);
    EXPECT_TRUE(teachers.CHECKINDEX());
    // The LEHRER order comes with the copied files. Finding Öztürk through it shows that the
    // append added the new key to the existing index, umlauts included.
    ASSERT_TRUE(teachers.SETORDER(QStringLiteral("LEHRER")));
    EXPECT_TRUE(teachers.SEEK(QStringLiteral("Öztürk")));
}

} // namespace
