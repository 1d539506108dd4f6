// Both candidate imports on tables another program wrote: the records
// folder and the archive members made by tests/fixtures/transfer with
// python3-dbf, packed by Info-ZIP (traditional encryption) and 7-Zip (AES).
#include "base/installation.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "testenvironment.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"
#include "transferfixtures.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp hands this to the packing script and also writes it to QVStart.ini. Both uses must stay
// the same, or the import could not open the archives.
const QString kPassword = QStringLiteral("Skript-Export-16");

using testfixtures::StickTable;

using SilentDisplays = testfixtures::RecordingTransferDisplays;

// Returns true only if the program ended by itself within 120 seconds with exit code 0. Otherwise
// the failure is recorded with the program's error output, and the false result lets the caller
// stop through ASSERT_TRUE.
bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return ok;
}

struct Pupil {
    QString klasse, geschlecht, relunter, email, schulart;
};

// The key is "ZUNAME_S, VORNAME_S", so a record without a first name is found under "Vorjahr, "
// with the trailing blank. Records with the same name share one entry, and the last one read wins.
QMap<QString, Pupil> readCandidates(const QString &path)
{
    QMap<QString, Pupil> pupils;
    dbf::DBSERVER server(path, true, true);
    // The loop ends when a move fails or the end of the table is reached, so an empty table gives
    // an empty map.
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        if (server.DELETED())
            continue;
        // Character fields in a DBF are padded with blanks to their full width, so they are
        // trimmed before they are compared or joined into a key.
        auto t = [&](const char *f) { return server.FIELDGET(QString::fromLatin1(f)).toString().trimmed(); };
        pupils.insert(t("ZUNAME_S") + QStringLiteral(", ") + t("VORNAME_S"),
                      {t("KLASSE"), t("GESCHLECHT"), t("RELUNTER"), t("EMAIL_S"), t("SCHULART")});
    }
    return pupils;
}

class ScriptFixtures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWork.isValid() && mData.isValid() && mMachine.isValid() && mProgram.isValid() && mStick.isValid());
        const QString scripts = QDir(qvtest::fixturesFolder()).filePath(QStringLiteral("transfer"));
        // The order of the two scripts matters: the first is given the members folder to fill, and
        // the second packs that folder into both archives.
        ASSERT_TRUE(run(QStringLiteral("/usr/bin/python3"),
                        {QDir(scripts).filePath(QStringLiteral("make_records.py")), records(), members()}));
        ASSERT_TRUE(run(QStringLiteral("/bin/sh"),
                        {QDir(scripts).filePath(QStringLiteral("make_archives.sh")), members(), kPassword,
                         mWork.filePath(QStringLiteral("traditional.zip")), mWork.filePath(QStringLiteral("aes.zip"))}));

        ASSERT_TRUE(dbf::DBCREATE(candidates(), data::qvpwHsSchema().structure()).ok());
        {
            dbf::DBSERVER server(candidates(), false);
            // One record from before the import, so that the tests can tell whether old candidates
            // are replaced.
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9x"));
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Vorjahr"));
            // The orders are created after the record is appended, so they are built over a table
            // that already has content. The tags come from the first index file in the schema; if
            // the schema had none, value(0) would be empty and the loop would do nothing.
            for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
                ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
            server.CLOSE();
        }
        ASSERT_TRUE(dbf::DBCREATE(mData.filePath(QStringLiteral("Klassen.dbf")), data::klassenSchema().structure()).ok());

        QFile ini(mProgram.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Installation]\r\nZipPasswortExport=" + kPassword.toLatin1() + "\r\n");
        // The QFile lives until the end of SetUp, so it is closed by hand to get its buffer onto
        // the disk before the program folder is set.
        ini.close();
        installation::setProgramFolder(mProgram.path());
        // Stands in for the dialog by taking the first medium offered. If none is offered, the
        // result is an empty string and not an empty optional.
        domain::setMediumChooser([](const QStringList &offered) { return std::optional<QString>(offered.value(0)); });
        ASSERT_TRUE(testfixtures::rememberRecordsFolder(records()));
        mUi.answers = {UserInterface::Answer::Yes};
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, so the process-wide settings are
    // reset in that case too.
    void TearDown() override
    {
        domain::setMediumChooser({});
        installation::setProgramFolder(QString());
    }
    QString records() const { return mWork.filePath(QStringLiteral("records")); }
    QString members() const { return mWork.filePath(QStringLiteral("members")); }
    QString candidates() const { return mData.filePath(QStringLiteral("QVPW_HS.dbf")); }
    // Both archives take turns under the one name on the stick. QFile::copy does not overwrite, so
    // the previous archive has to be removed first.
    void putArchive(const char *name)
    {
        const QString folder = mStick.filePath(QStringLiteral("QV-Export/QVZa_RI"));
        QDir().mkpath(folder);
        QFile::remove(folder + QStringLiteral("/QVExport_QVZa_RI.zip"));
        ASSERT_TRUE(QFile::copy(mWork.filePath(QString::fromLatin1(name)), folder + QStringLiteral("/QVExport_QVZa_RI.zip")));
    }

    QTemporaryDir mWork, mData, mMachine, mProgram, mStick;
    // Initialised from mStick, so it must stay declared after it.
    StickTable mMounts{mStick.path()};
    RecordingUserInterface mUi;
    SilentDisplays mDisplays;
};

TEST_F(ScriptFixtures, TheDirectImportSelectsEightAndCompletesThem)
{
    const transfer::ImportOutcome outcome = transfer::EINLESENSTART1(mData.path(), mMachine.path());
    // value() with an index of -1 gives a default entry, so the failure text can be built even
    // when no message was shown.
    ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported) << mUi.messages.value(mUi.messages.size() - 1).text.toStdString();
    EXPECT_EQ(outcome.count, 8);
    const QMap<QString, Pupil> pupils = readCandidates(candidates());
    EXPECT_EQ(pupils.size(), 8);
    EXPECT_FALSE(pupils.contains(QStringLiteral("Vorjahr, ")));
    EXPECT_FALSE(pupils.contains(QStringLiteral("Yilmaz, Ela")));   // GMS_ELT_N 6 of another origin
    EXPECT_TRUE(pupils.contains(QStringLiteral("Demir, Can")));     // GMS_ELT_N 6 of origin 1240
    EXPECT_TRUE(pupils.contains(QStringLiteral("Becker, Mila")));
    EXPECT_FALSE(pupils.contains(QStringLiteral("Neumann, Tom")));  // a class id without class
    EXPECT_FALSE(pupils.contains(QStringLiteral("Späth, Jonas")));  // has left
    EXPECT_FALSE(pupils.contains(QStringLiteral("Klein, Tim")));    // level 8
    ASSERT_TRUE(pupils.contains(QStringLiteral("Meyer-Lüdenscheidt-Ö, Ben")));
    EXPECT_EQ(pupils[QStringLiteral("Weiß, Milan")].geschlecht, QString());   // SEX 2 with GESCHLECHT empty stays empty
    EXPECT_EQ(pupils[QStringLiteral("Özdemir, Ela")].geschlecht, QStringLiteral("w"));
    EXPECT_EQ(pupils[QStringLiteral("Kühn, Paul")].relunter, QStringLiteral("Ethik"));
    EXPECT_EQ(pupils[QStringLiteral("Ohne, Adresse")].email, QString());      // no address record
    EXPECT_EQ(pupils[QStringLiteral("Özdemir, Ela")].email, QStringLiteral("p1@example.org"));
    // The apostrophes in the name and in the class must come through the import as ordinary
    // characters.
    EXPECT_EQ(pupils[QStringLiteral("D'Amico, Luca")].klasse, QStringLiteral("9'b"));
    EXPECT_EQ(pupils[QStringLiteral("D'Amico, Luca")].schulart, QStringLiteral("2"));
    EXPECT_EQ(pupils[QStringLiteral("Demir, Can")].schulart, QStringLiteral("7"));
    // The table is opened afresh after the import to check that its index still agrees with the
    // new records.
    dbf::DBSERVER check(candidates(), true, true);
    EXPECT_TRUE(check.CHECKINDEX());
}

// The second archive is imported into the data folder the first one has already filled, and the
// expected numbers are the same for both.
TEST_F(ScriptFixtures, BothArchivesAddNinePupils)
{
    for (const char *archive : {"traditional.zip", "aes.zip"}) {
        SCOPED_TRACE(archive);
        putArchive(archive);
        // Set again in each pass, so that every import starts with exactly one Yes.
        mUi.answers = {UserInterface::Answer::Yes};
        const transfer::ImportOutcome outcome = transfer::EINLESENSTART2(true, mData.path(), mMachine.path());
        ASSERT_EQ(outcome.kind, transfer::ImportOutcome::Kind::Imported) << mUi.messages.value(mUi.messages.size() - 1).text.toStdString();
        EXPECT_EQ(outcome.count, 9);
        const QMap<QString, Pupil> pupils = readCandidates(candidates());
        EXPECT_EQ(pupils.size(), 9);
        // The direct import leaves this pupil out, but the archive members are expected to bring
        // her in.
        EXPECT_TRUE(pupils.contains(QStringLiteral("Yilmaz, Ela")));
        EXPECT_TRUE(pupils.contains(QStringLiteral("Meyer-Lüdenscheidt-Ö, Ben")));
        EXPECT_EQ(pupils[QStringLiteral("Weiß, Milan")].geschlecht, QString());
    }
}

} // namespace
