/*
 * Runs the import of pupils from a records folder into a data folder end to end and checks the
 * outcome, the messages shown, the tables written and, when a run does not succeed, that the data
 * folder's checksums are unchanged. The fixture builds both folders afresh for each test, and
 * EINLESENSTART1 receives just the data folder; the records folder is found through the INI entry
 * written in SetUp. Answers and dialog choices are scripted beforehand in mUi and mDisplays, which
 * also record what was shown. Faults are injected through a process-wide hook. The last two tests
 * check the selection rules and text lookups without any folders.
 */
#include "transfer/recordsimport.h"

#include "base/foldermodel.h"
#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "domain/classlookups.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/appenddb.h"
#include "transfer/selectionrules.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using testfixtures::importFixture;

// Tests only read from this folder. Whatever they delete, shorten or replace is in the copy held
// by mRecords.
const QString kRecordsFixture = importFixture("datadir");

using ScriptedDisplays = testfixtures::RecordingTransferDisplays;

// Every file below folder (hidden ones included) with its checksum.
using testfixtures::checksums;

// A file that cannot be opened gives the same empty array as an empty file, so callers cannot tell
// the two apart.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testfixtures::barcodeCounter;
using testfixtures::topBarcode;

// Copies the plain files of one folder level; subfolders and hidden files are left out.
// QFile::copy refuses to overwrite, so the target must not already hold files of the same names.
// The first failure ends the copying and leaves the earlier files in place.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// GoogleTest builds a new fixture object for each test, so both temporary folders start fresh and
// are removed with it. Tests may therefore damage either folder without affecting the next one.
class DirectImport : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-built
    // folder. The records folder has to be filled and entered in the INI before an import starts,
    // because no test passes its path to EINLESENSTART1.
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mRecords.isValid());
        ASSERT_TRUE(copyFolder(kRecordsFixture, mRecords.path()));
        // The shared INI of the maker's programs points at the records folder.
        ASSERT_TRUE(testfixtures::rememberRecordsFolder(mRecords.path()));

        // The office's data: two candidates of last year and an own class table.
        const QString candidates = mData.filePath(QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
        {
            dbf::DBSERVER server(candidates, false);
            // Both rows use class 9x, which is not among the classes the fixture yields. After an
            // import, any trace of 9x or of these surnames would mean that old data survived.
            for (const char *name : {"Altmann", "Vorjahr"}) {
                EXPECT_TRUE(server.APPEND());
                server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
                server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromLatin1(name));
            }
            // The tags are created after the rows were appended, so each index is built over a
            // table that already holds both candidates.
            for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
                ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
            server.CLOSE();
        }
        const QString classes = mData.filePath(QStringLiteral("Klassen.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(classes, data::klassenSchema().structure()).ok());
        {
            // The single class 9x marks this table as the office's own; after an import the class
            // list must no longer contain it.
            dbf::DBSERVER server(classes, false);
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
            server.FIELDPUT(QStringLiteral("ART"), QStringLiteral("2"));
            server.CLOSE();
        }
        // The global carries a trailing slash, whereas EINLESENSTART1 is called with the bare
        // path. The value outlives the test, so each SetUp must point it at its own new folder.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        // One Yes covers the one question of a single import. Tests that run several imports set
        // the answer again between the runs.
        mUi.answers = {UserInterface::Answer::Yes};
    }
    // The hook is global rather than part of the fixture. Left in place, it would make the imports
    // of later tests fail at the same step.
    void TearDown() override { transfer::setImportFaultHook({}); }

    QString candidates() const { return mData.filePath(QStringLiteral("QVPW_HS.dbf")); }

    // The office's data folder, passed to the import as both of its arguments.
    QTemporaryDir mData;
    // A writable copy of the fixture's records folder, the source of the import.
    QTemporaryDir mRecords;
    RecordingUserInterface mUi;
    ScriptedDisplays mDisplays;
};

// All members are strings filled by position in readCandidates. Changing the order here without
// changing it there still compiles but puts values under the wrong names.
struct Candidate {
    QString klasse, zuname, vorname, geschlecht, geburtstag, relunter, schulart, niveau, lehrer, email, vornamen;
};

// Reads the table from top to end in its stored order, which is what lets the sorting check work
// on neighbouring rows. A table without rows gives an empty list.
QList<Candidate> readCandidates(const QString &path)
{
    QList<Candidate> rows;
    dbf::DBSERVER server(path, true, true);
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        // Trimming removes the padding of fixed-width fields, so a blank field compares equal to
        // QString() in the tests.
        auto t = [&](const char *f) { return server.FIELDGET(QString::fromLatin1(f)).toString().trimmed(); };
        rows.append({t("KLASSE"), t("ZUNAME_S"), t("VORNAME_S"), t("GESCHLECHT"), t("GEBURTSTAG"), t("RELUNTER"),
                     t("SCHULART"), t("NIVEAU"), t("KL_LEHRER"), t("EMAIL_S"), t("VORNAMEN_S")});
    }
    return rows;
}

// The program's German order: Windows-1252 codes, an umlaut (and ß)
// directly after its base letter.
QList<int> germanKey(const QString &text)
{
    // Doubling each code leaves a free odd number behind every letter for its umlaut. A is 65 and
    // becomes 130, Ä becomes 131 and B 132, so Ä sorts between A and B. In the same way s gives
    // 230, ß 231 and t 232. The lists are then compared element by element, with a shorter prefix
    // first.
    static const QMap<QChar, QChar> base = {{u'Ä', u'A'}, {u'Ö', u'O'}, {u'Ü', u'U'},
                                            {u'ä', u'a'}, {u'ö', u'o'}, {u'ü', u'u'}, {u'ß', u's'}};
    QList<int> key;
    for (const QChar c : text)
        key.append(base.contains(c) ? base.value(c).unicode() * 2 + 1 : c.unicode() * 2);
    return key;
}

// The result points into rows, so the list must outlive it and stay unchanged. If several rows
// share the surname, the first one wins; without a match the result is nullptr.
const Candidate *find(const QList<Candidate> &rows, const QString &surname)
{
    for (const Candidate &c : rows)
        if (c.zuname == surname)
            return &c;
    return nullptr;
}

TEST_F(DirectImport, FixtureFolderGivesTheFiftyThreeSelectedPupilsCompleted)
{
    const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mData.path());
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 53);
    // Classes are listed in plain character order: 1 comes before 9, and the capital G before the
    // small a, hence 10a, 9G, 9a, 9b.
    EXPECT_EQ(outcome.classList, QStringLiteral("10a, 9G, 9a, 9b"));
    // The size is asserted first because the next check indexes the list; the same guard precedes
    // the access to the messages and to the rows further down.
    ASSERT_EQ(mDisplays.hints.size(), 1);
    EXPECT_TRUE(mDisplays.hints[0].endsWith(QStringLiteral("Hinweis_DatenEinlesen.rtf")));
    // The path was stored in the INI without a trailing slash and is shown with one.
    EXPECT_EQ(mDisplays.shownPaths, QStringList{mRecords.path() + QLatin1Char('/')});

    // The question names count, path and classes; the notice comes after the swap.
    ASSERT_GE(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("question"));
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Abfrage"));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("Datenpfad: ") + mRecords.path()));
    EXPECT_TRUE(mUi.messages[0].text.contains(
        QStringLiteral("Es befinden sich 53 Schüler mit der Angabe Hauptschulabschlussprüfung aus der Klasse / den "
                       "Klassen 10a, 9G, 9a, 9b im BESTAND.")));
    EXPECT_EQ(mUi.messages[1].text, QStringLiteral("Die Klasse(n) 10a, 9G, 9a, 9b\r\nwurde(n) aus VENDRANO eingelesen!"));
    EXPECT_EQ(mUi.busyCaptions, QStringList{QStringLiteral("Einlesen")});
    // The busy display must have been closed again by the time the import returns, on success just
    // as on failure.
    EXPECT_FALSE(mUi.busyOpen);
    EXPECT_EQ(mDisplays.protocols.size(), 1);

    const QList<Candidate> rows = readCandidates(candidates());
    ASSERT_EQ(rows.size(), 53);
    EXPECT_FALSE(find(rows, QStringLiteral("Altmann")));           // the old candidates are gone
    EXPECT_FALSE(find(rows, QStringLiteral("Yilmaz")));            // GMS_ELT_N 6 of another origin
    EXPECT_TRUE(find(rows, QStringLiteral("Demir")));              // GMS_ELT_N 6 of origin 1240
    EXPECT_FALSE(find(rows, QStringLiteral("Neumann")));           // a class id without class
    EXPECT_FALSE(find(rows, QStringLiteral("Vogt")));              // deleted record
    EXPECT_FALSE(find(rows, QStringLiteral("Krüger")));            // level 10 with WAHL_PR 1
    // Class, sex, surname, first name in German order.
    for (int i = 1; i < rows.size(); ++i) {
        // Only neighbours of the same class and sex are compared, since the name order starts anew
        // with each such group. Equal names are allowed, hence LE rather than LT.
        if (rows[i].klasse != rows[i - 1].klasse || rows[i].geschlecht != rows[i - 1].geschlecht)
            continue;
        EXPECT_LE(germanKey(rows[i - 1].zuname + rows[i - 1].vorname), germanKey(rows[i].zuname + rows[i].vorname))
            << rows[i - 1].zuname.toStdString() << " / " << rows[i].zuname.toStdString();
    }
    EXPECT_EQ(rows.first().klasse, QStringLiteral("10a"));

    // The search compares the whole surname, so finding a row already proves that nothing was cut
    // off and no umlaut was changed.
    const Candidate *meyer = find(rows, QStringLiteral("Meyer-Lüdenscheidt-Öztürk"));
    ASSERT_TRUE(meyer);  // 25 characters come through whole
    EXPECT_EQ(find(rows, QStringLiteral("Brändle"))->geschlecht, QStringLiteral("w"));
    EXPECT_EQ(find(rows, QStringLiteral("Celik"))->geschlecht, QStringLiteral("m"));
    EXPECT_EQ(find(rows, QStringLiteral("Ruß"))->geschlecht, QString());  // SEX 3 stays empty
    EXPECT_FALSE(find(rows, QStringLiteral("Gößwein"))->geburtstag.isEmpty());
    EXPECT_EQ(find(rows, QStringLiteral("Kühn"))->relunter, QStringLiteral("Ethik"));
    EXPECT_EQ(find(rows, QStringLiteral("Rößler"))->relunter, QString());
    EXPECT_EQ(find(rows, QStringLiteral("Glück"))->relunter, QString());
    EXPECT_EQ(find(rows, QStringLiteral("Fröhlich"))->email, QString());  // no address record
    EXPECT_EQ(find(rows, QStringLiteral("Keller"))->vornamen, find(rows, QStringLiteral("Keller"))->vorname);
    EXPECT_EQ(find(rows, QStringLiteral("Demir"))->schulart, QStringLiteral("7"));
    EXPECT_EQ(find(rows, QStringLiteral("Hahn"))->niveau, QString());     // Hauptschule keeps it empty
    EXPECT_EQ(find(rows, QStringLiteral("Maier"))->lehrer.size(), 30);    // 38 characters cut to the field
    EXPECT_EQ(find(rows, QStringLiteral("Maier"))->lehrer, QStringLiteral("Dr. Anna-Katharina Müller-Lüde"));

    // The class table is the records program's, pruned to the imported classes.
    const std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(mData.path());
    // The optional is dereferenced below, so an unreadable class table has to end the test here.
    ASSERT_TRUE(classes);
    QStringList names;
    for (const domain::ClassDefinition &c : *classes)
        names.append(c.klasse.trimmed());
    // Sorting makes the comparison independent of the order in which the class table stores its
    // rows.
    names.sort();
    EXPECT_EQ(names, (QStringList{"10a", "9G", "9a", "9b"}));
    // Nothing of the staging stays behind.
    for (const QString &name : QDir(mData.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Hidden entries are listed too; otherwise a leftover whose name begins with a dot would
        // go unnoticed.
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("swap"))
                     || name.endsWith(QStringLiteral(".bak")) || name.startsWith(QStringLiteral("xyz"), Qt::CaseInsensitive)
                     || name.startsWith(QStringLiteral("BestandX"), Qt::CaseInsensitive))
            << name.toStdString();
    }
    // The indexes of both new tables are sound.
    dbf::DBSERVER check(candidates(), true, true);
    EXPECT_TRUE(check.CHECKINDEX());
    // Selecting the order by name also shows that the index has a tag called KLASSE, which a sound
    // index alone would not prove.
    EXPECT_TRUE(check.SETORDER(QStringLiteral("KLASSE")));
}

TEST_F(DirectImport, TheBarcodeCounterStandsAtTheHighestBarcodeInUse)
{
    // The counter table as the start-up's database check creates it, standing low.
    ASSERT_TRUE(dbf::DBCREATE(mData.filePath(QStringLiteral("Barcode.dbf")), data::barcodeSchema().structure()).ok());
    {
        dbf::DBSERVER counter(mData.filePath(QStringLiteral("Barcode.dbf")), false);
        ASSERT_TRUE(counter.APPEND());
        // The start value must lie below the highest barcode of the imported rows. Only then does
        // the equality at the end show that the import moved the counter.
        counter.FIELDPUT(QStringLiteral("BARNR"), 5);
        // The counter table is closed before the import starts, so the import does not meet a
        // table still held open by the test.
        ASSERT_TRUE(counter.CLOSE());
    }
    ASSERT_EQ(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Imported);
    const qint64 top = topBarcode(candidates());
    EXPECT_GT(top, 0);
    EXPECT_EQ(barcodeCounter(mData.path()), top);
}

// The table is read by a separate Python library, so an encoding error that the program's own
// engine makes both when writing and when reading would still show up.
TEST_F(DirectImport, AnotherReaderSeesTheNamesIntact)
{
    ASSERT_EQ(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Imported);
    QProcess process;
    // Needs python3 at this path with the dbf package installed. The script prints the number of
    // undeleted rows, the number of fields and then the long surname, each on its own line, and
    // the checks below rely on that order.
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, dbf\n"
                                  "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                                  "names = [r.zuname_s.strip() for r in t if not dbf.is_deleted(r)]\n"
                                  "print(len(names)); print(len(t.field_names))\n"
                                  "print([n for n in names if n.startswith('Meyer')][0])\n"
                                  "print(names.index('Ozan') < names.index('Özdemir') if 'Ozan' in names and 'Özdemir' in names else 'n/a')\n"),
                   candidates()});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // An exception in the script cuts its output short. The standard error is added to the failure
    // text so that the cause can be seen.
    ASSERT_GE(lines.size(), 3) << process.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("53"));
    // The expected field count comes from the schema, so this check follows when a field is added
    // there.
    EXPECT_EQ(lines[1].toInt(), data::qvpwHsSchema().fields.size());
    EXPECT_EQ(lines[2], QStringLiteral("Meyer-Lüdenscheidt-Öztürk"));
}

// A failure at any step, a No, or a refused sole use leaves every file of
// the data folder as it was.
struct FaultCase {
    // Becomes part of the test's name, so it must be unique within the suite and consist of
    // letters and digits.
    const char *name;
    transfer::ImportStep step;
    // Compared with the number the import passes to the hook along with the step; the fault occurs
    // only when both match.
    int n;
};

// Deriving from DirectImport gives every fault case its own fresh pair of folders.
class DirectImportFault : public DirectImport, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DirectImportFault, LeavesTheDataFolderByteIdentical)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    const FaultCase c = GetParam();
    // The case is captured by value because the hook stays installed until TearDown, after the
    // local variable is gone.
    transfer::setImportFaultHook([c](transfer::ImportStep step, int n) { return step == c.step && n == c.n; });
    const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mData.path());
    // Only success is ruled out. Which other outcome a fault leads to is left open, so the same
    // test fits all steps.
    EXPECT_NE(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(checksums(mData.path()), before);
    ASSERT_FALSE(mUi.messages.isEmpty());
    // The user must be told of the failure, and that notice has to be the last thing shown.
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("information"));
    EXPECT_FALSE(mUi.busyOpen);
    EXPECT_FALSE(mUi.progressOpen);
}

// Copy and Swap occur several times and are therefore tried with different numbers. For Swap the
// odd numbers 1 to 9 spread the fault over the exchange of the files, where some may already have
// been replaced and must be put back.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, DirectImportFault,
    ::testing::Values(FaultCase{"copy", transfer::ImportStep::Copy, 3}, FaultCase{"copycount", transfer::ImportStep::Copy, 0},
                      FaultCase{"selection", transfer::ImportStep::Selection, 0},
                      FaultCase{"worktables", transfer::ImportStep::WorkTables, 0},
                      FaultCase{"staging", transfer::ImportStep::Staging, 0},
                      FaultCase{"completion", transfer::ImportStep::Completion, 0},
                      FaultCase{"index", transfer::ImportStep::IndexBuild, 0},
                      FaultCase{"verify", transfer::ImportStep::Verify, 0},
                      FaultCase{"swap1", transfer::ImportStep::Swap, 1}, FaultCase{"swap3", transfer::ImportStep::Swap, 3},
                      FaultCase{"swap5", transfer::ImportStep::Swap, 5}, FaultCase{"swap7", transfer::ImportStep::Swap, 7},
                      FaultCase{"swap9", transfer::ImportStep::Swap, 9}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(DirectImport, NoLeavesEverythingAsItWas)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // Replaces the Yes from SetUp. A refusal must be reported as Cancelled, distinct from the
    // Failed of a real error.
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_EQ(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Cancelled);
    EXPECT_EQ(checksums(mData.path()), before);
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es wurden keine Daten eingelesen!"));
}

TEST_F(DirectImport, CandidatesFileInUseStopsBeforeAnyChange)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // A second user who merely reads the table is enough to block the import, which needs sole use
    // of the file.
    dbf::DBSERVER other(candidates(), true, true);
    // If the table had not really been opened, the import would meet no obstacle and the test
    // would prove nothing.
    ASSERT_TRUE(other.USED());
    EXPECT_EQ(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Failed);
    // Closed before the checksums are taken, so the folder is compared without the test's own
    // handle on the table.
    other.CLOSE();
    EXPECT_EQ(checksums(mData.path()), before);
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Einlesen im Moment nicht möglich!\r\n")));
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("QVPW_HS.DBF")));
}

TEST_F(DirectImport, KilledDuringTheSwapIsUndoneByTheDatabaseCheck)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    for (int n : {2, 6}) {
        // DieInSwap leaves the folder as a killed process would: the import returns Failed but
        // does not undo the exchange itself. The journal stays behind, and recover has to do the
        // work from it.
        transfer::setImportFaultHook([n](transfer::ImportStep step, int k) { return step == transfer::ImportStep::DieInSwap && k == n; });
        EXPECT_EQ(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Failed);
        EXPECT_TRUE(QFile::exists(dbcheck::SwapJournal::journalPath(candidates())));
        EXPECT_EQ(dbcheck::SwapJournal::recover(candidates()), dbcheck::SwapJournal::Recovery::Restored);
        // The checksums cover every file in the folder, so equality also shows that the recovery
        // removed the journal and all staged files. The second turn relies on this, as it starts
        // from the same state.
        EXPECT_EQ(checksums(mData.path()), before) << n;
        // The first run used up the Yes, and the second turn needs one of its own.
        mUi.answers = {UserInterface::Answer::Yes};
    }
}

// A BESTAND without one of the fields the selection relies on stops the
// import with a message naming that field, before anything changes.
TEST_F(DirectImport, ABestandWithoutAContractFieldIsNamed)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // Taken from the fixture because the copy in mRecords is replaced by a reduced table in the
    // first turn.
    const QString original = QDir(kRecordsFixture).filePath(QStringLiteral("BESTAND.dbf"));
    for (const char *missing : {"WAHL_PR", "DATEI", "ID_KLASSE", "GMS_ELT_N"}) {
        SCOPED_TRACE(missing);
        dbf::Structure fields;
        {
            // Copies the structure without the one field under test; upper and lower case make no
            // difference to the match.
            dbf::DBSERVER source(original, true, true);
            ASSERT_TRUE(source.USED());
            for (const dbf::FieldSpec &f : source.DBSTRUCT())
                if (f.name.compare(QLatin1String(missing), Qt::CaseInsensitive) != 0)
                    fields.append(f);
        }
        // All three files go, so nothing of the previous turn mixes with the new table. The index
        // must go as well, because QFile::copy below would refuse to replace it.
        for (const char *ext : {".dbf", ".fpt", ".cdx"})
            QFile::remove(QDir(mRecords.path()).filePath(QStringLiteral("BESTAND") + QLatin1String(ext)));
        const QString reduced = QDir(mRecords.path()).filePath(QStringLiteral("BESTAND.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(reduced, fields).ok());
        {
            // Fills the reduced table with the fixture's records, so the missing field is the only
            // thing wrong with it.
            dbf::DBSERVER source(original, true, true);
            transfer::MYDBSERVER target(reduced, false);
            ASSERT_TRUE(target.MYAPPENDDB(source).has_value());
            // Must be closed before the import opens the same file.
            ASSERT_TRUE(target.CLOSE());
        }
        // The index file must be there, as the copy step requires.
        ASSERT_TRUE(QFile::copy(QDir(kRecordsFixture).filePath(QStringLiteral("BESTAND.cdx")),
                                QDir(mRecords.path()).filePath(QStringLiteral("BESTAND.cdx"))));
        // With the list emptied, the last message checked below belongs to this turn and not to an
        // earlier one.
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        EXPECT_NE(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Imported);
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("fehlt das Feld %1").arg(QLatin1String(missing))))
            << mUi.messages.last().text.toStdString();
        // One snapshot serves all turns, since each refused import has to leave the folder in its
        // first state.
        EXPECT_EQ(checksums(mData.path()), before);
    }
}

// The records program's index files are not needed: a Klassen.cdx without
// the tag ID_KLASSE (here the index of another table) or one that is no
// index at all selects the same pupils.
TEST_F(DirectImport, AForeignClassIndexWithoutItsTagChangesNothing)
{
    const QString classIndex = QDir(mRecords.path()).filePath(QStringLiteral("Klassen.cdx"));
    for (const QByteArray &replacement :
         {readAll(QDir(mRecords.path()).filePath(QStringLiteral("Adressen.cdx"))), QByteArray(4096, '\x5a')}) {
        // A copied file takes over the permissions of its source. Deleting it first lets a new one
        // be written even when the fixture is read-only.
        QFile::remove(classIndex);
        QFile index(classIndex);
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(replacement);
        index.close();
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mData.path());
        ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
        EXPECT_EQ(outcome.count, 53);
        // This is the class table in the data folder. Its index has to be sound although the one
        // in the records folder was not.
        dbf::DBSERVER classes(mData.filePath(QStringLiteral("Klassen.dbf")), true, true);
        EXPECT_TRUE(classes.CHECKINDEX());  // built anew by our engine
    }
}

// The disk fills up at some point of the import: a file-size limit makes
// every write past it fail as a full disk would, from the copy of the
// records program's tables through the work tables and the staged files.
// Each run either imports completely or leaves the data folder as it was.
TEST_F(DirectImport, AFullDiskAtAnyPointLeavesTheDataFolderAsItWas)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process. Once
    // ignored, the write merely fails with an error, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    int failedAfterTheQuestion = 0;
    // The limits rise from 2 KiB to 192 KiB, so the failure moves to ever later and larger files
    // until an import fits.
    for (const rlim_t limit : {rlim_t(2048), rlim_t(16384), rlim_t(49152), rlim_t(65536), rlim_t(98304),
                               rlim_t(131072), rlim_t(196608)}) {
        SCOPED_TRACE(limit);
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        // Only the soft limit is lowered. The hard limit keeps its old value, which is why the
        // limit can be raised again without special rights.
        rlimit small = old;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mData.path());
        // The limit applies to the whole process, including any log file the test output goes to,
        // so it is lifted before the first check can report anything.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(mUi.busyOpen);
        EXPECT_FALSE(mUi.progressOpen);
        if (outcome.kind == transfer::ImportOutcome::Kind::Imported) {
            // Room enough: the import is whole.
            EXPECT_EQ(readCandidates(candidates()).size(), 53);
            // The data folder now holds the new tables and no longer matches the snapshot, so
            // further turns could not be compared with it.
            break;
        }
        EXPECT_EQ(checksums(mData.path()), before);
        // Here the import is still running and can clean up by itself; a journal left for the
        // database check would mean that it had not.
        EXPECT_FALSE(QFile::exists(dbcheck::SwapJournal::journalPath(candidates())));
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("information"));
        // Small limits already stop the copying, before the user is asked. The question among the
        // messages shows that a run got past that stage.
        bool asked = false;
        for (const auto &m : mUi.messages)
            asked = asked || m.kind == QStringLiteral("question");
        failedAfterTheQuestion += asked ? 1 : 0;
    }
    std::signal(SIGXFSZ, SIG_DFL);
    // At least one limit hit the staging of the new files, after the user's Yes.
    EXPECT_GT(failedAfterTheQuestion, 0);
}

// Where the records folder is: the shared INI, the path dialog, the chooser.
TEST_F(DirectImport, PathFromTheChooserAndItsRefusals)
{
    // Choice 2 goes on to the folder chooser, whose reply is mDisplays.folder; an empty reply
    // stands for a cancelled chooser.
    mDisplays.pathChoice = 2;
    mDisplays.folder = QString();
    EXPECT_EQ(transfer::HOLEQVDATENPFAD(), QString());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Abbruch wegen fehlender Pfadangabe!"));
    mDisplays.folder = mData.path();  // no Bestand.Dbf there
    EXPECT_EQ(transfer::HOLEQVDATENPFAD(), QString());
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Im angegebenen Verzeichnis \r\n") + mData.path()));
    mDisplays.folder = mRecords.path();
    // An accepted folder is returned with a slash added at its end, while each refusal gives an
    // empty string.
    EXPECT_EQ(transfer::HOLEQVDATENPFAD(), mRecords.path() + QLatin1Char('/'));
    // A stale INI entry shows an empty path line.
    QFile::remove(QDir(mRecords.path()).filePath(QStringLiteral("BESTAND.dbf")));
    // Choice 1 takes the path shown in the dialog. The INI still names the folder, but without
    // BESTAND.dbf in it the line is empty and so is the result.
    mDisplays.pathChoice = 1;
    EXPECT_EQ(transfer::HOLEQVDATENPFAD(), QString());
    EXPECT_EQ(mDisplays.shownPaths.last(), QString());
}

TEST_F(DirectImport, DamagedOrIncompleteRecordsFolderStopsWithAMessage)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    struct Damage {
        const char *file;
        int keepBytes; // -1: remove the file
        // Text that has to occur in one of the messages, so that the user learns which file is at
        // fault.
        const char *expected;
    };
    const Damage cases[] = {
        {"Adressen.cdx", -1, "Datei ADRESSEN.CDX fehlt!"},
        {"BESTAND.dbf", 700, "BESTAND.DBF"},
        {"Klassen.dbf", 200, "KLASSEN.DBF"},
    };
    for (const Damage &d : cases) {
        // Restores the complete folder first, so each case has exactly one damaged file. Deleting
        // comes before copying because QFile::copy does not overwrite.
        for (const QString &name : QDir(kRecordsFixture).entryList(QDir::Files)) {
            QFile::remove(QDir(mRecords.path()).filePath(name));
            QFile::copy(QDir(kRecordsFixture).filePath(name), QDir(mRecords.path()).filePath(name));
        }
        QFile file(QDir(mRecords.path()).filePath(QString::fromLatin1(d.file)));
        if (d.keepBytes < 0) {
            file.remove();
        } else {
            // The copy may have inherited read-only permissions from the fixture, and shortening
            // the file would then fail.
            file.setPermissions(file.permissions() | QFile::WriteOwner);
            ASSERT_TRUE(file.resize(d.keepBytes));
        }
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        EXPECT_NE(transfer::EINLESENSTART1(mData.path(), mData.path()).kind, transfer::ImportOutcome::Kind::Imported)
            << d.file;
        // Any message of the run may name the file, not just the last one.
        bool named = false;
        for (const auto &m : mUi.messages)
            named = named || m.text.contains(QString::fromLatin1(d.expected));
        EXPECT_TRUE(named) << d.file;
        EXPECT_EQ(checksums(mData.path()), before) << d.file;
    }
}

// Unlike a missing index file, which stops the import, a missing memo file must not change the
// result: the same 53 pupils are selected.
TEST_F(DirectImport, MissingMemoFileOfBestandIsNoError)
{
    QFile::remove(QDir(mRecords.path()).filePath(QStringLiteral("BESTAND.fpt")));
    const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mData.path());
    EXPECT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 53);
}

// The two selection rules as tables.
TEST(SelectionRules, DirectAndArchiveImport)
{
    // The last two columns are the expected answers of the two rules for the same pupil; the
    // others go into PupilFacts in this order.
    struct Row {
        const char *type;
        int level, wish, gms, origin;
        bool direct, archive;
    };
    // For types 2 and 3, level 9 needs wish 1; for type 2, level 10 needs wish 2. Type 7 ignores
    // the wish, which is 0 here, and goes by gms. The rules part in one row only: type 7, level 9,
    // gms 6 is taken by both with origin 1240, but with origin 1100 by the archive import alone.
    const Row rows[] = {
        {"2", 9, 1, 0, 0, true, true},     {"2", 9, 2, 0, 0, false, false},  {"2", 10, 2, 0, 0, true, true},
        {"2", 10, 1, 0, 0, false, false},  {"3", 9, 1, 0, 0, true, true},    {"3", 10, 1, 0, 0, false, false},
        {"7", 9, 0, 1, 0, true, true},     {"7", 9, 0, 6, 1240, true, true}, {"7", 9, 0, 6, 1100, false, true},
        {"7", 10, 0, 3, 0, true, true},    {"7", 10, 0, 1, 0, false, false}, {"", 9, 1, 0, 0, false, false},
        {"2", 8, 1, 0, 0, false, false},
    };
    for (const Row &r : rows) {
        const transfer::PupilFacts facts{QString::fromLatin1(r.type), r.level, r.wish, r.gms, r.origin};
        EXPECT_EQ(transfer::selectedForDirectImport(facts), r.direct) << r.type << r.level << r.gms << r.origin;
        EXPECT_EQ(transfer::selectedForArchiveImport(facts), r.archive) << r.type << r.level << r.gms << r.origin;
    }
}

TEST(SelectionRules, CompletionTexts)
{
    EXPECT_EQ(transfer::religionTextFor(807), QStringLiteral("ev"));
    EXPECT_EQ(transfer::religionTextFor(9790), QStringLiteral("jüd. RU"));
    EXPECT_EQ(transfer::religionTextFor(26523), QStringLiteral("kk. RU"));
    // A number without a text gives an empty string, as 0 does, and not a substitute text.
    EXPECT_EQ(transfer::religionTextFor(9685), QString());
    EXPECT_EQ(transfer::religionTextFor(0), QString());
    EXPECT_EQ(transfer::profileTextFor(9793), QStringLiteral("Technik"));
    EXPECT_EQ(transfer::profileTextFor(210001), QStringLiteral("Alltagskultur, Ernährung, Soziales"));
    // Two different numbers may lead to the same text, so the number cannot be recovered from it.
    EXPECT_EQ(transfer::profileTextFor(26585), QStringLiteral("Alltagskultur, Ernährung, Soziales"));
    EXPECT_EQ(transfer::profileTextFor(9211), QStringLiteral("Französisch"));
    // The neighbour 210001 has a text but 210002 has none: single numbers count, not ranges.
    EXPECT_EQ(transfer::profileTextFor(210002), QString());
    EXPECT_EQ(transfer::gmsProfileTextFor(200015), QStringLiteral("Informatik-Mathematik-Physik"));
    EXPECT_EQ(transfer::gmsProfileTextFor(200011), QStringLiteral("Musik"));
    EXPECT_EQ(transfer::gmsProfileTextFor(1), QString());
}

} // namespace
