// The shell's command table: every item of the main menu with its id, text,
// accelerator, event name and status-bar description, the toolbar and the
// menu images. Pure data, in menu order; the windows build the menu bar and
// the toolbar from it, and dispatch each item by its event name.
#pragma once

#include "ui/core/menutable.h"

#include <QString>

#include <span>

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
