// The index lock's holds and the states they move through: which changes of
// state the tables allow, holds nested in one another, and a change asked
// for under a read.
#include "platform/dbf/cdxfile.h"
#include "platform/dbf/filelock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using dbf::CdxLockState;
using dbf::CdxMarkState;

TEST(CdxLockStates, OnlyTheTablesChangesAreAllowed)
{
    struct LockCase {
        CdxLockState from, to;
        bool allowed;
    };
    const LockCase lockCases[] = {
        {CdxLockState::Unlocked, CdxLockState::Reading, true},
        {CdxLockState::Unlocked, CdxLockState::SoleWriting, true},
        {CdxLockState::Writing, CdxLockState::Unlocked, true},
        {CdxLockState::Reading, CdxLockState::Reading, true}, // a nested hold
        // A read hold never becomes a write hold, nor does a sole user's
        // hold become one on the file, without being given back first.
        {CdxLockState::Reading, CdxLockState::Writing, false},
        {CdxLockState::Writing, CdxLockState::Reading, false},
        {CdxLockState::SoleReading, CdxLockState::Reading, false},
        {CdxLockState::SoleWriting, CdxLockState::Writing, false},
    };
    for (const LockCase &c : lockCases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        EXPECT_EQ(dbf::cdxTransitionAllowed(dbf::kCdxLockTransitions, c.from, c.to), c.allowed);
    }

    struct MarkCase {
        CdxMarkState from, to;
        bool allowed;
    };
    const MarkCase markCases[] = {
        {CdxMarkState::Clear, CdxMarkState::Found, true},
        {CdxMarkState::Found, CdxMarkState::Clear, true},
        {CdxMarkState::Clear, CdxMarkState::Kept, true},
        {CdxMarkState::Kept, CdxMarkState::Clear, true},
        // A killed writer's mark is never mistaken for one kept once, nor
        // the other way round.
        {CdxMarkState::Found, CdxMarkState::Kept, false},
        {CdxMarkState::Kept, CdxMarkState::Found, false},
    };
    for (const MarkCase &c : markCases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        EXPECT_EQ(dbf::cdxTransitionAllowed(dbf::kCdxMarkTransitions, c.from, c.to), c.allowed);
    }
}

class CdxLockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.isValid());
        mPath = mTemp.filePath(QStringLiteral("test.cdx"));
        auto created = dbf::CdxFile::create(mPath);
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        mFile = std::move(*created);
        auto other = dbf::CdxFile::open(mPath);
        ASSERT_TRUE(other.ok());
        mOther = std::move(*other);
        mTimeout = dbf::filelock::timeoutMs();
        dbf::filelock::setTimeoutMs(50);
    }
    void TearDown() override { dbf::filelock::setTimeoutMs(mTimeout); }

    // Whether the other open can take the lock for writing now.
    bool otherCanWrite()
    {
        auto lock = mOther->lock(true);
        return lock.ok();
    }

    QTemporaryDir mTemp;
    QString mPath;
    std::unique_ptr<dbf::CdxFile> mFile;
    std::unique_ptr<dbf::CdxFile> mOther;
    int mTimeout = 0;
};

TEST_F(CdxLockingTest, NestedHoldsGiveTheLockBackWithTheOutermost)
{
    auto outer = mFile->lock(true);
    ASSERT_TRUE(outer.ok());
    {
        auto read = mFile->lock(false); // the reads of a change
        ASSERT_TRUE(read.ok());
        auto write = mFile->lock(true);
        ASSERT_TRUE(write.ok());
        EXPECT_TRUE(write->unlock().ok());
    }
    EXPECT_FALSE(otherCanWrite());
    EXPECT_TRUE(outer->unlock().ok());
    EXPECT_TRUE(otherCanWrite());
    EXPECT_TRUE(outer->unlock().ok()); // given back once only
}

TEST_F(CdxLockingTest, AChangeUnderAReadIsRefusedAndTheReadGoesOn)
{
    auto read = mFile->lock(false);
    ASSERT_TRUE(read.ok());
    auto write = mFile->lock(true);
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().kind, dbf::CdxError::Kind::Invalid);
    auto tags = mFile->tags();
    EXPECT_TRUE(tags.ok());
    EXPECT_FALSE(otherCanWrite());
    EXPECT_TRUE(read->unlock().ok());
    EXPECT_TRUE(otherCanWrite());
}

} // namespace
