/*
 * Checks how the grid models turn stored values into cell text and typed text back into values.
 * The static conversions are tested first, then the same rules through a model over an in-memory
 * array, so no table file is needed. Texts follow German habits: a decimal comma, dates as
 * day.month.year, J and N for true and false.
 */
#include <QAbstractItemModelTester>
#include "ui/grid/arraygridmodel.h"
#include "ui/grid/gridmodel.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Sets just what the conversions are tested with, type and decimals. Tests that build an array
// model replace the placeholder field name.
GridColumn column(char type, int decimals = 0)
{
    GridColumn c;
    c.field = QStringLiteral("F");
    c.type = type;
    c.decimals = decimals;
    return c;
}

TEST(GridModelText, StoredValuesAsTheCellShowsThem)
{
    // A zero and a missing number must stay distinct: with one decimal 0.0 reads "0,0", while an
    // empty variant reads as nothing. Character values lose the blanks that pad them to the
    // field's length.
    const struct {
        GridColumn column;
        QVariant value;
        const char *shown;
    } cases[] = {
        {column('N', 1), 2.5, "2,5"},
        {column('N', 1), 0.0, "0,0"},
        {column('N', 0), 123.0, "123"},
        {column('N', 1), QVariant(), ""},
        {column('C'), QStringLiteral("9a            "), "9a"},
        {column('D'), QDate(2026, 6, 30), "30.06.2026"},
        {column('D'), QDate(), ""},
        {column('L'), true, "J"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridModel::displayText(c.column, c.value), QString::fromUtf8(c.shown)) << c.shown;
}

TEST(GridModelText, EditedTextBecomesTheFieldsType)
{
    // No value means that the text is refused, which differs from a value of zero: "-" and an
    // empty text are accepted as 0.0, but 31.2.2026 is turned down and not carried over into
    // March. Numbers may be typed with comma or point.
    const struct {
        GridColumn column;
        const char *text;
        std::optional<QVariant> value;
    } cases[] = {
        {column('N', 1), "2,5", QVariant(2.5)},
        {column('N', 1), "2.5", QVariant(2.5)},
        {column('N', 1), "-", QVariant(0.0)},
        {column('N', 1), "", QVariant(0.0)},
        {column('C'), "Anna", QVariant(QStringLiteral("Anna"))},
        {column('D'), "1.2.2026", QVariant(QDate(2026, 2, 1))},
        {column('D'), "31.2.2026", std::nullopt},
        {column('L'), "J", QVariant(true)},
        {column('L'), "N", QVariant(false)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridModel::valueFromText(c.column, QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ArrayGridModel, ShowsAndEditsTheArray)
{
    GridColumn name = column('C');
    name.field = QStringLiteral("NAME");
    name.caption = QStringLiteral("Name");
    GridColumn mark = column('N', 1);
    mark.field = QStringLiteral("NOTE");
    mark.editable = true;
    GridColumn tick = column('L');
    tick.field = QStringLiteral("OK");
    tick.checkBox = true;
    tick.editable = true;
    // Each row lists its values in the order of the columns.
    ArrayGridModel model({name, mark, tick}, {{QStringLiteral("Anna"), 1.5, false}, {QStringLiteral("Bert"), 2.0, true}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRowBrushes({QBrush(Qt::red), QBrush(Qt::white)});

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1,5"));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);

    // Typed text is converted on the way in, so "3,5" is kept as the number 3.5. The tick arrives
    // as a check state under its own role and is kept as a bool.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("3,5")));
    EXPECT_TRUE(model.setData(model.index(0, 2), int(Qt::Checked), Qt::CheckStateRole));
    // NAME was not marked editable; the refused write must leave "Anna" in the rows compared next.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("Zora")));
    EXPECT_EQ(model.rows().at(0), (QVariantList{QStringLiteral("Anna"), 3.5, true}));

    // The switch of the whole model outranks the editable mark of a column.
    model.setEditable(false);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("4")));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

// A number column with a text for 0 (the mark grids' "-"): shown as that
// text, edited from empty; other values as usual.
TEST(GridModelText, ZeroTextOfANumberColumn)
{
    GridColumn mark = column('N', 1);
    mark.field = QStringLiteral("NOTE");
    mark.editable = true;
    mark.zeroText = QStringLiteral("-");
    // Three rows for three cases: zero, an ordinary number and no value. Only the zero takes the
    // replacement text; the missing value stays blank.
    ArrayGridModel model({mark}, {{0.0}, {2.5}, {QVariant()}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("-"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QString());
    // The round trip: "-" is converted to 0.0, which is then shown as "-" again.
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("-")));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("-"));
}

} // namespace
