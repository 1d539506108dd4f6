/*
 * Holds two fixed menus as tables and hands them out as views. The number that opens a menu row
 * ties the tables together: child rows name their popup by it, and toolbar and image rows repeat
 * it to point at a command. The two menus use separate numbers but share event names such as GOTOP
 * and SKIPNEXT.
 */
#include "datamenus.h"

namespace {

using K = MenuEntryKind;

const char *const kAboutPrompt = "Zeigt Programmname, Version und Hersteller an";

// The third field is the number of the popup a row belongs to, 0 for a popup itself. A shortcut
// stands twice, after the tab in the label and in its own field, so a change must touch both.
const MenuEntry kMenData[] = {
    {26686, K::Popup, 0, "&Bearbeiten", nullptr, "_BEARBEITEN", nullptr},
    {26687, K::Item, 26686, "Zum &Anfang\tF5", "F5", "GOTOP", "Zum ersten Schüler"},
    {26688, K::Item, 26686, "&Vorheriger Schüler\tF6", "F6", "SKIPPREVIOUS", "Zum vorherigen Schüler"},
    {26689, K::Item, 26686, "&Nächster Schüler\tF7", "F7", "SKIPNEXT", "Zum nächsten Schüler"},
    {26690, K::Item, 26686, "Zum &Ende\tF8", "F8", "GOBOTTOM", "Zum letzten Schüler"},
    {0, K::Separator, 26686, nullptr, nullptr, nullptr, nullptr},
    {26692, K::Item, 26686, "S&uchen\tALT+U", "Alt+U", "DATENSATZSUCHEN", "Einen Schüler suchen"},
    {26693, K::Popup, 0, "&Hilfe", nullptr, "_HILFE", nullptr},
    {26694, K::Item, 26693, "&Inhalt", nullptr, "HELPINDEX", "Zeigt Inhalt über Themen der Onlinehilfe an"},
    {0, K::Separator, 26693, nullptr, nullptr, nullptr, nullptr},
    {26696, K::Item, 26693, "&Über", nullptr, "HELPABOUTDIALOG", kAboutPrompt},
    {26697, K::Item, 26693, "&Hotline", nullptr, "HOTLINE", "Zeigt Hotlineinformation an"},
};

const MenuEntry kMenData2[] = {
    {12719, K::Popup, 0, "&Bearbeiten", nullptr, "_BEARBEITEN", nullptr},
    {12720, K::Item, 12719, "Zum Anfang\tF5", "F5", "GOTOP", "Zum ersten Lehrer"},
    {12721, K::Item, 12719, "Vorheriger Datensatz\tF6", "F6", "SKIPPREVIOUS", "Zum vorherigen Lehrer"},
    {12722, K::Item, 12719, "Nächster Datensatz\tF7", "F7", "SKIPNEXT", "Zum nächsten Schüler"},
    {12723, K::Item, 12719, "Zum Ende\tF8", "F8", "GOBOTTOM", "Zum letzten Schüler"},
    {12724, K::Popup, 0, "&Hilfe", nullptr, "_HILFE", nullptr},
    {12725, K::Item, 12724, "Inhalt", nullptr, "HELPINDEX", "Zeigt Inhalt über Themen der Onlinehilfe an"},
    {0, K::Separator, 12724, nullptr, nullptr, nullptr, nullptr},
    {12727, K::Item, 12724, "Über", nullptr, "HELPABOUTDIALOG", kAboutPrompt},
    {12728, K::Item, 12724, "Hotline", nullptr, "HOTLINE", "Zeigt Hotlineinformation an"},
};

// The second number of a row matches the one in kMenDataImages, so both tables change together:
// 26692 has 19 in each.
const ToolbarEntry kMenDataToolbar[] = {
    {26687, 22, "Zum ersten Schüler"},
    {26688, 20, "Zum vorherigen Schüler"},
    {26689, 21, "Zum nächsten Schüler"},
    {26690, 23, "Zum letzten Schüler"},
    {0, 0, nullptr},
    {26692, 19, "Schüler suchen"},
};

const ToolbarEntry kMenData2Toolbar[] = {
    {12720, 22, "Zum ersten Datensatz"},
    {12721, 20, "Zum vorherigen Datensatz"},
    {12722, 21, "Zum nächsten Datensatz"},
    {12723, 23, "Zum letzten Datensatz"},
};

// 26694 has a picture here but no toolbar row.
const MenuImage kMenDataImages[] = {
    {26692, 19}, {26694, 18}, {26687, 22}, {26690, 23}, {26688, 20}, {26689, 21},
};

} // namespace

// The view points into a static table, so it stays valid for the whole run and nobody has to free
// it.
std::span<const MenuEntry> dataMenuEntries(DataMenu menu)
{
    if (menu == DataMenu::MENDATA)
        return kMenData;
    return kMenData2;
}

std::span<const ToolbarEntry> dataMenuToolbar(DataMenu menu)
{
    if (menu == DataMenu::MENDATA)
        return kMenDataToolbar;
    return kMenData2Toolbar;
}

std::span<const MenuImage> dataMenuImages(DataMenu menu)
{
    if (menu == DataMenu::MENDATA)
        return kMenDataImages;
    // The second menu has no image table, so its callers get an empty span.
    return {};
}
