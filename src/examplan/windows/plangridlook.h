// The look the grids of the oral exam plan share: bold two-line captions,
// rows alternating light blue and white, one cell current, columns that
// cannot be moved.
#pragma once

class QTableWidget;

namespace examplan {

void applyPlanGridLook(QTableWidget *grid);

// Gives column the width the other columns leave: max(10, data area − the
// others − 1), and never less than its heading needs.
void columnWidthAuto(QTableWidget *grid, int column);
// The same now and again whenever the data area changes its size: a grid
// filled before its window shows gets its width only once the window is
// laid out and the scroll bars are shown or hidden.
void keepColumnWidthAuto(QTableWidget *grid, int column);

} // namespace examplan

class QTableView;

namespace examplan {

// Keeps the first count columns of view in place when it scrolls sideways:
// a second view over the same model and selection lies over them and
// follows the rows, their heights and the columns' widths.
void freezeLeadingColumns(QTableView *view, int count);

} // namespace examplan
