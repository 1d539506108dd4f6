/*
 * Feeds typed passwords to a LoginCheck without a window and compares the outcome of each submit
 * call. The password comparison is handed in as a callback, so no stored password is involved. The
 * object counts refusals from call to call, so the order of the submit calls within a test
 * matters. The parameterized cases at the end check newPasswordRuleHolds, a free function that
 * shares no state with the login.
 */
#include "settings/logincheck.h"

#include <gtest/gtest.h>

using Outcome = LoginCheck::Outcome;

namespace {

// The lambda captures the expected password by value, because it lives on in the returned object
// after the parameter is gone. It ignores the user name, so the typed text alone decides.
LoginCheck checkAgainst(const QString &right)
{
    LoginCheck check(QStringLiteral("Start2026"));
    check.setCheck([right](const QString &, const QString &typed) { return typed == right; });
    return check;
}

} // namespace

TEST(LoginCheck, ThreeRefusalsEndTheLogin)
{
    LoginCheck check = checkAgainst(QStringLiteral("geheim"));
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("a")), Outcome::Refused);
    EXPECT_EQ(check.attempts(), 1);
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("b")), Outcome::Refused);
    EXPECT_EQ(check.attempts(), 2);
    // The limit is reached on the third refusal itself, not on a fourth call: the outcomes run
    // Refused, Refused, RefusedFinal.
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("c")), Outcome::RefusedFinal);
    // Nothing is accepted after the end, not even the right password.
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("geheim")), Outcome::RefusedFinal);
}

TEST(LoginCheck, WrongThenRightIsAccepted)
{
    LoginCheck check = checkAgainst(QStringLiteral("geheim"));
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("x")), Outcome::Refused);
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("geheim")), Outcome::Accepted);
}

TEST(LoginCheck, InitialPasswordAsksForAChange)
{
    LoginCheck check = checkAgainst(QStringLiteral("Start2026"));
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("Start2026")), Outcome::AcceptedInitial);
}

TEST(LoginCheck, WithoutCheckEverythingIsAccepted)
{
    LoginCheck check;
    // With an empty callback there is nothing to compare against, and submit accepts whatever was
    // typed.
    check.setCheck({});
    EXPECT_EQ(check.submit(QStringLiteral("anna"), QStringLiteral("irgendwas")), Outcome::Accepted);
}

TEST(LoginCheck, MessageTexts)
{
    EXPECT_EQ(LoginCheck::refusedText(2), QStringLiteral("Das Passwort ist fehlerhaft.\n2. Versuch..."));
    EXPECT_EQ(LoginCheck::finalText(),
              QStringLiteral("Das Passwort wurde 3 mal fehlerhaft eingegeben!\nDas Programm wird beendet..."));
}

struct RuleCase {
    const char *first;
    const char *second;
    bool trimmed;
    bool holds;
};

class NewPasswordRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(NewPasswordRule, Holds)
{
    const RuleCase c = GetParam();
    EXPECT_EQ(newPasswordRuleHolds(QString::fromUtf8(c.first), QString::fromUtf8(c.second), c.trimmed), c.holds);
}

// The pair "abcd " and "abcd" shows what the flag does: trimmed, both are four equal characters
// and the rule holds; untrimmed, five characters stand against four and it fails. Four blanks trim
// to nothing and are refused, while blanks inside " ab c" count towards its length of five.
INSTANTIATE_TEST_SUITE_P(Cases, NewPasswordRule,
                         ::testing::Values(RuleCase{"abc", "abc", true, false}, RuleCase{"abcd", "abcd", true, true},
                                           RuleCase{"abcd", "abce", true, false},
                                           RuleCase{"abcd ", "abcd", true, true},
                                           RuleCase{"abcd ", "abcd", false, false},
                                           RuleCase{"    ", "    ", true, false}, RuleCase{"", "", false, false},
                                           RuleCase{" ab c", " ab c", false, true}));
