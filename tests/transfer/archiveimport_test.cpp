/*
 * Runs the import of an encrypted zip archive against a small candidates file and checks both the
 * result and that a refused or broken import changes nothing. The fixture builds folders for data,
 * program, stick and machine; a test packs the archive onto the stick, calls import() and then
 * reads tables, messages or checksums back. Failures come from damaged archives, a fault hook, a
 * second opening of the candidates file or a limit on file size. The program folder, the medium
 * chooser and the fault hook outlive a test object, so TearDown resets them.
 */
#include "base/installation.h"
#include "data/barcodecounter.h"
#include "data/codetables.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/appenddb.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using testfixtures::importFixture;

const QString kArchiveFixture = importFixture("archive");
// SetUp writes this into the installation file and zipMembers() packs with it by default, so both
// sides agree. The refusals also search each message for it, as it must not be shown to the user.
const QString kPassword = QStringLiteral("Pruef-Export-16x");

// Turns a message the user saw into a test failure, but only if the import did not succeed, so a
// failing run tells why. It expands to a bare if without else; placed before an else it would
// capture it.
#define ADD_FAILURE_IF_NOT_IMPORTED(o, m) \
    if ((o).kind != transfer::ImportOutcome::Kind::Imported) ADD_FAILURE() << (m).title.toStdString() << ": " << (m).text.toStdString()

using testfixtures::StickTable;

using testfixtures::checksums;

using testfixtures::barcodeCounter;
using testfixtures::topBarcode;

// Succeeds only if the program started, ended by itself within 60 seconds and returned 0. The exit
// status is checked before the exit code because the code means nothing after a crash.
bool run(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The members are public because the case table of the refusals holds lambdas that take an
// ArchiveImport reference. A test class derived from the fixture may not reach protected members
// through a reference to the base.
class ArchiveImport : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mProgram.isValid() && mStick.isValid() && mMachine.isValid());
        QFile ini(mProgram.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Installation]\r\nZipPasswortExport=" + kPassword.toLatin1() + "\r\n");
        ini.close();
        installation::setProgramFolder(mProgram.path());
        // Stands in for the user's choice of a medium by taking the first one offered.
        domain::setMediumChooser([](const QStringList &offered) { return std::optional<QString>(offered.value(0)); });
        mFolder = mStick.filePath(QStringLiteral("QV-Export/QVZa_RI"));
        QDir().mkpath(mFolder);

        // Two pupils are present before each import. The expected counts build on them: 2 + 54 =
        // 56 after an import that adds, 54 after one that replaces.
        const QString candidates = mData.filePath(QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
        dbf::DBSERVER server(candidates, false);
        for (const char *name : {"Altmann", "Vorjahr"}) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromLatin1(name));
        }
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        server.CLOSE();
        mUi.answers = {UserInterface::Answer::Yes};
    }
    void TearDown() override
    {
        domain::setMediumChooser({});
        installation::setProgramFolder(QString());
        transfer::setImportFaultHook({});
    }
    QString archive() const { return mFolder + QStringLiteral("/QVExport_QVZa_RI.zip"); }
    // The counter table as the start-up's database check creates it, standing low.
    void setLowCounter(int value = 5)
    {
        const QString table = mData.filePath(QStringLiteral("Barcode.dbf"));
        // May be called again within a test: the table is created only if it is missing and a
        // record is appended only if there is none, so a later call just rewrites record 1.
        if (!QFile::exists(table)) {
            ASSERT_TRUE(dbf::DBCREATE(table, data::barcodeSchema().structure()).ok());
        }
        dbf::DBSERVER counter(table, false);
        if (counter.RECCOUNT() == 0) {
            ASSERT_TRUE(counter.APPEND());
        }
        counter.GOTO(1);
        counter.FIELDPUT(QStringLiteral("BARNR"), value);
        ASSERT_TRUE(counter.CLOSE());
    }
    // The barcode numbers the candidates file holds.
    QSet<qint64> barcodesInUse()
    {
        QSet<qint64> numbers;
        dbf::DBSERVER server(mData.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
        // Walks by record number instead of by an order, so the result does not depend on an
        // index. A record whose barcode yields no number is passed over, and the set keeps a
        // number once even if two records carry it.
        for (quint32 recno = 1; recno <= server.RECCOUNT(); ++recno) {
            server.GOTO(recno);
            if (const std::optional<qint64> n = data::barcodeNumber(server.FIELDGET(QStringLiteral("BARCODE")).toString()))
                numbers.insert(*n);
        }
        return numbers;
    }
    // The fixture members packed by Info-ZIP with the traditional encryption.
    void zipMembers(const QStringList &members, const QString &password = kPassword)
    {
        // With -j the members are stored without their folders. zip adds to an archive that
        // already exists, so a test that packs more than once has to remove the old archive first,
        // or members of the earlier round would remain in it.
        QStringList args{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), password, archive()};
        for (const QString &m : members)
            args.append(QDir(kArchiveFixture).filePath(m));
        ASSERT_TRUE(run(QStringLiteral("zip"), args, mFolder));
    }
    int candidateCount()
    {
        dbf::DBSERVER server(mData.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
        return int(server.visibleCount());
    }
    transfer::ImportOutcome import(bool deleteExisting = false)
    {
        return transfer::EINLESENSTART2(deleteExisting, mData.path(), mMachine.path());
    }

    QTemporaryDir mData, mProgram, mStick, mMachine;
    QString mFolder;
    // Built from the path of mStick, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    StickTable mMounts{mStick.path()};
    RecordingUserInterface mUi;
    const QStringList kAll{"QVTRANS.dbf", "QVTRANS.cdx", "Klassen.dbf", "Klassen.cdx"};
};

TEST_F(ArchiveImport, TraditionalArchiveAddsTheFiftyFourPupilsAfterThePresentOnes)
{
    zipMembers(kAll);
    const transfer::ImportOutcome outcome = import();
    // Runs before the assertion below, which would end the test without showing what the import
    // had told the user.
    for (const auto &m : mUi.messages)
        ADD_FAILURE_IF_NOT_IMPORTED(outcome, m);
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(outcome.count, 54);
    EXPECT_EQ(candidateCount(), 56);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Abfrage"));
    EXPECT_TRUE(mUi.messages[0].text.startsWith(QStringLiteral("Es befinden sich 54 Schüler aus\r\nder Klasse / den Klassen ")));
    bool notice = false;
    for (const auto &m : mUi.messages)
        notice = notice || m.text == QStringLiteral("Es wurden 54 Schüler eingelesen!");
    EXPECT_TRUE(notice);
    dbf::DBSERVER server(mData.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
    server.GOTOP();
    EXPECT_EQ(server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Altmann"));
    // Records 1 and 2 are the present pupils, so 3 is the first one that came from the archive.
    server.GOTO(3);
    EXPECT_EQ(server.FIELDGET(QStringLiteral("MERKER")).toString().trimmed(), QStringLiteral("X"));
    EXPECT_TRUE(server.CHECKINDEX());
    // Members stay in the import folder until the program closes.
    EXPECT_TRUE(QFile::exists(transfer::importFolder(mMachine.path()) + QStringLiteral("/QVTRANS.dbf")));
    EXPECT_TRUE(transfer::KILLIMPORTDATEIEN(mMachine.path()));
    EXPECT_TRUE(QDir(transfer::importFolder(mMachine.path())).entryList(QDir::Files).isEmpty());
}

// The archive's class table replaces the office's whole (not pruned), and
// the barcode counter stands at the highest barcode in use.
TEST_F(ArchiveImport, TheClassTableIsTheArchivesAndTheCounterFollowsTheBarcodes)
{
    setLowCounter();
    // The office's own class table, which the import replaces.
    ASSERT_TRUE(dbf::DBCREATE(mData.filePath(QStringLiteral("Klassen.dbf")), data::klassenSchema().structure()).ok());
    {
        // This single class 9x would show up in the comparison below if the import merged the
        // tables instead of replacing the whole table.
        dbf::DBSERVER own(mData.filePath(QStringLiteral("Klassen.dbf")), false);
        EXPECT_TRUE(own.APPEND());
        own.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
        own.CLOSE();
    }
    zipMembers(kAll);
    ASSERT_EQ(import().kind, transfer::ImportOutcome::Kind::Imported);
    auto classNames = [](const QString &file) {
        QStringList names;
        dbf::DBSERVER table(file, true, true);
        for (bool moved = table.GOTOP(); moved && !table.ISEOF(); moved = table.SKIP(1))
            names << table.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed();
        return names;
    };
    const QStringList archived = classNames(QDir(kArchiveFixture).filePath(QStringLiteral("Klassen.dbf")));
    // Without this, two empty lists would compare equal and the next check would prove nothing.
    EXPECT_FALSE(archived.isEmpty());
    EXPECT_EQ(classNames(mData.filePath(QStringLiteral("Klassen.dbf"))), archived);
    const qint64 top = topBarcode(mData.filePath(QStringLiteral("QVPW_HS.dbf")));
    EXPECT_GT(top, 0);
    EXPECT_EQ(barcodeCounter(mData.path()), top);
}

// An import ended in its swap, or after it and before the closing checks,
// leaves no barcode that a draw would hand out a second time: the counter
// passes the incoming barcodes before the first file moves, and a draw
// passes any barcode in use.
TEST_F(ArchiveImport, AnImportEndedAroundItsSwapLeavesNoBarcodeToBeDrawnTwice)
{
    setLowCounter();
    zipMembers(kAll);

    // The hook is asked at the steps of the import; answering true here breaks it off inside the
    // swap of the files, at k = 1.
    transfer::setImportFaultHook(
        [](transfer::ImportStep step, int k) { return step == transfer::ImportStep::DieInSwap && k == 1; });
    EXPECT_EQ(import().kind, transfer::ImportOutcome::Kind::Failed);
    transfer::setImportFaultHook({});
    // Read before the recovery and before the second import, so it shows what the broken run alone
    // had left in the counter.
    const qint64 counterAfterTheKill = barcodeCounter(mData.path());
    // Has to come before the next import: it puts back the candidates file that the interrupted
    // swap left behind.
    EXPECT_EQ(dbcheck::SwapJournal::recover(mData.filePath(QStringLiteral("QVPW_HS.dbf"))),
              dbcheck::SwapJournal::Recovery::Restored);

    // Imported whole, and the counter then put back as an older program or
    // a lost write would leave it, right below a barcode in use: the draws
    // jump past every barcode in use.
    mUi.answers = {UserInterface::Answer::Yes};
    ASSERT_EQ(import().kind, transfer::ImportOutcome::Kind::Imported);
    // The same pupils came in: the killed run had passed their barcodes already.
    const qint64 incoming = topBarcode(mData.filePath(QStringLiteral("QVPW_HS.dbf")));
    // The counter started at 5. Only if the incoming barcodes lie above that does the next check
    // show that the broken run really moved the counter.
    ASSERT_GT(incoming, 5);
    EXPECT_GE(counterAfterTheKill, incoming);
    const QSet<qint64> inUse = barcodesInUse();
    ASSERT_FALSE(inUse.isEmpty());
    const qint64 lowest = *std::min_element(inUse.begin(), inUse.end());
    const qint64 greatest = *std::max_element(inUse.begin(), inUse.end());
    ASSERT_LT(lowest, greatest);
    // The next number in plain counting would then be the lowest barcode in use, a certain
    // collision. The assertion above makes sure that there are further barcodes beyond it to be
    // passed.
    setLowCounter(int(lowest - 1));
    for (int draw = 0; draw < 3; ++draw) {
        const std::optional<int> drawn = data::drawBarcode(mData.path());
        ASSERT_TRUE(drawn.has_value());
        EXPECT_FALSE(inUse.contains(*drawn)) << *drawn;
        // If the barcodes in use ran from 10 to 20, the counter would stand at 9 and the three
        // draws would have to give 21, 22 and 23.
        EXPECT_EQ(*drawn, greatest + 1 + draw);
    }
}

TEST_F(ArchiveImport, AesArchiveWithTheDeletionConfirmedReplacesTheCandidates)
{
    QStringList args{QStringLiteral("a"), QStringLiteral("-bso0"), QStringLiteral("-tzip"), QStringLiteral("-p") + kPassword,
                     QStringLiteral("-mem=AES256"), archive()};
    // The same four members as in the other tests, but packed with AES-256 by 7-Zip, so the import
    // has to read both kinds of zip encryption.
    for (const QString &m : kAll)
        args.append(QDir(kArchiveFixture).filePath(m));
    ASSERT_TRUE(run(QStringLiteral("7zz"), args, mFolder));
    ASSERT_EQ(import(true).kind, transfer::ImportOutcome::Kind::Imported);
    EXPECT_EQ(candidateCount(), 54);
}

TEST_F(ArchiveImport, RefusalsLeaveTheDataFolderByteIdentical)
{
    struct Case {
        const char *name;
        std::function<void(ArchiveImport &)> prepare;
        const char *message; // part of a message the user sees
    };
    // Each case prepares its own archive, or none, and names a text that has to occur in a
    // message. "in use" is the one that also needs something done outside its lambda: the loop
    // below holds the candidates file open for it.
    const QList<Case> cases = {
        {"wrong password", [](ArchiveImport &t) { t.zipMembers(t.kAll, QStringLiteral("falsch")); }, ""},
        {"member missing", [](ArchiveImport &t) { t.zipMembers({"QVTRANS.dbf", "QVTRANS.cdx", "Klassen.dbf"}); },
         "Datei KLASSEN.CDX fehlt!"},
        {"no archive", [](ArchiveImport &) {}, "Die einzulesende Datei wurde nicht gefunden werden!"},
        {"truncated",
         [](ArchiveImport &t) {
             t.zipMembers(t.kAll);
             QFile f(t.archive());
             // A zip file keeps its directory at the end, so cutting it in half removes the list
             // of members.
             f.resize(f.size() / 2);
         },
         ""},
        {"answer no", [](ArchiveImport &t) { t.zipMembers(t.kAll); t.mUi.answers = {UserInterface::Answer::No}; }, "Sollen diese"},
        {"in use", [](ArchiveImport &t) { t.zipMembers(t.kAll); }, "Einlesen im Moment nicht möglich!"},
        {"fault", [](ArchiveImport &t) {
             t.zipMembers(t.kAll);
             transfer::setImportFaultHook([](transfer::ImportStep s, int n) { return s == transfer::ImportStep::Swap && n == 2; });
         }, "Es wurden keine Daten eingelesen!"},
        {"hostile names",
         [](ArchiveImport &t) {
             // Written with Python because zip -j would strip the folders. writestr stores the
             // names as given: one climbs out of the folder, one is an absolute path, and the
             // other two are ordinary.
             const QString script = QStringLiteral(
                 "import sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                 "for n in ['../Klassen.dbf', '/tmp/QVTRANS.dbf', 'QVTRANS.cdx', 'Klassen.cdx']:\n"
                 "    z.writestr(n, b'x')\n");
             ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, t.archive()}, t.mFolder));
         },
         "unzulässige"},
    };
    // Taken once for the whole list: since no case may change the data folder, the same checksums
    // must hold after each of them.
    const QMap<QString, QByteArray> before = checksums(mData.path());
    for (const Case &c : cases) {
        QFile::remove(archive());
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        c.prepare(*this);
        std::unique_ptr<dbf::DBSERVER> other;
        if (QString::fromLatin1(c.name) == QLatin1String("in use"))
            other = std::make_unique<dbf::DBSERVER>(mData.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
        EXPECT_NE(import().kind, transfer::ImportOutcome::Kind::Imported) << c.name;
        // The second opening must last through the import, and ends here before the files are read
        // for their checksums.
        other.reset();
        // The hook would otherwise stay set and break the cases that follow.
        transfer::setImportFaultHook({});
        EXPECT_EQ(checksums(mData.path()), before) << c.name;
        EXPECT_FALSE(mUi.messages.isEmpty()) << c.name;
        bool seen = false;
        for (const auto &m : mUi.messages)
            seen = seen || m.text.contains(QString::fromUtf8(c.message));
        EXPECT_TRUE(seen) << c.name;
        for (const auto &m : mUi.messages)
            EXPECT_FALSE(m.text.contains(kPassword)) << c.name;
        EXPECT_FALSE(mUi.busyOpen) << c.name;
    }
    // Nothing outside the import folder was written by the hostile archive.
    EXPECT_FALSE(QFile::exists(mMachine.path() + QStringLiteral("/Klassen.dbf")));
}

// A transfer table without one of the fields the selection relies on stops
// the import with a message naming that field, before anything changes.
TEST_F(ArchiveImport, ATransferTableWithoutAContractFieldIsNamed)
{
    const QMap<QString, QByteArray> before = checksums(mData.path());
    const QString original = QDir(kArchiveFixture).filePath(QStringLiteral("QVTRANS.dbf"));
    QTemporaryDir work;
    for (const char *missing : {"SCHULART", "KL_NR", "WAHL_PR", "DATEI", "MERKER"}) {
        SCOPED_TRACE(missing);
        dbf::Structure fields;
        {
            dbf::DBSERVER source(original, true, true);
            ASSERT_TRUE(source.USED());
            // Takes over the structure field by field except the one under test; the names are
            // compared without regard to case.
            for (const dbf::FieldSpec &f : source.DBSTRUCT())
                if (f.name.compare(QLatin1String(missing), Qt::CaseInsensitive) != 0)
                    fields.append(f);
        }
        // The table is created under the same name in each round, so the files of the round before
        // have to go first.
        for (const QString &name : QDir(work.path()).entryList(QDir::Files))
            QFile::remove(work.filePath(name));
        const QString reduced = work.filePath(QStringLiteral("QVTRANS.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(reduced, fields).ok());
        {
            dbf::DBSERVER source(original, true, true);
            transfer::MYDBSERVER target(reduced, false);
            // MYAPPENDDB copies by field name, so a field the reduced table lacks is simply not
            // carried over, and the records are otherwise those of the fixture.
            ASSERT_TRUE(target.MYAPPENDDB(source).has_value());
            ASSERT_TRUE(target.CLOSE());
        }
        QFile::remove(archive());
        // The reduced table replaces the original in the archive, while its index file and both
        // class files are the unchanged ones of the fixture.
        QStringList args{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), kPassword, archive(), reduced};
        for (const char *member : {"QVTRANS.cdx", "Klassen.dbf", "Klassen.cdx"})
            args.append(QDir(kArchiveFixture).filePath(QString::fromLatin1(member)));
        ASSERT_TRUE(run(QStringLiteral("zip"), args, mFolder));
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        EXPECT_NE(import().kind, transfer::ImportOutcome::Kind::Imported);
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("fehlt das Feld %1").arg(QLatin1String(missing))))
            << mUi.messages.last().text.toStdString();
        EXPECT_EQ(checksums(mData.path()), before);
    }
}

// The disk fills up at some point of the archive import (unpacking, the
// staged copies, the new candidates file): each run either imports
// completely or leaves the data folder as it was.
TEST_F(ArchiveImport, AFullDiskAtAnyPointLeavesTheDataFolderAsItWas)
{
    zipMembers(kAll);
    const QMap<QString, QByteArray> before = checksums(mData.path());
    // A write beyond the size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // the write fails with an error instead, and the import can react to it as to a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    int failedAfterTheQuestion = 0;
    bool imported = false;
    // The limit applies to each file on its own, not to their sum. It grows from 2 KiB to 384 KiB,
    // so the failure moves on to later and larger files, until a run succeeds and ends the loop.
    for (const rlim_t limit : {rlim_t(2048), rlim_t(16384), rlim_t(40960), rlim_t(65536), rlim_t(98304),
                               rlim_t(131072), rlim_t(196608), rlim_t(393216)}) {
        SCOPED_TRACE(limit);
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        rlimit small = old;
        // Only the soft limit is lowered. The hard one stays as it was, so the process may raise
        // the soft limit again without special rights.
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const transfer::ImportOutcome outcome = import();
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(mUi.busyOpen);
        EXPECT_FALSE(mUi.progressOpen);
        if (outcome.kind == transfer::ImportOutcome::Kind::Imported) {
            EXPECT_EQ(candidateCount(), 56);
            imported = true;
            break;
        }
        EXPECT_EQ(checksums(mData.path()), before);
        ASSERT_FALSE(mUi.messages.isEmpty());
        bool asked = false;
        for (const auto &m : mUi.messages)
            asked = asked || m.kind == QStringLiteral("question");
        // Counts the runs that had already asked the user when they failed. At least one is
        // required below; otherwise the limits would have tested nothing but the early unpacking.
        failedAfterTheQuestion += asked ? 1 : 0;
    }
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_GT(failedAfterTheQuestion, 0);
    EXPECT_TRUE(imported);
}

TEST_F(ArchiveImport, NoPasswordInTheInstallationFileStops)
{
    zipMembers(kAll);
    QFile ini(mProgram.filePath(QStringLiteral("QVStart.ini")));
    // WriteOnly empties the file that SetUp had written, so the section remains without its
    // password entry.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Installation]\r\n");
    ini.close();
    const QMap<QString, QByteArray> before = checksums(mData.path());
    EXPECT_EQ(import().kind, transfer::ImportOutcome::Kind::Failed);
    EXPECT_EQ(checksums(mData.path()), before);
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("ZipPasswortExport")));
}

} // namespace
