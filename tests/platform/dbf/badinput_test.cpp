// Damaged files: each gives a clear error naming the file, opens what can
// be opened read-only, and is never written.
#include "dbftestsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dbf;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A table of three records "A", "B", "C" with a memo each.
QString goodTable(const QTemporaryDir &dir)
{
    const QString path = dbftest::createTable(dir, "t.dbf", {{"NAME", 'C', 4, 0}, {"NOTIZ", 'M', 10, 0}});
    DBSERVER server(path);
    for (const char *name : {"A", "B", "C"}) {
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", name);
        server.FIELDPUT("NOTIZ", QString("Notiz ") + name);
    }
    return path;
}

constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 4 + 10;

} // namespace

TEST(BadInput, DamagedTablesGiveErrorsNamingTheFile)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        ErrorKind kind;
        QString field;
    };
    const Case cases[] = {
        {"empty file", [](QByteArray &b) { b.clear(); }, ErrorKind::Corrupt, QString()},
        {"truncated header", [](QByteArray &b) { b.truncate(40); }, ErrorKind::Corrupt, QString()},
        {"header length past the end", [](QByteArray &b) { writeLE16(b.data() + 8, 60000); }, ErrorKind::Corrupt,
         QString()},
        {"impossible width", [](QByteArray &b) { b[64 + 16] = 3; }, ErrorKind::Corrupt, "NOTIZ"},
        {"unknown type", [](QByteArray &b) { b[32 + 11] = 'Q'; }, ErrorKind::Unsupported, "NAME"},
        {"not a table", [](QByteArray &b) { b.fill('x'); }, ErrorKind::Unsupported, QString()},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = goodTable(dir);
        QByteArray bytes = readAll(path);
        c.damage(bytes);
        writeAll(path, bytes);
        DBSERVER server(path);
        EXPECT_FALSE(server.USED()) << c.what;
        ASSERT_TRUE(server.lastError().has_value()) << c.what;
        EXPECT_EQ(server.lastError()->kind, c.kind) << c.what;
        EXPECT_EQ(server.lastError()->field, c.field) << c.what;
        EXPECT_TRUE(server.lastError()->message.contains(path)) << c.what;
        EXPECT_EQ(readAll(path), bytes) << c.what;
    }
}

TEST(BadInput, CountBeyondTheFileOpensReadOnlyWithTheRecordsPresent)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    QByteArray bytes = readAll(path);
    writeLE32(bytes.data() + 4, 50);
    writeAll(path, bytes);
    DBSERVER server(path);
    ASSERT_TRUE(server.USED());
    EXPECT_TRUE(server.isReadOnly());
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
    EXPECT_TRUE(server.lastError()->message.contains(path));
    QStringList names;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP())
        names << server.FIELDGET("NAME").toString().trimmed();
    EXPECT_EQ(names, QStringList({"A", "B", "C"}));
    EXPECT_FALSE(server.APPEND());
    server.CLOSE();
    EXPECT_EQ(readAll(path), bytes);
}

TEST(BadInput, HalfARecordAtTheEndIsLeftOut)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    QByteArray bytes = readAll(path);
    bytes.truncate(kHeaderLength + 2 * kRecordLength + 5);
    writeAll(path, bytes);
    DBSERVER server(path, true, true);
    ASSERT_TRUE(server.USED());
    EXPECT_EQ(server.RECCOUNT(), 2u);
}

TEST(BadInput, MemoPointerPastTheEndIsAnErrorOnRead)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    QByteArray bytes = readAll(path);
    // Record 2's memo pointer to a block far behind the end of the memo file.
    std::memcpy(bytes.data() + kHeaderLength + kRecordLength + 5, "    999999", 10);
    writeAll(path, bytes);
    const QByteArray memoBefore = readAll(dir.filePath("t.fpt"));
    DBSERVER server(path);
    ASSERT_TRUE(server.USED());
    server.GOTO(2);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant(QString()));
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
    EXPECT_EQ(server.lastError()->field, "NOTIZ");
    EXPECT_TRUE(server.lastError()->fileName.endsWith("t.fpt"));
    server.GOTO(3);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant("Notiz C"));
    server.CLOSE();
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_EQ(readAll(dir.filePath("t.fpt")), memoBefore);
}

// Damaged memo files, each with the error it must give: on open for a
// header that can not be one, on reading the memo concerned otherwise.
TEST(BadInput, DamagedMemoFilesGiveTheirErrors)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
        bool opens;            // the table opens; the error comes with the memo of record 2
        const char *message;   // part of the error's text
    };
    const Case cases[] = {
        {"header cut to three bytes", [](QByteArray &b) { b.truncate(3); }, false, "der Dateikopf fehlt"},
        {"block size 0", [](QByteArray &b) { b[6] = 0; b[7] = 0; }, false, "Blockgröße 0"},
        {"length of record 2's memo past the end",
         [](QByteArray &b) { writeBE32(b.data() + 512 + 64 + 4, 100000); }, true, "hinter dem Dateiende"},
        {"file cut inside record 2's memo", [](QByteArray &b) { b.truncate(512 + 64 + 10); }, true,
         "hinter dem Dateiende"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = goodTable(dir);
        const QString memoPath = dir.filePath("t.fpt");
        QByteArray bytes = readAll(memoPath);
        ASSERT_EQ(readBE32(bytes.data() + 512 + 64 + 4), 7u) << "record 2's memo lies in the second block";
        c.damage(bytes);
        writeAll(memoPath, bytes);
        DBSERVER server(path);
        if (!c.opens) {
            EXPECT_FALSE(server.USED());
            ASSERT_TRUE(server.lastError().has_value());
            EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
            EXPECT_TRUE(server.lastError()->fileName.endsWith("t.fpt"));
            EXPECT_TRUE(server.lastError()->message.contains(QString::fromUtf8(c.message)))
                << server.lastError()->message.toStdString();
            continue;
        }
        ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
        server.GOTO(1);
        EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant("Notiz A"));
        EXPECT_FALSE(server.lastError().has_value());
        server.GOTO(2);
        EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant(QString()));
        ASSERT_TRUE(server.lastError().has_value());
        EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
        EXPECT_EQ(server.lastError()->field, "NOTIZ");
        EXPECT_TRUE(server.lastError()->fileName.endsWith("t.fpt"));
        EXPECT_TRUE(server.lastError()->message.contains(QString::fromUtf8(c.message)))
            << server.lastError()->message.toStdString();
        server.CLOSE();
        EXPECT_EQ(readAll(memoPath), bytes) << "a damaged memo file is not written by reading";
    }
}

// A block size that does not divide the 512-byte header: the first block
// handed out lies wholly after the header, even in a file shorter than it,
// and reads back.
TEST(BadInput, BlockSizeThatDoesNotDivideTheHeader)
{
    QTemporaryDir dir;
    const QString path = dbftest::createTable(dir, "t.dbf", {{"NAME", 'C', 4, 0}, {"NOTIZ", 'M', 10, 0}});
    QByteArray memo(100, '\0');
    memo[7] = 13; // block size 13: 512 / 13 is 39.4, block 39 would begin at byte 507
    writeAll(dir.filePath("t.fpt"), memo);
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NOTIZ", QStringLiteral("erste Notiz"));
        ASSERT_TRUE(server.COMMIT()) << dbftest::errorText(server);
    }
    DBSERVER server(path);
    server.GOTO(1);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant("erste Notiz"));
    EXPECT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
    const QByteArray after = readAll(dir.filePath("t.fpt"));
    EXPECT_EQ(readBE32(after.constData()), 40u + 2u) << "the header's next free block follows the memo";
}

// A changed memo goes to new blocks; the old ones keep the old text until
// the record points elsewhere, so a writer killed before the record write
// leaves the record with its old memo.
TEST(BadInput, ChangedMemoGoesToNewBlocksAndTheOldOnesStay)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    const QString memoPath = dir.filePath("t.fpt");
    const QByteArray before = readAll(memoPath);
    {
        DBSERVER server(path);
        server.GOTO(2);
        server.FIELDPUT("NOTIZ", QStringLiteral("kurz"));
        ASSERT_TRUE(server.COMMIT());
    }
    const QByteArray after = readAll(memoPath);
    EXPECT_EQ(after.left(before.size()).mid(4), before.mid(4)) << "only the header's free pointer changed";
    EXPECT_EQ(readBE32(after.constData()), readBE32(before.constData()) + 1);
    DBSERVER server(path);
    server.GOTO(2);
    EXPECT_EQ(server.FIELDGET("NOTIZ"), QVariant("kurz"));
}

// Every single-byte change of the header and of the first record, and
// every cut of the file, must open cleanly or fail with an error: never a
// crash, never a read past a buffer (the sanitizers watch).
TEST(BadInput, NoDamageToTheHeaderCrashes)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    const QByteArray good = readAll(path);
    const QByteArray values = QByteArray::fromRawData("\x00\x01\x7f\x80\xff\x0d\x20\x2a", 8);
    int opened = 0;
    auto exercise = [&](const QByteArray &bytes) {
        writeAll(path, bytes);
        DBSERVER server(path, true, true);
        if (!server.USED()) {
            EXPECT_TRUE(server.lastError().has_value());
            return;
        }
        ++opened;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            for (int f = 1; f <= server.FCOUNT(); ++f)
                server.FIELDGET(f);
        server.GOBOTTOM();
        server.SKIP(-1);
        server.GOTO(2);
        server.DBSTRUCT();
    };
    for (int position = 0; position < kHeaderLength + kRecordLength; ++position) {
        for (char value : values) {
            QByteArray bytes = good;
            bytes[position] = value;
            exercise(bytes);
        }
    }
    for (int size = 0; size < good.size(); size += 3)
        exercise(good.left(size));
    EXPECT_GT(opened, 0);
}

// Every single-byte change and every cut of the memo file either reads or
// gives the engine's error naming the memo file and the field: never a
// crash, never a read past a buffer (the sanitizers watch).
TEST(BadInput, EveryDamageOfTheMemoFileReadsOrIsReported)
{
    QTemporaryDir dir;
    const QString path = goodTable(dir);
    const QString memoPath = dir.filePath("t.fpt");
    const QByteArray good = readAll(memoPath);
    const QByteArray values = QByteArray::fromRawData("\x00\x01\x7f\x80\xff", 5);
    int refusedOpens = 0;
    int refusedReads = 0;
    auto exercise = [&](const QByteArray &bytes) {
        writeAll(memoPath, bytes);
        DBSERVER server(path, true, true);
        if (!server.USED()) {
            ASSERT_TRUE(server.lastError().has_value());
            EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
            EXPECT_TRUE(server.lastError()->fileName.endsWith("t.fpt"));
            ++refusedOpens;
            return;
        }
        for (server.GOTOP(); !server.ISEOF(); server.SKIP()) {
            server.clearError();
            const QVariant value = server.FIELDGET("NOTIZ");
            if (!server.lastError()) {
                EXPECT_EQ(value.typeId(), QMetaType::QString);
                continue;
            }
            ++refusedReads;
            EXPECT_EQ(server.lastError()->kind, ErrorKind::Corrupt);
            EXPECT_EQ(server.lastError()->field, "NOTIZ");
            EXPECT_TRUE(server.lastError()->fileName.endsWith("t.fpt"));
            EXPECT_EQ(value, QVariant(QString()));
        }
    };
    for (int position = 0; position < good.size(); position += (position < 8 || position >= 512) ? 1 : 61) {
        for (char value : values) {
            QByteArray bytes = good;
            bytes[position] = value;
            exercise(bytes);
        }
    }
    for (int size = 0; size < good.size(); size += 7)
        exercise(good.left(size));
    EXPECT_GT(refusedOpens, 0);
    EXPECT_GT(refusedReads, 0);
}
