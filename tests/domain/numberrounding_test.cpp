// Every place that brings a number to a field's decimals gives what the table
// stores: the engine's writer, xBase STR() of an index key, the calculation's
// record writes and a typed mark. The values are those where roundings part.
#include "domain/candidaterecord.h"
#include "domain/markentry.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/system/decimalrounding.h"

#include <gtest/gtest.h>

#include <iomanip>

namespace {

const double kValues[] = {2.55,         2.45,   2.25, 2.675, 2.674, 1.005, 1.0049999999, 1.1499999999999999,
                          2.69999999,   2.7996, 5.0 / 3, 8.0 / 3, 4.45, 5.95,  1.95,   0.05,  -0.05, -2.675,
                          3.0,          0.0};

TEST(NumberRounding, EveryWriterAndKeyGivesTheStoredDigits)
{
    for (const double value : kValues) {
        for (const int decimals : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << value << " to " << decimals);
            const std::optional<QByteArray> stored = dbf::fieldcodec::formatNumber(value, 8, decimals);
            ASSERT_TRUE(stored.has_value());
            const double storedValue = stored->trimmed().toDouble();
            EXPECT_EQ(decimalrounding::roundedValue(value, decimals), storedValue);
            EXPECT_EQ(dbf::xbase::str(value, 8, decimals).toLatin1(), *stored);

            bool ok = false;
            const QVariant written = domain::storedFieldValue(dbf::FieldSpec{"SCHNITT", 'N', 8, decimals}, value, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(written.toDouble(), storedValue);
        }
    }
}

// A typed mark is rounded once, by the same rule: the cell, the value and the
// field agree, also for a typed text longer than a double holds.
TEST(NumberRounding, ATypedMarkIsRoundedAsItsFieldStoresIt)
{
    const struct {
        const char *typed;
        const char *cell;
    } cases[] = {
        {"2,55", "2,6"}, {"2.45", "2,5"}, {"2,449", "2,4"}, {"1,95", "2,0"}, {"5,96", "6,0"},
        {"3", "3,0"},    {"1,0049999999", "1,0"},        {"2,0499999999999999", "2,1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const domain::TypedMark mark = domain::checkTypedMark(QString::fromLatin1(c.typed));
        ASSERT_EQ(mark.kind, domain::TypedMark::Kind::Accepted);
        EXPECT_EQ(mark.cellText, QString::fromLatin1(c.cell));
        const std::optional<QByteArray> stored = dbf::fieldcodec::formatNumber(mark.value, 3, 1);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(QString::fromLatin1(*stored).replace(QLatin1Char('.'), QLatin1Char(',')), mark.cellText);
        EXPECT_EQ(mark.value, QString::fromLatin1(c.cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    }
}

} // namespace
