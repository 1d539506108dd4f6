/*
 * Checks that the count of checked-in users leaves out deleted records and tells "nobody" from
 * "not known". The fixture writes QVHSUser.dbf row by row and closes it, and the tests then count
 * through the folder alone. A missing or empty table gives 0, while an unreadable table or an
 * empty folder name gives no value, so the two results must not be treated alike.
 */
#include "data/checkin.h"

#include "datafoldertest.h"

#include <QFile>

namespace {

class CheckInCount : public datatest::DataFolderTest {
protected:
    struct Row {
        const char *user;
        bool checkedIn;
        bool deleted;
    };
    void fill(std::initializer_list<Row> rows)
    {
        create(data::qvhsSchema());
        dbf::DBSERVER server(path("QVHSUser.dbf"));
        ASSERT_TRUE(server.USED()) << errorText(server);
        for (const Row &row : rows) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("USER", QString::fromLatin1(row.user));
            // Set for deleted rows too, so that only the deletion mark keeps them out of the
            // count.
            server.FIELDPUT("CHECKED_IN", row.checkedIn);
            if (row.deleted) {
                ASSERT_TRUE(server.DELETE());
            }
        }
    }
};

TEST_F(CheckInCount, CountsCheckedInRecordsThatAreNotDeleted)
{
    fill({{"PC07_pruefung", true, false},
          {"PC08_pruefung", false, false},
          {"PC09_pruefung", true, true},
          {"PC10_sekretariat", true, false}});
    EXPECT_EQ(data::countCheckedIn(folder()), 2);
}

TEST_F(CheckInCount, CountsARecalledRecordAgain)
{
    fill({{"PC07_pruefung", true, false}, {"PC09_pruefung", true, true}});
    EXPECT_EQ(data::countCheckedIn(folder()), 1);
    {
        dbf::DBSERVER server(path("QVHSUser.dbf"));
        ASSERT_TRUE(server.GOTO(2));
        ASSERT_TRUE(server.DELETED());
        ASSERT_TRUE(server.RECALL());
    }
    EXPECT_EQ(data::countCheckedIn(folder()), 2);
}

TEST_F(CheckInCount, EmptyOrMissingTableCountsNobody)
{
    // Nothing is filled yet, so this is the missing table, which is not even reported as an error.
    EXPECT_EQ(data::countCheckedIn(folder()), 0);
    EXPECT_TRUE(datatest::reportedErrors().empty());
    fill({});
    EXPECT_EQ(data::countCheckedIn(folder()), 0);
}

TEST_F(CheckInCount, UnreadableTableOrUnsetFolderIsNoCount)
{
    QFile bad(path("QVHSUser.dbf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("kaputt");
    bad.close();
    EXPECT_EQ(data::countCheckedIn(folder()), std::nullopt);
    EXPECT_EQ(data::countCheckedIn(QString()), std::nullopt);
}

} // namespace
