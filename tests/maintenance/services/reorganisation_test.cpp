// The reorganisation of the candidates file: deleted records gone, the index
// still there and right, other data unchanged; refused with "Hinweis" while
// another workstation holds the file, which then stays byte-identical.
#include "maintenance/services/reorganisation.h"

#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Digests are only compared with one another, before against after, so a test can show that a file
// kept its bytes without knowing its content.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Each test gets its own temporary folder with a candidates table of 20 records, six of them
// marked deleted, an ALPHA order and an unrelated file beside it.
class Reorganisation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath(QStringLiteral("QVPW_HS.DBF"));
        ASSERT_FALSE(dbf::DBCREATE(table, {{QStringLiteral("ZUNAME_S"), 'C', 30, 0}, {QStringLiteral("PRNR"), 'N', 3, 0}})
                         .failed());
        dbf::DBSERVER server(table, false, false);
        ASSERT_TRUE(server.USED());
        for (int i = 1; i <= 20; ++i) {
            ASSERT_TRUE(server.APPEND());
            // Names run against the record order: record 1 is Name20, record 20 is Name01. A walk
            // in plain record order therefore cannot pass for one through the index.
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Name%1").arg(21 - i, 2, 10, QLatin1Char('0')));
            server.FIELDPUT(QStringLiteral("PRNR"), i);
            // Marks records 3, 6, 9, 12, 15 and 18, which leaves 14 of the 20.
            if (i % 3 == 0) {
                ASSERT_TRUE(server.DELETE());
            }
        }
        // The keys are upper case, so a search has to pass NAME20 to find Name20.
        ASSERT_TRUE(server.CREATEORDER(QStringLiteral("ALPHA"), QString(), QStringLiteral("UPPER(ZUNAME_S)")));
        ASSERT_TRUE(server.COMMIT());
        server.CLOSE();
        // Plain text under a table's name is enough here, as only its bytes are compared.
        QFile other(dir.filePath(QStringLiteral("Klassen.dbf")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("unverändert");
    }

    QTemporaryDir dir;
    QString table;
};

TEST_F(Reorganisation, DeletedRecordsGoTheIndexStaysOtherDataUnchanged)
{
    RecordingUserInterface ui;
    const QByteArray klassen = hashOf(dir.filePath(QStringLiteral("Klassen.dbf")));
    int checks = 0;
    EXPECT_TRUE(maintenance::REORGANISATION(dir.path() + QLatin1Char('/'), [&] { ++checks; }));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ui.progressCaptions, QStringList{QStringLiteral("Datenreorganisation")});
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(hashOf(dir.filePath(QStringLiteral("Klassen.dbf"))), klassen);
    // Either spelling of the extension counts, because file names can be case-sensitive.
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("QVPW_HS.cdx")))
                || QFile::exists(dir.filePath(QStringLiteral("QVPW_HS.CDX"))));

    dbf::DBSERVER server(table, true, true);
    ASSERT_TRUE(server.USED());
    EXPECT_EQ(server.RECCOUNT(), 14u);
    ASSERT_TRUE(server.SETORDER(QStringLiteral("ALPHA")));
    QStringList names;
    // With ALPHA set, SKIP follows the index, so this loop checks the rebuilt order as well as the
    // records that remain.
    for (server.GOTOP(); !server.ISEOF(); server.SKIP(1)) {
        EXPECT_FALSE(server.DELETED());
        EXPECT_NE(server.FIELDGET(QStringLiteral("PRNR")).toInt() % 3, 0);
        names.append(server.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed());
    }
    EXPECT_EQ(names.size(), 14);
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // Name20 was written as record 1 with PRNR 1, so the index must lead to the right record and
    // not merely find the key.
    EXPECT_TRUE(server.SEEK(QStringLiteral("NAME20")));
    EXPECT_EQ(server.FIELDGET(QStringLiteral("PRNR")).toInt(), 1);
}

TEST_F(Reorganisation, AnotherWorkstationHoldingTheFileGetsHinweisAndNothingChanges)
{
    const QString ready = dir.filePath(QStringLiteral("ready"));
    const QString release = dir.filePath(QStringLiteral("release"));
    QProcess holder;
    holder.start(QStringLiteral(TABLE_HOLDER), {QStringLiteral("hold"), table, ready, release});
    // Gives up after about 6 seconds (600 times 10 ms), or at once if the holder has ended.
    for (int i = 0; i < 600 && !QFile::exists(ready) && holder.state() != QProcess::NotRunning; ++i)
        QThread::msleep(10);  // waits for the other process, not for time
    ASSERT_TRUE(QFile::exists(ready));

    // Taken once the ready file exists, so that file is in both snapshots; the release file is
    // created only after the second.
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        before.insert(name, hashOf(dir.filePath(name)));
    RecordingUserInterface ui;
    int checks = 0;
    EXPECT_FALSE(maintenance::REORGANISATION(dir.path() + QLatin1Char('/'), [&] { ++checks; }));
    // The callback runs once even when the reorganisation is refused.
    EXPECT_EQ(checks, 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Hinweis"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Datenreorganisation von QVPW_HS\r\nim Moment nicht möglich!"));
    QMap<QString, QByteArray> after;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        after.insert(name, hashOf(dir.filePath(name)));
    // Comparing names along with digests also catches a file that was added or removed.
    EXPECT_EQ(after, before);

    // Creating this file tells the holder to let go, so it has to come before the wait for its
    // end.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(holder.waitForFinished(30000));
}

} // namespace
