// The shell's command table: every item of the main menu with its id, text,
// accelerator, event name and status-bar description, the toolbar and the
// menu images. Pure data, in menu order; the windows build the menu bar and
// the toolbar from it, and dispatch each item by its event name.
#pragma once

#include <QString>

#include <span>

enum class MenuEntryKind { Popup, Item, Separator };

struct MenuEntry {
    int id;                   // 0 for separators
    MenuEntryKind kind;
    int parent;               // id of the popup holding it; 0 for the bar popups
    const char *text;         // with "&" marks and "\t" before the accelerator text
    const char *shortcut;     // key sequence in portable text ("Alt+P"), or nullptr
    const char *eventName;    // command, or the popup's registration name; nullptr for separators
    const char *description;  // status-bar text, or nullptr
};

struct ToolbarEntry {
    int menuId;           // 0 for a separator
    int image;            // image number of the program's icon set
    const char *toolTip;
};

struct MenuImage {
    int menuId;
    int image;
};

// The menu entries in menu order (popups before their items).
std::span<const MenuEntry> shellMenuEntries();
// The toolbar, left to right.
std::span<const ToolbarEntry> shellToolbarEntries();
// The images shown beside menu items.
std::span<const MenuImage> shellMenuImages();

// The entry with the id, or nullptr.
const MenuEntry *shellMenuEntry(int id);

// Id of the report-designer item, present only with "/LOCALDEV".
inline constexpr int kReportDesignerItem = 9214;

// True when the command line asks for the report designer: "/LOCALDEV"
// anywhere in it, case-sensitive.
bool reportDesignerWanted(const QString &commandLine);

// The item text without the accelerator part after the tab.
QString menuItemCaption(const MenuEntry &entry);
