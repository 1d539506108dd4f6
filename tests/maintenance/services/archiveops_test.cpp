// The four archive operations: passwords from the installation file, busy
// box captions and texts, and the two pairs kept apart.
#include "maintenance/services/archiveops.h"

#include "base/installation.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds a temporary program folder whose installation file holds one password for the backup pair
// and another for the export pair, plus a source folder with one file to pack.
struct ArchiveOps : ::testing::Test {
    void SetUp() override
    {
        QFile ini(dir.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Installation]\r\nZipPasswortSicherung=Ab3$xYz\r\nZipPasswortExport=Exp0rt-Passwort!\r\n");
        // Closed here so that the buffered text is on disk before an operation reads the
        // passwords.
        ini.close();
        installation::setProgramFolder(dir.path());
        source = dir.filePath(QStringLiteral("quelle"));
        QDir().mkpath(source);
        QFile f(source + QStringLiteral("/QVTRANS.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("daten");
    }
    // The program folder is process-wide state; without the reset, later tests would still point
    // at a folder that is deleted with the fixture.
    void TearDown() override { installation::setProgramFolder(QString()); }
    QTemporaryDir dir;
    QString source;
};

TEST_F(ArchiveOps, BusyBoxesAndThePairsKeptApart)
{
    RecordingUserInterface ui;
    const QString backup = dir.filePath(QStringLiteral("b.zip"));
    const QString exported = dir.filePath(QStringLiteral("e.zip"));
    EXPECT_TRUE(maintenance::ZIPPEN(source, backup, QStringLiteral("egal"), QStringLiteral("Daten werden gesichert!")));
    EXPECT_TRUE(maintenance::ZIPPENEXPORT(source, exported, QString(), QString()));
    EXPECT_EQ(ui.busyCaptions, (QStringList{"Sicherheitskopie", "Daten exportieren"}));
    // The caller's text comes before the fixed request to wait, joined by a blank; an empty text
    // therefore leaves that blank at the front.
    EXPECT_EQ(ui.busyTexts, (QStringList{"Daten werden gesichert! Bitte warten...", " Bitte warten..."}));
    EXPECT_FALSE(ui.busyOpen);

    // The archives are swapped on purpose: with different passwords, neither pair may open what
    // the other wrote.
    EXPECT_FALSE(maintenance::UNZIPPENEXPORT(backup, dir.filePath(QStringLiteral("x")), QString(), QString()));
    EXPECT_FALSE(maintenance::UNZIPPEN(exported, dir.filePath(QStringLiteral("y")), QString(), QString()));
    ASSERT_GE(ui.messages.size(), 2);
    // The messages of the two failed attempts must not show either password, in whole or in its
    // leading part.
    for (const auto &m : ui.messages) {
        EXPECT_FALSE(m.text.contains(QStringLiteral("Ab3$xYz")));
        EXPECT_FALSE(m.text.contains(QStringLiteral("Exp0rt")));
    }
    EXPECT_EQ(ui.busyCaptions.last(), QStringLiteral("Sicherheitskopie"));
    // The filter receives the entry name and accepts the packed file, so it has to arrive in a
    // target folder that did not exist before.
    EXPECT_TRUE(maintenance::UNZIPPENEXPORT(exported, dir.filePath(QStringLiteral("Import")), QString(), QString(),
                                            [](const QString &name) { return name == QStringLiteral("QVTRANS.dbf"); }));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Import/QVTRANS.dbf"))));
}

TEST_F(ArchiveOps, WithoutAPasswordNothingIsWritten)
{
    QFile ini(dir.filePath(QStringLiteral("QVStart.ini")));
    // Opening for writing truncates the file from SetUp, so the backup password is now empty and
    // the export key is gone. The program folder is not set again, so ZIPPEN has to notice the new
    // content by itself.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Installation]\r\nZipPasswortSicherung=\r\n");
    ini.close();
    RecordingUserInterface ui;
    EXPECT_FALSE(maintenance::ZIPPEN(source, dir.filePath(QStringLiteral("b.zip")), QString(), QString()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.zip"))));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("ZipPasswortSicherung")));
}

} // namespace
