// The two shared menus of the data windows: MENDATA (candidate windows:
// record moves F5 to F8, search Alt+U, help) and MENDATA2 (grid windows:
// record moves and help). Pure data in menu order, as the shell's command
// table; the windows build their menus from it.
#pragma once

#include "ui/core/menutable.h"

#include <span>

enum class DataMenu { MENDATA, MENDATA2 };

std::span<const MenuEntry> dataMenuEntries(DataMenu menu);
std::span<const ToolbarEntry> dataMenuToolbar(DataMenu menu);
std::span<const MenuImage> dataMenuImages(DataMenu menu);
