// CELLEDIT of the two mark grids: the rule every typed mark goes through.
// Before the grid takes a text over, the mark is checked (decimal comma or
// point; empty, "-" or 0 clears it and the cell shows "-"; 1 to 6 is taken
// with one decimal; anything else is refused with the error tone and the
// status-bar message, and the field keeps its value). After the value is in
// the record, the server is committed so the mark is on disk at once.
#pragma once

#include "ui/grid/bbrowser.h"

#include <optional>

// True accepts, false refuses; nothing for other edit modes.
std::optional<bool> markCellEdit(CellEditEvent &event);
