/*
 * Checks which items of the real shell menu a MenuEnabler greys and gives back. The enabler
 * reports states through a callback that fills a hash, so the tests can compare what reached the
 * menu with what the enabler itself answers. Holds on the whole menu, holds on one item and
 * MENUENABLEALL overlap here, and the order of the calls within a test matters.
 */
#include "ui/core/menuenabling.h"
#include "app/shellmenu.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

class MenuEnablingTest : public ::testing::Test {
protected:
    MenuEnablingTest()
        : mEnabler(registered(), [this](int id, bool enabled) { mApplied[id] = enabled; })
    {
    }
    // Static because it runs in the initializer list, before the fixture is complete. Only
    // separators are dropped; the other entries keep their menu order.
    static std::vector<std::pair<int, QString>> registered()
    {
        std::vector<std::pair<int, QString>> items;
        for (const MenuEntry &entry : shellMenuEntries()) {
            if (entry.kind != MenuEntryKind::Separator)
                items.emplace_back(entry.id, QString::fromUtf8(entry.eventName));
        }
        return items;
    }
    // Counts over the ids the callback has reported, the same set that mApplied.size() covers.
    int enabledCount() const
    {
        int n = 0;
        for (bool on : mApplied)
            n += on ? 1 : 0;
        return n;
    }

    // Must stay declared before mEnabler: members are built in this order, and the enabler's
    // callback writes into this hash.
    QHash<int, bool> mApplied;
    MenuEnabler mEnabler;
};

} // namespace

// An unknown name gives 0 rather than an error.
TEST_F(MenuEnablingTest, MenuGetIdFindsTheFirstRegisteredItem)
{
    EXPECT_EQ(mEnabler.MENUGETID(QStringLiteral("KILLKLASSE")), 9206);
    EXPECT_EQ(mEnabler.MENUGETID(QStringLiteral("NICHTDA")), 0);
    EXPECT_EQ(mEnabler.MENUGETID(QStringLiteral("FREIERZUGRIFF")), 9209);
}

TEST_F(MenuEnablingTest, DisableAllGreysEveryItemIncludingEnde)
{
    mEnabler.MENUENABLEALL(false);
    EXPECT_EQ(enabledCount(), 0);
    // The default of true makes the check fail if the callback never reported this id.
    EXPECT_FALSE(mApplied.value(9215, true));
    mEnabler.MENUENABLEALL();
    EXPECT_EQ(enabledCount(), int(mApplied.size()));
}

// The unknown name is skipped without keeping HAUPTFENSTER, id 9189, from being greyed.
TEST_F(MenuEnablingTest, ListedItemsOnlyAndUnknownNamesIgnored)
{
    mEnabler.MENUENABLEALL(false, QStringList{"HAUPTFENSTER", "NICHTDA"});
    EXPECT_FALSE(mEnabler.isEnabled(9189));
    EXPECT_EQ(enabledCount(), int(mApplied.size()) - 1);
}

TEST_F(MenuEnablingTest, ExceptKeepsItemsAsTheyAre)
{
    // std::nullopt means no list, so the call addresses every item but the exceptions in the third
    // argument.
    mEnabler.MENUENABLEALL(false, std::nullopt, QStringList{"ENDE"});
    EXPECT_TRUE(mEnabler.isEnabled(9215));
    EXPECT_EQ(enabledCount(), 1);
}

// Holds are kept per holder name: with two holders the first release leaves 0 items enabled, and
// only the second brings them all back.
TEST_F(MenuEnablingTest, MenuComesBackOnlyWhenEveryHolderReleased)
{
    mEnabler.disableFor(QStringLiteral("Notenraster Deutsch"));
    mEnabler.disableFor(QStringLiteral("Notenraster Mathematik"));
    EXPECT_EQ(enabledCount(), 0);
    mEnabler.releaseFor(QStringLiteral("Notenraster Deutsch"));
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_TRUE(mEnabler.held());
    mEnabler.releaseFor(QStringLiteral("Notenraster Mathematik"));
    EXPECT_EQ(enabledCount(), int(mApplied.size()));
}

TEST_F(MenuEnablingTest, ReleaseByAWindowThatNeverTookTheMenuChangesNothing)
{
    mEnabler.disableFor(QStringLiteral("Notenraster"));
    mEnabler.releaseFor(QStringLiteral("Korrekturnoten"));
    EXPECT_FALSE(mEnabler.isEnabled(9189));
    mEnabler.releaseFor(QStringLiteral("Notenraster"));
    EXPECT_TRUE(mEnabler.isEnabled(9189));
    mEnabler.releaseFor(QStringLiteral("Notenraster"));  // a second release is harmless
    EXPECT_TRUE(mEnabler.isEnabled(9189));
}

// An item held alone stays greyed while the whole menu is taken and given
// back and while MENUENABLEALL enables everything; it comes back with its
// holder's release, and a release by someone else changes nothing.
TEST_F(MenuEnablingTest, AnItemHeldAloneStaysGreyedUntilItsHolderReleases)
{
    mEnabler.disableItemFor(QStringLiteral("OPENREPORT"), QStringLiteral("Reportgenerator"));
    EXPECT_FALSE(mEnabler.isEnabled(9214));
    EXPECT_TRUE(mEnabler.isEnabled(9189));
    EXPECT_EQ(enabledCount(), int(mApplied.size()) - 1);
    // A whole-menu hold by another holder comes and goes on top of the item's own hold, which must
    // outlast it.
    mEnabler.disableFor(QStringLiteral("Notenraster"));
    mEnabler.releaseFor(QStringLiteral("Notenraster"));
    mEnabler.MENUENABLEALL(true);
    EXPECT_FALSE(mEnabler.isEnabled(9214));
    mEnabler.releaseItemFor(QStringLiteral("OPENREPORT"), QStringLiteral("Notenraster"));
    // Holding an item that does not exist must leave the hold on OPENREPORT untouched.
    mEnabler.disableItemFor(QStringLiteral("NICHTDA"), QStringLiteral("Reportgenerator"));
    EXPECT_FALSE(mEnabler.isEnabled(9214));
    mEnabler.releaseItemFor(QStringLiteral("OPENREPORT"), QStringLiteral("Reportgenerator"));
    EXPECT_TRUE(mEnabler.isEnabled(9214));
    EXPECT_EQ(enabledCount(), int(mApplied.size()));
}
