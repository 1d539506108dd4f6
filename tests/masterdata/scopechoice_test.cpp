/*
 * Replays short click sequences against ScopeChoice, with no window involved, and checks when a
 * choice of value and scope may be confirmed. A sequence sets the value or the scope and then,
 * apart from a bare list selection, reports the click that makes the object look at both again.
 * Both start as "0", which counts as not chosen. A second test pins the code tables that supply
 * the buttons and the religion list.
 */
#include "masterdata/scopechoice.h"

#include <gtest/gtest.h>

namespace {

using masterdata::ScopeChoice;
using masterdata::ScopeDialog;

// Click sequences in, OK state and answers out. "v:x" chooses value x
// (a radio button click, or a single click in the religion list), "s:x"
// the scope, "b" a click on some other button, "d" a double click in the
// religion list after a selection.
TEST(ScopeChoice, OkRuleAsClickSequences)
{
    // The rows for Religion show that the OK state is worked out on an event, not on reading it.
    // After "s:4", "l:8" the value is already 8, but the last event came while it was still "0",
    // so OK stays off until "d" or "b" follows. In "l:10", "s:1" the scope click comes last and
    // finds both set.
    const struct {
        ScopeDialog dialog;
        std::vector<const char *> steps;
        bool ok;
        const char *value;
        const char *scope;
    } cases[] = {
        {ScopeDialog::ForeignLanguage, {}, false, "0", "0"},
        {ScopeDialog::ForeignLanguage, {"v:1"}, false, "1", "0"},
        {ScopeDialog::ForeignLanguage, {"s:3"}, false, "0", "3"},
        {ScopeDialog::ForeignLanguage, {"v:1", "s:3"}, true, "1", "3"},
        {ScopeDialog::Elective, {"s:2", "v:4"}, true, "4", "2"},
        {ScopeDialog::ProfileSubject, {"v:1", "s:1", "v:6"}, true, "6", "1"},
        {ScopeDialog::Religion, {"s:4", "l:8"}, false, "8", "4"},
        {ScopeDialog::Religion, {"s:4", "l:8", "d"}, true, "8", "4"},
        {ScopeDialog::Religion, {"l:10", "s:1"}, true, "10", "1"},
        {ScopeDialog::Religion, {"s:2", "l:11", "b"}, true, "11", "2"},
    };
    for (const auto &c : cases) {
        ScopeChoice choice(c.dialog);
        for (const char *step : c.steps) {
            const QString s = QString::fromLatin1(step);
            if (s.startsWith(QLatin1String("v:"))) {
                choice.setValue(s.mid(2));
                choice.buttonClicked();
            } else if (s.startsWith(QLatin1String("s:"))) {
                choice.setScope(s.mid(2));
                choice.buttonClicked();
            } else if (s.startsWith(QLatin1String("l:"))) {
                choice.setValue(s.mid(2));  // a selection sends no event
            } else if (s == QLatin1String("d")) {
                choice.listDoubleClicked();
            } else {
                choice.buttonClicked();
            }
        }
        // The step count is printed on failure to help find the row.
        EXPECT_EQ(choice.okEnabled(), c.ok) << c.steps.size();
        EXPECT_EQ(choice.value(), QString::fromLatin1(c.value));
        EXPECT_EQ(choice.scope(), QString::fromLatin1(c.scope));
    }
}

TEST(ScopeChoice, CodeTablesAsWritten)
{
    EXPECT_EQ(masterdata::valueButtons(ScopeDialog::ForeignLanguage).size(), 2);
    EXPECT_EQ(masterdata::valueButtons(ScopeDialog::Elective).size(), 4);
    EXPECT_EQ(masterdata::valueButtons(ScopeDialog::ProfileSubject).size(), 6);
    EXPECT_TRUE(masterdata::valueButtons(ScopeDialog::Religion).isEmpty());
    EXPECT_EQ(masterdata::valueButtons(ScopeDialog::ProfileSubject).last().caption,
              QStringLiteral("Informatik-Mathematik-Physik"));
    const QStringList religions = masterdata::GETRELUNTER();
    ASSERT_EQ(religions.size(), 11);
    EXPECT_EQ(religions.at(7), QStringLiteral("kein Eintrag"));
    EXPECT_EQ(religions.at(9), QStringLiteral("Orthodoxer Religionsunterricht"));
    // Scope codes run from "1" to "4" in button order, so index 0 gives "1".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(masterdata::scopeButtons().at(i).code, QString::number(i + 1));
}

} // namespace
