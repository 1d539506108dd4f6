// The value formats of the templates that the lists rely on: whole marks,
// where 0 is no mark, and the result status in words, one word per status.
#include "platform/report/reportexpression.h"

#include <gtest/gtest.h>

using report::formatValue;

TEST(ReportFormats, WholeMarkPrintsBlankForNoMark)
{
    const struct {
        QVariant value;
        const char *printed;
    } cases[] = {
        {QStringLiteral("2  "), "2"}, {QStringLiteral("6"), "6"},   {QStringLiteral("0"), ""},
        {QStringLiteral(" 0 "), ""},  {QStringLiteral("   "), ""},  {QVariant(), ""},
        {0.0, ""},                    {3.0, "3"},                   {QStringLiteral("x"), "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatValue(c.value, QStringLiteral("ganz")), QString::fromUtf8(c.printed)) << c.value.toString().toStdString();
}

TEST(ReportFormats, StatusHasOneWordPerStatus)
{
    const struct {
        QVariant value;
        const char *printed;
    } cases[] = {
        {0.0, "offen"},      {QVariant(), "offen"},          {1.0, "bestanden"},
        {2.0, "nicht bestanden"}, {3.0, "Nachtermin"},      {4.0, "nicht teilgenommen"},
        {5.0, "Status 5"},   {9.0, "Status 9"},              {QStringLiteral("3"), "Nachtermin"},
        {1e300, "Status 1000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatValue(c.value, QStringLiteral("status")), QString::fromUtf8(c.printed)) << c.value.toString().toStdString();
}
