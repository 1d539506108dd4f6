// The look the entry grids share: cell cursor, row selector, fixed columns,
// typing starts editing; rows light blue and white in turn; captions in bold
// Arial 8 points, 30 pixels high.
#pragma once

#include <Qt>

class BBROWSER;

// The alignment the entry grids give their mark and check-box cells.
inline constexpr Qt::Alignment kAlignment3 = Qt::AlignCenter;

// The settings of the two mark grids.
void applyMarkGridSettings(BBROWSER &grid);
// Row backgrounds and caption font of every entry grid.
void applyEntryGridLook(BBROWSER &grid);
