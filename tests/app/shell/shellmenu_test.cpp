/*
 * Pins the menu and toolbar tables to fixed ids, texts, shortcuts and event names, first for the
 * main window and then for two data-window menus. Nothing is opened or clicked: the tests walk the
 * tables and look entries up by id. Structural rules such as unique ids and parents listed before
 * children are checked over the whole shell menu, while wording is checked for chosen entries
 * through parameterised cases. Toolbar buttons are tied to the menu by id, so renumbering an item
 * touches both tables and these tests.
 */
#include "app/shellmenu.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ShellMenu, BarHasDatenWeiteresHilfe)
{
    QStringList bar;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind == MenuEntryKind::Popup && entry.parent == 0)
            bar.append(QString::fromUtf8(entry.text));
    }
    // The lists are compared position by position, so swapping two popups fails just as a changed
    // text does.
    EXPECT_EQ(bar, (QStringList{"&Daten", "&Weiteres", "&Hilfe"}));
}

TEST(ShellMenu, IdsAreUniqueAndParentsArePopupsDefinedBefore)
{
    QSet<int> seen;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.parent != 0) {
            // The parent must already be in seen, which forces a popup to stand before its
            // children. Being an ASSERT, it also ends the test before the next line dereferences a
            // lookup for an id that no earlier entry has.
            ASSERT_TRUE(seen.contains(entry.parent)) << entry.parent;
            EXPECT_EQ(shellMenuEntry(entry.parent)->kind, MenuEntryKind::Popup);
        }
        if (entry.kind == MenuEntryKind::Separator) {
            // Separators share id 0, so they must skip the uniqueness check and stay out of seen.
            // They are also exempt from having an event name, which popups are not.
            EXPECT_EQ(entry.id, 0);
            continue;
        }
        EXPECT_FALSE(seen.contains(entry.id)) << entry.id;
        seen.insert(entry.id);
        EXPECT_NE(entry.eventName, nullptr);
    }
    // 9188 to 9250 spans 63 numbers, and 63 less 12 gives 51. Popups count as well as items, so
    // adding either means changing this number.
    EXPECT_EQ(seen.size(), 51);  // ids 9188 to 9250 less the 12 separator places
}

struct ItemCase {
    int id;
    const char *caption;
    const char *shortcut;
    const char *eventName;
    const char *description;
};

class ShellMenuItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ShellMenuItem, HasItsTextKeyEventAndDescription)
{
    const ItemCase c = GetParam();
    const MenuEntry *entry = shellMenuEntry(c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(menuItemCaption(*entry), QString::fromUtf8(c.caption));
    // EXPECT_STREQ treats a null pointer and "" as different, so a missing shortcut is turned into
    // "" to match the case rows. The description gets the same treatment.
    EXPECT_STREQ(entry->shortcut ? entry->shortcut : "", c.shortcut);
    EXPECT_STREQ(entry->eventName, c.eventName);
    EXPECT_STREQ(entry->description ? entry->description : "", c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellMenuItem,
    ::testing::Values(ItemCase{9189, "&Prüfung", "Alt+P", "HAUPTFENSTER", ""},
                      ItemCase{9215, "Programm &beenden", "Alt+F4", "ENDE", ""},
                      ItemCase{9194, "&Jahresleistungen", "", "FACHJAHR", "Jahresleistungsnoten tabellarisch eingeben"},
                      ItemCase{9206, "&Klasse löschen", "", "KILLKLASSE", "Klasse aus der Datenbank entfernen"},
                      ItemCase{9222, "Benutzer&info", "", "BENUTZERZAHL", ""},
                      ItemCase{9228, "&Passwort ändern", "", "NEUPASSWORT", "Das aktuelle Passwort ändern"},
                      ItemCase{9233, "&Inhalt", "", "HELPINDEX", "Zeigt Übersicht über die HIlfethemen der Online-Hilfe"},
                      ItemCase{9250, "System-Info", "", "SYSTEMINFO", ""}));

TEST(ShellMenu, ToolbarButtonsAreBoundToItems)
{
    int buttons = 0;
    for (const ToolbarEntry &button : shellToolbarEntries()) {
        // Entries with menuId 0 refer to no menu item, so they are neither looked up nor counted
        // among the 14.
        if (button.menuId == 0)
            continue;
        ++buttons;
        const MenuEntry *entry = shellMenuEntry(button.menuId);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, MenuEntryKind::Item);
    }
    EXPECT_EQ(buttons, 14);
    // "Benutzerinfo" opens the user log, not the workstation list.
    EXPECT_EQ(shellToolbarEntries()[11].menuId, 9221);
}

TEST(ShellMenu, ReportDesignerOnlyWithLocaldevInThatCase)
{
    EXPECT_TRUE(reportDesignerWanted(QStringLiteral("qvpw_hs /S:002 /LOCALDEV")));
    // The switch is matched by case: lower-case /localdev must not turn the designer on.
    EXPECT_FALSE(reportDesignerWanted(QStringLiteral("qvpw_hs /localdev")));
    EXPECT_FALSE(reportDesignerWanted(QStringLiteral("qvpw_hs")));
}

// --- the data-window menus ---------------------------------------------------

#include "ui/core/datamenus.h"

struct DataItemCase {
    DataMenu menu;
    int id;
    const char *caption;
    const char *shortcut;
    const char *eventName;
    const char *prompt;
};

class DataMenuItem : public ::testing::TestWithParam<DataItemCase> {};

TEST_P(DataMenuItem, HasItsTextKeyEventAndPrompt)
{
    const DataItemCase c = GetParam();
    // The pointer is used after the loop, so dataMenuEntries has to hand out entries that outlive
    // it. If an id occurred twice, the last one would be tested.
    const MenuEntry *found = nullptr;
    for (const MenuEntry &entry : dataMenuEntries(c.menu)) {
        if (entry.id == c.id)
            found = &entry;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(menuItemCaption(*found), QString::fromUtf8(c.caption));
    EXPECT_STREQ(found->shortcut ? found->shortcut : "", c.shortcut);
    EXPECT_STREQ(found->eventName, c.eventName);
    EXPECT_STREQ(found->description ? found->description : "", c.prompt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataMenuItem,
    ::testing::Values(DataItemCase{DataMenu::MENDATA, 26687, "Zum &Anfang", "F5", "GOTOP", "Zum ersten Schüler"},
                      DataItemCase{DataMenu::MENDATA, 26692, "S&uchen", "Alt+U", "DATENSATZSUCHEN", "Einen Schüler suchen"},
                      DataItemCase{DataMenu::MENDATA, 26697, "&Hotline", "", "HOTLINE", "Zeigt Hotlineinformation an"},
                      DataItemCase{DataMenu::MENDATA2, 12720, "Zum Anfang", "F5", "GOTOP", "Zum ersten Lehrer"},
                      DataItemCase{DataMenu::MENDATA2, 12722, "Nächster Datensatz", "F7", "SKIPNEXT", "Zum nächsten Schüler"},
                      DataItemCase{DataMenu::MENDATA2, 12728, "Hotline", "", "HOTLINE", "Zeigt Hotlineinformation an"}));

TEST(DataMenus, ToolbarsAndImages)
{
    EXPECT_EQ(dataMenuToolbar(DataMenu::MENDATA).size(), 6u);   // four moves, a separator, search
    EXPECT_EQ(dataMenuToolbar(DataMenu::MENDATA2).size(), 4u);
    EXPECT_EQ(dataMenuImages(DataMenu::MENDATA).size(), 6u);
    // MENDATA2 has four toolbar entries but no images, whereas MENDATA has six of each.
    EXPECT_TRUE(dataMenuImages(DataMenu::MENDATA2).empty());
}
