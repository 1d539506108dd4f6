/*
 * Checks the encryption of files with a key derived from a passphrase. Most tests encrypt
 * plain.dbf into enc.qva in a temporary folder, then decrypt into back.dbf, often after changing
 * the file, the passphrase or the name the content is bound to. Beyond the outcome they look at
 * the folder: a refused or failed run must leave its source as it was and no target or temporary
 * file. A fault hook makes single steps fail on demand, and the last test covers the reuse of
 * derived keys in a KeyRing.
 */
#include "platform/system/fileencryption.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fileencryption;

namespace {

class FileEncryptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // Key derivation is costly by design, and nearly each call below derives a key, so the
        // tests run with minimal limits. forEncryption takes no limits itself, so the default must
        // be set before the key is made. It is global, which is why TearDown sets the interactive
        // limits again.
        setDefaultLimits(KdfLimits::minimal());
        mKey = DerivedKey::forEncryption("richtiger Schlüssel");
        ASSERT_TRUE(mKey);
    }
    void TearDown() override
    {
        setFaultHook({});
        setDefaultLimits(KdfLimits::interactive());
    }

    QString path(const QString &name) const { return QDir(mDir.path()).filePath(name); }
    static QByteArray randomBytes(qint64 size, quint32 seed)
    {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator generator(seed);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(generator.bounded(256));
        return bytes;
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Includes hidden files and sorts by name, so tests can compare the whole folder with an exact
    // list and notice leftover temporaries.
    QStringList files() const { return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Encrypts plain.dbf into enc.qva with the test key.
    Result encrypt(const QByteArray &plain, const QString &bound = QStringLiteral("QVPW_HS.DBF"))
    {
        write(QStringLiteral("plain.dbf"), plain);
        return encryptFile(path(QStringLiteral("plain.dbf")), path(QStringLiteral("enc.qva")), bound, *mKey);
    }
    Result decrypt(const QByteArray &passphrase = "richtiger Schlüssel",
                   const QString &bound = QStringLiteral("QVPW_HS.DBF"))
    {
        // A new ring for each call means that no key from an earlier decryption is reused and the
        // passphrase given here really decides.
        KeyRing ring(passphrase);
        return decryptFile(path(QStringLiteral("enc.qva")), path(QStringLiteral("back.dbf")), bound, ring);
    }

    QTemporaryDir mDir;
    std::unique_ptr<DerivedKey> mKey;
};

} // namespace

TEST_F(FileEncryptionTest, RoundTripsKeepEveryByte)
{
    // The sizes sit on and around the chunk boundaries, where a wrong last chunk would show first.
    for (const qint64 size : {qint64(1), qint64(100), kChunkSize - 1, kChunkSize, kChunkSize + 1, 3 * kChunkSize,
                              3 * kChunkSize + 7}) {
        SCOPED_TRACE(size);
        const QByteArray plain = randomBytes(size, quint32(size));
        ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
        EXPECT_EQ(read(QStringLiteral("plain.dbf")), plain);  // the source stays
        EXPECT_TRUE(hasOurHeader(path(QStringLiteral("enc.qva"))));
        // Rounds up to whole chunks, each of which adds 17 bytes. A file of 3 * kChunkSize + 7
        // bytes takes 4 chunks and 68 extra bytes; one of exactly 3 * kChunkSize takes 3, with no
        // empty chunk at the end.
        const qint64 chunks = (size + kChunkSize - 1) / kChunkSize;
        EXPECT_EQ(QFileInfo(path(QStringLiteral("enc.qva"))).size(), kHeaderSize + size + chunks * 17);
        // Decryption refuses an existing target, so the result of the previous size has to go
        // first. Encryption, in contrast, replaces the enc.qva of the previous round.
        QFile::remove(path(QStringLiteral("back.dbf")));
        ASSERT_EQ(decrypt().outcome, Outcome::Done);
        EXPECT_EQ(read(QStringLiteral("back.dbf")), plain);
        EXPECT_EQ(files(), (QStringList{"back.dbf", "enc.qva", "plain.dbf"}));  // no temporaries left
    }
}

TEST_F(FileEncryptionTest, PlainTextIsNotFoundInTheEncryptedBytes)
{
    QByteArray plain;
    // The same words and the run of ten blanks recur in each row, so a stretch stored unencrypted
    // would be found by the searches below.
    for (int i = 0; i < 5000; ++i)
        plain += "Müller-Lüdenscheidt, Anna Kandidatin " + QByteArray::number(i) + "          ";
    ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
    const QByteArray encrypted = read(QStringLiteral("enc.qva"));
    EXPECT_FALSE(encrypted.contains("Kandidatin"));
    EXPECT_FALSE(encrypted.contains("Anna"));
    EXPECT_FALSE(encrypted.contains("          "));
}

TEST_F(FileEncryptionTest, EmptySourceMakesNoTarget)
{
    EXPECT_EQ(encrypt(QByteArray()).outcome, Outcome::EmptySource);
    // Only the source remains: an empty file produces neither a target nor a temporary. A missing
    // source has an outcome of its own.
    EXPECT_EQ(files(), QStringList{"plain.dbf"});
    EXPECT_EQ(encryptFile(path("missing.dbf"), path("x.qva"), "X.DBF", *mKey).outcome, Outcome::MissingSource);
}

TEST_F(FileEncryptionTest, WrongPassphraseSwapAndForeignFilesAreRefusedWithoutATrace)
{
    const QByteArray plain = randomBytes(3 * kChunkSize, 7);
    ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
    const QByteArray encrypted = read(QStringLiteral("enc.qva"));

    // Two rows fail on the passphrase, two on the name alone. The name is bound into the encrypted
    // content, so a file put in another's place is refused even with the right passphrase.
    struct Case {
        const char *name;
        QByteArray passphrase;
        QString bound;
        Outcome expected;
    };
    const Case cases[] = {
        {"wrong passphrase", "falscher Schlüssel", "QVPW_HS.DBF", Outcome::Refused},
        {"empty passphrase", "", "QVPW_HS.DBF", Outcome::Refused},
        {"other file's name (swapped or renamed)", "richtiger Schlüssel", "LEHRER.DBF", Outcome::Refused},
        {"memo's name", "richtiger Schlüssel", "QVPW_HS.FPT", Outcome::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = decrypt(c.passphrase, c.bound);
        EXPECT_EQ(result.outcome, c.expected);
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_EQ(read(QStringLiteral("enc.qva")), encrypted);
        EXPECT_EQ(files(), (QStringList{"enc.qva", "plain.dbf"}));
    }
    // The bound name ignores letter case.
    EXPECT_EQ(decrypt("richtiger Schlüssel", "qvpw_hs.dbf").outcome, Outcome::Done);

    write(QStringLiteral("enc.qva"), randomBytes(5000, 3));
    // The successful decryption just above left this file; it must go so that the check below
    // speaks for this run only.
    QFile::remove(path("back.dbf"));
    EXPECT_EQ(decrypt().outcome, Outcome::NotOurFormat);
    EXPECT_FALSE(QFile::exists(path("back.dbf")));
}

TEST_F(FileEncryptionTest, EveryFlippedByteIsRefused)
{
    const QByteArray plain = randomBytes(2 * kChunkSize + 100, 11);
    ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
    const QByteArray original = read(QStringLiteral("enc.qva"));
    const qint64 size = original.size();
    // Magic, version, limits, salt, stream header, first/middle/last chunk, last tag byte.
    for (const qint64 offset : {qint64(0), qint64(8), qint64(13), qint64(21), qint64(30), qint64(50), kHeaderSize,
                                kHeaderSize + 1000, kHeaderSize + kChunkSize + 17 + 5, size - 20, size - 1}) {
        SCOPED_TRACE(offset);
        QByteArray damaged = original;
        // Flips the lowest bit of one byte, the smallest damage possible at that place.
        damaged[offset] = char(damaged[offset] ^ 0x01);
        write(QStringLiteral("enc.qva"), damaged);
        const Result result = decrypt();
        EXPECT_NE(result.outcome, Outcome::Done);
        // Damage in the first eight bytes may make the file look foreign, so NotOurFormat is
        // accepted there. From offset 8 on the file still counts as ours and must be refused.
        EXPECT_TRUE(result.outcome == Outcome::Refused || (offset < 8 && result.outcome == Outcome::NotOurFormat));
        EXPECT_FALSE(QFile::exists(path("back.dbf")));
        EXPECT_EQ(read(QStringLiteral("enc.qva")), damaged);
        EXPECT_EQ(files(), (QStringList{"enc.qva", "plain.dbf"}));
    }
}

TEST_F(FileEncryptionTest, TruncatedOrLengthenedFilesAreRefused)
{
    const QByteArray plain = randomBytes(2 * kChunkSize + 10, 13);
    ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
    const QByteArray original = read(QStringLiteral("enc.qva"));
    const qint64 chunk = kChunkSize + 17;
    // The original holds two full chunks and one of 10 bytes. Cutting at kHeaderSize + 2 * chunk
    // leaves only intact chunks, so the refusal has to come from noticing that the end is missing.
    // Even the 10-byte rest keeps the first eight bytes and is refused, not called foreign.
    for (const qint64 length : {qint64(10), kHeaderSize - 1, kHeaderSize, kHeaderSize + 16, kHeaderSize + 500,
                                kHeaderSize + chunk, kHeaderSize + 2 * chunk, qint64(original.size() - 1)}) {
        SCOPED_TRACE(length);
        write(QStringLiteral("enc.qva"), original.left(length));
        EXPECT_EQ(decrypt().outcome, Outcome::Refused);
        EXPECT_FALSE(QFile::exists(path("back.dbf")));
    }
    write(QStringLiteral("enc.qva"), original + QByteArray(1, 'x'));
    EXPECT_EQ(decrypt().outcome, Outcome::Refused);
    EXPECT_FALSE(QFile::exists(path("back.dbf")));
}

TEST_F(FileEncryptionTest, HostileLimitsAreRefusedBeforeAnyDerivation)
{
    ASSERT_EQ(encrypt(randomBytes(100, 1)).outcome, Outcome::Done);
    // The limit takes the eight bytes from offset 20, lowest byte first, so a 1 at index 5 means
    // 256^5 = 2^40.
    QByteArray bytes = read(QStringLiteral("enc.qva"));
    // A memory limit of 2^40 bytes.
    for (int i = 0; i < 8; ++i)
        bytes[20 + i] = i == 5 ? char(1) : char(0);
    write(QStringLiteral("enc.qva"), bytes);
    EXPECT_EQ(decrypt().outcome, Outcome::Refused);
}

TEST_F(FileEncryptionTest, AFailureAtAnyStepLeavesTheSourceAndNoTarget)
{
    const QByteArray plain = randomBytes(2 * kChunkSize + 3, 17);
    for (const Step failing : {Step::ReadSource, Step::WriteTemp, Step::FlushTemp, Step::Verify, Step::Rename}) {
        SCOPED_TRACE(int(failing));
        QFile::remove(path("enc.qva"));
        // The hook is asked at each step, and returning false makes that step fail. It is cleared
        // right after the call so that later work in the test runs undisturbed.
        setFaultHook([failing](Step step, const QString &) { return step != failing; });
        const Result result = encrypt(plain);
        setFaultHook({});
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_EQ(read(QStringLiteral("plain.dbf")), plain);
        EXPECT_EQ(files(), QStringList{"plain.dbf"});
    }
    // The same for decryption: the encrypted file stays, no plain file.
    ASSERT_EQ(encrypt(plain).outcome, Outcome::Done);
    const QByteArray encrypted = read(QStringLiteral("enc.qva"));
    for (const Step failing : {Step::ReadSource, Step::WriteTemp, Step::FlushTemp, Step::Verify, Step::Rename}) {
        SCOPED_TRACE(int(failing));
        int calls = 0;
        // Fail the second time the step comes (the first read passes the key check).
        setFaultHook([failing, &calls](Step step, const QString &) {
            // The counter moves only when ReadSource is the step under test: its first two calls
            // pass and the third fails. Other steps fail the first time they come.
            return step != failing || (failing == Step::ReadSource && ++calls < 3);
        });
        const Result result = decrypt();
        setFaultHook({});
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(read(QStringLiteral("enc.qva")), encrypted);
        EXPECT_EQ(files(), (QStringList{"enc.qva", "plain.dbf"}));
    }
}

TEST_F(FileEncryptionTest, DecryptionNeverReplacesAPlainFile)
{
    ASSERT_EQ(encrypt(randomBytes(500, 2)).outcome, Outcome::Done);
    // An existing plain file may be newer than the encrypted one, so decryption fails and leaves
    // its content alone.
    write(QStringLiteral("back.dbf"), "newer plain data");
    EXPECT_EQ(decrypt().outcome, Outcome::Failed);
    EXPECT_EQ(read(QStringLiteral("back.dbf")), QByteArray("newer plain data"));
}

TEST_F(FileEncryptionTest, OneDerivationPerSalt)
{
    KeyRing ring("geheim");
    const QByteArray salt(16, 'a');
    const DerivedKey *first = ring.keyFor(salt, KdfLimits::minimal());
    ASSERT_TRUE(first);
    // The same pointer comes back for the same salt and limits, which shows that the key was kept
    // and not derived again. Another salt gives another key, and a salt of 3 bytes instead of 16
    // gives nullptr.
    EXPECT_EQ(ring.keyFor(salt, KdfLimits::minimal()), first);
    EXPECT_NE(ring.keyFor(QByteArray(16, 'b'), KdfLimits::minimal()), first);
    EXPECT_EQ(ring.keyFor(QByteArray(3, 'b'), KdfLimits::minimal()), nullptr);
}
