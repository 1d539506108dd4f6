/*
 * Drives the browse grid with key events and direct calls over small DBF tables, and checks both
 * what it shows and what reaches the file. The first fixture uses the five-record table of its
 * base class; record 4 is deleted, so rows 0 to 3 stand for records 1, 2, 3 and 5. The grid's own
 * column numbers count from 1, Qt's from 0. The second fixture follows a date from the popup
 * calendar through the cell-edit check into a date column. Both destroy the grid before the server
 * it was given.
 */
#include "gridtable.h"

#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"
#include "ui/headingwidth.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

class BbrowserTest : public GridTable {
protected:
    void SetUp() override
    {
        // The base class writes the table file, so it has to run before a server can open it.
        GridTable::SetUp();
        mServer = std::make_unique<dbf::DBSERVER>(file());
        mGrid = std::make_unique<BBROWSER>();
        mGrid->resize(400, 200);
        mGrid->USE(*mServer, {QStringLiteral("NAME"), QStringLiteral("NOTE"), QStringLiteral("OK")});
        // Qt's model tester checks every change the grid's model announces.
        mTester = std::make_unique<QAbstractItemModelTester>(mGrid->model(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Each object depends on the one released after it: the tester watches the grid's model,
        // and the grid works on the server.
        mTester.reset();
        mGrid.reset();
        mServer.reset();
    }
    // Finds the open cell editor as the first visible line edit below the grid, or null when no
    // cell is being edited. Hidden ones are passed over, since Qt deletes a closed editor only
    // later, from the event loop.
    QLineEdit *editor() const
    {
        for (QLineEdit *e : mGrid->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    std::unique_ptr<dbf::DBSERVER> mServer;
    std::unique_ptr<BBROWSER> mGrid;
    std::unique_ptr<QAbstractItemModelTester> mTester;
};

TEST_F(BbrowserTest, WidthRuleGivesTheColumnTheRest)
{
    mGrid->show();
    const struct {
        int others[2];
        int gridWidth;
    } cases[] = {{{50, 50}, 400}, {{100, 30}, 300}, {{200, 200}, 300}};
    // The remainder shrinks from case to case. With a data area of 398, the first would give 398 -
    // 50 - 50 - 1 = 297; in the last, the others want 400 of a grid 300 wide, so the floor of 10
    // applies.
    for (const auto &c : cases) {
        mGrid->resize(c.gridWidth, 200);
        // Lets the resize take effect before the data area is measured.
        QApplication::processEvents();
        mGrid->GETCOLUMN(QStringLiteral("NOTE"))->width = c.others[0];
        mGrid->GETCOLUMN(QStringLiteral("OK"))->width = c.others[1];
        // Lower case on purpose: the column NAME is found whatever the case of the name asked for.
        mGrid->COLUMNWIDTHAUTO(QStringLiteral("name"));
        const int expected = std::max(10, mGrid->DATAAREAWIDTH() - c.others[0] - c.others[1] - 1);
        EXPECT_EQ(mGrid->GETCOLUMN(QStringLiteral("NAME"))->width, expected);
        // Shown no narrower than its heading, however little room is left.
        EXPECT_EQ(mGrid->columnWidth(0), std::max(expected, headingWidth(*mGrid->horizontalHeader(), 0)));
    }
    // A field without a column changes nothing.
    mGrid->COLUMNWIDTHAUTO(QStringLiteral("NOSUCH"));
}

// Columns without a width of their own show their heading whole, in the
// heading's font; a column given its width keeps it.
TEST_F(BbrowserTest, ColumnsOfTheDefaultWidthShowTheirHeading)
{
    const QString caption = QStringLiteral("Bemerkungen zur Prüfung im Fach");
    mGrid->GETCOLUMN(QStringLiteral("NOTE"))->caption = caption;
    mGrid->GETCOLUMN(QStringLiteral("OK"))->caption = caption;
    mGrid->GETCOLUMN(QStringLiteral("OK"))->width = 40;
    // Captions and width were set on the column objects; this carries them over to the shown
    // header.
    mGrid->RECALCULATE();
    const QFontMetrics metrics(mGrid->horizontalHeader()->font());
    // Strictly wider than the bare text, because a header section also needs room for its margins.
    EXPECT_GT(mGrid->columnWidth(1), metrics.horizontalAdvance(caption));
    EXPECT_EQ(mGrid->columnWidth(2), 40);
    EXPECT_EQ(mGrid->columnWidth(0), 80) << "a short heading keeps the default width";
}

TEST_F(BbrowserTest, ColumnsByFieldName)
{
    // Positions count from 1, which leaves 0 free to mean that there is no such column.
    EXPECT_EQ(mGrid->GETOPENCOLUMN(QStringLiteral("NOTE")), 2);
    EXPECT_EQ(mGrid->GETOPENCOLUMN(QStringLiteral("X")), 0);
    // No column is editable yet, hence 0; once OK is, its position 3 is the answer.
    EXPECT_EQ(mGrid->GETNEWEDITABLECOLUMN(), 0);
    mGrid->GETCOLUMN(QStringLiteral("OK"))->editable = true;
    EXPECT_EQ(mGrid->GETNEWEDITABLECOLUMN(), 3);
    EXPECT_TRUE(mGrid->REMOVECOLUMN(QStringLiteral("NAME")));
    // The second removal finds nothing and says so. The remaining columns move up, so NOTE is now
    // the first in the list.
    EXPECT_FALSE(mGrid->REMOVECOLUMN(QStringLiteral("NAME")));
    EXPECT_EQ(mGrid->COLUMNOPENCOUNT(), 2);
    EXPECT_EQ(mGrid->COLUMNOPENLIST().at(0).field, QStringLiteral("NOTE"));
}

TEST_F(BbrowserTest, CursorFollowsTheServerAndMovesIt)
{
    mGrid->setCURRENTMODE(BBROWSER::Mode::Cell);
    mGrid->setCURRENTCOLUMN(2);
    // The move is made on the server, not the grid: the last record, 5, is row 3, and the cursor
    // follows without leaving its column.
    mServer->GOBOTTOM();
    EXPECT_EQ(mGrid->CURRENTROW(), 3);
    EXPECT_EQ(mGrid->CURRENTCOLUMN(), 2);
    // From row 3 two rows up is row 1, which holds record 2.
    EXPECT_TRUE(mGrid->SKIP(-2));
    EXPECT_EQ(mServer->RECNO(), 2u);
    // Five rows up from row 1 is beyond the top. The check leaves open what SKIP returns then: it
    // fails only if SKIP reports success while the cursor is not on row 0.
    EXPECT_FALSE(mGrid->SKIP(-5) && mGrid->CURRENTROW() != 0);
    EXPECT_EQ(mGrid->CURRENTROW(), 0);
    mGrid->setCURRENTROW(3);
    EXPECT_FALSE(mGrid->SKIP(1)); // stays on the last row
    // Row 3 is record 5, not 4, as the deleted record takes no row.
    EXPECT_EQ(mServer->RECNO(), 5u);
    // A refresh keeps the cursor's column.
    mGrid->REFRESH();
    EXPECT_EQ(mGrid->CURRENTCOLUMN(), 2);
}

TEST_F(BbrowserTest, CellEditHandlerDecidesWhatIsTakenOver)
{
    mGrid->setCURRENTMODE(BBROWSER::Mode::Cell);
    mGrid->setEDITABLE(true);
    mGrid->setAUTOEDIT(BBROWSER::AutoEdit::Excel);
    mGrid->GETCOLUMN(QStringLiteral("NOTE"))->editable = true;
    QList<int> modes;
    // The handler's answer has three forms: true takes the text over, false refuses it, and no
    // value gives no verdict. It may also rewrite the event's text, and the rewritten text is what
    // gets stored.
    mGrid->setCellEditHandler([&modes](CellEditEvent &event) -> std::optional<bool> {
        modes.append(event.mode);
        if (event.mode != BBROWSER::kEditCheck)
            return std::nullopt;
        if (event.text == QLatin1String("nein"))
            return false;
        // "zwei" is no number, so the 2.0 found in the file below proves that the replaced text
        // was used.
        if (event.text == QLatin1String("zwei"))
            event.text = QStringLiteral("2");
        return true;
    });
    mGrid->show();
    mGrid->setCURRENTCOLUMN(2);
    // Typing starts editing (the first key replaces the cell's text).
    QTest::keyClick(mGrid.get(), Qt::Key_Z);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("wei"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_DOUBLE_EQ(stored(1, "NOTE").toDouble(), 2.0);
    // One check before the write and one notice after it, in that order.
    EXPECT_EQ(modes, (QList<int>{BBROWSER::kEditCheck, BBROWSER::kEditWritten}));

    // Refused on Enter: the editor goes, the cell shows the stored value
    // under the cursor and the grid has the keys again.
    modes.clear();
    // Remembered so that the cursor can be compared after the refusal.
    const QModelIndex cell = mGrid->currentIndex();
    mGrid->EDIT();
    ASSERT_NE(editor(), nullptr);
    // EDIT opens the editor on the present text; selecting it makes the typed word replace it
    // instead of adding to it.
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("nein"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(mGrid->currentIndex(), cell);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("2,0"));
    // Refused when the cell is left another way: the value stays too.
    mGrid->EDIT();
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("nein"));
    // Ends the edit without a key, the way a change of cell or a closing form might.
    mGrid->commitOpenEditor();
    EXPECT_FALSE(mGrid->isEditing());
    EXPECT_DOUBLE_EQ(stored(1, "NOTE").toDouble(), 2.0);
    // Two checks and no written notice: neither refusal got as far as the table.
    EXPECT_EQ(modes, (QList<int>{BBROWSER::kEditCheck, BBROWSER::kEditCheck}));
}

TEST_F(BbrowserTest, ReadOnlyGridStartsNoEditor)
{
    mGrid->show();
    mGrid->setCURRENTCOLUMN(2);
    // Neither the grid nor its NOTE column was made editable, so both ways into an edit, the call
    // and a typed digit, must be refused.
    EXPECT_FALSE(mGrid->EDIT());
    QTest::keyClick(mGrid.get(), Qt::Key_5);
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(BbrowserTest, SeveralRowsSelected)
{
    mGrid->setMULTIPLESELECTION(true);
    mGrid->show();
    mGrid->selectRow(0);
    // Added through the selection model with Select, which keeps row 0 selected; row 3 is record
    // 5.
    mGrid->selectionModel()->select(mGrid->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(mGrid->selectedRecords(), (QList<quint32>{1, 5}));
    EXPECT_EQ(mGrid->SELECTIONROWCOUNT(), 2);
    // The walk leaves the server on each selected record.
    EXPECT_EQ(mGrid->SELECTIONFIRSTROW(), 1u);
    EXPECT_EQ(mGrid->VALUE(QStringLiteral("NAME")).toString().trimmed(), QStringLiteral("Anna"));
    EXPECT_EQ(mGrid->SELECTIONNEXTROW(), 5u);
    EXPECT_EQ(mServer->RECNO(), 5u);
    EXPECT_EQ(mGrid->VALUE(QStringLiteral("NAME")).toString().trimmed(), QStringLiteral("Emil"));
    EXPECT_EQ(mGrid->SELECTIONNEXTROW(), 0u);
}

TEST_F(BbrowserTest, ColumnsForTheExport)
{
    // Valid positions are 1 to 3; 0 and 4 lie just outside and give no column. Type, length and
    // decimals come from the table's structure, N 3.1 for NOTE.
    ASSERT_TRUE(mGrid->GETOPENCOLUMNAT(2).has_value());
    EXPECT_EQ(mGrid->GETOPENCOLUMNAT(2)->field, QStringLiteral("NOTE"));
    EXPECT_EQ(mGrid->GETOPENCOLUMNAT(2)->type, 'N');
    EXPECT_EQ(mGrid->GETOPENCOLUMNAT(2)->length, 3);
    EXPECT_EQ(mGrid->GETOPENCOLUMNAT(2)->decimals, 1);
    EXPECT_FALSE(mGrid->GETOPENCOLUMNAT(0).has_value());
    EXPECT_FALSE(mGrid->GETOPENCOLUMNAT(4).has_value());
    EXPECT_FALSE(mGrid->VALUE(QStringLiteral("NOSUCH")).isValid());
}

TEST_F(BbrowserTest, AutoCloseClosesTheServerWithTheGrid)
{
    mGrid->setAUTOCLOSE(true);
    // Only the grid goes here. The server object lives on, so it can still be asked whether its
    // table is open.
    mGrid.reset();
    EXPECT_FALSE(mServer->USED());
}

TEST_F(BbrowserTest, ArrayGrid)
{
    BBROWSER grid;
    GridColumn name;
    name.field = QStringLiteral("NAME");
    name.caption = QStringLiteral("Name");
    grid.USE({name}, {{QStringLiteral("Anna")}, {QStringLiteral("Bert")}});
    // A grid over an array has an array model and no server model, so callers must expect null
    // from the accessor that does not apply.
    EXPECT_EQ(grid.serverModel(), nullptr);
    ASSERT_NE(grid.arrayModel(), nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.CURRENTROW(), 0);
    EXPECT_TRUE(grid.SKIP(1));
    grid.UNUSE();
    EXPECT_EQ(grid.model(), nullptr);
}

} // namespace

#include "../uitesthelpers.h"
#include "ui/datesle.h"

#include <QAbstractItemView>
#include <QCalendarWidget>

namespace {

// A date field inside the grid (its cell editor) hands the date chosen in
// the popup calendar to the grid's current cell, through the cell-edit check.
class GridCalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const dbf::Structure structure = {{"NAME", 'C', 10, 0}, {"TAG", 'D', 8, 0}};
        ASSERT_FALSE(dbf::TableFile::create(file(), structure).failed());
        // A server of its own fills the table and closes it before the grid's server opens the
        // file. TAG stays blank in both records, so a date found there later was put in by the
        // test.
        dbf::DBSERVER server(file());
        for (const char *name : {"Anna", "Bert"}) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", QString::fromLatin1(name));
        }
        ASSERT_TRUE(server.CLOSE());
        mServer = std::make_unique<dbf::DBSERVER>(file());
        mGrid = std::make_unique<BBROWSER>();
        mGrid->resize(400, 200);
        mGrid->USE(*mServer, {QStringLiteral("NAME"), QStringLiteral("TAG")});
        mGrid->setCURRENTMODE(BBROWSER::Mode::Cell);
        mGrid->setEDITABLE(true);
        mGrid->GETCOLUMN(QStringLiteral("TAG"))->editable = true;
        mGrid->RECALCULATE();
        mGrid->show();
        // Row 1 and column 2 are the TAG cell of Bert, record 2: the cell a chosen date has to
        // reach.
        mGrid->setCURRENTROW(1);
        mGrid->setCURRENTCOLUMN(2);
    }
    void TearDown() override
    {
        mGrid.reset();
        mServer.reset();
    }
    QString file() const { return mDir.filePath(QStringLiteral("TAGE.DBF")); }
    // Opens the calendar of a date field inside the grid, moves a week on and
    // takes the day.
    void chooseNextWeek(DATESLE *field)
    {
        // Registered before the calendar opens, because SHOWCALENDAR returns only after the modal
        // dialog has closed. The keys go to the item view inside the calendar, where one row down
        // is seven days: the 15th becomes the 22nd.
        uitest::onNextModal([](QWidget *modal) {
            auto *view = modal->findChild<QCalendarWidget *>()->findChild<QAbstractItemView *>();
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        });
        field->SHOWCALENDAR();
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    std::unique_ptr<BBROWSER> mGrid;
};

TEST_F(GridCalendarTest, ChosenDateGoesIntoTheCurrentCell)
{
    QStringList checked;
    bool accept = true;
    // The handler reads accept by reference, so setting it to false further down changes the
    // verdict without a new handler. Only the texts of checks are recorded.
    mGrid->setCellEditHandler([&](CellEditEvent &event) -> std::optional<bool> {
        if (event.mode == BBROWSER::kEditCheck)
            checked << event.text;
        return accept;
    });
    // The viewport as parent is what places the field inside the grid; the next test shows that
    // without it the date stays in the field.
    auto *field = new DATESLE(mGrid->viewport());
    field->setTEXTVALUE(QStringLiteral("15.03.2026"));
    chooseNextWeek(field);
    EXPECT_EQ(checked, (QStringList{QStringLiteral("22.03.2026")}));
    EXPECT_FALSE(mGrid->isEditing());
    // Committed first, so that the second server, which reads the file on its own, finds the date.
    EXPECT_TRUE(mServer->COMMIT());
    dbf::DBSERVER reader(file());
    reader.GOTO(2);
    EXPECT_EQ(reader.FIELDGET(QStringLiteral("TAG")).toDate(), QDate(2026, 3, 22));
    // Record 1 must still be blank, which shows that only the current row was written.
    reader.GOTO(1);
    EXPECT_FALSE(reader.FIELDGET(QStringLiteral("TAG")).toDate().isValid());

    // A refused date leaves the cell as it was.
    accept = false;
    field->setTEXTVALUE(QStringLiteral("01.04.2026"));
    chooseNextWeek(field);
    // The date did come up for the check, a week after 01.04., but the refusal leaves the 22.03.
    // of the first half in the cell.
    EXPECT_EQ(checked.last(), QStringLiteral("08.04.2026"));
    EXPECT_EQ(mGrid->VALUE(QStringLiteral("TAG")).toDate(), QDate(2026, 3, 22));
}

// A field outside any grid keeps the date itself and gets the focus back.
TEST_F(GridCalendarTest, FieldOutsideAGridKeepsTheDate)
{
    QWidget form;
    auto *field = new DATESLE(&form);
    form.show();
    field->setTEXTVALUE(QStringLiteral("15.03.2026"));
    chooseNextWeek(field);
    EXPECT_EQ(field->TEXTVALUE(), QStringLiteral("22.03.2026"));
    // The grid stands on its empty TAG cell all the while and must not receive the date.
    EXPECT_FALSE(mGrid->VALUE(QStringLiteral("TAG")).toDate().isValid());
}

} // namespace
