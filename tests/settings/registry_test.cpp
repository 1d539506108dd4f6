// The registry stand-in: key paths are built as before, and nothing is found.
#include "settings/registry.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, WorkingSubkeyIsStripped)
{
    // The blanks outside the backslashes go first and then the backslash at each end; the inner
    // one stays.
    _CLASS_REGISTRY reg;
    EXPECT_EQ(reg.MYWORKING_SUBKEY(QStringLiteral(" \\Software\\Microsoft\\ ")), QStringLiteral("Software\\Microsoft"));
    // A lone backslash comes back as it is instead of shrinking to an empty key.
    EXPECT_EQ(reg.MYWORKING_SUBKEY(QStringLiteral("\\")), QStringLiteral("\\"));
}

TEST(Registry, FullSubkeyTable)
{
    _CLASS_REGISTRY reg;
    // The working subkey stays in the object and goes in front of each key built below.
    reg.MYWORKING_SUBKEY(QStringLiteral("A\\B"));
    const struct {
        const char *subkey;
        // An empty subkey or a lone backslash yields the working subkey itself, with no separator
        // left at its end.
        const char *full;
    } cases[] = {{"Sub", "A\\B\\Sub"}, {"\\Sub\\", "A\\B\\Sub"}, {"  Sub  ", "A\\B\\Sub"}, {"", "A\\B"}, {"\\", "A\\B"}};
    for (const auto &c : cases)
        EXPECT_EQ(reg.BUILD_FULL_SUBKEY(QString::fromUtf8(c.subkey)), QString::fromUtf8(c.full)) << c.subkey;
    // With no working subkey set, the result must not begin with a backslash.
    _CLASS_REGISTRY empty;
    EXPECT_EQ(empty.BUILD_FULL_SUBKEY(QStringLiteral("Sub")), QStringLiteral("Sub"));
}

TEST(Registry, FindsNothingAndWritesNothing)
{
    CLASS_HKCU reg;
    EXPECT_EQ(reg.CREATEKEY(QStringLiteral("Software\\Ostwerk")), _CLASS_REGISTRY::kAccessDenied);
    // Can be set although CREATEKEY was refused; the calls below pass an empty subkey and so
    // address this key.
    reg.MYWORKING_SUBKEY(QStringLiteral("Software\\Ostwerk"));
    EXPECT_EQ(reg.GETSTRING(QString(), QStringLiteral("Pfad")), QString());
    EXPECT_EQ(reg.MYLASTERROR(), _CLASS_REGISTRY::kNotFound);
    EXPECT_EQ(reg.GETINT(QString(), QStringLiteral("Zahl")), 0);
    EXPECT_TRUE(reg.GET_SUBKEY_VALUENAMES(QString()).isEmpty());
    EXPECT_EQ(reg.WRITESTRING(QString(), QStringLiteral("Pfad"), QStringLiteral("x")), _CLASS_REGISTRY::kAccessDenied);
    // Reads again after the refused write, to show that the "x" was not kept anywhere.
    EXPECT_EQ(reg.GETSTRING(QString(), QStringLiteral("Pfad")), QString());
    EXPECT_EQ(reg.FLUSH(), _CLASS_REGISTRY::kSuccess);
}

TEST(Registry, RootKeys)
{
    CLASS_HKCU user;
    // CLASS_HKCU keeps its own root whatever it is asked for.
    EXPECT_EQ(user.MYHKEY(static_cast<std::uint32_t>(RegistryRoot::LocalMachine)),
              static_cast<std::uint32_t>(RegistryRoot::CurrentUser));
    _CLASS_REGISTRY reg;
    EXPECT_EQ(reg.MYHKEY(static_cast<std::uint32_t>(RegistryRoot::Users)), static_cast<std::uint32_t>(RegistryRoot::Users));
    // PerformanceData and the unknown 42 both fall back to LocalMachine, while Users above is
    // accepted.
    EXPECT_EQ(reg.MYHKEY(static_cast<std::uint32_t>(RegistryRoot::PerformanceData)),
              static_cast<std::uint32_t>(RegistryRoot::LocalMachine));
    EXPECT_EQ(reg.MYHKEY(42u), static_cast<std::uint32_t>(RegistryRoot::LocalMachine));
    EXPECT_EQ(CLASS_HKCR().MYHKEY(), static_cast<std::uint32_t>(RegistryRoot::ClassesRoot));
}

} // namespace
