#include "gridtable.h"

#include "ui/grid/servergridmodel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

// Every model of these tests runs under Qt's model tester, which checks
// each change the model announces against what it then holds.
class ServerGridModelTest : public GridTable {
protected:
    void watch(QAbstractItemModel &model)
    {
        mTesters.push_back(std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    void TearDown() override { mTesters.clear(); }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> mTesters;
};

TEST_F(ServerGridModelTest, ListsTheVisibleRecordsWithTheirFields)
{
    dbf::DBSERVER server(file());
    ServerGridModel model(server, {QStringLiteral("name"), QStringLiteral("NOTE"), QStringLiteral("OK")});
    watch(model);
    ASSERT_EQ(model.rowCount(), 4); // record 4 is deleted
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.columns().at(0).field, QStringLiteral("NAME"));
    EXPECT_EQ(model.columns().at(1).type, 'N');
    EXPECT_EQ(model.columns().at(1).decimals, 1);
    EXPECT_EQ(model.recordOf(3), 5u);
    EXPECT_EQ(model.rowOf(4), -1);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("Emil"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("5,0"));
    EXPECT_EQ(model.currentRow(), 0);
}

TEST_F(ServerGridModelTest, FilterAndMovesOfTheServer)
{
    dbf::DBSERVER server(file());
    ASSERT_TRUE(server.SETFILTER(QStringLiteral("NOTE>1")));
    ServerGridModel model(server, {QStringLiteral("NAME")});
    watch(model);
    EXPECT_EQ(model.rowCount(), 3);
    QSignalSpy moved(&model, &ServerGridModel::currentRowChanged);
    server.GOBOTTOM();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(model.moveTo(1));
    EXPECT_EQ(server.RECNO(), 3u);
    EXPECT_EQ(moved.size(), 1); // its own moves are not reported back
}

TEST_F(ServerGridModelTest, WritesGoThroughTheServerAndAreCommitted)
{
    dbf::DBSERVER server(file());
    ServerGridModel model(server, {QStringLiteral("NAME"), QStringLiteral("NOTE"), QStringLiteral("OK")});
    watch(model);
    model.column(QStringLiteral("OK"))->checkBox = true;
    model.column(QStringLiteral("OK"))->editable = true;
    QSignalSpy written(&model, &ServerGridModel::valueWritten);
    EXPECT_TRUE(model.setValue(2, 1, 4.5));
    EXPECT_TRUE(model.setData(model.index(0, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(written.size(), 2);
    // Another reader sees both at once.
    EXPECT_DOUBLE_EQ(stored(3, "NOTE").toDouble(), 4.5);
    EXPECT_TRUE(stored(1, "OK").toBool());
    EXPECT_EQ(server.RECNO(), 1u);
}

TEST_F(ServerGridModelTest, RefusedWriteKeepsTheStoredValue)
{
    dbf::DBSERVER server(file());
    ServerGridModel model(server, {QStringLiteral("NOTE")});
    watch(model);
    EXPECT_FALSE(model.setValue(0, 0, 1000.0));
    EXPECT_FALSE(model.errorText().isEmpty());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1,0"));
    EXPECT_DOUBLE_EQ(stored(1, "NOTE").toDouble(), 1.0);
}

TEST_F(ServerGridModelTest, ChangesOfOthersAndBulkPasses)
{
    dbf::DBSERVER server(file());
    ServerGridModel model(server, {QStringLiteral("NAME"), QStringLiteral("NOTE")});
    watch(model);
    // A field put through the server itself shows at once.
    server.GOTO(2);
    server.FIELDPUT("NOTE", 5.5);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("5,5"));
    // A bulk pass with notifications suspended is read anew at the end.
    server.SUSPENDNOTIFICATION();
    server.GOTOP();
    while (!server.ISEOF()) {
        server.FIELDPUT("NOTE", 6.0);
        server.SKIP(1);
    }
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1,0"));
    server.RESETNOTIFICATION();
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("6,0"));
    // Closing the server empties the grid.
    server.CLOSE();
    EXPECT_EQ(model.rowCount(), 0);
}

// An append, a deletion and a recall are told as the one row they add or
// take away, never as a reset: the views keep their selection.
TEST_F(ServerGridModelTest, AppendAndDeleteAnnounceTheirRow)
{
    dbf::DBSERVER server(file());
    ServerGridModel model(server, {QStringLiteral("NAME"), QStringLiteral("NOTE")});
    watch(model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &ServerGridModel::currentRowChanged);

    ASSERT_TRUE(server.APPEND());
    server.FIELDPUT("NAME", QStringLiteral("Fritz"));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 4); // after the four listed records
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.recordOf(4), 6u);
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), QStringLiteral("Fritz"));
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 4); // the grid follows to the new record

    server.GOTO(2);
    ASSERT_TRUE(server.DELETE());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.rowOf(2), -1);

    server.GOTO(2);
    ASSERT_TRUE(server.RECALL());
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    EXPECT_EQ(model.recordOf(1), 2u);
    EXPECT_EQ(resets.size(), 0);
}

// In an order the new record takes its place by its key.
TEST_F(ServerGridModelTest, AppendInAnOrderInsertsWhereTheKeyBelongs)
{
    dbf::DBSERVER server(file());
    ASSERT_TRUE(server.CREATEORDER(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
    ASSERT_TRUE(server.SETORDER(QStringLiteral("NAME")));
    ServerGridModel model(server, {QStringLiteral("NAME")});
    watch(model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(server.APPEND()); // a blank name sorts first
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(model.recordOf(0), 6u);
    EXPECT_EQ(resets.size(), 0);
}

// A record whose key changes takes its new place once control is back in
// the event loop: told as a moved row, the list always equal to a walk of
// the server, and the server left where the program put it.
TEST_F(ServerGridModelTest, ChangedKeysMoveTheirRows)
{
    dbf::DBSERVER server(file());
    ASSERT_TRUE(server.CREATEORDER(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
    ASSERT_TRUE(server.SETORDER(QStringLiteral("NAME")));
    ServerGridModel model(server, {QStringLiteral("NAME")});
    watch(model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy movedRows(&model, &QAbstractItemModel::rowsMoved);
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, 0)).toString().trimmed();
        return names;
    };
    const auto walked = [&] {
        dbf::DBSERVER reader(file());
        reader.SETORDER(QStringLiteral("NAME"));
        QStringList names;
        for (bool ok = reader.GOTOP(); ok && !reader.ISEOF(); ok = reader.SKIP(1))
            names << reader.FIELDGET("NAME").toString().trimmed();
        return names;
    };
    const auto settle = [&] { QCoreApplication::processEvents(); };

    // Added by hand: a blank record first, then named. The new row comes
    // with its own values, and every other row keeps its own.
    ASSERT_TRUE(server.APPEND());
    EXPECT_EQ(listed(), QStringList({"", "Anna", "Bert", "Carl", "Emil"}));
    server.FIELDPUT("NAME", QStringLiteral("Zora"));
    ASSERT_TRUE(server.COMMIT());
    const quint32 zora = server.RECNO();
    settle();
    EXPECT_EQ(listed(), QStringList({"Anna", "Bert", "Carl", "Emil", "Zora"}));
    EXPECT_EQ(listed(), walked());
    EXPECT_EQ(server.RECNO(), zora) << "the walk leaves the server where it stood";
    EXPECT_EQ(movedRows.size(), 1);

    // Renamed through the grid.
    ASSERT_TRUE(model.setValue(model.rowOf(zora), 0, QStringLiteral("Berta")));
    settle();
    EXPECT_EQ(listed(), QStringList({"Anna", "Bert", "Berta", "Carl", "Emil"}));
    EXPECT_EQ(movedRows.size(), 2);
    EXPECT_EQ(resets.size(), 0);

    // Many appended at once, as an import does, without the event loop between.
    for (const char *name : {"Yvonne", "Ben", "Aaron"}) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("NAME", QString::fromLatin1(name));
    }
    ASSERT_TRUE(server.COMMIT());
    settle();
    EXPECT_EQ(listed(), walked());
    EXPECT_EQ(listed().first(), QStringLiteral("Aaron"));

    // A walk between steps keeps the end of file.
    server.GOBOTTOM();
    server.SKIP(1);
    ASSERT_TRUE(server.ISEOF());
    server.GOTO(1);
    server.FIELDPUT("NAME", QStringLiteral("Zacharias"));
    ASSERT_TRUE(server.COMMIT());
    server.GOBOTTOM();
    server.SKIP(1);
    settle();
    EXPECT_TRUE(server.ISEOF());
    EXPECT_EQ(listed(), walked());
    EXPECT_EQ(listed().last(), QStringLiteral("Zacharias"));
}

} // namespace
