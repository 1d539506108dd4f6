// The rows of a command table: menu entries, toolbar buttons and the
// pictures beside items. The shell's table and the data windows' menus are
// arrays of them; TableMenu (ui/tablemenu.h) builds the widgets.
#pragma once

#include <QString>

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

// The item text without the accelerator part after the tab.
QString menuItemCaption(const MenuEntry &entry);
