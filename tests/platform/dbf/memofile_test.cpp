/*
 * Writes memos of chosen lengths, keeps the block number that each write returns, and reads the
 * blocks back through both view and read. The expected bytes are never stored: the text depends
 * only on length and seed, so it is generated again for the comparison. This works because one
 * index stands for the length, the seed and the block number of a memo, even where the reading
 * order is shuffled. The FPT tests start from a file made by MemoFile::create, while the DBT test
 * lays out its first two blocks by hand.
 */
#include "platform/dbf/memofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace dbf;

namespace {

// Byte i is (i * 7 + seed) % 256, so seed 3 gives 3, 10, 17 and so on. As 7 is odd, any 256 bytes
// in a row contain every byte value once, zero included, and a shifted or truncated read shows up.
QByteArray memoText(int length, int seed)
{
    QByteArray text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = char((i * 7 + seed) % 256);
    return text;
}

} // namespace

// Lengths around the first read of a memo (its head and 504 bytes) and far
// beyond it, read in an order that makes every read follow a longer or a
// shorter one.
TEST(MemoFileRead, EveryLengthReadsBackWhateverWasReadBefore)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("m.fpt");
    ASSERT_TRUE(MemoFile::create(path).ok());
    const std::vector<int> lengths{1, 8, 56, 63, 64, 200, 503, 504, 505, 511, 512, 513, 1000, 5000, 70000, 200000, 0};
    std::vector<quint32> blocks;
    {
        Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(path, false);
        ASSERT_TRUE(memo);
        for (size_t i = 0; i < lengths.size(); ++i) {
            Result<quint32> block = (*memo)->write(0, memoText(lengths[i], int(i)));
            ASSERT_TRUE(block);
            blocks.push_back(*block);
        }
    }
    // The buffered pass opens with false, like the writing block above, because it writes one more
    // memo at the end.
    for (bool buffered : {false, true}) {
        Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(path, !buffered);
        ASSERT_TRUE(memo);
        (*memo)->setBuffered(buffered);
        std::vector<size_t> order;
        for (size_t i = 0; i < lengths.size(); ++i)
            order.push_back(i);
        // Fixed seeds give the same orders on every run; the first round still goes through the
        // lengths as listed.
        std::mt19937 random(buffered ? 5 : 9);
        for (int round = 0; round < 4; ++round) {
            for (size_t i : order) {
                const QByteArray expected = memoText(lengths[i], int(i));
                Result<QByteArrayView> view = (*memo)->view(blocks[i]);
                ASSERT_TRUE(view);
                // A view does not own its bytes, so it is compared before the next call on the
                // same memo file.
                EXPECT_EQ(view->toByteArray(), expected) << lengths[i];
                Result<QByteArray> bytes = (*memo)->read(blocks[i]);
                ASSERT_TRUE(bytes);
                EXPECT_EQ(*bytes, expected) << lengths[i];
            }
            std::shuffle(order.begin(), order.end(), random);
        }
        if (buffered) {
            // Memos still in memory read like those on file.
            Result<quint32> block = (*memo)->write(0, memoText(777, 3));
            ASSERT_TRUE(block);
            Result<QByteArrayView> view = (*memo)->view(*block);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->toByteArray(), memoText(777, 3));
        }
    }
}

TEST(MemoFileRead, BlockZeroIsTheEmptyMemo)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("m.fpt");
    ASSERT_TRUE(MemoFile::create(path).ok());
    Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(path, true);
    ASSERT_TRUE(memo);
    Result<QByteArrayView> view = (*memo)->view(0);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isEmpty());
    EXPECT_TRUE((*memo)->read(0)->isNull());
    // Nothing was written to this file, so block 1000 must be an error and not pass for an empty
    // memo.
    EXPECT_FALSE((*memo)->view(1000));
}

TEST(MemoFileRead, DbtMemosEndAtTheirMark)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("m.dbt");
    {
        // The inner scope closes the file, and so flushes both blocks, before MemoFile opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray header(512, '\0');
        header[0] = 2; // next free block
        file.write(header);
        // Block 1: an empty memo.
        QByteArray empty(512, '\0');
        // The end mark right at the start of the block makes a text of length zero.
        empty[0] = 0x1A;
        empty[1] = 0x1A;
        file.write(empty);
    }
    // With a two-byte mark, 510 bytes of text fill a 512-byte block exactly, 511 split the mark
    // across two blocks and 512 push it wholly into the next.
    const std::vector<int> lengths{1, 509, 510, 511, 512, 513, 1500, 3};
    std::vector<quint32> blocks;
    Result<std::unique_ptr<MemoFile>> memo = MemoFile::open(path, false, MemoFile::Format::Dbt);
    ASSERT_TRUE(memo);
    for (size_t i = 0; i < lengths.size(); ++i) {
        // A 0x1A inside the text would read as the end mark, so it is replaced here and in the
        // expected text alike.
        QByteArray text = memoText(lengths[i], int(i)).replace('\x1a', 'x');
        Result<quint32> block = (*memo)->write(0, text);
        ASSERT_TRUE(block);
        blocks.push_back(*block);
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < lengths.size(); ++i) {
            const QByteArray expected = memoText(lengths[i], int(i)).replace('\x1a', 'x');
            Result<QByteArrayView> view = (*memo)->view(blocks[i]);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->toByteArray(), expected) << lengths[i];
            EXPECT_EQ(*(*memo)->read(blocks[i]), expected) << lengths[i];
        }
        Result<QByteArray> empty = (*memo)->read(1);
        ASSERT_TRUE(empty);
        // Stricter than isEmpty: an empty memo has to come back as a null array.
        EXPECT_TRUE(empty->isNull());
        EXPECT_TRUE((*memo)->view(1)->isNull());
    }
}
