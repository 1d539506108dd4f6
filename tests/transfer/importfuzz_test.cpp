// Damaged and hostile input for both candidate imports: truncated and
// bit-flipped copies of the records program's tables and of its export
// archive, and archives whose members try to reach outside the import
// folder. Every run ends with a message to the user; a run that does not
// import leaves the data folder byte for byte as it was, and a run that
// does import leaves sound tables.
#include "base/installation.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/csvsource.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// zipMembers() encrypts with this and SetUp writes it to QVStart.ini, so both have to use the same
// value.
const QString kPassword = QStringLiteral("Pruef-Export-16x");

using testfixtures::importFixture;

using testfixtures::StickTable;

using testfixtures::checksums;

// A file that cannot be opened gives the same empty result as an empty file. Where that difference
// matters, the caller has to check for it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if every byte was accepted. The old content is dropped first, so a shortened
// version does not keep the tail of a longer file.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Damaged versions of bytes: cut at a few places, and bits flipped at random
// places (a fixed seed, so a failure can be repeated).
QList<QPair<QString, QByteArray>> damagedVersions(const QByteArray &bytes, quint32 seed, int flips)
{
    QList<QPair<QString, QByteArray>> versions;
    // Cuts that would not shorten the input are left out. 900 bytes give cuts at 0, 10, 31, 33,
    // 300 and 899, while 20 bytes give only 0, 10, 6 and 19. Empty input gives none.
    for (qsizetype cut : {qsizetype(0), qsizetype(10), qsizetype(31), qsizetype(33), bytes.size() / 3, bytes.size() - 1})
        if (cut >= 0 && cut < bytes.size())
            versions.append({QStringLiteral("cut at %1").arg(cut), bytes.left(cut)});
    QRandomGenerator random(seed);
    for (int i = 0; i < flips; ++i) {
        // Each version starts from the undamaged bytes. The copy shares their memory until the
        // first write, which then detaches it, so the original stays as it was.
        QByteArray copy = bytes;
        // Mostly the header and field descriptors, where damage does most harm.
        const int n = 1 + int(random.bounded(4));
        QStringList where;
        for (int k = 0; k < n; ++k) {
            // About half of the places are drawn from the first 1024 bytes, the rest from the
            // whole file. A 600-byte input uses 600 as its limit in both cases. The input must not
            // be empty here, since there would be no byte to change.
            const qsizetype limit = random.bounded(2) ? qMin<qsizetype>(copy.size(), 1024) : copy.size();
            const qsizetype at = qsizetype(random.bounded(quint32(limit)));
            // Flips one of the eight bits: 0x41 with bit 5 flipped becomes 0x61. If the same bit
            // of the same byte is drawn twice, the second flip undoes the first.
            copy[at] = char(copy[at] ^ char(1 << random.bounded(8)));
            where.append(QString::number(at));
        }
        // The positions go into the name of the version, which checkRun() prints with a failure.
        versions.append({QStringLiteral("bits flipped at ") + where.join(QLatin1Char(',')), copy});
    }
    return versions;
}

// Holds the data folder that the import runs change. SetUp builds it and records its checksums in
// mBefore; a derived fixture then calls saveDataFolder() once, before its first run. After each
// run checkRun() compares the folder with mBefore, or checks the imported table and restores the
// folder from mSaved.
class DataFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mMachine.isValid());
        const QString candidates = mData.filePath(QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
        dbf::DBSERVER server(candidates, false);
        for (const char *name : {"Altmann", "Vorjahr"}) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromLatin1(name));
        }
        // The orders are created once both records are in, so the index starts out covering them.
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        server.CLOSE();
        const QString classes = mData.filePath(QStringLiteral("Klassen.dbf"));
        ASSERT_TRUE(dbf::DBCREATE(classes, data::klassenSchema().structure()).ok());
        dbf::DBSERVER klassen(classes, false);
        EXPECT_TRUE(klassen.APPEND());
        klassen.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
        klassen.CLOSE();
        // Taken only after both tables are closed, so the checksums describe their final bytes on
        // disk.
        mBefore = checksums(mData.path());
    }

    // After one run: a message was shown; either the data folder is as it
    // was, or the import went through and its tables are sound. The data
    // folder is then put back for the next run.
    void checkRun(transfer::ImportOutcome::Kind kind, const QString &what)
    {
        // This is meaningful only if the messages were cleared before the run; otherwise one left
        // from an earlier run would satisfy it.
        EXPECT_FALSE(mUi.messages.isEmpty()) << what.toStdString();
        // With QV_FUZZ_TRACE set, each run prints its name, the outcome as a number and the first
        // 70 characters of the last message to the error stream.
        if (qEnvironmentVariableIsSet("QV_FUZZ_TRACE"))
            std::cerr << what.toStdString() << " -> " << int(kind) << " "
                      << (mUi.messages.isEmpty() ? std::string() : mUi.messages.last().text.left(70).toStdString()) << "\n";
        for (const auto &m : std::as_const(mUi.messages))
            EXPECT_FALSE(m.text.trimmed().isEmpty()) << what.toStdString();
        // The busy and progress displays must also have been closed again, on runs that stopped
        // early as well as on completed ones.
        EXPECT_FALSE(mUi.busyOpen) << what.toStdString();
        EXPECT_FALSE(mUi.progressOpen) << what.toStdString();
        if (kind != transfer::ImportOutcome::Kind::Imported) {
            // A run without an import needs no restore, because this comparison already expects
            // the folder to be unchanged.
            EXPECT_EQ(checksums(mData.path()), mBefore) << what.toStdString();
            return;
        }
        dbf::DBSERVER check(mData.filePath(QStringLiteral("QVPW_HS.dbf")), true, true);
        EXPECT_TRUE(check.USED() && check.CHECKINDEX()) << what.toStdString();
        // Closed before the restore, which deletes the file this server has open.
        check.CLOSE();
        restoreDataFolder();
    }
    // The folder is removed as a whole, so files the import added disappear too. Writing the saved
    // bytes back makes the checksums match mBefore again. If saveDataFolder() was never called,
    // the folder is left empty.
    void restoreDataFolder()
    {
        QDir(mData.path()).removeRecursively();
        QDir().mkpath(mData.path());
        for (auto it = mSaved.cbegin(); it != mSaved.cend(); ++it)
            writeAll(mData.filePath(it.key()), it.value());
    }
    // Keeps the files directly in the folder, hidden ones included, but no subfolders. The keys
    // are plain file names, which restoreDataFolder() joins to the folder path again.
    void saveDataFolder()
    {
        for (const QString &name : QDir(mData.path()).entryList(QDir::Files | QDir::Hidden))
            mSaved.insert(name, readAll(mData.filePath(name)));
    }

    QTemporaryDir mData, mMachine;
    // Both maps describe the starting state: mBefore holds checksums for comparing, mSaved holds
    // the full contents for restoring.
    QMap<QString, QByteArray> mBefore, mSaved;
    RecordingUserInterface mUi;
};

using ScriptedDisplays = testfixtures::RecordingTransferDisplays;

class DirectImportFuzz : public DataFolderFixture {
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked for here before building on a half-made folder.
        if (IsSkipped() || HasFatalFailure())
            return;
        saveDataFolder();
        ASSERT_TRUE(mRecords.isValid());
        ASSERT_TRUE(testfixtures::rememberRecordsFolder(mRecords.path()));
    }
    // Puts every fixture file back in its original form, so that a run sees damage in one table
    // only and none from the run before.
    void restoreRecords()
    {
        const QString fixture = importFixture("datadir");
        for (const QString &name : QDir(fixture).entryList(QDir::Files)) {
            QFile::remove(mRecords.filePath(name));
            writeAll(mRecords.filePath(name), readAll(QDir(fixture).filePath(name)));
        }
    }
    QTemporaryDir mRecords;
    ScriptedDisplays mDisplays;
};

TEST_F(DirectImportFuzz, DamagedTablesEndWithAMessageAndNoChange)
{
    int runs = 0;
    for (const char *table : {"BESTAND.dbf", "Klassen.dbf", "Adressen.dbf", "BESTAND.fpt"}) {
        const QByteArray original = readAll(QDir(importFixture("datadir")).filePath(QString::fromLatin1(table)));
        ASSERT_FALSE(original.isEmpty()) << table;
        // The seed comes from the table name, so the tables do not all share one sequence of
        // damaged places.
        for (const auto &[what, bytes] : damagedVersions(original, qHash(QByteArray(table)), 8)) {
            restoreRecords();
            ASSERT_TRUE(writeAll(mRecords.filePath(QString::fromLatin1(table)), bytes));
            mUi.messages.clear();
            mUi.answers = {UserInterface::Answer::Yes};
            const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mMachine.path());
            checkRun(outcome.kind, QString::fromLatin1(table) + QStringLiteral(": ") + what);
            ++runs;
        }
    }
    // Each of the 4 tables gives 6 cuts and 8 flipped versions, 56 runs together. This holds only
    // while every fixture table is longer than 33 bytes, since a shorter one would lose some of
    // its cuts.
    EXPECT_EQ(runs, 4 * 14);
}

// Adds a stick with an archive folder to the data folder. A test first puts an archive at
// archive(), through zipMembers(), pythonArchive() or writeAll(), and then calls run() and passes
// the outcome to checkRun().
class ArchiveImportFuzz : public DataFolderFixture {
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        saveDataFolder();
        ASSERT_TRUE(mProgram.isValid() && mStick.isValid() && mMembers.isValid());
        ASSERT_TRUE(writeAll(mProgram.filePath(QStringLiteral("QVStart.ini")),
                             "[Installation]\r\nZipPasswortExport=" + kPassword.toLatin1() + "\r\n"));
        installation::setProgramFolder(mProgram.path());
        domain::setMediumChooser([](const QStringList &offered) { return std::optional<QString>(offered.value(0)); });
        mFolder = mStick.filePath(QStringLiteral("QV-Export/QVZa_RI"));
        QDir().mkpath(mFolder);
        const QString fixture = importFixture("archive");
        // The tests damage these copies, so the fixture folder itself is never written to.
        for (const QString &name : kMembers)
            ASSERT_TRUE(writeAll(mMembers.filePath(name), readAll(QDir(fixture).filePath(name))));
    }
    void TearDown() override
    {
        domain::setMediumChooser({});
        installation::setProgramFolder(QString());
    }
    QString archive() const { return mFolder + QStringLiteral("/QVExport_QVZa_RI.zip"); }
    // The old archive is removed first because zip would otherwise update it and keep its other
    // entries. With -j the members are stored under their bare names, such as "QVTRANS.dbf",
    // without the path of the temporary folder.
    bool zipMembers()
    {
        QFile::remove(archive());
        QProcess zip;
        QStringList args{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), kPassword, archive()};
        for (const QString &m : kMembers)
            args.append(mMembers.filePath(m));
        zip.start(QStringLiteral("zip"), args);
        return zip.waitForFinished(60000) && zip.exitCode() == 0;
    }
    // A plain archive written by Python's zipfile with the members script
    // describes (and no encryption).
    bool pythonArchive(const QString &script)
    {
        QFile::remove(archive());
        QProcess python;
        // The script runs between opening and closing the archive and can use z, sys and zipfile.
        // sys.argv[1] is the archive and sys.argv[2] the folder with the members, because with -c
        // Python puts "-c" into sys.argv[0].
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n") + script
                                                + QStringLiteral("\nz.close()\n"),
                      archive(), mMembers.path()});
        return python.waitForFinished(60000) && python.exitCode() == 0;
    }
    transfer::ImportOutcome::Kind run()
    {
        // Cleared here so that checkRun() judges only the messages of this run.
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes};
        return transfer::EINLESENSTART2(false, mData.path(), mMachine.path()).kind;
    }
    // What the import folder holds after a run: at most the four members.
    void expectOnlyMembersArrived(const QString &what)
    {
        const QString folder = transfer::importFolder(mMachine.path());
        // The walk covers the whole machine folder, not just the import folder, to find files that
        // landed beside it. Hidden and System keep dot files and dangling links in the listing.
        QDirIterator it(mMachine.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // The import folder turns up as an entry itself and is skipped. Everything else must
            // lie directly in it, so a file in a subfolder fails the next check because its parent
            // is that subfolder.
            if (info.absoluteFilePath() == QFileInfo(folder).absoluteFilePath())
                continue;
            EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath()) << what.toStdString();
            EXPECT_FALSE(info.isSymLink()) << what.toStdString();
            EXPECT_TRUE(kMembers.contains(info.fileName(), Qt::CaseInsensitive)) << info.fileName().toStdString();
        }
        // The walk above does not reach the stick or the data folder, so these two places are
        // checked by file name.
        EXPECT_FALSE(QFile::exists(mStick.filePath(QStringLiteral("QV-Export/Klassen.dbf"))));
        EXPECT_FALSE(QFile::exists(mData.filePath(QStringLiteral("x.sh"))));
    }

    QTemporaryDir mProgram, mStick, mMembers;
    QString mFolder;
    // Needs the path of mStick, which therefore has to be declared before it.
    StickTable mMounts{mStick.path()};
    const QStringList kMembers{"QVTRANS.dbf", "QVTRANS.cdx", "Klassen.dbf", "Klassen.cdx"};
};

TEST_F(ArchiveImportFuzz, DamagedArchivesAndMembersEndWithAMessageAndNoChange)
{
    ASSERT_TRUE(zipMembers());
    const QByteArray good = readAll(archive());
    // With 6 cuts and 16 flipped versions this makes 22 runs, as long as the archive is longer
    // than 33 bytes. The fixed seed repeats the choice of places for the same archive bytes.
    for (const auto &[what, bytes] : damagedVersions(good, 26, 16)) {
        ASSERT_TRUE(writeAll(archive(), bytes));
        checkRun(run(), QStringLiteral("archive: ") + what);
    }
    // Damaged members in a sound archive.
    const QString fixture = importFixture("archive");
    for (const QString &member : {QStringLiteral("QVTRANS.dbf"), QStringLiteral("Klassen.dbf")}) {
        const QByteArray original = readAll(QDir(fixture).filePath(member));
        for (const auto &[what, bytes] : damagedVersions(original, qHash(member), 8)) {
            ASSERT_TRUE(writeAll(mMembers.filePath(member), bytes));
            // The archive is packed again around the damaged member, so its stored checksum fits
            // the damaged bytes. The damage then gets past unpacking and reaches the code that
            // reads the tables.
            ASSERT_TRUE(zipMembers());
            checkRun(run(), member + QStringLiteral(": ") + what);
        }
        // Puts the sound member back before the next one is damaged, so each archive holds only
        // one damaged table.
        ASSERT_TRUE(writeAll(mMembers.filePath(member), original));
    }
}

// Members named to reach outside the import folder, links, extra members
// and a member that declares more than any school table holds.
TEST_F(ArchiveImportFuzz, HostileMembersNeverLeaveTheImportFolder)
{
    // Writes the four expected members under their proper names. The cases below append to it when
    // an archive should be complete apart from the additional entries.
    const QString four = QStringLiteral(
        "import os\n"
        "for n in ['QVTRANS.dbf', 'QVTRANS.cdx', 'Klassen.dbf', 'Klassen.cdx']:\n"
        "    z.write(os.path.join(sys.argv[2], n), n)\n");
    // For the link cases, create_system 3 marks an entry as made on Unix, and the upper 16 bits of
    // external_attr then hold the file mode. With S_IFLNK in that mode, the content of the entry
    // is the target of a symbolic link.
    const struct {
        const char *name;
        QString script;
    } cases[] = {
        {"extra members", four + QStringLiteral("z.writestr('x.sh', b'#!/bin/sh\\n')\n"
                                                "z.writestr('sub/QVTRANS.dbf', b'x')\n"
                                                "z.writestr('../../x.sh', b'x')\n")},
        {"paths", QStringLiteral("import os\n"
                                 "for n in ['../QVTRANS.dbf', '/tmp/QVTRANS.cdx', '..\\\\Klassen.dbf', 'C:/Klassen.cdx']:\n"
                                 "    z.write(os.path.join(sys.argv[2], os.path.basename(n.replace('\\\\', '/'))), n)\n")},
        {"link",
         QStringLiteral("import os, stat\n"
                        "for n in ['QVTRANS.dbf', 'QVTRANS.cdx', 'Klassen.cdx']:\n"
                        "    z.write(os.path.join(sys.argv[2], n), n)\n"
                        "i = zipfile.ZipInfo('Klassen.dbf')\n"
                        "i.create_system = 3\n"
                        "i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                        "z.writestr(i, '/etc/passwd')\n")},
        {"link to a folder",
         four + QStringLiteral("import stat\n"
                               "i = zipfile.ZipInfo('QVTRANS.fpt')\n"
                               "i.create_system = 3\n"
                               "i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                               "z.writestr(i, '..')\n")},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(pythonArchive(c.script)) << c.name;
        const transfer::ImportOutcome::Kind kind = run();
        // This has to come before checkRun(), which rebuilds the data folder after an import and
        // would remove a stray file before it could be noticed.
        expectOnlyMembersArrived(QString::fromLatin1(c.name));
        // Either outcome is accepted for these archives, as long as the conditions in checkRun()
        // hold.
        checkRun(kind, QString::fromLatin1(c.name));
    }

    // A member that declares gigabytes: the sizes in both headers are set
    // to almost 4 GB after writing.
    ASSERT_TRUE(pythonArchive(four));
    QByteArray bytes = readAll(archive());
    const QByteArray name = "QVTRANS.dbf";
    // A ZIP file describes each member twice, in a local header before its data and in the central
    // directory at the end. Both are changed, so that the two sizes agree with each other.
    for (const QByteArray &signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
        // The third signature byte tells the headers apart: 3 is the local one, with the
        // uncompressed size at byte 22 and the name at byte 30. In the central directory they are
        // at bytes 24 and 46.
        const int sizeOffset = signature[2] == 3 ? 22 : 24;
        const int nameOffset = signature[2] == 3 ? 30 : 46;
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            // Only the entry for QVTRANS.dbf is changed. The comparison also passes over signature
            // bytes that merely happen to occur inside member data.
            if (bytes.mid(at + nameOffset, name.size()) != name)
                continue;
            // The size is stored with its lowest byte first, so 00 00 00 F0 reads as 0xF0000000,
            // which is 4026531840 bytes. The compressed size keeps its true value.
            for (int k = 0; k < 4; ++k)
                bytes[at + sizeOffset + k] = char(k == 3 ? 0xF0 : 0x00);
        }
    }
    ASSERT_TRUE(writeAll(archive(), bytes));
    const transfer::ImportOutcome::Kind kind = run();
    // Unlike the cases above, this archive must not be imported at all.
    EXPECT_NE(kind, transfer::ImportOutcome::Kind::Imported);
    expectOnlyMembersArrived(QStringLiteral("gigabytes"));
    checkRun(kind, QStringLiteral("gigabytes"));
}

} // namespace

// Mutated CSV files: every file is either read into fields that a table can
// take (no NUL, no line break) or refused with a German reason; nothing
// crashes or hangs. Bounded in time, so the sanitizer build stays quick.
TEST(CsvImportFuzz, MutatedFilesAreReadCleanlyOrRefused)
{
    const QString text = QString::fromUtf8("Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n9a;Müller;Anna;w;a@b.de\r\n"
                                           "9b;Şahin;Can;m;\r\n");
    // The length is given explicitly for the two bytes of the byte order mark. The loop then
    // appends each character as it lies in memory, so on a little-endian machine "K" becomes 4B
    // 00.
    QByteArray utf16le("\xFF\xFE", 2);
    for (const QChar c : text)
        utf16le += QByteArray(reinterpret_cast<const char *>(&c), 2);
    // The seeds differ in encoding, separator and line ending: UTF-8 with and without a byte order
    // mark, single-byte text with commas and lone carriage returns, tabs with line feeds, and
    // UTF-16. The last has quoted fields containing the separator, doubled quotes and a line
    // break.
    const QList<QByteArray> seeds = {
        text.toUtf8(),
        "\xEF\xBB\xBF" + text.toUtf8(),
        QByteArray("Klasse,Zuname,Vorname,Geschlecht,E-Mail\r9a,M\xFCller,Anna,w,\r"),
        QByteArray("Klasse\tZuname\tVorname\tGeschlecht\tE-Mail\n9a\tA\tB\tw\t\n"),
        utf16le,
        QByteArray("\"Klasse\";\"Zuname\";\"Vorname\";\"Geschlecht\";\"E-Mail\"\r\n"
                   "\"9a\";\"Braun; \"\"Ida\"\"\";\"Anna\r\nLena\";\"w\";\"\"\r\n"),
    };
    // The fixed seed repeats the same sequence of edits, but how far a test run gets into it can
    // depend on the time limit.
    QRandomGenerator random(20261218);
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    while (runs < 200000 && clock.elapsed() < 20000) {
        // The seeds are used in turn, so run 6 starts from the first one again. Assigning to bytes
        // makes a copy, and the edits do not add up from run to run.
        QByteArray bytes = seeds[runs % seeds.size()];
        const int edits = 1 + int(random.bounded(6));
        // An earlier removal can leave nothing to edit, so the loop stops as soon as the bytes are
        // empty.
        for (int k = 0; k < edits && !bytes.isEmpty(); ++k) {
            const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
            switch (random.bounded(4)) {
            // The four kinds of edit are flipping one bit, inserting an arbitrary byte, removing
            // up to four bytes, and inserting a byte that matters to a CSV reader. A removal that
            // runs past the end just takes what is left.
            case 0: bytes[at] = char(bytes[at] ^ char(1 << random.bounded(8))); break;
            case 1: bytes.insert(at, char(random.bounded(256))); break;
            case 2: bytes.remove(at, 1 + qsizetype(random.bounded(4))); break;
            // The literal holds nine characters, with the NUL at index 4 as one of them, so the
            // drawn index runs from 0 to 8.
            default: bytes.insert(at, "\r;,\t\0\xFF\xFE\xEF\""[random.bounded(9)]); break;
            }
        }
        ++runs;
        // Each mutated file is read twice, once against the candidate columns and once against the
        // teacher columns.
        for (const transfer::CsvLines &read : {transfer::csvDataLines(bytes, transfer::candidateCsvColumns()),
                                               transfer::csvDataLines(bytes, transfer::teacherCsvColumns())}) {
            if (!read.refusal.isEmpty()) {
                // A refusal excludes any result: a reader that gives a reason must not also return
                // lines it had already read.
                ASSERT_TRUE(read.lines.isEmpty());
                ASSERT_TRUE(read.refusal.startsWith(QStringLiteral("Die ")) && read.refusal.contains(u"Datei"))
                    << read.refusal.toStdString();
                continue;
            }
            // The quoted line break in the last seed makes this more than a formality, since it
            // has to be gone from the field by now. On a failure the whole input is printed in
            // hexadecimal, so it can be rebuilt.
            for (const QStringList &line : read.lines)
                for (const QString &field : line)
                    ASSERT_FALSE(field.contains(QChar(0)) || field.contains(u'\n') || field.contains(u'\r'))
                        << bytes.toHex().toStdString();
        }
    }
    std::cout << runs << " mutated CSV files in " << clock.elapsed() << " ms\n";
    // The loop may end by time before 200000 runs, so this requires at least 1001 to have been
    // made.
    EXPECT_GT(runs, 1000);
}
