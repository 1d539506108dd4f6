/*
 * Checks how setting texts turn into numbers, how one of them switches the completeness check, and
 * that lookups ignore case. A missing or unreadable setting counts as 0, which leaves that check
 * on.
 */
#include "domain/inivalues.h"

#include <gtest/gtest.h>

using namespace domain;

namespace {

TEST(IniValues, WholeNumbersReadAsTheProfileReaderDoes)
{
    // Leading blanks are skipped, a sign is taken and reading stops at the first non-digit, so
    // "12abc" gives 12. The result is unsigned: -1 wraps round to 4294967295.
    const struct { std::optional<QString> text; quint32 value; } cases[] = {
        {std::nullopt, 0}, {QString(), 0}, {"0", 0}, {"1", 1}, {"2", 2}, {" 7", 7}, {"12abc", 12},
        {"abc", 0}, {"-1", 4294967295u}, {"+3", 3}, {"-", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(iniInteger(c.text), c.value) << c.text.value_or("<missing>").toStdString();
}

TEST(IniValues, CompletenessIsEnforcedUnlessTheSwitchIsANumberOtherThanZero)
{
    const struct { std::optional<QString> text; bool enforced; } cases[] = {
        {std::nullopt, true}, {"0", true}, {"", true}, {"abc", true}, {"1", false}, {"2", false}, {"-1", false}};
    for (const auto &c : cases) {
        // A new store for each row, so that the missing key is not answered by an earlier row's
        // value.
        MemoryIniValues ini;
        if (c.text)
            ini.set("Setup", "CheckVollstaendigkeit", *c.text);
        EXPECT_EQ(completenessEnforced(ini), c.enforced) << c.text.value_or("<missing>").toStdString();
    }
}

TEST(IniValues, SectionsAndKeysIgnoreCase)
{
    MemoryIniValues ini;
    ini.set("SETUP", "checkvollstaendigkeit", "1");
    EXPECT_EQ(ini.value("Setup", "CheckVollstaendigkeit"), QStringLiteral("1"));
    ini.remove("setup", "CHECKVOLLSTAENDIGKEIT");
    EXPECT_FALSE(ini.value("Setup", "CheckVollstaendigkeit").has_value());
}

} // namespace
